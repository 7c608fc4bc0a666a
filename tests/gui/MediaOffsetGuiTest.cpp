// A media offset typed into the side panel sends the head there: once, when the value changes,
// and it counts only once the cutter has taken the move. A cutter that does not answer is said,
// the offset stays, and the window keeps painting while the program waits for it.
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "dialogs/cut/dlgcut.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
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
    EXPECT_EQ(first, "IN;SP1;PU4000,0;PU;SP0;");
    TypeInto(PanelField(10054), "100", WXK_RETURN);
    TypeInto(PanelField(10054), "100", WXK_TAB);
    EXPECT_EQ(cutter.Settled(), first) << "an offset that did not change sends nothing";
    TypeInto(PanelField(10053), "20", WXK_RETURN);
    EXPECT_EQ(cutter.Settled().substr(first.size()), "IN;SP1;PU4000,800;PU;SP0;");
    EXPECT_TRUE(messages.shown.empty());
}

// The field the panel names X (its tool tip, and the field that holds the tile size in X) moves the
// head on the axis the cutter picture names X, and the next cut begins there: with "Rotate90" set
// that is along the feed, without it across the roll. Stored, the offset keeps along the feed and
// across apart. On the file port, a serial line and a network cutter.
enum class Link { kFile, kSerial, kNetwork };

struct AxesCase {
    const char* name;
    Link link;
    bool rotate90;
};

class MediaOffsetOnTheCuttersAxes : public guitest::CutterFrameTest, public testing::WithParamInterface<AxesCase> {
protected:
    Keys ExtraKeys() const override
    {
        Keys keys = {{"Rotate90", GetParam().rotate90 ? "1" : "0"}, {"FolieOffsetX", "0"}, {"FolieOffsetY", "0"},
                     {"OptimizeData", "0"}};
        if (GetParam().link == Link::kSerial)
            keys.insert(keys.end(), {{"DeviceType", "1"}, {"PortName", serial.Slave()}});
        if (GetParam().link == Link::kNetwork)
            keys.insert(keys.end(), {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                     {"TcpPort", std::to_string(network.port)}});
        return keys;
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("gui/colours.svg"));
        ClickOn(wxWindow::FindWindowById(10056, frame));
        ASSERT_TRUE(dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(10056, frame))->GetValue());
    }
    // What the cutter got since the last call.
    std::string Arrived()
    {
        std::string got;
        switch (GetParam().link) {
        case Link::kFile:
            for (const wxString& f : JobFiles()) {
                got += guitest::ReadBytes(f);
                wxRemoveFile(f);
            }
            return got;
        case Link::kSerial:
            got = serial.Settle().substr(seen);
            seen += got.size();
            return got;
        case Link::kNetwork:
            got = network.Settled().substr(seen);
            seen += got.size();
            return got;
        }
        return got;
    }
    ptycutter::AnsweringPty serial{{}};
    loopback::Listener network{loopback::Listener::kReadAll};
    std::size_t seen = 0;
};

TEST_P(MediaOffsetOnTheCuttersAxes, TheFieldNamedXMovesTheHeadAndTheCutAlongTheCuttersX)
{
    const bool rotate = GetParam().rotate90;
    guitest::MessageRecorder messages;
    // What names the fields: the tool tips, and the cutter picture's X and Y.
    EXPECT_TRUE(PanelField(10054)->GetToolTipText().Contains("offset in X")) << PanelField(10054)->GetToolTipText();
    EXPECT_TRUE(PanelField(10053)->GetToolTipText().Contains("offset in Y")) << PanelField(10053)->GetToolTipText();
    const std::string picture = guitest::ReadBytes(wxString(ORVANE_TEST_FIXTURES) + "/../../resources/icons/" +
                                                   (rotate ? "cutter90.svg" : "cutter0.svg"));
    // The picture's X arrow is the horizontal one (across the roll, along the carriage) without
    // "Rotate90", the one pointing at the user (along the feed) with it.
    EXPECT_EQ(picture.find(">X</text>") + 2 == picture.find("</text>"), !rotate) << picture;

    TypeInto(PanelField(10054), "100", WXK_RETURN);
    EXPECT_EQ(Arrived(), "IN;SP1;PU4000,0;PU;SP0;") << "X moves the head on the cutter's first axis";
    TypeInto(PanelField(10053), "20", WXK_RETURN);
    EXPECT_EQ(Arrived(), "IN;SP1;PU4000,800;PU;SP0;") << "Y on its second";
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(PanelField(10054)->GetValue(), "100.00");
    EXPECT_EQ(PanelField(10053)->GetValue(), "20.00");
    // Stored along the feed and across it.
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), rotate ? "100.000000" : "20.000000");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), rotate ? "20.000000" : "100.000000");

    // The next cut at the media offset begins at the head: 100 mm on the first axis, 20 on the
    // second.
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(ID_CUT_CUT));
    const std::string job = Arrived();
    ASSERT_NE(job.find("PD"), std::string::npos) << job;
    const std::vector<double> cuts = guitest::CutExtent(job);
    EXPECT_GE(cuts[0], 100.0) << job;
    EXPECT_LT(cuts[0], 101.0) << job;
    EXPECT_GE(cuts[1], 20.0) << job;
    EXPECT_LT(cuts[1], 21.0) << job;
}

INSTANTIATE_TEST_SUITE_P(
    Links, MediaOffsetOnTheCuttersAxes,
    testing::Values(AxesCase{"FileRotate90", Link::kFile, true}, AxesCase{"File", Link::kFile, false},
                    AxesCase{"SerialRotate90", Link::kSerial, true}, AxesCase{"Serial", Link::kSerial, false},
                    AxesCase{"NetworkRotate90", Link::kNetwork, true}, AxesCase{"Network", Link::kNetwork, false}),
    [](const testing::TestParamInfo<AxesCase>& i) { return std::string(i.param.name); });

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
    double stored = -1;
    guitest::ConfigKey("FolieOffsetX").ToCDouble(&stored);
    EXPECT_EQ(stored, 0.0);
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
