/*
 * Works out cubic path segments, their bounding boxes, and rectangle and line tests.
 * CalcSegmentCoefficients turns a node's handles into polynomial coefficients stored in that node;
 * ExtendBounds reads them, so it has to run afterwards, and again after a handle or end has moved.
 * The box of a segment comes from its end and the points where the derivative is zero, not from
 * its handles. Rectangles are four values, both minima first and then both maxima, and the tests
 * rely on that order without checking it.
 */
#include "geometry/Geometry.h"
#include "document/ListOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// coeffs[i] multiplies t^i; evaluated in the precision of the caller.
template <typename T>
T Horner(int n, const T* coeffs, T t)
{
    if (n < 0)
        return T(0);
    // n is the degree, so coeffs holds n + 1 values.
    T v = coeffs[n];
    for (int i = n - 1; i >= 0; --i)
        v = v * t + coeffs[i];
    return v;
}

// The derivative's roots as the bounds step takes them; false when the axis has none.
int DerivativeRoots(float c, float b, float a, float roots[2])
{
    // The discriminant of c + 2bt + 3at², the derivative of the segment's cubic.
    float D = (b * b - 3.0f * a * c) * 4.0f;
    // Rounding can push a double root slightly below zero; snapping to 0 keeps it from being
    // dropped.
    if (double(D) > -1e-6 && double(D) < 1e-6)
        D = 0.0f;
    // Also rejects NaN and infinity: !(D < 1e64).
    if (D < 0.0f || !(double(D) < 1e64))
        return 0;
    // s takes the sign of b, so the sum for q adds two values of like sign and loses no digits to
    // cancellation. The second root then comes from c / q. With c = 3, b = -3, a = 0: D = 36, q =
    // 6, and the one root is 3 / 6 = 0.5.
    float s = b < 0.0f ? -1.0f : 1.0f;
    float q = -0.5f * (2.0f * b + s * std::sqrt(D));
    int n = 0;
    if (a == 0.0f) {
        if (q != 0.0f)
            roots[n++] = c / q;
    } else {
        roots[n++] = q / (3.0f * a);
        if (q != 0.0f)
            roots[n++] = c / q;
    }
    return n;
}

// Hands widen the values a segment widens a box by on one axis: its end, then its turning
// points inside t in [0, 1].
template <class Widen>
inline void ForAxisExtremes(const float k[4], float end, Widen widen)
{
    // The segment's start is not handed on, so the box must already hold it, for instance from the
    // segment before.
    widen(end);
    float roots[2];
    int n = DerivativeRoots(k[1], k[2], k[3], roots);
    for (int i = 0; i < n; ++i) {
        float t = roots[i];
        // Roots a hair outside the segment still count, so rounding at an end does not lose a
        // turning point.
        if (double(t) < -1e-6 || double(t) > 1.000001)
            continue;
        float v = 0.0f;
        v = v * t + k[3];
        v = v * t + k[2];
        v = v * t + k[1];
        v = v * t + k[0];
        widen(v);
    }
}

void ExtendAxis(const float k[4], float end, float& lo, float& hi)
{
    ForAxisExtremes(k, end, [&](float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    });
}

void ExtendAxis(const float k[4], float end, float& lo, float& hi, float& lo2, float& hi2)
{
    ForAxisExtremes(k, end, [&](float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        lo2 = std::min(lo2, v);
        hi2 = std::max(hi2, v);
    });
}

} // namespace

PathNode* CalcSegmentCoefficients(PathNode* n)
{
    PathNode* q = n->prev;
    float* const k[2] = {n->xCoeffs, n->yCoeffs};
    for (int ax = 0; ax < 2; ++ax) {
        // The segment runs from the previous node to this one. Ends at 0 and both handles at 1
        // give d = 0, c = 3, b = -3, a = 0, which peaks at 0.75 for t = 0.5.
        float d = q->end[ax];
        float c = (q->outgoing[ax] - q->end[ax]) * 3.0f;
        float b = (n->incoming[ax] - q->outgoing[ax]) * 3.0f - c;
        float a = n->end[ax] - d - c - b;
        k[ax][0] = d;
        k[ax][1] = c;
        k[ax][2] = b;
        k[ax][3] = a;
    }
    float ax = n->xCoeffs[3], ay = n->yCoeffs[3];
    float m1 = std::sqrt(std::max(std::fabs(ax), std::fabs(ay)));
    // 3a + b is half the second derivative at t = 1. The result is at least 3, which is what a
    // straight segment with evenly spaced handles gets; a = 0 and b = 100 on one axis give 10.
    float m2 = std::sqrt(std::max(std::fabs(3.0f * ax + n->xCoeffs[2]), std::fabs(3.0f * ay + n->yCoeffs[2])));
    double f = std::max(3.0, std::max(double(m1), double(m2)));
    n->flatness = float(f);
    return q;
}

void ExtendBounds(const PathNode* n, float bounds[4])
{
    ExtendAxis(n->xCoeffs, n->end[0], bounds[0], bounds[2]);
    ExtendAxis(n->yCoeffs, n->end[1], bounds[1], bounds[3]);
}

void ExtendBounds(const PathNode* n, float bounds[4], float other[4])
{
    ExtendAxis(n->xCoeffs, n->end[0], bounds[0], bounds[2], other[0], other[2]);
    ExtendAxis(n->yCoeffs, n->end[1], bounds[1], bounds[3], other[1], other[3]);
}

int CubicDerivativeRoots(float d, float c, float b, float a, float roots[2])
{
    (void)d;
    return DerivativeRoots(c, b, a, roots);
}

float EvalPolynomial(int n, const float* coeffs, float t)
{
    return Horner(n, coeffs, t);
}

double EvalPolynomialD(int n, const double* coeffs, double t)
{
    return Horner(n, coeffs, t);
}

void FillSqrtTable(uint32_t table[2][8192])
{
    for (int t = 0; t < 2; ++t)
        for (uint64_t i = 0; i < 8192; ++i) {
            // Builds the double 2^t * (1 + i / 8192) from its bits: i fills the top 13 bits of the
            // mantissa. Row 0 covers 1 up to 2 and row 1 covers 2 up to 4, so each root lies from
            // 1 to below 2 and its exponent need not be stored.
            uint64_t bits = (uint64_t(1023 + t) << 52) | (i << 39);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            double r = std::sqrt(v);
            uint64_t rb;
            std::memcpy(&rb, &r, sizeof rb);
            // Keeps the top 20 mantissa bits of the root. For t = 1, i = 1024 the value is 2.25,
            // the root 1.5 and the entry 0x80000.
            table[t][i] = uint32_t((rb >> 32) & 0xFFFFF);
        }
}

void UnionRect(float a[4], const float b[4])
{
    a[0] = std::min(a[0], b[0]);
    a[1] = std::min(a[1], b[1]);
    a[2] = std::max(a[2], b[2]);
    a[3] = std::max(a[3], b[3]);
}

bool RectInRect(const float a[4], const float b[4])
{
    return a[0] >= b[0] && a[1] >= b[1] && a[2] <= b[2] && a[3] <= b[3];
}

bool RectContains(const float a[4], const float b[4])
{
    return RectInRect(b, a);
}

bool RectsIntersect(const float a[4], const float b[4])
{
    // Rectangles that merely touch along an edge or at a corner count as meeting.
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

bool RectsOverlap(const float a[4], const float b[4])
{
    return RectsIntersect(a, b);
}

bool PointInRectStrict(const float p[2], const float r[4])
{
    return p[0] > r[0] && p[0] < r[2] && p[1] > r[1] && p[1] < r[3];
}

int ClassifyPointRect(const float p[2], const float r[4])
{
    // The order of tests decides at the corners: for a rectangle from 0, 0 to 10, 10 the point 11,
    // -1 gives 1, not 2. A point on an edge gives 5, though PointInRectStrict rejects it.
    if (p[0] < r[0]) return 0;
    if (p[1] < r[1]) return 1;
    if (p[0] > r[2]) return 2;
    if (p[1] > r[3]) return 3;
    return 5;
}

RectF NormaliseRectF(const float p0[2], const float p1[2])
{
    return {std::min(p0[0], p1[0]), std::min(p0[1], p1[1]), std::max(p0[0], p1[0]), std::max(p0[1], p1[1])};
}

RectL NormaliseRect(const int64_t r[4])
{
    return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

int IntersectLines(int segmentMode, float out[2], const float p1[2], const float p2[2],
                   const float p3[2], const float p4[2])
{
    const double tol = 1e-5;
    double x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
    double x3 = p3[0], y3 = p3[1], x4 = p4[0], y4 = p4[1];
    // Each line becomes Ax + By + C = 0, and putting a point into it tells by the sign which side
    // the point is on.
    double A1 = y2 - y1, B1 = x1 - x2, C1 = y1 * x2 - y2 * x1;
    double A2 = y4 - y3, B2 = x3 - x4, C2 = y3 * x4 - y4 * x3;
    if (segmentMode == 1) {
        // Two ends clearly on the same side of the other line mean a miss. An end within the
        // tolerance counts as touching, so segments that just meet still go on to the crossing.
        auto apart = [tol](double u, double v) {
            return std::fabs(u) > tol && std::fabs(v) > tol && ((u > 0) == (v > 0));
        };
        if (apart(A1 * x3 + B1 * y3 + C1, A1 * x4 + B1 * y4 + C1))
            return 0;
        if (apart(A2 * x1 + B2 * y1 + C2, A2 * x2 + B2 * y2 + C2))
            return 0;
    }
    double det = A1 * B2 - A2 * B1;
    if (std::fabs(det) < tol)
        return 2;
    out[0] = float((B1 * C2 - B2 * C1) / det);
    out[1] = float((A2 * C1 - A1 * C2) / det);
    return 1;
}

int IntersectSegmentRect(float out[4][2], const float a[2], const float b[2], const float r[4])
{
    const float edges[4][2][2] = {
        {{r[0], r[1]}, {r[2], r[1]}},
        {{r[2], r[1]}, {r[2], r[3]}},
        {{r[2], r[3]}, {r[0], r[3]}},
        {{r[0], r[3]}, {r[0], r[1]}},
    };
    int n = 0;
    for (const auto& e : edges) {
        float p[2];
        // A crossing at a corner is found on both edges that share it, so a diagonal through two
        // corners fills all four places with two pairs of equal points. An edge parallel to the
        // segment adds none.
        if (IntersectLines(1, p, a, b, e[0], e[1]) == 1) {
            out[n][0] = p[0];
            out[n][1] = p[1];
            ++n;
        }
    }
    return n;
}

long CountRingNodes(const PathNode* n)
{
    return orvane::CountRingNodes(n);
}

int HasOpenEnd(const PathNode* n, long count)
{
    // The count ends the walk where the nodes form a ring; a null next ends it on an open chain.
    for (long i = 0; i < count && n; ++i, n = n->next)
        if (n->flags & NODE_OPEN_END)
            return 1;
    return 0;
}

PointF PointOnSegment(double t, const PathNode* n)
{
    // Here the segment runs from n to the next node, while the coefficients kept in n belong to
    // the segment that ends at n. A last node stands in for its own next, so t = 0 and t = 1 both
    // give its end.
    const PathNode* w = n->next ? n->next : n;
    double u = 1.0 - t;
    double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
    PointF p;
    for (int ax = 0; ax < 2; ++ax)
        p[ax] = float(b0 * n->end[ax] + b1 * n->outgoing[ax] + b2 * w->incoming[ax] + b3 * w->end[ax]);
    return p;
}
