// Curve flattening for the cut job: recursive midpoint subdivision of cubic Bezier segments
// with a fixed distance tolerance, and the fixed parameter step of pounce objects.
#include "cutting/cBezierFlattener.h"
#include "cutting/cCut.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxLevel = 32;
constexpr double kCollinear = 1e-30;

double SquaredDistance(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}

// From (px, py) to the point at t along the chord from (x1, y1) to (x4, y4), or to the chord's
// nearer end where t lies beyond it.
double SquaredDistanceToChord(double px, double py, double t, double x1, double y1, double x4, double y4)
{
    if (t <= 0)
        return SquaredDistance(px, py, x1, y1);
    if (t >= 1)
        return SquaredDistance(px, py, x4, y4);
    return SquaredDistance(px, py, x1 + t * (x4 - x1), y1 + t * (y4 - y1));
}

} // namespace

void cBezierFlattener::Add(double x, double y)
{
    target->push_back({x, y, kCutPointLine});
}

void cBezierFlattener::Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                              double y4)
{
    double h = 0.5 / approximationScale;
    distanceToleranceSquare = h * h;
    Add(x1, y1);
    // Every test of the subdivision fails on a coordinate that is not a number, so such a curve
    // would be split to the full depth (2^33 steps): only its end points are kept.
    const double all[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    if (std::all_of(all, all + 8, [](double v) { return std::isfinite(v); }))
        RecursiveBezier(0, x1, y1, x2, y2, x3, y3, x4, y4);
    Add(x4, y4);
    count = 0;
}

void cBezierFlattener::RecursiveBezier(int level, double x1, double y1, double x2, double y2, double x3,
                                       double y3, double x4, double y4)
{
    // Depth first, each piece's first half before its second: the second halves still to do
    // wait on a stack, at most one per level, the latest on top.
    struct Piece {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        int level;
    };
    Piece pending[kMaxLevel + 3];
    int waiting = 0;
    pending[waiting++] = {x1, y1, x2, y2, x3, y3, x4, y4, std::max(level, 0)};
    while (waiting > 0) {
        const Piece& c = pending[--waiting];
        level = c.level;
        if (level > kMaxLevel)
            continue;
        x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, x3 = c.x3, y3 = c.y3, x4 = c.x4, y4 = c.y4;
        ++count;

        const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
        double dx = x4 - x1, dy = y4 - y1;
        double d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
        double d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
        const double tol = distanceToleranceSquare;
        bool s2 = d2 > kCollinear, s3 = d3 > kCollinear;

        if (!s2 && !s3) {
            // All four points on one line, or the end points equal.
            double k = dx * dx + dy * dy;
            if (k == 0) {
                d2 = SquaredDistance(x1, y1, x2, y2);
                d3 = SquaredDistance(x4, y4, x3, y3);
            } else {
                k = 1 / k;
                double da1 = x2 - x1, da2 = y2 - y1;
                double db1 = x3 - x1, db2 = y3 - y1;
                d2 = k * (da1 * dx + da2 * dy);
                d3 = k * (db1 * dx + db2 * dy);
                if (d2 > 0 && d2 < 1 && d3 > 0 && d3 < 1)
                    continue;   // the inner points lie between the ends: the chord is the curve
                d2 = SquaredDistanceToChord(x2, y2, d2, x1, y1, x4, y4);
                d3 = SquaredDistanceToChord(x3, y3, d3, x1, y1, x4, y4);
            }
            if (d2 > d3) {
                if (d2 < tol) {
                    Add(x2, y2);
                    continue;
                }
            } else if (d3 < tol) {
                Add(x3, y3);
                continue;
            }
        } else {
            // Flat enough: the control points lie near the chord's line. A piece whose control
            // points lie beyond its ends runs out along that line and back (a cusp); its point P23
            // would cut the tip short by up to the control points' reach, so it is split further.
            const double k = dx * dx + dy * dy;
            const double d = !s2 ? d3 : (!s3 ? d2 : d2 + d3);
            if (d * d <= tol * k) {
                const double t2 = ((x2 - x1) * dx + (y2 - y1) * dy) / k, t3 = ((x3 - x1) * dx + (y3 - y1) * dy) / k;
                if (t2 >= 0 && t2 <= 1 && t3 >= 0 && t3 <= 1) {
                    Add(x23, y23);
                    continue;
                }
            }
        }

        // Split at the middle.
        const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
        const double x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2;
        const double x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
        const double x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
        const double x1234 = (x123 + x234) / 2, y1234 = (y123 + y234) / 2;
        pending[waiting++] = {x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1};
        pending[waiting++] = {x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1};
    }
}

void cCut::FlattenCurve(const PathNode* node, float* t, CutPointList& out) const
{
    if (!currentObject || !(currentObject->flags & OBJ_OWN_VALUES))
        return;
    *t = std::min(*t + 0.025f, 1.0f);
    // The last step lands on the segment's end, whatever the sum of the steps rounded to.
    if (*t >= 0.9999f)
        *t = 1.0f;
    out.push_back({double(EvalPolynomial(3, node->xCoeffs, *t)), double(EvalPolynomial(3, node->yCoeffs, *t)),
                   kCutPointLine});
}
