/*
 * Runs the geometry helpers over tables of cases: points and rectangles, line and segment
 * crossings, polynomials, roots of a cubic's derivative, and node rings. Each table pairs a case
 * struct with a parameterised test, so a new case is one more row. Rectangles are four numbers,
 * min x, min y, max x, max y, and their edges count as inside except in the strict test. Results
 * that are lists are checked for length before their elements are compared.
 */
#include "geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Shared by the point table and the segment table, so changing it alters the expected values of
// both.
const float R[4] = {0, 0, 10, 5};

// Code 5 stands for inside or on an edge. Outside, a corner region shares the code of a
// neighbouring side: (3,-1) and (11,-1) both give 1, and (11,2) and (11,6) both give 2.
struct PointCase {
    float p[2];
    int classify;
    bool inside, strict;
};

class PointRectTable : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointRectTable, Tests)
{
    const PointCase& c = GetParam();
    EXPECT_EQ(ClassifyPointRect(c.p, R), c.classify);
    EXPECT_EQ(PointInRect(c.p, R), c.inside);
    EXPECT_EQ(PointInRectStrict(c.p, R), c.strict);
}

// (0,2) and (10,5) lie on the border, so PointInRect accepts them and PointInRectStrict does not.
INSTANTIATE_TEST_SUITE_P(Points, PointRectTable,
                         ::testing::Values(PointCase{{5, 2}, 5, true, true}, PointCase{{0, 2}, 5, true, false},
                                           PointCase{{10, 5}, 5, true, false}, PointCase{{-1, -1}, 0, false, false},
                                           PointCase{{3, -1}, 1, false, false}, PointCase{{11, -1}, 1, false, false},
                                           PointCase{{11, 2}, 2, false, false}, PointCase{{11, 6}, 2, false, false},
                                           PointCase{{3, 6}, 3, false, false}));

struct RectCase {
    float a[4], b[4];
    bool aInB, overlap;
};

class RectRectTable : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectRectTable, Tests)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(RectInRect(c.a, c.b), c.aInB);
    // RectContains takes the outer rectangle first, the reverse of RectInRect, so the arguments
    // are swapped and the answer must agree.
    EXPECT_EQ(RectContains(c.b, c.a), c.aInB);
    EXPECT_EQ(RectsIntersect(c.a, c.b), c.overlap);
    EXPECT_EQ(RectsOverlap(c.b, c.a), c.overlap);
    // UnionRect grows its first argument in place, so it gets a copy of the constant case data.
    float u[4] = {c.a[0], c.a[1], c.a[2], c.a[3]};
    UnionRect(u, c.b);
    EXPECT_TRUE(RectInRect(c.a, u));
    EXPECT_TRUE(RectInRect(c.b, u));
}

INSTANTIATE_TEST_SUITE_P(Rects, RectRectTable,
                         ::testing::Values(RectCase{{1, 1, 2, 2}, {0, 0, 10, 5}, true, true},
                                           RectCase{{0, 0, 10, 5}, {0, 0, 10, 5}, true, true},      // edges count
                                           RectCase{{10, 5, 12, 7}, {0, 0, 10, 5}, false, true},    // corner touch
                                           RectCase{{-1, 1, 2, 2}, {0, 0, 10, 5}, false, true},
                                           RectCase{{11, 0, 12, 5}, {0, 0, 10, 5}, false, false},
                                           RectCase{{0, 6, 10, 7}, {0, 0, 10, 5}, false, false}));

// Each axis is sorted by itself: from (5,-1) and (-2,3) come x from -2 to 5 and y from -1 to 3,
// although neither point is the minimum corner.
TEST(Rects, Normalise)
{
    const float p0[2] = {5, -1}, p1[2] = {-2, 3};
    EXPECT_EQ(NormaliseRectF(p0, p1), (RectF{-2, -1, 5, 3}));
    const int64_t r[4] = {9, 2, -4, 7};
    EXPECT_EQ(NormaliseRect(r), (RectL{-4, 2, 9, 7}));
}

// The eight numbers are four points, two for each line. Mode 1 limits the lines to their segments
// and mode 0 extends them without end. Result 1 is a single crossing, 0 is none, and 2 marks
// parallel or collinear lines without a single point.
struct LineCase {
    const char* name;
    int mode;
    float p[8];
    int result;
    float x, y;
};

class IntersectLinesTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(IntersectLinesTable, Result)
{
    const LineCase& c = GetParam();
    // A marker value that no case yields, so an unwanted write shows when the result is not 1.
    float out[2] = {-77, -77};
    EXPECT_EQ(IntersectLines(c.mode, out, c.p, c.p + 2, c.p + 4, c.p + 6), c.result);
    if (c.result == 1) {
        EXPECT_NEAR(out[0], c.x, 1e-5);
        EXPECT_NEAR(out[1], c.y, 1e-5);
    } else {
        EXPECT_EQ(out[0], -77);   // nothing written
    }
}

// The lines y = x and y = 10 - x meet at (5,5), beyond both segments of
// "lines_meet_beyond_segments", so that row needs mode 0. Parallel lines give 2 in mode 0, while
// in mode 1 separated parallel segments give 0 and overlapping collinear ones still give 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, IntersectLinesTable,
    ::testing::Values(LineCase{"crossing", 1, {0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
                      LineCase{"segments_apart", 1, {0, 0, 1, 1, 0, 10, 10, 9}, 0, 0, 0},
                      LineCase{"lines_meet_beyond_segments", 0, {0, 0, 1, 1, 0, 10, 1, 9}, 1, 5, 5},
                      LineCase{"touching_end", 1, {0, 0, 10, 0, 5, 0, 5, 5}, 1, 5, 0},
                      LineCase{"within_tolerance", 1, {0, 0, 10, 0, 5, 0.000001f, 5, 5}, 1, 5, 0},
                      LineCase{"parallel", 0, {0, 0, 10, 0, 0, 1, 10, 1}, 2, 0, 0},
                      LineCase{"parallel_segments_apart", 1, {0, 0, 10, 0, 0, 1, 10, 1}, 0, 0, 0},
                      LineCase{"collinear", 1, {0, 0, 10, 0, 5, 0, 20, 0}, 2, 0, 0}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

struct SegRectCase {
    const char* name;
    float a[2], b[2];
    std::vector<std::array<float, 2>> points;
};

class SegmentRectTable : public ::testing::TestWithParam<SegRectCase> {};

TEST_P(SegmentRectTable, PointsInEdgeOrder)
{
    const SegRectCase& c = GetParam();
    // Room for one point from each of the four edges.
    float out[4][2];
    int n = IntersectSegmentRect(out, c.a, c.b, R);
    // Must stop the test on a mismatch, because the loop indexes the expected points up to n.
    ASSERT_EQ(n, int(c.points.size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(out[i][0], c.points[i][0], 1e-5) << i;
        EXPECT_NEAR(out[i][1], c.points[i][1], 1e-5) << i;
    }
}

// Points come in the order the edges are tested, not along the segment: "through" enters at x = 0
// yet lists (10,2) first. A corner belongs to two edges and is reported twice, so (-5,-5) to (5,5)
// gives (0,0), then (5,5) on the top edge, then (0,0) again.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentRectTable,
    ::testing::Values(SegRectCase{"through", {-5, 2}, {15, 2}, {{10, 2}, {0, 2}}},
                      SegRectCase{"bottom_to_top", {4, -3}, {4, 8}, {{4, 0}, {4, 5}}},
                      SegRectCase{"through_corner", {-5, -5}, {3, 3}, {{0, 0}, {0, 0}}},
                      SegRectCase{"corner_and_touching_end", {-5, -5}, {5, 5}, {{0, 0}, {5, 5}, {0, 0}}},
                      SegRectCase{"inside", {2, 2}, {8, 3}, {}},
                      SegRectCase{"outside", {-5, -5}, {-1, 8}, {}},
                      SegRectCase{"one_crossing", {5, 2}, {5, 9}, {{5, 5}}}),
    [](const ::testing::TestParamInfo<SegRectCase>& i) { return std::string(i.param.name); });

// The first argument is the degree, so n + 1 coefficients are read, and a negative degree gives 0.
// At t = 1.5 the sum is 1 - 3 + 1.125 + 10.125 = 9.25.
TEST(Polynomials, EvaluateConstantFirst)
{
    const float f[4] = {1, -2, 0.5f, 3};   // 1 - 2t + 0.5t^2 + 3t^3
    const double d[4] = {1, -2, 0.5, 3};
    for (float t : {-2.0f, 0.0f, 0.5f, 1.5f}) {
        double expect = 1 - 2.0 * t + 0.5 * t * t + 3.0 * t * t * t;
        EXPECT_NEAR(EvalPolynomial(3, f, t), expect, 1e-4);
        EXPECT_NEAR(EvalPolynomialD(3, d, t), expect, 1e-12);
    }
    EXPECT_EQ(EvalPolynomial(0, f, 9.0f), 1.0f);
    EXPECT_EQ(EvalPolynomial(-1, f, 9.0f), 0.0f);
    EXPECT_EQ(EvalPolynomialD(-3, d, 9.0), 0.0);
}

// Coefficients of d + ct + bt^2 + at^3. The derivative is 3at^2 + 2bt + c, so d never affects the
// roots.
struct RootsCase {
    float d, c, b, a;
    std::vector<float> roots;
};

class DerivativeRootsTable : public ::testing::TestWithParam<RootsCase> {};

TEST_P(DerivativeRootsTable, Roots)
{
    const RootsCase& c = GetParam();
    float r[2] = {0, 0};
    int n = CubicDerivativeRoots(c.d, c.c, c.b, c.a, r);
    ASSERT_EQ(n, int(c.roots.size()));
    std::vector<float> got(r, r + n);
    // The table lists roots in rising order, so the test does not depend on the order in which
    // they are returned.
    std::sort(got.begin(), got.end());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(got[i], c.roots[i], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, DerivativeRootsTable,
    ::testing::Values(RootsCase{0, 0, -3, 2, {0, 1}},        // 6t^2 - 6t
                      RootsCase{5, 3, 0, -1, {-1, 1}},       // -3t^2 + 3
                      RootsCase{0, 2, -1, 0, {1}},           // a = 0: -2t + 2
                      RootsCase{0, 1, 0, 0, {}},             // a = b = 0: no root
                      RootsCase{0, 1, 0, 1, {}},             // 3t^2 + 1: negative discriminant
                      RootsCase{0, 3, -3, 1, {1, 1}}),       // 3(t-1)^2: the double root comes out twice
    [](const ::testing::TestParamInfo<RootsCase>& i) { return "case" + std::to_string(i.index); });

TEST(Rings, CountsOpenEndsAndPoints)
{
    PathNode n[3] = {};
    for (int i = 0; i < 3; ++i) {
        n[i].next = &n[(i + 1) % 3];
        // Adding 2 modulo 3 steps back by one without a negative index: node 0 gets node 2 as its
        // prev.
        n[i].prev = &n[(i + 2) % 3];
        n[i].end[0] = float(i * 10);
        n[i].end[1] = 0;
        n[i].outgoing[0] = float(i * 10);
        n[i].incoming[0] = float(i * 10);
    }
    n[1].outgoing[1] = 6;
    n[2].incoming[1] = 6;
    EXPECT_EQ(CountRingNodes(&n[1]), 3);
    EXPECT_EQ(CountRingNodes(nullptr), 0);
    EXPECT_EQ(HasOpenEnd(&n[0], 3), 0);
    n[2].flags |= NODE_OPEN_END;
    EXPECT_EQ(HasOpenEnd(&n[0], 3), 1);
    // The count limits how many nodes are looked at from the given one. The flagged node is third
    // from n[0], so 2 misses it and 3 finds it; from n[2] itself 1 is enough and 0 looks at none.
    EXPECT_EQ(HasOpenEnd(&n[0], 2), 0);
    EXPECT_EQ(HasOpenEnd(&n[2], 1), 1);
    EXPECT_EQ(HasOpenEnd(&n[2], 0), 0);
    // A segment runs from a node's end to the next node's end, with the outgoing and incoming
    // points as cubic controls. At 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = (10 + 30 + 60 + 20)
    // / 8 = 15 and y = (18 + 18) / 8 = 4.5.
    PointF p = PointOnSegment(0.5, &n[1]);     // (10,0) (10,6) (20,6) (20,0)
    EXPECT_NEAR(p[0], 15, 1e-6);
    EXPECT_NEAR(p[1], 4.5, 1e-6);
    p = PointOnSegment(0.0, &n[1]);
    EXPECT_EQ(p[0], 10);
    p = PointOnSegment(1.0, &n[1]);
    EXPECT_EQ(p[0], 20);
}

} // namespace
