// Contour cuts to a network cutter that reads slowly, in the real window: the brand contour cut
// (its mark reading answered) and the three-mark contour cut send their job as Cut does, behind the
// progress dialog: it shows the part of the job the cutter has taken, the window keeps painting,
// and Cancel stops the transfer at once.
#include "CutterFrameTest.h"
#include "JogToMark.h"
#include "LoopbackCutter.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/progdlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A user who watches the progress dialog of a transfer and presses its Cancel once the cutter is
// taking the job, while the window behind is asked to paint.
class CancellingUser {
public:
    CancellingUser(cGui* frame, loopback::Listener* cutter) : frame(frame), cutter(cutter)
    {
        frame->GetWorkArea()->Bind(wxEVT_PAINT, &CancellingUser::OnPaint, this);
        look.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        look.Start(20);
    }
    ~CancellingUser() { frame->GetWorkArea()->Unbind(wxEVT_PAINT, &CancellingUser::OnPaint, this); }

    std::string shown;           // the dialog's message when Cancel was pressed
    int value = 0;               // and its bar
    int paintsWhileSending = 0;
    bool cancelled = false;
    Clock::time_point pressed;

private:
    void OnPaint(wxPaintEvent& e)
    {
        if (sending)
            ++paintsWhileSending;
        e.Skip();
    }
    void Look()
    {
        wxGenericProgressDialog* progress = guitest::TopWindowOf<wxGenericProgressDialog>();
        if (!progress || cancelled)
            return;
        const std::string message = progress->GetMessage().ToStdString();
        if (message.rfind("Sending the job to the cutter: ", 0) != 0)
            return;
        sending = true;
        // The window behind the dialog is asked to paint while the job goes out.
        frame->GetWorkArea()->Refresh();
        if (paintsWhileSending == 0 || cutter->SoFar().size() < 16 * 1024)
            return;
        cancelled = true;
        look.Stop();
        shown = message;
        value = progress->GetValue();
        // A window manager keeps the dialog over the window it belongs to; the test's display has
        // none.
        progress->Raise();
        wxWindow* cancel = progress->FindWindow(wxID_CANCEL);
        wxUIActionSimulator sim;
        sim.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
        guitest::Pump(3000, [&] { return cancel->GetScreenRect().Contains(wxGetMousePosition()); });
        pressed = Clock::now();
        sim.MouseClick();
    }

    cGui* frame;
    loopback::Listener* cutter;
    wxTimer look;
    bool sending = false;
};

class ContourCutProgress : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        // Many laps of the circle make a job that takes the slow cutter a while.
        return {{"Manufacturer", "Foison"}, {"PlotterName", "Foison C24"}, {"DeviceType", "8"},
                {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", std::to_string(cutter.port)},
                {"NumLaps", "100"}, {"LaserRegmarkSize", "10"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/three-marks.svg"));
    }
    // What the user saw and how quickly Cancel took, once the command is over.
    void ExpectCancelled(const CancellingUser& user)
    {
        ASSERT_TRUE(user.cancelled) << "the transfer's progress never showed";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - user.pressed);
        EXPECT_LT(took.count(), 1000) << "Cancel stops the transfer within a second";
        const std::regex sending("Sending the job to the cutter: [0-9.]+ of [0-9.]+ [KM]B.*");
        EXPECT_TRUE(std::regex_match(user.shown, sending)) << user.shown;
        EXPECT_GT(user.value, 0);
        EXPECT_LT(user.value, 1000);
        EXPECT_GT(user.paintsWhileSending, 0) << "the window paints while the job goes out";
        EXPECT_EQ(guitest::TopWindowOf<wxGenericProgressDialog>(), nullptr);
        // The cutter got the start of the cut, never its end.
        const std::string got = cutter.Settled();
        EXPECT_NE(got.find("PD"), std::string::npos);
        EXPECT_NE(got.substr(got.size() - 4), "SP0;");
    }
    loopback::Listener cutter{loopback::Listener::kTrickles, 512};
    guitest::AssertsFailTheTest assertsFail;
};

TEST_F(ContourCutProgress, TheBrandContourCutShowsItsProgressAndStopsOnCancel)
{
    CancellingUser user(frame, &cutter);
    wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("the mark question"),
                  guitest::ExpectMessage("You have cancelled the data transfer"));
    ExpectCancelled(user);
    EXPECT_EQ(doc.contourCutRequest, 0);
}

TEST_F(ContourCutProgress, TheThreeMarkContourCutShowsItsProgressAndStopsOnCancel)
{
    auto p = std::make_unique<cSimpleContourCut>(&doc);
    p->wait = [](int) {};
    CancellingUser user(frame, &cutter);
    wxTEST_DIALOG(p->Run(), JogToMark(30, 40), JogToMark(30, 190), JogToMark(220, 40),
                  guitest::ExpectMessage("You have cancelled the data transfer"));
    ExpectCancelled(user);
}

}  // namespace
