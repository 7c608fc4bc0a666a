#include "WorkAreaFixture.h"
#include "document/ListOps.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A right click on a row boundary whose rows do not line up column for column changes nothing:
// merging the tiles from the middle of the row with tiles of other widths above grew a tile over
// its neighbours above, and that area was cut twice.
TEST(TileBoundaryRemoval, RowsMergeOnlyTileUnderTile)
{
    WorkAreaDoc d;
    float (*r)[4] = d.seg->GetTileRects();
    const float rows[][4] = {
        {0, 0, 50, 24},   {50, 0, 150, 24},  {150, 0, 300, 24},                       // three
        {0, 24, 100, 25}, {100, 24, 300, 25},                                         // two
        {0, 25, 50, 48},  {50, 25, 100, 48}, {100, 25, 300, 48},                      // three others
        {0, 48, 50, 60},  {50, 48, 100, 60}, {100, 48, 300, 60},                      // the same three
    };
    const int n = int(sizeof rows / sizeof rows[0]);
    std::copy(&rows[0][0], &rows[0][0] + 4 * n, &r[0][0]);
    d.seg->SetTileCount(n);
    const float range[4] = {0, 0, 300, 60};
    d.doc.SetRange(range);
    d.seg->SetRangeEnd(300, 60);
    const Rects before = d.Tiles();
    d.RightClick(200, 25);
    EXPECT_EQ(d.Tiles(), before);
    // Rows that do line up still merge.
    d.RightClick(200, 48);
    EXPECT_EQ(d.seg->GetTileCount(), n - 3);
    EXPECT_EQ(d.Tiles()[5], (std::vector<float>{0, 25, 50, 60}));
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

namespace {

// A 3 x 3 grid of 100 x 100 tiles: rows 0..2 from the bottom, tiles 0..8.
struct Grid33 : WorkAreaDoc {
    Grid33() { Grid({100, 100, 100}, {100, 100, 100}); }
};

// Border drags that would leave a tile without width or height, or put one tile inside
// another, are refused while dragging and at the release: the table stays as it was.
TEST(TileBorderCheck, DragsThatWouldSpoilATileAreRefused)
{
    struct Case {
        const char* name;
        uint64_t mode0, mode1;
        bool shift, control;
        float overlapAt;             // tile 1's right edge moved there first (an overlap), 0 none
        int64_t x0, y0, x1, y1;      // the drag in work-area pixels
        float checkAt;               // the position BeginBorderEdit is asked about
        int32_t tile;
        uint8_t single, vertical;
    };
    const Case cases[] = {
        {"column border past its own tile's left edge", M0_SELECT, 0, false, false, 0, 200, 50, 50, 50, 50, 1, 0, 1},
        {"column border onto its own tile's left edge", M0_SELECT, 0, false, false, 0, 200, 50, 100, 50, 100, 1, 0, 1},
        {"one tile's border (Ctrl) past its left edge", M0_SELECT, 0, false, true, 0, 200, 50, 60, 50, 60, 1, 1, 1},
        {"row border past its own row's bottom", M0_SELECT, 0, false, false, 0, 50, 200, 50, 50, 50, 3, 0, 0},
        {"row border onto its own row's bottom", M0_SELECT, 0, false, false, 0, 50, 200, 50, 100, 100, 3, 0, 0},
        {"overlap tool: edge over the whole next tile", M0_SELECT, M1_OVERLAP, false, false, 0, 100, 50, 200, 50,
         200, 0, 0, 1},
        {"inner edge of an overlap past the tile's left edge", M0_SELECT, 0, false, false, 230, 200, 50, 90, 50, 90,
         1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid33 d;
        d.doc.modeWord1 = c.mode0;
        d.doc.modeWord2 = c.mode1;
        if (c.overlapAt > 0)
            for (int t : {1, 4, 7})
                d.seg->GetTileRects()[t][2] = c.overlapAt;
        const Rects before = d.Tiles();
        d.g.shiftHeld = c.shift;
        d.g.controlHeld = c.control;
        d.Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(d.Tiles(), before);
        d.doc.modeWord1 = c.mode0;
        d.seg->borderHitKind = c.overlapAt > 0 ? 3 : 1;
        EXPECT_EQ(d.seg->BeginBorderEdit(c.tile, c.single, c.vertical, 0, c.checkAt), 3);
        EXPECT_EQ(d.frame.calls.back(), "StoreDragPoints(0,0,0,0)");
    }
}

// The same drags a little less far are taken.
TEST(TileBorderCheck, DragsThatKeepEveryTileAreTaken)
{
    Grid33 d;
    d.Drag(200, 50, 101 + 5, 50);
    EXPECT_EQ(d.Tiles()[1], (std::vector<float>{100, 0, 106, 100}));
    EXPECT_EQ(d.Tiles()[2], (std::vector<float>{106, 0, 300, 100}));
    Grid33 e;
    e.Drag(50, 200, 50, 106);
    EXPECT_EQ(e.Tiles()[3], (std::vector<float>{0, 100, 100, 106}));
    EXPECT_EQ(e.Tiles()[6], (std::vector<float>{0, 106, 100, 300}));
}

// A segment-line object at x in a document without artwork otherwise (the snapping reads it).
void AddSegmentLine(WorkAreaDoc& d, float x)
{
    PathObject* o = AllocPathObject();
    const float box[4] = {x, 0, x, 300};
    std::copy(box, box + 4, o->bbox);
    o->flags = OBJ_OWN_VALUES;
    PathNode* first = nullptr;
    PathNode* current = nullptr;
    orvane::AppendRingNode(o, &first, &current);
    current->end[0] = x;
    current->next = first;
    d.doc.SetObjects(o);
    const float fr[4] = {0, 0, 300, 300};
    std::copy(fr, fr + 4, d.doc.fileRange);
}

// A split line that lies on an existing border, or inside an overlap, changes nothing.
TEST(TileSplit, ALineOnABorderOrInsideAnOverlapChangesNothing)
{
    struct Case {
        const char* name;
        uint64_t mode1;
        bool control;
        float overlapAt;
        float segmentLine;      // a segment line there (the release snaps onto it), 0 none
        int64_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"vertical line on a column border", M1_SPLIT, false, 0, 0, 150, 50, 100, 50},
        {"vertical line with Ctrl on a border", M1_SPLIT, true, 0, 0, 150, 50, 200, 50},
        {"horizontal line on a row border", M1_SPLIT | M1_HORIZONTAL_SPLIT, false, 0, 0, 50, 150, 50, 100},
        {"single-tile split on a border", M1_SINGLE_SPLIT, false, 0, 0, 150, 50, 200, 50},
        {"line snapped onto a border by a segment line", M1_SPLIT, false, 0, 100, 150, 50, 118, 50},
        {"vertical line inside an overlap", M1_SPLIT, false, 110, 0, 150, 50, 105, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid33 d;
        d.doc.modeWord2 = c.mode1;
        if (c.overlapAt > 0)
            for (int t : {0, 3, 6})
                d.seg->GetTileRects()[t][2] = c.overlapAt;
        if (c.segmentLine > 0)
            AddSegmentLine(d, c.segmentLine);
        const Rects before = d.Tiles();
        d.g.controlHeld = c.control;
        d.Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(d.Tiles(), before);
        PathObject* objects = d.doc.GetObjects();
        d.doc.SetObjects(nullptr);
        d.doc.DeleteObjectList(objects);
    }
    // Straight calls too: on an edge, or where the neighbour begins inside the tile.
    Grid33 d;
    const Rects before = d.Tiles();
    EXPECT_FALSE(d.seg->InsertTileColumn(0, 100));
    EXPECT_FALSE(d.seg->InsertTileColumn(1, 100));
    EXPECT_FALSE(d.seg->InsertTileRow(0, 100));
    EXPECT_FALSE(d.seg->InsertTileRow(3, 100));
    EXPECT_EQ(d.Tiles(), before);
    d.seg->GetTileRects()[0][2] = 110;
    EXPECT_FALSE(d.seg->InsertTileColumn(0, 105)) << "the new tile would end before it begins";
    EXPECT_FALSE(d.seg->InsertTileColumn(1, 105)) << "the left part would lie inside tile 0";
    EXPECT_TRUE(d.seg->InsertTileColumn(1, 150));
}

} // namespace

#include "CutJobSupport.h"

namespace {

// Knife length (preview cuts) and media used (the count pass) of a job, millimetres.
struct JobLength {
    double cut = 0, feed = 0;
};

JobLength MeasureJob(cDocument* doc)
{
    JobLength m;
    {
        cCut cut(doc);
        m.feed = cut.GetCutLength();
    }
    cCut cut(doc);
    cutjob::RecordingPreview preview;
    cut.SetPreviewSink(&preview);
    cut.OpenPreview();
    double x = 0, y = 0;
    for (const auto& p : preview.points) {
        if (p.kind == 'C')
            m.cut += std::hypot(p.x - x, p.y - y);
        x = p.x;
        y = p.y;
    }
    return m;
}

// Two 100 mm tiles under a 200 x 100 mm frame: a split on their common border, or a drag that
// would turn a tile over, leaves what is cut and fed as it was.
TEST(TileEditsAndTheCut, RefusedEditsCutAndFeedTheSame)
{
    cutjob::Fixture f;
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 200, 100);
    f.Finish();
    f.SetTiles({{0, 0, 100, 100}, {100, 0, 200, 100}});
    cSegments* seg = f.doc->GetSegments();
    seg->SetRangeEnd(200, 100);
    const JobLength before = MeasureJob(f.doc.get());
    EXPECT_NEAR(before.cut, 600, 0.5);

    EXPECT_FALSE(seg->InsertTileColumn(0, 100));
    EXPECT_FALSE(seg->InsertTileColumn(1, 100));
    EXPECT_EQ(seg->GetTileCount(), 2);
    seg->borderHitKind = 1;
    EXPECT_EQ(seg->BeginBorderEdit(0, 1, 1, 0, 0), 3);
    const JobLength after = MeasureJob(f.doc.get());
    EXPECT_NEAR(after.cut, before.cut, 1e-6);
    EXPECT_NEAR(after.feed, before.feed, 1e-6);
}

} // namespace

namespace {

// Three rows of 80 under a column of 100. With Shift the top of the middle row goes up to 224 (an
// overlap into the top row); the bottom row's top may then go up only as far as the top row's
// bottom: at 179 it would reach into both rows above it, a point there lying in three tiles, and
// the right click that takes the middle row's overlap away would leave it inside the bottom row.
TEST(TileBorderCheck, ARowsTopStopsAtTheRowAfterTheNext)
{
    WorkAreaDoc d(400, 300);
    d.Grid({100}, {80, 80, 80});
    const Rects grid = d.Tiles();
    d.g.shiftHeld = true;
    d.Drag(50, 160, 50, 224);
    ASSERT_EQ(d.Tiles(), (Rects{{0, 0, 100, 80}, {0, 80, 100, 224}, {0, 160, 100, 240}}));
    d.Drag(50, 80, 50, 179);
    EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 100, 80}, {0, 80, 100, 224}, {0, 160, 100, 240}}));
    d.g.shiftHeld = true;
    d.Drag(50, 80, 50, 150);
    EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 100, 150}, {0, 80, 100, 224}, {0, 160, 100, 240}})) << "up to 160 is taken";
    d.g.shiftHeld = true;
    d.Drag(50, 150, 50, 80);
    d.g.shiftHeld = false;
    d.RightClick(50, 224);
    EXPECT_EQ(d.Tiles(), grid);
    // The same with columns: a tile's right edge stops at the left edge of the tile after the next.
    WorkAreaDoc c(400, 300);
    c.Grid({80, 80, 80}, {100});
    c.g.shiftHeld = true;
    c.Drag(160, 50, 224, 50);
    ASSERT_EQ(c.Tiles(), (Rects{{0, 0, 80, 100}, {80, 0, 224, 100}, {160, 0, 240, 100}}));
    c.Drag(80, 50, 179, 50);
    EXPECT_EQ(c.Tiles(), (Rects{{0, 0, 80, 100}, {80, 0, 224, 100}, {160, 0, 240, 100}}));
}

// A frame of 100 x 240 mm with 24 stripes, cut in three rows of 80: the edits above leave the job
// cutting and feeding what the plain rows do.
TEST(TileEditsAndTheCut, RowsThatWouldOverlapThreeDeepAreRefusedAndTheCutStays)
{
    struct ShiftFrame : cFakeFrame {
        bool shift = false;
        bool IsShiftHeld() const override { return shift; }
    } frame;
    cutjob::Fixture f;
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 100, 240);
    for (int k = 0; k < 24; ++k)
        shapes::Rect(*f.doc, 10, 10 * k + 2.5f, 90, 10 * k + 7.5f);
    f.Finish();
    f.SetTiles({{0, 0, 100, 80}, {0, 80, 100, 160}, {0, 160, 100, 240}});
    cSegments* seg = f.doc->GetSegments();
    seg->SetRangeEnd(100, 240);
    f.doc->SetMainFrame(&frame);
    const JobLength before = MeasureJob(f.doc.get());

    // A release with Shift held: the row's top moves when the drag is taken.
    auto release = [seg](int32_t row, float y) {
        seg->borderHitKind = 1;
        seg->outerBorderHit = 0;
        if (seg->BeginBorderEdit(row, 0, 0, 0, y) != 0)
            return false;
        seg->ApplyBorderEdit();
        return true;
    };
    frame.shift = true;
    ASSERT_TRUE(release(1, 224));
    EXPECT_FALSE(release(0, 179));
    frame.shift = false;
    ASSERT_TRUE(seg->RemoveTileBoundary(1));
    const JobLength after = MeasureJob(f.doc.get());
    EXPECT_NEAR(after.cut, before.cut, 1e-6);
    EXPECT_NEAR(after.feed, before.feed, 1e-6);
    f.doc->SetMainFrame(nullptr);
}

} // namespace
