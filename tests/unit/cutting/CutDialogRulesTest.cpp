// The cut dialog's rules without a window: stored keys and their order, what the cutter model
// allows, the checks before storing, the bounded estimates and the copies-by-rows buttons.
#include "cutting/CutDialogRules.h"
#include "../device/PlotterTestSupport.h"
#include "ConfigKeys.h"
#include "cutting/UnusedMedia.h"
#include "LoopbackCutter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

TEST(CutDialogRules, StoresTheTwentyEightKeysInTheirOrderAndReadsAllButTheCopies)
{
    plottertest::WriteConfig({{"Other", "1"}, {"NumCopies", "7"}, {"NumLaps", "3"}, {"CutPage", "1"},
                              {"tempWeedFrameDistans", "2.5"}, {"ShowFeedDialog", "1"}});
    CutSettings s;
    cXmlStore st;
    ASSERT_TRUE(st.OpenConfigForUpdate());
    ReadCutSettings(st, &s);
    EXPECT_EQ(s.numCopies, 1);
    EXPECT_EQ(s.numLaps, 3);
    EXPECT_TRUE(s.cutPage);
    EXPECT_TRUE(s.showFeedDialog);
    EXPECT_DOUBLE_EQ(s.tempWeedFrameDistans, 2.5);

    // The store puts keys it creates first; written into an empty file they come out reversed.
    st.Close();
    wxString path = cXmlStore::GetConfigPath();
    ASSERT_TRUE(testenv::WriteFile(path.ToStdString(), "<?xml version=\"1.0\"?><Config/>"));
    ASSERT_TRUE(st.OpenConfigForUpdate());
    WriteCutSettings(st, s);
    ASSERT_TRUE(st.Save(path));
    std::vector<std::string> order = testenv::KeyOrder(path);
    std::vector<std::string> expected = {
        "CutPressure", "CutSpeed", "WeedFrameDistans", "NumLapsPassMarken", "NumLaps", "TileDistance",
        "PerfectCutLength", "UseSoftwareForceSpeed", "tempWeedFrameDistans", "OverridePouncing",
        "OverridePouncing_Down", "OverridePouncing_Up", "NumCopies", "WeedFrame", "CutPage", "StackTiles",
        "SortTiles", "SortXY", "SortPaths", "SortInnerObjectsFirst", "StepbyStepCutting",
        "SimulateSlowfeeding", "PathOverlap", "ExtraTestFeed", "UsePerfectCut", "StepByStepLength",
        "StepByStepOverlap", "EndPosition"};
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(plottertest::ReadConfigKey("tempWeedFrameDistans"), "2.500000");
    EXPECT_EQ(plottertest::ReadConfigKey("CutPage"), "1");
}

TEST(CutDialogRules, EnablesFollowTheCutterModel)
{
    struct Case {
        const char* name;
        CutterCaps caps;
        bool useSoftware;
        bool box, force, velocity, cutPage, storedSoftware;
    } cases[] = {
        {"no force, no velocity", {false, false, false}, true, false, false, false, false, false},
        {"force only", {true, false, true}, true, true, true, false, true, true},
        {"velocity only", {false, true, false}, true, true, false, true, false, true},
        {"both, switched off", {true, true, true}, false, true, false, false, true, false},
        {"both, switched on", {true, true, true}, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutSettings s;
        s.useSoftwareForceSpeed = c.useSoftware;
        s.cutPage = true;
        ApplyCutterCaps(&s, c.caps);
        CutEnables e = ComputeCutEnables(s, c.caps);
        EXPECT_EQ(e.forceSpeedBox, c.box);
        EXPECT_EQ(e.force, c.force);
        EXPECT_EQ(e.velocity, c.velocity);
        EXPECT_EQ(e.cutPage, c.cutPage);
        EXPECT_EQ(s.cutPage, c.caps.cutoff);
        EXPECT_EQ(s.useSoftwareForceSpeed, c.storedSoftware);
    }
    CutSettings s;
    s.weedFrameDistans = 5;
    s.tempWeedFrameDistans = 9;
    ApplyCutterCaps(&s, {});
    EXPECT_EQ(s.tempWeedFrameDistans, 5);
}

TEST(CutDialogRules, ChecksBeforeStoring)
{
    CutDialogInputs base;
    base.tileDistance = 2;
    base.copies = 3;
    struct Case {
        const char* name;
        void (*edit)(CutDialogInputs&, CutSettings&);
        int focus;
        void (*check)(const CutSettings&);
    } cases[] = {
        {"spacing above 100 mm", [](CutDialogInputs& in, CutSettings&) { in.tileDistance = 100.1; },
         kFocusTileDistance, [](const CutSettings& s) { EXPECT_EQ(s.numCopies, 1); }},
        {"spacing of exactly 100 mm", [](CutDialogInputs& in, CutSettings&) { in.tileDistance = 100.0; }, 0,
         [](const CutSettings& s) { EXPECT_EQ(s.tileDistance, 100.0); }},
        {"spacing not a number", [](CutDialogInputs& in, CutSettings&) { in.tileDistance = std::nan(""); },
         kFocusTileDistance, nullptr},
        {"no copies", [](CutDialogInputs& in, CutSettings&) { in.copies = 0; }, kFocusCopies, nullptr},
        {"negative copies", [](CutDialogInputs& in, CutSettings&) { in.copies = -4; }, kFocusCopies, nullptr},
        {"laps 0 become 1", [](CutDialogInputs& in, CutSettings&) { in.numLaps = 0; in.numLapsPassMarken = 0; }, 0,
         [](const CutSettings& s) { EXPECT_EQ(s.numLaps, 1); EXPECT_EQ(s.numLapsPassMarken, 1); }},
        {"job weed frame above the largest",
         [](CutDialogInputs& in, CutSettings& s) { s.weedFrameDistans = 5; in.tempWeedFrameDistans = 9; }, 0,
         [](const CutSettings& s) { EXPECT_EQ(s.tempWeedFrameDistans, 5); }},
        {"feed dialog keeps the end position",
         [](CutDialogInputs& in, CutSettings& s) { s.showFeedDialog = true; s.endPosition = true; in.endPositionSelection = 0; },
         0, [](const CutSettings& s) { EXPECT_TRUE(s.endPosition); }},
        {"end position from the choice",
         [](CutDialogInputs& in, CutSettings&) { in.endPositionSelection = 1; }, 0,
         [](const CutSettings& s) { EXPECT_TRUE(s.endPosition); }},
        {"sort direction unchanged without a selection",
         [](CutDialogInputs& in, CutSettings& s) { s.sortXY = true; in.sortXYSelection = -1; }, 0,
         [](const CutSettings& s) { EXPECT_TRUE(s.sortXY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutSettings s;
        CutDialogInputs in = base;
        c.edit(in, s);
        EXPECT_EQ(TakeCutInputs(&s, in, {true, true, true}, false), c.focus);
        if (c.check)
            c.check(s);
    }
    // Force and speed are taken only when the model can be sent them; pouncing only with its group.
    CutSettings s;
    s.cutPressure = 11;
    s.overridePouncingDown = 4;
    CutDialogInputs in = base;
    in.cutPressure = 99;
    in.pounceDown = 1;
    EXPECT_EQ(TakeCutInputs(&s, in, {false, false, false}, false), 0);
    EXPECT_EQ(s.cutPressure, 11);
    EXPECT_EQ(s.overridePouncingDown, 4);
    EXPECT_EQ(TakeCutInputs(&s, in, {false, true, false}, true), 0);
    EXPECT_EQ(s.cutPressure, 99);
    EXPECT_EQ(s.overridePouncingDown, 1);
}

// A job whose length grows by whole rows of perRow copies; calls are counted.
struct RowJob {
    int perRow;
    double copyLength;
    mutable int calls = 0;
    double operator()(int32_t n) const
    {
        ++calls;
        return copyLength * ((n + perRow - 1) / perRow);
    }
};

TEST(CutDialogRules, FittedCountMatchesTheStepwiseSearchAndAlwaysEnds)
{
    for (int perRow : {1, 2, 3, 4, 7, 64, 999}) {
        SCOPED_TRACE(perRow);
        RowJob job{perRow, 100.0};
        EXPECT_EQ(FittedCount(std::cref(job)), perRow);
        EXPECT_LT(job.calls, 40);
    }
    EXPECT_EQ(FittedCount([](int32_t) { return std::nan(""); }), -1);
    // A length that turns into "not a number" later counts as a change.
    EXPECT_EQ(FittedCount([](int32_t n) { return n <= 5 ? 50.0 : std::nan(""); }), 5);
    // Nothing to cut: nothing fits, and the search ends at once.
    EXPECT_EQ(FittedCount([](int32_t) { return 0.0; }), 0);
    // A job that never grows ends at the limit.
    int calls = 0;
    EXPECT_EQ(FittedCount([&](int32_t) { ++calls; return 120.0; }), kFittedCountLimit);
    EXPECT_LT(calls, 20);
    EXPECT_EQ(FittedCount([](int32_t) { return 120.0; }, 5), 5);
}

TEST(CutDialogRules, WidestSpacingStepsBackFromTheFirstChange)
{
    // Four copies fit per row up to a spacing of 3.45 mm, then three.
    auto count = [](double tile, double) { return tile < 3.45 ? 4 : 3; };
    double tile = 0, temp = 0;
    ASSERT_TRUE(WidestSpacing(count, false, 10, &tile, &temp));
    EXPECT_NEAR(tile, 3.4, 1e-9);
    EXPECT_EQ(temp, 1.0);
    // The weed-frame distance follows the spacing while it is below the largest one.
    ASSERT_TRUE(WidestSpacing(count, true, 10, &tile, &temp));
    EXPECT_NEAR(tile, 3.4, 1e-9);
    EXPECT_NEAR(temp, 3.4, 1e-9);
    ASSERT_TRUE(WidestSpacing(count, true, 2.0, &tile, &temp));
    EXPECT_NEAR(temp, 2.0, 1e-9);
    // A count that never changes ends without touching the values.
    tile = temp = -1;
    int calls = 0;
    EXPECT_FALSE(WidestSpacing([&](double, double) { ++calls; return 2; }, true, 5, &tile, &temp));
    EXPECT_EQ(tile, -1);
    EXPECT_LT(calls, 30);
}

TEST(CutDialogRules, CopiesByWholeRows)
{
    struct { int copies, perRow, up, down; } cases[] = {
        {10, 4, 12, 6}, {12, 4, 16, 8}, {5, 4, 8, 1}, {3, 4, 4, 1}, {1, 1, 2, 1},
        {7, 0, 7, 7}, {7, -1, 7, 7}, {0, 4, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.copies << " by " << c.perRow);
        EXPECT_EQ(RoundCopiesUpToRows(c.copies, c.perRow), c.up);
        EXPECT_EQ(CopiesOneRowFewer(c.copies, c.perRow), c.down);
    }
}

std::string PortBytes(cPlotter& p)
{
    wxString path = p.GetPort()->GetTempPath();
    std::string bytes = testenv::ReadFile(path.ToStdString());
    wxRemoveFile(path);
    return bytes;
}

// The farthest the head went along axis (0 or 1) in an HP-GL stream, millimetres (40 steps each).
double FarthestAlong(const std::string& bytes, int axis)
{
    double far = 0;
    for (std::size_t at = 0; (at = bytes.find_first_of("UD", at)) != std::string::npos; ++at) {
        if (at == 0 || bytes[at - 1] != 'P')
            continue;
        double v[2] = {0, 0};
        if (std::sscanf(bytes.c_str() + at + 1, "%lf,%lf", &v[0], &v[1]) == 2)
            far = std::max(far, v[axis] / 40.0);
    }
    return far;
}

// An HP-GL point at (along, across) the media in mm, in the cutter's axes: the feed is the first
// axis with "Rotate90", the second without.
std::string Point(bool rotate90, double along, double across)
{
    const long a = std::lround(along * 40), c = std::lround(across * 40);
    return rotate90 ? std::to_string(a) + "," + std::to_string(c) : std::to_string(c) + "," + std::to_string(a);
}

// Test cuts on the file port and on a cutter at 127.0.0.1, both rotations: the patterns stack
// across the media in a column, a full column starts the next one further along the feed, and the
// way past them runs along the feed, once. Where the unused media begins is where the head went.
TEST(CutDialogRules, TestCutsStackInColumnsAndTheWayPastThemRunsOnce)
{
    for (const bool network : {false, true}) {
        for (const bool rotate90 : {true, false}) {
            SCOPED_TRACE(testing::Message() << (network ? "tcp " : "file ") << (rotate90 ? "Rotate90" : "no Rotate90"));
            std::unique_ptr<loopback::Listener> cutter;
            std::size_t taken = 0;
            if (network) {
                cutter = std::make_unique<loopback::Listener>(loopback::Listener::kReadAll);
                plottertest::WriteConfig({{"PortName", "TCPIP"}, {"DeviceType", "8"}, {"TcpIp", "127.0.0.1"},
                                          {"TcpPort", std::to_string(cutter->port)},
                                          {"Rotate90", rotate90 ? "1" : "0"}});
            } else {
                plottertest::WriteFilePortConfig({{"Rotate90", rotate90 ? "1" : "0"}});
            }
            cPlotter p(nullptr);
            p.ResetDriverDefaults();
            p.pageFeed = "PG";
            // What the cutter took since the last look.
            auto sent = [&] {
                if (!network)
                    return PortBytes(p);
                const std::string all = cutter->Settled();
                const std::string since = all.substr(std::min(taken, all.size()));
                taken = all.size();
                return since;
            };
            CutSettings s;
            s.tileDistance = 1;
            TestCutPlace place;
            // No force command: one pattern of 25 mm each; the column is 60 mm across. Every
            // pattern is a job of its own.
            std::string all;
            EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
            all += sent();
            EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
            all += sent();
            EXPECT_EQ(place.row, 50);
            EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
            all += sent();
            EXPECT_EQ(place.column, 0);
            EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
            EXPECT_EQ(place.column, 25);
            EXPECT_EQ(place.row, 25);
            std::string bytes = sent();
            all += bytes;
            // The fourth square pair starts the new column 25 mm along the feed, at the roll's
            // edge; the head then waits beside it.
            EXPECT_NE(bytes.find("PU" + Point(rotate90, 25, 0) + ";PD" + Point(rotate90, 25, 16) + ";"),
                      std::string::npos)
                << bytes;
            EXPECT_NE(bytes.find("PU" + Point(rotate90, 27, 25) + ";"), std::string::npos) << bytes;
            // No pattern reaches further across than the column.
            EXPECT_LE(FarthestAlong(all, rotate90 ? 1 : 0), 60 + 16);

            EXPECT_TRUE(LeaveTestCuts(p, &place, s.tileDistance));
            const std::string past = sent();
            EXPECT_EQ(past, "PU" + Point(rotate90, 50, 0) + ";PG;");
            // The page feed took the cutter's origin past everything its head reached along the
            // feed: the roll left is counted from there.
            double fed = -1;
            wxString(porttest::ReadKey("MediaFedAlong")).ToCDouble(&fed);
            EXPECT_DOUBLE_EQ(fed, FarthestAlong(all + past, rotate90 ? 0 : 1));
            EXPECT_DOUBLE_EQ(fed, 50);
            EXPECT_TRUE(LeaveTestCuts(p, &place, s.tileDistance));
            EXPECT_EQ(sent(), "");
        }
    }
}

// A cutter without a page feed: two patterns stacked across the media use 16 mm of it along the
// feed, and the next job starts past them and the gap between jobs.
TEST(CutDialogRules, WithoutAPageFeedTheNextJobStartsPastTheTestCutsAlongTheFeed)
{
    for (const bool rotate90 : {true, false}) {
        SCOPED_TRACE(rotate90 ? "Rotate90" : "no Rotate90");
        plottertest::WriteFilePortConfig({{"Rotate90", rotate90 ? "1" : "0"}, {"TileDistance", "1"}});
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.pageFeed = "";
        CutSettings s;
        s.tileDistance = 1;
        TestCutPlace place;
        EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
        std::string all = PortBytes(p);
        EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kCut);
        all += PortBytes(p);
        EXPECT_EQ(FarthestAlong(all, rotate90 ? 0 : 1), 16) << "the patterns lie side by side across the media";
        EXPECT_TRUE(LeaveTestCuts(p, &place, s.tileDistance));
        EXPECT_EQ(PortBytes(p), "PU" + Point(rotate90, 25, 0) + ";");
        double workAlong = -1;
        wxString(porttest::ReadKey("MediaWorkAlong")).ToCDouble(&workAlong);
        EXPECT_DOUBLE_EQ(workAlong, 16 + 1);
        EXPECT_DOUBLE_EQ(UnusedMedia::Stored().EdgeAlong(), 16 + 1);
    }
}

TEST(CutDialogRules, ThreeForceLevelsAdvanceThreePatterns)
{
    plottertest::WriteFilePortConfig();
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.forceCmd = "FS";
    CutSettings s;
    s.tileDistance = 2;
    TestCutPlace place;
    RunTestCut(p, &place, s, 0, 1000);
    EXPECT_EQ(place.row, 78);
    EXPECT_TRUE(place.made);
}

// A port number nobody listens on.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

TEST(CutDialogRules, ACutterThatCannotBeReachedIsReportedAfterTheTestCut)
{
    plottertest::WriteConfig({{"PortName", "TCPIP"}, {"DeviceType", "8"}, {"TcpIp", "127.0.0.1"},
                              {"TcpPort", std::to_string(ClosedPort())}, {"Rotate90", "1"}});
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.pageFeed = "PG";
    CutSettings s;
    TestCutPlace place;
    EXPECT_EQ(RunTestCut(p, &place, s, 0, 100), TestCutOutcome::kFailed);
    // No test cut was made: there is nothing to move past, and nothing is tried again.
    EXPECT_FALSE(place.made);
    EXPECT_TRUE(LeaveTestCuts(p, &place, s.tileDistance));
}

}  // namespace
