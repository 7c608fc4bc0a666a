// Test cuts as a sign maker makes them in the shown main window: the patterns count as used media
// before their first byte goes out, so a program that ends with the Cut dialog still open leaves
// them counted; on a narrow roll a new column starts before a pattern would pass the roll's edge.
// Serial cutters on a pseudo-terminal, network cutters and the file port, "Rotate90" set and
// clear; the media is read from the bytes the cutter received.
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/Jog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using roll::Cutter;
using roll::Link;

class TestCuts : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    wxString Drawing() const override { return guitest::Fixture("svg/three-marks.svg"); }
    double RollAlong() const override { return 5000; }
    bool Rotated() const { return GetParam().rotate90; }

    // File > Cut, the cut dialog answered with its Cut button.
    void Cut(const std::string& what)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        EXPECT_EQ(cut.shown.size(), 1u) << what;
        Piece(what);
    }
};

// Two test cuts, then the program killed with the Cut dialog still open (a crash, a power cut):
// the patterns were counted before their first byte, so where the unused media begins lies past
// them, and the next session's job is cut beside or behind them, never over them.
TEST_P(TestCuts, KilledWithTheCutDialogOpenTheNextJobStartsPastThePatterns)
{
    ASSERT_TRUE(KillWithTheCutDialogOpen(2)) << "the program made its test cuts";
    Piece("two test patterns, the program killed");
    ASSERT_EQ(model->pieces.size(), 1u) << "the cutter got the patterns";
    const media::Piece patterns = model->pieces[0];
    EXPECT_EQ(OverStoredOffset(), "") << "the stored offset lies past the patterns";

    Start();
    Cut("the first job after the restart");
    ASSERT_EQ(model->pieces.size(), 2u);
    EXPECT_EQ(model->Overlap(), "");
    EXPECT_GE(model->pieces[1].along0, patterns.along1) << "the job starts past the patterns along the feed";
}

// A roll 120 mm wide typed into the side panel; three test cuts: a new column starts before a
// pattern would reach past the roll's edge, so none asks whether to cut past it, every pattern lies
// on the roll and none over another.
TEST_P(TestCuts, OnANarrowRollANewColumnStartsBeforeAPatternWouldPassTheEdge)
{
    guitest::TypeInto(PanelField(Rotated() ? 10060 : 10061), "120", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc->rollSize[Rotated() ? 1 : 0], 120.0f);
    Take();
    boxes.Take();
    guitest::InModal<dlgcut> cut([&](dlgcut& d) {
        for (int i = 0; i < 3; ++i) {
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            Piece("test pattern " + std::to_string(i + 1));
        }
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(cut.entered, 1);
    const std::vector<std::string> said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_EQ(model->pieces.size(), 3u);
    for (const media::Piece& p : model->pieces) {
        EXPECT_LE(p.across1 / 40.0, 120 + 0.05) << p.what << " reaches past the roll's edge";
        EXPECT_GE(p.across0, 0) << p.what;
    }
    EXPECT_EQ(model->Overlap(), "");
    Cut("a job after them");
    EXPECT_EQ(model->Overlap(), "");
    EXPECT_EQ(OverStoredOffset(), "");
}

// A cutter whose page feed gives it a new origin past everything its head reached since the last.
class PageFeeds : public TestCuts {};

// The head jogged 40 mm along the feed, the jog left with its close box; the program started again;
// two test cuts, whose page feed takes the media past where the head went, not only past the
// patterns. Test cuts a few millimetres before the roll's end, as the cutter has the roll, then ask
// before they pass it, or stay on it.
TEST_P(PageFeeds, APageFeedGoesPastWhereTheHeadWentBeforeIt)
{
    {
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(40, 5);
            roll::Leave(d, false);
        });
        guitest::ClickButton(frame, 10049);
        ASSERT_EQ(jog.entered, 1);
    }
    Piece("the jog");
    Restart();
    {
        guitest::InModal<dlgcut> testCuts([&](dlgcut& d) {
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            guitest::ClickToEnd(d, ID_CUT_CLOSE);
        });
        Menu(ID_CUT);
        ASSERT_EQ(testCuts.entered, 1);
    }
    Piece("two test cuts");
    ASSERT_GE(model->Origin() / 40.0, 40) << "the cutter's page feed went past the head";

    TestCutAtTheRollsEnd();
    EXPECT_EQ(model->Overlap(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, PageFeeds,
    testing::Values(Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"GenericFile", "Generic", "HP-GL cutter 600 mm", Link::kFile, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cutters, TestCuts,
    testing::Values(Cutter{"RolandSerial", "Roland", "Roland GX-24", Link::kSerial, false},
                    Cutter{"RolandNetworkRotate90", "Roland", "Roland GX-24", Link::kNetwork, true},
                    Cutter{"RolandFile", "Roland", "Roland GX-24", Link::kFile, false},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"FoisonFileRotate90", "Foison", "Foison C24", Link::kFile, true}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

}  // namespace
