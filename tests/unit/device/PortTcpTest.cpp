// The TCP/IP kind against listeners on 127.0.0.1 run by the test.
#include "PortTestSupport.h"
#include "LoopbackCutter.h"
#include "device/cPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using porttest::WriteConfig;

namespace {

using loopback::Listener;

porttest::Keys TcpKeys(const std::string& host, const std::string& port)
{
    return {{"PortName", "TCPIP"}, {"DeviceType", "8"}, {"TcpIp", host}, {"TcpPort", port}};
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

struct JobCase {
    const char* name;
    const char* host;
    int commands;
};

class PortTcpJob : public testing::TestWithParam<JobCase> {};

TEST_P(PortTcpJob, ReceivedBytesEqualTheJob)
{
    Listener cutter(Listener::kReadAll);
    WriteConfig(TcpKeys(GetParam().host, std::to_string(cutter.port)));
    std::string expected;
    {
        cPort port;
        port.OpenPort();
        for (int i = 0; i < GetParam().commands; ++i) {
            std::string cmd = "PD" + std::to_string(i) + "," + std::to_string(2 * i) + ";";
            port.SendString(cmd);
            expected += cmd;
        }
        EXPECT_EQ(cutter.connections, 0);   // the job goes out whole when it ends
        port.EndJob();
        EXPECT_FALSE(port.HasError());
    }
    EXPECT_EQ(cutter.Received(), expected);
    EXPECT_EQ(cutter.connections, GetParam().commands ? 1 : 0);
    EXPECT_EQ(porttest::ReadKey("PortName"), "TCPIP");
}

INSTANTIATE_TEST_SUITE_P(Jobs, PortTcpJob,
                         testing::Values(JobCase{"Dotted", "127.0.0.1", 3}, JobCase{"HostName", "localhost", 5},
                                         JobCase{"Large", "127.0.0.1", 60000}, JobCase{"Empty", "127.0.0.1", 0}),
                         [](const testing::TestParamInfo<JobCase>& i) { return std::string(i.param.name); });

TEST(PortTcp, TextOutsideAJobGoesOutAtOnce)
{
    Listener cutter(Listener::kReadAll);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.SendString("!PG;");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "!PG;");
}

struct FailCase {
    const char* name;
    std::string host;
    std::string port;
    bool noPort = false;   // no address: the port never opens cleanly
};

class PortTcpFailure : public testing::TestWithParam<FailCase> {};

TEST_P(PortTcpFailure, StaysVisibleAfterTheJob)
{
    WriteConfig(TcpKeys(GetParam().host, GetParam().port));
    cPort port;
    port.SetStallTimeout(2000);
    port.OpenPort();
    port.SendString("IN;PU0,0;");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    port.OpenPort();
    EXPECT_EQ(port.HasError(), GetParam().noPort);
    port.EndJob();
}

INSTANTIATE_TEST_SUITE_P(Failures, PortTcpFailure,
                         testing::Values(FailCase{"Refused", "127.0.0.1", std::to_string(ClosedPort())},
                                         FailCase{"PortNotANumber", "127.0.0.1", "abc"},
                                         FailCase{"NoHost", "", "9100", true},
                                         FailCase{"UnknownHost", "no-such-cutter.invalid", "9100"}),
                         [](const testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

TEST(PortTcp, CutterClosingMidJobFailsTheJob)
{
    Listener cutter(Listener::kCloseEarly);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.SetStallTimeout(5000);
    port.OpenPort();
    const wxString chunk(std::string(1000, 'D'));
    for (int i = 0; i < 16000; ++i)
        port.SendString(chunk);
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(cutter.connections, 1);
}

TEST(PortTcp, CutterThatNeverReadsFailsTheJob)
{
    Listener cutter(Listener::kNeverRead);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.SetStallTimeout(500);
    std::string job(64 << 20, 'U');
    EXPECT_FALSE(port.TcpSend(job.data(), job.size()));
    EXPECT_TRUE(port.HasError());
}

// ---- cutters of every kind ----

// A job of numbered commands, so that a part sent twice shows.
std::string NumberedJob(std::size_t bytes)
{
    std::string job;
    for (int i = 0; job.size() < bytes; ++i)
        job += "PD" + std::to_string(i) + "," + std::to_string(i) + ";";
    return job;
}

void SendJob(cPort& port, const std::string& job)
{
    for (std::size_t at = 0; at < job.size(); at += 1000)
        port.SendString(job.substr(at, 1000));
}

struct KindCase {
    const char* name;
    Listener::Mode mode;
    int value;
    std::size_t bytes;
    // What the cutter's program reads: the whole job (-1), or its first so many bytes.
    long read;
    bool fails;
    int connections;
};

class PortTcpCutterKinds : public testing::TestWithParam<KindCase> {};

// Whatever a cutter does with the connection once its TCP has acknowledged the job (it reads on and
// closes, resets, keeps it open), the job counts as delivered and is sent once. A connection that
// ends before: a job of which nothing was acknowledged goes once more; otherwise it fails and is not
// sent again.
TEST_P(PortTcpCutterKinds, EachJobArrivesOnceOrFails)
{
    const KindCase& c = GetParam();
    Listener cutter(c.mode, c.value);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    const std::string job = NumberedJob(c.bytes);
    bool failed = false, partWay = false;
    cPort::Reach reach;
    {
        cPort port;
        port.SetStallTimeout(1000);
        port.OpenPort();
        SendJob(port, job);
        port.EndJob();
        failed = port.HasError();
        partWay = port.PartWay();
        reach = port.JobReach();
    }
    EXPECT_EQ(failed, c.fails);
    // The port tells how far the job got: all of it, nothing, or (the cutter having taken part of
    // it) what the cutter's TCP acknowledged, which its program read but for the last few bytes.
    EXPECT_EQ(reach.offered, job.size());
    if (!c.fails) {
        EXPECT_EQ(reach.taken, job.size());
    } else {
        EXPECT_EQ(partWay, c.read > 0);
        EXPECT_GE(reach.taken + 4096, uint64_t(c.read));
        EXPECT_LT(reach.taken, job.size());
        EXPECT_EQ(reach.taken > 0, c.read > 0);
    }
    const std::string got = cutter.Received();
    if (c.read < 0)
        EXPECT_TRUE(got == job) << got.size() << " of " << job.size() << " bytes";
    else
        EXPECT_TRUE(got == job.substr(0, std::size_t(c.read))) << got.size() << " bytes";
    EXPECT_EQ(cutter.connections, c.connections);
}

constexpr std::size_t kSmall = 600, kLong = 2000000;

INSTANTIATE_TEST_SUITE_P(
    Cutters, PortTcpCutterKinds,
    testing::Values(
        KindCase{"ClosesSmall", Listener::kReadAll, 0, kSmall, -1, false, 1},
        KindCase{"ClosesLong", Listener::kReadAll, 0, kLong, -1, false, 1},
        KindCase{"ResetsAfterAllSmall", Listener::kResetAfterAll, 0, kSmall, -1, false, 1},
        KindCase{"ResetsAfterAllLong", Listener::kResetAfterAll, 0, kLong, -1, false, 1},
        KindCase{"KeepsItOpenSmall", Listener::kKeepOpen, 0, kSmall, -1, false, 1},
        KindCase{"KeepsItOpenLong", Listener::kKeepOpen, 0, kLong, -1, false, 1},
        // A user stopping the cutter with its own key: it had the whole batch, and read part.
        KindCase{"ResetsPartWaySmall", Listener::kResetPartWay, 300, kSmall, 300, false, 1},
        KindCase{"Resets64KiBInSmall", Listener::kResetAfter, 65536, kSmall, -1, false, 1},
        KindCase{"Resets64KiBInLong", Listener::kResetAfter, 65536, kLong, 65536, true, 1},
        KindCase{"StallsSmall", Listener::kFillsUp, 256 * 1024, kSmall, -1, false, 1},
        KindCase{"StallsLong", Listener::kFillsUp, 256 * 1024, kLong, 256 * 1024, true, 1},
        KindCase{"NeverAcceptsSmall", Listener::kNeverAccept, 0, kSmall, 0, true, 0},
        KindCase{"NeverAcceptsLong", Listener::kNeverAccept, 0, kLong, 0, true, 0},
        // Its TCP took nothing of the first connection before resetting it.
        KindCase{"ResetsUntakenSmall", Listener::kResetFirst, 1, kSmall, -1, false, 2},
        KindCase{"ResetsUntakenLong", Listener::kResetFirst, 1, kLong, -1, false, 2},
        KindCase{"ResetsEveryConnection", Listener::kResetFirst, 100, kSmall, 0, true, 2}),
    [](const testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

struct MoveCase {
    const char* name;
    Listener::Mode mode;
    int value;
    int connections;   // for five moves
};

class PortTcpMoves : public testing::TestWithParam<MoveCase> {};

// Moves the user watches, one after the other: each reaches the cutter within half a second,
// whatever the cutter does with the connection that carried the one before.
TEST_P(PortTcpMoves, ReachTheCutterAtOnce)
{
    const MoveCase& c = GetParam();
    Listener cutter(c.mode, c.value);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.SetStallTimeout(cPort::kUserWaitMs);
    port.OpenPort();
    std::thread user([&] {
        for (int i = 1; i <= 5; ++i) {
            port.SendString("PU" + std::to_string(400 * i) + ",0;");
            port.SendNow();
        }
    });
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        const std::string move = "PU" + std::to_string(400 * i) + ",0;";
        expected += move;
        EXPECT_TRUE(cutter.WaitForBytes(expected.size(), 500)) << "move " << i;
        EXPECT_EQ(cutter.SoFar().substr(0, expected.size()), expected);
    }
    user.join();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.connections, c.connections);
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, PortTcpMoves,
    testing::Values(MoveCase{"Closes", Listener::kReadAll, 0, 5},
                    MoveCase{"ResetsAfterAll", Listener::kResetAfterAll, 0, 5},
                    MoveCase{"KeepsItOpen", Listener::kKeepOpen, 0, 5},
                    MoveCase{"ResetsPartWay", Listener::kResetPartWay, 300, 5},
                    MoveCase{"Resets64KiBIn", Listener::kResetAfter, 65536, 5},
                    MoveCase{"Stalls", Listener::kFillsUp, 256 * 1024, 5},
                    MoveCase{"ClosesIdle", Listener::kCloseIdle, 200, 5},
                    MoveCase{"ClosesOnNextBytes", Listener::kCloseOnNextBytes, 0, 5},
                    // The first move goes once more on a connection of its own.
                    MoveCase{"ResetsUntaken", Listener::kResetFirst, 1, 6}),
    [](const testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

// ---- moves a user watches ----

// Each move goes out when SendNow is called, on a connection of its own, and SendNow returns once
// the cutter's TCP has it; the cutter then reads it.
TEST(PortTcp, SendNowReturnsOnceTheCutterHasTheMove)
{
    Listener cutter(Listener::kReadAll);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PU0,0;");
    port.SendNow();
    EXPECT_EQ(cutter.WaitForTail("IN;PU0,0;"), "IN;PU0,0;");
    EXPECT_EQ(port.JobReach().taken, 9u);
    port.SendString("PU400,800;");
    port.SendNow();
    EXPECT_EQ(cutter.WaitForTail("PU400,800;"), "IN;PU0,0;PU400,800;");
    port.SendNow();   // nothing new: nothing sent
    port.SendString("PU;SP0;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "IN;PU0,0;PU400,800;PU;SP0;");
    EXPECT_EQ(cutter.connections, 3);
}

struct LossCase {
    const char* name;
    Listener::Mode mode;
    int value;
};

class PortTcpLoss : public testing::TestWithParam<LossCase> {};

// Cutters that drop connections: one that closes a connection the moment more bytes come after
// the first (as a cutter closing an idle connection does when the bytes arrive just then), one
// that resets its first connection before taking a byte of it, and one that closes connections
// left idle. Every move and the end of the job arrive once, and nothing is reported failed.
TEST_P(PortTcpLoss, EveryMoveAndTheEndArriveOnce)
{
    Listener cutter(GetParam().mode, GetParam().value);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PU0,0;");
    port.SendNow();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.WaitForTail("IN;PU0,0;"), "IN;PU0,0;");
    port.SendString("PU0,400;");
    port.SendNow();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.WaitForTail("PU0,400;"), "IN;PU0,0;PU0,400;");
    port.SendString("PU;SP0;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "IN;PU0,0;PU0,400;PU;SP0;");
}

INSTANTIATE_TEST_SUITE_P(Cutters, PortTcpLoss,
                         testing::Values(LossCase{"ClosesOnNextBytes", Listener::kCloseOnNextBytes, 0},
                                         LossCase{"ResetsFirstConnection", Listener::kResetFirst, 1},
                                         LossCase{"ClosesIdleConnections", Listener::kCloseIdle, 200}),
                         [](const testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

// What follows a question goes on a new connection: a cutter that closes the question's one the
// moment more bytes come still gets them.
TEST(PortTcp, BytesAfterAnAnswerThatTheCutterDroppedGoAgain)
{
    Listener cutter(Listener::kCloseOnNextBytes, 0, {{"OH;", "0,0,24000,40000\n"}});
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SendString("IN;OH;");
    EXPECT_EQ(port.ReadReply(), "0,0,24000,40000\n");
    port.SendString("PU;SP0;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "IN;OH;PU;SP0;");
    EXPECT_EQ(cutter.connections, 2);
}

// A cutter that closed the connection and then went away: the move fails, the error flag says so,
// and nothing more goes out.
TEST(PortTcp, SendNowFailsWhenTheCutterIsGone)
{
    Listener cutter(Listener::kCloseIdle, 200);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PU0,0;");
    port.SendNow();
    EXPECT_EQ(cutter.WaitForTail("IN;PU0,0;"), "IN;PU0,0;");
    cutter.Close();
    port.SendString("PU0,400;");
    port.SendNow();
    EXPECT_TRUE(port.HasError());
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(cutter.SoFar(), "IN;PU0,0;");
}

TEST(PortTcp, AJobWithoutSendNowStillGoesOutWhole)
{
    Listener cutter(Listener::kReadAll);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PD1,1;");
    EXPECT_EQ(cutter.connections, 0);
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "IN;PD1,1;");
    EXPECT_EQ(cutter.connections, 1);
}

struct StallCase {
    const char* name;
    Listener::Mode mode;
    std::size_t bytes;   // what the move carries
};

class PortTcpStall : public testing::TestWithParam<StallCase> {};

// A cutter that never accepts, or never reads: the move gives up, says so through the error flag,
// and the port keeps the program's windows alive while it waits.
TEST_P(PortTcpStall, SendNowGivesUp)
{
    Listener cutter(GetParam().mode);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    int waits = 0;
    cPort::SetWaitHook([&waits] { ++waits; });
    cPort port;
    port.SetStallTimeout(400);
    port.OpenPort();
    port.SendString(std::string(std::min<std::size_t>(GetParam().bytes, 1000), 'U'));
    for (std::size_t sent = 1000; sent < GetParam().bytes; sent += 1000)
        port.SendString(std::string(1000, 'U'));
    port.SendNow();
    EXPECT_TRUE(port.HasError());
    EXPECT_GT(waits, 0);
    // Nothing more goes out and the end of the job does not wait again.
    const int waited = waits;
    port.SendString("PU0,0;");
    port.SendNow();
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(waits, waited);
    cPort::SetWaitHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stalls, PortTcpStall,
                         testing::Values(StallCase{"NeverAccepts", Listener::kNeverAccept, 20},
                                         StallCase{"NeverReads", Listener::kNeverRead, 16u << 20}),
                         [](const testing::TestParamInfo<StallCase>& i) { return std::string(i.param.name); });

TEST(PortTcp, AConnectNeverWaitsLongerThanAUserWaits)
{
    // With the job's long write time-out a cutter that never accepts still fails the connect.
    Listener cutter(Listener::kNeverAccept);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    ASSERT_GT(port.GetStallTimeout(), cPort::kUserWaitMs);
    port.OpenPort();
    port.SendString("IN;");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
}

// ---- answers ----

// A question goes out on a connection held for its answer; the job goes on after it on a new one.
TEST(PortTcp, AQuestionIsAnsweredOnItsConnection)
{
    Listener cutter(Listener::kReadAll, 0, {{"OH;", "0,0,24000,40000\n"}});
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    port.SetReadTimeout();
    port.SendString("IN;OH;");
    EXPECT_EQ(port.ReadReply(), "0,0,24000,40000\n");
    EXPECT_FALSE(port.HasError());
    port.SendString("PU;SP0;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.Received(), "IN;OH;PU;SP0;");
    EXPECT_EQ(cutter.connections, 2);
}

// A cutter that says nothing: the reply is empty and the error flag says no answer came, as on a
// serial line; outside a job nothing is asked.
TEST(PortTcp, NoAnswerIsAnEmptyReply)
{
    Listener cutter(Listener::kReadAll);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(cutter.connections, 0);
    port.OpenPort();
    port.SendString("OH;");
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_TRUE(port.HasError());
    port.EndJob();
    EXPECT_EQ(cutter.Received(), "OH;");
}

// ---- a transfer the user stops, and what it shows ----

// A cutter whose buffer fills up: while the job goes out the port tells how much the cutter has
// taken; a stop ends the transfer where it stands, without a failure, and the cutter drops the rest.
TEST(PortTcp, AStoppedTransferEndsWhereItStands)
{
    Listener cutter(Listener::kFillsUp, 256 * 1024);
    WriteConfig(TcpKeys("127.0.0.1", std::to_string(cutter.port)));
    cPort port;
    port.OpenPort();
    const std::size_t job = 4000 * 1000;
    for (std::size_t sent = 0; sent < job; sent += 1000)
        port.SendString(std::string(1000, 'D'));
    uint64_t shownTaken = 0, shownTotal = 0;
    std::thread user([&] {
        // The user watches the transfer go on, then stops it.
        ASSERT_TRUE(cutter.WaitForBytes(64 * 1024));
        for (;;) {
            uint64_t taken = 0, total = 0;
            if (port.TransferProgress(&taken, &total) && taken > 0) {
                shownTaken = taken;
                shownTotal = total;
                break;
            }
            std::this_thread::yield();
        }
        port.Abort();
    });
    port.EndJob();
    user.join();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(shownTotal, job);
    EXPECT_GT(shownTaken, 0u);
    EXPECT_LT(shownTaken, job);
    uint64_t taken = 0, total = 0;
    EXPECT_FALSE(port.TransferProgress(&taken, &total)) << "no transfer runs any more";
    EXPECT_LT(cutter.Received().size(), job);
}

}
