// Turning and mirroring a drawing carries every colour combination's weed lines and mark switches
// along, not only those of the colours shown when the command runs: the lines stay where they
// were drawn on the artwork and each combination cuts as much as before.
#include "SignCombinations.h"
#include "settings/cXmlStore.h"
#include "workarea/ToolModes.h"

#include <functional>

using namespace sign;

namespace {

struct Turn {
    const char* name;
    std::function<void(cDocument&)> run;
    bool fitsArea = false;   // switches "Fit area" on itself
};

const Turn kTurns[] = {
    {"quarter turn", [](cDocument& d) { d.RotateQuarterCommand(); }},
    {"three quarter turns", [](cDocument& d) { for (int i = 0; i < 3; ++i) d.RotateQuarterCommand(); }},
    {"mirror", [](cDocument& d) { d.MirrorCommand(); }},
    {"quarter turn, then back to 0 degrees",
     [](cDocument& d) {
         d.RotateQuarterCommand();
         toolmodes::RotateBackToZero(&d);
     }},
    {"least width, Rotate90 set", [](cDocument& d) { toolmodes::AutoRotate(&d, 1); }, true},
    {"least width, Rotate90 clear", [](cDocument& d) { toolmodes::AutoRotate(&d, 0); }, true},
    {"least width, then back to 0 degrees",
     [](cDocument& d) {
         toolmodes::AutoRotate(&d, 1);
         toolmodes::RotateBackToZero(&d);
     },
     true},
};

class CombinationTurns : public testing::TestWithParam<bool> {};

// Weed lines drawn with black alone and with red alone, a mark switched off for black alone; the
// drawing turned while all colours show, then each colour alone again. With "Fit area" off and on
// (the turn to the least width switches it on, which alone changes what is cut).
TEST_P(CombinationTurns, EveryCombinationsWeedLinesAndMarksTurnWithTheArtwork)
{
    for (const Turn& t : kTurns)
    for (bool fit : {false, true}) {
        if (t.fitsArea && !fit)
            continue;
        SCOPED_TRACE(std::string(t.name) + (fit ? ", fit area on" : ""));
        SignDoc s(GetParam());
        ASSERT_TRUE(s.opened);
        cDocument& d = *s.doc;
        if (fit)
            d.ToggleFitArea();
        PathObject* mark = s.Mark(150, 95);
        s.Only(kBlack);
        s.Weed(1, 30);
        s.Weed(1, 70, M1_DETAILED);
        s.Weed(0, 85);
        s.SwitchMark(mark);
        ASSERT_FALSE(s.MarkOn(mark));
        const Lines blackLines = PathLines(d.GetWeedLineList());
        ASSERT_GE(blackLines.size(), 5u);
        const double blackCut = Length(s.Cut());
        s.Only(kRed);
        s.Weed(1, 55);
        const Lines redLines = PathLines(d.GetWeedLineList());
        ASSERT_GE(redLines.size(), 1u);
        const double redCut = Length(s.Cut());
        s.All();
        ASSERT_TRUE(s.MarkOn(mark));

        t.run(d);
        const Affine moved = s.Placement();
        s.Only(kBlack);
        EXPECT_TRUE(SameLines(PathLines(d.GetWeedLineList()), moved(blackLines), 0.01)) << "black";
        EXPECT_FALSE(s.MarkOn(mark));
        EXPECT_NEAR(Length(s.Cut()), blackCut, 0.05);
        s.Only(kRed);
        EXPECT_TRUE(SameLines(PathLines(d.GetWeedLineList()), moved(redLines), 0.01)) << "red";
        EXPECT_TRUE(s.MarkOn(mark));
        EXPECT_NEAR(Length(s.Cut()), redCut, 0.05);
    }
}

// A drawing file keeps the "Rotate90" its tiles were laid out for. Opened by a program set the
// other way (the cutter turned in its dialog, settings stored as that dialog stores them), every
// combination's tile size turns with the media, its tiles are those the dialog's turn gives in
// the session, and the user is told why; a file of an earlier version, which does not say, opens
// with its tiles and tile sizes as saved.
TEST_P(CombinationTurns, AFileOpenedTheOtherWayRoundTurnsItsTileSizesWithTheMedia)
{
    const bool from = GetParam(), to = !from;
    auto draw = [](SignDoc& x) {
        x.doc->ToggleFitArea();
        x.Only(kRed);
        x.doc->EnterTileSize(40, 15);
        x.All();
        x.doc->EnterTileSize(60, 30);
    };
    SignDoc s(from);
    ASSERT_TRUE(s.opened);
    draw(s);
    const wxString dir = testenv::MakeTempDir("orvane-turned");
    ASSERT_TRUE(s.SaveAs(dir + "/turned.ov"));
    struct Shown {
        SignDoc::Tiles tiles;
        float tile[2];
    };
    auto each = [](SignDoc& x) {
        std::vector<Shown> v;
        for (const std::function<void()>& show : {std::function<void()>([&x] { x.All(); }), std::function<void()>([&x] { x.Only(kRed); })}) {
            show();
            v.push_back({x.TileTable(), {x.doc->segmSize[0], x.doc->segmSize[1]}});
        }
        x.All();
        return v;
    };
    const std::vector<Shown> saved = each(s);
    // The session's turn, in a copy of the sign drawn the same way.
    SignDoc twin(from);
    draw(twin);
    twin.doc->FollowCutter(false, 0, 0, from, to);
    const std::vector<Shown> turned = each(twin);
    ASSERT_FALSE(turned[0].tiles == saved[0].tiles) << "60 x 30 mm tiles turned lie otherwise on the sign";
    {
        cXmlStore st;
        ASSERT_TRUE(st.OpenConfigForUpdate());
        st.SetInt("Rotate90", to ? 1 : 0);
        s.doc->WriteMediaSizes(st, s.doc->MediaForCutter(false, 0, 0, from, to));
        st.SaveConfig();
    }
    // The same file without what follows its exact state, as the program wrote it before it kept
    // the rotation.
    std::string bytes = testenv::ReadFile((dir + "/turned.ov").ToStdString());
    const size_t media = bytes.rfind("OVTM");
    ASSERT_NE(media, std::string::npos);
    testenv::WriteFile((dir + "/older.ov").ToStdString(), bytes.substr(0, media));
    for (const char* name : {"turned.ov", "older.ov"}) {
        SCOPED_TRACE(name);
        const bool older = std::string(name) == "older.ov";
        SignDoc o(cutjob::Fixture::OnDisk{}, dir + "/" + name);
        ASSERT_TRUE(o.opened);
        EXPECT_EQ(o.Told("laid out anew"), !older);
        EXPECT_EQ(o.Told("Rotate90"), !older);
        const std::vector<Shown> now = each(o);
        const std::vector<Shown>& want = older ? saved : turned;
        for (size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "all colours" : "red alone");
            EXPECT_EQ(now[i].tiles, want[i].tiles);
            EXPECT_FLOAT_EQ(now[i].tile[0], want[i].tile[0]);
            EXPECT_FLOAT_EQ(now[i].tile[1], want[i].tile[1]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, CombinationTurns, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace

namespace {

// Black alone shown, with tiles of 60 x 30 mm of its own.
void BlackWithTilesOfItsOwn(SignDoc& s)
{
    s.Only(0x000000);
    s.doc->segmSize[0] = 60;
    s.doc->segmSize[1] = 30;
    s.doc->RefreshTileLayouts(1);
}

// Black shown again from every colour: what was said of its tiles before holds, nothing is said.
testing::AssertionResult ShowingBlackSaysNothing(SignDoc& s)
{
    s.All();
    s.frame.messages.clear();
    s.Only(0x000000);
    if (s.frame.messages.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "showing black says: " << s.frame.messages.front();
}

// Black alone given tiles of 60 x 30 mm of its own; the sign then made so large, with every colour
// shown, that black's drawing would need more tiles of its size than the table holds: black's
// drawing is one tile, and the step says so for black, naming its colour and its tile size (the
// tiles of a combination not shown are laid out where "Least width" lays them out too).
TEST_P(CombinationTurns, ACombinationMadeOneTileForWantOfRoomIsSaidAtTheStep)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& d = *s.doc;
    BlackWithTilesOfItsOwn(s);
    s.All();
    d.SetSizeAndTiles(2000, 2000.0 * d.size[1] / d.size[0]);
    s.Only(0x000000);
    ASSERT_GT(d.GetSegments()->GetTileCount(), 300);
    ASSERT_LT(d.GetSegments()->GetTileCount(), 1024);
    s.All();
    s.frame.messages.clear();
    d.SetSizeAndTiles(3000, 3000.0 * d.size[1] / d.size[0]);
    EXPECT_TRUE(s.Told("#000000")) << "black's tiles went without a word";
    EXPECT_TRUE(s.Told("60.00 x 30.00 mm"));
    EXPECT_TRUE(ShowingBlackSaysNothing(s));
    EXPECT_EQ(d.GetSegments()->GetTileCount(), 1);
}

} // namespace

namespace {

// Black alone is one tile for want of room, and told so; the drawing is turned while every colour
// shows, which lays black's tile out over its turned drawing and says so; black shown again says
// nothing more. Turned back while black shows, its one tile covers the drawing as it lies now, and
// the user is told again: the last word on black was about the turned drawing.
TEST_P(CombinationTurns, AOneTileCombinationTurnedBackIsToldAgain)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& d = *s.doc;
    BlackWithTilesOfItsOwn(s);
    s.frame.messages.clear();
    d.SetSizeAndTiles(3000, 3000.0 * d.size[1] / d.size[0]);
    ASSERT_EQ(d.GetSegments()->GetTileCount(), 1);
    ASSERT_TRUE(s.Told("needs more tiles than the")) << "black made one tile without a word";
    s.All();
    s.frame.messages.clear();
    d.RotateQuarterCommand();
    EXPECT_TRUE(s.Told("#000000")) << "black's tile laid out over the turned drawing without a word";
    EXPECT_TRUE(ShowingBlackSaysNothing(s));
    const std::vector<float> turned(d.GetSegments()->GetTileRects()[0], d.GetSegments()->GetTileRects()[0] + 4);
    toolmodes::RotateBackToZero(&d);
    ASSERT_EQ(d.GetSegments()->GetTileCount(), 1);
    EXPECT_NE(std::vector<float>(d.GetSegments()->GetTileRects()[0], d.GetSegments()->GetTileRects()[0] + 4), turned);
    EXPECT_TRUE(s.Told("needs more tiles than the")) << "black's one tile laid out anew without a word";
    // Shown again at the same sizes, nothing more.
    EXPECT_TRUE(ShowingBlackSaysNothing(s));
}

} // namespace
