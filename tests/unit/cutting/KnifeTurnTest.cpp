// The knife offset's corner rule told from dot products: every turn it decides is the one the
// rule's angles give, right up to the thresholds and across the 180-degree direction.
#include "cutting/KnifeTurn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// The rule on the directions' angles: a corner turns by more than `limit` degrees or runs
// straight on (a difference of at most a degree); straight on is a reduced turn of at most a
// degree; the arc round a corner is drawn beyond 100 degrees.
struct AngleRule {
    bool inRange, straightOn;
    double turn;
};

AngleRule ByAngles(double px, double py, double qx, double qy, double limit)
{
    const double d = std::atan2(qy, qx) * 180.0 / 3.1415926535 - std::atan2(py, px) * 180.0 / 3.1415926535;
    const double m = std::fabs(d);
    AngleRule r;
    r.inRange = !std::isnan(m) && (m <= 1.0 || (m > limit && m < 360.0 - limit));
    r.turn = std::fabs(std::remainder(d, 360.0));
    r.straightOn = r.turn <= 1.0;
    return r;
}

// What a decided turn promises about the rule.
::testing::AssertionResult Agrees(KnifeTurn kind, double px, double py, double qx, double qy, double limit)
{
    const AngleRule r = ByAngles(px, py, qx, qy, limit);
    bool ok = true;
    switch (kind) {
    case KnifeTurn::unknown:
        break;
    case KnifeTurn::straight:
        ok = r.inRange && r.straightOn;
        break;
    case KnifeTurn::bend:
        ok = !r.inRange;
        break;
    case KnifeTurn::corner:
        ok = r.inRange && !r.straightOn && !(r.turn > 100.0);
        break;
    case KnifeTurn::sharp:
        ok = r.inRange && !r.straightOn;
        break;
    }
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kind " << int(kind) << " for p (" << px << ", " << py << ") q (" << qx
                                         << ", " << qy << "): in range " << r.inRange << ", turn " << r.turn;
}

struct TurnCase {
    const char* name;
    double px, py, qx, qy;
    KnifeTurn kind;
};

class KnifeTurnTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(KnifeTurnTable, Kind)
{
    const TurnCase& c = GetParam();
    const cKnifeTurns turns(30.0);
    const KnifeTurn kind = turns.Of(c.px, c.py, c.qx, c.qy);
    EXPECT_EQ(int(kind), int(c.kind));
    EXPECT_TRUE(Agrees(kind, c.px, c.py, c.qx, c.qy, 30.0));
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kDeg = 3.14159265358979323846 / 180.0;

INSTANTIATE_TEST_SUITE_P(
    Turns, KnifeTurnTable,
    ::testing::Values(
        TurnCase{"straight", 1, 0, 2, 0, KnifeTurn::straight},
        TurnCase{"half_a_degree", 1, 0, std::cos(0.5 * kDeg), std::sin(0.5 * kDeg), KnifeTurn::straight},
        TurnCase{"straight_across_zero_degrees", 1, 1e-3, 1, -1e-3, KnifeTurn::straight},
        // Directions either side of 180 degrees differ by nearly 360: no corner.
        TurnCase{"straight_across_180_degrees", -1, 1e-3, -1, -1e-3, KnifeTurn::bend},
        TurnCase{"straight_on_either_zero_at_180", -1, 0.0, -1, -0.0, KnifeTurn::bend},
        TurnCase{"straight_on_the_same_zero_at_180", -1, -0.0, -3, -0.0, KnifeTurn::straight},
        TurnCase{"slight_bend", 1, 0, std::cos(20 * kDeg), std::sin(20 * kDeg), KnifeTurn::bend},
        TurnCase{"corner", 1, 0, 0, 1, KnifeTurn::corner},
        TurnCase{"forty_five_degrees_across_180", -1, 0.2, -1, -0.8, KnifeTurn::corner},
        TurnCase{"sharp", 1, 0, -1, 0.5, KnifeTurn::sharp},
        TurnCase{"turning_back", 1, 0, -1, 0.0, KnifeTurn::sharp},
        TurnCase{"at_the_threshold", 1, 0, std::cos(30 * kDeg), std::sin(30 * kDeg), KnifeTurn::unknown},
        TurnCase{"no_way_in", 0, 0, 1, 0, KnifeTurn::unknown},
        TurnCase{"no_way_out", 1, 0, 0, 0, KnifeTurn::unknown},
        TurnCase{"not_a_number", kNan, 0, 1, 0, KnifeTurn::unknown},
        TurnCase{"beyond_any_drawing", 1e200, 0, 1e200, 1, KnifeTurn::unknown}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

// Turns a hair either side of every threshold, from directions all round (the 180-degree
// direction with both zeros), at lengths from a thousandth to ten thousand.
TEST(KnifeTurn, AgreesWithTheAnglesAtEveryThreshold)
{
    const double bases[] = {0, 1e-9, 30, 45, 90, 135, 179.5, 179.9999999, 180, -179.9999999, -90, -45, -1e-9};
    const double turns[] = {0, 1e-9, 0.5, 1, 30, 100, 179.9999, 180};
    const double nudges[] = {-1e-5, -1e-8, -1e-10, 0, 1e-10, 1e-8, 1e-5};
    const double lengths[] = {1e-3, 1, 1e4};
    int decided = 0, all = 0;
    for (double limit : {30.0, 45.0})
        for (double base : bases)
            for (double turn : turns)
                for (double nudge : nudges)
                    for (int sense : {-1, 1})
                        for (double lp : lengths)
                            for (double lq : lengths) {
                                const double a = base * kDeg, b = (base + sense * (turn + nudge)) * kDeg;
                                double px = lp * std::cos(a), py = lp * std::sin(a);
                                double qx = lq * std::cos(b), qy = lq * std::sin(b);
                                if (base == 180) {
                                    px = -lp;
                                    py = sense > 0 ? 0.0 : -0.0;
                                }
                                const cKnifeTurns rule(limit);
                                const KnifeTurn kind = rule.Of(px, py, qx, qy);
                                ASSERT_TRUE(Agrees(kind, px, py, qx, qy, limit));
                                decided += kind != KnifeTurn::unknown;
                                ++all;
                            }
    // Only the turns within a hair of a threshold are left to the angles.
    EXPECT_GT(decided, all / 2);
}

TEST(KnifeTurn, AgreesWithTheAnglesOnRandomTurns)
{
    std::mt19937_64 rng(33);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    const cKnifeTurns rule(30.0);
    int unknown = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        // Points on a coarse grid, as drawings place them, so that many turns are exact.
        double c[6];
        for (double& v : c)
            v = i % 2 ? std::round(coordinate(rng)) : coordinate(rng);
        const double px = c[0] - c[2], py = c[1] - c[3], qx = c[2] - c[4], qy = c[3] - c[5];
        const KnifeTurn kind = rule.Of(px, py, qx, qy);
        ASSERT_TRUE(Agrees(kind, px, py, qx, qy, 30.0));
        unknown += kind == KnifeTurn::unknown;
    }
    EXPECT_LT(unknown, n / 100);
}

TEST(KnifeTurn, LimitsOutsideTheUsualRangeLeaveEveryTurnToTheAngles)
{
    for (double limit : {0.5, 1.0, 90.0, 170.0})
        EXPECT_EQ(int(cKnifeTurns(limit).Of(1, 0, 0, 1)), int(KnifeTurn::unknown)) << limit;
}

} // namespace
