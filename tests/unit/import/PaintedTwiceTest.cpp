// One drawing, any format: a path painted twice (a fill and an outline, in either order, from any
// start point, in either direction) is cut once in each colour it is painted in, whether its SVG
// draws it as one element or two and whichever program wrote its EPS or PDF. Also what only some
// formats say: a drawing placed inside another program's EPS, clip paths nothing paints, the
// layers an SVG hides and PostScript written with PostScript's own words.
#include "LayerCheck.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace epstest;

namespace {

struct Drawing {
    const char* name;
    std::string svg;
    Layers versions;   // what every EPS and PDF of it opens as
    Layers svgItself;  // what the SVG opens as
};

const std::string kSize = "width='200mm' height='100mm' viewBox='0 0 200 100'";

std::vector<Drawing> Drawings()
{
    const uint32_t red = Colour(0xc0, 0, 0), blue = Colour(0, 0, 0xc0), black = 0, white = Colour(255, 255, 255);
    const uint32_t green = Colour(0, 0xa0, 0), yellow = Colour(0xff, 0xcc, 0);
    // The same square twice: once as drawn, once from another corner and the other way round.
    const std::string square = "M20 20 H80 V70 H20 Z";
    const std::string squareBackwards = "M80 70 V20 H20 V70 Z";
    // Three sides of a square, open, and the same path filled (a fill closes it).
    const std::string sides = "M120 20 H180 V70 H120";
    return {
        // Inkscape's "paint-order: stroke": the outline is painted first, under the fill.
        {"PaintOrderStrokeInOneColour",
         Svg(kSize, "<rect x='20' y='20' width='60' height='40' style='fill:#c00000;stroke:#c00000;stroke-width:4;"
                    "paint-order:stroke'/>"
                    "<circle cx='140' cy='50' r='30' style='fill:#0000c0;stroke:#0000c0;stroke-width:4;"
                    "paint-order:stroke fill markers'/>"),
         {{red, true}, {blue, true}},
         {{red, true}, {blue, true}}},
        // The outline under the fill in another colour: each colour is a layer of its own. The SVG
        // element with both paints is cut as its fill, and says so.
        {"PaintOrderStrokeInTwoColours",
         Svg(kSize, "<rect x='20' y='20' width='60' height='40' style='fill:#c00000;stroke:#000000;stroke-width:4;"
                    "paint-order:stroke'/>"),
         {{red, true}, {black, false}},
         {{red, true}}},
        {"FillAndOutlineAsTwoElementsInOneColour",
         Svg(kSize, "<path d='" + square + "' fill='#00a000'/>"
                    "<path d='" + squareBackwards + "' fill='none' stroke='#00a000' stroke-width='2'/>"
                    "<path d='" + squareBackwards + "' transform='translate(100 0)' fill='none' stroke='#0000c0'/>"
                    "<path d='" + square + "' transform='translate(100 0)' fill='#0000c0'/>"),
         {{green, true}, {blue, true}},
         {{green, true}, {blue, true}}},
        // A white fill with a black outline drawn as a second element: the black layer stays.
        {"WhiteFillWithAnOutlineElementInBlack",
         Svg(kSize, "<rect width='200' height='100' fill='#e0e0e0'/>"
                    "<path d='" + square + "' fill='#ffffff'/>"
                    "<path d='" + squareBackwards + "' fill='none' stroke='#000000' stroke-width='2'/>"),
         {{Colour(0xe0, 0xe0, 0xe0), true}, {white, true}, {black, false}},
         {{Colour(0xe0, 0xe0, 0xe0), true}, {white, true}, {black, false}}},
        // An open outline over the fill of the same path: in another colour it is cut as it is
        // drawn (open), in the fill's colour the fill's cut holds it.
        {"OpenOutlineOverAFill",
         Svg(kSize, "<path d='" + sides + "' fill='#ffcc00'/>"
                    "<path d='" + sides + "' fill='none' stroke='#000000' stroke-width='2'/>"
                    "<path d='" + sides + "' transform='translate(-100 0)' fill='#c00000'/>"
                    "<path d='" + sides + "' transform='translate(-100 0)' fill='none' stroke='#c00000'/>"),
         {{yellow, true}, {black, false}, {red, true}},
         {{yellow, true}, {black, false}, {red, true}}},
    };
}

struct Version {
    Tool tool;
    const char* format;
};

const Version kVersions[] = {{Tool::Inkscape, "eps"}, {Tool::Inkscape, "pdf"}, {Tool::Rsvg, "eps"},
                             {Tool::Rsvg, "pdf"},     {Tool::Ghostscript, "eps"}};

bool HaveConverters()
{
    return HaveTool(Tool::Inkscape) && HaveTool(Tool::Rsvg);
}

// The drawing's SVG opens as the drawing says, and every version the converters write opens with
// one object per colour a path is painted in and cuts as long as the SVG once the outlines the SVG
// leaves out are counted.
void ExpectEveryVersion(const Drawing& d)
{
    SCOPED_TRACE(d.name);
    Imported svg;
    OpenAny(svg, WriteTemp("drawing.svg", d.svg));
    EXPECT_EQ(LayersOf(svg), d.svgItself);
    const double svgLength = CutLength(svg.doc);
    for (const Version& v : kVersions) {
        SCOPED_TRACE(std::string(ToolName(v.tool)) + " " + v.format);
        std::string file = Convert(v.tool, d.svg, v.format);
        ASSERT_FALSE(file.empty());
        Imported im;
        OpenAny(im, file);
        EXPECT_EQ(LayersOf(im), d.versions);
        if (d.versions == d.svgItself) {
            EXPECT_NEAR(CutLength(im.doc), svgLength, 0.01 * svgLength);
        }
    }
}

// Every version of every drawing opens with one object per colour a path is painted in.
TEST(PaintedTwice, OnePathIsCutOnceInEachColourItIsPaintedIn)
{
    if (!HaveConverters())
        GTEST_SKIP() << "Inkscape, rsvg-convert or Ghostscript is not installed";
    for (const Drawing& d : Drawings())
        ExpectEveryVersion(d);
}

const uint32_t kRed = Colour(0xc0, 0, 0), kBlue = Colour(0, 0, 0xc0), kGreen = Colour(0, 0xa0, 0),
               kYellow = Colour(0xff, 0xcc, 0);

// Clip art: the flat fills in one group, the line art over them in another, each outline in its
// fill's colour (from another corner, the other way round) and one in black. Every shape is cut
// once in each colour, in every format, however far apart its two paintings stand.
TEST(PaintedTwice, LineArtInALaterGroupIsCutOnceWithItsFills)
{
    if (!HaveConverters())
        GTEST_SKIP() << "Inkscape, rsvg-convert or Ghostscript is not installed";
    const std::string star = "M50 5 L61 39 L97 39 L68 60 L79 95 L50 74 L21 95 L32 60 L3 39 L39 39 Z";
    ExpectEveryVersion({"LineArtOverFlatFills",
                        Svg(kSize, "<g id='fills'><path d='M10 10 H60 V60 H10 Z' fill='#c00000'/>"
                                   "<path d='" + star + "' transform='translate(70 0)' fill='#0000c0'/>"
                                   "<circle cx='170' cy='50' r='20' fill='#00a000'/></g>"
                                   "<g id='lines'><path d='M60 60 V10 H10 V60 Z' fill='none' stroke='#c00000' "
                                   "stroke-width='2'/>"
                                   "<path d='" + star + "' transform='translate(70 0)' fill='none' stroke='#0000c0'/>"
                                   "<circle cx='170' cy='50' r='20' fill='none' stroke='#000000'/></g>"),
                        {{kRed, true}, {kBlue, true}, {kGreen, true}, {0, false}},
                        {{kRed, true}, {kBlue, true}, {kGreen, true}, {0, false}}});
}

// An open outline over the fill of the same path, where the fill's path ends with "Z": the side
// the outline leaves out is the fill's closing one, drawn as a curve like every SVG segment. In
// the fill's colour it is cut once, in black as the open outline it is, as its EPS and PDF cut it.
TEST(PaintedTwice, AnOpenOutlineOverAFillClosedWithZ)
{
    if (!HaveConverters())
        GTEST_SKIP() << "Inkscape, rsvg-convert or Ghostscript is not installed";
    ExpectEveryVersion({"OpenOutlineOverAFillClosedWithZ",
                        Svg(kSize, "<path d='M10 10 H90 V80 H10 Z' fill='#ffcc00'/>"
                                   "<path d='M10 10 H90 V80 H10' fill='none' stroke='#000000' stroke-width='2'/>"
                                   "<path d='M110 10 H190 V80 H110 Z' fill='#c00000'/>"
                                   "<path d='M110 10 H190 V80 H110' fill='none' stroke='#c00000'/>"),
                        {{kYellow, true}, {0, false}, {kRed, true}},
                        {{kYellow, true}, {0, false}, {kRed, true}}});
}

// pstoedit's PostScript ends each path with a "moveto" back to its start before "fill" or
// "stroke": the whole path is painted all the same, so a fill and an outline of it in one colour
// are one object, a ring with a hole stays one shape, and a stroke in black after a red one is
// black. It opens as the SVG it was made from, object for object.
TEST(PaintedTwice, PstoeditsPostScriptOpensAsItsSvg)
{
    if (!wxFileExists("/usr/bin/pstoedit") || !HaveTool(Tool::Inkscape))
        GTEST_SKIP() << "pstoedit or Inkscape is not installed";
    const std::string svg =
        Svg(kSize, "<circle cx='40' cy='50' r='30' fill='#c00000' stroke='#c00000' stroke-width='3'/>"
                   "<path d='M80 20 h60 v60 h-60 Z M95 35 v30 h30 v-30 Z' fill='#0000c0' stroke='#0000c0'/>"
                   "<circle cx='170' cy='30' r='15' fill='none' stroke='#c00000' stroke-width='2'/>"
                   "<path d='M150 60 L190 60 L190 90' fill='none' stroke='#000000'/>");
    Imported drawn;
    OpenAny(drawn, WriteTemp("drawing.svg", svg));
    ASSERT_EQ(LayersOf(drawn), (Layers{{kRed, true}, {kBlue, true}, {kBlue, true}, {kRed, false}, {0, false}}));
    const std::string eps = Convert(Tool::Inkscape, svg, "eps");
    ASSERT_FALSE(eps.empty());
    const std::string ps = WriteTemp("drawing.ps", "");
    ASSERT_EQ(std::system(("pstoedit -q -f ps '" + eps + "' '" + ps + "' >/dev/null 2>&1").c_str()), 0);
    Imported im;
    OpenAny(im, ps);
    EXPECT_EQ(LayersOf(im), LayersOf(drawn));
    EXPECT_NEAR(CutLength(im.doc), CutLength(drawn.doc), 0.01 * CutLength(drawn.doc));
}

// ---- PostScript's path kept across gsave and grestore ----

// A hand-written PostScript file opens as these layers, cutting this many points, and so does the
// version Ghostscript's device ("eps2write", "pdfwrite") writes of it.
void ExpectAsGhostscriptDrawsIt(const std::string& eps, const Layers& layers, double points, const std::string& device)
{
    Imported im;
    im.Run(eps);
    EXPECT_EQ(LayersOf(im), layers);
    EXPECT_NEAR(CutLength(im.doc), points, 0.5);
    if (!wxFileExists("/usr/bin/gs"))
        return;
    const std::string drawn = WriteTemp(device == "pdfwrite" ? "ghostscript.pdf" : "ghostscript.eps", "");
    ASSERT_EQ(std::system(("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=" + device + " -sOutputFile='" + drawn + "' '" +
                           eps + "' >/dev/null 2>&1").c_str()),
              0);
    Imported byGhostscript;
    byGhostscript.Run(drawn);
    EXPECT_EQ(LayersOf(byGhostscript), layers);
    EXPECT_NEAR(CutLength(byGhostscript.doc), points, 0.5);
}

// A PostScript file written by hand as PostScript programs paint a shape twice: the path is kept
// across "gsave" and "grestore" (and so is the colour), so the second painting paints the same
// path. Each opens as Ghostscript's eps2write of it opens: one object in each colour the path is
// painted in.
TEST(PostScriptSavedPath, GsaveKeepsThePathForTheSecondPainting)
{
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 200\n%%EndComments\n";
    const std::string square = "newpath 10 10 moveto 110 10 lineto 110 110 lineto 10 110 lineto closepath\n";
    const std::string frame = "newpath 200 10 moveto 300 10 lineto 300 110 lineto 200 110 lineto closepath\n";
    const uint32_t red = Colour(255, 0, 0), blue = Colour(0, 0, 255);
    struct Case {
        const char* name;
        std::string body;
        Layers layers;
        double points;     // what the knife cuts
    };
    const Case cases[] = {
        {"fill, then stroke in black", "1 0 0 setrgbcolor " + square + "gsave fill grestore 0 setgray stroke\n",
         {{red, true}, {0, false}}, 800},
        {"stroke in black, then the fill in the colour grestore brings back",
         "1 0 0 setrgbcolor " + square + "gsave 0 setgray stroke grestore fill\n", {{red, true}, {0, false}}, 800},
        {"fill and stroke in one colour", "1 0 0 setrgbcolor " + square + "gsave fill grestore stroke\n",
         {{red, true}}, 400},
        {"stroke first in one colour", "0 0 1 setrgbcolor " + square + "gsave stroke grestore fill\n",
         {{blue, true}}, 400},
        // The frame clips a band and is stroked once the clip is undone.
        {"a clip path stroked after grestore",
         "0 0 1 setrgbcolor " + frame + "gsave clip 1 0 0 setrgbcolor newpath 220 50 moveto 280 50 lineto 280 70 "
         "lineto 220 70 lineto closepath fill grestore stroke\n",
         {{red, true}, {blue, false}}, 400 + 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsGhostscriptDrawsIt(WriteTemp("painted.eps", head + c.body + "showpage\n%%EOF\n"), c.layers, c.points,
                                   "eps2write");
    }
}

// The path gsave keeps, as Ghostscript's PDF of each file draws it: "newpath" inside the gsave
// begins another path and grestore brings the kept one back, painted once; a moveto after grestore
// adds to the path it brought back, which the next fill paints whole; a path of several subpaths
// that nothing paints goes whole where the file discards it.
TEST(PostScriptSavedPath, NewpathMovetoAndDiscardAsGhostscriptDrawsThem)
{
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 200\n%%EndComments\n";
    // Illustrator's short words, for Ghostscript too.
    const std::string words = "%%BeginProlog\n/m {moveto} def /l {lineto} def /h {closepath} def /f {fill} def "
                              "/k {setcmykcolor} def /N {newpath} def\n%%EndProlog\n";
    const std::string square = "newpath 10 10 moveto 110 10 lineto 110 110 lineto 10 110 lineto closepath\n";
    const std::string second = "200 10 moveto 300 10 lineto 300 110 lineto 200 110 lineto closepath\n";
    const uint32_t red = Colour(255, 0, 0), cyan = Colour(0, 255, 255);
    struct Case {
        const char* name;
        std::string body;
        Layers layers;
        double points;
    };
    const Case cases[] = {
        {"newpath inside gsave, the kept path stroked after grestore",
         square + "gsave newpath " + second + "1 0 0 setrgbcolor fill grestore\nstroke\n", {{red, true}, {0, false}},
         800},
        {"newpath inside gsave, the kept path left unpainted",
         square + "gsave newpath " + second + "1 0 0 setrgbcolor fill grestore\nnewpath\n", {{red, true}}, 400},
        {"a restored path extended, then filled",
         "1 0 0 setrgbcolor " + square + "gsave 0 setgray stroke grestore\n" + second + "fill\n",
         {{red, true}, {red, true}, {0, false}}, 1200},
        {"a restored path extended, then stroked in its fill's colour",
         "1 0 0 setrgbcolor " + square + "gsave fill grestore\n" + second + "stroke\n",
         {{red, true}, {red, false}}, 800},
        {"a discarded path of two subpaths",
         words + "0 0 0 1 k\n10 10 m 110 10 l 110 110 l 10 110 l h 30 30 m 90 30 l 90 90 l 30 90 l h (N) cvx exec\n"
                 "1 0 0 0 k 200 10 m 300 10 l 300 110 l 200 110 l h f\n",
         {{cyan, true}}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsGhostscriptDrawsIt(WriteTemp("kept.eps", head + c.body + "showpage\n%%EOF\n"), c.layers, c.points,
                                   "pdfwrite");
    }
}

// A path that ends unpainted is no shape: Illustrator's "N" (open) and "n" (closed), cairo's "n"
// and PostScript's "newpath" drop it, whatever is painted next, in every producer's words and
// file ending, as Ghostscript's PDF of each file draws it.
TEST(PostScriptSavedPath, AnUnpaintedPathIsNoShape)
{
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 400 200\n%%EndComments\n";
    const std::string words = "%%BeginProlog\n/m {moveto} def /l {lineto} def /h {closepath} def /f {fill} def "
                              "/k {setcmykcolor} def /N {newpath} def /n {closepath newpath} def /S {stroke} def\n"
                              "%%EndProlog\n";
    const std::string cairoHead = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: cairo 1.16.0 (https://cairographics.org)\n"
                                  "%%BoundingBox: 0 0 400 200\n%%EndComments\n%%BeginProlog\n50 dict begin\n"
                                  "/q { gsave } bind def /Q { grestore } bind def /m { moveto } bind def "
                                  "/l { lineto } bind def /h { closepath } bind def /f { fill } bind def "
                                  "/n { newpath } bind def /rg { setrgbcolor } bind def /S { stroke } bind def\n"
                                  "%%EndProlog\n";
    const std::string unpainted = "10 10 m 110 10 l 110 110 l 10 110 l ";
    const std::string filled = "200 10 m 300 10 l 300 110 l 200 110 l h f\n";
    const uint32_t cyan = Colour(0, 255, 255);
    struct Case {
        const char* name;
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"Illustrator's N", "n.eps", head + words + "0 0 0 1 k\n" + unpainted + "N\n1 0 0 0 k\n" + filled},
        {"Illustrator's n", "n.eps", head + words + "0 0 0 1 k\n" + unpainted + "n\n1 0 0 0 k\n" + filled},
        {"N in an Illustrator file", "n.ai", head + words + "0 0 0 1 k\n" + unpainted + "N\n1 0 0 0 k\n" + filled},
        {"n in an Illustrator file", "n.ai", head + words + "0 0 0 1 k\n" + unpainted + "n\n1 0 0 0 k\n" + filled},
        {"N in a PostScript file", "n.ps", head + words + "0 0 0 1 k\n" + unpainted + "N\n1 0 0 0 k\n" + filled},
        {"newpath at the end of a path", "n.eps",
         head + "0 setgray 10 10 moveto 110 10 lineto 110 110 lineto 10 110 lineto newpath\n0 1 1 setrgbcolor "
                "200 10 moveto 300 10 lineto 300 110 lineto 200 110 lineto closepath fill\n"},
        {"two subpaths, then newpath", "n.eps",
         head + words + "0 0 0 1 k\n" + unpainted + "30 30 m 90 30 l 90 90 l N\n1 0 0 0 k\n" + filled},
        {"cairo's n", "n.eps", cairoHead + "0 0 0 rg\n" + unpainted + "h n\n0 1 1 rg\n" + filled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsGhostscriptDrawsIt(WriteTemp(c.file, c.text + "showpage\n%%EOF\n"), {{cyan, true}}, 400, "pdfwrite");
    }
}

// PostScript in PostScript's own words (pstoedit's, a hand-written file) paints a path twice the
// same way: a fill and a stroke of it, from another corner the other way round, in one colour are
// one object; a stroke in another colour is an outline of its own.
TEST(PaintedTwice, PostScriptOfOtherProducersAlike)
{
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 100\n%%EndComments\n"
                            "1 0 0 setrgbcolor\nnewpath 10 10 moveto 90 10 lineto 90 90 lineto 10 90 lineto closepath fill\n"
                            "newpath 90 90 moveto 90 10 lineto 10 10 lineto 10 90 lineto closepath stroke\n"
                            "0 0 1 setrgbcolor\nnewpath 110 10 moveto 190 10 lineto 190 90 lineto closepath fill\n"
                            "0 0 0 setrgbcolor\nnewpath 110 10 moveto 190 10 lineto 190 90 lineto closepath stroke\n"
                            "showpage\n%%EOF\n";
    Imported im;
    im.Run(WriteTemp("twice.eps", eps));
    EXPECT_EQ(LayersOf(im), (Layers{{Colour(255, 0, 0), true}, {Colour(0, 0, 255), true}, {0, false}}));
    EXPECT_NEAR(CutLength(im.doc), 320 + 2 * (80 + 80 * std::sqrt(2.0) + 80), 0.01);
}

// The SVG element outlined in another colour than its fill is cut as its fill, and the user hears
// which outline was left out and how long it is.
TEST(PaintedTwice, AnSvgElementOutlinedInAnotherColourSaysItsOutlineIsLeftOut)
{
    Imported svg;
    OpenAny(svg, WriteTemp("drawing.svg", Svg(kSize, "<rect x='20' y='20' width='60' height='40' fill='#c00000' "
                                                  "stroke='#000000'/><rect x='120' y='20' width='10' height='10' "
                                                  "fill='#0000c0' stroke='#0000c0'/>")));
    ASSERT_EQ(svg.objects.size(), 2u);
    ASSERT_EQ(svg.frame.messages.size(), 1u);
    EXPECT_EQ(svg.frame.messages[0], "Message: 1 shapes are filled in one colour and outlined in another: each is "
                                     "cut once, as its fill; their outlines were left out (#000000 outline 200.0 mm).");
}

// A filled object and its outline are one ring from any start and in either direction; a ring
// that differs by a node, or an outline that leaves out a side other than the closing one, is not.
TEST(PaintedTwice, TheSameOutlineFromAnyStartInEitherDirection)
{
    cDocument doc;
    auto ring = [&doc](std::vector<std::pair<float, float>> pts, bool close, uint64_t fill, uint64_t stroke) {
        doc.PathMoveTo(pts[0].first, pts[0].second);
        for (size_t i = 1; i < pts.size(); ++i)
            doc.PathLineTo(pts[i].first, pts[i].second);
        if (close)
            doc.PathLineTo(pts[0].first, pts[0].second);
        return doc.PathClose(fill, stroke);
    };
    doc.ClearDocument();
    doc.ResetCurrentObject();
    doc.NewObject();
    doc.SetObjects(doc.GetCurrentObject());
    const uint64_t fill = 0x020000FF, none = 0x08000000;
    PathObject* filled = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, fill, none);
    PathObject* sameFromAnotherCorner = ring({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, true, none, fill);
    PathObject* backwards = ring({{10, 0}, {0, 0}, {0, 10}, {10, 10}}, true, none, fill);
    PathObject* openWithoutClosing = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, none, fill);
    PathObject* openWithoutASide = ring({{10, 0}, {10, 10}, {0, 10}, {0, 0}}, false, none, fill);
    PathObject* openBackwards = ring({{0, 10}, {10, 10}, {10, 0}, {0, 0}}, false, none, fill);
    PathObject* otherCorner = ring({{0, 0}, {10, 0}, {10, 11}, {0, 10}}, true, none, fill);
    PathObject* fewerSides = ring({{0, 0}, {10, 0}, {10, 10}}, true, none, fill);
    EXPECT_TRUE(SameOutline(filled, sameFromAnotherCorner, 0.05));
    EXPECT_TRUE(SameOutline(filled, backwards, 0.05));
    EXPECT_TRUE(SameOutline(filled, openWithoutClosing, 0.05));
    EXPECT_TRUE(SameOutline(filled, openBackwards, 0.05));
    // Its missing side is a side of the fill's own, not the one a fill adds: it is the same cut
    // all the same, the ring's segments being the fill's.
    EXPECT_TRUE(SameOutline(filled, openWithoutASide, 0.05));
    EXPECT_FALSE(SameOutline(filled, otherCorner, 0.05));
    EXPECT_FALSE(SameOutline(filled, fewerSides, 0.05));
    EXPECT_FALSE(SameOutline(otherCorner, filled, 0.05));
    // A fill whose closing side is a curve along its line (an SVG path's "Z") is closed by the side
    // the open outline leaves out; a closing side that bows out is a cut of its own.
    auto closedByCurve = [&](float bow) {
        doc.PathMoveTo(0, 0);
        doc.PathLineTo(10, 0);
        doc.PathLineTo(10, 10);
        doc.PathLineTo(0, 10);
        doc.PathCurveTo(bow, 10 - 10.0f / 3, bow, 10.0f / 3, 0, 0);
        return doc.PathClose(fill, none);
    };
    PathObject* zClosed = closedByCurve(0);
    PathObject* bowed = closedByCurve(3);
    EXPECT_TRUE(SameOutline(zClosed, openWithoutClosing, 0.05));
    EXPECT_FALSE(SameOutline(bowed, openWithoutClosing, 0.05));
}

// ---- drawings placed inside another program's EPS ----

// An EPS of a program that places other EPS files (as a layout program does), with no page set-up
// of its own: a green panel, the placed file at (300, 100) twice its size, a black box.
std::string Placing(const std::string& placed)
{
    std::ifstream in(placed, std::ios::binary);
    std::stringstream body;
    body << in.rdbuf();
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Sign shop layout 2.1\n%%BoundingBox: 0 0 560 320\n%%EndComments\n"
           "%%BeginProlog\n/BeginEPSF { /b4_Inc_state save def /dict_count countdictstack def /op_count count 1 sub "
           "def userdict begin /showpage { } def 0 setgray newpath } bind def\n/EndEPSF { count op_count sub {pop} "
           "repeat countdictstack dict_count sub {end} repeat b4_Inc_state restore } bind def\n%%EndProlog\n"
           "0 0.6 0 setrgbcolor\nnewpath 20 20 moveto 540 20 lineto 540 300 lineto 20 300 lineto closepath fill\n"
           "BeginEPSF\n300 100 translate 2 2 scale\n%%BeginDocument: logo.eps\n" +
           body.str() +
           "\n%%EndDocument\nEndEPSF\n0 0 0 setrgbcolor\n"
           "newpath 40 40 moveto 120 40 lineto 120 80 lineto 40 80 lineto closepath fill\nshowpage\n%%EOF\n";
}

// The placed drawing opens where the outer file puts it, beside the outer file's own shapes, as
// Ghostscript draws the whole: whether Ghostscript's eps2write or Inkscape wrote it.
TEST(PlacedDrawings, OpenWhereAFileWithoutPageSetUpPlacesThem)
{
    if (!HaveConverters())
        GTEST_SKIP() << "Inkscape or Ghostscript is not installed";
    const std::string logo = Svg("width='40mm' height='20mm' viewBox='0 0 40 20'",
                                 "<rect x='1' y='1' width='38' height='18' fill='#c00000'/>"
                                 "<circle cx='20' cy='10' r='6' fill='#0000c0'/>");
    for (Tool tool : {Tool::Ghostscript, Tool::Inkscape}) {
        SCOPED_TRACE(ToolName(tool));
        std::string placed = Convert(tool, logo, "eps");
        ASSERT_FALSE(placed.empty());
        std::string outer = WriteTemp("layout.eps", Placing(placed));
        Imported im;
        im.Run(outer);
        EXPECT_EQ(LayersOf(im), (Layers{{Colour(0, 153, 0), true},
                                        {Colour(0xc0, 0, 0), true},
                                        {Colour(0, 0, 0xc0), true},
                                        {0, true}}));
        ExpectGhostscriptBox(im, outer, 0.5);
        // The placed rectangle, the placed file's largest shape, lies where Ghostscript draws the
        // placed file, moved to (300, 100) and drawn twice its size: 76 x 36 mm.
        float box[4];
        ASSERT_TRUE(GhostscriptBox(placed, box));
        for (const Obj& o : im.objects)
            if ((o.fill & 0xFFFFFF) == Colour(0xc0, 0, 0)) {
                EXPECT_NEAR(o.bbox[0], 300 + 2 * box[0], 1);
                EXPECT_NEAR(o.bbox[1], 100 + 2 * box[1], 1);
                EXPECT_NEAR(o.bbox[2] - o.bbox[0], 2 * 38 * 72 / 25.4, 0.5);
                EXPECT_NEAR(o.bbox[3] - o.bbox[1], 2 * 18 * 72 / 25.4, 0.5);
            }
        // What the outer file draws behind the placed one is where its own matrix puts it, not
        // moved and scaled with the placed file.
        for (const Obj& o : im.objects)
            if ((o.fill & 0xFFFFFF) == 0) {
                EXPECT_NEAR(o.bbox[0], 40, 0.01);
                EXPECT_NEAR(o.bbox[1], 40, 0.01);
                EXPECT_NEAR(o.bbox[2], 120, 0.01);
                EXPECT_NEAR(o.bbox[3], 80, 0.01);
            }
        EXPECT_TRUE(im.frame.messages.empty());
    }
}

// The outer file's colour and turn around a placed drawing: the colour it set before the placed
// file holds again behind it (the placed file's colours are its own), and a placement that turns
// the file with "rotate" turns it, as Ghostscript draws the whole.
TEST(PlacedDrawings, TheOuterFileKeepsItsColourAndTurnsThePlacedFile)
{
    if (!HaveConverters())
        GTEST_SKIP() << "Inkscape, rsvg-convert or Ghostscript is not installed";
    const std::string logo = Svg("width='40mm' height='20mm' viewBox='0 0 40 20'",
                                 "<rect x='1' y='1' width='38' height='18' fill='#0000c0'/>"
                                 "<circle cx='20' cy='10' r='6' fill='#00a000'/>");
    auto placing = [](const std::string& placed, const std::string& moves) {
        std::ifstream in(placed, std::ios::binary);
        std::stringstream body;
        body << in.rdbuf();
        return "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Sign shop layout 2.1\n%%BoundingBox: 0 0 560 320\n"
               "%%EndComments\n%%BeginProlog\n/BeginEPSF { /b4_Inc_state save def userdict begin /showpage { } def "
               "0 setgray newpath } bind def\n/EndEPSF { end b4_Inc_state restore } bind def\n%%EndProlog\n"
               "1 0 0 setrgbcolor\nBeginEPSF\n" + moves + "\n%%BeginDocument: logo.eps\n" + body.str() +
               "\n%%EndDocument\nEndEPSF\nnewpath 40 40 moveto 120 40 lineto 120 80 lineto 40 80 lineto closepath "
               "fill\nshowpage\n%%EOF\n";
    };
    for (Tool tool : {Tool::Rsvg, Tool::Inkscape}) {
        SCOPED_TRACE(ToolName(tool));
        const std::string placed = Convert(tool, logo, "eps");
        ASSERT_FALSE(placed.empty());
        for (const char* moves : {"300 100 translate", "400 100 translate 90 rotate"}) {
            SCOPED_TRACE(moves);
            const std::string outer = WriteTemp("layout.eps", placing(placed, moves));
            Imported im;
            im.Run(outer);
            EXPECT_EQ(LayersOf(im), (Layers{{Colour(0, 0, 0xc0), true}, {Colour(0, 0xa0, 0), true},
                                            {Colour(255, 0, 0), true}}));
            ExpectGhostscriptBox(im, outer, 0.5);
            // The placed plate: 38 x 18 mm, turned on its side by the rotation.
            const bool turned = std::string(moves).find("rotate") != std::string::npos;
            for (const Obj& o : im.objects)
                if ((o.fill & 0xFFFFFF) == Colour(0, 0, 0xc0)) {
                    EXPECT_NEAR((o.bbox[2] - o.bbox[0]) * 25.4 / 72, turned ? 18 : 38, 0.1);
                    EXPECT_NEAR((o.bbox[3] - o.bbox[1]) * 25.4 / 72, turned ? 38 : 18, 0.1);
                }
        }
    }
}

// ---- clip paths in PostScript of any producer ----

// A clip path that nothing paints is no outline: what the file fills inside it is all that is cut,
// whether the file was written by hand or by pstoedit, named ".eps", ".ps" or ".ai".
TEST(ClipPaths, AClipNothingPaintsIsNotCutInAnyPostScript)
{
    const std::string square =
        "newpath 50 50 moveto 450 50 lineto 450 450 lineto 50 450 lineto closepath\n0 0 1 setrgbcolor fill\n";
    const std::string byHand = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 600 600\n%%EndComments\n"
                               "newpath 0 0 moveto 500 0 lineto 500 500 lineto 0 500 lineto closepath clip\n" +
                               square + "showpage\n%%EOF\n";
    std::vector<std::string> files;
    for (const char* name : {"square.eps", "square.ps", "square.ai"})
        files.push_back(WriteTemp(name, byHand));
    // A clip painted right behind it is a shape like any other.
    const std::string painted = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 600 600\n%%EndComments\n"
                                "newpath 0 0 moveto 500 0 lineto 500 500 lineto 0 500 lineto closepath clip\n"
                                "1 0 0 setrgbcolor fill\n" + square + "showpage\n%%EOF\n";
    if (wxFileExists("/usr/bin/pstoedit")) {
        std::string out = WriteTemp("square-pstoedit.eps", "");
        std::string cmd = "pstoedit -q -f ps '" + files[0] + "' '" + out + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        files.push_back(out);
    }
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        Imported im;
        im.Run(f);
        EXPECT_EQ(LayersOf(im), (Layers{{Colour(0, 0, 255), true}}));
        EXPECT_NEAR(CutLength(im.doc), 4 * 400, 1);
    }
    Imported both;
    both.Run(WriteTemp("painted.eps", painted));
    EXPECT_EQ(LayersOf(both), (Layers{{Colour(255, 0, 0), true}, {Colour(0, 0, 255), true}}));
}

// ---- what an SVG hides ----

// The user is told, once, how many objects the drawing hides.
void ExpectHiddenCounted(const Imported& im, int count)
{
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_EQ(im.frame.messages[0].rfind("Message: " + std::to_string(count) +
                                             " objects lie on layers or in elements that the drawing keeps hidden",
                                         0),
              0u)
        << im.frame.messages[0];
}

// Hidden layers and elements are left out and counted, with a clone on a hidden layer; what a
// hidden group's child shows again (visibility) is cut; text on a hidden layer needs no word.
TEST(HiddenSvgContent, IsLeftOutAndCounted)
{
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' " + kSize + ">"
        "<g inkscape:groupmode='layer' id='reference' style='display:none'>"
        "<rect x='0' y='0' width='200' height='100' fill='#808080'/>"
        "<path id='guide' d='M0 50 H200 M100 0 V100' stroke='#ff0000'/>"
        "<g style='display:inline'><circle cx='50' cy='50' r='10' fill='#00ff00'/></g>"
        "<text x='10' y='20'>Reference</text>"
        "<use xlink:href='#box' transform='translate(0 10)'/></g>"
        "<g inkscape:groupmode='layer' id='cut'>"
        "<rect id='box' x='20' y='20' width='60' height='40' fill='#c00000'/>"
        "<rect x='120' y='20' width='60' height='40' fill='#0000c0' visibility='hidden'/>"
        "<g style='visibility:hidden'><circle cx='150' cy='80' r='5' fill='#000'/>"
        "<circle cx='170' cy='80' r='5' fill='#00a000' style='visibility:visible'/></g></g></svg>";
    const std::string path = WriteTemp("hidden.svg", svg);
    Imported im;
    OpenAny(im, path);
    EXPECT_EQ(LayersOf(im), (Layers{{Colour(0xc0, 0, 0), true}, {Colour(0, 0xa0, 0), true}}));
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_EQ(im.frame.messages[0].rfind("Message: 7 objects lie on layers or in elements that the drawing keeps "
                                         "hidden, where no viewer shows them; they were left out (#",
                                         0),
              0u)
        << im.frame.messages[0];
    // The sizes of the layers left out: the grey rectangle's 600 mm beside the rest.
    EXPECT_NE(im.frame.messages[0].find("#808080 600.0 mm"), std::string::npos) << im.frame.messages[0];
    if (!HaveTool(Tool::Rsvg))
        return;
    std::string pdf = Convert(Tool::Rsvg, svg, "pdf");
    ASSERT_FALSE(pdf.empty());
    Imported drawn;
    drawn.Run(pdf);
    EXPECT_EQ(LayersOf(drawn), LayersOf(im));
}

// Clones of originals kept on a hidden layer (an Inkscape habit): the clones show, so they are cut
// where they stand, in their originals' colours, as rsvg-convert's and Inkscape's PDFs cut them;
// the originals are left out and counted. A drawing made only of such clones opens.
TEST(HiddenSvgContent, ClonesOfHiddenOriginalsAreCut)
{
    const std::string ns = "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' ";
    const std::string originals =
        "<g inkscape:groupmode='layer' id='originals' style='display:none'>"
        "<path id='leaf' d='M0 0 C20 -20 40 -20 60 0 C40 20 20 20 0 0 Z' fill='#00a000'/>"
        "<g id='badge'><circle r='15' fill='#c00000'/><rect x='-6' y='-6' width='12' height='12' fill='#0000c0' "
        "style='display:inline'/></g>"
        "<rect id='gone' x='0' y='0' width='10' height='10' fill='#ffcc00' style='display:none'/></g>";
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + ns + kSize + ">" +
        originals +
        "<g inkscape:groupmode='layer' id='shown'>"
        "<use xlink:href='#leaf' transform='translate(10 25)'/>"
        "<use xlink:href='#leaf' transform='translate(10 70)'/>"
        "<use xlink:href='#badge' transform='translate(120 50)'/>"
        "<use xlink:href='#gone' transform='translate(150 10)'/>"
        "<rect x='170' y='70' width='20' height='20' fill='#000000'/></g></svg>";
    const Layers shown = {{kGreen, true}, {kGreen, true}, {kRed, true}, {kBlue, true}, {0, true}};
    Imported im;
    OpenAny(im, WriteTemp("clones.svg", svg));
    EXPECT_EQ(LayersOf(im), shown);
    // The leaf, the badge's two shapes and the hidden square, and the square's clone, which is
    // hidden by the square's own style.
    ExpectHiddenCounted(im, 5);

    const std::string onlyClones =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + ns + kSize + ">" +
        originals + "<use xlink:href='#leaf' transform='translate(10 25)'/></svg>";
    Imported clones;
    OpenAny(clones, WriteTemp("clones.svg", onlyClones));
    EXPECT_EQ(LayersOf(clones), (Layers{{kGreen, true}}));
    EXPECT_FALSE(clones.NothingFound());

    for (Tool tool : {Tool::Rsvg, Tool::Inkscape}) {
        if (!HaveTool(tool))
            continue;
        SCOPED_TRACE(ToolName(tool));
        Imported drawn;
        drawn.Run(Convert(tool, svg, "pdf"));
        EXPECT_EQ(LayersOf(drawn), shown);
        EXPECT_NEAR(CutLength(drawn.doc), CutLength(im.doc), 0.01 * CutLength(im.doc));
    }
}

// What a viewer hides is not cut, however the drawing hides it: a use hidden by its own style or
// by a style sheet's class, elements and groups a style sheet hides. Each is left out and counted,
// as rsvg-convert's PDF leaves it out.
TEST(HiddenSvgContent, StylesAndStyleSheetsHideUsesAndElements)
{
    const std::string svg =
        Svg(kSize, "<style><![CDATA[.gone{display:none} .ghost{visibility:hidden} .blue{fill:#0000c0}]]></style>"
                   "<rect id='plate' x='10' y='10' width='50' height='30' fill='#c00000'/>"
                   "<use xlink:href='#plate' transform='translate(60 0)' style='display:none'/>"
                   "<use xlink:href='#plate' transform='translate(120 0)' style='visibility:hidden'/>"
                   "<use xlink:href='#plate' transform='translate(0 50)' class='gone'/>"
                   "<use xlink:href='#plate' transform='translate(60 50)'/>"
                   "<rect class='gone' x='130' y='50' width='20' height='20' fill='#00a000'/>"
                   "<circle class='ghost' cx='170' cy='80' r='10' fill='#000000'/>"
                   "<g class='gone'><rect x='160' y='10' width='20' height='20' fill='#ffcc00'/></g>"
                   "<rect class='blue' x='130' y='10' width='20' height='20'/>");
    const Layers shown = {{kRed, true}, {kRed, true}, {kBlue, true}};
    Imported im;
    OpenAny(im, WriteTemp("hidden.svg", svg));
    EXPECT_EQ(LayersOf(im), shown);
    ExpectHiddenCounted(im, 6);
    if (!HaveTool(Tool::Rsvg))
        return;
    Imported drawn;
    drawn.Run(Convert(Tool::Rsvg, svg, "pdf"));
    EXPECT_EQ(LayersOf(drawn), shown);
}

// ---- PostScript in PostScript's own words ----

// pstoedit's PostScript (moveto, lineto, fill) opens named ".ps" as it opens named ".eps"; a
// ".ps" file that draws no path says so in plain words.
TEST(PlainPostScript, OpensWhateverItsEnding)
{
    if (!wxFileExists("/usr/bin/pstoedit") || !HaveTool(Tool::Inkscape))
        GTEST_SKIP() << "pstoedit or Inkscape is not installed";
    std::string eps = Convert(Tool::Inkscape, Svg(kSize, "<rect x='20' y='20' width='60' height='40' fill='#c00000'/>"
                                                         "<circle cx='140' cy='50' r='30' fill='#0000c0'/>"),
                              "eps");
    ASSERT_FALSE(eps.empty());
    std::string ps = WriteTemp("drawing.ps", "");
    ASSERT_EQ(std::system(("pstoedit -q -f ps '" + eps + "' '" + ps + "' >/dev/null 2>&1").c_str()), 0);
    std::string same = WriteTemp("drawing.eps", "");
    ASSERT_EQ(std::system(("cp '" + ps + "' '" + same + "'").c_str()), 0);
    Imported asPs, asEps;
    asPs.Run(ps);
    asEps.Run(same);
    EXPECT_EQ(LayersOf(asPs), (Layers{{Colour(0xc0, 0, 0), true}, {Colour(0, 0, 0xc0), true}}));
    EXPECT_EQ(LayersOf(asPs), LayersOf(asEps));
    EXPECT_NEAR(CutLength(asPs.doc), CutLength(asEps.doc), 0.01);
    EXPECT_TRUE(asPs.frame.messages.empty());

    Imported words;
    words.Run(WriteTemp("note.ps", "%!PS-Adobe-3.0\n%%EndComments\n/Helvetica findfont 12 scalefont setfont\n"
                                   "72 72 translate (Sign) show\nshowpage\n%%EOF\n"));
    EXPECT_TRUE(words.objects.empty());
    ASSERT_EQ(words.frame.messages.size(), 1u);
    EXPECT_EQ(words.frame.messages[0], "Message: No objects could be found.\n\nThe file is PostScript, but it draws "
                                       "no shape that can be cut: no path made with moveto, lineto or curveto was "
                                       "found in it.");
}

}
