// EPS files as Inkscape and rsvg-convert write them (through cairo) from drawings made here: blur
// and shadow fallbacks, embedded pictures, pattern fills and text. What is imported must be what
// Ghostscript draws, pictures left aside, allowing for half the widest stroke.
#include "ConvertedDrawings.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "import/cSvgImport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace epstest;

namespace {

struct Drawing {
    const char* name;
    std::string svg;
    size_t objects;            // cut objects expected
    double tolerance;          // of the imported box against Ghostscript's: half the widest stroke
};

std::vector<Drawing> Drawings()
{
    const std::string photo = NoisePngDataUri(320, 240);
    return {
        {"BlurredCircleBesideAFramedSquareAndACurve",
         Svg("width='200' height='150' viewBox='0 0 200 150'",
             "<defs><filter id='b' x='-0.5' y='-0.5' width='2' height='2'><feGaussianBlur stdDeviation='4'/>"
             "</filter></defs>"
             "<circle cx='60' cy='70' r='30' fill='#336699' filter='url(#b)'/>"
             "<rect x='110' y='40' width='60' height='60' fill='#cc3300' stroke='#000' stroke-width='2'/>"
             "<path d='M20 130 C60 100 140 160 180 130' fill='none' stroke='#000' stroke-width='3'/>"),
         3, 1.5},
        {"ShadowedGroupBesideAPlainSquare",
         Svg("width='220' height='160' viewBox='0 0 220 160'",
             "<defs><filter id='s' x='-0.3' y='-0.3' width='1.6' height='1.6'>"
             "<feDropShadow dx='4' dy='4' stdDeviation='3'/></filter></defs>"
             "<g filter='url(#s)'><path d='M30 30 L190 30 L110 130 Z' fill='#ffcc00'/></g>"
             "<rect x='150' y='120' width='40' height='30' fill='#0066cc'/>"),
         1, 0.5},
        {"PhotoBesideAnOrangePanel",
         Svg("width='160' height='120' viewBox='0 0 160 120'",
             "<image x='10' y='10' width='80' height='60' xlink:href='" + photo + "'/>"
             "<rect x='100' y='20' width='50' height='80' fill='#ff8800'/>"),
         1, 0.5},
        {"TwoPhotosInsideAFrame",
         Svg("width='200' height='120' viewBox='0 0 200 120'",
             "<rect x='5' y='5' width='190' height='110' fill='none' stroke='#000' stroke-width='2'/>"
             "<image x='10' y='10' width='80' height='60' xlink:href='" + photo + "'/>"
             "<image x='110' y='40' width='70' height='50' xlink:href='" + photo + "' transform='rotate(5 140 60)'/>"),
         1, 1.0},
        {"PatternFilledSquareAndCircle",
         Svg("width='200' height='100' viewBox='0 0 200 100'",
             "<defs><pattern id='dots' width='10' height='10' patternUnits='userSpaceOnUse'>"
             "<circle cx='5' cy='5' r='3' fill='#009900'/></pattern>"
             "<pattern id='stripes' width='8' height='8' patternUnits='userSpaceOnUse' patternTransform='rotate(45)'>"
             "<rect width='4' height='8' fill='#0000ff'/><path d='M0 0 L8 8' stroke='#ff0000'/></pattern></defs>"
             "<circle cx='50' cy='50' r='40' fill='url(#dots)'/>"
             "<rect x='110' y='10' width='80' height='80' fill='url(#stripes)' stroke='#000' stroke-width='2'/>"),
         3, 1.0},
        // A shape covering the whole page reaches the file as the page's "rectfill" from
        // rsvg-convert, as a rectangle from Inkscape.
        {"FlagOnABackgroundCoveringThePage",
         Svg("width='200' height='100' viewBox='0 0 200 100'",
             "<rect width='200' height='100' fill='#d00'/><rect x='20' y='20' width='50' height='30' fill='#fff'/>"
             "<circle cx='150' cy='50' r='20' fill='#00d'/>"),
         3, 0.5},
        // A clipped group: the clip path is cut once, in the colour painted into it, with what
        // lies inside; the boxes around the clip are no outlines.
        {"ClippedGroupInACircle",
         Svg("width='200' height='100' viewBox='0 0 200 100'",
             "<defs><clipPath id='c'><circle cx='100' cy='50' r='40'/></clipPath></defs>"
             "<g clip-path='url(#c)'><rect width='200' height='100' fill='#d00'/>"
             "<rect x='90' y='20' width='20' height='60' fill='#00d'/></g>"),
         2, 0.5},
        // A gradient's rectangle that is all the page holds: the page is cropped to it, and it is
        // still the outline.
        {"LinearGradientRectangleAlone",
         Svg("width='60mm' height='40mm' viewBox='0 0 60 40'",
             "<defs><linearGradient id='g'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/>"
             "</linearGradient></defs><rect x='5' y='5' width='50' height='30' fill='url(#g)'/>"),
         1, 0.5},
        {"RadialGradientRectangleAlone",
         Svg("width='60mm' height='40mm' viewBox='0 0 60 40'",
             "<defs><radialGradient id='g'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/>"
             "</radialGradient></defs><rect x='5' y='5' width='50' height='30' fill='url(#g)'/>"),
         1, 0.5},
        {"PhotoPatternFillsACircle",
         Svg("width='120' height='100' viewBox='0 0 120 100'",
             "<defs><pattern id='p' width='20' height='15' patternUnits='userSpaceOnUse'>"
             "<image width='20' height='15' xlink:href='" + photo + "'/></pattern></defs>"
             "<circle cx='50' cy='50' r='40' fill='url(#p)'/><rect x='95' y='10' width='20' height='80' fill='#333'/>"),
         2, 0.5},
    };
}

class CairoDrawings : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override
    {
        if (!HaveTool(GetParam()))
            GTEST_SKIP() << ToolName(GetParam()) << " or gs is not installed";
    }
};

TEST_P(CairoDrawings, ImportAsGhostscriptDrawsThemWithoutPictures)
{
    Tool tool = GetParam();
    for (const Drawing& d : Drawings()) {
        SCOPED_TRACE(d.name);
        std::string eps = Convert(tool, d.svg, "eps");
        ASSERT_FALSE(eps.empty()) << ToolName(tool) << " wrote no EPS";
        Imported im;
        im.Run(eps);
        ASSERT_EQ(im.dialect, EPS_DIALECT_CAIRO);
        EXPECT_EQ(im.objects.size(), d.objects);
        EXPECT_FALSE(im.NothingFound());
        ExpectGhostscriptBox(im, eps, d.tolerance, true);
    }
}

// A pattern's cell is drawn where the pattern paints, not where it is defined: the filled shape
// is the object, in the pattern's first colour.
TEST_P(CairoDrawings, PatternFillsCutTheShapeInThePatternsFirstColour)
{
    Tool tool = GetParam();
    std::string eps = Convert(tool, Svg("width='100' height='100' viewBox='0 0 100 100'",
                                        "<defs><pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
                                        "<circle cx='5' cy='5' r='3' fill='#009900'/><rect width='2' height='2' "
                                        "fill='#ff0000'/></pattern></defs>"
                                        "<rect x='10' y='10' width='80' height='80' fill='url(#p)'/>"), "eps");
    ASSERT_FALSE(eps.empty());
    Imported im;
    im.Run(eps);
    ASSERT_EQ(im.objects.size(), 1u);
    EXPECT_EQ(im.objects[0].fill, Rgb(0, 153, 0));
    EXPECT_EQ(im.objects[0].nodes.size(), 4u);
    // 80 user units are 60 points.
    EXPECT_NEAR(im.objects[0].bbox[2] - im.objects[0].bbox[0], 60.0, 0.1);
    EXPECT_NEAR(im.objects[0].bbox[3] - im.objects[0].bbox[1], 60.0, 0.1);
}

// Pictures are not cut: a drawing of pictures only is a file with nothing to cut, and is said so.
TEST_P(CairoDrawings, PicturesAloneAreAFileWithNothingToCut)
{
    Tool tool = GetParam();
    std::string photo = NoisePngDataUri(40, 30);
    std::string eps = Convert(tool, Svg("width='100' height='80' viewBox='0 0 100 80'",
                                        "<image x='10' y='10' width='80' height='60' xlink:href='" + photo + "'/>"
                                        "<g filter='url(#b)'><circle cx='50' cy='40' r='20'/></g>"
                                        "<defs><filter id='b'><feGaussianBlur stdDeviation='3'/></filter></defs>"), "eps");
    ASSERT_FALSE(eps.empty());
    Imported im;
    im.Run(eps);
    EXPECT_TRUE(im.objects.empty());
    EXPECT_TRUE(im.NothingFound());
}

// Text Inkscape wrote with its font is not imported: the user hears so, the rest stays. What
// rsvg-convert writes as outlines is cut like any outline.
TEST_P(CairoDrawings, TextIsSaidToNeedConvertingToPaths)
{
    Tool tool = GetParam();
    std::string eps = Convert(tool, Svg("width='200' height='80' viewBox='0 0 200 80'",
                                        "<rect x='10' y='10' width='30' height='30' fill='#cc0000'/>"
                                        "<text x='60' y='40' font-family='sans-serif' font-size='24'>Sign</text>"), "eps");
    ASSERT_FALSE(eps.empty());
    Imported im;
    im.Run(eps);
    if (tool == Tool::Rsvg) {
        EXPECT_GT(im.objects.size(), 4u);   // the square and the letters
        EXPECT_TRUE(im.frame.messages.empty());
        return;
    }
    EXPECT_EQ(im.objects.size(), 1u);
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_NE(im.frame.messages[0].find("Text needs to be converted to paths."), std::string::npos);
}

// The objects an SVG opens as: the shown colour of each and whether it is filled.
std::multiset<std::pair<uint64_t, bool>> SvgOpens(const std::string& svg)
{
    cDocument doc;
    cSvgImport imp(&doc);
    std::multiset<std::pair<uint64_t, bool>> out;
    if (!imp.Import(wxString::FromUTF8(WriteTemp("drawing.svg", svg))))
        return out;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode) {
            const bool filled = ((o->fillColour >> 24) & 0xff) == 2;
            out.insert({(filled ? o->fillColour : o->strokeColour) & 0xFFFFFFFF, filled});
        }
    return out;
}

std::multiset<std::pair<uint64_t, bool>> Opens(const Imported& im)
{
    std::multiset<std::pair<uint64_t, bool>> out;
    for (const Obj& o : im.objects) {
        const bool filled = ((o.fill >> 24) & 0xff) == 2;
        out.insert({(filled ? o.fill : o.stroke) & 0xFFFFFFFF, filled});
    }
    return out;
}

// Cairo writes a shape both filled and outlined as a fill and then a stroke of the same path:
// in one colour it is cut once, as its fill, as its SVG and its PDF open it; in two colours the
// outline is a layer of its own (the SVG, which cuts its element as the fill, says so). Paths in
// transformed groups, with holes and curves, alike.
TEST_P(CairoDrawings, AShapeFilledAndOutlinedIsCutOnceAsItsFill)
{
    Tool tool = GetParam();
    const std::string svg = Svg("width='200mm' height='100mm' viewBox='0 0 200 100'",
                                "<rect x='10' y='10' width='40' height='20' fill='#000' stroke='#000'/>"
                                "<g transform='translate(60 10) scale(2 1) rotate(10)'>"
                                "<circle cx='10' cy='15' r='8' fill='#c00000' stroke='#c00000' stroke-width='2'/></g>"
                                "<rect x='110' y='10' width='30' height='20' stroke='#0000c0' fill='#c00000'/>"
                                "<path d='M150 10 h40 v40 h-40 Z M160 20 v20 h20 v-20 Z' fill='#00a000' "
                                "stroke='#00a000' stroke-width='3'/>");
    auto want = SvgOpens(svg);
    ASSERT_EQ(want.size(), 5u);
    want.insert({Rgb(0, 0, 0xc0) & 0xFFFFFFFF, false});
    for (const char* format : {"eps", "pdf"}) {
        SCOPED_TRACE(format);
        std::string file = Convert(tool, svg, format);
        ASSERT_FALSE(file.empty());
        Imported im;
        im.Run(file);
        EXPECT_EQ(Opens(im), want);
        // The black rectangle is 40 x 20 mm, cut once.
        size_t black = 0;
        for (const Obj& o : im.objects)
            if (o.fill == Rgb(0, 0, 0)) {
                ++black;
                EXPECT_NEAR(o.bbox[2] - o.bbox[0], 40 * 72 / 25.4, 0.1);
            }
        EXPECT_EQ(black, 1u);
    }
}

// A clip path is cut only where something paints into it: a circle clipping two rectangles is
// no outline (the file opens as its SVG and its PDF do, the two rectangles), while the circle a
// gradient fills is the gradient's outline, once, even in a clipped group.
TEST_P(CairoDrawings, ClipPathsAreCutOnlyWherePainted)
{
    Tool tool = GetParam();
    struct Case {
        const char* name;
        std::string svg;
        std::multiset<std::pair<uint64_t, bool>> want;
    };
    const std::vector<Case> cases = {
        {"CircleClippingTwoRectangles",
         Svg("width='100mm' height='100mm' viewBox='0 0 100 100'",
             "<defs><clipPath id='c'><circle cx='50' cy='50' r='40'/></clipPath></defs>"
             "<g clip-path='url(#c)'><rect width='100' height='45' fill='#000'/>"
             "<rect y='55' width='100' height='45' fill='#000'/></g>"),
         {{Rgb(0, 0, 0), true}, {Rgb(0, 0, 0), true}}},
        {"GradientCircleInAClippedGroup",
         Svg("width='100mm' height='100mm' viewBox='0 0 100 100'",
             "<defs><clipPath id='c'><rect x='5' y='5' width='60' height='90'/></clipPath>"
             "<linearGradient id='g'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/>"
             "</linearGradient></defs>"
             "<g clip-path='url(#c)'><circle cx='50' cy='50' r='30' fill='url(#g)'/>"
             "<rect x='10' y='80' width='20' height='10' fill='#0a0'/></g>"),
         {{Rgb(255, 0, 0), true}, {Rgb(0, 170, 0), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string eps = Convert(tool, c.svg, "eps");
        ASSERT_FALSE(eps.empty());
        Imported im;
        im.Run(eps);
        EXPECT_EQ(Opens(im), c.want);
    }
}

INSTANTIATE_TEST_SUITE_P(Eps, CairoDrawings, ::testing::Values(Tool::Inkscape, Tool::Rsvg),
                         [](const auto& info) { return std::string(info.param == Tool::Inkscape ? "Inkscape" : "Rsvg"); });

}
