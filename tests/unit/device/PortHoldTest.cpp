// A job that holds its output: the port collects the texts and sends them in blocks, and
// everything sent has reached the cutter before a reply is read, when the hold ends and when
// the job ends. Without a hold every text goes out as it is sent.
#include "CutterPeer.h"
#include "LoopbackCutter.h"
#include "PortTestSupport.h"
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <string>

using plottertest::CutterPeer;
using porttest::Keys;
using porttest::WriteConfig;

namespace {

Keys SerialKeys(const std::string& path) { return {{"PortName", path}, {"DeviceType", "1"}}; }

std::string Commands(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "PD" + std::to_string(i * 7) + "," + std::to_string(i * 3) + ";";
    return s;
}

TEST(PortHold, AReplyReadSendsWhatWasHeldFirst)
{
    // The cutter answers only a query it has received.
    CutterPeer peer("OS;", {{{"0,0,12000,9000\r"}}});
    WriteConfig(SerialKeys(peer.slave));
    cPort port;
    port.OpenPort();
    ASSERT_FALSE(port.HasError());
    port.HoldOutput(true);
    port.SendString("IN;");
    port.SendString("OS;");
    EXPECT_EQ(port.ReadReply(), "0,0,12000,9000\r");
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(peer.Received(), "IN;OS;");
    port.EndJob();
}

TEST(PortHold, SerialLineGetsBlocksWhileHeldAndTheRestWhenTheHoldEnds)
{
    CutterPeer peer("", {});
    WriteConfig(SerialKeys(peer.slave));
    cPort port;
    port.OpenPort();
    ASSERT_FALSE(port.HasError());
    port.HoldOutput(true);
    port.SendString("IN;");
    EXPECT_EQ(peer.Received(), "");
    const std::string job = "IN;" + Commands(400);
    for (int i = 0; i < 400; ++i)
        port.SendString(Commands(i + 1).substr(Commands(i).size()));
    // Full blocks are out while the job still runs; the last part waits for the hold to end.
    std::string sofar = peer.Received();
    EXPECT_GE(sofar.size(), job.size() - 1024);
    EXPECT_LT(sofar.size(), job.size());
    EXPECT_EQ(sofar, job.substr(0, sofar.size()));
    port.HoldOutput(false);
    EXPECT_EQ(peer.Received(), job);
    // Without the hold a text goes out at once, as the moves of a procedure must.
    port.SendString("PU0,0;");
    EXPECT_EQ(peer.Received(), job + "PU0,0;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
}

TEST(PortHold, EndOfTheJobSendsTheRest)
{
    CutterPeer peer("", {});
    WriteConfig(SerialKeys(peer.slave));
    cPort port;
    port.OpenPort();
    port.HoldOutput(true);
    port.SendString("IN;PU10,10;");
    port.EndJob();
    EXPECT_EQ(peer.Received(), "IN;PU10,10;");
    // The next job starts without a hold.
    port.OpenPort();
    port.SendString("PG;");
    EXPECT_EQ(peer.Received(), "IN;PU10,10;PG;");
    port.EndJob();
}

// A move the user watches, sent while a job holds its output, still reaches a cutter on the
// network at once.
TEST(PortHold, SendNowSendsWhatIsHeld)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    WriteConfig({{"DeviceType", "8"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", std::to_string(cutter.port)}});
    cPort port;
    port.OpenPort();
    port.HoldOutput(true);
    port.SendString("IN;PU0,0;");
    port.SendNow();
    // SendNow returns once the cutter has the move.
    EXPECT_EQ(cutter.Settled(), "IN;PU0,0;");
    port.SendString("PU;SP0;");
    port.EndJob();
    EXPECT_EQ(cutter.Received(), "IN;PU0,0;PU;SP0;");
}

struct FileCase {
    const char* name;
    int commands;
};

class PortHoldFile : public testing::TestWithParam<FileCase> {};

// Jobs smaller than one block, of one block and of several: the file holds the whole stream.
TEST_P(PortHoldFile, JobArrivesWholeAndInOrder)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.OpenPort();
    port.HoldOutput(true);
    std::string expected;
    for (int i = 0; i < GetParam().commands; ++i) {
        std::string cmd = "PD" + std::to_string(i) + "," + std::to_string(i % 977) + ";";
        port.SendBytes(cmd.data(), cmd.size());
        expected += cmd;
    }
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(testenv::ReadFile(port.GetTempPath().ToStdString()), expected);
    wxRemoveFile(port.GetTempPath());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PortHoldFile,
                         testing::Values(FileCase{"Empty", 0}, FileCase{"One", 1}, FileCase{"SeveralBlocks", 30000}),
                         [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

TEST(PortHold, TextsBeforeAnAbortStillArriveAndNoneAfter)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.OpenPort();
    port.HoldOutput(true);
    port.SendString("IN;");
    port.SendBytes("PD1,1;", 6);
    port.Abort();
    port.SendString("PD2,2;");
    port.SendBytes("PD3,3;", 6);
    port.EndJob();
    EXPECT_EQ(testenv::ReadFile(port.GetTempPath().ToStdString()), "IN;PD1,1;");
    wxRemoveFile(port.GetTempPath());
}

TEST(PortHold, BytesAreCutAtTheTextLimit)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.OpenPort();
    const std::string text(1100, 'A');
    port.SendBytes(text.data(), text.size());
    port.EndJob();
    EXPECT_EQ(testenv::ReadFile(port.GetTempPath().ToStdString()), std::string(1023, 'A'));
    wxRemoveFile(port.GetTempPath());
}

}
