/*
 * Checks how a cObjectList builds, unlinks and frees its chain of objects and their nodes: Init
 * comes first, the New calls move the cursors that later calls build on, and Clear ends each test.
 */
#include "cutting/cObjectList.h"

#include <gtest/gtest.h>

namespace {

TEST(cObjectList, InitSetsTheRangesToOne)
{
    cObjectList l;
    // Values other than the expected ones go in first, so the checks below fail unless Init
    // overwrites them.
    l.range[0] = 5;
    l.reserved = 9;
    l.Init();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.range[i], 1.0f);
        EXPECT_EQ(l.workingBounds[i], 1.0f);
    }
    EXPECT_EQ(l.reserved, 0u);
    EXPECT_EQ(l.GetHead(), nullptr);
    l.Clear();
}

TEST(cObjectList, NodesAndObjectsGrowTheList)
{
    cObjectList l;
    l.Init();
    PathNode* pred = l.NewNode();            // creates the first object as head
    ASSERT_NE(l.GetHead(), nullptr);
    EXPECT_EQ(pred, l.GetHead()->firstNode);
    PathNode* second = nullptr;
    // The return value is the node before the new one, here the first; the new node itself is read
    // from currentNode.
    EXPECT_EQ(l.NewNode(), l.GetHead()->firstNode);
    second = l.currentNode;
    EXPECT_EQ(second->owner, l.GetHead());
    EXPECT_EQ(l.CountNodes(l.GetHead()->firstNode), 2);
    PathObject* first = l.GetHead();
    EXPECT_EQ(l.NewObject(), first);
    PathObject* o2 = l.GetCurrentObject();
    EXPECT_EQ(first->nextObject, o2);
    EXPECT_EQ(o2->prevObject, first);
    // With the node cursor reset, the next node starts o2's own chain.
    l.ResetFirstNode();
    l.NewNode();
    EXPECT_EQ(o2->firstNode, l.currentNode);

    // Removing the object under construction leaves no cursor into freed memory.
    l.Remove(o2);
    EXPECT_EQ(l.currentNode, nullptr);
    EXPECT_EQ(l.firstNode, nullptr);
    // The object cursor steps back to the predecessor.
    EXPECT_EQ(l.GetCurrentObject(), first);
    EXPECT_EQ(first->nextObject, nullptr);
    l.Remove(first);
    EXPECT_EQ(l.GetHead(), nullptr);
    l.Remove(nullptr);
    l.Clear();
}

TEST(cObjectList, ClearFreesEverything)
{
    cObjectList l;
    l.Init();
    for (int i = 0; i < 3; ++i) {
        l.NewObject();
        l.ResetFirstNode();
        l.NewNode();
        l.NewNode();
    }
    l.Clear();
    EXPECT_EQ(l.GetHead(), nullptr);
    EXPECT_EQ(l.GetCurrentObject(), nullptr);
    // A cleared list takes new objects without another Init.
    l.NewObject();
    EXPECT_NE(l.GetHead(), nullptr);
    l.Clear();
}

} // namespace
