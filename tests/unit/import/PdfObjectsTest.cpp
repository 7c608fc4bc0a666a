// How a PDF's objects are found: updates saved at the end of the file (with their objects packed
// into object streams), a catalog inside an object stream, a broken cross-reference table, files
// protected by a password, bytes in front of "%PDF". Each file must open the drawing a reader
// shows, or say why it cannot; none may blame Illustrator's compression.
#include "ConvertedDrawings.h"
#include "PdfTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace epstest;
using namespace pdftest;

namespace {

const std::string kBlueSquare = "0 0 1 rg 20 20 60 60 re f\n";
const std::string kRedTriangle = "1 0 0 rg 100 20 m 180 20 l 140 90 l h f\n";
const std::string kPage = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 5 0 R>>";

bool Blames(const Imported& im, const char* words)
{
    for (const std::string& m : im.frame.messages)
        if (m.find(words) != std::string::npos)
            return true;
    return false;
}

// The drawing of a file: the shown colour and box of each object.
struct Drawn {
    uint64_t colour;
    float box[4];
};
std::vector<Drawn> DrawingOf(const Imported& im)
{
    std::vector<Drawn> d;
    for (const Obj& o : im.objects)
        d.push_back({ShownColour(o), {o.bbox[0], o.bbox[1], o.bbox[2], o.bbox[3]}});
    return d;
}

void ExpectDrawing(const Imported& im, uint64_t colour, const float box[4])
{
    ASSERT_EQ(im.objects.size(), 1u);
    EXPECT_EQ(ShownColour(im.objects[0]), colour);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(im.objects[0].bbox[i], box[i], 0.01) << "side " << i;
    EXPECT_FALSE(Blames(im, "compression")) << im.frame.messages[0];
}

const float kTriangleBox[4] = {100, 20, 180, 90};
const float kSquareBox[4] = {20, 20, 80, 80};

struct Layout {
    const char* name;
    std::string file;
    uint64_t colour;
    const float* box;
    bool repaired = false;     // the library repaired it: the user hears so
};

std::vector<Layout> Layouts()
{
    // The first version shows the blue square; the update saved behind it turns the page to the
    // red triangle, its page object packed into an object stream.
    PdfBuilder update = OnePage(kBlueSquare);
    update.EndWithTable(1).Stream(5, "", kRedTriangle).Packed(10, {{3, kPage}}).EndWithXrefStream(11, 1);

    // Two updates, each with the page in an object stream: the later one's stream has the higher
    // number, and it is the later one that counts.
    PdfBuilder twice = OnePage(kBlueSquare);
    twice.EndWithTable(1)
        .Stream(5, "", kBlueSquare + "0 0 1 rg 90 90 20 20 re f\n")
        .Packed(12, {{3, kPage}})
        .EndWithXrefStream(13, 1)
        .Stream(6, "", kRedTriangle)
        .Packed(20, {{3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 6 0 R>>"}})
        .EndWithXrefStream(21, 1);

    // PDF 1.5 as a current program saves it: catalog and page tree packed, a stream for the table.
    PdfBuilder packedCatalog("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    packedCatalog.Stream(5, "", kRedTriangle)
        .Object(3, kPage)
        .Packed(7, {{1, "<</Type/Catalog/Pages 2 0 R>>"}, {2, "<</Type/Pages/Kids[3 0 R]/Count 1>>"}})
        .EndWithXrefStream(8, 1);

    // A table whose offsets are all wrong (the file was edited by hand): it is repaired, and the
    // user hears so.
    std::string shifted = OnePage(kRedTriangle).EndWithTable(1).Bytes();
    shifted.insert(shifted.find("1 0 obj"), "% a comment line that moves every object\n");

    // Bytes in front of the header, as a mail program or a download leaves them.
    std::string prefixed =
        "Content-Type: application/pdf\r\n\r\n" + OnePage(kRedTriangle).EndWithTable(1).Bytes();

    return {
        {"UpdateWithThePageInAnObjectStream", update.Bytes(), Rgb(255, 0, 0), kTriangleBox},
        {"LatestOfTwoUpdatesInObjectStreams", twice.Bytes(), Rgb(255, 0, 0), kTriangleBox},
        {"CatalogInAnObjectStream", packedCatalog.Bytes(), Rgb(255, 0, 0), kTriangleBox},
        {"BrokenCrossReferenceTable", shifted, Rgb(255, 0, 0), kTriangleBox, true},
        {"BytesBeforeTheHeader", prefixed, Rgb(255, 0, 0), kTriangleBox},
        {"OriginalWithoutItsUpdate", OnePage(kBlueSquare).EndWithTable(1).Bytes(), Rgb(0, 0, 255), kSquareBox},
    };
}

TEST(PdfObjects, EachLayoutOpensThePageAReaderShows)
{
    for (const Layout& l : Layouts()) {
        SCOPED_TRACE(l.name);
        std::string path = WriteTemp("page.pdf", l.file);
        Imported im;
        im.Run(path);
        ASSERT_NO_FATAL_FAILURE(ExpectDrawing(im, l.colour, l.box));
        EXPECT_EQ(im.frame.messages.size(), l.repaired ? 1u : 0u);
        if (l.repaired && !im.frame.messages.empty()) {
            EXPECT_NE(im.frame.messages[0].find("The PDF file is damaged and had to be repaired"), std::string::npos);
        }
        // Ghostscript draws the same page.
        ExpectGhostscriptBox(im, path, 0.6);
    }
}

// Ghostscript's pdfwrite protects a file: with an owner password only it opens like the file
// itself; with a user password too it cannot be read, and the user hears why, with the drawing
// that was open left as it was.
TEST(PdfObjects, ProtectedFilesFromGhostscript)
{
    if (!HaveTool(Tool::Rsvg))
        GTEST_SKIP() << "rsvg-convert or gs is not installed";
    std::string svg = WriteTemp("drawing.svg", Svg("width='60mm' height='40mm' viewBox='0 0 60 40'",
                                                   "<rect x='5' y='5' width='20' height='30' fill='#0a0'/>"
                                                   "<circle cx='42' cy='20' r='12' fill='none' stroke='#c00'/>"));
    std::string plain = svg.substr(0, svg.size() - 4) + ".pdf";
    ASSERT_EQ(std::system(("rsvg-convert -f pdf -o '" + plain + "' '" + svg + "'").c_str()), 0);
    auto protect = [&](const std::string& name, const std::string& passwords) {
        std::string out = svg.substr(0, svg.rfind('/') + 1) + name;
        std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dEncryptionR=3 -dKeyLength=128 " +
                          passwords + " -sOutputFile='" + out + "' '" + plain + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    };
    std::string ownerOnly = protect("owner.pdf", "-sOwnerPassword=secret");
    std::string withUser = protect("user.pdf", "-sOwnerPassword=secret -sUserPassword=reader");
    ASSERT_FALSE(ownerOnly.empty());
    ASSERT_FALSE(withUser.empty());
    ASSERT_NE(testenv::ReadFile(ownerOnly).find("/Encrypt"), std::string::npos);

    Imported want;
    want.Run(plain);
    ASSERT_EQ(want.objects.size(), 2u);
    Imported got;
    got.Run(ownerOnly);
    EXPECT_TRUE(got.frame.messages.empty()) << got.frame.messages[0];
    ASSERT_EQ(got.objects.size(), want.objects.size());
    std::vector<Drawn> a = DrawingOf(got), b = DrawingOf(want);
    for (size_t i = 0; i < a.size(); ++i) {
        // pdfwrite writes colours to a few decimals.
        EXPECT_TRUE(SameColour(a[i].colour, b[i].colour, 1)) << i << ": " << std::hex << a[i].colour << " " << b[i].colour;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(a[i].box[k], b[i].box[k], 0.05) << i;
    }

    Imported locked;
    locked.Run(plain);
    locked.frame.messages.clear();
    cEpsImport imp(&locked.doc);
    imp.Import(wxString::FromUTF8(withUser));
    locked.Collect();
    ASSERT_EQ(locked.frame.messages.size(), 1u);
    EXPECT_EQ(locked.frame.messages[0], "Message: The PDF file is protected by a password and cannot be read.");
    EXPECT_EQ(locked.objects.size(), want.objects.size());
}

// What cannot be found is said as it is: a page without anything, a file without a page, a
// file that is no PDF beyond its header.
TEST(PdfObjects, NothingToReadIsSaidPlainly)
{
    struct Case {
        const char* name;
        std::string file;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"EmptyPage", OnePage("q Q\n").EndWithTable(1).Bytes(),
         "Message: No objects could be found.\n\nThe page of the file holds no vector graphic."},
        {"NoPage",
         PdfBuilder().Object(1, "<</Type/Catalog/Pages 2 0 R>>").Object(2, "<</Type/Pages/Kids[]/Count 0>>")
             .EndWithTable(1).Bytes(),
         "Message: No objects could be found.\n\nThe PDF file has no page."},
        {"HeaderAndNothingElse", "%PDF-1.4\n" + std::string(300, ' ') + "\n",
         "Message: The PDF file is damaged and could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        im.Run(WriteTemp("nothing.pdf", c.file));
        EXPECT_TRUE(im.objects.empty());
        ASSERT_EQ(im.frame.messages.size(), 1u);
        EXPECT_EQ(im.frame.messages[0], c.said);
    }
}

}

namespace {

// Ten squares side by side, as the page's content.
std::string TenSquares()
{
    std::string c;
    for (int i = 0; i < 10; ++i)
        c += std::to_string(10 + i * 18) + " 10 15 15 re f\n";
    return c;
}

std::string Deflated(const std::string& data)
{
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    out.resize(size);
    return out;
}

}

// A file the library had to repair, or whose page could be read only in part, says so: a file cut
// off inside its page's content (plain or deflated), deflated data damaged inside a whole file,
// a table of wrong offsets. What could be read opens; nothing opens in silence.
TEST(PdfObjects, DamagedFilesSaySo)
{
    const std::string plain = OnePage(TenSquares()).EndWithTable(1).Bytes();
    PdfBuilder packed;
    packed.Object(1, "<</Type/Catalog/Pages 2 0 R>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>")
        .Stream(4, "/Filter/FlateDecode", Deflated(TenSquares()));
    const std::string deflated = packed.EndWithTable(1).Bytes();
    const size_t plainData = plain.find("stream\n") + 7, packedData = deflated.find("stream\n") + 7;
    std::string spoilt = deflated;
    for (size_t i = packedData + 20; i < packedData + 30; ++i)
        spoilt[i] = char(spoilt[i] ^ 0x5a);
    std::string shifted = plain;
    shifted.insert(shifted.find("1 0 obj"), "% a comment line that moves every object\n");
    struct Case {
        const char* name;
        std::string file;
        size_t atMost;     // squares that may open
    };
    const std::vector<Case> cases = {
        {"PlainContentCutShort", plain.substr(0, plainData + TenSquares().size() / 2), 5},
        {"DeflatedContentCutShort", deflated.substr(0, packedData + (deflated.find("endstream") - packedData) / 2), 9},
        {"DeflatedDataDamaged", spoilt, 9},
        {"TableOfWrongOffsets", shifted, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported im;
        im.Run(WriteTemp("damaged.pdf", c.file));
        EXPECT_LE(im.objects.size(), c.atMost);
        EXPECT_EQ(im.frame.messages.size(), 1u);
        if (im.frame.messages.empty())
            continue;
        const std::string& said = im.frame.messages[0];
        EXPECT_EQ(said.rfind(im.objects.empty() ? "Message: The PDF file is damaged and could not be read."
                                                : "Message: The PDF file is damaged and had to be repaired",
                             0),
                  0u)
            << said;
    }
    // The whole file says nothing.
    Imported whole;
    whole.Run(WriteTemp("whole.pdf", deflated));
    EXPECT_EQ(whole.objects.size(), 10u);
    EXPECT_TRUE(whole.frame.messages.empty()) << whole.frame.messages[0];
}
