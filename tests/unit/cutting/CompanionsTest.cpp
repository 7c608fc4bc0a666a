/*
 * Exercises the tile table, mark size, weed-line close mode and per-key mark switching through the
 * objects a document hands out. SetUp gives each test a fresh home and a newly initialised
 * document, so no test depends on tiles or settings left by another. The tile tests write straight
 * into the table's rectangles and flags, then compare what the table's own operations make of
 * them.
 */
#include "document/cDocument.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class Companions : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        seg = doc->GetSegments();
    }
    // Runs while the document still exists; the unique_ptr destroys it later, together with the
    // fixture.
    void TearDown() override { doc->ExitDocument(); }
    // Places the artwork at the origin, with w and h in drawing units and mmW and mmH in
    // millimetres. The scale is units per millimetre: 1000 units over 100 mm gives 10. A flat side
    // has no length to divide by, so its scale falls back to 1.
    void Artwork(float w, float h, float mmW, float mmH)
    {
        const float r[4] = {0, 0, w, h};
        doc->SetRange(r);
        doc->size[0] = mmW;
        doc->size[1] = mmH;
        doc->SetScaleX(mmW > 0 ? w / mmW : 1);
        doc->SetScaleY(mmH > 0 ? h / mmH : 1);
    }
    std::unique_ptr<cDocument> doc;
    cSegments* seg = nullptr;
};

TEST_F(Companions, SnapshotAndRestoreGiveTheTilesBack)
{
    seg->SetTileCount(3);
    const float rects[3][4] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}};
    std::memcpy(seg->GetTileRects(), rects, sizeof rects);
    seg->GetTileFlags()[0] = TILE_DONE;
    seg->GetTileFlags()[2] = TILE_NOT_CUT | TILE_LOCKED;
    seg->SnapshotTiles();
    // Spoils the count, a rectangle and a flag beyond the shrunken count, so restoring has to
    // bring back all three.
    seg->SetTileCount(1);
    seg->GetTileRects()[0][2] = 99;
    seg->GetTileFlags()[2] = 0;
    seg->RestoreTiles();
    EXPECT_EQ(seg->GetTileCount(), 3);
    EXPECT_EQ(std::memcmp(seg->GetTileRects(), rects, sizeof rects), 0);
    EXPECT_EQ(seg->GetTileFlags()[0], TILE_DONE);
    EXPECT_EQ(seg->GetTileFlags()[2], TILE_NOT_CUT | TILE_LOCKED);
}

TEST_F(Companions, TilesExtent)
{
    float ext[4];
    seg->SetTileCount(1);
    const float one[4] = {5, 6, 7, 8};
    std::memcpy(seg->GetTileRects()[0], one, sizeof one);
    seg->TilesExtent(ext);
    EXPECT_EQ(std::memcmp(ext, one, sizeof one), 0);
    // No single tile holds the whole answer: left -5 and bottom 30 come from the third, right 25
    // from the fourth.
    const float four[4][4] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {-5, 10, 10, 30}, {10, 10, 25, 20}};
    seg->SetTileCount(4);
    std::memcpy(seg->GetTileRects(), four, sizeof four);
    seg->TilesExtent(ext);
    EXPECT_EQ(ext[0], -5);
    EXPECT_EQ(ext[1], 0);
    EXPECT_EQ(ext[2], 25);
    EXPECT_EQ(ext[3], 30);
}

TEST_F(Companions, ComputeTilesGridLimitsAndFlatArtwork)
{
    // A single horizontal line is one tile high, and split only along its length; a single point
    // leaves the table alone.
    seg->SetTileCount(7);
    Artwork(1000, 0, 100, 0);
    doc->segmSize[0] = doc->segmSize[1] = 5000;
    seg->ComputeTiles();
    ASSERT_EQ(seg->GetTileCount(), 1);
    EXPECT_EQ(std::vector<float>(seg->GetTileRects()[0], seg->GetTileRects()[0] + 4),
              (std::vector<float>{0, 0, 1000, 0}));
    // 40 mm at 10 units per mm is 400 units, so a length of 1000 needs 2.5 segments, rounded up to
    // 3 tiles.
    doc->segmSize[0] = doc->segmSize[1] = 40;
    seg->ComputeTiles();
    ASSERT_EQ(seg->GetTileCount(), 3);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seg->GetTileRects()[i][1], 0);
        EXPECT_EQ(seg->GetTileRects()[i][3], 0);
    }
    EXPECT_EQ(seg->GetTileRects()[2][2], 1000);
    EXPECT_EQ(seg->TilesForSize(40, 40), 3);
    // The 3 tiles of the previous layout must survive this call.
    Artwork(0, 0, 0, 0);
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), 3);

    // 1000 mm in 400 mm segments makes three columns, while 500 mm fits in one row.
    Artwork(2835, 1417, 1000, 500);
    doc->segmSize[0] = 400;
    doc->segmSize[1] = 5000;
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), 3);
    float ext[4];
    seg->TilesExtent(ext);
    EXPECT_FLOAT_EQ(ext[0], 0);
    EXPECT_FLOAT_EQ(ext[2], 2835);

    // A huge artwork on a small segment size stops at the table's 1024 tiles.
    Artwork(1e6f, 1e6f, 100000, 100000);
    // Uncapped, this would be 10000 segments each way.
    doc->segmSize[0] = 10;
    doc->segmSize[1] = 10;
    seg->ComputeTiles();
    EXPECT_GT(seg->GetTileCount(), 0);
    EXPECT_LE(seg->GetTileCount(), kMaxTiles);
}

TEST_F(Companions, MarkSizeAndWeedLineCloseMode)
{
    cRegMarks* marks = doc->GetRegMarks();
    EXPECT_EQ(marks->GetMarkSize(), 10.0);
    marks->SetMarkSize(6.5);
    EXPECT_EQ(marks->GetMarkSize(), 6.5);
    EXPECT_EQ(marks->halfSize, 3.25);
    cWeedlines* weed = doc->GetWeedlines();
    EXPECT_EQ(weed->GetPathCloseMode(), 0);
    weed->SetPathCloseMode(1);
    EXPECT_EQ(weed->GetPathCloseMode(), 1);
    weed->SetPathCloseMode(0);
}

TEST_F(Companions, MarkMembershipFollowsTheActiveColourKey)
{
    PathObject* mark = AllocPathObject();
    mark->kind = 1;
    cRegMarks* marks = doc->GetRegMarks();
    uint64_t key = doc->GetActiveColourKey();
    EXPECT_FALSE(marks->InActiveColor(mark));    // a new mark is on for every combination
    // Switching the key off turns InActiveColor true: it reports a mark that is inactive for the
    // current key.
    cRegMarks::SetActiveForKey(mark, key, false);
    EXPECT_TRUE(marks->InActiveColor(mark));
    cRegMarks::SetActiveForKey(mark, key, true);
    EXPECT_FALSE(marks->InActiveColor(mark));
    EXPECT_FALSE(marks->InActiveColor(nullptr));
    // The mark was never added to the document, so the test frees it itself.
    FreePathObject(mark);
}

}
