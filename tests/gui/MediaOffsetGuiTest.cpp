// A media offset typed into the side panel sends the head there: once, when the value changes,
// and it counts only once the cutter has taken the move. A cutter that does not answer is said,
// the offset stays, and the window keeps painting while the program waits for it.
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "RealInput.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>

using guitest::ClickOn;
using guitest::TypeInto;

namespace {

struct OffsetCase {
    const char* name;
    loopback::Listener::Mode mode;
    bool rotate90;
};

class MediaOffset : public guitest::CutterFrameTest, public testing::WithParamInterface<OffsetCase> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                {"TcpPort", std::to_string(cutter.port)}, {"Rotate90", GetParam().rotate90 ? "1" : "0"},
                {"FolieOffsetX", "0"}, {"FolieOffsetY", "0"}, {"OptimizeData", "0"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("gui/colours.svg"));
        // The side panel's pair of fields shows the media offset.
        ClickOn(wxWindow::FindWindowById(10056, frame));
        ASSERT_TRUE(dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(10056, frame))->GetValue());
    }
    loopback::Listener cutter{GetParam().mode};
};

// A cutter that takes the move: the head goes to the offset once; the same value again, or leaving
// the field, sends nothing more.
TEST_P(MediaOffset, TheMoveGoesOnceWhenTheValueChanges)
{
    if (GetParam().mode != loopback::Listener::kReadAll)
        GTEST_SKIP() << "answering cutter only";
    guitest::MessageRecorder messages;
    TypeInto(PanelField(10054), "100", WXK_RETURN);
    const std::string first = cutter.Settled();
    EXPECT_EQ(first, GetParam().rotate90 ? "IN;SP1;PU4000,0;PU;SP0;" : "IN;SP1;PU0,4000;PU;SP0;");
    TypeInto(PanelField(10054), "100", WXK_RETURN);
    TypeInto(PanelField(10054), "100", WXK_TAB);
    EXPECT_EQ(cutter.Settled(), first) << "an offset that did not change sends nothing";
    TypeInto(PanelField(10053), "20", WXK_RETURN);
    EXPECT_EQ(cutter.Settled().substr(first.size()),
              GetParam().rotate90 ? "IN;SP1;PU4000,800;PU;SP0;" : "IN;SP1;PU800,4000;PU;SP0;");
    EXPECT_TRUE(messages.shown.empty());
    frame->SaveFrameSettings();
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "100.000000");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "20.000000");
}

// A cutter that never accepts the connection, or one that has gone: the user is told, the offset
// keeps its old value, and the window paints while the program waits.
TEST_P(MediaOffset, ACutterThatDoesNotTakeTheMoveKeepsTheOffset)
{
    if (GetParam().mode == loopback::Listener::kReadAll)
        GTEST_SKIP() << "failing cutters only";
    int paints = 0;
    bool waiting = false;
    cPort::SetWaitHook([&] {
        if (!waiting)
            frame->GetWorkArea()->Refresh();
        waiting = true;
        PaintWhileWaiting();
    });
    frame->GetWorkArea()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        if (waiting)
            ++paints;
        e.Skip();
    });
    guitest::MessageRecorder messages;
    TypeInto(PanelField(10054), "100", WXK_RETURN);
    KeepWindowsPaintedWhilePortsWait();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("failure during the move to the media offset"), std::string::npos)
        << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("The media offset stays at 0.00 x 0.00 mm."), std::string::npos)
        << messages.shown[0];
    EXPECT_EQ(PanelField(10054)->GetValue(), "0.00");
    frame->SaveFrameSettings();
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "0.000000");
    if (GetParam().mode == loopback::Listener::kNeverAccept) {
        EXPECT_GT(paints, 0) << "the window painted while the connection was awaited";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, MediaOffset,
    testing::Values(OffsetCase{"AnswersRotate90", loopback::Listener::kReadAll, true},
                    OffsetCase{"Answers", loopback::Listener::kReadAll, false},
                    OffsetCase{"NeverAccepts", loopback::Listener::kNeverAccept, true},
                    OffsetCase{"ResetsEveryConnection", loopback::Listener::kResetFirst, false}),
    [](const testing::TestParamInfo<OffsetCase>& i) { return std::string(i.param.name); });

} // namespace
