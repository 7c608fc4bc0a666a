// Questions and messages of the device routines: shown by the main frame on the GUI thread,
// also when a cut job's worker thread asks, which then waits for the answer.
#include "GuiTestUtil.h"
#include "document/cDocument.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers every modal box without showing it and notes where it was shown.
class AnsweringHook : public wxModalDialogHook {
public:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        shown.push_back((box ? box->GetMessage() : wxString("?")).ToStdString());
        onGuiThread.push_back(wxThread::IsMain());
        return answer;
    }
    void Exit(wxDialog*) override {}

    int answer = wxID_YES;
    std::vector<std::string> shown;
    std::vector<bool> onGuiThread;
};

TEST(FrameQuestions, WorkerWaitsForTheGuiThread)
{
    guitest::FreshHome();
    cDocument doc;
    cGui* frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_FRAME_STYLE, &doc);
    AnsweringHook hook;
    hook.Register();

    const struct {
        int answer;
        bool yes;
    } cases[] = {{wxID_YES, true}, {wxID_NO, false}};
    for (const auto& c : cases) {
        hook.answer = c.answer;
        hook.shown.clear();
        hook.onGuiThread.clear();
        std::atomic<bool> finished{false};
        bool yes = !c.yes;
        cMainFrameLink* link = doc.GetMainFrame();
        ASSERT_EQ(link, static_cast<cMainFrameLink*>(frame));
        std::thread worker([&] {
            yes = link->AskYesNo("Is the marks detected properly?", "Confirm");
            link->ShowMessageText("Detection failed.", "Message");
            finished = true;
        });
        guitest::Pump(5000, [&] { return finished.load(); });
        worker.join();
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(hook.shown, (std::vector<std::string>{"Is the marks detected properly?", "Detection failed."}));
        EXPECT_EQ(hook.onGuiThread, (std::vector<bool>{true, true}));
    }

    // On the GUI thread itself the box is shown at once.
    hook.answer = wxID_YES;
    hook.shown.clear();
    EXPECT_TRUE(frame->AskYesNo("Now?", "Confirm"));
    EXPECT_EQ(hook.shown, std::vector<std::string>{"Now?"});

    hook.Unregister();
    frame->Destroy();
    guitest::Pump(100);
    doc.SetMainFrame(nullptr);
}

}  // namespace
