// A job that does not fit the media is told to the user before anything reaches the cutter, and the
// user may stop it: cuts across the roll beyond its width (or the model's), a feed longer than the
// roll, copies cut down (and then a media offset a cutter in relative coordinates cannot apply). A preview
// says the same.
#include "CutJobSupport.h"

#include <gtest/gtest.h>

#include <string>

using cutjob::Fixture;
using cutjob::JobKeys;
using cutjob::Keys;

namespace {

struct MediaCase {
    const char* name;
    const char* rotate;
    float width, height;         // the drawing, mm (document x and y)
    int copies;
    const char* model;
    double offsetAlong, offsetAcross;
    std::vector<std::string> said;   // texts the question holds; none: no question
    float rollAcross = 600;
    bool cutAnyway = true;       // also answer yes and cut (a million copies take their time)
};

// A roll 5 m along the feed in the axes "Rotate90" gives it.
void Roll(Fixture& f, bool rotate, float across = 600)
{
    f.doc->rollSize[0] = f.doc->segmSize[0] = rotate ? 5000 : across;
    f.doc->rollSize[1] = f.doc->segmSize[1] = rotate ? across : 5000;
}

class CutMedia : public testing::TestWithParam<MediaCase> {};

TEST_P(CutMedia, TheUserHearsBeforeAnythingIsSent)
{
    const MediaCase& c = GetParam();
    for (bool answer : {false, true}) {
        if (answer && !c.cutAnyway)
            continue;
        SCOPED_TRACE(answer ? "cut anyway" : "stopped");
        Fixture f(JobKeys({{"Rotate90", c.rotate}, {"KnifeCompValue", "0.25"}, {"PlotterName", c.model}}));
        cutjob::CutFrame frame;
        frame.answerYes = answer;
        f.doc->SetMainFrame(&frame);
        f.Sheet(c.width, c.height);
        Roll(f, c.rotate[0] == '1', c.rollAcross);
        cCut cut(f.doc.get());
        cut.SetNumCopies(c.copies);
        cut.SetRollBack(c.offsetAlong, c.offsetAcross);
        const bool done = cut.Cut();
        const std::string bytes = Fixture::Output(cut);
        if (c.said.empty()) {
            EXPECT_TRUE(frame.questions.empty()) << frame.questions[0];
            EXPECT_TRUE(done);
            EXPECT_FALSE(bytes.empty());
            continue;
        }
        ASSERT_EQ(frame.questions.size(), 1u);
        for (const std::string& s : c.said)
            EXPECT_NE(frame.questions[0].find(s), std::string::npos) << frame.questions[0];
        if (!answer) {
            EXPECT_FALSE(done);
            EXPECT_EQ(bytes, "");
        } else {
            EXPECT_NE(bytes.find("PD"), std::string::npos);
        }
        // Said once, before the job: not again after it.
        EXPECT_TRUE(frame.messages.empty()) << frame.messages[0];
    }
}

// What the question tells, with the roll 5 m along the feed and 600 mm across it.
INSTANTIATE_TEST_SUITE_P(
    Table, CutMedia,
    testing::Values(
        MediaCase{"FitsTheRoll", "1", 980, 580, 1, "HP-GL cutter 600 mm", 0, 0, {}},
        MediaCase{"FitsWithTheKnifesOvershoot", "1", 980, 600, 1, "HP-GL cutter 600 mm", 0, 0, {}},
        MediaCase{"WiderThanTheRollRotated", "1", 980, 780, 1, "HP-GL cutter 600 mm", 0, 0, {"780.5", "600"}},
        MediaCase{"WiderThanTheRoll", "0", 780, 980, 1, "HP-GL cutter 600 mm", 0, 0, {"780.5", "600"}},
        MediaCase{"OffsetAcrossPushesItOff", "1", 980, 500, 1, "HP-GL cutter 600 mm", 0, 150, {"650.5", "600"}},
        MediaCase{"WiderThanTheModel", "1", 980, 780, 1, "HP-GL cutter 600 mm", 0, 0, {"780.5", "600"}, 1300},
        MediaCase{"TwentyMetresAcross", "0", 20000, 100, 1, "HP-GL cutter 600 mm", 0, 0, {"20000.5", "600"}},
        MediaCase{"LongerThanTheRoll", "1", 3000, 100, 2, "HP-GL cutter 600 mm", 0, 0, {"6002", "5000"}},
        MediaCase{"MoreCopiesThanAJobHolds", "1", 20, 20, 2000000, "HP-GL cutter 600 mm", 0, 0,
                  {"2000000 copies", "1048576", "5000"}, 600, false},
        // A relative cutter cuts from where its head stands: a stored offset is no reason to ask, and
        // a question asked for another reason says it is not applied.
        MediaCase{"RelativeCutterWithAnOffset", "1", 100, 100, 1, "HP-GL cutter, relative coordinates", 300, 50, {}},
        MediaCase{"RelativeCutterWithAnOffsetTooWide", "1", 100, 780, 1, "HP-GL cutter, relative coordinates", 300,
                  50, {"mm across the media", "600", "not applied"}}),
    [](const testing::TestParamInfo<MediaCase>& i) { return std::string(i.param.name); });

// The preview of such a job says the same, once its window holds the job.
TEST(CutMediaPreview, APreviewSaysTheSame)
{
    Fixture f(JobKeys({{"Rotate90", "1"}, {"KnifeCompValue", "0.25"}}));
    cutjob::CutFrame frame;
    f.doc->SetMainFrame(&frame);
    f.Sheet(980, 780);
    Roll(f, true);
    cCut cut(f.doc.get());
    cutjob::RecordingPreview preview;
    cut.SetPreviewSink(&preview);
    cut.OpenPreview();
    EXPECT_FALSE(preview.points.empty());
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("780.5"), std::string::npos) << frame.messages[0];
    EXPECT_NE(frame.messages[0].find("600"), std::string::npos) << frame.messages[0];
    EXPECT_TRUE(frame.questions.empty());
}

// A roll with `left` mm of media counted as left behind `fed` mm of page feeds and work (the
// length typed in the side panel), in the axes "Rotate90" gives it.
void ShortRoll(Fixture& f, bool rotate, double fed, double left)
{
    const float along = float(fed + left - 0.5);
    f.doc->rollSize[rotate ? 0 : 1] = along;
}

struct PastRollCase {
    const char* name;
    const char* model;
    double fed;    // "MediaFedAlong": the media page feeds and earlier jobs used of the roll
    double left;   // what the program counts as left of the roll behind it
};

// The job as the cutter gets it from the file port: the drawing a real program wrote, at the
// roll's stored state, with the user's answer to any question.
struct PastRollJob {
    std::string bytes;
    std::vector<std::string> questions, messages;
    bool done = false;
};

PastRollJob CutPastRoll(const PastRollCase& c, const char* rotate, bool shortRoll, bool answer)
{
    Fixture f(JobKeys({{"Rotate90", rotate},
                       {"PlotterName", c.model},
                       {"MediaFedAlong", std::to_string(c.fed)}}));
    cutjob::CutFrame frame;
    frame.answerYes = answer;
    f.doc->SetMainFrame(&frame);
    EXPECT_TRUE(f.doc->OpenFile(testenv::Fixture("eps/cairo/shapes.svg")));
    const bool rotated = rotate[0] == '1';
    Roll(f, rotated);
    if (shortRoll)
        ShortRoll(f, rotated, c.fed, c.left);
    PastRollJob job;
    {
        cCut cut(f.doc.get());
        cut.SetStoredMediaOffset();
        job.done = cut.Cut();
        job.bytes = Fixture::Output(cut);
    }
    job.questions = frame.questions;
    job.messages = frame.messages;
    return job;
}

class CutPastTheRoll : public testing::TestWithParam<PastRollCase> {};

// "Cut anyway?" answered Yes cuts the job as it stands, byte for byte as on a roll long enough:
// every outline whole, not in strips as long as the media counted as left. No cuts nothing.
TEST_P(CutPastTheRoll, YesCutsTheJobWholeAndNoCutsNothing)
{
    const PastRollCase& c = GetParam();
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        const PastRollJob whole = CutPastRoll(c, rotate, false, false);
        ASSERT_TRUE(whole.done);
        ASSERT_TRUE(whole.questions.empty()) << whole.questions[0];
        ASSERT_GT(cutjob::Count(whole.bytes, "PD"), 3u);

        const PastRollJob yes = CutPastRoll(c, rotate, true, true);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_NE(yes.questions[0].find("Cut anyway?"), std::string::npos) << yes.questions[0];
        EXPECT_TRUE(yes.done);
        EXPECT_EQ(cutjob::Count(yes.bytes, "PD"), cutjob::Count(whole.bytes, "PD"));
        EXPECT_EQ(cutjob::Count(yes.bytes, "PU"), cutjob::Count(whole.bytes, "PU"));
        EXPECT_EQ(yes.bytes, whole.bytes);
        EXPECT_TRUE(yes.messages.empty()) << yes.messages[0];

        const PastRollJob no = CutPastRoll(c, rotate, true, false);
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_FALSE(no.done);
        EXPECT_EQ(no.bytes, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutPastTheRoll,
    testing::Values(PastRollCase{"TwoMillimetresLeft", "HP-GL cutter 600 mm", 490.45, 2.05},
                    PastRollCase{"HalfAMillimetreLeft", "HP-GL cutter 600 mm", 490.45, 0.55},
                    PastRollCase{"AtTheRollsStart", "HP-GL cutter 600 mm", 0, 10},
                    PastRollCase{"RelativeCutterOnAShortRoll", "HP-GL cutter, relative coordinates", 0, 0.55}),
    [](const testing::TestParamInfo<PastRollCase>& i) { return std::string(i.param.name); });

// A cutter with relative coordinates cuts where its head stands: what page feeds and jobs of
// another cutter used of the roll says nothing about it. Neither Cut nor Preview asks or tells
// about the roll from that count; a job longer than the whole roll is still told.
TEST(CutMediaRelative, TheRollQuestionIgnoresACountThatIsNotThisCutters)
{
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        const bool rotated = rotate[0] == '1';
        const Keys keys = JobKeys({{"Rotate90", rotate},
                                   {"PlotterName", "HP-GL cutter, relative coordinates"},
                                   {"MediaFedAlong", "490.45"}});
        std::string reference;
        {
            Fixture f(JobKeys({{"Rotate90", rotate}, {"PlotterName", "HP-GL cutter, relative coordinates"}}));
            ASSERT_TRUE(f.doc->OpenFile(testenv::Fixture("eps/cairo/shapes.svg")));
            Roll(f, rotated);
            cCut cut(f.doc.get());
            cut.ProcessJob();
            reference = Fixture::Output(cut);
        }
        ASSERT_FALSE(reference.empty());
        for (float roll : {500.f, 3.f}) {
            SCOPED_TRACE("roll " + std::to_string(roll));
            Fixture f(keys);
            cutjob::CutFrame frame;
            frame.answerYes = true;
            f.doc->SetMainFrame(&frame);
            ASSERT_TRUE(f.doc->OpenFile(testenv::Fixture("eps/cairo/shapes.svg")));
            Roll(f, rotated);
            f.doc->rollSize[rotated ? 0 : 1] = roll;
            {
                cCut cut(f.doc.get());
                cut.SetStoredMediaOffset();
                EXPECT_TRUE(cut.Cut());
                EXPECT_EQ(Fixture::Output(cut), reference);
            }
            {
                cCut cut(f.doc.get());
                cut.SetStoredMediaOffset();
                cutjob::RecordingPreview preview;
                cut.SetPreviewSink(&preview);
                cut.OpenPreview();
                EXPECT_FALSE(preview.points.empty());
            }
            if (roll > 100) {
                EXPECT_TRUE(frame.questions.empty()) << frame.questions[0];
                EXPECT_TRUE(frame.messages.empty()) << frame.messages[0];
            } else {
                ASSERT_EQ(frame.questions.size(), 1u);
                ASSERT_EQ(frame.messages.size(), 1u);
                for (const std::string& said : {frame.questions[0], frame.messages[0]}) {
                    EXPECT_NE(said.find("the roll is 3.00 mm long"), std::string::npos) << said;
                    EXPECT_EQ(said.find("490.45"), std::string::npos) << said;
                }
            }
            EXPECT_EQ(porttest::ReadKey("MediaFedAlong").ToStdString().substr(0, 6), "490.45");
        }
    }
}

} // namespace
