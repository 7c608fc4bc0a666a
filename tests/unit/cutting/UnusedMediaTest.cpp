// Where the unused media begins, as work is cut and the user places the next job: the next job at
// the offset never lies over earlier work, and work at the roll's edge starts past all of it.
#include "cutting/UnusedMedia.h"
#include "../device/PortTestSupport.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Expect {
    double along, across, clear, edge;
};

void ExpectState(const UnusedMedia& m, const Expect& e)
{
    EXPECT_DOUBLE_EQ(m.along, e.along);
    EXPECT_DOUBLE_EQ(m.across, e.across);
    EXPECT_DOUBLE_EQ(m.clearAlong, e.clear);
    EXPECT_DOUBLE_EQ(m.EdgeAlong(), e.edge);
}

// A job 200 mm along and 160 mm across (its gap of 2 mm included along), cut at (along, across).
MediaUse Job(double along, double across, double length = 202, double width = 160)
{
    return {along, along + length, across, across + width};
}

TEST(UnusedMedia, EachStepLeavesTheOffsetWhereTheMediaIsUnused)
{
    struct Step {
        const char* what;
        std::function<void(UnusedMedia&)> act;
        Expect after;
    };
    const std::vector<Step> walk = {
        {"new media", [](UnusedMedia& m) { m.SetByUser(0, 0); }, {0, 0, 0, 0}},
        {"a job at the offset", [](UnusedMedia& m) { m.Used(Job(0, 0)); }, {202, 0, 202, 202}},
        {"the next job beside it", [](UnusedMedia& m) { m.NextAt(162, Job(0, 0)); }, {0, 162, 202, 202}},
        {"a shorter job beside", [](UnusedMedia& m) { m.Used(Job(0, 162, 102)); }, {102, 162, 202, 202}},
        // Tiles start at the roll's edge, past all work; the place beside the jobs stays free.
        {"tiles at the roll's edge", [](UnusedMedia& m) { m.Used(Job(202, 0, 202, 150)); }, {102, 162, 404, 404}},
        {"tiles across the whole roll", [](UnusedMedia& m) { m.Used(Job(404, 0, 100, 600)); }, {504, 162, 504, 504}},
        // An offset nearer the roll's edge than the free media: past all work.
        {"a job beside, then an offset nearer the edge",
         [](UnusedMedia& m) {
             m.Used(Job(504, 162));
             m.NextAt(40, Job(504, 162));
         },
         {706, 40, 706, 706}},
        {"the offset the job had, after it", [](UnusedMedia& m) {
             m.Used(Job(706, 40));
             m.NextAt(40, Job(706, 40));
         },
         {908, 40, 908, 908}},
        {"a page feed keeps the offset across", [](UnusedMedia& m) { m.NewOrigin(910); }, {0, 40, 0, 0}},
        {"the jog's place", [](UnusedMedia& m) { m.SetByUser(95, 12); }, {95, 12, 95, 95}},
        {"an offset typed beside earlier work keeps it",
         [](UnusedMedia& m) {
             m.Used(Job(95, 12));
             m.SetByUser(0, 400);
         },
         {0, 400, 297, 297}},
        {"a cut-off takes all before it", [](UnusedMedia& m) { m.CutOff(350); }, {350, 400, 350, 350}},
        {"back to the edge: past all work", [](UnusedMedia& m) { m.NextAt(0, Job(350, 400)); }, {350, 0, 350, 350}},
    };
    UnusedMedia m;
    m.SetByUser(500, 300);
    for (const Step& s : walk) {
        SCOPED_TRACE(s.what);
        s.act(m);
        ExpectState(m, s.after);
    }
}

// Page feeds move the cutter's origin along the roll: the roll ends that much sooner, until new
// media is loaded (the offset set to 0).
TEST(UnusedMedia, PageFeedsUseUpTheRollUntilNewMedia)
{
    UnusedMedia m;
    m.Used(Job(0, 0));
    m.NewOrigin(202);
    m.Used(Job(0, 0));
    m.NewOrigin(210.5);
    EXPECT_DOUBLE_EQ(m.fedAlong, 412.5);
    EXPECT_DOUBLE_EQ(m.along, 0);
    m.SetByUser(30, 0);
    EXPECT_DOUBLE_EQ(m.fedAlong, 412.5) << "an offset on the same roll";
    m.SetByUser(0, 0);
    EXPECT_DOUBLE_EQ(m.fedAlong, 0) << "new media";
}

TEST(UnusedMedia, SurvivesAsStoredAndSaysWhereTheNextJobStarts)
{
    testenv::UseFreshHome();
    porttest::WriteConfig({{"FolieOffsetX", "12"}});
    UnusedMedia m = UnusedMedia::Stored();
    EXPECT_DOUBLE_EQ(m.along, 12);
    EXPECT_DOUBLE_EQ(m.clearAlong, 0);
    m.Used(Job(12, 0, 300.25));
    ASSERT_TRUE(m.Store());
    const UnusedMedia back = UnusedMedia::Stored();
    EXPECT_DOUBLE_EQ(back.along, 312.25);
    EXPECT_DOUBLE_EQ(back.clearAlong, 312.25);
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "312.250000");
    EXPECT_NE(NextJobStartsText(back).Find("The next job starts 312.25 mm along"), wxNOT_FOUND)
        << NextJobStartsText(back);
}

} // namespace
