// Curve flattening: the subdivision's stopping rules, its tolerance on real curves of several
// sizes, guards against points that are not numbers, and the parameter step of pounce objects.
#include "CutGeometrySupport.h"
#include "cutting/cBezierFlattener.h"
#include "geometry/Geometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace {

struct Cubic {
    double x[4], y[4];
    double X(double t) const
    {
        double u = 1 - t;
        return u * u * u * x[0] + 3 * u * u * t * x[1] + 3 * u * t * t * x[2] + t * t * t * x[3];
    }
    double Y(double t) const
    {
        double u = 1 - t;
        return u * u * u * y[0] + 3 * u * u * t * y[1] + 3 * u * t * t * y[2] + t * t * t * y[3];
    }
};

CutPointList Flatten(const Cubic& c)
{
    CutPointList out;
    cBezierFlattener f(&out);
    f.Bezier(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
    return out;
}

double DistanceToSegment(double px, double py, const CutPoint& a, const CutPoint& b)
{
    double dx = b.x - a.x, dy = b.y - a.y, k = dx * dx + dy * dy;
    double t = k > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / k, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Largest distance from the true curve (densely sampled) to the polyline.
double MaxDeviation(const Cubic& c, const CutPointList& line)
{
    double worst = 0;
    for (int i = 0; i <= 2000; ++i) {
        double t = i / 2000.0, px = c.X(t), py = c.Y(t), best = 1e300;
        for (std::size_t k = 1; k < line.size(); ++k)
            best = std::min(best, DistanceToSegment(px, py, line[k - 1], line[k]));
        worst = std::max(worst, best);
    }
    return worst;
}

// One quarter of a circle of radius r around the origin, as the usual cubic.
Cubic Quarter(double r)
{
    const double k = 0.5522847498 * r;
    return {{r, r, k, 0}, {0, k, r, r}};
}

} // namespace

TEST(BezierFlattener, StoppingRules)
{
    const struct {
        const char* name;
        Cubic c;
        std::vector<std::pair<double, double>> expected;
    } cases[] = {
        {"control points on the chord: the chord alone", {{0, 3, 7, 10}, {0, 0, 0, 0}}, {{0, 0}, {10, 0}}},
        {"all four points equal: first, P3, last", {{5, 5, 5, 5}, {2, 2, 2, 2}}, {{5, 2}, {5, 2}, {5, 2}}},
        {"controls within 0.025 of the chord: first, P23, last",
         {{0, 3, 7, 10}, {0, 0.02, 0.02, 0}},
         {{0, 0}, {5, 0.02}, {10, 0}}},
        {"controls beyond the ends on the chord's line: split",
         {{0, -4, 14, 10}, {0, 0, 0, 0}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutPointList got = Flatten(c.c);
        if (c.expected.empty()) {
            EXPECT_GT(got.size(), 3u);
            continue;
        }
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].x, c.expected[i].first) << i;
            EXPECT_DOUBLE_EQ(got[i].y, c.expected[i].second) << i;
            EXPECT_EQ(got[i].tag, kCutPointLine);
        }
    }
}

// The tolerance is 0.05 document units whatever the size: a bigger circle gets more points, about
// with the square root of its radius, and every one stays within the tolerance of the curve.
TEST(BezierFlattener, CirclesOfSeveralSizesStayWithinTheTolerance)
{
    std::vector<std::size_t> counts;
    for (double r : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        SCOPED_TRACE(r);
        Cubic c = Quarter(r);
        CutPointList line = Flatten(c);
        EXPECT_LE(MaxDeviation(c, line), 0.05);
        EXPECT_EQ(line.front().x, r);
        EXPECT_EQ(line.back().y, r);
        counts.push_back(line.size());
    }
    for (std::size_t i = 1; i < counts.size(); ++i) {
        double growth = double(counts[i] - 2) / double(counts[i - 1] - 2);
        EXPECT_GT(growth, 2.0) << i;
        EXPECT_LT(growth, 5.0) << i;
    }
    // The same 10 mm circle in points and in plot units: the finer unit gets more points.
    EXPECT_LT(Flatten(Quarter(10 * 72 / 25.4)).size(), Flatten(Quarter(10 * 40.0)).size());
}

// The polyline runs through the middle points of flat pieces, not through the pieces' ends, so on
// curves with loops and cusps it may leave the curve by a little more than the flatness.
TEST(BezierFlattener, RandomCubicsStayCloseToTheCurve)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coord(-200, 200);
    double worst = 0;
    for (int i = 0; i < 300; ++i) {
        Cubic c;
        for (int k = 0; k < 4; ++k) {
            c.x[k] = coord(rng);
            c.y[k] = coord(rng);
        }
        CutPointList line = Flatten(c);
        ASSERT_EQ(line.front().x, c.x[0]);
        ASSERT_EQ(line.back().y, c.y[3]);
        worst = std::max(worst, MaxDeviation(c, line));
    }
    EXPECT_LE(worst, 0.15);
}

// A curve that runs out and turns back (a cusp) inside one segment: its flat pieces near the tip
// have their control points beyond their ends, and are split further instead of being replaced by
// their middle point, which would cut the tip short by several units.
TEST(BezierFlattener, CuspTipsAreNotCutShort)
{
    const Cubic cusps[] = {
        {{107.70989307494176, 11.570154299856409, 33.303588602929644, 96.40791828535869},
         {36.909316168402924, 23.009636144708011, 26.007332282499867, 35.747812316248563}},
        {{180.62564410498783, 149.97290831092954, 61.050583830191755, 124.1553924385157},
         {129.57915209285079, 94.417966151058025, 3.6094044650329069, 68.298035943443153}},
    };
    for (const Cubic& c : cusps)
        EXPECT_LE(MaxDeviation(c, Flatten(c)), 0.15);
}

// Every test of the subdivision is false on a value that is not a number: without the guard such
// a curve would be split 2^33 times.
TEST(BezierFlattener, PointsThatAreNotNumbersEndAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        for (int slot = 0; slot < 8; ++slot) {
            double v[8] = {0, 0, 3, 5, 7, 5, 10, 0};
            v[slot] = bad;
            CutPointList out;
            cBezierFlattener f(&out);
            auto t0 = std::chrono::steady_clock::now();
            f.Bezier(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            ASSERT_EQ(out.size(), 2u) << slot;
            ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
            EXPECT_EQ(f.count, 0);
        }
    }
}

TEST(BezierFlattener, PounceObjectsStepTheParameter)
{
    cuttest::CutRig rig;
    PathNode n{};
    // x(t) = 10 t^3, y(t) = 4 t: coefficients constant term first.
    const float xc[4] = {0, 0, 0, 10}, yc[4] = {0, 4, 0, 0};
    std::copy(xc, xc + 4, n.xCoeffs);
    std::copy(yc, yc + 4, n.yCoeffs);
    PathObject o{};
    o.flags = OBJ_OWN_VALUES;
    rig.cut->currentObject = &o;
    CutPointList out;
    float t = 0;
    for (int step = 0; step < 40 && t < 0.9999f; ++step) {
        t = std::min(t + 0.025f, 1.0f);
        rig.cut->FlattenCurve(&n, &t, out);
    }
    ASSERT_EQ(out.size(), 20u);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i].y, 4 * 0.05 * double(i + 1), 1e-5) << i;
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(out.back().x, 10.0);
    EXPECT_EQ(out.back().y, 4.0);

    // Other objects are not stepped.
    o.flags = 0;
    out.clear();
    t = 0.5f;
    rig.cut->FlattenCurve(&n, &t, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(t, 0.5f);
}
