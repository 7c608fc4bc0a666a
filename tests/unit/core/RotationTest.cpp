/*
 * Exercises in-place rotation, mirroring, start-node selection and weed-span marking on small
 * hand-built paths whose results can be worked out on paper. The document's operations rewrite
 * nodes where they stand, so tests copy geometry out before the call and compare it with
 * closed-form values, a fresh computation or a slower reference. A path is a ring of nodes: the
 * first node ends the first segment, and the start point sits in the node before it, the ring's
 * last. Boxes and ranges are ordered min x, min y, max x, max y. Several fixtures lend lists to
 * the document or its slots, so who frees what matters in the cleanup code.
 */
#include "ShapeBuilder.h"
#include "document/WeedSpanCheck.h"
#include "cutting/cWeedlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace shapes;

namespace {

// Handle length for a quarter circle of radius 10 drawn as one cubic: 10 * 0.55228475.
const float K = 5.5228475f;

// Holds values instead of node pointers, so a snapshot keeps the old geometry after the nodes are
// rewritten.
struct NodeSnap {
    float end[2], in[2], out[2];
    uint64_t flags;
};

// Entry 0 is the end of the first segment, not the start point; on a closed path the start point
// is the last entry.
std::vector<NodeSnap> Snap(const PathObject* o)
{
    std::vector<NodeSnap> v;
    for (PathNode* n : Ring(o))
        v.push_back({{n->end[0], n->end[1]}, {n->incoming[0], n->incoming[1]}, {n->outgoing[0], n->outgoing[1]}, n->flags});
    return v;
}

std::vector<std::vector<NodeSnap>> SnapList(PathObject* head)
{
    std::vector<std::vector<NodeSnap>> v;
    for (PathObject* o : List(head))
        v.push_back(Snap(o));
    return v;
}

// The size assertions guard the indexing below and leave only this helper when they fail, so the
// calling test carries on. Flags are not compared.
void ExpectSame(const std::vector<std::vector<NodeSnap>>& a, const std::vector<std::vector<NodeSnap>>& b, float tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "object " << i;
        for (size_t j = 0; j < a[i].size(); ++j)
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(a[i][j].end[k], b[i][j].end[k], tol) << i << "/" << j;
                EXPECT_NEAR(a[i][j].in[k], b[i][j].in[k], tol) << i << "/" << j;
                EXPECT_NEAR(a[i][j].out[k], b[i][j].out[k], tol) << i << "/" << j;
            }
    }
}

// A square, a circle of curves, an open polyline; an empty object in the middle of the list.
struct Art {
    cDocument doc;
    PathObject *square, *circle, *gap, *open;
    Art()
    {
        StartList(doc);
        square = Rect(doc, 10, 0, 20, 10);
        // Centre (30, 10), radius 10, so its box is (20, 0)-(40, 20). The handles reach no further
        // than that box, and the four joints lie on its sides.
        circle = Path(doc, 40, 10, {C(40, 10 + K, 30 + K, 20, 30, 20), C(30 - K, 20, 20, 10 + K, 20, 10),
                                    C(20, 10 - K, 30 - K, 0, 30, 0), C(30 + K, 0, 40, 10 - K, 40, 10)});
        // Building a path leaves an empty current object behind. Keeping a pointer to it and then
        // asking for another object strands it between the circle and the open path, which is what
        // the tests about passing an empty object rely on.
        gap = doc.GetCurrentObject();
        doc.NewObject();
        open = Path(doc, 12, 15, {L(18, 22), L(25, 16)});
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        doc.scaleX = doc.scaleY = 1;
    }
};

struct TurnCase {
    double degrees;
    float x, y;
};

// Expected values follow x' = x cos a - y sin a and y' = x sin a + y cos a, so 90 degrees takes
// (1, 0) to (0, 1) and (0, 1) to (-1, 0).
TEST(Rotation, PointsTurnCounterClockwiseAboutTheOrigin)
{
    const TurnCase cases[] = {
        {90, 1, 0}, {90, 0, 1}, {180, 3, -2}, {270, 3, -2}, {-90, 1, 0}, {45, 10, 0}, {30, -4, 7}, {0, 5, 6},
    };
    for (const TurnCase& c : cases) {
        cDocument doc;
        StartList(doc);
        PathObject* o = Path(doc, c.x, c.y, {L(c.x + 1, c.y)});
        doc.RotateObjects(doc.GetObjects(), c.degrees);
        double a = c.degrees * M_PI / 180.0;
        double wx = c.x * std::cos(a) - c.y * std::sin(a), wy = c.x * std::sin(a) + c.y * std::cos(a);
        // The start point is read from the ring's last node, so the check also shows that the node
        // holding it is turned along with the segment ends.
        PathNode* start = o->firstNode->prev;
        EXPECT_NEAR(start->end[0], wx, 1e-5) << c.degrees;
        EXPECT_NEAR(start->end[1], wy, 1e-5) << c.degrees;
        const float p[2] = {c.x, c.y};
        // TransformPoint applies the matrix left by the last RotateObjects call, so it must agree
        // with what the nodes went through.
        auto t = doc.TransformPoint(p);
        EXPECT_NEAR(t[0], wx, 1e-5);
        EXPECT_NEAR(t[1], wy, 1e-5);
    }
    cDocument doc;
    // With a null list there is nothing to turn, yet the matrix must still be set for the
    // TransformPoint calls that follow.
    doc.RotateObjects(nullptr, 90);
    const float e1[2] = {1, 0}, e2[2] = {0, 1};
    auto a = doc.TransformPoint(e1), b = doc.TransformPoint(e2);
    EXPECT_NEAR(a[0], 0, 1e-6);
    EXPECT_NEAR(a[1], 1, 1e-6);
    EXPECT_NEAR(b[0], -1, 1e-6);
    EXPECT_NEAR(b[1], 0, 1e-6);
}

// Covers the values derived from positions: object boxes, the document range, and the size, which
// is the range's extent divided by the scale of each axis. The two scales differ so that swapped
// axes would show.
TEST(Rotation, BoxesRangeAndSizeFollowTheTurn)
{
    Art art;
    art.doc.scaleX = 2;
    art.doc.scaleY = 4;
    art.doc.RotateObjects(art.doc.GetObjects(), 90);
    // Square (10, 0)-(20, 10) turned a quarter: (-10, 10)-(0, 20), box still ordered.
    const float want[4] = {-10, 10, 0, 20};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(art.square->bbox[i], want[i], 1e-5);
    // The circle's box is exact after the turn too.
    EXPECT_NEAR(art.circle->bbox[0], -20, 1e-3);
    // A quarter turn maps (x, y) to (-y, x), so the circle's box (20, 0)-(40, 20) becomes (-20,
    // 20)-(0, 40).
    EXPECT_NEAR(art.circle->bbox[2], 0, 1e-3);
    EXPECT_NEAR(art.circle->bbox[1], 20, 1e-3);
    EXPECT_NEAR(art.circle->bbox[3], 40, 1e-3);
    const float* r = art.doc.GetRange();
    // The open path's peak at (18, 22) gives the lowest x, -22, and the circle's right side at x =
    // 40 gives the highest y.
    EXPECT_NEAR(r[0], -22, 1e-4);
    EXPECT_NEAR(r[3], 40, 1e-3);
    EXPECT_NEAR(art.doc.size[0], (r[2] - r[0]) / 2, 1e-4);
    EXPECT_NEAR(art.doc.size[1], (r[3] - r[1]) / 4, 1e-4);

    // No scale yet: the size stays finite.
    art.doc.scaleX = art.doc.scaleY = 0;
    // Dividing by the zero scales would give an infinite size, so the recomputation inside this
    // call has to avoid it.
    art.doc.RotateObjects(art.doc.GetObjects(), 90);
    EXPECT_TRUE(std::isfinite(art.doc.size[0]) && std::isfinite(art.doc.size[1]));
}

// A half turn negates both coordinates. The open path comes after the empty object, so a list walk
// that stopped at an object without nodes would leave it unturned.
TEST(Rotation, EveryObjectTurnsPastAnEmptyOne)
{
    Art art;
    // Precondition: if this object had nodes, the test would no longer show that the walk gets
    // past an empty one.
    ASSERT_EQ(art.gap->firstNode, nullptr);
    auto before = Snap(art.open);
    art.doc.RotateObjects(art.doc.GetObjects(), 180);
    auto after = Snap(art.open);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].end[0], -before[i].end[0], 1e-5);
        EXPECT_NEAR(after[i].end[1], -before[i].end[1], 1e-5);
    }
    // The old right edge at x = 25 becomes the new left edge at -25.
    EXPECT_NEAR(art.open->bbox[0], -25, 1e-5);
}

// Four steps add up to 360, -360 or 1080 degrees, all whole turns. Each step size gets fresh
// artwork, so rounding does not carry over from one to the next; the tolerance covers what four
// turns accumulate.
TEST(Rotation, FourQuarterTurnsGiveBackTheOriginal)
{
    for (double step : {90.0, -90.0, 270.0}) {
        Art art;
        auto before = SnapList(art.doc.GetObjects());
        for (int i = 0; i < 4; ++i)
            art.doc.RotateObjects(art.doc.GetObjects(), step);
        ExpectSame(before, SnapList(art.doc.GetObjects()), 1e-4f);
        EXPECT_NEAR(art.square->bbox[0], 10, 1e-4);
        EXPECT_NEAR(art.square->bbox[3], 10, 1e-4);
    }
}

TEST(Rotation, TransformObjectsAppliesAGivenMatrix)
{
    Art art;
    // Points are row vectors multiplied from the left, so the translation sits in the third row:
    // (1, 1) becomes (6, -2).
    const double shift[3][3] = {{1, 0, 0}, {0, 1, 0}, {5, -3, 1}};
    auto before = Snap(art.square);
    art.doc.TransformObjects(art.doc.GetObjects(), shift);
    auto after = Snap(art.square);
    for (size_t i = 0; i < before.size(); ++i) {
        // Exact comparison is possible because the square's corners and the shift are small whole
        // numbers, which floats hold without rounding.
        EXPECT_EQ(after[i].end[0], before[i].end[0] + 5);
        EXPECT_EQ(after[i].end[1], before[i].end[1] - 3);
    }
    const float p[2] = {1, 1};
    auto q = art.doc.TransformPoint(p);
    EXPECT_EQ(q[0], 6);
    EXPECT_EQ(q[1], -2);
}

// With the range running from x = 10 to 30, mirroring gives x' = 40 - x: 30 becomes 10, 10 becomes
// 30 and 12 becomes 28, while y stays. The nodes keep their order in the ring.
TEST(Mirror, PointsMirrorAboutTheRangeCentre)
{
    cDocument doc;
    StartList(doc);
    PathObject* o = Path(doc, 12, 3, {L(30, 3), L(10, 8), L(12, 3)});
    const float r[4] = {10, 0, 30, 10};
    doc.SetRange(r);
    int windingBefore = doc.GetWinding(o);
    doc.MirrorList(doc.GetObjects());
    auto s = Snap(o);
    EXPECT_EQ(s[0].end[0], 10);
    EXPECT_EQ(s[0].end[1], 3);
    EXPECT_EQ(s[1].end[0], 30);
    EXPECT_EQ(s[1].end[1], 8);
    EXPECT_EQ(s[2].end[0], 28);
    EXPECT_EQ(s[2].end[1], 3);
    // Negating x swaps the left and right edges, so the box has to be put back in order.
    EXPECT_LE(o->bbox[0], o->bbox[2]);
    EXPECT_EQ(o->bbox[0], 10);
    EXPECT_EQ(o->bbox[2], 30);
    EXPECT_EQ(o->bbox[1], 3);
    // Mirroring reverses the direction of travel; 3 - w exchanges the values 1 and 2.
    EXPECT_EQ(doc.GetWinding(o), 3 - windingBefore);
}

// Compares the coefficients and flatness left by mirroring with those recomputed from the mirrored
// points. Equality is exact, so a shortcut that merely comes close would fail.
TEST(Mirror, CoefficientsMatchAFreshComputation)
{
    Art art;
    art.doc.MirrorList(art.doc.GetObjects());
    for (PathObject* o : {art.square, art.circle, art.open}) {
        std::vector<std::array<float, 9>> mirrored;
        for (PathNode* n : Ring(o))
            mirrored.push_back({n->xCoeffs[0], n->xCoeffs[1], n->xCoeffs[2], n->xCoeffs[3], n->yCoeffs[0],
                                n->yCoeffs[1], n->yCoeffs[2], n->yCoeffs[3], n->flatness});
        // The recomputed values land in the same node fields, which is why the mirrored ones were
        // copied out first.
        art.doc.ApplyObjectOps(o, 2);
        size_t i = 0;
        for (PathNode* n : Ring(o)) {
            const std::array<float, 9> fresh = {n->xCoeffs[0], n->xCoeffs[1], n->xCoeffs[2], n->xCoeffs[3], n->yCoeffs[0],
                                                n->yCoeffs[1], n->yCoeffs[2], n->yCoeffs[3], n->flatness};
            EXPECT_EQ(mirrored[i++], fresh);
        }
    }
}

TEST(Mirror, TwiceGivesBackTheOriginalPastAnEmptyObject)
{
    Art art;
    auto before = SnapList(art.doc.GetObjects());
    float box[4];
    std::copy(art.open->bbox, art.open->bbox + 4, box);
    art.doc.MirrorList(art.doc.GetObjects());
    // The open path after the empty object moved too.
    const float a = art.doc.GetRange()[0] + art.doc.GetRange()[2];
    // Each x becomes a - x, so the old right edge gives the new left one. Reading the range after
    // the mirror is fine, since mirroring about its centre leaves the sum of its two x limits
    // unchanged.
    EXPECT_EQ(art.open->bbox[0], a - box[2]);
    art.doc.MirrorList(art.doc.GetObjects());
    ExpectSame(before, SnapList(art.doc.GetObjects()), 1e-5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(art.open->bbox[i], box[i], 1e-5);
}

// One list may be reachable from several slots and from the document as well. Mirroring it once
// per reference would undo the change on every second visit, so each expected position tells one
// pass from two.
TEST(Mirror, EveryWeedListIsMirroredExactlyOnce)
{
    Art art;
    cDocument& doc = art.doc;
    // Art does not call InitDocument, so the tables are allocated here before the slots are used.
    doc.AllocTables();
    // Resetting the current object first makes AppendObjectTo start a separate list under its own
    // head instead of continuing the previous one.
    auto line = [&doc](float x) {
        doc.ResetCurrentObject();
        PathObject* head = nullptr;
        doc.AppendObjectTo(&head);
        Path(doc, x, 0, {L(x, 10)});
        return head;
    };
    PathObject* current = line(11);
    PathObject* shared = line(13);
    PathObject* own = line(17);
    doc.SetWeedLineList(current);
    doc.GetTileLayoutSlot(0)->weedLines = shared;
    doc.GetTileLayoutSlot(1)->weedLines = shared;
    doc.GetTileLayoutSlot(2)->weedLines = own;
    doc.GetTileLayoutSlot(3)->weedLines = current;
    doc.GetTileLayoutSlot(kWorkingSlot)->weedLines = own;

    doc.ResetCurrentObject();
    doc.AppendMarkObject();
    PathObject* mark = Rect(doc, 10, 0, 12, 2);
    const float r[4] = {10, 0, 40, 20};
    doc.SetRange(r);

    doc.Mirror();
    // The range 10 to 40 gives x' = 50 - x: 11 becomes 39, 13 becomes 37 and 17 becomes 33. A list
    // mirrored twice would be back at its old x.
    EXPECT_EQ(current->firstNode->end[0], 39);
    EXPECT_EQ(shared->firstNode->end[0], 37);
    EXPECT_EQ(own->firstNode->end[0], 33);
    EXPECT_EQ(mark->bbox[0], 38);
    EXPECT_EQ(mark->bbox[2], 40);
    EXPECT_EQ(art.square->bbox[0], 30);

    // The lists are not owned by the slots here; give them back before the document goes.
    for (int i : {0, 1, 2, 3, kWorkingSlot})
        doc.GetTileLayoutSlot(i)->weedLines = nullptr;
    // Each list is deleted once, however many slots pointed to it. The current list is left out
    // because the document still holds it as its weed line list.
    doc.DeleteObjectList(shared);
    doc.DeleteObjectList(own);
}

// On a closed ring, node i takes over the contents of node i + 1 and the last node takes those of
// the first. Open paths and one-node rings keep their points.
TEST(StartNodes, ShiftMovesTheStartOneNodeForward)
{
    cDocument doc;
    StartList(doc);
    PathObject* sq = Rect(doc, 0, 0, 10, 10);
    PathObject* open = Path(doc, 0, 0, {L(5, 5), L(9, 0)});
    // A ring of one node: a closed path whose only segment ends where it starts.
    PathObject* one = Path(doc, 3, 3, {C(6, 9, 0, 9, 3, 3)});
    ASSERT_EQ(Ring(one).size(), 1u);

    auto before = Snap(sq);
    // The node pointers are recorded before the shift to show afterwards that the ring still links
    // the same nodes in the same order.
    auto nodes = Ring(sq);
    doc.ShiftStartNode(sq);
    auto after = Snap(sq);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].end[0], before[(i + 1) % before.size()].end[0]);
        EXPECT_EQ(after[i].end[1], before[(i + 1) % before.size()].end[1]);
        EXPECT_EQ(after[i].flags, before[(i + 1) % before.size()].flags);
    }
    EXPECT_EQ(Ring(sq), nodes);   // the links stay, only the contents move

    for (PathObject* o : {open, one}) {
        auto b = Snap(o);
        doc.ShiftStartNode(o);
        auto a = Snap(o);
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(a[i].end[0], b[i].end[0]);
            EXPECT_EQ(a[i].end[1], b[i].end[1]);
        }
    }
}

// The start point of an object: the end of the first node's previous node.
std::array<float, 2> Start(const PathObject* o)
{
    return {o->firstNode->prev->end[0], o->firstNode->prev->end[1]};
}

// The start moves to the lowest point, or to the highest when the object is marked, and the first
// candidate met wins a tie. In the square, (10, 0) and (0, 0) are equally low and (10, 0) comes
// first; when marked, the present start (0, 10) already ties with (10, 10) and stays. Objects of
// kind 2 are left as they are.
TEST(StartNodes, LowestPointOrHighestForMarkedObjects)
{
    struct Case {
        const char* name;
        bool marked;
        uint16_t kind;
        std::array<float, 2> start;
    } cases[] = {
        {"square_to_first_bottom_corner", false, 0, {10, 0}},
        {"marked_square_keeps_top_corner", true, 0, {0, 10}},
        {"weed_copy_untouched", false, 2, {0, 10}},
    };
    for (const Case& c : cases) {
        cDocument doc;
        StartList(doc);
        // Starts at the top-left corner, clockwise.
        PathObject* sq = Path(doc, 0, 10, {L(10, 10), L(10, 0), L(0, 0), L(0, 10)});
        if (c.marked)
            sq->flags |= OBJ_WEEDLINE_PLACED;
        sq->kind = c.kind;
        doc.RotateStartNodes(doc.GetObjects());
        EXPECT_EQ(Start(sq), c.start) << c.name;
    }

    cDocument doc;
    StartList(doc);
    PathObject* open = Path(doc, 0, 10, {L(5, 0), L(9, 10)});
    PathObject* diamond = Path(doc, 5, 10, {L(10, 5), L(5, 0), L(0, 5), L(5, 10)});
    doc.RotateStartNodes(doc.GetObjects());
    // The middle point (5, 0) is lower, but an open path cannot start anywhere except at its end,
    // so it stays put.
    EXPECT_EQ(Start(open), (std::array<float, 2>{0, 10}));
    EXPECT_EQ(Start(diamond), (std::array<float, 2>{5, 0}));
    // The mark reverses the preference on the same object, moving the start from the bottom corner
    // at (5, 0) to the top one at (5, 10).
    diamond->flags |= OBJ_WEEDLINE_PLACED;
    doc.RotateStartNodes(doc.GetObjects());
    EXPECT_EQ(Start(diamond), (std::array<float, 2>{5, 10}));
}

// What trying every start position by single shifts chooses.
void ShiftingReference(cDocument& doc, PathObject* o)
{
    size_t n = Ring(o).size();
    bool highest = o->flags & OBJ_WEEDLINE_PLACED;
    size_t best = 0;
    float bestY = 0;
    // Visits each start position once. After n shifts the ring is back where it began, so the best
    // position is then reached by shifting that many times again.
    for (size_t i = 0; i < n; ++i) {
        float y = o->firstNode->prev->end[1];
        // The strict comparisons keep the earliest position among equal heights, the tie rule the
        // one-pass version has to match.
        if (i == 0 || (highest ? y > bestY : y < bestY)) {
            bestY = y;
            best = i;
        }
        doc.ShiftStartNode(o);
    }
    for (size_t i = 0; i < best; ++i)
        doc.ShiftStartNode(o);
}

// Runs both methods on identical random paths, one in each document. The fixed seed makes a
// failing round repeatable.
TEST(StartNodes, OnePassChoosesWhatShiftingChooses)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1, 40), coord(0, 6);   // few values: many ties
    for (int round = 0; round < 200; ++round) {
        cDocument a, b;
        StartList(a);
        StartList(b);
        int n = len(rng);
        std::vector<std::array<float, 2>> pts(n);
        for (auto& p : pts)
            p = {float(coord(rng)), float(coord(rng))};
        bool marked = round % 3 == 0;
        auto build = [&](cDocument& d) {
            PathObject* o = d.GetCurrentObject();
            d.PathMoveTo(pts[0][0], pts[0][1]);
            // The handles are offset from the end points, so a node that received the right end
            // but another node's handles would still be caught.
            for (int i = 1; i < n; ++i)
                d.PathCurveTo(pts[i][0] + 0.5f, pts[i][1], pts[i][0], pts[i][1] + 0.5f, pts[i][0], pts[i][1]);
            d.PathLineTo(pts[0][0], pts[0][1]);
            d.PathClose(kBlack, kBlack);
            if (marked)
                o->flags |= OBJ_WEEDLINE_PLACED;
            return o;
        };
        PathObject* oa = build(a);
        PathObject* ob = build(b);
        a.RotateStartNodes(a.GetObjects());
        ShiftingReference(b, ob);
        auto ra = Ring(oa), rb = Ring(ob);
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t i = 0; i < ra.size(); ++i) {
            // Works on copies with the links and owner cleared, because those addresses differ
            // between the two documents. The byte comparison then covers the rest of the node.
            PathNode x = *ra[i], y = *rb[i];
            x.next = y.next = nullptr;
            x.prev = y.prev = nullptr;
            x.owner = y.owner = nullptr;
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "round " << round << " node " << i;
        }
    }
}

// A 20 x 4 rectangle (outline tolerance 0.01) and weed-line spans along x = 10 and x = 3.125,
// where the outline's samples fall exactly.
struct SpanDoc {
    // The destructor body runs before the members are destroyed, so the document is still alive
    // when it deletes the span list.
    cDocument doc;
    PathObject* rect;
    PathObject* spans = nullptr;
    SpanDoc()
    {
        StartList(doc);
        rect = Rect(doc, 0, 0, 20, 4);
    }
    void Span(float x, float y0, float y1)
    {
        // Without the reset, the new span would not start as an object of its own in the span
        // list.
        doc.ResetCurrentObject();
        doc.AppendObjectTo(&spans);
        Path(doc, x, y0, {L(x, y1)});
    }
    ~SpanDoc() { doc.DeleteObjectList(spans); }
};

// A span counts when both its ends lie on the outline, and the object is marked only if no other
// span touches it. An end at 3.86 still counts as reaching the top edge at 4, whereas an end at 3
// does not. A repeated identical span is not treated as another one.
TEST(WeedSpans, ObjectIsMarkedOnlyByASpanNoOtherSpanTouches)
{
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> spans;
        bool marked;
    } cases[] = {
        {"one_span_across", {{10, 0, 4}}, true},
        {"end_found_by_the_upward_probe", {{10, 0, 3.86f}}, true},
        {"start_off_the_outline", {{10, 1, 4}}, false},
        {"end_off_the_outline", {{10, 0, 3}}, false},
        {"second_span_touching", {{10, 0, 4}, {3.125f, 0, 4}}, false},
        {"second_span_touching_by_its_end", {{10, 0, 4}, {3.125f, 1, 3.9f}}, false},
        {"second_span_apart", {{10, 0, 4}, {3.125f, 1, 3}}, true},
        {"first_not_counting_second_alone", {{10, 1, 3}, {3.125f, 0, 4}}, true},
        {"same_span_twice", {{10, 0, 4}, {10, 0, 4}}, true},
        {"no_spans", {}, false},
    };
    for (const Case& c : cases) {
        SpanDoc s;
        for (const auto& sp : c.spans)
            s.Span(sp[0], sp[1], sp[2]);
        // The return value and the flag on the object are checked separately, as both must report
        // the same outcome.
        EXPECT_EQ(orvane::MarkObjectBySpans(s.doc, s.rect, s.spans), c.marked) << c.name;
        EXPECT_EQ((s.rect->flags & OBJ_WEEDLINE_PLACED) != 0, c.marked) << c.name;
    }
}

// The call may change modes while it works, so both mode words and the path close mode are checked
// afterwards, along with the extra list being emptied.
TEST(WeedSpans, CutPreparationLeavesToolModeAndFreesItsLines)
{
    cDocument doc;
    doc.InitDocument();
    StartList(doc);
    PathObject* a = Rect(doc, 0, 0, 20, 10);
    PathObject* copy = Rect(doc, 30, 0, 40, 10);
    copy->kind = 2;
    a->flags |= OBJ_WEEDLINE_PLACED;
    copy->flags |= OBJ_WEEDLINE_PLACED;
    // Lines left in the extra list are the builder's output: examined, then freed.
    doc.ResetCurrentObject();
    doc.AppendExtraObject();
    Path(doc, 50, 0, {L(50, 10)});
    doc.SetModeWord1(0x1);
    doc.SetModeWord2(0x40100);

    doc.BuildObjectWeedLines(doc.GetObjects());
    EXPECT_EQ(doc.GetModeWord1(), 0x1u);
    EXPECT_EQ(doc.GetModeWord2(), 0x40100u);
    EXPECT_EQ(doc.GetExtraObjects(), nullptr);
    EXPECT_EQ(doc.GetWeedlines()->GetPathCloseMode(), 0);
    // The rectangle is not enabled for cutting, so its centre line crosses nothing and spans the
    // range from its bottom edge to its top edge: both ends on its outline, no other span.
    EXPECT_NE(a->flags & OBJ_WEEDLINE_PLACED, 0u);
    // The kind 2 copy must still carry the mark it was given before the call.
    EXPECT_NE(copy->flags & OBJ_WEEDLINE_PLACED, 0u);

    // A null list must also leave the close mode at 0 and the first mode word as it was.
    doc.BuildObjectWeedLines(nullptr);
    EXPECT_EQ(doc.GetWeedlines()->GetPathCloseMode(), 0);
    EXPECT_EQ(doc.GetModeWord1(), 0x1u);
}

} // namespace
