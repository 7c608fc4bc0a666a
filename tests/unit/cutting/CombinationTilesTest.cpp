// The user's tiles (a moved border, a tile switched off) through "Fit area" (F8, and its tool on
// the colour bar): they stay while the drawing's area stays, and the user is told when a new area
// lays them out anew.
#include "SignCombinations.h"

#include <algorithm>

using namespace sign;

namespace {

class CombinationTiles : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        s = std::make_unique<SignDoc>(GetParam());
        ASSERT_TRUE(s->opened);
        d = s->doc;
        // Tiles of 80 x 60 mm typed in: 4 columns and 2 rows over the 280 x 80 mm of the sign.
        d->segmSize[0] = 80;
        d->segmSize[1] = 60;
        d->RefreshTileLayouts(1);
        ASSERT_EQ(d->GetSegments()->GetTileCount(), 8);
    }
    // A document point from millimetres measured from the drawing's lower left corner.
    double X(double mm) const { return d->GetRange()[0] + mm * d->GetScaleX(); }
    double Y(double mm) const { return d->GetRange()[1] + mm * d->GetScaleY(); }
    // The first border moved from 80 to 100 mm and the top left tile switched off.
    void EditTiles()
    {
        const SignDoc::Tiles laid = s->TileTable();
        s->Drag(X(80), Y(30), X(100), Y(30));
        s->SwitchTile(X(40), Y(70));
        const SignDoc::Tiles edited = s->TileTable();
        ASSERT_NE(edited.rects, laid.rects) << "the border moved";
        ASSERT_NEAR(edited.rects[0][2], X(100), d->GetScaleX());
        ASSERT_EQ(edited.flags[4], TILE_NOT_CUT) << edited;
    }

    std::unique_ptr<SignDoc> s;
    cDocument* d = nullptr;
};

TEST_P(CombinationTiles, FitAreaKeepsEditedTilesWhileTheAreaStays)
{
    EditTiles();
    const SignDoc::Tiles edited = s->TileTable();
    const Lines cut = s->Cut();
    for (int k = 0; k < 2; ++k) {
        d->ToggleFitArea();
        EXPECT_EQ(s->TileTable(), edited) << "F8 number " << k + 1;
        EXPECT_TRUE(SameLines(s->Cut(), cut, 1e-3));
    }
    EXPECT_TRUE(s->frame.messages.empty());
}

TEST_P(CombinationTiles, FitAreaOnOtherColoursLaysTheTilesAnewAndSaysSo)
{
    s->Only(kRed);
    // Red alone is new: its tiles take the media's size; the user types the tile size for it too.
    d->segmSize[0] = 80;
    d->segmSize[1] = 60;
    d->RefreshTileLayouts(1);
    ASSERT_EQ(d->GetSegments()->GetTileCount(), 8) << "without the fit area red is tiled over the whole sign";
    EditTiles();
    d->ToggleFitArea();
    EXPECT_EQ(d->GetSegments()->GetTileCount(), 2) << "red's two squares, 70 mm high, fit two tiles";
    EXPECT_TRUE(s->Told("laid out anew"));
    // Tiles nobody edited are laid out anew without a word.
    s->frame.messages.clear();
    d->ToggleFitArea();
    EXPECT_EQ(d->GetSegments()->GetTileCount(), 8);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
}

// Colours switched away and back: the tiles that come back bring the tile size they were laid out
// with, so that the side panel shows it and the next measure of the tiles knows nobody edited
// them; deleting the marks (F7) then lays them out for the smaller area without a word.
TEST_P(CombinationTiles, TilesThatComeBackBringTheirTileSize)
{
    d->ToggleFitArea();
    s->Mark(X(300), Y(40));   // beside the drawing: the fit area grows by it
    const SignDoc::Tiles laid = s->TileTable();
    ASSERT_EQ(laid.rects.size(), 8u);
    s->Only(kRed);
    EXPECT_FLOAT_EQ(d->segmSize[0], d->CalcSegmentSize()[0]) << "red alone is new: the media's size";
    s->All();
    EXPECT_EQ(s->TileTable(), laid);
    EXPECT_FLOAT_EQ(d->segmSize[0], 80);
    EXPECT_FLOAT_EQ(d->segmSize[1], 60);
    s->frame.messages.clear();
    d->DeleteAllMarks();
    EXPECT_TRUE(s->frame.messages.empty());
    EXPECT_EQ(d->GetSegments()->GetTileCount(), 8);
    EXPECT_LT(d->GetSegments()->TilesExtent()[2], laid.rects.back()[2]) << "the tiles end at the drawing";
}

// A cut marks the tiles it cut as done: that is no edit of the user's. Fit area (F8) taking in a
// mark beside the drawing lays such tiles out anew without a word.
TEST_P(CombinationTiles, TilesACutMarkedDoneAreNoEdit)
{
    s->Mark(X(300), Y(40));
    ASSERT_FALSE(s->Cut().empty());
    ASSERT_NE(d->GetSegments()->GetTileFlags()[0] & TILE_DONE, 0) << "the cut marked its tiles";
    d->ToggleFitArea();
    EXPECT_GT(d->GetSegments()->TilesExtent()[2], X(290)) << "the tiles take the mark in";
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
}

// Tiles edited for every colour together stay through "Fit area" switched while one colour is
// shown, once or twice: they come back with their tile size and cut as before, and nothing is said.
TEST_P(CombinationTiles, FitAreaWhileOneColourIsShownKeepsTheOthersTiles)
{
    EditTiles();
    const SignDoc::Tiles edited = s->TileTable();
    const std::string cut = s->CutBytes();
    for (int times : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "F8 " << times << " times");
        s->Only(kBlack);
        for (int k = 0; k < times; ++k)
            d->ToggleFitArea();
        s->All();
        EXPECT_EQ(s->TileTable(), edited);
        EXPECT_EQ(d->segmSize[0], 80);
        EXPECT_EQ(d->segmSize[1], 60);
        EXPECT_EQ(s->CutBytes(), cut);
        if (times == 1)
            d->ToggleFitArea();
    }
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
}

// Red's own edited tiles, when "Fit area" gives red another area: laid out anew for it at once,
// and the user is told then; showing red afterwards says nothing more. "Fit area" switched back
// gives red the whole sign again, and tiles for it without a word.
TEST_P(CombinationTiles, AnotherCombinationsTilesForAnotherAreaAreLaidAnewAtOnceAndSaid)
{
    s->Only(kRed);
    d->segmSize[0] = 80;
    d->segmSize[1] = 60;
    d->RefreshTileLayouts(1);
    EditTiles();
    s->All();
    s->frame.messages.clear();
    d->ToggleFitArea();
    EXPECT_TRUE(s->Told("laid out anew")) << "red's edited tiles went with the F8 that changed red's area";
    s->frame.messages.clear();
    s->Only(kRed);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
    EXPECT_EQ(d->GetSegments()->GetTileCount(), 2) << "red's two squares, 70 mm high, fit two tiles";
    EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
    EXPECT_TRUE(TilesFit(*d));
    EXPECT_FLOAT_EQ(d->segmSize[0], 80) << "with red's tile size";
    s->All();
    d->ToggleFitArea();
    s->Only(kRed);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
    EXPECT_EQ(d->GetSegments()->GetTileCount(), 8);
    EXPECT_TRUE(TilesFit(*d));
}

// A sign size typed while one colour alone is shown: every combination's tiles follow the new size,
// none larger than its tile size and none more than the new size needs; nobody had edited them,
// so nothing is said.
TEST_P(CombinationTiles, ASignSizeTypedWithOneColourShownTilesEveryCombinationForIt)
{
    for (double factor : {2.0, 0.5}) {
        SCOPED_TRACE(testing::Message() << "the sign's size times " << factor);
        SignDoc sign(GetParam());
        ASSERT_TRUE(sign.opened);
        cDocument* doc = sign.doc;
        auto typeTiles = [doc] {
            doc->segmSize[0] = 100;
            doc->segmSize[1] = 50;
            doc->RefreshTileLayouts(1);
        };
        typeTiles();
        ASSERT_EQ(doc->GetSegments()->GetTileCount(), 6) << "3 x 2 tiles over the 280 x 80 mm of the sign";
        sign.Only(kRed);
        typeTiles();
        sign.Only(kBlack);
        typeTiles();
        const float* shown = doc->sizeIsColourSize ? doc->colourSize : doc->size;
        doc->SetSizeAndTiles(shown[0] * factor, shown[1] * factor);
        EXPECT_NEAR(doc->size[0], 280 * factor, 0.1);
        for (uint64_t only : {kBlack, kRed, kBlue}) {
            SCOPED_TRACE(testing::Message() << std::hex << only << " alone");
            sign.Only(only);
            EXPECT_TRUE(TilesFit(*doc));
            EXPECT_TRUE(doc->GetSegments()->IsFreshTiling());
        }
        sign.All();
        EXPECT_TRUE(TilesFit(*doc));
        EXPECT_TRUE(doc->GetSegments()->IsFreshTiling());
        EXPECT_EQ(doc->GetSegments()->GetTileCount(), factor > 1 ? 24 : 2);
        EXPECT_FLOAT_EQ(doc->segmSize[0], 100);
        EXPECT_FLOAT_EQ(doc->segmSize[1], 50);
        EXPECT_TRUE(sign.frame.messages.empty()) << sign.frame.messages.front();
    }
}

// Tiles edited for another combination, and the sign's size typed: they are laid out for the new
// size, and the user is told at once.
TEST_P(CombinationTiles, ASignSizeTypedTellsAtOnceWhereAnotherCombinationsEditsGo)
{
    EditTiles();
    s->Only(kBlack);
    s->frame.messages.clear();
    const float* shown = d->sizeIsColourSize ? d->colourSize : d->size;
    d->SetSizeAndTiles(shown[0] * 2, shown[1] * 2);
    EXPECT_TRUE(s->Told("laid out anew"));
    s->frame.messages.clear();
    s->All();
    EXPECT_TRUE(TilesFit(*d));
    EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
    EXPECT_TRUE(s->frame.messages.empty()) << "told once, when the size was typed: " << s->frame.messages.front();
}

// The x where a tile border runs through no object: the middle of the widest gap between boxes.
double Gap(const cDocument& d)
{
    std::vector<std::pair<float, float>> spans;
    for (const PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject)
        spans.push_back({o->bbox[0], o->bbox[2]});
    std::sort(spans.begin(), spans.end());
    double best = 0, at = 0, reach = spans.front().second;
    for (const auto& sp : spans) {
        if (sp.first - reach > best) {
            best = sp.first - reach;
            at = (sp.first + reach) / 2;
        }
        reach = std::max<double>(reach, sp.second);
    }
    return at;
}
testing::AssertionResult NearTiles(const SignDoc::Tiles& a, const SignDoc::Tiles& b)
{
    bool same = a.rects.size() == b.rects.size() && a.flags == b.flags;
    for (size_t i = 0; same && i < a.rects.size(); ++i)
        for (int k = 0; k < 4; ++k)
            same = same && std::fabs(a.rects[i][k] - b.rects[i][k]) <= 1e-3;
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << "\nagainst " << b;
}
// Inner column borders that run through an object's box.
int BordersThroughObjects(const cDocument& d)
{
    int n = 0;
    const cSegments* seg = d.GetSegments();
    for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
        const float x = seg->GetTileRects()[i][2];
        if (x >= d.GetRange()[2])
            continue;
        // A border on an object's edge may come back from a mirror a float's step inside it.
        for (const PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject)
            if (o->bbox[0] + 1e-3 < x && x < o->bbox[2] - 1e-3 && o->bbox[1] < seg->GetTileRects()[i][3] &&
                seg->GetTileRects()[i][1] < o->bbox[3])
                ++n;
    }
    return n;
}

// A border put into a gap between objects stays in that gap when the drawing is mirrored: the tiles
// of the colours shown and of every other combination mirror with it, switched-off tiles with them.
// Mirrored twice, everything cuts as before.
TEST_P(CombinationTiles, TilesMirrorWithTheDrawing)
{
    s->Only(kRed);
    d->segmSize[0] = 80;
    d->segmSize[1] = 60;
    d->RefreshTileLayouts(1);
    EditTiles();
    const SignDoc::Tiles red = s->TileTable();
    const std::string redCut = s->CutBytes();
    s->All();
    const float* t = d->GetSegments()->GetTileRects()[0];
    const double gap = Gap(*d);
    s->Drag(t[2], (t[1] + t[3]) / 2, gap, (t[1] + t[3]) / 2);
    s->SwitchTile(X(5), Y(5));
    const int through = BordersThroughObjects(*d);
    const SignDoc::Tiles all = s->TileTable();
    const std::string allCut = s->CutBytes();

    d->MirrorCommand();
    EXPECT_EQ(BordersThroughObjects(*d), through) << "the border stays in its gap";
    EXPECT_EQ(s->TileTable().rects.size(), all.rects.size());
    const SignDoc::Tiles mirrored = s->TileTable();
    EXPECT_EQ(mirrored.flags[3], TILE_NOT_CUT) << "the tile switched off is now the bottom row's last";
    s->Only(kRed);
    EXPECT_EQ(s->TileTable().rects.size(), red.rects.size());
    EXPECT_FALSE(s->TileTable() == red) << "red's tiles mirrored";
    s->All();
    EXPECT_EQ(s->TileTable(), mirrored);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();

    // The artwork itself comes back from two mirrors a float's step from where it was: so do the
    // tiles.
    d->MirrorCommand();
    EXPECT_TRUE(NearTiles(s->TileTable(), all));
    EXPECT_EQ(s->CutBytes(), allCut);
    s->Only(kRed);
    EXPECT_TRUE(NearTiles(s->TileTable(), red));
    EXPECT_EQ(s->CutBytes(), redCut);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
}

// A quarter turn lays every combination's tiles out anew for the turned drawing, and the user is told
// at once where they held edits, for the colours shown or another combination: showing that one
// afterwards says nothing more.
TEST_P(CombinationTiles, AQuarterTurnTellsAtOnceWhereEditedTilesAreLaidAnew)
{
    s->Only(kRed);
    d->segmSize[0] = 70;
    d->segmSize[1] = 60;
    d->RefreshTileLayouts(1);
    s->SwitchTile(X(40), Y(70));
    s->All();
    s->frame.messages.clear();
    d->RotateQuarterCommand();
    EXPECT_TRUE(s->Told("laid out anew")) << "red's tile switched off";
    EXPECT_EQ(s->frame.messages.size(), 1u) << "once";
    EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
    EXPECT_TRUE(TilesFit(*d));
    s->frame.messages.clear();
    for (uint64_t only : {kBlue, kRed}) {
        s->Only(only);
        EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
        EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
        EXPECT_TRUE(TilesFit(*d));
    }
    EXPECT_FLOAT_EQ(d->segmSize[0], 70) << "with red's tile size";
    s->All();
    const float* t = d->GetSegments()->GetTileRects()[0];
    s->SwitchTile((t[0] + t[2]) / 2, (t[1] + t[3]) / 2);
    s->frame.messages.clear();
    d->RotateQuarterCommand();
    EXPECT_TRUE(s->Told("laid out anew")) << "the colours shown held edits";
}

// The corners of a mark's diamond are all cut (in device millimetres, near the cut's points).
testing::AssertionResult MarkCut(const Lines& cut, const Lines& without, size_t marks)
{
    if (cut.size() >= without.size() + 4 * marks)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << cut.size() << " pieces cut against " << without.size() << " without the marks";
}

// With "Fit area" on, a mark placed beside the drawing with the snapping mark tool widens the area
// like one of the free tool: the tiles take it in, the cut asks nothing and cuts it.
TEST_P(CombinationTiles, ASnappedMarkBesideTheDrawingIsTakenIntoTheTilesWithTheFitArea)
{
    d->ToggleFitArea();
    const Lines without = s->Cut();
    d->SetModeWord2(0);   // the snapping mark tool
    const int64_t px = s->PixelX(X(330)), py = s->PixelY(Y(40));
    d->GetRegMarks()->AddMarkAt(px, py);
    ASSERT_NE(d->GetMarks(), nullptr);
    EXPECT_EQ(d->GetRegMarks()->CountMarksOutsideTiles(), 0);
    EXPECT_GT(d->GetSegments()->TilesExtent()[2], X(320));
    EXPECT_TRUE(MarkCut(s->Cut(), without, 1));
    // Switched off and on again with the fit area on: the tiles follow each time.
    s->SwitchMark(d->GetMarks());
    EXPECT_LT(d->GetSegments()->TilesExtent()[2], X(290));
    s->SwitchMark(d->GetMarks());
    EXPECT_EQ(d->GetRegMarks()->CountMarksOutsideTiles(), 0);
}

// Tiles that leave out a mark while "Fit area" is on are laid out anew over it before the cut, when
// the user says yes, and the mark is cut.
TEST_P(CombinationTiles, MarksOutsideTheTilesWithTheFitAreaAreTakenInBeforeTheCut)
{
    d->ToggleFitArea();
    const Lines without = s->Cut();
    const SignDoc::Tiles before = s->TileTable();
    s->Mark(X(330), Y(40));
    // Tiles laid out for the drawing without the mark (as a snapped mark left them once).
    d->GetSegments()->SetTileCount(int64_t(before.rects.size()));
    for (size_t i = 0; i < before.rects.size(); ++i)
        std::copy(before.rects[i].begin(), before.rects[i].end(), d->GetSegments()->GetTileRects()[i]);
    ASSERT_EQ(d->GetRegMarks()->CountMarksOutsideTiles(), 1);
    d->GetRegMarks()->TakeMarksIntoTiles();
    EXPECT_EQ(d->GetRegMarks()->CountMarksOutsideTiles(), 0);
    EXPECT_TRUE(MarkCut(s->Cut(), without, 1));
}

// All colours in tiles of 8 x 8 mm: a sign of 840 mm needs more tiles than the table holds, and
// the user is told the drawing is one tile. Black alone shown, the sign made half as large: all
// colours fit their tiles again. Shown again and made as large as before, they are one tile again,
// and the user is told again, at that step, as the first time.
TEST_P(CombinationTiles, AllColoursOneTileAgainAfterFittingAreToldAgain)
{
    SignDoc sign(GetParam());
    ASSERT_TRUE(sign.opened);
    cDocument* doc = sign.doc;
    doc->EnterTileSize(8, 8);
    const float* shown = doc->size;
    doc->SetSizeAndTiles(shown[0] * 3, shown[1] * 3);
    ASSERT_EQ(doc->GetSegments()->GetTileCount(), 1);
    ASSERT_TRUE(sign.Told("Until the tile size is changed, the drawing is one tile"));
    sign.Only(kBlack);
    const float* black = doc->sizeIsColourSize ? doc->colourSize : doc->size;
    doc->SetSizeAndTiles(black[0] * 0.5, black[1] * 0.5);
    sign.All();
    ASSERT_GT(doc->GetSegments()->GetTileCount(), 1) << "all colours fit their tiles of 8 x 8 mm";
    ASSERT_TRUE(TilesFit(*doc));
    sign.frame.messages.clear();
    doc->SetSizeAndTiles(doc->size[0] * 2, doc->size[1] * 2);
    ASSERT_EQ(doc->GetSegments()->GetTileCount(), 1);
    EXPECT_TRUE(sign.Told("Until the tile size is changed, the drawing is one tile"))
        << "one tile again without a word: " << ::testing::PrintToString(sign.frame.messages);
}

INSTANTIATE_TEST_SUITE_P(Rotate90, CombinationTiles, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
