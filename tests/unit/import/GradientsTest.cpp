// Shapes filled and outlined with gradients, as cairo (Inkscape, rsvg-convert) and Ghostscript
// write them: each fill and each outline is cut once, in its own gradient's first colour, as the
// PDF of the drawing cuts it.
#include "LayerCheck.h"

#include <gtest/gtest.h>

#include <string>

using namespace epstest;

namespace {

const std::string kSize = "width='200mm' height='100mm' viewBox='0 0 200 100'";
const std::string kGradients = "<defs><linearGradient id='a'><stop offset='0' stop-color='#e01010'/>"
                               "<stop offset='1' stop-color='#1010e0'/></linearGradient>"
                               "<linearGradient id='b'><stop offset='0' stop-color='#10a010'/>"
                               "<stop offset='1' stop-color='#000000'/></linearGradient></defs>";
const uint32_t kRed = Colour(0xe0, 0x10, 0x10), kGreen = Colour(0x10, 0xa0, 0x10);

// Two squares filled with one gradient and outlined with another.
const std::string kTwoSquares =
    Svg(kSize, kGradients + "<rect x='10' y='10' width='60' height='60' fill='url(#a)' stroke='url(#b)' "
                            "stroke-width='4'/>"
                            "<rect x='110' y='10' width='60' height='60' fill='url(#a)' stroke='url(#b)' "
                            "stroke-width='4'/>");

// Opens the PDF of a drawing (Inkscape's).
void OpenPdf(Imported& pdf, const std::string& svg)
{
    const std::string file = Convert(Tool::Inkscape, svg, "pdf");
    ASSERT_FALSE(file.empty());
    pdf.Run(file);
}

// Cairo strokes with a gradient pattern whose shading follows the fill's in the file: the outline
// takes the first colour of its own pattern's shading, not of the shading before it, also when
// its gradient has stops between its ends.
TEST(Gradients, CairosOutlineTakesItsOwnGradientsColour)
{
    if (!HaveTool(Tool::Inkscape) || !HaveTool(Tool::Rsvg))
        GTEST_SKIP() << "Inkscape or rsvg-convert is not installed";
    const uint32_t yellow = Colour(0xff, 0xcc, 0);
    const std::string badge =
        Svg(kSize, kGradients + "<defs><linearGradient id='c'><stop offset='0' stop-color='#ffcc00'/>"
                                "<stop offset='0.5' stop-color='#c00000'/><stop offset='1' stop-color='#0000c0'/>"
                                "</linearGradient></defs>"
                                "<circle cx='50' cy='50' r='30' fill='url(#a)' stroke='url(#c)' stroke-width='3'/>");
    const struct {
        const char* name;
        std::string svg;
        Layers layers;
    } drawings[] = {
        {"two squares", kTwoSquares, {{kRed, true}, {kRed, true}, {kGreen, false}, {kGreen, false}}},
        {"a badge outlined with three stops", badge, {{kRed, true}, {yellow, false}}},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        Imported pdf;
        OpenPdf(pdf, d.svg);
        ASSERT_EQ(LayersOf(pdf), d.layers);
        for (Tool tool : {Tool::Inkscape, Tool::Rsvg}) {
            SCOPED_TRACE(ToolName(tool));
            Imported eps;
            eps.Run(Convert(tool, d.svg, "eps"));
            EXPECT_EQ(LayersOf(eps), LayersOf(pdf));
            EXPECT_NEAR(CutLength(eps.doc), CutLength(pdf.doc), 0.01 * CutLength(pdf.doc));
        }
    }
}

}

namespace {

// A ring (a path with a hole) painted twice, a second gradient over the first: each painting is a
// colour layer of its own, so the PDF cuts the ring once in each gradient's first colour, as its
// SVG does. The same gradient painted over it again cuts nothing more.
TEST(Gradients, AShapePaintedByTwoGradientsIsCutInBoth)
{
    if (!HaveTool(Tool::Inkscape) || !HaveTool(Tool::Rsvg))
        GTEST_SKIP() << "Inkscape or rsvg-convert is not installed";
    const std::string ring = "M20 20 h60 v60 h-60 Z M35 35 v30 h30 v-30 Z";
    const std::string twice = Svg(kSize, kGradients + "<path d='" + ring + "' fill='url(#a)' fill-rule='evenodd'/>"
                                                      "<path d='" + ring + "' fill='url(#b)' fill-rule='evenodd'/>");
    const std::string again = Svg(kSize, kGradients + "<path d='" + ring + "' fill='url(#a)'/>"
                                                      "<path d='" + ring + "' fill='url(#a)'/>");
    Imported svg;
    OpenAny(svg, WriteTemp("drawing.svg", twice));
    ASSERT_EQ(LayersOf(svg), (Layers{{kRed, true}, {kRed, true}, {kGreen, true}, {kGreen, true}}));
    for (Tool tool : {Tool::Inkscape, Tool::Rsvg}) {
        SCOPED_TRACE(ToolName(tool));
        Imported pdf;
        pdf.Run(Convert(tool, twice, "pdf"));
        EXPECT_EQ(LayersOf(pdf), LayersOf(svg));
        EXPECT_NEAR(CutLength(pdf.doc), CutLength(svg.doc), 0.01 * CutLength(svg.doc));
        Imported same;
        same.Run(Convert(tool, again, "pdf"));
        EXPECT_EQ(LayersOf(same), (Layers{{kRed, true}, {kRed, true}}));
    }
}


// Ghostscript's eps2write paints a gradient outline as rows of pixels, a small rectangle filled in
// one colour each: no sliver of them is cut. The outline of a shape whose fill runs along their
// middle is cut once, in the colour of the first row (the gradient's start), as the PDF cuts it;
// rows along no shape (a curve outlined with a gradient, never filled) are left out, and the user
// hears their colour and length.
TEST(Gradients, GhostscriptsRowsOfPixelsAreCutAsTheOutline)
{
    if (!HaveTool(Tool::Ghostscript))
        GTEST_SKIP() << "Inkscape or Ghostscript is not installed";
    const std::string badges =
        Svg(kSize, kGradients + "<rect x='10' y='10' width='60' height='60' fill='url(#a)' stroke='url(#b)' "
                                "stroke-width='4'/>"
                                "<circle cx='140' cy='40' r='30' fill='#0000c0' stroke='url(#b)' stroke-width='3'/>");
    Imported pdf;
    OpenPdf(pdf, badges);
    ASSERT_EQ(LayersOf(pdf), (Layers{{kRed, true}, {Colour(0, 0, 0xc0), true}, {kGreen, false}, {kGreen, false}}));
    Imported eps;
    eps.Run(Convert(Tool::Ghostscript, badges, "eps"));
    EXPECT_EQ(LayersOf(eps), LayersOf(pdf));
    EXPECT_NEAR(CutLength(eps.doc), CutLength(pdf.doc), 0.02 * CutLength(pdf.doc));

    const std::string curve = Svg(kSize, kGradients + "<rect x='10' y='10' width='40' height='40' fill='#c00000'/>"
                                                      "<path d='M60 80 C90 20 130 20 190 80' fill='none' "
                                                      "stroke='url(#b)' stroke-width='4'/>");
    Imported curvePdf;
    OpenPdf(curvePdf, curve);
    const LayerMm pdfLayers = LayersMm(curvePdf.doc);
    ASSERT_EQ(pdfLayers.count(kGreen), 1u);
    Imported curveEps;
    curveEps.Run(Convert(Tool::Ghostscript, curve, "eps"));
    EXPECT_EQ(LayersOf(curveEps), (Layers{{Colour(0xc0, 0, 0), true}}));
    const std::map<uint32_t, double> named = NamedLayers(curveEps.frame.messages);
    ASSERT_EQ(named.count(kGreen), 1u) << ::testing::PrintToString(curveEps.frame.messages);
    EXPECT_NEAR(named.at(kGreen), pdfLayers.at(kGreen), 0.02 * pdfLayers.at(kGreen));
}

}
