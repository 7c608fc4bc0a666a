// The cut job's preparation of the document for one pass: the cutter's length calibration, the
// tiles of a segment job and the working copy of the objects.
#include "cutting/cCut.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kColourBit27 = uint64_t(1) << 27;

bool SameColour(uint64_t objectColour, uint64_t entryColour)
{
    return (objectColour & ~kColourBit27) == entryColour;
}

bool IsSelected(const PathObject* o)
{
    return (o->flags & (OBJ_ENABLED | OBJ_SELECTED)) == (OBJ_ENABLED | OBJ_SELECTED);
}

} // namespace

// ---- calibration ----

// The calibration rectangle measures the cutter's first axis against "CalibrationLength" and its
// second against "CalibrationWidth"; the job sends document x on the first axis and y on the
// second whatever "Rotate90" says, so x takes the length ratio and y the width ratio.
void cCut::CalibrateDocument()
{
    // Already calibrated (a pass that did not undo it): scaling again would compound.
    if (calibrationOff || calibrated)
        return;
    savedProportional = document->GetProportional() != 0;
    double length = device->GetCalibrationLength(), width = device->GetCalibrationWidth();
    if (CalibrationXratio == 0 || CalibrationYratio == 0 ||
        (CalibrationXratio == length && CalibrationYratio == width))
        return;
    calibration.Take(document, false);
    calibrated = true;
    document->SetProportional(0);
    const float* s = document->sizeIsColourSize ? document->colourSize : document->size;
    double sx = s[0], sy = s[1];
    document->SetSize(sx * length / CalibrationXratio, sy * width / CalibrationYratio);
    document->UpdateExtents(0);
    // The new size may have re-tiled: the pass cuts the user's own tiles, only larger or smaller.
    calibration.GiveBackTiles(document);
}

// Gives back what the pass started with, bit for bit: no second scaling that could drift, no
// re-tiling. The tiles are left as the pass leaves them (done marks included).
void cCut::UndoCalibration()
{
    if (calibrationOff || !calibrated)
        return;
    document->SetProportional(savedProportional ? 1 : 0);
    calibration.GiveBackSize(document);
    calibrated = false;
}

// ---- segment jobs ----

bool cCut::IsColorAllSkipped(int colourIndex) const
{
    const ColourEntry* e = document->GetColourEntry(colourIndex);
    if (!e)
        return true;
    for (const PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if ((SameColour(o->fillColour, e->colour) || SameColour(o->strokeColour, e->colour)) &&
            !(o->flags & OBJ_NOT_CUT))
            return false;
    return true;
}

int cCut::CountEnabledObjects(const PathObject* list) const
{
    int n = 0;
    for (const PathObject* o = list; o && o->firstNode; o = o->nextObject)
        if (o->flags & OBJ_ENABLED)
            ++n;
    return n;
}

int cCut::PrepareSegmentJob()
{
    std::fill(std::begin(colourList), std::end(colourList), 0);
    weedLineTiles.clear();
    selectionOnly = 0;
    if (document->CountSelected() != 0) {
        selectionOnly = 1;
        MarkNestedObjects();
        return 1;
    }
    cSegments* seg = document->GetSegments();
    int n = 0;
    for (int i = 0; i < document->GetColourCount() && n < 256; ++i) {
        const ColourEntry* e = document->GetColourEntry(i);
        if (e && (e->flags & 1))
            colourList[n++] = i;
    }
    if (!seg || !seg->HasBuffers()) {
        activeTileCount = 0;
        return 1;
    }
    n = std::min(n, int(cSegments::kCapacity));
    float(*rects)[4] = seg->GetTileRects();
    int32_t* flags = seg->GetTileFlags();
    for (int i = 0; i < n; ++i) {
        colourPosition = i;
        const ColourEntry* e = document->GetColourEntry(colourList[i]);
        float box[4] = {0, 0, 0, 0};
        bool found = false;
        for (const PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject) {
            bool match = (e->flags == 1 && SameColour(o->fillColour, e->colour)) ||
                         (e->flags == 9 && SameColour(o->strokeColour, e->colour));
            if (!match)
                continue;
            if (found)
                UnionRect(box, o->bbox);
            else
                std::copy(o->bbox, o->bbox + 4, box);
            found = true;
        }
        if (found) {
            if (!document->GetFitArea())
                std::copy(document->GetRange(), document->GetRange() + 4, box);
            else
                TakeInMarks(box);
            std::copy(box, box + 4, rects[i]);
        }
        flags[i] = IsColorAllSkipped(colourList[i]) ? TILE_NOT_CUT : 0;
    }
    AssignWeedLines(rects, flags, n);
    activeTileCount = n;
    seg->SetTileCount(n);
    return 1;
}

// With the fit area on, the registration marks cut with the colours shown lie in the drawing's
// area, beside a colour's own objects as often as not: every colour's tile takes them in, so each
// colour's vinyl carries the marks it is registered by. Marks the user chose to cut without stay
// out.
void cCut::TakeInMarks(float box[4]) const
{
    const cRegMarks* marks = document->GetRegMarks();
    if (!marks)
        return;
    for (const PathObject* m = document->GetMarks(); m && m->firstNode; m = m->nextObject)
        if (!marks->InActiveColor(m) && std::find(marksLeftOut.begin(), marksLeftOut.end(), m) == marksLeftOut.end())
            UnionRect(box, m->bbox);
}

// Each weed line of the colours shown goes to the first colour's tile it meets (or the nearest
// one), which grows to hold it: every tile would cut it again, and one colour's own area alone can
// leave nothing of it but its crossings. A tile that is not cut takes none while another is cut.
void cCut::AssignWeedLines(float (*rects)[4], const int32_t* flags, int n)
{
    bool anyCut = false;
    for (int i = 0; i < n; ++i)
        anyCut = anyCut || !(flags[i] & TILE_SKIP);
    weedLineTiles.clear();
    for (const PathObject* w = document->GetWeedLineList(); w && w->firstNode; w = w->nextObject) {
        int best = -1;
        double bestGap = 0;
        for (int i = 0; i < n; ++i) {
            if (anyCut && (flags[i] & TILE_SKIP))
                continue;
            const float* t = rects[i];
            const double gx = std::max({0.0, double(t[0]) - w->bbox[2], double(w->bbox[0]) - t[2]});
            const double gy = std::max({0.0, double(t[1]) - w->bbox[3], double(w->bbox[1]) - t[3]});
            const double gap = std::hypot(gx, gy);
            if (best < 0 || gap < bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        if (best >= 0)
            UnionRect(rects[best], w->bbox);
        weedLineTiles.push_back(best);
    }
}

// One tile per outermost selected object. An object nested inside another is cut in the outer
// one's tile. Of two objects with the same box only the later one counts as nested, so that
// duplicates are still cut. The nesting is kept aside rather than in the objects' 0x400 flag,
// which also marks objects kept out of the range and must survive the job.
int cCut::MarkNestedObjects()
{
    cSegments* seg = document->GetSegments();
    std::vector<PathObject*> selected;
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (IsSelected(o))
            selected.push_back(o);
    const size_t count = selected.size();
    std::vector<char> nested(count, 0);
    for (size_t a = 0; a < count; ++a)
        for (size_t b = 0; b < count; ++b) {
            if (a == b || nested[b])
                continue;
            if (!seg->PathInsideRegion(selected[b], selected[a]->bbox))
                continue;
            // Each inside the other: the same box. The earlier one stays outermost.
            if (b < a && seg->PathInsideRegion(selected[a], selected[b]->bbox))
                continue;
            nested[b] = 1;
        }

    untiledObjects = 0;
    int64_t n = 0;
    if (seg && seg->HasBuffers()) {
        float(*rects)[4] = seg->GetTileRects();
        int32_t* flags = seg->GetTileFlags();
        const int64_t last = cSegments::kCapacity - 1;
        for (size_t k = 0; k < count; ++k) {
            if (nested[k])
                continue;
            const float* box = selected[k]->bbox;
            if (n <= last) {
                std::copy(box, box + 4, rects[n]);
                flags[n++] = 0;
            } else {
                // The table is full: the last tile grows to hold every further object.
                UnionRect(rects[last], box);
                ++untiledObjects;
            }
        }
    }
    activeTileCount = int32_t(n);
    if (seg)
        seg->SetTileCount(n);
    if (untiledObjects > 0 && !untiledReported && !(countMode && !counting) && document->GetMainFrame()) {
        untiledReported = true;
        document->GetMainFrame()->ShowMessageText(
            wxString::Format("%lld selected objects are more than the %d tiles a cut can hold. "
                             "The last %lld are cut together in the last tile.",
                             (long long)(n + untiledObjects), cSegments::kCapacity,
                             (long long)(untiledObjects + 1)),
            "Orvane");
    }
    return 1;
}

// ---- the working copy ----

namespace {

PathObject* CopyObject(const PathObject* from, uint16_t number, bool weedLine)
{
    PathObject* o = AllocPathObject();
    o->kind = weedLine ? 2 : from->kind;
    o->number = number;
    o->flags = weedLine ? (from->flags | OBJ_ENABLED) : from->flags;
    o->orderNumber = from->orderNumber;
    o->fillColour = from->fillColour;
    o->strokeColour = from->strokeColour;
    std::copy(from->bbox, from->bbox + 4, o->bbox);
    if (!weedLine) {
        std::copy(from->pounceValues, from->pounceValues + 2, o->pounceValues);
        o->cutValue = from->cutValue;
    }
    // Each node is copied whole (points, coefficients, flatness, flags) and linked into the
    // copy's own closed ring.
    PathNode* first = nullptr;
    PathNode* last = nullptr;
    const PathNode* n = from->firstNode;
    do {
        PathNode* c = new PathNode(*n);
        if (weedLine)
            c->flags |= NODE_WEED_COPY;
        c->owner = o;
        c->prev = last;
        if (last)
            last->next = c;
        else
            first = c;
        last = c;
        n = n->next;
    } while (n && n != from->firstNode);
    last->next = first;
    first->prev = last;
    o->firstNode = first;
    return o;
}

} // namespace

void cCut::BuildWorkingCopy()
{
    // A copy already in place (a pass that did not end) stays the one the saved list points past.
    if (workingObjects && document->GetObjects() == workingObjects)
        return;
    savedObjects = document->GetObjects();
    PathObject* head = nullptr;
    PathObject* tail = nullptr;
    auto append = [&](PathObject* o) {
        if (tail) {
            tail->nextObject = o;
            o->prevObject = tail;
        } else {
            head = o;
        }
        tail = o;
    };
    uint32_t number = 0;
    for (const PathObject* o = savedObjects; o && o->firstNode; o = o->nextObject)
        append(CopyObject(o, uint16_t(++number), false));
    weedCopyTiles.clear();
    size_t line = 0;
    for (const PathObject* w = document->GetWeedLineList(); w && w->firstNode; w = w->nextObject, ++line) {
        PathObject* copy = CopyObject(w, uint16_t(++number), true);
        if (line < weedLineTiles.size())
            weedCopyTiles[copy] = weedLineTiles[line];
        append(copy);
    }
    append(AllocPathObject());    // the list ends with an object without nodes
    workingObjects = head;
    document->SetObjects(workingObjects);
}
