// Colours of a PDF page: spot colours through tint functions of every type (the PostScript
// calculator too), strokes coloured through "CS", "SC" and "SCN", gradients that stroke. Each
// shape opens in the colour Ghostscript paints it in.
#include "ConvertedDrawings.h"
#include "PdfTestFiles.h"

#include <gtest/gtest.h>

#include "import/cSvgImport.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace epstest;
using namespace pdftest;

namespace {

struct Spot {
    const char* name;
    std::string space;         // the colour space, as a resource
    std::string values;        // the values "scn" takes
    uint64_t colour;           // what opens
    std::string objects;       // objects 10 and up that the space refers to
};

std::string Calculator(int n, const std::string& range, const std::string& domain, const std::string& program)
{
    return std::to_string(n) + " 0 obj\n<</FunctionType 4/Domain[" + domain + "]/Range[" + range + "]/Length " +
           std::to_string(program.size()) + ">>\nstream\n" + program + "\nendstream\nendobj\n";
}

std::string Sampled(int n, const std::string& dict, const std::string& samples)
{
    return std::to_string(n) + " 0 obj\n<</FunctionType 0/BitsPerSample 8" + dict + "/Length " +
           std::to_string(samples.size()) + ">>\nstream\n" + samples + "\nendstream\nendobj\n";
}

const char kRgb[] = "0 1 0 1 0 1";

std::vector<Spot> Spots()
{
    const std::string white = "<</FunctionType 2/Domain[0 1]/C0[1 1 1]";
    return {
        {"ExponentialRed", "[/Separation/Red/DeviceRGB " + white + "/C1[1 0 0]/N 1>>]", "1", Rgb(255, 0, 0), ""},
        {"ExponentialHalfTint", "[/Separation/Red/DeviceRGB " + white + "/C1[1 0 0]/N 1>>]", "0.5",
         Rgb(255, 128, 128), ""},
        {"ExponentialSquared", "[/Separation/Ink/DeviceGray<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 2>>]", "0.5",
         Rgb(64, 64, 64), ""},
        {"CalculatorBlue", "[/Separation/Blue/DeviceRGB 10 0 R]", "1", Rgb(0, 0, 255),
         Calculator(10, kRgb, "0 1", "{1 exch sub dup 1}")},
        {"CalculatorChoosesAColour", "[/Separation/Pick/DeviceRGB 10 0 R]", "0.7", Rgb(0, 153, 0),
         Calculator(10, kRgb, "0 1", "{dup 0.5 gt {pop 0 0.6 0} {pop 1 1 0} ifelse}")},
        {"CalculatorAngles", "[/Separation/Grey/DeviceRGB 10 0 R]", "0.3333", Rgb(64, 64, 64),
         Calculator(10, kRgb, "0 1", "{180 mul cos neg 1 add 2 div dup dup}")},
        {"CalculatorIntegers", "[/Separation/Purple/DeviceRGB 10 0 R]", "0.5", Rgb(119, 0, 255),
         Calculator(10, kRgb, "0 1", "{255 mul cvi 16 idiv 15 div 0 1}")},
        {"CalculatorLogic", "[/Separation/Flag/DeviceRGB 10 0 R]", "0.25", Rgb(0, 0, 255),
         Calculator(10, kRgb, "0 1", "{pop 1 2 bitshift 4 eq 2 3 lt and {0 0 1} {1 1 1} ifelse}")},
        {"CalculatorRollsThreeInks", "[/DeviceN[/A/B/C]/DeviceRGB 10 0 R]", "1 0 0", Rgb(0, 255, 0),
         Calculator(10, kRgb, "0 1 0 1 0 1", "{3 1 roll}")},
        {"SampledGreen", "[/Separation/Leaf/DeviceRGB 10 0 R]", "1", Rgb(0, 128, 0),
         Sampled(10, "/Domain[0 1]/Range[0 1 0 1 0 1]/Size[2]", std::string("\xff\xff\xff\x00\x80\x00", 6))},
        {"SampledBetweenItsSamples", "[/Separation/Leaf/DeviceRGB 10 0 R]", "0.25", Rgb(191, 223, 191),
         Sampled(10, "/Domain[0 1]/Range[0 1 0 1 0 1]/Size[2]", std::string("\xff\xff\xff\x00\x80\x00", 6))},
        {"SampledInTwoInks", "[/DeviceN[/A/B]/DeviceGray 10 0 R]", "1 0", Rgb(255, 255, 255),
         Sampled(10, "/Domain[0 1 0 1]/Range[0 1]/Size[2 2]", std::string("\x00\xff\xff\x00", 4))},
        {"SampledInTwoInksBetween", "[/DeviceN[/A/B]/DeviceGray 10 0 R]", "0.25 0", Rgb(64, 64, 64),
         Sampled(10, "/Domain[0 1 0 1]/Range[0 1]/Size[2 2]", std::string("\x00\xff\xff\x00", 4))},
        {"StitchedFirstPiece",
         "[/Separation/Sun/DeviceRGB<</FunctionType 3/Domain[0 1]/Bounds[0.5]/Encode[0 1 0 1]/Functions[" + white +
             "/C1[1 1 0]/N 1>><</FunctionType 2/Domain[0 1]/C0[1 1 0]/C1[1 0.5 0]/N 1>>]>>]",
         "0.25", Rgb(255, 255, 128), ""},
        {"StitchedSecondPiece",
         "[/Separation/Sun/DeviceRGB<</FunctionType 3/Domain[0 1]/Bounds[0.5]/Encode[0 1 0 1]/Functions[" + white +
             "/C1[1 1 0]/N 1>><</FunctionType 2/Domain[0 1]/C0[1 1 0]/C1[1 0.5 0]/N 1>>]>>]",
         "0.75", Rgb(255, 191, 0), ""},
        {"CutContourInCmyk",
         "[/Separation/CutContour/DeviceCMYK<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[0 1 0 0]/N 1>>]", "1",
         Rgb(255, 0, 255), ""},
        {"IndexedTable", "[/Indexed/DeviceRGB 1<00FF00FF00FF>]", "1", Rgb(255, 0, 255), ""},
    };
}

// One page holds a square for each spot colour, side by side.
std::string SpotPage(const std::vector<Spot>& spots, bool stroke)
{
    std::string content, spaces, objects;
    for (size_t i = 0; i < spots.size(); ++i) {
        std::string space = spots[i].space, more = spots[i].objects;
        // Each case's objects get numbers of their own.
        const std::string number = std::to_string(20 + i);
        for (std::string* text : {&space, &more})
            for (size_t at = 0; (at = text->find("10 0 ", at)) != std::string::npos; at += number.size())
                text->replace(at, 2, number);
        spaces += "/S" + std::to_string(i) + " " + space;
        objects += more;
        const int x = 10 + int(i % 8) * 30, y = 10 + int(i / 8) * 30;
        content += "/S" + std::to_string(i) + (stroke ? " CS " : " cs ") + spots[i].values + (stroke ? " SCN " : " scn ") +
                   std::to_string(x) + " " + std::to_string(y) + " 20 20 re " + (stroke ? "S\n" : "f\n");
    }
    if (stroke)
        content = "8 w\n" + content;
    std::string page = "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n2 0 obj\n<</Type/Pages/Kids[3 0 R]"
                       "/Count 1>>\nendobj\n3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 260 100]/Contents 4 0 R"
                       "/Resources<</ColorSpace<<" + spaces + ">>>>>>\nendobj\n4 0 obj\n<</Length " +
                       std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream\nendobj\n" + objects +
                       "trailer\n<</Root 1 0 R>>\n%%EOF\n";
    return page;
}

TEST(PdfColours, SpotColoursThroughTheirTintFunctions)
{
    const std::vector<Spot> spots = Spots();
    for (bool stroke : {false, true}) {
        SCOPED_TRACE(stroke ? "stroked through CS and SCN" : "filled through cs and scn");
        std::string path = WriteTemp("spots.pdf", SpotPage(spots, stroke));
        Imported im;
        im.Run(path);
        ASSERT_EQ(im.objects.size(), spots.size());
        GhostscriptPicture painted(path);
        for (size_t i = 0; i < spots.size(); ++i) {
            SCOPED_TRACE(spots[i].name);
            const Obj& o = im.objects[i];
            EXPECT_EQ(ShownColour(o), spots[i].colour) << std::hex << ShownColour(o);
            EXPECT_EQ((stroke ? o.fill : o.stroke) >> 24 & 0xff, 8u) << "filled and stroked at once";
            // Ghostscript paints the square in the same colour (rounding its last bit).
            uint8_t rgb[3];
            const int x = 10 + int(i % 8) * 30 + (stroke ? 0 : 10), y = 10 + int(i / 8) * 30 + 10;
            if (painted.At(x, y, rgb)) {
                EXPECT_TRUE(SameColour(ShownColour(o), Word(rgb), 1))
                    << "Ghostscript " << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
            }
        }
    }
}

// A tint function this reader cannot evaluate (an operator the calculator does not have) leaves
// the tint as ink on white, as before; the page still opens.
TEST(PdfColours, AFunctionThatCannotBeReadLeavesTheTintGrey)
{
    std::vector<Spot> spots = {{"Unknown", "[/Separation/X/DeviceRGB 10 0 R]", "0.25", Rgb(191, 191, 191),
                                Calculator(10, kRgb, "0 1", "{dup dup loop}")},
                               {"DividesByZero", "[/Separation/X/DeviceRGB 10 0 R]", "0.5", Rgb(0, 0, 0),
                                Calculator(10, kRgb, "0 1", "{0 div dup dup}")}};
    Imported im;
    im.Run(WriteTemp("unknown.pdf", SpotPage(spots, false)));
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(ShownColour(im.objects[0]), Rgb(191, 191, 191));
    EXPECT_EQ(ShownColour(im.objects[1]), Rgb(0, 0, 0));
}

// Strokes coloured through "CS" and "SC"/"SCN" keep their colours: red, green and blue stay
// three colours.
TEST(PdfColours, StrokesThroughColourSpaceOperators)
{
    const std::string content = "4 w /DeviceRGB CS 1 0 0 SC 10 10 m 190 10 l S\n"
                                "0 1 0 SCN 10 50 m 190 50 l S\n"
                                "/DeviceGray CS 0.5 SC 10 90 m 190 90 l S\n"
                                "/DeviceCMYK CS 0 0 1 0 SCN 10 130 m 190 130 l S\n"
                                "/DeviceRGB CS 0 0 1 SC 10 170 m 190 170 l S\n";
    std::string path = WriteTemp("strokes.pdf", OnePage(content).EndWithTable(1).Bytes());
    Imported im;
    im.Run(path);
    const std::vector<uint64_t> want = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(128, 128, 128), Rgb(255, 255, 0),
                                        Rgb(0, 0, 255)};
    ASSERT_EQ(im.objects.size(), want.size());
    GhostscriptPicture painted(path);
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(im.objects[i].stroke & 0xFFFFFFFF, want[i]);
        uint8_t rgb[3];
        if (painted.At(100, 10 + int(i) * 40, rgb)) {
            EXPECT_TRUE(SameColour(want[i], Word(rgb), 1));
        }
    }
}

// Inkscape and rsvg-convert write a gradient's stroke as "/Pattern CS /pN SCN": it is cut in the
// gradient's first colour, as the SVG opens, not in black.
TEST(PdfColours, GradientStrokesTakeTheirFirstColour)
{
    const std::string svg = Svg("width='100' height='60' viewBox='0 0 100 60'",
                                "<defs><linearGradient id='g' x1='0' x2='1'><stop offset='0' stop-color='#e01010'/>"
                                "<stop offset='1' stop-color='#1010e0'/></linearGradient></defs>"
                                "<path d='M10 30 C30 0 70 60 90 30' fill='none' stroke='url(#g)' stroke-width='4'/>"
                                "<rect x='20' y='40' width='60' height='10' fill='#00a000'/>");
    for (Tool tool : {Tool::Inkscape, Tool::Rsvg}) {
        SCOPED_TRACE(ToolName(tool));
        if (!HaveTool(tool))
            continue;
        std::string pdf = Convert(tool, svg, "pdf");
        ASSERT_FALSE(pdf.empty());
        ASSERT_NE(testenv::ReadFile(pdf).find("/Pattern"), std::string::npos);
        Imported im;
        im.Run(pdf);
        ASSERT_EQ(im.objects.size(), 2u);
        std::vector<uint64_t> colours = {ShownColour(im.objects[0]), ShownColour(im.objects[1])};
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(colours[0], Rgb(0, 160, 0));
        EXPECT_TRUE(SameColour(colours[1], Rgb(0xe0, 0x10, 0x10), 1)) << std::hex << colours[1];
    }
}

// A path filled and outlined is one object in each colour it is painted in: whether one operator
// paints both ("B", "b"), or a stroke follows the fill of the same path or comes before it (under
// another matrix, from another start, the other way round). A stroke of another path is an
// outline.
TEST(PdfColours, FilledAndOutlinedShapes)
{
    const std::string content = "0 0 0 RG 2 w\n"
                                "1 0 0 rg 10 10 40 40 re B\n"
                                "0 1 0 RG 0 1 0 rg 60 10 m 100 10 l 80 50 l b\n"
                                "0 0 1 RG 0 0 1 rg 110 10 40 40 re f\nq 2 0 0 2 0 0 cm 55 5 20 20 re S Q\n"
                                "160 10 30 30 re f\n160 10 30 31 re S\n"
                                "1 1 0 RG 1 1 0 rg 230 40 m 200 40 l 200 10 l 230 10 l h S\n"
                                "200 10 m 230 10 l 230 40 l 200 40 l h f\n";
    Imported im;
    im.Run(WriteTemp("both.pdf", OnePage(content).EndWithTable(1).Bytes()));
    ASSERT_EQ(im.objects.size(), 7u);
    EXPECT_EQ(im.objects[0].fill, Rgb(255, 0, 0));
    EXPECT_EQ(im.objects[1].stroke, Rgb(0, 0, 0));     // the outline of "B" in its own colour
    EXPECT_EQ(im.objects[2].fill, Rgb(0, 255, 0));
    EXPECT_EQ(im.objects[3].fill, Rgb(0, 0, 255));
    EXPECT_EQ(im.objects[4].fill, Rgb(0, 0, 255));
    EXPECT_EQ(im.objects[5].stroke, Rgb(0, 0, 255));
    EXPECT_EQ(im.objects[6].fill, Rgb(255, 255, 0));   // stroked first, then filled: the fill stays
    for (size_t i : {0u, 2u, 3u, 4u, 6u})
        EXPECT_EQ(im.objects[i].stroke >> 24 & 0xff, 8u) << i;
    for (size_t i : {1u, 5u})
        EXPECT_EQ(im.objects[i].fill >> 24 & 0xff, 8u) << i;
}

// A drawing of outlined shapes in several colours keeps its colours through Inkscape's and
// rsvg-convert's PDF: the colours the SVG opens with, and the black outlines that the SVG, which
// cuts each element as its fill, says it left out.
TEST(PdfColours, OutlinedShapesKeepTheColoursOfTheirSvg)
{
    const std::string svg = Svg("width='200' height='80' viewBox='0 0 200 80'",
                                "<g style='stroke:#000;stroke-width:2'>"
                                "<rect x='10' y='10' width='50' height='50' style='fill:#c00000'/>"
                                "<circle cx='100' cy='35' r='25' style='fill:#00a000'/>"
                                "<path d='M140 60 L190 60 L165 10 Z' style='fill:#0000c0'/></g>"
                                "<path d='M10 70 L190 70' style='fill:none;stroke:#808000;stroke-width:2'/>");
    std::set<uint64_t> want;
    {
        cDocument doc;
        cSvgImport imp(&doc);
        ASSERT_TRUE(imp.Import(wxString::FromUTF8(WriteTemp("shapes.svg", svg))));
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            if (o->firstNode)
                want.insert(ShownColour(Obj{o->fillColour, o->strokeColour, 0, {}, {}, {}}));
    }
    ASSERT_EQ(want.size(), 4u);
    want.insert(ShownColour(Obj{0x08000000, Rgb(0, 0, 0), 0, {}, {}, {}}));
    for (Tool tool : {Tool::Inkscape, Tool::Rsvg}) {
        SCOPED_TRACE(ToolName(tool));
        if (!HaveTool(tool))
            continue;
        std::string pdf = Convert(tool, svg, "pdf");
        ASSERT_FALSE(pdf.empty());
        Imported im;
        im.Run(pdf);
        std::set<uint64_t> got;
        for (const Obj& o : im.objects)
            got.insert(ShownColour(o));
        EXPECT_EQ(got, want);
    }
}

}
