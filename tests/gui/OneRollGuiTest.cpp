// Nothing the user types, jogs or answers puts the next job over work cut earlier on the roll, in
// the shown main window: offsets typed into the side panel one field at a time, past the roll, or
// as the too-wide question advises; the jog's OK and Enter without a move; test cuts, the
// calibration rectangle and the laser cross at the roll's end; a program killed while a job goes
// out; a "config.xml" that cannot be written; tiles the program lays out itself with their weed
// frame. Serial cutters on a pseudo-terminal, network cutters and the file port, "Rotate90" set and
// clear; the media is read from the bytes the cutter received.
#include "RollFixture.h"
#include "cutting/UnusedMedia.h"
#include "device/cPort.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using roll::Cutter;
using roll::Link;

class OneRoll : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    wxString Drawing() const override { return guitest::Fixture("svg/three-marks.svg"); }
    double RollAlong() const override { return 50000; }
    bool Rotated() const { return GetParam().rotate90; }
    bool NewOrigin() const { return std::string(GetParam().manufacturer) == "Generic"; }

    // File > Cut, the cut dialog answered with its Cut button.
    void Cut(const std::string& what)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        EXPECT_EQ(cut.shown.size(), 1u) << what;
        Piece(what);
    }
    const media::Piece& Last() const { return model->pieces.back(); }
    void ExpectOneRoll()
    {
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
    }
    // Types into one of the side panel's offset fields as the user does, and Enter.
    void TypeOffsetField(wxTextCtrl* field, const char* text)
    {
        PanelShowsOffset(true);
        ASSERT_NE(field, nullptr);
        guitest::TypeInto(field, text, WXK_RETURN);
    }
    std::string Shown(wxTextCtrl* field) { return field ? field->GetValue().ToStdString() : "<none>"; }
    std::string Mm(double v) { return orvane::FormatLength(v, doc->GetUnit(), doc->decimals).ToStdString(); }
};

// Tiles of 300 mm along the feed typed, two jobs cut; then only the field across typed (120), a job,
// then 0 across with the field along left as the panel shows it, a job: the field along keeps what
// it shows, and no job lies over another. An offset past the roll's end or its far edge is refused
// with a message and changes nothing.
TEST_P(OneRoll, AnOffsetTypedInOneFieldKeepsTheOtherAndNothingIsCutDown)
{
    PanelShowsOffset(false);
    guitest::TypeInto(PanelField(Rotated() ? 10054 : 10053), "300", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc->segmSize[Rotated() ? 0 : 1], 300);
    Cut("job 1");
    Cut("job 2");
    ExpectOneRoll();
    const double along = Stored("FolieOffsetX");
    if (!NewOrigin()) {
        ASSERT_GT(along, 300) << "the unused media begins past the two jobs";
    }

    boxes.Take();
    TypeOffsetField(AcrossField(), "120");
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along) << "the field along was not typed in";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 120);
    EXPECT_EQ(Shown(AlongField()), Mm(along));
    Cut("job 3, 120 mm across");
    ExpectOneRoll();

    const double along3 = Stored("FolieOffsetX");
    TypeOffsetField(AcrossField(), "0");
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along3) << "the field along was not typed in";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 0);
    const std::vector<std::string> asked = boxes.Take();
    if (!NewOrigin()) {
        // A cutter that feeds pages is asked whether new media is loaded: 0, 0 on a roll it fed.
        EXPECT_TRUE(asked.empty()) << "an offset on unused media asks nothing";
    }
    Cut("job 4, at the roll's edge");
    ExpectOneRoll();

    // Past the roll: refused, and said.
    const double before[2] = {Stored("FolieOffsetX"), Stored("FolieOffsetY")};
    TypeOffsetField(AlongField(), "60000");
    TypeOffsetField(AcrossField(), "700");
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("past the roll's end"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("past the roll's far edge"), std::string::npos) << said[1];
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), before[0]);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), before[1]);
    EXPECT_EQ(Shown(AlongField()), Mm(before[0])) << "the panel shows the offset that stands";
}

// Job 1 (500 x 150 mm) at the roll's edge; the feed dialog's next free offset and "Set origin here
// and feed"; a drawing 450 mm across is too wide there, and the question says to type 0 across;
// No, and 0 typed across: the user is asked whether new media is loaded, No, and the next job is
// cut past job 1, not over it.
TEST_P(OneRoll, FollowingTheTooWideAdviceCutsNothingOverEarlierWork)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"}}));
    OpenSheet(500, 150);
    guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
        guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
        guitest::ClickButton(&d, ID_CUTSTATUS_ORIGINFEED);
    });
    Cut("job 1");
    ASSERT_EQ(feed.entered, 1);
    ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
    ASSERT_GT(Stored("FolieOffsetY"), 150) << "the next job goes beside job 1";

    OpenSheet(300, 450);
    boxes.Take();
    Cut("nothing: the job is too wide");
    std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("type 0 there as the offset across"), std::string::npos) << said[0];

    TypeOffsetField(AcrossField(), "0");
    said = boxes.Take();
    if (!NewOrigin()) {
        // The cutter keeps its origin: job 1 lies where a job at 0 x 0 would go.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Is new media loaded?"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("reaches " + wxString::FromCDouble(Stored("FolieOffsetX"), 2).ToStdString() + " mm"),
                  std::string::npos)
            << said[0];
        EXPECT_GE(Stored("FolieOffsetX"), (Last().along1 - Last().origin) / 40.0) << "past job 1";
    }
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 0);
    EXPECT_EQ(Shown(AlongField()), Mm(Stored("FolieOffsetX"))) << "the panel shows where the next job starts";
    Cut("job 3, at the roll's edge");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
}

// The jog's OK, and Enter in its position field, without a move store nothing: the next job starts
// past the last one. A move onto earlier work and OK asks first; No puts the next job past it.
TEST_P(OneRoll, TheJogsOkWithoutAMoveStoresNothing)
{
    Cut("job 1");
    const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter in the field" : "OK");
        guitest::InModal<Jog> jog([&](Jog& d) {
            if (enter) {
                auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(ID_JOG_X));
                ASSERT_NE(field, nullptr);
                guitest::ClickOn(field);
                guitest::PressKey(WXK_RETURN);
            } else {
                guitest::ClickOn(d.FindWindow(ID_JOG_OK));
            }
            guitest::Pump(2000, [&] { return !d.IsModal(); });
            if (d.IsModal())
                d.EndModal(0);
        });
        guitest::ClickButton(frame, 10049);
        EXPECT_EQ(jog.entered, 1);
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along);
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
    }
    Piece("the jog's moves");
    Cut("job 2");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();

    // The head moved onto job 2, OK: asked, No, and the next job goes past job 2.
    boxes.Take();
    guitest::InModal<Jog> onto([&](Jog& d) {
        d.SetPosition(std::max(1.0, (Last().along0 - Last().origin) / 40.0 + 5), 0);
        guitest::ClickOn(d.FindWindow(ID_JOG_OK));
        guitest::Pump(2000, [&] { return !d.IsModal(); });
        if (d.IsModal())
            d.EndModal(0);
    });
    guitest::ClickButton(frame, 10049);
    const std::vector<std::string> said = boxes.Take();
    if (!NewOrigin()) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Is new media loaded?"), std::string::npos) << said[0];
    }
    Piece("the jog's moves");
    Cut("job 3");
    ExpectOneRoll();
}

// A roll of 5 m whose unused media begins 10 mm before its end: the test pattern, the calibration
// rectangle and the laser cross ask before they go past it, as a job does; No sends nothing.
class RollsEnd : public OneRoll {
protected:
    double RollAlong() const override { return 5000; }
};

TEST_P(RollsEnd, TestCutsTheRectangleAndTheCrossAskBeforeGoingPastTheRollsEnd)
{
    // A cutter that feeds pages starts each piece at a new origin: the roll's end is where its
    // origin has come to, plus the offset.
    TypeOffset(4990, 0);
    ASSERT_DOUBLE_EQ(Stored("FolieOffsetX"), 4990);
    Take();
    boxes.cutPastTheMedia = false;
    boxes.Take();

    guitest::InModal<dlgcut> testCut([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(testCut.entered, 1);
    std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("The test pattern reaches"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the roll is 5000.00 mm long"), std::string::npos) << said[0];

    guitest::InModal<calibcutter> rectangle([&](calibcutter& d) {
        guitest::ClickButton(&d, ID_CALIB_CUT);
        guitest::ClickToEnd(d, ID_CALIB_CANCEL);
    });
    frame->SaveFrameSettings();
    RunCalibrationDialog(doc.get());
    frame->LoadFrameSettings();
    frame->RefreshAll();
    ASSERT_EQ(rectangle.entered, 1);
    said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("The calibration rectangle reaches"), std::string::npos) << said[0];

    guitest::InModal<Jog> jog([&](Jog& d) { guitest::ClickToEnd(d, ID_JOG_OK); });
    Menu(1420);
    EXPECT_EQ(jog.entered, 0) << "no cross, nothing to measure";
    said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("The laser calibration's cross reaches"), std::string::npos) << said[0];

    Piece("what the cutter got after the answers No");
    EXPECT_TRUE(model->pieces.empty()) << "nothing was cut";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 4990);

    // Yes cuts it there.
    boxes.cutPastTheMedia = true;
    guitest::InModal<dlgcut> again([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    Piece("the test pattern, Yes");
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_GT(model->pieces[0].along1 / 40.0, 5000) << "past the roll's end, as the user said";
}

// A roll of 500 mm: three jobs of 182 mm, the third cut past the roll's end at the user's word. The
// fourth finds nothing left of the roll: the user is asked whether new media is loaded, never told
// that a length is 0 or less. No cuts nothing, a preview neither; Yes starts the roll afresh and
// the job at its start.
class UsedUpRoll : public OneRoll {
protected:
    double RollAlong() const override { return 500; }
    // Every message that names a length of 0 or less, of those shown since the last look.
    static int ZeroLengthTexts(const std::vector<std::string>& said)
    {
        int n = 0;
        for (const std::string& s : said)
            n += s.find("0 or less") != std::string::npos;
        return n;
    }
};

TEST_P(UsedUpRoll, ARollUsedUpAsksWhetherNewMediaIsLoaded)
{
    OpenSheet(180, 100);
    boxes.cutPastTheMedia = true;
    for (int job = 1; job <= 3; ++job)
        Cut("job " + std::to_string(job));
    ASSERT_EQ(model->pieces.size(), 3u);
    EXPECT_EQ(boxes.mediaQuestions, 1) << "the third job went past the roll's end at the user's word";
    boxes.Take();

    // No: nothing is cut, nothing previewed, nothing stored.
    boxes.newMedia = false;
    const double fed = Stored("MediaFedAlong"), along = Stored("FolieOffsetX");
    guitest::ModalRecorder<dlgcut> noDialog(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
    Menu(ID_CUT);
    EXPECT_TRUE(noDialog.shown.empty()) << "asked before the job is set up";
    Menu(ID_PREVIEW);
    std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 2u);
    for (const std::string& s : said) {
        EXPECT_NE(s.find("Nothing is left of this roll"), std::string::npos) << s;
        EXPECT_NE(s.find("and it is 500.00 mm long"), std::string::npos) << s;
        EXPECT_NE(s.find("Is new media loaded?"), std::string::npos) << s;
    }
    EXPECT_EQ(ZeroLengthTexts(said), 0);
    EXPECT_EQ(guitest::TopWindowOf<dlg_Preview>(), nullptr) << "no preview of a job that would not be cut";
    Piece("after No");
    EXPECT_EQ(model->pieces.size(), 3u) << "nothing was cut";
    EXPECT_DOUBLE_EQ(Stored("MediaFedAlong"), fed);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along);

    // Yes: new media, the job at its start, and only the job counts as used of it.
    boxes.newMedia = true;
    const int asked = boxes.newMediaQuestions;
    model = std::make_unique<media::Model>(Rotated() ? 0 : 1);
    Cut("the job on the new roll");
    EXPECT_EQ(boxes.newMediaQuestions, asked + 1) << "asked once";
    said = boxes.Take();
    EXPECT_EQ(ZeroLengthTexts(said), 0);
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_NEAR((Last().along0 - Last().origin) / 40.0, 0, 1.0) << "at the new roll's start";
    EXPECT_EQ(boxes.mediaQuestions, 1) << "the job fits the new roll";
    EXPECT_LT(Stored("MediaFedAlong") + Stored("FolieOffsetX"), 200) << "only this job used the new roll";
    Cut("the next job on the new roll");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
}

// The cutter reports a roll shorter than what page feeds have used since the roll was loaded: the
// user is asked at once whether new media is loaded. No keeps the roll counted as it is (the next
// Cut asks again, never saying a length is 0 or less); Yes starts it afresh, and the next job is cut
// at its start without a question.
TEST_P(UsedUpRoll, AMediaSizeReadFromTheCutterAsksWhenItLeavesNothing)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"MediaFedAlong", "2131.6"}, {"RollSizeX", "3000"}, {"RollSizeY", "3000"}}));
    Restart();
    OpenSheet(180, 100);
    for (const bool newMedia : {false, true}) {
        SCOPED_TRACE(newMedia ? "Yes" : "No");
        boxes.newMedia = newMedia;
        boxes.Take();
        guitest::ClickButton(frame, 10063);
        EXPECT_FLOAT_EQ(doc->rollSize[Rotated() ? 0 : 1], 500.0f) << "the roll read";
        std::vector<std::string> said = boxes.Take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("it is 500.00 mm long"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("Is new media loaded?"), std::string::npos) << said[0];
        if (!newMedia) {
            EXPECT_DOUBLE_EQ(Stored("MediaFedAlong"), 2131.6);
            Menu(ID_CUT);
            said = boxes.Take();
            ASSERT_EQ(said.size(), 1u) << "the Cut asks again";
            EXPECT_NE(said[0].find("Is new media loaded?"), std::string::npos) << said[0];
            EXPECT_EQ(ZeroLengthTexts(said), 0);
            EXPECT_TRUE(model->pieces.empty());
        }
    }
    EXPECT_DOUBLE_EQ(Stored("MediaFedAlong"), 0);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 0);
    Cut("the job on the roll read");
    const std::vector<std::string> said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_NEAR((Last().along0 - Last().origin) / 40.0, 0, 1.0) << "at the roll's start";
}

// A network cutter switched off (nothing listens, the connection is refused): not a byte of the job
// left the program, so it gives its media back; the user hears the failure without being told that
// the media counts as used, and the next job lands where this one would have.
class RefusedConnection : public OneRoll {};

TEST_P(RefusedConnection, AJobThatNeverLeftGivesItsMediaBack)
{
    Cut("the job before");
    ASSERT_EQ(model->pieces.size(), 1u);
    const char* keys[] = {"FolieOffsetX", "FolieOffsetY", "MediaClearAlong", "MediaFedAlong", "MediaWorkAlong"};
    std::vector<double> before;
    for (const char* k : keys)
        before.push_back(Stored(k));
    NewNetworkCutter(loopback::Listener::kReadAll).Close();
    boxes.Take();
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        EXPECT_EQ(cut.shown.size(), 1u);
    }
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Can't communicate"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("counts as used"), std::string::npos) << said[0];
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_DOUBLE_EQ(Stored(keys[i]), before[i]) << keys[i];

    NewNetworkCutter(loopback::Listener::kReadAll);
    Cut("the job once the cutter listens again");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
    EXPECT_LT((Last().along0 - model->pieces[0].along1) / 40.0, 5.0) << "no media left unused for the refused job";
}

// A banner 1 mm narrower than the roll (the width the cutter cuts): the roll's width entered in the
// side panel, the program lays the tiles out itself; with the weed frame on, the Cut asks no
// question and every cut lies on the roll, frame and knife included.
TEST_P(OneRoll, TilesTheProgramLaysOutFitTheRollWithTheirWeedFrame)
{
    const double width = std::string(GetParam().model) == "Roland GX-24" ? 584 : 600;
    ASSERT_TRUE(guitest::SetConfigKeys({{"WeedFrame", "1"}}));
    OpenSheet(1200, width - 1);
    // The field that holds the roll's width across the feed: Y with "Rotate90", X without.
    guitest::TypeInto(PanelField(Rotated() ? 10060 : 10061), wxString::FromCDouble(width, 0).utf8_str(),
                      WXK_RETURN);
    ASSERT_FLOAT_EQ(doc->rollSize[Rotated() ? 1 : 0], float(width));
    boxes.Take();
    Cut("the banner's tiles");
    EXPECT_EQ(boxes.mediaQuestions, 0) << (boxes.shown.empty() ? std::string() : boxes.shown.front());
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_LE(Last().across1 / 40.0, width + 2 * 0.25 + 0.05) << "the frame lies on the roll";
    EXPECT_GE(Last().across0 / 40.0, -0.5);
}

// A 24-inch vinyl (610 mm) typed as the roll's width is taken as loaded, wider than the cutter cuts
// (the Roland GX-24's 584 mm) or not; the tiles the program lays out stay inside what the cutter
// cuts with their weed frame, the Cut asks nothing, and every cut lies inside that width.
TEST_P(OneRoll, AVinylWiderThanTheCutterCutsIsTakenAndEveryCutStaysInsideWhatItCuts)
{
    const std::string m = GetParam().model;
    const double cuts = std::min(610.0, m == "Roland GX-24" ? 584.0 : m == "Foison C24" ? 630.0 : 600.0);
    ASSERT_TRUE(guitest::SetConfigKeys({{"WeedFrame", "1"}}));
    OpenSheet(1200, 700);
    boxes.Take();
    guitest::TypeInto(PanelField(Rotated() ? 10060 : 10061), "610", WXK_RETURN);
    const std::vector<std::string> said = boxes.Take();
    EXPECT_TRUE(said.empty()) << said.front();
    const int across = Rotated() ? 1 : 0;
    ASSERT_FLOAT_EQ(doc->rollSize[across], 610) << "the roll is taken as loaded";
    EXPECT_NEAR(doc->segmSize[across], cuts - 2 * doc->weedFrameDistans, 0.05);
    Cut("the banner's tiles");
    EXPECT_EQ(boxes.mediaQuestions, 0) << (boxes.shown.empty() ? std::string() : boxes.shown.front());
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_LE(Last().across1 / 40.0, cuts + 2 * 0.25 + 0.05) << "every cut lies inside what the cutter cuts";
    EXPECT_GE(Last().across0 / 40.0, -0.5);
}

// Where the unused media begins cannot be written to "config.xml" (a full disk, a read-only home):
// the session keeps it, so jobs follow one another, and the user hears it once. Once the file can
// be written again, quitting stores it, and the next session starts past the jobs.
TEST_P(OneRoll, WhenTheOffsetCannotBeStoredTheSessionKeepsItAndSaysSo)
{
    BlockConfig(true);
    boxes.Take();
    Cut("job 1");
    Cut("job 2");
    Cut("job 3");
    ASSERT_EQ(model->pieces.size(), 3u);
    ExpectOneRoll();
    const std::vector<std::string> said = boxes.Take();
    int told = 0;
    for (const std::string& s : said)
        told += s.find("could not be stored") != std::string::npos;
    EXPECT_EQ(told, 1) << "told once";
    const UnusedMedia kept = UnusedMedia::Stored();
    if (!NewOrigin()) {
        EXPECT_GT(kept.along, (Last().along1 - Last().origin) / 40.0 - 1) << "the session keeps the offset";
    }
    PanelShowsOffset(true);
    EXPECT_EQ(Shown(AlongField()), Mm(kept.along)) << "the panel shows the offset the session keeps";

    BlockConfig(false);
    Restart();
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), kept.along) << "stored when the program quit";
    Cut("the first job of the next session");
    ExpectOneRoll();
}

// The program killed while a job of ten copies goes out to a slow cutter: the media the job was to
// use counted before its first byte went out, so the next session's job starts past all of it.
TEST_P(OneRoll, AJobKilledWhileItGoesOutCountsAsUsed)
{
    if (GetParam().link == Link::kFile)
        GTEST_SKIP() << "the file port takes a job at once: no cutter to stall";
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "10"}}));
    // The job's whole length, from a cut the cutter took whole.
    Cut("the ten copies, cut whole");
    ASSERT_EQ(model->pieces.size(), 1u);
    const double length = (model->pieces[0].along1 - model->pieces[0].along0) / 40.0;

    // New media, the next job at 717 mm.
    boxes.newMedia = true;
    TypeOffset(717, 0);
    boxes.newMedia = false;
    model = std::make_unique<media::Model>(Rotated() ? 0 : 1);
    ASSERT_DOUBLE_EQ(Stored("FolieOffsetX"), 717);

    // The program started again, cutting the ten copies; killed once the cutter has some of them.
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "10"}}));
    ASSERT_TRUE(KillWhileAJobGoesOut(6000)) << "the program got the job out to the cutter";
    Piece("the ten copies, killed");
    ASSERT_EQ(model->pieces.size(), 1u);
    EXPECT_GE(Stored("FolieOffsetX"), 717 + length) << "the job counts as used to its whole extent";

    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "1"}}));
    Start();
    Cut("the first job after the restart");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();
    EXPECT_GE(Last().along0 / 40.0, 717 + length - 0.5) << "past the whole of the killed job";
}

// Ten copies whose link fails part-way, then one copy beside them: a cutter that feeds pages takes
// the media past everything its head reached since its last feed, the stopped job's part among it.
// Test cuts a few millimetres before the roll's end, as the cutter has the roll, are asked about or
// stay on the roll; nothing lies over the stopped job.
TEST_P(OneRoll, AJobBesideAStoppedOneLeavesTheRollCountedPastBoth)
{
    if (GetParam().link == Link::kFile)
        GTEST_SKIP() << "the file port takes a job at once: no link to fail";
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "10"}, {"ShowFeedDialog", "0"}}));
    const JobStop stop = StopAJob(false, 8000, ID_CUT);
    Piece("ten copies, the link failed");
    ASSERT_TRUE(stop.stopped);
    ASSERT_EQ(model->pieces.size(), 1u);

    TypeOffset(0, std::ceil(model->pieces[0].across1 / 40.0) + 5);
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "1"}}));
    Cut("one copy beside them");
    ASSERT_EQ(model->pieces.size(), 2u);
    ExpectOneRoll();

    TestCutAtTheRollsEnd();
    ExpectOneRoll();
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, OneRoll,
    testing::Values(Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"RolandNetwork", "Roland", "Roland GX-24", Link::kNetwork, false},
                    Cutter{"FoisonFileRotate90", "Foison", "Foison C24", Link::kFile, true},
                    Cutter{"FoisonFile", "Foison", "Foison C24", Link::kFile, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cutters, RefusedConnection,
    testing::Values(Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"RolandNetworkRotate90", "Roland", "Roland GX-24", Link::kNetwork, true}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cutters, UsedUpRoll,
    testing::Values(Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cutters, RollsEnd,
    testing::Values(Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"RolandFile", "Roland", "Roland GX-24", Link::kFile, false},
                    Cutter{"FoisonNetworkRotate90", "Foison", "Foison C24", Link::kNetwork, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

} // namespace

namespace roll {

// The program as a user starts it on the settings of a test's HOME, cutting the drawing once with
// File > Cut (the cut dialog answered with Cut, a job past the media with No, any other question
// with Yes); the test ends it while the job goes out.
int CutAsTheProgram(const wxString& file)
{
    // With ORVANE_TEST_TEST_CUTS the cut dialog makes that many test cuts and then stays open,
    // as the user leaves it; the test ends the program then (the file named by ORVANE_TEST_DONE
    // tells it the test cuts are made). The file port's jobs stay for the test to read.
    const char* cuts = std::getenv("ORVANE_TEST_TEST_CUTS");
    const int testCuts = cuts ? std::atoi(cuts) : 0;
    if (testCuts > 0) {
        cPort::KeepFiles(true);
        cPort::UseTemporaryFiles(true);
    }
    struct Answers : wxModalDialogHook {
        explicit Answers(int testCuts) : testCuts(testCuts) { Register(); }
        ~Answers() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* cut = dynamic_cast<dlgcut*>(d); cut && testCuts > 0) {
                cut->CallAfter([cut, n = testCuts] {
                    guitest::Pump(300);
                    for (int i = 0; i < n; ++i)
                        guitest::ClickButton(cut, ID_CUT_TESTCUT);
                    if (const char* done = std::getenv("ORVANE_TEST_DONE"))
                        std::ofstream(done) << n << "\n";
                });
                return wxID_NONE;
            }
            if (dynamic_cast<dlgcut*>(d))
                return ID_CUT_CUT;
            auto* box = dynamic_cast<wxMessageDialog*>(d);
            if (!box)
                return wxID_NONE;
            if (!(box->GetMessageDialogStyle() & wxYES_NO))
                return wxID_OK;
            return box->GetMessage().Contains("Cut anyway?") ? wxID_NO : wxID_YES;
        }
        void Exit(wxDialog*) override {}
        int testCuts;
    } answers(testCuts);
    cDocument doc;
    doc.InitDocument();
    auto* frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                           wxDEFAULT_FRAME_STYLE, &doc);
    frame->Show();
    guitest::Pump(200);
    if (doc.OpenFile(file) != 1)
        return 2;
    frame->RefreshAll();
    wxCommandEvent cut(wxEVT_MENU, ID_CUT);
    cut.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(cut);
    frame->Destroy();
    guitest::Pump(100);
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
    return 0;
}

} // namespace roll
