// The user's tiles (a moved border, a tile switched off) through "Fit area" (F8, and its tool on
// the colour bar): they stay while the drawing's area stays, and the user is told when a new area
// lays them out anew.
#include "SignCombinations.h"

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

INSTANTIATE_TEST_SUITE_P(Rotate90, CombinationTiles, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
