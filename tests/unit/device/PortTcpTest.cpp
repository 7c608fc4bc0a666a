// The TCP/IP kind against listeners on 127.0.0.1 run by the test.
#include "PortTestSupport.h"
#include "LoopbackCutter.h"
#include "device/cPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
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
    EXPECT_FALSE(port.HasError());
    port.EndJob();
}

INSTANTIATE_TEST_SUITE_P(Failures, PortTcpFailure,
                         testing::Values(FailCase{"Refused", "127.0.0.1", std::to_string(ClosedPort())},
                                         FailCase{"PortNotANumber", "127.0.0.1", "abc"},
                                         FailCase{"NoHost", "", "9100"},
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

TEST(PortTcp, ReplyOfATcpPortIsEmpty)
{
    WriteConfig(TcpKeys("127.0.0.1", "9100"));
    cPort port;
    port.OpenPort();
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_FALSE(port.HasError());
}

}
