// The media-size query against a pseudo-terminal peer that answers like a cutter.
#include "CutterPeer.h"
#include "PlotterTestSupport.h"
#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plottertest;

namespace {

const std::string kCutters = Definition("Cut", R"(
  <Config><ReadoffTimer>0</ReadoffTimer></Config>
  <Commands>
    <Output_Hardclip>OH</Output_Hardclip>
    <Tool_Up>PU</Tool_Up><Tool_Down>PD</Tool_Down><Terminator>;</Terminator>
  </Commands>
  <Models>
    <Plotter><Name>HP</Name></Plotter>
    <Plotter><Name>DM</Name><Config><Language>DMPL</Language></Config></Plotter>
    <Plotter><Name>Mutoh Ultima SC</Name></Plotter>
    <Plotter><Name>Roland GX-24</Name></Plotter>
    <Plotter><Name>Fine</Name><Config><XResolution>0.01</XResolution></Config></Plotter>
    <Plotter><Name>gx-24 without query</Name><Commands><Output_Hardclip>-</Output_Hardclip></Commands></Plotter>
    <Plotter><Name>CX-400 by name</Name></Plotter>
  </Models>
)");

using Answer = CutterPeer::Answer;

struct MediaCase {
    const char* name;
    const char* model;
    std::vector<Answer> answers;
    float width, length;       // along the first and the second axis; -1: the roll size stays unchanged
    int queries;
};

TEST(PlotterMedia, RepliesOfTheCutterFamilies)
{
    const Answer hpgl{{"0,0,24000,40000\r"}};
    const MediaCase cases[] = {
        // With "Rotate90" set: a roll 5 m along the feed (the first axis) and 600 mm across it.
        {"a roll along the first axis", "HP", {{{"0,0,200000,24000\r"}}}, 5000, 600, 1},
        {"HP-GL hard-clip limits", "HP", {hpgl}, 600, 1000, 1},
        {"blanks and parentheses", "HP", {{{"(0, 0, 24000, 40000)\r"}}}, 600, 1000, 1},
        {"offset corner", "HP", {{{"400,800,24400,40800\r"}}}, 600, 1000, 1},
        {"other resolution", "Fine", {{{"0,0,60000,40000\r"}}}, 600, 1000, 1},
        {"DM/PL fields 7 and 8", "DM", {{{"1,2,3,4,5,6,24000,40000\r"}}}, 600.0125f, 1000.0125f, 1},
        {"Mutoh", "Mutoh Ultima SC", {{{"%%3 1 24000 40000 7%rest\r"}}}, 600, 1000, 1},
        {"two numbers are asked again", "HP", {{{"24000,40000\r"}}, hpgl}, 600, 1000, 2},
        {"a reply in two pieces", "HP", {{{"0,0,2400", "0,40000\r"}, 0, 150}}, 600, 1000, 1},
        {"a reply in many small pieces", "HP", {{{"0,0", ",24", "000,", "40000\r"}, 0, 60}}, 600, 1000, 1},
        {"a reply after one empty poll", "HP", {{}, hpgl}, 600, 1000, 2},
        {"a reply that comes late", "HP", {{{"0,0,24000,40000\r"}, 1300}, hpgl}, 600, 1000, 2},
        // Fewer than four fields would be read past their end: rejected, every try.
        {"Mutoh reply too short", "Mutoh Ultima SC", std::vector<Answer>(5, Answer{{"%3 1 24000%\r"}}), -1, -1, 5},
        {"only percent signs", "Mutoh Ultima SC", std::vector<Answer>(5, Answer{{"%%%%%%%%%%\r"}}), -1, -1, 5},
        // Five real tries: the query goes out five times although nothing ever comes back.
        {"a silent cutter", "HP", {}, -1, -1, 5},
    };
    bool rotate = false;
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every other case with "Rotate90" set: the roll size's x then lies along the feed.
        rotate = !rotate;
        CutterPeer peer("OH;", c.answers);
        ASSERT_FALSE(peer.slave.empty());
        WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}, {"Rotate90", rotate ? "1" : "0"}});
        ScopedDriverPackage package({{"Cut.xml", kCutters}});
        cDocument doc;
        doc.rollSize[0] = 11;
        doc.rollSize[1] = 22;
        cPlotter p(&doc);
        p.LoadDriverDefinition("Cut", c.model);
        ASSERT_EQ(p.GetModelName(), c.model);
        ASSERT_TRUE(p.CanPollMediaSize());
        p.BeginJob();
        EXPECT_EQ(p.PollMediaSize(), c.width >= 0) << "a size came back";
        p.FinishJob();
        std::string sent;
        for (int i = 0; i < c.queries; ++i)
            sent += "OH;";
        EXPECT_EQ(peer.Received(), sent);
        EXPECT_EQ(peer.Queries(), c.queries);
        if (c.width < 0) {
            EXPECT_FLOAT_EQ(doc.rollSize[0], 11);
            EXPECT_FLOAT_EQ(doc.rollSize[1], 22);
        } else {
            // The reply's first axis is the device's first axis, which the roll size's x stands
            // for whichever way "Rotate90" lays the drawing on it.
            ASSERT_EQ(p.IsRotated90(), rotate);
            EXPECT_FLOAT_EQ(doc.rollSize[0], c.width);
            EXPECT_FLOAT_EQ(doc.rollSize[1], c.length);
        }
        // Missing answers are no failure of the line.
        EXPECT_FALSE(p.HasCommError());
    }
}

// The Roland GX-24 answers the query on its serial line: asked there, and read. On any other port
// (here the file port) nothing is sent, and the message names the port the cutter is on.
TEST(PlotterMedia, RolandGx24IsAskedOnItsSerialLineOnly)
{
    ScopedDriverPackage package({{"Cut.xml", kCutters}});
    cDocument doc;
    cFakeFrame frame;
    doc.SetMainFrame(&frame);
    {
        CutterPeer peer("OH;", {{{"0,0,24000,40000\r"}}});
        WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}});
        cPlotter p(&doc);
        p.LoadDriverDefinition("Cut", "Roland GX-24");
        p.BeginJob();
        EXPECT_TRUE(p.PollMediaSize());
        EXPECT_FALSE(p.MediaQueryRefused());
        p.FinishJob();
        EXPECT_EQ(peer.Received(), "OH;");
        EXPECT_TRUE(frame.messages.empty());
        EXPECT_FLOAT_EQ(doc.rollSize[0], 600);
        EXPECT_FLOAT_EQ(doc.rollSize[1], 1000);
    }
    doc.rollSize[0] = doc.rollSize[1] = 0;
    const std::string file = testenv::MakeTempDir("orvane-gx24").ToStdString() + "/cutter.hpgl";
    WriteConfig({{"DeviceType", "6"}, {"PortName", file}});
    cPlotter p(&doc);
    p.LoadDriverDefinition("Cut", "Roland GX-24");
    p.BeginJob();
    EXPECT_FALSE(p.PollMediaSize());
    EXPECT_TRUE(p.MediaQueryRefused());
    p.FinishJob();
    EXPECT_EQ(testenv::ReadFile(file).find("OH"), std::string::npos);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], "Message: Polling vinylsize directly on the file-port is not supported on this "
                                 "device.\n\nTo be able to read the vinyl-size, use the serial-port.");
    EXPECT_FLOAT_EQ(doc.rollSize[0], 0);
    doc.SetMainFrame(nullptr);
}

TEST(PlotterMedia, WhenTheQueryIsOffered)
{
    const struct {
        const char* name;
        const char* model;
        Keys port;
        bool offered;
        int deviceTypeAfter;
    } cases[] = {
        {"serial", "HP", {{"DeviceType", "1"}}, true, 1},
        {"USB", "HP", {{"DeviceType", "2"}}, true, 2},
        {"USB by port name", "HP", {{"DeviceType", "9"}, {"PortName", "Graphtec-USB"}}, true, 2},
        {"TCP/IP", "HP", {{"DeviceType", "8"}}, false, 8},
        {"file", "HP", {{"DeviceType", "6"}}, false, 6},
        {"model name on any port", "CX-400 by name", {{"DeviceType", "8"}}, true, 8},
        {"model name in other letters", "Roland GX-24", {{"DeviceType", "4"}}, true, 4},
        {"no query command", "gx-24 without query", {{"DeviceType", "1"}}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.port);
        ScopedDriverPackage package({{"Cut.xml", kCutters}});
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Cut", c.model);
        EXPECT_EQ(p.CanPollMediaSize(), c.offered);
        EXPECT_EQ(p.GetPort()->GetDeviceType(), c.deviceTypeAfter);
    }
}

}  // namespace
