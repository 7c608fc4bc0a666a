// What the user is told about a job is what the cutter got: a job with no port to go to is refused
// and uses no media; a network cutter that stalled and was given up receives no more than the user
// was told it took; a serial job shows how much of it the cutter has and the time left; a brand
// contour cut on a serial line the cutter holds with XOFF gives up within a user's wait.
#include "CutJobSupport.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/CutDialogRules.h"
#include "cutting/SendProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <regex>
#include <thread>

using cutjob::CutFrame;
using cutjob::Fixture;
using cutjob::JobKeys;
using cutjob::Keys;

namespace {

// A sheet of n small squares in rows: a job of some hundred kilobytes or more.
void Squares(Fixture& f, int n)
{
    f.Start();
    for (int i = 0; i < n; ++i) {
        float x = float(i % 50) * 8, y = float(i / 50) * 8;
        shapes::Rect(*f.doc, x, y, x + 6, y + 6);
    }
    f.Finish();
}

Keys With(Keys keys, const Keys& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// ---- a job with no port ----

struct NoPortCase {
    const char* name;
    Keys port;
};

const NoPortCase kNoPorts[] = {
    {"PortLeftBlank", {{"DeviceType", "4"}, {"PortName", ""}}},
    {"KindNotKnown", {{"DeviceType", "0"}, {"PortName", ""}}},
    {"SerialWithoutDevice", {{"DeviceType", "1"}, {"PortName", ""}}},
    {"NetworkWithoutAddress", {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", ""}}},
};

class NoPort : public testing::TestWithParam<NoPortCase> {};

// The cut goes nowhere: the user hears why, no progress or feed dialog says it was cut, and the
// media offset stays where the unused media begins.
TEST_P(NoPort, TheCutIsRefusedAndUsesNoMedia)
{
    for (const char* feedDialog : {"0", "1"}) {
        SCOPED_TRACE(feedDialog);
        const Keys keys = JobKeys(With(GetParam().port, {{"ShowFeedDialog", feedDialog}, {"NumCopies", "3"},
                                                         {"FolieOffsetX", "300"}, {"FolieOffsetY", "0"}}));
        Fixture f(keys);
        CutFrame frame;
        frame.answerYes = true;
        f.doc->SetMainFrame(&frame);
        Squares(f, 20);
        {
            cCut cut(f.doc.get());
            EXPECT_FALSE(cut.Cut());
            EXPECT_FALSE(cut.GetDevice()->jobOpen);
        }
        EXPECT_EQ(frame.messages, std::vector<std::string>{std::string("Orvane: ") + cPort::kNoPortText});
        EXPECT_TRUE(frame.feedDialog.empty()) << "no feed dialog says the cut is finished";
        EXPECT_TRUE(frame.progress.empty());
        EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "300");
        EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
    }
}

// A test cut, and what the procedures leave behind, go nowhere either: nothing is placed, nothing
// counts as used.
TEST_P(NoPort, TestCutsAndProceduresUseNoMedia)
{
    Keys keys = With(GetParam().port, {{"FolieOffsetX", "300"}, {"FolieOffsetY", "0"}, {"Manufacturer", "Generic"},
                                       {"PlotterName", "HP-GL cutter 600 mm"}, {"TileDistance", "2"}});
    Fixture f(keys);
    cPlotter p(f.doc.get());
    p.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    ASSERT_TRUE(p.HasNoPort());
    CutSettings s;
    s.tileDistance = 2;
    TestCutPlace place;
    EXPECT_EQ(RunTestCut(p, &place, s, 0, 60), TestCutOutcome::kFailed);
    EXPECT_FALSE(place.made);
    EXPECT_EQ(place.row, 0);
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "300");
    // A procedure's cut (a calibration rectangle, the laser cross) that went nowhere.
    p.BeginJob();
    p.MoveTo(0, 0);
    p.DrawTo(50, 50);
    EXPECT_TRUE(p.HasCommError());
    LeaveWorkBehind(p);
    CountWorkAsUsed(p);
    p.FinishJob();
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "300");
    EXPECT_EQ(p.GetPort()->JobReach().offered, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ports, NoPort, testing::ValuesIn(kNoPorts),
                         [](const testing::TestParamInfo<NoPortCase>& i) { return std::string(i.param.name); });

// ---- a network cutter that stalls ----

// The cutter takes the start of a long job and then nothing for longer than the job waits: the job
// is given up and the user hears how much the cutter took. When the cutter reads on later it finds
// exactly that much: what was still on its way never arrives, so it cannot cut more than the user
// was told, nor stop in the middle of a command the user does not know of.
TEST(StalledNetworkCutter, ReadingOnGetsNoMoreThanTheUserWasTold)
{
    loopback::Listener cutter(loopback::Listener::kStallsThenReadsOn, 20 * 1024);
    Keys keys = JobKeys({{"DeviceType", "8"}, {"NumCopies", "8"}});
    keys = With(keys, {{"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", std::to_string(cutter.port)}});
    Fixture f(keys);
    CutFrame frame;
    // The job runs past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    Squares(f, 2000);
    cPort::Reach reach;
    {
        cCut cut(f.doc.get());
        cut.GetDevice()->GetPort()->SetStallTimeout(1000);
        EXPECT_FALSE(cut.Cut());
        reach = cut.GetDevice()->GetPort()->JobReach();
    }
    ASSERT_GT(reach.taken, 0u);
    ASSERT_LT(reach.taken, reach.offered);
    ASSERT_EQ(frame.messages.size(), 1u);
    const std::string told = cSendProgress::Amount(reach.taken, reach.offered).ToStdString();
    EXPECT_NE(frame.messages[0].find("after the cutter had taken " + told + " of the job"), std::string::npos)
        << frame.messages[0];
    cutter.ReadOn();
    const std::string got = cutter.Received();
    EXPECT_EQ(got.size(), reach.taken) << "the cutter can read " << got.size() << " bytes, the user was told " << told;
}

// ---- a serial job's progress ----

// A serial cutter that reads about 40 KB a second, a little at a time.
class SlowSerialCutter {
public:
    SlowSerialCutter()
    {
        reader = std::thread([this] {
            while (!stop) {
                struct pollfd p = {pty.master, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                    continue;
                char buf[800];
                const ssize_t n = read(pty.master, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> hold(lock);
                    got.append(buf, std::size_t(n));
                    arrived.notify_all();
                }
                // The cutter cuts what it got before it reads more.
                struct pollfd none = {-1, 0, 0};
                (void)poll(&none, 1, 20);
            }
        });
    }
    ~SlowSerialCutter()
    {
        stop = true;
        reader.join();
    }
    // The bytes that arrived once n have (or the line stayed quiet for a few seconds).
    std::size_t Received(std::size_t n)
    {
        std::unique_lock<std::mutex> hold(lock);
        arrived.wait_for(hold, std::chrono::seconds(5), [&] { return got.size() >= n; });
        return got.size();
    }
    ptycutter::Pty pty;

private:
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable arrived;
    std::string got;
    std::thread reader;
};

// While the job goes out the progress dialog shows how much of it the cutter has and the time
// left, as for a network cutter, instead of moving without a figure for the whole transfer.
TEST(SerialJob, ShowsTheAmountTakenAndTheTimeLeft)
{
    std::string job;
    {
        Fixture f(JobKeys());
        Squares(f, 1500);
        cCut cut(f.doc.get());
        cut.ProcessJob();
        job = Fixture::Output(cut);
    }
    ASSERT_GT(job.size(), 60u * 1024);
    SlowSerialCutter cutter;
    ASSERT_FALSE(cutter.pty.slave.empty());
    Fixture f(JobKeys({{"DeviceType", "1"}, {"PortName", cutter.pty.slave}}));
    CutFrame frame;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    Squares(f, 1500);
    {
        cCut cut(f.doc.get());
        EXPECT_TRUE(cut.Cut());
    }
    EXPECT_TRUE(frame.messages.empty()) << frame.messages.front();
    // The whole job, the start and end sequences with it, as the bar's total.
    const std::string total = cSendProgress::Amount(0, job.size()).ToStdString();
    const std::string whole = total.substr(total.find(" of ") + 4);
    ASSERT_FALSE(frame.progressMessages.empty()) << "the bar only moved";
    bool timeLeft = false;
    for (const std::string& m : frame.progressMessages) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(m, parts, std::regex("Sending the job to the cutter: [0-9.]+ of ([0-9.]+ [KM]B)(.*)")))
            << m;
        EXPECT_EQ(parts[1].str(), whole) << m;
        timeLeft = timeLeft || std::regex_match(parts[2].str(), std::regex(", about [0-9]+ s left"));
    }
    EXPECT_TRUE(timeLeft) << frame.progressMessages.back();
    ASSERT_GE(frame.progressValues.size(), 2u);
    EXPECT_TRUE(std::is_sorted(frame.progressValues.begin(), frame.progressValues.end()));
    EXPECT_GT(frame.progressValues.back(), 0);
    EXPECT_EQ(cutter.Received(job.size()), job.size());
}

// ---- a brand contour cut on a held serial line ----

// The cutter holds the line with XOFF as the job starts: its mark search cannot go out, and the
// contour cut fails within the wait a user is given (not the job's long wait, twice), with the
// cutter's failure; no mark question is asked about a search the cutter never got.
TEST(HeldSerialLine, TheBrandContourCutGivesUpWithinAUsersWait)
{
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    Fixture f(JobKeys({{"DeviceType", "1"}, {"PortName", cutter.slave}, {"Hardware", "2"}, {"Manufacturer", "Foison"},
                       {"PlotterName", "Foison C24"}}));
    struct HoldingFrame : CutFrame {
        // The progress opens once the job has opened the line: the cutter sends XOFF then.
        void ProgressStart(const wxString& t, const wxString& m, int max, bool abort, bool own) override
        {
            CutFrame::ProgressStart(t, m, max, abort, own);
            held = line->HoldLine();
        }
        ptycutter::Pty* line = nullptr;
        bool held = false;
    } frame;
    frame.line = &cutter;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    f.MarkedSheet();
    f.doc->contourCutRequest = 1;
    const auto start = std::chrono::steady_clock::now();
    bool ok;
    {
        cCut cut(f.doc.get());
        ASSERT_TRUE(cut.GetDevice()->ReadsBrandMarks());
        ok = cut.CutContour();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(frame.held) << "the line did not stop";
    EXPECT_FALSE(ok);
    EXPECT_LT(took.count(), cPort::kUserWaitMs + 3000) << "the contour cut waited " << took.count() << " ms";
    EXPECT_TRUE(frame.questions.empty()) << frame.questions.front();
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].rfind(std::string("Orvane: ") + cCut::kDeviceFailureText, 0), 0u) << frame.messages[0];
}

} // namespace
