// The laser calibration: the cross, the jog and the offsets, byte for byte through the file port.
#include "LoopbackCutter.h"
#include "PlotterTestSupport.h"
#include "MediaModel.h"
#include "device/LaserCalibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plottertest;

namespace {

struct CalibrationRun {
    std::string bytes;
    LaserCalibrationResult result;
    std::vector<std::string> told;
    int waited = 0;
};

// A cutter with a laser switch and short commands.
void LaserCutter(cPlotter& p)
{
    p.ResetDriverDefaults();
    p.startCmd = "IN";
    p.endCmd = "SP0";
    p.initialise = "INIT";
    p.enableLaser = "LS";
    p.pageFeed = "PG";
    p.afterCutCmd = "AC";
}

// The user jogs the head to (headX, headY) as the jog dialog shows it. leftBox: the message (1 or
// 2) the user leaves without OK (Escape, its close box); 0 for none.
CalibrationRun Calibrate(double headX, double headY, double beforeX = 7, double beforeY = 8,
                         const char* rotate = "1", Keys keys = {}, int leftBox = 0)
{
    keys.push_back({"Rotate90", rotate});
    WriteFilePortConfig(keys);
    cPlotter p(nullptr);
    LaserCutter(p);
    CalibrationRun run;
    wxString path;
    LaserCalibrationSteps steps;
    steps.tell = [&](const wxString& text, const wxString&) {
        run.told.push_back(text.ToStdString());
        if (p.GetPort())
            path = p.GetPort()->GetTempPath();
        return int(run.told.size()) != leftBox;
    };
    steps.wait = [&](int ms) { run.waited += ms; };
    steps.jog = [&](cPlotter& d) {
        path = d.GetPort()->GetTempPath();
        d.MoveTo(headX, headY);   // the user's jogging
        return std::make_pair(headX, headY);
    };
    run.result = RunLaserCalibration(nullptr, p, beforeX, beforeY, steps);
    if (!path.empty()) {
        run.bytes = testenv::ReadFile(path.ToStdString());
        wxRemoveFile(path);
    }
    return run;
}

// The laser spot lies 2.5 mm behind the knife along the device's first axis and 1 mm along its
// second: the head stands at (22.5, 31) of the device when the spot is on the cross, and the jog
// dialog shows that position exchanged without "Rotate90". The offsets are in the device's axes,
// as the cut job uses them, with either setting.
TEST(LaserCalibration, CutsTheCrossTwiceAndMeasuresTheOffset)
{
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        CalibrationRun run = rotate ? Calibrate(22.5, 31, 7, 8, "1") : Calibrate(31, 22.5, 7, 8, "0");
        const std::string cross = "PU600,1200;PD1000,1200;PU800,1000;PD800,1400;";
        // Before its page feed the head goes past the cross and the gap jobs keep (2 mm), along
        // the feed: the cutter's new origin lies where the next job is counted to start.
        const std::string past = rotate ? "PU1080,0;" : "PU0,1480;";
        EXPECT_EQ(run.bytes,
                  "IN;INIT;LS1;" + cross + cross + "PU0,0;" + past + "PG;AC;INIT;LS1;PU900,1240;PU0,0;LS0;PG;AC;SP0;");
        EXPECT_TRUE(run.result.measured);
        EXPECT_DOUBLE_EQ(run.result.offsetX, -2.5);
        EXPECT_DOUBLE_EQ(run.result.offsetY, -1);
        EXPECT_EQ(run.waited, 3000);
        ASSERT_EQ(run.told.size(), 2u);
        EXPECT_EQ(run.told[1], "If required, enable laser now and click Ok to start calibrating.");
    }
}

// The cross goes where the unused media begins; a cutter that feeds pages takes a new origin past
// it, and another past where the head went while the user jogged. The roll counts as used what the
// two feeds moved (with the gap jobs keep), never the cross twice.
TEST(LaserCalibration, TheRollCountsWhatItsTwoFeedsMoved)
{
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        const Keys unused = {{"FolieOffsetX", "400"}, {"FolieOffsetY", "0"}, {"MediaClearAlong", "400"},
                             {"MediaFedAlong", "0"}, {"TileDistance", "2"}};
        CalibrationRun run = rotate ? Calibrate(22.5, 31, 7, 8, "1", unused) : Calibrate(31, 22.5, 7, 8, "0", unused);
        EXPECT_TRUE(run.result.measured);
        media::Model cutter(rotate ? 0 : 1);
        cutter.Read(run.bytes, "the cross");
        ASSERT_EQ(cutter.pieces.size(), 1u);
        EXPECT_DOUBLE_EQ(cutter.pieces[0].along0 / 40, 400 + (rotate ? 15 : 25)) << "at the unused media";
        double fed = 0;
        ASSERT_TRUE(ReadConfigKey("MediaFedAlong").ToCDouble(&fed));
        EXPECT_NEAR(fed, cutter.Origin() / 40, 0.03) << "what is stored is where the cutter's origin lies: "
                                                     << run.bytes;
        double along = -1;
        ASSERT_TRUE(ReadConfigKey("FolieOffsetX").ToCDouble(&along));
        EXPECT_DOUBLE_EQ(along, 0) << "the next job starts at the new origin";
    }
}

// On a network cutter the cross is cut, and the laser is on, before the user starts to jog.
TEST(LaserCalibration, TheCrossReachesANetworkCutterBeforeTheJog)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    WriteConfig({{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                 {"TcpPort", std::to_string(cutter.port)}, {"Rotate90", "1"}, {"OptimizeData", "0"}});
    cPlotter p(nullptr);
    LaserCutter(p);
    const std::string cross = "PU600,1200;PD1000,1200;PU800,1000;PD800,1400;";
    std::string beforeJog;
    LaserCalibrationSteps steps;
    steps.jog = [&](cPlotter& d) {
        beforeJog = cutter.WaitForTail("INIT;LS1;" + cross + cross + "PU0,0;PU1080,0;PG;AC;INIT;LS1;");
        d.MoveTo(22.5, 31);
        d.SendNow();
        return std::make_pair(22.5, 31.0);
    };
    LaserCalibrationResult r = RunLaserCalibration(nullptr, p, 7, 8, steps);
    EXPECT_EQ(beforeJog, "IN;INIT;LS1;" + cross + cross + "PU0,0;PU1080,0;PG;AC;INIT;LS1;");
    EXPECT_TRUE(r.measured);
    EXPECT_EQ(cutter.Received(),
              "IN;INIT;LS1;" + cross + cross + "PU0,0;PU1080,0;PG;AC;INIT;LS1;PU900,1240;PU0,0;LS0;PG;AC;SP0;");
    EXPECT_EQ(cutter.Ended(), cutter.connections.load());
}

// Escape or the close box on the first message ("Click OK to start") cancels: nothing is sent,
// no media counts as used. On the second the cross is cut already: there is nothing to measure,
// the head goes back, the laser off, and the cutter leaves the cross behind.
TEST(LaserCalibration, AMessageLeftWithoutOkMeasuresNothing)
{
    const Keys unused = {{"FolieOffsetX", "400"}, {"FolieOffsetY", "0"}, {"MediaClearAlong", "400"},
                         {"MediaFedAlong", "0"}, {"TileDistance", "2"}};
    CalibrationRun first = Calibrate(22.5, 31, 7, 8, "1", unused, 1);
    EXPECT_TRUE(first.result.cancelled);
    EXPECT_FALSE(first.result.measured);
    EXPECT_EQ(first.told.size(), 1u);
    EXPECT_EQ(first.bytes, "") << "nothing was sent";
    EXPECT_EQ(first.waited, 0);
    double along = -1, fed = -1;
    ASSERT_TRUE(ReadConfigKey("FolieOffsetX").ToCDouble(&along));
    ASSERT_TRUE(ReadConfigKey("MediaFedAlong").ToCDouble(&fed));
    EXPECT_DOUBLE_EQ(along, 400) << "no media counts as used";
    EXPECT_DOUBLE_EQ(fed, 0);

    CalibrationRun second = Calibrate(22.5, 31, 7, 8, "1", {}, 2);
    EXPECT_FALSE(second.result.cancelled);
    EXPECT_TRUE(second.result.left);
    EXPECT_FALSE(second.result.measured);
    EXPECT_DOUBLE_EQ(second.result.offsetX, 7);
    EXPECT_DOUBLE_EQ(second.result.offsetY, 8);
    const std::string cross = "PU600,1200;PD1000,1200;PU800,1000;PD800,1400;";
    // The laser off and the page feed past the gap jobs keep, with no jog between.
    EXPECT_EQ(second.bytes, "IN;INIT;LS1;" + cross + cross + "PU0,0;PU1080,0;PG;AC;PU0,0;LS0;PU80,0;PG;AC;SP0;");
}

TEST(LaserCalibration, AHeadLeftOnAnAxisKeepsTheOffsets)
{
    struct Case {
        double x, y;
        bool measured;
        double ox, oy;
    };
    for (const Case& c : {Case{20, 30, true, 0, 0}, Case{0, 12, false, 7, 8}, Case{12, 0, false, 7, 8}}) {
        CalibrationRun run = Calibrate(c.x, c.y);
        EXPECT_EQ(run.result.measured, c.measured) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(run.result.offsetX, c.ox);
        EXPECT_DOUBLE_EQ(run.result.offsetY, c.oy);
    }
}

TEST(LaserCalibration, ACutterThatFailsChangesNothing)
{
    // A serial line that does not exist: the job fails at once.
    WriteConfig({{"DeviceType", "1"}, {"PortName", "/nonexistent/ttyCutter"}});
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    bool jogged = false;
    LaserCalibrationSteps steps;
    steps.jog = [&](cPlotter&) {
        jogged = true;
        return std::make_pair(22.5, 31.0);
    };
    LaserCalibrationResult r = RunLaserCalibration(nullptr, p, 7, 8, steps);
    EXPECT_TRUE(r.deviceFailed);
    EXPECT_FALSE(r.measured);
    EXPECT_FALSE(jogged);
    EXPECT_EQ(r.offsetX, 7);
    EXPECT_EQ(r.offsetY, 8);
}

} // namespace
