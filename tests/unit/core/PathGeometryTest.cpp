/*
 * Checks what a cDocument does with finished paths: telling and reversing their direction,
 * recomputing boxes, coefficients and the range in batches, grouping compound paths and deleting
 * objects. Shapes are drawn through the document's own path builder, so each object comes with
 * closed rings and a computed box before the operation under test runs. Most tests then damage or
 * save some state, call one operation and compare the nodes, flags and boxes left behind. Windings
 * read 1 for counter-clockwise, 2 for clockwise and 0 where there is no direction.
 */
#include "ShapeBuilder.h"
#include "geometry/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>

using namespace shapes;

namespace {

// Distance of a control point from its end point for a quarter circle: 10 * 4/3 * (sqrt(2) - 1) =
// 5.5228.
const float K = 5.5228475f;   // circle of radius 10 from four cubics

// The list has to be started before the first path is drawn, because the builder ignores segments
// while there is no current object.
struct Doc {
    cDocument doc;
    Doc() { StartList(doc); }
};

// The shape is made by a function rather than stored, so each test run draws it into its own fresh
// document and the nodes live as long as that document.
struct WindingCase {
    const char* name;
    std::function<PathObject*(cDocument&)> make;
    int winding;
};

class WindingTable : public ::testing::TestWithParam<WindingCase> {};

// Reversing twice must lead back to the first answer, and the first node stays the first node of
// the ring throughout.
TEST_P(WindingTable, DirectionAndReversal)
{
    Doc d;
    PathObject* o = GetParam().make(d.doc);
    EXPECT_EQ(d.doc.GetWinding(o), GetParam().winding);
    // Shapes without a direction stop here, since 3 - winding only swaps 1 and 2 and would ask for
    // 3.
    if (GetParam().winding == 0)
        return;
    PathNode* first = o->firstNode;
    EXPECT_EQ(d.doc.ReversePath(o), first);
    EXPECT_EQ(o->firstNode, first);
    EXPECT_EQ(d.doc.GetWinding(o), 3 - GetParam().winding);
    d.doc.ReversePath(o);
    EXPECT_EQ(d.doc.GetWinding(o), GetParam().winding);
}

// With y pointing up, (0,0), (10,0), (10,10), (0,10) encloses a signed area of +100 and counts as
// 1; the same corners in the other order count as 2. Starting at another corner must not change
// the answer. A ring of one node and an object without nodes both give 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WindingTable,
    ::testing::Values(
        WindingCase{"square_ccw", [](cDocument& d) { return Path(d, 0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)}); }, 1},
        WindingCase{"square_cw", [](cDocument& d) { return Path(d, 0, 0, {L(0, 10), L(10, 10), L(10, 0), L(0, 0)}); }, 2},
        WindingCase{"square_ccw_other_start", [](cDocument& d) { return Path(d, 10, 10, {L(0, 10), L(0, 0), L(10, 0), L(10, 10)}); }, 1},
        WindingCase{"triangle_ccw", [](cDocument& d) { return Path(d, 0, 0, {L(10, -3), L(5, 8), L(0, 0)}); }, 1},
        WindingCase{"triangle_cw", [](cDocument& d) { return Path(d, 0, 0, {L(5, 8), L(10, -3), L(0, 0)}); }, 2},
        WindingCase{"circle_ccw", [](cDocument& d) {
            return Path(d, 10, 0, {C(10, K, K, 10, 0, 10), C(-K, 10, -10, K, -10, 0), C(-10, -K, -K, -10, 0, -10), C(K, -10, 10, -K, 10, 0)});
        }, 1},
        WindingCase{"circle_cw", [](cDocument& d) {
            return Path(d, 10, 0, {C(10, -K, K, -10, 0, -10), C(-K, -10, -10, -K, -10, 0), C(-10, K, -K, 10, 0, 10), C(K, 10, 10, K, 10, 0)});
        }, 2},
        // The leftmost control point belongs to another node than the leftmost end point: the
        // curve's own leftmost point decides.
        WindingCase{"d_shape_ccw", [](cDocument& d) { return Path(d, 10, 0, {L(10, 10), L(0, 10), C(-10, 10, -12, 0, 0, 0), L(10, 0)}); }, 1},
        WindingCase{"d_shape_cw", [](cDocument& d) { return Path(d, 10, 10, {L(10, 0), L(0, 0), C(-10, 0, -12, 10, 0, 10), L(10, 10)}); }, 2},
        WindingCase{"one_node_loop", [](cDocument& d) { return Path(d, 0, 0, {C(10, 20, -10, 20, 0, 0)}); }, 0},
        WindingCase{"empty_object", [](cDocument& d) { return d.GetCurrentObject(); }, 0}),
    [](const ::testing::TestParamInfo<WindingCase>& i) { return std::string(i.param.name); });

// Both calls accept a null object, and no list has been started in this document.
TEST(Winding, NullObjectHasNone)
{
    cDocument doc;
    EXPECT_EQ(doc.GetWinding(nullptr), 0);
    EXPECT_EQ(doc.ReversePath(nullptr), nullptr);
}

// Star-shaped polygons with random radii: counter-clockwise when the angles increase.
TEST(Winding, AgreesWithSignedAreaOnRandomPolygons)
{
    // The fixed seed repeats the same polygons on each run, so the number in a failure message
    // leads back to the same shape.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> radius(1.0f, 50.0f), jitter(0.1f, 0.9f);
    std::uniform_int_distribution<int> count(3, 12);
    for (int k = 0; k < 400; ++k) {
        int n = count(rng);
        std::vector<std::array<float, 2>> pts;
        for (int i = 0; i < n; ++i) {
            // Each corner gets its own sector of 2 * pi / n and stays between 0.1 and 0.9 of it,
            // so the angles rise strictly with i. For n = 4 and i = 1 the angle lies between 99
            // and 171 degrees.
            double a = (i + jitter(rng)) * 2 * M_PI / n;
            float r = radius(rng);
            // The shift by (3, -2) keeps the centre off the origin, so a result that only holds
            // around (0, 0) would show up.
            pts.push_back({float(r * std::cos(a)) + 3, float(r * std::sin(a)) - 2});
        }
        // Odd rounds list the same kind of corners backwards and therefore expect 2.
        bool ccw = k % 2 == 0;
        if (!ccw)
            std::reverse(pts.begin(), pts.end());
        Doc d;
        PathObject* o = d.doc.GetCurrentObject();
        d.doc.PathMoveTo(pts[0][0], pts[0][1]);
        for (int i = 1; i < n; ++i)
            d.doc.PathLineTo(pts[i][0], pts[i][1]);
        // The line back to the first corner makes this a closed path; without it the close would
        // add a node flagged as an open end.
        d.doc.PathLineTo(pts[0][0], pts[0][1]);
        d.doc.PathClose(kBlack, kBlack);
        EXPECT_EQ(d.doc.GetWinding(o), ccw ? 1 : 2) << "polygon " << k;
    }
}

using Seg4 = std::array<float, 8>;

// Lists the segments as start, first control, second control and end. A node stores only its end
// and incoming control, so the other half comes from its predecessor. Sorting makes the result
// independent of where the ring starts and which way it is linked.
std::vector<Seg4> Segments(const PathObject* o, bool reversed)
{
    std::vector<Seg4> v;
    for (PathNode* n : Ring(o)) {
        const PathNode* p = n->prev;
        Seg4 s = {p->end[0], p->end[1], p->outgoing[0], p->outgoing[1], n->incoming[0], n->incoming[1], n->end[0], n->end[1]};
        // Whole points change places, not single numbers: (0,0) to (10,0) becomes (10,0) to (0,0),
        // with the two controls swapped as well. The right side is a complete temporary, so s can
        // be read while it is being replaced.
        if (reversed)
            s = {s[6], s[7], s[4], s[5], s[2], s[3], s[0], s[1]};
        v.push_back(s);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The comparison is exact, so the reversal has to move end and control points unchanged between
// nodes. The shape mixes lines with one curve to cover both kinds of segment.
TEST(ReversePath, SameSegmentsRunTheOtherWay)
{
    Doc d;
    PathObject* o = Path(d.doc, 10, 0, {L(10, 10), L(0, 10), C(-10, 10, -12, 0, 0, 0), L(10, 0)});
    auto before = Segments(o, true);
    d.doc.ReversePath(o);
    EXPECT_EQ(Segments(o, false), before);
    // Straight segments are marked again on the new ring; the curve is not.
    for (PathNode* n : Ring(o)) {
        // A segment is straight when its first control sits on its start point and its second on
        // its end point. The start and first control belong to the previous node, so the flag
        // depends on two nodes.
        bool straight = n->prev->outgoing[0] == n->prev->end[0] && n->prev->outgoing[1] == n->prev->end[1] &&
                        n->incoming[0] == n->end[0] && n->incoming[1] == n->end[1];
        EXPECT_EQ((n->flags & NODE_STRAIGHT) != 0, straight);
    }
    // The box after recomputing is the same artwork's box.
    float box[4];
    // The box is compared with a small tolerance, as evaluating the curve from its other end may
    // round differently.
    std::copy(o->bbox, o->bbox + 4, box);
    d.doc.ApplyObjectOps(o, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(o->bbox[i], box[i], 1e-4);
}

// The path ends at (10, 10) instead of its start, so it counts as open. Equal node pointers in
// equal order show that nothing was relinked, and the flags show that the open end marks survived.
TEST(ReversePath, OpenPathKeepsItsDirection)
{
    Doc d;
    PathObject* o = Path(d.doc, 0, 0, {L(10, 0), L(10, 10)});
    auto before = Ring(o);
    std::vector<uint64_t> flags;
    for (PathNode* n : before)
        flags.push_back(n->flags);
    d.doc.ReversePath(o);
    auto after = Ring(o);
    EXPECT_EQ(after, before);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i]->flags, flags[i]);
}

// ---- batch operations ----

struct ListDoc {
    // The three boxes differ in every edge, so a value read back tells which object it came from.
    // Together they span (-5, -8) to (30, 40), with the lower edges from c and the upper ones from
    // b.
    cDocument doc;
    PathObject* a;
    PathObject* b;
    PathObject* c;
    ListDoc()
    {
        StartList(doc);
        a = Rect(doc, 0, 0, 10, 10);
        b = Rect(doc, 20, 5, 30, 40);
        c = Rect(doc, -5, -8, 1, 2);
    }
    // No rectangle has an edge at 99, so a box that still holds it was not recomputed.
    void Scramble()
    {
        for (PathObject* o : {a, b, c})
            std::fill(o->bbox, o->bbox + 4, 99.0f);
    }
};

// 0xFFFFFFFE is -2 in 32 bits. With a null object it must not fall back to the main list, so both
// the spoiled box and the preset range stay.
TEST(ApplyObjectOps, MinusTwoWithoutObjectDoesNothing)
{
    ListDoc l;
    l.Scramble();
    const float r[4] = {7, 7, 7, 7};
    l.doc.SetRange(r);
    l.doc.ApplyObjectOps(nullptr, 0xFFFFFFFEu);
    EXPECT_EQ(l.a->bbox[0], 99.0f);
    EXPECT_EQ(l.doc.GetRange()[0], 7.0f);
}

// Here the null object stands for the whole main list; one edge of each object shows that the walk
// reached all three.
TEST(ApplyObjectOps, ZeroWithoutObjectRecomputesTheMainList)
{
    ListDoc l;
    l.Scramble();
    l.doc.ApplyObjectOps(nullptr, 0);
    EXPECT_EQ(l.a->bbox[2], 10.0f);
    EXPECT_EQ(l.b->bbox[3], 40.0f);
    EXPECT_EQ(l.c->bbox[1], -8.0f);
}

// Bit 1 recomputes the box. The object in the middle is chosen so that its neighbours on both
// sides can show that nothing else was touched.
TEST(ApplyObjectOps, OneObjectWithoutBit8)
{
    ListDoc l;
    l.Scramble();
    l.doc.ApplyObjectOps(l.b, 1);
    EXPECT_EQ(l.b->bbox[0], 20.0f);
    EXPECT_EQ(l.a->bbox[0], 99.0f);
    EXPECT_EQ(l.c->bbox[0], 99.0f);
}

TEST(ApplyObjectOps, CoefficientsOnlyLeaveTheBox)
{
    ListDoc l;
    l.Scramble();
    PathNode* n = l.a->firstNode;
    // Clearing the coefficients first means that the 30 below can only come from the new
    // calculation.
    std::fill(n->xCoeffs, n->xCoeffs + 4, 0.0f);
    l.doc.ApplyObjectOps(l.a, 2);
    EXPECT_EQ(l.a->bbox[0], 99.0f);
    EXPECT_EQ(n->xCoeffs[0], 0.0f);   // first node's segment starts at (0, 0)
    EXPECT_EQ(n->xCoeffs[2], 30.0f);  // straight segment to (10, 0): b = 3 * 10
}

// Bit 4 rebuilds the range, 8 walks on through the list and 32 takes enabled objects only. The
// walk starts at a, which is not enabled, so the range is the union of b and c: x from min(20, -5)
// to max(30, 1).
TEST(ApplyObjectOps, RangeOfEnabledObjectsOnly)
{
    ListDoc l;
    l.b->flags |= OBJ_ENABLED;
    l.c->flags |= OBJ_ENABLED;
    l.doc.ApplyObjectOps(l.a, 4 | 8 | 32);
    // This points at the document's own range, so the checks after the second call read the new
    // values through the same pointer.
    const float* r = l.doc.GetRange();
    EXPECT_EQ(r[0], -5.0f);
    EXPECT_EQ(r[1], -8.0f);
    EXPECT_EQ(r[2], 30.0f);
    EXPECT_EQ(r[3], 40.0f);
    // Without bit 8, bit 32 still walks to the first enabled object.
    l.doc.ApplyObjectOps(l.a, 4 | 32);
    EXPECT_EQ(r[0], 20.0f);
    EXPECT_EQ(r[3], 40.0f);
}

// A range that only ever grew would stay at -1000 and 1000; it has to start afresh from the first
// object's box.
TEST(ApplyObjectOps, RangeIsRebuiltFromTheFirstObject)
{
    ListDoc l;
    const float huge[4] = {-1000, -1000, 1000, 1000};
    l.doc.SetRange(huge);
    l.doc.ApplyObjectOps(l.a, 4 | 8);
    const float* r = l.doc.GetRange();
    EXPECT_EQ(r[0], -5.0f);
    EXPECT_EQ(r[2], 30.0f);
    EXPECT_EQ(r[3], 40.0f);
}

struct OrientCase {
    uint32_t field;
    bool ccw;          // initial direction
    bool recorded;     // flag 0x80 before
    int winding;       // after
    bool recordedAfter;
};

class OrientationTable : public ::testing::TestWithParam<OrientCase> {};

// Bit 2 is added to each field so that the coefficients are recomputed in the same call that may
// turn the path.
TEST_P(OrientationTable, FieldValues)
{
    const OrientCase& c = GetParam();
    Doc d;
    PathObject* o = c.ccw ? Path(d.doc, 0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)})
                          : Path(d.doc, 0, 0, {L(0, 10), L(10, 10), L(10, 0), L(0, 0)});
    if (c.recorded)
        o->flags |= OBJ_WINDING_RECORD;
    d.doc.ApplyObjectOps(o, c.field | 2);
    EXPECT_EQ(d.doc.GetWinding(o), c.winding);
    EXPECT_EQ((o->flags & OBJ_WINDING_RECORD) != 0, c.recordedAfter);
}

// In these rows 0x40 keeps the direction and sets the record for winding 1 or clears it for 2.
// 0x80 does the same and then turns the path to 1. 0x100 turns it to 2, and 0x180 turns it to 1 if
// the record is set, otherwise to 2, leaving the record alone. 0x0C0 and 0x1C0 change nothing.
INSTANTIATE_TEST_SUITE_P(
    Fields, OrientationTable,
    ::testing::Values(OrientCase{0x40, true, false, 1, true}, OrientCase{0x40, false, true, 2, false},
                      OrientCase{0x80, true, false, 1, true}, OrientCase{0x80, false, true, 1, false},
                      OrientCase{0x100, true, false, 2, false}, OrientCase{0x100, false, true, 2, true},
                      OrientCase{0x180, true, true, 1, true}, OrientCase{0x180, false, true, 1, true},
                      OrientCase{0x180, true, false, 2, false}, OrientCase{0x180, false, false, 2, false},
                      OrientCase{0x0C0, true, false, 1, false}, OrientCase{0x1C0, false, true, 2, true}));

// The cut job turns every closed path to winding 1 before cutting and back afterwards.
TEST(ApplyObjectOps, CutOrientationRoundTripRestoresEveryPath)
{
    Doc d;
    Path(d.doc, 0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)});
    Path(d.doc, 0, 0, {L(0, 10), L(10, 10), L(10, 0), L(0, 0)});
    Path(d.doc, 10, 0, {C(10, -K, K, -10, 0, -10), C(-K, -10, -10, -K, -10, 0), C(-10, K, -K, 10, 0, 10), C(K, 10, 10, K, 10, 0)});
    Path(d.doc, 0, 0, {L(0, 10), L(10, 10)});                       // open
    Path(d.doc, 0, 0, {C(10, 20, -10, 20, 0, 0)});                  // one node
    Path(d.doc, 10, 10, {L(10, 0), L(0, 0), C(-10, 0, -12, 10, 0, 10), L(10, 10)});
    auto objs = List(d.doc.GetObjects());
    // Node order is saved besides segments and windings, because the way back must restore the
    // same first node and links, not just an equal shape.
    std::vector<std::vector<Seg4>> before;
    std::vector<std::vector<PathNode*>> order;
    std::vector<int> windings;
    for (PathObject* o : objs) {
        before.push_back(Segments(o, false));
        order.push_back(Ring(o));
        windings.push_back(d.doc.GetWinding(o));
    }
    // 0x8a is 0x80 | 8 | 2: turn to winding 1, walk the list, recompute the coefficients.
    d.doc.ApplyObjectOps(d.doc.GetObjects(), 0x8a);
    // The last entry is the empty object at the end of the list; its ring has no nodes, so back()
    // must not be called on it.
    for (size_t i = 0; i + 1 < objs.size(); ++i) {
        bool open = Ring(objs[i]).back()->flags & NODE_OPEN_END;
        if (!open && windings[i] != 0) {
            EXPECT_EQ(d.doc.GetWinding(objs[i]), 1) << i;
        }
    }
    // 0x18a swaps 0x80 for 0x180, which reads the direction recorded by the first call. The two
    // calls therefore have to run in this order, with the record flags left alone in between.
    d.doc.ApplyObjectOps(d.doc.GetObjects(), 0x18a);
    for (size_t i = 0; i < objs.size(); ++i) {
        EXPECT_EQ(Ring(objs[i]), order[i]) << i;
        EXPECT_EQ(Segments(objs[i], false), before[i]) << i;
        EXPECT_EQ(d.doc.GetWinding(objs[i]), windings[i]) << i;
    }
}

// ---- compound grouping ----

TEST(GroupCompoundPaths, RunsOfEqualFillUpToAnEqualBox)
{
    // The blue rectangle has the same box as the first one but another fill, so it lies outside
    // the red run.
    Doc d;
    const uint64_t red = MakeColourWord(255, 0, 0, COLOUR_GIVEN), blue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
    PathObject* a = Rect(d.doc, 0, 0, 10, 10, red);
    PathObject* b = Rect(d.doc, 2, 2, 4, 4, red);
    PathObject* c = Rect(d.doc, 5, 5, 6, 6, red);
    PathObject* e = Rect(d.doc, 0, 0, 10, 10, blue);
    // Set beforehand to show that grouping also clears the flag: c is the last red path and must
    // lose it.
    c->flags |= OBJ_COMPOUND;
    d.doc.GroupCompoundPaths(a);
    EXPECT_TRUE(a->flags & OBJ_COMPOUND);
    EXPECT_TRUE(b->flags & OBJ_COMPOUND);
    EXPECT_FALSE(c->flags & OBJ_COMPOUND);
    EXPECT_FALSE(e->flags & OBJ_COMPOUND);
}

TEST(GroupCompoundPaths, EqualBoxRightAfterStopsAtOnce)
{
    // Both rectangles share fill and box, so a stays unmarked although a path of equal fill
    // follows.
    Doc d;
    PathObject* a = Rect(d.doc, 0, 0, 10, 10);
    PathObject* b = Rect(d.doc, 0, 0, 10, 10);
    d.doc.GroupCompoundPaths(a);
    EXPECT_FALSE(a->flags & OBJ_COMPOUND);
    EXPECT_FALSE(b->flags & OBJ_COMPOUND);
    d.doc.GroupCompoundPaths(nullptr);
}

// ---- removing one object ----

struct DeleteCase {
    const char* name;
    int index;          // of four objects: three paths and the empty tail
};

class DeleteObjectTable : public ::testing::TestWithParam<DeleteCase> {};

// The expected list is the old one without the victim. Only pointers are compared, so the deleted
// object is not read again.
TEST_P(DeleteObjectTable, UnlinksAndKeepsTheRestIntact)
{
    Doc d;
    Rect(d.doc, 0, 0, 1, 1);
    Rect(d.doc, 0, 0, 2, 2);
    Rect(d.doc, 0, 0, 3, 3);
    auto objs = List(d.doc.GetObjects());
    ASSERT_EQ(objs.size(), 4u);
    PathObject* victim = objs[GetParam().index];
    // DeleteObject updates the head it is handed, which is a local copy here; SetObjects then
    // passes the result back, which matters when the head itself was removed.
    PathObject* head = d.doc.GetObjects();
    EXPECT_EQ(d.doc.DeleteObject(victim, &head), 1);
    d.doc.SetObjects(head);
    objs.erase(objs.begin() + GetParam().index);
    EXPECT_EQ(List(d.doc.GetObjects()), objs);
    for (size_t i = 0; i < objs.size(); ++i) {
        // The first object has no predecessor and the last no successor, also when either end was
        // the one deleted.
        EXPECT_EQ(objs[i]->prevObject, i ? objs[i - 1] : nullptr);
        EXPECT_EQ(objs[i]->nextObject, i + 1 < objs.size() ? objs[i + 1] : nullptr);
    }
    // The builder goes on safely whatever was removed.
    Rect(d.doc, 0, 0, 5, 5);
}

INSTANTIATE_TEST_SUITE_P(Positions, DeleteObjectTable,
                         ::testing::Values(DeleteCase{"head", 0}, DeleteCase{"middle", 1}, DeleteCase{"last_path", 2},
                                           DeleteCase{"empty_tail", 3}),
                         [](const ::testing::TestParamInfo<DeleteCase>& i) { return std::string(i.param.name); });

// Null is refused with 0 and leaves the head alone. Deleting the only object clears both the head
// and the current object.
TEST(DeleteObject, OnlyObjectAndNull)
{
    cDocument doc;
    StartList(doc);
    PathObject* head = doc.GetObjects();
    EXPECT_EQ(doc.DeleteObject(nullptr, &head), 0);
    EXPECT_EQ(doc.DeleteObject(head, &head), 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(doc.GetCurrentObject(), nullptr);
    // The deletion changed the local head, so the document's list is emptied separately before the
    // builder is used again.
    doc.SetObjects(nullptr);
    // With nothing to fill, the builder ignores the path.
    doc.PathMoveTo(0, 0);
    doc.PathLineTo(1, 1);
    doc.PathClose(kBlack, kBlack);
}

} // namespace
