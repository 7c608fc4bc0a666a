// The inline vector length gives std::hypot's value to the last bit, at every scale and at the
// edges (zeros, signed zeros, infinities, not-a-number, lengths near overflow and underflow).
#include "geometry/Hypot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void ExpectSameAsLibrary(double x, double y)
{
    const double want = std::hypot(x, y), got = Hypot(x, y);
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << x << ", " << y;
    else
        EXPECT_EQ(Bits(got), Bits(want)) << std::hexfloat << x << ", " << y << ": " << got << " != " << want;
}

TEST(Hypot, EdgesAsTheLibraryHasThem)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min(), big = std::numeric_limits<double>::max();
    const double values[] = {0.0,  -0.0, 1.0,   -1.0, 3.0,   4.0,   1e-300, 1e-151, 1e-149, 1e149, 1e151,
                             1e300, big, -big,  tiny, -tiny, inf,   -inf,   nan,    0.1,    0.3,   2.5e-3};
    for (double x : values)
        for (double y : values)
            ExpectSameAsLibrary(x, y);
}

TEST(Hypot, RandomVectorsAtEveryScale)
{
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-160, 160);
    for (int i = 0; i < 300000; ++i) {
        const double x = std::ldexp(unit(rng), exponent(rng));
        // Sides of any ratio, and sides nearly equal or one much shorter (the two corrections).
        double y = std::ldexp(unit(rng), exponent(rng));
        if (i % 3 == 1)
            y = x * (1 + 1e-3 * unit(rng));
        else if (i % 3 == 2)
            y = x * 1e-4 * unit(rng);
        ExpectSameAsLibrary(x, y);
        ExpectSameAsLibrary(y, x);
    }
}

TEST(Hypot, CutterStepLegs)
{
    // Legs of whole device steps, as cut lengths are summed.
    for (double perMm : {40.0, 39.37007874015748, 100.0, 1016.0 / 25.4})
        for (int sx = -300; sx <= 300; sx += 7)
            for (int sy = -300; sy <= 300; sy += 3)
                ExpectSameAsLibrary(sx / perMm, sy / perMm);
}

} // namespace
