// Making and freeing the drawing's records: every node and object comes back zero-filled, two
// live records never share memory, and records made on one thread may be freed on another.
#include "document/ListOps.h"
#include "document/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

void Scribble(PathNode* n, float v)
{
    std::fill(n->end, n->end + 2, v);
    std::fill(n->incoming, n->incoming + 2, v);
    std::fill(n->outgoing, n->outgoing + 2, v);
    std::fill(n->xCoeffs, n->xCoeffs + 4, v);
    std::fill(n->yCoeffs, n->yCoeffs + 4, v);
    n->flatness = v;
    n->reserved = 7;
    n->flags = ~uint64_t(0);
    n->owner = reinterpret_cast<PathObject*>(n);
    n->next = n->prev = n;
}

bool AllZero(const PathNode* n)
{
    const float* floats[] = {n->end, n->end + 1, n->incoming, n->incoming + 1, n->outgoing, n->outgoing + 1,
                             n->xCoeffs, n->xCoeffs + 1, n->xCoeffs + 2, n->xCoeffs + 3,
                             n->yCoeffs, n->yCoeffs + 1, n->yCoeffs + 2, n->yCoeffs + 3, &n->flatness};
    for (const float* f : floats)
        if (*f != 0.0f)
            return false;
    return n->reserved == 0 && n->flags == 0 && !n->owner && !n->next && !n->prev;
}

TEST(Records, FreedNodesAndObjectsComeBackZeroFilled)
{
    // Freed in one order, made again in another: whichever memory is handed out, it is clean.
    std::vector<PathNode*> nodes;
    for (int i = 0; i < 64; ++i) {
        nodes.push_back(AllocPathNode());
        Scribble(nodes.back(), float(i + 1));
    }
    for (PathNode* n : nodes)
        delete n;
    for (int i = 0; i < 64; ++i) {
        PathNode* n = AllocPathNode();
        EXPECT_TRUE(AllZero(n)) << "node " << i;
        nodes[i] = n;
    }
    for (PathNode* n : nodes)
        delete n;

    PathObject* o = AllocPathObject();
    o->kind = 2;
    o->flags = ~uint64_t(0);
    o->fillColour = o->strokeColour = o->cutValue = 5;
    std::fill(o->bbox, o->bbox + 4, 3.0f);
    EnsureMarkBitmap(o)[10] = 1;
    o->firstNode = AllocPathNode();
    o->prevObject = o->nextObject = o;
    orvane::FreeObjectNodes(o);
    FreePathObject(o);
    PathObject* again = AllocPathObject();
    EXPECT_EQ(again->kind, 0);
    EXPECT_EQ(again->flags, 0u);
    EXPECT_EQ(again->fillColour | again->strokeColour | again->cutValue, 0u);
    EXPECT_EQ(again->bbox[0], 0.0f);
    EXPECT_EQ(again->bbox[3], 0.0f);
    EXPECT_EQ(again->markBitmap, nullptr);
    EXPECT_EQ(again->firstNode, nullptr);
    EXPECT_EQ(again->prevObject, nullptr);
    EXPECT_EQ(again->nextObject, nullptr);
    FreePathObject(again);
}

TEST(Records, ADrawingOfManyNodesKeepsEachNodesValues)
{
    // Far more nodes than one block of memory holds, each written with its own number: no two
    // overlap, also where a new block starts, and a ring built of them links them in order.
    const int count = 120000;
    std::vector<PathNode*> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        nodes.push_back(AllocPathNode());
        Scribble(nodes.back(), float(i));
    }
    for (int i = 0; i < count; ++i) {
        const PathNode* n = nodes[i];
        ASSERT_EQ(n->end[0], float(i)) << "node " << i;
        ASSERT_EQ(n->flatness, float(i)) << "node " << i;
        ASSERT_EQ(n->next, n) << "node " << i;
    }
    for (PathNode* n : nodes)
        delete n;

    PathObject* o = AllocPathObject();
    PathNode* first = nullptr;
    PathNode* current = nullptr;
    for (int i = 0; i < count; ++i) {
        orvane::AppendRingNode(o, &first, &current);
        current->end[0] = float(i);
    }
    current->next = first;
    EXPECT_EQ(o->firstNode, first);
    EXPECT_EQ(orvane::CountRingNodes(first), count);
    int i = 0;
    const PathNode* n = first;
    do {
        ASSERT_EQ(n->end[0], float(i)) << "node " << i;
        ASSERT_EQ(n->owner, o);
        ++i;
        n = n->next;
    } while (n != first);
    orvane::FreeObjectChain(o);
}

TEST(Records, NodesMadeOnOneThreadAreFreedOnAnother)
{
    // The cut builds and frees its working copy on a thread of its own while the window's
    // thread reads and frees drawings: records made at the same time are never the same.
    const int perThread = 20000;
    std::vector<PathNode*> made[2];
    std::vector<PathNode*> handedOver;
    for (int i = 0; i < perThread; ++i)
        handedOver.push_back(AllocPathNode());
    auto work = [&](int t) {
        for (int i = 0; i < perThread; ++i) {
            made[t].push_back(AllocPathNode());
            made[t].back()->end[0] = float(t);
            if (t == 1)
                delete handedOver[i];
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    std::set<PathNode*> distinct(made[0].begin(), made[0].end());
    distinct.insert(made[1].begin(), made[1].end());
    EXPECT_EQ(distinct.size(), std::size_t(2 * perThread));
    for (int t = 0; t < 2; ++t)
        for (PathNode* n : made[t]) {
            ASSERT_EQ(n->end[0], float(t));
            delete n;
        }
}

TEST(Records, NodesFreedOnAThreadThatEndsAreUsedAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory out of use for a while";
#else
    // Every cut runs on a thread of its own that makes and frees its working copy: what such a
    // thread freed must be used again by the next one, or each cut would hold on to its copy.
    const int perCut = 30000;
    std::set<PathNode*> seen;
    for (int cut = 0; cut < 12; ++cut) {
        std::thread t([&] {
            std::vector<PathNode*> copy;
            for (int i = 0; i < perCut; ++i)
                copy.push_back(AllocPathNode());
            seen.insert(copy.begin(), copy.end());
            for (PathNode* n : copy)
                delete n;
        });
        t.join();
    }
    EXPECT_LT(seen.size(), std::size_t(3 * perCut));
#endif
}

} // namespace
