// Knife-offset corners, path overlap and frames.
#include "cutting/cCut.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>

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
    // The point o millimetres from p along the direction from a to b; fallback when a == b.
    auto ahead = [&](const CutPoint& p, const CutPoint& a, const CutPoint& b, const CutPoint& fallback,
                     int64_t tag) -> CutPoint {
        double dx = (b.x - a.x) / sx, dy = (b.y - a.y) / sy;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0)
            return {fallback.x, fallback.y, tag};
        return {p.x + dx / len * offset * sx, p.y + dy / len * offset * sy, tag};
    };

    const std::size_t n = list.size();
    CutPointList out;
    out.reserve(2 * n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        const CutPoint& cur = list[k];
        const CutPoint& next = list[k + 1 < n ? k + 1 : 0];
        const CutPoint& prev = k > 0 ? list[k - 1] : (closed ? list[n - 1] : cur);
        const bool last = k + 1 == n;
        double d = AngleDegrees(next, cur) - AngleDegrees(cur, prev);
        if (IsAngleInRange(d, limit)) {
            CutPoint a = ahead(cur, prev, cur, cur, cur.tag);
            CutPoint b = ahead(cur, cur, next, next, next.tag);
            // The start of a closed list gets its A at the end, from the last point.
            if (k > 0 || !closed)
                out.push_back(a);
            if (k == 0 || !last)
                out.push_back(b);
        } else {
            if (k == 0 && !closed)
                out.push_back(prev);
            if (!last)
                out.push_back(cur);
        }
    }
    if (closed && !out.empty())
        out.push_back(out.front());
    list.swap(out);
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
