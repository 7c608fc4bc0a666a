// Paths, painting, the transformation matrix, arcs, clip, dashes and colours of the PostScript
// importer, each through a small file of the dialect concerned.
#include "EpsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace epstest;

namespace {

std::string Ps(const std::string& header, const std::string& body)
{
    return "%!PS-Adobe-3.0\n" + header + "%%EndComments\n" + body;
}

const char kAutoCad[] = "%%Creator: AutoCAD PSOUT\n";
const char kCairo[] = "%%Creator: cairo 1.16.0 (https://cairographics.org)\n";
const char kInkscape[] = "%%Creator: inkscape 0.46\n";

struct P { float x, y; };

struct PathCase {
    const char* name;
    const char* file;         // its ending picks the table
    std::string header;
    std::string body;
    std::vector<std::vector<P>> rings;   // node end points per object
    std::vector<std::pair<uint64_t, uint64_t>> colours;  // fill, stroke per object (empty: not checked)
};

void ExpectRings(const Imported& im, const PathCase& c)
{
    ASSERT_EQ(im.objects.size(), c.rings.size());
    for (size_t o = 0; o < c.rings.size(); ++o) {
        SCOPED_TRACE("object " + std::to_string(o));
        const auto& got = im.objects[o].nodes;
        ASSERT_EQ(got.size(), c.rings[o].size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.rings[o][i].x, 1e-4) << "node " << i;
            EXPECT_NEAR(got[i].y, c.rings[o][i].y, 1e-4) << "node " << i;
        }
        if (!c.colours.empty()) {
            EXPECT_EQ(im.objects[o].fill, c.colours[o].first);
            EXPECT_EQ(im.objects[o].stroke, c.colours[o].second);
        }
    }
}

constexpr uint64_t kBlack = 0x02000000, kNone = 0x08000000;

}

class PathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTable, ObjectsNodesAndColours)
{
    const PathCase& c = GetParam();
    Imported im;
    im.Run(WriteTemp(c.file, Ps(c.header, c.body)));
    ExpectRings(im, c);
}

INSTANTIATE_TEST_SUITE_P(
    Eps, PathTable,
    ::testing::Values(
        PathCase{"RepeatedPointDropped", "t.ai", "", "10 20 m 30 40 l 30 40 l f\n",
                 {{{30, 40}, {10, 20}}}, {{kBlack, 0}}},
        PathCase{"StrokeHasNoFill", "t.ai", "", "0 0 m 10 0 l 10 10 l 0 0 l S\n",
                 {{{10, 0}, {10, 10}, {0, 0}}}, {{kNone, kBlack}}},
        PathCase{"StrokeTakesFillColourWhenBlack", "t.ai", "", "1 0 0 setrgbcolor 0 0 m 10 0 l 10 10 l 0 0 l S\n",
                 {{{10, 0}, {10, 10}, {0, 0}}}, {{kNone, Rgb(255, 0, 0)}}},
        PathCase{"StrokeWithFillColourOperator", "t.ai", "", "0 0 m 10 0 l 10 10 l 0 0 l stroke\n",
                 {{{10, 0}, {10, 10}, {0, 0}}}, {{0, kBlack}}},
        PathCase{"FillWithColouredStrokeAddsNoClosingSegment", "t.ai", "",
                 "1 0 0 0 K 0 0 m 10 0 l 10 10 l f\n", {{{10, 0}, {10, 10}, {0, 0}}}, {{kNone, 0}}},
        PathCase{"ScaleMapsPoints", "t.ai", "", "2 2 scale 10 10 m 20 10 l S\n", {{{40, 20}, {20, 20}}}, {}},
        PathCase{"ConcatActsBeforeEarlierScale", "t.ai", "", "2 2 scale 1 0 0 1 5 5 concat 10 10 m 20 10 l S\n",
                 {{{50, 30}, {30, 30}}}, {}},
        PathCase{"TranslateOfEpsTable", "t.eps", "", "5 7 translate 0 0 m 10 0 l 10 10 l f\n",
                 {{{15, 7}, {15, 17}, {5, 7}}}, {}},
        PathCase{"GrestoreBringsBackTheMatrix", "t.ai", "", "gsave 2 2 scale grestore 10 10 m 20 10 l S\n",
                 {{{20, 10}, {10, 10}}}, {}},
        // The second moveto ends the first subpath into an object, and the fill paints both, as
        // PostScript fills every subpath of the path.
        PathCase{"SecondMovetoEndsFirstPath", "t.ai", "",
                 "0 0 1 setrgbcolor 0 0 m 10 0 l 10 10 l 20 20 m 30 20 l 30 30 l f\n",
                 {{{10, 0}, {10, 10}, {0, 0}}, {{30, 20}, {30, 30}, {20, 20}}},
                 {{Rgb(0, 0, 255), 0}, {Rgb(0, 0, 255), 0}}},
        PathCase{"CurveOperators", "t.ai", "", "0 0 m 1 1 2 2 3 0 c 4 1 5 0 y 6 1 7 0 V 0 0 l f\n",
                 {{{3, 0}, {5, 0}, {7, 0}, {0, 0}}}, {}},
        PathCase{"ClosepathThenFill", "t.ai", "", "0 0 m 10 0 l 10 10 l closepath 1 0 0 0 K f\n",
                 {{{10, 0}, {10, 10}, {0, 0}}}, {{kBlack, 0}}},
        PathCase{"ClipDropsEverythingBefore", "t.ai", "",
                 "0 0 m 10 0 l 10 10 l f clp 20 20 m 30 20 l 30 30 l f\n", {{{30, 20}, {30, 30}, {20, 20}}}, {}},
        PathCase{"DiscardDropsTheLastObject", "t.eps", "",
                 "0 0 m 10 0 l 10 10 l f 20 0 m 30 0 l 30 10 l f 40 0 m 50 0 l 50 10 l (N)\n",
                 {{{10, 0}, {10, 10}, {0, 0}}, {{30, 0}, {30, 10}, {20, 0}}}, {}},
        PathCase{"DivAndZeroDivisor", "t.ai", "", "0 0 m 12 4 div 0 l 12 0 div 0 l 12 5 l f\n",
                 {{{3, 0}, {12, 0}, {12, 5}, {0, 0}}}, {}},
        PathCase{"CtIsCurvetoWithoutConcatDefinition", "t.eps", "",
                 "1 0 0 1 5 5 ct 0 0 m 1 0 0 1 5 5 ct 0 0 l f\n", {{{5, 5}, {0, 0}}}, {}},
        PathCase{"CtIsConcatWhenDefined", "t.eps", "%%BeginProlog /ct/concat load def\n",
                 "1 0 0 1 5 5 ct 0 0 m 10 0 l 10 10 l f\n", {{{15, 5}, {15, 15}, {5, 5}}}, {}},
        PathCase{"InkscapeRectangle", "t.eps", kInkscape, "1 0 0 setrgbcolor 10 10 100 50 re\n",
                 {{{110, 10}, {110, 60}, {10, 60}, {10, 10}}}, {{Rgb(255, 0, 0), 0}}},
        PathCase{"AutoCadCircle", "t.ps", kAutoCad, "0 0 10 0 360 a s\n",
                 {{{0, 10}, {-10, 0}, {0, -10}, {10, 0}}}, {}},
        PathCase{"ArcJoinedByLine", "t.ps", kAutoCad, "0 0 m 10 0 l 0 0 5 0 90 a 0 0 l s\n",
                 {{{10, 0}, {5, 0}, {0, 5}, {0, 0}}}, {}},
        PathCase{"ClockwiseArc", "t.ai", "", "0 0 10 90 0 an 0 0 l S\n", {{{10, 0}, {0, 0}, {0, 10}}}, {}},
        PathCase{"NegativeAnglesNormalised", "t.ps", kAutoCad, "0 0 10 -90 0 a 0 0 l s\n",
                 {{{10, 0}, {0, 0}, {0, -10}}}, {}},
        PathCase{"EqualAnglesAddOnlyTheStart", "t.ps", kAutoCad, "0 0 10 45 45 a 20 20 l 0 0 l s\n",
                 {{{20, 20}, {0, 0}, {7.0710678f, 7.0710678f}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpsArcs, ControlPointsOfAQuarterCircle)
{
    Imported im;
    im.Run(WriteTemp("t.ps", Ps(kAutoCad, "0 0 10 0 90 a 0 0 l s\n")));
    ASSERT_EQ(im.objects.size(), 1u);
    PathObject* o = im.doc.GetObjects();
    while (o && !o->firstNode)
        o = o->nextObject;
    ASSERT_TRUE(o);
    // The standard four-point arc: both control points 4/3 tan(22.5 degrees) x r from the ends.
    const float k = 10 * 4.0f / 3.0f * std::tan(3.14159265f / 8);
    PathNode* arcEnd = o->firstNode;
    EXPECT_NEAR(arcEnd->end[0], 0, 1e-4);
    EXPECT_NEAR(arcEnd->end[1], 10, 1e-4);
    EXPECT_NEAR(arcEnd->incoming[0], k, 1e-3);
    EXPECT_NEAR(arcEnd->incoming[1], 10, 1e-3);
    EXPECT_NEAR(arcEnd->prev->outgoing[0], 10, 1e-3);
    EXPECT_NEAR(arcEnd->prev->outgoing[1], k, 1e-3);
}

TEST(EpsArcs, HostileAnglesStayFiniteAndBounded)
{
    for (const char* body : {"0 0 10 0 1e30 a s\n", "0 0 10 -1e30 5 a s\n", "0 0 10 1e30 1e30 a s\n",
                             "0 0 1e38 0 720 a s\n", "1e38 1e38 scale 0 0 10 0 90 a s\n",
                             "0 0 10 0 0.0000001 a s\n"}) {
        SCOPED_TRACE(body);
        Imported im;
        im.Run(WriteTemp("t.ps", Ps(kAutoCad, body)));
        for (PathObject* o = im.doc.GetObjects(); o; o = o->nextObject) {
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(std::isfinite(o->bbox[i]));
            for (const Node& n : Ring(o)) {
                ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
            }
            EXPECT_LE(Ring(o).size(), 1030u);
        }
    }
}

struct DashCase {
    const char* name;
    std::string body;
    bool signModules;
    std::vector<uint64_t> flags;        // 0x210000 bits per object
    float pounce;
    uint32_t segmentLineMode;
};

class DashTable : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashTable, DashMarking)
{
    const DashCase& c = GetParam();
    Imported im;
    im.doc.useSignModules = c.signModules;
    im.Run(WriteTemp("t.ai", Ps("", c.body)));
    ASSERT_EQ(im.objects.size(), c.flags.size());
    for (size_t i = 0; i < c.flags.size(); ++i) {
        EXPECT_EQ(im.objects[i].flags & 0x210000u, c.flags[i]) << i;
        if (c.flags[i] && !c.signModules) {
            EXPECT_FLOAT_EQ(im.objects[i].pounce[0], c.pounce);
            EXPECT_FLOAT_EQ(im.objects[i].pounce[1], c.pounce);
        }
    }
    EXPECT_EQ(im.doc.segmentLineMode, c.segmentLineMode);
}

namespace {
const std::string kTwo = "0 0 m 10 0 l 10 10 l f 20 0 m 30 0 l 30 10 l f\n";
}

INSTANTIATE_TEST_SUITE_P(
    Eps, DashTable,
    ::testing::Values(
        DashCase{"OneObjectOutsideGroups", "[6 3] 0 d\n" + kTwo, false, {0x200000, 0}, 2.1166666f, 0},
        DashCase{"EveryObjectInsideGroup", "u\n[6 3] 0 d\n" + kTwo + "U\n0 0 m 5 0 l 5 5 l f\n", false,
                 {0x200000, 0x200000, 0}, 2.1166666f, 0},
        DashCase{"OneElementArray", "9 9 m [6] 0 d\n" + kTwo, false, {0x200000, 0}, 2.1166666f, 0},
        DashCase{"ManyElementsTakeTheThirdFromTop", "[1 2 6 3] 0 d\n" + kTwo, false, {0x200000, 0}, 2.1166666f, 0},
        DashCase{"SignModulesOneElement", "[6] 0 d\n" + kTwo, true, {0x210000, 0}, 0, 1},
        DashCase{"EmptyDashResets", "[6 3] 0 d\n[]0 d\n" + kTwo, false, {0, 0}, 0, 0},
        DashCase{"SignModulesMarkTileBorders", "[6 3] 0 d\n" + kTwo, true, {0x210000, 0}, 0, 1},
        DashCase{"SignModulesSwitchedBack", "[6 3] 0 d\n" + kTwo + "[] 0 d\n", true, {0x210000, 0}, 0, 0},
        DashCase{"SignModulesNeedTwoValues", "[6 0] 0 d\n" + kTwo, true, {0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- colours ----

TEST(EpsColours, Conversions)
{
    struct { float c, k; uint8_t v; } cmyk[] = {
        {0, 1, 0}, {0, 0, 255}, {0.5f, 0, 128}, {1, 0.5f, 0}, {0, 0.5f, 128}, {-2, 0, 0}, {1e30f, 1e30f, 0}};
    for (auto& t : cmyk)
        EXPECT_EQ(cEpsImport::CmykToByte(t.c, t.k), t.v) << t.c << " " << t.k;
    struct { float u; uint8_t v; } unit[] = {{0.5f, 127}, {1, 255}, {0, 0}, {1.5f, 126}, {-0.5f, 129}, {1e30f, 0}};
    for (auto& t : unit)
        EXPECT_EQ(cEpsImport::UnitToByte(t.u), t.v) << t.u;
}

struct ColourCase {
    const char* name;
    const char* file;
    std::string header;
    std::string body;
    std::vector<std::pair<uint64_t, uint64_t>> colours;
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTable, ObjectColours)
{
    const ColourCase& c = GetParam();
    Imported im;
    im.Run(WriteTemp(c.file, Ps(c.header, c.body)));
    ASSERT_EQ(im.objects.size(), c.colours.size());
    for (size_t i = 0; i < c.colours.size(); ++i) {
        EXPECT_EQ(im.objects[i].fill, c.colours[i].first) << i;
        EXPECT_EQ(im.objects[i].stroke, c.colours[i].second) << i;
    }
}

namespace {
const std::string kSq = " 0 0 m 10 0 l 10 10 l f\n";
const std::string kLine = " 0 0 m 10 0 l 10 10 l 0 0 l S\n";
const char kSpot[] = "%%CMYKCustomColor: 1 0 0 0 (Cyan)\n%%+ 0 0.79 0.91 0 (TCL RED)\n%%+ 0 0 0 0.5 ()\n";
}

INSTANTIATE_TEST_SUITE_P(
    Eps, ColourTable,
    ::testing::Values(
        ColourCase{"CmykFill", "t.ai", "", "0 0 0 1 k" + kSq + "0 0 0 0 k" + kSq + "0.5 0 0 0 k" + kSq +
                                               "1 1 0 0.5 k" + kSq,
                   {{Rgb(0, 0, 0), 0}, {Rgb(255, 255, 255), 0}, {Rgb(128, 255, 255), 0}, {Rgb(0, 0, 128), 0}}},
        ColourCase{"GrayAndRgb", "t.ai", "", "0.5 g" + kSq + "1 0 0 setrgbcolor" + kSq + "0 1 0 Xa" + kSq,
                   {{Rgb(127, 127, 127), 0}, {Rgb(255, 0, 0), 0}, {Rgb(0, 255, 0), 0}}},
        ColourCase{"CmykStroke", "t.ai", "", "0 1 0 0 K" + kLine, {{kNone, Rgb(255, 0, 255)}}},
        ColourCase{"RgbStroke", "t.ai", "", "0 0 1 XA" + kLine + "1 0 0 7 7 XK" + kLine,
                   {{kNone, Rgb(0, 0, 255)}, {kNone, Rgb(255, 0, 0)}}},
        ColourCase{"FillAndStrokeTogether", "t.ai", "", "0 0 1 0 cC" + kLine,
                   {{kNone, Rgb(255, 255, 0)}}},
        ColourCase{"CmykAfterTwoOperands", "t.ai", "", "0 0 1 0 7 7 Xk" + kSq, {{Rgb(255, 255, 0), 0}}},
        ColourCase{"GrayStroke", "t.ai", "", "1 0 0 0 K 0.5 G" + kLine, {{kNone, Rgb(127, 127, 127)}}},
        ColourCase{"TypedCustomWhiteFillBecomesLightGray", "t.ai", "",
                   "1 1 1 (White) 0 1 Xx" + kSq + "1 1 1 (White) 0 1 XX" + kLine,
                   {{Rgb(230, 230, 230), 0}, {kNone, Rgb(255, 255, 255)}}},
        // The tint in front of the type is passed over for CMYK as it is for RGB.
        ColourCase{"TypedCustomCmyk", "t.ai", "", "0 1 1 0 (Red) 0.3 0 Xx" + kSq, {{Rgb(255, 0, 0), 0}}},
        ColourCase{"SpotColourByName", "t.ai", kSpot, "(Cyan)" + kSq + "0 0 1 setrgbcolor" + kSq,
                   {{Rgb(0, 255, 255), 0}, {Rgb(0, 0, 255), 0}}},
        ColourCase{"SpotColourOperator", "t.eps", kSpot, "0 0.79 0.91 0 (TCL RED) 0 x" + kSq,
                   {{Rgb(255, 54, 23), 0}}},
        // Of several names on one line the colour declared last wins, wherever the names stand.
        ColourCase{"LastDeclaredNameWins", "t.ai", "%%CMYKCustomColor: 0 0 1 0 (Yellow)\n%%+ 0 1 1 0 (Red)\n",
                   "(Red) (Yellow)" + kSq + "(Yellow) (Red)" + kSq, {{Rgb(255, 0, 0), 0}, {Rgb(255, 0, 0), 0}}},
        ColourCase{"TwoCharacterNameNeverMatches", "t.ai", kSpot, "()" + kSq, {{kBlack, 0}}},
        ColourCase{"StrokeEndsTheSpotColour", "t.ai", kSpot, "(Cyan)" + kLine + "1 0 0 setrgbcolor 0 0 m 10 0 l 10 10 l 0 0 l f\n",
                   {{kNone, Rgb(0, 255, 255)}, {Rgb(255, 0, 0), 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpsColours, DeclarationsFillTheTable)
{
    Imported im;
    cEpsImport imp(&im.doc);
    imp.Import(WriteTemp("t.ai", Ps(kSpot, "%%CMYKCustomColor: 0 0 0 1 (Black Ink) extra\n" + kSq)));
    ASSERT_EQ(imp.GetCustomColourCount(), 4);
    EXPECT_STREQ(imp.GetCustomColour(0).name, "(Cyan)");
    EXPECT_EQ(imp.GetCustomColour(0).colour, Rgb(0, 255, 255));
    EXPECT_STREQ(imp.GetCustomColour(1).name, "(TCL RED)");
    EXPECT_FLOAT_EQ(imp.GetCustomColour(1).magenta, 0.79f);
    EXPECT_STREQ(imp.GetCustomColour(2).name, "()");
    EXPECT_STREQ(imp.GetCustomColour(3).name, "(Black Ink) extra");
    EXPECT_EQ(imp.GetCustomColour(3).colour, Rgb(0, 0, 0));
    EXPECT_STREQ(imp.GetCustomColour(4).name, "");

    // The next drawing read by the same reader starts an empty table: nothing of the last one's.
    imp.Import(WriteTemp("u.ai", Ps("%%CMYKCustomColor: 1 0 0 0 (Blue)\n", kSq)));
    ASSERT_EQ(imp.GetCustomColourCount(), 1);
    EXPECT_STREQ(imp.GetCustomColour(0).name, "(Blue)");
    EXPECT_STREQ(imp.GetCustomColour(1).name, "");
    EXPECT_EQ(imp.GetCustomColour(1).colour, 0u);
    EXPECT_EQ(imp.GetCustomColour(-1).colour, 0u);
}

// ---- cairo ----

// The body as the page of a file cairo wrote, imported.
static void RunCairo(Imported& im, const std::string& body)
{
    im.Run(WriteTemp("t.eps", Ps(kCairo, "%%EndPageSetup\n" + body)));
}

struct CairoCase {
    const char* name;
    std::string body;
    std::vector<std::vector<P>> rings;
    std::vector<std::pair<uint64_t, uint64_t>> colours;
};

class CairoTable : public ::testing::TestWithParam<CairoCase> {};

TEST_P(CairoTable, PathThenPaint)
{
    const CairoCase& c = GetParam();
    Imported im;
    RunCairo(im, c.body);
    PathCase pc{c.name, "", "", "", c.rings, c.colours};
    ExpectRings(im, pc);
}

INSTANTIATE_TEST_SUITE_P(
    Eps, CairoTable,
    ::testing::Values(
        CairoCase{"SubpathsShareThePaint",
                  "0 0 m 10 0 l 10 10 l 0 10 l h 20 0 m 30 0 l 30 10 l h 0 0 1 rg f\n",
                  {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{30, 0}, {30, 10}, {20, 0}}},
                  {{Rgb(0, 0, 255), kNone}, {Rgb(0, 0, 255), kNone}}},
        CairoCase{"NearEndIsSnappedClosed", "0 0 m 10 0 l 10 10 l 0.004 0.002 l 1 0 0 rg f\n",
                  {{{10, 0}, {10, 10}, {0.004f, 0.002f}, {0, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        CairoCase{"FarEndIsClosedByTheBuilder", "0 0 m 10 0 l 10 10 l 0.01 0 l 1 0 0 rg f\n",
                  {{{10, 0}, {10, 10}, {0.01f, 0}, {0, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        CairoCase{"Rectangles", "10 10 100 50 re 200 10 100 50 re 1 0 0 rg f\n",
                  {{{110, 10}, {110, 60}, {10, 60}, {10, 10}}, {{300, 10}, {300, 60}, {200, 60}, {200, 10}}},
                  {{Rgb(255, 0, 0), kNone}, {Rgb(255, 0, 0), kNone}}},
        // Cairo writes a colour byte as its share of 255: the nearest byte is the colour.
        CairoCase{"StrokeWithGray", "0 0 m 10 0 l 10 10 l 0.5 g S\n", {{{10, 0}, {10, 10}, {0, 0}}},
                  {{kNone, Rgb(128, 128, 128)}}},
        CairoCase{"ColourBytesComeBackWhole", "0 0 m 10 0 l 10 10 l h 0.752941 0.0117647 0.996078 rg f\n",
                  {{{10, 0}, {10, 10}, {0, 0}}}, {{Rgb(192, 3, 254), kNone}}},
        // A shape filled and outlined: cairo fills the path and strokes it again, or strokes it
        // first (paint order "stroke"), from the same start or another, either way round. In one
        // colour it is cut once, as its fill; an outline in another colour is a layer of its own;
        // a stroke of another path stays.
        CairoCase{"FillThenStrokeOfTheSamePathIsOneObject",
                  "0 0 m 10 0 l 10 10 l h 1 0 0 rg f q 1 0 0 1 0 0 cm 0 0 m 10 0 l 10 10 l h 0 0 1 rg S Q\n"
                  "20 0 m 30 0 l 30 10 l h 0 g f 20 0 m 30 0 l 30 10 l h S\n"
                  "40 0 m 50 0 l 50 10 l h f 40 0 m 50 0 l 50 11 l h S\n"
                  "70 10 m 70 0 l 60 0 l h S 60 0 m 70 0 l 70 10 l h f\n",
                  {{{10, 0}, {10, 10}, {0, 0}}, {{10, 0}, {10, 10}, {0, 0}}, {{30, 0}, {30, 10}, {20, 0}},
                   {{50, 0}, {50, 10}, {40, 0}}, {{50, 0}, {50, 11}, {40, 0}}, {{70, 0}, {70, 10}, {60, 0}}},
                  {{Rgb(255, 0, 0), kNone}, {kNone, Rgb(0, 0, 255)}, {Rgb(0, 0, 0), kNone}, {Rgb(0, 0, 0), kNone},
                   {kNone, Rgb(0, 0, 0)}, {Rgb(0, 0, 0), kNone}}},
        CairoCase{"PaintBeforeAnyColourIsWhite", "0 0 m 10 0 l 10 10 l h f\n", {{{10, 0}, {10, 10}, {0, 0}}},
                  {{Rgb(255, 255, 255), kNone}}},
        CairoCase{"ImageDataIsSkipped",
                  "q 0 0 m 10 0 l 10 10 l h 0 g f\nimage\n0 0 m 99 99 l 5 5 l f\nGb\"0;0KF~>\nQ\n"
                  "20 0 m 30 0 l 30 10 l h 1 g f\n",
                  {{{10, 0}, {10, 10}, {0, 0}}, {{30, 0}, {30, 10}, {20, 0}}},
                  {{Rgb(0, 0, 0), kNone}, {Rgb(255, 255, 255), kNone}}},
        // A clip path nothing paints into is no outline; the clip takes nothing away.
        CairoCase{"TransformAndClip", "0 0 m 5 0 l 5 5 l h W\n2 0 0 2 10 10 cm 0 0 m 1 0 l 1 1 l h 0 g f\n",
                  {{{12, 10}, {12, 12}, {10, 10}}}, {{Rgb(0, 0, 0), kNone}}},
        // Nor is one that clips what is painted inside it, before or after a restore.
        CairoCase{"ClipOfPaintedShapesIsNoOutline",
                  "q 0 0 m 10 0 l 5 8 l h W n\n0 g 0 0 10 4 re f 0 5 10 3 re f\nQ\n"
                  "0 0 m 10 0 l 5 8 l h W n\n0 g 20 0 m 30 0 l 30 10 l h f\n",
                  {{{10, 0}, {10, 4}, {0, 4}, {0, 0}}, {{10, 5}, {10, 8}, {0, 8}, {0, 5}}, {{30, 0}, {30, 10}, {20, 0}}},
                  {{Rgb(0, 0, 0), kNone}, {Rgb(0, 0, 0), kNone}, {Rgb(0, 0, 0), kNone}}},
        CairoCase{"ClipBeforeAShadingTakesItsFirstColour",
                  "0 0 1 rg 20 0 m 30 0 l 30 10 l h f\nq 0 0 m 10 0 l 10 10 l h\n0 0 m W n\n"
                  "/CairoFunction << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0 1 0 ] /C1 [ 1 0 0 ] /N 1 >> def\n"
                  "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [ 0 0 1 0 ] /Function CairoFunction >>\nshfill\nQ\n",
                  {{{30, 0}, {30, 10}, {20, 0}}, {{10, 0}, {10, 10}, {0, 0}}},
                  {{Rgb(0, 0, 255), kNone}, {Rgb(0, 255, 0), kNone}}},
        CairoCase{"PageRectangleClipIsNoOutline",
                  "%%PageBoundingBox: 0 0 100 100\nq 0 0 100 100 rectclip 1 0 0 rg 20 0 m 30 0 l 30 10 l h f\n0 0 100 100 re W n\nQ\n",
                  {{{30, 0}, {30, 10}, {20, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        // Cairo paints a shape that covers the whole page as "rectfill" of the clip in force.
        CairoCase{"RectfillPaintsARectangle", "1 0 0 rg\n0 0 48 36 rectfill\n0 0 1 rg 60 0 m 70 0 l 70 10 l h f\n",
                  {{{48, 0}, {48, 36}, {0, 36}, {0, 0}}, {{70, 0}, {70, 10}, {60, 0}}},
                  {{Rgb(255, 0, 0), kNone}, {Rgb(0, 0, 255), kNone}}},
        CairoCase{"RectfillPaintsTheClipInForce",
                  "q 0 0 m 10 0 l 5 8 l h W n\n1 0 0 rg\n0 0 100 100 rectfill\nQ\n0 g 20 0 5 5 rectfill\n",
                  {{{10, 0}, {5, 8}, {0, 0}}, {{25, 0}, {25, 5}, {20, 5}, {20, 0}}},
                  {{Rgb(255, 0, 0), kNone}, {Rgb(0, 0, 0), kNone}}},
        // A box around a clip path, clipped to first, is no outline: cut, it would cross the drawing.
        CairoCase{"RectangleClipNarrowedByAnotherIsNoOutline",
                  "q 0 0 20 20 re W n\n0 0 m 10 0 l 5 8 l h W n\n1 0 0 rg\n0 0 100 100 rectfill\nQ\n",
                  {{{10, 0}, {5, 8}, {0, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        // Each part of a clipped group is clipped again by the same path: it is cut once.
        CairoCase{"ClipRepeatedForTheNextPartIsKeptOnce",
                  "q 0 0 m 10 0 l 5 8 l h W n\n1 0 0 rg 0 0 100 100 rectfill\nQ q 0 0 m 10 0 l 5 8 l h W n\n"
                  "0 0 1 rg 4 1 m 6 1 l 6 5 l h f\nQ\n",
                  {{{10, 0}, {5, 8}, {0, 0}}, {{6, 1}, {6, 5}, {4, 1}}},
                  {{Rgb(255, 0, 0), kNone}, {Rgb(0, 0, 255), kNone}}},
        // Only the page's rectangle is no outline, not any shape that happens to fill the page.
        CairoCase{"ShapeAsLargeAsThePageStaysAnOutline",
                  "%%PageBoundingBox: 0 0 10 8\nq 0 0 m 10 0 l 5 8 l h W n\n1 0 0 rg\n0 0 10 8 rectfill\nQ\n",
                  {{{10, 0}, {5, 8}, {0, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        CairoCase{"LineAfterCloseStartsAfresh", "0 0 m 10 0 l 10 10 l h 20 20 l 1 0 0 rg f 0 g\n",
                  {{{10, 0}, {10, 10}, {0, 0}}}, {{Rgb(255, 0, 0), kNone}}},
        // A blur or shadow: two clips around a picture, whose data holds operators of its own.
        CairoCase{"ClipsAroundAPictureAreNoOutlines",
                  "1 0 0 rg 20 0 m 30 0 l 30 10 l h f\nq 0.5 0 59 59 re W n\nq\n0 0 61 60 re W n\n"
                  "[ 59 0 0 -59 0.6 59 ] concat\n/cairo_ascii85_file currentfile /ASCII85Decode filter def\n"
                  "<< /ImageType 1 /Width 8 /DataSource cairo_ascii85_file /FlateDecode filter >>\ncairo_image\n"
                  " Gb]9[m]5[l]0 0 m 900 900 l 5 5 l f(ab\n 1e9[re]~>\nQ\nQ\n40 0 m 50 0 l 50 10 l h 0 g f\n",
                  {{{30, 0}, {30, 10}, {20, 0}}, {{50, 0}, {50, 10}, {40, 0}}},
                  {{Rgb(255, 0, 0), kNone}, {Rgb(0, 0, 0), kNone}}},
        // A picture clipped to a shape: the shape stays the outline to cut.
        CairoCase{"ShapeClippingAPictureStaysAnOutline",
                  "q 0 0 m 10 0 l 5 8 l h 0 0 m W n\n[ 10 0 0 -8 0 8 ] concat\n"
                  "/cairo_ascii85_file currentfile /ASCII85Decode filter def\n<< /ImageType 1 >>\ncairo_image\n"
                  " Gb]9[m]~>\nQ\n",
                  {{{10, 0}, {5, 8}, {0, 0}}}, {{Rgb(0, 0, 0), kNone}}},
        // The cell is drawn where the pattern paints: the filled shape, in the cell's first colour.
        CairoCase{"PatternCellIsNotDrawnWhereItIsDefined",
                  "/CairoPattern {\nq 0 0 1000 1000 rectclip\n  q\n0 0.6 0 rg\n800 500 m 200 800 l 200 200 l h f\n"
                  "1 0 0 rg\n0 0 3000 3000 re f\n  Q\n Q } bind def\n<< /PatternType 1 /PaintType 1\n"
                  "   /PaintProc { pop CairoPattern }\n>>\n[ 0.0075 0 0 0.0075 -7 -7 ]\nmakepattern setpattern\n"
                  "10 10 60 60 re f\n0 g\n80 0 m 90 0 l 90 10 l h f\n",
                  {{{70, 10}, {70, 70}, {10, 70}, {10, 10}}, {{90, 0}, {90, 10}, {80, 0}}},
                  {{Rgb(0, 153, 0), kNone}, {Rgb(0, 0, 0), kNone}}},
        // A picture whose data was given before it (inside a pattern) reads nothing behind it.
        CairoCase{"PictureFromGivenDataLeavesWhatFollows",
                  "/CairoData [\n<~GanrR0l3~>] def\n<< /ImageType 1 /DataSource { cairo_data_source } >>\n"
                  "cairo_image\n1 0 0 rg 20 0 m 30 0 l 30 10 l h f\n",
                  {{{30, 0}, {30, 10}, {20, 0}}}, {{Rgb(255, 0, 0), kNone}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cairo writes the dash and the gap of a stroke as the drawing gives them, in the stroke's user
// space: both are kept (in millimetres), as its PDF and its SVG give them.
TEST(EpsCairo, DashesKeepTheirDashAndGap)
{
    struct Case {
        const char* name;
        std::string body;
        float dash, gap;     // millimetres
    };
    const float mm = 25.4f / 72;
    const std::vector<Case> cases = {
        {"TwoValues", "[ 10 5] 0 d\n0 0 m 100 0 l 0 g S\n", 10 * mm, 5 * mm},
        {"OneValue", "[ 6] 0 d\n0 0 m 100 0 l 0 g S\n", 6 * mm, 6 * mm},
        {"UnderAScale", "2 0 0 2 0 0 cm\n[ 10 5] 0 d\n0 0 m 100 0 l 0 g S\n", 20 * mm, 10 * mm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        RunCairo(im, c.body);
        ASSERT_EQ(im.objects.size(), 1u);
        EXPECT_EQ(im.objects[0].flags & OBJ_OWN_VALUES, uint64_t(OBJ_OWN_VALUES));
        EXPECT_NEAR(im.objects[0].pounce[0], c.dash, 1e-4);
        EXPECT_NEAR(im.objects[0].pounce[1], c.gap, 1e-4);
    }
}

// A gradient that strokes a path reaches cairo's EPS as a gradient pattern: the stroke takes the
// colour the gradient starts with, as its SVG and its PDF open it.
TEST(EpsCairo, AGradientStrokeTakesItsFirstColour)
{
    const std::string body =
        "/CairoFunction\n<< /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0.878431 0.0627451 0.0627451 ]\n"
        "/C1 [ 0.0627451 0.0627451 0.878431 ] /N 1 >>\n/CairoFunction exch def\n"
        "<< /PatternType 2\n /Shading\n << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [ 0 0 10 0 ]\n"
        "    /Function CairoFunction >>\n>>\n[ 1 0 0 1 0 0 ]\nmakepattern setpattern\n"
        "0 0 m 100 0 l S\n0 g 0 20 m 100 20 l S\n";
    Imported im;
    RunCairo(im, body);
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(im.objects[0].stroke, Rgb(0xe0, 0x10, 0x10));
    EXPECT_EQ(im.objects[1].stroke, Rgb(0, 0, 0));
}

// A fill closes the path it paints: the closing side is cut; a fill of a line paints nothing,
// and the line's stroke is what opens.
TEST(EpsCairo, AFillClosesItsPathAndALineFilledPaintsNothing)
{
    const std::string body = "0 0 m 10 0 l 10 10 l 1 0 0 rg f\n"
                             "20 0 m 30 10 l 0 g f 20 0 m 30 10 l 0 0 1 rg S\n";
    Imported im;
    RunCairo(im, body);
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(im.objects[0].fill, Rgb(255, 0, 0));
    EXPECT_EQ(im.objects[1].stroke, Rgb(0, 0, 255));
    EXPECT_EQ(im.objects[1].fill >> 24 & 0xff, 8u);
    // The filled triangle is a closed ring; the line stays open.
    std::vector<bool> open;
    for (PathObject* o = im.doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            open.push_back(IsOpenRing(o));
    EXPECT_EQ(open, (std::vector<bool>{false, true}));
}

// Pictures are not cut: a drawing that holds one beside its shapes says that it was left out; a
// shape that clips a picture is its outline and nothing is said.
TEST(EpsCairo, PicturesLeftOutAreSaid)
{
    const std::string picture = "/cairo_ascii85_file currentfile /ASCII85Decode filter def\n"
                                "<< /ImageType 1 /Width 8 /DataSource cairo_ascii85_file >>\ncairo_image\n"
                                " Gb]9[m]~>\n";
    struct Case {
        const char* name;
        std::string body;
        size_t objects;
        bool said;
    };
    const std::vector<Case> cases = {
        {"InARectangle", "q 0 0 50 50 re W n\n" + picture + "Q\n1 0 0 rg 60 0 m 70 0 l 70 10 l h f\n", 1, true},
        {"ClippedToAShape", "q 0 0 m 10 0 l 5 8 l h W n\n" + picture + "Q\n1 0 0 rg 60 0 m 70 0 l 70 10 l h f\n", 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        RunCairo(im, c.body);
        EXPECT_EQ(im.objects.size(), c.objects);
        bool said = false;
        for (const std::string& m : im.frame.messages)
            said = said || m.find("The drawing holds pictures, which cannot be cut; they were left out.") != std::string::npos;
        EXPECT_EQ(said, c.said);
    }
}

namespace {

// Picture data in the file behind its operator is no drawing, in any dialect: it is passed over
// up to its filter's end marker, even where it holds operator names and an open string.
struct PictureCase {
    const char* name;
    const char* file;
    std::string body;
};

// Picture data as a procedure reads it from the file: bytes of every kind, operator names and
// an open string among them.
const char kRawBytes[] = "8 8 8 [ 8 0 0 8 0 0 ] { currentfile 24 string readstring pop } false 3 colorimage\n"
                        "\x00\x9f\r9 0 m 900 900 l 5 5 l f\n(\xff\x00[\n 1e9 0 c \n";
const std::string kRawPicture(kRawBytes, sizeof kRawBytes - 1);

// An ASCII85 picture of an EPS file whose data is `data`; a triangle in the data would be drawn
// if the data ended too soon.
std::string Ascii85Picture(const std::string& data)
{
    return "/DataSource currentfile /ASCII85Decode filter def\n8 8 8 [ 8 0 0 8 0 0 ] DataSource false 3 colorimage\n" +
           data;
}
const char kTriangleInData[] = " 0 0 m 900 900 l 5 5 l f\n";

// Data behind the comment that declares its length, up to the end comment.
std::string Declared(const std::string& begin, const std::string& unit, const std::string& data,
                     const std::string& end = "%%EndData")
{
    return begin + std::to_string(data.size()) + unit + "\n" + data + end + "\n";
}

class PictureData : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureData, IsPassedOverUpToItsEndMarker)
{
    const PictureCase& c = GetParam();
    Imported im;
    im.Run(WriteTemp(c.file, Ps("", "0 0 m 10 0 l 10 10 l f\n" + c.body + "20 0 m 30 0 l 30 10 l f\n")));
    PathCase pc{c.name, "", "", "", {{{10, 0}, {10, 10}, {0, 0}}, {{30, 0}, {30, 10}, {20, 0}}}, {}};
    ExpectRings(im, pc);
}

INSTANTIATE_TEST_SUITE_P(
    Eps, PictureData,
    ::testing::Values(
        PictureCase{"Ascii85InAnEpsFile", "t.eps",
                    "/DataSource currentfile /ASCII85Decode filter /FlateDecode filter def\n"
                    "8 8 8 [ 8 0 0 8 0 0 ] DataSource false 3 colorimage\n9[m]5[l]0 0 m 900 900 l 5 5 l f(x\n"
                    "3[l]1e9 0[c]~>\n"},
        PictureCase{"Ascii85InAnIllustratorFile", "t.ai",
                    "gsave\n/Data currentfile /ASCII85Decode filter def\n8 8 8 [ 8 0 0 8 0 0 ] Data image\n"
                    " 9[m]5[L]0 0 m 900 900 l f(x\n~>\ngrestore\n"},
        PictureCase{"AsciiHexInAPsFile", "t.ps",
                    "8 8 1 [ 8 0 0 8 0 0 ] currentfile /ASCIIHexDecode filter imagemask\n"
                    "ff 0c 1 [m] 5 5 [l] 40 40 [l] f\nff>\n"},
        // Data read by a procedure, with no filter to end it: its length is declared before it.
        PictureCase{"DeclaredBinaryBytesInAPsFile", "t.ps", Declared("%%BeginData: ", " Binary Bytes", kRawPicture)},
        PictureCase{"DeclaredBytesOnALongCommentLine", "t.ai",
                    Declared("%%BeginData:                  ", " Binary Bytes", kRawPicture)},
        PictureCase{"DeclaredLinesInAnEpsFile", "t.eps",
                    "%%BeginData: 3 ASCII Lines\n8 8 1 [ 8 0 0 8 0 0 ] { currentfile 1 string readline } image\n"
                    "9 0 m 900 900 l 5 5 l f\n(x 0 0 m\n%%EndData\n"},
        PictureCase{"DeclaredBinaryInAnEpsFile", "t.eps", Declared("%%BeginBinary: ", "", kRawPicture, "%%EndBinary")},
        // A count that does not end at the end comment is not trusted: nothing is passed over.
        // The end marker ends the data only where the reader sees it as part of a word: not in a
        // long comment line, not behind a zero byte, not split over the line length.
        PictureCase{"EndMarkerInALongCommentLineIsData", "t.eps",
                    Ascii85Picture(std::string("%9[m]5[l] a comment line long enough ~>") + kTriangleInData + "3[l]~>\n")},
        PictureCase{"EndMarkerBehindAZeroByteIsData", "t.eps",
                    Ascii85Picture(std::string("Gb]9 ", 5) + '\0' + "~>" + kTriangleInData + "3[l]~>\n")},
        PictureCase{"EndMarkerSplitByTheLineLengthIsData", "t.eps",
                    Ascii85Picture(std::string(4094, 'A') + "~>" + kTriangleInData + "3[l]~>\n")},
        // The drawing goes on right behind the word that ends the data, on the same line.
        PictureCase{"DrawingGoesOnBehindTheEndMarker", "t.eps", Ascii85Picture("Gb]9[m]0 0 m 900 900 l f\nGb]9~> ")},
        PictureCase{"DataOnThePictureOperatorsLine", "t.eps",
                    "8 8 8 [ 8 0 0 8 0 0 ] currentfile /ASCII85Decode filter false 3 colorimage 0 0 m 900 900 l f "
                    "Gb~>\n"},
        PictureCase{"CountThatMissesTheEndSkipsNothing", "t.ps",
                    "%%BeginData: 99999 Binary Bytes\n8 8 1 [ 8 0 0 8 0 0 ] { pop } image\n%%EndData\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Live text that was not turned into outlines is not imported: the user hears so, and what is
// there to cut stays.
TEST(EpsText, TextObjectsAreSaidToNeedConvertingAndTheOutlinesStay)
{
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        size_t objects;
    } cases[] = {
        {"Illustrator point text", "t.ai",
         Ps("", "0 0 m 10 0 l 10 10 l f\n0 To\n1 0 0 1 100 80 0 Tp\nTP\n0 Tr\n(Sign) Tx\nTO\n"), 1},
        {"Illustrator text only", "t.ai", Ps("", "0 To\n1 0 0 1 100 80 0 Tp\nTP\n(Sign) Tx\nTO\n"), 0},
        {"cairo glyph runs", "t.eps",
         Ps(kCairo, "%%EndPageSetup\n0 0 m 10 0 l 10 10 l h 0 g f\nBT\n10 0 0 -10 0 20 Tm\n/f-0-0 1 Tf\n(Sign)Tj\nET\n"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        im.Run(WriteTemp(c.file, c.text));
        EXPECT_EQ(im.objects.size(), c.objects);
        bool said = false;
        for (const std::string& m : im.frame.messages)
            said = said || m.find("Text needs to be converted to paths.") != std::string::npos;
        EXPECT_TRUE(said);
        EXPECT_EQ(im.NothingFound(), c.objects == 0);
    }
    Imported plain;
    plain.Run(WriteTemp("t.ai", Ps("", "0 0 m 10 0 l 10 10 l f\n")));
    EXPECT_TRUE(plain.frame.messages.empty());
}

// An object's box is its outline's box: a stroked path that ends just short of where it began
// is closed without reaching back, and the point it began from is no part of the box.
TEST(EpsSizes, TheBoxIsTheOutlinesBoxWithoutTheStartPoint)
{
    Imported im;
    im.Run(WriteTemp("t.eps", Ps("", "10.003 10 m 0 0 l 10 0 l 10 10 l S\n20 0 m 30 0 l 30 10 l f\n")));
    ASSERT_EQ(im.objects.size(), 2u);
    ASSERT_EQ(im.objects[0].nodes.size(), 3u);
    const float expected[4] = {0, 0, 10, 10};
    EXPECT_EQ(std::memcmp(im.objects[0].bbox, expected, sizeof expected), 0)
        << im.objects[0].bbox[0] << " " << im.objects[0].bbox[1] << " " << im.objects[0].bbox[2] << " "
        << im.objects[0].bbox[3];
    EXPECT_EQ(im.doc.range[2], 30.0f);
}

// Nothing beyond 100 m is cut: such objects are left out, a drawing spread wider is refused, and
// either is said.
TEST(EpsSizes, ObjectsBeyondAHundredMetresAreLeftOutOrTheDrawingRefused)
{
    Imported trimmed;
    trimmed.Run(WriteTemp("t.eps", Ps("", "0 0 m 10 0 l 10 10 l f\n0 0 m 1e12 0 l 1e12 10 l f\n")));
    ASSERT_EQ(trimmed.objects.size(), 1u);
    EXPECT_FLOAT_EQ(trimmed.objects[0].bbox[2], 10.0f);
    ASSERT_EQ(trimmed.frame.messages.size(), 1u);
    EXPECT_EQ(trimmed.frame.messages[0].rfind("Message: Parts of the drawing are larger than 100 m", 0), 0u);

    Imported refused;
    refused.Run(WriteTemp("t.eps", Ps("", "0 0 m 10 0 l 10 10 l f\n300000 0 m 300010 0 l 300010 10 l f\n")));
    EXPECT_TRUE(refused.objects.empty());
    ASSERT_EQ(refused.frame.messages.size(), 1u);
    EXPECT_EQ(refused.frame.messages[0].rfind("Message: The drawing spans more than 100 m", 0), 0u);

    Imported banner;   // 90 m
    banner.Run(WriteTemp("t.eps", Ps("", "0 0 m 255118 0 l 255118 10 l f\n")));
    EXPECT_EQ(banner.objects.size(), 1u);
    EXPECT_TRUE(banner.frame.messages.empty());
}

}
