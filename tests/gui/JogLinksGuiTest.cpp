// The jog dialog in a real window against the links a user has: a TCP/IP cutter on 127.0.0.1
// (one that reads, one that keeps its connections open, one that never accepts), a serial cutter on
// a pseudo-terminal (one that sends XOFF) and ports that cannot be opened, with "Rotate90" set and
// clear; positions typed into its fields, and its arrow buttons pressed with the real pointer.
#include "GuiTestUtil.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/procedures/Jog.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace {

using guitest::RunModal;

const std::string kGeneric = "<Manufacturer>Generic</Manufacturer><PlotterName>HP-GL cutter 600 mm</PlotterName>"
                             "<OptimizeData>0</OptimizeData><MetricsType>0</MetricsType>"
                             "<FolieOffsetX>77</FolieOffsetX><FolieOffsetY>66</FolieOffsetY>";

std::string TcpKeys(int port)
{
    return "<DeviceType>8</DeviceType><PortName>TCPIP</PortName><TcpIp>127.0.0.1</TcpIp><TcpPort>" +
           std::to_string(port) + "</TcpPort>";
}

std::string Rotate(bool on) { return std::string("<Rotate90>") + (on ? "1" : "0") + "</Rotate90>"; }

// What the cutter got once it ends with tail, while the windows (and the jog dialog's timer, which
// sends a move the link could not take yet) keep running.
std::string Arrived(loopback::Listener& cutter, const std::string& tail)
{
    auto ends = [&] {
        const std::string got = cutter.SoFar();
        return got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
    };
    guitest::Pump(3000, ends);
    return cutter.SoFar();
}

using guitest::ExpectMessage;

class JogLinks : public testing::Test {
protected:
    void Open(const std::string& keys)
    {
        guitest::WriteConfigKeys(keys);
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->segmSize[0] = doc->segmSize[1] = 1000;
    }
    void TearDown() override
    {
        if (doc)
            doc->ExitDocument();
    }
    // A real key press in the window that has the focus.
    static void Press(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        guitest::Pump(80);
    }
    static void Focus(wxWindow* w)
    {
        w->SetFocus();
        guitest::Pump(80);
    }
    std::unique_ptr<cDocument> doc;
};

// ---- a network cutter moves while the user jogs ----

class JogOverTcp : public JogLinks, public testing::WithParamInterface<bool> {};

TEST_P(JogOverTcp, EveryKeyMovesTheHeadAtOnce)
{
    const bool rotate = GetParam();
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(rotate));
    std::string during;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            EXPECT_EQ(Arrived(cutter, "PU0,0;"), "IN;SP1;PU0,0;") << "the start reaches the cutter at once";
            Focus(yField);
            Press(WXK_UP);
            // Up moves the head along the device's first axis with either setting.
            during = Arrived(cutter, "PU400,0;");
            Press(WXK_UP, wxMOD_SHIFT);
            EXPECT_EQ(Arrived(cutter, "PU2400,0;"), "IN;SP1;PU0,0;PU400,0;PU2400,0;");
            guitest::ClickButton(&d, ID_JOG_OK);
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(during, "IN;SP1;PU0,0;PU400,0;") << "the move arrived while the dialog was open";
    EXPECT_EQ(cutter.Received(), "IN;SP1;PU0,0;PU400,0;PU2400,0;PU;SP0;");
    // Each move went on a connection of its own, which the cutter read to its end.
    EXPECT_EQ(cutter.Ended(), cutter.connections.load());
    // The offset is stored in the jog's own axes, which the cut at the offset reads back.
    EXPECT_EQ(guitest::ConfigKey(rotate ? "FolieOffsetX" : "FolieOffsetY"), "60.000000");
    EXPECT_EQ(guitest::ConfigKey(rotate ? "FolieOffsetY" : "FolieOffsetX"), "0.000000");
}

INSTANTIATE_TEST_SUITE_P(Rotations, JogOverTcp, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// ---- a network cutter that closes a connection left idle ----

class JogIdleClose : public JogLinks, public testing::WithParamInterface<bool> {
protected:
    // An arrow that moves the head 10 mm along the cutter's second axis with this setting of
    // "Rotate90", and the offset that stores the move.
    int Arrow() const { return GetParam() ? WXK_LEFT : WXK_RIGHT; }
    std::string ArrowKey() const { return GetParam() ? "FolieOffsetY" : "FolieOffsetX"; }
};

// The user waits longer than the cutter keeps the connection, then moves and closes: the move and
// the end of the jog reach the cutter on new connections, and the offset is stored.
TEST_P(JogIdleClose, TheNextMoveReachesTheCutter)
{
    loopback::Listener cutter(loopback::Listener::kCloseIdle, 200);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(GetParam()));
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            EXPECT_EQ(Arrived(cutter, "PU0,0;"), "IN;SP1;PU0,0;");
            Focus(yField);
            // The cutter has ended every connection so far, as it does with one left idle.
            EXPECT_TRUE(cutter.WaitForEnded(cutter.connections));
            Press(Arrow());
            EXPECT_EQ(Arrived(cutter, "PU0,400;"), "IN;SP1;PU0,0;PU0,400;");
            EXPECT_TRUE(cutter.WaitForEnded(cutter.connections));
            Press(WXK_RETURN);
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(cutter.Received(), "IN;SP1;PU0,0;PU0,400;PU;SP0;");
    EXPECT_EQ(guitest::ConfigKey(ArrowKey()), "10.000000");
}

// The cutter closed the connection and went away: the move that follows is said to be lost, and
// the offset stays where it was: the user confirmed no place.
TEST_P(JogIdleClose, ACutterGoneIsSaid)
{
    loopback::Listener cutter(loopback::Listener::kCloseIdle, 200);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(GetParam()));
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            EXPECT_EQ(Arrived(cutter, "PU0,0;"), "IN;SP1;PU0,0;");
            Focus(yField);
            cutter.Close();
            wxTEST_DIALOG(Press(Arrow()); guitest::Pump(300),
                          ExpectMessage("media offset was not changed: it stays at 77.00 x 66.00 mm"));
        });
        EXPECT_EQ(r, 0);
    }
    EXPECT_EQ(cutter.SoFar(), "IN;SP1;PU0,0;");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "77");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "66");
}

// The cutter went away after the last move: the end of the jog does not reach it, and the user is
// told so before anything is stored.
TEST_P(JogIdleClose, AnEndThatIsLostStoresNothing)
{
    loopback::Listener cutter(loopback::Listener::kCloseIdle, 200);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(GetParam()));
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            Focus(yField);
            Press(Arrow());
            EXPECT_EQ(Arrived(cutter, "PU0,400;"), "IN;SP1;PU0,0;PU0,400;");
            cutter.Close();
            wxTEST_DIALOG(Press(WXK_RETURN), ExpectMessage("media offset was not changed"));
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "77");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "66");
}

INSTANTIATE_TEST_SUITE_P(Rotations, JogIdleClose, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// ---- a cutter that cannot be reached ----

struct DeadCase {
    const char* name;
    std::string keys;   // "<stalled>" stands for the port of a listener that never accepts
};

class JogUnreachable : public JogLinks, public testing::WithParamInterface<DeadCase> {};

TEST_P(JogUnreachable, IsSaidAndStoresNothing)
{
    loopback::Listener stalled(loopback::Listener::kNeverAccept);
    std::string keys = GetParam().keys;
    const std::string mark = "<stalled>";
    if (keys.find(mark) != std::string::npos)
        keys.replace(keys.find(mark), mark.size(), std::to_string(stalled.port));
    Open(kGeneric + keys + Rotate(true));
    int r = -1;
    // The jog dialog never opens: the message says so, and the offset stays.
    wxTEST_DIALOG(r = RunJogDialog(doc.get()), ExpectMessage("media offset was not changed"));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "77");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "66");
}

INSTANTIATE_TEST_SUITE_P(
    Links, JogUnreachable,
    testing::Values(DeadCase{"MissingSerialLine", "<DeviceType>1</DeviceType><PortName>/dev/pts/99999</PortName>"},
                    DeadCase{"TcpWithoutAddress", "<DeviceType>8</DeviceType><PortName>TCPIP</PortName><TcpIp></TcpIp>"},
                    DeadCase{"TcpNeverAccepts", "<DeviceType>8</DeviceType><PortName>TCPIP</PortName>"
                                                "<TcpIp>127.0.0.1</TcpIp><TcpPort><stalled></TcpPort>"}),
    [](const testing::TestParamInfo<DeadCase>& i) { return std::string(i.param.name); });

// ---- a serial cutter that holds XOFF ----

class JogXoff : public JogLinks, public testing::WithParamInterface<bool> {};

TEST_P(JogXoff, EndsAtTheLastMoveTakenAndKeepsPainting)
{
    const bool rotate = GetParam();
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    Open(kGeneric + "<DeviceType>1</DeviceType><Hardware>2</Hardware><PortName>" + cutter.slave + "</PortName>" +
         Rotate(rotate));
    // Paints done while the port waits for the line.
    int paints = 0;
    bool waiting = false;
    cPort::SetWaitHook([&waiting] {
        waiting = true;
        PaintWhileWaiting();
        waiting = false;
    });
    double x = -1, y = -1;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        // The user's wait is 5 s; the test's line gives up sooner.
        d.GetPlotter()->GetPort()->SetStallTimeout(400);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        wxWindow* page = yField->GetParent();
        page->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            if (waiting)
                ++paints;
            e.Skip();
        });
        int r = RunModal(d, [&] {
            Focus(yField);
            Press(WXK_UP);
            EXPECT_EQ(cutter.Read(), "IN;SP1;PU0,0;PU400,0;");
            ASSERT_TRUE(cutter.HoldLine());
            paints = 0;
            // The next key stalls on the held line; meanwhile the dialog still paints.
            page->Refresh();
            wxTEST_DIALOG(Press(WXK_UP); guitest::Pump(300), ExpectMessage("media offset was not changed"));
        });
        EXPECT_EQ(r, 0) << "the dialog ends when the cutter stops taking moves";
        x = d.GetJogX();
        y = d.GetJogY();
    }
    KeepWindowsPaintedWhilePortsWait();
    EXPECT_GT(paints, 0);
    // The position is the last move the cutter took: 10 mm, not 20; the offset stays as it was,
    // for the user confirmed no place.
    EXPECT_EQ(rotate ? x : y, 10.0);
    EXPECT_EQ(rotate ? y : x, 0.0);
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "77");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "66");
}

INSTANTIATE_TEST_SUITE_P(Rotations, JogXoff, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// ---- Escape or Enter while a move waits on a cutter that stalls ----

struct StallCase {
    const char* name;
    bool network;   // a network cutter that stops accepting; else a serial line held with XOFF
    bool rotate;
    int key;        // pressed while the move waits
};

class JogStall : public JogLinks, public testing::WithParamInterface<StallCase> {};

// The user presses Escape (or Enter) while the head's move waits on a cutter that has stopped
// taking moves: once the wait gives up, the dialog ends, the user is told, and the media offset
// stays where it was: nothing the cutter took on the way, nor the place shown, is stored.
TEST_P(JogStall, AKeyWhileAMoveWaitsStoresNothingAndIsTold)
{
    const StallCase& c = GetParam();
    loopback::Listener network(loopback::Listener::kReadAll);
    ptycutter::Pty serial;
    ASSERT_FALSE(serial.slave.empty());
    Open(kGeneric + Rotate(c.rotate) +
         (c.network ? TcpKeys(network.port)
                    : "<DeviceType>1</DeviceType><Hardware>2</Hardware><PortName>" + serial.slave + "</PortName>"));
    // The key goes in while the port waits for the cutter, as the user presses it.
    bool pressed = false, waiting = false;
    cPort::SetWaitHook([&] {
        if (waiting && !pressed) {
            pressed = true;
            wxUIActionSimulator().Char(c.key);
        }
        PaintWhileWaiting();
    });
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        // The user's wait is 5 s; the test's line gives up sooner.
        if (!c.network)
            d.GetPlotter()->GetPort()->SetStallTimeout(400);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        RunModal(d, [&] {
            Focus(yField);
            Press(WXK_UP);
            if (c.network) {
                EXPECT_EQ(Arrived(network, "PU400,0;"), "IN;SP1;PU0,0;PU400,0;");
                network.StopAccepting();
            } else {
                EXPECT_EQ(serial.Read(), "IN;SP1;PU0,0;PU400,0;");
                ASSERT_TRUE(serial.HoldLine());
            }
            waiting = true;
            wxTEST_DIALOG(Press(WXK_UP); guitest::Pump(6000, [&] { return !d.IsModal(); }),
                          ExpectMessage("media offset was not changed"));
            EXPECT_TRUE(pressed) << "the key went in while the move waited";
        });
        EXPECT_FALSE(d.IsModal());
    }
    KeepWindowsPaintedWhilePortsWait();
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "77");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "66");
}

INSTANTIATE_TEST_SUITE_P(
    Links, JogStall,
    testing::Values(StallCase{"NetworkEscapeRotate90", true, true, WXK_ESCAPE},
                    StallCase{"NetworkEnter", true, false, WXK_RETURN},
                    StallCase{"SerialEnterRotate90", false, true, WXK_RETURN},
                    StallCase{"SerialEscape", false, false, WXK_ESCAPE}),
    [](const testing::TestParamInfo<StallCase>& i) { return std::string(i.param.name); });

// ---- a spooling serial cutter ----

TEST_F(JogLinks, ASpoolingCutterMovesWhileTheDialogIsOpen)
{
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    Open(kGeneric + "<DeviceType>1</DeviceType><UseSpooling>1</UseSpooling><PortName>" + cutter.slave +
         "</PortName>" + Rotate(true));
    std::string during;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            Focus(yField);
            Press(WXK_UP);
            during = cutter.Read();
            guitest::ClickButton(&d, ID_JOG_OK);
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(during, "IN;SP1;PU0,0;PU400,0;") << "the spool is written through for every move";
    EXPECT_EQ(cutter.Read(), "PU;SP0;");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "10.000000");
}

// ---- typed positions ----

TEST_F(JogLinks, ATypedPositionMovesTheHeadAndEnterOnAShownOneCloses)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(true));
    double x = -1, y = -1;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), false, nullptr);
        auto* xField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_X));
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            wxUIActionSimulator sim;
            Focus(xField);
            xField->SelectAll();
            sim.Text("22.5");
            guitest::Pump(80);
            EXPECT_EQ(xField->GetValue(), "22.5");
            Press(WXK_RETURN);
            EXPECT_TRUE(d.IsModal()) << "Enter after typing moves the head; it does not close";
            EXPECT_EQ(xField->GetValue(), "22.50");
            EXPECT_EQ(Arrived(cutter, "PU900,0;"), "IN;SP1;PU0,0;PU900,0;");
            // Tab ends the typing as well.
            Focus(yField);
            yField->SelectAll();
            sim.Text("31");
            Press(WXK_TAB);
            EXPECT_EQ(yField->GetValue(), "31.00");
            EXPECT_EQ(Arrived(cutter, "PU900,1240;"), "IN;SP1;PU0,0;PU900,0;PU900,1240;");
            // Text that is no number is refused with a message; the field shows the position again.
            Focus(xField);
            xField->SelectAll();
            sim.Text("2..5");
            wxTEST_DIALOG(Press(WXK_RETURN), ExpectMessage("as a number"));
            EXPECT_EQ(xField->GetValue(), "22.50");
            // Enter on the position shown closes the dialog.
            Press(WXK_RETURN);
        });
        EXPECT_EQ(r, 1);
        x = d.GetJogX();
        y = d.GetJogY();
    }
    EXPECT_DOUBLE_EQ(x, 22.5);
    EXPECT_DOUBLE_EQ(y, 31.0);
    EXPECT_EQ(cutter.Received(), "IN;SP1;PU0,0;PU900,0;PU900,1240;PU;SP0;");
}

// A typed position lies on the media: from 0 up to the roll's length along the feed (X) and its
// width across (Y). One past it is refused with a message, nothing is sent and nothing stored; the
// arrows stop at the media's edge. With "Rotate90" set and clear, in mm and in inch.
struct BoundCase {
    const char* name;
    bool rotate;
    int unit;                 // 0 mm, 2 inch
    const char* tooFarY;      // across, past the 600 mm roll
    const char* tooFarX;      // along, past the 5 m roll
    const char* nearY;        // a position near the roll's edge, typed
    const char* nearPoint;    // where the head goes for it
    const char* edgePoint;    // and for the edge, 600 mm across
};

class JogTypedBounds : public JogLinks, public testing::WithParamInterface<BoundCase> {};

TEST_P(JogTypedBounds, APositionOffTheMediaIsRefused)
{
    const BoundCase& c = GetParam();
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Open(kGeneric + TcpKeys(cutter.port) + Rotate(c.rotate));
    doc->SetUnit(c.unit);
    doc->decimals = c.unit == 2 ? 4 : 2;
    // The roll: 5 m along the feed, 600 mm across, in the axes "Rotate90" gives the roll size.
    doc->rollSize[0] = c.rotate ? 5000 : 600;
    doc->rollSize[1] = c.rotate ? 600 : 5000;
    std::string afterRefusals;
    double x = -1, y = -1;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* xField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_X));
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            wxUIActionSimulator sim;
            Arrived(cutter, "PU0,0;");
            for (auto* field : {yField, xField}) {
                Focus(field);
                field->SelectAll();
                sim.Text(field == yField ? c.tooFarY : c.tooFarX);
                guitest::Pump(80);
                wxTEST_DIALOG(Press(WXK_RETURN), ExpectMessage("on the media"));
                EXPECT_EQ(field->GetValue(), c.unit == 2 ? "0.0000" : "0.00") << "the position shows again";
            }
            guitest::Pump(300);
            afterRefusals = cutter.SoFar();
            Focus(yField);
            yField->SelectAll();
            sim.Text(c.nearY);
            Press(WXK_RETURN);
            Arrived(cutter, c.nearPoint);
            // 50 mm further across (Y) stops at the media's edge.
            Press(c.rotate ? WXK_LEFT : WXK_UP, wxMOD_SHIFT);
            Arrived(cutter, c.edgePoint);
            Press(WXK_RETURN);
        });
        EXPECT_EQ(r, 1);
        x = d.GetJogX();
        y = d.GetJogY();
    }
    EXPECT_EQ(afterRefusals, "IN;SP1;PU0,0;") << "nothing was sent for the refused positions";
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 600.0);
    EXPECT_EQ(cutter.Received(), "IN;SP1;PU0,0;" + std::string(c.nearPoint) + c.edgePoint + "PU;SP0;");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "600.000000");
}

INSTANTIATE_TEST_SUITE_P(
    Units, JogTypedBounds,
    testing::Values(BoundCase{"Rotate90", true, 0, "600.01", "2000000", "590", "PU0,23600;", "PU0,24000;"},
                    BoundCase{"NoRotate90", false, 0, "600.01", "5000.01", "590", "PU23600,0;", "PU24000,0;"},
                    BoundCase{"InchNoRotate90", false, 2, "23.63", "99999999", "23.5", "PU23876,0;", "PU24000,0;"},
                    BoundCase{"InchRotate90", true, 2, "23.63", "196.86", "23.5", "PU0,23876;", "PU0,24000;"}),
    [](const testing::TestParamInfo<BoundCase>& i) { return std::string(i.param.name); });

// ---- the arrow buttons pressed as users press them ----

// Two quick presses on different arrows, two on the same one, a click whose press and release
// arrive together, a press released outside the button, a pointer that leaves while pressing, a
// dialog that loses the focus, and Escape or OK while an arrow is held; on a serial cutter and on
// network cutters (one that closes each connection, one that keeps it open). The head moves only
// while an arrow is held, and the dialog answers Escape and OK at every moment.

enum class Link { kSerial, kNetwork, kNetworkKeptOpen };

// The cutter of a link: what it received so far.
class Cutter {
public:
    explicit Cutter(Link link)
        : network(link == Link::kNetworkKeptOpen ? loopback::Listener::kKeepOpen : loopback::Listener::kReadAll),
          link(link)
    {
    }
    std::string Keys() const
    {
        if (link == Link::kSerial)
            return "<DeviceType>1</DeviceType><Hardware>0</Hardware><PortName>" + pty.slave + "</PortName>";
        return "<DeviceType>8</DeviceType><PortName>TCPIP</PortName><TcpIp>127.0.0.1</TcpIp><TcpPort>" +
               std::to_string(network.port) + "</TcpPort>";
    }
    // What arrived so far (the serial line's bytes are read as they come).
    std::string SoFar()
    {
        if (link == Link::kSerial) {
            serial += pty.Read(20);
            return serial;
        }
        return network.SoFar();
    }
    ptycutter::Pty pty;
    loopback::Listener network;

private:
    Link link;
    std::string serial;
};

// The furthest tool-up move the bytes hold, in device steps on either axis.
long FurthestMove(const std::string& bytes)
{
    long most = 0;
    const std::regex move("PU(\\d+),(\\d+);");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move); it != std::sregex_iterator(); ++it)
        most = std::max({most, std::stol((*it)[1]), std::stol((*it)[2])});
    return most;
}

// The last tool-up move the bytes hold, in device steps; {-1, -1} without one.
std::pair<long, long> LastMove(const std::string& bytes)
{
    std::pair<long, long> last{-1, -1};
    const std::regex move("PU(\\d+),(\\d+);");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move); it != std::sregex_iterator(); ++it)
        last = {std::stol((*it)[1]), std::stol((*it)[2])};
    return last;
}

// The arrows pressed with the real pointer. The jog's ramp runs on a clock of the test's, which
// moves on only when the test says (the time an arrow is held, a pause of the user's): a busy
// machine that delivers a release late, or runs the window's timer late, changes nothing of what
// the head must do. Everything else waits for the events it checks: the press and the release
// delivered, the move sent.
class JogArrows : public JogLinks, public testing::WithParamInterface<Link> {
protected:
    void SetUp() override
    {
        cutter = std::make_unique<Cutter>(GetParam());
        Open(kGeneric + cutter->Keys() + Rotate(true) + "<RollSizeX>25000</RollSizeX><RollSizeY>600</RollSizeY>");
        JogDialogBase::clock = [this] { return now; };
    }
    void TearDown() override
    {
        JogDialogBase::clock = nullptr;
        JogLinks::TearDown();
    }
    static wxPoint Middle(wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; }
    static JogArrowButton* Arrow(Jog& d, int id) { return static_cast<JogArrowButton*>(d.FindWindow(id)); }
    // The pointer goes onto the button (waited for) and the left button goes down there.
    static void PressOn(wxWindow* button)
    {
        MovePointer(Middle(button));
        wxUIActionSimulator sim;
        sim.MouseDown();
    }
    static void MovePointer(const wxPoint& to)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(to);
        guitest::Pump(5000, [&] { return wxGetMousePosition() == to; });
    }
    static void Release()
    {
        wxUIActionSimulator sim;
        sim.MouseUp();
    }
    // Waits until the program has taken the press: the arrow is held.
    static bool WaitHeld(JogArrowButton* b)
    {
        guitest::Pump(10000, [&] { return b->IsHeld(); });
        return b->IsHeld();
    }
    // Waits until no arrow is held: the release (or what else ends the hold) has been taken.
    bool WaitNoneHeld(Jog& d)
    {
        guitest::Pump(10000, [&] { return !AnyHeld(d); });
        return !AnyHeld(d);
    }
    static bool AnyHeld(Jog& d)
    {
        for (int id : {ID_JOG_UP, ID_JOG_LEFT, ID_JOG_RIGHT, ID_JOG_DOWN})
            if (Arrow(d, id)->IsHeld())
                return true;
        return false;
    }
    // The time of the test's clock goes on by ms while the arrow is held, and the ramp takes it:
    // the head's position moves (waited for), unless it cannot go that way (then the hold ends).
    void HoldFor(Jog& d, JogArrowButton* b, int ms)
    {
        const double x = d.GetJogX(), y = d.GetJogY();
        now += ms;
        guitest::Pump(10000, [&] { return d.GetJogX() != x || d.GetJogY() != y || !b->IsHeld(); });
    }
    // A hold of about ms on an arrow, as a user does: pressed, held, let go.
    void Hold(Jog& d, int id, int ms)
    {
        JogArrowButton* b = Arrow(d, id);
        PressOn(b);
        ASSERT_TRUE(WaitHeld(b)) << "the press was not taken";
        HoldFor(d, b, ms);
        Release();
    }
    // No arrow is held any more (waited for), the user lets a second pass, and the head has gone
    // where the fields show (waited for): it moved only while the arrow was held, by what the ramp
    // gives for that time, and nothing runs on.
    void ExpectStill(Jog& d, const char* what, double moved)
    {
        ASSERT_TRUE(WaitNoneHeld(d)) << what << ": the hold never ended";
        const double x = d.GetJogX(), y = d.GetJogY();
        EXPECT_NEAR(x + y - before, moved, 1e-6) << what;
        now += 1000;
        const std::pair<long, long> shown{long(x * 40 + 1e-6), long(y * 40 + 1e-6)};
        guitest::Pump(10000, [&] { return LastMove(cutter->SoFar()) == shown; });
        EXPECT_EQ(LastMove(cutter->SoFar()), shown) << what << ": the head is where the fields show";
        EXPECT_EQ(d.GetJogX(), x) << what;
        EXPECT_EQ(d.GetJogY(), y) << what;
        EXPECT_FALSE(AnyHeld(d)) << what;
        before = x + y;
    }
    std::unique_ptr<Cutter> cutter;
    int64_t now = 1000000;
    double before = 0;
};

// Presses of every kind move the head by what the ramp gives for the time they were held, and not
// a step after: nothing runs on. A hold of 100 ms moves it 0.0892 mm.
TEST_P(JogArrows, TheHeadMovesOnlyWhileAnArrowIsHeld)
{
    const double step = jog::RampDistance(100);
    int r = -1;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        wxWindow* left = d.FindWindow(ID_JOG_LEFT);
        wxWindow* up = d.FindWindow(ID_JOG_UP);
        r = guitest::RunModal(d, [&] {
            guitest::Pump(10000, [&] { return cutter->SoFar().find("PU0,0;") != std::string::npos; });
            // Down at 0: the head cannot go that way, and the hold ends with the button still down.
            PressOn(Arrow(d, ID_JOG_DOWN));
            ASSERT_TRUE(WaitHeld(Arrow(d, ID_JOG_DOWN)));
            HoldFor(d, Arrow(d, ID_JOG_DOWN), 100);
            ASSERT_TRUE(WaitNoneHeld(d)) << "a hold that cannot move";
            Release();
            ExpectStill(d, "a hold that cannot move", 0);
            // Left for a tenth of a second, then up (with "Rotate90" both away from 0).
            Hold(d, ID_JOG_LEFT, 100);
            ExpectStill(d, "a press on the left arrow", step);
            Hold(d, ID_JOG_UP, 100);
            ExpectStill(d, "then one on the up arrow", step);
            // Two quick presses on the same arrow.
            Hold(d, ID_JOG_UP, 100);
            ASSERT_TRUE(WaitNoneHeld(d));
            Hold(d, ID_JOG_UP, 100);
            ExpectStill(d, "two quick presses on one arrow", 2 * step);
            // A click whose press and release arrive together.
            PressOn(Arrow(d, ID_JOG_DOWN));
            Release();
            ExpectStill(d, "an instant click", 0);
            // A press released outside the button: the pointer leaving ends the hold.
            PressOn(left);
            ASSERT_TRUE(WaitHeld(Arrow(d, ID_JOG_LEFT)));
            HoldFor(d, Arrow(d, ID_JOG_LEFT), 100);
            MovePointer(Middle(d.FindWindow(ID_JOG_INFO)));
            ASSERT_TRUE(WaitNoneHeld(d)) << "the pointer left the button";
            now += 500;
            Release();
            ExpectStill(d, "a press released outside", step);
            // The pointer leaving the button ends the hold while the button is still down.
            PressOn(up);
            ASSERT_TRUE(WaitHeld(Arrow(d, ID_JOG_UP)));
            HoldFor(d, Arrow(d, ID_JOG_UP), 100);
            MovePointer(Middle(d.FindWindow(ID_JOG_INFO)));
            ASSERT_TRUE(WaitNoneHeld(d));
            now += 500;
            ExpectStill(d, "the pointer left the button", step);
            Release();
            // The dialog loses the focus while an arrow is held.
            PressOn(left);
            ASSERT_TRUE(WaitHeld(Arrow(d, ID_JOG_LEFT)));
            HoldFor(d, Arrow(d, ID_JOG_LEFT), 100);
            wxActivateEvent away(wxEVT_ACTIVATE, false);
            d.GetEventHandler()->ProcessEvent(away);
            EXPECT_FALSE(Arrow(d, ID_JOG_LEFT)->IsHeld()) << "the focus went elsewhere";
            now += 500;
            ExpectStill(d, "the focus went elsewhere", step);
            Release();
            // Three presses to the left and four up.
            EXPECT_NEAR(d.GetJogX() + d.GetJogY(), 7 * step, 1e-6);
            guitest::ClickButton(&d, ID_JOG_OK);
        });
    }
    EXPECT_EQ(r, 1);
    EXPECT_LE(FurthestMove(cutter->SoFar()), long(4 * step * 40) + 1) << cutter->SoFar().substr(0, 400);
}

// Escape while an arrow is held ends the hold and the dialog; so does OK after a hold.
TEST_P(JogArrows, EscapeAndOkAnswerWhileAnArrowIsHeld)
{
    for (int key : {WXK_ESCAPE, WXK_RETURN}) {
        SCOPED_TRACE(key == WXK_ESCAPE ? "Escape" : "OK");
        int r = -1;
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        JogArrowButton* up = Arrow(d, ID_JOG_UP);
        double held = 0;
        r = guitest::RunModal(d, [&] {
            PressOn(up);
            EXPECT_TRUE(WaitHeld(up));
            HoldFor(d, up, 300);
            held = d.GetJogX() + d.GetJogY();
            wxUIActionSimulator sim;
            if (key == WXK_ESCAPE) {
                sim.Char(WXK_ESCAPE);
            } else {
                Release();
                EXPECT_TRUE(WaitNoneHeld(d));
                MovePointer(Middle(d.FindWindow(ID_JOG_OK)));
                sim.MouseClick();
            }
            guitest::Pump(10000, [&] { return !d.IsModal(); });
            Release();
            if (d.IsModal()) {
                ADD_FAILURE() << "the dialog did not answer";
                d.EndModal(0);
            }
        });
        // Escape leaves the jog (nothing is stored); OK confirms where the head went.
        EXPECT_EQ(r, key == WXK_ESCAPE ? int(wxID_CANCEL) : 1);
        EXPECT_FALSE(up->IsHeld());
        EXPECT_NEAR(held, jog::RampDistance(300), 1e-6);
        EXPECT_EQ(d.GetJogX() + d.GetJogY(), held) << "the head stopped when the dialog ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Links, JogArrows, testing::Values(Link::kSerial, Link::kNetwork, Link::kNetworkKeptOpen),
                         [](const testing::TestParamInfo<Link>& i) {
                             return i.param == Link::kSerial    ? "Serial"
                                    : i.param == Link::kNetwork ? "Network"
                                                                : "NetworkKeptOpen";
                         });

} // namespace

// ---- the laser calibration ----

#include "CutterFrameTest.h"
#include "frame/cGui.h"

namespace {

// The user jogs the laser spot to (x, y) as the jog dialog shows it and closes the dialog.
class JogHeadTo : public wxExpectModalBase<Jog, JogHeadTo> {
public:
    JogHeadTo(double x, double y) : x(x), y(y) {}

protected:
    int OnInvoked(Jog* d) const override
    {
        d->SetPosition(x, y);
        d->EndModal(1);
        return 1;
    }

private:
    double x, y;
};

class LaserCalibration : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Rotate90", GetParam() ? "1" : "0"}, {"LaserXOffset", "7"}, {"LaserYOffset", "8"}};
    }
    void Calibrate(double x, double y, bool told)
    {
        frame->procedureWait = [](int) {};
        if (told) {
            wxTEST_DIALOG(Menu(1420), wxExpectModal<wxMessageDialog>(wxID_OK), wxExpectModal<wxMessageDialog>(wxID_OK),
                          JogHeadTo(x, y), ExpectMessage("not changed"));
        } else {
            wxTEST_DIALOG(Menu(1420), wxExpectModal<wxMessageDialog>(wxID_OK), wxExpectModal<wxMessageDialog>(wxID_OK),
                          JogHeadTo(x, y));
        }
    }
};

// The laser spot sits on the cross when the head stands at (22.5, 31) mm of the device; the jog
// dialog shows that position exchanged without "Rotate90". The offsets are the same either way,
// in the device's axes as the manual contour cut uses them.
TEST_P(LaserCalibration, StoresTheOffsetInTheCutJobsAxes)
{
    if (GetParam())
        Calibrate(22.5, 31, false);
    else
        Calibrate(31, 22.5, false);
    EXPECT_EQ(guitest::ConfigKey("LaserXOffset"), "-2.500000");
    EXPECT_EQ(guitest::ConfigKey("LaserYOffset"), "-1.000000");
}

TEST_P(LaserCalibration, AHeadLeftOnAnAxisIsSaidAndChangesNothing)
{
    Calibrate(22.5, 0, true);
    EXPECT_EQ(guitest::ConfigKey("LaserXOffset"), "7.000000");
    EXPECT_EQ(guitest::ConfigKey("LaserYOffset"), "8.000000");
}

INSTANTIATE_TEST_SUITE_P(Rotations, LaserCalibration, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
