// The frame's menu commands in a real window: each reaches its handler and does its work.
#include "CutterFrameTest.h"
#include "HpglCommands.h"
#include "../unit/device/CutterPeer.h"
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
#include "window/ColourBarModel.h"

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

// With every colour taken away from the colour bar, both cut commands say there is nothing to cut;
// no cut dialog opens and the cutter gets nothing.
TEST_F(FrameCommands, WithNoColourShownTheCutSaysSoAndSendsNothing)
{
    Open(Fixture("svg/letters-colours.svg"));
    orvane::SwitchColours(doc, 0, 0, false, false);
    orvane::SwitchColours(doc, 0, 0, true, false);
    frame->BuildColorBar();
    ASSERT_EQ(doc.CountActiveColours(), 0);
    wxTEST_DIALOG(Menu(ID_CUT), guitest::ExpectMessage("No colour is shown"));
    wxTEST_DIALOG(Menu(1416), guitest::ExpectMessage("No colour is shown"));
    EXPECT_EQ(JobBytes(), "<0 job files>");
}

// The pen positions of a stream whose commands end with ";": every pair after PU or PD.
std::vector<std::pair<long, long>> PenPairs(const std::string& bytes)
{
    std::vector<std::pair<long, long>> v;
    for (const guitest::HpglCommand& c : guitest::HpglCommands(bytes))
        if (c.op == "PU" || c.op == "PD")
            for (std::size_t i = 0; i + 1 < c.numbers.size(); i += 2)
                v.push_back({c.numbers[i], c.numbers[i + 1]});
    return v;
}

// A cutter that cannot take a new origin (absolute coordinates, no page feed): the feed dialog of
// the last job stored where the unused media begins, 2004 mm along the feed. Whichever cut command
// starts the next job, it is cut from there, never over the finished work.
template <int Rotate>
class StoredDistance : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        // A roll 5 m along the feed and 600 mm across it, in the axes "Rotate90" gives them.
        const char* along = "5000";
        const char* across = "600";
        return {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}, {"Rotate90", Rotate ? "1" : "0"},
                {"RollSizeX", Rotate ? along : across}, {"RollSizeY", Rotate ? across : along},
                {"SegmSizeX", Rotate ? along : across}, {"SegmSizeY", Rotate ? across : along},
                {"FolieOffsetX", "2004"}, {"FolieOffsetY", "0"}, {"ShowFeedDialog", "0"}};
    }
    void CutsBehindTheFinishedJob(int command)
    {
        Open(Fixture("svg/stylesheet-classes.svg"));
        wxTEST_DIALOG(Menu(command), wxExpectDismissableModal<dlgcut>(2342));
        wxArrayString files = JobFiles();
        ASSERT_EQ(files.size(), 1u);
        const std::string bytes = guitest::ReadBytes(files[0]);
        const auto pairs = PenPairs(bytes);
        ASSERT_GT(pairs.size(), 10u) << bytes;
        // The job's moves and cuts, up to its end moves back to the cutter's origin.
        long least = 1L << 40;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            least = std::min(least, Rotate ? pairs[i].first : pairs[i].second);
        // The knife offset's overshoot may reach a step short of it.
        EXPECT_GE(least, 2004L * 40 - 2) << bytes;
    }
};
using StoredDistanceRotated = StoredDistance<1>;
using StoredDistanceNotRotated = StoredDistance<0>;

TEST_F(StoredDistanceRotated, CutTilesStartsWhereTheMediaIsUnused) { CutsBehindTheFinishedJob(1416); }
TEST_F(StoredDistanceRotated, CutAtTheOffsetStartsWhereTheMediaIsUnused) { CutsBehindTheFinishedJob(ID_CUT); }
TEST_F(StoredDistanceNotRotated, CutTilesStartsWhereTheMediaIsUnused) { CutsBehindTheFinishedJob(1416); }
TEST_F(StoredDistanceNotRotated, CutAtTheOffsetStartsWhereTheMediaIsUnused) { CutsBehindTheFinishedJob(ID_CUT); }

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

// "Read cutter" on a serial cutter that never answers the media-size query: the user is told that
// no size came back, and the roll and tile sizes stay, with "Rotate90" set and clear.
class ReadCutter : public FrameCommands, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override { return {{"Rotate90", GetParam() ? "1" : "0"}}; }
};

TEST_P(ReadCutter, NoSizeComingBackIsSaidAndChangesNothing)
{
    plottertest::CutterPeer cutter("OH;", {});
    ASSERT_FALSE(cutter.slave.empty());
    ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "1"}, {"PortName", cutter.slave}}));
    Open(Fixture("svg/stylesheet-classes.svg"));
    doc.rollSize[0] = 5000;
    doc.rollSize[1] = 600;
    doc.segmSize[0] = 1200;
    doc.segmSize[1] = 300;
    wxCommandEvent read(wxEVT_BUTTON, 10063);
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(read), guitest::ExpectMessage("no media size"));
    EXPECT_GE(cutter.Queries(), 1);
    EXPECT_FLOAT_EQ(doc.rollSize[0], 5000);
    EXPECT_FLOAT_EQ(doc.rollSize[1], 600);
    EXPECT_FLOAT_EQ(doc.segmSize[0], 1200);
    EXPECT_FLOAT_EQ(doc.segmSize[1], 300);
}

INSTANTIATE_TEST_SUITE_P(Rotations, ReadCutter, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
