// A job that does not fit the media is told to the user before anything reaches the cutter, and the
// user may stop it: cuts across the roll beyond its width (or the model's), a feed longer than the
// roll, copies cut down, a media offset a cutter in relative coordinates cannot apply. A preview
// says the same.
#include "CutJobSupport.h"

#include <gtest/gtest.h>

#include <string>

using cutjob::Fixture;
using cutjob::JobKeys;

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
        MediaCase{"RelativeCutterWithAnOffset", "1", 100, 100, 1, "HP-GL cutter, relative coordinates", 300, 50,
                  {"300", "50", "not applied"}}),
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

} // namespace
