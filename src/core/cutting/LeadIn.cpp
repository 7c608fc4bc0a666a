// The perfect cut's lead-in: the knife enters the vinyl before the path's start and arrives there
// already running along the path, without slitting the artwork on the way.
#include "cutting/cCut.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Where along q-p (0 at q, 1 at p) the segment meets a-b: a crossing or a touch at either one's
// end goes to `at`; two pieces on one line give the ends of their overlap to `at` and the overlap
// to `along`.
void Meetings(const CutPoint& q, const CutPoint& p, const CutPoint& a, const CutPoint& b, std::vector<double>& at,
              std::vector<std::pair<double, double>>& along)
{
    const double dx = p.x - q.x, dy = p.y - q.y, ex = b.x - a.x, ey = b.y - a.y;
    const double d2 = dx * dx + dy * dy, dl = std::sqrt(d2), el = std::hypot(ex, ey);
    const double denom = Cross(dx, dy, ex, ey);
    const double aq = Cross(a.x - q.x, a.y - q.y, dx, dy);
    if (!(dl > 0))
        return;
    if (std::fabs(denom) <= 1e-9 * dl * el) {
        // On one line when a lies off q-p by no more than the float rounding of the points.
        const double scale = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(a.x), std::fabs(a.y), 1.0});
        if (std::fabs(aq) / dl > scale * 1e-6)
            return;
        double ta = ((a.x - q.x) * dx + (a.y - q.y) * dy) / d2, tb = ((b.x - q.x) * dx + (b.y - q.y) * dy) / d2;
        if (ta > tb)
            std::swap(ta, tb);
        ta = std::max(ta, 0.0);
        tb = std::min(tb, 1.0);
        if (ta < tb) {
            at.push_back(ta);
            at.push_back(tb);
            along.emplace_back(ta, tb);
        }
        return;
    }
    const double t = Cross(a.x - q.x, a.y - q.y, ex, ey) / denom;
    const double u = aq / denom;
    const double slack = 1e-9;
    if (t >= -slack && t <= 1 + slack && u >= -slack && u <= 1 + slack)
        at.push_back(std::clamp(t, 0.0, 1.0));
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
        // The straight way in runs back along the first piece. It must lie outside the path and
        // outside the filled shape the path belongs to (a compound path is filled even-odd, so a
        // hole's outside is artwork). The line is split where it meets any outline of the shape
        // (crossing it, touching a corner, running along a side) and each part is judged by its
        // middle: a part along an outline runs where the knife cuts anyway, any other must lie
        // outside. Crossings alone miss a line that slips through a corner into a filled bar.
        const float box[4] = {float(std::min(q.x, p.x)), float(std::min(q.y, p.y)), float(std::max(q.x, p.x)),
                              float(std::max(q.y, p.y))};
        PathObject* first = o;
        while (first->prevObject && first->prevObject->firstNode && (first->prevObject->flags & OBJ_COMPOUND))
            first = first->prevObject;
        std::vector<std::pair<const Ring*, bool>> shape;   // closed rings of the shape, o's marked
        for (PathObject* m = first; m && m->firstNode; m = m->nextObject) {
            if (!IsOpenRing(m))
                shape.emplace_back(&RingOf(m, tileIndex), m == o);
            if (!(m->flags & OBJ_COMPOUND))
                break;
        }
        std::vector<double> at{0.0, 1.0};
        std::vector<std::pair<double, double>> along;
        for (const auto& [r, own] : shape)
            if (RectsIntersect(box, r->box))
                for (std::size_t i = 1; i < r->points.size(); ++i)
                    Meetings(q, p, r->points[i - 1], r->points[i], at, along);
        std::sort(at.begin(), at.end());
        bool clear = true;
        for (std::size_t j = 1; j < at.size() && clear; ++j) {
            const double t0 = at[j - 1], t1 = at[j];
            if (!(t1 > t0) || std::any_of(along.begin(), along.end(), [&](const std::pair<double, double>& a) {
                    return a.first <= t0 && t1 <= a.second;
                }))
                continue;
            const double t = (t0 + t1) / 2;
            const CutPoint m{q.x + (p.x - q.x) * t, q.y + (p.y - q.y) * t, kCutPointLine};
            int inShape = 0, inOwn = 0;
            for (const auto& [r, own] : shape)
                if (m.y >= r->box[1] && m.y <= r->box[3] && m.x <= r->box[2]) {
                    const int c = RayCrossings(m, r->points);
                    inShape += c;
                    if (own)
                        inOwn = c;
                }
            clear = inShape % 2 == 0 && inOwn % 2 == 0;
        }
        if (clear) {
            li.kind = LeadIn::kStraight;
            li.path = {q, p};
        } else if (!IsOpenRing(o)) {
            li.kind = LeadIn::kAlongOutline;
            li.path = OutlineTail(pts, L);
            li.path.push_back(p);
        }
    }
    return leadIns.emplace(o, std::move(li)).first->second;
}
