// The interactive cut: the worker thread, its watch loop, cancel, a cutter on 127.0.0.1 that
// takes the whole job or drops it, and the end of the job on the GUI thread.
#include "../device/CutterPeer.h"
#include "CutJobSupport.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "cutting/SendProgress.h"
#include "device/cPort.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <thread>

using cutjob::Count;
using cutjob::CutFrame;
using cutjob::Fixture;
using cutjob::JobKeys;
using cutjob::Keys;

namespace {

// Records every call the worker would make into a window.
class ThreadCheckingFrame : public CutFrame {
public:
    void GetViewRect(int64_t r[4]) override { Check(); CutFrame::GetViewRect(r); }
    void RefreshAll() override { Check(); CutFrame::RefreshAll(); }
    void RefreshPanel() override { Check(); CutFrame::RefreshPanel(); }
    void RefreshPanelValues() override { Check(); CutFrame::RefreshPanelValues(); }
    void RefreshWorkArea() override { Check(); CutFrame::RefreshWorkArea(); }
    void StoreDragPoints(int64_t a, int64_t b, int64_t c, int64_t d) override
    { Check(); CutFrame::StoreDragPoints(a, b, c, d); }
    void ResetOverlayColours() override { Check(); CutFrame::ResetOverlayColours(); }
    void RunEventLoopOnce() override { Check(); }
    void Check()
    {
        if (std::this_thread::get_id() != gui)
            ++offThread;
    }
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<int> offThread{0};
};

// Answers like the main window: a question asked on another thread is handed to the GUI thread
// and waits until the event loop there shows it.
class GuiThreadFrame : public CutFrame {
public:
    bool AskYesNo(const wxString& text, const wxString& caption) override
    {
        if (std::this_thread::get_id() == gui)
            return CutFrame::AskYesNo(text, caption);
        std::unique_lock<std::mutex> lock(m);
        waiting = true;
        shown.wait(lock, [this] { return !waiting; });
        return answer;
    }
    void RunEventLoopOnce() override
    {
        std::lock_guard<std::mutex> lock(m);
        if (waiting) {
            questions.push_back("asked on the worker");
            answer = answerYes;
            waiting = false;
            shown.notify_all();
        }
    }
    std::thread::id gui = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable shown;
    bool waiting = false, answer = false;
};

// A test that would hang ends the test program with a failure instead, after a minute.
class HangGuard {
public:
    HangGuard() : watcher([this] {
        std::unique_lock<std::mutex> lock(m);
        if (!over.wait_for(lock, std::chrono::seconds(60), [this] { return done; })) {
            std::fprintf(stderr, "the cut job hung\n");
            std::_Exit(3);
        }
    }) {}
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        over.notify_all();
        watcher.join();
    }

private:
    std::mutex m;
    std::condition_variable over;
    bool done = false;
    std::thread watcher;
};

// A sheet of n small squares in rows, copied as often as asked: a job of some megabytes.
void BigSheet(Fixture& f, int n)
{
    f.Start();
    for (int i = 0; i < n; ++i) {
        float x = float(i % 50) * 8, y = float(i / 50) * 8;
        shapes::Path(*f.doc, x, y,
                     {shapes::C(x + 2, y - 1, x + 4, y + 1, x + 6, y), shapes::L(x + 6, y + 6), shapes::L(x, y + 6),
                      shapes::L(x, y)});
    }
    f.Finish();
}

Keys TcpKeys(int port, const Keys& extra = {})
{
    Keys k = JobKeys(extra);
    for (auto& e : k)
        if (e.first == "DeviceType")
            e.second = "8";
    k.push_back({"PortName", "TCPIP"});
    k.push_back({"TcpIp", "127.0.0.1"});
    k.push_back({"TcpPort", std::to_string(port)});
    return k;
}

// The message of a job that was stopped or failed: the text, and where the next job starts, past
// all the media the job was to cut (the fixture's media offset is 0).
void ExpectStoppedMessage(const std::string& shown, const char* text)
{
    const std::string head = std::string("Orvane: ") + text;
    EXPECT_EQ(shown.compare(0, head.size(), head), 0) << shown;
    EXPECT_NE(shown.find("\n\nThe media this job was to cut counts as used. The next job starts " +
                         porttest::ReadKey("FolieOffsetX").BeforeLast('.').ToStdString() + "."),
              std::string::npos)
        << shown;
}

TEST(CutThread, ACutterOnTheNetworkReceivesTheWholeJob)
{
    // The same job through the file port first, as the reference.
    std::string reference;
    {
        Fixture f(JobKeys({{"NumCopies", "2"}}));
        BigSheet(f, 40);
        cCut cut(f.doc.get());
        cut.ProcessJob();
        reference = Fixture::Output(cut);
    }
    ASSERT_GT(reference.size(), 1000u);

    loopback::Listener cutter(loopback::Listener::kReadAll);
    Fixture f(TcpKeys(cutter.port, {{"NumCopies", "2"}}));
    ThreadCheckingFrame frame;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 40);
    {
        cCut cut(f.doc.get());
        EXPECT_TRUE(cut.Cut());
        EXPECT_FALSE(cut.GetThread() && cut.GetThread()->IsAlive());
    }
    EXPECT_EQ(cutter.Received(), reference);
    EXPECT_EQ(cutter.connections, 1);
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_EQ(frame.offThread, 0);
    EXPECT_EQ(frame.progress.front(), "start  1000");
    EXPECT_EQ(frame.progress.back(), "end");
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
}

TEST(CutThread, ACutterThatDropsTheConnectionGivesTheDeviceMessage)
{
    loopback::Listener cutter(loopback::Listener::kCloseEarly);
    Fixture f(TcpKeys(cutter.port, {{"NumCopies", "80"}}));
    CutFrame frame;
    // The job runs far past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 2000);
    cCut cut(f.doc.get());
    cut.GetDevice()->GetPort()->SetStallTimeout(5000);
    EXPECT_FALSE(cut.Cut());
    ASSERT_EQ(frame.messages.size(), 1u);
    // The cutter took the start of the job before it dropped the connection: the user hears how
    // much, and that the rest did not go again.
    ExpectStoppedMessage(frame.messages[0], cCut::kDeviceFailureText);
    const cPort::Reach reach = cut.GetDevice()->GetPort()->JobReach();
    EXPECT_GT(reach.taken, 0u);
    EXPECT_LT(reach.taken, reach.offered);
    const std::string took = cSendProgress::Amount(reach.taken, reach.offered).ToStdString();
    EXPECT_NE(frame.messages[0].find("after the cutter had taken " + took + " of the job"), std::string::npos)
        << frame.messages[0];
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
    EXPECT_FALSE(cut.GetDevice()->jobOpen);
}

// The cutters a user meets on the network, each sent a small job (a few squares) and a long one
// (some megabytes): a cutter that reads the job and then closes, resets or keeps the connection,
// resets it after reading part of a short job, resets after 64 KiB, fills up and stalls, resets
// the first connection before its TCP took a byte, or never accepts. Each job arrives exactly once,
// or the user is told the cutter failed and, when it took part of the job, how much.
struct NetworkCutterCase {
    const char* name;
    loopback::Listener::Mode mode;
    int value;
    bool longJob;
    enum Outcome { kWhole, kPart, kNothing } outcome;
    int connections;
};

class CutToNetworkCutter : public testing::TestWithParam<NetworkCutterCase> {};

TEST_P(CutToNetworkCutter, TheJobArrivesOnceOrTheUserHearsHowFarItGot)
{
    const NetworkCutterCase& c = GetParam();
    const int squares = c.longJob ? 2000 : 3;
    const Keys copies = {{"NumCopies", c.longJob ? "8" : "1"}};
    // The same job through the file port, as the reference.
    std::string job;
    {
        Fixture f(JobKeys(copies));
        CutFrame frame;
        frame.answerYes = true;
        f.doc->SetMainFrame(&frame);
        BigSheet(f, squares);
        cCut cut(f.doc.get());
        cut.ProcessJob();
        job = Fixture::Output(cut);
    }
    if (c.longJob)
        ASSERT_GT(job.size(), 1500000u);
    else
        ASSERT_LT(job.size(), 4096u);

    loopback::Listener cutter(c.mode, c.value);
    Fixture f(TcpKeys(cutter.port, copies));
    CutFrame frame;
    // A long job runs past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, squares);
    bool ok;
    cPort::Reach reach;
    {
        HangGuard guard;
        cCut cut(f.doc.get());
        // A cutter that stops taking bytes is given up after a while.
        cut.GetDevice()->GetPort()->SetStallTimeout(2000);
        ok = cut.Cut();
        reach = cut.GetDevice()->GetPort()->JobReach();
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
    }
    const std::string got = c.mode == loopback::Listener::kNeverAccept ? cutter.SoFar() : cutter.Received();
    switch (c.outcome) {
    case NetworkCutterCase::kWhole:
        EXPECT_TRUE(ok);
        EXPECT_TRUE(frame.messages.empty()) << frame.messages.front();
        // The cutter's program read what it read: all of it, or the start of it when it reset the
        // connection part-way through a batch its TCP had taken whole. Never anything twice.
        if (c.mode == loopback::Listener::kResetPartWay)
            EXPECT_TRUE(got == job.substr(0, std::size_t(c.value))) << got.size() << " bytes";
        else
            EXPECT_TRUE(got == job) << got.size() << " of " << job.size() << " bytes";
        break;
    case NetworkCutterCase::kPart: {
        EXPECT_FALSE(ok);
        ASSERT_EQ(frame.messages.size(), 1u);
        ExpectStoppedMessage(frame.messages[0], cCut::kDeviceFailureText);
        ASSERT_GT(reach.taken, 0u);
        EXPECT_LT(reach.taken, reach.offered);
        const std::string took = cSendProgress::Amount(reach.taken, reach.offered).ToStdString();
        EXPECT_NE(frame.messages[0].find("after the cutter had taken " + took + " of the job"), std::string::npos)
            << frame.messages[0];
        // What arrived is the start of the job, once.
        EXPECT_GT(got.size(), 0u);
        EXPECT_TRUE(got == job.substr(0, got.size())) << got.size() << " bytes";
        break;
    }
    case NetworkCutterCase::kNothing: {
        EXPECT_FALSE(ok);
        ASSERT_EQ(frame.messages.size(), 1u);
        // The failure, nothing of a part taken; no byte left the program, so the job's media is
        // given back and the next job starts where this one was to start.
        const std::string head = std::string("Orvane: ") + cCut::kDeviceFailureText;
        EXPECT_EQ(frame.messages[0].compare(0, head.size(), head), 0) << frame.messages[0];
        EXPECT_EQ(frame.messages[0].find("after the cutter had taken"), std::string::npos) << frame.messages[0];
        EXPECT_EQ(frame.messages[0].find("counts as used"), std::string::npos) << frame.messages[0];
        EXPECT_EQ(porttest::ReadKey("FolieOffsetX").ToStdString(), "0.000000");
        EXPECT_EQ(got, "");
        break;
    }
    }
    EXPECT_EQ(cutter.connections, c.connections);
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, CutToNetworkCutter,
    testing::Values(
        NetworkCutterCase{"ClosesSmall", loopback::Listener::kReadAll, 0, false, NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"ClosesLong", loopback::Listener::kReadAll, 0, true, NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"ResetsAfterAllSmall", loopback::Listener::kResetAfterAll, 0, false,
                          NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"ResetsAfterAllLong", loopback::Listener::kResetAfterAll, 0, true,
                          NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"KeepsItOpenSmall", loopback::Listener::kKeepOpen, 0, false, NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"KeepsItOpenLong", loopback::Listener::kKeepOpen, 0, true, NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"ResetsPartWaySmall", loopback::Listener::kResetPartWay, 300, false,
                          NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"Resets64KiBInSmall", loopback::Listener::kResetAfter, 65536, false,
                          NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"Resets64KiBInLong", loopback::Listener::kResetAfter, 65536, true,
                          NetworkCutterCase::kPart, 1},
        NetworkCutterCase{"StallsSmall", loopback::Listener::kFillsUp, 256 * 1024, false,
                          NetworkCutterCase::kWhole, 1},
        NetworkCutterCase{"StallsLong", loopback::Listener::kFillsUp, 256 * 1024, true, NetworkCutterCase::kPart, 1},
        NetworkCutterCase{"ResetsUntakenSmall", loopback::Listener::kResetFirst, 1, false,
                          NetworkCutterCase::kWhole, 2},
        NetworkCutterCase{"ResetsUntakenLong", loopback::Listener::kResetFirst, 1, true, NetworkCutterCase::kWhole, 2},
        NetworkCutterCase{"NeverAcceptsSmall", loopback::Listener::kNeverAccept, 0, false,
                          NetworkCutterCase::kNothing, 0},
        NetworkCutterCase{"NeverAcceptsLong", loopback::Listener::kNeverAccept, 0, true,
                          NetworkCutterCase::kNothing, 0}),
    [](const testing::TestParamInfo<NetworkCutterCase>& i) { return std::string(i.param.name); });

TEST(CutThread, CancelStopsTheWorkerMidJob)
{
    Fixture f(JobKeys({{"NumCopies", "30"}}));
    CutFrame frame;
    // The job runs far past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 2000);
    PathObject* head = f.doc->GetObjects();
    wxString out;
    {
        cCut cut(f.doc.get());
        // Cancel as soon as the cutter has received a cut: its set-up alone uses no media.
        frame.cancelWhen = [&cut, &out] {
            out = cut.GetDevice()->GetPort()->GetTempPath();
            return !out.empty() && wxFileName::GetSize(out) > 0 &&
                   testenv::ReadFile(out.ToStdString()).find("PD") != std::string::npos;
        };
        EXPECT_FALSE(cut.Cut());
        EXPECT_TRUE(cut.abort.load());
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
        wxThread* t = cut.GetThread();
        EXPECT_TRUE(t == nullptr || !t->IsAlive());
    }
    ASSERT_EQ(frame.messages.size(), 1u);
    ExpectStoppedMessage(frame.messages[0], cCut::kCancelText);
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
    EXPECT_EQ(f.doc->GetObjects(), head);
    EXPECT_FALSE(f.doc->IsBusy());
    EXPECT_EQ(f.doc->GetMainFrame(), &frame);
    // Far less than the 30 copies went out: the worker stopped at its next tile entry.
    std::string sent = testenv::ReadFile(out.ToStdString());
    wxRemoveFile(out);
    EXPECT_LT(Count(sent, "PU"), 2000u * 30u / 2);
    EXPECT_EQ(sent.find("PG;"), std::string::npos);
}

// A network cutter that reads slowly: while the job goes out the progress shows the part the cutter
// has taken and the time left, and Cancel ends the transfer where it stands. The cutter drops the
// rest, and the user hears that the transfer was cancelled, not that the cutter failed.
TEST(CutThread, CancelStopsATransferToANetworkCutter)
{
    loopback::Listener cutter(loopback::Listener::kTrickles, 4096);
    Fixture f(TcpKeys(cutter.port, {{"NumCopies", "20"}}));
    CutFrame frame;
    // The job runs far past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 2000);
    {
        HangGuard guard;
        cCut cut(f.doc.get());
        // The user watches until the time left shows, then cancels.
        frame.cancelWhen = [&] {
            return !frame.progressMessages.empty() && frame.progressMessages.back().find(" left") != std::string::npos;
        };
        EXPECT_FALSE(cut.Cut());
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
    }
    ASSERT_EQ(frame.messages.size(), 1u);
    ExpectStoppedMessage(frame.messages[0], cCut::kCancelText);
    ASSERT_FALSE(frame.progressMessages.empty());
    const std::string& last = frame.progressMessages.back();
    EXPECT_TRUE(std::regex_match(last, std::regex("Sending the job to the cutter: [0-9.]+ of [0-9.]+ MB, about "
                                                  "([0-9]+ min )?[0-9]+ s left")))
        << last;
    // The bar shows the part taken: it grows, and never reaches the end of a job that did not.
    ASSERT_GE(frame.progressValues.size(), 2u);
    EXPECT_GT(frame.progressValues.back(), 0);
    EXPECT_LT(frame.progressValues.back(), cSendProgress::kSteps);
    EXPECT_TRUE(std::is_sorted(frame.progressValues.begin(), frame.progressValues.end()));
    const std::string got = cutter.Received();
    EXPECT_GE(got.size(), 64u * 1024);
    EXPECT_EQ(got.find("PU;SP0;"), std::string::npos) << "the end of the job never went out";
}

// A serial cutter whose input is full takes nothing more: Cancel ends the job without waiting for
// the line, and nothing is said about a failure. The job goes out once its pass is over, so the
// user cancels a transfer that stands still, and hears where the next job starts.
TEST(CutThread, CancelEndsAJobOnALineThatTakesNothing)
{
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    Fixture f(JobKeys({{"DeviceType", "1"}, {"PortName", cutter.slave}, {"NumCopies", "5"}}));
    CutFrame frame;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 2000);
    ASSERT_TRUE(cutter.Clog());
    {
        HangGuard guard;
        cCut cut(f.doc.get());
        // The user looks at the stalled transfer for a while, then cancels.
        frame.cancelWhen = [&] { return frame.progressValues.size() > 10; };
        EXPECT_FALSE(cut.Cut());
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
        EXPECT_FALSE(cut.GetDevice()->GetPort()->HasError());
    }
    cutter.Unclog();
    ASSERT_EQ(frame.messages.size(), 1u);
    ExpectStoppedMessage(frame.messages[0], cCut::kCancelText);
    EXPECT_EQ(frame.messages[0].find(cCut::kDeviceFailureText), std::string::npos);
}

// A serial cutter that stops reading part-way through a long job: once the line has stood still
// for the stall time-out the job fails, and the user hears how much of the whole job the cutter
// took, the amount the progress showed, not the part handed to the line before it stopped.
TEST(CutThread, ALineThatStopsTakingTheJobSaysHowMuchOfTheWholeJobWentOut)
{
    const Keys copies = {{"NumCopies", "5"}};
    std::string job;
    {
        Fixture f(JobKeys(copies));
        CutFrame frame;
        frame.answerYes = true;
        f.doc->SetMainFrame(&frame);
        BigSheet(f, 2000);
        cCut cut(f.doc.get());
        cut.ProcessJob();
        job = Fixture::Output(cut);
    }
    ASSERT_GT(job.size(), 200u * 1024);

    ptycutter::AnsweringPty cutter({});
    cutter.HoldAfter(20 * 1024);
    Keys keys = JobKeys(copies);
    for (auto& k : keys)
        if (k.first == "DeviceType")
            k.second = "1";
    keys.push_back({"PortName", cutter.Slave()});
    Fixture f(keys);
    CutFrame frame;
    // The job runs past the roll's end; the user cuts it anyway.
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    BigSheet(f, 2000);
    cPort::Reach reach;
    {
        HangGuard guard;
        cCut cut(f.doc.get());
        cut.GetDevice()->GetPort()->SetStallTimeout(1000);
        EXPECT_FALSE(cut.Cut());
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
        reach = cut.GetDevice()->GetPort()->JobReach();
    }
    const std::string got = cutter.SoFar();
    cutter.Release();
    ASSERT_GE(got.size(), 20u * 1024);
    EXPECT_TRUE(got == job.substr(0, got.size())) << got.size() << " bytes";
    EXPECT_EQ(reach.offered, job.size());
    ASSERT_GE(reach.taken, got.size());
    ASSERT_LT(reach.taken, job.size());

    ASSERT_EQ(frame.messages.size(), 1u);
    ExpectStoppedMessage(frame.messages[0], cCut::kDeviceFailureText);
    const std::string took = cSendProgress::Amount(reach.taken, job.size()).ToStdString();
    EXPECT_NE(frame.messages[0].find("after the cutter had taken " + took + " of the job"), std::string::npos)
        << frame.messages[0];
    // The job's size in the message is the one the progress showed while it went out.
    ASSERT_FALSE(frame.progressMessages.empty());
    const std::string whole = took.substr(took.find(" of "));
    EXPECT_NE(frame.progressMessages.back().find(whole), std::string::npos) << frame.progressMessages.back();
}

// A Cancel that comes while the end of the job goes out, once the worker has handed its page feed
// to the port: the cutter has the whole job and takes its new origin past it, so the roll counts as
// it does for the same job run to its end (the feed counted, the next job at the new origin).
// The worker is held right after the end until the Cancel has stopped the job, on the file port and
// on a network cutter, "Rotate90" set or clear.
TEST(CutThread, ACancelOnceThePageFeedWentOutCountsTheFeed)
{
    const struct {
        const char* name;
        bool network;
        const char* rotate;
    } cases[] = {{"file", false, "0"}, {"file Rotate90", false, "1"}, {"network", true, "0"},
                 {"network Rotate90", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Outcome {
            std::string sent, fed, offset;
            std::vector<std::string> messages;
        };
        auto run = [&c](bool stopAtTheEnd) {
            HangGuard guard;
            loopback::Listener cutter(loopback::Listener::kReadAll);
            const Keys extra = {{"Rotate90", c.rotate}};
            Fixture f(c.network ? TcpKeys(cutter.port, extra) : JobKeys(extra));
            CutFrame frame;
            f.doc->SetMainFrame(&frame);
            f.Sheet(100, 120);
            Outcome o;
            std::mutex m;
            bool endHandedOver = false;
            {
                cCut cut(f.doc.get());
                if (stopAtTheEnd) {
                    cut.afterJobEnd = [&] {
                        {
                            std::lock_guard<std::mutex> lock(m);
                            endHandedOver = true;
                        }
                        // Held until the window has taken the Cancel and stopped the job.
                        while (!cut.abort.load())
                            std::this_thread::yield();
                    };
                    frame.cancelWhen = [&] {
                        std::lock_guard<std::mutex> lock(m);
                        return endHandedOver;
                    };
                }
                EXPECT_EQ(cut.Cut(), !stopAtTheEnd);
                EXPECT_EQ(cut.abort.load(), stopAtTheEnd);
                o.sent = c.network ? cutter.Received() : Fixture::Output(cut);
            }
            o.fed = porttest::ReadKey("MediaFedAlong").ToStdString();
            o.offset = porttest::ReadKey("FolieOffsetX").ToStdString();
            o.messages = frame.messages;
            return o;
        };
        const Outcome whole = run(false);
        const Outcome stopped = run(true);
        EXPECT_NE(whole.sent.find("PG;"), std::string::npos) << whole.sent;
        EXPECT_TRUE(whole.messages.empty());
        // The cutter got the same bytes, its page feed with them.
        EXPECT_EQ(stopped.sent, whole.sent);
        double fed = 0;
        EXPECT_TRUE(wxString(whole.fed).ToCDouble(&fed)) << whole.fed;
        // The sheet is 100 mm across and 120 mm along the feed, 100 along it with "Rotate90" set.
        EXPECT_GE(fed, c.rotate[0] == '1' ? 100 : 120);
        EXPECT_EQ(stopped.fed, whole.fed);
        EXPECT_EQ(stopped.offset, whole.offset);
        ASSERT_EQ(stopped.messages.size(), 1u);
        EXPECT_EQ(stopped.messages[0].rfind(std::string("Orvane: ") + cCut::kCancelText, 0), 0u)
            << stopped.messages[0];
    }
}

TEST(CutThread, TheFeedDialogTakesTheEndOfTheJob)
{
    Fixture f(JobKeys({{"ShowFeedDialog", "1"}}));
    CutFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Sheet(100, 120);
    cCut cut(f.doc.get());
    EXPECT_TRUE(cut.Cut());
    ASSERT_EQ(frame.feedDialog.size(), 2u);
    EXPECT_NEAR(frame.feedDialog[0], 102, 1e-4);    // widest group: the tile's width + the gap
    EXPECT_NEAR(frame.feedDialog[1], 122, 1e-4);    // the job's end: its feed length and the gap
    std::string out = Fixture::Output(cut);
    EXPECT_EQ(out.find("PG;"), std::string::npos) << out;
    EXPECT_NE(out.find("PU;SP0;"), std::string::npos) << out;
}

// A job cut in steps is no wider than the same job cut whole: the feed dialog offers the next free
// offset one tile's width (and the gap) across, whether the steps come from a tile longer than the
// media or from step-by-step cutting, "Rotate90" set or clear.
TEST(CutThread, TheFeedDialogOffersTheWidthOfAJobCutInSteps)
{
    const struct {
        const char* name;
        cutjob::Keys keys;
        float media;   // the roll's length along the feed, mm
    } cases[] = {
        {"whole", {}, 5000},
        {"longer than the media", {}, 130},
        {"step by step", {{"StepbyStepCutting", "1"}, {"StepByStepLength", "130"}}, 5000},
    };
    for (const char* rotate : {"0", "1"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", Rotate90 " + rotate);
            cutjob::Keys keys = c.keys;
            keys.push_back({"ShowFeedDialog", "1"});
            keys.push_back({"Rotate90", rotate});
            Fixture f(JobKeys(keys));
            CutFrame frame;
            // A roll shorter than the job is cut in pieces all the same.
            frame.answerYes = true;
            f.doc->SetMainFrame(&frame);
            // 100 mm across the feed and 350 mm along it, in the axes the rotation gives.
            const bool turned = rotate[0] == '1';
            f.Sheet(turned ? 350 : 100, turned ? 100 : 350);
            f.doc->rollSize[turned ? 0 : 1] = f.doc->segmSize[turned ? 0 : 1] = c.media;
            f.doc->rollSize[turned ? 1 : 0] = f.doc->segmSize[turned ? 1 : 0] = 600;
            cCut cut(f.doc.get());
            EXPECT_TRUE(cut.Cut());
            ASSERT_EQ(frame.feedDialog.size(), 2u);
            EXPECT_NEAR(frame.feedDialog[0], 102, 1e-4);
            Fixture::Output(cut);
        }
}

// The cut goes out in blocks; the feed dialog opens only once the cutter on the line has all of
// it, and the end command follows the dialog.
TEST(CutThread, TheFeedDialogOpensOnceTheCutterHasTheWholeCut)
{
    plottertest::CutterPeer peer("", {});
    Fixture f(JobKeys({{"ShowFeedDialog", "1"}, {"DeviceType", "1"}, {"PortName", peer.slave}}));
    class Frame : public CutFrame {
    public:
        explicit Frame(plottertest::CutterPeer& p) : peer(p) {}
        void RunCutStatusDialog(cPlotter* d, const MediaUse& job, double w) override
        {
            atDialog = peer.Received();
            CutFrame::RunCutStatusDialog(d, job, w);
        }
        plottertest::CutterPeer& peer;
        std::string atDialog;
    } frame(peer);
    f.doc->SetMainFrame(&frame);
    f.Sheet(100, 120);
    {
        cCut cut(f.doc.get());
        EXPECT_TRUE(cut.Cut());
    }
    ASSERT_EQ(frame.feedDialog.size(), 2u);
    EXPECT_NE(frame.atDialog.find("PD"), std::string::npos) << frame.atDialog;
    EXPECT_EQ(peer.Received(), frame.atDialog + "PU;SP0;");
}

TEST(CutThread, AJobThatEndsBeforeTheFirstLookEndsNormally)
{
    Fixture f;
    CutFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Sheet(20, 20);
    cCut cut(f.doc.get());
    EXPECT_TRUE(cut.Cut());
    std::string out = Fixture::Output(cut);
    EXPECT_NE(out.find("PU0,0;PG;PU;SP0;"), std::string::npos) << out;
    EXPECT_TRUE(frame.messages.empty());
}

TEST(CutThread, DestroyingTheControllerWaitsForItsWorker)
{
    Fixture f(JobKeys({{"NumCopies", "20"}}));
    BigSheet(f, 1000);
    auto cut = std::make_unique<cCut>(f.doc.get());
    // Started without the watch loop, as a caller that gives up at once would leave it.
    ASSERT_EQ(cut->CreateThread(wxTHREAD_JOINABLE), wxTHREAD_NO_ERROR);
    cut->threaded = true;
    cut->GetDevice()->BeginJob();
    ASSERT_EQ(cut->GetThread()->Run(), wxTHREAD_NO_ERROR);
    cut.reset();
    // The drawing is the document's own again.
    EXPECT_NE(f.doc->GetObjects(), nullptr);
    EXPECT_EQ(f.doc->GetObjects()->nextObject != nullptr, true);
}

// A cutter that reads printed marks asks the user from the job's worker whether they were found.
// The question is shown on the GUI thread while the job runs; a job that fails (a port that
// cannot open) or is cancelled before it is answered refuses it and never waits for a window.
TEST(CutThread, AMarkQuestionIsAnsweredOnTheGuiThreadOrRefused)
{
    const struct {
        const char* name;
        bool usbWithoutCutter;
        bool cancelAtOnce;
        bool yes;
        bool ok;
        std::vector<std::string> questions;
        std::vector<std::string> messages;
    } cases[] = {
        {"answered yes: the job is cut", false, false, true, true,
         {"Confirm: Is the marks detected properly?"}, {}},
        // The user's No is no failure of the link: the cutter took everything.
        {"answered no: the reading is refused", false, false, false, false,
         {"Confirm: Is the marks detected properly?"}, {"Message: Click the reset-button on the cutter."}},
        {"a port that cannot open", true, false, true, false, {}, {std::string("Orvane: ") + cCut::kDeviceFailureText}},
        {"cancelled at once", false, true, true, false, {}, {std::string("Orvane: ") + cCut::kCancelText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = JobKeys({{"Manufacturer", "Foison"}, {"PlotterName", "Foison C24"}});
        if (c.usbWithoutCutter)
            for (auto& k : keys)
                if (k.first == "DeviceType")
                    k.second = "2";
        Fixture f(keys);
        GuiThreadFrame frame;
        frame.answerYes = c.yes;
        frame.cancelWhen = [&c] { return c.cancelAtOnce; };
        f.doc->SetMainFrame(&frame);
        f.Sheet(100, 100);
        f.doc->contourCutRequest = 1;
        bool ok;
        {
            HangGuard guard;
            cCut cut(f.doc.get());
            ok = cut.Cut();
            if (!c.usbWithoutCutter)
                wxRemoveFile(cut.GetDevice()->GetPort()->GetTempPath());
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(frame.questions, c.questions);
        EXPECT_EQ(frame.messages, c.messages);
        EXPECT_EQ(f.doc->GetMainFrame(), &frame);
    }
}

} // namespace
