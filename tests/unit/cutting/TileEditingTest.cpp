#include "WorkAreaFixture.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Rects = std::vector<std::vector<float>>;

// 3 x 2 grid of 100 x 100 tiles: row 0 tiles 0..2, row 1 tiles 3..5.
struct Grid32 : WorkAreaDoc {
    Grid32() { Grid({100, 100, 100}, {100, 100}); }
};

TEST(TileBorderHit, ReachIsTwoPixelsAndTheRangeOutlineIsMarked)
{
    Grid32 d;
    cSegments& s = *d.seg;
    int32_t t = -7;
    EXPECT_EQ(s.HitTestTileBorder(102, 50, &t, 1), 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(s.outerBorderHit, 0);
    t = -7;
    EXPECT_EQ(s.HitTestTileBorder(103, 50, &t, 1), 0);
    EXPECT_EQ(t, -7) << "a miss leaves the tile output alone";
    // The right edge of the range is never a vertical border to grab.
    EXPECT_EQ(s.HitTestTileBorder(299, 50, &t, 1), 0);
    // The left edge is found through tile 0's x0, but it lies on the outline.
    EXPECT_EQ(s.HitTestTileBorder(1, 50, &t, 1), 1);
    EXPECT_EQ(s.outerBorderHit, 1);
    // Horizontal: the row boundary, then the top of the range (found, but not movable).
    EXPECT_EQ(s.HitTestTileBorder(50, 98, &t, 2), 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(s.outerBorderHit, 0);
    EXPECT_EQ(s.HitTestTileBorder(50, 199, &t, 2), 1);
    EXPECT_EQ(s.outerBorderHit, 1);
    const Rects before = d.Tiles();
    s.MoveTileBorder(t, 50, 150, 0, 0, 1);
    EXPECT_EQ(d.Tiles(), before);
    // Mode 0: the tile under the point.
    EXPECT_EQ(s.HitTestTileBorder(250, 150, &t, 0), 1);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(s.HitTestTileBorder(350, 150, &t, 0), 0);
}

TEST(TileBorderHit, OverlapKinds)
{
    Grid32 d;
    cSegments& s = *d.seg;
    // Tile 0 reaches 10 units into tile 1.
    s.GetTileRects()[0][2] = 110;
    int32_t t = 0;
    EXPECT_EQ(s.HitTestTileBorder(110, 50, &t, 1), 2) << "own right edge inside the overlap";
    EXPECT_EQ(s.HitTestTileBorder(100, 50, &t, 1), 3) << "the neighbour's left edge inside tile 0";
    EXPECT_EQ(t, 0);
}

TEST(TileBorderCheck, RefusedDragsClearThePreview)
{
    Grid32 d;
    cSegments& s = *d.seg;
    // Horizontal border of row 0 dragged above the top of the tile above (y 200).
    EXPECT_EQ(s.BeginBorderEdit(0, 0, 0, 0, 150), 0);
    EXPECT_EQ(d.frame.calls.back(), "StoreDragPoints(0," + std::to_string(d.h - 1 - 150) + ",300," +
                                        std::to_string(d.h - 1 - 150) + ")");
    EXPECT_EQ(s.BeginBorderEdit(0, 0, 0, 0, 201), 3);
    EXPECT_EQ(d.frame.calls.back(), "StoreDragPoints(0,0,0,0)");
    EXPECT_EQ(s.BeginBorderEdit(0, 0, 0, 0, 199), 0) << "back below the top the preview returns";
    // Vertical border of tile 0 dragged past the right edge of tile 1 (x 200).
    EXPECT_EQ(s.BeginBorderEdit(0, 0, 1, 0, 201), 3);
    EXPECT_EQ(s.BeginBorderEdit(0, 0, 1, 0, 199), 0);
    // The single-tile preview spans the tile only.
    EXPECT_EQ(s.BeginBorderEdit(3, 1, 1, 0, 150), 0);
    EXPECT_EQ(d.frame.calls.back(), "StoreDragPoints(150," + std::to_string(d.h - 1 - 100) + ",150," +
                                        std::to_string(d.h - 1 - 200) + ")");
}

TEST(TileBorderMove, EdgesMoveTogetherUnlessShiftOrOverlapTool)
{
    struct Case {
        const char* name;
        bool shift;
        uint64_t mode1;
        int kind;
        float x1Tile0, x0Tile1;
    };
    const Case cases[] = {
        {"plain", false, 0, 1, 130, 130},
        {"overlap tool keeps the neighbour", false, M1_OVERLAP, 1, 130, 100},
        {"shift keeps the neighbour", true, 0, 1, 130, 100},
        {"inner edge moves the neighbour", false, 0, 3, 130, 130},
    };
    for (const Case& c : cases) {
        Grid32 d;
        d.g.shiftHeld = c.shift;
        d.doc.modeWord2 = c.mode1;
        if (c.kind == 3)
            d.seg->GetTileRects()[0][2] = 130;   // overlap: the neighbour's edge is dragged to 130
        d.seg->MoveTileBorder(0, 130, 50, 0, 1, c.kind);
        EXPECT_FLOAT_EQ(d.seg->GetTileRects()[0][2], c.x1Tile0) << c.name;
        EXPECT_FLOAT_EQ(d.seg->GetTileRects()[1][0], c.x0Tile1) << c.name;
    }
    // No gap can open: dragging the right edge left of the neighbour's start pulls it back.
    Grid32 d;
    d.g.shiftHeld = 1;
    d.seg->MoveTileBorder(0, 80, 50, 0, 1, 1);
    EXPECT_FLOAT_EQ(d.seg->GetTileRects()[0][2], 100);
    // A horizontal move of a row: tops of row 0 and bottoms of row 1 together.
    Grid32 e;
    e.seg->MoveTileBorder(0, 50, 120, 0, 0, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(e.seg->GetTileRects()[i][3], 120);
        EXPECT_FLOAT_EQ(e.seg->GetTileRects()[i + 3][1], 120);
    }
}

TEST(TileBoundaryRemoval, RowsMergeOnlyWhenTheirTilesMatch)
{
    Grid32 d;
    d.seg->GetTileFlags()[0] = TILE_NOT_CUT;
    EXPECT_TRUE(d.seg->RemoveTileBoundary(0));
    EXPECT_EQ(d.seg->GetTileCount(), 3);
    EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 100, 200}, {100, 0, 200, 200}, {200, 0, 300, 200}}));
    EXPECT_EQ(d.seg->GetTileFlags()[0], 0);

    WorkAreaDoc e;
    e.Grid({100, 100, 100}, {100});
    float (*r)[4] = e.seg->GetTileRects();
    // A row of two wider tiles above the row of three.
    const float above[2][4] = {{0, 100, 150, 200}, {150, 100, 300, 200}};
    std::copy(&above[0][0], &above[0][0] + 8, &r[3][0]);
    e.seg->SetTileCount(5);
    e.seg->SetRangeEnd(300, 200);
    const Rects before = e.Tiles();
    EXPECT_FALSE(e.seg->RemoveTileBoundary(0));
    EXPECT_EQ(e.Tiles(), before);
}

TEST(TileBoundaryRemoval, ColumnsLoseTheirOverlapFirstThenMerge)
{
    Grid32 d;
    d.seg->GetTileRects()[0][2] = 120;   // overlap of 20 with tile 1
    EXPECT_TRUE(d.seg->RemoveColumnBoundary(0));
    EXPECT_EQ(d.seg->GetTileCount(), 6);
    EXPECT_FLOAT_EQ(d.seg->GetTileRects()[0][2], 100);
    EXPECT_TRUE(d.seg->RemoveColumnBoundary(0));
    EXPECT_EQ(d.seg->GetTileCount(), 5);
    EXPECT_EQ(d.Tiles()[0], (std::vector<float>{0, 0, 200, 100}));
    EXPECT_EQ(d.Tiles()[1], (std::vector<float>{200, 0, 300, 100}));
    // The last tile of a row reaches to the range's right edge when its neighbour goes.
    EXPECT_TRUE(d.seg->RemoveColumnBoundary(0));
    EXPECT_EQ(d.Tiles()[0], (std::vector<float>{0, 0, 300, 100}));
}

TEST(TileBoundaryRemoval, PurgeTakesOutAZeroWidthTileOnce)
{
    Grid32 d;
    // Tile 1 shrunk to nothing: merging tile 3's boundary purges it.
    float (*r)[4] = d.seg->GetTileRects();
    r[1][0] = r[1][2] = 100;
    r[0][2] = 100;
    const int64_t n = d.seg->GetTileCount();
    d.seg->GetTileRects()[3][2] = 110;   // an overlap to take away, which runs the purge
    d.seg->RemoveColumnBoundary(3);
    EXPECT_EQ(d.seg->GetTileCount(), n - 1);
}

TEST(TileWalks, RowsColumnsAndBorderLines)
{
    Grid32 d;
    cSegments& s = *d.seg;
    EXPECT_EQ(s.FindRowStart(5), 3);
    EXPECT_EQ(s.FindRowStart(-1), 0);
    EXPECT_EQ(s.FindMatchingTileBackward(3), 0);
    EXPECT_EQ(s.FindMatchingTileBackward(-4), -4);
    EXPECT_EQ(s.FindNextTileWithEdge(0, 100), 3);
    EXPECT_EQ(s.FindNextTileWithEdge(3, 100), -1);
    EXPECT_EQ(s.FindTileInColumn(1, 1), 4);
    EXPECT_EQ(s.FindTileInColumn(4, 0), 1);
    EXPECT_EQ(s.FindTileInColumn(1, 2), -1);
    EXPECT_EQ(s.FindOverlappingTile(0), 1);

    // A row of other widths: the nearer of the two tiles bracketing the column's right edge.
    WorkAreaDoc e;
    e.Grid({100, 100, 100}, {100});
    float (*r)[4] = e.seg->GetTileRects();
    const float above[4][4] = {{0, 100, 110, 200}, {110, 100, 150, 200}, {150, 100, 205, 200}, {205, 100, 300, 200}};
    std::copy(&above[0][0], &above[0][0] + 16, &r[3][0]);
    e.seg->SetTileCount(7);
    EXPECT_EQ(e.seg->FindTileInColumn(1, 1), 5) << "x1 205 is nearer to 200 than 150";
}

// Every member called on the last tile of a full table reads nothing beyond it (the sanitizer
// build checks the reads).
TEST(TileTableBounds, LastTileOfAFullTable)
{
    WorkAreaDoc d(2000, 2000);
    std::vector<float> cols(32, 10.0f), rows(32, 10.0f);
    float (*r)[4] = d.seg->GetTileRects();
    int n = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x, ++n) {
            r[n][0] = x * 10.0f;
            r[n][1] = y * 10.0f;
            r[n][2] = x * 10.0f + 10;
            r[n][3] = y * 10.0f + 10;
        }
    ASSERT_EQ(n, cSegments::kCapacity);
    d.seg->SetTileCount(n);
    const float range[4] = {0, 0, 320, 320};
    d.doc.SetRange(range);
    d.seg->SetRangeEnd(320, 320);
    cSegments& s = *d.seg;
    const int last = n - 1;
    d.doc.modeWord2 = M1_OVERLAP;
    s.borderHitKind = 2;
    s.BeginBorderEdit(last, 0, 1, 0, 315);
    EXPECT_EQ(s.BeginBorderEdit(last, 0, 0, 0, 315), 0);
    s.MoveTileBorder(last, 315, 315, 0, 1, 3);
    s.MoveTileBorder(last, 315, 315, 0, 0, 3);
    s.FindNextTileWithEdge(last, 320);
    s.FindMatchingTileBackward(last);
    s.FindTileInColumn(last, 31);
    s.FindOverlappingTile(last);
    s.IsBelowMinWidth(last);
    int32_t t = 0;
    s.HitTestTileBorder(319, 319, &t, 1);
    s.HitTestTileBorder(319, 319, &t, 2);
    EXPECT_TRUE(s.RemoveColumnBoundary(last));
    s.RemoveTileBoundary(int32_t(s.GetTileCount() - 1));
    EXPECT_LE(s.GetTileCount(), cSegments::kCapacity);
}

} // namespace
