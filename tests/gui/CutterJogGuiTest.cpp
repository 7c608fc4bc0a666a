// The cutter and connection dialog, the calibration dialog and the jog dialog in real windows,
// with the cutter behind the file port; and the first start that asks for a cutter.
#include "GuiTestUtil.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "app/OrvaneApp.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/settings/dlgplotter.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <regex>
#include <string>

namespace {

using guitest::RunModal;

// Returns the stored text itself, so a comparison also shows who wrote the key: a value saved by a
// dialog reads "501.500000", one that was left alone reads as the test wrote it, such as "0".
wxString Key(const wxString& key) { return guitest::ConfigKey(key); }
void Click(wxWindow* dialog, int id) { guitest::ClickButton(dialog, id); }

// A missing id or a control of another kind gives null, and the callers use the result at once, so
// the id must name a choice of this dialog.
wxChoice* Choice(wxWindow* dialog, int id) { return dynamic_cast<wxChoice*>(dialog->FindWindow(id)); }

// Picks an entry as a user does: the choice's event fires.
void Pick(wxWindow* dialog, int id, const wxString& text) { guitest::PickChoice(dialog, id, text); }

// The id must exist in the dialog: the found window is used without a check.
bool Enabled(wxWindow* dialog, int id) { return dialog->FindWindow(id)->IsEnabled(); }
// The cast is unchecked, so the id has to be that of a check box.
bool Checked(wxWindow* dialog, int id) { return static_cast<wxCheckBox*>(dialog->FindWindow(id))->GetValue(); }

// The file port writes each job into a new file of the temporary folder: a folder of its own
// per test, read back in order.
class CutterOutput {
public:
    // TMPDIR belongs to the whole process, so an object of this class must exist before the first
    // job is sent and live until the last one is read.
    CutterOutput()
    {
        // The old value is saved first, and the new folder is made under the temporary folder that
        // still holds at this moment.
        wxGetEnv("TMPDIR", &previous);
        std::string tmpl = (wxFileName::GetTempDir() + "/orvane-out-XXXXXX").ToStdString();
        // mkdtemp replaces the six X in place and creates the folder, which is why it gets the
        // writable buffer of a local string.
        dir = mkdtemp(&tmpl[0]);
        wxSetEnv("TMPDIR", dir);
    }
    // Removes the folder with all job files in it, so Bytes has to be called before the object
    // goes. A TMPDIR that was unset or empty comes back as "/tmp".
    ~CutterOutput()
    {
        wxSetEnv("TMPDIR", previous.empty() ? wxString("/tmp") : previous);
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    }
    // Joins the files directly in the folder whose names begin with "ov", in the order of their
    // names. Without any job the result is empty, which makes a search for "PD" find nothing, so a
    // test that relies on that should also check for bytes it does expect.
    std::string Bytes() const
    {
        wxArrayString files;
        wxDir::GetAllFiles(dir, &files, "ov*", wxDIR_FILES);
        files.Sort();
        std::string all;
        for (const wxString& f : files) {
            wxFFile in(f, "rb");
            wxString text;
            // ISO 8859-1 has a character for every byte value, so the reading cannot fail on bytes
            // that are no valid UTF-8.
            in.ReadAll(&text, wxConvISO8859_1);
            all += text.ToStdString();
        }
        return all;
    }

private:
    wxString dir, previous;
};

// "Rotate90" is set here, so the tests built on this string have the first axis along the feed.
// One test searches for the exact text "<Rotate90>1" to turn it off, so that spelling has to stay.
const std::string kRolandGx24 =
    "<Manufacturer>Roland</Manufacturer><PlotterName>Roland GX-24</PlotterName>"
    "<Rotate90>1</Rotate90><OptimizeData>0</OptimizeData><MetricsType>0</MetricsType>"
    "<LaserRegmarkSize>10</LaserRegmarkSize>";
// Device type 6 is the file port. Jobs are read back through CutterOutput from the temporary
// folder, not from the name given here.
const std::string kFilePort = "<DeviceType>6</DeviceType><PortName>cutter.out</PortName>";

// Fixture for the dialogs on a document without a main frame. Each test calls Open with its keys
// and then builds the dialog on doc. A test that calls Open again ends the earlier document
// itself, since Open only replaces the pointer and does not call ExitDocument.
class CutterDialogs : public testing::Test {
protected:
    void Open(const std::string& keys)
    {
        // The configuration is written before the document is created, so no part of the
        // document's start can run on the keys of an earlier test.
        guitest::WriteConfigKeys(keys);
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
    }
    void TearDown() override
    {
        // The tests that loop over several configurations leave doc empty after their last round.
        if (doc)
            doc->ExitDocument();
    }
    std::unique_ptr<cDocument> doc;
};

// ---- the cutter and connection dialog ----

TEST_F(CutterDialogs, PortKindFollowsThePortAndIsStoredByItsRules)
{
    // All four lines, the handshake and two values that the test never touches start with known
    // settings, so the checks at the end can tell a changed key from one that was only carried
    // through.
    Open(kRolandGx24 + "<PortName>/dev/ttyCUTTER9</PortName><DeviceType>1</DeviceType><Hardware>1</Hardware>"
                       "<RTS>1</RTS><CTS>1</CTS><DTR>1</DTR><DSR>1</DSR><UseWindowsSetting>7</UseWindowsSetting>"
                       "<Baud>19200</Baud><CurveResolution>40</CurveResolution>");
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        EXPECT_EQ(Choice(&d, ID_PLOTTER_MANUFACTURER)->GetStringSelection(), "Roland");
        EXPECT_EQ(Choice(&d, ID_PLOTTER_MODEL)->GetStringSelection(), "Roland GX-24");
        // A stored device that is not plugged in stays chosen.
        EXPECT_EQ(Choice(&d, ID_PLOTTER_PORT)->GetStringSelection(), "/dev/ttyCUTTER9");
        // Device type 1 is a serial port, the one kind in these tests for which the baud rate and
        // line controls are enabled.
        EXPECT_TRUE(Enabled(&d, ID_PLOTTER_BAUD));
        EXPECT_TRUE(Enabled(&d, ID_PLOTTER_DSR));
        EXPECT_EQ(Choice(&d, ID_PLOTTER_BAUD)->GetStringSelection(), "19200");

        // TCP/IP asks for the address; the serial settings no longer apply.
        wxTEST_DIALOG(Pick(&d, ID_PLOTTER_PORT, "TCP/IP"), wxExpectDismissableModal<dlgtcp>(1));
        EXPECT_EQ(Choice(&d, ID_PLOTTER_PORT)->GetStringSelection(), "TCP/IP");
        EXPECT_FALSE(Enabled(&d, ID_PLOTTER_BAUD));
        EXPECT_FALSE(Enabled(&d, ID_PLOTTER_RTS));

        // Going back to the serial port has to enable the controls that TCP/IP disabled, or the
        // handshake could not be picked below.
        Pick(&d, ID_PLOTTER_PORT, "/dev/ttyCUTTER9");
        EXPECT_TRUE(Enabled(&d, ID_PLOTTER_HANDSHAKE));
        // "None" lowers the four lines; a handshake raises DTR and RTS only.
        Pick(&d, ID_PLOTTER_HANDSHAKE, "None");
        // All four boxes started checked from the stored keys, so "None" must really clear them;
        // otherwise the next check of CTS and DSR would prove nothing.
        EXPECT_FALSE(Checked(&d, ID_PLOTTER_RTS) || Checked(&d, ID_PLOTTER_CTS) || Checked(&d, ID_PLOTTER_DTR) ||
                     Checked(&d, ID_PLOTTER_DSR));
        Pick(&d, ID_PLOTTER_HANDSHAKE, "Software (XON/XOFF)");
        EXPECT_TRUE(Checked(&d, ID_PLOTTER_RTS) && Checked(&d, ID_PLOTTER_DTR));
        EXPECT_FALSE(Checked(&d, ID_PLOTTER_CTS) || Checked(&d, ID_PLOTTER_DSR));
        Click(&d, ID_PLOTTER_OK);
    });
    EXPECT_EQ(r, 1) << "no manufacturer or model was picked";
    EXPECT_EQ(Key("PortName"), "/dev/ttyCUTTER9");
    EXPECT_EQ(Key("DeviceType"), "1");
    // The handshake was stored as 1 and "Software (XON/XOFF)" is stored as 2.
    EXPECT_EQ(Key("Hardware"), "2");
    // RTS went from 1 to cleared with "None" and back to set with the software handshake; CTS was
    // cleared by "None" and stayed so.
    EXPECT_EQ(Key("RTS"), "1");
    EXPECT_EQ(Key("CTS"), "0");
    EXPECT_EQ(Key("UseWindowsSetting"), "7") << "carried through unchanged";
    EXPECT_EQ(Key("CurveResolution"), "40");
    EXPECT_EQ(Key("Manufacturer"), "Roland");
}

// The TCP/IP dialog opened over the cutter dialog.
dlgtcp* ShownTcpDialog()
{
    // A dialog that has ended can still be in the list of top-level windows, so IsModal decides
    // and not mere presence. Null therefore means that no TCP/IP dialog is running, which the test
    // below uses both to find the dialog and to confirm that it closed.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* tcp = dynamic_cast<dlgtcp*>(w); tcp && tcp->IsModal())
            return tcp;
    return nullptr;
}

// Picks TCP/IP three times in one cutter dialog and leaves the address dialog in a different way
// each time. The port must fall back to the serial one after each round, and the final OK must
// store that port, not the abandoned choice.
TEST_F(CutterDialogs, TcpIpLeftWithEscapeCancelOrTheCloseBoxKeepsThePortAsItWas)
{
    Open(kRolandGx24 + "<PortName>/dev/ttyCUTTER9</PortName><DeviceType>1</DeviceType><TcpIp>-</TcpIp>");
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            bool shown = false;
            // Pick does not return until the TCP/IP dialog has ended, so the code that ends it is
            // queued beforehand and runs inside that dialog's own event loop. The captured locals
            // are still alive then, because Pick is waiting.
            wxTheApp->CallAfter([&] {
                guitest::Pump(200);
                dlgtcp* tcp = ShownTcpDialog();
                shown = tcp != nullptr;
                // shown stays false in this case, and the check after Pick reports it.
                if (!tcp)
                    return;
                // Escape and the Cancel button are real input and need the window on the screen;
                // PointAt brings the pointer to the dialog before the key is sent.
                if (way == 0) {
                    guitest::PointAt(tcp);
                    guitest::PressKey(WXK_ESCAPE);
                }
                else if (way == 1)
                    guitest::ClickOn(tcp->FindWindow(ID_TCP_CANCEL));
                else
                    tcp->Close();  // what the window manager's close box asks for
                guitest::Pump(100);
                // Ends the dialog by force after recording the failure; otherwise Pick would never
                // return and the whole run would hang instead of failing.
                if (ShownTcpDialog()) {
                    ADD_FAILURE() << "the TCP/IP dialog stayed open";
                    tcp->EndModal(1);
                }
            });
            Pick(&d, ID_PLOTTER_PORT, "TCP/IP");
            EXPECT_TRUE(shown);
            // The serial port shows again although the pick itself had moved the selection to
            // "TCP/IP".
            EXPECT_EQ(Choice(&d, ID_PLOTTER_PORT)->GetStringSelection(), "/dev/ttyCUTTER9");
            EXPECT_TRUE(Enabled(&d, ID_PLOTTER_BAUD)) << "the serial settings apply again";
        }
        Click(&d, ID_PLOTTER_OK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Key("PortName"), "/dev/ttyCUTTER9");
    EXPECT_EQ(Key("DeviceType"), "1");
}

// Opens the dialog on a stored port and presses OK without a change: the port name and the device
// type must come back as they were.
TEST_F(CutterDialogs, StoredPortsShowAsSaved)
{
    // Each row gives the stored keys, the entry shown and the two keys expected after OK. The
    // shown text may differ from the stored one: "TCPIP" is listed as "TCP/IP" and must be saved
    // as "TCPIP" again.
    const struct {
        const char* keys;
        const char* shown;
        const char* portName;
        const char* type;
    } cases[] = {
        {"<Manufacturer>Graphtec</Manufacturer><PortName>Graphtec-USB</PortName><DeviceType>9</DeviceType>",
         "Graphtec-USB", "Graphtec-USB", "9"},
        {"<Manufacturer>Graphtec</Manufacturer><PortName>Graphtec-USB 3</PortName><DeviceType>2</DeviceType>",
         "Graphtec-USB 3", "Graphtec-USB 3", "2"},
        {"<Manufacturer>Roland</Manufacturer><PortName>TCPIP</PortName><DeviceType>8</DeviceType>", "TCP/IP",
         "TCPIP", "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Open(c.keys);
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            EXPECT_EQ(Choice(&d, ID_PLOTTER_PORT)->GetStringSelection(), c.shown);
            // None of the three ports is a serial line, so the baud rate does not apply.
            EXPECT_FALSE(Enabled(&d, ID_PLOTTER_BAUD));
            Click(&d, ID_PLOTTER_OK);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(Key("PortName"), c.portName);
        EXPECT_EQ(Key("DeviceType"), c.type);
        doc->ExitDocument();
        doc.reset();
    }
}

// Three dialogs run one after the other on the same configuration, each starting from what the
// last one saved: GX-24 picked again, then GX-300 with the question answered No, then GX-24 with
// Yes. The order matters, because the question comes only for a model other than the stored one.
TEST_F(CutterDialogs, AModelPickKeepsTheUsersCalibrationUnlessTheyAgree)
{
    Open(kRolandGx24 + kFilePort + "<CalibrationXratio>501.5</CalibrationXratio><CalibrationYratio>299</CalibrationYratio>"
                       "<LaserXOffset>2.5</LaserXOffset>");
    {
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            // The same model again: driver defaults for the controls, the user's values stay.
            Pick(&d, ID_PLOTTER_MODEL, "Roland GX-24");
            Click(&d, ID_PLOTTER_OK);
        });
        // The result is 2 as soon as a model was picked, even the same one; OK without such a pick
        // gives 1.
        EXPECT_EQ(r, 2);
        // The value was written as 501.5, so the six decimals show that the dialog saved the key
        // again with the user's number.
        EXPECT_EQ(Key("CalibrationXratio"), "501.500000");
        EXPECT_EQ(Key("LaserXOffset"), "2.500000");
    }
    {
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            // Another model: asked, and No keeps them.
            wxTEST_DIALOG(Pick(&d, ID_PLOTTER_MODEL, "Roland GX-300"), wxExpectModal<wxMessageDialog>(wxNO));
            Click(&d, ID_PLOTTER_OK);
        });
        EXPECT_EQ(r, 2);
        EXPECT_EQ(Key("PlotterName"), "Roland GX-300");
        // The new model's name is stored while the calibration is still the user's own.
        EXPECT_EQ(Key("CalibrationXratio"), "501.500000");
    }
    {
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            wxTEST_DIALOG(Pick(&d, ID_PLOTTER_MODEL, "Roland GX-24"), wxExpectModal<wxMessageDialog>(wxYES));
            Click(&d, ID_PLOTTER_OK);
        });
        EXPECT_EQ(r, 2);
        EXPECT_EQ(Key("CalibrationXratio"), "500.000000") << "Yes takes the model's nominal length";
        EXPECT_EQ(Key("LaserXOffset"), "0.000000");
    }
}

// Picks the model with real mouse and keyboard input. The question must come once and carry the
// name of the entry that was taken, not that of the model stored before.
TEST_F(CutterDialogs, TheModelQuestionNamesTheModelAsTheUserPickedIt)
{
    Open(kRolandGx24 + kFilePort + "<CalibrationXratio>501.5</CalibrationXratio><CalibrationYratio>299</CalibrationYratio>");
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    // Collects the text of every message box until it is destroyed, so one question too many would
    // be noticed as well.
    guitest::MessageRecorder messages;
    RunModal(d, [&] {
        guitest::Pump(200);
        // The model list opened with the mouse; the next model taken with the keyboard.
        guitest::ClickOn(d.FindWindow(ID_PLOTTER_MODEL));
        // The list opens on the stored GX-24, and one step down is the GX-300.
        guitest::PressKey(WXK_DOWN);
        guitest::PressKey(WXK_RETURN);
        guitest::Pump(200);
        EXPECT_EQ(Choice(&d, ID_PLOTTER_MODEL)->GetStringSelection(), "Roland GX-300");
        Click(&d, ID_PLOTTER_CANCEL);
    });
    // One message for the whole pick: moving through the open list and confirming with Return must
    // not each ask.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Replace your length calibration and laser pointer offsets with the values of "
                                 "Roland GX-300?\n\nChoose No to keep your own values.");
}

// Covers the two ways in which nothing is stored: Cancel after a change, and OK when the
// configuration file is gone. Both give the result 0, so a caller takes a failed save for no
// change.
TEST_F(CutterDialogs, CancelStoresNothingAndAnUnwritableConfigIsSaid)
{
    Open(kRolandGx24 + kFilePort + "<Baud>9600</Baud>");
    {
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            Pick(&d, ID_PLOTTER_MANUFACTURER, "Graphtec");
            Click(&d, ID_PLOTTER_CANCEL);
        });
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Key("Manufacturer"), "Roland");
    }
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    // Removed after the dialog has been built, so the dialog opens with valid settings and only
    // the save fails.
    wxRemoveFile(cXmlStore::GetConfigPath());
    int r = RunModal(d, [&] {
        wxTEST_DIALOG(Click(&d, ID_PLOTTER_OK), wxExpectModal<wxMessageDialog>(wxOK));
    });
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(wxFileExists(cXmlStore::GetConfigPath())) << "never created here";
}

// The calibration button first saves the settings as OK does and then opens the calibration
// dialog. The result tells the caller whether a new model was chosen: 1 without a pick, 2 with
// one.
TEST_F(CutterDialogs, CalibrationButtonSavesThenCalibrates)
{
    Open(kRolandGx24 + kFilePort + "<KnifeCompValue>0.1</KnifeCompValue>");
    {
        dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            wxTEST_DIALOG(Click(&d, ID_PLOTTER_CALIBRATE), wxExpectDismissableModal<calibcutter>(0));
        });
        EXPECT_EQ(r, 1) << "the same cutter";
    }
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        // Only the calibration dialog is expected here, so a message box would fail the test. The
        // keys hold no length calibration of the user's, and the pick has nothing to ask about.
        wxTEST_DIALOG(Pick(&d, ID_PLOTTER_MODEL, "Roland GX-300"); Click(&d, ID_PLOTTER_CALIBRATE),
                      wxExpectDismissableModal<calibcutter>(0));
    });
    EXPECT_EQ(r, 2) << "a model picked before calibrating is a new model, as with OK";
    EXPECT_EQ(Key("PlotterName"), "Roland GX-300") << "saved before the calibration dialog reads it";
}

// ---- calibration ----

TEST_F(CutterDialogs, CalibrationCutsTheRectangleAndRefusesBadMeasures)
{
    Open(kRolandGx24 + kFilePort + "<RollBackX>20</RollBackX><CalibrationXratio>0</CalibrationXratio>"
                       "<CalibrationYratio>0</CalibrationYratio>");
    // Made before the test cut, since the job goes into whatever temporary folder is set when it
    // is written.
    CutterOutput out;
    calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    auto* width = static_cast<wxTextCtrl*>(d.FindWindow(ID_CALIB_WIDTH));
    auto* length = static_cast<wxTextCtrl*>(d.FindWindow(ID_CALIB_LENGTH));
    int r = RunModal(d, [&] {
        // With both stored values at 0 the fields start at the nominal sides of the rectangle, 300
        // mm and 500 mm.
        EXPECT_EQ(width->GetValue(), "300.00");
        EXPECT_EQ(length->GetValue(), "500.00");
        Click(&d, ID_CALIB_CUT);
        EXPECT_FALSE(Enabled(&d, ID_CALIB_CUT)) << "one test cut per opening";
        // Not a number, or 0: refused with a message, the dialog stays and the field has the focus.
        guitest::MessageRecorder messages;
        length->SetValue("abc");
        Click(&d, ID_CALIB_OK);
        EXPECT_TRUE(d.IsModal());
        length->SetValue("0");
        Click(&d, ID_CALIB_OK);
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(messages.shown.size(), 2u);
        // A refused OK writes nothing: the key still has the text the test gave it.
        EXPECT_EQ(Key("CalibrationXratio"), "0");
        // A comma is accepted as the decimal sign, so "501,5" is stored as 501.5.
        length->SetValue("501,5");
        width->SetValue("299.4");
        Click(&d, ID_CALIB_OK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Key("CalibrationXratio"), "501.500000");
    // The length field belongs to "CalibrationXratio", the width field to "CalibrationYratio".
    EXPECT_EQ(Key("CalibrationYratio"), "299.400000");
    // The rectangle of 500 x 300 mm at 40 steps per mm, then the feed of RollBackX past it.
    EXPECT_EQ(out.Bytes(), "IN;SP1;PU0,0;PD20000,0;PD20000,12000;PD0,12000;PD0,0;PU20800,0;PU;SP0;");
}

// The rectangle lies in the cutter's own axes whatever "Rotate90" says; the move after it goes
// RollBackX past it along the feed, so the media comes out to be measured: along the first axis
// with "Rotate90", along the second without (never across the media, past the cutter's width).
class CalibrationOverTcp : public testing::TestWithParam<bool> {};

// Reads the job from a local TCP listener, once with and once without "Rotate90". The four cutting
// moves must be the same in both runs; only the axis of the last move changes.
TEST_P(CalibrationOverTcp, TheFeedAfterTheRectangleGoesAlongTheMedia)
{
    const bool rotate90 = GetParam();
    loopback::Listener cutter(loopback::Listener::kReadAll);
    // The stored ratios are 0, so the steps are not scaled by a calibration. The roll of 2000 mm
    // is longer than the rectangle and the feed after it together, at most 500 + 110 = 610 mm.
    guitest::WriteConfigKeys("<DeviceType>8</DeviceType><PortName>TCPIP</PortName><TcpIp>127.0.0.1</TcpIp><TcpPort>" +
                             std::to_string(cutter.port) + "</TcpPort><Rotate90>" + (rotate90 ? "1" : "0") +
                             "</Rotate90><Manufacturer>Generic</Manufacturer><PlotterName>HP-GL cutter 600 mm"
                             "</PlotterName><OptimizeData>0</OptimizeData><RollBackX>110</RollBackX>"
                             "<RollSizeX>2000</RollSizeX><RollSizeY>2000</RollSizeY>"
                             "<CalibrationXratio>0</CalibrationXratio><CalibrationYratio>0</CalibrationYratio>");
    cDocument doc;
    doc.InitDocument();
    // A rectangle wider than the roll is asked about; the user cuts it all the same.
    guitest::ModalRecorder<wxMessageDialog> asked(wxID_YES,
                                                  [](wxMessageDialog* box) { return box->GetMessage().ToStdString(); });
    {
        calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        int r = RunModal(d, [&] {
            Click(&d, ID_CALIB_CUT);
            Click(&d, ID_CALIB_CANCEL);
        });
        // Cancel only means that no measures are stored; the test cut has been sent by then.
        EXPECT_EQ(r, 0);
    }
    // Taken after the dialog is gone, so anything it sends while it closes is included.
    const std::string bytes = cutter.Settled();
    doc.ExitDocument();
    // 500 x 300 mm at 40 steps per mm, then 110 mm past its far side along the feed.
    EXPECT_NE(bytes.find("PD20000,0;PD20000,12000;PD0,12000;PD0,0;"), std::string::npos) << bytes;
    // With "Rotate90" the move goes to (500 + 110) x 40 = 24400 on the first axis, without it to
    // (300 + 110) x 40 = 16400 on the second. The other coordinate stays 0 in both cases.
    const std::string past = rotate90 ? "PU24400,0;PG;" : "PU0,16400;PG;";
    EXPECT_NE(bytes.find(past), std::string::npos) << bytes;
    // Questions about the width are allowed, and so is none at all; only one about the length
    // along the media is wrong here.
    for (const std::string& m : asked.shown)
        EXPECT_EQ(m.find("along the media"), std::string::npos) << "the rectangle fits the roll along: " << m;
}

// testing::Bool gives false and true. The function turns them into readable test names, which may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rotations, CalibrationOverTcp, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// A serial cutter whose buffer is full: the test rectangle gives up within the wait a user is
// given (5 s, not a job's 30 s) with the cutter-failure message, and since no rectangle was cut
// the button stays for another try.
TEST_F(CutterDialogs, CalibrationOnAStalledLineGivesUpWithinAUsersWait)
{
    ptycutter::Pty cutter;
    // Without a pseudo terminal there is no line to stall, so the test stops here.
    ASSERT_FALSE(cutter.slave.empty());
    Open(kRolandGx24 + "<DeviceType>1</DeviceType><PortName>" + cutter.slave + "</PortName>");
    calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    long waited = -1;
    int r = RunModal(d, [&] {
        // The line is filled while the dialog is already open and right before the click, so that
        // the cut itself meets the full buffer.
        ASSERT_TRUE(cutter.Clog());
        wxStopWatch clock;
        wxTEST_DIALOG(Click(&d, ID_CALIB_CUT), guitest::ExpectMessage("failure during the test cut"));
        // Read before the line is freed, so that only the wait up to the closed message is
        // measured.
        waited = clock.Time();
        cutter.Unclog();
        EXPECT_TRUE(Enabled(&d, ID_CALIB_CUT)) << "no rectangle was cut";
        Click(&d, ID_CALIB_CANCEL);
    });
    EXPECT_EQ(r, 0);
    // Ten seconds leave a slow machine some room over the 5 s wait and are still far below 30 s,
    // so a job's wait would fail here.
    EXPECT_LT(waited, 10000);
}

// The same refusal as above, but typed and clicked with real input, which also proves that the
// field gets the focus back and can be corrected at once.
TEST_F(CutterDialogs, CalibrationSaysWhyItRefusesAMeasureTypedWithTheKeyboard)
{
    Open(kRolandGx24 + kFilePort + "<CalibrationXratio>0</CalibrationXratio><CalibrationYratio>0</CalibrationYratio>");
    calibcutter d(nullptr, -1, "Calibrate", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    guitest::MessageRecorder messages;
    bool stayedOpen = false, focused = false;
    int r = RunModal(d, [&] {
        // Gives the window time to appear, since real clicks go to whatever is on the screen.
        guitest::Pump(200);
        guitest::TypeInto(d.FindWindow(ID_CALIB_LENGTH), "abc");
        guitest::ClickOn(d.FindWindow(ID_CALIB_OK));
        // Noted here and checked after RunModal, because both are true only while the dialog is
        // open.
        stayedOpen = d.IsModal();
        focused = wxWindow::FindFocus() == d.FindWindow(ID_CALIB_LENGTH);
        guitest::TypeInto(d.FindWindow(ID_CALIB_LENGTH), "500,4");
        guitest::ClickToEnd(d, ID_CALIB_OK);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    // The message quotes what was typed and gives the valid range. It is the only one, so the
    // second OK with "500,4" passed without a question.
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{"\"abc\" is not a number. Type a length above 0 and up to 100 m."});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Key("CalibrationXratio"), "500.400000");
}

// A measured width of 30 against the 300 mm rectangle (a missing digit) would make every later
// cut ten times as wide: it is asked about, No keeps the dialog open, Yes stores it.
TEST_F(CutterDialogs, CalibrationAsksAboutAMeasurementFarFromTheRectangle)
{
    // Both values at 0 give the fields 300 and 500, so the test has to change only the width.
    Open(kRolandGx24 + kFilePort + "<CalibrationXratio>0</CalibrationXratio><CalibrationYratio>0</CalibrationYratio>");
    calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    auto* width = static_cast<wxTextCtrl*>(d.FindWindow(ID_CALIB_WIDTH));
    int r = RunModal(d, [&] {
        width->SetValue("30");
        wxTEST_DIALOG(Click(&d, ID_CALIB_OK), wxExpectModal<wxMessageDialog>(wxID_NO));
        EXPECT_TRUE(d.IsModal());
        // No leaves the stored value alone and puts the focus into the field in doubt.
        EXPECT_EQ(Key("CalibrationYratio"), "0");
        EXPECT_EQ(wxWindow::FindFocus(), width);
        wxTEST_DIALOG(Click(&d, ID_CALIB_OK), wxExpectModal<wxMessageDialog>(wxID_YES));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Key("CalibrationYratio"), "30.000000");
    // The length was not edited, so its nominal 500 mm is stored together with the confirmed
    // width.
    EXPECT_EQ(Key("CalibrationXratio"), "500.000000");
}

TEST_F(CutterDialogs, CalibrationReadsTheDisplayUnit)
{
    Open(kRolandGx24 + kFilePort + "<CalibrationXratio>501.5</CalibrationXratio><CalibrationYratio>0</CalibrationYratio>");
    // Unit 2 is the inch. It is set before the dialog is built, because the fields are filled from
    // the document's unit and number of decimals.
    doc->SetUnit(2);
    doc->decimals = 4;
    calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    auto* width = static_cast<wxTextCtrl*>(d.FindWindow(ID_CALIB_WIDTH));
    auto* length = static_cast<wxTextCtrl*>(d.FindWindow(ID_CALIB_LENGTH));
    int r = RunModal(d, [&] {
        // One stored value is kept as it is; only both at 0 take the nominal sizes.
        EXPECT_EQ(length->GetValue(), "19.7441");
        // 501.5 mm / 25.4 is 19.7441 inch at four decimals, and the stored 0 stays 0 instead of
        // becoming the nominal 300 mm.
        EXPECT_EQ(width->GetValue(), "0.0000");
        guitest::MessageRecorder messages;
        Click(&d, ID_CALIB_OK);
        EXPECT_TRUE(d.IsModal()) << "a width of 0 is refused";
        EXPECT_EQ(messages.shown.size(), 1u);
        width->SetValue("11.8");
        length->SetValue("19.7");
        Click(&d, ID_CALIB_OK);
    });
    EXPECT_EQ(r, 1);
    // The typed inches are stored as millimetres: 19.7 x 25.4 = 500.38 and 11.8 x 25.4 = 299.72.
    EXPECT_EQ(Key("CalibrationXratio"), "500.380000");
    EXPECT_EQ(Key("CalibrationYratio"), "299.720000");
}

// With "Rotate90" clear the rectangle's 500 mm side runs across the media: the dialog calls it the
// width and its 300 mm side the length, in the instruction and beside the fields; with "Rotate90"
// set the 500 mm side runs along the feed and is the length.
TEST_F(CutterDialogs, CalibrationNamesTheRectanglesSidesAsTheMediaHasThem)
{
    for (const bool rotate90 : {true, false}) {
        SCOPED_TRACE(rotate90 ? "Rotate90 set" : "Rotate90 clear");
        std::string keys = kRolandGx24 + kFilePort;
        // Replaced in place, so the key stands only once in the configuration; 11 is the length of
        // "<Rotate90>1".
        keys.replace(keys.find("<Rotate90>1"), 11, rotate90 ? "<Rotate90>1" : "<Rotate90>0");
        Open(keys);
        {
            calibcutter d(nullptr, -1, "Calibrate", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
            // The text before each field is its label; the first text is the instruction.
            wxString instruction;
            // Walks the child windows in order and remembers the last text passed, so the result
            // is the text directly before the field. The first call also fills instruction, which
            // is checked further down, so the calls have to come before that check. An id that is
            // not found gives an empty string.
            auto labelOf = [&](int id) {
                wxString label;
                for (wxWindow* w : d.GetChildren()) {
                    if (w->GetId() == id)
                        return label;
                    if (auto* t = dynamic_cast<wxStaticText*>(w)) {
                        label = t->GetLabel();
                        if (instruction.empty())
                            instruction = label;
                    }
                }
                return wxString();
            };
            EXPECT_EQ(labelOf(ID_CALIB_WIDTH), rotate90 ? "Width" : "Length") << "the 300 mm side";
            EXPECT_EQ(labelOf(ID_CALIB_LENGTH), rotate90 ? "Length" : "Width") << "the 500 mm side";
            // The instruction may be wrapped at any place, so line breaks become spaces before the
            // search.
            instruction.Replace("\n", " ");
            EXPECT_NE(instruction.Find(rotate90 ? "(300.00 x 500.00 mm, 11.81 x 19.69 inch)"
                                                : "(500.00 x 300.00 mm, 19.69 x 11.81 inch)"),
                      wxNOT_FOUND)
                << instruction;
        }
        // The dialog was built on this document and has gone with the inner block, so the document
        // can end now. An empty doc also keeps TearDown from ending it twice.
        doc->ExitDocument();
        doc.reset();
    }
}

// ---- jogging ----

TEST_F(CutterDialogs, JogWithKeysAndAHeldButtonStoresWhereTheHeadIs)
{
    // The offset of 77 is there to be overwritten: the dialog must open at 0 all the same and
    // store the new place on OK.
    Open(kRolandGx24 + kFilePort + "<FolieOffsetX>77</FolieOffsetX><FolieOffsetY>77</FolieOffsetY>");
    doc->segmSize[0] = doc->segmSize[1] = 1000;
    CutterOutput out;
    // Copied out of the dialog, which is destroyed before the job is read so that its last bytes
    // are in the file.
    double x = -1, y = -1;
    {
        Jog d(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), true, nullptr);
        auto* xField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_X));
        auto* yField = static_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_Y));
        int r = RunModal(d, [&] {
            EXPECT_EQ(xField->GetValue(), "0.00") << "the dialog opens at (0, 0)";
            // Sends a press and its release straight to the Y field, without real input. The
            // release is a copy of the press with another event type, so the key and the modifiers
            // are the same. It is needed after each press, so that every call stands for one
            // separate key stroke.
            auto key = [&](int code, int modifiers) {
                wxKeyEvent down(wxEVT_KEY_DOWN);
                down.m_keyCode = code;
                down.m_shiftDown = modifiers & wxMOD_SHIFT;
                down.m_controlDown = modifiers & wxMOD_CONTROL;
                down.m_altDown = modifiers & wxMOD_ALT;
                down.SetEventObject(yField);
                yField->GetEventHandler()->ProcessEvent(down);
                wxKeyEvent up(down);
                up.SetEventType(wxEVT_KEY_UP);
                yField->GetEventHandler()->ProcessEvent(up);
            };
            // Rotate90 set: Up is X +, Left is Y +, as the buttons with those pictures.
            key(WXK_UP, 0);
            // A plain key moves 10 mm, with Shift 50 mm and with Alt 0.1 mm. X therefore goes 0,
            // 10, 9.9 and Y goes 0, 50.
            EXPECT_EQ(xField->GetValue(), "10.00");
            key(WXK_LEFT, wxMOD_SHIFT);
            EXPECT_EQ(yField->GetValue(), "50.00");
            key(WXK_DOWN, wxMOD_ALT);
            EXPECT_EQ(xField->GetValue(), "9.90");
            key('A', 0);
            EXPECT_EQ(yField->GetValue(), "50.00") << "typing does not edit the fields";

            // Hold the up button with the mouse for a moment.
            wxWindow* up = d.FindWindow(ID_JOG_UP);
            wxUIActionSimulator sim;
            sim.MouseMove(up->GetScreenRect().GetPosition() + wxPoint(up->GetSize().x / 2, up->GetSize().y / 2));
            // The pointer has to arrive over the button before the press, or the press would go
            // elsewhere.
            guitest::Pump(200);
            sim.MouseDown();
            guitest::Pump(700);
            sim.MouseUp();
            guitest::Pump(200);
            EXPECT_FALSE(static_cast<MyBitmapButton*>(up)->IsHeld());
            // X was 9.9 before the hold. How far the head gets depends on timing, so the test asks
            // only for more than that and uses the real position from here on.
            EXPECT_GT(d.GetJogX(), 9.9) << "holding the button moved the head";
            Click(&d, ID_JOG_OK);
        });
        EXPECT_EQ(r, 1);
        x = d.GetJogX();
        y = d.GetJogY();
    }
    EXPECT_DOUBLE_EQ(y, 50.0);
    // The key has six decimals, so the position is rounded in the same way before the two are
    // compared.
    EXPECT_DOUBLE_EQ(cXmlStore::ParseDouble(Key("FolieOffsetX")), std::round(x * 1e6) / 1e6);
    EXPECT_DOUBLE_EQ(cXmlStore::ParseDouble(Key("FolieOffsetY")), 50.0);

    // The last tool-up move before the end is the stored offset, in steps of 1/40 mm.
    std::string bytes = out.Bytes();
    ASSERT_EQ(bytes.rfind("IN;SP1;PU0,0;", 0), 0u) << bytes;
    std::smatch m;
    std::string last;
    const std::regex move("PU(\\d+),(\\d+);");
    // Overwritten with each match, so the last move remains. A "PU;" without numbers does not
    // match, which keeps the one at the end of the job out of it.
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move);
         it != std::sregex_iterator(); ++it)
        last = (*it)[0];
    // The groups in m point into last, so last must not change while they are read. The match
    // fails if no move was found at all.
    ASSERT_TRUE(std::regex_match(last, m, move));
    // The cast cuts off the fraction of a step; Y is exactly 50 x 40 = 2000.
    EXPECT_EQ(std::stol(m[1]), long(x * 40)) << bytes;
    EXPECT_EQ(std::stol(m[2]), 2000);
    EXPECT_EQ(bytes.find("PD"), std::string::npos) << "jogging never cuts";
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "PU;SP0;");
}

// Uses a button in a window of its own to check two ways a hold ends while the mouse button is
// still down: the button loses the mouse capture, or the jog dialog is deleted.
TEST_F(CutterDialogs, AHoldEndsOnCaptureLossAndWithoutAJogDialog)
{
    Open(kRolandGx24 + kFilePort);
    doc->segmSize[0] = doc->segmSize[1] = 1000;
    CutterOutput out;
    // Created with new, because the test deletes it in the middle of a hold.
    auto* jogDialog = new Jog(nullptr, -1, "Jog", wxPoint(50, 50), wxDefaultSize, wxCAPTION, doc.get(), false, nullptr);
    jogDialog->Show();
    // A button outside the dialog acts on the current jog dialog, as the dialog's own do.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons");
    auto* button = new MyBitmapButton(frame, ID_JOG_UP, wxBitmap(16, 16), wxDefaultPosition, wxDefaultSize,
                                      wxBU_AUTODRAW, wxDefaultValidator, "button", doc.get());
    frame->Show();

    // Waits only as long as needed; the screen position used below means something only once the
    // window is up.
    guitest::Pump(300, [&] { return button->IsShownOnScreen(); });
    wxUIActionSimulator sim;
    sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
    guitest::Pump(50);

    // A lost capture ends the hold while the mouse button is still down, and the head follows
    // what the fields show.
    sim.MouseDown();
    // The sum of both axes shows a movement whichever axis the up button drives.
    guitest::Pump(2000, [&] { return jogDialog->GetJogY() + jogDialog->GetJogX() > 0.0; });
    ASSERT_TRUE(button->IsHeld());
    EXPECT_GT(jogDialog->GetJogY() + jogDialog->GetJogX(), 0.0);
    // The event is sent by hand, so the capture loss comes at a known moment with the mouse button
    // still pressed.
    wxMouseCaptureLostEvent lost(button->GetId());
    button->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(button->IsHeld());
    const double x = jogDialog->GetJogX(), y = jogDialog->GetJogY();
    // Time in which a hold that was still running would move the head again.
    guitest::Pump(100);
    EXPECT_EQ(jogDialog->GetJogX(), x) << "nothing moves after the hold";
    EXPECT_EQ(jogDialog->GetJogY(), y);
    // Released before the next press, which would otherwise be no new press.
    sim.MouseUp();
    guitest::Pump(50);

    // Without a jog dialog the ramp stops instead of growing on its own.
    sim.MouseDown();
    guitest::Pump(2000, [&] { return button->IsHeld(); });
    ASSERT_TRUE(button->IsHeld());
    // Deleted during the hold. The button finds the current dialog through Jog::Current, which
    // must be null from here on, and it gives up the hold while events are handled below.
    delete jogDialog;
    EXPECT_EQ(Jog::Current(), nullptr);
    guitest::Pump(100);
    EXPECT_FALSE(button->IsHeld());
    sim.MouseUp();
    guitest::Pump(50);
    button->StartHold();
    EXPECT_FALSE(button->IsHeld()) << "no hold starts without a jog dialog";
    // Destroy only marks a frame for deletion; the events handled next carry it out within this
    // test.
    frame->Destroy();
    guitest::Pump(50);
    EXPECT_EQ(out.Bytes().find("PD"), std::string::npos);
}

// Runs the three command functions as the program calls them and checks that each opens its dialog
// and hands its result back.
TEST_F(CutterDialogs, CommandsOpenTheDialogs)
{
    Open(kRolandGx24 + kFilePort + "<FolieOffsetX>3</FolieOffsetX>");
    CutterOutput out;
    // No result expected below is -1, so the first check cannot pass without the call.
    int r = -1;
    wxTEST_DIALOG(r = RunCutterDialog(doc.get()), wxExpectDismissableModal<dlgplotter>(0));
    EXPECT_EQ(r, 0);
    wxTEST_DIALOG(r = RunCalibrationDialog(doc.get()), wxExpectDismissableModal<calibcutter>(0));
    EXPECT_EQ(r, 0);
    // The jog's OK without a move stores nothing: the offset stays 3.
    wxTEST_DIALOG(r = RunJogDialog(doc.get()), wxExpectDismissableModal<Jog>(1));
    EXPECT_EQ(r, 1);
    // Still "3" and not "3.000000", so the key was not even written again.
    EXPECT_EQ(Key("FolieOffsetX"), "3");
}

// ---- the first start ----

// Turns the drawing on the cutter and keeps the model.
class TurnOnly : public wxExpectModalBase<dlgplotter, TurnOnly> {
public:
    explicit TurnOnly(const char* rotation) : rotation(rotation) {}

protected:
    // Runs in place of showing the dialog, and the number returned becomes the result of
    // ShowModal. No OK button is pressed, so the controls are read by an explicit call after the
    // pick. The result 1 means that the settings were accepted without a new model.
    int OnInvoked(dlgplotter* d) const override
    {
        Pick(d, ID_PLOTTER_ROTATION, rotation);
        d->ReadControls();
        return 1;
    }
    const char* rotation;
};

// Answers the cutter dialog of the first start. It picks only the manufacturer, so the model is
// the one the dialog selects for it, and it returns 2 for a new model. A null rotation leaves that
// control as it is.
class ChooseRoland : public wxExpectModalBase<dlgplotter, ChooseRoland> {
public:
    explicit ChooseRoland(const char* rotation = nullptr) : rotation(rotation) {}

protected:
    int OnInvoked(dlgplotter* d) const override
    {
        Pick(d, ID_PLOTTER_MANUFACTURER, "Roland");
        if (rotation)
            Pick(d, ID_PLOTTER_ROTATION, rotation);
        d->ReadControls();
        return 2;
    }
    const char* rotation;
};

// The chosen model's media size: "RollSizeX" lies along the cutter's first axis, the model's
// length with the drawing turned on the cutter (90 deg), its width without.
TEST(FirstStart, AsksForACutterAndStoresTheOneChosen)
{
    for (const char* rotation : {"90 deg", "0 deg"}) {
        SCOPED_TRACE(rotation);
        // A new, empty home in each round makes the program start as if for the first time.
        wxString data = guitest::FreshHome();
        OrvaneApp& app = wxGetApp();
        bool started = false;
        // The expected dialogs are used up in this order: first the question whether to choose a
        // cutter, answered Yes, then the cutter dialog. A missing or additional dialog fails the
        // test.
        wxTEST_DIALOG(started = app.CallOnInit(), wxExpectModal<wxMessageDialog>(wxYES), ChooseRoland(rotation));
        ASSERT_TRUE(started);
        EXPECT_EQ(Key("Manufacturer"), "Roland");
        EXPECT_EQ(Key("PlotterName"), "Roland CX-24") << "the first model of the list";
        auto* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
        ASSERT_NE(frame, nullptr);
        const bool turned = std::string(rotation) == "90 deg";
        cDocument* doc = frame->GetDocument();
        // This model has 25000 mm of length and 584 mm of width, so "90 deg" gives {25000, 584}
        // and "0 deg" gives {584, 25000}.
        EXPECT_EQ(doc->rollSize[0], turned ? 25000.0f : 584.0f);
        EXPECT_EQ(doc->rollSize[1], turned ? 584.0f : 25000.0f);
        // Turned the other way on the same cutter, the media keeps its length and width.
        const float roll[2] = {doc->rollSize[0], doc->rollSize[1]}, tile[2] = {doc->segmSize[0], doc->segmSize[1]};
        wxCommandEvent settings(wxEVT_MENU, ID_CUTTER_SETTINGS);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(settings), TurnOnly(turned ? "0 deg" : "90 deg"));
        EXPECT_EQ(Key("Rotate90"), turned ? "0" : "1");
        // The two entries change places, for example {25000, 584} to {584, 25000}, and the tile
        // follows in the same way.
        EXPECT_EQ(doc->rollSize[0], roll[1]);
        EXPECT_EQ(doc->rollSize[1], roll[0]);
        EXPECT_EQ(doc->segmSize[0], tile[1]);
        EXPECT_EQ(doc->segmSize[1], tile[0]);
        guitest::Pump(300);
        // The frame shows the cutter just chosen.
        auto* status = dynamic_cast<wxStatusBar*>(wxWindow::FindWindowById(ID_STATUSBAR));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->GetStatusText(0).StartsWith("Roland - Roland CX-24")) << status->GetStatusText(0);
        frame->Close(true);
        // The frame is deleted only while events are handled. The next round looks it up by the
        // same id, so the old one must be gone by then.
        guitest::Pump(500, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
        // CallOnInit was called by hand, so its counterpart is too, before the next round starts
        // the program again.
        app.OnExit();
    }
}

}  // namespace
