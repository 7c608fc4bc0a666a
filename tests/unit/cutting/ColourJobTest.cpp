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
    // Where the weed lines run, as fractions of the drawing shown (0 = its left or bottom edge), or
    // between the letters and the squares, nearer the ones or the others: there the line lies in
    // neither colour's area, and the nearer colour's tile that takes it ends on it.
    constexpr double kNearTheLetters = -1, kNearTheSquares = -2;
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> lines;   // axis (0 vertical, 1 horizontal), where
    };
    const std::vector<Case> cases = {
        {"across the bars and down the gap after the letters", {{1, 0.45}, {0, 0.52}}},
        {"down between the letters and the squares, nearer the letters", {{0, kNearTheLetters}}},
        {"down between the letters and the squares, nearer the squares", {{0, kNearTheSquares}}},
        {"down nearer the letters and across the letters", {{0, kNearTheLetters}, {1, 0.45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignDoc s(rotate90());
        ASSERT_TRUE(s.opened);
        cDocument& d = *s.doc;
        if (fit())
            d.ToggleFitArea();
        s.Only(kBlack);
        s.Toggle(kRed);
        const float* r = d.GetRange();
        // The letters end left of where the squares begin.
        float lettersEnd = r[0], squaresStart = r[2];
        for (const PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject) {
            if ((o->fillColour & 0xffffff) == kBlack)
                lettersEnd = std::max(lettersEnd, o->bbox[2]);
            else if ((o->fillColour & 0xffffff) == kRed)
                squaresStart = std::min(squaresStart, o->bbox[0]);
        }
        ASSERT_LT(lettersEnd, squaresStart);
        auto pieces = [&d] {
            int n = 0;
            for (const PathObject* w = d.GetWeedLineList(); w && w->firstNode; w = w->nextObject)
                ++n;
            return n;
        };
        for (const auto& [axis, at] : c.lines) {
            const int before = pieces();
            s.Weed(axis, at == kNearTheLetters   ? lettersEnd + (squaresStart - lettersEnd) / 3
                         : at == kNearTheSquares ? squaresStart - (squaresStart - lettersEnd) / 3
                                                 : r[axis] + at * (r[axis + 2] - r[axis]));
            ASSERT_GT(pieces(), before) << "a weed line drawn";
        }
        const Lines lines = PathLines(d.GetWeedLineList());
        double weed = 0;
        for (const Line& l : lines)
            weed += std::hypot((l.b[0] - l.a[0]) / d.GetScaleX(), (l.b[1] - l.a[1]) / d.GetScaleY());

        const double byColour = CutLength(s, true), overTiles = CutLength(s, false);
        toolmodes::DeleteAllWeedLines(&d);
        const double byColourAlone = CutLength(s, true), overTilesAlone = CutLength(s, false);
        EXPECT_NEAR(overTiles - overTilesAlone, weed, 0.05) << "the tile cut";
        EXPECT_NEAR(byColour - byColourAlone, weed, 0.05) << "each weed line once, whole";
    }
}

// A colour's open path: a red outline drawn down beside the squares is a colour of its own, whose
// area is the line itself; with black, the squares and the blue disc shown its tile's edges lie
// inside the drawing. "Cut tiles..." cuts it all the same, as the cut over the tiles does.
TEST_P(ColourJob, AnOpenPathThatIsItsColoursWholeAreaIsCut)
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    svg.replace(svg.find("</svg>"), 6, "<path fill='none' stroke='#e02020' stroke-width='0.5' d='M205 20 V90'/></svg>");
    const wxString path = testenv::MakeTempDir("orvane-colour-job") + "/outline.svg";
    ASSERT_TRUE(testenv::WriteFile(path.ToStdString(), svg));
    SignDoc s(rotate90(), path);
    ASSERT_TRUE(s.opened);
    if (fit())
        s.doc->ToggleFitArea();
    // The outline's entry: the red that stands for the objects' second colour.
    int outline = -1;
    for (int i = 0; i < s.doc->GetColourCount(); ++i)
        if ((s.doc->GetColourEntry(i)->colour & 0xffffff) == kRed && s.doc->GetColourEntry(i)->flags == 9)
            outline = i;
    ASSERT_GE(outline, 0);
    s.ShowEntries({s.Entry(kBlack), s.Entry(kRed), outline, s.Entry(kBlue)});
    EXPECT_NEAR(CutLength(s, true), CutLength(s, false), 0.05);
    s.ShowEntries({outline});
    EXPECT_NEAR(CutLength(s, true), 70, 0.05);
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

// Registration marks placed beside the drawing are cut with every colour "Cut tiles..." cuts: with
// the fit area on each colour's tile takes them in, so each colour's vinyl carries the marks, as
// the cut over the tiles cuts them once. Without the fit area a mark beside the drawing lies
// outside every tile, and both cuts leave it out, as the Cut command asked.
TEST_P(ColourJob, RegistrationMarksBesideTheDrawingAreCutWithEveryColour)
{
    SignDoc s(rotate90());
    ASSERT_TRUE(s.opened);
    cDocument& d = *s.doc;
    s.Only(kBlack);
    s.Toggle(kRed);
    const double byColourAlone = CutLength(s, true), overTilesAlone = CutLength(s, false);
    const float r[4] = {d.GetRange()[0], d.GetRange()[1], d.GetRange()[2], d.GetRange()[3]};
    const double beside = 30 * d.GetScaleX();
    ASSERT_NE(s.Mark(r[0] - beside, r[1]), nullptr);
    ASSERT_NE(s.Mark(r[2] + beside, r[3]), nullptr);
    if (fit())
        d.ToggleFitArea();
    const double marksOnce = CutLength(s, false) - overTilesAlone;
    if (!fit()) {
        EXPECT_EQ(d.GetRegMarks()->CountMarksOutsideTiles(), 2);
        EXPECT_NEAR(marksOnce, 0, 0.05);
        EXPECT_NEAR(CutLength(s, true), byColourAlone, 0.05);
        return;
    }
    EXPECT_EQ(d.GetRegMarks()->CountMarksOutsideTiles(), 0);
    EXPECT_GT(marksOnce, 10) << "the cut over the tiles cuts the marks";
    EXPECT_NEAR(CutLength(s, true) - byColourAlone, 2 * marksOnce, 0.05) << "the marks with each of the two colours";
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourJob, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& i) {
                             return std::string(std::get<0>(i.param) ? "Rotate90" : "NotRotated") +
                                    (std::get<1>(i.param) ? "FitArea" : "WholeDrawing");
                         });

} // namespace
