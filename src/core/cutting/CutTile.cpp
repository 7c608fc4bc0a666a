// Cutting one tile entry: which objects, in which order, how many laps; marks and frames.
#include "cutting/cCut.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kNotEnabledOrder = 9999;
constexpr uint64_t kColourBit27 = uint64_t(1) << 27;

// Three-way comparison that orders a value that is not a number after every number, so the
// sort keys always form a strict weak ordering.
int CompareKeys(float a, float b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    bool na = std::isnan(a), nb = std::isnan(b);
    return na == nb ? 0 : (na ? 1 : -1);
}

// Every object of a list up to the first one without nodes.
template <class F>
void ForEachObject(PathObject* head, F f)
{
    for (PathObject* o = head; o && o->firstNode; o = o->nextObject)
        f(o);
}

} // namespace

int cCut::CompareObjectY1(const PathObject* a, const PathObject* b) { return CompareKeys(a->bbox[3], b->bbox[3]); }
int cCut::CompareObjectY0(const PathObject* a, const PathObject* b) { return CompareKeys(a->bbox[1], b->bbox[1]); }
int cCut::CompareObjectX1(const PathObject* a, const PathObject* b) { return CompareKeys(a->bbox[2], b->bbox[2]); }
int cCut::CompareObjectX0(const PathObject* a, const PathObject* b) { return CompareKeys(a->bbox[0], b->bbox[0]); }

int cCut::SortObjects(PathObject** listHead)
{
    if (!SortPaths)
        return 0;
    std::vector<PathObject*> enabled;
    uint32_t number = 0;
    ForEachObject(listHead ? *listHead : nullptr, [&](PathObject* o) {
        if (o->flags & OBJ_ENABLED) {
            o->orderNumber = ++number;
            enabled.push_back(o);
        } else {
            o->orderNumber = kNotEnabledOrder;
        }
    });
    using Compare = int (*)(const PathObject*, const PathObject*);
    Compare x = SortInnerObjectsFirst ? CompareObjectX1 : CompareObjectX0;
    Compare y = SortInnerObjectsFirst ? CompareObjectY1 : CompareObjectY0;
    Compare major = SortXY ? y : x, minor = SortXY ? x : y;
    // Stable: objects equal in both keys keep their list order.
    std::stable_sort(enabled.begin(), enabled.end(), [&](const PathObject* a, const PathObject* b) {
        int c = major(a, b);
        return c != 0 ? c < 0 : minor(a, b) < 0;
    });
    number = 0;
    for (PathObject* o : enabled)
        o->orderNumber = ++number;
    return 1;
}

void cCut::BuildCutOrder(PathObject* list, int64_t enabledCount)
{
    cutOrder.assign(std::size_t(std::max<int64_t>(enabledCount, 0)) + 1, nullptr);
    const uint64_t n = cutOrder.size() - 1;
    uint64_t v = 0;
    ForEachObject(list, [&](PathObject* o) {
        if (!(o->flags & OBJ_ENABLED))
            return;
        if (SortPaths) {
            // The first enabled object with each number; the marker of objects that are not
            // enabled can never hide an enabled object that carries the same number.
            uint64_t k = o->orderNumber;
            if (k >= 1 && k <= n && !cutOrder[k])
                cutOrder[k] = o;
        } else if (v < n) {
            cutOrder[++v] = o;
        }
    });
}

bool cCut::ObjectQualifies(const PathObject* o) const
{
    if (o->kind == 2) {
        // Weed lines of the working copy are cut in every tile they cross; by colour, in their one.
        if (segmentJob && !selectionOnly) {
            auto it = weedCopyTiles.find(o);
            return it != weedCopyTiles.end() && it->second == colourPosition;
        }
        return true;
    }
    if (segmentJob) {
        bool ok = (o->flags & OBJ_SELECTED) && RectInRect(o->bbox, currentTile);
        if (!ok && !selectionOnly && colourPosition >= 0 && colourPosition < kMaxColours) {
            const ColourEntry* e = document->GetColourEntry(colourList[colourPosition]);
            if (e) {
                const uint64_t c = e->colour & ~kColourBit27;
                ok = (e->flags == 1 && (o->fillColour & ~kColourBit27) == c) ||
                     (e->flags == 9 && (o->strokeColour & ~kColourBit27) == c);
            }
        }
        if (!ok)
            return false;
    }
    return !(o->flags & OBJ_NOT_CUT);
}

bool cCut::OutsideEntry(const PathObject* o, const float rect[4]) const
{
    // How far the cut can stray from the object's box: knife-offset corners, the weed-frame push
    // of weed lines and the perfect cut's lead-in, in millimetres, plus the push's own reach.
    const double mm = std::fabs(KnifeCompValue) + (WeedFrame ? std::fabs(tempWeedFrameDistans) : 0.0) +
                      (UsePerfectCut ? std::fabs(PerfectCutLength) : 0.0);
    const double scale = std::max(std::fabs(document->GetScaleX()), std::fabs(document->GetScaleY()));
    const double grow = mm * scale + 1.0;
    const float box[4] = {float(o->bbox[0] - grow), float(o->bbox[1] - grow), float(o->bbox[2] + grow),
                          float(o->bbox[3] + grow)};
    if (!std::all_of(box, box + 4, [](float v) { return std::isfinite(v); }))
        return false;
    // Paths are clipped to the current tile in selection-only jobs.
    return !RectsIntersect(box, rect) && !(selectionOnly && RectsIntersect(box, currentTile));
}

bool cCut::OnlyTouchesTile(const float box[4], int tileIndex) const
{
    // The tiles of "Cut tiles..." are each colour's (or selected object's) own area: no neighbour.
    if (segmentJob)
        return false;
    // The tile with the overlaps the user gave it: what lies in them is this tile's too.
    float t[4] = {currentTile[0], currentTile[1], currentTile[2], currentTile[3]};
    if (const cSegments* seg = document->GetSegments(); seg && tileIndex >= 0 && tileIndex < kMaxTiles) {
        t[0] -= seg->GetOverlapXMin(tileIndex);
        t[1] -= seg->GetOverlapYMin(tileIndex);
        t[2] += seg->GetOverlapX(tileIndex);
        t[3] += seg->GetOverlapY(tileIndex);
    }
    float grown[4];
    ClipRect(t, grown);
    // A shape in the tile (a line on its border too) is this tile's.
    if (RectInRect(box, grown))
        return false;
    for (int axis = 0; axis < 2; ++axis) {
        const float step = std::max(t[axis] - grown[axis], 1e-6f);
        const float lo = std::max(box[axis], t[axis]), hi = std::min(box[axis + 2], t[axis + 2]);
        // A box without width on an axis (a line across the border) reaches in along the other.
        if (box[axis + 2] - box[axis] > step && !(hi - lo > step))
            return true;
    }
    return false;
}

int64_t cCut::ListPlace(const PathObject* o)
{
    if (listPlaces.empty()) {
        int64_t i = 0;
        for (const PathObject* x = document->GetObjects(); x; x = x->nextObject)
            listPlaces.emplace(x, i++);
    }
    auto it = listPlaces.find(o);
    return it != listPlaces.end() ? it->second : int64_t(listPlaces.size());
}

void cCut::CutObject(PathObject* o, float rect[4], int tileIndex)
{
    const bool open = IsOpenRing(o);
    PathNode* start;
    penUp = true;
    pendingLeadIn = nullptr;
    if (UsePerfectCut) {
        // The path starts at its first node, as the start rule turned it for the pass; weed
        // lines have no lead-in.
        start = o->firstNode;
        // A pass that only measures the job sends nothing: no way in to choose.
        if (!(start->flags & NODE_WEED_COPY) && !countMode)
            pendingLeadIn = &ChooseLeadIn(o, tileIndex);
    } else {
        int flag;
        start = ChooseStartNode(o->firstNode, rect, &flag);
    }
    for (int lap = NumLaps; lap >= 1; --lap) {
        if (open)
            penUp = true;
        CutPath(start, rect, lap, tileIndex);
    }
}

int cCut::CutTile(PathObject* list, int64_t enabledCount, float rect[4], int tileIndex, int stepMode)
{
    if (threaded) {
        wxThread* thread = GetThread();
        if (thread && thread->TestDestroy())
            abort = true;
    }
    if (abort)
        return 0;

    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    BuildCutOrder(list, enabledCount);
    for (std::size_t v = 1; v < cutOrder.size(); ++v) {
        PathObject* o = cutOrder[v];
        currentObject = o;
        if (!o)
            continue;
        if (o->flags & OBJ_OWN_VALUES) {
            pounceDown = o->pounceValues[0];
            pounceUp = o->pounceValues[1];
            if (OverridePouncing != 0) {
                pounceDown = OverridePouncing_Down;
                pounceUp = OverridePouncing_Up;
            }
        }
        if (selectionOnly && !(o->flags & OBJ_SELECTED))
            continue;
        if (!ObjectQualifies(o))
            continue;
        if (OutsideEntry(o, rect) || OnlyTouchesTile(o->bbox, tileIndex)) {
            penUp = true;   // all the object's laps would do: none of its segments reaches the tile
            continue;
        }
        CutObject(o, rect, tileIndex);
    }

    ForEachObject(document->GetMarks(), [&](PathObject* m) {
        currentObject = m;
        if (document->GetRegMarks() && document->GetRegMarks()->InActiveColor(m))
            return;
        // A mark is cut whole or not at all: one the tiles do not hold is left out (the user was
        // asked before the cut), one beside this tile is its neighbour's.
        if (std::find(marksLeftOut.begin(), marksLeftOut.end(), m) != marksLeftOut.end() ||
            OnlyTouchesTile(m->bbox, tileIndex))
            return;
        int flag;
        PathNode* start = UsePerfectCut ? m->firstNode : ChooseStartNode(m->firstNode, rect, &flag);
        penUp = true;
        for (int lap = NumLapsPassMarken; lap >= 1 && RectsIntersect(m->bbox, rect); --lap)
            CutPath(start, rect, lap, tileIndex);
    });

    const bool stepped = tileFlags && tileIndex >= 0 && tileIndex < kMaxTiles && (tileFlags[tileIndex] & 4);
    const int mode = stepped ? stepMode : -1;
    if (WeedFrame) {
        penUp = true;
        for (int lap = 0; lap < NumLaps; ++lap)
            CutFrame(rect, mode);
    }
    if (document->useMountingFrame && MountingFrameSize != 0) {
        penUp = true;
        float frame[4] = {float(rect[0] - MountingFrameSize * sx), float(rect[1] - MountingFrameSize * sy),
                          float(rect[2] + MountingFrameSize * sx), float(rect[3] + MountingFrameSize * sy)};
        for (int lap = 0; lap < NumLaps; ++lap)
            CutFrame(frame, mode);
    }
    return 0;
}
