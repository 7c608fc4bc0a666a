// The serial kinds against a pseudo-terminal: the test holds the master side, the port opens
// the slave as its line, so what the port writes is read here and replies are written here.
#include "PortTestSupport.h"
#include "PtyCutter.h"
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using porttest::Keys;
using porttest::WriteConfig;

namespace {

// The pseudo-terminal with an assertion on each write.
class Pty : public ptycutter::Pty {
public:
    // Hides the base method, so a write that fails is recorded as a test failure. The assertion
    // returns from this method only; the calling test or peer thread carries on.
    void Write(const std::string& bytes) const { ASSERT_TRUE(ptycutter::Pty::Write(bytes)); }
};

// The extra keys are added behind the port name and device type. A test that needs another device
// type writes its own list instead.
Keys SerialKeys(const std::string& path, Keys more = {})
{
    Keys keys = {{"PortName", path}, {"DeviceType", "1"}};
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// The first serial test on purpose: a line that raises SIGIO on input ends a Linux process.
// The job's end writes more than the line buffers, so the far end reads at the same time.
std::string EndJobWhileReading(cPort& port, const Pty& pty, const std::string& tail)
{
    // Only the reader thread writes this string, and it is looked at after the join, so it needs
    // no lock. The reader has to be started before EndJob, because a full line would otherwise
    // hold up the write with nobody to empty it.
    std::string got;
    std::thread reader([&] { got = pty.ReadUntil(tail); });
    port.EndJob();
    reader.join();
    return got;
}

TEST(PortSerial, SurvivesTheCutterSpeakingFirst)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    ASSERT_FALSE(port.HasError());
    pty.Write("\x13status\r\n");
    // Gives the unasked bytes time to reach the line while the port is idle, before anything is
    // sent. The 0x13 in front is XOFF, which must not stop the port under the default RTS/CTS
    // handshake.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port.SendString("IN;");
    EXPECT_EQ(pty.ReadUntil("IN;"), "IN;");
    pty.Write("0,0,12000,9000\r\n");
    // The status text came in before IN; was written, so sending must not discard waiting input.
    // Only the start is compared, as the reply may also carry the coordinates written after it.
    EXPECT_TRUE(port.ReadReply().StartsWith("\x13status\r\n"));
    port.EndJob();
}

// ---- line set-up ----

struct LineCase {
    const char* name;
    // Added to the keys of SerialKeys; the members after it are what the line must show once the
    // port is open.
    Keys keys;
    speed_t speed;
    bool twoStopBits;
    bool rtsCts;
};

class PortSerialLine : public testing::TestWithParam<LineCase> {};

TEST_P(PortSerialLine, SettingsReachTheLine)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    WriteConfig(SerialKeys(pty.slave, GetParam().keys));
    cPort port;
    port.OpenPort();
    ASSERT_FALSE(port.HasError());
    struct termios t;
    ASSERT_TRUE(pty.Attributes(&t));
    EXPECT_EQ(cfgetospeed(&t), GetParam().speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, GetParam().twoStopBits);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, GetParam().rtsCts);
    // With any of these flags on, the terminal would hold input back until a line end, echo the
    // cutter's replies to it, or turn certain bytes into signals.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    port.EndJob();
}

// 14400 is not accepted as a speed and gives 9600, the same as no Baud key. XonXoff and
// NoHandshake look alike here because only CRTSCTS is compared; the handshake tests further down
// tell them apart by how they react to XOFF.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortSerialLine,
    testing::Values(LineCase{"Defaults", {}, B9600, false, true},
                    LineCase{"UnknownSpeedFallsBack", {{"Baud", "14400"}}, B9600, false, true},
                    LineCase{"Fastest", {{"Baud", "115200"}}, B115200, false, true},
                    LineCase{"Slowest", {{"Baud", "75"}}, B75, false, true},
                    LineCase{"TwoStopBits", {{"Baud", "19200"}, {"Stopbit", "2"}}, B19200, true, true},
                    LineCase{"XonXoff", {{"Hardware", "2"}}, B9600, false, false},
                    LineCase{"NoHandshake", {{"Hardware", "0"}}, B9600, false, false}),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// The first four members go into BuildLineSettings, the others are the flags expected from it. The
// input member is compared with the whole of c_iflag, so no other input flag may be set.
struct FrameCase {
    int bits, parity, stop, hardware;
    tcflag_t size, parityFlags, stopFlag, flow;
    tcflag_t input;
};

TEST(PortSerialLine, FrameAndHandshakeBits)
{
    // A pseudo-terminal forces 8 bits without parity, so the frame is checked on the settings.
    const FrameCase cases[] = {
        {8, 0, 1, 1, CS8, 0, 0, CRTSCTS, 0},
        {7, 2, 2, 1, CS7, PARENB, CSTOPB, CRTSCTS, 0},
        {7, 1, 1, 0, CS7, PARENB | PARODD, 0, 0, 0},
        {8, 3, 1, 2, CS8, 0, 0, 0, IXON | IXOFF},
        {5, 0, 3, 7, CS8, 0, 0, CRTSCTS, 0},
    };
    // Parity 1 is odd, 2 is even, and 0 and 3 give none. The last case shows the fallbacks: 5 data
    // bits become 8, 3 stop bits become one, and handshake 7 becomes RTS/CTS.
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << c.parity << c.stop << c.hardware);
        // Not initialised, so the checks for zero below rely on BuildLineSettings setting those
        // fields itself rather than adding flags to what was there.
        struct termios t;
        cPort::BuildLineSettings(&t, 9600, c.bits, c.parity, c.stop, c.hardware, 10);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parityFlags);
        EXPECT_EQ(t.c_cflag & CSTOPB, c.stopFlag);
        EXPECT_EQ(t.c_cflag & CRTSCTS, c.flow);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_iflag, c.input);
        EXPECT_EQ(t.c_oflag, 0u);
        EXPECT_EQ(t.c_lflag, 0u);
        // With VMIN at 0, VTIME is the longest wait for a read in tenths of a second: 10 lets a
        // read come back empty after one second instead of blocking for good.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 10);
        if (c.input) {
            EXPECT_EQ(t.c_cc[VSTART], 0x11);
            EXPECT_EQ(t.c_cc[VSTOP], 0x13);
        }
    }
}

TEST(PortSerialLine, ModemLineWord)
{
    // Only 1 and -1 switch a line on; other values leave it off. In the second case DTR 0 and CTS
    // 5 are off while DSR -1 and RTS 1 are on, which gives TIOCM_DSR | TIOCM_RTS.
    const struct {
        int dtr, dsr, rts, cts;
        int word;
    } cases[] = {
        {-1, -1, -1, -1, TIOCM_DTR | TIOCM_DSR | TIOCM_RTS | TIOCM_CTS},
        {0, -1, 1, 5, TIOCM_DSR | TIOCM_RTS},
        {1, 0, 0, 1, TIOCM_DTR | TIOCM_CTS},
        {2, -2, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cPort::ModemLines(c.dtr, c.dsr, c.rts, c.cts), c.word) << c.dtr << c.dsr << c.rts << c.cts;
}

// ---- writing ----

TEST(PortSerial, JobBytesArriveWhole)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        std::string cmd = "PD" + std::to_string(i * 40) + "," + std::to_string(i * 7) + ";";
        port.SendString(cmd);
        expected += cmd;
    }
    // The letter takes two bytes in UTF-8 but is one character outside ASCII, so a single
    // underscore goes out in its place.
    port.SendString(wxString::FromUTF8("LB\xC3\xA4;"));
    expected += "LB_;";
    EXPECT_EQ(EndJobWhileReading(port, pty, expected), expected);
    EXPECT_FALSE(port.HasError());
}

TEST(PortSerial, TextOutsideAJobOpensWritesAndCloses)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.SendString("!PG;");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.HasError());
    // Read after the port has closed the line again, so closing must not drop bytes the far end
    // has yet to fetch.
    EXPECT_EQ(pty.ReadUntil("!PG;"), "!PG;");
}

// Jobs sent back to back, before the cutter has read the first: opening the line for the next
// job throws nothing away, with one port or a new one per job (a set-up, then the cut).
TEST(PortSerial, BackToBackJobsAllArrive)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    {
        cPort port;
        port.OpenPort();
        port.SendString("TB99,1;");
        port.EndJob();
        port.OpenPort();
        port.SendString("IN;PU0,0;");
        port.EndJob();
    }
    {
        cPort next;
        next.OpenPort();
        next.SendString("PD40,40;");
        next.EndJob();
    }
    cPort outside;
    outside.SendString("SP0;");
    // The first read of the test. The 28 bytes have waited in the line through four openings, and
    // a flush at any opening or closing would leave a gap in the text.
    EXPECT_EQ(pty.ReadUntil("TB99,1;IN;PU0,0;PD40,40;SP0;"), "TB99,1;IN;PU0,0;PD40,40;SP0;");
}

TEST(PortSerial, SilentKindOpensTheLineAndWritesNothing)
{
    Pty pty;
    WriteConfig({{"PortName", pty.slave}, {"DeviceType", "3"}});
    cPort port;
    port.OpenPort();
    EXPECT_FALSE(port.HasError());
    port.SendString("IN;");
    pty.Write("reply-waiting\r");
    // A reply is waiting, yet this kind neither reads it nor sets the error flag for the empty
    // result. For the normal kind an empty reply is an error, as the NoReply case shows.
    EXPECT_EQ(port.ReadReply(), "");
    port.EndJob();
    EXPECT_EQ(pty.Read(), "");
    EXPECT_FALSE(port.HasError());
}

TEST(PortSerial, MissingLineFailsTheJob)
{
    WriteConfig(SerialKeys("/dev/orvane-no-such-line"));
    cPort port;
    port.OpenPort();
    EXPECT_TRUE(port.HasError());
    port.SendString("IN;");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
}

// A plain file opens like any path, so a successful open does not prove there is a line. The port
// has to refuse it and leave the file empty, even though the job goes on to send a text.
TEST(PortSerial, AFileIsNoSerialLine)
{
    wxString path = testenv::MakeTempDir() + "/not-a-tty";
    testenv::WriteFile(path.ToStdString(), "");
    WriteConfig(SerialKeys(path.ToStdString()));
    cPort port;
    port.OpenPort();
    EXPECT_TRUE(port.HasError());
    port.SendString("IN;");
    port.EndJob();
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), "");
}

TEST(PortSerial, StalledLineEndsInTheErrorFlag)
{
    Pty pty;   // the peer never reads
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.SetStallTimeout(300);
    port.OpenPort();
    const wxString chunk(std::string(1000, 'X'));
    int sends = 0;
    // The sends succeed until the line's buffers are full, then one waits out the stall time-out
    // and sets the flag. The limit of 5000 sends, 5 MB in all, ends the loop if the flag never
    // comes.
    while (!port.HasError() && sends < 5000) {
        port.SendString(chunk);
        ++sends;
    }
    EXPECT_TRUE(port.HasError());
    EXPECT_LT(sends, 5000);
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    // The next job starts clean once the cutter reads again.
    pty.Read(50);
    // The flag outlives EndJob, so a caller can still ask afterwards; it is the next OpenPort that
    // clears it.
    port.OpenPort();
    EXPECT_FALSE(port.HasError());
    port.EndJob();
}

TEST(PortSerial, HangUpMidJobEndsInTheErrorFlag)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    port.SendString("IN;");
    EXPECT_FALSE(port.HasError());
    // Closing the master hangs up the slave, as when the cutter is unplugged. The next send has to
    // report it, and the flag stays set through the reply and the end of the job.
    pty.CloseMaster();
    port.SendString("PD100,100;");
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(port.ReadReply(), "");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
}

struct HandshakeCase {
    const char* name;
    const char* hardware;
    bool resume;        // the peer sends XON after a while
    bool failed;
};

class PortSerialHandshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(PortSerialHandshake, XoffFromTheCutter)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"Hardware", GetParam().hardware}}));
    cPort port;
    // With a resume the time-out is far longer than the 200 ms before the XON arrives. Without one
    // it is short, so the held case fails soon.
    port.SetStallTimeout(GetParam().resume ? 5000 : 300);
    port.OpenPort();
    // The std::string on the right makes this compare the text; two plain char pointers would be
    // compared by address.
    if (GetParam().hardware == std::string("2")) {
        ASSERT_TRUE(pty.HoldLine()) << "XON/XOFF: the cutter's XOFF stops the port";
    } else {
        struct termios t;
        ASSERT_TRUE(pty.Attributes(&t));
        EXPECT_FALSE(t.c_iflag & IXON) << "no XON/XOFF handshake: an XOFF is only a byte";
        pty.Write("\x13");
    }
    // Declared after the assertions above on purpose of order: a fatal one returns at once, and a
    // running thread that is destroyed without a join ends the program.
    std::thread peer;
    if (GetParam().resume)
        peer = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pty.Write("\x11");
        });
    // While the line is held this call blocks until the XON or the time-out, so the XON has to
    // come from another thread.
    port.SendString("PU0,0;");
    if (peer.joinable())
        peer.join();
    EXPECT_EQ(port.HasError(), GetParam().failed);
    // Taken before EndJob, so it shows what the send itself got out. In the case that holds, that
    // is nothing.
    std::string got = pty.Read();
    port.EndJob();
    EXPECT_EQ(got, GetParam().failed ? "" : "PU0,0;");
}

// A stalled line keeps the program's windows alive while it waits, then gives up.
TEST(PortSerialHandshake, TheWaitHookRunsWhileXoffHolds)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"Hardware", "2"}}));
    int waits = 0;
    // The hook is set for the class, not for one port, and it refers to the local counter. Left in
    // place, it would be called by ports of later tests after the counter is gone.
    cPort::SetWaitHook([&waits] { ++waits; });
    cPort port;
    port.SetStallTimeout(400);
    port.OpenPort();
    ASSERT_TRUE(pty.HoldLine());
    port.SendString("PU400,0;");
    cPort::SetWaitHook(nullptr);
    EXPECT_TRUE(port.HasError());
    EXPECT_GT(waits, 0);
    port.EndJob();
}

INSTANTIATE_TEST_SUITE_P(Handshakes, PortSerialHandshake,
                         testing::Values(HandshakeCase{"XonXoffHolds", "2", false, true},
                                         HandshakeCase{"XonXoffResumes", "2", true, false},
                                         HandshakeCase{"NoneIgnoresXoff", "0", false, false},
                                         HandshakeCase{"RtsCtsIgnoresXoff", "1", false, false}),
                         [](const testing::TestParamInfo<HandshakeCase>& i) { return std::string(i.param.name); });

// ---- replies ----

struct ReplyCase {
    const char* name;
    // Each delay counts from the piece before it, since the peer sleeps ahead of every write.
    // Pieces at 0, 300 and 300 therefore leave at about 0, 300 and 600 ms.
    std::vector<std::pair<int, std::string>> pieces;   // delay before the piece (ms), bytes
    std::string reply;
    bool failed;
};

class PortSerialReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(PortSerialReply, Gathered)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    std::thread peer([&] {
        for (const auto& piece : GetParam().pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.first));
            pty.Write(piece.second);
        }
    });
    // A first piece without a delay is meant to be waiting already when the read starts, so the
    // thread gets a moment to write it. Otherwise the read begins while the line is still empty.
    if (!GetParam().pieces.empty() && GetParam().pieces.front().first == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wxString reply = port.ReadReply();
    peer.join();
    EXPECT_EQ(reply.ToStdString(), GetParam().reply);
    EXPECT_EQ(port.HasError(), GetParam().failed);
    port.EndJob();
}

// A reply that is too short is still handed back along with the flag, so the caller can look at
// it. The zero-byte case passes the length 14, 9 characters, the zero and 4 more, because the
// literal would otherwise end at the zero; the reply keeps the first 9.
INSTANTIATE_TEST_SUITE_P(
    Replies, PortSerialReply,
    testing::Values(ReplyCase{"WholeReplyWaiting", {{0, "0,0,12000,9000"}}, "0,0,12000,9000", false},
                    ReplyCase{"ShortReplyIsKeptAndFlagged", {{0, "12,34"}}, "12,34", true},
                    ReplyCase{"NoReply", {}, "", true},
                    ReplyCase{"ReplyAfterAPause", {{400, "0,0,600,800\r"}}, "0,0,600,800\r", false},
                    ReplyCase{"PiecesAreAppended", {{0, "0,0,"}, {300, "12"}, {300, "000,9000\r"}},
                              "0,0,12000,9000\r", false},
                    ReplyCase{"StopsAtZeroByte", {{0, std::string("0,0,12000\0junk", 14)}}, "0,0,12000", false}),
    [](const testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

TEST(PortSerialReply, LongTimeoutWaitsForASlowCutter)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    port.SetReadTimeout();
    EXPECT_FALSE(port.HasError());
    std::thread peer([&] {
        // Longer than the longest pause in the cases above, 400 ms, so the read has to use the
        // longer time-out set before it. The peer starts first because ReadReply blocks this
        // thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        pty.Write("1,2,3,4,5,6\r");
    });
    EXPECT_EQ(port.ReadReply(), "1,2,3,4,5,6\r");
    peer.join();
    EXPECT_FALSE(port.HasError());
    port.EndJob();
}

TEST(PortSerialReply, AShortReplyDoesNotWaitASecondTimeOut)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave));
    cPort port;
    port.OpenPort();
    port.SetLongReadTimeout();
    // One byte is too little for a full reply, so the port looks for more after it. That further
    // look must use a short wait, not the long time-out just set.
    pty.Write("?");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadReply(), "?");
    auto waited = std::chrono::steady_clock::now() - start;
    // The long time-out is 24.4 s; the reply is over once no further piece follows shortly.
    EXPECT_LT(waited, std::chrono::seconds(10));
    port.EndJob();
}

TEST(PortSerialReply, NoLineNoReply)
{
    WriteConfig(SerialKeys("/dev/orvane-no-such-line"));
    cPort port;
    // No job was opened, and the named line does not exist. Reading a reply and setting the
    // time-out each have to raise the flag by themselves, hence a separate port for the second.
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_TRUE(port.HasError());
    cPort other;
    other.SetLongReadTimeout();
    EXPECT_TRUE(other.HasError());
}

}

// ---- spooling ----

namespace {

// Lists the spool folder with full paths. A folder that does not exist yet counts as empty, and it
// is checked first because wxDir reports an error on opening a missing one. Whatever lies in the
// folder is counted, so a file left by an earlier test would upset the counts.
std::vector<wxString> SpoolFiles()
{
    std::vector<wxString> files;
    wxString dir = orvane::UserDataDir() + "/Spool";
    wxDir d;
    if (!wxDirExists(dir) || !d.Open(dir))
        return files;
    wxString name;
    for (bool more = d.GetFirst(&name); more; more = d.GetNext(&name))
        files.push_back(dir + "/" + name);
    return files;
}

TEST(PortSerialSpool, JobGoesOutWholeWhenItEnds)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"UseSpooling", "1"}}));
    cPort port;
    port.OpenPort();
    ASSERT_FALSE(port.HasError());
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        std::string cmd = "PD" + std::to_string(i) + ",10;";
        port.SendString(cmd);
        expected += cmd;
    }
    // The length is given so that the zero byte is part of the text. It has to survive both the
    // spool file and the replay; code that treats the text as zero-terminated would lose B; from
    // the job.
    port.SendString(wxString("A\0B;", 4));
    expected += std::string("A\0B;", 4);
    // The job lies in one file while it is open. EndJob sends its 2594 bytes to the line and
    // removes it.
    ASSERT_EQ(SpoolFiles().size(), 1u);
    EXPECT_EQ(pty.Read(100), "");   // nothing before the end of the job
    EXPECT_EQ(EndJobWhileReading(port, pty, expected), expected);
    EXPECT_FALSE(port.HasError());
    EXPECT_TRUE(SpoolFiles().empty());
}

TEST(PortSerialSpool, AbortedJobIsNotReplayed)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"UseSpooling", "1"}}));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PD10,10;");
    // Nothing has reached the line yet, so an abort can still drop the whole job. The spool file
    // has to go too, or its text would stay behind on disk.
    port.Abort();
    port.EndJob();
    EXPECT_EQ(pty.Read(), "");
    EXPECT_TRUE(SpoolFiles().empty());
}

TEST(PortSerialSpool, SendNowWritesTheSpoolThrough)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"UseSpooling", "1"}}));
    cPort port;
    port.OpenPort();
    port.SendString("IN;PU0,0;");
    port.SendNow();
    EXPECT_EQ(pty.ReadUntil("IN;PU0,0;"), "IN;PU0,0;") << "a watched move goes out while the job is open";
    port.SendString("PU400,0;");
    port.SendNow();
    // ReadUntil hands back everything up to the text, so equality also shows that the first move
    // was not sent again. EndJob below likewise sends only PU;SP0;, the part added since this
    // SendNow.
    EXPECT_EQ(pty.ReadUntil("PU400,0;"), "PU400,0;") << "each move once";
    port.SendString("PU;SP0;");
    EXPECT_EQ(EndJobWhileReading(port, pty, "PU;SP0;"), "PU;SP0;");
    EXPECT_FALSE(port.HasError());
    EXPECT_TRUE(SpoolFiles().empty());
}

TEST(PortSerialSpool, TextOutsideAJobIsSpooledAndSent)
{
    Pty pty;
    WriteConfig(SerialKeys(pty.slave, {{"UseSpooling", "1"}}));
    cPort port;
    // With no job open, this one call has to make the spool, send it and remove it.
    port.SendString("!PG;");
    EXPECT_EQ(pty.ReadUntil("!PG;"), "!PG;");
    EXPECT_TRUE(SpoolFiles().empty());
}

}

// ---- the line operations on their own ----

namespace {

TEST(PortSerialLineOps, WithoutALineEachFails)
{
    // Lambdas without captures turn into plain function pointers, so the calls fit in one table.
    // Those that return something also check it: no bytes read, and a null handle.
    const std::vector<std::pair<const char*, void (*)(cPort&)>> ops = {
        {"SerialWrite", [](cPort& p) { p.SerialWrite(nullptr, "IN;"); }},
        {"SerialClose", [](cPort& p) { p.SerialClose(nullptr); }},
        {"SerialRead", [](cPort& p) { char b[8]; EXPECT_EQ(p.SerialRead(nullptr, b, 8), 0); }},
        {"SetReadTimeoutOf", [](cPort& p) { p.SetReadTimeoutOf(nullptr, 50); }},
        {"SerialConfigure", [](cPort& p) { p.SerialConfigure(nullptr, 9600, 8, 0, 1); }},
        {"SerialOpen", [](cPort& p) { EXPECT_EQ(p.SerialOpen("/dev/orvane-no-such-line", 0, 9600, 8, 0, 1), nullptr); }},
    };
    WriteConfig({{"DeviceType", "1"}});
    for (const auto& op : ops) {
        // A new port for each operation, so a flag raised by one cannot pass for the next.
        cPort port;
        op.second(port);
        EXPECT_TRUE(port.HasError()) << op.first;
    }
}

TEST(PortSerialLineOps, OnAnOpenLine)
{
    Pty pty;
    WriteConfig({{"DeviceType", "4"}});
    cPort port;
    SerialHandle* h = port.SerialOpen(pty.slave.c_str(), 7, 115200, 8, 0, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->tag, 7);
    // A second handle on the same line at another speed. New handles go to the front of the list,
    // and closing this one must leave h linked and usable for the writes that follow.
    SerialHandle* second = port.SerialOpen(pty.slave.c_str(), 8, 9600, 8, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, h);   // newest first
    port.SerialClose(second);
    port.SerialWrite(h, "PU0,0;");
    EXPECT_EQ(pty.ReadUntil("PU0,0;"), "PU0,0;");
    // An empty text counts as a failed write. The flag does not block the line operations: the
    // reads below still work with it set.
    port.SerialWrite(h, "");
    EXPECT_TRUE(port.HasError());   // a write of nothing
    pty.Write("12");
    std::string read;
    // The two bytes may come through one at a time, so short reads are added up. Each try waits
    // for input first, because a read on a line with nothing there could return 0 bytes.
    for (int tries = 0; tries < 5 && read.size() < 2; ++tries) {
        // Read once the bytes have come through the line.
        struct pollfd p = {h->descriptor, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        char buf[8] = {};
        read.append(buf, std::size_t(port.SerialRead(h, buf, 8)));
    }
    EXPECT_EQ(read, "12");
    port.SetReadTimeoutOf(h, 300);
    // VTIME is a single byte, so 300 is stored as 300 - 256 = 44, which is 4.4 seconds.
    EXPECT_EQ(h->settings.c_cc[VTIME], 300 & 0xFF);
    struct termios t;
    ASSERT_TRUE(pty.Attributes(&t));
    // Terminal settings belong to the line, not to a handle, and the second handle asked for 9600.
    // By now the speed of h has to be in force.
    EXPECT_EQ(cfgetospeed(&t), B115200);
    port.SerialClose(h);
}

}
