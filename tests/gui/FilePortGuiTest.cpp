// The file port as the program runs it in the shown main window (no reader of its temporary files): a port named by a path from the home folder ("~/cutter.plt") gets each job there, and
// head moves (a typed media offset, the jog's OK) leave the last job in it; a relative name or an
// empty one writes nowhere the user could find, so the Cut says why and no media counts as used.
// "Rotate90" set and clear.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "device/cPort.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "MediaModel.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/radiobut.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class FilePort : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        const bool r = GetParam();
        return {{"Rotate90", r ? "1" : "0"}, {"RollSizeX", r ? "5000" : "600"}, {"RollSizeY", r ? "600" : "5000"},
                {"SegmSizeX", r ? "5000" : "600"}, {"SegmSizeY", r ? "600" : "5000"}, {"FolieOffsetX", "0"},
                {"FolieOffsetY", "0"}, {"ShowFeedDialog", "0"}, {"PortName", "~/cutter.plt"}};
    }
    void SetUp() override
    {
        guitest::CutterFrameTest::SetUp();
        // The program as a user runs it: nobody reads its port files after the port is gone, nor
        // from a temporary folder.
        cPort::KeepFiles(false);
        cPort::UseTemporaryFiles(false);
        wxGetEnv("HOME", &userHome);
    }
    void TearDown() override
    {
        cPort::KeepFiles(true);
        cPort::UseTemporaryFiles(true);
        guitest::CutterFrameTest::TearDown();
    }
    // File > Cut, the dialog answered with its Cut button; what the user was told.
    std::vector<std::string> Cut()
    {
        guitest::MessageRecorder told;
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        return told.shown;
    }
    void Port(const std::string& name)
    {
        ASSERT_TRUE(guitest::SetConfigKeys({{"PortName", name}}));
        frame->LoadFrameSettings();
    }
    std::string Named() { return guitest::ReadBytes(userHome + "/cutter.plt"); }
    double Stored(const char* key)
    {
        double v = 0;
        guitest::ConfigKey(key).ToCDouble(&v);
        return v;
    }
    wxString userHome;
};

// A port named from the home folder ("~/cutter.plt") gets the job there.
TEST_P(FilePort, AJobGoesToAFileNamedFromTheHomeFolder)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const std::vector<std::string> said = Cut();
    EXPECT_TRUE(said.empty()) << said.front();
    const std::string job = Named();
    EXPECT_NE(job.find("PD"), std::string::npos) << "the job is in ~/cutter.plt: [" << job << "]";
    // The cutter fed a page past the job: its origin moved on.
    EXPECT_GT(Stored("MediaFedAlong"), 0) << "the job used media";
}

// A port named by its full path: a media offset typed into the side panel, then the jog moved and
// left with OK, send their head moves, and the file keeps the last job.
TEST_P(FilePort, HeadMovesLeaveTheLastJobInTheFile)
{
    Port(std::string((userHome + "/cutter.plt").utf8_str()));
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const std::vector<std::string> said = Cut();
    EXPECT_TRUE(said.empty()) << said.front();
    const std::string job = Named();
    ASSERT_NE(job.find("PD"), std::string::npos) << "[" << job << "]";
    const double along = Stored("FolieOffsetX");

    auto* offsetMode = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(10056, frame));
    ASSERT_NE(offsetMode, nullptr);
    offsetMode->SetValue(true);
    wxCommandEvent pick(wxEVT_RADIOBUTTON, 10056);
    pick.SetEventObject(offsetMode);
    offsetMode->GetEventHandler()->ProcessEvent(pick);
    guitest::TypeInto(PanelField(GetParam() ? 10054 : 10053), wxString::FromCDouble(along + 40, 2).utf8_str(),
                      WXK_RETURN);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along + 40);
    EXPECT_EQ(Named(), job) << "a typed offset leaves the last job in the file";
    {
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(along + 80, 10);
            guitest::ClickToEnd(d, ID_JOG_OK);
        });
        guitest::ClickButton(frame, 10049);
        ASSERT_EQ(jog.entered, 1);
    }
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along + 80);
    EXPECT_EQ(Named(), job) << "the jog's OK leaves the last job in the file";
}

TEST_P(FilePort, APortThatNamesNoFileSaysWhyAndUsesNoMedia)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const struct {
        const char* name;
        const char* said;
    } ports[] = {{"cutter.plt", "cutter.plt"}, {"", "No port is chosen"}};
    for (const auto& p : ports) {
        SCOPED_TRACE(std::string("PortName \"") + p.name + "\"");
        Port(p.name);
        const std::vector<std::string> said = Cut();
        ASSERT_EQ(said.size(), 1u) << "the Cut says why nothing was cut";
        EXPECT_NE(said[0].find(p.said), std::string::npos) << said[0];
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 0) << "no media counts as used";
        EXPECT_DOUBLE_EQ(Stored("MediaWorkAlong"), 0);
        EXPECT_FALSE(wxFileExists(userHome + "/cutter.plt"));
        EXPECT_FALSE(wxFileExists("cutter.plt")) << "nothing in the folder the program runs in";
        wxArrayString left;
        wxDir::GetAllFiles(jobs, &left);
        EXPECT_TRUE(left.empty()) << left[0];
    }
}

// A cutter that feeds pages (the generic HP-GL cutter) on a port named by its full path, as a user
// sets it: the cutter gets what the file held after each job, one job after the other, read here as
// the cutter reads it.
class FedPages : public FilePort {
protected:
    Keys ExtraKeys() const override
    {
        Keys k = FilePort::ExtraKeys();
        k.insert(k.end(), {{"TileDistance", "2"}, {"RollBackX", "0"}, {"RollBackY", "0"}, {"NumCopies", "1"},
                           {"StepbyStepCutting", "0"}, {"MediaFedAlong", "0"}, {"MediaClearAlong", "0"}});
        return k;
    }
    void SetUp() override
    {
        FilePort::SetUp();
        Port(std::string((userHome + "/cutter.plt").utf8_str()));
        Open(guitest::Fixture("svg/three-marks.svg"));
        cutter = std::make_unique<media::Model>(GetParam() ? 0 : 1);
    }
    // What the file holds once a job has replaced it (a new file in its place); empty while it
    // holds what was read last.
    std::string NewJob()
    {
        struct stat st;
        const wxString path = userHome + "/cutter.plt";
        if (stat(path.fn_str(), &st) != 0)
            return std::string();
        const std::vector<long long> id = {(long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                                           (long long)st.st_mtim.tv_nsec};
        if (id == lastFile)
            return std::string();
        lastFile = id;
        return guitest::ReadBytes(path);
    }
    // The cutter reads the file as the last job left it; returns what it read.
    std::string Read(const std::string& what)
    {
        const std::string got = NewJob();
        cutter->Read(got, what);
        return got;
    }
    // Where the program counts the cutter's origin to be, against where the page feeds put it.
    void ExpectStoredOrigin(const char* after)
    {
        EXPECT_NEAR(Stored("MediaFedAlong"), cutter->Origin() / 40, 0.03)
            << "after " << after << ": the next job starts where the program counts it to (stored offset " << Stored("FolieOffsetX") << ")";
    }
    // A job's file that starts with the media moves that waited for it: a page feed ahead of the
    // first cut.
    void ExpectFeedAheadOfTheJob(const std::string& job)
    {
        const std::size_t feed = job.find(NewOrigin() ? "PG;" : "PU");
        EXPECT_NE(feed, std::string::npos) << "[" << job << "]";
        EXPECT_LT(feed, job.find("PD")) << "the feed comes before the job: [" << job << "]";
    }
    bool NewOrigin() const { return guitest::ConfigKey("Manufacturer") == "Generic"; }
    void TestCutsThenCut()
    {
        std::string afterTestCut, afterCut;
        guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            afterTestCut = Read("the test pattern");
            guitest::ClickToEnd(d, ID_CUT_CUT);
        });
        guitest::MessageRecorder told;
        Menu(ID_CUT);
        EXPECT_TRUE(told.shown.empty()) << told.shown.front();
        ASSERT_EQ(dialog.entered, 1);
        EXPECT_NE(afterTestCut.find("PD"), std::string::npos) << "[" << afterTestCut << "]";
        const std::string job = Read("the job");
        ASSERT_NE(job.find("PD"), std::string::npos) << "the job is in the file: [" << job << "]";
        if (NewOrigin())
            ExpectFeedAheadOfTheJob(job);
        ASSERT_EQ(cutter->pieces.size(), 2u);
        EXPECT_EQ(cutter->Overlap(), "");
        EXPECT_GE(cutter->pieces[1].along0, cutter->pieces[0].along1) << "the job lies past the patterns";
        ExpectStoredOrigin("the job");
    }
    void FeedAfterAJob()
    {
        EXPECT_TRUE(Cut().empty());
        const std::string first = Read("the first job");
        ASSERT_NE(first.find("PD"), std::string::npos);
        std::string afterFeed = "(not read)";
        guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
            guitest::ClickButton(&d, ID_CUT_FEED);
            afterFeed = Read("the feed");
            guitest::ClickToEnd(d, ID_CUT_CLOSE);
        });
        Menu(ID_CUT);
        ASSERT_EQ(dialog.entered, 1);
        EXPECT_EQ(afterFeed, "") << "the file keeps the job";
        EXPECT_EQ(Named(), first);
        EXPECT_TRUE(Cut().empty());
        const std::string next = Read("the next job");
        // The forward move of the feed before the next job's first cut.
        const std::size_t jobAt = next.find("PD");
        ASSERT_NE(jobAt, std::string::npos) << "[" << next << "]";
        EXPECT_NE(next.rfind("IN;", jobAt), 0u) << "the feed's batch ahead of the job: [" << next << "]";
        ASSERT_EQ(cutter->pieces.size(), 2u);
        EXPECT_EQ(cutter->Overlap(), "");
        EXPECT_GE(cutter->pieces[1].along0, cutter->pieces[0].along1) << "the next job lies past the first";
        ExpectStoredOrigin("the next job");
    }
    std::unique_ptr<media::Model> cutter;
    std::vector<long long> lastFile;
};

// A cutter without a page feed (Roland GX-24) on a port named by its full path: its jobs, test
// cuts and the feed go into the file the same way.
class NamedFileRoland : public FedPages {
protected:
    Keys ExtraKeys() const override
    {
        Keys k = FedPages::ExtraKeys();
        k.insert(k.end(), {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}});
        return k;
    }
};

TEST_P(NamedFileRoland, TestCutsThenCutInTheSameDialogKeepTheJobPastThePatterns)
{
    TestCutsThenCut();
}

TEST_P(NamedFileRoland, TheFeedAfterAJobLeavesTheJobInTheFile)
{
    FeedAfterAJob();
}

// Test cuts, the Cut dialog closed, then the job: the patterns stay in the file after Close (the
// move past them cuts nothing), and the job's file holds the move past them with its page feed
// ahead of the job: the job is cut past the patterns, never over them.
TEST_P(FedPages, TestCutsThenTheNextJobAreCutOneAfterTheOther)
{
    guitest::InModal<dlgcut> testCuts([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        Read("the test pattern");
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(testCuts.entered, 1);
    EXPECT_EQ(Read("after Close"), "") << "the file still holds the patterns";
    EXPECT_NE(Named().find("PD"), std::string::npos);
    EXPECT_TRUE(Cut().empty());
    const std::string job = Read("the job");
    ExpectFeedAheadOfTheJob(job);
    ASSERT_EQ(cutter->pieces.size(), 2u);
    EXPECT_EQ(cutter->Overlap(), "");
    EXPECT_GE(cutter->pieces[1].along0, cutter->pieces[0].along1) << "the job lies past the patterns";
    ExpectStoredOrigin("the job");
}

// Test cuts, then Cut in the same dialog: the move past the patterns with its page feed goes into
// the file with the job, ahead of it; nothing of it is lost and the job lies past the patterns.
TEST_P(FedPages, TestCutsThenCutInTheSameDialogKeepTheFeedWithTheJob)
{
    TestCutsThenCut();
}

// The Cut dialog's Feed after a job (the media forward by the job's length and back) cuts nothing:
// the file keeps the job; the feed goes into the file with the next job, ahead of it.
TEST_P(FedPages, TheFeedAfterAJobLeavesTheJobInTheFile)
{
    FeedAfterAJob();
}

// The calibration rectangle, then the job: the job keeps the gap jobs keep (2 mm) from it, where
// the program counts the cutter's new origin to be.
TEST_P(FedPages, TheCalibrationRectangleLeavesTheGapJobsKeep)
{
    guitest::InModal<calibcutter> rectangle([&](calibcutter& d) {
        guitest::ClickButton(&d, ID_CALIB_CUT);
        guitest::ClickButton(&d, ID_CALIB_CANCEL);
        if (d.IsModal())
            d.EndModal(0);
    });
    RunCalibrationDialog(&doc);
    ASSERT_EQ(rectangle.entered, 1);
    Read("the calibration rectangle");
    ExpectStoredOrigin("the calibration rectangle");
    EXPECT_TRUE(Cut().empty());
    Read("the job");
    ASSERT_EQ(cutter->pieces.size(), 2u);
    EXPECT_EQ(cutter->Overlap(), "");
    // The knife's offset makes the job's first cut a little behind its origin.
    EXPECT_GE(cutter->pieces[1].along0, cutter->pieces[0].along1 + 2 * 40 - 0.5 * 40)
        << "the job keeps the gap from the rectangle";
}

// The feed dialog after a job: the next free offset taken ("Next free offset >") and Close: no page
// feed goes out, and the next job is cut beside the first, level with it, on the strip beside it.
TEST_P(FedPages, BesideTheLastJobTheFeedDialogsCloseFeedsNoPage)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"}}));
    guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
        guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
        guitest::ClickToEnd(d, ID_CUTSTATUS_CLOSE);
    });
    EXPECT_TRUE(Cut().empty());
    ASSERT_EQ(feed.entered, 1);
    const std::string first = Read("the first job");
    EXPECT_EQ(first.find("PG;"), std::string::npos) << "no page fed away: [" << first << "]";
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
    EXPECT_TRUE(Cut().empty());
    Read("the next job");
    ASSERT_EQ(cutter->pieces.size(), 2u);
    const media::Piece &a = cutter->pieces[0], &b = cutter->pieces[1];
    EXPECT_EQ(cutter->Overlap(), "");
    EXPECT_GE(b.across0, a.across1) << "beside the first job";
    EXPECT_NEAR(b.along0, a.along0, 3 * 40) << "level with the first job, not on a page fed past it";
    ExpectStoredOrigin("the next job");
}

INSTANTIATE_TEST_SUITE_P(Rotate90, FedPages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

INSTANTIATE_TEST_SUITE_P(Rotate90, NamedFileRoland, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

INSTANTIATE_TEST_SUITE_P(Rotate90, FilePort, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
