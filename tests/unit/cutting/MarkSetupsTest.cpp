// Set-up texts of the mark-reading cutters, byte for byte, and the measurement of the manual
// three-mark contour cut.
#include "cutting/MarkSetups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace marksetup;

namespace {

// ETX and ESC written out, so that a failure shows where the bytes differ.
std::string Visible(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == 3) out += "<ETX>";
        else if (c == 27) out += "<ESC>";
        else if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else out += c;
    }
    return out;
}

TEST(MarkSetups, RolandCropMarkSetupAndReset)
{
    EXPECT_EQ(RolandSetup(10, 20, 170, 210),
              "\x1B" "E\x1B%0B\x1B%-12345X@PJL RESET \n@PJL DO CROPMARK 400,800,6800,8400 \n"
              "@PJL ENTER LANGUAGE = CAMMGL3 \n");
    EXPECT_EQ(RolandReset(), "\x1B%-12345X@PJL RESET \n@PJL ENTER LANGUAGE = RESET \n");
    // Rounded to the nearest step; the 0.025 mm unit is the same for every model; a base below 0
    // goes out with its sign.
    EXPECT_NE(RolandSetup(0, 0, 170.03, 0.024).find("CROPMARK 0,0,6801,1 \n"), std::string::npos);
    EXPECT_NE(RolandSetup(-0.03, -5, 1, 1).find("CROPMARK -1,-200,40,40 \n"), std::string::npos);
    // Large values are written whole (64-bit, whatever the platform's long is).
    EXPECT_NE(RolandSetup(0, 0, 1e12, 1).find("CROPMARK 0,0,40000000000000,40 \n"), std::string::npos);
}

TEST(MarkSetups, RolandPresetsAndStartSize)
{
    double w = 0, l = 0;
    RolandStartSize(220, 180, &w, &l);   // 220 wide, 180 high
    EXPECT_EQ(w, 170);
    EXPECT_EQ(l, 210);
    EXPECT_EQ(FindPaperPreset(w, l), 0);
    EXPECT_STREQ(kPaperPresets[FindPaperPreset(380, 205)].name, "A3 Landscape");
    EXPECT_EQ(FindPaperPreset(170, 210.01), 6);
    EXPECT_EQ(FindPaperPreset(210, 170), 6);
    RolandStartSize(100.004, 50.005, &w, &l);
    EXPECT_DOUBLE_EQ(w, 40.01);
    EXPECT_DOUBLE_EQ(l, 90.0);
}

TEST(MarkSetups, GraphtecWorkedExample)
{
    GraphtecValues v;
    v.readingPoints = 1;
    v.distX = 20.0;
    v.distY = 15.0;
    v.rotateFlag = 1;
    const std::string expected = "TB99\3TB50,1\3TB57,0,0\3TB59,0,0\3TB52,1\3TB51,400\3TB55,1\3TB123,800,600,\3\3"
                                 "TB99\3TC24,1\3TC21,0\3";
    EXPECT_EQ(Visible(GraphtecSetup(v, 40, 40)), Visible(expected));
}

TEST(MarkSetups, GraphtecEachValueUsesTheStepsOfItsAxis)
{
    // 40 steps per mm in X, 20 in Y: every Y value is half its X counterpart.
    struct Case { int points; const char* command; } cases[] = {
        {0, "TB122,800\3\3TB99"}, {1, "TB123,800,300,\3\3TB99"}, {2, "TB124,800,300,\3\3TB99"}};
    for (const auto& c : cases) {
        GraphtecValues v;
        v.readingPoints = c.points;
        v.distX = 20;
        v.distY = 15;
        v.rotateFlag = 0;
        v.arrayX = 3;
        v.arrayY = 2;
        v.arrayDistance = 5;
        v.markType = 2;
        v.markLength = 7.5;
        const std::string s = GraphtecSetup(v, 40, 20);
        EXPECT_NE(s.find(c.command), std::string::npos) << c.points << ": " << Visible(s);
        EXPECT_NE(s.find("TB50,0\3TB57,3,2\3TB59,200,100\3TB52,2\3TB51,300\3TB55,1\3"), std::string::npos)
            << Visible(s);
    }
}

TEST(MarkSetups, GccWorkedExampleAndCommandOrder)
{
    GccValues v;
    v.markLength = 5;
    v.distX = 20;
    v.distY = 15;
    v.segmental = true;
    v.stepX = 2.5;
    v.stepY = 1.0;
    EXPECT_EQ(Visible(GccSetup(v, 40, 40)), "<ESC>.D4;0;0;200:<ESC>.D1;800;600:<ESC>.D2;800;600;100;40:");
    struct Case { bool segmental, copies; const char* expected; } cases[] = {
        {false, false, "<ESC>.D4;0;0;200:<ESC>.D1;800;300:"},
        {true, false, "<ESC>.D4;0;0;200:<ESC>.D1;800;300:<ESC>.D2;800;300;100;20:"},
        {false, true, "<ESC>.D4;0;0;200:<ESC>.D1;800;300:<ESC>.D3;4;2;120:"},
        {true, true, "<ESC>.D4;0;0;200:<ESC>.D1;800;300:<ESC>.D2;800;300;100;20:<ESC>.D3;4;2;120:"},
    };
    for (const auto& c : cases) {
        v.segmental = c.segmental;
        v.copies = c.copies;
        v.copiesX = 4;
        v.copiesY = 2;
        v.spacing = 3;
        EXPECT_EQ(Visible(GccSetup(v, 40, 20)), c.expected);
    }
}

TEST(MarkSetups, SummaMarkerSetup)
{
    const std::string s = SummaSetup(9.99, 100, 3.0, 2.0, 4, 40, 20);
    EXPECT_EQ(Visible(s), ";:ECN <ESC>;@:<CR><LF>SET MARKER_X_DIS=400.<CR><LF>SET MARKER_Y_DIS=2000.<CR><LF>"
                          "SET MARKER_X_SIZE=120.<CR><LF>SET MARKER_Y_SIZE=40.<CR><LF>SET MARKER_X_N=4.<CR><LF>"
                          "LOAD_MARKERS.<CR><LF>END.<CR><LF>");
}

TEST(MarkSetups, TypedValuesAreCheckedBeforeTheyAreSent)
{
    struct Case { const char* text; bool ok; double value; } cases[] = {
        {"12.5", true, 12.5}, {" 12,5 ", true, 12.5}, {"-3", true, -3}, {"0", true, 0},
        {"", false, 0}, {"abc", false, 0}, {"12abc", false, 0}, {"inf", false, 0}, {"nan", false, 0},
        {"0x10", false, 0}, {"1e400", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(ParseNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    int64_t n = 0;
    EXPECT_TRUE(ParseWholeNumber(" 3 ", &n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(ParseWholeNumber("3.5", &n));
    EXPECT_FALSE(ParseWholeNumber("", &n));
    EXPECT_TRUE(Meets(0, Need::NotNegative));
    EXPECT_FALSE(Meets(0, Need::Positive));
    EXPECT_FALSE(Meets(-1, Need::NotNegative));
}

// A length that is a whole number of steps stays one, even when it comes from a 32-bit size or a
// subtraction that lands a hair below it.
TEST(MarkSetups, StepsAreRoundedNotTruncated)
{
    const struct { double mm; int64_t steps; } cases[] = {
        {9.99, 400},   {-9.99, -400}, {9.987, 399},  {0.0124, 0},  {0.0125, 1}, {-0.0125, -1},
        {double(179.99999f), 7200}, {101.5 - 3.0, 3940}, {double(220.0f) - 1e-9, 8800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MmToSteps(c.mm, 40), c.steps) << c.mm;
    EXPECT_EQ(MmToSteps(std::nan(""), 40), 0);
}

TEST(MarkSetups, SummaMarkersThatCannotBeRead)
{
    SummaMarkers m;
    m.cornerFound = true;
    m.secondFound = true;
    EXPECT_EQ(CheckSummaMarkers(m, 98.5, 97), nullptr);
    EXPECT_NE(CheckSummaMarkers(m, 0, 97), nullptr) << "the whole artwork taken for a marker";
    EXPECT_NE(CheckSummaMarkers(m, 98.5, 0), nullptr);
    EXPECT_NE(CheckSummaMarkers(m, -1, 97), nullptr);
    m.secondFound = false;
    EXPECT_NE(CheckSummaMarkers(m, 98.5, 97), nullptr) << "no second marker";
    m.secondFound = true;
    m.cornerFound = false;
    EXPECT_NE(CheckSummaMarkers(m, 98.5, 97), nullptr) << "nothing at the corner";
}

TEST(MarkSetups, SkewOfTheMeasuredMarks)
{
    const MarkPoint m1{10, 10};
    struct Case {
        const char* name;
        MarkPoint m2, m3;
        double angle;
        float cx, cy;
    } cases[] = {
        // Square: no turn, no correction.
        {"square", {10, 500}, {300, 10}, 0, 0, 0},
        // Exactly 0.02 mm off is still square; 0.021 mm is turned.
        {"0.02 mm", {10.02f, 500}, {300, 10}, 0, 0, 0},
        {"0.021 mm", {10.021f, 500}, {300, 10}, -std::atan(0.021 / 500) * 180 / M_PI, 0, -0.021f * 300 / 500},
        // Mark 2 one millimetre right over a height of 500: turned back by 0.11459 degrees.
        {"1 mm right", {11, 500}, {300, 10}, -0.11459, 0, -300.0f / 500.0f},
        {"1 mm left", {9, 500}, {300, 10}, 0.11459, -1, 0},
        // Turned by 1 degree counter-clockwise, measured along the longer height.
        {"1 degree", {float(10 - 489 * std::sin(M_PI / 180)), float(10 + 489 * std::cos(M_PI / 180))},
         {float(10 + 289 * std::cos(M_PI / 180)), float(10 + 289 * std::sin(M_PI / 180))},
         // The distance of the marks' edges (one mark size more) is the lever of the turn.
         std::atan(489 * std::sin(M_PI / 180) / (489 * std::cos(M_PI / 180) + 10)) * 180 / M_PI, 0, 0},
    };
    for (const auto& c : cases) {
        float d12 = 0, d13 = 0;
        ASSERT_EQ(CheckMarks(m1, c.m2, c.m3, 10), nullptr) << c.name;
        MarkDistances(m1, c.m2, c.m3, 10, &d12, &d13);
        Skew s = ChooseSkew(m1, c.m2, c.m3, d12, d13);
        EXPECT_NEAR(s.angle, c.angle, 0.002) << c.name;
        if (std::string(c.name) != "1 degree") {
            EXPECT_NEAR(s.correctionX, c.cx, 1e-3) << c.name;
            EXPECT_NEAR(s.correctionY, c.cy, 1e-3) << c.name;
        } else {
            EXPECT_NEAR(s.correctionX, -8.534f, 0.01) << c.name;   // the left corner moves by 500 x sin 1°
            EXPECT_EQ(s.correctionY, 0) << c.name;
        }
    }
    // Wider than high: marks 1 and 3 give the turn.
    float d12 = 0, d13 = 0;
    MarkPoint m2{10, 200}, m3{10 + 500, 11};
    MarkDistances(m1, m2, m3, 10, &d12, &d13);
    Skew s = ChooseSkew(m1, m2, m3, d12, d13);
    EXPECT_NEAR(s.angle, std::atan(1.0 / 510) * 57.29577951308232, 1e-6);
    EXPECT_NEAR(s.correctionX, -1.0f * (200.0f / 510.0f), 1e-4);
}

TEST(MarkSetups, DegenerateMarksAreRefused)
{
    const MarkPoint m1{10, 10};
    struct Case { const char* name; MarkPoint m2, m3; } cases[] = {
        {"coinciding 1 and 2", {10.5f, 10.2f}, {300, 10}},
        {"coinciding 1 and 3", {10, 500}, {10, 10}},
        {"mirrored height", {10, -480}, {300, 10}},
        {"mirrored width", {10, 500}, {-280, 10}},
        {"mark 2 and 3 swapped", {300, 10}, {10, 500}},
        {"in a line", {100, 100}, {200, 200}},
        {"not finite", {NAN, 500}, {300, 10}},
    };
    for (const auto& c : cases)
        EXPECT_NE(CheckMarks(m1, c.m2, c.m3, 10), nullptr) << c.name;
    EXPECT_EQ(CheckMarks(m1, {10, 500}, {300, 10}, 10), nullptr);
}

TEST(MarkSetups, JogStartsAndStepCaptions)
{
    const MarkPoint m1{5, 7};
    MarkPoint p = Mark2Start(m1, 300, 10);
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 287);
    p = Mark3Start(m1, 200, 10);
    EXPECT_FLOAT_EQ(p.x, 185);
    EXPECT_FLOAT_EQ(p.y, 7);
    EXPECT_EQ(StepCaption("Step 1 of 2", 1), "Step 1 of 3");
    EXPECT_EQ(StepCaption("Step 1 of 2", 2), "Step 2 of 3");
    EXPECT_EQ(StepCaption("Step 1 of 2", 3), "Step 3 of 3");
    EXPECT_EQ(StepCaption("Step 1 of 2", 4), "Step 1 of 2");
}

} // namespace

namespace {

// A Summa sheet in document units of 10 per mm: markers of 3 x 3 mm at the four corners and the
// middle of the bottom and top edges of a 200 x 100 mm range, and a drawing between them.
TEST(MarkSetups, SummaMarkersAreFoundOnTheSheet)
{
    using Box = std::array<float, 4>;
    auto marker = [](float xmm, float ymm) { return Box{xmm * 10, ymm * 10, (xmm + 3) * 10, (ymm + 3) * 10}; };
    std::vector<Box> boxes = {marker(0, 0), marker(98.5f, 0), marker(197, 0), marker(0, 97), marker(98.5f, 97),
                              marker(197, 97), Box{100, 100, 1900, 900}};
    const float range[4] = {0, 0, 2000, 1000};
    SummaMarkers m = MeasureSummaMarkers(boxes, range, 10, 10, 200, 100);
    EXPECT_NEAR(m.sizeX, 3, 1e-6);
    EXPECT_NEAR(m.sizeY, 3, 1e-6);
    EXPECT_NEAR(m.extentX, 101.5, 1e-4);
    EXPECT_EQ(m.extentY, 100);
    EXPECT_EQ(m.markersX, 3);
    EXPECT_TRUE(m.cornerFound);
    EXPECT_TRUE(m.secondFound);
    // A wide bar at the bottom is no marker: the second marker is not found.
    boxes[1] = Box{985, 0, 1500, 30};
    m = MeasureSummaMarkers(boxes, range, 10, 10, 200, 100);
    EXPECT_EQ(m.extentX, 200) << "the marker at the far corner";
    // The whole artwork on the corner (a drawing without markers): nothing to search along X.
    m = MeasureSummaMarkers({Box{0, 0, 2000, 1000}, Box{500, 500, 600, 600}}, range, 10, 10, 200, 100);
    EXPECT_TRUE(m.cornerFound);
    EXPECT_FALSE(m.secondFound);
    EXPECT_EQ(m.extentX - m.sizeX, 0.0);
}

TEST(MarkSetups, SummaSearchEndsOnEmptyOrDegenerateDrawings)
{
    using Box = std::array<float, 4>;
    const float range[4] = {0, 0, 2000, 1000};
    // No objects: the defaults.
    SummaMarkers m = MeasureSummaMarkers({}, range, 10, 10, 200, 100);
    EXPECT_EQ(m.sizeX, 2);
    EXPECT_EQ(m.extentX, 200);
    EXPECT_EQ(m.markersX, 0);
    EXPECT_FALSE(m.cornerFound);
    // A corner object of zero size (no division by zero, no endless probing).
    m = MeasureSummaMarkers({Box{0, 0, 0, 0}}, range, 10, 10, 200, 100);
    EXPECT_EQ(m.sizeX, 0);
    EXPECT_EQ(m.extentX, 200);
    // A scale of 0 measures nothing.
    m = MeasureSummaMarkers({Box{0, 0, 30, 30}}, range, 0, 0, 200, 100);
    EXPECT_EQ(m.sizeX, 2);
    // A zero-width artwork gives no markers and no division by zero.
    m = MeasureSummaMarkers({Box{0, 0, 30, 30}}, range, 10, 10, 0, 0);
    EXPECT_GE(m.markersX, 0);
}

} // namespace
