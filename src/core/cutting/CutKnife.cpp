// Knife-offset corners, path overlap and frames.
#include "cutting/KnifeTurn.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// Direction from a to b in degrees, in (-180, 180].
double AngleDegrees(const CutPoint& a, const CutPoint& b)
{
    return std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.1415926535;
}

// A corner: a nearly straight run (|a| <= 1) or a turn of more than b degrees. The difference is
// deliberately not reduced to (-180, 180]: a slight bend whose two directions lie either side of
// 180 degrees comes out near 360 and is no corner.
bool IsAngleInRange(double a, double b)
{
    double m = std::fabs(a);
    if (std::isnan(m))
        return false;
    return m <= 1.0 || (m > b && m < 360.0 - b);
}

} // namespace

void cCut::ApplyKnifeOffset(CutPointList& list, bool closed, double offset, double limit) const
{
    if (!(offset > 0) || list.empty())
        return;
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    auto mm = [&](const CutPoint& a, const CutPoint& b) {
        double dx = (b.x - a.x) / sx, dy = (b.y - a.y) / sy;
        return std::sqrt(dx * dx + dy * dy);
    };
    // The point o millimetres from p along the direction from a to b, whose length len is
    // mm(a, b); fallback when a == b.
    auto ahead = [&](const CutPoint& p, const CutPoint& a, const CutPoint& b, double len, const CutPoint& fallback,
                     int64_t tag) -> CutPoint {
        double dx = (b.x - a.x) / sx, dy = (b.y - a.y) / sy;
        if (len == 0)
            return {fallback.x, fallback.y, tag};
        return {p.x + dx / len * offset * sx, p.y + dy / len * offset * sy, tag};
    };

    // Moves shorter than two of the cutter's steps carry no direction the knife could follow,
    // only the noise of the drawing's numbers and of rounding to steps: such points are merged
    // into their neighbours (the ends stay where they are).
    const double step = 2.0 / std::max(device->stepsPerMm[0], device->stepsPerMm[1]);
    // mm(a, b) against the step, as its rounded root compares: from the squared length, without
    // divisions, wherever that lies plainly (a billionth) to one side.
    const double perSx2 = 1 / (sx * sx), perSy2 = 1 / (sy * sy), step2 = step * step;
    auto squaredMm = [&](const CutPoint& a, const CutPoint& b) {
        const double ex = b.x - a.x, ey = b.y - a.y;
        return ex * ex * perSx2 + ey * ey * perSy2;
    };
    auto shorterThanStep = [&](const CutPoint& a, const CutPoint& b) {
        const double s = squaredMm(a, b);
        if (s < step2 * (1 - 1e-9))
            return true;
        if (s > step2 * (1 + 1e-9) && s < HUGE_VAL)
            return false;
        return mm(a, b) < step;
    };
    auto atLeastStep = [&](const CutPoint& a, const CutPoint& b) {
        const double s = squaredMm(a, b);
        if (s > step2 * (1 + 1e-9) && s < HUGE_VAL)
            return true;
        if (s < step2 * (1 - 1e-9))
            return false;
        return mm(a, b) >= step;
    };
    {
        std::size_t kept = 0;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (atLeastStep(list[kept], list[i]) || (i + 1 == list.size() && kept == 0))
                list[++kept] = list[i];
            else if (i + 1 == list.size())
                list[kept] = list[i];
        }
        list.resize(kept + 1);
    }
    const std::size_t n = list.size();
    // A closed list ends where it starts (within the closing tolerance of path cutting): the
    // start's incoming and the end's outgoing direction come from the real neighbours across
    // that point, not from the zero-length step between the two copies of it.
    const bool ring = closed && n >= 3 && std::hypot(list[n - 1].x - list[0].x, list[n - 1].y - list[0].y) <= 0.005;
    auto prevOf = [&](std::size_t k) -> const CutPoint& {
        if (k > 0)
            return list[k - 1];
        return closed ? list[ring ? n - 2 : n - 1] : list[0];
    };
    auto nextOf = [&](std::size_t k) -> const CutPoint& {
        if (k + 1 < n)
            return list[k + 1];
        return list[ring ? 1 : 0];
    };

    // Where along the path each new point stands, in millimetres from the start: a point moved
    // ahead by the offset stands that much further on. Where points lie closer together than the
    // offset (flattened curves), a point the corner rule leaves in place would stand behind the
    // knife and send it back over its own cut: such a point moves ahead with the run instead.
    struct Placed {
        CutPoint p;
        double at;
    };
    std::vector<Placed> out;
    out.reserve(2 * n + 1);
    double reached = -HUGE_VAL;
    auto place = [&](const CutPoint& p, double at) {
        out.push_back({p, at});
        reached = std::max(reached, at);
    };
    double along = 0;
    // The way out of one point is the way into the next: its length is worked out once. The
    // corner rule's angles are only worked out where the turn lies near one of its thresholds.
    static const cKnifeTurns usualTurns(30.0);
    std::optional<cKnifeTurns> otherTurns;
    if (limit != 30.0)
        otherTurns.emplace(limit);
    const cKnifeTurns& turns = otherTurns ? *otherTurns : usualTurns;
    double outLength = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const CutPoint& cur = list[k];
        const CutPoint& next = nextOf(k);
        const CutPoint& prev = prevOf(k);
        const bool last = k + 1 == n;
        const double inLength = k > 0 ? outLength : mm(prev, cur);
        outLength = mm(cur, next);
        if (k > 0)
            along += inLength;
        const bool hasIn = inLength > 0, hasOut = outLength > 0;
        // An open path has no direction into its start nor out of its end: the knife swings into
        // the first segment and runs past the last point.
        const bool openStart = !closed && k == 0, openEnd = !closed && last && k > 0;
        const bool inner = !openStart && !openEnd;
        KnifeTurn turnKind = KnifeTurn::unknown;
        double d = 0;
        if (inner) {
            turnKind = turns.Of(prev.x - cur.x, prev.y - cur.y, cur.x - next.x, cur.y - next.y);
            if (turnKind == KnifeTurn::unknown || turnKind == KnifeTurn::sharp)
                d = AngleDegrees(next, cur) - AngleDegrees(cur, prev);
        }
        auto b = [&] { return ahead(cur, cur, next, outLength, next, next.tag); };
        if (inner && (turnKind == KnifeTurn::unknown ? !IsAngleInRange(d, limit) : turnKind == KnifeTurn::bend)) {
            if (last)
                continue;
            if (!(along < reached)) {
                place(cur, along);
                continue;
            }
            // Moved ahead into the next segment, as one point (two would round to jogs of a device
            // step): the run is the path shifted by the offset along itself, and a corner after
            // it is entered straight along its incoming edge.
            place(b(), hasOut ? along + offset : along);
            continue;
        }
        if (inner && (turnKind == KnifeTurn::unknown ? std::fabs(std::remainder(d, 360.0)) <= 1.0
                                                     : turnKind == KnifeTurn::straight)) {
            // Straight on: the two points would lie a few thousandths of a millimetre apart and
            // round to a jog of one device step, forward or back; the one on the way out stands
            // for both (at the end of a closed list the start's own point closes it).
            if (!last)
                place(b(), hasOut ? along + offset : along);
            continue;
        }
        // The start of a closed list gets its A at the end, from the last point.
        if (k > 0 || !closed) {
            place(ahead(cur, prev, cur, inLength, cur, cur.tag), hasIn ? along + offset : along);
            // Where the path turns back sharply, a straight swing from A to B would pass close
            // to the blade's own tip and turn the knife back on itself: the swing follows its
            // arc round the corner, in chords of at most 60 degrees.
            const bool mayTurnBack = turnKind == KnifeTurn::unknown || turnKind == KnifeTurn::sharp;
            const double turn = mayTurnBack ? std::fabs(std::remainder(d, 360.0)) : 0;
            if (hasIn && hasOut && inner && turn > 100.0) {
                double ix = (cur.x - prev.x) / sx, iy = (cur.y - prev.y) / sy;
                const double il = std::hypot(ix, iy);
                ix /= il;
                iy /= il;
                const double ox = (next.x - cur.x) / sx, oy = (next.y - cur.y) / sy;
                const double sense = ix * oy - iy * ox < 0 ? -1.0 : 1.0;
                const int chords = int(std::ceil(turn / 60.0));
                for (int c = 1; c < chords; ++c) {
                    const double t = sense * turn * c / chords * 3.1415926535 / 180.0;
                    const double wx = ix * std::cos(t) - iy * std::sin(t), wy = ix * std::sin(t) + iy * std::cos(t);
                    place({cur.x + wx * offset * sx, cur.y + wy * offset * sy, cur.tag}, along + offset);
                }
            }
        }
        if (!openEnd && (k == 0 || !last))
            place(b(), hasOut ? along + offset : along);
    }

    CutPointList result;
    result.reserve(out.size() + 1);
    // The closing copy of the first point stands one round further on; nothing may pass it.
    const double end = closed && !out.empty() ? along + out.front().at : HUGE_VAL;
    // New points as close together would round to jogs of a step in any direction: the later
    // one is left out, except where a list ends. And where the corners of tiny segments, taken
    // one by one, would still turn the knife back on itself over a move no longer than its own
    // swing, the point it would turn at is left out; so too where that happens only on the
    // cutter's steps, once both ends of a move of a few steps have been truncated to steps.
    const double swing2 = 4 * offset * offset, cos160squared = 0.9396926 * 0.9396926;
    // Two moves in millimetres turning back by more than 160 degrees, one no longer than the swing.
    auto turnBackOver = [&](double ax, double ay, double bx, double by) {
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, dot = ax * bx + ay * by;
        return a2 > 0 && b2 > 0 && std::min(a2, b2) <= swing2 && dot < 0 && dot * dot > cos160squared * a2 * b2;
    };
    auto turnsBack = [&](const CutPoint& p, const CutPoint& q, const CutPoint& r) {
        return turnBackOver((q.x - p.x) / sx, (q.y - p.y) / sy, (r.x - q.x) / sx, (r.y - q.y) / sy);
    };
    // The step each point of the result is sent on (device millimetres are the document's units
    // scaled and moved). With relative coordinates each step counts from the one before; with
    // absolute ones a step is only worked out when it is looked at.
    using Step = std::array<int64_t, 2>;
    const Step unknown = {INT64_MIN, INT64_MIN};
    const bool chained = device->coordinateMode != 0;
    std::vector<Step> steps;
    steps.reserve(out.size() + 1);
    double X0, Y0;
    ToDevicePoint(0, 0, &X0, &Y0);
    auto stepOf = [&](const Step* from, const CutPoint& p) {
        Step s;
        device->StepOf(X0 + mmPerUnitX * p.x, Y0 + mmPerUnitY * p.y, from ? from->data() : nullptr, &s[0], &s[1]);
        return s;
    };
    auto stepAt = [&](std::size_t i) -> const Step& {
        if (steps[i] == unknown)
            steps[i] = stepOf(nullptr, result[i]);
        return steps[i];
    };
    auto stepsTurnBack = [&](const Step& a, const Step& b, const Step& c) {
        const double* k = device->stepsPerMm;
        return turnBackOver(double(b[0] - a[0]) / k[0], double(b[1] - a[1]) / k[1], double(c[0] - b[0]) / k[0],
                            double(c[1] - b[1]) / k[1]);
    };
    // Truncating both ends moves a move by less than a step on each axis: two moves that stay
    // that far clear of turning back need no look at their steps.
    const double slack = 1.5 / std::min(device->stepsPerMm[0], device->stepsPerMm[1]);
    const double clear = 2 * offset + slack;
    auto nearTurningBack = [&](const CutPoint& p, const CutPoint& q, const CutPoint& r) {
        const double ax = mmPerUnitX * (q.x - p.x), ay = mmPerUnitY * (q.y - p.y);
        const double bx = mmPerUnitX * (r.x - q.x), by = mmPerUnitY * (r.y - q.y);
        const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
        return std::min(la, lb) <= clear && ax * bx + ay * by < slack * (la + lb + slack);
    };
    auto push = [&](const CutPoint& p) {
        Step at;
        for (;;) {
            const std::size_t n = result.size();
            if (n >= 2 && turnsBack(result[n - 2], result.back(), p)) {
                result.pop_back();
                steps.pop_back();
                continue;
            }
            at = chained ? stepOf(n ? &steps.back() : nullptr, p) : unknown;
            if (n < 2 || !nearTurningBack(result[n - 2], result.back(), p))
                break;
            if (at == unknown)
                at = stepOf(nullptr, p);
            if (!stepsTurnBack(stepAt(n - 2), stepAt(n - 1), at))
                break;
            // A short move into the turn is left out where the knife then comes in straight
            // from further back; otherwise the point it would turn at.
            if (n >= 3 && mm(result[n - 2], result.back()) < mm(result.back(), p)) {
                const Step q = stepOf(&stepAt(n - 3), result.back());
                if (!stepsTurnBack(steps[n - 3], q, stepOf(&q, p)) &&
                    !(n >= 4 && stepsTurnBack(stepAt(n - 4), steps[n - 3], q))) {
                    result.erase(result.end() - 2);
                    steps.erase(steps.end() - 2);
                    steps.back() = q;
                    continue;
                }
            }
            result.pop_back();
            steps.pop_back();
        }
        steps.push_back(at);
        result.push_back(p);
    };
    reached = -HUGE_VAL;
    // The placed points in order, then for a closed list the copy of its first point.
    for (std::size_t i = 0; i <= out.size(); ++i) {
        CutPoint p;
        if (i < out.size()) {
            const Placed& q = out[i];
            if (q.at < reached || q.at > end)
                continue;
            reached = q.at;
            if (!result.empty() && shorterThanStep(result.back(), q.p)) {
                if (i + 1 < out.size() || closed || result.size() == 1)
                    continue;
                result.pop_back();
                steps.pop_back();
            }
            p = q.p;
        } else {
            if (!closed || result.empty())
                break;
            if (result.size() > 1 && shorterThanStep(result.back(), result.front())) {
                result.pop_back();
                steps.pop_back();
            }
            p = result.front();
        }
        push(p);
    }
    list.swap(result);
}

void cCut::AddPathOverlap(CutPointList& list, double length) const
{
    if (list.empty() || !std::isfinite(length))
        return;
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    auto mm = [&](const CutPoint& a, const CutPoint& b) {
        double dx = (b.x - a.x) / sx, dy = (b.y - a.y) / sy;
        return std::sqrt(dx * dx + dy * dy);
    };
    // A path that shrank to one point, or holds a point that is not a number, has no length to
    // walk along: the walk would never cover the overlap.
    const std::size_t n = list.size();
    double around = 0;
    for (std::size_t i = 0; i < n; ++i)
        around += mm(list[i], list[i + 1 < n ? i + 1 : 0]);
    if (!(around > 0) || !std::isfinite(around))
        return;
    // A negative overlap would cut backwards over the start.
    if (length < 0)
        length = 0;

    double covered = 0;
    for (std::size_t i = 0;; ++i) {
        // The copies are appended to the same list, so the walk runs on through them.
        CutPoint cur = list[i];
        CutPoint next = i + 1 < list.size() ? list[i + 1] : list[0];
        double s = mm(cur, next);
        if (covered + s > length) {
            double rest = length - covered;
            double ux = (next.x - cur.x) / sx / s, uy = (next.y - cur.y) / sy / s;
            list.push_back({cur.x + ux * rest * sx, cur.y + uy * rest * sy, kCutPointLine});
            return;
        }
        covered += s;
        list.push_back({next.x, next.y, kCutPointLine});
    }
}

void cCut::CutFrame(float rect[4], int mode)
{
    if (countMode || counting)
        return;
    const float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    CutPoint corner[5];
    if (Rotate90) {
        const CutPoint c[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
        std::copy(c, c + 5, corner);
    } else {
        const CutPoint c[5] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
        std::copy(c, c + 5, corner);
    }
    // Each edge whose bit is set is cut; a clear bit starts the next polyline with a move.
    std::vector<CutPointList> polylines(1);
    polylines[0].push_back({corner[0].x, corner[0].y, kCutPointMove});
    for (int e = 0; e < 4; ++e) {
        const CutPoint& p = corner[e + 1];
        if (mode & (1 << e)) {
            polylines.back().push_back({p.x, p.y, kCutPointCut});
        } else {
            polylines.emplace_back();
            polylines.back().push_back({p.x, p.y, kCutPointMove});
        }
    }
    const bool whole = mode == -1;
    for (CutPointList& line : polylines) {
        if (line.empty())
            continue;
        if (!previewMode) {
            if (KnifeCompValue != 0)
                ApplyKnifeOffset(line, whole, KnifeCompValue, 30.0);
            if (whole)
                AddPathOverlap(line, PathOverlap);
        }
        line.front().tag = kCutPointMove;
        for (const CutPoint& p : line) {
            double X, Y;
            ToDevicePoint(p.x, p.y, &X, &Y);
            if (p.tag == kCutPointMove)
                PenUpMove(X, Y);
            else
                PenDownLine(X, Y);
        }
    }
}
