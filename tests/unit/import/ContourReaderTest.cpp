/*
 * Feeds small DXF texts to cContourReader and checks the path objects that end up in the document.
 * Most tests build the text with Lines and Vertex, pass a cDocument to Init before reading, then
 * compare what Objects returns in ExpectFigures. Control points and bounds are not compared there,
 * so two tests look at the PathObject and its nodes directly. The size limit, failed reads by path
 * and the keyword tables are tested separately.
 */
#include "import/cContourReader.h"

#include "PltTestSupport.h"
#include "TestEnv.h"
#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

using plttest::Drawn;
using plttest::Objects;

namespace {

const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);

// Only the points the path passes through are listed, not control points: a spline from (0, 0) to
// (40, 0) has two points and straight set to false.
struct Figure {
    std::vector<std::pair<float, float>> points;
    bool open;
    bool straight;
};

void ExpectFigures(const std::vector<Drawn>& got, const std::vector<Figure>& want, const std::string& name)
{
    // A failed ASSERT returns from this helper only, and the caller goes on. The counts are
    // checked first because the loops index both lists by the expected size.
    ASSERT_EQ(got.size(), want.size()) << name << "\n" << plttest::Describe(got);
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].points.size(), want[i].points.size()) << name << " object " << i << "\n"
                                                               << plttest::Describe(got);
        for (size_t k = 0; k < want[i].points.size(); ++k) {
            EXPECT_NEAR(got[i].points[k].x, want[i].points[k].first, 1e-4) << name << " object " << i << " point " << k;
            EXPECT_NEAR(got[i].points[k].y, want[i].points[k].second, 1e-4) << name << " object " << i << " point " << k;
        }
        for (bool s : got[i].straight)
            EXPECT_EQ(s, want[i].straight) << name << " object " << i;
        EXPECT_EQ(got[i].open, want[i].open) << name << " object " << i;
        EXPECT_EQ(got[i].stroke, kBlack) << name;
        // Only the low 24 bits must be zero; the higher bits of the fill word are not checked.
        EXPECT_EQ(got[i].fill & 0xFFFFFF, 0u) << name;
    }
}

// Lines joined by line feeds, each group code right-aligned as DXF writers do.
std::string Lines(std::initializer_list<const char*> lines)
{
    // The last line gets a line feed too, so blocks can be joined with + without two lines running
    // together.
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += '\n';
    }
    return s;
}

std::string Vertex(const char* x, const char* y)
{
    return Lines({"  0", "VERTEX", "  8", "0", " 10", x, " 20", y, " 30", "0.0"});
}

const std::string kHeader = Lines({"  0", "SECTION", "  2", "ENTITIES"});
const std::string kEnd = Lines({"  0", "ENDSEC", "  0", "EOF"});

const std::string kRun = Lines({"  0", "POLYLINE", " 66", "1"}) + Vertex("0", "0") + Vertex("100", "0") +
                         Vertex("100", "50") + Lines({"  0", "SEQEND"});

} // namespace

TEST(ContourReader, FiguresFromKeywordsAndGroupCodes)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<Figure> figures;
    };
    // Points are taken in fours: start, two control points, end. The first four give a curve from
    // (0, 0) to (40, 0) and the three left over draw nothing. An eighth point completes a second
    // curve, which starts at (50, 5) and not at the end of the first.
    const std::string sevenPoints =
        Lines({"  0", "SPLINE", " 10", "0", " 20", "0", " 10", "10", " 20", "20", " 10", "30", " 20", "20", " 10",
               "40", " 20", "0", " 10", "50", " 20", "5", " 10", "60", " 20", "5", " 10", "70", " 20", "5"});
    // A run is closed when its last point equals its first, and the repeated point stays in the
    // list, hence four points for the triangle. The stray 99 upsets the order of codes in a
    // contour, yet the segment after it is still read. The last case stops before SEQEND, in the
    // middle of a point, and draws nothing.
    const Case cases[] = {
        {"vertex run", kHeader + Lines({"  0", "VERTEX", " 10", "0", " 20", "0", " 10", "100", " 20", "0", " 10",
                                        "100", " 20", "50", "  0", "SEQEND"}) + kEnd,
         {{{{0, 0}, {100, 0}, {100, 50}}, true, true}}},
        {"vertex entities of a polyline", kHeader + kRun + kEnd, {{{{0, 0}, {100, 0}, {100, 50}}, true, true}}},
        {"closed run", kHeader + Lines({"  0", "POLYLINE"}) + Vertex("0", "0") + Vertex("10", "0") +
                           Vertex("10", "10") + Vertex("0", "0") + Lines({"  0", "SEQEND"}) + kEnd,
         {{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false, true}}},
        {"two runs", kHeader + kRun + kRun + kEnd,
         {{{{0, 0}, {100, 0}, {100, 50}}, true, true}, {{{0, 0}, {100, 0}, {100, 50}}, true, true}}},
        {"spline of seven points keeps the first four", kHeader + sevenPoints + kEnd,
         {{{{0, 0}, {40, 0}}, true, false}}},
        {"spline of eight points gives two curves", kHeader + sevenPoints + Lines({" 10", "80", " 20", "0"}) + kEnd,
         {{{{0, 0}, {40, 0}}, true, false}, {{{50, 5}, {80, 0}}, true, false}}},
        {"contour segment", kHeader + Lines({"CONTOUR", "  8", "0", " 10", "5", " 20", "5", " 30", "0", " 11", "25",
                                             " 21", "5"}) + kEnd,
         {{{{5, 5}, {25, 5}}, true, true}}},
        {"contour layout broken once", kHeader + Lines({"CONTOUR", "  8", "0", " 99", "  8", "0", " 10", "1", " 20",
                                                        "2", " 30", "0", " 11", "3", " 21", "4"}) + kEnd,
         {{{{1, 2}, {3, 4}}, true, true}}},
        {"decimal commas and points", kHeader + Lines({"  0", "VERTEX", " 10", "1,5", " 20", "2.25", " 10", "-3",
                                                       " 20", "4", "  0", "SEQEND"}) + kEnd,
         {{{{1.5f, 2.25f}, {-3, 4}}, true, true}}},
        {"line ends of both kinds", "  0\r\nSECTION\r\n  0\r\nVERTEX\r\n 10\r\n1\r\n 20\r\n2\r\n 10\r\n3\r\n 20\r\n4\r\n"
                                    "  0\r\nSEQEND\r\n",
         {{{{1, 2}, {3, 4}}, true, true}}},
        {"no header: the first line is passed over", Lines({"999", "VERTEX", " 10", "1", " 20", "1", " 10", "2",
                                                            " 20", "2", "SEQEND"}),
         {{{{1, 1}, {2, 2}}, true, true}}},
        {"empty file", "", {}},
        {"run without end", kHeader + Lines({"  0", "VERTEX", " 10", "0", " 20", "0", " 10", "9", " 20"}), {}},
    };
    for (const Case& c : cases) {
        cDocument doc;
        cContourReader reader;
        reader.Init(&doc);
        // Success is expected for the empty file and the unfinished run as well: drawing nothing
        // is not a failed read.
        EXPECT_TRUE(reader.ReadBytes(c.input)) << c.name;
        ExpectFigures(Objects(doc), c.figures, c.name);
    }
}

// Coordinates are points: 100 m are about 283,465.
TEST(ContourReader, ObjectsBeyondAHundredMetresAreLeftOutOrTheDrawingRefused)
{
    auto run = [](const char* x0, const char* x1) {
        return Lines({"  0", "POLYLINE"}) + Vertex(x0, "0") + Vertex(x1, "0") + Vertex(x1, "10") + Vertex(x0, "0") +
               Lines({"  0", "SEQEND"});
    };
    // At 72 points to the inch, 300000 points are about 105.8 m and 250000 about 88.2 m, one on
    // each side of the limit. In the second case both figures are only 10 points wide; it is the
    // distance between them that is too large.
    plttest::ExpectNothingBeyondAHundredMetres(
        [](cDocument& doc, const std::string& text) {
            cContourReader reader;
            reader.Init(&doc);
            reader.ReadBytes(text);
        },
        {
            {"a line to 1e12 beside a square", kHeader + run("0", "10") + run("0", "1e12") + kEnd, 1,
             "Message: Parts of the drawing are larger than 100 m"},
            {"two figures 106 m apart", kHeader + run("0", "10") + run("300000", "300010") + kEnd, 0,
             "Message: The drawing spans more than 100 m"},
            {"an 88 m banner", kHeader + run("0", "250000") + kEnd, 1, nullptr},
        });
}

TEST(ContourReader, SplineControlPoints)
{
    cDocument doc;
    cContourReader reader;
    reader.Init(&doc);
    ASSERT_TRUE(reader.ReadBytes(kHeader + Lines({"  0", "SPLINE", " 10", "0", " 20", "0", " 10", "10", " 20", "20",
                                                  " 10", "30", " 20", "20", " 10", "40", " 20", "0"}) + kEnd));
    PathObject* o = doc.GetObjects();
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->firstNode, nullptr);
    // A node holds the end of its segment and the control point next to that end; the start and
    // the other control point are in the node before. Here firstNode is the node at (40, 0), and
    // prev leads to the start.
    PathNode* curve = o->firstNode;
    EXPECT_FLOAT_EQ(curve->incoming[0], 30);
    EXPECT_FLOAT_EQ(curve->incoming[1], 20);
    EXPECT_FLOAT_EQ(curve->end[0], 40);
    // The segment into the curve starts at the first point, with the second as its control point.
    PathNode* before = curve->prev;
    EXPECT_FLOAT_EQ(before->end[0], 0);
    EXPECT_FLOAT_EQ(before->outgoing[0], 10);
    EXPECT_FLOAT_EQ(before->outgoing[1], 20);
}

TEST(ContourReader, OnePointRunLeavesEarlierObjectsAlone)
{
    // A run of one point draws nothing. This one lies far outside kRun, so it would show in the
    // bounds if it were added to the object before it.
    const std::string lone = Lines({"  0", "POLYLINE"}) + Vertex("500", "500") + Lines({"  0", "SEQEND"});
    const std::string other = Lines({"  0", "POLYLINE"}) + Vertex("7", "7") + Vertex("8", "9") + Lines({"  0", "SEQEND"});
    struct Case {
        const char* name;
        std::string input;
        std::vector<Figure> figures;
    };
    const Case cases[] = {
        {"between two runs", kHeader + kRun + lone + other + kEnd,
         {{{{0, 0}, {100, 0}, {100, 50}}, true, true}, {{{7, 7}, {8, 9}}, true, true}}},
        {"at the end", kHeader + kRun + lone + kEnd, {{{{0, 0}, {100, 0}, {100, 50}}, true, true}}},
        {"twice before a spline", kHeader + kRun + lone + lone +
                                      Lines({"  0", "SPLINE", " 10", "0", " 20", "0", " 10", "1", " 20", "1", " 10",
                                             "2", " 20", "1", " 10", "3", " 20", "0"}) + kEnd,
         {{{{0, 0}, {100, 0}, {100, 50}}, true, true}, {{{0, 0}, {3, 0}}, true, false}}},
    };
    for (const Case& c : cases) {
        cDocument doc;
        cContourReader reader;
        reader.Init(&doc);
        ASSERT_TRUE(reader.ReadBytes(c.input)) << c.name;
        std::vector<Drawn> got = Objects(doc);
        ExpectFigures(got, c.figures, c.name);
        // Only the drawn points are in the first ring: the lone point did not go into it.
        PathObject* first = doc.GetObjects();
        ASSERT_NE(first, nullptr);
        // Three points give three nodes. A fourth node, or a greatest x or y of 500 in place of
        // 100 and 50, would mean the lone point had joined the ring.
        EXPECT_EQ(CountObjectNodes(first), 3) << c.name;
        EXPECT_FLOAT_EQ(first->bbox[2], 100) << c.name;
        EXPECT_FLOAT_EQ(first->bbox[3], 50) << c.name;
    }
}

TEST(ContourReader, LongLinesAreReadInSeveralGoes)
{
    // No keyword starts with x, so no piece of this line can be taken for one, wherever it is cut.
    std::string junk(300, 'x');
    // The 7 stands at the front of 300 characters, so the first piece already holds the whole
    // value.
    std::string longValue = "7" + std::string(299, ' ');
    std::string input = kHeader + junk + "\n" +
                        Lines({"  0", "VERTEX", " 10"}) + longValue + "\n" + Lines({" 20", "1", " 10", "2", " 20", "3", "SEQEND"}) +
                        kEnd;
    cDocument doc;
    cContourReader reader;
    reader.Init(&doc);
    ASSERT_TRUE(reader.ReadBytes(input));
    // The rest of the long value line is a line of blanks of its own and is passed over.
    ExpectFigures(Objects(doc), {{{{7, 1}, {2, 3}}, true, true}}, "long lines");
}

TEST(ContourReader, FailuresLeaveTheDrawing)
{
    wxString dir = testenv::MakeTempDir();
    std::string good = (dir + "/good.dxf").ToStdString();
    ASSERT_TRUE(testenv::WriteFile(good, kHeader + kRun + kEnd));
    std::string noSection = (dir + "/nosection.dxf").ToStdString();
    // A first line of 0 must be followed by SECTION. A first line other than 0, such as 999 in the
    // figures test, is passed over instead.
    ASSERT_TRUE(testenv::WriteFile(noSection, Lines({"  0", "HEADER", "  0", "VERTEX", " 10", "1", " 20", "1"})));
    std::string headerOnly = (dir + "/headeronly.dxf").ToStdString();
    // Unlike the empty file, which reads successfully, a lone 0 without its SECTION is a failure.
    ASSERT_TRUE(testenv::WriteFile(headerOnly, "  0\n"));
    wxString folder = dir + "/folder.dxf";
    ASSERT_TRUE(wxFileName::Mkdir(folder));

    // The flag is true for the two paths with no regular file behind them and false for the two
    // files whose content is refused.
    plttest::ExpectFailedReadsLeaveTheDrawing(
        [](cDocument& doc, const wxString& path) {
            cContourReader reader;
            reader.Init(&doc);
            return reader.Read(path);
        },
        wxString(good),
        {
            {"missing file", dir + "/missing.dxf", true},
            {"folder", folder, true},
            {"0 without SECTION", wxString(noSection), false},
            {"0 and nothing else", wxString(headerOnly), false},
        });
}

TEST(ContourReader, KeywordAndGroupCodeTables)
{
    // Keywords match the start of a line, group codes the line's whole number.
    struct Case {
        const char* line;
        // Here and in group, -1 means no match. Each line goes through both functions, so a
        // keyword must also fail as a group code and the other way round.
        int keyword;
        int group;
    };
    // EOLX matches because only the start of the line counts, while the blank before VERTEX
    // prevents a match. Group codes may have leading blanks, and 10.5 is taken as 10. The numbers
    // 0 and 12 are no known group codes, so they give -1.
    const Case cases[] = {
        {"VERTEX", cContourReader::KW_VERTEX, -1},   {"SEQEND", cContourReader::KW_SEQEND, -1},
        {"SPLINE", cContourReader::KW_SPLINE, -1},   {"CONTOUR", cContourReader::KW_CONTOUR, -1},
        {"ENDSEC", cContourReader::KW_ENDSEC, -1},   {"EOLX", cContourReader::KW_EOL, -1},
        {" VERTEX", -1, -1},                         {" 10", -1, cContourReader::GC_X1},
        {"20", -1, cContourReader::GC_Y1},           {"  30", -1, cContourReader::GC_Z1},
        {" 11", -1, cContourReader::GC_X2},          {" 21", -1, cContourReader::GC_Y2},
        {" 31", -1, cContourReader::GC_Z2},          {"  0", -1, -1},
        {" 12", -1, -1},                             {"10.5", -1, cContourReader::GC_X1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cContourReader::KeywordCode(c.line), c.keyword) << c.line;
        EXPECT_EQ(cContourReader::GroupCode(c.line), c.group) << c.line;
    }
}
