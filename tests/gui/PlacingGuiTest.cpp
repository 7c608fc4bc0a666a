// Where the user places the next job, in the shown main window: an offset typed into the side panel
// or jogged to, beside earlier work or past what page feeds have left of the roll, in millimetres
// or inches. Serial cutters on a pseudo-terminal, network cutters and the file port, "Rotate90" set
// and clear; the media is read from the bytes the cutter received.
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using roll::Cutter;
using roll::Link;

class Placing : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    double RollAlong() const override { return 5000; }
    // File > Cut, the cut dialog answered with its Cut button; whether it opened.
    bool Cut(const std::string& what)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        Piece(what);
        return cut.shown.size() == 1;
    }
    void ExpectOneRoll()
    {
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
    }
    // The display unit the side panel shows (0 mm, 1 cm, 2 inch), with the units button.
    void UseUnit(int unit)
    {
        for (int i = 0; i < 3 && doc->GetUnit() != unit; ++i)
            guitest::ClickButton(frame, 10072);
        ASSERT_EQ(doc->GetUnit(), unit);
    }
};

// A sign cut 300 mm across from the roll's edge (0-500 x 300-450 mm); then 0 and 0 typed: the
// strip at the roll's edge beside the sign is free, so nothing is asked and the offset is taken as
// typed. A job there too wide for the strip is asked about, and No cuts nothing; one that fits is
// cut beside the sign. Nothing lies over anything.
TEST_P(Placing, APlaceBesideEarlierWorkAtTheRollsEdgeIsFree)
{
    OpenSheet(500, 150);
    TypeOffset(0, 300);
    ASSERT_TRUE(Cut("the sign, 300 mm across"));
    ASSERT_EQ(model->pieces.size(), 1u);

    boxes.Take();
    TypeOffset(0, 0);
    std::vector<std::string> said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 0) << "taken as typed";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 0);
    ExpectOneRoll();

    OpenSheet(400, 350);
    boxes.cutPastTheMedia = false;
    Cut("a job 350 mm across, No");
    said = boxes.Take();
    ASSERT_EQ(said.size(), 1u) << "asked before it is cut over the sign";
    EXPECT_NE(said[0].find("would be cut over it"), std::string::npos) << said[0];
    EXPECT_EQ(model->pieces.size(), 1u) << "No cuts nothing";

    OpenSheet(400, 200);
    Cut("a job 200 mm across, beside the sign");
    said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_EQ(model->pieces.size(), 2u);
    EXPECT_LT(model->pieces[1].along0 / 40.0, 1) << "beside the sign, from the offset";
    ExpectOneRoll();
    Cut("the next job");
    ExpectOneRoll();
}

// In inch units the placing question gives inches: the media offset typed as 1 inch onto earlier
// work is asked about in the unit the user typed.
TEST_P(Placing, ThePlacingQuestionSpeaksTheUnitTheUserTypes)
{
    OpenSheet(200, 150);
    ASSERT_TRUE(Cut("a job"));
    UseUnit(2);
    boxes.Take();
    PanelShowsOffset(true);
    guitest::TypeInto(AlongField(), "1", 0);
    guitest::TypeInto(AcrossField(), "0", WXK_RETURN);
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("a job at 1.0000 inch along and 0.0000 inch across"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find(" mm"), std::string::npos) << said[0];
    UseUnit(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, Placing,
    testing::Values(Cutter{"RolandSerial", "Roland", "Roland GX-24", Link::kSerial, false},
                    Cutter{"RolandFileRotate90", "Roland", "Roland GX-24", Link::kFile, true},
                    Cutter{"FoisonNetworkRotate90", "Foison", "Foison C24", Link::kNetwork, true},
                    Cutter{"FoisonNetwork", "Foison", "Foison C24", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

// The strip at the roll's edge beside earlier work, as a user comes to use it: a sign cut 300 mm
// across from the edge (0-500 x 300-450 mm), then the head jogged beside it, 100 mm across, and OK.
class BesideEarlierWork : public Placing {
protected:
    void SetUp() override
    {
        Placing::SetUp();
        if (HasFatalFailure())
            return;
        OpenSheet(500, 150);
        TypeOffset(0, 300);
        ASSERT_TRUE(Cut("the sign, 300 mm across"));
        boxes.Take();
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(40, 100);
            guitest::ClickToEnd(d, ID_JOG_OK);
        });
        guitest::ClickButton(frame, 10049);
        ASSERT_EQ(jog.entered, 1);
        Piece("the jog beside the sign");
        const std::vector<std::string> said = boxes.Take();
        EXPECT_TRUE(said.empty()) << "beside the sign nothing is asked: " << said.front();
        ASSERT_DOUBLE_EQ(Stored("FolieOffsetX"), 40);
        ASSERT_DOUBLE_EQ(Stored("FolieOffsetY"), 100);
    }
    bool PageFeeds() const { return std::string(GetParam().manufacturer) == "Generic"; }
    // The next job, wider than the strip (300 mm across), at the stored offset: cut where it lies
    // over nothing, or asked about first.
    void NextWideJob(const std::vector<std::string>& skip = {})
    {
        OpenSheet(200, 300);
        const std::size_t before = model->pieces.size();
        boxes.cutPastTheMedia = false;
        Cut("the next job, 300 mm across");
        const std::vector<std::string> said = boxes.Take();
        EXPECT_EQ(model->Overlap(skip), "");
        EXPECT_EQ(OverStoredOffset(), "");
        if (model->pieces.size() == before) {
            EXPECT_FALSE(said.empty()) << "a job that is not cut is asked about";
        }
    }
    // A job that fits the strip (150 mm across) is cut there, the feed dialog after it left one of
    // four ways; then the next, wider job.
    void JobInTheStrip(int way)
    {
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", way == 0 ? "0" : "1"}}));
        guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
            if (way >= 2)
                guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
            guitest::ClickButton(&d, way == 2 ? ID_CUTSTATUS_ORIGINFEED : ID_CUTSTATUS_CLOSE);
            guitest::Pump(2000, [&] { return !d.IsModal(); });
            if (d.IsModal())
                d.EndModal(0);
        });
        OpenSheet(200, 150);
        ASSERT_TRUE(Cut("a job in the strip, 150 mm across"));
        EXPECT_EQ(feed.entered, way == 0 ? 0 : 1);
        const std::vector<std::string> said = boxes.Take();
        EXPECT_TRUE(said.empty()) << "the job fits the strip: " << said.front();
        ASSERT_EQ(model->pieces.size(), 2u);
        if (!PageFeeds()) {
            EXPECT_LT(model->pieces[1].along0 / 40.0, 45) << "in the strip, beside the sign";
        }
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
        NextWideJob();
    }
};

// A job that fits the strip is cut there; the next job, too wide for the strip, goes past the sign,
// not over it, however the feed dialog is left after the job in the strip: with no dialog, with its
// Close, or with the next free offset beside the job and "Set origin here and feed" or Close.
TEST_P(BesideEarlierWork, AJobInTheStripLeavesTheNextOneOffTheSign) { JobInTheStrip(0); }
TEST_P(BesideEarlierWork, AJobInTheStripAndTheFeedDialogsCloseLeaveTheNextOneOffTheSign) { JobInTheStrip(1); }
TEST_P(BesideEarlierWork, AJobInTheStripAndTheNextFreeOffsetWithAFeedLeaveTheNextOneOffTheSign) { JobInTheStrip(2); }
TEST_P(BesideEarlierWork, AJobInTheStripAndTheNextFreeOffsetWithCloseLeaveTheNextOneOffTheSign) { JobInTheStrip(3); }

// The brand's contour cut at the place jogged to, beside the sign: it cuts where its printed sheet
// lies, and the next job still goes past the sign.
TEST_P(BesideEarlierWork, AContourCutThereLeavesTheNextJobOffTheSign)
{
    if (std::string(GetParam().manufacturer) != "Foison")
        GTEST_SKIP() << "the brand's contour cut reads its marks on a cutter that answers";
    ASSERT_EQ(doc->OpenFile(guitest::Fixture("svg/three-marks.svg")), 1);
    frame->RefreshAll();
    const std::size_t before = model->pieces.size();
    Menu(1425);
    Piece("the brand contour cut");
    ASSERT_GT(model->pieces.size(), before) << "the contour cut was cut";
    EXPECT_EQ(OverStoredOffset(), "");
    NextWideJob({"the brand contour cut"});
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, BesideEarlierWork,
    testing::Values(Cutter{"RolandSerial", "Roland", "Roland GX-24", Link::kSerial, false},
                    Cutter{"RolandFileRotate90", "Roland", "Roland GX-24", Link::kFile, true},
                    Cutter{"FoisonNetwork", "Foison", "Foison C24", Link::kNetwork, false},
                    Cutter{"FoisonSerialRotate90", "Foison", "Foison C24", Link::kSerial, true},
                    Cutter{"GenericNamedFileRotate90", "Generic", "HP-GL cutter 600 mm", Link::kFile, true, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

// A cutter whose page feed gives it a new origin: what the page feeds have left of the roll is
// what an offset may reach.
class FedRoll : public Placing {};

// Test cuts a few millimetres before the roll's end take the media there with their page feed;
// an offset typed past what is left of the roll is refused with a message and changes nothing,
// and the jog goes no further than what is left.
TEST_P(FedRoll, AnOffsetPastWhatPageFeedsLeftIsRefusedAndTheJogStopsThere)
{
    TypeOffset(3990, 0);
    {
        guitest::InModal<dlgcut> testCut([&](dlgcut& d) {
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            guitest::ClickToEnd(d, ID_CUT_CLOSE);
        });
        Menu(ID_CUT);
        ASSERT_EQ(testCut.entered, 1);
    }
    Piece("a test cut at 3990 mm");
    const double fed = Stored("MediaFedAlong");
    ASSERT_GT(fed, 4000) << "the page feed took the media past the test cut";
    const double left = RollAlong() - fed;

    const double before[2] = {Stored("FolieOffsetX"), Stored("FolieOffsetY")};
    boxes.Take();
    TypeOffset(2000, 0);
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u) << "told";
    EXPECT_NE(said[0].find("past the roll's end"), std::string::npos) << said[0];
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), before[0]) << "the offset stays";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), before[1]);

    {
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(2000, 0);
            EXPECT_LE(d.GetJogX(), left + 0.01) << "the head goes no further than the roll left";
            guitest::ClickToEnd(d, ID_JOG_OK);
        });
        guitest::ClickButton(frame, 10049);
        ASSERT_EQ(jog.entered, 1);
    }
    Piece("the jog");
    EXPECT_LE(Stored("FolieOffsetX"), left + 0.01);
    EXPECT_LE(model->FarthestHead() / 40.0, RollAlong() + 0.5) << "the head stayed on the roll";
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, FedRoll,
    testing::Values(Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

}  // namespace
