/*
 * Rebuilds in drawing units what the cutter was sent and compares it with the drawing. The reader
 * sits in the job's output: at each move or cut it turns the device's step counters back into
 * document units and collects the cuts as lines. The check then flattens the objects much as the
 * cut does, samples the outlines and asks a grid of those lines whether a cut passes close by. A
 * second grid, of the shapes, serves to judge each lead-in against its own path and its
 * neighbours. The document must stay unchanged between job and check, since lead-ins name their
 * object by its place in the list.
 */
#include "cutting/CutCheck.h"
#include "cutting/cBezierFlattener.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "geometry/BoxGrid.h"
#include "geometry/Geometry.h"
#include "geometry/RingHolds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace cutcheck {

namespace {

// Projects the point on the line and clamps to its ends. For the line (0,0) to (10,0) and the
// point (13,4), t is 1.3, clamped to 1, and the distance is 5. A line of no length has k = 0 and
// is measured from its single point, which avoids a division by zero.
double DistanceToLine(const Pt& p, const Line& s)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, k = dx * dx + dy * dy;
    const double t = k > 0 ? std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / k, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// Lines bucketed in square cells: is any of them within `reach` of a point?
class LineGrid {
public:
    // Enters each line in every cell that its bounding box, widened by reach, touches. That
    // widening lets Near look only at the point's own cell. With cell 1 and reach 0.05, a line
    // from x = 0 to 3 goes into columns -1 to 3.
    LineGrid(const std::vector<Line>& lines, double cell, double reach) : lines(lines), cell(cell), reach(reach)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& g = lines[i];
            const long x0 = Cell(std::min(g.a.x, g.b.x) - reach), x1 = Cell(std::max(g.a.x, g.b.x) + reach);
            const long y0 = Cell(std::min(g.a.y, g.b.y) - reach), y1 = Cell(std::max(g.a.y, g.b.y) + reach);
            // A line that no grid can hold (a broken number) is left out.
            if (x1 - x0 > 100000 || y1 - y0 > 100000)
                continue;
            for (long x = x0; x <= x1; ++x)
                for (long y = y0; y <= y1; ++y)
                    cells[{x, y}].push_back(i);
        }
    }
    bool Near(const Pt& p) const
    {
        auto it = cells.find({Cell(p.x), Cell(p.y)});
        if (it == cells.end())
            return false;
        for (std::size_t i : it->second)
            if (DistanceToLine(p, lines[i]) <= reach)
                return true;
        return false;
    }

private:
    long Cell(double v) const { return long(std::floor(v / cell)); }
    // Only a reference is kept, and the cells hold indexes into it, so the vector must outlive the
    // grid and keep its order.
    const std::vector<Line>& lines;
    double cell, reach;
    std::map<std::pair<long, long>, std::vector<std::size_t>> cells;
};

} // namespace

// Counts a move or cut once even when both axes are below the origin, hence the return inside the
// loop.
void cCutReader::CountBelowOrigin()
{
    const cPlotter* d = cut.GetDevice();
    for (int i = 0; i < 2; ++i) {
        // The steps sent, from the origin the job works from just now.
        const bool below = d->coordinateMode == 0
                               ? int64_t(d->currentPoint[i] + d->originOffset[i]) < int64_t(d->originOffset[i])
                               : d->currentPoint[i] < 0;
        if (below) {
            ++belowOrigin;
            return;
        }
    }
}

// The coordinates given are only passed on to next. The position recorded comes from the device's
// counters, so these must already include this move when the call arrives. A move adds no line but
// sets where the next cut begins.
void cCutReader::AddMove(double x, double y)
{
    if (next)
        next->AddMove(x, y);
    CountBelowOrigin();
    at = Here();
}

// Each cut becomes a line from the last known position to the new one, so a move missed in between
// would show up as a cut that was never made.
void cCutReader::AddCut(double x, double y)
{
    if (next)
        next->AddCut(x, y);
    CountBelowOrigin();
    const Pt p = Here();
    lines.push_back({at, p});
    at = p;
}

// Undoes the job's conversion in reverse order: steps to millimetres, millimetres to document
// units, then the shift. With 40 steps per mm, mmX = 0.5, originX = 0 and shiftX = 3, 400 steps
// are 10 mm, 20 units, and so x = 17. The shift is asked for on every call, because it has to be
// the one in force when the steps were sent.
Pt cCutReader::Here() const
{
    const cPlotter* d = cut.GetDevice();
    const cCut::DeviceShift s = cut.ToDeviceShift();
    double mm[2];
    for (int i = 0; i < 2; ++i) {
        // The steps sent, less the feeds the job made (absolute), or since the last feed (relative).
        const double steps = d->coordinateMode == 0
                                 ? double(int64_t(d->currentPoint[i] + d->originOffset[i])) - d->originOffset[i]
                                 : d->currentPoint[i];
        mm[i] = steps / d->stepsPerMm[i];
    }
    return {s.originX + mm[0] / s.mmX - s.shiftX, s.originY + mm[1] / s.mmY - s.shiftY};
}

namespace {

// The objects a job cuts: enabled, cut, no weed-line copy and no pounced object.
bool Pounced(const PathObject* o)
{
    return (o->flags & OBJ_OWN_VALUES) && o->pounceValues[0] > 0 && o->pounceValues[1] > 0;
}

bool CutsOutline(const PathObject* o)
{
    return o->firstNode && o->kind != 2 && (o->flags & OBJ_ENABLED) && !(o->flags & OBJ_NOT_CUT) && !Pounced(o);
}

// The ring of an object flattened as the cut flattens it (the closing segment of an open path
// left out), from its first node's start point.
std::vector<Pt> Flatten(const PathObject* o)
{
    std::vector<Pt> out;
    const bool open = IsOpenRing(o);
    const PathNode* first = o->firstNode;
    // A segment starts where the node before it ends. In a closed ring that is the last node; a
    // node without a predecessor stands in for its own.
    const PathNode* before = first->prev ? first->prev : first;
    out.push_back({before->end[0], before->end[1]});
    CutPointList pts;
    cBezierFlattener flattener(&pts);
    for (const PathNode* n = first;;) {
        const PathNode* p = n->prev ? n->prev : n;
        if (n->flags & NODE_STRAIGHT) {
            out.push_back({n->end[0], n->end[1]});
        } else if (o->flags & OBJ_OWN_VALUES) {
            // A pounced object's curves are cut through twenty points of equal parameter steps.
            for (int k = 1; k <= 20; ++k) {
                // The last parameter is set to exactly 1, so that rounding cannot leave the final
                // point short of the node's end.
                const float t = k == 20 ? 1.0f : 0.05f * float(k);
                out.push_back({EvalPolynomial(3, n->xCoeffs, t), EvalPolynomial(3, n->yCoeffs, t)});
            }
        } else {
            pts.clear();
            flattener.Bezier(p->end[0], p->end[1], p->outgoing[0], p->outgoing[1], n->incoming[0], n->incoming[1],
                             n->end[0], n->end[1]);
            // The flattener's first point is the curve's start, which is already in the ring as
            // the end of the segment before.
            for (std::size_t i = 1; i < pts.size(); ++i)
                out.push_back({pts[i].x, pts[i].y});
        }
        const PathNode* next = n->next;
        // In an open path the node whose end is the starting point carries the closing segment, so
        // the walk stops before reaching it.
        if (!next || next == first || (open && next == before))
            break;
        n = next;
    }
    return out;
}

// Measures only between neighbouring points and adds no line from the last point to the first.
// Rings with fewer than two points give 1e300, which counts as far away.
double DistanceToRings(const Pt& p, const std::vector<const std::vector<Pt>*>& rings)
{
    double best = 1e300;
    for (const std::vector<Pt>* r : rings)
        for (std::size_t i = 1; i < r->size(); ++i)
            best = std::min(best, DistanceToLine(p, {(*r)[i - 1], (*r)[i]}));
    return best;
}

} // namespace

OutlineCheck CheckOutlines(cDocument& doc, const std::vector<Line>& cuts, const std::vector<cCut::LeadInRecord>& leadIns)
{
    OutlineCheck c;
    const double unitsPerMm = std::max(std::fabs(doc.GetScaleX()), std::fabs(doc.GetScaleY()));
    // Written as a negation so that a scale that is not a number also ends here, with all counts
    // at zero.
    if (!(unitsPerMm > 0))
        return c;
    // At 40 units per mm, reach is 2 units, spacing 10 and the grid's cell 40.
    const double reach = 0.05 * unitsPerMm, spacing = 0.25 * unitsPerMm;
    LineGrid grid(cuts, std::max(reach * 4, unitsPerMm), reach);
    std::vector<PathObject*> objects;
    // Lead-in records index into this list, so it must keep the document's order with no object
    // left out in between.
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        objects.push_back(o);
    std::vector<std::vector<Pt>> rings(objects.size());
    std::vector<std::size_t> group(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        rings[i] = Flatten(objects[i]);
        // An object with the compound flag is joined to the one after it, and a group is named by
        // its first member. With the flag on objects 2 and 3, objects 2, 3 and 4 all get group 2.
        group[i] = i > 0 && (objects[i - 1]->flags & OBJ_COMPOUND) ? group[i - 1] : i;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!CutsOutline(objects[i]))
            continue;
        const std::vector<Pt>& r = rings[i];
        bool inGap = false;
        double gap = 0;
        // Takes one outline point and the length of the stretch leading to it. Misses in a row
        // form one piece: three of them 0.25 mm apart make a piece 0.75 mm wide. The next point
        // that was cut ends it.
        auto sample = [&](const Pt& p, double step) {
            ++c.points;
            if (grid.Near(p)) {
                inGap = false;
                return;
            }
            if (c.uncut++ == 0)
                c.firstUncut = {p.x / unitsPerMm, p.y / unitsPerMm};
            if (!inGap) {
                ++c.pieces;
                gap = 0;
            }
            inGap = true;
            gap += step;
            c.widestPiece = std::max(c.widestPiece, gap / unitsPerMm);
        };
        sample(r[0], 0);
        for (std::size_t k = 1; k < r.size(); ++k) {
            const double len = std::hypot(r[k].x - r[k - 1].x, r[k].y - r[k - 1].y);
            // Rounding up keeps the points no further apart than the spacing: 0.6 mm gives 3 steps
            // of 0.2 mm. At least one step is taken, so the segment's end is tested even when it
            // has no length.
            const int n = std::max(1, int(std::ceil(len / spacing)));
            for (int j = 1; j <= n && n < 1000000; ++j)
                sample({r[k - 1].x + (r[k].x - r[k - 1].x) * j / n, r[k - 1].y + (r[k].y - r[k - 1].y) * j / n},
                       len / n);
        }
    }
    // The shapes of the job: every object it cuts, of any colour. A grid finds those near a point.
    std::vector<char> shape(objects.size());
    std::vector<std::array<double, 4>> boxes(objects.size());
    std::vector<RingRows> rows(objects.size());
    double area[4] = {1e300, 1e300, -1e300, -1e300};
    for (std::size_t j = 0; j < objects.size(); ++j) {
        const PathObject* o = objects[j];
        // Unlike CutsOutline this keeps pounced objects: their outlines are not checked for gaps,
        // but a lead-in must still not run into them.
        shape[j] = o->kind != 2 && (o->flags & OBJ_ENABLED) && !(o->flags & OBJ_NOT_CUT);
        boxes[j] = {1e300, 1e300, -1e300, -1e300};
        for (const Pt& p : rings[j])
            boxes[j] = {std::min(boxes[j][0], p.x), std::min(boxes[j][1], p.y), std::max(boxes[j][2], p.x),
                        std::max(boxes[j][3], p.y)};
        // A box with an infinite side would stretch the whole area and with it the grid's cells.
        if (!shape[j] || !std::isfinite(boxes[j][0] + boxes[j][1] + boxes[j][2] + boxes[j][3]))
            continue;
        for (int k = 0; k < 2; ++k) {
            area[k] = std::min(area[k], boxes[j][k]);
            area[k + 2] = std::max(area[k + 2], boxes[j][k + 2]);
        }
        if (!IsOpenRing(o) && rings[j].size() > kRingRowsFrom)
            BuildRingRows(rings[j].data(), rings[j].size(), boxes[j][1], boxes[j][3], rows[j]);
    }
    BoxGrid near;
    near.Build(area,
               std::max(4 * reach, std::sqrt(std::max(0.0, (area[2] - area[0]) * (area[3] - area[1])) /
                                             double(std::max<std::size_t>(1, objects.size())))),
               objects.size(), [&](std::size_t j, double box[4]) {
                   std::copy(boxes[j].begin(), boxes[j].end(), box);
                   return shape[j] && std::isfinite(box[0] + box[1] + box[2] + box[3]);
               });
    auto closed = [&](std::size_t j) { return !IsOpenRing(objects[j]); };
    // The box test comes first because it is cheap and rules out most points. Small rings have no
    // row index and pass null, so they are tested without it.
    auto holds = [&](std::size_t j, const Pt& p) {
        return closed(j) && p.x >= boxes[j][0] && p.x <= boxes[j][2] && p.y >= boxes[j][1] && p.y <= boxes[j][3] &&
               RingHolds(rings[j].data(), rings[j].size(), rows[j].rows.empty() ? nullptr : &rows[j], p.x, p.y);
    };
    auto distance = [&](std::size_t j, const Pt& p) { return DistanceToRings(p, {&rings[j]}); };

    for (const cCut::LeadInRecord& l : leadIns) {
        // A record that names no object in the list, or has no length, is not counted among the
        // lead-ins at all.
        if (l.object < 0 || std::size_t(l.object) >= objects.size() || l.points.size() < 2)
            continue;
        ++c.leadIns;
        const std::size_t i = std::size_t(l.object);
        const bool open = !closed(i);
        // Points along the lead-in no further apart than `reach`, so that no bar of artwork wider
        // than twice that slips between them; its end (the path's start) left out.
        // A straight way in is judged as the cutter cuts it: on to where the knife offset puts
        // the path's start.
        const std::vector<std::array<double, 2>>& way = !l.alongOutline && l.cut.size() >= 2 ? l.cut : l.points;
        bool inside = false, inOther = false, intoFill = false;
        const Pt end{way.back()[0], way.back()[1]};
        for (std::size_t k = 1; k < way.size(); ++k) {
            const Pt a{way[k - 1][0], way[k - 1][1]}, b{way[k][0], way[k][1]};
            const double steps = std::hypot(b.x - a.x, b.y - a.y) / reach;
            // Each segment gets at least 4 steps, so even a very short lead-in is looked at in
            // several places. The upper limit bounds the work on huge coordinates.
            const int n = std::isfinite(steps) ? int(std::clamp(std::ceil(steps), 4.0, 100000.0)) : 4;
            for (int j = 0; j < n; ++j) {
                const Pt p{a.x + (b.x - a.x) * j / n, a.y + (b.y - a.y) * j / n};
                if (std::hypot(p.x - end.x, p.y - end.y) <= reach)
                    continue;
                // Here only leaving the outline counts as a fault, and the tests against other
                // shapes are skipped.
                if (l.alongOutline) {
                    // A way in along the path's own outline runs nowhere else.
                    inside = inside || distance(i, p) > reach;
                    continue;
                }
                // Which filled shapes hold the point (each compound path even-odd), and which
                // outlines it comes near.
                std::vector<std::pair<std::size_t, bool>> fills;
                bool inOwnRing = false, nearOwnGroup = false, nearOther = false, nearClosed = false;
                const double box[4] = {p.x - reach, p.y - reach, p.x + reach, p.y + reach};
                // The even-odd count relies on each object being visited once per point, since a
                // second visit would flip its group back.
                near.Visit(box, [&](uint32_t id) {
                    const std::size_t j = id;
                    if (holds(j, p)) {
                        inOwnRing = inOwnRing || j == i;
                        auto f = std::find_if(fills.begin(), fills.end(), [&](const auto& e) { return e.first == group[j]; });
                        if (f == fills.end())
                            fills.emplace_back(group[j], true);
                        else
                            f->second = !f->second;
                    }
                    // The widened box is compared first, so the walk along the whole ring is done
                    // only for shapes that can be within reach.
                    if (!(p.x >= boxes[j][0] - reach && p.x <= boxes[j][2] + reach && p.y >= boxes[j][1] - reach &&
                          p.y <= boxes[j][3] + reach) ||
                        distance(j, p) > reach)
                        return;
                    if (group[j] == group[i])
                        nearOwnGroup = true;
                    // Another ring of the same compound path is an object of its own and counts
                    // here as well.
                    if (j != i)
                        nearOther = true;
                    if (j != i && closed(j))
                        nearClosed = true;
                });
                bool inOwnFill = false, inOtherFill = false;
                for (const auto& f : fills)
                    if (f.second)
                        (f.first == group[i] ? inOwnFill : inOtherFill) = true;
                // Inside its own path, or inside the filled shape it belongs to, away from its outlines.
                if (((!open && inOwnRing) || inOwnFill) && !nearOwnGroup)
                    inside = true;
                // In, through or against any other shape the job cuts.
                if (inOtherFill || nearOther)
                    inOther = true;
                // An open path can still have a fill of its own when it shares a group with closed
                // rings.
                if (open && (inOwnFill || inOtherFill || nearClosed))
                    intoFill = true;
            }
        }
        // The flags were gathered over all points, so a lead-in adds at most one to each count.
        c.leadInsInside += inside;
        c.leadInsInOther += inOther;
        c.openLeadInsIntoFill += intoFill;
        // Up from below into the path's highest node, through the shape.
        const auto& a = l.points[l.points.size() - 2];
        const auto& b = l.points.back();
        double top = -1e300;
        for (const PathNode* n = objects[i]->firstNode;;) {
            // Only the nodes' end points are compared; a curve that bulges above them does not
            // raise the top.
            top = std::max(top, double(n->end[1]));
            n = n->next;
            if (!n || n == objects[i]->firstNode)
                break;
        }
        // With top = 100 and reach = 2, a lead-in from y = 80 to y = 99 counts: 99 is at least 98,
        // and it arrives from below.
        if (inside && b[1] >= top - reach && b[1] > a[1])
            ++c.leadInsIntoTop;
        // Cut whole where the entry said: every point within its rectangle, every stretch cut (in
        // dashes, as its path, on a pounced object).
        const bool pounced = Pounced(objects[i]);
        bool clipped = false;
        for (std::size_t k = 0; k < l.cut.size() && !clipped; ++k) {
            const Pt p{l.cut[k][0], l.cut[k][1]};
            // Negated as a whole so that a coordinate that is not a number counts as clipped.
            clipped = !(p.x >= l.rect[0] - reach && p.x <= l.rect[2] + reach && p.y >= l.rect[1] - reach &&
                        p.y <= l.rect[3] + reach);
            if (k == 0)
                continue;
            const Pt q{l.cut[k - 1][0], l.cut[k - 1][1]};
            const double steps = std::hypot(p.x - q.x, p.y - q.y) / reach;
            const int n = std::isfinite(steps) ? int(std::clamp(std::ceil(steps), 1.0, 100000.0)) : 1;
            // Both ends of the stretch are tested here, unlike above, since the cut must reach the
            // path's start too.
            for (int j = 0; j <= n && !clipped && !pounced; ++j)
                clipped = !grid.Near({q.x + (p.x - q.x) * j / n, q.y + (p.y - q.y) * j / n});
        }
        c.leadInsClipped += clipped;
    }
    return c;
}


} // namespace cutcheck
