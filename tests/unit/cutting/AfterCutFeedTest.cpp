// What the after-cut feed dialog sends for each of its buttons, byte for byte through the file port.
#include "cutting/AfterCutFeed.h"
#include "../device/PlotterTestSupport.h"

#include <gtest/gtest.h>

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
        {"origin here and feed", "1", kFeedSetOriginAndFeed, 110, 90, 1, "PU4400,400;PU0,0;PG;PU0,800;"},
        {"roll back and cut off", "1", kFeedRollBackAndCutOff, 110, 90, 1, "PU4400,400;PU800,0;CO;PU0,800;"},
        {"roll back and feed", "1", kFeedRollBackAndFeed, 110, 90, 1, "PU4400,400;PU800,0;PG;PU0,800;"},
        {"roll back further than forward", "1", kFeedRollBackAndFeed, 50, 90, 1, "PU2000,400;PU-1600,0;PG;PU0,800;"},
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

}  // namespace
