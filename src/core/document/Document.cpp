/*
 * Builds, empties and tears down a document, and holds its colour lookups, recolouring and a few
 * number helpers. InitDocument creates the cutting helpers, loads settings and language, makes the
 * frame and then allocates the tables; ExitDocument undoes this, saving the settings before
 * anything is freed. ClearDocument drops the drawing but leaves the tables allocated, so it has to
 * run before FreeTables. The frame is optional: mainFrame is tested before each direct use, and
 * without one the document works with no windows.
 */
#include "document/cDocument.h"
#include "document/ListOps.h"
#include "geometry/Geometry.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/UnusedMedia.h"
#include "cutting/cWeedlines.h"
#include "platform/CLocale.h"
#include "platform/Paths.h"

#include <wx/filefn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <type_traits>

// Both matrices start as the identity, so a new document stands unrotated.
cDocument::cDocument()
{
    std::memset(rotationMatrix, 0, sizeof(rotationMatrix));
    std::memset(initialMatrix, 0, sizeof(initialMatrix));
    std::memset(colourUserFlag, 0, sizeof(colourUserFlag));
    for (int i = 0; i < 3; ++i)
        initialMatrix[i][i] = 1.0;
    std::memcpy(rotationMatrix, initialMatrix, sizeof(rotationMatrix));
}

cDocument::~cDocument()
{
    // Safety net for a document that never ran ExitDocument (tests, early failures).
    if (tileLayouts || objects || weedLines || marks || extraObjects || weedlines)
        ExitDocument();
    delete languageTexts;
    languageTexts = nullptr;
    ClearViewHistory();
}

// The first call to SqrtTable fills the table, so calling it here moves that cost away from the
// first FastSqrt.
void cDocument::BuildSqrtTable()
{
    SqrtTable();
}

const uint32_t (&cDocument::SqrtTable())[2][8192]
{
    struct Table {
        uint32_t t[2][8192];
        Table() { FillSqrtTable(t); }
    };
    // A function-local static is built once, even when several threads arrive together, and is
    // read-only afterwards.
    static const Table table;
    return table.t;
}

// Approximates a root by halving the exponent and looking up the fraction. Inputs that share an
// exponent and their top 13 fraction bits get the same upper word.
double cDocument::FastSqrt(double v) const
{
    // Zero has no implicit leading 1 bit, so the bit arithmetic below could not give its root.
    // Negative zero also compares equal and returns plain 0.0.
    if (v == 0.0)
        return 0.0;
    // Outside the table's domain the exact answer is cheap and well defined.
    if (std::isnan(v) || v < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(v))
        return v;
    double scale = 1.0;
    if (std::fpclassify(v) == FP_SUBNORMAL) {
        v *= 18014398509481984.0;          // 2^54: normal now, the root is 2^27 too large
        scale = 1.0 / 134217728.0;
    }
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    int e = int((b >> 52) & 0x7FF) - 1023;
    uint64_t i = (b >> 39) & 0x1FFF;
    // An odd exponent leaves a factor of 2 under the root, hence a second table row. For 8, e is
    // 3, odd 1 and half 1: the root is 2 times the root of 2. For 0.125, e is -3, odd 1 and half
    // -2; a plain e / 2 would round towards zero and give -1.
    int odd = e & 1;                        // 1 for odd e, also negative ones
    int half = (e - odd) / 2;               // floor(e / 2)
    // The table value fills the upper word below the exponent; the low 32 bits are simply carried
    // over from the input.
    uint64_t r = (uint64_t(1023 + half) << 52) | (uint64_t(SqrtTable()[odd][i]) << 32) | (b & 0xFFFFFFFFull);
    double out;
    std::memcpy(&out, &r, sizeof out);
    return out * scale;
}

double cDocument::Distance(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// Accepts a comma or a point as the decimal sign, whatever the user's locale: "1,5" and "1.5" both
// give 1.5. Text after the number is ignored, and null, no number, infinity or NaN gives 0.
double ParseNumber(const char* text)
{
    if (!text)
        return 0.0;
    std::string s(text);
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    char* end = nullptr;
    double d = strtod_l(s.c_str(), &end, orvane::CLocale());
    if (end == s.c_str() || !std::isfinite(d))
        return 0.0;
    return d;
}

void cDocument::InitDocument()
{
    bundlePath = orvane::BundlePath();
    dataFolder = orvane::UserDataDir();
    orvane::CreateUserDataDir(dataFolder);

    weedlines = new cWeedlines(this);
    regMarks = new cRegMarks(this);
    segments = new cSegments(this);
    // Where the unused media begins is read from "config.xml" from here on.
    UnusedMedia::NewSession();

    // SetOverlap comes after the settings are loaded and needs segments to exist already;
    // LoadLanguage picks its texts by the language member.
    LoadSettings();
    segments->SetOverlap(overlapX, overlapY);
    LoadLanguage();

    if (frameFactory)
        mainFrame = frameFactory(this);
    ReportSettingsRepair();

    modeWord1 = 1;
    viewHistoryHead = nullptr;
    segments->AllocBuffers();
    AllocTables();
    // This only forwards to mainFrame, so it has to follow the frame factory.
    LoadHelp(nullptr);
    busy = 0;
    if (mainFrame) {
        mainFrame->RefreshPanel();
        mainFrame->RefreshAll();
    }
}

// Tables that already exist are kept, so a repeated call allocates nothing twice; only the
// used-slot count starts again.
bool cDocument::AllocTables()
{
    // Zeroed pages from the system: a slot costs memory only once it is used, and a document
    // that never remembers a layout never touches most of the table.
    static_assert(std::is_trivial<TileLayoutSlot>::value, "slots are zero-filled memory");
    if (!tileLayouts) {
        tileLayouts = static_cast<TileLayoutSlot*>(std::calloc(kTileLayoutSlots, sizeof(TileLayoutSlot)));
        reachedSlots = 0;
    }
    usedSlots = 0;
    if (!colourTable)
        colourTable = new ColourEntry[kMaxColours]();
    if (!colourBackup)
        colourBackup = new ColourEntry[kMaxColours]();
    return true;
}

void cDocument::FreeTables()
{
    // The working slot keeps its buffers through every clear; they go with the table.
    if (tileLayouts)
        for (int i : UsedSlotIndices()) {
            delete[] tileLayouts[i].tileRects;
            delete[] tileLayouts[i].tileFlags;
        }
    // The table came from calloc and so goes back through free. The slots' buffers need delete[]
    // first, since their only pointers here are inside the table.
    std::free(tileLayouts);
    tileLayouts = nullptr;
    reachedSlots = 0;
    delete[] colourTable;
    colourTable = nullptr;
    delete[] colourBackup;
    colourBackup = nullptr;
}

void cDocument::ExitDocument()
{
    busy = 1;
    bIsExitOk = 1;
    if (weedlines) {          // only a document that went through InitDocument has settings to save
        SaveSettings();
        UnusedMedia::EndSession();
    }
    ClearDocument();
    FreeTables();
    if (segments)
        segments->FreeBuffers();
    ClearViewHistory();
    ClearLanguage();
    // Once weedlines is null, a second call neither saves the settings nor ends the session again.
    delete weedlines;
    weedlines = nullptr;
    if (regMarks)
        regMarks->FreeMarkList();
    delete regMarks;
    regMarks = nullptr;
    delete segments;
    segments = nullptr;
}

void cDocument::ClearViewHistory()
{
    ViewState* v = viewHistoryTail;
    while (v) {
        // The link is read before the delete, because the node is gone afterwards.
        ViewState* prev = v->prev;
        delete v;
        v = prev;
    }
    viewHistoryHead = viewHistoryTail = nullptr;
}

void cDocument::ClearDocument()
{
    if (tileLayouts)
        for (int i : UsedSlotIndices())
            if (i != kWorkingSlot && tileLayouts[i].tileRects)
                EmptyTileLayoutSlot(i);
    usedSlots = 0;
    // The working slot may still hold a list that is no longer current; it goes with the drawing.
    if (tileLayouts) {
        // The working slot can point at the same list as weedLines. Comparing the two frees a
        // shared list once, below, and a differing one here.
        PathObject* working = tileLayouts[kWorkingSlot].weedLines;
        tileLayouts[kWorkingSlot].weedLines = nullptr;
        if (working != weedLines)
            DeleteObjectList(working);
    }
    DeleteObjectList(objects);
    DeleteObjectList(weedLines);
    DeleteObjectList(marks);
    DeleteObjectList(extraObjects);
    currentObject = nullptr;
    objects = weedLines = marks = extraObjects = nullptr;
    currentNode = firstNode = nullptr;
    for (auto& s : jobInfo)
        s.clear();
    jobNumber = 0;
    for (int i = 0; i < 4; ++i)
        range[i] = workingBounds[i] = 1.0f;
}

wxString cDocument::GetJobInfo(int n) const
{
    return (n >= 1 && n <= 7) ? jobInfo[n - 1] : wxString();
}

// Numbers run from 1 to 7 and map to indices 0 to 6; any other number is ignored.
void cDocument::SetJobInfo(int n, const wxString& s)
{
    if (n >= 1 && n <= 7)
        jobInfo[n - 1] = s;
}

// The limit is the table's size, not colourCount, so an index past the colours in use still gives
// an entry. The pointer is valid until FreeTables.
ColourEntry* cDocument::GetColourEntry(int i) const
{
    if (!colourTable || i < 0 || i >= kMaxColours)
        return nullptr;
    return &colourTable[i];
}

void cDocument::RecolourSelection()
{
    long count = 0;
    for (PathObject* o = objects; o && o->firstNode; o = o->nextObject)
        if ((o->flags & OBJ_ENABLED) && (o->flags & OBJ_SELECTED))
            ++count;
    if (count == 0) {
        modeWord1 |= 0x40000;
        modeWord2 |= 0x80;
        return;
    }
    uint64_t initial = 0;
    // Each selected object overwrites the last, so the dialog opens with the colour of the final
    // one in the list. Bit 27 of the fill word selects the stroke colour instead.
    for (PathObject* o = objects; o && o->firstNode; o = o->nextObject)
        if (o->flags & OBJ_SELECTED)
            initial = (o->fillColour & (1ull << 27)) ? o->strokeColour : o->fillColour;

    uint32_t custom[16];
    int customCount = 0;
    for (int i = 0; i < colourCount && i < 16 && colourTable; ++i)
        custom[customCount++] = uint32_t(colourTable[i].colour & 0xFFFFFF);

    uint32_t chosen = 0;
    bool ok = mainFrame && mainFrame->ChooseColour(uint32_t(initial & 0xFFFFFF), custom, customCount, &chosen);
    if (ok) {
        // Only a chosen colour marks the drawing as recoloured; a cancelled dialog changes nothing.
        recoloured = 1;
        // The low 24 bits hold the colour and the flag sits above them; the object's previous
        // colour word is replaced whole.
        uint64_t word = (chosen & 0xFFFFFF) | (uint64_t(COLOUR_GIVEN) << 24);
        for (PathObject* o = objects; o && o->firstNode; o = o->nextObject)
            if (o->flags & OBJ_SELECTED) {
                if (o->fillColour & (1ull << 27))
                    o->strokeColour = word;
                else
                    o->fillColour = word;
            }
        TakeRecolouredColours();
        if (mainFrame)
            mainFrame->SetWireframe(true);
        colourRows = 1;
        for (auto& v : rubberBand)
            v = 0;
        // The selection is dropped only after a colour was chosen; cancelling keeps it for another
        // try.
        for (PathObject* o = objects; o && o->firstNode; o = o->nextObject)
            o->flags &= ~uint64_t(OBJ_SELECTED);
    }
    if (mainFrame) {
        mainFrame->BuildColorBar();
        mainFrame->RefreshAll();
    }
}

// Drops the weed lines and marks but does not free the objects list; ClearDocument is what empties
// the whole drawing.
void cDocument::NewDocument()
{
    ResetColourSelection();
    if (mainFrame) {
        mainFrame->RefreshPanel();
        mainFrame->UpdateTitle();
    }
    if (segments)
        segments->SnapshotTiles();
    // No remembered layout may keep the weed lines freed here.
    ReplaceSlotWeedList(weedLines, nullptr);
    DeleteObjectList(weedLines);
    weedLines = nullptr;
    DeleteObjectList(marks);
    marks = nullptr;
    if (segments)
        segments->ComputeTiles();
    if (mainFrame) {
        mainFrame->BuildMenuBar();
        mainFrame->RefreshAll();
    }
}
