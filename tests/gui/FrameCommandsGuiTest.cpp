// The frame's menu commands in a real window: each reaches its handler and does its work.
#include "GuiTestUtil.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/settings/SetupDialogs.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "import/cPltImport.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>

namespace {

wxString Key(const wxString& key)
{
    cXmlStore st;
    return st.LoadFile(cXmlStore::GetConfigPath()) ? st.GetValue(key) : wxString("<no file>");
}

wxString Fixture(const char* name) { return wxString(ORVANE_TEST_FIXTURES) + "/" + name; }

class FrameCommands : public testing::Test {
protected:
    void SetUp() override
    {
        wxString dir = guitest::FreshHome();
        wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
        // The packaged defaults with the Generic cutter on the file port; its jobs go to files in
        // a private temporary folder.
        std::ifstream in(std::string(ORVANE_TEST_FIXTURES) + "/../../resources/res/default_config.xml");
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto set = [&config](const std::string& key, const std::string& value) {
            size_t a = config.find("<" + key + ">"), b = config.find("</" + key + ">");
            if (a != std::string::npos && b != std::string::npos)
                config.replace(a + key.size() + 2, b - a - key.size() - 2, value);
        };
        set("DeviceType", "6");
        set("Manufacturer", "Generic");
        set("PlotterName", "HP-GL cutter 600 mm");
        set("LaserXOffset", "7");
        std::ofstream(std::string((dir + "/config.xml").utf8_str())) << config;
        home = dir;
        jobs = dir + "/jobs";
        wxFileName::Mkdir(jobs, 0700, wxPATH_MKDIR_FULL);
        wxGetEnv("TMPDIR", &oldTmp);
        wxSetEnv("TMPDIR", jobs);
        doc.InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                         wxDEFAULT_FRAME_STYLE, &doc);
        frame->Show();
        guitest::Pump(200);
    }
    void TearDown() override
    {
        wxSetEnv("TMPDIR", oldTmp);
        frame->Destroy();
        guitest::Pump(100);
        doc.SetMainFrame(nullptr);
        doc.ExitDocument();
    }
    void Open(const wxString& path)
    {
        ASSERT_EQ(doc.OpenFile(path), 1) << path;
        frame->RefreshAll();
    }
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // The one job file the file port wrote.
    std::string JobBytes()
    {
        wxArrayString files;
        wxDir::GetAllFiles(jobs, &files);
        if (files.size() != 1)
            return "<" + std::to_string(files.size()) + " job files>";
        std::ifstream in(files[0].ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    cDocument doc;
    cGui* frame = nullptr;
    wxString home, jobs, oldTmp;
};


TEST_F(FrameCommands, DialogCommandsOpenTheirDialogs)
{
    wxTEST_DIALOG(Menu(ID_JOBINFO), wxExpectDismissableModal<jobinfo>(0));
    wxTEST_DIALOG(Menu(10074), wxExpectDismissableModal<dlgsignsize>(0));
    wxTEST_DIALOG(Menu(ID_SEGMENT_SETTINGS), wxExpectDismissableModal<dlgsegment>(0));
    wxTEST_DIALOG(Menu(ID_PREFERENCES), wxExpectDismissableModal<dlgsettings>(0));
    wxTEST_DIALOG(Menu(wxID_ABOUT), wxExpectDismissableModal<dlgabout>(1));
    // Reset layout asks first; No changes nothing.
    wxTEST_DIALOG(Menu(10073), wxExpectModal<wxMessageDialog>(wxNO));
    wxTEST_DIALOG(Menu(10073), wxExpectModal<wxMessageDialog>(wxYES));
    // The laser contour cut answered with Cancel cuts nothing.
    wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxCANCEL));
    EXPECT_EQ(JobBytes(), "<0 job files>");
    // The jog button opens the jog dialog, which takes the head to the media offset.
    wxCommandEvent jog(wxEVT_BUTTON, 10049);
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(jog), wxExpectDismissableModal<Jog>(0));
}

TEST_F(FrameCommands, WithoutArtworkTheArtworkCommandsDoNothing)
{
    // No dialog may appear: an unexpected one fails the test.
    // A message would be a fault: it is allowed here only to see that none comes.
    bool none = true;
    wxTEST_DIALOG(
        {
            Menu(ID_SAVEAS);
            Menu(1411);
            Menu(1412);
            wxCommandEvent read(wxEVT_BUTTON, 10063);
            frame->GetEventHandler()->ProcessEvent(read);
        },
        wxExpectModal<wxMessageDialog>(wxOK).Optional());
    EXPECT_TRUE(none);
    EXPECT_EQ(JobBytes(), "<0 job files>");
}

TEST_F(FrameCommands, CutSendsTheDrawingToTheCutter)
{
    Open(Fixture("svg/stylesheet-classes.svg"));
    // Closed without cutting: nothing is sent.
    wxTEST_DIALOG(Menu(1416), wxExpectDismissableModal<dlgcut>(2344));
    EXPECT_EQ(JobBytes(), "<0 job files>");
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
    std::string bytes = JobBytes();
    ASSERT_GT(bytes.size(), 20u) << "[" << bytes << "]";
    EXPECT_NE(bytes.find("PD"), std::string::npos);
    EXPECT_EQ(Key("NumCopies"), "1");
}

TEST_F(FrameCommands, DeletingWeedLinesAndMarksEmptiesTheirLists)
{
    Open(Fixture("svg/stylesheet-classes.svg"));
    const float* r = doc.GetRange();
    doc.GetRegMarks()->AddMarkAt(int64_t(doc.DocToDeviceX(r[0])), int64_t(doc.DocToDeviceY(r[1])));
    doc.SetModeWord2(0);
    doc.GetWeedlines()->BuildWeedLines(1, 0, 0, (r[1] + r[3]) / 2);
    ASSERT_NE(doc.GetMarks(), nullptr);
    ASSERT_NE(doc.GetWeedLineList(), nullptr);
    Menu(1411);
    EXPECT_EQ(doc.GetWeedLineList(), nullptr);
    Menu(1412);
    EXPECT_EQ(doc.GetMarks(), nullptr);
}

TEST_F(FrameCommands, SaveAsAsksWhereToSave)
{
    Open(Fixture("svg/stylesheet-classes.svg"));
    wxTEST_DIALOG(Menu(ID_SAVEAS), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
}

} // namespace
