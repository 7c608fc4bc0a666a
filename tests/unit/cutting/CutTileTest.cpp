// Cutting one tile entry: which objects are cut, in which order and how often, the lead-in of the
// perfect cut, pounce lengths, registration marks and the two frames.
#include "CutGeometrySupport.h"
#include "../core/ShapeBuilder.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>

#include <algorithm>

using cuttest::CutRig;
using namespace shapes;

namespace {

float kEntry[4] = {0, 0, 100, 100};

long Count(const std::string& s, char kind)
{
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == kind && (i == 0 || s[i - 1] == ' '))
            ++n;
    return n;
}

long CountEnabled(PathObject* head)
{
    long n = 0;
    for (PathObject* o = head; o && o->firstNode; o = o->nextObject)
        n += (o->flags & OBJ_ENABLED) != 0;
    return n;
}

// Marks the listed objects enabled, as the working copy of a pass has them.
void Enable(std::initializer_list<PathObject*> objects)
{
    for (PathObject* o : objects)
        o->flags |= OBJ_ENABLED;
}

std::string CutAll(CutRig& rig, float rect[4] = kEntry, int tile = 0, int step = -1)
{
    return rig.Run([&](cCut& c) {
        PathObject* list = rig.doc->GetObjects();
        c.CutTile(list, CountEnabled(list), rect, tile, step);
    });
}

} // namespace

TEST(CutTile, Laps)
{
    const struct {
        const char* name;
        int laps, markLaps;
        bool open;
        const char* expected;
    } cases[] = {
        {"three laps of a closed path: one move", 3, 1, false,
         "M10,10 C20,10 C20,20 C10,20 C10,10 C20,10 C20,20 C10,20 C10,10 C20,10 C20,20 C10,20 C10,10"},
        {"three laps of an open path: a move before each", 3, 1, true,
         "M10,10 C20,10 C20,20 C10,20 M10,10 C20,10 C20,20 C10,20 M10,10 C20,10 C20,20 C10,20"},
        // The mark's lap 2 is not the objects' first lap: the tool stays down into lap 1.
        {"no laps: nothing but the mark", 0, 2, false, "M50,50 C60,50 C60,60 C50,50 C60,50 C60,60 C50,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutRig rig;
        StartList(*rig.doc);
        PathObject* mark = Path(*rig.doc, 50, 50, {L(60, 50), L(60, 60), L(50, 50)});
        PathObject* marks = rig.doc->GetObjects();
        StartList(*rig.doc);
        PathObject* o = c.open ? Path(*rig.doc, 10, 10, {L(20, 10), L(20, 20), L(10, 20)})
                               : Rect(*rig.doc, 10, 10, 20, 20);
        Enable({o});
        if (c.open)
            o->flags |= OBJ_OPEN_PATH;
        rig.cut->NumLaps = c.laps;
        rig.cut->NumLapsPassMarken = c.markLaps;
        rig.cut->WeedFrame = true;
        rig.doc->useMountingFrame = 1;
        rig.cut->MountingFrameSize = 5;
        if (c.laps == 0) {
            rig.doc->SetMarks(marks);
        } else {
            rig.doc->SetMarks(nullptr);
            rig.cut->WeedFrame = false;
            rig.doc->useMountingFrame = 0;
        }
        EXPECT_EQ(CutAll(rig), c.expected);
        (void)mark;
        rig.doc->SetMarks(marks);   // freed with the document
    }
}

TEST(CutTile, PerfectCutLeadIn)
{
    CutRig rig(2.0);   // 2 document units per millimetre
    StartList(*rig.doc);
    PathObject* o = Rect(*rig.doc, 20, 20, 40, 40);
    PathObject* weed = Path(*rig.doc, 60, 10, {L(60, 90)});
    weed->kind = 2;
    weed->flags |= OBJ_OPEN_PATH;
    for (PathNode* n : Ring(weed))
        n->flags |= NODE_WEED_COPY;
    Enable({o, weed});
    rig.cut->UsePerfectCut = true;
    rig.cut->PerfectCutLength = 2;
    // The object: a move 2 mm (4 units) back along its first piece from the point where its path
    // begins, (20, 20), the end of the node before its first node; a cut up to it, and straight on
    // into the path with the knife down. The weed line: no lead-in.
    EXPECT_EQ(CutAll(rig), "M8,10 C10,10 C20,10 C20,20 C10,20 C10,10 M30,5 C30,45");
}

TEST(CutTile, PounceLengthsAndTheirOverride)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* dashed = Path(*rig.doc, 0, 10, {L(10, 10)});
    PathObject* plain = Path(*rig.doc, 0, 20, {L(10, 20)});
    dashed->flags |= OBJ_OPEN_PATH | OBJ_OWN_VALUES;
    plain->flags |= OBJ_OPEN_PATH;
    dashed->pounceValues[0] = 4;
    dashed->pounceValues[1] = 1;
    Enable({dashed, plain});
    // A phase that ends exactly at the segment's end is followed by the next phase's start there.
    EXPECT_EQ(CutAll(rig), "M0,10 C4,10 M5,10 C9,10 M10,10 M0,20 C10,20");
    rig.cut->OverridePouncing = 1;
    rig.cut->OverridePouncing_Down = 2;
    rig.cut->OverridePouncing_Up = 3;
    EXPECT_EQ(CutAll(rig), "M0,10 C2,10 M5,10 C7,10 M10,10 M0,20 C10,20");
}

TEST(CutTile, CutOrder)
{
    // Letters on a baseline, listed out of order, and a taller one on the next line.
    const struct {
        const char* name;
        bool sort, xy, inner;
        const char* expected;   // ids in cut order
    } cases[] = {
        {"list order", false, false, false, "CABDE"},
        {"by x, then y; equal keys keep list order", true, false, false, "ABDEC"},
        {"by y (baseline left to right), then x", true, true, false, "ABCDE"},
        {"inner objects first: by the far corner", true, false, true, "AEBDC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutRig rig;
        StartList(*rig.doc);
        std::vector<std::pair<char, PathObject*>> objs = {
            {'C', Rect(*rig.doc, 50, 10, 60, 20)}, {'A', Rect(*rig.doc, 10, 10, 20, 20)},
            {'B', Rect(*rig.doc, 30, 10, 40, 20)}, {'D', Rect(*rig.doc, 30, 40, 45, 60)},
            {'E', Rect(*rig.doc, 30, 40, 35, 50)},   // inside D's corner: equal near corner to D
        };
        PathObject* skipped = Rect(*rig.doc, 0, 0, 5, 5);   // not enabled: never cut
        for (auto& o : objs)
            Enable({o.second});
        (void)skipped;
        rig.cut->SortPaths = c.sort;
        rig.cut->SortXY = c.xy;
        rig.cut->SortInnerObjectsFirst = c.inner;
        PathObject* head = rig.doc->GetObjects();
        EXPECT_EQ(rig.cut->SortObjects(&head), c.sort ? 1 : 0);
        if (c.sort) {
            EXPECT_EQ(skipped->orderNumber, 9999u);
        }
        std::string moves = CutAll(rig);
        // Each object is known by its first move and first cut.
        std::string order;
        std::istringstream in(moves);
        std::string tok, prev;
        while (in >> tok) {
            for (auto& o : objs) {
                const float* b = o.second->bbox;
                char key[64];
                std::snprintf(key, sizeof key, "M%g,%g C%g,%g", b[0], b[1], b[2], b[1]);
                if (prev + " " + tok == key)
                    order += o.first;
            }
            prev = tok;
        }
        EXPECT_EQ(order, c.expected) << moves;
    }
}

TEST(CutTile, ComparatorsAreStrictWeakOrderings)
{
    PathObject a{}, b{}, n{};
    a.bbox[0] = a.bbox[1] = a.bbox[2] = a.bbox[3] = 1;
    b.bbox[0] = b.bbox[1] = b.bbox[2] = b.bbox[3] = 2;
    n.bbox[0] = n.bbox[1] = n.bbox[2] = n.bbox[3] = std::numeric_limits<float>::quiet_NaN();
    for (auto cmp : {cCut::CompareObjectX0, cCut::CompareObjectY0, cCut::CompareObjectX1, cCut::CompareObjectY1}) {
        EXPECT_EQ(cmp(&a, &b), -1);
        EXPECT_EQ(cmp(&b, &a), 1);
        EXPECT_EQ(cmp(&a, &a), 0);
        // A box that is not a number sorts after every number, consistently.
        EXPECT_EQ(cmp(&n, &a), 1);
        EXPECT_EQ(cmp(&a, &n), -1);
        EXPECT_EQ(cmp(&n, &n), 0);
    }
}

// Cut-order numbers hold every object: 40,000 enabled objects behind one that is not enabled are
// all cut, each once, sorted or not (the marker 9999 of the objects that are not enabled and the
// 16-bit limit of 32,767 hide none of them).
TEST(CutTile, EveryObjectOfALargeJobIsCutOnce)
{
    for (bool sort : {false, true}) {
        SCOPED_TRACE(sort ? "sorted" : "list order");
        CutRig rig;
        StartList(*rig.doc);
        Rect(*rig.doc, 0, 0, 1, 1);   // not enabled
        const int n = 40000;
        for (int i = 0; i < n; ++i) {
            float x = float(i % 200) * 4, y = float(i / 200) * 4;
            Enable({Rect(*rig.doc, x, y, x + 2, y + 2)});
        }
        rig.cut->SortPaths = sort;
        PathObject* head = rig.doc->GetObjects();
        rig.cut->SortObjects(&head);
        float all[4] = {-1, -1, 1000, 1000};
        rig.Preview([&](cCut& c) { c.CutTile(head, n, all, 0, -1); });
        EXPECT_EQ(rig.sink.moves, n);
        EXPECT_EQ(rig.sink.cuts, 4L * n);
    }
}

TEST(CutTile, SegmentJobs)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* outer = Rect(*rig.doc, 10, 10, 50, 50);
    PathObject* inner = Rect(*rig.doc, 20, 20, 30, 30);
    PathObject* innerNotSelected = Rect(*rig.doc, 35, 35, 40, 40);
    PathObject* away = Rect(*rig.doc, 60, 60, 70, 70);
    PathObject* weed = Path(*rig.doc, 0, 45, {L(90, 45)});
    weed->kind = 2;
    weed->flags |= OBJ_OPEN_PATH;
    Enable({outer, inner, innerNotSelected, away, weed});
    for (PathObject* o : {outer, inner, away})
        o->flags |= OBJ_SELECTED;
    rig.cut->segmentJob = true;
    const float tile[4] = {10, 10, 50, 50};
    std::copy(tile, tile + 4, rig.cut->currentTile);
    // Selection only: the selected objects inside the tile; the unselected weed line neither.
    rig.cut->selectionOnly = 1;
    float big[4] = {0, 0, 100, 100};
    std::string sel = CutAll(rig, big);
    EXPECT_EQ(Count(sel, 'M'), 2) << sel;
    EXPECT_NE(sel.find("M10,10"), std::string::npos);
    EXPECT_NE(sel.find("M20,20"), std::string::npos);
    // By colour: the tile's colour entry decides; a weed line is cut in the one colour's tile it was
    // given.
    rig.cut->selectionOnly = 0;
    for (PathObject* o : {outer, inner, away})
        o->flags &= ~uint64_t(OBJ_SELECTED);
    rig.doc->BuildColourTable(0);
    ASSERT_GE(rig.doc->GetColourCount(), 1);
    innerNotSelected->fillColour = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
    rig.cut->colourPosition = 0;
    rig.cut->colourList[0] = 0;
    ColourEntry* e = rig.doc->GetColourEntry(0);
    e->flags = 1;
    e->colour = kBlack & ~(uint64_t(1) << 27);
    rig.cut->weedCopyTiles[weed] = 0;
    std::string byColour = CutAll(rig, big);
    EXPECT_EQ(Count(byColour, 'M'), 4) << byColour;   // the three black objects and the weed line
    EXPECT_EQ(byColour.find("M35,35"), std::string::npos);
    rig.cut->weedCopyTiles[weed] = 1;
    EXPECT_EQ(Count(CutAll(rig, big), 'M'), 3) << "the weed line belongs to the next colour's tile";
    rig.cut->weedCopyTiles[weed] = 0;
    // An object that is not to be cut is passed over.
    outer->flags |= OBJ_NOT_CUT;
    EXPECT_EQ(Count(CutAll(rig, big), 'M'), 3);
}

TEST(CutTile, RegistrationMarks)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* inside = Rect(*rig.doc, 10, 10, 15, 15);
    PathObject* outside = Rect(*rig.doc, 200, 200, 205, 205);
    PathObject* off = Rect(*rig.doc, 50, 50, 55, 55);
    PathObject* marks = rig.doc->GetObjects();
    StartList(*rig.doc);
    rig.doc->SetMarks(marks);
    EnsureMarkBitmap(off);
    cRegMarks::SetActiveForKey(off, rig.doc->GetActiveColourKey(), false);
    (void)inside;
    (void)outside;
    EXPECT_EQ(CutAll(rig), "M10,10 C15,10 C15,15 C10,15 C10,10");
}

TEST(CutTile, WeedAndMountingFrames)
{
    CutRig rig(2.0);
    StartList(*rig.doc);
    float rect[4] = {0, 0, 40, 20};
    rig.cut->WeedFrame = true;
    rig.cut->NumLaps = 2;
    EXPECT_EQ(CutAll(rig, rect), "M0,0 C0,10 C20,10 C20,0 C0,0 M0,0 C0,10 C20,10 C20,0 C0,0");
    // A tile cut in steps gets the step's edges.
    rig.doc->GetSegments()->GetTileFlags()[0] = 4;
    rig.cut->NumLaps = 1;
    EXPECT_EQ(CutAll(rig, rect, 0, 5), "M0,0 C0,10 M20,10 C20,0 M0,0");
    rig.doc->GetSegments()->GetTileFlags()[0] = 0;
    // The mounting frame lies MountingFrameSize around the entry, in millimetres.
    rig.cut->WeedFrame = false;
    rig.doc->useMountingFrame = 1;
    rig.cut->MountingFrameSize = 3;
    EXPECT_EQ(CutAll(rig, rect), "M-3,-3 C-3,13 C23,13 C23,-3 C-3,-3");
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[3], 20);
}

TEST(CutTile, AbortCutsNothing)
{
    CutRig rig;
    StartList(*rig.doc);
    Enable({Rect(*rig.doc, 10, 10, 20, 20)});
    rig.cut->WeedFrame = true;
    rig.cut->abort = true;
    EXPECT_EQ(CutAll(rig), "");
}
