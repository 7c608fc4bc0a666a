// Turning and mirroring the artwork, and the cut job's preparation of each object: where the
// knife starts, and which objects a single weed line through their middle frees.
#include "document/cDocument.h"
#include "document/ListOps.h"
#include "document/WeedSpanCheck.h"
#include "geometry/Geometry.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

void MapPoint(const double m[3][3], float p[2])
{
    double x = p[0], y = p[1];
    p[0] = float(x * m[0][0] + y * m[1][0] + m[2][0]);
    p[1] = float(x * m[0][1] + y * m[1][1] + m[2][1]);
}

using orvane::ForEachDrawn;

void TransformList(PathObject* list, const double m[3][3])
{
    ForEachDrawn(list, [m](PathObject* o) {
        PathNode* first = o->firstNode;
        PathNode* n = first;
        do {
            MapPoint(m, n->end);
            MapPoint(m, n->incoming);
            MapPoint(m, n->outgoing);
            n = n->next;
        } while (n && n != first);
    });
}

// Nodes of a closed ring in order from the first; empty when the ring is not closed.
std::vector<PathNode*> ClosedRing(PathObject* o)
{
    std::vector<PathNode*> ring;
    PathNode* first = o->firstNode;
    PathNode* n = first;
    while (n) {
        ring.push_back(n);
        n = n->next;
        if (n == first)
            return ring;
    }
    return {};
}

bool HasOpenEnd(const std::vector<PathNode*>& ring)
{
    for (const PathNode* n : ring)
        if (n->flags & NODE_OPEN_END)
            return true;
    return false;
}

// Node j takes the contents of node (j + k) mod n; the links stay.
void RotateRingContents(const std::vector<PathNode*>& ring, size_t k)
{
    const size_t n = ring.size();
    if (n < 2 || k % n == 0)
        return;
    std::vector<PathNode> copy;
    copy.reserve(n);
    for (const PathNode* p : ring)
        copy.push_back(*p);
    for (size_t j = 0; j < n; ++j) {
        PathNode* dst = ring[j];
        PathNode* next = dst->next;
        PathNode* prev = dst->prev;
        PathObject* owner = dst->owner;
        *dst = copy[(j + k) % n];
        dst->next = next;
        dst->prev = prev;
        dst->owner = owner;
    }
}

} // namespace

void cDocument::RotateObjects(PathObject* list, double degrees)
{
    double a = degrees / 57.29577951308232;
    double s = std::sin(a), c = std::cos(a);
    const double m[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 0}};
    std::copy(&m[0][0], &m[0][0] + 9, &rotationMatrix[0][0]);
    TransformList(list, rotationMatrix);
    if (!list)
        return;
    ApplyObjectOps(list, 1 | 2 | 4 | 8);
    if (list == objects) {
        double sx, sy;
        UsableScales(sx, sy);
        size[0] = float((range[2] - range[0]) / sx);
        size[1] = float((range[3] - range[1]) / sy);
    }
}

void cDocument::TransformObjects(PathObject* list, const double m[3][3])
{
    std::copy(&m[0][0], &m[0][0] + 9, &rotationMatrix[0][0]);
    TransformList(list, rotationMatrix);
}

std::array<float, 2> cDocument::TransformPoint(const float p[2]) const
{
    float q[2] = {p[0], p[1]};
    MapPoint(rotationMatrix, q);
    return {q[0], q[1]};
}

void cDocument::MirrorList(PathObject* list)
{
    const float a = range[0] + range[2];
    ForEachDrawn(list, [a](PathObject* o) {
        PathNode* first = o->firstNode;
        PathNode* n = first;
        do {
            n->end[0] = a - n->end[0];
            n->incoming[0] = a - n->incoming[0];
            n->outgoing[0] = a - n->outgoing[0];
            n = n->next;
        } while (n && n != first);
        n = first;
        do {
            if (n->prev)
                CalcSegmentCoefficients(n);
            n = n->next;
        } while (n && n != first);
        float x0 = o->bbox[0];
        o->bbox[0] = a - o->bbox[2];
        o->bbox[2] = a - x0;
    });
}

void cDocument::ForEachWeedLineList(const std::function<void(PathObject*)>& fn)
{
    if (weedLines)
        fn(weedLines);
    if (!tileLayouts)
        return;
    // A list that two slots share is visited once.
    std::unordered_set<const PathObject*> done;
    for (int i : UsedSlotIndices()) {
        PathObject* w = tileLayouts[i].weedLines;
        if (!w || w == weedLines || !done.insert(w).second)
            continue;
        fn(w);
    }
}

void cDocument::Mirror()
{
    MirrorList(objects);
    MirrorList(marks);
    ForEachWeedLineList([this](PathObject* w) { MirrorList(w); });
}

void cDocument::ShiftStartNode(PathObject* o)
{
    if (!o || !o->firstNode)
        return;
    std::vector<PathNode*> ring = ClosedRing(o);
    if (ring.size() < 2 || HasOpenEnd(ring))
        return;
    RotateRingContents(ring, 1);
}

void cDocument::RotateStartNodes(PathObject* list)
{
    ForEachDrawn(list, [](PathObject* o) {
        if (o->kind == 2)
            return;
        std::vector<PathNode*> ring = ClosedRing(o);
        const size_t n = ring.size();
        // Open paths and single nodes keep their start, as shifting leaves them alone.
        if (n < 2 || HasOpenEnd(ring))
            return;
        // After i shifts the start point is the end of former node i - 1: choose in one pass
        // what trying every shift would choose, ties going to the earlier position.
        const bool highest = (o->flags & OBJ_WEEDLINE_PLACED) != 0;
        size_t best = 0;
        float bestY = ring[n - 1]->end[1];
        for (size_t i = 1; i < n; ++i) {
            float y = ring[i - 1]->end[1];
            if (highest ? y > bestY : y < bestY) {
                bestY = y;
                best = i;
            }
        }
        RotateRingContents(ring, best);
    });
}

namespace orvane {

bool MarkObjectBySpans(const cDocument& doc, PathObject* o, const PathObject* spans)
{
    auto ends = [](const PathObject* w, float start[2], float end[2]) {
        const PathNode* f = w->firstNode;
        const PathNode* last = f->prev ? f->prev : f;
        start[0] = last->end[0];
        start[1] = last->end[1];
        end[0] = f->end[0];
        end[1] = f->end[1];
    };
    auto touches = [&doc, o](const float start[2], const float end[2]) {
        return doc.HitTestObject(o, start) || doc.ProbeOutlineUp(o, end);
    };
    auto bothOn = [&doc, o](const float start[2], const float end[2]) {
        return doc.HitTestObject(o, start) && doc.ProbeOutlineUp(o, end);
    };
    for (const PathObject* w = spans; w; w = w->nextObject) {
        if (!w->firstNode)
            continue;
        float ws[2], we[2];
        ends(w, ws, we);
        if (!bothOn(ws, we))
            continue;
        bool other = false;
        for (const PathObject* v = spans; v && !other; v = v->nextObject) {
            if (!v->firstNode)
                continue;
            float vs[2], ve[2];
            ends(v, vs, ve);
            if (vs[0] == ws[0] && vs[1] == ws[1] && ve[0] == we[0] && ve[1] == we[1])
                continue;
            other = touches(vs, ve);
        }
        if (other)
            break;
        o->flags |= OBJ_WEEDLINE_PLACED;
    }
    return (o->flags & OBJ_WEEDLINE_PLACED) != 0;
}

} // namespace orvane

void cDocument::BuildObjectWeedLines(PathObject* list)
{
    if (weedlines)
        weedlines->SetPathCloseMode(1);
    for (PathObject* o = list; o; o = o->nextObject)
        if (o->kind != 2)
            o->flags &= ~uint64_t(OBJ_WEEDLINE_PLACED);
    for (PathObject* o = list; o; o = o->nextObject) {
        if (o->kind == 2 || !o->firstNode)
            continue;
        double cx = std::trunc((o->bbox[2] - o->bbox[0]) * 0.5f + o->bbox[0]);
        double cy = std::trunc(range[1]);
        // The builder reads its mode from the tool-mode words; the user's tool is given back
        // as soon as the line is built.
        const uint64_t kept1 = modeWord1, kept2 = modeWord2;
        modeWord1 |= 0x204;
        modeWord2 |= 0x200;
        if (weedlines)
            weedlines->BuildWeedLines(0, cx, cy, cx);
        modeWord1 = kept1;
        modeWord2 = kept2;
        orvane::MarkObjectBySpans(*this, o, extraObjects);
        while (extraObjects)
            DeleteExtraObject(extraObjects);
    }
    if (weedlines)
        weedlines->SetPathCloseMode(0);
}
