// The contour-cut dialogs of cutters that read printed marks themselves: Roland crop marks,
// Graphtec, GCC and Summa. Each Cut sends the mark set-up and runs the drawing's cut job; the
// texts themselves come from cutting/MarkSetups.h.
#pragma once

#include <vector>

struct PathObject;

#include "cutting/MarkSetups.h"
#include "dialogs/DialogIds.h"

#include <wx/choice.h>
#include <wx/dialog.h>

#include <functional>
#include <string>

class cDocument;
class cPlotter;

// ---- one contour cut of a mark dialog ----
struct MarkCutSteps {
    // The set-up text, made with the job's cutter (its steps per millimetre).
    std::function<std::string(const cPlotter&)> setup;
    // Sent in its own device job after the cut; empty: none.
    std::string reset;
    // The set-up opens the device job the cut job runs in (Summa), instead of a job of its own.
    bool setupInCutJob = false;
    // The end command of the cut job in place of the driver's; empty: the driver's.
    std::string endCmd;
    // Told with the media question before anything is sent; empty: nothing beyond the job.
    wxString mediaNote;
};
// Sends the set-up, the cut job and the reset. True when every part went out without a device
// error; otherwise the user is told and false returned (a failed set-up cuts nothing).
bool SendMarkCut(cDocument* doc, wxWindow* parent, const MarkCutSteps& steps);

// Reads a length field (display unit) as millimetres, or a whole number. False when the text is
// no number, misses the need or lies more than 100 m from 0: the user is told, the focus goes to
// the field.
bool ReadCheckedLength(wxWindow* dialog, cDocument* doc, int id, marksetup::Need need, double* mm);
bool ReadCheckedInt(wxWindow* dialog, int id, marksetup::Need need, int32_t* value);

// The artwork's size (or the active colours' size when not every colour is active) in the
// cutter's axis order.
void ArtworkMarkDistances(cDocument* doc, double* x, double* y);
// The frame's "Rotate90".
bool FrameRotate90(cDocument* doc);

// ---- Roland crop marks ----
enum {
    ID_ROLAND_W = 3401, ID_ROLAND_WUNIT = 3402, ID_ROLAND_L = 3403, ID_ROLAND_LUNIT = 3404,
    ID_ROLAND_BASEX = 3405, ID_ROLAND_BASEXUNIT = 3406, ID_ROLAND_BASEY = 3407, ID_ROLAND_BASEYUNIT = 3408,
    ID_ROLAND_PAPER = 3409, ID_ROLAND_CUT = 3410, ID_ROLAND_CANCEL = 3411, ID_ROLAND_COUNTER = 3412,
    ID_ROLAND_RESET = 3413,
};

class dlg_rolandgx24;

class MysizeChoice : public wxChoice {
public:
    MysizeChoice(wxWindow* parent, int id, cDocument* doc, dlg_rolandgx24* dialog);

private:
    void OnChoice(wxCommandEvent& event);
    cDocument* document;
    dlg_rolandgx24* dialog;
    wxDECLARE_EVENT_TABLE();
};

class dlg_rolandgx24 : public wxDialog {
public:
    dlg_rolandgx24(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    int GetCounter() const { return counter; }

private:
    void CreateControls();
    void FillControls();
    void OnButton(wxCommandEvent& event);

    cDocument* document;
    double w = 0, l = 0, baseX = 0, baseY = 0;   // mm
    int32_t counter = 0;
    wxDECLARE_CLASS(dlg_rolandgx24);
    wxDECLARE_EVENT_TABLE();
};

// ---- Graphtec ----
enum {
    ID_GRAPHTEC_DISTX = 2802, ID_GRAPHTEC_DISTXUNIT = 2803, ID_GRAPHTEC_DISTY = 2804, ID_GRAPHTEC_DISTYUNIT = 2805,
    ID_GRAPHTEC_USEARRAY = 2806, ID_GRAPHTEC_XLABEL = 2807, ID_GRAPHTEC_ARRAYX = 2808, ID_GRAPHTEC_COLUMNS = 2809,
    ID_GRAPHTEC_YLABEL = 2810, ID_GRAPHTEC_ARRAYY = 2811, ID_GRAPHTEC_ROWS = 2812, ID_GRAPHTEC_USEDIST = 2813,
    ID_GRAPHTEC_ARRAYDIST = 2814, ID_GRAPHTEC_ARRAYDISTUNIT = 2815, ID_GRAPHTEC_POINTS = 2816,
    ID_GRAPHTEC_TYPE1 = 2817, ID_GRAPHTEC_TYPE2 = 2818, ID_GRAPHTEC_LENGTH = 2819, ID_GRAPHTEC_LENGTHUNIT = 2820,
    ID_GRAPHTEC_CUT = 2821, ID_GRAPHTEC_CANCEL = 2822, ID_GRAPHTEC_COUNTER = 2823, ID_GRAPHTEC_RESET = 2824,
};

class dlg_graphtec : public wxDialog {
public:
    dlg_graphtec(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

private:
    void CreateControls();
    void LoadSettings();
    bool SaveSettings();
    void FillControls();
    bool ReadControls();
    void EnableArray();
    void OnButton(wxCommandEvent& event);

    cDocument* document;
    marksetup::GraphtecValues values;
    bool useArray = false, useArrayDistance = false;
    int32_t numCuts = 0;
    wxDECLARE_CLASS(dlg_graphtec);
    wxDECLARE_EVENT_TABLE();
};

// ---- GCC ----
enum {
    ID_GCC_SEGMENTAL = 2701, ID_GCC_XSTEPLABEL = 2702, ID_GCC_XSTEP = 2703, ID_GCC_XSTEPUNIT = 2704,
    ID_GCC_YSTEPLABEL = 2705, ID_GCC_YSTEP = 2706, ID_GCC_YSTEPUNIT = 2707, ID_GCC_COPIES = 2708,
    ID_GCC_COPIESX = 2709, ID_GCC_COPIESY = 2710, ID_GCC_SPACINGLABEL = 2711, ID_GCC_SPACING = 2712,
    ID_GCC_SPACINGUNIT = 2713, ID_GCC_LENGTH = 2714, ID_GCC_LENGTHUNIT = 2715, ID_GCC_THICKNESS = 2716,
    ID_GCC_THICKNESSUNIT = 2717, ID_GCC_CUT = 2718, ID_GCC_CANCEL = 2719,
};

class dlg_gcc : public wxDialog {
public:
    dlg_gcc();
    dlg_gcc(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
            long style, cDocument* doc);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

private:
    void CreateControls();
    void FillControls();
    bool ReadControls();
    void OnButton(wxCommandEvent& event);

    cDocument* document = nullptr;
    marksetup::GccValues values;
    double thickness = 0;
    wxDECLARE_DYNAMIC_CLASS(dlg_gcc);
    wxDECLARE_EVENT_TABLE();
};

// ---- Summa ----
enum {
    ID_SUMMA_SIZEX = 4007, ID_SUMMA_SIZEXUNIT = 4008, ID_SUMMA_SIZEY = 4009, ID_SUMMA_SIZEYUNIT = 4010,
    ID_SUMMA_MARKERS = 4011, ID_SUMMA_MARKERSUNIT = 4012, ID_SUMMA_CUT = 4013, ID_SUMMA_CANCEL = 4014,
    ID_SUMMA_COUNTER = 4015, ID_SUMMA_RESET = 4016,
};

class dlg_summa : public wxDialog {
public:
    dlg_summa(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style, cDocument* doc);
    // Closing gives the drawing back the objects taken for printed markers.
    ~dlg_summa() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    const marksetup::SummaMarkers& GetMarkers() const { return markers; }

private:
    void CreateControls();
    void InitFromDocument();
    void OnButton(wxCommandEvent& event);

    cDocument* document;
    marksetup::SummaMarkers markers;
    int32_t counter = 0;
    // Objects this dialog took out of the cut as printed markers.
    std::vector<PathObject*> excluded;
    wxDECLARE_CLASS(dlg_summa);
    wxDECLARE_EVENT_TABLE();
};

// The frame's commands: each opens its dialog modally with the frame as parent.
void RunRolandDialog(cDocument* doc);
void RunGraphtecDialog(cDocument* doc);
void RunGccDialog(cDocument* doc);
void RunSummaDialog(cDocument* doc);
