// The tile table: grids with overlaps and gaps, limits of the table, flags, splits, snapshots,
// segment lines, queries and snapping.
#include "document/cDocument.h"
#include "document/ListOps.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cFakeFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);

class Segments : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->SetFrameFactory([this](cDocument*) { return &frame; });
        doc->InitDocument();
        seg = doc->GetSegments();
    }
    void TearDown() override
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
    // Artwork of w x h millimetres at s document units per millimetre, range from the origin.
    void Artwork(float w, float h, double s = 1.0, float segW = 100, float segH = 100)
    {
        const float r[4] = {0, 0, float(w * s), float(h * s)};
        doc->SetRange(r);
        seg->SetRangeEnd(r[2], r[3]);
        doc->size[0] = w;
        doc->size[1] = h;
        doc->SetScaleX(s);
        doc->SetScaleY(s);
        doc->segmSize[0] = segW;
        doc->segmSize[1] = segH;
        const float fr[4] = {0, 0, float(w * 72 / 25.4), float(h * 72 / 25.4)};
        std::memcpy(doc->fileRange, fr, sizeof fr);
    }
    void SetTiles(const std::vector<std::array<float, 4>>& tiles, const std::vector<int32_t>& flags = {})
    {
        ASSERT_TRUE(seg->SetTileCount(int64_t(tiles.size())));
        for (size_t i = 0; i < tiles.size(); ++i) {
            std::memcpy(seg->GetTileRects()[i], tiles[i].data(), sizeof(float[4]));
            seg->GetTileFlags()[i] = i < flags.size() ? flags[i] : 0;
        }
    }
    // A path object with its own values (a segment line) or a plain one, with a one-node ring.
    PathObject* AddObject(const float box[4], uint64_t flags)
    {
        PathObject* o = AllocPathObject();
        std::memcpy(o->bbox, box, sizeof o->bbox);
        o->flags = flags;
        PathNode* first = nullptr;
        PathNode* current = nullptr;
        orvane::AppendRingNode(o, &first, &current);
        current->end[0] = box[0];
        current->end[1] = box[1];
        current->next = first;
        if (!tail)
            doc->SetObjects(o);
        else {
            tail->nextObject = o;
            o->prevObject = tail;
        }
        tail = o;
        return o;
    }
    std::vector<std::array<float, 4>> Tiles() const
    {
        std::vector<std::array<float, 4>> t;
        for (int64_t i = 0; i < seg->GetTileCount(); ++i)
            t.push_back({seg->GetTileRects()[i][0], seg->GetTileRects()[i][1], seg->GetTileRects()[i][2],
                         seg->GetTileRects()[i][3]});
        return t;
    }

    cFakeFrame frame;
    std::unique_ptr<cDocument> doc;
    cSegments* seg = nullptr;
    PathObject* tail = nullptr;
};

// The tiles expected from edges in millimetres: row after row from the bottom, x growing.
std::vector<std::array<float, 4>> GridFromEdges(const std::vector<float>& xs, const std::vector<float>& ys, double s)
{
    std::vector<std::array<float, 4>> t;
    for (size_t r = 0; r + 1 < ys.size(); ++r)
        for (size_t c = 0; c + 1 < xs.size(); ++c)
            t.push_back({float(xs[c] * s), float(ys[r] * s), float(xs[c + 1] * s), float(ys[r + 1] * s)});
    return t;
}

TEST_F(Segments, GridTable)
{
    const double pt = 72 / 25.4;
    struct Case {
        const char* name;
        float w, h;
        double s;
        float segW, segH, ovX, ovY, frameGap;
        bool mountingFrame;
        std::vector<float> xs, ys;
        bool columnsFit = true;   // the x offset holds whole millimetres: a fraction stays over
    } cases[] = {
        {"plain grid, short last column", 250, 80, 1, 100, 100, 0, 0, 0, false, {0, 100, 200, 250}, {0, 80}},
        {"overlap: last column split", 190, 50, 1, 100, 100, 10, 0, 0, false, {0, 90, 170, 190}, {0, 50}},
        {"the same in PostScript points", 190, 50, pt, 100, 100, 10, 0, 0, false, {0, 90, 170, 190}, {0, 50}},
        {"overlap both ways", 300, 300, 1, 100, 100, 2.5f, 2.5f, 0, false,
         {0, 97.5f, 193, 288, 300}, {0, 97.5f, 192.5f, 287.5f, 300}, false},
        {"mounting frame without its gap changes nothing", 300, 300, 1, 100, 100, 2.5f, 2.5f, 0, true,
         {0, 97.5f, 193, 288, 300}, {0, 97.5f, 192.5f, 287.5f, 300}, false},
        {"mounting-frame gaps across", 190, 50, 1, 100, 100, 0, 0, 5, true, {0, 90, 180, 190}, {0, 50}},
        {"mounting-frame gaps up", 50, 250, 1, 100, 100, 0, 0, 5, true, {0, 50}, {0, 90, 180, 250}},
        // Rounded to one decimal the artwork is two tiles wide: the last 0.04 mm still belong to
        // the last tile.
        {"strip at the far edge", 100.04f, 150, 1, 50, 100, 0, 0, 0, false, {0, 50, 100.04f}, {0, 100, 150}},
        {"strip at the far edge in y too", 150, 100.04f, 1, 100, 50, 0, 0, 0, false, {0, 100, 150}, {0, 50, 100.04f}},
        {"tile size 0.1: one tile", 250, 80, 1, 0.1f, 100, 0, 0, 0, false, {0, 250}, {0, 80}},
        {"1 x 1", 80, 60, 1, 100, 100, 5, 5, 0, false, {0, 80}, {0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork(c.w, c.h, c.s, c.segW, c.segH);
        seg->SetOverlap(c.ovX, c.ovY);
        seg->frameGap = c.frameGap;
        doc->useMountingFrame = c.mountingFrame ? 1 : 0;
        seg->GetTileFlags()[3] = TILE_NOT_CUT;
        seg->ComputeTiles();
        auto want = GridFromEdges(c.xs, c.ys, c.s);
        auto got = Tiles();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[i][k], want[i][k], 1e-3 * c.s) << "tile " << i << " side " << k;
        // The outer edges are the range's own values, so exact comparisons with it hold.
        EXPECT_EQ(got.back()[2], doc->GetRange()[2]);
        EXPECT_EQ(got.back()[3], doc->GetRange()[3]);
        for (int i = 0; i < cSegments::kCapacity; ++i)
            ASSERT_EQ(seg->GetTileFlags()[i], 0);
        // Every tile with its overlaps and gaps fits the tile size (a tile size of 0.1 asks for
        // one tile whatever it holds).
        for (int64_t i = 0; i < seg->GetTileCount() && c.segW > 0.1f; ++i) {
            if (c.columnsFit) {
                EXPECT_FALSE(seg->IsColumnTooWide(int32_t(i))) << "tile " << i;
            }
            EXPECT_FALSE(seg->IsRowTooHigh(int32_t(i))) << "tile " << i;
        }
    }
    seg->frameGap = 0;
}

// The tiling as written out tile by tile: border moves over the whole table, row numbers
// counted from the first tile, the repair scanning the whole table. ComputeTiles must give the
// same tiles bit for bit while doing far less work.
void ReferenceTiling(cDocument* doc, cSegments* seg)
{
    double sX = doc->GetScaleX(), sY = doc->GetScaleY();
    const float* r = doc->GetRange();
    float A = float(RoundDecimals(doc->size[0], 1)), B = float(RoundDecimals(doc->size[1], 1));
    float Tx = float(RoundDecimals(doc->segmSize[0], 1)), Ty = float(RoundDecimals(doc->segmSize[1], 1));
    int nx = int(std::ceil(A / Tx)), ny = int(std::ceil(B / Ty));
    float w = float(sX * Tx), h = float(sY * Ty);
    ASSERT_TRUE(seg->SetTileCount(nx * ny));
    for (int row = 0; row < ny; ++row)
        for (int c = 0; c < nx; ++c) {
            float* t = seg->GetTileRects()[row * nx + c];
            t[0] = r[0] + float(c) * w;
            t[1] = r[1] + float(row) * h;
            t[2] = c == nx - 1 ? r[2] : std::min(t[0] + w, r[2]);
            t[3] = row == ny - 1 ? r[3] : std::min(t[1] + h, r[3]);
        }
    const bool frame = doc->useMountingFrame != 0;
    const float fg = seg->frameGap;
    const float G = frame ? fg + fg : 0.0f;
    float acc = 0;
    for (int u = 0; u < nx; ++u) {
        float t = float(G + double(seg->GetOverlapX(u)) / sX);
        t = float(t + double(seg->GetOverlapXMin(u)) / sX);
        seg->ShiftColumnEdge(u, float(sX * double(acc + t)));
        acc = float(std::trunc(double(acc) + double(seg->GetOverlapX(u)) / sX));
        acc = float(std::trunc(double(acc) + double(seg->GetOverlapXMin(u)) / sX));
        if (frame)
            acc = float(std::trunc(double(acc) + fg + fg));
    }
    float accY = 0;
    int32_t recorded = -1;
    for (int32_t i = 0; i < seg->GetTileCount(); ++i) {
        if (seg->GetTileRow(i) == recorded)
            continue;
        float t = float(G + double(seg->GetOverlapY(i)) / sY);
        t = float(t + double(seg->GetOverlapYMin(i)) / sY);
        seg->ShiftRowEdge(i, float(sY * double(t + accY)));
        accY = float(accY + double(seg->GetOverlapY(i)) / sY);
        accY = float(accY + double(seg->GetOverlapYMin(i)) / sY);
        if (frame)
            accY = accY + fg + fg;
        recorded = seg->GetTileRow(i);
    }
    auto rects = seg->GetTileRects();
    int stuck, splits;
    do {
        splits = stuck = 0;
        for (int axis = 0; axis < 2; ++axis) {
            if (axis ? !(B >= Ty) : !(A >= Tx))
                continue;
            double s = axis ? sY : sX;
            float T = axis ? Ty : Tx;
            for (int32_t j = 0; j < seg->GetTileCount(); ++j) {
                bool tooLarge = axis ? seg->IsRowTooHigh(j) : seg->IsColumnTooWide(j);
                if (rects[j][axis + 2] != r[axis + 2] || !tooLarge)
                    continue;
                bool shape = false;
                for (int64_t k = 1; k < seg->GetTileCount(); ++k)
                    shape = shape || rects[k][1 - axis] - rects[k - 1][1 - axis] <= 0;
                float ext = 0;
                if (seg->GetTileCount() > 1 && shape)
                    ext = 2 * float(s * seg->GetOverlap()[axis]);
                if (frame)
                    ext = float(ext + s * (fg + fg));
                if (s * T <= ext)
                    ++stuck;
                else if (axis ? seg->InsertTileRow(j, float(rects[j][1] + s * T - ext))
                              : seg->InsertTileColumn(j, float(rects[j][0] + s * T - ext)))
                    ++splits;
            }
        }
    } while (splits > 0);
    if (stuck > 0)
        seg->LayoutGrid();
}

TEST_F(Segments, TilingMatchesTheTileByTileRules)
{
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    const double scales[] = {1.0, 72 / 25.4, 40.0};
    for (int n = 0; n < 300; ++n) {
        double s = scales[n % 3];
        float segW = float(std::round(next(8, 300))), segH = float(std::round(next(8, 300) * 10) / 10);
        float w = next(30, segW * 12), h = next(30, segH * 12);
        SCOPED_TRACE(testing::Message() << "case " << n << ": " << w << " x " << h << " mm, tiles " << segW << " x "
                                        << segH << ", scale " << s);
        Artwork(w, h, s, segW, segH);
        seg->SetOverlap(n % 4 ? std::round(next(0, 12) * 2) / 2 : 0, n % 5 ? std::round(next(0, 12) * 2) / 2 : 0);
        doc->useMountingFrame = n % 2;
        seg->frameGap = n % 6 == 1 ? 1.5f : 0.0f;
        ReferenceTiling(doc.get(), seg);
        auto want = Tiles();
        seg->SetTileCount(1);
        seg->ComputeTiles();
        ASSERT_EQ(Tiles(), want);
    }
    seg->frameGap = 0;
    doc->useMountingFrame = 0;
    seg->SetOverlap(0, 0);
}

TEST_F(Segments, TableLimits)
{
    // 32 x 32 tiles fit the table exactly.
    Artwork(3200, 3200);
    seg->SetOverlap(0, 0);
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), 1024);
    EXPECT_EQ(seg->GetTileRects()[1023][2], 3200);
    EXPECT_EQ(seg->GetTileRow(1023), 31);
    EXPECT_TRUE(frame.messages.empty());
    // With an overlap the last column and row would need splits the table has no room for: the
    // user is told once, and the tiles still cover the whole range.
    seg->SetOverlap(2.5f, 2.5f);
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), 1024);
    EXPECT_GT(seg->GetRefusedSplits(), 0);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("stay larger than the tile size"), std::string::npos);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 3200, 3200}));
    seg->ComputeTiles();
    EXPECT_EQ(frame.messages.size(), 1u);
    seg->SetOverlap(0, 0);

    // 33 x 32 do not: one tile over the drawing, which keeps the size it was given (its scale
    // says the same; the file's own size would leave the two disagreeing), and the user is told
    // once which tile size fits.
    SetTiles({{{1, 2, 3, 4}}});
    Artwork(3300, 3200);
    const float fr[4] = {0, 0, 72, 144};
    std::memcpy(doc->fileRange, fr, sizeof fr);
    frame.messages.clear();
    seg->ComputeTiles();
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 3300, 3200}}));
    EXPECT_FLOAT_EQ(doc->size[0], 3300);
    EXPECT_FLOAT_EQ(doc->size[1], 3200);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0],
              "Orvane: A tile size of 100.00 x 100.00 mm needs more tiles than the 1024 the tile table holds for "
              "this drawing. The smallest tile size for this drawing is 103.20 x 103.20 mm. Until the tile size is "
              "changed, the drawing is one tile.");
    seg->ComputeTiles();
    EXPECT_EQ(frame.messages.size(), 1u) << "told once";
    // A trial tiling tells nothing; another size is told again.
    Artwork(3400, 3200);
    seg->quiet = true;
    seg->ComputeTiles();
    EXPECT_EQ(frame.messages.size(), 1u);
    seg->quiet = false;
    seg->ComputeTiles();
    EXPECT_EQ(frame.messages.size(), 2u);

    // Flat artwork is one tile thick, over the artwork and not over the tiles it had before.
    SetTiles({{{0, 0, 1, 1}}, {{1, 0, 2, 1}}});
    Artwork(100, 0.000001f);
    seg->ComputeTiles();
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 100, 0.000001f}}));
    SetTiles({{{0, 0, 1, 1}}, {{1, 0, 2, 1}}});

    // Counts outside the table are refused.
    EXPECT_FALSE(seg->SetTileCount(5000));
    EXPECT_FALSE(seg->SetTileCount(-1));
    EXPECT_FALSE(seg->SetTileCount(1025));
    EXPECT_EQ(seg->GetTileCount(), 2);
    EXPECT_TRUE(seg->SetTileCount(1024));
}

TEST_F(Segments, SplittingTiles)
{
    Artwork(30, 10);
    seg->SetRangeEnd(30, 10);
    SetTiles({{{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {{20, 0, 30, 10}}}, {0, TILE_NOT_CUT, 0});
    ASSERT_TRUE(seg->InsertTileColumn(1, 15));
    auto t = Tiles();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1], (std::array<float, 4>{10, 0, 15, 10}));
    EXPECT_EQ(t[2], (std::array<float, 4>{15, 0, 20, 10}));
    EXPECT_EQ(t[3], (std::array<float, 4>{20, 0, 30, 10}));
    EXPECT_EQ(seg->GetTileFlags()[2], TILE_NOT_CUT);
    // The last tile of the table reaches the range end.
    ASSERT_TRUE(seg->InsertTileColumn(3, 25));
    EXPECT_EQ(Tiles()[4], (std::array<float, 4>{25, 0, 30, 10}));

    // A row split from its first tile splits the whole row; new tiles are on.
    SetTiles({{{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {{0, 10, 10, 20}}, {{10, 10, 20, 20}}},
             {TILE_NOT_CUT, TILE_NOT_CUT, 0, 0});
    ASSERT_TRUE(seg->InsertTileRow(0, 4));
    t = Tiles();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0], (std::array<float, 4>{0, 0, 10, 4}));
    EXPECT_EQ(t[1], (std::array<float, 4>{10, 0, 20, 4}));
    EXPECT_EQ(t[2], (std::array<float, 4>{0, 4, 10, 10}));
    EXPECT_EQ(t[3], (std::array<float, 4>{10, 4, 20, 10}));
    EXPECT_EQ(t[4], (std::array<float, 4>{0, 10, 10, 20}));
    EXPECT_EQ(seg->GetTileFlags()[0], 0);
    EXPECT_EQ(seg->GetTileFlags()[1], TILE_NOT_CUT);
    EXPECT_EQ(seg->GetTileFlags()[2], 0);

    // Insertions stop one short of the table.
    std::vector<std::array<float, 4>> many(1023, std::array<float, 4>{0, 0, 1, 1});
    SetTiles(many);
    EXPECT_FALSE(seg->InsertTileColumn(0, 0.5f));
    EXPECT_EQ(seg->GetTileCount(), 1023);
    EXPECT_EQ(seg->GetTileRects()[0][2], 1);
    many.resize(1019);
    for (int i = 0; i < 1019; ++i)
        many[i] = {float(i), float(i < 5 ? 0 : i), float(i + 1), 2000};
    SetTiles(many);
    EXPECT_FALSE(seg->InsertTileRow(0, 1));
    EXPECT_EQ(seg->GetTileCount(), 1019);
    many.pop_back();
    SetTiles(many);
    EXPECT_TRUE(seg->InsertTileRow(0, 1));
    EXPECT_EQ(seg->GetTileCount(), 1023);
    // Bad indices change nothing.
    EXPECT_FALSE(seg->InsertTileColumn(-1, 1));
    EXPECT_FALSE(seg->InsertTileRow(5000, 1));
}

TEST_F(Segments, FlagsOnAndOff)
{
    SetTiles({{{0, 0, 1, 1}}, {{1, 0, 2, 1}}, {{2, 0, 3, 1}}, {{3, 0, 4, 1}}},
             {0, TILE_DONE, TILE_LOCKED, TILE_LOCKED | TILE_NOT_CUT});
    seg->DeactivateAllTiles();
    EXPECT_EQ(std::vector<int32_t>(seg->GetTileFlags(), seg->GetTileFlags() + 4),
              (std::vector<int32_t>{1, 1, 8, 9}));
    EXPECT_EQ(seg->IsTileOn(0), 0);
    seg->ActivateAllTiles();
    EXPECT_EQ(std::vector<int32_t>(seg->GetTileFlags(), seg->GetTileFlags() + 4),
              (std::vector<int32_t>{0, 0, 8, 9}));
    // Cut when neither switched off nor locked; done and stepped do not matter.
    const int32_t table[][2] = {{0, 1}, {TILE_NOT_CUT, 0}, {TILE_DONE, 1}, {TILE_IN_STEPS, 1}, {TILE_LOCKED, 0},
                                {TILE_DONE | TILE_IN_STEPS, 1}, {TILE_LOCKED | TILE_DONE, 0}};
    for (const auto& c : table) {
        seg->GetTileFlags()[0] = c[0];
        EXPECT_EQ(seg->IsTileOn(0), c[1]) << "flags " << c[0];
    }
}

TEST_F(Segments, SnapshotsAndRestores)
{
    // Without objects a snapshot does not re-tile.
    SetTiles({{{0, 0, 5, 5}}, {{5, 0, 9, 5}}}, {TILE_NOT_CUT, 0});
    seg->SnapshotTiles();
    EXPECT_TRUE(seg->IsSnapshotHeld());
    SetTiles({{{0, 0, 1, 1}}});
    seg->RestoreTiles();
    EXPECT_FALSE(seg->IsSnapshotHeld());
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 5, 5}, {5, 0, 9, 5}}));
    EXPECT_EQ(seg->GetTileFlags()[0], TILE_NOT_CUT);
    // A second restore does nothing.
    SetTiles({{{0, 0, 1, 1}}});
    seg->RestoreTiles();
    EXPECT_EQ(seg->GetTileCount(), 1);

    // With artwork a snapshot re-tiles: snapshot, snapshot, restore gives the first fresh tiling.
    doc->ClearDocument();
    doc->ResetCurrentObject();
    doc->NewObject();
    doc->SetObjects(doc->GetCurrentObject());
    doc->PathMoveTo(0, 0);
    doc->PathLineTo(300, 0);
    doc->PathLineTo(300, 200);
    doc->PathLineTo(0, 0);
    doc->PathClose(kBlack, kBlack);
    doc->ComputeRange();
    Artwork(300, 200);
    seg->SetOverlap(0, 0);
    SetTiles({{{0, 0, 300, 200}}}, {TILE_NOT_CUT});
    seg->SnapshotTiles();
    ASSERT_EQ(seg->GetTileCount(), 6);
    seg->GetTileFlags()[4] = TILE_NOT_CUT;    // marks the first fresh tiling
    seg->SnapshotTiles();
    EXPECT_EQ(seg->GetTileFlags()[4], 0);
    seg->RestoreTiles();
    EXPECT_EQ(seg->GetTileCount(), 6);
    EXPECT_EQ(seg->GetTileFlags()[4], TILE_NOT_CUT);

    // A refresh brings the tile size up to date and leaves the tiles as they were: the tile size
    // the user left to follow the media (a roll entered) is the roll's (no room kept for a weed
    // frame here).
    doc->lockedTilesize = 0;
    doc->weedFrameDistans = 0;
    doc->rollSize[0] = doc->rollSize[1] = 150;
    std::fill(doc->folieOffset, doc->folieOffset + 2, 0.0f);
    ASSERT_TRUE(doc->TileSizeFollowsMedia());
    SetTiles({{{0, 0, 120, 200}}, {{120, 0, 300, 200}}}, {0, TILE_NOT_CUT});
    doc->StoreTileLayout(5);
    seg->RefreshTiles();
    EXPECT_EQ(doc->segmSize[0], 150);
    EXPECT_FALSE(seg->IsSnapshotHeld());
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 120, 200}, {120, 0, 300, 200}}));
    EXPECT_EQ(doc->GetUsedSlotCount(), 1u);
    // A resize drops the remembered layouts and keeps a snapshot of the tiling for the new size.
    doc->rollSize[0] = doc->rollSize[1] = 100;
    ASSERT_TRUE(doc->TileSizeFollowsMedia());
    seg->ResizeTiles();
    EXPECT_EQ(doc->segmSize[0], 100);
    EXPECT_TRUE(seg->IsSnapshotHeld());
    EXPECT_EQ(doc->GetUsedSlotCount(), 0u);
    EXPECT_EQ(seg->GetTileCount(), 6);
    SetTiles({{{0, 0, 300, 200}}});
    seg->RestoreTiles();
    EXPECT_EQ(seg->GetTileCount(), 6);
}

TEST_F(Segments, SegmentLines)
{
    Artwork(300, 100);
    doc->segmentLineMode = 1;
    const float line[4] = {120, 0, 120, 100};
    AddObject(line, OBJ_OWN_VALUES);
    const float plain[4] = {200, 0, 200, 100};
    AddObject(plain, 0);          // without its own values: no border
    seg->ComputeTiles();
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 120, 100}, {120, 0, 300, 100}}));
    AddObject(line, OBJ_OWN_VALUES);
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), 2);
    // A line ending inside the range splits the row there too.
    const float low[4] = {60, 0, 60, 40};
    AddObject(low, OBJ_OWN_VALUES);
    seg->ComputeTiles();
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 60, 40}, {60, 0, 120, 40}, {120, 0, 300, 40},
                                                         {0, 40, 60, 100}, {60, 40, 120, 100}, {120, 40, 300, 100}}));
    EXPECT_EQ(seg->GetRefusedSplits(), 0);
    EXPECT_TRUE(frame.messages.empty());
}

TEST_F(Segments, SegmentLinesBeyondTheTableAreReported)
{
    Artwork(3000, 100);
    doc->segmentLineMode = 1;
    for (int i = 1; i <= 1100; ++i) {
        const float line[4] = {float(i * 2), 0, float(i * 2), 100};
        AddObject(line, OBJ_OWN_VALUES);
    }
    seg->ComputeTiles();
    EXPECT_EQ(seg->GetTileCount(), cSegments::kInsertLimit);
    EXPECT_EQ(seg->GetRefusedSplits(), 1100 - (cSegments::kInsertLimit - 1));
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("78 splits were left out"), std::string::npos) << frame.messages[0];
    // Nothing of the range is lost: the last tile reaches its end.
    EXPECT_EQ(seg->GetTileRects()[cSegments::kInsertLimit - 1][2], 3000);
    // The same layout again does not say it again.
    seg->ComputeTiles();
    EXPECT_EQ(frame.messages.size(), 1u);
}

TEST_F(Segments, Queries)
{
    // Rows of three tiles.
    SetTiles({{{0, 0, 1, 1}}, {{1, 0, 2, 1}}, {{2, 0, 3, 1}}, {{0, 1, 1, 2}}, {{1, 1, 2, 2}}, {{2, 1, 3, 2}}});
    const int32_t rows[][2] = {{-1, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {5000, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(seg->GetTileRow(r[0]), r[1]) << "tile " << r[0];

    SetTiles({{{0, 0, 100, 80}}, {{100, 0, 200, 80}}, {{200, 0, 250, 80}}});
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 250, 80}));
    seg->SetTileCount(1);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 100, 80}));
    seg->SetTileCount(0);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 100, 80}));

    Artwork(100, 50, 72 / 25.4);
    SetTiles({{{0, 0, 72, 72}}});
    EXPECT_FLOAT_EQ(seg->GetColumnWidthMm(0), 25.4f);
    EXPECT_FLOAT_EQ(seg->GetRowHeightMm(0), 25.4f);
    seg->SetTileGap(true, 3);
    EXPECT_FLOAT_EQ(seg->GetColumnWidthMm(0), 28.4f);    // only x0 lies on the range border
    seg->SetTileGap(false, 0);

    // Overlaps are added on every side away from the range border.
    Artwork(300, 100);
    seg->SetOverlap(2, 3);
    SetTiles({{{0, 0, 100, 50}}, {{100, 0, 300, 50}}, {{0, 50, 300, 100}}});
    EXPECT_FLOAT_EQ(seg->GetOverlapX(0), 2);
    EXPECT_FLOAT_EQ(seg->GetOverlapXMin(0), 0);
    EXPECT_FLOAT_EQ(seg->GetOverlapX(1), 0);
    EXPECT_FLOAT_EQ(seg->GetOverlapXMin(1), 2);
    EXPECT_FLOAT_EQ(seg->GetOverlapY(0), 3);
    EXPECT_FLOAT_EQ(seg->GetOverlapYMin(2), 3);
    EXPECT_FLOAT_EQ(seg->GetOverlapY(2), 0);
    EXPECT_FLOAT_EQ(seg->GetOverlapX(-1), 0);
    EXPECT_FLOAT_EQ(seg->GetOverlapX(1 << 20), 0);
    seg->SetOverlap(0, 0);
}

TEST_F(Segments, PathInsideRegion)
{
    // A straight segment from (10, 10) to (20, 10).
    const float box[4] = {10, 10, 20, 10};
    PathObject* o = AddObject(box, 0);
    const float inside[4] = {0, 0, 20, 20}, half[4] = {0, 0, 15, 20}, apart[4] = {30, 30, 40, 40};
    EXPECT_TRUE(seg->PathInsideRegion(o, inside));
    EXPECT_FALSE(seg->PathInsideRegion(o, half));
    EXPECT_FALSE(seg->PathInsideRegion(o, apart));
    // Its own box holds it.
    EXPECT_TRUE(seg->PathInsideRegion(o, o->bbox));
    // An object whose start lies inside but which sticks out is not inside.
    const float ring[4] = {5, 5, 50, 15};
    PathObject* sticking = AddObject(ring, 0);
    EXPECT_FALSE(seg->PathInsideRegion(sticking, inside));
    EXPECT_FALSE(seg->PathInsideRegion(nullptr, inside));
}

TEST_F(Segments, Snapping)
{
    // One document unit per pixel, the file range 0..1000 in both axes.
    Artwork(1000, 1000, 1.0);
    const float fr[4] = {0, 0, 1000, 1000};
    std::memcpy(doc->fileRange, fr, sizeof fr);
    doc->pixelsPerUnit[0] = doc->pixelsPerUnit[1] = 1.0;
    std::fill(doc->viewOrigin, doc->viewOrigin + 4, 0.0f);
    const float nearer[4] = {505, 0, 505, 1000};    // reaches the bottom: an x candidate
    const float later[4] = {520, 0, 520, 1000};
    const float inner[4] = {499, 10, 499, 990};     // inside the file range in y: never for x
    AddObject(nearer, OBJ_OWN_VALUES);
    AddObject(later, OBJ_OWN_VALUES);
    AddObject(inner, OBJ_OWN_VALUES);
    EXPECT_EQ(seg->SnapToSegmentLine(500, true), 520);     // the later one wins, not the nearest
    EXPECT_EQ(seg->SnapToSegmentLine(400, true), 400);     // nothing within 32 pixels
    EXPECT_EQ(seg->SnapToSegmentLine(553, true), 553);
    EXPECT_EQ(seg->SnapToSegmentLine(552, true), 520);     // both ends of the band count
    // For y, lines reaching the left or right edge: the inner line's y0 at 10.
    EXPECT_EQ(seg->SnapToSegmentLine(30, false), 30);
    const float across[4] = {0, 300, 1000, 300};
    AddObject(across, OBJ_OWN_VALUES);
    EXPECT_EQ(seg->SnapToSegmentLine(320, false), 300);

    // Marks: the reference node is the second of the ring (the third for some mark ids); marks
    // outside the view and marks switched off do not count.
    std::copy(fr, fr + 4, doc->viewRect);
    auto mark = [&](float x, float y, uint32_t id, uint64_t flags, const float bbox[4]) {
        PathObject* m = AllocPathObject();
        m->orderNumber = id;
        m->flags = flags;
        // A mark is off by its bit for the active colours; the flag repeats it.
        if (flags & OBJ_MARK_OFF)
            cRegMarks::SetActiveForKey(m, doc->GetActiveColourKey(), false);
        std::memcpy(m->bbox, bbox, sizeof m->bbox);
        PathNode* first = nullptr;
        PathNode* current = nullptr;
        for (int k = 0; k < 3; ++k) {
            orvane::AppendRingNode(m, &first, &current);
            current->end[0] = x + 10 * k;
            current->end[1] = y + 10 * k;
        }
        current->next = first;
        PathObject* marks = doc->GetMarks();
        if (!marks)
            doc->SetMarks(m);
        else {
            while (marks->nextObject)
                marks = marks->nextObject;
            marks->nextObject = m;
            m->prevObject = marks;
        }
    };
    const float visible[4] = {90, 90, 130, 130}, hidden[4] = {2000, 2000, 2100, 2100};
    mark(100, 100, 0, 0, visible);                    // reference (110, 110)
    EXPECT_EQ(seg->SnapToMarkLine(120, true), 110);
    mark(100, 100, 1004, 0, visible);                 // reference (120, 120)
    EXPECT_EQ(seg->SnapToMarkLine(130, true), 120);
    mark(100, 100, 0, OBJ_MARK_OFF, visible);         // switched off
    mark(100, 100, 0, 0, hidden);                     // outside the view
    EXPECT_EQ(seg->SnapToMarkLine(130, false), 120);
    EXPECT_EQ(seg->SnapToMarkLine(700, false), 700);
}

// After a failed allocation the table has no arrays: every operation leaves it alone.
TEST_F(Segments, WithoutArraysNothingReachesForThem)
{
    Artwork(300, 300);
    seg->SetOverlap(2, 2);
    seg->FreeBuffers();
    EXPECT_FALSE(seg->HasBuffers());
    EXPECT_EQ(seg->GetTileCount(), 0);
    seg->ComputeTiles();
    seg->LayoutGrid();
    seg->SnapshotTiles();
    seg->RestoreTiles();
    seg->ActivateAllTiles();
    seg->DeactivateAllTiles();
    EXPECT_FALSE(seg->InsertTileColumn(0, 10));
    EXPECT_FALSE(seg->InsertTileRow(0, 10));
    seg->ShiftColumnEdge(0, 1);
    EXPECT_FALSE(seg->IsColumnTooWide(0));
    EXPECT_EQ(seg->GetOverlapX(0), 0);
    EXPECT_EQ(seg->GetTileRow(3), 0);
    EXPECT_EQ(seg->GetColumnWidthMm(0), 0);
    EXPECT_EQ(seg->IsTileOn(0), 0);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(seg->GetTileCount(), 0);
    EXPECT_EQ(seg->AllocBuffers(), 0);
    EXPECT_TRUE(seg->HasBuffers());
    seg->SetOverlap(0, 0);
}

TEST_F(Segments, HostileDrawingFileAskingForTooManyTiles)
{
    doc->ClearDocument();
    doc->ResetCurrentObject();
    doc->NewObject();
    doc->SetObjects(doc->GetCurrentObject());
    doc->PathMoveTo(0, 0);
    doc->PathLineTo(100, 0);
    doc->PathLineTo(100, 100);
    doc->PathLineTo(0, 0);
    doc->PathClose(kBlack, kBlack);
    doc->NormaliseImport();
    SetTiles({{{0, 0, 50, 100}}, {{50, 0, 100, 100}}}, {0, TILE_NOT_CUT});
    wxString path = testenv::MakeTempDir("orvane-seg") + "/tiles.ov";
    ASSERT_EQ(doc->WriteDocument(path), 1);
    std::string file = testenv::ReadFile(path.ToStdString());
    size_t p = file.find("metricsdivider:");
    ASSERT_NE(p, std::string::npos);
    p = file.find("\r\n", p) + 2 + 16;
    int32_t count;
    std::memcpy(&count, &file[p], 4);
    ASSERT_EQ(count, 2);
    count = 5000;
    std::memcpy(&file[p], &count, 4);
    testenv::WriteFile(path.ToStdString(), file);
    auto before = Tiles();
    frame.messages.clear();
    EXPECT_EQ(doc->ReadDocumentData(path), 2);
    EXPECT_FALSE(frame.messages.empty());
    EXPECT_EQ(Tiles(), before);
    EXPECT_EQ(seg->GetTileFlags()[1], TILE_NOT_CUT);
}

}  // namespace

namespace {

// Drawing sizes that are not numbers, infinite or not above 0 lay out nothing and leave the table
// as it was; a tile size that is no number gives one tile over the drawing. No count is formed
// from such sizes (a product of two huge counts could wrap round to a small one and write past
// the table).
TEST_F(Segments, SizesThatAreNoNumbersLayOutNothing)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        float w, h, segW, segH;
    };
    const Case cases[] = {
        {"drawing size not a number", nan, nan, 100, 100},
        {"drawing width not a number", nan, 80, 100, 100},
        {"drawing size infinite", inf, inf, 100, 100},
        {"drawing size below 0", -250, -80, 100, 100},
        {"tile size not a number", 250, 80, nan, nan},
        {"tile size infinite", 250, 80, inf, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork(250, 80);
        SetTiles({{{1, 2, 3, 4}}, {{3, 2, 5, 4}}});
        doc->size[0] = c.w;
        doc->size[1] = c.h;
        doc->segmSize[0] = c.segW;
        doc->segmSize[1] = c.segH;
        seg->LayoutGrid();
        if (std::isfinite(c.segW))
            EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{1, 2, 3, 4}, {3, 2, 5, 4}}));
        else
            EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 250, 80}})) << "one tile over the drawing";
        seg->ComputeTiles();
        for (const auto& t : Tiles())
            for (float v : t)
                EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(seg->GetTileCount(), 1);
        EXPECT_LE(seg->GetTileCount(), cSegments::kCapacity);
    }
}

} // namespace

namespace {

// A 556 x 155 mm drawing: which tile sizes the table holds, and the smallest one that fits when
// a side or both grow from what was typed.
TEST_F(Segments, TileSizesTheTableCanHold)
{
    Artwork(556, 155);
    EXPECT_EQ(seg->TilesForSize(100, 100), 12);
    EXPECT_EQ(seg->TilesForSize(0.1f, 0.1f), 1) << "no tile size: one tile";
    EXPECT_GT(seg->TilesForSize(5, 5), cSegments::kCapacity);
    EXPECT_GT(seg->TilesForSize(0.2f, 0.2f), cSegments::kCapacity);
    struct Case {
        const char* name;
        float tx, ty;
        bool growX, growY;
        float wantX, wantY;
    };
    const Case cases[] = {
        // 5 mm rows give 31 rows: at most 33 columns, 556 / 33 = 16.85.
        {"the width grows", 5, 5, true, false, 16.9f, 5},
        // 112 columns of 5 mm: at most 9 rows, 155 / 9 = 17.2.
        {"the height grows", 5, 5, false, true, 5, 17.3f},
        // 60 x 17 = 1020 tiles; at 9.2 mm 61 x 17 = 1037.
        {"both grow in proportion", 5, 5, true, true, 9.3f, 9.3f},
        // 0.15 mm rows alone are 1034: no width helps, so both grow.
        {"a side alone cannot help", 5, 0.15f, true, false, 0, 0},
        {"a size that fits stays", 100, 100, true, true, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = seg->SmallestTileSize(c.tx, c.ty, c.growX, c.growY);
        EXPECT_LE(seg->TilesForSize(s[0], s[1]), cSegments::kCapacity);
        if (c.wantX > 0) {
            EXPECT_NEAR(s[0], c.wantX, 1e-4);
            EXPECT_NEAR(s[1], c.wantY, 1e-4);
            // A tenth of a millimetre less on the grown sides no longer fits.
            if (s[0] != c.tx || s[1] != c.ty) {
                EXPECT_GT(seg->TilesForSize(s[0] - (c.growX ? 0.1f : 0), s[1] - (c.growY ? 0.1f : 0)),
                          cSegments::kCapacity);
            }
        } else {
            EXPECT_GT(s[0], c.tx);
            EXPECT_GT(s[1], c.ty);
        }
    }
    // What the tiling makes of the smallest size: every tile within the table.
    const auto least = seg->SmallestTileSize(5, 5, true, false);
    doc->segmSize[0] = least[0];
    doc->segmSize[1] = least[1];
    seg->ComputeTiles();
    EXPECT_LE(seg->GetTileCount(), cSegments::kCapacity);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 556, 155}));
}

// A tiling asked for more tiles than the table holds leaves one tile over the whole drawing, not
// the previous table's first tile (which could lie beside the drawing and cut nothing).
TEST_F(Segments, TooManyTilesLeaveOneTileOverTheDrawing)
{
    Artwork(556, 155);
    SetTiles({{{-500, -500, -400, -400}}, {{-400, -500, -300, -400}}});
    doc->segmSize[0] = doc->segmSize[1] = 5;
    seg->ComputeTiles();
    EXPECT_EQ(Tiles(), (std::vector<std::array<float, 4>>{{0, 0, 556, 155}}));
    EXPECT_EQ(seg->GetTileFlags()[0], 0);
}

} // namespace

namespace {

// When the table is too small for a tile size and overlap, the message counts the tiles that stay
// larger than the tile size, not the splits the last repair pass could not make.
TEST_F(Segments, TableFullMessageCountsTheTilesThatStayTooLarge)
{
    for (float side : {3200.0f, 2990.0f}) {
        SCOPED_TRACE(side);
        frame.messages.clear();
        seg->SetOverlap(0, 0);
        seg->ComputeTiles();
        Artwork(side, side);
        seg->SetOverlap(2.5f, 2.5f);
        seg->ComputeTiles();
        int64_t tooLarge = 0;
        for (int32_t i = 0; i < seg->GetTileCount(); ++i)
            tooLarge += (seg->IsColumnTooWide(i) || seg->IsRowTooHigh(i)) ? 1 : 0;
        ASSERT_GT(tooLarge, 0);
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_NE(frame.messages[0].find(": " + std::to_string(tooLarge) + " tiles stay larger"), std::string::npos)
            << frame.messages[0] << " (" << tooLarge << " tiles too large, " << seg->GetRefusedSplits()
            << " splits refused)";
    }
}

} // namespace
