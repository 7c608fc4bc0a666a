// The perfect cut's lead-in: the knife enters the vinyl before the path's start and arrives there
// already running along the path, without slitting the artwork on the way.
#include "cutting/cCut.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsOpen(const PathObject* o)
{
    if (o->flags & OBJ_OPEN_PATH)
        return true;
    const PathNode* n = o->firstNode;
    do {
        if (n->flags & NODE_OPEN_END)
            return true;
        n = n->next;
    } while (n && n != o->firstNode);
    return false;
}

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The segments a-b and c-d cross at a point inside both (touching and running along each other
// do not count).
bool ProperlyCross(const CutPoint& a, const CutPoint& b, const CutPoint& c, const CutPoint& d)
{
    const double d1 = Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    const double d2 = Cross(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y);
    const double d3 = Cross(d.x - c.x, d.y - c.y, a.x - c.x, a.y - c.y);
    const double d4 = Cross(d.x - c.x, d.y - c.y, b.x - c.x, b.y - c.y);
    return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

// Crossings of the ray from p towards +x with a closed point list: odd means inside.
int RayCrossings(const CutPoint& p, const CutPointList& ring)
{
    int n = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const CutPoint& a = ring[i - 1];
        const CutPoint& b = ring[i];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            ++n;
    }
    return n;
}

} // namespace

const cCut::Ring& cCut::RingOf(PathObject* o, int tileIndex)
{
    auto it = rings.find(o);
    if (it != rings.end())
        return it->second;
    Ring r;
    BuildPathPoints(o->firstNode, tileIndex, o, r.points);
    if (!r.points.empty() && (r.points.front().x != r.points.back().x || r.points.front().y != r.points.back().y))
        r.points.push_back(r.points.front());
    r.box[0] = r.box[1] = HUGE_VALF;
    r.box[2] = r.box[3] = -HUGE_VALF;
    for (const CutPoint& c : r.points) {
        r.box[0] = std::min(r.box[0], float(c.x));
        r.box[1] = std::min(r.box[1], float(c.y));
        r.box[2] = std::max(r.box[2], float(c.x));
        r.box[3] = std::max(r.box[3], float(c.y));
    }
    return rings.emplace(o, std::move(r)).first->second;
}

CutPointList cCut::OutlineTail(const CutPointList& closed, double mm) const
{
    CutPointList tail;
    const std::size_t n = closed.size();
    if (n < 3 || !(mm > 0))
        return tail;
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    // The list ends with its first point again (or, short of 0.005 units, without it).
    const bool closing = closed.front().x == closed.back().x && closed.front().y == closed.back().y;
    const std::size_t end = closing ? n - 1 : n;   // closed[end] stands for closed[0]
    auto at = [&](std::size_t i) -> const CutPoint& { return closed[i == end ? 0 : i]; };
    double left = mm;
    std::size_t i = end;
    while (i > 0) {
        const CutPoint& a = at(i - 1);
        const CutPoint& b = at(i);
        const double len = std::hypot((b.x - a.x) / sx, (b.y - a.y) / sy);
        if (len >= left) {
            const double f = left / len;
            tail.push_back({b.x + (a.x - b.x) * f, b.y + (a.y - b.y) * f, kCutPointLine});
            break;
        }
        left -= len;
        --i;
    }
    if (i == 0)
        tail.push_back(at(0));
    for (std::size_t k = std::max<std::size_t>(i, 1); k < end; ++k)
        tail.push_back(at(k));
    return tail;
}

const cCut::LeadIn& cCut::ChooseLeadIn(PathObject* o, int tileIndex)
{
    auto found = leadIns.find(o);
    if (found != leadIns.end())
        return found->second;
    LeadIn li;
    CutPointList pts;
    BuildPathPoints(o->firstNode, tileIndex, o, pts);
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    const double L = PerfectCutLength;
    std::size_t k = 1;
    while (k < pts.size() && pts[k].x == pts[0].x && pts[k].y == pts[0].y)
        ++k;
    if (k < pts.size() && L > 0 && std::isfinite(L) && sx != 0 && sy != 0) {
        const CutPoint p = pts[0];
        li.next[0] = pts[k].x;
        li.next[1] = pts[k].y;
        // The first piece's direction, measured in millimetres.
        const double ux = (pts[k].x - p.x) / sx, uy = (pts[k].y - p.y) / sy, len = std::hypot(ux, uy);
        const CutPoint q{p.x - ux / len * L * sx, p.y - uy / len * L * sy, kCutPointLine};
        // The straight way in runs back along the first piece. It must start outside the path and
        // outside the filled shape the path belongs to (a compound path is filled even-odd, so a
        // hole's outside is artwork), and cross no outline of that shape on the way.
        const CutPoint nearP{p.x + (q.x - p.x) * 1e-4, p.y + (q.y - p.y) * 1e-4, kCutPointLine};
        const float box[4] = {float(std::min(q.x, p.x)), float(std::min(q.y, p.y)), float(std::max(q.x, p.x)),
                              float(std::max(q.y, p.y))};
        PathObject* first = o;
        while (first->prevObject && first->prevObject->firstNode && (first->prevObject->flags & OBJ_COMPOUND))
            first = first->prevObject;
        bool clear = true;
        int inShape = 0, inOwn = 0;
        for (PathObject* m = first; m && m->firstNode && clear; m = m->nextObject) {
            if (!IsOpen(m)) {
                const Ring& r = RingOf(m, tileIndex);
                if (RectsIntersect(box, r.box))
                    for (std::size_t i = 1; i < r.points.size() && clear; ++i)
                        clear = !ProperlyCross(q, nearP, r.points[i - 1], r.points[i]);
                if (q.y >= r.box[1] && q.y <= r.box[3] && q.x <= r.box[2]) {
                    const int c = RayCrossings(q, r.points);
                    inShape += c;
                    if (m == o)
                        inOwn = c;
                }
            }
            if (!(m->flags & OBJ_COMPOUND))
                break;
        }
        clear = clear && inShape % 2 == 0 && inOwn % 2 == 0;
        if (clear) {
            li.kind = LeadIn::kStraight;
            li.path = {q, p};
        } else if (!IsOpen(o)) {
            li.kind = LeadIn::kAlongOutline;
            li.path = OutlineTail(pts, L);
            li.path.push_back(p);
        }
    }
    return leadIns.emplace(o, std::move(li)).first->second;
}
