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

bool MarkObjectBySpans(const cDocument& doc, PathObject* o, const std::vector<Span>& spans)
{
    // The outline tests sample the whole ring; a point further from the object's box than they
    // reach (1 unit of tolerance at most, and the upward probe's 0.171) cannot pass them.
    const float* b = o->bbox;
    auto mayHit = [b](const float p[2]) {
        return p[0] >= b[0] - 1.0f && p[0] <= b[2] + 1.0f && p[1] >= b[1] - 1.0f && p[1] <= b[3] + 1.0f;
    };
    auto mayProbe = [b](const float p[2]) {
        return p[0] >= b[0] - 1.0f && p[0] <= b[2] + 1.0f && p[1] >= b[1] - 1.2f && p[1] <= b[3] + 1.0f;
    };
    auto hit = [&](const float p[2]) { return mayHit(p) && doc.HitTestObject(o, p); };
    auto probe = [&](const float p[2]) { return mayProbe(p) && doc.ProbeOutlineUp(o, p); };
    auto touches = [&](const Span& v) { return hit(v.start) || probe(v.end); };
    auto bothOn = [&](const Span& w) { return mayHit(w.start) && mayProbe(w.end) && hit(w.start) && probe(w.end); };
    for (const Span& w : spans) {
        if (!bothOn(w))
            continue;
        bool other = false;
        for (const Span& v : spans) {
            if (other)
                break;
            if (v.start[0] == w.start[0] && v.start[1] == w.start[1] && v.end[0] == w.end[0] && v.end[1] == w.end[1])
                continue;
            other = touches(v);
        }
        if (other)
            break;
        o->flags |= OBJ_WEEDLINE_PLACED;
    }
    return (o->flags & OBJ_WEEDLINE_PLACED) != 0;
}

std::vector<Span> SpansOf(const PathObject* lines)
{
    std::vector<Span> out;
    for (const PathObject* w = lines; w; w = w->nextObject) {
        if (!w->firstNode)
            continue;
        const PathNode* f = w->firstNode;
        const PathNode* last = f->prev ? f->prev : f;
        out.push_back({{last->end[0], last->end[1]}, {f->end[0], f->end[1]}});
    }
    return out;
}

bool MarkObjectBySpans(const cDocument& doc, PathObject* o, const PathObject* spans)
{
    return MarkObjectBySpans(doc, o, SpansOf(spans));
}

} // namespace orvane

void cDocument::BuildObjectWeedLines(PathObject* list)
{
    if (weedlines)
        weedlines->SetPathCloseMode(1);
    for (PathObject* o = list; o; o = o->nextObject)
        if (o->kind != 2)
            o->flags &= ~uint64_t(OBJ_WEEDLINE_PLACED);
    // Lines left in the extra list are looked at with the first object's lines, then freed.
    std::vector<orvane::Span> leftover = orvane::SpansOf(extraObjects);
    while (extraObjects)
        DeleteExtraObject(extraObjects);

    // Each object is tried against the weed lines of the vertical line through its middle. Objects
    // on the same line share its lines, and a line is worked out from the objects it can meet;
    // an object is tried only with the lines that come near it (its outline test reaches no
    // further than 1 unit and the upward probe 0.171).
    struct Item {
        PathObject* o;
        double cx;
    };
    std::vector<Item> items;
    for (PathObject* o = list; o; o = o->nextObject)
        if (o->kind != 2 && o->firstNode)
            items.push_back({o, std::trunc((o->bbox[2] - o->bbox[0]) * 0.5f + o->bbox[0])});
    const double cy = std::trunc(range[1]);
    const float R[4] = {range[0], range[1], range[2], range[3]};
    const bool anyLines = weedlines && !(R[0] > R[2] || R[1] > R[3]);
    std::vector<double> places;
    for (const Item& i : items)
        places.push_back(i.cx);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<std::vector<PathObject*>> among(anyLines ? places.size() : 0);
    if (anyLines)
        for (PathObject* o = objects; o && o->firstNode; o = o->nextObject) {
            if (!cWeedlines::TakesPart(o))
                continue;
            auto from = std::lower_bound(places.begin(), places.end(), double(o->bbox[0]));
            for (auto p = from; p != places.end() && *p <= double(o->bbox[2]); ++p)
                among[std::size_t(p - places.begin())].push_back(o);
        }
    std::vector<std::vector<std::size_t>> at(places.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        at[std::size_t(std::lower_bound(places.begin(), places.end(), items[k].cx) - places.begin())].push_back(k);

    // The builder reads its modes from the tool-mode words, with its own added.
    const uint64_t mode = modeWord2 | 0x200;
    if (weedlines) {
        weedlines->shortMode = (mode & 0x400) ? 1 : 0;
        weedlines->detailedMode = (mode & 0x200) ? 1 : 0;
        weedlines->invertedMode = (mode & 0x800) ? 1 : 0;
    }
    std::vector<std::pair<double, double>> lines;
    std::vector<orvane::Span> spans, near;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const double s = places[p];
        spans.clear();
        if (anyLines && !(s > R[2])) {
            weedlines->LinesOn(0, s, cy, s, &among[p], lines);
            for (const auto& l : lines) {
                // As the path builder leaves a line: from its start to its end, or a single point
                // where the two lie within 0.005.
                const float x = float(s), from = float(l.first), to = float(l.second);
                const bool apart = double(std::hypot(0.0f, from - to)) > 0.005;
                spans.push_back({{x, apart ? from : to}, {x, to}});
            }
        }
        for (std::size_t k : at[p]) {
            PathObject* o = items[k].o;
            near.clear();
            if (k == 0)
                near = leftover;
            const double lo = double(o->bbox[1]) - 2.0, hi = double(o->bbox[3]) + 2.0;
            auto first = std::lower_bound(spans.begin(), spans.end(), lo, [](const orvane::Span& v, double y) {
                return std::max(v.start[1], v.end[1]) < y;
            });
            for (auto v = first; v != spans.end() && std::min(v->start[1], v->end[1]) <= hi; ++v)
                near.push_back(*v);
            orvane::MarkObjectBySpans(*this, o, near);
        }
    }
    if (anyLines && !items.empty())
        currentObject = objects;
    if (weedlines)
        weedlines->SetPathCloseMode(0);
}
