// Ring and list primitives shared by the document and the small object lists.
#pragma once
#include "document/Records.h"

namespace orvane {
// Appends a zero-filled node to the ring under construction of obj (ring still open: the last
// node's next stays null). Returns the new node's predecessor (the node itself for a first node).
PathNode* AppendRingNode(PathObject* obj, PathNode** firstNode, PathNode** currentNode);
// Unlinks a node from its ring; 1 when unlinked, 0 for null or a node without next.
int UnlinkRingNode(PathNode* n);
// Nodes met following next from n until null or back to n (at least 1); 0 for null.
long CountRingNodes(const PathNode* n);
// Frees every node of an object's ring (open or closed) and clears firstNode.
void FreeObjectNodes(PathObject* o);
// Frees the object chain starting at first, with all nodes.
void FreeObjectChain(PathObject* first);
// f(o) for every object with nodes. An object without nodes (the builder's empty tail, or a
// stray one in the middle of a list read from a file) is skipped rather than taken as the end,
// so nothing after it is hidden.
template <class F>
void ForEachDrawn(PathObject* list, F f)
{
    for (PathObject* o = list; o; o = o->nextObject)
        if (o->firstNode)
            f(o);
}
}
