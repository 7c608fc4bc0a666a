// The cut preview the user asks for comes to the front under a window manager: from the tool bar,
// from the File menu and from the cut dialog, again while an earlier one stands behind, and after
// the message that the job does not fit the roll, it is the active window and stacked above the
// main window (and above the cut dialog it was asked from), not mapped behind them.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "dialogs/DialogIds.h"
#include "dialogs/cut/dlgcut.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <string>

namespace {

using guitest::Pump;

class PreviewToFront : public guitest::CutterFrameTest {
protected:
    void SetUp() override
    {
        if (!guitest::WindowManagerRunning())
            GTEST_SKIP() << "needs a window manager (tests/gui/under-window-manager)";
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("gui/colours.svg"));
        BringFrameToFront();
    }
    // The main window active and on top, as after the user worked in it.
    void BringFrameToFront()
    {
        frame->Raise();
        guitest::ClickOn(frame->GetWorkArea());
        const unsigned long main = guitest::XWindowOf(frame);
        ASSERT_NE(main, 0u);
        Pump(5000, [&] { return guitest::ActiveXWindow() == main && guitest::TopXWindow() == main; });
        ASSERT_EQ(guitest::ActiveXWindow(), main) << "the main window is active before the preview is asked for";
    }
    static wxWindow* Preview()
    {
        wxWindow* w = wxWindow::FindWindowById(ID_PREVIEW_WINDOW);
        return w && w->IsShown() ? w : nullptr;
    }
    // The preview is shown, and once everything the command left to do later has run, the window
    // manager has it active and on top.
    void ExpectPreviewInFront(const char* how)
    {
        SCOPED_TRACE(how);
        Pump(10000, [&] { return Preview() != nullptr; });
        wxWindow* preview = Preview();
        ASSERT_NE(preview, nullptr) << "the preview opened";
        // Whatever the command queued for later runs before this.
        bool later = false;
        frame->CallAfter([&] { later = true; });
        Pump(5000, [&] { return later; });
        const unsigned long window = guitest::XWindowOf(preview);
        ASSERT_NE(window, 0u);
        Pump(5000, [&] { return guitest::ActiveXWindow() == window && guitest::TopXWindow() == window; });
        // And it stays there once the window manager has done what the program asked of it.
        EXPECT_TRUE(guitest::WindowManagerRoundTrip());
        EXPECT_EQ(guitest::ActiveXWindow(), window) << "the preview is the active window";
        EXPECT_EQ(guitest::TopXWindow(), window) << "the preview is stacked above the other windows";
        auto* shown = static_cast<wxTopLevelWindow*>(preview);
        Pump(5000, [&] { return shown->IsActive(); });
        EXPECT_TRUE(shown->IsActive()) << "the program knows it too";
    }
    // The File menu opened with a click on its title, its third item (Preview) chosen with the
    // keyboard.
    void ChoosePreviewInTheFileMenu()
    {
        wxMenuBar* menus = frame->GetMenuBar();
        ASSERT_NE(menus, nullptr);
        guitest::ClickOn(menus, wxPoint(15, menus->GetSize().y / 2));
        wxUIActionSimulator sim;
        for (int i = 0; i < 3; ++i) {
            sim.Char(WXK_DOWN);
            Pump(50);
        }
        sim.Char(WXK_RETURN);
    }
    void ClosePreview()
    {
        if (wxWindow* preview = Preview())
            preview->Close(true);
        Pump(5000, [&] { return Preview() == nullptr; });
    }
};

// Asked for twice: the second time the first preview still stands behind the main window, where
// the user left it when going back to the drawing.
TEST_F(PreviewToFront, FromTheToolBar)
{
    wxAuiToolBar* bar = frame->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->FindTool(ID_PREVIEW));
    const wxRect r = bar->GetToolRect(ID_PREVIEW);
    for (const char* how : {"the tool bar's Preview", "the tool bar's Preview again, the first one behind"}) {
        guitest::ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        ExpectPreviewInFront(how);
        BringFrameToFront();
    }
    ClosePreview();
}

TEST_F(PreviewToFront, FromTheFileMenu)
{
    for (const char* how : {"File > Preview", "File > Preview again, the first one behind"}) {
        ChoosePreviewInTheFileMenu();
        ExpectPreviewInFront(how);
        BringFrameToFront();
    }
    ClosePreview();
}

TEST_F(PreviewToFront, FromTheCutDialog)
{
    int inFront = 0;
    guitest::InModal<dlgcut> run([&](dlgcut& d) {
        const unsigned long dialog = guitest::XWindowOf(&d);
        for (const char* how : {"the cut dialog's Preview", "the cut dialog's Preview again, the first one behind"}) {
            Pump(5000, [&] { return guitest::ActiveXWindow() == dialog; });
            guitest::ClickOn(d.FindWindow(ID_CUT_PREVIEW));
            ExpectPreviewInFront(how);
            inFront += Preview() && guitest::ActiveXWindow() == guitest::XWindowOf(Preview()) &&
                       guitest::TopXWindow() == guitest::XWindowOf(Preview());
            // Back to the dialog.
            d.Raise();
            guitest::ClickOn(&d, wxPoint(4, 4));
        }
        ClosePreview();
        d.EndModal(ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    EXPECT_EQ(run.entered, 1);
    EXPECT_EQ(inFront, 2) << "in front of the dialog both times";
}

// A job the roll cannot hold: the preview says so in a message box over the main window. Once the
// user has read it, the preview is still in front.
class PreviewToFrontPastTheRoll : public PreviewToFront {
protected:
    Keys ExtraKeys() const override { return {{"RollSizeX", "100"}, {"RollSizeY", "100"}, {"LockedTilesize", "1"}}; }
};

TEST_F(PreviewToFrontPastTheRoll, AfterTheMessageAboutTheRoll)
{
    int told = 0;
    guitest::InModal<wxMessageDialog> read([&](wxMessageDialog& box) {
        ++told;
        EXPECT_TRUE(box.GetMessage().Contains("the roll is 100.00 mm")) << box.GetMessage();
        const unsigned long window = guitest::XWindowOf(&box);
        Pump(5000, [&] { return window && guitest::ActiveXWindow() == window; });
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    {
        SCOPED_TRACE("the tool bar");
        wxAuiToolBar* bar = frame->GetMainToolBar();
        const wxRect r = bar->GetToolRect(ID_PREVIEW);
        guitest::ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        Pump(10000, [&] { return told == 1; });
        EXPECT_EQ(told, 1) << "the message about the roll";
        ExpectPreviewInFront("the tool bar's Preview of a job past the roll");
        BringFrameToFront();
    }
    {
        SCOPED_TRACE("the File menu");
        ChoosePreviewInTheFileMenu();
        Pump(10000, [&] { return told == 2; });
        EXPECT_EQ(told, 2);
        ExpectPreviewInFront("File > Preview of a job past the roll");
        BringFrameToFront();
    }
    {
        SCOPED_TRACE("the cut dialog");
        guitest::InModal<dlgcut> run([&](dlgcut& d) {
            guitest::ClickOn(d.FindWindow(ID_CUT_PREVIEW));
            Pump(10000, [&] { return told == 3; });
            ExpectPreviewInFront("the cut dialog's Preview of a job past the roll");
            ClosePreview();
            d.EndModal(ID_CUT_CLOSE);
        });
        Menu(ID_CUT);
        EXPECT_EQ(run.entered, 1);
        EXPECT_EQ(told, 3);
    }
}

} // namespace
