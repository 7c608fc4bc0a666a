// What a page paints, and in which colour: shapes painted before any colour is set, Lab colours
// and spot colours whose alternate is Lab, the colorant "None", layers hidden by default (marked
// content and forms), and a form that restores more states than it saved. Each opens as a viewer
// shows it; what is left out is counted for the user.
#include "ConvertedDrawings.h"
#include "PdfTestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace epstest;
using namespace pdftest;

namespace {

bool Says(const Imported& im, const std::string& words)
{
    for (const std::string& m : im.frame.messages)
        if (m.find(words) != std::string::npos)
            return true;
    return false;
}

// A page starts in black, for fills and strokes alike: a shape painted before any colour
// operator is black, beside one painted red.
TEST(PdfPainting, ShapesBeforeAnyColourArePaintedInBlack)
{
    struct Case {
        const char* name;
        std::string content;
        bool filled;
    };
    const std::vector<Case> cases = {
        {"Filled", "10 10 100 50 re f\n1 0 0 rg 130 10 50 50 re f\n", true},
        {"Stroked", "2 w 10 10 100 50 re S\n1 0 0 RG 130 10 50 50 re S\n", false},
        // The page's state comes back black after a restore.
        {"FilledAfterARestore", "q 0 0 1 rg Q 10 10 100 50 re f\n1 0 0 rg 130 10 50 50 re f\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteTemp("black.pdf", OnePage(c.content).EndWithTable(1).Bytes());
        Imported im;
        im.Run(path);
        EXPECT_EQ(im.objects.size(), 2u);
        EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
        if (im.objects.size() != 2u)
            continue;
        const Obj& first = im.objects[0];
        EXPECT_EQ(ShownColour(first), Rgb(0, 0, 0));
        EXPECT_EQ(((c.filled ? first.fill : first.stroke) >> 24) & 0xff, 2u) << "the colour is given";
        EXPECT_NEAR(first.bbox[2] - first.bbox[0], 100, 0.01);
        EXPECT_EQ(ShownColour(im.objects[1]), Rgb(255, 0, 0));
        GhostscriptPicture painted(path);
        uint8_t rgb[3];
        if (painted.At(60, 10, rgb)) {
            EXPECT_TRUE(SameColour(Word(rgb), Rgb(0, 0, 0), 1));
        }
    }
}

// Lab colours, with the white point of their space, and spot colours whose alternate space is
// Lab open in the colours Ghostscript paints them in: distinct inks stay distinct.
TEST(PdfPainting, LabColoursOpenAsGhostscriptPaintsThem)
{
    const std::string d50 = "<</WhitePoint[0.9642 1 0.8249]/Range[-128 127 -128 127]>>";
    const std::string spaces =
        "/L[/Lab" + d50 + "]" +
        "/Red[/Separation/Red[/Lab" + d50 + "]<</FunctionType 2/Domain[0 1]/C0[100 0 0]/C1[48 68 52]/N 1>>]" +
        "/Green[/Separation/Green[/Lab" + d50 + "]<</FunctionType 2/Domain[0 1]/C0[100 0 0]/C1[52 -62 45]/N 1>>]" +
        "/Table[/Indexed[/Lab" + d50 + "]1<FF8080 80FFFF>]";
    struct Square {
        std::string paint;
        int x, y;
    };
    const std::vector<Square> squares = {
        {"/L cs 50 70 50 scn", 10, 10},   {"/L cs 50 -60 40 scn", 60, 10}, {"/L cs 30 20 -50 scn", 110, 10},
        {"/Red cs 1 scn", 10, 60},        {"/Green cs 1 scn", 60, 60},     {"/Red cs 0.5 scn", 110, 60},
        {"/Table cs 1 scn", 10, 110},     {"/L cs 100 0 0 scn", 60, 110},
    };
    std::string content;
    for (const Square& s : squares)
        content += s.paint + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " 40 40 re f\n";
    std::string path =
        WriteTemp("lab.pdf", OnePage(content, "/Resources<</ColorSpace<<" + spaces + ">>>>").EndWithTable(1).Bytes());
    Imported im;
    im.Run(path);
    ASSERT_EQ(im.objects.size(), squares.size());
    std::set<uint64_t> colours;
    for (const Obj& o : im.objects)
        colours.insert(ShownColour(o));
    EXPECT_EQ(colours.size(), squares.size()) << "every ink its own colour";
    // Lab's white is white.
    EXPECT_EQ(ShownColour(im.objects[7]), Rgb(255, 255, 255));
    GhostscriptPicture painted(path);
    for (size_t i = 0; i < squares.size(); ++i) {
        SCOPED_TRACE(squares[i].paint);
        uint8_t rgb[3];
        if (painted.At(squares[i].x + 20, squares[i].y + 20, rgb)) {
            EXPECT_TRUE(SameColour(ShownColour(im.objects[i]), Word(rgb), 3))
                << std::hex << ShownColour(im.objects[i]) << " Ghostscript " << std::dec << int(rgb[0]) << " "
                << int(rgb[1]) << " " << int(rgb[2]);
        }
    }
}

// The colorant "None" puts no ink on the page: its shapes are neither shown nor cut, in a
// Separation or a DeviceN of "None" alone, filled or stroked; a shape both filled in "None" and
// stroked in black is its outline.
TEST(PdfPainting, TheColorantNonePaintsNothing)
{
    const std::string spaces =
        "/N[/Separation/None/DeviceGray<</FunctionType 2/Domain[0 1]/C0[1]/C1[0]/N 1>>]"
        "/NN[/DeviceN[/None/None]/DeviceGray<</FunctionType 2/Domain[0 1 0 1]/C0[1]/C1[0]/N 1>>]";
    const std::string content = "/N cs 1 scn 10 10 40 40 re f\n"
                                "/N CS 1 SCN 2 w 60 10 40 40 re S\n"
                                "/NN cs 1 1 scn 110 10 40 40 re f\n"
                                "0 0 1 rg 10 110 40 40 re f\n"
                                "/N cs 1 scn 0 G 60 110 40 40 re B\n";
    std::string path =
        WriteTemp("none.pdf", OnePage(content, "/Resources<</ColorSpace<<" + spaces + ">>>>").EndWithTable(1).Bytes());
    Imported im;
    im.Run(path);
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(ShownColour(im.objects[0]), Rgb(0, 0, 255));
    EXPECT_EQ(im.objects[1].stroke & 0xFFFFFFFF, Rgb(0, 0, 0));
    EXPECT_EQ((im.objects[1].fill >> 24) & 0xff, 8u) << "no fill";
    EXPECT_NEAR(im.objects[1].bbox[0], 60, 0.01);
    EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
}

// A page with three layers: "Shown" is on, "Hidden" off in the document's default configuration,
// "Base" off because the configuration starts with every layer off and does not turn it on.
// Content of a hidden layer, marked or a form (or a form painted inside hidden content), is
// left out and counted; a membership dictionary hides as its policy says.
TEST(PdfPainting, HiddenLayersAreLeftOutAndCounted)
{
    const std::string form = "0 0 1 rg 0 0 20 20 re f 30 0 20 20 re f\n";
    auto page = [&](const std::string& content, const std::string& config) {
        return OnePage(content,
                       "/Resources<</Properties<</Hid 10 0 R/Vis 11 0 R/Any 14 0 R/All 15 0 R>>"
                       "/XObject<</HidForm 12 0 R/Form 13 0 R>>>>")
            .Object(10, "<</Type/OCG/Name(Hidden)>>")
            .Object(11, "<</Type/OCG/Name(Shown)>>")
            .Stream(12, "/Type/XObject/Subtype/Form/BBox[0 0 200 200]/OC 10 0 R", form)
            .Stream(13, "/Type/XObject/Subtype/Form/BBox[0 0 200 200]", form)
            .Object(14, "<</Type/OCMD/OCGs[10 0 R 11 0 R]/P/AnyOn>>")
            .Object(15, "<</Type/OCMD/OCGs[10 0 R 11 0 R]/P/AllOn>>")
            .Object(1, "<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[10 0 R 11 0 R]/D<<" + config + ">>>>>>")
            .EndWithTable(1)
            .Bytes();
    };
    struct Case {
        const char* name;
        std::string content;
        std::string config;
        size_t objects;
        int hidden;       // objects said to be left out
    };
    const std::vector<Case> cases = {
        {"MarkedContent",
         "0 1 0 rg 10 150 20 20 re f /OC /Hid BDC 1 0 0 rg 10 10 20 20 re f 40 10 20 20 re f EMC "
         "/OC /Vis BDC 0 1 0 rg 70 10 20 20 re f EMC\n",
         "/OFF[10 0 R]", 2, 2},
        {"FormOfAHiddenLayer", "/HidForm Do 0 1 0 rg 10 150 20 20 re f\n", "/OFF[10 0 R]", 1, 2},
        {"FormInsideHiddenContent", "/OC /Hid BDC q 1 0 0 1 0 50 cm /Form Do Q EMC 10 150 20 20 re f\n",
         "/OFF[10 0 R]", 1, 2},
        {"NestedInsideAShownLayer", "/OC /Vis BDC 10 150 20 20 re f /OC /Hid BDC 10 10 20 20 re f EMC EMC\n",
         "/OFF[10 0 R]", 1, 1},
        {"AnyOnOfAHiddenAndAShownLayer", "/OC /Any BDC 10 10 20 20 re f EMC\n", "/OFF[10 0 R]", 1, 0},
        {"AllOnOfAHiddenAndAShownLayer", "/OC /All BDC 10 10 20 20 re f EMC 10 150 20 20 re f\n", "/OFF[10 0 R]", 1, 1},
        {"BaseStateOff", "/OC /Vis BDC 10 10 20 20 re f EMC /OC /Hid BDC 40 10 20 20 re f EMC 10 150 20 20 re f\n",
         "/BaseState/OFF/ON[10 0 R]", 2, 1},
        {"EverythingShown", "/OC /Hid BDC 10 10 20 20 re f EMC /HidForm Do\n", "", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        im.Run(WriteTemp("layers.pdf", page(c.content, c.config)));
        EXPECT_EQ(im.objects.size(), c.objects);
        if (c.hidden == 0) {
            EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
            continue;
        }
        EXPECT_EQ(im.frame.messages.size(), 1u);
        EXPECT_TRUE(Says(im, std::to_string(c.hidden) + " objects lie on layers that the file keeps hidden"))
            << (im.frame.messages.empty() ? std::string("nothing said") : im.frame.messages[0]);
    }
}

// A form with one "Q" more than its "q"s restores no state of the page around it: the square
// after it lands where the page's own coordinates put it.
TEST(PdfPainting, AnExtraRestoreInAFormKeepsThePageState)
{
    const std::string form = "q 0 1 0 rg 0 0 10 10 re f Q Q\n";
    std::string path = WriteTemp(
        "restore.pdf",
        OnePage("q 1 0 0 1 100 100 cm /F Do 0 0 1 rg 0 0 20 20 re f Q\n",
                "/Resources<</XObject<</F 10 0 R>>>>")
            .Stream(10, "/Type/XObject/Subtype/Form/BBox[0 0 50 50]", form)
            .EndWithTable(1)
            .Bytes());
    Imported im;
    im.Run(path);
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(ShownColour(im.objects[1]), Rgb(0, 0, 255));
    EXPECT_NEAR(im.objects[1].bbox[0], 100, 0.01);
    EXPECT_NEAR(im.objects[1].bbox[1], 100, 0.01);
    ExpectGhostscriptBox(im, path, 0.1);
}

// A fill of a path without area (a line) paints nothing: "B" on a line opens as its outline,
// cut once and open; "f" on a line opens as nothing. A gradient's stroke that Ghostscript paints
// in rows of pixels is dots too small to cut: left out, and said with their colours and lengths.
TEST(PdfPainting, FillsWithoutAreaAndRowsOfPixels)
{
    std::string rows;
    for (int y = 0; y < 40; ++y)
        rows += "0." + std::to_string(y % 10) + " 0 0 rg " + std::to_string(600 + y % 7) + " " + std::to_string(1000 + y) +
                " 12 1 re f\n";
    const std::string content = "0 0 1 RG 1 0 0 rg 2 w 10 10 m 100 10 l B\n"
                                "10 50 m 100 50 l f\n"
                                "0 1 0 rg 10 100 50 50 re f\n"
                                "q 0.1 0 0 0.1 0 0 cm\n" + rows + "Q\n";
    Imported im;
    im.Run(WriteTemp("lines.pdf", OnePage(content).EndWithTable(1).Bytes()));
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(im.objects[0].stroke & 0xFFFFFFFF, Rgb(0, 0, 255));
    EXPECT_EQ((im.objects[0].fill >> 24) & 0xff, 8u);
    EXPECT_EQ(ShownColour(im.objects[1]), Rgb(0, 255, 0));
    bool open = false;
    for (PathObject* o = im.doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode && o->bbox[1] < 20)
            open = IsOpenRing(o);
    EXPECT_TRUE(open) << "the line is cut once, not there and back";
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_NE(im.frame.messages[0].find("Dots of the drawing too small to cut were left out (#"), std::string::npos)
        << im.frame.messages[0];
}

}
