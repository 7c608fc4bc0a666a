// Knife-offset corners, the overlap at the end of closed paths, and the weed and mounting frames
// with their step modes, as the cutter receives them.
#include "CutGeometrySupport.h"
#include "cutting/cBezierFlattener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using cuttest::CutRig;

namespace {

CutPointList Points(std::initializer_list<std::pair<double, double>> pts)
{
    CutPointList l;
    for (auto& p : pts)
        l.push_back({p.first, p.second, kCutPointLine});
    return l;
}

std::string Text(const CutPointList& l)
{
    std::string s;
    for (const CutPoint& p : l) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s(%.4g,%.4g)", s.empty() ? "" : " ", p.x, p.y);
        s += buf;
    }
    return s;
}

const auto kSquare = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
const float kBig[4] = {-1000, -1000, 1000, 1000};

// The list turned by `degrees` about the origin.
CutPointList Turned(const CutPointList& l, double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    CutPointList out;
    for (const CutPoint& p : l)
        out.push_back({p.x * c - p.y * s, p.x * s + p.y * c, p.tag});
    return out;
}

// What the knife does along a point list (millimetres = document units / scale): legs of no
// length, and turns back of more than 160 degrees where one of the two legs is 0.3 mm or less.
struct KnifeRun {
    int zeroLegs = 0;
    int reversals = 0;
};
KnifeRun Walk(const CutPointList& l, double scale = 1.0)
{
    KnifeRun r;
    double last[2] = {0, 0}, lastLen = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
        double leg[2] = {(l[i].x - l[i - 1].x) / scale, (l[i].y - l[i - 1].y) / scale};
        double len = std::hypot(leg[0], leg[1]);
        if (len == 0) {
            ++r.zeroLegs;
            continue;
        }
        if (lastLen > 0 && std::min(len, lastLen) <= 0.3 &&
            (leg[0] * last[0] + leg[1] * last[1]) / (len * lastLen) < std::cos(160.0 * M_PI / 180.0))
            ++r.reversals;
        last[0] = leg[0];
        last[1] = leg[1];
        lastLen = len;
    }
    return r;
}

// The farthest any point of `cut` lies from the polyline `path`, in millimetres.
double FarthestFrom(const CutPointList& cut, const CutPointList& path, double scale = 1.0)
{
    double worst = 0;
    for (const CutPoint& q : cut) {
        double best = HUGE_VAL;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const CutPoint &a = path[i - 1], &b = path[i];
            double dx = b.x - a.x, dy = b.y - a.y, k = dx * dx + dy * dy;
            double t = k > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / k, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy)) / scale);
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// The bytes the cutter receives for a point list, moved by `shift` on both axes, cut as one
// path (the first point reached with a move).
std::string CutBytes(CutRig& rig, const CutPointList& l, double shift = 0)
{
    return rig.Bytes([&](cCut& c) {
        c.currentObject = nullptr;
        c.penUp = true;
        for (std::size_t i = 1; i < l.size(); ++i) {
            const float e[2] = {float(l[i].x + shift), float(l[i].y + shift)};
            const float s0[2] = {float(l[i - 1].x + shift), float(l[i - 1].y + shift)};
            c.EmitClippedSegment(e, s0, kBig);
        }
    });
}

// A circle of radius r around (cx, cy) sampled at uneven steps of 0.3 to 1.5 degrees, closed, as
// flattened outlines come out: some turns count as nearly straight, their neighbours do not.
CutPointList DenseCircle(double cx, double cy, double r)
{
    CutPointList l;
    double a = 0;
    for (int i = 0; a < 360.0; ++i) {
        l.push_back({cx + r * std::cos(a * M_PI / 180.0), cy + r * std::sin(a * M_PI / 180.0), kCutPointLine});
        double f = i * 0.6180339887;
        a += 0.3 + 1.2 * (f - std::floor(f));
    }
    l.push_back(l.front());
    return l;
}

} // namespace

TEST(KnifeOffset, Corners)
{
    CutRig rig;
    const struct {
        const char* name;
        CutPointList in;
        bool closed;
        double offset;
        const char* expected;
    } cases[] = {
        {"square: every corner past and into the next edge", kSquare, true, 0.25,
         "(0.25,0) (10.25,0) (10,0.25) (10,10.25) (9.75,10) (-0.25,10) (0,9.75) (0,-0.25) (0.25,0)"},
        {"no offset", kSquare, true, 0.0, "(0,0) (10,0) (10,10) (0,10) (0,0)"},
        {"negative offset", kSquare, true, -1.0, "(0,0) (10,0) (10,10) (0,10) (0,0)"},
        {"weed line: start, into the line, past its end", Points({{0, 0}, {10, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0)"},
        {"a 10-degree bend is no corner", Points({{0, 0}, {10, 0}, {20, 1.7632698}}), false, 0.25,
         "(0,0) (0.25,0) (10,0) (20.25,1.807)"},
        // Straight on: the point moves ahead by the offset, as one point (its two would lie
        // 0.002 mm apart and round to a jog of a device step).
        {"a 0.5-degree bend along +y moves ahead", Points({{0, 0}, {0, 10}, {0.0872654, 20}}), false, 0.25,
         "(0,0) (0,0.25) (0.002182,10.25) (0.08945,20.25)"},
        {"the same bend to the left along +x is none (not wrapped at 180)",
         Points({{0, 0}, {10, 0}, {20, 0.0872654}}), false, 0.25, "(0,0) (0.25,0) (10,0) (20.25,0.08945)"},
        {"a right turn", Points({{0, 0}, {10, 0}, {10, -10}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (10,-0.25) (10,-10.25)"},
        {"a straight run: the middle point moves ahead, once", Points({{0, 0}, {10, 0}, {20, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (20.25,0)"},
        // A turn of more than 100 degrees swings round its arc in chords of at most 60 degrees.
        {"a reversal swings round the corner", Points({{0, 0}, {10, 0}, {5, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (10.13,0.2165) (9.875,0.2165) (9.75,0) (4.75,0)"},
        {"a step shorter than the cutter resolves gives no direction",
         Points({{0, 10}, {0, 5}, {-0.0001, 5}, {0, 0}}), false, 0.25, "(0,10) (0,9.75) (0,4.75) (0,-0.25)"},
        {"a path shorter than two steps keeps both its ends", Points({{0, 0}, {0.03, 0}}), false, 0.25,
         "(0,0) (0.28,0)"},
        // The start corner is cut at the end whichever way the closing edge heads: it runs past
        // the start along the closing edge and swings into the first edge.
        {"closing edge heading just off -x", Points({{50, 50}, {50, 90}, {90, 90}, {90, 40}, {50, 50}}), true, 0.25,
         "(50,50.25) (50,90.25) (50.25,90) (90.25,90) (90,89.75) (90,39.75) (89.8,39.85) (89.76,40.06) (49.76,50.06) "
         "(50,50.25)"},
        {"an open path's end runs past its last point, whatever lies ahead",
         Points({{0, 0}, {10, 0}, {10, -5}, {3, -1}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (10,-0.25) (10,-5.25) (9.784,-5.125) (9.783,-4.876) (2.783,-0.876)"},
        {"an open path's start swings into its first segment whichever way it heads",
         Points({{10, 0}, {0, 1}, {-10, 1}}), false, 0.25, "(10,0) (9.751,0.02488) (0,1) (-10.25,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutPointList l = c.in;
        rig.cut->ApplyKnifeOffset(l, c.closed, c.offset, 30.0);
        EXPECT_EQ(Text(l), c.expected);
    }
}

// A closed path started at any corner, heading any way: every corner, the start's included, is
// passed by the offset and swung into the next edge.
TEST(KnifeOffset, StartCornerInEveryDirection)
{
    CutRig rig;
    CutPointList square = kSquare;
    rig.cut->ApplyKnifeOffset(square, true, 0.25, 30.0);
    const CutPointList triangle = Points({{0, 0}, {10, 0}, {3, 6}, {0, 0}});
    CutPointList triangleDone = triangle;
    rig.cut->ApplyKnifeOffset(triangleDone, true, 0.25, 30.0);
    // B of the start, then A, the arc and B of each corner (turns of 139, 104 and 117 degrees),
    // the start's A and arc last, and the closing B.
    ASSERT_EQ(triangleDone.size(), 11u);
    for (double turn = 0; turn < 360; turn += 2.5) {
        SCOPED_TRACE(turn);
        for (const auto& shape : {std::make_pair(kSquare, square), std::make_pair(triangle, triangleDone)}) {
            CutPointList l = Turned(shape.first, turn);
            rig.cut->ApplyKnifeOffset(l, true, 0.25, 30.0);
            const CutPointList expected = Turned(shape.second, turn);
            ASSERT_EQ(l.size(), expected.size()) << Text(l);
            for (std::size_t i = 0; i < l.size(); ++i) {
                EXPECT_NEAR(l[i].x, expected[i].x, 1e-9) << i;
                EXPECT_NEAR(l[i].y, expected[i].y, 1e-9) << i;
            }
        }
    }
}

// Points closer together than the offset along a curve: the knife moves on only, with no leg of
// no length, and never leaves the path by more than the offset.
TEST(KnifeOffset, DenseCurvesKeepTheirOrder)
{
    CutRig rig;
    const CutPointList circle = DenseCircle(50, 50, 5);
    // Cubics flattened at 40 and 100 document units per millimetre: an S of 30 mm and one of 3 mm
    // (small lettering), points 0.03 to 0.7 mm apart.
    auto flattened = [](double size) {
        CutPointList l;
        cBezierFlattener(&l).Bezier(0, 0, size, 0, 0, size, size, size);
        l.erase(std::unique(l.begin(), l.end(), [](const CutPoint& a, const CutPoint& b) { return a.x == b.x && a.y == b.y; }),
                l.end());
        return l;
    };
    CutRig at40(40.0), at100(100.0);
    const struct {
        const char* name;
        CutRig& rig;
        double scale;
        CutPointList path;
        bool closed;
    } cases[] = {
        {"dense circle", rig, 1.0, circle, true},
        {"dense circle, smaller", rig, 1.0, DenseCircle(20, 20, 1.5), true},
        {"dense circle as an open path", rig, 1.0, CutPointList(circle.begin(), circle.end() - 40), false},
        {"flattened cubic, 30 mm", at40, 40.0, flattened(1200), false},
        {"flattened cubic, 3 mm", at100, 100.0, flattened(300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.path.size(), 100u);
        ASSERT_EQ(Walk(c.path, c.scale).reversals, 0);
        for (double offset : {0.25, 0.5, 1.0}) {
            SCOPED_TRACE(offset);
            CutPointList l = c.path;
            c.rig.cut->ApplyKnifeOffset(l, c.closed, offset, 30.0);
            KnifeRun r = Walk(l, c.scale);
            EXPECT_EQ(r.reversals, 0);
            EXPECT_EQ(r.zeroLegs, 0);
            EXPECT_LE(FarthestFrom(l, c.path, c.scale), offset + 0.05);
            // The cut still goes all the way round (or to the end).
            EXPECT_LE(FarthestFrom(c.path, l, c.scale), offset + 0.05);
            if (c.closed) {
                EXPECT_EQ(l.back().x, l.front().x);
                EXPECT_EQ(l.back().y, l.front().y);
            }
        }
    }
}

// A dense curve running into a sharp corner: the points moved ahead along the curve each stand on
// the segment after them, so the knife enters the corner's overshoot straight along the incoming
// edge and swings round from there; nothing turns back, even after rounding to device steps.
TEST(KnifeOffset, ACornerAfterADenseCurveIsEnteredAlongItsEdge)
{
    CutRig rig;
    CutPointList l;
    // 0.1 mm steps turning 6 degrees each, then a turn back of 150 degrees.
    double x = 0, y = 0, a = 0;
    l.push_back({x, y, kCutPointLine});
    for (int i = 0; i < 12; ++i) {
        x += 0.1 * std::cos(a);
        y += 0.1 * std::sin(a);
        a += 6.0 * M_PI / 180.0;
        l.push_back({x, y, kCutPointLine});
    }
    const CutPoint corner = l.back();
    const double in = a - 6.0 * M_PI / 180.0;
    a = in + 150.0 * M_PI / 180.0;
    l.push_back({x + 5 * std::cos(a), y + 5 * std::sin(a), kCutPointLine});
    CutPointList out = l;
    rig.cut->ApplyKnifeOffset(out, false, 0.25, 30.0);
    const CutPoint overshoot = {corner.x + 0.25 * std::cos(in), corner.y + 0.25 * std::sin(in), 0};
    std::size_t k = 0;
    while (k < out.size() && std::hypot(out[k].x - overshoot.x, out[k].y - overshoot.y) > 1e-9)
        ++k;
    ASSERT_LT(k, out.size()) << Text(out);
    ASSERT_GT(k, 0u);
    // The point before lies on the incoming edge's line.
    const double off = (out[k - 1].x - corner.x) * std::sin(in) - (out[k - 1].y - corner.y) * std::cos(in);
    EXPECT_NEAR(off, 0.0, 1e-9) << Text(out);
    // The same in device steps: no turn back over a short leg.
    EXPECT_EQ(cuttest::WalkKnife(CutBytes(rig, out, 10)).reversals.size(), 0u);
}

// The blunt tip of a spoke, as outlined lettering and ornaments have them: two moves of a few
// hundredths of a millimetre between two corners. The points moved ahead along the tip and the
// overshoot of the corner after it lie a step or two apart, and the cutter truncates each to its
// steps: wherever the tip lies on the steps and whichever way it points, the knife must not turn
// back over those short moves, nor cut a move that goes nowhere, nor leave the path by more than
// the offset.
TEST(KnifeOffset, ABluntTipStaysForwardOnTheCuttersSteps)
{
    CutRig rig;
    const CutPointList spoke = Points({{0.58, -0.14},
                                       {0.06, 0.09},
                                       {0.03, 0.045},
                                       {0, 0},
                                       {0.475, -0.3},
                                       {1.6, -0.5},
                                       {1.7, 0.1},
                                       {0.58, -0.14}});
    int reversals = 0, zeroCuts = 0, tried = 0;
    double worst = 0;
    for (double turn = 0; turn < 360; turn += 15) {
        for (int sx = 0; sx < 5; ++sx) {
            for (int sy = 0; sy < 5; ++sy) {
                SCOPED_TRACE(testing::Message() << turn << " degrees, shifted " << sx << "/5, " << sy << "/5 step");
                CutPointList path = Turned(spoke, turn);
                for (CutPoint& p : path) {
                    p.x += 20 + sx * 0.005;
                    p.y += 20 + sy * 0.005;
                }
                CutPointList out = path;
                rig.cut->ApplyKnifeOffset(out, true, 0.25, 30.0);
                worst = std::max(worst, FarthestFrom(out, path));
                const cuttest::KnifeWalk w = cuttest::WalkKnife(CutBytes(rig, out));
                reversals += int(w.reversals.size());
                zeroCuts += int(w.zeroCuts);
                ++tried;
            }
        }
    }
    EXPECT_EQ(tried, 24 * 25);
    EXPECT_EQ(reversals, 0);
    EXPECT_EQ(zeroCuts, 0);
    EXPECT_LE(worst, 0.25 + 0.05);
}

// Lengths are millimetres: with 2 document units per millimetre in x and 4 in y the offset
// points lie 0.25 mm along the edge, in document units of each axis.
TEST(KnifeOffset, MeasuresInMillimetres)
{
    CutRig rig;
    rig.doc->SetScaleX(2.0);
    rig.doc->SetScaleY(4.0);
    CutPointList l = Points({{0, 0}, {20, 0}, {20, 40}});
    rig.cut->ApplyKnifeOffset(l, false, 0.25, 30.0);
    EXPECT_EQ(Text(l), "(0,0) (0.5,0) (20.5,0) (20,1) (20,41)");
}

TEST(PathOverlap, Lengths)
{
    CutRig rig;
    const struct {
        const char* name;
        double length;
        const char* appended;
    } cases[] = {
        {"5 mm", 5, "(5,0)"},
        {"15 mm", 15, "(10,0) (10,5)"},
        {"no overlap: one copy of the start", 0, "(0,0)"},
        {"longer than the path: round again", 47, "(10,0) (10,10) (0,10) (0,0) (7,0)"},
        {"negative counts as none", -3, "(0,0)"},
        {"not a number: nothing", std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutPointList l = kSquare;
        rig.cut->AddPathOverlap(l, c.length);
        EXPECT_EQ(Text(CutPointList(l.begin() + 5, l.end())), c.appended);
    }
}

// A path that shrank to one point has no length to walk along: the overlap must still end.
TEST(PathOverlap, EndsOnPathsWithoutLength)
{
    CutRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CutPointList lists[] = {
        Points({{3, 3}, {3, 3}, {3, 3}}),
        Points({{3, 3}}),
        Points({{0, 0}, {nan, 0}, {10, 10}}),
    };
    for (const CutPointList& in : lists) {
        CutPointList l = in;
        auto t0 = std::chrono::steady_clock::now();
        rig.cut->AddPathOverlap(l, 5.0);
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
        EXPECT_EQ(l.size(), in.size());
    }
    CutPointList empty;
    rig.cut->AddPathOverlap(empty, 5.0);
    EXPECT_TRUE(empty.empty());
}

// The whole frame ends with its overlap, which without an overlap length is a copy of the start:
// a cut that goes nowhere, so nothing is sent for it.
TEST(CutFrame, WholeFrameByteForByte)
{
    CutRig rig;
    float r[4] = {10, 20, 110, 70};
    EXPECT_EQ(rig.Bytes([&](cCut& c) { c.CutFrame(r, -1); }),
              "IN;PU400,800;PD400,2800;PD4400,2800;PD4400,800;PD400,800;PU;SP0;");
    rig.cut->PathOverlap = 5;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "M10,20 C10,70 C110,70 C110,20 C10,20 C10,25");
    // A cutter that takes relative steps gets no zero step either.
    rig.cut->PathOverlap = 0;
    rig.cut->GetDevice()->LoadDriverDefinition("Generic", "HP-GL cutter, relative coordinates");
    EXPECT_EQ(rig.Bytes([&](cCut& c) { c.CutFrame(r, -1); }), "IN;PR;PU400,800;PD0,2000;PD4000,0;PD0,-2000;PD-4000,0;PU;SP0;");
}

TEST(CutFrame, StepModesAndRotation)
{
    CutRig rig;
    float r[4] = {0, 0, 100, 50};
    const struct {
        bool rotate;
        int mode;
        const char* expected;
    } cases[] = {
        {false, -1, "M0,0 C0,50 C100,50 C100,0 C0,0"},
        {false, 13, "M0,0 C0,50 M100,50 C100,0 C0,0"},   // first step: no top edge
        {false, 5, "M0,0 C0,50 M100,50 C100,0 M0,0"},     // middle steps: left and right
        {false, 7, "M0,0 C0,50 C100,50 C100,0 M0,0"},     // last step: no bottom edge
        {true, -1, "M0,0 C100,0 C100,50 C0,50 C0,0"},
        {true, 13, "M0,0 C100,0 M100,50 C0,50 C0,0"},     // first step: no right edge
        {true, 5, "M0,0 C100,0 M100,50 C0,50 M0,0"},      // middle steps: bottom and top
        {true, 7, "M0,0 C100,0 C100,50 C0,50 M0,0"},      // last step: no left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.rotate ? " rotated" : ""));
        rig.cut->Rotate90 = c.rotate;
        EXPECT_EQ(rig.Run([&](cCut& cut) { cut.CutFrame(r, c.mode); }), c.expected);
    }
}

TEST(CutFrame, KnifeOffsetOverlapPreviewAndCount)
{
    CutRig rig;
    float r[4] = {0, 0, 100, 50};
    rig.cut->KnifeCompValue = 0.25;
    rig.cut->PathOverlap = 2;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }),
              "M0,0.25 C0,50.25 C0.25,50 C100.25,50 C100,49.75 C100,-0.25 C99.75,0 C-0.25,0 C0,0.25 C0,2.25");
    // An open polyline of a stepped frame gets the corners but no overlap.
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, 5); }),
              "M0,0 C0,0.25 C0,50.25 M100,50 C100,49.75 C100,-0.25 M0,0");
    // The preview shows the frame as drawn.
    EXPECT_EQ(rig.Preview([&](cCut& c) { c.CutFrame(r, -1); }), "M0,0 C0,50 C100,50 C100,0 C0,0");
    rig.cut->previewMode = false;
    rig.cut->countMode = true;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "");
    rig.cut->countMode = false;
    rig.cut->counting = true;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "");
}
