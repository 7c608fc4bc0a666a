/*
 * Checks the rules behind the setup dialogs as plain functions, without opening a window: rounding
 * for display, tiling limits, the coupling of size and scale, job numbers, import bits and network
 * addresses. TilingValues and MetricModel are the two types that carry state between calls. In
 * several tests each step builds on the values left by the step before, so their order matters.
 * Bad numbers such as zero, NaN or infinity are fed in on purpose and must come out as usable
 * values or as an error code.
 */
#include "settings/SetupDialogRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <cmath>
#include <limits>

using namespace setup;

namespace {

TEST(SetupRules, DisplayDecimalsAndRounding)
{
    EXPECT_EQ(DisplayDecimals(0), 2);
    EXPECT_EQ(DisplayDecimals(1), 3);
    EXPECT_EQ(DisplayDecimals(2), 4);
    // An unknown unit falls back to two decimals, the same as unit 0.
    EXPECT_EQ(DisplayDecimals(7), 2);
    EXPECT_DOUBLE_EQ(RoundToDisplay(12.345, 0), 12.35);
    EXPECT_DOUBLE_EQ(RoundToDisplay(-12.345, 0), -12.35);
    // Unit 2 rounds in inches and converts back: 25.4 mm is exactly 1.0000 in, so the value
    // survives. The inch test further down shows a size that does change.
    EXPECT_NEAR(RoundToDisplay(25.4, 2), 25.4, 1e-12);
    // Values that are not finite become 0, so they never reach a text field.
    EXPECT_EQ(RoundToDisplay(std::numeric_limits<double>::infinity(), 0), 0.0);
    EXPECT_EQ(RoundToDisplay(std::nan(""), 2), 0.0);
}

TEST(SetupRules, TilingDistancesAndChecks)
{
    struct Case {
        double weed, temp, mount;
        double weedOut, tempOut, mountOut;
    };
    // Negative distances become 0, and the temporary weed frame may not exceed the weed frame. So
    // 2, 3, -4 turns into 2, 2, 0, and a weed frame of -1 takes the temporary one of 3 down to 0
    // with it.
    for (const Case& c : {Case{5, 3, 10, 5, 3, 10}, Case{2, 3, -4, 2, 2, 0}, Case{-1, 3, 0, 0, 0, 0}, Case{8, 3, 1, 8, 3, 1}}) {
        TilingValues v;
        v.weedFrame = c.weed, v.tempWeedFrame = c.temp, v.mountingFrame = c.mount;
        NormaliseTiling(v);
        EXPECT_EQ(v.weedFrame, c.weedOut);
        EXPECT_EQ(v.tempWeedFrame, c.tempOut);
        EXPECT_EQ(v.mountingFrame, c.mountOut);
    }
    TilingValues v;
    v.segmSize[0] = 500, v.segmSize[1] = 600;
    EXPECT_EQ(CheckTiling(v), 0);
    // The overlap has to be smaller than the tile; equal to it is already refused.
    v.overlap[0] = 500;
    EXPECT_EQ(CheckTiling(v), 3);
    v.overlap[0] = 5;
    v.overlap[1] = -1;
    EXPECT_EQ(CheckTiling(v), 4);
    // The bad overlap from above is still in place, yet the answer is 2: tile sizes are checked
    // before overlaps, and the first failure is the one returned.
    v.segmSize[1] = 0;
    EXPECT_EQ(CheckTiling(v), 2);
    // NaN is refused as a size, and code 1 wins over the two faults still left in v.
    v.segmSize[0] = std::nanf("");
    EXPECT_EQ(CheckTiling(v), 1);
}

// OK in the tile dialog: the tiles held since it opened stay only while they still match what the
// tiles are made of; the artwork beyond one tile, or any change of that, makes them anew.
TEST(SetupRules, TheTileDialogKeepsItsTilesOnlyWhileTheyMatch)
{
    TilingValues opened;
    opened.segmSize[0] = 500, opened.segmSize[1] = 500;
    opened.overlap[0] = opened.overlap[1] = 2;
    opened.mountingFrame = 10;
    struct Case {
        const char* what;
        std::function<void(TilingValues&)> change;
        bool rebuild;
    };
    const Case cases[] = {
        {"nothing changed, the artwork fits", [](TilingValues&) {}, false},
        {"the weed frame and the sign modules do not make tiles",
         [](TilingValues& v) { v.weedFrame = 7, v.useSignModules = true; }, false},
        {"a mounting frame size while none is used", [](TilingValues& v) { v.mountingFrame = 20; }, false},
        {"a larger tile the artwork fits", [](TilingValues& v) { v.segmSize[0] = 800; }, true},
        {"a smaller tile the artwork still fits", [](TilingValues& v) { v.segmSize[1] = 400; }, true},
        {"the overlap", [](TilingValues& v) { v.overlap[1] = 3; }, true},
        {"the mounting frame switched on", [](TilingValues& v) { v.useMountingFrame = true; }, true},
        {"a tile the artwork does not fit", [](TilingValues& v) { v.segmSize[0] = 250; }, true},
    };
    // The artwork is 300 by 200. Each case starts from a copy of the opened values, so one change
    // cannot leak into the next. A tile height of 400 still fits the artwork but rebuilds because
    // the size differs, and a width of 250 is also too narrow for it.
    for (const Case& c : cases) {
        TilingValues taken = opened;
        c.change(taken);
        EXPECT_EQ(TilesNeedRebuild(300, 200, opened, taken), c.rebuild) << c.what;
    }
    // Tiles that were already too small for the artwork are made anew whatever changed.
    TilingValues small = opened;
    small.segmSize[0] = 100;
    // The same values are passed as opened and taken, so the artwork being wider than the tile
    // (300 against 100) is the only reason to rebuild.
    EXPECT_TRUE(TilesNeedRebuild(300, 200, small, small));
}

// The tile dialog names its columns by where they lie on the media: X is the length along the feed
// with Rotate90 set and the width across the roll without it.
TEST(SetupRules, TileColumnsAreNamedByTheMediaAxes)
{
    // The same two text numbers come back in both cases, with their order swapped.
    EXPECT_EQ(TileColumnTexts(true), (std::pair<long, long>{85, 86}));
    EXPECT_EQ(TileColumnTexts(false), (std::pair<long, long>{86, 85}));
}

TEST(SetupRules, SizeAndScaleCoupling)
{
    // A selection of 80 x 40 mm; artwork 150 mm wide, natural width 100 mm.
    MetricModel m(80, 40, 100, 150, true, 0);
    EXPECT_DOUBLE_EQ(m.selectionPercent(), 100);
    EXPECT_DOUBLE_EQ(m.naturalPercent(), 150);
    // Typing one field recalculates the others from the opening size: 50 % of 80 x 40 is 40 x 20.
    m.TypeSelectionPercent(50);
    EXPECT_DOUBLE_EQ(m.width(), 40);
    EXPECT_DOUBLE_EQ(m.height(), 20);
    EXPECT_DOUBLE_EQ(m.selectionPercent(), 50);
    // Measured against the opening width and not the current 40: 60 / 80 is 75 %, and 75 % of 40
    // is 30.
    m.TypeWidth(60);
    EXPECT_DOUBLE_EQ(m.height(), 30);
    EXPECT_DOUBLE_EQ(m.selectionPercent(), 75);
    // The artwork already stands at 150 % of its natural width, so asking for 300 % means scaling
    // the selection by 300 / 150 = 200 %, from 80 to 160.
    m.TypeNaturalPercent(300);
    EXPECT_DOUBLE_EQ(m.selectionPercent(), 200);
    EXPECT_DOUBLE_EQ(m.width(), 160);
    EXPECT_DOUBLE_EQ(m.naturalPercent(), 300);
    m.TypeHeight(10);
    EXPECT_DOUBLE_EQ(m.width(), 20);

    // With the fifth argument false the sides are independent, so the height stays at 40.
    MetricModel free(80, 40, 100, 150, false, 0);
    free.TypeWidth(60);
    EXPECT_DOUBLE_EQ(free.height(), 40);

    // Zero sizes never divide.
    MetricModel zero(0, 0, 0, 0, true, 0);
    zero.TypeWidth(10);
    zero.TypeSelectionPercent(50);
    zero.TypeNaturalPercent(50);
    EXPECT_TRUE(std::isfinite(zero.width()) && std::isfinite(zero.height()));
    EXPECT_TRUE(std::isfinite(zero.selectionPercent()) && std::isfinite(zero.naturalPercent()));
    EXPECT_EQ(MetricModel::FormatPercent(std::nan("")), "0.0");

    EXPECT_DOUBLE_EQ(ScaleFactor(60, 80), 0.75);
    // A new or old size that is not positive gives a factor of 1, which leaves the artwork
    // unscaled.
    EXPECT_DOUBLE_EQ(ScaleFactor(0, 80), 1.0);
    EXPECT_DOUBLE_EQ(ScaleFactor(60, 0), 1.0);
    EXPECT_DOUBLE_EQ(ScaleFactor(-5, 80), 1.0);
}

TEST(SetupRules, SizeAndScaleInInches)
{
    MetricModel m(25.4, 12.7, 25.4, 25.4, true, 2);
    m.TypeWidth(50.8);
    EXPECT_NEAR(m.height(), 25.4, 1e-9);
    // 10 mm is kept as 0.3937 in, so the stored width is 9.99998 mm and no longer the typed value.
    m.TypeWidth(10.0);   // 0.3937 in, shown to four decimals
    EXPECT_NEAR(m.width(), 0.3937 * 25.4, 1e-9);
}

TEST(SetupRules, SignSizePartnerAndNaturalSize)
{
    const float range[4] = {0, 0, 720, 360};
    float natural[2];
    NaturalSize(range, natural);
    // 720 units at 72 to the inch are 10 inches, or 254 mm.
    EXPECT_FLOAT_EQ(natural[0], 254);
    EXPECT_FLOAT_EQ(natural[1], 127);
    // With true the size is divided by the ratio, with false it is multiplied by it.
    EXPECT_DOUBLE_EQ(PartnerSize(100, 2.0, true), 50);
    EXPECT_DOUBLE_EQ(PartnerSize(40, 2.0, false), 80);
    // A ratio of zero or NaN is replaced: 100 and 1 are what a ratio of 0.1 gives for 10, divided
    // and multiplied.
    EXPECT_DOUBLE_EQ(PartnerSize(10, 0.0, true), 100);
    EXPECT_DOUBLE_EQ(PartnerSize(10, std::nan(""), false), 1);
}

TEST(SetupRules, JobNumbers)
{
    // The number moves on by one only when the text passed with it is empty.
    EXPECT_EQ(JobNumberOnOpen(41, ""), 42);
    EXPECT_EQ(JobNumberOnOpen(41, "Smith"), 41);
    EXPECT_EQ(ParseJobNumber("42"), 42);
    // Leading digits are read and the rest is ignored; text without them gives 0. A number too
    // long for the type must still come out positive instead of wrapping round.
    EXPECT_EQ(ParseJobNumber("17abc"), 17);
    EXPECT_EQ(ParseJobNumber("abc"), 0);
    EXPECT_EQ(ParseJobNumber(""), 0);
    EXPECT_GT(ParseJobNumber("99999999999999999999999"), 0);
}

TEST(SetupRules, ImportBitsKeepTheOthers)
{
    // Setting 0x2 in 0xF0 gives 0xF2, and clearing 0x4 in 0xFF gives 0xFB, with the other bits
    // untouched.
    EXPECT_EQ(WithImportBit(0xF0, IMPORT_MIRROR, true), 0xF2u);
    EXPECT_EQ(WithImportBit(0xFF, IMPORT_WIREFRAME, false), 0xFBu);
}

TEST(SetupRules, TcpAddressAndPort)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Text made of digits and dots must be a full IPv4 address, so "1.2.3" is not let through as a
    // host name, and a leading zero as in "01" is refused. IPv6 allows eight groups and one "::".
    // Names may not have empty parts or a hyphen at either end. Spaces are not trimmed, so the
    // caller has to do that first.
    const Case hosts[] = {
        {"192.168.1.20", true}, {"10.0.0.1", true}, {"255.255.255.255", true}, {"256.1.1.1", false},
        {"1.2.3", false}, {"1.2.3.4.5", false}, {"01.2.3.4", false}, {"1..2.3", false},
        {"::1", true}, {"fe80::1", true}, {"2001:db8:0:0:0:0:0:1", true}, {"::ffff:192.0.2.1", true},
        {"1:2:3:4:5:6:7:8:9", false}, {"1::2::3", false}, {"12345::", false}, {":1", false},
        {"cutter.local", true}, {"my-cutter", true}, {"-bad", false}, {"bad-", false}, {"a..b", false},
        {"", false}, {" 192.168.1.20", false}, {"192.168.1.20 ", false}, {"host name", false},
        {"cutter;rm", false}, {"1.2.3.4.", false},
    };
    for (const Case& c : hosts)
        EXPECT_EQ(IsValidHost(c.text), c.ok) << c.text;
    // Digits only, from 1 to 65535. A sign, a space or a letter makes the text invalid instead of
    // being skipped.
    const Case ports[] = {{"9100", true}, {"1", true}, {"65535", true}, {"0", false}, {"65536", false},
                          {"", false}, {"91a0", false}, {"-1", false}, {" 9100", false}, {"123456", false}};
    for (const Case& c : ports)
        EXPECT_EQ(IsValidPort(c.text), c.ok) << c.text;
}

} // namespace
