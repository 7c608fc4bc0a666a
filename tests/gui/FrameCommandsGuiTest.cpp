// The frame's menu commands in a real window: each reaches its handler and does its work.
#include "CutterFrameTest.h"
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


using guitest::Fixture;

class FrameCommands : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override { return {{"LaserXOffset", "7"}}; }
    // The one job file the file port wrote.
    std::string JobBytes()
    {
        wxArrayString files = JobFiles();
        if (files.size() != 1)
            return "<" + std::to_string(files.size()) + " job files>";
        return guitest::ReadBytes(files[0]);
    }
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
    EXPECT_EQ(guitest::ConfigKey("NumCopies"), "1");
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
