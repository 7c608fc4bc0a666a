// The page as every viewer shows it: its user unit (large-format pages), its turn, its crop box,
// and a file whose first page is blank. Each opens where Ghostscript draws it, or says why not.
#include "ConvertedDrawings.h"
#include "PdfTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace epstest;
using namespace pdftest;

namespace {

// A 50 x 20 unit rectangle near the corner of a 200 x 100 page.
const std::string kRectangle = "0 0 0 rg 10 10 50 20 re f\n";

struct Turned {
    const char* name;
    std::string page;          // entries of the page's dictionary
    std::string box;           // its media box
    float size[2];             // width and height as a viewer shows them, in points
};

TEST(PdfPage, OpensAsViewersShowIt)
{
    const std::vector<Turned> cases = {
        {"Upright", "", "0 0 200 100", {50, 20}},
        {"UserUnitTen", "/UserUnit 10", "0 0 200 100", {500, 200}},
        {"TurnedQuarter", "/Rotate 90", "0 0 200 100", {20, 50}},
        {"TurnedHalf", "/Rotate 180", "0 0 200 100", {50, 20}},
        {"TurnedThreeQuarters", "/Rotate 270", "0 0 200 100", {20, 50}},
        {"TurnedBackwards", "/Rotate -90", "0 0 200 100", {20, 50}},
        {"TurnedWithAUserUnit", "/Rotate 90/UserUnit 2", "0 0 200 100", {40, 100}},
        {"BoxAwayFromTheOrigin", "", "-100 -50 200 100", {50, 20}},
    };
    for (const Turned& t : cases) {
        SCOPED_TRACE(t.name);
        std::string path = WriteTemp("page.pdf", OnePage(kRectangle, t.page, t.box).EndWithTable(1).Bytes());
        Imported im;
        im.Run(path);
        ASSERT_EQ(im.objects.size(), 1u);
        EXPECT_TRUE(im.frame.messages.empty()) << im.frame.messages[0];
        auto e = im.Extent();
        EXPECT_NEAR(e[2] - e[0], t.size[0], 0.01);
        EXPECT_NEAR(e[3] - e[1], t.size[1], 0.01);
        // Where Ghostscript draws it on the page it shows.
        ExpectGhostscriptBox(im, path, 0.6);
    }
}

// A large-format page of Inkscape's, written with a user unit: 1000 x 500 mm, as Ghostscript
// draws it, not a tenth of that.
TEST(PdfPage, UserUnitScalesTheWholeDrawing)
{
    // 100 x 50 mm in points at a unit of 10 points.
    const double w = 100 / 25.4 * 72, h = 50 / 25.4 * 72;
    std::string content = "0 0 1 RG 0.5 w 0 0 " + std::to_string(w) + " " + std::to_string(h) + " re S\n";
    std::string path = WriteTemp("large.pdf", OnePage(content, "/UserUnit 10", "0 0 300 200").EndWithTable(1).Bytes());
    Imported im;
    im.Run(path);
    ASSERT_EQ(im.objects.size(), 1u);
    ExpectSizeMm(im, 1000.0, 500.0);
}

// Shapes beyond the crop box are not shown; they are imported whole, as beyond any clip, and
// the user hears so. Inside it nothing is said.
TEST(PdfPage, CropBoxIsAClipThatIsTold)
{
    const std::string crop = "/CropBox[0 0 100 100]";
    Imported inside;
    inside.Run(WriteTemp("inside.pdf", OnePage("10 10 50 20 re f\n", crop, "0 0 200 100").EndWithTable(1).Bytes()));
    ASSERT_EQ(inside.objects.size(), 1u);
    EXPECT_TRUE(inside.frame.messages.empty()) << inside.frame.messages[0];

    std::string path = WriteTemp("beyond.pdf", OnePage("10 10 150 20 re f\n", crop, "0 0 200 100").EndWithTable(1).Bytes());
    Imported beyond;
    beyond.Run(path);
    ASSERT_EQ(beyond.objects.size(), 1u);
    EXPECT_NEAR(beyond.objects[0].bbox[2], 160, 0.01);
    ASSERT_EQ(beyond.frame.messages.size(), 1u);
    EXPECT_NE(beyond.frame.messages[0].find("outside the page or outside a clipping path"), std::string::npos);
    // Ghostscript shows it cut off at the crop box.
    float gs[4];
    if (GhostscriptBox(path, gs)) {
        EXPECT_NEAR(gs[2], 100, 0.6);
    }
}

// rsvg-convert writes one page per drawing: a blank first page leaves nothing to cut, and the
// user hears that only the first page is read, not that the file is compressed.
TEST(PdfPage, BlankFirstPageIsSaid)
{
    if (!HaveTool(Tool::Rsvg))
        GTEST_SKIP() << "rsvg-convert or gs is not installed";
    std::string blank = WriteTemp("blank.svg", Svg("width='50mm' height='50mm' viewBox='0 0 50 50'", ""));
    std::string drawn = WriteTemp("drawn.svg", Svg("width='50mm' height='50mm' viewBox='0 0 50 50'",
                                                   "<rect x='5' y='5' width='40' height='40' fill='#c00'/>"));
    std::string pdf = blank.substr(0, blank.size() - 4) + ".pdf";
    ASSERT_EQ(std::system(("rsvg-convert -f pdf -o '" + pdf + "' '" + blank + "' '" + drawn + "'").c_str()), 0);
    Imported im;
    im.Run(pdf);
    EXPECT_TRUE(im.objects.empty());
    ASSERT_EQ(im.frame.messages.size(), 1u);
    EXPECT_EQ(im.frame.messages[0], "Message: No objects could be found.\n\nPage 1 of the file holds nothing to cut, and "
                                    "only the first page of a PDF file is read (the file has 2 pages).");
}

// A page whose content breaks off inside a picture's dictionary keeps what came before it.
TEST(PdfPage, ContentThatBreaksOffInAPicture)
{
    for (const char* tail : {"BI /W 1 /H", "BI /W 1 /H 1 /F /A85 ID", "BI", "BI /CS /RGB /BPC 8 /W 1 /H 1 ID \x01"}) {
        SCOPED_TRACE(tail);
        Imported im;
        im.Run(WriteTemp("cut.pdf", OnePage(std::string("0 0 1 rg 10 10 20 20 re f ") + tail).EndWithTable(1).Bytes()));
        ASSERT_EQ(im.objects.size(), 1u);
        EXPECT_EQ(im.objects[0].fill, Rgb(0, 0, 255));
    }
}

}
