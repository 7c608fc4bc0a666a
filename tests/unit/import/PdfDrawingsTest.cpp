// PDF pages as Inkscape and rsvg-convert write them, and EPS files that Ghostscript's eps2write
// made from such a page: both are read with the operators of a PDF page, whatever wrote them, and
// must open where Ghostscript draws them (allowing for half the widest stroke; none of these
// drawings holds a picture, though eps2write paints gradients as one), with nothing lost
// in silence.
#include "ConvertedDrawings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace epstest;

namespace {

struct Drawing {
    const char* name;
    std::string svg;
    size_t minObjects;         // cut objects at least
    double tolerance;          // of the imported box against Ghostscript's: half the widest stroke
};

std::vector<Drawing> Drawings()
{
    return {
        // A stroke drawn in a squeezed coordinate system: 100 x 80 units squeezed to half the width.
        {"EllipseStrokedInAHalfWidthScale",
         Svg("width='100mm' height='100mm' viewBox='0 0 100 100'",
             "<g transform='scale(0.5 1)'><ellipse cx='100' cy='50' rx='50' ry='40' fill='none' stroke='#000' "
             "stroke-width='1'/></g>"),
         1, 1.5},
        {"RectanglesOnly",
         Svg("width='120' height='60' viewBox='0 0 120 60'",
             "<rect x='10' y='10' width='40' height='40' fill='#c00'/><rect x='70' y='5' width='40' height='50' "
             "fill='#00c'/>"),
         2, 0.1},
        // Stripes are rectangles, the star a polygon.
        {"FlagWithStripesAndAStar",
         Svg("width='190' height='100' viewBox='0 0 190 100'",
             "<rect width='190' height='100' fill='#b22234'/>"
             "<rect y='15' width='190' height='15' fill='#fff'/><rect y='45' width='190' height='15' fill='#fff'/>"
             "<rect y='75' width='190' height='15' fill='#fff'/><rect width='76' height='54' fill='#3c3b6e'/>"
             "<polygon points='38,10 44,28 63,28 48,39 53,57 38,46 23,57 28,39 13,28 32,28' fill='#fff'/>"),
         6, 0.1},
        {"StrokedCurveAndAFramedSquare",
         Svg("width='200' height='150' viewBox='0 0 200 150'",
             "<rect x='110' y='40' width='60' height='60' fill='#cc3300' stroke='#000' stroke-width='2'/>"
             "<path d='M20 130 C60 100 140 160 180 130' fill='none' stroke='#000' stroke-width='3'/>"),
         2, 1.5},
        // A group with an opacity is a form that the page paints where the group stands.
        {"TranslucentGroupMovedAndTurned",
         Svg("width='200' height='120' viewBox='0 0 200 120'",
             "<g opacity='0.5' transform='translate(120 20) rotate(30)'><rect width='40' height='30' fill='#06c'/>"
             "</g><circle cx='40' cy='60' r='30' fill='#0a0'/>"),
         2, 0.1},
        {"GradientFilledCircleBesideASquare",
         Svg("width='160' height='100' viewBox='0 0 160 100'",
             "<defs><linearGradient id='g'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/>"
             "</linearGradient></defs>"
             "<circle cx='50' cy='50' r='40' fill='url(#g)'/><rect x='110' y='20' width='40' height='60' fill='#333'/>"),
         2, 0.1},
    };
}

class ConvertedPages : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override
    {
        if (!HaveTool(GetParam()))
            GTEST_SKIP() << ToolName(GetParam()) << " or gs is not installed";
    }
    // The page as the tool writes it: PDF, or Ghostscript's EPS of Inkscape's PDF.
    std::string Page(const std::string& svg) { return Convert(GetParam(), svg, "pdf"); }
};

TEST_P(ConvertedPages, OpenWhereGhostscriptDrawsThem)
{
    for (const Drawing& d : Drawings()) {
        SCOPED_TRACE(d.name);
        // eps2write paints whatever lies under transparency as one picture.
        if (GetParam() == Tool::Ghostscript && std::string(d.name).find("Translucent") != std::string::npos)
            continue;
        std::string file = Page(d.svg);
        ASSERT_FALSE(file.empty()) << ToolName(GetParam()) << " wrote nothing";
        Imported im;
        im.Run(file);
        EXPECT_GE(im.objects.size(), d.minObjects);
        EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
        ExpectGhostscriptBox(im, file, d.tolerance);
    }
}

// The drawing of the report: an ellipse stroked inside scale(0.5 1) is 50 x 80 mm, not 110 x 80.
TEST_P(ConvertedPages, EllipseInAHalfWidthScaleIsFiftyByEightyMillimetres)
{
    std::string file = Page(Drawings()[0].svg);
    ASSERT_FALSE(file.empty());
    Imported im;
    im.Run(file);
    ASSERT_EQ(im.objects.size(), 1u);
    ExpectSizeMm(im, 50.0, 80.0);
}

// A pattern's cell is drawn where the pattern paints, not where it is defined: the filled shape
// is the object, in the pattern's first colour.
TEST_P(ConvertedPages, PatternFillsCutTheShapeInThePatternsFirstColour)
{
    std::string file = Page(Svg("width='100' height='100' viewBox='0 0 100 100'",
                                "<defs><pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
                                "<circle cx='5' cy='5' r='3' fill='#009900'/><rect width='2' height='2' "
                                "fill='#ff0000'/></pattern></defs>"
                                "<rect x='10' y='10' width='80' height='80' fill='url(#p)'/>"));
    ASSERT_FALSE(file.empty());
    Imported im;
    im.Run(file);
    ASSERT_EQ(im.objects.size(), 1u);
    if (GetParam() != Tool::Ghostscript) {      // eps2write paints the cells as a picture
        EXPECT_EQ(im.objects[0].fill, Rgb(0, 153, 0));
    }
    EXPECT_EQ(im.objects[0].nodes.size(), 4u);
    // 80 user units are 60 points.
    EXPECT_NEAR(im.objects[0].bbox[2] - im.objects[0].bbox[0], 60.0, 0.1);
    EXPECT_NEAR(im.objects[0].bbox[3] - im.objects[0].bbox[1], 60.0, 0.1);
}

// Text on the page is not imported: the user hears that it must be converted to paths, and the
// rest of the drawing stays.
TEST_P(ConvertedPages, TextIsSaidToNeedConvertingToPaths)
{
    std::string file = Page(Svg("width='200' height='80' viewBox='0 0 200 80'",
                                "<rect x='10' y='10' width='30' height='30' fill='#cc0000'/>"
                                "<text x='60' y='40' font-family='sans-serif' font-size='24'>Sign</text>"));
    ASSERT_FALSE(file.empty());
    Imported im;
    im.Run(file);
    ASSERT_EQ(im.objects.size(), 1u);
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_NE(im.frame.messages[0].find("Text needs to be converted to paths."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pdf, ConvertedPages, ::testing::Values(Tool::Inkscape, Tool::Rsvg, Tool::Ghostscript),
                         [](const auto& info) {
                             return std::string(info.param == Tool::Inkscape ? "Inkscape"
                                                : info.param == Tool::Rsvg   ? "Rsvg"
                                                                             : "GhostscriptEps");
                         });

// eps2write paints a gradient as pictures clipped to its rings or stripes, inside the shape the
// gradient fills: that shape opens once, where Ghostscript draws it, in a colour of the gradient,
// with nothing said about clips, from Inkscape's PDF and from rsvg-convert's.
TEST(GhostscriptEps, GradientsOpenAsTheShapeTheyFill)
{
    if (!HaveTool(Tool::Ghostscript) || !HaveTool(Tool::Rsvg))
        GTEST_SKIP() << "inkscape, rsvg-convert or gs is not installed";
    struct Case {
        const char* name;
        const char* gradient;
        const char* shape;
        double size[2];          // millimetres
    };
    const Case cases[] = {
        {"RadialInARectangle", "radialGradient", "<rect x='5' y='5' width='50' height='30' fill='url(#g)'/>", {50, 30}},
        {"LinearInARectangle", "linearGradient", "<rect x='5' y='5' width='50' height='30' fill='url(#g)'/>", {50, 30}},
        {"RadialInACircle", "radialGradient", "<circle cx='30' cy='20' r='15' fill='url(#g)'/>", {30, 30}},
        {"LinearInACircle", "linearGradient", "<circle cx='30' cy='20' r='15' fill='url(#g)'/>", {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = Svg("width='60mm' height='40mm' viewBox='0 0 60 40'",
                                    std::string("<defs><") + c.gradient + " id='g'><stop offset='0' stop-color='#f00'/>"
                                    "<stop offset='1' stop-color='#00f'/></" + c.gradient + "></defs>" + c.shape);
        // Inkscape's PDF, and rsvg-convert's, through eps2write.
        std::string fromInkscape = Convert(Tool::Ghostscript, svg, "pdf");
        std::string rsvgPdf = Convert(Tool::Rsvg, svg, "pdf");
        ASSERT_FALSE(fromInkscape.empty());
        ASSERT_FALSE(rsvgPdf.empty());
        std::string fromRsvg = rsvgPdf.substr(0, rsvgPdf.size() - 4) + "-gs.eps";
        ASSERT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=eps2write -sOutputFile='" + fromRsvg + "' '" +
                               rsvgPdf + "' >/dev/null 2>&1").c_str()),
                  0);
        for (const std::string& eps : {fromInkscape, fromRsvg}) {
            Imported im;
            im.Run(eps);
            ASSERT_EQ(im.objects.size(), 1u);
            EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
            // In the gradient's first colour, where its stripes start and its rings have their
            // middle; never the black of no colour at all.
            EXPECT_EQ(im.objects[0].fill, Rgb(255, 0, 0)) << std::hex << im.objects[0].fill;
            ExpectSizeMm(im, c.size[0], c.size[1]);
            ExpectGhostscriptBox(im, eps, 0.2);
        }
    }
}

// An EPS of another program that places a Ghostscript EPS inside its own drawing is that
// program's drawing: its own square opens beside the placed logo, and the logo opens where the
// drawing puts it, at its size there (Ghostscript's own scale inside it taken into account). A
// placed file of Ghostscript's that holds no page is left out, and the user hears so.
TEST(GhostscriptEps, PlacedInsideAnotherProgramsDrawingIsThatDrawing)
{
    if (!HaveTool(Tool::Ghostscript))
        GTEST_SKIP() << "inkscape or gs is not installed";
    std::string logo = Convert(Tool::Ghostscript, Svg("width='40mm' height='40mm' viewBox='0 0 40 40'",
                                                      "<circle cx='20' cy='20' r='15' fill='#c00'/>"),
                               "pdf");
    ASSERT_FALSE(logo.empty());
    const std::string placed = testenv::ReadFile(logo);
    ASSERT_NE(placed.find("%%Creator: GPL Ghostscript"), std::string::npos);
    auto sign = [](const std::string& inside, const char* ending) {
        return WriteTemp(
            std::string("sign.") + ending,
            "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a sign maker's drawing program\n%%BoundingBox: 0 0 400 300\n"
            "%%EndComments\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n%%BeginPageSetup\n%%EndPageSetup\n"
            "0 0 1 setrgbcolor\n200 50 moveto\n380 50 lineto\n380 250 lineto\n200 250 lineto\nclosepath fill\n"
            "gsave 20 30 translate 2 2 scale\n%%BeginDocument: logo.eps\nsave /showpage {} def\n" + inside +
                "\nrestore\n%%EndDocument\ngrestore\n"
                "0 1 0 setrgbcolor\n10 250 moveto\n50 250 lineto\n50 290 lineto\nclosepath fill\nshowpage\n%%EOF\n");
    };
    for (const char* ending : {"eps", "ai"}) {
        SCOPED_TRACE(ending);
        const std::string eps = sign(placed, ending);
        Imported im;
        im.Run(eps);
        EXPECT_NE(im.dialect, EPS_DIALECT_PDF);
        EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
        bool square = false, triangle = false, circle = false;
        for (const Obj& o : im.objects) {
            square = square || (o.fill == Rgb(0, 0, 255) && std::fabs(o.bbox[0] - 200) < 0.01 &&
                                std::fabs(o.bbox[2] - 380) < 0.01 && std::fabs(o.bbox[3] - 250) < 0.01);
            triangle = triangle || o.fill == Rgb(0, 255, 0);
            // 30 mm across, twice that where the drawing places it.
            circle = circle || (o.fill == Rgb(204, 0, 0) && std::fabs(o.bbox[2] - o.bbox[0] - 60 / 25.4 * 72) < 0.5);
        }
        EXPECT_TRUE(square);
        EXPECT_TRUE(triangle) << "the drawing goes on behind the placed file";
        EXPECT_TRUE(circle);
        ExpectGhostscriptBox(im, eps, 0.5);
    }
    // A placed file that only claims to be Ghostscript's.
    Imported im;
    im.Run(sign("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: GPL Ghostscript 10.00.0 (eps2write)\n%%EndComments\n", "eps"));
    EXPECT_EQ(im.objects.size(), 2u);
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_NE(im.frame.messages[0].find("A file placed inside the drawing could not be read"), std::string::npos);
}

// A 50 mm circle passed through eps2write opens at 50 mm, not ten times that.
TEST(GhostscriptEps, OpensAtItsSize)
{
    if (!HaveTool(Tool::Ghostscript))
        GTEST_SKIP() << "inkscape or gs is not installed";
    std::string file = Convert(Tool::Ghostscript,
                               Svg("width='60mm' height='60mm' viewBox='0 0 60 60'",
                                   "<circle cx='30' cy='30' r='25' fill='#000'/>"),
                               "pdf");
    ASSERT_FALSE(file.empty());
    Imported im;
    im.Run(file);
    ASSERT_EQ(im.objects.size(), 1u);
    ExpectSizeMm(im, 50.0, 50.0);
}

}
