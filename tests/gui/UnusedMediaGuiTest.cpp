// Every job and every procedure that cuts starts where the unused media begins and leaves its work
// behind for the next, in the shown main window: a cutter that takes a new origin with its page
// feed, and ones that cannot (absolute coordinates, no page feed), which keep the next job past
// the finished work through the stored media offset. Serial cutters on a pseudo-terminal, network
// cutters and the file port, "Rotate90" set and clear; the media is read from the cutter's bytes.
#include "RollFixture.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using roll::Cutter;
using roll::Link;

class UnusedMedia : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    wxString Drawing() const override { return guitest::Fixture("svg/three-marks.svg"); }
    // Room for the long jobs that are stopped.
    double RollAlong() const override { return 50000; }
    bool NewOrigin() const { return std::string(GetParam().manufacturer) == "Generic"; }

    // File > Cut, the cut dialog answered with its Cut button.
    void Cut(const std::string& what)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        EXPECT_EQ(cut.shown.size(), 1u);
        Piece(what);
    }
    // "Cut tiles…", the same way.
    void CutTiles(const std::string& what)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(1416);
        EXPECT_EQ(cut.shown.size(), 1u);
        Piece(what);
    }
    // The piece read last.
    const media::Piece& Last() const { return model->pieces.back(); }
    // Where the next job is stored to start, millimetres along the media from its first origin.
    double StoredAlongOnTheMedia() { return model->Origin() / 40.0 + Stored("FolieOffsetX"); }
    // Nothing lies over earlier work, and nothing where the stored offset says the media is unused.
    void ExpectOneRoll()
    {
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
    }

};

// Two test cuts, the job from the cut dialog; the calibration rectangle; a job.
TEST_P(UnusedMedia, NoCutLiesOverEarlierWork)
{
    guitest::InModal<dlgcut> testCuts([&](dlgcut& d) {
        for (int i = 0; i < 2; ++i)
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
        guitest::ClickButton(&d, ID_CUT_CUT);
    });
    Menu(1416);
    ASSERT_EQ(testCuts.entered, 1);
    Piece("the test patterns and the job after them");
    Cut("the second job");
    guitest::InModal<calibcutter> rectangle([&](calibcutter& d) {
        guitest::ClickButton(&d, ID_CALIB_CUT);
        guitest::ClickButton(&d, ID_CALIB_CANCEL);
    });
    RunCalibrationDialog(doc.get());
    frame->LoadFrameSettings();
    Piece("the calibration rectangle");
    Cut("the job after the rectangle");
    EXPECT_EQ(model->pieces.size(), 4u);
    ExpectOneRoll();
}

// A job cut in steps starts where the one before it ended, and the stored offset follows its
// end, not its length.
TEST_P(UnusedMedia, JobsCutInStepsFollowOneAnother)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"StepbyStepCutting", "1"}, {"StepByStepLength", "60"}}));
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        Cut("job " + std::to_string(job) + " in steps");
        ExpectOneRoll();
        if (!NewOrigin()) {
            EXPECT_NEAR(StoredAlongOnTheMedia(), Last().along1 / 40.0 + 2, 1.0) << "the next job starts past this one";
        }
    }
}

// Quitting keeps where the unused media begins: the panel shows it at the next start and the first
// job of the new session lands past the last one of the old.
TEST_P(UnusedMedia, TheOffsetSurvivesARestartAndThePanelShowsIt)
{
    Cut("the last job of the session");
    const double along = Stored("FolieOffsetX");
    Restart();
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along);
    PanelShowsOffset(true);
    EXPECT_EQ(AlongField()->GetValue(), orvane::FormatLength(Stored("FolieOffsetX"), doc->GetUnit(), doc->decimals));
    Cut("the first job of the next session");
    ExpectOneRoll();
}

// A job stopped with Cancel or by its link counts as having used the media it was to cut: the next
// job starts past all of it, and the message says where.
TEST_P(UnusedMedia, AStoppedJobCountsAsUsedToItsWholeExtent)
{
    // Enough copies that the job is still going out when it is stopped.
    for (const bool cancel : {true, false}) {
        if (!cancel && GetParam().link == Link::kFile)
            continue;   // the file port does not fail
        SCOPED_TRACE(cancel ? "cancelled" : "the link failed");
        ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "60"}}));
        const JobStop stop = StopAJob(cancel, 3000, ID_CUT);
        EXPECT_TRUE(stop.stopped);
        ASSERT_EQ(stop.said.size(), 1u);
        EXPECT_NE(stop.said[0].find(cancel ? "You have cancelled" : "Can't communicate"), std::string::npos)
            << stop.said[0];
        EXPECT_NE(stop.said[0].find(NextStartSaid()), std::string::npos) << stop.said[0];
        Piece(cancel ? "the cancelled job" : "the job whose link failed");
        ASSERT_FALSE(model->pieces.empty());
        EXPECT_EQ(OverStoredOffset(), "");
        Cut("the job after it");
        ExpectOneRoll();
    }
}

// Jog left with Escape or the close box stores nothing; OK stores where the head went.
TEST_P(UnusedMedia, JogLeftWithEscapeOrTheCloseBoxStoresNothing)
{
    TypeOffset(82, 0);
    ASSERT_DOUBLE_EQ(Stored("FolieOffsetX"), 82);
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the close box");
        guitest::InModal<Jog> jog([&](Jog& d) { roll::Leave(d, escape); });
        guitest::ClickButton(frame, 10049);
        EXPECT_EQ(jog.entered, 1);
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 82);
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 0);
    }
    guitest::InModal<Jog> jog([&](Jog& d) {
        d.SetPosition(95, 12);
        guitest::ClickButton(&d, ID_JOG_OK);
    });
    guitest::ClickButton(frame, 10049);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 95);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 12);
    Piece("the jog moves");
    EXPECT_TRUE(model->pieces.empty());
}

// The laser calibration cuts its cross where the unused media begins and leaves it behind.
TEST_P(UnusedMedia, TheLaserCrossStartsPastEarlierWorkAndMovesTheOffset)
{
    Cut("a job");
    guitest::InModal<Jog> jog([&](Jog& d) {
        d.SetPosition(20, 30);
        guitest::ClickButton(&d, ID_JOG_OK);
    });
    Menu(1420);
    EXPECT_EQ(jog.entered, 1);
    Piece("the laser cross");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
    Cut("the job after the cross");
    ExpectOneRoll();
}

// The laser calibration's jog left with Escape measures nothing: the laser offsets stay as they
// were and nothing is said; the cross still counts as used.
TEST_P(UnusedMedia, TheLaserCalibrationLeftWithEscapeStoresNoOffsets)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"LaserXOffset", "7"}, {"LaserYOffset", "8"}}));
    frame->LoadFrameSettings();
    guitest::InModal<Jog> jog([&](Jog& d) {
        d.SetPosition(22, 31);
        roll::Leave(d, true);
    });
    boxes.Take();
    Menu(1420);
    EXPECT_EQ(jog.entered, 1);
    EXPECT_EQ(boxes.Take().size(), 2u) << "the two notes before the jog, nothing after it";
    EXPECT_DOUBLE_EQ(Stored("LaserXOffset"), 7);
    EXPECT_DOUBLE_EQ(Stored("LaserYOffset"), 8);
    Piece("the laser cross");
    ExpectOneRoll();
}

// After "Cut tiles…" the feed dialog offers the place beside what the job really used: the tiles
// start at the roll's edge, whatever offset across was stored; a job as wide as the roll leaves no
// room beside it.
TEST_P(UnusedMedia, TheFeedDialogAfterCutTilesOffersWhatTheNextJobUses)
{
    const double across = GetParam().rotate90 ? 160 : 200;
    for (const double roll : {600.0, across}) {
        SCOPED_TRACE("a roll " + std::to_string(roll) + " mm wide");
        const std::string w = wxString::FromCDouble(roll, 0).ToStdString();
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"},
                                            {"FolieOffsetY", "215"},
                                            {GetParam().rotate90 ? "RollSizeY" : "RollSizeX", w}}));
        doc->rollSize[GetParam().rotate90 ? 1 : 0] = float(roll);
        frame->LoadFrameSettings();
        double offered = -1;
        guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
            auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(ID_CUTSTATUS_OFFERED));
            ASSERT_NE(field, nullptr);
            offered = orvane::ReadLengthText(field->GetValue(), doc->GetUnit(), doc->decimals);
            guitest::ClickButton(&d, ID_CUTSTATUS_CLOSE);
        });
        CutTiles("the tiles");
        ASSERT_EQ(feed.entered, 1);
        const media::Piece tiles = Last();
        EXPECT_NEAR(tiles.across0 / 40.0, 0, 1) << "tiles start at the roll's edge";
        if (roll > across + 10) {
            EXPECT_NEAR(offered, tiles.across1 / 40.0 + 2, 1) << "beside the tiles";
        } else {
            EXPECT_DOUBLE_EQ(offered, 0) << "no room beside the tiles";
        }
        // The dialog sent the head nowhere the tiles did not use.
        ExpectOneRoll();
    }
}

// "Set origin here and feed" with the next free offset puts the next job beside the finished one
// on a cutter that cannot take a new origin, and behind it on one that feeds a page.
TEST_P(UnusedMedia, SetOriginHereAndFeedPutsTheNextJobBesideTheLast)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"}}));
    guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
        guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
        guitest::ClickButton(&d, ID_CUTSTATUS_ORIGINFEED);
    });
    Cut("the first job");
    ASSERT_EQ(feed.entered, 1);
    const media::Piece first = Last();
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
    Cut("the next job");
    const media::Piece next = Last();
    ExpectOneRoll();
    EXPECT_GE(next.across0, first.across1) << "beside the first job";
    if (!NewOrigin()) {
        EXPECT_NEAR(next.along0, first.along0, 40.0 * 3) << "level with the first job";
    }
}

// A job that does not fit across the roll because of the offset across the jog stored says so,
// and how to cut from the roll's edge again.
TEST_P(UnusedMedia, TheTooWideQuestionNamesTheStoredOffset)
{
    guitest::InModal<Jog> jog([&](Jog& d) {
        d.SetPosition(0, 450);
        guitest::ClickButton(&d, ID_JOG_OK);
    });
    guitest::ClickButton(frame, 10049);
    ASSERT_EQ(jog.entered, 1);
    ASSERT_DOUBLE_EQ(Stored("FolieOffsetY"), 450);
    boxes.Take();
    Cut("nothing: the user stops the job");
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("450.00 mm across"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("side panel"), std::string::npos) << said[0];
    EXPECT_TRUE(model->pieces.empty());
}

// An offset across typed into the side panel leaves a strip of the roll, and the drawing's tiles
// are laid out for it: the job is cut in that strip, and nothing is asked.
TEST_P(UnusedMedia, AnOffsetAcrossTypedTilesTheJobForTheStripLeft)
{
    TypeOffset(0, 450);
    boxes.Take();
    Cut("the job in tiles of the strip");
    const std::vector<std::string> said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_FALSE(model->pieces.empty());
    for (const media::Piece& p : model->pieces) {
        EXPECT_GE(p.across0 / 40.0, 450 - 1.0) << p.what << " lies before the offset across";
        EXPECT_LE(p.across1 / 40.0, RollAcross() + 1.0) << p.what << " lies past the roll's far edge";
    }
    ExpectOneRoll();
}

// After test cuts, the cut dialog's preview shows the job where the cut then puts it: past the
// patterns.
TEST_P(UnusedMedia, ThePreviewAfterATestCutShowsWhereTheJobGoes)
{
    double previewFrom = -1;
    guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        Piece("the test pattern");
        guitest::ClickButton(&d, ID_CUT_PREVIEW);
        if (auto* preview = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW))) {
            const PreviewModel& m = preview->GetPoints();
            for (std::size_t i = 0; i < m.PointCount(); ++i)
                if (m.IsCut(i)) {
                    const double a = GetParam().rotate90 ? m.X(i) : m.Y(i);
                    previewFrom = previewFrom < 0 ? a : std::min(previewFrom, a);
                }
        }
        guitest::ClickButton(&d, ID_CUT_CUT);
    });
    Menu(ID_CUT);
    ASSERT_EQ(dialog.entered, 1);
    Piece("the job");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
    // Millimetres along the media from the cutter's origin, as the preview draws them.
    const double jobFrom = (Last().along0 - Last().origin) / 40.0;
    ASSERT_GE(previewFrom, 0);
    EXPECT_NEAR(previewFrom, jobFrom, 0.5) << "the preview shows the job where it is cut";
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, UnusedMedia,
    testing::Values(Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"RolandFile", "Roland", "Roland GX-24", Link::kFile, false},
                    Cutter{"FoisonNetworkRotate90", "Foison", "Foison C24", Link::kNetwork, true},
                    Cutter{"FoisonSerial", "Foison", "Foison C24", Link::kSerial, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

} // namespace
