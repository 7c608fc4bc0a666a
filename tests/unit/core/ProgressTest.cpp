// The progress reporter against a recording frame: silence while busy, clamping, restarts,
// cancelling and the event-loop runs.
#include "cFakeFrame.h"
#include "document/cDocument.h"
#include "fileio/cProgress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts dialogs and event-loop runs and puts starts and pulses into the same text list as the
// base class's "end", so the tests can check their order.
class ProgressFrame : public cFakeFrame {
public:
    void ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort,
                       bool = false) override
    {
        ++open;
        progress.push_back((canAbort ? "cancellable " : "plain ") + title.ToStdString() + " / " +
                           message.ToStdString() + " " + std::to_string(maximum));
    }
    // The base call records the value and supplies the answer; the checks before it hold for each
    // update in every test.
    bool ProgressUpdate(int value, const wxString& message) override
    {
        EXPECT_TRUE(message.empty()) << "an update keeps the dialog's message";
        EXPECT_GT(open, 0) << "update without a dialog";
        return cFakeFrame::ProgressUpdate(value, message);
    }
    void ProgressEnd() override
    {
        --open;
        cFakeFrame::ProgressEnd();
    }
    void ProgressPulse(const wxString&) override { progress.push_back("pulse"); }
    void RunEventLoopOnce() override { ++yields; }

    // Goes up on a start and down on an end, so a dialog left open or closed twice shows as a
    // wrong count.
    int open = 0;      // dialogs on screen
    int yields = 0;
};

// The frame is destroyed before the document, as members go in reverse order. Detaching it in the
// destructor keeps the document from holding a pointer to a dead frame.
struct Fixture {
    std::unique_ptr<cDocument> doc = std::make_unique<cDocument>();
    ProgressFrame frame;
    Fixture() { doc->SetMainFrame(&frame); }
    ~Fixture() { doc->SetMainFrame(nullptr); }
};

TEST(Progress, BusyDocumentKeepsEverySilent)
{
    Fixture f;
    f.doc->SetBusy(true);
    {
        // The inner scope ends the reporter before the checks, so its destructor has to be silent
        // too.
        cProgress p(f.doc.get());
        EXPECT_TRUE(p.Start("Reading", "file.ov", 100));
        p.Update(50);
        EXPECT_FALSE(p.UpdateCheckCancel(60));
        p.Pulse();
        p.StartCancellable("Cutting", "", 10);
        EXPECT_TRUE(p.End());
        EXPECT_FALSE(p.HasDialog());
    }
    EXPECT_TRUE(f.frame.progress.empty());
    EXPECT_TRUE(f.frame.progressValues.empty());
    EXPECT_EQ(f.frame.yields, 0);
}

TEST(Progress, PlainRunClampsAndRunsTheEventLoop)
{
    Fixture f;
    {
        cProgress p(f.doc.get());
        EXPECT_TRUE(p.Start("Reading", "file.ov", 100));
        EXPECT_EQ(f.frame.yields, 1);
        // The last value is the smallest int, written as a difference because 2147483648 does not
        // fit an int. Values above 100 arrive as 100 and negative ones as 0.
        for (int v : {1, 10, 100, 150, -5, 2147483647, -2147483647 - 1})
            p.Update(v);
        // One run from Start plus one for each of the seven updates.
        EXPECT_EQ(f.frame.yields, 8);
        EXPECT_EQ(f.frame.progressValues, (std::vector<int>{1, 10, 100, 100, 0, 100, 0}));
        EXPECT_FALSE(p.UpdateCheckCancel(20)) << "a plain dialog has nothing to cancel";
        f.frame.abortProgress = true;
        EXPECT_FALSE(p.UpdateCheckCancel(30)) << "a plain dialog has no abort button";
        EXPECT_EQ(f.frame.yields, 8) << "checking for cancel does not run the loop";
        EXPECT_TRUE(p.End());
        EXPECT_EQ(f.frame.open, 0);
        p.Update(40);                            // after the end: the loop still runs
        EXPECT_EQ(f.frame.yields, 9);
        // Seven updates and two cancel checks; the update after the end adds no value.
        EXPECT_EQ(f.frame.progressValues.size(), 9u);
    }
    EXPECT_EQ(f.frame.progress, (std::vector<std::string>{"plain Reading / file.ov 100", "end"}));
}

// Unlike a plain run, neither the start nor the cancel checks run the event loop. The abort button
// is reported only once the frame has it set, and 2000 is still clamped to 1000.
TEST(Progress, CancellableRunReportsTheAbortButton)
{
    Fixture f;
    cProgress p(f.doc.get());
    p.StartCancellable("Cutting", "job", 1000);
    EXPECT_EQ(f.frame.yields, 0);
    EXPECT_FALSE(p.UpdateCheckCancel(500));
    f.frame.abortProgress = true;
    EXPECT_TRUE(p.UpdateCheckCancel(2000));
    EXPECT_EQ(f.frame.progressValues, (std::vector<int>{500, 1000}));
    EXPECT_EQ(f.frame.yields, 0);
    p.Pulse();
    p.End();
    EXPECT_EQ(f.frame.progress, (std::vector<std::string>{"cancellable Cutting / job 1000", "pulse", "end"}));
    EXPECT_FALSE(p.UpdateCheckCancel(1)) << "nothing to cancel after the end";
}

// Each start ends the previous dialog first, so the count stays at 1 and a single End is enough.
TEST(Progress, StartingAgainClosesTheOpenDialog)
{
    Fixture f;
    cProgress p(f.doc.get());
    p.Start("One", "", 10);
    p.Start("Two", "", 20);
    EXPECT_EQ(f.frame.open, 1);
    // 30 becomes 20; with the first run's maximum it would have been 10.
    p.Update(30);
    EXPECT_EQ(f.frame.progressValues.back(), 20) << "the new maximum counts";
    p.StartCancellable("Three", "", 5);
    EXPECT_EQ(f.frame.open, 1);
    p.End();
    EXPECT_EQ(f.frame.open, 0);
}

// End returns true while the document is busy but leaves the dialog open, so the destructor has to
// close it regardless of the busy state.
TEST(Progress, DeletionClosesTheDialogEvenWhenBusyAtTheEnd)
{
    Fixture f;
    {
        cProgress p(f.doc.get());
        p.Start("Reading", "", 100);
        f.doc->SetBusy(true);
        EXPECT_TRUE(p.End());                   // silent while busy
        EXPECT_EQ(f.frame.open, 1);
    }
    EXPECT_EQ(f.frame.open, 0);
    // The second half needs a document that is no longer busy, or Start would open no dialog to
    // close.
    f.doc->SetBusy(false);
    {
        cProgress p(f.doc.get());
        p.Start("Reading", "", 100);
    }
    EXPECT_EQ(f.frame.open, 0) << "deleted without End";
}

// The fixture is left out because it attaches a frame. A document without a frame and a null
// document must both give the same quiet answers: true from Start and End, and no cancel.
TEST(Progress, WithoutAWindowNothingHappens)
{
    auto doc = std::make_unique<cDocument>();
    cProgress p(doc.get());
    EXPECT_TRUE(p.Start("Reading", "", 100));
    p.Update(10);
    EXPECT_FALSE(p.UpdateCheckCancel(10));
    EXPECT_TRUE(p.End());
    cProgress none(nullptr);
    EXPECT_TRUE(none.Start("x", "", 1));
    none.Update(1);
    EXPECT_TRUE(none.End());
}

}  // namespace
