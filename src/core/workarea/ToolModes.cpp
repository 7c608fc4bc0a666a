/*
 * Table-driven rules of the seven tool modes, and the turns of the drawing that its one-shot tools
 * run. Static tables, indexed by mode or searched by mode and tool k, give each context bar, its
 * folder and the mode bits to set. Selecting a mode or starting a radio tool first clears the tool
 * mode of the document and then ORs in the bits of the table row, so the row alone decides them.
 * The turning functions compute widths from the segment polynomials without changing them, and
 * then turn marks, artwork and weed lines by one common angle. The state lives in the document;
 * the functions here keep none between calls.
 */
#include "workarea/ToolModes.h"
#include "cutting/cRegMarks.h"
#include "cutting/cWeedlines.h"
#include "document/ModeWords.h"
#include "geometry/Geometry.h"

#include <cmath>
#include <limits>

namespace toolmodes {

namespace {

// The row is the mode number. A null icon is a separator and takes no tool index: in row 5
// "regmarksizeup.png" is the eighth entry but tool k = 6. Inserting an entry shifts the k of those
// after it, and kRadioTools must follow.
const std::vector<ContextTool> kBars[kModeCount] = {
    {
        {"arrow.png", "variousbar", 172, true},
        {"vertsegm.png", "variousbar", 174, true},
        {"weedtools.png", "variousbar", 162, true},
        {"snapregmark.png", "variousbar", 163, true},
        {"activateallregmarks.png", "regmarkbar", 199, false},
        {"deactivateallregmarks.png", "regmarkbar", 200, false},
        {"rotate90.png", "variousbar", 210, false},
        {"rotatemin.png", "variousbar", 211, false},
        {"rotate0.png", "variousbar", 212, false},
        {"mirror.png", "variousbar", 213, false},
        {"deactivatesegment.png", "variousbar", 177, false},
    },
    {
        {"arrow.png", "segmentbar", 172, true},
        {"vertsegment.png", "segmentbar", 174, true},
        {"horizsegment.png", "segmentbar", 173, true},
        {"smallsegment.png", "segmentbar", 175, true},
        {"overlapsegment.png", "segmentbar", 176, true},
        {"deactivatesegment.png", "segmentbar", 177, true},
        {"deactivateallsegment.png", "segmentbar", 281, false},
        {"activateallsegment.png", "segmentbar", 282, false},
    },
    {
        {"zoomin.png", "zoombar", 180, true},
        {"zoomout.png", "zoombar", 181, false},
        {"zoom100.png", "zoombar", 182, false},
    },
    {
        {"measuresnap.png", "measurebar", 183, true},
        {"measurefree.png", "measurebar", 184, true},
    },
    {
        {"horizweedline.png", "weedbar", 185, true},
        {"vertweedline.png", "weedbar", 190, true},
        {"shortweedline.png", "weedbar", 186, true},
        {"invweedline.png", "weedbar", 187, true},
        {"detailedweedline.png", "weedbar", 188, true},
        {"weedrect.png", "weedbar", 189, true},
        {"automaticweed.png", "weedbar", 193, false},
        {"delweedlines.png", "weedbar", 194, false},
    },
    {
        {"snapregmark.png", "regmarkbar", 195, true},
        {"freeregmark.png", "regmarkbar", 196, true},
        {"toggleregmark.png", "regmarkbar", 197, true},
        {"delregmark.png", "regmarkbar", 198, true},
        {"activateallregmarks.png", "regmarkbar", 199, false},
        {"deactivateallregmarks.png", "regmarkbar", 200, false},
        {nullptr, nullptr, 0, false},
        {"regmarksizeup.png", "regmarkbar", 283, false},
        {"regmarksizedown.png", "regmarkbar", 284, false},
    },
    {
        {"arrow.png", "specialbar", 202, true},
        {"toggleallornone.png", "specialbar", 203, false},
        {"toggleselected.png", "specialbar", 205, false},
        {nullptr, nullptr, 0, false},
        {"activedeactive.png", "specialbar", 206, false},
        {"changecolor.png", "specialbar", 207, false},
    },
};

// Same order as kBars. An entry can still name another folder than its bar: row 0 borrows two
// icons from "regmarkbar".
const char* const kFolders[kModeCount] = {"variousbar", "segmentbar", "zoombar", "measurebar",
                                          "weedbar",    "regmarkbar", "specialbar"};

// A mode's own bits can differ from those of its first radio tool: selecting mode 1 sets M0_SELECT
// alone, while its tool 0 adds M1_MARKS_RIGHT.
const ModeBits kSelectors[kModeCount] = {
    {M0_SELECT, 0, false},
    {M0_SELECT, 0, false},
    {M0_ZOOM | M0_ZOOM_IN, 0, false},
    {M0_MEASURE, M1_SNAP, true},
    {M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_WEED_TOOL, false},
    {M0_MARKS, 0, false},
    {M0_SPECIAL, M1_SNAP, true},
};

// What a radio tool sets. Weed: 0 keeps the weed-line modes, 1 clears them, then 2 short,
// 3 inverted, 4 detailed, 5 detailed and short.
struct RadioTool {
    int mode, k;
    // Whole sets, not additions to the tool before: StartRadioTool clears the tool mode before it
    // ORs them in.
    uint64_t mode0, mode1;
    bool resetSelection, deselect;
    int weed;
};

// Each pair of mode and k stands here once, so the order of the rows does not matter. The weed
// rectangle (4, 5) carries M0_MEASURE beside M0_WEED, which sends its release through the band
// handling of the measure tool as well.
const RadioTool kRadioTools[] = {
    {0, 0, M0_SELECT, 0, true, false, 0},
    {0, 1, M0_SELECT, M1_SPLIT, true, false, 0},
    {0, 2, M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_WEED_TOOL, true, false, 1},
    {0, 3, M0_MARKS, 0, true, false, 0},
    {1, 0, M0_SELECT, M1_MARKS_RIGHT, true, false, 0},
    {1, 1, M0_SELECT, M1_MARKS_RIGHT | M1_SPLIT, true, false, 0},
    {1, 2, M0_SELECT, M1_MARKS_RIGHT | M1_HORIZONTAL_SPLIT | M1_SPLIT, true, false, 0},
    {1, 3, M0_SELECT, M1_SINGLE_SPLIT, true, false, 0},
    {1, 4, M0_SELECT, M1_OVERLAP, true, false, 0},
    {2, 0, M0_ZOOM | M0_ZOOM_IN, 0, false, false, 0},
    {3, 0, M0_MEASURE, M1_SNAP, true, true, 0},
    {3, 1, M0_MEASURE, 0, true, true, 0},
    {4, 0, M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_WEED_TOOL, true, false, 1},
    {4, 1, M0_WEED | M0_WEED_VERTICAL, M1_MARKS_RIGHT | M1_WEED_TOOL, true, false, 1},
    {4, 2, M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_SHORT, true, false, 2},
    {4, 3, M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_INVERTED | M1_DETAILED, true, false, 3},
    {4, 4, M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_DETAILED, true, false, 4},
    {4, 5, M0_WEED | M0_MEASURE, M1_WEED_RECT, true, false, 5},
    {5, 0, M0_MARKS, 0, true, false, 0},
    {5, 1, M0_MARKS, M1_FREE_MARK, true, false, 0},
    {5, 2, 0, M1_TOGGLE_MARK, true, false, 0},
    {5, 3, 0, M1_DELETE_MARK, true, false, 0},
    {6, 0, M0_SPECIAL, M1_MARKS_RIGHT | M1_SNAP, false, true, 0},
};

// The pointer leads into the static table and stays valid; null means that tool k of this mode is
// no radio tool.
const RadioTool* FindRadio(int mode, int k)
{
    for (const RadioTool& r : kRadioTools)
        if (r.mode == mode && r.k == k)
            return &r;
    return nullptr;
}

void TurnList(cDocument* doc, PathObject* list, double degrees)
{
    // An empty list or a turn of exactly 0 costs nothing, so callers pass both without checking.
    if (!list || degrees == 0)
        return;
    doc->RotateObjects(list, degrees);
    doc->ApplyObjectOps(list, 15);
}

// The marks, the artwork and the weed lines of every colour combination, which belong to it.
void TurnDrawing(cDocument* doc, double degrees)
{
    // All lists get the same angle. A list left out would no longer fit the artwork it belongs to.
    TurnList(doc, doc->GetMarks(), degrees);
    TurnList(doc, doc->GetObjects(), degrees);
    doc->ForEachWeedLineList([doc, degrees](PathObject* w) { TurnList(doc, w, degrees); });
}

} // namespace

const char* BarFolder(int mode)
{
    return mode >= 0 && mode < kModeCount ? kFolders[mode] : "";
}

const std::vector<ContextTool>& ContextTools(int mode)
{
    // Static, because a reference to it is returned and must outlive the call.
    static const std::vector<ContextTool> none;
    return mode >= 0 && mode < kModeCount ? kBars[mode] : none;
}

int ToolCount(int mode)
{
    // Separators are left out: mode 5 has nine entries and eight tools, mode 6 six entries and
    // five tools.
    int n = 0;
    for (const ContextTool& t : ContextTools(mode))
        if (t.icon)
            ++n;
    return n;
}

bool HasMarkSizeField(int mode)
{
    return mode == 5;
}

ModeBits SelectorBits(int mode)
{
    return mode >= 0 && mode < kModeCount ? kSelectors[mode] : ModeBits{0, 0, false};
}

void SelectMode(cDocument* doc, int mode)
{
    if (!doc)
        return;
    // A mode outside 0..6 yields no bits, so the steps below then clear the tool and set nothing
    // in its place.
    const ModeBits b = SelectorBits(mode);
    doc->ResetSelectionState();
    // Must come before the two ORs, which would otherwise mix the new bits with those of the
    // previous tool.
    doc->ClearToolMode();
    doc->modeWord1 |= b.mode0;
    doc->modeWord2 |= b.mode1;
    if (b.deselect)
        doc->DeselectAll();
}

bool IsRadioTool(int mode, int k)
{
    return FindRadio(mode, k) != nullptr;
}

bool StartRadioTool(cDocument* doc, int mode, int k)
{
    const RadioTool* r = FindRadio(mode, k);
    if (!r)
        return false;
    // Still true: the result tells whether k is a radio tool, not whether it was started. False is
    // kept for tools that the caller has to run as one-shot actions.
    if (!doc || !doc->IsLoaded())
        return true;
    if (r->resetSelection)
        doc->ResetSelectionState();
    doc->ClearToolMode();
    if (r->deselect)
        doc->DeselectAll();
    doc->modeWord1 |= r->mode0;
    doc->modeWord2 |= r->mode1;
    // Rows with weed 0 leave the weed-line modes as they stand. The others clear them first, since
    // the setters below only switch on: going from inverted (3) to detailed (4) would otherwise
    // keep both.
    if (cWeedlines* w = doc->GetWeedlines()) {
        if (r->weed >= 1)
            w->ClearModes();
        if (r->weed == 2 || r->weed == 5)
            w->SetShortMode(1);
        if (r->weed == 3)
            w->SetInvertedMode(1);
        if (r->weed == 4 || r->weed == 5)
            w->SetDetailedMode(1);
    }
    return true;
}

double WidthAtAngle(const cDocument* doc, double degrees)
{
    // Degrees to radians; the divisor is 180 / pi.
    const double a = degrees / 57.29577951308232;
    const double c = std::cos(a), s = std::sin(a);
    // Reversed start values: the first point widens both, and if no point comes lo stays above hi,
    // which the return turns into 0.
    double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
    auto widen = [&](const PathObject* o) {
        const PathNode* first = o->firstNode;
        const PathNode* n = first;
        do {
            // x of the turned segment: the same turn applied to its polynomial's coefficients.
            float k[4];
            // A turn is linear, so turning the coefficients turns the whole curve: x' = c*x - s*y.
            // At 90 degrees x' is -y, and the width found is the former height.
            for (int i = 0; i < 4; ++i)
                k[i] = float(c * n->xCoeffs[i] - s * n->yCoeffs[i]);
            const double e = c * n->end[0] - s * n->end[1];
            lo = std::min(lo, e);
            hi = std::max(hi, e);
            float roots[2];
            // A curve can bulge beyond its end points. Its extremes lie where the derivative is
            // zero, and only roots within 0..1 belong to the segment.
            const int m = CubicDerivativeRoots(k[0], k[1], k[2], k[3], roots);
            for (int i = 0; i < m; ++i)
                if (roots[i] >= 0 && roots[i] <= 1) {
                    const double v = EvalPolynomial(3, k, roots[i]);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            // Handles both kinds of node list: a ring ends when it is back at the first node, an
            // open chain at null.
            n = n->next;
        } while (n && n != first);
    };
    for (const PathObject* o = doc->GetObjects(); o; o = o->nextObject)
        if ((o->flags & OBJ_ENABLED) && o->firstNode)
            widen(o);
    // Marks widen the result only with FitArea on, and those that InActiveColor reports are left
    // out. Without a marks object every mark that has nodes counts.
    if (doc->GetFitArea())
        for (const PathObject* m = doc->GetMarks(); m; m = m->nextObject)
            if (m->firstNode && !(doc->GetRegMarks() && doc->GetRegMarks()->InActiveColor(m)))
                widen(m);
    return hi >= lo ? hi - lo : 0.0;
}

int LeastWidthAngle(const cDocument* doc)
{
    int best = 0;
    double least = std::numeric_limits<double>::max();
    // Half a turn is enough: a further 180 degrees mirrors the outline and gives the same widths
    // again.
    for (int a = 0; a < 180; ++a) {
        // A relative margin keeps equal widths equal after rounding: ties go to the later angle.
        const double w = WidthAtAngle(doc, a);
        // An upright rectangle of 100 by 50 is 100 wide at 0 degrees and 50 at 90, so 90 wins. A
        // drawing without extent has width 0 at each angle and ends at 179.
        if (w <= least * (1 + 1e-9)) {
            // The smaller value is kept even when w passed by the margin, so that a run of near
            // ties cannot creep upwards.
            least = std::min(least, w);
            best = a;
        }
    }
    return best;
}

void DeleteAllWeedLines(cDocument* doc)
{
    while (PathObject* w = doc->GetWeedLineList()) {
        // Read before the delete, after which w is only compared as an address and not followed.
        PathObject* next = w->nextObject;
        doc->DeleteWeedLine(w);
        if (doc->GetWeedLineList() == w) {
            // The list did not give the head up: cut it loose rather than loop.
            doc->SetWeedLineList(next);
        }
    }
    doc->SetWeedLineList(nullptr);
}

namespace {

void TurnToLeastWidth(cDocument* doc, int32_t rotate90)
{
    doc->ResetSelectionState();
    // Set before the search, because WidthAtAngle counts the marks only with it on.
    doc->SetFitArea(1);
    // The drawing is first brought back to 0, which makes the angle found absolute. From 30
    // degrees it turns by -30, then by the new angle, and 30 is remembered as the last rotation.
    const double r = doc->GetRotation();
    if (r != 0)
        TurnDrawing(doc, -r);
    // Run even when r was 0 and TurnDrawing did not touch the lists.
    if (doc->GetObjects())
        doc->ApplyObjectOps(doc->GetObjects(), 15);
    if (doc->GetMarks())
        doc->ApplyObjectOps(doc->GetMarks(), 15);
    doc->RefreshAfterTransform();
    // The search turns nothing: each angle's width comes from the turned polynomials, and the
    // artwork is turned once, by the angle found.
    const int best = LeastWidthAngle(doc);
    // The value 0 adds the quarter turn and 1 takes the angle as found: a best of 120 gives 210 or
    // 120.
    double turn = best + (rotate90 == 0 ? 90 : 0);
    if (turn >= 360)
        turn -= 360;
    doc->SetLastRotation(r);
    // The angle says where the artwork stands, so that turning back to 0 degrees finds the start.
    doc->SetRotation(turn);
    TurnDrawing(doc, turn);
    doc->RefreshAfterTransform();
}

} // namespace

// A turn lays the tiles shown out anew; the user hears it where they held edits.
void AutoRotate(cDocument* doc, int32_t rotate90)
{
    // Values other than 0 and 1 change nothing at all, not even the selection state.
    if (!doc || (rotate90 != 0 && rotate90 != 1))
        return;
    doc->KeepingTiles([doc, rotate90] { TurnToLeastWidth(doc, rotate90); });
}

void RotateBackToZero(cDocument* doc)
{
    if (!doc)
        return;
    doc->KeepingTiles([doc] {
        doc->ResetSelectionState();
        // Read before SetRotation(0) overwrites it; the turn below needs its negative. At 210
        // degrees the drawing turns by -210.
        const double previous = doc->GetRotation();
        doc->SetLastRotation(previous);
        doc->SetRotation(0);
        TurnDrawing(doc, -previous);
        doc->RefreshAfterTransform();
    });
}

} // namespace toolmodes
