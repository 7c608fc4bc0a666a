// Control ids of the dialogs and the cut preview window.
//
// The by-id control helpers find a control among all windows of the program, so every window
// class owns one block of one hundred ids and uses no id outside it (the cut preview also owns
// 19804, its window id). Give a new control a fixed id from its class's block; never reuse an id
// of another block, even in a window that is never open at the same time.
#pragma once

struct DialogIdBlock {
    int first;
    int last;
    const char* window;
};

enum : int {
    ID_BLOCK_ABOUT = 2000,           // dlgabout
    ID_BLOCK_CALIBRATION = 2100,     // calibcutter
    ID_BLOCK_CUT = 2300,             // dlgcut
    ID_BLOCK_CUTSTATUS = 2400,       // dlgcutstatus
    ID_BLOCK_GCC = 2700,             // dlg_gcc
    ID_BLOCK_GRAPHTEC = 2800,        // dlg_graphtec
    ID_BLOCK_JOBINFO = 2900,         // jobinfo
    ID_BLOCK_JOG = 3000,             // Jog
    ID_BLOCK_METRIC = 3100,          // dlgmetric
    ID_BLOCK_PLOTTER = 3200,         // dlgplotter
    ID_BLOCK_ROLAND = 3400,          // dlg_rolandgx24
    ID_BLOCK_SEGMENT = 3500,         // dlgsegment
    ID_BLOCK_SETTINGS = 3600,        // dlgsettings
    ID_BLOCK_SIGNSIZE = 3800,        // dlgsignsize
    ID_BLOCK_SIMPLECONTOUR = 3900,   // dlg_simplecontourcut
    ID_BLOCK_SUMMA = 4000,           // dlg_summa
    ID_BLOCK_TCP = 4100,             // dlgtcp
    ID_BLOCK_PREVIEW = 15200,        // dlg_Preview
    ID_PREVIEW_WINDOW = 19804,       // the one cut preview window
};

inline constexpr DialogIdBlock kDialogIdBlocks[] = {
    {2000, 2099, "dlgabout"},        {2100, 2199, "calibcutter"},
    {2300, 2399, "dlgcut"},          {2400, 2499, "dlgcutstatus"},
    {2700, 2799, "dlg_gcc"},         {2800, 2899, "dlg_graphtec"},
    {2900, 2999, "jobinfo"},         {3000, 3099, "Jog"},
    {3100, 3199, "dlgmetric"},       {3200, 3299, "dlgplotter"},
    {3400, 3499, "dlg_rolandgx24"},  {3500, 3599, "dlgsegment"},
    {3600, 3699, "dlgsettings"},     {3800, 3899, "dlgsignsize"},
    {3900, 3999, "dlg_simplecontourcut"}, {4000, 4099, "dlg_summa"},
    {4100, 4199, "dlgtcp"},          {15200, 15299, "dlg_Preview"},
};

// The block a window class owns, by its class name; null for an unknown name.
inline const DialogIdBlock* FindDialogIdBlock(const char* window)
{
    for (const DialogIdBlock& b : kDialogIdBlocks) {
        const char* a = b.window;
        const char* c = window;
        while (*a && *a == *c) { ++a; ++c; }
        if (*a == *c)
            return &b;
    }
    return nullptr;
}
