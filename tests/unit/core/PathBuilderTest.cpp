#include "document/cDocument.h"
#include "cutting/cWeedlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A document whose main list has been started the way importers start it.
struct Builder {
    cDocument doc;
    Builder()
    {
        doc.ResetCurrentObject();
        doc.NewObject();
        doc.SetObjects(doc.GetCurrentObject());
    }
    std::vector<PathObject*> Objects() const
    {
        std::vector<PathObject*> v;
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            v.push_back(o);
        return v;
    }
};

std::vector<PathNode*> Ring(const PathObject* o)
{
    std::vector<PathNode*> v;
    PathNode* n = o->firstNode;
    if (!n)
        return v;
    do {
        v.push_back(n);
        n = n->next;
    } while (n && n != o->firstNode && v.size() < 1000);
    return v;
}

void ExpectClosedRing(const PathObject* o)
{
    auto ring = Ring(o);
    ASSERT_FALSE(ring.empty());
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i]->owner, o);
        EXPECT_EQ(ring[i]->next, ring[(i + 1) % ring.size()]);
        EXPECT_EQ(ring[i]->prev, ring[(i + ring.size() - 1) % ring.size()]);
    }
}

const uint64_t kRedFill = MakeColourWord(255, 0, 0, COLOUR_GIVEN) | (uint64_t(0x5A) << 32);
const uint64_t kBlueStroke = MakeColourWord(0, 0, 255, COLOUR_GIVEN);

struct Seg {
    bool curve;
    float c[6];
};

struct CloseCase {
    const char* name;
    float start[2];
    std::vector<Seg> segs;
    size_t nodes;             // ring size after the close
    bool open;                // the path did not return to its start
    float bbox[4];
};

class PathCloseTable : public ::testing::TestWithParam<CloseCase> {};

// Draws the case's path into the current object and closes it; the close's answer.
PathObject* DrawAndClose(cDocument& doc, const CloseCase& c)
{
    doc.PathMoveTo(c.start[0], c.start[1]);
    for (const Seg& s : c.segs) {
        if (s.curve)
            doc.PathCurveTo(s.c[0], s.c[1], s.c[2], s.c[3], s.c[4], s.c[5]);
        else
            doc.PathLineTo(s.c[0], s.c[1]);
    }
    return doc.PathClose(kRedFill, kBlueStroke);
}

TEST_P(PathCloseTable, RingFlagsColoursAndBox)
{
    const CloseCase& c = GetParam();
    Builder b;
    b.doc.SetNextObjectNumber(41);
    PathObject* o = b.doc.GetCurrentObject();
    EXPECT_EQ(DrawAndClose(b.doc, c), o);

    ExpectClosedRing(o);
    auto ring = Ring(o);
    ASSERT_EQ(ring.size(), c.nodes);
    EXPECT_EQ(o->number, 41);
    EXPECT_EQ(b.doc.GetNextObjectNumber(), 42u);
    EXPECT_EQ(o->strokeColour, kBlueStroke);
    uint64_t kind = c.open ? COLOUR_NO_FILL : COLOUR_GIVEN;
    EXPECT_EQ(o->fillColour, (kRedFill & ~uint64_t(0xFF000000)) | (kind << 24));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(o->bbox[i], c.bbox[i], 1e-4) << "bbox " << i;

    // Open paths mark their last real node and the added closing node, which returns to the start.
    PathNode* last = ring.back();
    EXPECT_EQ((last->flags & NODE_OPEN_END) != 0, c.open);
    if (c.open) {
        EXPECT_TRUE(ring[ring.size() - 2]->flags & NODE_OPEN_END);
        EXPECT_EQ(last->end[0], c.start[0]);
        EXPECT_EQ(last->end[1], c.start[1]);
    }
    for (size_t i = 0; i + (c.open ? 2 : 0) < ring.size(); ++i)
        EXPECT_FALSE(ring[i]->flags & NODE_OPEN_END) << i;

    // The next, still empty, object is current and ends the list.
    auto objs = b.Objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[1], b.doc.GetCurrentObject());
    EXPECT_EQ(objs[1]->firstNode, nullptr);
    EXPECT_EQ(objs[1]->prevObject, o);
}

// The close keeps the box of the ring's own nodes apart from the object's box (which also holds
// the point the path started from): it is the box the document works out again for the object,
// bit for bit, and the coefficients it worked out stand.
TEST_P(PathCloseTable, KeepsTheRingsOwnBox)
{
    const CloseCase& c = GetParam();
    Builder b;
    PathObject* o = b.doc.GetCurrentObject();
    ASSERT_EQ(DrawAndClose(b.doc, c), o);
    float ring[4], box[4];
    std::copy(b.doc.closedRingBounds, b.doc.closedRingBounds + 4, ring);
    std::copy(o->bbox, o->bbox + 4, box);
    std::vector<PathNode> nodes;
    for (PathNode* n : Ring(o))
        nodes.push_back(*n);

    b.doc.ApplyObjectOps(o, 1);
    EXPECT_EQ(std::memcmp(o->bbox, ring, sizeof ring), 0);
    auto again = Ring(o);
    ASSERT_EQ(again.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(std::memcmp(again[i]->xCoeffs, nodes[i].xCoeffs, sizeof nodes[i].xCoeffs), 0) << i;
        EXPECT_EQ(std::memcmp(again[i]->yCoeffs, nodes[i].yCoeffs, sizeof nodes[i].yCoeffs), 0) << i;
        EXPECT_EQ(again[i]->flatness, nodes[i].flatness) << i;
    }
    // The start point widens the object's box only.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(box[i], std::min(ring[i], c.start[i])) << i;
        EXPECT_EQ(box[i + 2], std::max(ring[i + 2], c.start[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathCloseTable,
    ::testing::Values(
        CloseCase{"closed_triangle", {0, 0}, {{false, {10, 0}}, {false, {10, 10}}, {false, {0, 0}}}, 3, false, {0, 0, 10, 10}},
        CloseCase{"open_polyline", {0, 0}, {{false, {10, 0}}, {false, {10, 10}}}, 3, true, {0, 0, 10, 10}},
        CloseCase{"gap_within_tolerance", {0, 0}, {{false, {10, 0}}, {false, {10, 10}}, {false, {0.004f, 0}}}, 3, false, {0, 0, 10, 10}},
        // The start point, left out of the ring, lies outside the ring's own box.
        CloseCase{"start_outside_the_ring", {10.003f, 10}, {{false, {0, 0}}, {false, {10, 0}}, {false, {10, 10}}}, 3, false,
                  {0, 0, 10.003f, 10}},
        CloseCase{"gap_just_over_tolerance", {0, 0}, {{false, {10, 0}}, {false, {10, 10}}, {false, {0.006f, 0}}}, 4, true, {0, 0, 10, 10}},
        // y(t) = 30 t (1 - t): the box reaches the extremum 7.5, not the control points at 10.
        CloseCase{"bulging_curve", {0, 0}, {{true, {0, 10, 10, 10, 10, 0}}, {false, {0, 0}}}, 2, false, {0, 0, 10, 7.5f}},
        // The same curve left open: the closing segment retraces it and adds nothing beyond.
        CloseCase{"open_curve", {0, 0}, {{true, {0, 10, 10, 10, 10, 0}}}, 2, true, {0, 0, 10, 7.5f}},
        // One segment back to the start: a ring of one node; y(t) = 60 t (1 - t) peaks at 15.
        CloseCase{"one_node_loop", {0, 0}, {{true, {10, 20, -10, 20, 0, 0}}}, 1, false, {-2.88675f, 0, 2.88675f, 15}},
        CloseCase{"negative_coordinates", {-5, -5}, {{false, {-1, -5}}, {false, {-3, -9}}, {false, {-5, -5}}}, 3, false, {-5, -9, -1, -5}}),
    [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

TEST(PathBuilder, ControlPointsOfStraightAndCurvedSegments)
{
    Builder b;
    PathObject* o = b.doc.GetCurrentObject();
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(10, 0);
    b.doc.PathCurveTo(12, 1, 12, 9, 10, 10);
    b.doc.PathLineTo(0, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    auto r = Ring(o);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0]->flags & NODE_STRAIGHT);
    EXPECT_FALSE(r[1]->flags & NODE_STRAIGHT);
    EXPECT_TRUE(r[2]->flags & NODE_STRAIGHT);
    // Straight nodes: incoming equals end; the curve's first control sits on its predecessor.
    EXPECT_EQ(r[0]->incoming[0], 10.0f);
    EXPECT_EQ(r[0]->outgoing[0], 12.0f);
    EXPECT_EQ(r[0]->outgoing[1], 1.0f);
    EXPECT_EQ(r[1]->incoming[0], 12.0f);
    EXPECT_EQ(r[1]->incoming[1], 9.0f);
    EXPECT_EQ(r[1]->outgoing[0], 10.0f);   // the following line keeps it on the end point
    EXPECT_EQ(r[2]->outgoing[0], 0.0f);    // first node straight: the ring's last outgoing = its end
    // Coefficients of the curve: d = 10, c = 3 * (12 - 10), b = 3 * (12 - 12) - c, a = 10 - d - c - b.
    EXPECT_FLOAT_EQ(r[1]->xCoeffs[0], 10);
    EXPECT_FLOAT_EQ(r[1]->xCoeffs[1], 6);
    EXPECT_FLOAT_EQ(r[1]->xCoeffs[2], -6);
    EXPECT_FLOAT_EQ(r[1]->xCoeffs[3], 0);
    EXPECT_FLOAT_EQ(r[1]->yCoeffs[1], 3);
    EXPECT_FLOAT_EQ(r[1]->yCoeffs[2], 21);
    EXPECT_FLOAT_EQ(r[1]->yCoeffs[3], -14);
    // Box reaches the curve's x extremum 11.5 at t = 0.5.
    EXPECT_FLOAT_EQ(o->bbox[2], 11.5f);
}

TEST(PathBuilder, CurvedFirstNodeUsesStartControl)
{
    Builder b;
    PathObject* o = b.doc.GetCurrentObject();
    b.doc.PathMoveTo(1, 2);
    b.doc.PathCurveTo(3, 4, 5, 6, 1, 2);
    b.doc.PathClose(kRedFill, kBlueStroke);
    auto r = Ring(o);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->outgoing[0], 3.0f);
    EXPECT_EQ(r[0]->outgoing[1], 4.0f);
    EXPECT_EQ(r[0]->incoming[0], 5.0f);
    EXPECT_EQ(r[0]->incoming[1], 6.0f);
    EXPECT_EQ(r[0]->prev, r[0]);
}

TEST(PathBuilder, OpenCurvedLastSegmentClosesThroughItsControls)
{
    Builder b;
    PathObject* o = b.doc.GetCurrentObject();
    b.doc.PathMoveTo(0, 0);
    b.doc.PathCurveTo(1, 5, 4, 5, 5, 0);
    b.doc.PathCurveTo(6, -5, 9, -5, 10, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    auto r = Ring(o);
    ASSERT_EQ(r.size(), 3u);
    PathNode* last = r[1];
    PathNode* closing = r[2];
    EXPECT_EQ(closing->flags, last->flags);
    EXPECT_TRUE(closing->flags & NODE_OPEN_END);
    EXPECT_FALSE(closing->flags & NODE_STRAIGHT);
    EXPECT_EQ(last->outgoing[0], 9.0f);       // its own incoming control
    EXPECT_EQ(closing->incoming[0], 1.0f);    // the path's start control
    EXPECT_EQ(closing->incoming[1], 5.0f);
    EXPECT_EQ(closing->outgoing[0], 1.0f);    // first node curved: start control again
}

TEST(PathBuilder, ObjectNumbersWrapAt16Bits)
{
    Builder b;
    b.doc.SetNextObjectNumber(65535);
    for (int i = 0; i < 2; ++i) {
        b.doc.PathMoveTo(0, 0);
        b.doc.PathLineTo(1, 1);
        b.doc.PathClose(kRedFill, kBlueStroke);
    }
    auto objs = b.Objects();
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[0]->number, 65535);
    EXPECT_EQ(objs[1]->number, 0);
    EXPECT_EQ(b.doc.GetNextObjectNumber(), 65537u);
}

TEST(PathBuilder, RangeGrowsUnlessWeedLineCloseModeIsOn)
{
    for (int mode : {0, 1}) {
        Builder b;
        auto wl = std::make_unique<cWeedlines>(&b.doc);
        b.doc.weedlines = wl.get();
        wl->SetPathCloseMode(uint8_t(mode));
        const float start[4] = {2, 2, 3, 3};
        b.doc.SetRange(start);
        b.doc.PathMoveTo(-4, 1);
        b.doc.PathLineTo(8, 9);
        b.doc.PathClose(kRedFill, kBlueStroke);
        const float* r = b.doc.GetRange();
        if (mode) {
            EXPECT_EQ(r[0], 2); EXPECT_EQ(r[1], 2); EXPECT_EQ(r[2], 3); EXPECT_EQ(r[3], 3);
        } else {
            EXPECT_EQ(r[0], -4); EXPECT_EQ(r[1], 1); EXPECT_EQ(r[2], 8); EXPECT_EQ(r[3], 9);
        }
        b.doc.weedlines = nullptr;
    }
}

TEST(PathBuilder, CloseWithoutSegmentLeavesEverythingAlone)
{
    Builder b;
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(10, 0);
    b.doc.PathLineTo(10, 10);
    b.doc.PathClose(kRedFill, kBlueStroke);
    PathObject* first = b.doc.GetObjects();
    PathObject* empty = b.doc.GetCurrentObject();
    uint64_t fill = first->fillColour;
    float bbox[4];
    std::copy(first->bbox, first->bbox + 4, bbox);
    auto ringBefore = Ring(first);

    b.doc.PathMoveTo(50, 50);
    b.doc.PathClose(kBlueStroke, kRedFill);
    // A second close straight after a close is just as harmless.
    b.doc.PathClose(kBlueStroke, kRedFill);

    EXPECT_EQ(b.doc.GetCurrentObject(), empty);
    EXPECT_EQ(empty->firstNode, nullptr);
    EXPECT_EQ(b.doc.GetNextObjectNumber(), 1u);
    EXPECT_EQ(b.Objects().size(), 2u);
    EXPECT_EQ(first->fillColour, fill);
    EXPECT_EQ(Ring(first), ringBefore);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first->bbox[i], bbox[i]);
    ExpectClosedRing(first);
}

TEST(PathBuilder, SegmentAfterCloseWithoutMoveToStartsANewRing)
{
    Builder b;
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(10, 0);
    b.doc.PathLineTo(0, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    PathObject* first = b.doc.GetObjects();
    b.doc.PathLineTo(5, 5);
    b.doc.PathLineTo(0, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    EXPECT_EQ(Ring(first).size(), 2u);
    ExpectClosedRing(first);
    auto objs = b.Objects();
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(Ring(objs[1]).size(), 2u);
    ExpectClosedRing(objs[1]);
}

TEST(PathBuilder, SecondMoveToDropsTheUnfinishedRing)
{
    Builder b;
    PathObject* o = b.doc.GetCurrentObject();
    b.doc.PathMoveTo(100, 100);
    b.doc.PathLineTo(200, 100);
    b.doc.PathLineTo(200, 200);
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(1, 0);
    b.doc.PathLineTo(0, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    EXPECT_EQ(Ring(o).size(), 2u);
    ExpectClosedRing(o);
    EXPECT_EQ(o->bbox[2], 1.0f);   // nothing of the dropped ring in the box
}

TEST(PathBuilder, NoCurrentObjectIsIgnored)
{
    cDocument doc;
    doc.ResetCurrentObject();
    doc.PathMoveTo(0, 0);
    doc.PathLineTo(1, 0);
    doc.PathCurveTo(1, 1, 2, 2, 0, 0);
    doc.PathClose(kRedFill, kBlueStroke);
    EXPECT_EQ(doc.GetCurrentObject(), nullptr);
    EXPECT_EQ(doc.GetNextObjectNumber(), 0u);
}

TEST(PathBuilder, BuildsIntoTheEndOfAnotherList)
{
    Builder b;
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(1, 0);
    b.doc.PathClose(kRedFill, kBlueStroke);
    b.doc.AppendWeedLineObject();
    b.doc.PathMoveTo(0, 0);
    b.doc.PathLineTo(0, 5);
    b.doc.PathClose(MakeColourWord(0, 0, 0, COLOUR_NO_FILL), kBlueStroke);
    PathObject* w = b.doc.GetWeedLineList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CountObjectNodes(w), 2);
    ASSERT_NE(w->nextObject, nullptr);
    EXPECT_EQ(w->nextObject->firstNode, nullptr);
    EXPECT_EQ(b.Objects().size(), 2u);
}

} // namespace
