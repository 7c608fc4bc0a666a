// Path data, arcs and basic shapes of the SVG parser, read back in user units.
#include "import/SvgImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Parses with no size and no view box in "px", so user units come out unchanged.
std::unique_ptr<SvgImage> Parse(const std::string& svg)
{
    std::vector<char> text(svg.begin(), svg.end());
    text.push_back(0);
    return ParseSvg(text.data(), "px", 90.0f);
}

std::unique_ptr<SvgImage> ParsePath(const std::string& d)
{
    return Parse("<svg><path d=\"" + d + "\"/></svg>");
}

struct PathCase {
    const char* d;
    int paths;          // subpaths of the one shape (0: no shape)
    int points;         // points of the first listed subpath
    float start[2];     // its first point
    float end[2];       // its last point
    bool closed;
};

TEST(SvgPathData, CommandsBuildTheExpectedSubpaths)
{
    const PathCase cases[] = {
        {"M10,10 20,20 30,10", 1, 7, {10, 10}, {30, 10}, false},          // pairs after M are lines
        {"M.5.5L1,1", 1, 4, {0.5f, 0.5f}, {1, 1}, false},
        {"M1-2L3-4", 1, 4, {1, -2}, {3, -4}, false},
        {"M0 0 L10 0 M20 0 L30 0", 2, 4, {20, 0}, {30, 0}, false},        // last subpath first
        {"M0 0 L10 0 L10 10 Z L20 20", 2, 4, {0, 0}, {20, 20}, false},    // restarts at the start
        {"M0 0 L10 0", 1, 4, {0, 0}, {10, 0}, false},
        {"M0 0", 0, 0, {0, 0}, {0, 0}, false},
        {"L10 10 C1 1 2 2 3 3", 0, 0, {0, 0}, {0, 0}, false},             // nothing before a move
        {"5 5 M0 0 L1 1", 1, 4, {0, 0}, {1, 1}, false},                    // leading numbers dropped
        {"M0 0 h10 v10 H0 z", 1, 13, {0, 0}, {0, 0}, true},
        {"m10 10 l5 0 z m5 5 l1 0", 2, 4, {15, 15}, {16, 15}, false},
        {"M0 0 L1e1 0", 1, 4, {0, 0}, {10, 0}, false},
        {"M0,0,L,10,0", 1, 4, {0, 0}, {10, 0}, false},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.d);
        auto img = ParsePath(c.d);
        ASSERT_TRUE(img);
        if (c.paths == 0) {
            EXPECT_TRUE(img->shapes.empty());
            continue;
        }
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgShape& s = img->shapes[0];
        ASSERT_EQ(int(s.paths.size()), c.paths);
        const SvgPath& p = s.paths[0];
        ASSERT_EQ(int(p.points.size()), c.points);
        EXPECT_NEAR(p.points.front().x, c.start[0], 1e-5);
        EXPECT_NEAR(p.points.front().y, c.start[1], 1e-5);
        EXPECT_NEAR(p.points.back().x, c.end[0], 1e-5);
        EXPECT_NEAR(p.points.back().y, c.end[1], 1e-5);
        EXPECT_EQ(p.closed, c.closed);
    }
}

TEST(SvgPathData, CurveControlPointsFollowTheReflectionRule)
{
    struct Case {
        const char* d;
        int segment;        // which segment of the only path
        float c1[2], c2[2];
    } cases[] = {
        {"M0 0 Q10 10 20 0", 0, {6.666667f, 6.666667f}, {13.333333f, 6.666667f}},
        {"M0 0 Q10 10 20 0 T40 0", 1, {26.666667f, -6.666667f}, {33.333333f, -6.666667f}},
        {"M0 0 L20 0 T40 0", 1, {20, 0}, {26.666667f, 0}},                      // T without a quadratic
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", 1, {10, -10}, {20, -10}},
        {"M0 0 L10 0 S20 -10 20 0", 1, {10, 0}, {20, -10}},              // S without a cubic
        {"M0 0 Q10 10 20 0 S30 10 40 0", 1, {20, 0}, {30, 10}},          // S after a quadratic
        {"m1 1 c1 1 2 2 3 3", 0, {2, 2}, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        auto img = ParsePath(c.d);
        ASSERT_EQ(img->shapes.size(), 1u);
        const std::vector<SvgPoint>& pt = img->shapes[0].paths[0].points;
        ASSERT_GE(int(pt.size()), 3 * c.segment + 4);
        EXPECT_NEAR(pt[3 * c.segment + 1].x, c.c1[0], 1e-4);
        EXPECT_NEAR(pt[3 * c.segment + 1].y, c.c1[1], 1e-4);
        EXPECT_NEAR(pt[3 * c.segment + 2].x, c.c2[0], 1e-4);
        EXPECT_NEAR(pt[3 * c.segment + 2].y, c.c2[1], 1e-4);
    }
}

TEST(SvgArcs, SweepFlagDecidesTheSideAndLargeArcTheLength)
{
    struct Case {
        const char* d;
        float box[4];
        int points;
    } cases[] = {
        // Radii too small for the chord: a half circle on the side the sweep flag gives.
        {"M0 0 A4 4 0 0 0 10 0", {0, 0, 10, 5}, 7},
        {"M0 0 A4 4 0 0 1 10 0", {0, -5, 10, 0}, 7},
        {"M0 0 A4 4 0 1 0 10 0", {0, 0, 10, 5}, 7},
        {"M0 0 A5 5 0 1 1 10 0", {0, -5, 10, 0}, 7},
        // Radius 10 over a chord of 10: the small arc bulges 1.34, the large one 18.66.
        {"M0 0 A10 10 0 0 1 10 0", {0, -1.339746f, 10, 0}, 4},
        {"M0 0 A10 10 0 0 0 10 0", {0, 0, 10, 1.339746f}, 4},
        {"M0 0 A10 10 0 1 1 10 0", {-5, -18.660254f, 15, 0}, 10},
        {"M0 0 A10 10 0 1 0 10 0", {-5, 0, 15, 18.660254f}, 10},
        // Relative end point; rotation of the ellipse.
        {"M10 10 a4 4 0 0 0 10 0", {10, 10, 20, 15}, 7},
        {"M0 0 A10 5 90 0 0 0 20", {-5, 0, 0, 20}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        auto img = ParsePath(c.d);
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgPath& p = img->shapes[0].paths[0];
        EXPECT_EQ(int(p.points.size()), c.points);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.bounds[i], c.box[i], 2e-3) << "bound " << i;
    }
}

TEST(SvgArcs, FlagsWithoutSeparatorsReadAsFlags)
{
    // Minifiers write "0 1 1 1" as "011 1"; the compact and spaced forms must agree.
    const char* pairs[][2] = {
        {"M0 0 a1 1 0 011 1", "M0 0 a1 1 0 0 1 1 1"},
        {"M0 0 a1 1 0 101 1", "M0 0 a1 1 0 1 0 1 1"},
        {"M0 0 A10,10 0 0,0 2,12", "M0 0 A10 10 0 0 0 2 12"},
        {"M2 2a.5.5 0 01.5.5", "M2 2 a0.5 0.5 0 0 1 0.5 0.5"},
        {"M0 0a1 1 0 1 1 0 2a1 1 0 1 1 0-2", "M0 0 a1 1 0 1 1 0 2 a1 1 0 1 1 0 -2"},
    };
    for (auto& pr : pairs) {
        SCOPED_TRACE(pr[0]);
        auto a = ParsePath(pr[0]);
        auto b = ParsePath(pr[1]);
        ASSERT_EQ(a->shapes.size(), 1u);
        ASSERT_EQ(b->shapes.size(), 1u);
        const auto& pa = a->shapes[0].paths[0].points;
        const auto& pb = b->shapes[0].paths[0].points;
        ASSERT_EQ(pa.size(), pb.size());
        for (std::size_t i = 0; i < pa.size(); ++i) {
            EXPECT_FLOAT_EQ(pa[i].x, pb[i].x);
            EXPECT_FLOAT_EQ(pa[i].y, pb[i].y);
        }
    }
    auto q = ParsePath("M0 0 a1 1 0 011 1");
    const auto& pt = q->shapes[0].paths[0].points;
    EXPECT_EQ(pt.size(), 4u);                        // a quarter circle is one segment
    EXPECT_NEAR(pt.back().x, 1.0f, 1e-6);
    EXPECT_NEAR(pt.back().y, 1.0f, 1e-6);
    EXPECT_NEAR(q->shapes[0].paths[0].bounds[2], 1.0f, 1e-3);   // clockwise: right, then down
    EXPECT_NEAR(q->shapes[0].paths[0].bounds[1], 0.0f, 1e-3);
}

TEST(SvgArcs, DegenerateArcsAndSegmentCounts)
{
    struct Case {
        const char* d;
        int points;
        float end[2];
    } cases[] = {
        {"M0 0 A0 5 0 0 0 10 0", 4, {10, 0}},                          // zero radius: a line
        {"M0 0 A5 0 0 0 0 10 0", 4, {10, 0}},
        {"M3 4 A5 5 0 0 0 3 4", 4, {3, 4}},                             // zero chord
        {"M10 0 A10 10 0 0 1 8.660254 5", 4, {8.660254f, 5}},           // 30 degrees: one cubic
        {"M10 0 A10 10 0 1 1 9.998477 -0.174524", 13, {9.998477f, -0.174524f}},   // 359 degrees: four
        {"M0 0 A1e30 1e30 0 0 0 10 0", 4, {10, 0}},
        {"M0 0 A5 5 1e30 1 1 10 0", 7, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        auto img = ParsePath(c.d);
        ASSERT_EQ(img->shapes.size(), 1u);
        const auto& pt = img->shapes[0].paths[0].points;
        EXPECT_EQ(int(pt.size()), c.points);
        EXPECT_NEAR(pt.back().x, c.end[0], 1e-4);
        EXPECT_NEAR(pt.back().y, c.end[1], 1e-4);
        for (const SvgPoint& p : pt)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(SvgBounds, CurveBoxesTouchTheExtremaNotTheControlPoints)
{
    auto img = ParsePath("M0 0 C0 40 40 40 40 0");
    const SvgPath& p = img->shapes[0].paths[0];
    EXPECT_NEAR(p.bounds[0], 0, 1e-4);
    EXPECT_NEAR(p.bounds[1], 0, 1e-4);
    EXPECT_NEAR(p.bounds[2], 40, 1e-4);
    EXPECT_NEAR(p.bounds[3], 30, 2e-3);           // 3/4 of the control height
    // Compare with a dense sampling of an S-shaped curve.
    auto s = ParsePath("M0 0 C50 -30 -20 80 30 40");
    const SvgPath& q = s->shapes[0].paths[0];
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int i = 0; i <= 10000; ++i) {
        double t = i / 10000.0, u = 1 - t;
        double x = 3 * u * u * t * 50 + 3 * u * t * t * -20 + t * t * t * 30;
        double y = 3 * u * u * t * -30 + 3 * u * t * t * 80 + t * t * t * 40;
        lo[0] = std::min(lo[0], float(x)); hi[0] = std::max(hi[0], float(x));
        lo[1] = std::min(lo[1], float(y)); hi[1] = std::max(hi[1], float(y));
    }
    EXPECT_NEAR(q.bounds[0], lo[0], 5e-3);
    EXPECT_NEAR(q.bounds[1], lo[1], 5e-3);
    EXPECT_NEAR(q.bounds[2], hi[0], 5e-3);
    EXPECT_NEAR(q.bounds[3], hi[1], 5e-3);
}

TEST(SvgShapes, BasicShapesMakeTheirPaths)
{
    struct Case {
        const char* element;
        int points;             // 0: no shape at all
        float box[4];
        float start[2];
    } cases[] = {
        {"<rect x='1' y='2' width='10' height='5'/>", 13, {1, 2, 11, 7}, {1, 2}},
        // rx 20 is capped at 5 and ry, taken from rx, at 2.5.
        {"<rect width='10' height='5' rx='20'/>", 28, {0, 0, 10, 5}, {5, 0}},
        {"<rect width='10' height='6' ry='2'/>", 28, {0, 0, 10, 6}, {2, 0}},
        {"<rect width='10' height='0'/>", 0, {0, 0, 0, 0}, {0, 0}},
        {"<rect width='10'/>", 0, {0, 0, 0, 0}, {0, 0}},
        {"<circle cx='5' cy='5' r='5'/>", 16, {0, 0, 10, 10}, {10, 5}},
        {"<circle cx='5' cy='5' r='-5'/>", 16, {0, 0, 10, 10}, {10, 5}},
        {"<circle cx='5' cy='5' r='0'/>", 0, {0, 0, 0, 0}, {0, 0}},
        {"<ellipse cx='10' cy='5' rx='10' ry='5'/>", 16, {0, 0, 20, 10}, {20, 5}},
        {"<ellipse cx='10' cy='5' rx='10'/>", 0, {0, 0, 0, 0}, {0, 0}},
        {"<line x1='1' y1='2' x2='11' y2='12'/>", 4, {1, 2, 11, 12}, {1, 2}},
        {"<polyline points='0,0 10,0 10'/>", 4, {0, 0, 10, 0}, {0, 0}},          // lone number dropped
        {"<polygon points='0,0 10,0 10,10 0,0'/>", 13, {0, 0, 10, 10}, {0, 0}},  // zero-length closing line
        {"<polygon points='0 0,10 0,10 10'/>", 10, {0, 0, 10, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto img = Parse(std::string("<svg>") + c.element + "</svg>");
        if (c.points == 0) {
            EXPECT_TRUE(img->shapes.empty());
            continue;
        }
        ASSERT_EQ(img->shapes.size(), 1u);
        const SvgPath& p = img->shapes[0].paths[0];
        EXPECT_EQ(int(p.points.size()), c.points);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.bounds[i], c.box[i], 1e-3) << "bound " << i;
        EXPECT_NEAR(p.points[0].x, c.start[0], 1e-5);
        EXPECT_NEAR(p.points[0].y, c.start[1], 1e-5);
    }
}

TEST(SvgShapes, RoundedRectangleCornersReachTheRadii)
{
    auto img = Parse("<svg><rect width='10' height='5' rx='20'/></svg>");
    const auto& pt = img->shapes[0].paths[0].points;
    // After the top edge and the first corner the path stands at (10, ry).
    EXPECT_NEAR(pt[6].x, 10.0f, 1e-5);
    EXPECT_NEAR(pt[6].y, 2.5f, 1e-5);
    EXPECT_NEAR(pt[3].x, 5.0f, 1e-5);             // top edge ends at width - rx
}

} // namespace
