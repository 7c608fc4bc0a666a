// "Cut tiles..." cuts the colours shown one after another, each colour in a tile of its own: the
// weed lines drawn for the colours shown are cut once and whole, with "Fit area" on (each colour's
// tile its own area) and off (each colour's tile the whole drawing), both rotations.
#include "SignCombinations.h"
#include "workarea/ToolModes.h"

using namespace sign;

namespace {

class ColourJob : public testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    bool rotate90() const { return std::get<0>(GetParam()); }
    bool fit() const { return std::get<1>(GetParam()); }
    // The length a pass cuts (mm), by colour ("Cut tiles...") or over the tiles.
    double CutLength(SignDoc& s, bool byColour)
    {
        CutTap tap;
        cCut cut(s.doc);
        if (byColour)
            cut.SetSegmentJob();
        cut.outputTap = &tap;
        cut.ProcessJob();
        EXPECT_FALSE(cut.GetDevice()->HasCommError());
        cutjob::Fixture::Output(cut);
        return Length(tap.lines);
    }
};

TEST_P(ColourJob, WeedLinesOfTheColoursShownAreCutOnceAndWhole)
{
    SignDoc s(rotate90());
    ASSERT_TRUE(s.opened);
    cDocument& d = *s.doc;
    if (fit())
        d.ToggleFitArea();
    s.Only(kBlack);
    s.Toggle(kRed);
    // Across the drawing between the letters' bars and the squares, and down through the gap after
    // the letters.
    const float* r = d.GetRange();
    s.Weed(1, r[1] + 0.45 * (r[3] - r[1]));
    s.Weed(0, r[0] + 0.52 * (r[2] - r[0]));
    const Lines lines = PathLines(d.GetWeedLineList());
    ASSERT_FALSE(lines.empty());
    double weed = 0;
    for (const Line& l : lines)
        weed += std::hypot((l.b[0] - l.a[0]) / d.GetScaleX(), (l.b[1] - l.a[1]) / d.GetScaleY());

    const double byColour = CutLength(s, true), overTiles = CutLength(s, false);
    toolmodes::DeleteAllWeedLines(&d);
    const double byColourAlone = CutLength(s, true), overTilesAlone = CutLength(s, false);
    EXPECT_NEAR(overTiles - overTilesAlone, weed, 0.05) << "the tile cut";
    EXPECT_NEAR(byColour - byColourAlone, weed, 0.05) << "each weed line once, whole";
}

// With no colour shown (Shift-click took the last one away) there is nothing to cut: the user is
// told and the cutter gets nothing, by either cut command.
TEST_P(ColourJob, NothingShownIsNothingToCut)
{
    SignDoc s(rotate90());
    ASSERT_TRUE(s.opened);
    if (fit())
        s.doc->ToggleFitArea();
    s.Only(kRed);
    s.Toggle(kRed);
    ASSERT_EQ(s.doc->CountActiveColours(), 0);
    for (bool byColour : {false, true}) {
        SCOPED_TRACE(byColour ? "Cut tiles" : "Cut");
        s.frame.messages.clear();
        cCut cut(s.doc);
        if (byColour)
            cut.SetSegmentJob();
        EXPECT_FALSE(cut.Cut());
        EXPECT_EQ(cutjob::Fixture::Output(cut), "");
        EXPECT_TRUE(s.Told("No colour is shown"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourJob, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& i) {
                             return std::string(std::get<0>(i.param) ? "Rotate90" : "NotRotated") +
                                    (std::get<1>(i.param) ? "FitArea" : "WholeDrawing");
                         });

} // namespace
