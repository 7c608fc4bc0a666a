// Job framing, the PJL wrapper, origin moves, the media feed and the test cut pattern.
#include "PlotterTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace plottertest;

namespace {

// Checks the exact bytes and the origin state a plotter leaves behind. The tests write a file-port
// configuration, build a cPlotter, put it on driver defaults and then set just the command strings
// under test. Capture supplies the job framing around its callback, while CutTestPattern and
// FeedForwardAndBack frame their own job, so those tests read the port's temporary file and delete
// it themselves. Under the defaults 1 mm is 40 steps, so a move to 1,1 is expected as PU40,40. Pjl
// gives the expected wrapper text, header or trailer.
std::string Pjl(bool header)
{
    // The literal is split after the escape byte because a hex escape takes every hex digit that
    // follows: "\x1BE" would be read as one character.
    static const char h[] = "\x1B" "E" "\x1B" "%0B" "\x1B" "%-12345X@PJL RESET \n"
                            "@PJL ENTER LANGUAGE = RDGL3 \nBP5,1;!ST1;";
    static const char t[] = "\x1B" "%-12345X@PJL RESET \n@PJL ENTER LANGUAGE = RESET \n";
    return header ? std::string(h) : std::string(t);
}

TEST(PlotterJob, PjlWrapperOfPrintAndCutDevices)
{
    // The lengths pin the expected text itself, so a slip in an escape fails here and not as a
    // puzzling mismatch below.
    ASSERT_EQ(Pjl(true).size(), 67u);
    ASSERT_EQ(Pjl(false).size(), 50u);
    const struct {
        const char* name;
        const char* start;
        const char* end;
        bool stopped;
        std::string expected;
    } cases[] = {
        {"bare", "", "", false, Pjl(true) + "PU40,40;" + Pjl(false)},
        {"with start and end", "IN", "SP0", false, Pjl(true) + "IN;PU40,40;SP0;" + Pjl(false)},
        {"stopped output", "IN", "SP0", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig();
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.isColourPrinter = 1;
        p.startCmd = c.start;
        p.endCmd = c.end;
        // Stopping before the job begins must suppress the wrapper too, hence the wholly empty
        // expectation.
        if (c.stopped)
            p.StopOutput();
        EXPECT_EQ(Capture(p, [](cPlotter& d) { d.MoveToRaw(1, 1); }), c.expected);
    }
}

// The callback calls BeginJob inside a job Capture has already begun; the start command must still
// appear just once.
TEST(PlotterJob, FramingIsIdempotent)
{
    WriteFilePortConfig();
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.startCmd = "IN";
    p.endCmd = "SP0";
    // A finish without a begin leaves the port alone.
    p.FinishJob();
    EXPECT_FALSE(p.GetPort()->IsOpen());
    EXPECT_EQ(p.GetPort()->GetTempPath(), "");

    std::string bytes = Capture(p, [](cPlotter& d) {
        d.BeginJob();
        d.MoveToRaw(1, 0);
    });
    EXPECT_EQ(bytes, "IN;PU40,0;SP0;");
    EXPECT_FALSE(p.GetPort()->IsOpen());
    EXPECT_FALSE(p.jobOpen);
}

// With "OptimizeData" on, successive DrawTo calls share one PD whose terminator is held back while
// more points may follow. Finishing the job has to close that run first, or SP0 would run into the
// coordinates.
TEST(PlotterJob, MergedRunIsTerminatedBeforeTheEnd)
{
    WriteFilePortConfig({{"OptimizeData", "1"}});
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.endCmd = "SP0";
    EXPECT_EQ(Capture(p, [](cPlotter& d) { d.DrawTo(1, 1); d.DrawTo(2, 2); }), "PD40,40,80,80;SP0;");

    // Also with no end command at all, the cutter gets a complete command.
    WriteFilePortConfig({{"OptimizeData", "1"}});
    cPlotter q(nullptr);
    q.ResetDriverDefaults();
    EXPECT_EQ(Capture(q, [](cPlotter& d) { d.DrawTo(1, 1); }), "PD40,40;");
}

TEST(PlotterJob, DestructorFinishesAnOpenJob)
{
    WriteFilePortConfig();
    // Keeps the port's file on disk after the plotter is gone; without it there might be nothing
    // left to read.
    porttest::KeepPortFiles keep;
    wxString path;
    {
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.endCmd = "SP0";
        p.BeginJob();
        p.MoveToRaw(2, 2);
        // The path is copied out now because the port can't be asked once the inner scope has
        // destroyed the plotter.
        path = p.GetPort()->GetTempPath();
    }
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), "PU80,80;SP0;");
    wxRemoveFile(path);
}

// The move to 100,50 mm puts the tool at 4000,2000 steps. Advancing keeps the coordinate along the
// feed as the new origin and zeroes the other: device x with "Rotate90" set, device y without. The
// length is added in steps, not millimetres: 4000 + 120 = 4120. Cutting the page off returns true
// and clears both offsets.
TEST(PlotterJob, AdvanceOrigin)
{
    const struct {
        const char* name;
        bool rotate90;
        bool cutPage;
        double length;
        bool result;
        double originX, originY;
        const char* expected;
    } cases[] = {
        {"feed along device x", true, false, 0, false, 4000, 0, "PU4000,2000;PU4000,0;"},
        {"feed along device y", false, false, 0, false, 0, 2000, "PU4000,2000;PU0,2000;"},
        {"feed with a length in steps", true, false, 120, false, 4120, 0, "PU4000,2000;PU4120,0;"},
        {"cut the page off", true, true, 0, true, 0, 0, "PU4000,2000;IN;CO;PU0,0;PU0,0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig({{"Rotate90", c.rotate90 ? "1" : "0"}});
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.initialise = "IN";
        p.cutoffTool = "CO";
        std::string bytes = Capture(p, [&](cPlotter& d) {
            d.MoveToRaw(100, 50);
            EXPECT_EQ(d.AdvanceOrigin(c.cutPage, c.length), c.result);
            EXPECT_DOUBLE_EQ(d.originOffset[0], c.originX);
            EXPECT_DOUBLE_EQ(d.originOffset[1], c.originY);
            EXPECT_DOUBLE_EQ(d.currentPoint[0], 0);
            EXPECT_DOUBLE_EQ(d.currentPoint[1], 0);
            // A move to 0,0 makes the new origin visible in the output, since the offset is added
            // to it.
            d.MoveToRaw(0, 0);
        });
        EXPECT_EQ(bytes, c.expected);
    }
}

// ShiftOriginX takes millimetres off device x whatever "Rotate90" says: 1000 - 2.5 * 40 = 900. The
// resets do follow the setting, so without it ResetOriginX clears device y. A reset zeroes the
// position and the offset of its axis together.
TEST(PlotterJob, OriginShiftsAndResets)
{
    const struct {
        const char* name;
        bool rotate90;
        void (*op)(cPlotter&);
        double curX, curY, orgX, orgY;
    } cases[] = {
        {"shift x", true, [](cPlotter& p) { p.ShiftOriginX(2.5); }, 40, 80, 900, 500},
        {"shift x, axes exchanged", false, [](cPlotter& p) { p.ShiftOriginX(2.5); }, 40, 80, 900, 500},
        {"reset x", true, [](cPlotter& p) { p.ResetOriginX(); }, 0, 80, 0, 500},
        {"reset x, axes exchanged", false, [](cPlotter& p) { p.ResetOriginX(); }, 40, 0, 1000, 0},
        {"reset y", true, [](cPlotter& p) { p.ResetOriginY(); }, 40, 0, 1000, 0},
        {"reset y, axes exchanged", false, [](cPlotter& p) { p.ResetOriginY(); }, 0, 80, 0, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig({{"Rotate90", c.rotate90 ? "1" : "0"}});
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        // No bytes are wanted here; position and offsets are still tracked while output is
        // stopped.
        p.StopOutput();
        p.originOffset[0] = 1000;
        p.originOffset[1] = 500;
        p.MoveToRaw(1, 2);
        c.op(p);
        EXPECT_DOUBLE_EQ(p.currentPoint[0], c.curX);
        EXPECT_DOUBLE_EQ(p.currentPoint[1], c.curY);
        EXPECT_DOUBLE_EQ(p.originOffset[0], c.orgX);
        EXPECT_DOUBLE_EQ(p.originOffset[1], c.orgY);
    }
}

int Count(const std::string& s, const std::string& what)
{
    int n = 0;
    // The search resumes one character on, so overlapping matches would count; PU and PD can't
    // overlap themselves.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Force levels lie 10 apart around the given force, with a floor of 0: 5 gives 0, 5, 15 and 30
// gives 20, 30, 40. Without a force command there is a single level. The number of square pairs is
// passes times levels, so 2 passes at 3 levels make 6.
TEST(PlotterJob, TestCutPattern)
{
    const double gap = 2, extra = 5, x = 10, y = 20;   // pitch 26 mm
    const struct {
        const char* name;
        int passes, force;
        const char* forceCmd;
        int squares;
        const char* forces;
        const char* finalMove;
    } cases[] = {
        {"three force levels", 2, 5, "FS", 6, "FS0;FS5;FS15;", "PU680,3920;"},
        {"levels above 10", 1, 30, "FS", 3, "FS20;FS30;FS40;", "PU680,3920;"},
        {"no force command: one level", 1, 5, "", 1, "", "PU680,1840;"},
        {"no passes", 0, 5, "FS", 0, "FS0;FS5;FS15;", "PU680,3920;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig();
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.startCmd = "ST";
        p.endCmd = "EN";
        p.initialise = "IN";
        p.velocityCmd = "VS";
        p.forceCmd = c.forceCmd;
        std::string bytes;
        {
            p.CutTestPattern(c.passes, c.force, 7, gap, extra, x, y);
            // CutTestPattern frames its own job; read what the port wrote.
            wxString path = p.GetPort()->GetTempPath();
            bytes = testenv::ReadFile(path.ToStdString());
            wxRemoveFile(path);
        }
        EXPECT_EQ(bytes.substr(0, 9), "ST;IN;VS7");
        EXPECT_EQ(bytes.substr(bytes.size() - 3), "EN;");
        // Each square pair: two moves and eight lines.
        EXPECT_EQ(Count(bytes, "PU"), 2 * c.squares + 1);
        EXPECT_EQ(Count(bytes, "PD"), 8 * c.squares);
        std::string forces;
        // Finds nothing when the force command is empty, matching that case's empty expectation.
        std::regex fs("FS\\d+;");
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), fs); it != std::sregex_iterator(); ++it)
            forces += it->str();
        EXPECT_EQ(forces, c.forces);
        // The last move goes past the pattern, in the cutter's own axes.
        EXPECT_EQ(bytes.substr(bytes.size() - 3 - std::string(c.finalMove).size(), std::string(c.finalMove).size()),
                  c.finalMove);
        // With no passes the levels are still stepped through, so the forces and the last move
        // remain.
        if (c.passes == 0) {
            EXPECT_EQ(bytes, std::string("ST;IN;VS7;") + c.forces + c.finalMove + "EN;");
        }
    }
    // The squares of the second level sit one pitch higher.
    WriteFilePortConfig();
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.forceCmd = "FS";
    p.CutTestPattern(1, 20, 7, gap, extra, x, y);
    wxString path = p.GetPort()->GetTempPath();
    std::string bytes = testenv::ReadFile(path.ToStdString());
    wxRemoveFile(path);
    // The inner square comes before the outer one. One pitch is 26 * 40 = 1040 steps, which takes
    // the inner corner from y 920 to 1960.
    EXPECT_NE(bytes.find("FS10;PU520,920;PD520,1320;PD920,1320;PD920,920;PD520,920;PU400,800;PD400,1440;"
                         "PD1040,1440;PD1040,800;PD400,800;FS20;PU520,1960;"),
              std::string::npos) << bytes;
}

// With "Rotate90" off the feed runs along device y, so 100 mm goes out to 0,4000 and returns to
// 0,0.
TEST(PlotterJob, FeedForwardAndBack)
{
    WriteFilePortConfig({{"Rotate90", "0"}});
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.startCmd = "IN";
    p.FeedForwardAndBack(100);
    wxString path = p.GetPort()->GetTempPath();
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), "IN;PU0,4000;PU0,0;");
    wxRemoveFile(path);
    EXPECT_FALSE(p.jobOpen);
}

}  // namespace
