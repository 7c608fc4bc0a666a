#include "geometry/Geometry.h"

#include "CubicSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Two nodes forming one segment that ends at n[1]: n[0].end -> n[0].outgoing -> n[1].incoming -> n[1].end.
struct Segment {
    PathNode n[2] = {};
    Segment(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
    {
        n[0].end[0] = x0; n[0].end[1] = y0;
        n[0].outgoing[0] = x1; n[0].outgoing[1] = y1;
        n[1].incoming[0] = x2; n[1].incoming[1] = y2;
        n[1].end[0] = x3; n[1].end[1] = y3;
        n[0].next = n[0].prev = &n[1];
        n[1].next = n[1].prev = &n[0];
        CalcSegmentCoefficients(&n[1]);
    }
    // Box of the segment as the path close builds it: start point, then end point and extrema.
    RectF Box()
    {
        RectF b = {n[0].end[0], n[0].end[1], n[0].end[0], n[0].end[1]};
        ExtendBounds(&n[1], b.data());
        return b;
    }
};

struct BoxCase {
    const char* name;
    float p[8];
    float box[4];
    float flatness;
};

class SegmentBoxTable : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SegmentBoxTable, ExactBoxAndFlatness)
{
    const BoxCase& c = GetParam();
    Segment s(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
    RectF b = s.Box();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(b[i], c.box[i], 1e-4) << i;
    EXPECT_NEAR(s.n[1].flatness, c.flatness, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cubics, SegmentBoxTable,
    ::testing::Values(
        // Straight, controls on the end points: the extrema sit at t = 0 and 1, only the end points count.
        BoxCase{"straight", {0, 0, 0, 0, 10, 5, 10, 5}, {0, 0, 10, 5}, 5.477226f},
        // Controls at the thirds: a = b = 0, the flatness floor of 3 holds.
        BoxCase{"straight_thirds", {0, 0, 10.0f / 3, 5.0f / 3, 20.0f / 3, 10.0f / 3, 10, 5}, {0, 0, 10, 5}, 3.0f},
        BoxCase{"all_points_equal", {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4}, 3.0f},
        // y(t) = 30 t (1 - t): extremum 7.5 at t = 0.5, controls at 10 are not reached.
        BoxCase{"arch", {0, 0, 0, 10, 10, 10, 10, 0}, {0, 0, 10, 7.5f}, 5.477226f},
        // x bulges left and right of both end points: x(t) = 30 t (1 - t)(1 - 2t).
        BoxCase{"s_curve_x", {0, 0, 10, 3, -10, 6, 0, 9}, {-2.886751f, 0, 2.886751f, 9}, 9.486833f},
        BoxCase{"tall_arch", {0, 0, 30, 30, -20, 30, 10, 0}, {0, 0, 10, 22.5f}, 15.491933f},
        // Only the control point lies far out; a = 0 on y (quadratic), single extremum.
        BoxCase{"quadratic_y", {0, 0, 5, 20, 5, 20, 10, 0}, {0, 0, 10, 15}, 7.745967f}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

// The extremum test accepts t within [-1e-6, 1.000001]. The node's end point is left at 0 while
// its coefficients put the extremum at t0 with value 100 t0^2, so only an accepted root can
// widen the box beyond 0.
struct RootCase {
    float t0;
    bool counted;
};

class ExtremumWindow : public ::testing::TestWithParam<RootCase> {};

TEST_P(ExtremumWindow, OnlyRootsInsideTheWindowWiden)
{
    const RootCase& c = GetParam();
    PathNode n = {};
    // x(t) = -100 t^2 + 200 t0 t: a = 0, b = -100, c = 200 t0, d = 0.
    n.xCoeffs[1] = 200.0f * c.t0;
    n.xCoeffs[2] = -100.0f;
    float b[4] = {0, 0, 0, 0};
    ExtendBounds(&n, b);
    if (c.counted)
        EXPECT_GT(b[2], 0.0f);
    else
        EXPECT_EQ(b[2], 0.0f);
    EXPECT_EQ(b[0], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Window, ExtremumWindow,
                         ::testing::Values(RootCase{0.5f, true}, RootCase{1.0f, true}, RootCase{1.0000005f, true},
                                           RootCase{1.00001f, false}, RootCase{1.5f, false},
                                           RootCase{-0.5e-6f, true}, RootCase{-2e-6f, false},
                                           RootCase{-0.25f, false}));

// The analytic box must contain every point of the curve and be touched by it.
TEST(SegmentBounds, BoxContainsAndTouchesDenseSamples)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    for (int k = 0; k < 2000; ++k) {
        float p[8];
        for (float& v : p)
            v = u(rng);
        Segment s(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        RectF b = s.Box();
        double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
        cubicsamples::Widen(p, 4000, lo, hi);
        for (int ax = 0; ax < 2; ++ax) {
            EXPECT_LE(b[ax], lo[ax] + 1e-3) << k;
            EXPECT_GE(b[2 + ax], hi[ax] - 1e-3) << k;
            EXPECT_NEAR(b[ax], lo[ax], 2e-3) << k;
            EXPECT_NEAR(b[2 + ax], hi[ax], 2e-3) << k;
        }
    }
}

} // namespace
