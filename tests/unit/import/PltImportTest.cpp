/*
 * Feeds short plot programs, mostly written inline, to cPltImport and compares the objects that
 * end up in a cDocument with the strokes a plotter would draw. Expected points are written in plot
 * units and converted to the document's points by the helpers at the top, which also check colour,
 * fill and whether a stroke is open. The tests go from single commands and file recognition
 * through size limits and unreadable files to polygons, labels and scaling. A test that checks
 * what the user is told connects a fake frame to the document before importing, because messages
 * and progress are recorded there.
 */
#include "import/cPltImport.h"

#include "PltTestSupport.h"
#include "TestEnv.h"
#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

using plttest::Drawn;
using plttest::Objects;
using plttest::Pt;

namespace {

// The pen table checked in PenColoursOfTheTable has these at pens 1, 2, 3, 4 and 7, so the colour
// of an object tells which pen was in effect when it was drawn. The words are compared whole: a
// right colour with a kind other than COLOUR_GIVEN fails too.
const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
const uint64_t kBlue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
const uint64_t kRed = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
const uint64_t kGreen = MakeColourWord(0, 255, 0, COLOUR_GIVEN);
const uint64_t kCyan = MakeColourWord(0, 255, 255, COLOUR_GIVEN);

// Coordinates are the plotter's units after any IP and SC mapping, not the numbers in the file. A
// closed stroke repeats its first point at the end, so a square has five points and open set to
// false.
struct Stroke {
    std::vector<std::pair<double, double>> plot;  // plot units
    uint64_t colour;
    bool open;
};

// An empty list of strokes means the input is still accepted as a plot file but draws nothing.
struct PlotCase {
    const char* name;
    std::string input;
    std::vector<Stroke> strokes;
};

// Order counts: objects are matched by index with the strokes. The ASSERT lines leave only this
// function, so a wrong count keeps the loops from indexing past the end while the calling test
// goes on with its next case.
void ExpectStrokes(const std::vector<Drawn>& got, const std::vector<Stroke>& want, const std::string& name)
{
    ASSERT_EQ(got.size(), want.size()) << name << "\n" << plttest::Describe(got);
    for (size_t i = 0; i < want.size(); ++i) {
        const Drawn& d = got[i];
        const Stroke& w = want[i];
        ASSERT_EQ(d.points.size(), w.plot.size()) << name << " object " << i << "\n" << plttest::Describe(got);
        for (size_t k = 0; k < w.plot.size(); ++k) {
            // The tolerance is in points. One plot unit at 40 to the millimetre is about 0.071
            // points, so an error of a single unit is some seventy times too large to pass.
            EXPECT_NEAR(d.points[k].x, Pt(w.plot[k].first), 1e-3) << name << " object " << i << " point " << k;
            EXPECT_NEAR(d.points[k].y, Pt(w.plot[k].second), 1e-3) << name << " object " << i << " point " << k;
        }
        for (bool s : d.straight)
            EXPECT_TRUE(s) << name;
        EXPECT_EQ(d.stroke, w.colour) << name << " object " << i;
        EXPECT_EQ(d.open, w.open) << name << " object " << i;
        // An open stroke must carry its own red, green and blue in the fill word with
        // COLOUR_NO_FILL in the byte above them; a closed one must have a fill word equal to its
        // stroke word. This catches a ring of the right points that was left unfilled.
        uint64_t fill = w.open ? ((w.colour & 0xFFFFFF) | (COLOUR_NO_FILL << 24)) : w.colour;
        EXPECT_EQ(d.fill, fill) << name << " object " << i;
    }
}

// Reads the text at 40 plot units to the millimetre, the scale the expected strokes assume. The
// importer is gone when this returns, so whatever a test wants from it, such as the dialect, has
// to be copied out here; tests that need its labels or scaling notice keep an importer of their
// own.
std::vector<Drawn> ImportText(cDocument& doc, const std::string& text, bool* result = nullptr, int* dialect = nullptr)
{
    cPltImport imp(&doc);
    imp.SetScale(40.0);
    bool ok = imp.ImportBytes(text);
    if (result)
        *result = ok;
    // Copied whether or not the import succeeded, so a caller must look at the result before it
    // relies on the dialect.
    if (dialect)
        *dialect = imp.GetDialect();
    return Objects(doc);
}

// A square of 400 units, 10 mm at the test scale, whose last point is its first again. It is a
// std::string so that tests can append further commands to it with +.
const std::string kSquare = "IN;PU0,0;PD400,0,400,400,0,400,0,0;";

// A plot importer whose document tells a frame what the user hears.
struct Told {
    // Members are built in the order they are declared, so doc comes before imp, which is handed
    // its address. The frame is attached in the constructor, before a test can import, so no
    // message goes unrecorded.
    cDocument doc;
    cFakeFrame frame;
    cPltImport imp{&doc};
    Told()
    {
        doc.SetMainFrame(&frame);
        imp.SetScale(40.0);
    }
};

// Each case's input is read and draws its strokes.
template <size_t N>
void ExpectEachCase(const PlotCase (&cases)[N])
{
    // A fresh document for each case keeps objects of one input out of the count of the next, and
    // out of reach of the rule that an outline drawn again is the same cut.
    for (const PlotCase& c : cases) {
        cDocument doc;
        bool ok = false;
        std::vector<Drawn> got = ImportText(doc, c.input, &ok);
        EXPECT_TRUE(ok) << c.name;
        ExpectStrokes(got, c.strokes, c.name);
    }
}

} // namespace

// Covers the pen's state from command to command: position, up or down, absolute or relative, and
// selected pen. For example PA100,100;PR10,10;PD5,0 moves to 110,110 with the pen up and, still
// relative, draws to 115,110.
TEST(PltImport, StrokesFromHpglCommands)
{
    // Read digit by digit, SP10 could pass for pen 1 and stay black. Taken as ten it goes round
    // the table of eight to pen 2, so the second stroke must be blue; in the same way pen 12 lands
    // on pen 4, green.
    std::string longPen10 = "IN;PU0,0;PD10,0;SP10;PU0,0;PD0,10;";
    // A pen change with the pen down splits one line into two objects that share a point:
    // PD10,0;SP2;PD20,0 ends black at 10,0 and starts blue there. The skipped commands must leave
    // the pen where it was, so CI50 between PU0,0 and PD10,0 neither draws nor moves the start.
    const PlotCase cases[] = {
        {"pen-down list after a pen-up position", "IN;SP1;PU0,0;PD400,0,400,400;PU;",
         {{{{0, 0}, {400, 0}, {400, 400}}, kBlack, true}}},
        {"relative points add to the pen position", "IN;PU0,0;PR;PD40,0,0,40;",
         {{{{0, 0}, {40, 0}, {40, 40}}, kBlack, true}}},
        {"relative and absolute mixed", "IN;PU100,100;PR;PD10,0;PA;PD200,200;",
         {{{{100, 100}, {110, 100}, {200, 200}}, kBlack, true}}},
        {"PR with its own pen-up", "IN;PA100,100;PR10,10;PD5,0;",
         {{{{110, 110}, {115, 110}}, kBlack, true}}},
        {"blanks between points", "IN;PU0,0;PD100 200 300 400;",
         {{{{0, 0}, {100, 200}, {300, 400}}, kBlack, true}}},
        {"blanks after commas", "IN;PU;PA-100,-100;PD 100,-100, 100, 100,-100, 100,-100,-100;",
         {{{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}, {-100, -100}}, kBlack, false}}},
        {"point list split by line ends", "IN;PU0,0;PD100,0,\r\n100,100,\r\n0,100;",
         {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, kBlack, true}}},
        {"line end inside a pair", "IN;PU0,0;PD100,\r\n50;",
         {{{{0, 0}, {100, 50}}, kBlack, true}}},
        {"separate commands per point", "IN;PU0,0;PD;PA100,0;PA100,100;PU;PA0,0;",
         {{{{0, 0}, {100, 0}, {100, 100}}, kBlack, true}}},
        {"closed square", kSquare, {{{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, kBlack, false}}},
        {"two strokes", "IN;PU0,0;PD10,0;PU20,0;PD30,0;",
         {{{{0, 0}, {10, 0}}, kBlack, true}, {{{20, 0}, {30, 0}}, kBlack, true}}},
        {"pen-up moves in a row: the last one starts the stroke", "IN;PU0,0;PU50,50,60,60;PD70,60;",
         {{{{60, 60}, {70, 60}}, kBlack, true}}},
        {"decimals and negatives", "IN;PU-10.5,-20;PD-10.5,20.25;",
         {{{{-10.5, -20}, {-10.5, 20.25}}, kBlack, true}}},
        {"pen selection ends the stroke with the old pen", "IN;SP1;PU0,0;PD10,0;SP3;PU20,0;PD30,0;",
         {{{{0, 0}, {10, 0}}, kBlack, true}, {{{20, 0}, {30, 0}}, kRed, true}}},
        {"pen change with the pen down goes on from the pen", "IN;PU0,0;PD10,0;SP2;PD20,0;",
         {{{{0, 0}, {10, 0}}, kBlack, true}, {{{10, 0}, {20, 0}}, kBlue, true}}},
        {"pen down before any pen-up starts at the origin", "IN;PD100,0;",
         {{{{0, 0}, {100, 0}}, kBlack, true}}},
        {"SP0 selects pen 1", "IN;SP3;SP0;PU0,0;PD10,0;", {{{{0, 0}, {10, 0}}, kBlack, true}}},
        {"SP without number selects pen 1", "IN;SP3;SP;PU0,0;PD10,0;", {{{{0, 0}, {10, 0}}, kBlack, true}}},
        {"pen 9 repeats the table from pen 1", "IN;SP9;PU0,0;PD10,10;", {{{{0, 0}, {10, 10}}, kBlack, true}}},
        {"pen 10 is read whole", longPen10,
         {{{{0, 0}, {10, 0}}, kBlack, true}, {{{0, 0}, {0, 10}}, kBlue, true}}},
        {"pen 12", "IN;SP12;PU0,0;PD0,10;", {{{{0, 0}, {0, 10}}, kGreen, true}}},
        {"pen number after a blank", "IN;SP 3;PU0,0;PD0,10;", {{{{0, 0}, {0, 10}}, kRed, true}}},
        {"unknown commands and labels are skipped", "IN;SC;LT;PW1;LBhello\x03;PU0,0;CI50;PD10,0;",
         {{{{0, 0}, {10, 0}}, kBlack, true}}},
        {"no terminators", "INPU0,0PD10,0,10,10PU",
         {{{{0, 0}, {10, 0}, {10, 10}}, kBlack, true}}},
        {"pen-up only draws nothing", "IN;PU0,0;PU100,100;", {}},
        {"points of a lone pen-down at the end", "IN;PU0,0;PD", {}},
    };
    ExpectEachCase(cases);
}

TEST(PltImport, PenColoursOfTheTable)
{
    const unsigned rgb[8][3] = {{0, 0, 0},     {0, 0, 255},   {255, 0, 0},   {0, 255, 0},
                                {255, 0, 255}, {255, 255, 0}, {0, 255, 255}, {175, 156, 120}};
    // Every pen draws a line at its own x, 100 units from the next, so the eight objects stay
    // separate and come in pen order: object i belongs to pen i + 1.
    std::string text = "IN;";
    for (int pen = 1; pen <= 8; ++pen)
        text += "SP" + std::to_string(pen) + ";PU" + std::to_string(pen * 100) + ",0;PD" +
                std::to_string(pen * 100) + ",50;";
    cDocument doc;
    std::vector<Drawn> got = ImportText(doc, text);
    ASSERT_EQ(got.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i].stroke, MakeColourWord(rgb[i][0], rgb[i][1], rgb[i][2], COLOUR_GIVEN)) << "pen " << i + 1;
}

TEST(PltImport, PlotUnitsBecomePointsAtTheScale)
{
    struct Case {
        double scale;
        const char* value;
        float points;
    };
    // The scale is plot units per millimetre, and a point is 25.4/72 mm: 400 units at scale 40 are
    // 10 mm, or 10 * 72 / 25.4 = 28.346457 points. At scale 10 the value 10 is 1 mm and gives the
    // same 2.8346457 as 40 at scale 40. "1e3" must be read with its exponent, as 1000.
    const Case cases[] = {
        {40.0, "400", 28.346457f}, {40.0, "40", 2.8346457f},  {40.0, "-40", -2.8346457f},
        {40.0, "1", 0.07086614f},  {40.0, "0", 0.0f},         {10.0, "10", 2.8346457f},
        {40.0, "12.5", 0.8858268f}, {40.0, "1e3", 70.86614f},
    };
    for (const Case& c : cases) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(c.scale);
        // The value is followed by a blank and not a comma, so the blank has to end x and leave 0
        // for y. For the value 0 the pen goes down without moving, and the object must still have
        // its two points.
        ASSERT_TRUE(imp.ImportBytes(std::string("IN;PU0,0;PD") + c.value + " 0;"));
        std::vector<Drawn> got = Objects(doc);
        ASSERT_EQ(got.size(), 1u) << c.value;
        ASSERT_EQ(got[0].points.size(), 2u) << c.value;
        // Tighter than in ExpectStrokes: near 70 points neighbouring floats lie about 0.0000076
        // apart, so only two or three steps of rounding are allowed.
        EXPECT_NEAR(got[0].points[1].x, c.points, 2e-5) << c.value << " at scale " << c.scale;
    }
}

TEST(PltImport, DialectFromTheFirst64Characters)
{
    struct Case {
        const char* name;
        std::string input;
        bool plot;
        int dialect;
    };
    // The first line alone, from the escape character to its line end, is exactly 64 characters
    // long. The plot is found only if the header is not counted in the stretch that is searched,
    // and the @ signs in it must not make the file DMPL.
    const std::string pjlLong =
        "\x1b%-12345X@PJL JOB NAME=\"a rather long job name for the header\"\r\n"
        "@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=HPGL2\r\nIN;PU0,0;PD400,0;";
    // EC and @ point to DMPL only while no HP-GL command turns up: the file that starts with IN
    // stays HP-GL although EC follows within 64 characters, and so does the one with @ in a label.
    // The row of 64 x characters puts IN just past the searched stretch, so it must be refused.
    const Case cases[] = {
        {"IN", "IN;", true, cPltImport::kHpgl},
        {"PA", "PA10,10;", true, cPltImport::kHpgl},
        {"PR", "PR10,10;", true, cPltImport::kHpgl},
        {"PU", "PU;", true, cPltImport::kHpgl},
        {"PD", "PD;", true, cPltImport::kHpgl},
        {"SP alone is not looked for", "SP1;", false, cPltImport::kHpgl},
        {"nothing known", "hello, world", false, cPltImport::kHpgl},
        {"marker after 64 characters", std::string(64, 'x') + "IN;PU0,0;PD10,0;", false, cPltImport::kHpgl},
        {"DMPL program", ";: EC5 U 0,0 D 100,0 @", true, cPltImport::kDmpl},
        {"DMPL by EC alone", "EC5 U 0,0 D 100,0", true, cPltImport::kDmpl},
        {"DMPL by @ alone", "U 0,0 D 100,0 @", true, cPltImport::kDmpl},
        {"HP-GL with EC in its first 64 characters", "IN;SC;PU;SP1;LT;PU0,0;PD10,0;PU;SP;EC;PG1;EC1;OE", true,
         cPltImport::kHpgl},
        {"HP-GL/2 behind a PJL header", "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\nIN;PU0,0;PD400,0;", true,
         cPltImport::kHpgl},
        {"PJL header longer than 64 characters", pjlLong, true, cPltImport::kHpgl},
        {"@ in a label of an HP-GL file", "IN;PU0,0;LBname@host\x03;PD10,0;", true, cPltImport::kHpgl},
    };
    for (const Case& c : cases) {
        cDocument doc;
        bool ok = false;
        int dialect = 0;
        ImportText(doc, c.input, &ok, &dialect);
        EXPECT_EQ(ok, c.plot) << c.name;
        // For a refused input the dialect in the table is not compared here; DetectDialectFromPath
        // looks at it for such a file.
        if (c.plot) {
            EXPECT_EQ(dialect, c.dialect) << c.name;
        }
    }
}

TEST(PltImport, HpglBehindPjlAndWithEarlyEcIsDrawn)
{
    // The job name holds the letters PA and PU, so the header must be skipped before commands are
    // looked for, and the PJL lines after the plot must add nothing. In the second input the words
    // behind PD400,0 must neither split the stroke nor add one.
    const char* inputs[] = {
        "\x1b%-12345X@PJL JOB NAME=\"PAPER PUNCH\"\r\n@PJL ENTER LANGUAGE=HPGL2\r\nIN;PU0,0;PD400,0;\x1b%-12345X@PJL EOJ\r\n",
        "IN;SC;PU;SP1;LT;PU0,0;PD400,0;PU;SP;EC;PG1;EC1;OE",
    };
    for (const char* text : inputs) {
        cDocument doc;
        std::vector<Drawn> got = ImportText(doc, text);
        ExpectStrokes(got, {{{{0, 0}, {400, 0}}, kBlack, true}}, text);
    }
}

TEST(PltImport, DmplProgramsWithOneLetterWords)
{
    // U, D, A, R and S do the work of PU, PD, PA, PR and SP. Unlike in HP-GL, a blank ends a
    // command's points, so each further point needs a comma or a new D. What stands before END is
    // not drawn. In EEND the second E breaks the match begun by the first and does not start a new
    // one, so reading begins behind the next END, at U 1,1.
    const PlotCase cases[] = {
        {"program without END", ";: EC5 U 0,0 D 100,0 @", {{{{0, 0}, {100, 0}}, kBlack, true}}},
        {"a blank ends the points of a command", ";: U 0,0 D 100,0,100,100 D 0,100 @",
         {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, kBlack, true}}},
        {"relative words", ";: U 10,10 R D 5,0 D 0,5 A D 0,0 @",
         {{{{10, 10}, {15, 10}, {15, 15}, {0, 0}}, kBlack, true}}},
        {"pens", ";: S2 U 0,0 D 10,0 S3 U 0,5 D 10,5 @",
         {{{{0, 0}, {10, 0}}, kBlue, true}, {{{0, 5}, {10, 5}}, kRed, true}}},
        {"read from behind the first END and one character",
         ";: U 0,0 D 5,5 END;U 0,0 D 100,0 D 100,100 @", {{{{0, 0}, {100, 0}, {100, 100}}, kBlack, true}}},
        {"a broken END is not tried again from its middle", ";: U 0,0 D 9,9 EEND U 0,0 D 7,0 END U 1,1 D 2,2 @",
         {{{{1, 1}, {2, 2}}, kBlack, true}}},
    };
    for (const PlotCase& c : cases) {
        cDocument doc;
        bool ok = false;
        int dialect = 0;
        std::vector<Drawn> got = ImportText(doc, c.input, &ok, &dialect);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(dialect, cPltImport::kDmpl) << c.name;
        ExpectStrokes(got, c.strokes, c.name);
    }
}

TEST(PltImport, OverlongCoordinatesAreBoundedAndKeepTheReaderInStep)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<Stroke> strokes;
    };
    const std::string zeros(500, '0');
    // Digits past the limit are dropped from the value but must still be consumed. With 500 zeros
    // the 7 is cut off and x is 0, yet the 5 must still be taken as y and the next stroke must
    // start at 50,0. With 61 zeros the 7 is the 62nd digit and counts.
    const Case cases[] = {
        {"long x", "IN;PU0,0;PD" + zeros + "7,5;PU50,0;PD60,0;",
         {{{{0, 0}, {0, 5}}, kBlack, true}, {{{50, 0}, {60, 0}}, kBlack, true}}},
        {"long y", "IN;PU0,0;PD5," + zeros + "7;PU50,0;PD60,0;",
         {{{{0, 0}, {5, 0}}, kBlack, true}, {{{50, 0}, {60, 0}}, kBlack, true}}},
        {"62 digits are kept", "IN;PU0,0;PD" + std::string(61, '0') + "7,5;",
         {{{{0, 0}, {7, 5}}, kBlack, true}}},
    };
    for (const Case& c : cases) {
        cDocument doc;
        ExpectStrokes(ImportText(doc, c.input), c.strokes, c.name);
    }

    // A pen number of any length is one number: no digit is left to pass for a coordinate.
    cDocument doc;
    // The pen is already down when SP comes, so any nines left over would be drawn as points and
    // the object would have more than two. The colour is not checked, only the geometry.
    std::vector<Drawn> got = ImportText(doc, "IN;PU0,0;PD;SP" + std::string(300, '9') + ";PD10,0;");
    ASSERT_EQ(got.size(), 1u) << plttest::Describe(got);
    ASSERT_EQ(got[0].points.size(), 2u);
    EXPECT_NEAR(got[0].points[1].x, Pt(10), 1e-4);
}

// 40 plot units to the millimetre: 100 m are 4,000,000.
TEST(PltImport, ObjectsBeyondAHundredMetresAreLeftOutOrTheDrawingRefused)
{
    // In the three inputs 40,000,000 units are 1 km, 4,040,000 are 101 m and 3,600,000 are 90 m.
    // The first has one object that is too long beside a usable square. In the second both squares
    // are small and only the distance between them is too great, so the limit has to be checked on
    // the whole drawing as well as on single objects.
    plttest::ExpectNothingBeyondAHundredMetres(
        [](cDocument& doc, const std::string& text) { ImportText(doc, text); },
        {
            {"a kilometre-long stroke beside a square",
             kSquare + "PU0,0;PD40000000,0,40000000,40,0,0;", 1, "Message: Parts of the drawing are larger than 100 m"},
            {"two squares 101 m apart", kSquare + "PU4040000,0;PD4040400,0,4040400,400,4040000,0;", 0,
             "Message: The drawing spans more than 100 m"},
            {"a 90 m banner", "IN;PU0,0;PD3600000,0,3600000,400,0,400,0,0;", 1, nullptr},
        });
}

TEST(PltImport, FilesThatCannotBeReadLeaveTheDrawing)
{
    wxString dir = testenv::MakeTempDir();
    std::string plot = (dir + "/square.plt").ToStdString();
    // The writes are asserted because a file that was never created would fail to import as well,
    // and the text file's case would then no longer test what its content does.
    ASSERT_TRUE(testenv::WriteFile(plot, kSquare));
    std::string text = (dir + "/letter.plt").ToStdString();
    ASSERT_TRUE(testenv::WriteFile(text, "Dear reader, this is no plot.\n"));
    // The folder bears the plot extension, so the path looks like a plot file by its name and only
    // reading it can fail.
    wxString folder = dir + "/folder.plt";
    ASSERT_TRUE(wxFileName::Mkdir(folder));

    plttest::ExpectFailedReadsLeaveTheDrawing(
        [](cDocument& doc, const wxString& path) {
            // The importer lives for one call and works on the document it is handed, so nothing
            // it remembers can carry over from one path to the next.
            cPltImport imp(&doc);
            return imp.Import(path);
        },
        wxString(plot),
        {
            {"missing file", dir + "/missing.plt", true},
            {"folder", folder, true},
            {"not a plot file", wxString(text), false},
        });
}

TEST(PltImport, DetectDialectFromPath)
{
    wxString dir = testenv::MakeTempDir();
    struct Case {
        const char* file;
        const char* text;
        bool plot;
        int dialect;
        const char* absoluteWord;
    };
    // Detection has to set the command words along with the dialect, since DMPL's absolute word is
    // A where HP-GL's is PA. A file that is refused must leave the importer with the HP-GL words.
    const Case cases[] = {
        {"a.plt", "IN;PU0,0;", true, cPltImport::kHpgl, "PA"},
        {"b.dmpl", ";: EC5 U 0,0 @", true, cPltImport::kDmpl, "A"},
        {"c.plt", "nothing here", false, cPltImport::kHpgl, "PA"},
    };
    for (const Case& c : cases) {
        std::string path = (dir + "/" + c.file).ToStdString();
        ASSERT_TRUE(testenv::WriteFile(path, c.text));
        cDocument doc;
        cPltImport imp(&doc);
        EXPECT_EQ(imp.DetectDialect(wxString(path)), c.plot) << c.file;
        EXPECT_EQ(imp.GetDialect(), c.dialect) << c.file;
        // Compares the characters; EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(imp.GetAbsoluteWord(), c.absoluteWord) << c.file;
    }
    cDocument doc;
    cPltImport imp(&doc);
    EXPECT_FALSE(imp.DetectDialect(dir + "/missing.plt"));
}

TEST(PltImport, ProgressRunsOverTheFileLength)
{
    cDocument doc;
    cFakeFrame frame;
    doc.SetMainFrame(&frame);
    std::string text = "IN;";
    // Two thousand separate vertical lines, one unit apart, make the text long enough for progress
    // to be reported along the way and give an object count that shows none was lost.
    for (int i = 0; i < 2000; ++i)
        text += "PU" + std::to_string(i) + ",0;PD" + std::to_string(i) + ",100;";
    cPltImport imp(&doc);
    ASSERT_TRUE(imp.ImportBytes(text));
    EXPECT_EQ(Objects(doc).size(), 2000u);
    ASSERT_FALSE(frame.progress.empty());
    // The range announced at the start is the length of the text in bytes, so the values reported
    // later are positions in it and may not pass its end.
    EXPECT_EQ(frame.progress.front(), "start Parse plt-data " + std::to_string(text.size()));
    EXPECT_EQ(frame.progress.back(), "end");
    ASSERT_FALSE(frame.progressValues.empty());
    // Strictly greater: a position reported twice fails, as does a step back.
    for (size_t i = 1; i < frame.progressValues.size(); ++i)
        EXPECT_GT(frame.progressValues[i], frame.progressValues[i - 1]);
    EXPECT_LE(frame.progressValues.back(), int(text.size()));
    // Locals are destroyed in reverse order, so the frame goes before the document; the pointer is
    // taken back first so that the document is not left with a dead frame.
    doc.SetMainFrame(nullptr);
}

TEST(PltImport, UnusedOperationsKeepTheirMeaning)
{
    // ClosePath ends a stroke with the selected pen; SetCommandWords swaps the command set.
    cDocument doc;
    cPltImport imp(&doc);
    // The new words must survive ImportBytes, which recognises the text as HP-GL. XS2, XU and XD
    // then select blue and draw, while PU50,50 and PD60,60 are no longer commands and must add no
    // second stroke.
    imp.SetCommandWords("XA", "XR", "XU", "XD", "XS", ",", ";");
    ASSERT_TRUE(imp.ImportBytes("IN;XS2;XU0,0;XD10,0;PU50,50;PD60,60;"));
    ExpectStrokes(Objects(doc), {{{{0, 0}, {10, 0}}, kBlue, true}}, "own words");
    // The stroke was already finished by the import, so closing again with nothing pending must
    // not add an object.
    imp.ClosePath();
    EXPECT_EQ(Objects(doc).size(), 1u);
}

// Polygon mode: the pen moves between PM0 and PM2 build an outline, not cuts; FP (fill) and EP
// (edge) make it a shape of the selected pen, once however often they paint it; an outline the
// file then draws again along it in the same pen is the same cut. pstoedit writes every filled
// shape so ("PM0;…PM2;FP;EP;" and the outline once more).
TEST(PltImport, PolygonModeBuildsOneShape)
{
    // The outline returns to its first corner by itself. Closing the ring at PM2 must not add that
    // point a second time, which is why ring has five points and not six.
    const std::string square = "PU40,3205;PD1639,3205;PD1639,1605;PD40,1605;PD40,3205;";
    const std::vector<std::pair<double, double>> ring = {{40, 3205}, {1639, 3205}, {1639, 1605}, {40, 1605},
                                                         {40, 3205}};
    // Where PM0 comes before any move, the pen's place at the origin is a ring of one point and
    // must not turn into an object. The outline drawn from another corner the other way round
    // shows that cuts are matched by their shape; the object keeps the point order of the polygon,
    // not that of the redrawn outline. A polygon that is never painted leaves nothing behind, and
    // drawing goes on as usual.
    const PlotCase cases[] = {
        {"pstoedit's filled square drawn again in its pen",
         "IN;SC;PU;SP1;LT;PU40,3205;FT1;PM0;PW0;" + square + "PM2;FP;EP;PW5.66929;" + square + "PU;SP;",
         {{ring, kBlack, false}}},
        {"outlined in another pen", "IN;SP1;PU40,3205;PM0;" + square + "PM2;FP;EP;SP2;" + square,
         {{ring, kBlack, false}, {ring, kBlue, false}}},
        {"the outline drawn again from another corner, the other way round",
         "IN;SP3;PU40,3205;PM0;" + square + "PM2;FP;PU1639,1605;PD1639,3205;PD40,3205;PD40,1605;PD1639,1605;",
         {{ring, kRed, false}}},
        {"edged only", "IN;SP2;PM0;" + square + "PM2;EP;", {{ring, kBlue, false}}},
        {"filled twice", "IN;PM0;" + square + "PM2;FP;FP;EP;", {{ring, kBlack, false}}},
        {"defined but never painted", "IN;PM0;" + square + "PM2;PU0,0;PD100,0;",
         {{{{0, 0}, {100, 0}}, kBlack, true}}},
        // A pen-up move or PM1 starts the next ring of the shape (a letter's hole); the polygon
        // closes each ring.
        {"a ring with a hole", "IN;PU0,0;PM0;PD400,0,400,400,0,400;PM1;PU100,100;PD100,300,300,300,300,100;PM2;FP;",
         {{{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, kBlack, false},
          {{{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}, kBlack, false}}},
        {"rings started by a pen-up move", "IN;PU0,0;PM0;PD400,0,400,400,0,400,0,0;PU100,100;PD100,300,300,300,"
                                           "300,100,100,100;PM2;FP;",
         {{{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, kBlack, false},
          {{{100, 100}, {100, 300}, {300, 300}, {300, 100}, {100, 100}}, kBlack, false}}},
        {"relative moves", "IN;PU0,0;PM0;PR;PD400,0,0,400,-400,0;PM2;PA;FP;",
         {{{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, kBlack, false}}},
    };
    ExpectEachCase(cases);
}

// EP draws the edges the pen drew down: a polygon that PM2 (or PM1) closes with the pen up has no
// closing edge, as libplot draws every open line; FP still fills it closed. An outline that libplot
// edges as a polygon of its own along a filled one in the same pen is the filled one's cut, in
// whichever order they come.
TEST(PltImport, EdgesAreWhatThePenDrewDown)
{
    // line and closed differ only by the return to 0,0. Which of them comes out tells whether the
    // closing edge was counted.
    const std::vector<std::pair<double, double>> line = {{0, 0}, {4000, 0}, {4000, 2000}};
    const std::vector<std::pair<double, double>> closed = {{0, 0}, {4000, 0}, {4000, 2000}, {0, 0}};
    const std::vector<std::pair<double, double>> box = {{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}};
    const std::string boxPolygon = "PA0,0;PM0;PD;PA4000,0,4000,2000,0,2000,0,0;PM2;PU;";
    // FP and EP on one polygon give one object even when its edges are open, since the fill
    // already covers them. A later polygon merges only if it runs along the whole outline: the
    // line from 0,0 to 4000,0 lies on a side of the box and still stays an object of its own.
    const PlotCase cases[] = {
        {"an open line, the pen up at PM2", "IN;SP1;PA0,0;PM0;PD;PA4000,0,4000,2000;PU;PM2;EP;", {{line, kBlack, true}}},
        {"the pen down at PM2 draws the closing edge", "IN;SP1;PA0,0;PM0;PD;PA4000,0,4000,2000;PM2;PU;EP;",
         {{closed, kBlack, false}}},
        {"an open line filled is filled closed", "IN;SP1;PA0,0;PM0;PD;PA4000,0,4000,2000;PU;PM2;FP;",
         {{closed, kBlack, false}}},
        {"filled, then its open edges", "IN;SP1;PA0,0;PM0;PD;PA4000,0,4000,2000;PU;PM2;FP;EP;",
         {{closed, kBlack, false}}},
        {"a ring closed by PM1 with the pen up and one closed with it down",
         "IN;SP1;PA0,0;PM0;PD;PA4000,0,4000,2000;PU;PM1;PA0,3000;PD;PA4000,3000,4000,5000;PM2;PU;EP;",
         {{line, kBlack, true}, {{{0, 3000}, {4000, 3000}, {4000, 5000}, {0, 3000}}, kBlack, false}}},
        {"libplot's outline edged along its fill in the same pen",
         "IN;SP1;" + boxPolygon + "FP;EP;" + boxPolygon + "EP;", {{box, kBlack, false}}},
        {"the outline edged first, then the fill", "IN;SP1;" + boxPolygon + "EP;" + boxPolygon + "FP;EP;",
         {{box, kBlack, false}}},
        {"the outline in another pen is its own cut", "IN;SP1;" + boxPolygon + "FP;EP;SP2;" + boxPolygon + "EP;",
         {{box, kBlack, false}, {box, kBlue, false}}},
        {"an open line edged along a filled shape's side stays",
         "IN;SP1;" + boxPolygon + "FP;EP;PA0,0;PM0;PD;PA4000,0;PU;PM2;EP;",
         {{box, kBlack, false}, {{{0, 0}, {4000, 0}}, kBlack, true}}},
    };
    ExpectEachCase(cases);
}

// The plot library fills every shape in one pen, shading it where no pen has its colour, and then
// draws the fill's edges at no width (PW0) in the pen nearest the colour: one shape in the source,
// one object, in the edges' pen. Edges of a width of their own after the fill are an outline (in
// another pen, a cut of its own; libplot's outline drawn again along the fill, none).
TEST(PltImport, AFillsHairlineIsTheFillsOwnEdge)
{
    const std::vector<std::pair<double, double>> box = {{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}};
    const std::string boxPolygon = "PA0,0;PM0;PD;PA4000,0,4000,2000,0,2000,0,0;PM2;PU;";
    // The first row fills with pen 1 and edges with pen 7 at no width, so one object remains and
    // it takes the edge's cyan, not black. The object then counts as cyan: an outline of pen 7
    // with a width is the same cut, one of pen 2 is a second. PW0,7 changes pen 7 only, so it is
    // the width of the edging pen that decides, not that of the pen that filled. After IN no pen
    // is at zero width any more, and the edges become an outline again.
    const PlotCase cases[] = {
        {"a shaded fill, its hairline in the pen nearest its colour",
         "IN;SP1;TR0;SP7;LT;PW0.0000;" + boxPolygon + "SP1;FT10,37.8;FP1;SP7;EP;PA0,0;SP0;", {{box, kCyan, false}}},
        {"a fill in a pen of its colour, its hairline in the same pen",
         "IN;SP3;PW0.0000;" + boxPolygon + "FT2;FP1;EP;", {{box, kRed, false}}},
        {"the shaded fill outlined in another colour",
         "IN;SP7;PW0.0000;" + boxPolygon + "SP1;FT10,37.8;FP1;SP7;EP;SP2;LT;PW0.1786;" + boxPolygon + "EP;",
         {{box, kCyan, false}, {box, kBlue, false}}},
        {"the shaded fill outlined in its own colour",
         "IN;SP7;PW0.0000;" + boxPolygon + "SP1;FT10,37.8;FP1;SP7;EP;LT;PW0.1786;" + boxPolygon + "EP;",
         {{box, kCyan, false}}},
        {"no width for that pen alone", "IN;SP1;PW0.5;PW0,7;" + boxPolygon + "FP;SP7;EP;", {{box, kCyan, false}}},
        {"edges of a width in another pen are an outline", "IN;SP1;PW0.3;" + boxPolygon + "FP;SP7;EP;",
         {{box, kBlack, false}, {box, kCyan, false}}},
        {"the plotter's own width until PW", "IN;SP1;" + boxPolygon + "FP;SP7;EP;",
         {{box, kBlack, false}, {box, kCyan, false}}},
        {"IN gives every pen its width back", "IN;PW0;IN;SP1;" + boxPolygon + "FP;SP7;EP;",
         {{box, kBlack, false}, {box, kCyan, false}}},
    };
    ExpectEachCase(cases);
}

// HP-GL/2's quoted strings (a comment, a plot's name) are passed over whole: the letters in them
// ("BL", "LB", "PD", a ";") are never read as commands or labels, and the rest of the file is read.
TEST(PltImport, QuotedStringsArePassedOverWhole)
{
    // All the inputs must give these same two objects, so a string that swallowed or added a
    // command shows up as a missing, extra or altered stroke.
    const std::vector<Stroke> drawn = {{{{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, kBlack, false},
                                       {{{1000, 0}, {1400, 0}, {1400, 400}}, kBlue, true}};
    const std::string shapes = "SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;SP2;PU1000,0;PD1400,0,1400,400;PU;";
    struct Case {
        const char* name;
        std::string input;
        long labels;
    };
    // The rows without a label hold no ETX, so a BL or LB taken from inside the quotes would start
    // a label that runs to the end of the file and loses the shapes. The comment between points
    // must not break the stroke: the square stays one closed object. In a label a quote is plain
    // text; it is never closed there, and the label still ends at ETX.
    const Case cases[] = {
        {"a comment holding BL", "IN;CO\"made by TABLE saw\";" + shapes, 0},
        {"a plot's name holding BL", "BP1,\"BLUEPRINT\";IN;" + shapes, 0},
        {"a comment holding commands", "IN;CO\"PD9000,9000;SP3;PU\";" + shapes, 0},
        {"a comment between points", "IN;SP1;PU0,0;PD400,0,400,400CO\"LB\"PD0,400,0,0;PU;SP2;PU1000,0;"
                                     "PD1400,0,1400,400;PU;", 0},
        {"a label after a comment", "IN;CO\"BL\";LBWORD\x03;" + shapes, 1},
        {"a quote in a label", "IN;LBSAY \"HI\x03;" + shapes, 1},
    };
    for (const Case& c : cases) {
        Told t;
        EXPECT_TRUE(t.imp.ImportBytes(c.input)) << c.name;
        ExpectStrokes(Objects(t.doc), drawn, c.name);
        EXPECT_EQ(t.imp.Labels(), c.labels) << c.name;
        // One message for a file with labels and none for a file without.
        EXPECT_EQ(t.frame.messages.size(), c.labels > 0 ? 1u : 0u) << c.name;
    }
}

// Label text (LB, BL) runs to the label terminator, ETX unless DT names another, and is never read
// as commands: the "SC" in "DISCOUNT" or the "IN" in "DINING" leave the scale alone, and "PD" in a
// label draws nothing. The user hears how many labels were not imported.
TEST(PltImport, LabelTextIsNeverReadAsCommands)
{
    // One user unit becomes 4000 / 100 = 40 plotter units, so the 100 by 50 rectangle comes out as
    // 4000 by 2000. If SC or IN inside a label were obeyed, scaling would end and the rectangle
    // would stay 100 by 50, which makes its size the test.
    const std::string scaled = "IN;IP0,0,4000,4000;SC0,100,0,100;SP1;";
    const std::string rectangle = "PU0,0;PD100,0,100,50,0,50,0,0;PU;";
    const std::vector<Stroke> drawn = {{{{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}}, kBlack, false}};
    struct Case {
        const char* name;
        std::string input;
        std::vector<Stroke> strokes;
        long labels;
    };
    // When adding a case, mind what follows \x03 in the same literal: a hex escape takes in every
    // hex digit behind it, so a digit or a letter from A to F would become part of the terminator.
    // The label that is never ended stands behind the rectangle because it takes the rest of the
    // file with it. After DT#;DT; the # is ordinary text again and only ETX ends the label.
    const Case cases[] = {
        {"SC in a label", scaled + "LBDISCOUNT\x03;" + rectangle, drawn, 1},
        {"IN in a label", scaled + "LBINFO\x03;" + rectangle, drawn, 1},
        {"IN and DI in a label", scaled + "LBDINING ROOM\x03;" + rectangle, drawn, 1},
        {"pen moves in a label", scaled + "LBPD PU SP3 PM0 FP EP PA\x03;" + rectangle, drawn, 1},
        {"DT names the terminator", scaled + "DT#;LBSCALE IN PD#;" + rectangle, drawn, 1},
        {"DT without one, ETX again", scaled + "DT#;DT;LBSCALE#IN\x03" + rectangle, drawn, 1},
        {"IN gives ETX back", "DT#;" + scaled + "LBSCALE#IN\x03" + rectangle, drawn, 1},
        {"a buffered label", scaled + "BLSCALE\x03;" + rectangle, drawn, 1},
        {"labels in a row", scaled + "LBSC\x03LBIN\x03" + rectangle, drawn, 2},
        {"a label never ended", scaled + rectangle + "LBSC PD0,0,100,100", drawn, 1},
        {"words that are no label", scaled + "LT;LA1,1;BP;" + rectangle, drawn, 0},
        // Commands without terminators end where the next word begins.
        {"no terminators", "INIP0,0,4000,4000SC0,100,0,100SP1LBSC PD\x03PU0,0PD100,0,100,50,0,50,0,0PU", drawn, 1},
        {"a label right behind a point", scaled + "PU50,50LBPD\x03" + rectangle, drawn, 1},
    };
    for (const Case& c : cases) {
        Told t;
        EXPECT_TRUE(t.imp.ImportBytes(c.input)) << c.name;
        ExpectStrokes(Objects(t.doc), c.strokes, c.name);
        EXPECT_EQ(t.imp.Labels(), c.labels) << c.name;
        if (c.labels == 0) {
            EXPECT_TRUE(t.frame.messages.empty()) << c.name;
            continue;
        }
        // Two labels in a row still give one message, which carries the total. The text is
        // compared whole, so a change of wording in the importer has to be made here too.
        ASSERT_EQ(t.frame.messages.size(), 1u) << c.name;
        EXPECT_EQ(t.frame.messages[0], "Message: The plot file's labels (text the plotter letters itself, " +
                                         std::to_string(c.labels) +
                                         " in all) were not imported.\n\nText needs to be converted to lines first.")
            << c.name;
    }
}

// IP places P1 and P2 in plotter units, SC maps user units onto them: a plotter draws every point
// of the file through that mapping.
TEST(PltImport, ScalingMapsUserUnitsOntoP1AndP2)
{
    // The mapping is P1 + (user - minimum) * factor, with P1 left out for relative moves: with P1
    // at 1000 and 40 units each, 10 becomes 1400 and a relative 10 adds 400. For type 1 the
    // smaller factor serves both axes: 4000 by 2000 over 100 by 100 gives 20, the drawing is 2000
    // wide, and the 2000 left over put it at 1000 when centred, 0 at the left and 2000 at the
    // right. Type 2 gives the factor itself, so 100 * 2.5 from P1 is 1250.
    const PlotCase cases[] = {
        {"pstoedit's plot driver: 10000 user units on 8128 plotter units",
         "IN;IP0,0,8128,8128;SC0,10000,0,10000;PU1494,370;PD4358,370;",
         {{{{1494 * 0.8128, 370 * 0.8128}, {4358 * 0.8128, 370 * 0.8128}}, kBlack, true}}},
        {"anisotropic, P1 away from the origin", "IN;IP1000,2000,3000,3000;SC0,100,0,50;PU0,0;PD100,50;",
         {{{{1000, 2000}, {3000, 3000}}, kBlack, true}}},
        {"type 0 given", "IN;IP0,0,4000,4000;SC0,100,0,200,0;PU0,0;PD100,200;",
         {{{{0, 0}, {4000, 4000}}, kBlack, true}}},
        {"relative moves scale without the origin", "IN;IP1000,1000,5000,5000;SC0,100,0,100;PU10,10;PR;PD10,0;",
         {{{{1400, 1400}, {1800, 1400}}, kBlack, true}}},
        {"user y running downwards", "IN;IP0,0,4000,4000;SC0,100,100,0;PU0,0;PD0,100;",
         {{{{0, 4000}, {0, 0}}, kBlack, true}}},
        {"SC without numbers ends scaling", "IN;IP0,0,4000,4000;SC0,100,0,100;PU10,10;PD20,10;SC;PU100,0;PD200,0;",
         {{{{400, 400}, {800, 400}}, kBlack, true}, {{{100, 0}, {200, 0}}, kBlack, true}}},
        {"IN ends scaling", "IN;IP0,0,4000,4000;SC0,100,0,100;PU10,10;PD20,10;IN;PU100,0;PD200,0;",
         {{{{400, 400}, {800, 400}}, kBlack, true}, {{{100, 0}, {200, 0}}, kBlack, true}}},
        {"DF ends scaling and keeps P1 and P2",
         "IN;IP0,0,4000,4000;SC0,100,0,100;PU10,10;PD20,10;DF;PU100,0;PD200,0;SC0,100,0,100;PU0,0;PD100,0;",
         {{{{400, 400}, {800, 400}}, kBlack, true},
          {{{100, 0}, {200, 0}}, kBlack, true},
          {{{0, 0}, {4000, 0}}, kBlack, true}}},
        {"IP after SC scales onto the new corners", "IN;SC0,100,0,100;IP0,0,2000,2000;PU0,0;PD100,100;",
         {{{{0, 0}, {2000, 2000}}, kBlack, true}}},
        {"IP with P1 only moves P2 along", "IN;IP0,0,4000,4000;IP1000,1000;SC0,100,0,100;PU0,0;PD100,100;",
         {{{{1000, 1000}, {5000, 5000}}, kBlack, true}}},
        {"isotropic: the smaller unit, centred", "IN;IP0,0,4000,2000;SC0,100,0,100,1;PU0,0;PD100,100;",
         {{{{1000, 0}, {3000, 2000}}, kBlack, true}}},
        {"isotropic at the left", "IN;IP0,0,4000,2000;SC0,100,0,100,1,0,0;PU0,0;PD100,100;",
         {{{{0, 0}, {2000, 2000}}, kBlack, true}}},
        {"isotropic at the right", "IN;IP0,0,4000,2000;SC0,100,0,100,1,100,0;PU0,0;PD100,100;",
         {{{{2000, 0}, {4000, 2000}}, kBlack, true}}},
        {"point factor from P1", "IN;IP1000,1000,2000,2000;SC0,2.5,0,2.5,2;PU0,0;PD100,100;",
         {{{{1000, 1000}, {1250, 1250}}, kBlack, true}}},
        {"point factor needs no corners", "IN;SC10,2,0,2,2;PU10,0;PD110,0;",
         {{{{0, 0}, {200, 0}}, kBlack, true}}},
        {"a scale with no extent is refused and the last one kept",
         "IN;IP0,0,4000,4000;SC0,100,0,100;SC5,5,0,100;PU0,0;PD100,0;",
         {{{{0, 0}, {4000, 0}}, kBlack, true}}},
        {"polygons in user units", "IN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PM0;PD100,0,100,100,0,100,0,0;PM2;FP;",
         {{{{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}, kBlack, false}}},
        {"no terminators", "INIP0,0,4000,4000SC0,100,0,100PU0,0PD100,0",
         {{{{0, 0}, {4000, 0}}, kBlack, true}}},
        {"IP and SC with blanks", "IN; IP 0 0 4000 4000; SC 0 100 0 100; PU 0,0; PD 100,0;",
         {{{{0, 0}, {4000, 0}}, kBlack, true}}},
        {"a type past what a number of the plotter holds is refused and the last scale kept",
         "IN;IP0,0,4000,4000;SC0,100,0,100;SC0,1,0,1,400000000000000000000;PU0,0;PD100,0;",
         {{{{0, 0}, {4000, 0}}, kBlack, true}}},
    };
    // Not run through ExpectEachCase, because the importer must still be there afterwards to be
    // asked for its scaling notice.
    for (const PlotCase& c : cases) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        EXPECT_TRUE(imp.ImportBytes(c.input)) << c.name;
        ExpectStrokes(Objects(doc), c.strokes, c.name);
        // No notice is due, because the corners come from IP before a point is drawn or, with a
        // point factor alone, are not needed. That includes the row where IP follows SC.
        EXPECT_TRUE(imp.ScalingNotice().empty()) << c.name;
    }
}

// Scaling onto the plotter's own paper corners (IN or IP without numbers, IR's parts of the
// paper) gives no size the file holds: the drawing opens in plot units and the user is told.
TEST(PltImport, ScalingOntoUnknownCornersIsTold)
{
    struct Case {
        const char* input;
        bool told;
    };
    // In the second row IP without numbers discards corners that were known, so the scale set
    // after it has nothing to rest on. The told rows draw 0 to 100 just like the rows where
    // scaling was ended, which shows that such a scale is not applied at all.
    const Case cases[] = {
        {"IN;SC0,100,0,100;PU0,0;PD100,0;", true},
        {"IN;IP0,0,4000,4000;IP;SC0,100,0,100;PU0,0;PD100,0;", true},
        {"IN;IR10,10,90,90;SC0,100,0,100,1;PU0,0;PD100,0;", true},
        // Scales set and ended without a point drawn under them say nothing.
        {"IN;SC0,100,0,100;SC;PU0,0;PD100,0;", false},
        {"IN;SC0,100,0,100;IN;PU0,0;PD100,0;", false},
    };
    for (const Case& c : cases) {
        Told t;
        EXPECT_TRUE(t.imp.ImportBytes(c.input)) << c.input;
        ExpectStrokes(Objects(t.doc), {{{{0, 0}, {100, 0}}, kBlack, true}}, c.input);
        // Only a telling phrase of the notice is looked for, so the rest of its wording may
        // change; the message to the user must then repeat the notice in full.
        EXPECT_EQ(t.imp.ScalingNotice().Contains("check the size before cutting"), c.told) << c.input;
        ASSERT_EQ(t.frame.messages.size(), c.told ? 1u : 0u) << c.input;
        if (c.told) {
            EXPECT_EQ(t.frame.messages[0], "Message: " + t.imp.ScalingNotice().ToStdString()) << c.input;
        }
    }
}
