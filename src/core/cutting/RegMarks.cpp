// Registration marks: placing, snapping, shapes, switching per colour combination and the
// printed corner marks.
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kMarkKeys = uint64_t(kMarkBitmapBytes) * 8;
constexpr uint64_t kFreeMarkTool = 0x2000;     // mode1: marks snap only with Shift
constexpr uint64_t kDeleteMarkTool = 0x20000;  // mode1: clicking a switched-off mark deletes it

// b is ordered x-min, y-min, x-max, y-max, as in an object's bbox. Points on the edge count as
// inside.
bool ContainsPoint(const float b[4], double x, double y)
{
    return b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3];
}

} // namespace

// listHelper belongs to this object and is freed with it. The marks themselves are reached through
// the document.
cRegMarks::cRegMarks(cDocument* d) : doc(d)
{
    listHelper = new cObjectList();
    listHelper->Init();
}

cRegMarks::~cRegMarks() { FreeMarkList(); }

void cRegMarks::FreeMarkList()
{
    // The pointer is set to null after the delete, so a second call does nothing.
    if (listHelper) {
        listHelper->Clear();
        delete listHelper;
        listHelper = nullptr;
    }
}

void cRegMarks::ResetTracking() { std::memset(trackOutline, 0, sizeof trackOutline); }

// Keys are 64-bit masks of the active colours. Only those below 65,536 have a bit; for any other
// combination (colour 16 or above active) marks count as on and switching changes nothing.
int64_t cRegMarks::KeyBit() const
{
    // Callers take -1 as "no bit": they then neither read nor write a bitmap.
    uint64_t k = doc->GetActiveColourKey();
    return k < kMarkKeys && doc->ActiveCombinationHasKey() ? int64_t(k) : -1;
}

bool cRegMarks::RefusedWithoutKey() const { return doc->RefusedWithoutKey(); }

// Returns 1 when the mark is switched off for the active colours, and 0 when it is on or there is
// no key.
int32_t cRegMarks::InActiveColor(const PathObject* mark) const
{
    int64_t k = KeyBit();
    return k >= 0 && OffForKey(mark, uint64_t(k)) ? 1 : 0;
}

// A set bit means off, and a mark without a bitmap is on for every combination. Key 10 is read
// from byte 1, bit 2.
bool cRegMarks::OffForKey(const PathObject* mark, uint64_t k)
{
    if (!mark || !mark->markBitmap || k >= kMarkKeys)
        return false;
    return ((mark->markBitmap[k >> 3] >> (k & 7)) & 1) != 0;
}

void cRegMarks::SetActiveForKey(PathObject* mark, uint64_t k, bool on)
{
    if (!mark || k >= kMarkKeys)
        return;
    uint8_t* bits = EnsureMarkBitmap(mark);
    // On clears the bit and off sets it, the sense OffForKey reads. For key 10 the mask is 4 in
    // byte 1, and the other keys in that byte keep their state.
    if (on)
        bits[k >> 3] &= uint8_t(~(1u << (k & 7)));
    else
        bits[k >> 3] |= uint8_t(1u << (k & 7));
}

// OBJ_MARK_OFF repeats the bitmap's answer for the active colours, so the bit is the source and
// the flag follows it.
void cRegMarks::SetOffFlag(PathObject* mark) const
{
    if (InActiveColor(mark))
        mark->flags |= OBJ_MARK_OFF;
    else
        mark->flags &= ~uint64_t(OBJ_MARK_OFF);
}

// The flag holds the state for one colour combination, so it goes stale when the active colours
// change until the marks are walked again.
void cRegMarks::SyncMarkFlags() const
{
    for (PathObject* m = doc->GetMarks(); m; m = m->nextObject)
        SetOffFlag(m);
}

bool cRegMarks::LiesOutsideTiles(const PathObject* m) const
{
    const cSegments* seg = doc->GetSegments();
    // With no tiles laid out there is nothing to lie outside of, so no mark is reported.
    if (!m || !m->firstNode || !seg || seg->GetTileCount() < 1)
        return false;
    float t[4];
    seg->TilesExtent(t);
    // The tolerance keeps a mark that lies exactly on the tiles' edge from being reported through
    // float rounding. A mark that is partly outside does count.
    const float tol = cSegments::kMinExtent;
    return m->bbox[0] < t[0] - tol || m->bbox[1] < t[1] - tol || m->bbox[2] > t[2] + tol || m->bbox[3] > t[3] + tol;
}

int cRegMarks::CountMarksOutsideTiles() const
{
    int n = 0;
    // Marks that are off for the active colours are passed over, as they would not be cut anyway.
    for (const PathObject* m = doc->GetMarks(); m; m = m->nextObject)
        if (!InActiveColor(m) && LiesOutsideTiles(m))
            ++n;
    return n;
}

// "Yes" means something different in each text: lay the tiles out anew and cut, or cut without
// these marks. The caller has to act on the answer by the same fitArea value.
wxString cRegMarks::MarksOutsideQuestion(int count, bool fitArea)
{
    const wxString what = count == 1 ? wxString("1 registration mark lies") : wxString::Format("%d registration marks lie", count);
    if (fitArea)
        return what + " outside the drawing's tiles and would not be cut (or not whole): the tiles were laid out "
                      "before the drawing's area took the marks in.\n\nLay the tiles out anew over the drawing and "
                      "its marks, and cut?";
    return what + " outside the drawing's tiles and would not be cut (or not whole). Switch on \"Fit area\" to "
                  "cut marks beside the drawing with it.\n\nCut without them?";
}

void cRegMarks::TakeMarksIntoTiles()
{
    doc->UpdateExtents(0);
    doc->SettleShownTiles();
}

// A nonzero on sets the bit, and a set bit means off, so SetActiveForKey receives the opposite.
void cRegMarks::SetActiveColorBit(PathObject* mark, int32_t on)
{
    int64_t k = KeyBit();
    if (k >= 0)
        SetActiveForKey(mark, uint64_t(k), on == 0);
}

// Writes the state for all combinations at once: nonzero fills the bitmap with ones (off
// everywhere), 0 clears it (on everywhere). Without a key nothing is written and the result is -1.
int32_t cRegMarks::SetAllMembershipBits(PathObject* mark, int32_t on)
{
    int64_t k = KeyBit();
    if (mark && k >= 0)
        std::memset(EnsureMarkBitmap(mark), on ? 0xFF : 0x00, kMarkBitmapBytes);
    return int32_t(k);
}

void cRegMarks::Recompute(bool colourMatch)
{
    // With the fit area on, the marks shown belong to the drawing's area: the tiles follow it (and
    // stay as the user left them where it stays).
    if (doc->GetFitArea()) {
        // Passes true whatever colourMatch says, so with the fit area on the colours are matched
        // on every change.
        doc->KeepingTiles([this] { Measure(true); });
        return;
    }
    Measure(colourMatch);
}

void cRegMarks::Measure(bool colourMatch)
{
    doc->UpdateExtents(0);
    if (colourMatch)
        doc->MatchColours();
    doc->UpdateColourSelection();
}

bool cRegMarks::SnapApplies() const
{
    bool freeTool = (doc->GetModeWord2() & kFreeMarkTool) != 0;
    bool shift = doc->GetMainFrame() && doc->GetMainFrame()->IsShiftHeld();
    // Equal values mean snapping: the free tool snaps with Shift held, any other tool without it.
    // When there is no main frame, Shift counts as not held.
    return freeTool == shift;
}

// The box is ordered x-min, x-max, y-min, y-max, unlike a bbox, so it must not be handed to code
// that expects the bbox order.
void cRegMarks::BoxAround(double x, double y, float box[4]) const
{
    const double sx = doc->GetScaleX(), sy = doc->GetScaleY();
    box[0] = float(x - halfSize * sx);
    box[1] = float(x + halfSize * sx);
    box[2] = float(y - halfSize * sy);
    box[3] = float(y + halfSize * sy);
}

// Same box order as BoxAround, but centred on the grid point and reaching gridInset to each side
// instead of halfSize.
void cRegMarks::GridBox(double x, double y, float box[4]) const
{
    auto g = SnapToSegmentGrid(int64_t(x), int64_t(y));
    const double sx = doc->GetScaleX(), sy = doc->GetScaleY();
    box[0] = float(double(g[0]) - gridInset * sx);
    box[1] = float(double(g[0]) + gridInset * sx);
    box[2] = float(double(g[1]) - gridInset * sy);
    box[3] = float(double(g[1]) + gridInset * sy);
}

int32_t cRegMarks::SnapToTileEdges(float box[4], int64_t px, int64_t py)
{
    const double x = doc->DeviceToDocX(double(px)), y = doc->DeviceToDocY(double(py));
    // Both members keep their values between calls, so they are cleared before the search;
    // otherwise an earlier hit would count for this point.
    snapHit = 0;
    snapped = 0;
    // The pointer is taken back to device coordinates so that distances are measured there, and
    // snapRange means the same on screen at every zoom.
    const float pwx = float(doc->DocToDeviceX(x)), pwy = float(doc->DocToDeviceY(y));
    float cx = float(x), cy = float(y);
    if (cSegments* seg = doc->GetSegments(); seg && seg->GetTileRects()) {
        float (*t)[4] = seg->GetTileRects();
        const int64_t n = std::min<int64_t>(seg->GetTileCount(), kMaxTiles);
        for (int64_t i = 0; i < n; ++i) {
            // A later edge in table order wins on each axis.
            for (int e : {0, 2})
                if (std::fabs(doc->DocToDeviceX(t[i][e]) - pwx) <= snapRange) {
                    cx = t[i][e];
                    snapHit = 1;
                }
            for (int e : {1, 3})
                if (std::fabs(doc->DocToDeviceY(t[i][e]) - pwy) <= snapRange) {
                    cy = t[i][e];
                    snapHit = 1;
                }
        }
    }
    // Without a hit this is simply the box around the pointer, so box is filled in either case.
    BoxAround(cx, cy, box);
    if (snapHit == 1)
        snapped = 1;
    // The result is 1 with or without a hit; callers look at snapped and snapHit instead.
    return 1;
}

std::array<float, 4> cRegMarks::GetSegmentBoxAt(int64_t x, int64_t y) const
{
    // The first object in list order wins where several overlap. Its edges do not count as inside,
    // and the walk ends at the first object without nodes.
    for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject)
        if ((o->flags & OBJ_OWN_VALUES) && o->bbox[0] < x && x < o->bbox[2] && o->bbox[1] < y && y < o->bbox[3])
            return {o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3]};
    // A point in no such object gets a box of size 0 at itself, so the grid of SnapToSegmentGrid
    // then starts at the point.
    return {float(x), float(y), float(x), float(y)};
}

std::array<int64_t, 2> cRegMarks::SnapToSegmentGrid(int64_t x, int64_t y) const
{
    if (doc->segmentLineMode != 1)
        return {x, y};
    auto box = GetSegmentBoxAt(x, y);
    const float ox = box[0], oy = box[1];
    const double sx = doc->GetScaleX(), sy = doc->GetScaleY();
    auto cell = [](float d, double scale) {
        // One cell is 50 mm. With scale 40 and a point 5000 units from the box's corner, 5000 /
        // 2000 = 2.5 is cut to cell 2. A scale of 0 or a huge distance gives cell 0 instead of an
        // undefined conversion.
        double v = double(d) / (scale * 50.0);
        return std::isfinite(v) && std::fabs(v) < 2e9 ? int32_t(v) : 0;
    };
    const int32_t nx = cell(float(x) - ox, sx), ny = cell(float(y) - oy, sy);
    // The grid point is the box's corner plus gridInset plus whole cells. It belongs to the cell
    // the point lies in, even when the next cell's grid point is nearer.
    const int64_t gx = int64_t(ox + sx * gridInset) + int64_t(sx * (nx * 50.0));
    const int64_t gy = int64_t(oy + sy * gridInset) + int64_t(sy * (ny * 50.0));
    return {gx, gy};
}

// Repeats the snapping of AddMarkAt, so a change there is needed here as well, or the outline will
// show a different place from where the mark lands. The outline is a diamond even where the placed
// mark becomes a triangle or a round one.
void cRegMarks::TrackMark(int64_t px, int64_t py)
{
    float b[4];
    BoxAround(doc->DeviceToDocX(double(px)), doc->DeviceToDocY(double(py)), b);
    if (SnapApplies()) {
        SnapToTileEdges(b, px, py);
        if (!snapped && doc->segmentLineMode == 1)
            GridBox(doc->DeviceToDocX(double(px)), doc->DeviceToDocY(double(py)), b);
    }
    auto X = [&](double v) { return int64_t(doc->DocToDeviceX(v)); };
    cMainFrameLink* f = doc->GetMainFrame();
    // The frame, when there is one, turns y over for the screen; the conversion to device
    // coordinates comes first.
    auto Y = [&](double v) {
        int64_t y = int64_t(doc->DocToDeviceY(v));
        return f ? f->FlipY(y) : y;
    };
    const int64_t cx = X((b[0] + b[1]) * 0.5), cy = Y((b[2] + b[3]) * 0.5);
    const int64_t left = X(b[0]), right = X(b[1]), top = Y(b[3]), bottom = Y(b[2]);
    // The middles of the four sides, with the first point repeated to close the outline.
    const int64_t pts[5][2] = {{cx, top}, {right, cy}, {cx, bottom}, {left, cy}, {cx, top}};
    std::memcpy(trackOutline, pts, sizeof pts);
}

void cRegMarks::DropEmptyTail()
{
    // Closing a path opens an empty record behind it; a mark list keeps none.
    PathObject* mark = doc->GetCurrentObject();
    if (mark && !mark->firstNode) {
        // The previous object is read before the delete, since mark must not be used after it.
        PathObject* prev = mark->prevObject;
        doc->DeleteMark(mark);
        doc->SetCurrentObject(prev);
    }
}

void cRegMarks::AddMarkAt(int64_t px, int64_t py)
{
    if (RefusedWithoutKey())
        return;
    const double x = doc->DeviceToDocX(double(px)), y = doc->DeviceToDocY(double(py));
    float box[4];
    BoxAround(x, y, box);
    // SnapToTileEdges is skipped when snapping does not apply, so an old hit has to be cleared
    // here or the mark could become a corner triangle.
    snapHit = 0;
    const bool snap = SnapApplies();
    if (snap) {
        SnapToTileEdges(box, px, py);
        // Tile edges come first; the 50 mm grid is tried when none was near.
        if (!snapped && doc->segmentLineMode == 1) {
            GridBox(x, y, box);
            snapHit = 2;
        }
    }
    // a and b are the x limits, c and d the y limits, following the order of BoxAround.
    const float a = box[0], b = box[1], c = box[2], d = box[3];
    const float cx = (a + b) * 0.5f, cy = (c + d) * 0.5f;
    // A copy, because the range is put back from it once the mark has been drawn.
    float R[4];
    std::copy(doc->GetRange(), doc->GetRange() + 4, R);

    struct P { float x, y; };
    std::vector<P> tri;
    uint16_t code = MARK_DIAMOND;
    if (snapHit == 1) {
        // Less than one document unit apart counts as on the edge. A snap to a tile edge inside
        // the range matches none of the cases below, and the mark stays a diamond.
        auto closeTo = [](float v, float w) { return std::fabs(double(v) - double(w)) < 1.0; };
        // Corners are tried before edges, since a corner also matches two edges. At the upper
        // right the triangle runs toward c and a, the low sides of the box, so it lies within the
        // range.
        if (closeTo(cx, R[2]) && closeTo(cy, R[3]))
            code = MARK_CORNER_UR, tri = {{cx, c}, {cx, cy}, {a, cy}, {cx, c}};
        else if (closeTo(cx, R[0]) && closeTo(cy, R[3]))
            code = MARK_CORNER_UL, tri = {{cx, c}, {cx, cy}, {b, cy}, {cx, c}};
        else if (closeTo(cx, R[0]) && closeTo(cy, R[1]))
            code = MARK_CORNER_LL, tri = {{cx, cy}, {b, cy}, {cx, d}, {cx, cy}};
        else if (closeTo(cx, R[2]) && closeTo(cy, R[1]))
            code = MARK_CORNER_LR, tri = {{cx, cy}, {a, cy}, {cx, d}, {cx, cy}};
        else {
            // Every edge that matches builds its triangle; the last one is what the mark keeps.
            if (closeTo(cx, R[2]))
                code = MARK_EDGE_RIGHT, tri = {{cx, c}, {cx, d}, {a, cy}, {cx, c}};
            // Neighbouring edges that both match were taken as a corner above, so two matches here
            // need opposite edges, that is, a range less than 2 units across.
            if (closeTo(cy, R[3]))
                code = MARK_EDGE_TOP, tri = {{a, cy}, {b, cy}, {cx, c}, {a, cy}};
            if (closeTo(cx, R[0]))
                code = MARK_EDGE_LEFT, tri = {{cx, c}, {cx, d}, {b, cy}, {cx, c}};
            if (closeTo(cy, R[1]))
                code = MARK_EDGE_BOTTOM, tri = {{a, cy}, {b, cy}, {cx, d}, {a, cy}};
        }
    }

    doc->AppendMarkObject();
    PathObject* mark = doc->GetCurrentObject();
    if (!tri.empty()) {
        doc->PathMoveTo(tri[0].x, tri[0].y);
        for (size_t i = 1; i < tri.size(); ++i)
            doc->PathLineTo(tri[i].x, tri[i].y);
    } else if (snapHit == 2) {
        // A grid mark is round: four curves through the middles of the box's sides, drawn toward
        // the box's corners. Its code stays MARK_DIAMOND.
        doc->PathMoveTo(cx, d);
        doc->PathCurveTo(b, d, b, cy, b, cy);
        doc->PathCurveTo(b, c, cx, c, cx, c);
        doc->PathCurveTo(a, c, a, cy, a, cy);
        doc->PathCurveTo(a, d, cx, d, cx, d);
    } else {
        doc->PathMoveTo(cx, d);
        doc->PathLineTo(b, cy);
        doc->PathLineTo(cx, c);
        doc->PathLineTo(a, cy);
        doc->PathLineTo(cx, d);
    }
    mark->flags = 0;
    mark->kind = 1;
    // The code replaces the low 16 bits; the upper 16 keep what they held.
    mark->orderNumber = (mark->orderNumber & 0xFFFF0000u) | code;
    // A mark placed while only some colours are active is on for that combination only.
    int64_t k = KeyBit();
    // With every colour active the mark is on for all combinations, so a bitmap left on the record
    // is cleared.
    if (doc->CountActiveColours() == doc->GetColourCount()) {
        if (mark->markBitmap)
            std::memset(mark->markBitmap, 0, kMarkBitmapBytes);
    } else if (k >= 0) {
        uint8_t* bits = EnsureMarkBitmap(mark);
        // All combinations are switched off first, then the active one on again: for key 5, byte 0
        // goes from 0xFF to 0xDF.
        std::memset(bits, 0xFF, kMarkBitmapBytes);
        bits[k >> 3] &= uint8_t(~(1u << (k & 7)));
    }
    doc->PathClose(0, 0);
    DropEmptyTail();
    // Puts back the range copied before drawing, so that the measuring below starts from the range
    // as it was.
    doc->SetRange(R);
    const bool freeTool = (doc->GetModeWord2() & kFreeMarkTool) != 0;
    const bool shift = doc->GetMainFrame() && doc->GetMainFrame()->IsShiftHeld();
    // The mark may widen the fit range, whichever tool placed it; where it does not, the user's
    // tiles stay.
    if ((freeTool && !shift) || doc->GetFitArea())
        doc->KeepingTiles([this] { Measure(true); });
}

// Looks at the bounding box, not the shape, and returns the first match in list order. Marks that
// are switched off are found too, which SyncMarkAtPoint needs to delete them.
PathObject* cRegMarks::HitTestMark(int64_t px, int64_t py) const
{
    const double x = doc->DeviceToDocX(double(px)), y = doc->DeviceToDocY(double(py));
    for (PathObject* m = doc->GetMarks(); m; m = m->nextObject)
        if (m->firstNode && ContainsPoint(m->bbox, x, y))
            return m;
    return nullptr;
}

// Returns 0 when nothing was changed, 1 when the mark is now off and 3 when it is now on.
int cRegMarks::ToggleMarkAtPoint(int64_t px, int64_t py)
{
    PathObject* m = HitTestMark(px, py);
    if (!m || RefusedWithoutKey())
        return 0;
    int64_t k = KeyBit();
    int result;
    // Decides by the bit and not by the flag, which may belong to another colour combination.
    // Without a key the mark ends up on.
    if (k >= 0 && !(m->markBitmap && ((m->markBitmap[k >> 3] >> (k & 7)) & 1))) {
        m->flags |= OBJ_MARK_OFF;
        result = 1;
    } else {
        m->flags &= ~uint64_t(OBJ_MARK_OFF);
        result = 3;
    }
    // Carries the new flag into the bitmap, so the flag has to be set before this.
    if (k >= 0)
        SetActiveForKey(m, uint64_t(k), !(m->flags & OBJ_MARK_OFF));
    Recompute(false);
    return result;
}

// Switches a mark that is on to off. One that is already off is deleted with the delete tool or
// with Ctrl or Shift held, and otherwise left as it is; it is not switched on again here.
int cRegMarks::SyncMarkAtPoint(int64_t px, int64_t py)
{
    PathObject* m = HitTestMark(px, py);
    if (!m)
        return 1;
    // Whether the mark is off is its bit for the active colours; the flag only repeats it.
    SetOffFlag(m);
    if (m->flags & OBJ_MARK_OFF) {
        cMainFrameLink* f = doc->GetMainFrame();
        bool held = f && (f->IsControlHeld() || f->IsShiftHeld());
        if ((doc->GetModeWord2() & kDeleteMarkTool) || held) {
            doc->DeleteMark(m);
            Recompute(false);
        }
        return 1;
    }
    return ToggleMarkAtPoint(px, py);
}

// State 1 switches off, any other value on. The bitmap changes for the active combination alone,
// and the extents are not measured again, so callers run Recompute afterwards.
int32_t cRegMarks::SetAllMarks(int32_t state)
{
    int64_t k = KeyBit();
    for (PathObject* m = doc->GetMarks(); m; m = m->nextObject) {
        if (!m->firstNode)
            continue;
        if (state == 1)
            m->flags |= OBJ_MARK_OFF;
        else
            m->flags &= ~uint64_t(OBJ_MARK_OFF);
        if (k >= 0)
            SetActiveForKey(m, uint64_t(k), state != 1);
    }
    return 0;
}

void cRegMarks::ActivateAllMarks()
{
    if (RefusedWithoutKey())
        return;
    SetAllMarks(0);
    Recompute(false);
    if (doc->GetMainFrame())
        doc->GetMainFrame()->RefreshPanel();
}

void cRegMarks::DeactivateAllMarks()
{
    if (RefusedWithoutKey())
        return;
    SetAllMarks(1);
    Recompute(false);
    if (doc->GetMainFrame())
        doc->GetMainFrame()->RefreshPanel();
}

namespace {

// The four corner boxes (x-min, y-min, x-max, y-max): each reaches d millimetres into the range
// and 1 millimetre out of it.
void CornerBoxes(const cDocument* doc, double d, float boxes[4][4])
{
    const float* r = doc->GetRange();
    const double sX = doc->GetScaleX(), sY = doc->GetScaleY();
    // The rows are lower left, lower right, upper left, upper right. With scale 40, d = 10 and a
    // left edge at 0, the left boxes run from -40 to 400.
    const double b[4][4] = {
        {r[0] - sX, r[1] - sY, r[0] + sX * d, r[1] + sY * d},
        {r[2] - sX * d, r[1] - sY, r[2] + sX, r[1] + sY * d},
        {r[0] - sX, r[3] - sY * d, r[0] + sX * d, r[3] + sY},
        {r[2] - sX * d, r[3] - sY * d, r[2] + sX, r[3] + sY},
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            boxes[i][j] = float(b[i][j]);
}

} // namespace

int cRegMarks::PlaceCornerMarks(double distance)
{
    float boxes[4][4];
    CornerBoxes(doc, distance, boxes);
    // Starts a new list of the objects that ClearMarkFlags will give back to the cut.
    cornerObjects.clear();
    std::vector<PathObject*> hit;
    for (const auto& box : boxes)
        for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
            // Touching a box is enough here, whereas CheckCornerMarks wants the object wholly
            // inside.
            if (!RectsIntersect(o->bbox, box))
                continue;
            // Objects the user had already taken out of the cut stay out after the contour cut.
            if (!(o->flags & OBJ_NOT_CUT) && std::find(cornerObjects.begin(), cornerObjects.end(), o) == cornerObjects.end())
                cornerObjects.push_back(o);
            // Has to come after the test above: once the flag is set, the object looks like one
            // the user had taken out.
            o->flags |= OBJ_NOT_CUT;
            o->kind = 1;
            // An object that touches several boxes is counted once in the result.
            if (std::find(hit.begin(), hit.end(), o) == hit.end())
                hit.push_back(o);
        }
    doc->SetFitArea(1);
    doc->UpdateExtents(0);
    doc->MatchColours();
    doc->UpdateColourSelection();
    return int(hit.size());
}

void cRegMarks::ClearMarkFlags()
{
    // Walks the document's present objects and compares pointers, so an entry whose object is gone
    // from the list is never followed. Emptying the list makes a second call change nothing.
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject)
        if (o->kind == 1 && std::find(cornerObjects.begin(), cornerObjects.end(), o) != cornerObjects.end())
            o->flags &= ~uint64_t(OBJ_NOT_CUT);
    cornerObjects.clear();
}

bool cRegMarks::CheckCornerMarks(double distance)
{
    float boxes[4][4];
    CornerBoxes(doc, distance, boxes);
    const double sX = doc->GetScaleX(), sY = doc->GetScaleY();
    int count = 0;
    for (const auto& box : boxes)
        for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
            if (!(o->bbox[0] >= box[0] && o->bbox[2] <= box[2] && o->bbox[1] >= box[1] && o->bbox[3] <= box[3]))
                continue;
            const double w = sX > 0 ? (o->bbox[2] - o->bbox[0]) / sX : 0;
            const double h = sY > 0 ? (o->bbox[3] - o->bbox[1]) / sY : 0;
            // Width and height are tested separately, within 2 mm of distance. For 10 mm, a thin
            // 10 mm line counts once and a 10 x 10 mm corner shape twice, so four lines or two
            // such shapes reach the four that are needed.
            if (w >= distance - 2 && w <= distance + 2)
                ++count;
            if (h >= distance - 2 && h <= distance + 2)
                ++count;
        }
    return count > 3;
}

void cRegMarks::AddFrameMark(double distance)
{
    float R[4];
    // Copied before drawing and put back before Recompute, as in AddMarkAt.
    std::copy(doc->GetRange(), doc->GetRange() + 4, R);
    const float dx = float(distance * doc->GetScaleX()), dy = float(distance * doc->GetScaleY());
    // The frame is the range grown by distance on every side; each axis uses its own scale.
    const float x0 = R[0] - dx, y0 = R[1] - dy, x1 = R[2] + dx, y1 = R[3] + dy;
    doc->AppendMarkObject();
    PathObject* mark = doc->GetCurrentObject();
    doc->PathMoveTo(x0, y0);
    doc->PathLineTo(x1, y0);
    doc->PathLineTo(x1, y1);
    doc->PathLineTo(x0, y1);
    doc->PathLineTo(x0, y0);
    mark->flags = 0;
    // Kind 3 tells the frame from the marks of AddMarkAt, which have kind 1.
    mark->kind = 3;
    // A cleared bitmap makes the frame count for every colour combination, whichever colours are
    // active now.
    if (mark->markBitmap)
        std::memset(mark->markBitmap, 0, kMarkBitmapBytes);
    doc->PathClose(0, 0);
    DropEmptyTail();
    doc->SetRange(R);
    Recompute(true);
    if (doc->GetMainFrame())
        doc->GetMainFrame()->RefreshAll();
}
