// The perfect cut's lead-in: the knife enters the vinyl before the path's start and arrives there
// already running along the path, without slitting the artwork on the way: not its own shape, nor
// any other shape the job cuts, of any colour.
#include "cutting/LeadInShapes.h"
#include "cutting/cCut.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far a lead-in keeps from the outlines of other shapes, beyond the knife offset (mm).
constexpr double kClearanceMm = 0.1;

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

struct Mm {
    double x, y;
};

double PointToSegment(const Mm& p, const Mm& a, const Mm& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, k = dx * dx + dy * dy;
    const double t = k > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / k, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance between two segments, 0 where they cross.
double SegmentDistance(const Mm& a, const Mm& b, const Mm& c, const Mm& d)
{
    const double d1 = Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    const double d2 = Cross(b.x - a.x, b.y - a.y, d.x - a.x, d.y - a.y);
    const double d3 = Cross(d.x - c.x, d.y - c.y, a.x - c.x, a.y - c.y);
    const double d4 = Cross(d.x - c.x, d.y - c.y, b.x - c.x, b.y - c.y);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    return std::min({PointToSegment(a, c, d), PointToSegment(b, c, d), PointToSegment(c, a, b),
                     PointToSegment(d, a, b)});
}

} // namespace

void cCut::LeadInShapesDeleter::operator()(LeadInShapes* s) const { delete s; }

bool LeadInShapes::Holds(Ring& r, double x, double y)
{
    if (!r.closed || !(x >= r.box[0] && x <= r.box[2] && y >= r.box[1] && y <= r.box[3]))
        return false;
    if (r.count > kRingRowsFrom)
        Rows(r);
    return RingHolds(Points(r), r.count, r.count > kRingRowsFrom ? &r.rows : nullptr, x, y);
}

bool LeadInShapes::InAnyFill(double x, double y, uint32_t own, bool* inOwn, bool* inOther)
{
    fills.clear();
    *inOwn = false;
    *inOther = false;
    const double box[4] = {x, y, x, y};
    ringGrid.Visit(box, [&](uint32_t id) {
        if (!Holds(rings[id], x, y))
            return;
        if (id == own)
            *inOwn = true;
        const int32_t g = rings[id].group;
        auto it = std::find_if(fills.begin(), fills.end(), [g](const std::pair<int32_t, bool>& e) { return e.first == g; });
        if (it == fills.end())
            fills.emplace_back(g, true);
        else
            it->second = !it->second;
    });
    const int32_t ownGroup = own < rings.size() ? rings[own].group : -1;
    *inOther = std::any_of(fills.begin(), fills.end(),
                           [ownGroup](const std::pair<int32_t, bool>& e) { return e.second && e.first != ownGroup; });
    return std::any_of(fills.begin(), fills.end(), [](const std::pair<int32_t, bool>& e) { return e.second; });
}

LeadInShapes& cCut::JobShapes()
{
    if (shapes)
        return *shapes;
    shapes.reset(new LeadInShapes);
    LeadInShapes& s = *shapes;
    double area[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int32_t group = -1;
    bool joined = false;
    CutPointList pts;
    std::size_t objects = 0;
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        ++objects;
    s.rings.reserve(objects);
    s.ringOf.reserve(objects);
    s.points.reserve(objects * 8);
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject) {
        if (!joined)
            ++group;
        joined = (o->flags & OBJ_COMPOUND) != 0;
        // Every object the job cuts, whatever its colour; weed lines are no shapes.
        if (o->kind == 2 || !(o->flags & OBJ_ENABLED) || (o->flags & OBJ_NOT_CUT))
            continue;
        // Flattened as its cut is: an object with its own pounce lengths by the parameter step,
        // which looks at the object being cut.
        PathObject* cutting = currentObject;
        currentObject = o;
        BuildPathPoints(o->firstNode, -1, o, pts);
        currentObject = cutting;
        LeadInShapes::Ring r;
        r.object = o;
        r.group = group;
        r.closed = !IsOpenRing(o);
        r.first = uint32_t(s.points.size());
        r.count = uint32_t(pts.size());
        r.box[0] = r.box[1] = HUGE_VAL;
        r.box[2] = r.box[3] = -HUGE_VAL;
        bool finite = !pts.empty();
        for (const CutPoint& c : pts) {
            finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
            r.box[0] = std::min(r.box[0], c.x);
            r.box[1] = std::min(r.box[1], c.y);
            r.box[2] = std::max(r.box[2], c.x);
            r.box[3] = std::max(r.box[3], c.y);
        }
        if (!finite)
            continue;
        s.points.insert(s.points.end(), pts.begin(), pts.end());
        area[0] = std::min(area[0], r.box[0]);
        area[1] = std::min(area[1], r.box[1]);
        area[2] = std::max(area[2], r.box[2]);
        area[3] = std::max(area[3], r.box[3]);
        s.ringOf.emplace(o, uint32_t(s.rings.size()));
        s.rings.push_back(std::move(r));
    }
    ringLeadIns.clear();
    ringLeadIns.reserve(s.rings.size());
    ringLeadIn.assign(s.rings.size(), UINT32_MAX);
    if (s.rings.empty())
        return s;
    // Cells about as large as a lead-in's reach, and not much smaller than the rings are apart.
    const double sx = std::fabs(document->GetScaleX()), sy = std::fabs(document->GetScaleY());
    const double reach = (std::max(0.0, PerfectCutLength) + std::max(0.0, KnifeCompValue) + kClearanceMm) * std::max(sx, sy);
    const double spread = std::sqrt((area[2] - area[0]) * (area[3] - area[1]) / double(s.rings.size()));
    s.ringGrid.Build(area, std::max(reach, spread), s.rings.size(), [&s](std::size_t i, double box[4]) {
        std::copy(s.rings[i].box, s.rings[i].box + 4, box);
        return true;
    });
    return s;
}

bool cCut::StraightLeadInClear(uint32_t own, const CutPoint& q, const CutPoint& p, const CutPoint& cutTo, double ux,
                               double uy)
{
    LeadInShapes& s = JobShapes();
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    const double L = PerfectCutLength;
    const double clearance = kClearanceMm + std::max(0.0, KnifeCompValue);
    auto mm = [&](double x, double y) { return Mm{x / sx, y / sy}; };
    // Up to where it keeps clear of every other outline: all but its last stretch, which ends
    // where its own path begins. That stretch runs on to where the knife offset takes the path's
    // start (the line the cutter cuts), and only comes near no other outline.
    const double keep = std::max(0.0, L - clearance);
    const Mm a = mm(q.x, q.y), e{a.x + ux * keep, a.y + uy * keep}, end = mm(cutTo.x, cutTo.y);
    const double grow[2] = {clearance * std::fabs(sx), clearance * std::fabs(sy)};
    const double box[4] = {std::min({q.x, p.x, cutTo.x}) - grow[0], std::min({q.y, p.y, cutTo.y}) - grow[1],
                           std::max({q.x, p.x, cutTo.x}) + grow[0], std::max({q.y, p.y, cutTo.y}) + grow[1]};
    bool blocked = false;
    s.ringGrid.Visit(box, [&](uint32_t id) {
        LeadInShapes::Ring& r = s.rings[id];
        if (blocked || id == own || r.box[0] > box[2] || r.box[2] < box[0] || r.box[1] > box[3] || r.box[3] < box[1])
            return;
        s.PiecesNear(r, box, [&](const CutPoint& c, const CutPoint& d) {
            const Mm mc = mm(c.x, c.y), md = mm(d.x, d.y);
            blocked = blocked || SegmentDistance(a, e, mc, md) <= clearance || SegmentDistance(e, end, mc, md) <= kClearanceMm;
        });
    });
    if (blocked)
        return false;
    // Against its own outline the line is split where it meets it (crossing it, touching a
    // corner, running along a side) and each part is judged by its middle: a part along the
    // outline runs where the knife cuts anyway, any other must lie outside the path and outside
    // every filled shape (a compound path is filled even-odd, so a hole's outside is artwork).
    // Crossings alone miss a line that slips through a corner into a filled bar.
    std::vector<double>& at = s.at;
    std::vector<std::pair<double, double>>& along = s.along;
    at.assign({0.0, 1.0});
    along.clear();
    if (own < s.rings.size())
        s.PiecesNear(s.rings[own], box, [&](const CutPoint& c, const CutPoint& d) { Meetings(q, cutTo, c, d, at, along); });
    // A part along the outline lies on the path's own shape, and outside every other one.
    std::sort(at.begin(), at.end());
    for (std::size_t j = 1; j < at.size(); ++j) {
        const double t0 = at[j - 1], t1 = at[j];
        if (!(t1 > t0))
            continue;
        const bool onOutline = std::any_of(along.begin(), along.end(), [&](const std::pair<double, double>& g) {
            return g.first <= t0 && t1 <= g.second;
        });
        const double t = (t0 + t1) / 2;
        bool inOwn = false, inOther = false;
        const bool inFill = s.InAnyFill(q.x + (cutTo.x - q.x) * t, q.y + (cutTo.y - q.y) * t, own, &inOwn, &inOther);
        if (onOutline ? inOther : inFill || inOwn)
            return false;
    }
    return true;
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
    LeadInShapes& s = JobShapes();
    auto ring = s.ringOf.find(o);
    const uint32_t own = ring != s.ringOf.end() ? ring->second : UINT32_MAX;
    LeadIn* li;
    CutPointList local;
    const CutPoint* pts;
    std::size_t n;
    if (own != UINT32_MAX) {
        if (ringLeadIn[own] != UINT32_MAX)
            return ringLeadIns[ringLeadIn[own]];
        // Room for every ring was kept: the lead-ins already chosen stay where they are.
        ringLeadIn[own] = uint32_t(ringLeadIns.size());
        ringLeadIns.emplace_back();
        li = &ringLeadIns.back();
        pts = s.Points(s.rings[own]);
        n = s.rings[own].count;
    } else {
        // An object the shapes do not hold (none that the job cuts should be missing).
        auto found = leadIns.find(o);
        if (found != leadIns.end())
            return found->second;
        li = &leadIns[o];
        BuildPathPoints(o->firstNode, tileIndex, o, local);
        pts = local.data();
        n = local.size();
    }
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    const double L = PerfectCutLength;
    std::size_t k = 1;
    while (k < n && pts[k].x == pts[0].x && pts[k].y == pts[0].y)
        ++k;
    if (k < n && L > 0 && std::isfinite(L) && sx != 0 && sy != 0) {
        const CutPoint p = pts[0];
        li->next[0] = pts[k].x;
        li->next[1] = pts[k].y;
        // The first piece's direction, measured in millimetres; the straight way in runs back
        // along it.
        const double ux = (pts[k].x - p.x) / sx, uy = (pts[k].y - p.y) / sy, len = std::hypot(ux, uy);
        const CutPoint q{p.x - ux / len * L * sx, p.y - uy / len * L * sy, kCutPointLine};
        // The cutter cuts the way in up to where the knife offset puts the path's start.
        CutPoint cutTo = p;
        if (!previewMode && KnifeCompValue > 0) {
            CutPointList knife(pts, pts + n);
            ApplyKnifeOffset(knife, !IsOpenRing(o), KnifeCompValue, 30.0);
            if (!knife.empty())
                cutTo = knife.front();
        }
        if (StraightLeadInClear(own, q, p, cutTo, ux / len, uy / len)) {
            li->kind = LeadIn::kStraight;
            li->path = {q, p};
        } else if (!IsOpenRing(o)) {
            li->kind = LeadIn::kAlongOutline;
            li->path = OutlineTail(CutPointList(pts, pts + n), L);
            li->path.push_back(p);
        }
    }
    return *li;
}
