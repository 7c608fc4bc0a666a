// The commands a shop uses every day, in the shown main window with a cutter on a pseudo-terminal,
// on the network or on the file port, "Rotate90" set and clear: a job cut in steps that ends after
// the job leaves the head past it; the Cut dialog's feed asks before it feeds past the roll's end;
// the laser calibration's first message left with Escape or its close box cuts nothing; No to a job
// past the roll's end sends nothing, test cuts made before it included; another cutter chosen after
// page feeds shows and asks one number for the roll; after a job placed beside the last one, a
// feed onto fresh media starts the next job at the roll's edge again. The media is read from the
// bytes the cutter received. A file handed over while the laser calibration runs opens once it is
// over.
#include "RollFixture.h"
#include "app/OrvaneApp.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/settings/dlgplotter.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using roll::Cutter;
using roll::Link;

class ShopDay : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    wxString Drawing() const override { return guitest::Fixture("svg/three-marks.svg"); }
    bool Rotated() const { return GetParam().rotate90; }
    bool FeedsPages() const { return std::string(GetParam().manufacturer) == "Generic"; }
    std::string Mm(double v) { return orvane::FormatLength(v, doc->GetUnit(), doc->decimals).ToStdString(); }
    // File > Cut; set runs in the Cut dialog before its Cut button is pressed.
    void Cut(const std::string& what, std::function<void(dlgcut&)> set = nullptr)
    {
        guitest::InModal<dlgcut> cut([&](dlgcut& d) {
            if (set)
                set(d);
            guitest::ClickToEnd(d, ID_CUT_CUT);
        });
        Menu(ID_CUT);
        EXPECT_EQ(cut.entered, 1) << what;
        Piece(what);
    }
    const media::Piece& Last() const { return model->pieces.back(); }
};

// A job cut in steps of 50 mm with "End after job", at a media offset of 1000 mm, three times: each
// job lies at the offset the last one left, and the head ends past the job it cut, never back over
// the finished work.
TEST_P(ShopDay, CutInStepsWithEndAfterJobLeavesTheHeadPastTheJob)
{
    TypeOffset(1000, 0);
    Take();
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        Cut("job " + std::to_string(job) + " in steps", [&](dlgcut& d) {
            auto* steps = dynamic_cast<wxCheckBox*>(d.FindWindow(ID_CUT_STEPBYSTEP));
            auto* length = dynamic_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_CUT_STEPLENGTH));
            auto* end = dynamic_cast<wxChoice*>(d.FindWindow(ID_CUT_ENDPOSITION));
            ASSERT_TRUE(steps && length && end);
            steps->SetValue(true);
            length->SetValue(orvane::FormatLength(50, doc->GetUnit(), doc->decimals));
            end->SetSelection(1);
        });
        ASSERT_EQ(model->pieces.size(), std::size_t(job));
        EXPECT_GE(Last().along0 / 40.0, 1000 - 1) << "at the offset, past the used media";
        EXPECT_GE(model->HeadAlong(), Last().along1 - 0.5 * 40)
            << "the head ends " << (Last().along1 - model->HeadAlong()) / 40.0 << " mm back from the job's end";
        EXPECT_EQ(model->PieceUnderTheHead(model->pieces.size()), "");
    }
    EXPECT_EQ(model->Overlap(), "");
    EXPECT_EQ(OverStoredOffset(), "");
}

// A roll of 5 m, the media offset 4850 mm, a test pattern there: the Cut dialog's Feed, which
// moves the media forward by the job's length from past the pattern, where the job starts, asks
// before it goes past the roll's end; No sends nothing, Yes feeds.
class ShortRoll : public ShopDay {
protected:
    double RollAlong() const override { return 5000; }
};

TEST_P(ShortRoll, TheFeedAsksBeforeGoingPastTheRollsEnd)
{
    TypeOffset(4850, 0);
    Take();
    boxes.Take();
    std::string afterNo = "(not read)", afterYes;
    std::vector<std::string> said;
    double next = 0;
    guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        Piece("the test pattern");
        // The job starts past the pattern, and so does the media the feed pulls out for it.
        next = Stored("FolieOffsetX");
        boxes.Take();
        boxes.cutPastTheMedia = false;
        guitest::ClickButton(&d, ID_CUT_FEED);
        said = boxes.Take();
        afterNo = Take();
        boxes.cutPastTheMedia = true;
        guitest::ClickButton(&d, ID_CUT_FEED);
        afterYes = Take();
        boxes.cutPastTheMedia = false;
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(dialog.entered, 1);
    ASSERT_EQ(model->pieces.size(), 1u) << "the test pattern";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("The feed reaches"), std::string::npos) << said[0];
    EXPECT_GT(next, 4850 + 16);
    EXPECT_NE(said[0].find("from " + Mm(next) + " mm on, and the roll is 5000.00 mm long"), std::string::npos)
        << said[0];
    EXPECT_NE(said[0].find("Feed anyway?"), std::string::npos) << said[0];
    EXPECT_EQ(afterNo, "") << "No sends nothing";
    media::Model fed(Rotated() ? 0 : 1);
    fed.Read(afterYes, "the feed");
    EXPECT_GT(model->Origin() / 40.0 + fed.FarthestHead() / 40.0, 5000) << "Yes feeds: [" << afterYes << "]";
}

// Without a test cut the feed is asked about from the media offset too: the media the next job is
// cut on reaches past the roll's end, wherever the cutter's origin was left.
TEST_P(ShortRoll, TheFeedWithoutATestCutAsksFromTheMediaOffset)
{
    TypeOffset(4850, 0);
    Take();
    boxes.Take();
    boxes.cutPastTheMedia = false;
    std::vector<std::string> said;
    std::string afterNo = "(not read)";
    guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_FEED);
        said = boxes.Take();
        afterNo = Take();
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(dialog.entered, 1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("The feed reaches"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("from " + Mm(4850) + " mm on, and the roll is 5000.00 mm long"), std::string::npos)
        << said[0];
    EXPECT_EQ(afterNo, "") << "No sends nothing";
}

// With the display unit switched to inch (the side panel's units button), the questions before a
// job past the roll's end and before a feed past it give their lengths in inch, as the side panel
// shows them.
TEST_P(ShortRoll, TheQuestionsGiveLengthsInTheDisplayUnit)
{
    TypeOffset(4850, 0);
    OpenSheet(700, 700);
    for (int i = 0; i < 3 && doc->GetUnit() != 2; ++i)
        guitest::ClickButton(frame, 10072);
    ASSERT_EQ(doc->GetUnit(), 2);
    Take();
    boxes.Take();
    boxes.cutPastTheMedia = false;
    std::vector<std::string> fed;
    guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_FEED);
        fed = boxes.Take();
        guitest::ClickToEnd(d, ID_CUT_CUT);
    });
    Menu(ID_CUT);
    ASSERT_EQ(dialog.entered, 1);
    const std::vector<std::string> cut = boxes.Take();
    EXPECT_EQ(Take(), "") << "No sends nothing";
    auto inch = [&](double mm) { return orvane::FormatLengthWithUnit(mm, 2, doc->decimals).ToStdString(); };
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_NE(fed[0].find("from " + inch(4850) + " on, and the roll is " + inch(5000) + " long"), std::string::npos)
        << fed[0];
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NE(cut[0].find("from " + inch(4850) + " on, and the roll is " + inch(5000) + " long"), std::string::npos)
        << cut[0];
    for (const std::string& text : {fed[0], cut[0]})
        EXPECT_EQ(text.find(" mm"), std::string::npos) << text;
}

// Two jobs cut one after the other, then File > Cut and its Feed: the media goes forward by the
// dialog's length from where the next job starts and back there, never over the finished jobs;
// the job then cut lies on the media fed. After a test cut in a second dialog the feed starts past
// the patterns, where that job starts. Read from the bytes the cutter (or the named file) got.
class FeedDay : public ShopDay {};

TEST_P(FeedDay, TheFeedPullsOutTheMediaTheNextJobIsCutOn)
{
    Take();
    Cut("job 1");
    Cut("job 2");
    // The feed's start and end along the feed, steps from the cutter's first origin.
    double from = 0, to = 0;
    auto feed = [&](dlgcut& d, const std::string& what) {
        const double start = model->Origin() + Stored("FolieOffsetX") * 40;
        auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(ID_CUT_LENGTH));
        auto* extra = dynamic_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_CUT_TESTFEED));
        ASSERT_TRUE(field && extra);
        // The job's length as the dialog shows it, and the extra length of the feed.
        const double length = orvane::ReadLengthText(field->GetValue(), doc->GetUnit(), doc->decimals) +
                              extra->GetValue() * orvane::UnitFactor(doc->GetUnit());
        ASSERT_GT(length, 10) << what;
        guitest::ClickButton(&d, ID_CUT_FEED);
        const std::string got = Take();
        media::Model fed(Rotated() ? 0 : 1);
        fed.Read(got, what);
        from = model->Origin() + fed.HeadAlong();
        to = model->Origin() + fed.FarthestHead();
        model->Read(got, what);
        EXPECT_NEAR(from / 40, start / 40, 0.05) << what << " starts where the next job does: [" << got << "]";
        EXPECT_NEAR((to - from) / 40, length, 0.05) << what << ": [" << got << "]";
        for (const media::Piece& p : model->pieces)
            EXPECT_GE(from, p.along1 - 40) << what << " starts over " << p.what;
    };
    auto onTheFedMedia = [&](const std::string& what) {
        EXPECT_GE(Last().along0, from - 20) << what << " starts before the fed media";
        EXPECT_LE(Last().along1, to + 20) << what << " reaches " << (Last().along1 - to) / 40 << " mm past the fed media";
    };
    Cut("job 3", [&](dlgcut& d) { feed(d, "the feed"); });
    onTheFedMedia("job 3");
    Cut("job 4", [&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        Piece("the test pattern");
        feed(d, "the feed after the test cut");
    });
    // A page-feeding cutter feeds past all its head reached, the feed's reach among it, before the
    // job that leaves test cuts behind.
    if (!FeedsPages())
        onTheFedMedia("job 4");
    EXPECT_EQ(model->Overlap(), "");
    EXPECT_EQ(OverStoredOffset(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, FeedDay,
    testing::Values(Cutter{"RolandNamedFile", "Roland", "Roland GX-24", Link::kFile, false, true},
                    Cutter{"RolandNamedFileRotate90", "Roland", "Roland GX-24", Link::kFile, true, true},
                    Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"GenericNamedFileRotate90", "Generic", "HP-GL cutter 600 mm", Link::kFile, true, true},
                    Cutter{"RolandFile", "Roland", "Roland GX-24", Link::kFile, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

// The laser calibration's first message ("Click OK to start"), a box with OK alone, left with
// Escape or with its close box: the calibration is cancelled, nothing reaches the cutter, no media
// counts as used and the laser offsets stay.
TEST_P(ShopDay, TheLaserCalibrationsFirstMessageLeftWithoutOkCutsNothing)
{
    ASSERT_TRUE(guitest::SetConfigKeys({{"LaserXOffset", "1.5"}, {"LaserYOffset", "-2"}}));
    frame->LoadFrameSettings();
    boxes.showAsIs = "Click OK to start";
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the close box");
        Take();
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        struct Leave : wxModalDialogHook {
            explicit Leave(bool escape) : escape(escape) { Register(); }
            ~Leave() override { Unregister(); }
            int Enter(wxDialog* d) override
            {
                auto* box = dynamic_cast<wxMessageDialog*>(d);
                if (!box || !box->GetMessage().Contains("Click OK to start"))
                    return wxID_NONE;
                ++shown;
                box->CallAfter([this, box] {
                    guitest::Pump(300);
                    const char* display = std::getenv("DISPLAY");
                    guitest::TopWindow w;
                    w.window = guitest::XWindowOf(box);
                    left = escape ? guitest::PressKeyIn(display ? display : "", w, "Escape") : guitest::AskToClose(box);
                });
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
            bool escape;
            int shown = 0;
            bool left = false;
        } leave(escape);
        guitest::InModal<Jog> jog([](Jog& d) { guitest::ClickToEnd(d, ID_JOG_OK); });
        Menu(1420);
        ASSERT_EQ(leave.shown, 1);
        ASSERT_TRUE(leave.left) << "the box could not be left";
        EXPECT_EQ(jog.entered, 0) << "nothing to measure";
        EXPECT_EQ(Take(), "") << "nothing reaches the cutter";
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along);
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
        EXPECT_DOUBLE_EQ(Stored("LaserXOffset"), 1.5);
        EXPECT_DOUBLE_EQ(Stored("LaserYOffset"), -2);
        for (const std::string& s : boxes.Take())
            EXPECT_NE(s.find("Click OK to start"), std::string::npos) << "nothing else is said: " << s;
    }
}

// Test cuts at the media offset 4850 mm of a 5 m roll, then Cut in the same dialog: the job would
// go past the roll's end, and the user answers No: nothing more reaches the cutter (the move past
// the test cuts included), and the next job still starts past the patterns.
TEST_P(ShortRoll, NoToAJobPastTheRollsEndSendsNothing)
{
    TypeOffset(4850, 0);
    Take();
    boxes.cutPastTheMedia = false;
    boxes.Take();
    std::string pattern;
    guitest::InModal<dlgcut> dialog([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        pattern = Piece("the test pattern");
        guitest::ClickToEnd(d, ID_CUT_CUT);
    });
    Menu(ID_CUT);
    ASSERT_EQ(dialog.entered, 1);
    ASSERT_NE(pattern.find("PD"), std::string::npos) << "the test pattern was cut";
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Cut anyway?"), std::string::npos) << said[0];
    EXPECT_EQ(Take(), "") << "No sends nothing";
    EXPECT_EQ(OverStoredOffset(), "") << "the next job starts past the patterns";
}

// A cutter that feeds pages cuts two jobs of 9 m on a 25 m roll; then another cutter (Roland
// GX-24) is chosen in Settings > Cutter. The roll is one number: the side panel shows where the
// unused media begins as the new cutter counts it, and the job that would go past the roll's end
// is asked about from that very place.
class PageFedRoll : public ShopDay {
protected:
    double RollAlong() const override { return 25000; }
};

TEST_P(PageFedRoll, AnotherCutterShowsAndAsksOneNumberForTheRoll)
{
    OpenSheet(9000, 100);
    Cut("job 1");
    Cut("job 2");
    ASSERT_EQ(model->pieces.size(), 2u);
    const double fed = Stored("MediaFedAlong");
    ASSERT_GT(fed, 18000) << "the page feeds moved the cutter's origin past both jobs";

    // The new cutter on the same link, its media turned as before.
    const char* rotation = Rotated() ? "90 deg" : "0 deg";
    guitest::InModal<dlgplotter> cutter([rotation](dlgplotter& d) {
        guitest::PickChoice(&d, ID_PLOTTER_MANUFACTURER, "Roland");
        guitest::PickChoice(&d, ID_PLOTTER_MODEL, "Roland GX-24");
        guitest::PickChoice(&d, ID_PLOTTER_ROTATION, rotation);
        guitest::ClickToEnd(d, ID_PLOTTER_OK);
    });
    Menu(ID_CUTTER_SETTINGS);
    ASSERT_EQ(cutter.entered, 1);
    ASSERT_EQ(guitest::ConfigKey("PlotterName"), "Roland GX-24");
    // The dialog lists the serial lines it finds: the pseudo-terminal is set again as the port.
    if (GetParam().link == Link::kSerial) {
        SetKeys({{"DeviceType", "1"}, {"PortName", std::string(serial->Slave())}});
        frame->LoadFrameSettings();
    }
    // The roll as long as before.
    ASSERT_FLOAT_EQ(doc->rollSize[Rotated() ? 0 : 1], 25000);
    EXPECT_DOUBLE_EQ(Stored("MediaFedAlong"), 0);
    EXPECT_NEAR(Stored("FolieOffsetX"), fed, 0.005);
    PanelShowsOffset(true);
    EXPECT_EQ(AlongField()->GetValue().ToStdString(), Mm(Stored("FolieOffsetX"))) << "the panel shows it";

    boxes.Take();
    boxes.cutPastTheMedia = false;
    const std::string shown = AlongField()->GetValue().ToStdString();
    Cut("job 3, past the roll's end: No");
    std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("from " + shown + " mm on"), std::string::npos)
        << "the panel shows " << shown << ": " << said[0];
    EXPECT_EQ(model->pieces.size(), 2u) << "nothing cut";
}

// Job 1 at the roll's edge; the feed dialog's next free offset and Close: job 2 goes beside it.
// After job 2 the feed dialog's offset starts at the roll's edge, and "Set origin here and feed"
// (or job 2's own page feed, without the dialog) starts job 3 at the roll's edge, on fresh media:
// no strip beside the jobs is lost along the rest of the roll.
TEST_P(ShopDay, AfterAJobBesideTheLastOneAFeedStartsTheNextAtTheRollsEdge)
{
    for (const bool dialogAfterJob2 : {true, false}) {
        SCOPED_TRACE(dialogAfterJob2 ? "the feed dialog after job 2" : "job 2 feeds its own page");
        boxes.newMedia = true;
        TypeOffset(0, 0);
        boxes.newMedia = false;
        model = std::make_unique<media::Model>(Rotated() ? 0 : 1);
        Take();
        OpenSheet(300, 150);
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"}}));
        {
            guitest::InModal<dlgcutstatus> feed([](dlgcutstatus& d) {
                guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
                guitest::ClickToEnd(d, ID_CUTSTATUS_CLOSE);
            });
            Cut("job 1");
            ASSERT_EQ(feed.entered, 1);
        }
        ASSERT_GT(Stored("FolieOffsetY"), 150) << "job 2 goes beside job 1";
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", dialogAfterJob2 ? "1" : "0"}}));
        std::string offered = "(no dialog)";
        {
            guitest::InModal<dlgcutstatus> feed([&](dlgcutstatus& d) {
                if (auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(ID_CUTSTATUS_OFFSET)))
                    offered = field->GetValue().ToStdString();
                guitest::ClickToEnd(d, ID_CUTSTATUS_ORIGINFEED);
            });
            Cut("job 2, beside job 1");
        }
        ASSERT_EQ(model->pieces.size(), 2u);
        EXPECT_GE(model->pieces[1].across0, model->pieces[0].across1) << "job 2 beside job 1";
        if (dialogAfterJob2) {
            EXPECT_EQ(offered, Mm(0)) << "the feed dialog's offset starts at the roll's edge";
        }
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), 0) << "the next job starts at the roll's edge";
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
        Cut("job 3");
        ASSERT_EQ(model->pieces.size(), 3u);
        EXPECT_NEAR(Last().across0, model->pieces[0].across0, 40) << "at the roll's edge, as job 1";
        EXPECT_GE(Last().along0, std::max(model->pieces[0].along1, model->pieces[1].along1) - 40)
            << "past both jobs";
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
    }
}

// A file handed over by a second start of the program while the laser calibration's first message
// stands: the calibration goes on to its wait, its second message and the jog, and only once it is
// over does the file open (with its question about the changes to the drawing), never in the middle
// of it. The program as the user starts it, the generic cutter on a file named by its full path.
class HandOverDuringTheLaserCalibration : public testing::Test {
protected:
    // Every box and the jog as they come, in order; the first message stands while the file is
    // handed over and is then answered with its own OK; the question about changes with Don't save.
    struct Answers : wxModalDialogHook {
        Answers() { Register(); }
        ~Answers() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (dynamic_cast<Jog*>(d)) {
                seen.push_back("the jog");
                return wxID_NONE;
            }
            auto* box = dynamic_cast<wxMessageDialog*>(d);
            if (!box)
                return wxID_NONE;
            const std::string text = box->GetMessage().utf8_string();
            seen.push_back(text);
            if (text.find("Click OK to start") != std::string::npos && meanwhile) {
                std::function<void()> act = meanwhile;
                meanwhile = nullptr;
                box->CallAfter([box, act] {
                    guitest::Pump(200);
                    act();
                    static auto respond =
                        reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
                    if (respond)
                        respond(box->GetHandle(), -5);
                });
                return wxID_NONE;
            }
            if (text.find("Save the changes to") != std::string::npos)
                return wxID_NO;
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
        }
        void Exit(wxDialog*) override {}
        std::function<void()> meanwhile;
        std::vector<std::string> seen;
        // Where the first text holding `what` was seen; seen.size() when never.
        std::size_t At(const std::string& what) const
        {
            for (std::size_t i = 0; i < seen.size(); ++i)
                if (seen[i].find(what) != std::string::npos)
                    return i;
            return seen.size();
        }
    };

    void TearDown() override
    {
        if (cGui* f = guitest::TopWindowOf<cGui>())
            f->Destroy();
        guitest::Pump(100);
        if (started)
            wxGetApp().OnExit();
    }

    guitest::AssertsFailTheTest asserts;
    Answers answers;
    bool started = false;
};

TEST_F(HandOverDuringTheLaserCalibration, TheFileOpensOnceTheCalibrationIsOver)
{
    const wxString data = guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer>"
                                                   "<PlotterName>HP-GL cutter 600 mm</PlotterName>"
                                                   "<DeviceType>6</DeviceType>");
    ASSERT_TRUE(guitest::SetConfigKeys({{"PortName", data + "/cutter.plt"}}));
    const wxString logo = data + "/logo.pdf";
    ASSERT_TRUE(wxCopyFile(guitest::Fixture("pdf/triangle.pdf"), logo));
    ASSERT_TRUE(wxGetApp().CallOnInit());
    started = true;
    guitest::Pump(300);
    cGui* frame = guitest::TopWindowOf<cGui>();
    ASSERT_NE(frame, nullptr);
    cDocument* doc = frame->GetDocument();
    ASSERT_EQ(doc->OpenFile(guitest::Fixture("svg/three-marks.svg")), 1);
    // The drawing edited: the file handed over asks about the changes before it opens.
    guitest::TypeInto(wxWindow::FindWindowById(10035, frame), "300", WXK_RETURN);
    guitest::Pump(5000, [&] { return doc->HasUnsavedEdits(); });
    ASSERT_TRUE(doc->HasUnsavedEdits());

    bool taken = false;
    answers.meanwhile = [&] { taken = guitest::HandOverBySecondStart(logo); };
    guitest::InModal<Jog> jog([](Jog& d) {
        d.SetPosition(22, 31);
        guitest::ClickToEnd(d, ID_JOG_OK);
    });
    wxCommandEvent calibrate(wxEVT_MENU, 1420);
    calibrate.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(calibrate);
    EXPECT_TRUE(taken) << "the second start was told the file was taken";
    ASSERT_EQ(jog.entered, 1);
    guitest::Pump(20000, [&] { return doc->GetFileName() == logo && !doc->IsOpening(); });
    EXPECT_EQ(doc->GetFileName(), logo) << "the file handed over opens after the calibration";
    const std::size_t second = answers.At("enable laser now"), jogged = answers.At("the jog"),
                      asked = answers.At("Save the changes to");
    ASSERT_LT(second, answers.seen.size());
    ASSERT_LT(asked, answers.seen.size()) << "the drawing's changes were asked about";
    EXPECT_LT(second, asked) << "the question came in the middle of the calibration";
    EXPECT_LT(jogged, asked) << "the question came before the jog";
}

const Cutter kCutters[] = {
    {"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
    {"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
    {"GenericNamedFileRotate90", "Generic", "HP-GL cutter 600 mm", Link::kFile, true, true},
    {"RolandFile", "Roland", "Roland GX-24", Link::kFile, false},
};

INSTANTIATE_TEST_SUITE_P(Cutters, ShopDay, testing::ValuesIn(kCutters),
                         [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

// Where each answer must reach the cutter at once: a serial line and the network.
INSTANTIATE_TEST_SUITE_P(
    Cutters, ShortRoll,
    testing::Values(Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cutters, PageFedRoll,
    testing::Values(Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

} // namespace
