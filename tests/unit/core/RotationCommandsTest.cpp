#include "ShapeBuilder.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace shapes;

namespace {

using Pt = std::array<float, 2>;

std::vector<Pt> Ends(const PathObject* o)
{
    std::vector<Pt> v;
    for (PathNode* n : Ring(o))
        v.push_back({n->end[0], n->end[1]});
    return v;
}

// A started document with artwork, one registration mark, one current weed line and a
// remembered tile layout in slot 0 with a weed line of its own.
struct CmdDoc {
    cDocument doc;
    PathObject *square, *tri, *mark, *weed, *slotWeed;
    CmdDoc()
    {
        doc.InitDocument();
        StartList(doc);
        square = Rect(doc, 0, 0, 10, 10);
        tri = Path(doc, 30, 0, {L(40, 0), L(35, 8), L(30, 0)});
        doc.ResetCurrentObject();
        doc.AppendMarkObject();
        mark = Rect(doc, 0, 0, 2, 2);
        doc.ResetCurrentObject();
        doc.AppendWeedLineObject();
        weed = Path(doc, 25, 0, {L(25, 10)});
        doc.ResetCurrentObject();
        PathObject* head = nullptr;
        doc.AppendObjectTo(&head);
        slotWeed = Path(doc, 27, 0, {L(27, 10)});
        TileLayoutSlot* s = doc.GetTileLayoutSlot(0);
        s->key = 3;
        s->tileCount = 1;
        s->tileRects = new float[kMaxTiles][4]();
        s->tileFlags = new int32_t[kMaxTiles]();
        s->weedLines = head;
        doc.usedSlots = 1;
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        doc.fileRange[0] = 0;
        doc.fileRange[1] = 0;
        doc.fileRange[2] = 40;
        doc.fileRange[3] = 10;
        doc.scaleX = 2;
        doc.scaleY = 3;
        doc.fitArea = 0;
        doc.resizeProportionally = 0;
        doc.BuildColourTable(0);
        doc.ComputeScale(1);
    }
};

TEST(RefreshAfterTransform, RebuildsEverythingDerivedFromPositions)
{
    CmdDoc c;
    cDocument& d = c.doc;
    d.PushView();
    d.PushView();
    std::fill(d.viewRect, d.viewRect + 4, 5.0f);
    std::fill(d.viewRectCopy, d.viewRectCopy + 4, 5.0f);
    d.fileRange[2] = 99;
    d.RefreshAfterTransform();

    const float* r = d.GetRange();
    const float want[4] = {0, 0, 40, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i], want[i]) << i;
        EXPECT_EQ(d.fileRange[i], r[i]) << i;
        EXPECT_EQ(d.viewRect[i], r[i]) << i;
        EXPECT_EQ(d.viewOrigin[i], r[i]) << i;
        EXPECT_EQ(d.viewRectCopy[i], r[i]) << i;
    }
    EXPECT_EQ(d.CountViewHistory(), 0u);
    // The remembered tiles stay with the combination's weed lines under its key (they are laid out
    // anew when shown, should they no longer cover its colours).
    EXPECT_EQ(d.GetTileLayoutSlot(0)->tileCount, 1u);
    EXPECT_EQ(d.GetTileLayoutSlot(0)->key, 3u);
    ASSERT_NE(d.GetTileLayoutSlot(0)->weedLines, nullptr);
    EXPECT_EQ(d.GetTileLayoutSlot(0)->weedLines->firstNode->end[0], 27);
    EXPECT_EQ(d.GetUsedSlotCount(), 1u);
    EXPECT_NEAR(d.size[0], 40 / d.scaleX, 1e-4);
    EXPECT_NEAR(d.size[1], 10 / d.scaleY, 1e-4);
    EXPECT_TRUE(std::isfinite(d.zoom));
}

TEST(RefreshAfterTransform, SharedWeedListsAreFreedOnceAndTheWorkingSlotsKept)
{
    CmdDoc c;
    cDocument& d = c.doc;
    auto slot = [&d](int i, PathObject* w) {
        TileLayoutSlot* s = d.GetTileLayoutSlot(i);
        if (!s->tileRects) {
            s->tileRects = new float[kMaxTiles][4]();
            s->tileFlags = new int32_t[kMaxTiles]();
        }
        s->weedLines = w;
    };
    PathObject* shared = c.slotWeed;     // already held by slot 0
    slot(1, shared);
    d.ResetCurrentObject();
    PathObject* kept = nullptr;
    d.AppendObjectTo(&kept);
    Path(d, 5, 0, {L(5, 10)});
    slot(kWorkingSlot, kept);
    slot(2, kept);
    slot(3, d.GetWeedLineList());
    d.usedSlots = 4;

    d.RefreshAfterTransform();   // a double free or a freed working list fails under ASan
    // Every slot keeps its weed lines, shared lists still shared.
    const PathObject* lists[4] = {shared, shared, kept, d.GetWeedLineList()};
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(d.GetTileLayoutSlot(i)->weedLines, lists[i]) << i;
    EXPECT_EQ(d.GetUsedSlotCount(), 4u);
    EXPECT_EQ(d.GetTileLayoutSlot(kWorkingSlot)->weedLines, kept);
    EXPECT_EQ(kept->firstNode->end[0], 5);
    EXPECT_EQ(d.GetWeedLineList(), c.weed);
    EXPECT_EQ(c.weed->firstNode->end[0], 25);

    // The working slot was filled by hand here; empty it by hand too.
    TileLayoutSlot* w = d.GetTileLayoutSlot(kWorkingSlot);
    delete[] w->tileRects;
    delete[] w->tileFlags;
    *w = TileLayoutSlot();
    // Slot 2 still holds the list and the document frees it once at exit.
}

TEST(RotateCommand, QuarterTurnsCarryMarksAndWeedLinesAlong)
{
    CmdDoc c;
    cDocument& d = c.doc;
    auto square = Ends(c.square), mark = Ends(c.mark), weed = Ends(c.weed);
    c.square->flags |= OBJ_ENABLED | OBJ_SELECTED;
    d.SetModeWord1(0x801);

    d.RotateQuarterCommand();
    EXPECT_EQ(d.GetLastRotation(), 0);
    EXPECT_EQ(d.GetRotation(), 270);
    EXPECT_EQ(d.scaleX, 3);
    EXPECT_EQ(d.scaleY, 2);
    EXPECT_EQ(d.GetModeWord1(), 0x1u);
    EXPECT_EQ(c.square->flags & OBJ_SELECTED, 0u);
    // A clockwise quarter: (x, y) becomes (y, -x), for the artwork, the mark and the weed line.
    auto turned = [](const std::vector<Pt>& v) {
        std::vector<Pt> out;
        for (const Pt& p : v)
            out.push_back({p[1], -p[0]});
        return out;
    };
    auto near = [](const std::vector<Pt>& a, const std::vector<Pt>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i][0] - b[i][0]) > 1e-4 || std::fabs(a[i][1] - b[i][1]) > 1e-4)
                return false;
        return true;
    };
    EXPECT_TRUE(near(Ends(c.square), turned(square)));
    EXPECT_TRUE(near(Ends(c.mark), turned(mark)));
    EXPECT_TRUE(near(Ends(c.weed), turned(weed)));
    EXPECT_NEAR(c.weed->bbox[1], -25, 1e-4);
    EXPECT_NEAR(c.weed->bbox[3], -25, 1e-4);
    const float* r = d.GetRange();
    EXPECT_NEAR(r[0], 0, 1e-4);
    EXPECT_NEAR(r[1], -40, 1e-4);
    EXPECT_NEAR(r[2], 10, 1e-4);
    EXPECT_NEAR(r[3], 0, 1e-4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.viewRect[i], r[i]);

    const double angles[] = {180, 90, 360};
    for (double a : angles) {
        d.RotateQuarterCommand();
        EXPECT_EQ(d.GetRotation(), a);
    }
    EXPECT_TRUE(near(Ends(c.square), square));
    EXPECT_TRUE(near(Ends(c.mark), mark));
    EXPECT_TRUE(near(Ends(c.weed), weed));
    EXPECT_EQ(d.scaleX, 2);
    EXPECT_EQ(d.scaleY, 3);
}

TEST(RotateCommand, ProportionalDocumentKeepsItsScales)
{
    CmdDoc c;
    c.doc.resizeProportionally = 1;
    c.doc.scaleX = c.doc.scaleY = 2;
    c.doc.RotateQuarterCommand();
    EXPECT_EQ(c.doc.scaleX, 2);
    EXPECT_EQ(c.doc.scaleY, 2);
}

// The tiles mirror with the artwork: each border stays where it was on the artwork, the table stays
// ordered left to right, and each tile keeps its flags.
TEST(MirrorCommand, MirrorsEveryListAndTheTiles)
{
    CmdDoc c;
    cDocument& d = c.doc;
    cSegments* seg = d.GetSegments();
    seg->SetTileCount(2);
    const float tiles[2][4] = {{0, 0, 20, 10}, {18, 0, 40, 10}};
    for (int i = 0; i < 2; ++i) {
        std::copy(tiles[i], tiles[i] + 4, seg->GetTileRects()[i]);
        seg->GetTileFlags()[i] = i ? TILE_DONE : TILE_NOT_CUT;
    }
    c.square->flags |= OBJ_ENABLED | OBJ_SELECTED;
    d.SetModeWord1(0x2001);

    d.MirrorCommand();
    // About x = 20, the middle of the range 0..40.
    EXPECT_EQ(c.square->bbox[0], 30);
    EXPECT_EQ(c.square->bbox[2], 40);
    EXPECT_EQ(c.mark->bbox[0], 38);
    EXPECT_EQ(c.weed->bbox[0], 15);
    EXPECT_EQ(c.slotWeed->bbox[0], 13);
    EXPECT_EQ(c.square->flags & OBJ_SELECTED, 0u);
    EXPECT_EQ(seg->GetTileCount(), 2);
    const float mirrored[2][4] = {{0, 0, 22, 10}, {20, 0, 40, 10}};
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(seg->GetTileRects()[i][k], mirrored[i][k]) << i << " " << k;
        EXPECT_EQ(seg->GetTileFlags()[i], i ? TILE_NOT_CUT : TILE_DONE);
    }

    d.MirrorCommand();
    EXPECT_EQ(c.square->bbox[0], 0);
    EXPECT_EQ(c.slotWeed->bbox[0], 27);
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(seg->GetTileRects()[i][k], tiles[i][k]);
        EXPECT_EQ(seg->GetTileFlags()[i], i ? TILE_DONE : TILE_NOT_CUT);
    }
}

} // namespace
