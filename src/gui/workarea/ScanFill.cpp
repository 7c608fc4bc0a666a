#include "workarea/ScanFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// A curve is never split into more pieces than this.
constexpr int kMostPieces = 1024;

// Whole numbers below and above a value well within the range of int: quicker than the library's.
inline int FloorOf(double v)
{
    const int i = int(v);
    return i - (v < i);
}

inline int CeilOf(double v)
{
    const int i = int(v);
    return i + (v > i);
}

// Two channels at once (bits 0-7 and 16-23) times a / 255, rounded as the toolkit's compositor
// rounds each.
inline uint32_t ScaleTwo(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0x00ff00ffu) * a + 0x00800080u;
    t = (t + ((t >> 8) & 0x00ff00ffu)) >> 8;
    return t & 0x00ff00ffu;
}

// The colour laid over the pixel with coverage a (0..255). No channel's sum passes 255.
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a)
{
    const uint32_t rest = 255 - a;
    const uint32_t redBlue = ScaleTwo(src, a) + ScaleTwo(dst, rest);
    const uint32_t alphaGreen = ScaleTwo(src >> 8, a) + ScaleTwo(dst >> 8, rest);
    return redBlue | alphaGreen << 8;
}

} // namespace

void cScanFill::Clear()
{
    edges.clear();
    open = false;
    broken = false;
    xMin = yMin = std::numeric_limits<double>::infinity();
    xMax = yMax = -std::numeric_limits<double>::infinity();
}

void cScanFill::AddEdge(double x0, double y0, double x1, double y1)
{
    // Infinite or no number: x - x is no zero.
    const double probe = x0 + y0 + x1 + y1;
    if (!(probe - probe == 0)) {
        broken = true;
        return;
    }
    if (y0 == y1)
        return;   // a level edge covers no area
    xMin = std::min(xMin, std::min(x0, x1));
    xMax = std::max(xMax, std::max(x0, x1));
    yMin = std::min(yMin, std::min(y0, y1));
    yMax = std::max(yMax, std::max(y0, y1));
    edges.push_back({x0, y0, x1, y1});
}

void cScanFill::CloseFigure()
{
    if (open)
        AddEdge(at[0], at[1], start[0], start[1]);
    open = false;
}

void cScanFill::MoveTo(double x, double y)
{
    CloseFigure();
    start[0] = at[0] = x;
    start[1] = at[1] = y;
    open = true;
}

void cScanFill::LineTo(double x, double y)
{
    if (!open)
        MoveTo(at[0], at[1]);
    AddEdge(at[0], at[1], x, y);
    at[0] = x;
    at[1] = y;
}

void cScanFill::CurveTo(double x1, double y1, double x2, double y2, double x, double y)
{
    if (!open)
        MoveTo(at[0], at[1]);
    const double x0 = at[0], y0 = at[1];
    // Pieces enough that none strays more than half the tolerance from the curve (the curve's
    // largest second difference bounds how far a chord of it may bend away): the toolkit's own
    // subdivision mostly lands well within the tolerance, and the edges stay where it puts them.
    const double ax = x0 - 2 * x1 + x2, ay = y0 - 2 * y1 + y2;
    const double bx = x1 - 2 * x2 + x, by = y1 - 2 * y2 + y;
    const double bend = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    const double want = std::ceil(std::sqrt(1.5 * bend / tolerance));
    const int pieces = std::isfinite(want) ? std::max(1, std::min(kMostPieces, int(want))) : kMostPieces;
    // The points at equal steps of the curve's parameter, by forward differences.
    const double h = 1.0 / pieces, h2 = h * h, h3 = h2 * h;
    const double ax3 = -x0 + 3 * x1 - 3 * x2 + x, bx3 = 3 * x0 - 6 * x1 + 3 * x2, cx3 = 3 * (x1 - x0);
    const double ay3 = -y0 + 3 * y1 - 3 * y2 + y, by3 = 3 * y0 - 6 * y1 + 3 * y2, cy3 = 3 * (y1 - y0);
    double px = x0, py = y0;
    double dx = ax3 * h3 + bx3 * h2 + cx3 * h, dy = ay3 * h3 + by3 * h2 + cy3 * h;
    double ddx = 6 * ax3 * h3 + 2 * bx3 * h2, ddy = 6 * ay3 * h3 + 2 * by3 * h2;
    const double dddx = 6 * ax3 * h3, dddy = 6 * ay3 * h3;
    for (int i = 1; i < pieces; ++i) {
        const double qx = px + dx, qy = py + dy;
        AddEdge(px, py, qx, qy);
        px = qx;
        py = qy;
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
    }
    AddEdge(px, py, x, y);
    at[0] = x;
    at[1] = y;
}

void cScanFill::Accumulate(const Edge& e, double left, int first, int end, int span)
{
    double x0 = e.x0 - left, y0 = e.y0, x1 = e.x1 - left, y1 = e.y1;
    float dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    if (y1 <= first || y0 >= end)
        return;
    const double slope = (x1 - x0) / (y1 - y0);
    const double top = std::max(y0, double(first)), bottom = std::min(y1, double(end));
    double x = x0 + (top - y0) * slope;
    const int rowFirst = FloorOf(top), rowEnd = CeilOf(bottom);
    const size_t width = size_t(span) + 2;
    for (int row = rowFirst; row < rowEnd; ++row) {
        // The part of the edge in this row: its height and where it enters and leaves.
        const double dy = std::min(double(row + 1), bottom) - std::max(double(row), top);
        // Rounding may carry a long edge a hair beyond the buffer's sides.
        x = std::clamp(x, 0.0, double(span));
        const double xNext = std::clamp(x + slope * dy, 0.0, double(span));
        float* a = area.data() + size_t(row - first) * width;
        const float d = float(dy) * dir;
        const double l = std::min(x, xNext), r = std::max(x, xNext);
        const int li = FloorOf(l), ri = CeilOf(r);
        const double lFloor = li, rCeil = ri;
        if (ri <= li + 1) {
            // Within one pixel: its share left of the edge's middle goes to it, the rest on.
            const float mid = float(0.5 * (x + xNext) - lFloor);
            a[li] += d - d * mid;
            a[li + 1] += d * mid;
        } else {
            // Across pixels: a triangle in the first, trapezoids between, the rest after.
            const float s = float(1 / (r - l));
            const float lf = float(l - lFloor);
            const float first = 0.5f * s * (1 - lf) * (1 - lf);
            const float rf = float(r - rCeil + 1);
            const float last = 0.5f * s * rf * rf;
            a[li] += d * first;
            if (ri == li + 2) {
                a[li + 1] += d * (1 - first - last);
            } else {
                const float second = s * (1.5f - lf);
                a[li + 1] += d * (second - first);
                for (int i = li + 2; i < ri - 1; ++i)
                    a[i] += d * s;
                const float before = second + float(ri - li - 3) * s;
                a[ri - 1] += d * (1 - before - last);
            }
            a[ri] += d * last;
        }
        x = xNext;
    }
}

void cScanFill::Fill(uint8_t* pixels, int stride, int width, int top, int bottom, uint32_t argb)
{
    CloseFigure();
    if (edges.empty() || broken || width <= 0)
        return;
    if (yMax <= top || yMin >= bottom || xMax <= 0 || xMin >= width)
        return;
    const int rowFirst = int(std::max(double(top), std::floor(yMin)));
    const int rowEnd = int(std::min(double(bottom), std::ceil(yMax)));
    const int colFirst = int(std::max(0.0, std::floor(xMin)));
    const int colEnd = int(std::min(double(width), std::floor(xMax) + 1));
    if (rowFirst >= rowEnd || colFirst >= colEnd)
        return;
    const int span = colEnd - colFirst;

    // The edges in the buffer's columns: what lies left of the first column counts as an edge
    // along it (it winds round every pixel to its right), what lies right of the last is dropped.
    // An outline within the image's width is taken as it is.
    clipped.clear();
    const double right = span;
    const bool within = xMin >= 0 && xMax <= width;
    const std::vector<Edge>& use = within ? edges : clipped;
    auto keep = [&](double xa, double ya, double xb, double yb) {
        if (ya == yb || (xa >= right && xb >= right))
            return;
        clipped.push_back({std::clamp(xa, 0.0, right), ya, std::clamp(xb, 0.0, right), yb});
    };
    for (size_t i = 0; !within && i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const double xa = e.x0 - colFirst, xb = e.x1 - colFirst;
        // Split where the edge crosses either side, so that each piece lies on one side.
        double cuts[2];
        int n = 0;
        for (double side : {0.0, right})
            if ((xa < side) != (xb < side) && xa != xb)
                cuts[n++] = (side - xa) / (xb - xa);
        if (n == 2 && cuts[0] > cuts[1])
            std::swap(cuts[0], cuts[1]);
        double pa = xa, qa = e.y0;
        for (int k = 0; k <= n; ++k) {
            const double pb = k < n ? xa + (xb - xa) * cuts[k] : xb;
            const double qb = k < n ? e.y0 + (e.y1 - e.y0) * cuts[k] : e.y1;
            keep(pa, qa, pb, qb);
            pa = pb;
            qa = qb;
        }
    }

    // Rows go through the buffer a few at a time, so that a large outline needs no buffer of
    // its whole size.
    const size_t rowWidth = size_t(span) + 2;
    const int rowsAtOnce = int(std::max<size_t>(1, std::min<size_t>(size_t(rowEnd - rowFirst), (1u << 18) / rowWidth)));
    for (int first = rowFirst; first < rowEnd; first += rowsAtOnce) {
        const int end = std::min(rowEnd, first + rowsAtOnce);
        area.assign(size_t(end - first) * rowWidth, 0.f);
        for (const Edge& e : use)
            Accumulate(e, within ? colFirst : 0, first, end, span);
        for (int row = first; row < end; ++row) {
            const float* a = area.data() + size_t(row - first) * rowWidth;
            uint32_t* out = reinterpret_cast<uint32_t*>(pixels + std::ptrdiff_t(row) * stride) + colFirst;
            float wound = 0;
            for (int i = 0; i < span; ++i) {
                wound += a[i];
                // Even-odd: wound twice is outside again.
                float share = std::fabs(wound);
                if (share > 1) {
                    share -= 2 * std::floor(share * 0.5f);
                    if (share > 1)
                        share = 2 - share;
                }
                const int alpha = std::min(255, int(share * 255 + 0.5f));
                if (alpha <= 0)
                    continue;
                out[i] = alpha == 255 ? argb : Blend(out[i], argb, uint32_t(alpha));
            }
        }
    }
}
