/*
 * Checks how cDocument grows, counts, cuts and de-duplicates its linked lists of path objects,
 * each holding a linked ring of nodes. Most tests call StartList and then draw; closing a shape
 * leaves a new empty object at the tail, so a list of n shapes has n + 1 members, which explains
 * many of the expected sizes. Mode 0 of the duplicate calls only reports, mode 1 also removes.
 * RemoveDuplicates runs over the whole document and needs the frame's answer before it deletes, so
 * its tests use cFakeFrame to give that answer and record the calls.
 */
#include "ShapeBuilder.h"
#include "cFakeFrame.h"

#include <gtest/gtest.h>

#include <string>

using namespace shapes;

namespace {

// The two words share their channels and differ only in the fill kind, so a mismatch between them
// comes from the kind alone.
const uint64_t kRed = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
const uint64_t kRedNoFill = MakeColourWord(255, 0, 0, COLOUR_NO_FILL);

TEST(ObjectList, CountingNodes)
{
    cDocument doc;
    EXPECT_EQ(CountObjectNodes(nullptr), 0);
    StartList(doc);
    EXPECT_EQ(CountObjectNodes(doc.GetCurrentObject()), 0);
    // A node linked to nothing still counts as 1: counting stops at a null next as well as on
    // coming back to the start.
    PathNode single = {};
    EXPECT_EQ(doc.CountNodes(&single), 1);
    PathObject* tri = Path(doc, 0, 0, {L(1, 0), L(0, 1), L(0, 0)});
    EXPECT_EQ(CountObjectNodes(tri), 3);
    // In a closed ring the count doesn't depend on the node it starts from.
    EXPECT_EQ(doc.CountNodes(tri->firstNode->next), 3);
}

TEST(ObjectList, NodesOfAnOpenRing)
{
    cDocument doc;
    StartList(doc);
    doc.ResetFirstNode();
    for (int i = 0; i < 3; ++i)
        doc.NewNode();
    PathObject* o = doc.GetCurrentObject();
    auto ring = Ring(o);
    ASSERT_EQ(ring.size(), 3u);
    // Before closing, the ring is open in one direction only: the first node already has a prev,
    // while the last one's next is null. Code that walks next must expect that null.
    EXPECT_EQ(ring[0]->prev != nullptr, true);
    EXPECT_EQ(ring[1]->prev, ring[0]);
    EXPECT_EQ(ring[2]->prev, ring[1]);
    EXPECT_EQ(ring[2]->next, nullptr);
    for (PathNode* n : ring)
        EXPECT_EQ(n->owner, o);
}

TEST(ObjectList, AppendAfterTheEmptyTail)
{
    cDocument doc;
    doc.AppendWeedLineObject();
    PathObject* first = doc.GetWeedLineList();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.GetCurrentObject(), first);
    doc.PathMoveTo(0, 0);
    doc.PathLineTo(5, 0);
    doc.PathClose(kRedNoFill, kRed);
    // Closing the path left an empty object behind it. The next append doesn't reuse that one but
    // links after it, giving three: the path, the empty object and the new one.
    PathObject* tail = first->nextObject;
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->firstNode, nullptr);
    doc.AppendWeedLineObject();
    EXPECT_EQ(doc.GetCurrentObject()->prevObject, tail);
    EXPECT_EQ(List(doc.GetWeedLineList()).size(), 3u);
    // The first call has to create the list's head, the second to link behind it.
    for (auto append : {&cDocument::AppendMarkObject, &cDocument::AppendExtraObject}) {
        (doc.*append)();
        (doc.*append)();
    }
    EXPECT_EQ(List(doc.GetMarks()).size(), 2u);
    EXPECT_EQ(List(doc.GetExtraObjects()).size(), 2u);
}

TEST(ObjectList, DeleteObjectListLeavesTheHeadAndFreesEverything)
{
    cDocument doc;
    StartList(doc);
    Rect(doc, 0, 0, 1, 1);
    PathObject* second = Rect(doc, 0, 0, 2, 2);
    Rect(doc, 0, 0, 3, 3);
    PathObject* first = doc.GetObjects();
    // Removing from the middle cuts the list there.
    doc.DeleteObjectList(second);
    EXPECT_EQ(first->nextObject, nullptr);
    EXPECT_EQ(doc.GetObjects(), first);
    EXPECT_EQ(doc.removedObjects, nullptr);
    // The current object was the empty tail, freed with the rest, so the document must not keep
    // pointing at it.
    EXPECT_EQ(doc.GetCurrentObject(), nullptr);
    doc.DeleteObjectList(nullptr);
    doc.DeleteObjectList(first);
    // The object the head named is freed, so the pointer is cleared by hand before doc goes out of
    // scope.
    doc.SetObjects(nullptr);
}

TEST(ObjectList, UnlinkNode)
{
    cDocument doc;
    StartList(doc);
    PathObject* sq = Rect(doc, 0, 0, 1, 1);
    PathNode* first = sq->firstNode;
    EXPECT_EQ(doc.UnlinkNode(nullptr), 0);
    std::vector<PathNode*> removed;
    // With a collector set, an unlinked node is handed over in the vector instead of being freed,
    // and the caller owns it.
    doc.removedNodes = &removed;
    EXPECT_EQ(doc.UnlinkNode(first), 1);
    // The vector is destroyed before doc, being declared later, so doc must let go of it here.
    doc.removedNodes = nullptr;
    EXPECT_NE(sq->firstNode, first);
    EXPECT_EQ(CountObjectNodes(sq), 3);
    EXPECT_EQ(removed, std::vector<PathNode*>{first});
    delete first;
}

TEST(ObjectList, PerObjectValues)
{
    cDocument doc;
    EXPECT_FALSE(doc.HasPerObjectValues());
    StartList(doc);
    Rect(doc, 0, 0, 1, 1);
    PathObject* b = Rect(doc, 0, 0, 1, 1);
    EXPECT_FALSE(doc.HasPerObjectValues());
    // One object with the flag is enough for the whole document.
    b->flags |= OBJ_OWN_VALUES;
    EXPECT_TRUE(doc.HasPerObjectValues());
}

// ---- duplicates ----

struct DupCase {
    const char* name;
    std::vector<std::array<float, 2>> a, b;   // closed polygons, first point repeated implicitly
    uint64_t fillA, fillB;
    // Expected verdict of IsDuplicate alone; FindDuplicates also depends on the boxes.
    bool duplicate;
};

PathObject* Polygon(cDocument& doc, const std::vector<std::array<float, 2>>& p, uint64_t fill)
{
    // Fetched before drawing, because PathClose moves the current object on to the new tail.
    PathObject* o = doc.GetCurrentObject();
    doc.PathMoveTo(p[0][0], p[0][1]);
    for (size_t i = 1; i < p.size(); ++i)
        doc.PathLineTo(p[i][0], p[i][1]);
    // Nodes hold end points, so this line back makes the start point the last node: three points
    // give three nodes.
    doc.PathLineTo(p[0][0], p[0][1]);
    doc.PathClose(fill, kRed);
    return o;
}

class DuplicateTable : public ::testing::TestWithParam<DupCase> {};

TEST_P(DuplicateTable, IsDuplicateAndFind)
{
    const DupCase& c = GetParam();
    cDocument doc;
    StartList(doc);
    PathObject* a = Polygon(doc, c.a, c.fillA);
    PathObject* b = Polygon(doc, c.b, c.fillB);
    EXPECT_EQ(doc.IsDuplicate(a, b, 0), c.duplicate ? 1 : 0);
    // FindDuplicates also wants b's box to contain a's. In triangle_one_of_three b starts at x = 4
    // and a at x = 0, so IsDuplicate says 1 but the search finds 0.
    bool contains = a->bbox[0] >= b->bbox[0] && a->bbox[1] >= b->bbox[1] && b->bbox[2] >= a->bbox[2] && b->bbox[3] >= a->bbox[3];
    EXPECT_EQ(doc.FindDuplicates(a, a->bbox, 0), (c.duplicate && contains) ? 1 : 0);
    EXPECT_EQ(List(doc.GetObjects()).size(), 3u);
}

// Rings are compared node by node from their first nodes; the ring ends at the start point.
INSTANTIATE_TEST_SUITE_P(
    Rules, DuplicateTable,
    ::testing::Values(
        DupCase{"identical", {{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}, kRed, kRed, true},
        // Nodes end at (4,0) (4,4) (0,0) against (4,0) (9,9) (8,8): one of three matches, 1 >= 3 / 2.
        DupCase{"triangle_one_of_three", {{0, 0}, {4, 0}, {4, 4}}, {{8, 8}, {4, 0}, {9, 9}}, kRed, kRed, true},
        DupCase{"square_one_of_four", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{-1, -1}, {4, 0}, {9, 9}, {-1, 9}}, kRed, kRed, false},
        DupCase{"square_two_of_four", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {9, 9}, {-1, 9}}, kRed, kRed, true},
        DupCase{"fill_kind_differs", {{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}, kRed, kRedNoFill, false},
        DupCase{"shifted_copy", {{0, 0}, {4, 0}, {4, 4}}, {{1, 0}, {5, 0}, {5, 4}}, kRed, kRed, false}),
    [](const ::testing::TestParamInfo<DupCase>& i) { return std::string(i.param.name); });

TEST(Duplicates, BoxMustContainTheSearchRectangle)
{
    cDocument doc;
    StartList(doc);
    PathObject* big = Polygon(doc, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kBlack);
    PathObject* small = Polygon(doc, {{0, 0}, {10, 0}, {5, 5}, {0, 8}}, kBlack);
    // Same end points at two of four positions, but small's box lies inside big's.
    EXPECT_EQ(doc.IsDuplicate(big, small, 0), 1);
    // The searching object doesn't count itself; the 1 is big. The other way round, big reaches y
    // = 10 and small's box ends at 8, so nothing is found.
    EXPECT_EQ(doc.FindDuplicates(small, small->bbox, 0), 1);
    EXPECT_EQ(doc.FindDuplicates(big, big->bbox, 0), 0);
}

TEST(Duplicates, ModeOneRemovesTheSecond)
{
    cDocument doc;
    StartList(doc);
    PathObject* a = Rect(doc, 0, 0, 5, 5);
    Rect(doc, 0, 0, 5, 5);
    // Its box contains a's too, but the rectangles share only the corner (0,0): at most one match
    // of four, where two are needed.
    PathObject* c = Rect(doc, 0, 0, 6, 6);
    EXPECT_EQ(doc.FindDuplicates(a, a->bbox, 1), 1);
    auto objs = List(doc.GetObjects());
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[0], a);
    EXPECT_EQ(objs[1], c);
    // Searching from the empty tail finds nothing, even with a box that fits.
    EXPECT_EQ(doc.FindDuplicates(doc.GetCurrentObject(), a->bbox, 1), 0);
}

TEST(Duplicates, IsDuplicateModeOneRemovesB)
{
    cDocument doc;
    StartList(doc);
    PathObject* a = Rect(doc, 0, 0, 5, 5);
    PathObject* b = Rect(doc, 0, 0, 5, 5);
    EXPECT_EQ(doc.IsDuplicate(a, b, 1), 1);
    EXPECT_EQ(List(doc.GetObjects()).size(), 2u);
    EXPECT_EQ(a->nextObject, doc.GetCurrentObject());
    // An object is no duplicate of itself; otherwise mode 1 would delete the one being kept.
    EXPECT_EQ(doc.IsDuplicate(a, a, 1), 0);
    EXPECT_EQ(doc.IsDuplicate(doc.GetCurrentObject(), a, 1), 0);
    EXPECT_EQ(List(doc.GetObjects()).size(), 2u);
}

struct RemoveCase {
    const char* name;
    bool yes;
    bool withFrame;
};

class RemoveDuplicatesTable : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveDuplicatesTable, AsksAndDeletesOnlyOnYes)
{
    // Declared before doc so that it outlives the document holding its address.
    cFakeFrame frame;
    frame.answerYes = GetParam().yes;
    cDocument doc;
    if (GetParam().withFrame)
        doc.SetMainFrame(&frame);
    StartList(doc);
    PathObject* a = Rect(doc, 0, 0, 5, 5);
    Rect(doc, 0, 0, 5, 5);
    Rect(doc, 20, 20, 30, 30);
    doc.RemoveDuplicates();
    // Four objects are three rectangles and the tail. Deleting takes both a frame and a yes;
    // without a frame nobody can be asked and everything stays.
    size_t expected = (GetParam().yes && GetParam().withFrame) ? 3u : 4u;
    EXPECT_EQ(List(doc.GetObjects()).size(), expected);
    EXPECT_EQ(doc.GetObjects(), a);
    if (GetParam().withFrame) {
        ASSERT_EQ(frame.questions.size(), 1u);
        // The question says 2 for one overlaid pair, while a yes removes one object of it.
        EXPECT_EQ(frame.questions[0], "Remove duplicates: Found 2 duplicate overlayed objects.\n\nDo you want to delete the duplicates?");
        ASSERT_FALSE(frame.calls.empty());
        // The refresh is expected after either answer.
        EXPECT_EQ(frame.calls[0], "RefreshAll");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RemoveDuplicatesTable,
                         ::testing::Values(RemoveCase{"yes", true, true}, RemoveCase{"no", false, true},
                                           RemoveCase{"no_window", true, false}),
                         [](const ::testing::TestParamInfo<RemoveCase>& i) { return std::string(i.param.name); });

TEST(Duplicates, NothingFoundAsksNothing)
{
    cFakeFrame frame;
    frame.answerYes = true;
    cDocument doc;
    doc.SetMainFrame(&frame);
    StartList(doc);
    Rect(doc, 0, 0, 5, 5);
    Rect(doc, 6, 6, 9, 9);
    // The empty tail lies inside a box but never counts.
    PathObject* tail = doc.GetCurrentObject();
    // This box lies within the first rectangle, (0,0) to (5,5), so the box test alone would let
    // the tail through.
    tail->bbox[0] = tail->bbox[1] = 1;
    tail->bbox[2] = tail->bbox[3] = 2;
    doc.RemoveDuplicates();
    EXPECT_TRUE(frame.questions.empty());
    EXPECT_EQ(List(doc.GetObjects()).size(), 3u);
}

} // namespace
