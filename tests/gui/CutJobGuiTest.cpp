// The interactive cut in a real window: the worker runs behind the frame's progress dialog, the
// dialog closes when the job ends, and its Cancel button stops the job with the cancel message.
#include "GuiTestUtil.h"
#include "LoopbackCutter.h"
#include "../unit/core/ShapeBuilder.h"
#include "../unit/device/PortTestSupport.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class MessageHook : public wxModalDialogHook {
public:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        shown.push_back((box ? box->GetMessage() : wxString("?")).ToStdString());
        if (!box && onOther)
            onOther(dialog);
        if (box && (box->GetMessageDialogStyle() & wxYES_NO))
            return answerYes ? wxID_YES : wxID_NO;
        return wxID_OK;
    }
    bool answerYes = true;
    // Called for every dialog that is no message box, which is then closed with OK unshown.
    std::function<void(wxDialog*)> onOther;
    void Exit(wxDialog*) override {}
    std::vector<std::string> shown;
};

std::string ReadAll(const wxString& path)
{
    wxString text;
    wxFFile f(path, "rb");
    if (!f.IsOpened() || !f.ReadAll(&text, wxConvISO8859_1))
        return std::string();
    return text.ToStdString();
}

wxGenericProgressDialog* FindProgress()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxGenericProgressDialog*>(w))
            if (p->IsShown())
                return p;
    return nullptr;
}

class CutJobGui : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::FreshHome();
        porttest::WriteConfig({{"DeviceType", "6"}, {"Manufacturer", "Generic"},
                               {"PlotterName", "HP-GL cutter 600 mm"}, {"Rotate90", "0"}, {"TileDistance", "2"},
                               {"NumCopies", "1"}, {"ShowFeedDialog", "0"}});
        doc.InitDocument();
        doc.rollSize[0] = doc.segmSize[0] = 600;
        doc.rollSize[1] = doc.segmSize[1] = 5000;
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(800, 600),
                         wxDEFAULT_FRAME_STYLE, &doc);
        frame->Show();
        hook.Register();
    }
    void TearDown() override
    {
        hook.Unregister();
        frame->Destroy();
        guitest::Pump(100);
        doc.SetMainFrame(nullptr);
        doc.ExitDocument();
    }
    void Drawing(int squares)
    {
        shapes::StartList(doc);
        for (int i = 0; i < squares; ++i) {
            float x = float(i % 50) * 8, y = float(i / 50) * 8;
            shapes::Path(doc, x, y, {shapes::C(x + 2, y - 1, x + 4, y + 1, x + 6, y), shapes::L(x + 6, y + 6),
                                     shapes::L(x, y + 6), shapes::L(x, y)});
        }
        doc.NormaliseImport();
    }

    cDocument doc;
    cGui* frame = nullptr;
    MessageHook hook;
};

TEST_F(CutJobGui, TheJobRunsBehindTheProgressDialog)
{
    // Enough copies that the worker is still busy when the frame first looks at its windows
    // (after the first 40 ms wait); a job done before that never lets the check run.
    porttest::WriteConfig({{"DeviceType", "6"}, {"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"},
                           {"Rotate90", "0"}, {"TileDistance", "2"}, {"NumCopies", "20"}, {"ShowFeedDialog", "0"}});
    Drawing(2000);
    bool sawDialog = false;
    wxString out;
    {
        cCut cut(&doc);
        // Looks at the window while the job runs: the progress dialog is up.
        wxTheApp->CallAfter([&sawDialog] { sawDialog = FindProgress() != nullptr; });
        EXPECT_TRUE(cut.Cut());
        out = cut.GetDevice()->GetPort()->GetTempPath();
    }
    guitest::Pump(50);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(FindProgress(), nullptr);
    EXPECT_TRUE(hook.shown.empty());
    std::string sent = ReadAll(out);
    wxRemoveFile(out);
    EXPECT_EQ(sent.rfind("IN;", 0), 0u);
    EXPECT_NE(sent.find("PG;"), std::string::npos);
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
}

TEST_F(CutJobGui, CancelInTheProgressDialogStopsTheJob)
{
    porttest::WriteConfig({{"DeviceType", "6"}, {"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"},
                           {"Rotate90", "0"}, {"NumCopies", "200"}, {"ShowFeedDialog", "0"}});
    Drawing(2000);
    // A roll long enough for the whole job: nothing is asked before it starts.
    doc.rollSize[1] = 30000;
    wxString out;
    {
        cCut cut(&doc);
        wxTheApp->CallAfter([] {
            if (wxGenericProgressDialog* p = FindProgress()) {
                wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
                press.SetEventObject(p);
                p->GetEventHandler()->ProcessEvent(press);
            }
        });
        EXPECT_FALSE(cut.Cut());
        out = cut.GetDevice()->GetPort()->GetTempPath();
        EXPECT_FALSE(cut.GetDevice()->jobOpen);
    }
    guitest::Pump(50);
    EXPECT_EQ(FindProgress(), nullptr);
    std::string sent = ReadAll(out);
    wxRemoveFile(out);
    // The Cancel lands wherever the worker is: once cuts of the job went out, the message also says
    // that its media counts as used and where the next job starts.
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].rfind(cCut::kCancelText, 0), 0u) << hook.shown[0];
    if (sent.find("PD") != std::string::npos)
        EXPECT_NE(hook.shown[0].find("The next job starts"), std::string::npos) << hook.shown[0];
    EXPECT_EQ(sent.find("PG;"), std::string::npos);
    EXPECT_EQ(porttest::ReadKey("NumCopies"), "1");
}

// A cutter that reads printed marks asks from the job's worker whether they were found: the
// question comes up in the window while the job runs. When the port cannot open, the job ends
// with the device message and no question waits for an answer.
TEST_F(CutJobGui, AMarkQuestionIsAskedInTheWindowOrNotAtAll)
{
    for (bool portOpens : {true, false}) {
        SCOPED_TRACE(portOpens ? "file port" : "USB without a cutter");
        porttest::WriteConfig({{"DeviceType", portOpens ? "6" : "2"}, {"Manufacturer", "Foison"},
                               {"PlotterName", "Foison C24"}, {"Rotate90", "0"}, {"NumCopies", "1"},
                               {"ShowFeedDialog", "0"}});
        Drawing(20);
        doc.contourCutRequest = 1;
        hook.shown.clear();
        bool ok;
        {
            cCut cut(&doc);
            ok = cut.Cut();
            if (portOpens)
                wxRemoveFile(cut.GetDevice()->GetPort()->GetTempPath());
        }
        guitest::Pump(50);
        EXPECT_EQ(FindProgress(), nullptr);
        EXPECT_EQ(ok, portOpens);
        if (portOpens)
            EXPECT_EQ(hook.shown, std::vector<std::string>{"Is the marks detected properly?"});
        else
            EXPECT_EQ(hook.shown, std::vector<std::string>{cCut::kDeviceFailureText});
    }
}

// A network cutter with the feed dialog: the dialog that says the cut is finished opens only once
// the job has reached the cutter; a cutter that cannot be reached gets no such dialog, and the user
// is told where the next job starts.
class FeedDialogOverTcp : public CutJobGui, public testing::WithParamInterface<bool> {
protected:
    void Configure(int port)
    {
        porttest::WriteConfig({{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                               {"TcpPort", std::to_string(port)}, {"Manufacturer", "Generic"},
                               {"PlotterName", "HP-GL cutter 600 mm"}, {"Rotate90", GetParam() ? "1" : "0"},
                               {"NumCopies", "1"}, {"ShowFeedDialog", "1"}, {"RollBackX", "20"},
                               {"FolieOffsetX", "7"}, {"FolieOffsetY", "8"}});
    }
};

TEST_P(FeedDialogOverTcp, OpensOnceTheJobHasArrived)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Configure(cutter.port);
    Drawing(20);
    std::string atDialog;
    int dialogs = 0;
    hook.onOther = [&](wxDialog*) {
        ++dialogs;
        atDialog = cutter.WaitForTail("PU;", 500);
    };
    bool ok;
    {
        cCut cut(&doc);
        ok = cut.Cut();
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(atDialog.find("PD"), std::string::npos) << "the cut was at the cutter when the dialog said so";
    const std::string all = cutter.Received();
    EXPECT_EQ(all.rfind(atDialog, 0), 0u);
    EXPECT_GT(all.size(), atDialog.size()) << "the feed moves follow";
}

TEST_P(FeedDialogOverTcp, ACutterThatCannotBeReachedGetsNoFeedDialog)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Configure(cutter.port);
    cutter.Close();
    Drawing(20);
    int dialogs = 0;
    hook.onOther = [&](wxDialog*) { ++dialogs; };
    bool ok;
    {
        cCut cut(&doc);
        ok = cut.Cut();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialogs, 0);
    // No byte left the program: the job's media is given back and nothing is said to be used.
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].rfind(cCut::kDeviceFailureText, 0), 0u) << hook.shown[0];
    EXPECT_EQ(hook.shown[0].find("counts as used"), std::string::npos) << hook.shown[0];
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX").ToStdString(), "7.000000");
    EXPECT_EQ(porttest::ReadKey("FolieOffsetY").ToStdString(), "8.000000");
}

INSTANTIATE_TEST_SUITE_P(Rotations, FeedDialogOverTcp, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
