// The geometry kernel: free functions over path nodes, rectangles and polynomials.
// Rectangles are four floats x0, y0, x1, y1; points two floats x, y. Document units, y up.
// Everything is float unless a function says double; the build keeps contraction off so the
// results are the same on every machine.
#pragma once

#include "document/Records.h"

#include <array>
#include <cstdint>

using RectF = std::array<float, 4>;
using PointF = std::array<float, 2>;
using RectL = std::array<int64_t, 4>;

// Cubic coefficients (d, c, b, a per axis) and flatness of the segment ending at n, from
// n->prev. Returns n->prev.
PathNode* CalcSegmentCoefficients(PathNode* n);
// Widens bounds (min x, min y, max x, max y) by n's end point and by the extrema of its segment
// inside t in [0, 1]. The node's coefficients must be current.
void ExtendBounds(const PathNode* n, float bounds[4]);
// The same for two boxes at once: each is widened by the same values in the same order.
void ExtendBounds(const PathNode* n, float bounds[4], float other[4]);

// Roots of the derivative 3a t^2 + 2b t + c of the cubic ((a t + b) t + c) t + d.
int CubicDerivativeRoots(float d, float c, float b, float a, float roots[2]);
// Polynomials of degree n, constant term first; 0 for n < 0.
float EvalPolynomial(int n, const float* coeffs, float t);
double EvalPolynomialD(int n, const double* coeffs, double t);

// The upper 20 mantissa bits of sqrt(m) for m in [1, 2) (row 0) and [2, 4) (row 1), indexed by
// the top 13 mantissa bits of m: the table behind the fast square roots.
void FillSqrtTable(uint32_t table[2][8192]);

// Rectangle tests: edges count as inside unless the name says Strict.
void UnionRect(float a[4], const float b[4]);
bool RectInRect(const float a[4], const float b[4]);       // a inside b
bool RectContains(const float a[4], const float b[4]);     // b inside a
bool RectsIntersect(const float a[4], const float b[4]);
bool RectsOverlap(const float a[4], const float b[4]);
inline bool PointInRect(const float p[2], const float r[4])
{
    return p[0] >= r[0] && p[0] <= r[2] && p[1] >= r[1] && p[1] <= r[3];
}
bool PointInRectStrict(const float p[2], const float r[4]);
// 0 left of x0, 1 below y0, 2 right of x1, 3 above y1 (first that holds), 5 inside.
int ClassifyPointRect(const float p[2], const float r[4]);
RectF NormaliseRectF(const float p0[2], const float p1[2]);
RectL NormaliseRect(const int64_t r[4]);

// 0 no intersection, 1 point written, 2 parallel (nothing written). Segment mode 1 tests the
// segments P1P2 and P3P4, mode 0 the infinite lines.
int IntersectLines(int segmentMode, float out[2], const float p1[2], const float p2[2],
                   const float p3[2], const float p4[2]);
// Crossings of segment AB with the edges bottom, right, top, left, in that order (0 to 4).
int IntersectSegmentRect(float out[4][2], const float a[2], const float b[2], const float r[4]);

// Nodes of the ring holding n (following next); 0 for null.
long CountRingNodes(const PathNode* n);
// 1 when one of the count nodes from n on carries the open-end flag.
int HasOpenEnd(const PathNode* n, long count);
// Point at t on the segment from n to n->next.
PointF PointOnSegment(double t, const PathNode* n);
