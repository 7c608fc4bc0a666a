// The contour cuts send their job themselves, not through the cut command: a job that reaches
// further across than the roll is wide is told before anything of it goes out, and the user may
// stop it, from each of them (the mark-reading cutters' dialogs, the three-mark contour cut with
// the laser, the four-mark contour cut), with "Rotate90" set and clear.
#include "CutterFrameTest.h"
#include "dialogs/procedures/MarkDialogs.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "document/cDocument.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/testing.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using guitest::Steps;

// The question before the job: its text is kept, and it is answered yes or no.
class MediaQuestion : public wxExpectModalBase<wxMessageDialog, MediaQuestion> {
public:
    MediaQuestion(bool yes, wxString* text) : yes(yes), text(text) {}

protected:
    int OnInvoked(wxMessageDialog* d) const override
    {
        *text = d->GetMessage();
        return yes ? wxID_YES : wxID_NO;
    }

private:
    bool yes;
    wxString* text;
};

// Accepts a jog-to-mark step where it starts.
class AcceptStep : public wxExpectModalBase<dlg_simplecontourcut> {
protected:
    int OnInvoked(dlg_simplecontourcut*) const override { return 1; }
};

// A sheet of 200 x 160 mm with three printed marks, on a roll only 100 mm wide (the width a
// cutter may report for the roll it holds) while the user's locked tiles stay 600 mm across.
class ContourCutMedia : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    bool Rotated() const { return GetParam(); }
    // The roll's width across the feed, and the laser's offset from the knife on both axes.
    virtual std::string RollAcross() const { return "100"; }
    virtual std::string LaserOffset() const { return "0"; }
    Keys ExtraKeys() const override
    {
        const std::string along = "5000";
        const std::string across = RollAcross();
        return {{"Rotate90", Rotated() ? "1" : "0"},
                {"RollSizeX", Rotated() ? along : across},
                {"RollSizeY", Rotated() ? across : along},
                {"SegmSizeX", Rotated() ? along : "600"},
                {"SegmSizeY", Rotated() ? "600" : along},
                {"LockedTilesize", "1"},
                {"LaserXOffset", LaserOffset()},
                {"LaserYOffset", LaserOffset()},
                {"LaserRegmarkSize", "10"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/three-marks.svg"));
    }
    // Every job file the port wrote, and removed.
    std::string TakeJobs()
    {
        std::string all;
        for (const wxString& f : JobFiles()) {
            all += guitest::ReadBytes(f) + "\n--\n";
            wxRemoveFile(f);
        }
        return all;
    }
    // The question says how far the job reaches and how wide the roll is.
    void ExpectSizes(const wxString& text) const
    {
        EXPECT_TRUE(text.Contains("across the media")) << text;
        EXPECT_TRUE(text.Contains(RollAcross() + ".00 mm wide")) << text;
        EXPECT_TRUE(text.Contains("Cut anyway?")) << text;
    }
    guitest::AssertsFailTheTest assertsFail;
};

TEST_P(ContourCutMedia, TheMarkReadingDialogsAskBeforeTheirSetUp)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "cut anyway" : "stopped");
        wxString text;
        int counter = -1;
        wxTEST_DIALOG(Menu(1421),
                      Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                          guitest::ClickButton(d, ID_ROLAND_CUT);
                          counter = d->GetCounter();
                      }),
                      MediaQuestion(yes, &text));
        ExpectSizes(text);
        const std::string jobs = TakeJobs();
        if (yes) {
            // The set-up, the cut and the reset.
            EXPECT_NE(jobs.find("CROPMARK"), std::string::npos) << jobs;
            EXPECT_NE(jobs.find("PD"), std::string::npos) << jobs;
            EXPECT_EQ(counter, 1);
        } else {
            // Not even the set-up: the cutter waits for no job that never comes.
            EXPECT_EQ(jobs, "");
            EXPECT_EQ(counter, 0);
        }
    }
}

// The marks are sought on the roll, so the roll holds the sheet (160 mm across with "Rotate90", 200
// without); the laser sits 30 mm beside the knife, so the job reaches 30 mm further than the marks.
class ThreeMarkMedia : public ContourCutMedia {
protected:
    std::string RollAcross() const override { return Rotated() ? "170" : "210"; }
    std::string LaserOffset() const override { return "30"; }
};

TEST_P(ThreeMarkMedia, TheThreeMarkContourCutAsksOnceTheMarksAreRead)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "cut anyway" : "stopped");
        const float size[2] = {doc.size[0], doc.size[1]};
        // The frame command; each mark accepted where its step starts.
        wxString text;
        wxTEST_DIALOG(Menu(1419), AcceptStep(), AcceptStep(), AcceptStep(), MediaQuestion(yes, &text));
        ExpectSizes(text);
        EXPECT_EQ(TakeJobs().find("PD") != std::string::npos, yes);
        // The drawing and the roll are given back as they were.
        EXPECT_EQ(doc.size[0], size[0]);
        EXPECT_EQ(doc.size[1], size[1]);
        EXPECT_EQ(Rotated() ? doc.rollSize[1] : doc.rollSize[0], std::stof(RollAcross()));
    }
}

TEST_P(ContourCutMedia, TheFourMarkContourCutAsks)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "cut anyway" : "stopped");
        wxString text;
        wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxOK), MediaQuestion(yes, &text));
        ExpectSizes(text);
        const std::string jobs = TakeJobs();
        EXPECT_EQ(jobs.find("PD") != std::string::npos, yes) << jobs;
        if (!yes) {
            EXPECT_EQ(jobs, "");
        }
    }
}

// The same sheet on a roll 600 mm wide: the artwork fits, a crop-mark area typed wider or longer
// than the roll does not.
class RolandAreaOnTheRoll : public ContourCutMedia {
protected:
    std::string RollAcross() const override { return "600"; }
};

TEST_P(RolandAreaOnTheRoll, ACropMarkAreaBeyondTheRollIsToldBeforeTheSetUp)
{
    // The area lies from the base on: a base far along or across takes it off the roll too.
    struct Case { const char* w; const char* l; const char* baseX; const char* baseY; bool asked; } cases[] = {
        {"700", "300", "0", "0", true},   {"300", "5001", "0", "0", true}, {"590", "300", "0", "0", false},
        {"40", "300", "5000", "0", true}, {"40", "300", "580", "0", true}, {"40", "300", "0", "4800", true},
        {"40", "300", "550", "4700", false}};
    for (const Case& c : cases)
        for (bool yes : {false, true}) {
            SCOPED_TRACE(wxString::Format("W %s L %s base %s, %s %s", c.w, c.l, c.baseX, c.baseY, yes ? "yes" : "no"));
            wxString text;
            auto steps = Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                d->FindWindow(ID_ROLAND_W)->Enable();
                d->FindWindow(ID_ROLAND_L)->Enable();
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_W))->ChangeValue(c.w);
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_L))->ChangeValue(c.l);
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_BASEX))->ChangeValue(c.baseX);
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_BASEY))->ChangeValue(c.baseY);
                guitest::ClickButton(d, ID_ROLAND_CUT);
            });
            if (c.asked) {
                wxTEST_DIALOG(Menu(1421), steps, MediaQuestion(yes, &text));
            } else {
                wxTEST_DIALOG(Menu(1421), steps);
            }
            const std::string jobs = TakeJobs();
            if (c.asked) {
                EXPECT_TRUE(text.Contains("crop-mark area")) << text;
                EXPECT_TRUE(text.Contains("the roll is 600.00 mm wide and 5000.00 mm long")) << text;
                // The artwork itself fits: the question is about the area alone.
                EXPECT_FALSE(text.Contains("across the media")) << text;
            }
            if (c.asked && !yes) {
                EXPECT_EQ(jobs, "");
            } else {
                EXPECT_NE(jobs.find("CROPMARK"), std::string::npos) << jobs;
            }
        }
}

// The same sheet on a Roland GX-24: a base before the cutter's origin sends it looking for marks
// off the media. It is asked about with the job, and what the user lets go is sent as typed.
class RolandBaseOnTheRoll : public RolandAreaOnTheRoll {
protected:
    Keys ExtraKeys() const override
    {
        Keys keys = RolandAreaOnTheRoll::ExtraKeys();
        keys.insert(keys.end(), {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}});
        return keys;
    }
};

TEST_P(RolandBaseOnTheRoll, ABaseBeforeTheOriginIsAskedAboutAndSentAsTyped)
{
    struct Case { const char* baseX; const char* baseY; bool asked; const char* sent; } cases[] = {
        {"-100", "0", true, "-4000,0"},   {"0", "-0.5", true, "0,-20"}, {"-3", "-4", true, "-120,-160"},
        {"-0.01", "0", false, "0,0"},     {"10", "20", false, "400,800"}};
    for (const Case& c : cases)
        for (bool yes : {false, true}) {
            if (!c.asked && !yes)
                continue;
            SCOPED_TRACE(wxString::Format("base %s, %s %s", c.baseX, c.baseY, yes ? "yes" : "no"));
            wxString text;
            auto steps = Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                d->FindWindow(ID_ROLAND_W)->Enable();
                d->FindWindow(ID_ROLAND_L)->Enable();
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_W))->ChangeValue("40");
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_L))->ChangeValue("300");
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_BASEX))->ChangeValue(c.baseX);
                dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_ROLAND_BASEY))->ChangeValue(c.baseY);
                guitest::ClickButton(d, ID_ROLAND_CUT);
            });
            if (c.asked) {
                wxTEST_DIALOG(Menu(1421), steps, MediaQuestion(yes, &text));
                EXPECT_TRUE(text.Contains("The crop-mark base at " + wxString::FromCDouble(std::stod(c.baseX), 2) +
                                          " mm across and " + wxString::FromCDouble(std::stod(c.baseY), 2) +
                                          " mm along lies before the cutter's origin, off the media."))
                    << text;
                EXPECT_TRUE(text.EndsWith("Cut anyway?")) << text;
                EXPECT_FALSE(text.Contains("the roll is")) << "the area itself fits the roll: " << text;
            } else {
                wxTEST_DIALOG(Menu(1421), steps);
            }
            // The set-up job, byte for byte; then the cut and the reset.
            std::vector<std::string> jobs;
            for (const wxString& f : JobFiles()) {
                jobs.push_back(guitest::ReadBytes(f));
                wxRemoveFile(f);
            }
            if (c.asked && !yes) {
                EXPECT_TRUE(jobs.empty()) << "nothing reaches the cutter";
                continue;
            }
            ASSERT_EQ(jobs.size(), 3u);
            std::sort(jobs.begin(), jobs.end(), [](const std::string& a, const std::string& b) {
                auto rank = [](const std::string& j) {
                    return j.find("CROPMARK") != std::string::npos ? 0 : j.find("PD") != std::string::npos ? 1 : 2;
                };
                return rank(a) < rank(b);
            });
            EXPECT_EQ(jobs[0], std::string("IN;\x1B" "E\x1B%0B\x1B%-12345X@PJL RESET \n@PJL DO CROPMARK ") +
                                   c.sent + ",1600,12000 \n@PJL ENTER LANGUAGE = CAMMGL3 \nPU;SP0;");
            EXPECT_NE(jobs[1].find("PD"), std::string::npos) << jobs[1];
            EXPECT_EQ(jobs[2], "IN;\x1B%-12345X@PJL RESET \n@PJL ENTER LANGUAGE = RESET \nPU;SP0;");
        }
}

INSTANTIATE_TEST_SUITE_P(Rotations, RolandBaseOnTheRoll, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

INSTANTIATE_TEST_SUITE_P(Rotations, RolandAreaOnTheRoll, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

INSTANTIATE_TEST_SUITE_P(Rotations, ThreeMarkMedia, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

INSTANTIATE_TEST_SUITE_P(Rotations, ContourCutMedia, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
