// Jogging a real cutter device over the links a user has: a TCP/IP cutter on 127.0.0.1 (one that
// reads, one that never accepts) and a serial cutter on a pseudo-terminal (one that sends XOFF),
// with "Rotate90" set and clear. Each move must reach the cutter when it is made, and a cutter
// that stops taking moves must stop the jogging at the last position it took.
#include "LoopbackCutter.h"
#include "PlotterTestSupport.h"
#include "PtyCutter.h"
#include "device/JogControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace plottertest;

namespace {

const char* const kJogDefinition =
    "  <Commands><StartCmd>IN</StartCmd><EndCmd>SP0</EndCmd><Initialise>IW</Initialise>"
    "<Tool_Up>PU</Tool_Up><Tool_Down>PD</Tool_Down><Terminator>;</Terminator></Commands>\n"
    "  <Models><Plotter><Name>J1</Name></Plotter></Models>\n";

Keys TcpKeys(int port, const char* rotate)
{
    return {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
            {"TcpPort", std::to_string(port)}, {"Rotate90", rotate}, {"OptimizeData", "0"}};
}

jog::Controller::Options Options(bool cutJobAxes)
{
    jog::Controller::Options o;
    o.cutJobAxes = cutJobAxes;
    return o;
}

struct LinkCase {
    const char* name;
    const char* rotate;
    bool cutJobAxes;
    // The moves of Left 5 mm then Right 2 mm after Up 10 mm, as the cutter gets them (a move
    // that changes nothing is not sent).
    const char* after;
};

class JogOverTcp : public testing::TestWithParam<LinkCase> {};

// Up moves the head along the device's first axis with either setting; Left along its second,
// the way round the picture shows for that setting.
TEST_P(JogOverTcp, EachMoveArrivesWhenItIsMade)
{
    ScopedDriverPackage pkg({{"j.xml", Definition("Jog", kJogDefinition)}});
    loopback::Listener cutter(loopback::Listener::kReadAll);
    WriteConfig(TcpKeys(cutter.port, GetParam().rotate));
    {
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Jog", "J1");
        p.BeginJob();
        jog::Controller jc(jog::DeviceOf(&p, GetParam().cutJobAxes), Options(GetParam().cutJobAxes));
        jc.Reset(0);
        EXPECT_EQ(cutter.WaitForTail("PU0,0;"), "IN;PU0,0;") << "the start, while the dialog is open";
        jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);
        jc.RequestMove(1000);
        EXPECT_EQ(cutter.WaitForTail("PU400,0;"), "IN;PU0,0;PU400,0;");
        jc.ApplyArrow(jog::Arrow::Left, 5, 0, 0);
        jc.RequestMove(2000);
        jc.ApplyArrow(jog::Arrow::Right, 2, 0, 0);
        jc.RequestMove(3000);
        const std::string after = GetParam().after;
        EXPECT_EQ(cutter.WaitForTail(after), "IN;PU0,0;PU400,0;" + after);
        EXPECT_FALSE(jc.CutterFailed());
        p.FinishJob();
    }
    EXPECT_EQ(cutter.Received(), "IN;PU0,0;PU400,0;" + std::string(GetParam().after) + "SP0;");
    // Each move went on a connection of its own, which the cutter read to its end.
    EXPECT_EQ(cutter.Ended(), cutter.connections.load());
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, JogOverTcp,
    testing::Values(LinkCase{"Rotate90", "1", false, "PU400,200;PU400,120;"},
                    LinkCase{"NoRotate90", "0", false, "PU400,80;"},
                    LinkCase{"CutJobAxesRotate90", "1", true, "PU400,200;PU400,120;"},
                    LinkCase{"CutJobAxesNoRotate90", "0", true, "PU400,80;"}),
    [](const testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

// In the cut job's axes X is always the first axis: a position set by the procedure goes out as
// it stands.
TEST(JogOverTcp, CutJobAxesSendPositionsUnexchanged)
{
    ScopedDriverPackage pkg({{"j.xml", Definition("Jog", kJogDefinition)}});
    for (const char* rotate : {"1", "0"}) {
        SCOPED_TRACE(rotate);
        loopback::Listener cutter(loopback::Listener::kReadAll);
        WriteConfig(TcpKeys(cutter.port, rotate));
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Jog", "J1");
        p.BeginJob();
        jog::Controller jc(jog::DeviceOf(&p, true), Options(true));
        jc.Reset(0);
        jc.SetPosition(10, 20);
        jc.RequestMove(1000);
        EXPECT_EQ(cutter.WaitForTail("PU400,800;"), "IN;PU0,0;PU400,800;");
        p.FinishJob();
    }
}

struct DeadCase {
    const char* name;
    Keys keys;
};

class JogOnADeadLink : public testing::TestWithParam<DeadCase> {};

// A cutter that cannot be reached takes no move: nothing counts as reached, and nothing more is
// tried.
TEST_P(JogOnADeadLink, NothingIsTaken)
{
    ScopedDriverPackage pkg({{"j.xml", Definition("Jog", kJogDefinition)}});
    loopback::Listener stalled(loopback::Listener::kNeverAccept);
    Keys keys = GetParam().keys;
    for (auto& k : keys)
        if (k.second == "<stalled>")
            k.second = std::to_string(stalled.port);
    WriteConfig(keys);
    cPlotter p(nullptr);
    p.LoadDriverDefinition("Jog", "J1");
    p.GetPort()->SetStallTimeout(300);
    p.BeginJob();
    jog::Controller jc(jog::DeviceOf(&p), Options(false));
    jc.Reset(0);
    EXPECT_TRUE(jc.CutterFailed());
    EXPECT_FALSE(jc.AnyTaken());
    const int sent = jc.MovesSent();
    jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);
    jc.RequestMove(1000);
    jc.Tick(2000);
    jc.Flush();
    EXPECT_EQ(jc.MovesSent(), sent) << "no further move after a failure";
    EXPECT_EQ(jc.X(), 0.0);
    EXPECT_EQ(jc.Y(), 0.0);
    p.FinishJob();
}

INSTANTIATE_TEST_SUITE_P(
    Links, JogOnADeadLink,
    testing::Values(DeadCase{"MissingSerialLine", {{"DeviceType", "1"}, {"PortName", "/dev/pts/99999"}}},
                    DeadCase{"TcpWithoutAddress", {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", ""}}},
                    DeadCase{"TcpNeverAccepts",
                             {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                              {"TcpPort", "<stalled>"}}}),
    [](const testing::TestParamInfo<DeadCase>& i) { return std::string(i.param.name); });

// A serial cutter that sends XOFF after the first move: the next move stalls, and the position
// goes back to where the head is.
TEST(JogOnASerialLine, XoffStopsAtTheLastMoveTaken)
{
    ScopedDriverPackage pkg({{"j.xml", Definition("Jog", kJogDefinition)}});
    for (const char* rotate : {"1", "0"}) {
        SCOPED_TRACE(rotate);
        ptycutter::Pty cutter;
        ASSERT_FALSE(cutter.slave.empty());
        WriteConfig({{"DeviceType", "1"}, {"PortName", cutter.slave}, {"Hardware", "2"}, {"Rotate90", rotate},
                     {"OptimizeData", "0"}});
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Jog", "J1");
        p.UseUserWaits();
        EXPECT_EQ(p.GetPort()->GetStallTimeout(), cPort::kUserWaitMs);
        p.GetPort()->SetStallTimeout(300);
        p.BeginJob();
        jog::Controller jc(jog::DeviceOf(&p, true), Options(true));
        jc.Reset(0);
        jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);
        jc.RequestMove(1000);
        EXPECT_EQ(cutter.Read(), "IN;PU0,0;PU400,0;");
        ASSERT_TRUE(cutter.HoldLine());
        jc.ApplyArrow(jog::Arrow::Up, 20, 0, 0);
        jc.RequestMove(2000);
        EXPECT_TRUE(jc.CutterFailed());
        EXPECT_TRUE(jc.AnyTaken());
        EXPECT_EQ(jc.X(), 10.0) << "the head is where the last move it took put it";
        EXPECT_EQ(jc.Y(), 0.0);
        p.FinishJob();
    }
}

} // namespace
