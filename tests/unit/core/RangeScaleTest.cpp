/*
 * Checks the arithmetic that turns artwork in points into millimetres, tiles and screen pixels.
 * The first half calls RoundDecimals, the unit conversion and CalcSegmentSize on bare cDocument
 * objects, mostly from tables of numbers. The second half builds a Drawing, which puts one shape
 * into a document with a fake window, and then runs ComputeRange before ComputeScale, because the
 * scale and zoom are worked out from the range. Size, view and tiles share the document's public
 * fields, so tests plant values there and look at which ones a call replaced. Where a cSegments is
 * used, the test owns it and deletes it before the document goes.
 */
#include "ShapeBuilder.h"
#include "cFakeFrame.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace shapes;

namespace {

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

class RoundDecimalsTable : public ::testing::TestWithParam<RoundCase> {};

// Half a step is added away from zero and the rest cut off: 2.25 to one decimal is 225 + 5 = 230,
// then 23, then 2.3, and -2.25 mirrors it. The row -0.004 may come back as negative zero, which
// EXPECT_DOUBLE_EQ takes as equal to 0.0.
TEST_P(RoundDecimalsTable, HalfAwayFromZero)
{
    EXPECT_DOUBLE_EQ(RoundDecimals(GetParam().value, GetParam().decimals), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundDecimalsTable,
                         ::testing::Values(RoundCase{2.25, 1, 2.3}, RoundCase{-2.25, 1, -2.3}, RoundCase{0.04, 1, 0.0},
                                           RoundCase{2.5, 0, 3.0}, RoundCase{-2.5, 0, -3.0}, RoundCase{0.4, 0, 0.0},
                                           RoundCase{123.456, 2, 123.46}, RoundCase{-0.004, 2, 0.0},
                                           RoundCase{1000000.05, 1, 1000000.1}, RoundCase{31.35780, 4, 31.3578},
                                           RoundCase{12.3456, 3, 12.346}));

// Device steps and stored sizes depend on every bit of the rounding: it is the same as scaling
// by pow(10, n) for values of every size, sign and number of decimals.
TEST(RoundDecimals, BitForBitThePowerOfTenFormula)
{
    // Works with one decimal more than asked, so that adding 5 there and dividing by 10 adds half
    // a unit of the last wanted decimal before trunc drops the rest.
    auto reference = [](double v, int d) {
        double t = (v * std::pow(10.0, d + 1) + (v < 0 ? -5.0 : 5.0)) / 10.0;
        return std::trunc(t) / std::pow(10.0, d);
    };
    // A fixed seed with wrapping unsigned arithmetic gives the same 20000 values on each run, so a
    // failure can be repeated.
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits and the subtraction centres them on zero, so the integer fits a
        // double exactly. Dividing by a power of two from 2^0 to 2^59 changes only the exponent,
        // which spreads the sizes without rounding the input.
        double v = double(int64_t(seed >> 11) - (int64_t(1) << 52)) / double(uint64_t(1) << (seed % 60));
        // Negative counts round to tens and thousands. 10^22 is the largest power of ten a double
        // holds exactly, so 21, 22 and 25 cover both sides of that limit, the formula itself using
        // d + 1 as well as d.
        for (int d : {-3, -1, 0, 1, 2, 3, 4, 6, 9, 15, 21, 22, 25}) {
            double a = RoundDecimals(v, d), b = reference(v, d);
            // Compares with == instead of a tolerance, since the last bit matters here. NaN never
            // equals itself, hence the separate test for a pair of them.
            ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << v << " to " << d << " decimals";
        }
    }
}

struct UnitCase {
    int unit;
    const char* name;
    // Millimetres in one unit: ToUnit divides by it and FromUnit multiplies.
    double factor;
};

class UnitTable : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitTable, ConversionAndName)
{
    cDocument doc;
    doc.SetUnit(GetParam().unit);
    // The number is kept as given even when it is no known unit: 7 and -1 read back unchanged,
    // while the name and the factor fall back to millimetres.
    EXPECT_EQ(doc.GetUnit(), GetParam().unit);
    EXPECT_EQ(doc.GetUnitName(), wxString(GetParam().name));
    EXPECT_DOUBLE_EQ(doc.ToUnit(25.4), 25.4 / GetParam().factor);
    EXPECT_DOUBLE_EQ(doc.FromUnit(doc.ToUnit(123.45)), 123.45);
    EXPECT_DOUBLE_EQ(doc.FromUnit(2.0), 2.0 * GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitTable,
                         ::testing::Values(UnitCase{0, "mm", 1.0}, UnitCase{1, "cm", 10.0}, UnitCase{2, "inch", 25.4},
                                           UnitCase{7, "mm", 1.0}, UnitCase{-1, "mm", 1.0}));

TEST(Units, InchAndCentimetreDecimals)
{
    cDocument doc;
    doc.SetUnit(2);
    EXPECT_DOUBLE_EQ(RoundDecimals(doc.ToUnit(25.4), 4), 1.0);
    // 1.23456 inch is 31.357824 mm, which four decimals cut to 31.3578.
    EXPECT_DOUBLE_EQ(RoundDecimals(doc.FromUnit(1.23456), 4), 31.3578);
    doc.SetUnit(1);
    // 123.45 mm is 12.345 cm, a half in the last place, so it goes up to 12.35.
    EXPECT_DOUBLE_EQ(RoundDecimals(doc.ToUnit(123.45), 2), 12.35);
}

struct PercentCase {
    float width, height;       // file range in points
    // In percent: 720 points at 250 are 254 mm times 2.5, so 635 mm.
    float factor;              // ScaleFactorX
    float mmW, mmH;
};

class ScalePercentTable : public ::testing::TestWithParam<PercentCase> {};

// 72 points are 25.4 mm.
TEST_P(ScalePercentTable, PointsToMillimetres)
{
    const PercentCase& c = GetParam();
    cDocument doc;
    // The range starts away from zero so that a size taken from the far edge instead of the extent
    // shows up: a width of 72 ends at 82, which would give 28.9 mm instead of 25.4.
    const float fr[4] = {10, 20, 10 + c.width, 20 + c.height};
    std::copy(fr, fr + 4, doc.fileRange);
    // Only the X factor is set, yet the expected height follows it too, and the two percentages
    // read back below must be identical.
    doc.scaleFactorX = c.factor;
    doc.SetScalePercent();
    EXPECT_NEAR(doc.size[0], c.mmW, 1e-4);
    EXPECT_NEAR(doc.size[1], c.mmH, 1e-4);
    // The rows with a width or height of 0 have nothing to divide on that axis. The size is 0
    // there, but the scale must still be finite and above 0.
    EXPECT_TRUE(std::isfinite(doc.GetScaleX()) && doc.GetScaleX() > 0);
    EXPECT_TRUE(std::isfinite(doc.GetScaleY()) && doc.GetScaleY() > 0);
    auto p = doc.GetScalePercent();
    EXPECT_NEAR(p[0], c.factor, 1e-3);
    EXPECT_EQ(p[0], p[1]);
}

INSTANTIATE_TEST_SUITE_P(Percent, ScalePercentTable,
                         ::testing::Values(PercentCase{72, 144, 100, 25.4f, 50.8f}, PercentCase{72, 72, 50, 12.7f, 12.7f},
                                           PercentCase{720, 36, 250, 635, 31.75f},
                                           PercentCase{72, 0, 100, 25.4f, 0}, PercentCase{0, 72, 100, 0, 25.4f}));

struct SegmentCase {
    float roll, offset;
    double frame;   // the weed frame's most on each side
    float expected;
};

class SegmentSizeTable : public ::testing::TestWithParam<SegmentCase> {};

// The roll less the media offset and the weed frame on both sides, to one decimal.
TEST_P(SegmentSizeTable, RollLessOffsetAndFrameToOneDecimal)
{
    // The fields are written directly, so no setter has a say in which axis is which. Index 0 gets
    // the row's roll and offset, and index 1 a fixed 1000 that loses only the frame.
    cDocument doc;
    doc.rollSize[0] = GetParam().roll;
    doc.folieOffset[0] = GetParam().offset;
    doc.rollSize[1] = 1000;
    doc.weedFrameDistans = GetParam().frame;
    auto s = doc.CalcSegmentSize();
    EXPECT_FLOAT_EQ(s[0], GetParam().expected);
    EXPECT_FLOAT_EQ(s[1], float(1000 - 2 * GetParam().frame));
}

// The rounding comes after the subtraction: 610.06 less twice 2.5 is 605.06, so 605.1. An offset
// larger than the roll is not clamped, as 0 less 5.06 gives -5.1.
INSTANTIATE_TEST_SUITE_P(Rolls, SegmentSizeTable,
                         ::testing::Values(SegmentCase{610.04f, 0, 0, 610.0f}, SegmentCase{610.06f, 0, 0, 610.1f},
                                           SegmentCase{630, 10.04f, 0, 620.0f}, SegmentCase{0, 5.06f, 0, -5.1f},
                                           SegmentCase{0, 0, 0, 0}, SegmentCase{600, 0, 2, 596},
                                           SegmentCase{584, 0, 2, 580}, SegmentCase{610.06f, 0, 2.5, 605.1f}));

// A media offset shortens the tile along the feed and across the roll on the right axes, with
// "Rotate90" set (the length on X) and clear (the width on X); the weed frame's 2 mm go on both
// sides.
TEST(Segments, TheMediaOffsetShortensTheTileOnItsOwnAxis)
{
    for (bool rotate90 : {true, false}) {
        SCOPED_TRACE(rotate90 ? "Rotate90 1" : "Rotate90 0");
        cDocument doc;
        doc.SetRollSize(20000, 600, rotate90);
        doc.SetMediaOffset(1567, 40, rotate90);
        const auto s = doc.CalcSegmentSize();
        // With these numbers the feed side is 20000 - 1567 - 4 = 18429 and the side across is 600
        // - 40 - 4 = 556. Swapped axes would therefore fail on both lines.
        EXPECT_FLOAT_EQ(s[rotate90 ? 0 : 1], 20000 - 1567 - 4) << "along the feed";
        EXPECT_FLOAT_EQ(s[rotate90 ? 1 : 0], 600 - 40 - 4) << "across the roll";
    }
}

// A roll wider than the cutter cuts (a 24-inch vinyl on a 584 mm cutter): the tiles the program
// lays out stay inside the cutting width across the feed, with the weed frame and past the media
// offset; along the feed the roll alone bounds them. A roll narrower than the cutter, or a cutter
// whose width is not known, leaves the roll as it is.
TEST(Segments, TilesOfARollWiderThanTheCutterStayInsideWhatItCuts)
{
    // The smaller of roll and cutting width is taken first and the offset comes off that: 610 on
    // 584 with 40 across gives 584 - 40 - 4 = 540, not 610 - 40 limited to 584. A cutting width of
    // 0 means unknown, so 610 only loses the frame's 4.
    const struct {
        double roll, cutting, offsetAcross;
        float across;
    } rows[] = {
        {610, 584, 0, 580}, {610, 584, 40, 540}, {4000, 600, 0, 596}, {500, 584, 0, 496}, {610, 0, 0, 606},
    };
    for (bool rotate90 : {true, false}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << (rotate90 ? "Rotate90 1, " : "Rotate90 0, ") << r.roll << " on "
                                            << r.cutting << ", " << r.offsetAcross << " across");
            cDocument doc;
            doc.SetRollSize(20000, r.roll, rotate90);
            doc.SetMediaOffset(0, r.offsetAcross, rotate90);
            doc.SetCuttingWidth(r.cutting, rotate90);
            const auto s = doc.CalcSegmentSize();
            EXPECT_FLOAT_EQ(s[rotate90 ? 1 : 0], r.across) << "across the roll";
            EXPECT_FLOAT_EQ(s[rotate90 ? 0 : 1], 20000 - 4) << "along the feed";
        }
    }
}

TEST(Segments, RefreshTilesTakesTheComputedSize)
{
    cDocument doc;
    doc.segments = new cSegments(&doc);
    doc.rollSize[0] = 610.06f;
    doc.rollSize[1] = 2000;
    doc.segments->RefreshTiles();
    // The weed frame is not set here, so its default of 2 mm a side applies: 610.06 - 4 = 606.06,
    // rounded to 606.1.
    EXPECT_FLOAT_EQ(doc.segmSize[0], 606.1f);
    EXPECT_FLOAT_EQ(doc.segmSize[1], 1996.0f);
    // With the tile size locked, the narrower roll must not reach segmSize. Without the lock it
    // would become 100 - 4 = 96.
    doc.lockedTilesize = 1;
    doc.rollSize[0] = 100;
    doc.segments->RefreshTiles();
    EXPECT_FLOAT_EQ(doc.segmSize[0], 606.1f);
    delete doc.segments;
    doc.segments = nullptr;
}

// A document with one drawing, a fake window and fresh scale, as after an import.
struct Drawing {
    // Declared before doc, so it is destroyed after it and the pointer given to SetMainFrame stays
    // valid for the document's whole life.
    cFakeFrame frame;
    cDocument doc;
    explicit Drawing(float x0, float y0, float x1, float y1)
    {
        doc.SetMainFrame(&frame);
        StartList(doc);
        // A shape without width or height becomes a path of one segment instead of a rectangle. A
        // point, with both equal, takes this way as well.
        if (x0 == x1 || y0 == y1)
            Path(doc, x0, y0, {L(x1, y1)});
        else
            Rect(doc, x0, y0, x1, y1);
        doc.ApplyObjectOps(nullptr, 4 | 8);
        // The file range stays in points and is what SetSize later divides by the size to get the
        // scale, so it needs the extent of the finished shape.
        std::copy(doc.range, doc.range + 4, doc.fileRange);
        // Imported in points: the size starts as the extent in millimetres.
        doc.size[0] = (x1 - x0) * 25.4f / 72;
        doc.size[1] = (y1 - y0) * 25.4f / 72;
    }
};

TEST(Range, ZeroHeightGivesRatioOne)
{
    Drawing d(0, 5, 100, 5);
    d.doc.ComputeRange();
    EXPECT_EQ(d.doc.scaleRatio, 1.0);
    EXPECT_EQ(d.doc.GetAspectRatio(), 0.1);
    Drawing e(0, 0, 100, 50);
    e.doc.ComputeRange();
    EXPECT_DOUBLE_EQ(e.doc.scaleRatio, 2.0);
    EXPECT_DOUBLE_EQ(e.doc.GetAspectRatio(), 2.0);
}

TEST(Range, ExcludedObjectsAreEnabledAfterwards)
{
    Drawing d(0, 0, 10, 10);
    PathObject* o = d.doc.GetObjects();
    o->flags |= OBJ_MARK_OFF;
    d.doc.ComputeRange();
    EXPECT_TRUE(o->flags & OBJ_ENABLED);
    // The argument reads the opposite way from the name: 1 clears OBJ_ENABLED on an object marked
    // with OBJ_MARK_OFF, and 0 sets it again.
    d.doc.SetExcludedObjectsEnabled(1);
    EXPECT_FALSE(o->flags & OBJ_ENABLED);
    d.doc.SetExcludedObjectsEnabled(0);
    EXPECT_TRUE(o->flags & OBJ_ENABLED);
}

TEST(Range, FitAreaCountsEnabledObjectsAndMarksThatAreOn)
{
    cDocument doc;
    doc.regMarks = new cRegMarks(&doc);
    StartList(doc);
    const uint64_t red = MakeColourWord(255, 0, 0, COLOUR_GIVEN), blue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
    Rect(doc, 0, 0, 10, 10, red);
    Rect(doc, 500, 500, 600, 600, blue);
    doc.AppendMarkObject();
    PathObject* on = Rect(doc, -50, 0, -40, 10);
    doc.AppendMarkObject();
    PathObject* off = Rect(doc, 0, 200, 10, 210);
    doc.BuildColourTable(0);
    // Must come before the key is read, because a mark's on or off state is stored per key. With
    // entry 1 off only entry 0 is left, which gives key 1.
    doc.GetColourEntry(1)->flags = 0;          // blue off
    uint64_t key = doc.GetActiveColourKey();
    EXPECT_EQ(key, 1u);
    cRegMarks::SetActiveForKey(off, key, false);
    doc.fitArea = 1;
    doc.MatchColours();
    const float* r = doc.GetRange();
    // The left edge comes from the mark that is on. The blue rectangle would push the right edge
    // to 600, and the mark switched off would push the bottom to 210.
    EXPECT_EQ(r[0], -50);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 10);
    EXPECT_EQ(r[3], 10);
    doc.fitArea = 0;
    doc.ComputeRange();
    // The same pointer is read again without a new GetRange call, so it points at the document's
    // own range. With fitArea off the blue rectangle counts again.
    EXPECT_EQ(r[2], 600);
    (void)on;
}

TEST(Range, EnabledBounds)
{
    cDocument doc;
    doc.regMarks = new cRegMarks(&doc);
    StartList(doc);
    PathObject* a = Rect(doc, 0, 0, 10, 10);
    PathObject* b = Rect(doc, 20, -5, 30, 5);
    Rect(doc, 100, 100, 200, 200);
    // Nothing is enabled yet, so the result is four zeros and not an inverted box. The third
    // rectangle never gets the flag and must stay out of the results below.
    EXPECT_EQ(doc.GetEnabledBounds(), (std::array<float, 4>{0, 0, 0, 0}));
    a->flags |= OBJ_ENABLED;
    b->flags |= OBJ_ENABLED;
    EXPECT_EQ(doc.GetEnabledBounds(), (std::array<float, 4>{0, -5, 30, 10}));
    doc.AppendMarkObject();
    PathObject* m = Rect(doc, -10, 0, -5, 1);
    doc.AppendMarkObject();
    PathObject* m2 = Rect(doc, 0, 50, 1, 60);
    // Switched off for the active colours (no colour table: key 0); the bit decides, not the flag.
    cRegMarks::SetActiveForKey(m2, doc.GetActiveColourKey(), false);
    // With fitArea off the marks do not count, so the left edge stays 0. With it on, the first
    // mark moves it to -10, while the second, switched off, would have moved the bottom to 60.
    EXPECT_EQ(doc.GetEnabledBounds()[0], 0);
    doc.fitArea = 1;
    EXPECT_EQ(doc.GetEnabledBounds(), (std::array<float, 4>{-10, -5, 30, 10}));
    (void)m;
}

TEST(Scale, EmptyDocumentTouchesNothing)
{
    cFakeFrame frame;
    cDocument doc;
    doc.SetMainFrame(&frame);
    EXPECT_EQ(doc.ComputeScale(1), 0);
    StartList(doc);              // only the empty tail object
    // Odd values planted to show that a list holding no artwork leaves zoom and size alone.
    doc.zoom = 3.5;
    doc.size[0] = 7;
    EXPECT_EQ(doc.ComputeScale(1), 0);
    EXPECT_EQ(doc.zoom, 3.5);
    EXPECT_EQ(doc.size[0], 7);
    EXPECT_EQ(doc.GetScaleX(), 0);
}

struct FitCase {
    const char* name;
    float w, h;                  // artwork in points
    int64_t view[4];
    // Length in pixels of the artwork's longer side once it fits the window. A window side of 601
    // offers 600, and artwork of 120 by 100 in 600 by 400 is bound by its height: 400 * 1.2 = 480.
    double baseExtent;
};

class ZoomFitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(ZoomFitTable, BaseExtentAndZoom)
{
    const FitCase& c = GetParam();
    Drawing d(0, 0, c.w, c.h);
    std::copy(c.view, c.view + 4, d.frame.viewRect);
    d.doc.ComputeRange();
    EXPECT_EQ(d.doc.ComputeScale(0), 1);
    EXPECT_NEAR(d.doc.baseExtent, c.baseExtent, 1e-4);
    // Zoom is pixels per millimetre and GetScaleX is points per millimetre, so their quotient is
    // pixels per point. For 100 points shown on 600 pixels that gives 6.
    EXPECT_NEAR(d.doc.zoom, d.doc.baseExtent / std::max(d.doc.size[0], d.doc.size[1]), 1e-9);
    EXPECT_NEAR(d.doc.GetScaleX(), 72 / 25.4, 1e-5);
    EXPECT_NEAR(d.doc.GetPixelsPerUnitX(), d.doc.zoom / d.doc.GetScaleX(), 1e-6);
    for (int i = 0; i < 4; ++i) {
        // Mode 0 also puts the view back to the whole range.
        EXPECT_EQ(d.doc.viewRect[i], d.doc.range[i]);
        EXPECT_EQ(d.doc.viewOrigin[i], d.doc.range[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ZoomFitTable,
    ::testing::Values(FitCase{"square_in_801x601", 100, 100, {0, 0, 801, 601}, 600},
                      FitCase{"wide_2_in_wide_1_5", 200, 100, {0, 0, 601, 401}, 600},
                      FitCase{"wide_3_in_wide_1_5", 300, 100, {0, 0, 601, 401}, 600},
                      FitCase{"wide_1_2_in_wide_1_5", 120, 100, {0, 0, 601, 401}, 480},
                      FitCase{"tall_in_tall", 100, 200, {0, 0, 401, 601}, 600},
                      FitCase{"tall_in_wide", 100, 200, {0, 0, 601, 401}, 400},
                      FitCase{"offset_view", 100, 100, {10, 20, 400, 300}, 319}),
    [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

TEST(Scale, ModeTwoFitsTheViewRectangleAndKeepsTheView)
{
    Drawing d(0, 0, 720, 720);
    d.doc.ComputeRange();
    d.doc.ComputeScale(0);
    const float view[4] = {0, 0, 72, 36};
    std::copy(view, view + 4, d.doc.viewRect);
    EXPECT_EQ(d.doc.ComputeScale(2), 0);
    // The view is 72 points wide, which is 25.4 mm, so 600 pixels across it give this zoom. The
    // return value is 0 here, unlike the 1 of mode 0.
    EXPECT_NEAR(d.doc.zoom, 600 / 25.4, 1e-6);
    EXPECT_EQ(d.doc.viewRect[2], 72);
}

// Lines, points and collapsed windows: every derived value stays finite and usable.
struct DegenerateCase {
    const char* name;
    float x0, y0, x1, y1;
    int64_t view[4];
    bool proportional;
};

class DegenerateTable : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateTable, StaysFinite)
{
    const DegenerateCase& c = GetParam();
    Drawing d(c.x0, c.y0, c.x1, c.y1);
    std::copy(c.view, c.view + 4, d.frame.viewRect);
    d.doc.SetProportional(c.proportional);
    d.doc.ComputeRange();
    EXPECT_EQ(d.doc.ComputeScale(1), 1);
    for (double v : {d.doc.GetScaleX(), d.doc.GetScaleY(), d.doc.zoom, d.doc.GetPixelsPerUnitX(),
                     d.doc.GetPixelsPerUnitY(), d.doc.viewPixelsPerUnit[0], d.doc.viewPixelsPerUnit[1]}) {
        EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_GT(v, 0) << v;
    }
    // The sizes are only checked for being finite, since a line really has a size of 0 on one
    // axis.
    EXPECT_TRUE(std::isfinite(d.doc.size[0]) && std::isfinite(d.doc.size[1]));
    EXPECT_TRUE(std::isfinite(d.doc.baseExtent));
    EXPECT_TRUE(std::isfinite(d.doc.scaleRatio));
    // The user can still size the drawing.
    d.doc.SetSize(100, 50);
    EXPECT_TRUE(std::isfinite(d.doc.GetScaleX()) && d.doc.GetScaleX() > 0);
    EXPECT_TRUE(std::isfinite(d.doc.GetScaleY()) && d.doc.GetScaleY() > 0);
    d.doc.ComputeScale(1);
    EXPECT_TRUE(std::isfinite(d.doc.zoom) && d.doc.zoom > 0);
    auto p = d.doc.GetScalePercent();
    EXPECT_TRUE(std::isfinite(p[0]));
}

// The window rows matter because a side offers one pixel less than its length: 1 leaves 0, and a
// side of 0 would go below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateTable,
    ::testing::Values(DegenerateCase{"horizontal_line", 0, 5, 100, 5, {0, 0, 801, 601}, false},
                      DegenerateCase{"vertical_line", 5, 0, 5, 100, {0, 0, 801, 601}, false},
                      DegenerateCase{"horizontal_line_proportional", 0, 5, 100, 5, {0, 0, 801, 601}, true},
                      DegenerateCase{"vertical_line_proportional", 5, 0, 5, 100, {0, 0, 801, 601}, true},
                      DegenerateCase{"point", 5, 5, 5, 5, {0, 0, 801, 601}, false},
                      DegenerateCase{"one_pixel_window", 0, 0, 100, 50, {0, 0, 1, 1}, false},
                      DegenerateCase{"no_window", 0, 0, 100, 50, {0, 0, 0, 0}, false},
                      DegenerateCase{"flat_window", 0, 0, 100, 50, {0, 0, 800, 1}, true}),
    [](const ::testing::TestParamInfo<DegenerateCase>& i) { return std::string(i.param.name); });

TEST(Size, ColourSizeModeScalesTheArtwork)
{
    Drawing d(0, 0, 720, 360);
    d.doc.ComputeRange();
    d.doc.ComputeScale(0);
    d.doc.sizeIsColourSize = 1;
    d.doc.colourSize[0] = 100;
    d.doc.colourSize[1] = 50;
    float w = d.doc.size[0], h = d.doc.size[1];
    // In this mode the new size applies to the colours, and the artwork follows by the ratio of
    // new to old: 200 / 100 doubles its width and 50 / 50 keeps its height.
    d.doc.SetSize(200, 50);
    EXPECT_FLOAT_EQ(d.doc.size[0], 2 * w);
    EXPECT_FLOAT_EQ(d.doc.size[1], h);
    EXPECT_FLOAT_EQ(d.doc.colourSize[0], 200);
    EXPECT_NEAR(d.doc.GetScaleX(), 720 / (2 * w), 1e-5);
    EXPECT_NEAR(d.doc.GetScaleY(), 360 / h, 1e-5);
}

TEST(Size, PlainSizeSetsTheScaleFromTheFileRange)
{
    Drawing d(0, 0, 720, 360);
    d.doc.SetSize(508, 127);
    EXPECT_NEAR(d.doc.GetScaleX(), 720.0 / 508, 1e-6);
    EXPECT_NEAR(d.doc.GetScaleY(), 360.0 / 127, 1e-6);
    // A later range change keeps the scale and recomputes the size.
    d.doc.ComputeRange();
    d.doc.ComputeScale(0);
    // The size is now worked out from range and scale: 720 points at 720 / 508 points per
    // millimetre give 508 again.
    EXPECT_NEAR(d.doc.size[0], 508, 1e-3);
}

TEST(Tiles, RatioAndOffset)
{
    cDocument doc;
    // Without a cSegments there are no tiles, so the ratio falls back to 0.1 and offsets pass
    // through unchanged.
    EXPECT_EQ(doc.GetTileRatio(), 0.1);
    EXPECT_EQ(doc.OffsetFromFirstTile(5), 5);
    doc.segments = new cSegments(&doc);
    doc.segments->AllocBuffers();
    doc.segments->SetTileCount(2);
    float (*r)[4] = doc.segments->GetTileRects();
    const float a[4] = {10, 0, 110, 50}, b[4] = {100, 0, 210, 50};
    std::copy(a, a + 4, r[0]);
    std::copy(b, b + 4, r[1]);
    // The tiles overlap between 100 and 110. The ratio uses their common extent, 10 to 210, so 200
    // wide; adding the two widths would give 210.
    EXPECT_DOUBLE_EQ(doc.GetTileRatio(), 200.0 / 50);
    EXPECT_EQ(doc.OffsetFromFirstTile(25), 15);
    delete doc.segments;
    doc.segments = nullptr;
}

} // namespace

namespace {

struct TiledDrawing : Drawing {
    TiledDrawing() : Drawing(0, 0, 720, 360)
    {
        doc.segments = new cSegments(&doc);
        doc.segments->AllocBuffers();
    }
    // Runs before the members of Drawing are destroyed, so the cSegments goes while the document
    // it was built with still exists.
    ~TiledDrawing()
    {
        delete doc.segments;
        doc.segments = nullptr;
    }
};

TEST(Size, LargerThanTheSegmentRetiles)
{
    TiledDrawing d;
    d.doc.segmSize[0] = d.doc.segmSize[1] = 100;
    // Seven is a count this size would not produce, so it survives only if SetSize leaves the
    // tiles alone. 50 fits a segment of 100, while 250 needs three of them side by side.
    d.doc.segments->SetTileCount(7);
    d.doc.SetSize(50, 50);
    EXPECT_EQ(d.doc.segments->GetTileCount(), 7);
    d.doc.SetSize(250, 50);
    EXPECT_EQ(d.doc.segments->GetTileCount(), 3);
}

TEST(Tiles, RetileOnlyWhenTheExtentChanged)
{
    TiledDrawing d;
    d.doc.ComputeRange();
    d.doc.ComputeScale(0);
    PathObject* o = d.doc.GetObjects();
    o->flags |= OBJ_ENABLED | OBJ_SELECTED;
    d.doc.SetModeWord1(0x801);
    d.doc.rubberBand[2] = 40;
    d.doc.segments->SetTileCount(1);
    // Differs from the range by a few thousandths, which must count as the same extent. Selection,
    // mode word and rubber band then keep the values planted above.
    const float same[4] = {0.001f, 0, 720.002f, 360};
    std::copy(same, same + 4, d.doc.segments->GetTileRects()[0]);
    d.doc.RetileOnExtentChange();
    EXPECT_TRUE(o->flags & OBJ_SELECTED);
    EXPECT_EQ(d.doc.GetModeWord1(), 0x801u);
    EXPECT_EQ(d.doc.rubberBand[2], 40);

    const float smaller[4] = {0, 0, 700, 360};
    std::copy(smaller, smaller + 4, d.doc.segments->GetTileRects()[0]);
    d.doc.RetileOnExtentChange();
    EXPECT_FALSE(o->flags & OBJ_SELECTED);
    // Tiling afresh clears the bit 0x800 of the mode word and keeps the rest, besides dropping the
    // selection and the rubber band.
    EXPECT_EQ(d.doc.GetModeWord1(), 0x1u);
    EXPECT_EQ(d.doc.rubberBand[2], 0);
    float t[4];
    d.doc.segments->TilesExtent(t);
    EXPECT_EQ(t[2], 720.0f);   // tiled afresh over the range
}

} // namespace
