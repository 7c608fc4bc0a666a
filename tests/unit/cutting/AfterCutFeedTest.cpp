// What the after-cut feed dialog sends for each of its buttons, byte for byte through the file port.
#include "cutting/AfterCutFeed.h"
#include "../device/PlotterTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(AfterCutFeed, EachButtonSendsItsSequence)
{
    struct Case {
        const char* name;
        const char* rotate;
        int id;
        float rollBackX, rollBackY;
        int result;
        const char* bytes;
    } cases[] = {
        {"origin here and feed", "1", kFeedSetOriginAndFeed, 110, 90, 1, "PU4400,400;PG;PU0,800;"},
        {"roll back and cut off", "1", kFeedRollBackAndCutOff, 110, 90, 1, "PU4400,400;PU800,0;CO;PU0,800;"},
        {"roll back and feed", "1", kFeedRollBackAndFeed, 110, 90, 1, "PU4400,400;PU800,0;PG;PU0,800;"},
        // Rolled back further than forward, the media stops where the job ended.
        {"roll back further than forward", "1", kFeedRollBackAndFeed, 50, 90, 1, "PU2000,400;PU0,0;PG;PU0,800;"},
        {"cut off further back than forward", "0", kFeedRollBackAndCutOff, 50, 90, 1, "PU400,2000;PU0,0;CO;PU800,0;"},
        {"close: origin here and feed", "1", kFeedClose, 110, 90, 0, "PU4400,400;PG;"},
        {"without Rotate90 the axes swap", "0", kFeedRollBackAndFeed, 110, 90, 1, "PU400,4400;PU0,800;PG;PU800,0;"},
        {"no button", "1", 2410, 110, 90, -1, "PU4400,400;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plottertest::WriteFilePortConfig({{"Rotate90", c.rotate}});
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.pageFeed = "PG";
        p.cutoffTool = "CO";
        p.BeginJob();
        EXPECT_TRUE(MoveToFeedOffset(p, c.rollBackX, 10.0));
        bool ok = false;
        EXPECT_EQ(RunAfterCutButton(p, c.id, 20.0, c.rollBackX, c.rollBackY, &ok), c.result);
        EXPECT_TRUE(ok);
        p.FinishJob();
        wxString path = p.GetPort()->GetTempPath();
        EXPECT_EQ(testenv::ReadFile(path.ToStdString()), c.bytes);
        wxRemoveFile(path);
    }
}

// A cutter in absolute coordinates without a page feed (the Roland definitions) keeps the origin
// the user set: after a job that ended 2 m along the media, no button drives the head back over the
// finished work (where the next job starts is kept by the media offset, UnusedMedia).
TEST(AfterCutFeed, ACutterThatCannotTakeANewOriginIsNotDrivenBack)
{
    struct Case {
        const char* name;
        const char* rotate;
        int id;
        float rollBackX = 110, rollBackY = 90;
    } cases[] = {
        {"origin here and feed", "1", kFeedSetOriginAndFeed},
        {"roll back and cut off", "1", kFeedRollBackAndCutOff},
        {"roll back and feed", "1", kFeedRollBackAndFeed},
        {"close", "1", kFeedClose},
        {"without Rotate90", "0", kFeedRollBackAndFeed},
        // Rolled back further than it went forward: the media stops where the job ended.
        {"roll back behind the job's end", "1", kFeedRollBackAndFeed, 0, 50},
        {"roll back behind the job's end, cut off", "0", kFeedRollBackAndCutOff, 0, 50},
    };
    for (const char* model : {"Roland GX-24", "Roland CX-24"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + c.name);
            plottertest::WriteFilePortConfig({{"Rotate90", c.rotate}, {"Manufacturer", "Roland"}, {"PlotterName", model}});
            cPlotter p(nullptr);
            p.LoadDriverDefinition("Roland", model);
            ASSERT_TRUE(p.pageFeed.empty());
            EXPECT_FALSE(CutterTakesNewOrigin(p));
            p.BeginJob();
            // A finished job: its feeds moved the origin 2 m along the media.
            p.AdvanceOrigin(false, 2000 * p.stepsPerMm[c.rotate[0] == '1' ? 0 : 1]);
            EXPECT_TRUE(MoveToFeedOffset(p, c.rollBackX, 10.0));
            bool ok = false;
            RunAfterCutButton(p, c.id, 20.0, c.rollBackX, c.rollBackY, &ok);
            EXPECT_TRUE(ok);
            p.FinishJob();
            wxString path = p.GetPort()->GetTempPath();
            const std::string bytes = testenv::ReadFile(path.ToStdString());
            wxRemoveFile(path);
            // Every move stays at least 2 m along the media.
            std::regex move("PU(-?[0-9]+),(-?[0-9]+)");
            int moves = 0;
            for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move); it != std::sregex_iterator(); ++it) {
                const long along = std::stol((*it)[c.rotate[0] == '1' ? 1 : 2]);
                EXPECT_GE(along, 2000 * 40) << bytes;
                ++moves;
            }
            EXPECT_GE(moves, 1);
        }
    }
}

// A cutter that takes a new origin with its page feed (the generic HP-GL cutter) after a job that
// ended 2 m along the media: the head never goes back over the finished work before the page feed
// or the cut-off; the feed moves on from where the job ended.
TEST(AfterCutFeed, TheFeedMovesOnFromWhereTheJobEnded)
{
    const struct {
        const char* name;
        int id;
    } buttons[] = {{"origin here and feed", kFeedSetOriginAndFeed},
                   {"roll back and feed", kFeedRollBackAndFeed},
                   {"close", kFeedClose}};
    for (const char* rotate : {"1", "0"})
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string("Rotate90 ") + rotate + ": " + b.name);
            plottertest::WriteFilePortConfig(
                {{"Rotate90", rotate}, {"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"}});
            cPlotter p(nullptr);
            p.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
            ASSERT_FALSE(p.pageFeed.empty());
            ASSERT_TRUE(CutterTakesNewOrigin(p));
            const int along = rotate[0] == '1' ? 1 : 2;
            p.BeginJob();
            p.AdvanceOrigin(false, 2000 * p.stepsPerMm[along - 1]);
            EXPECT_TRUE(MoveToFeedOffset(p, 4, 10.0));
            bool ok = false;
            RunAfterCutButton(p, b.id, 20.0, 4, 2, &ok);
            EXPECT_TRUE(ok);
            p.FinishJob();
            wxString path = p.GetPort()->GetTempPath();
            const std::string bytes = testenv::ReadFile(path.ToStdString());
            wxRemoveFile(path);
            // Every move before the page feed stays at least 2 m along the media.
            const std::size_t feed = bytes.find("PG;");
            ASSERT_NE(feed, std::string::npos) << bytes;
            const std::string before = bytes.substr(0, feed);
            std::regex move("PU(-?[0-9]+),(-?[0-9]+)");
            int moves = 0;
            for (auto it = std::sregex_iterator(before.begin(), before.end(), move); it != std::sregex_iterator(); ++it) {
                EXPECT_GE(std::stol((*it)[along]), (2000 + 2) * 40) << bytes;
                ++moves;
            }
            EXPECT_GE(moves, 1) << bytes;
        }
}

// The buttons given where the finished job lies: a page feed goes from where the next job is
// counted to start (the head goes there first when it has not been so far, so the cutter's new
// origin lies there); Close with the next job beside the finished one leaves the media where it is,
// with no page feed, on a cutter in absolute coordinates. Both rotations.
TEST(AfterCutFeed, APageFeedGoesFromWhereTheNextJobStartsAndNoneWhenItGoesBeside)
{
    struct Case {
        const char* name;
        const char* rotate;
        int id;
        double feedTo;
        bool beside;
        const char* bytes;
    } cases[] = {
        {"close, the next job behind", "1", kFeedClose, 30, false, "PU40,400;PU1200,400;PG;"},
        {"close, the next job behind, without Rotate90", "0", kFeedClose, 30, false, "PU400,40;PU400,1200;PG;"},
        {"close, the head went further", "1", kFeedClose, 0.5, false, "PU40,400;PG;"},
        {"close, the next job beside", "1", kFeedClose, 30, true, "PU40,400;"},
        {"close, beside, without Rotate90", "0", kFeedClose, 30, true, "PU400,40;"},
        {"origin here and feed, beside: the user asked for the feed", "1", kFeedSetOriginAndFeed, 30, true,
         "PU40,400;PU1200,400;PG;PU0,800;"},
        {"roll back and feed", "1", kFeedRollBackAndFeed, 30, false, "PU40,400;PU1200,400;PU0,0;PG;PU0,800;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plottertest::WriteFilePortConfig({{"Rotate90", c.rotate}});
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.pageFeed = "PG";
        p.BeginJob();
        EXPECT_TRUE(MoveToFeedOffset(p, 1, 10.0));
        bool ok = false;
        AfterCutPlace place;
        place.feedTo = c.feedTo;
        place.beside = c.beside;
        RunAfterCutButton(p, c.id, 20.0, 1, 2, &ok, place);
        EXPECT_TRUE(ok);
        p.FinishJob();
        wxString path = p.GetPort()->GetTempPath();
        EXPECT_EQ(testenv::ReadFile(path.ToStdString()), c.bytes);
        wxRemoveFile(path);
    }
}

}  // namespace
