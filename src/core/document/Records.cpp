#include "document/Records.h"
#include "document/ListOps.h"

#include <cstdlib>
#include <new>

PathObject* AllocPathObject()
{
    return new PathObject();   // value-initialised: zero-filled
}

PathNode* AllocPathNode()
{
    return new PathNode();
}

void FreePathObject(PathObject* o)
{
    if (!o) return;
    delete[] o->markBitmap;
    delete o;
}

uint8_t* EnsureMarkBitmap(PathObject* o)
{
    if (!o->markBitmap)
        o->markBitmap = new uint8_t[kMarkBitmapBytes]();
    return o->markBitmap;
}

namespace orvane {

PathNode* AppendRingNode(PathObject* obj, PathNode** firstNode, PathNode** currentNode)
{
    PathNode* n = AllocPathNode();
    PathNode* pred;
    if (!*firstNode) {
        *firstNode = n;
        if (obj) obj->firstNode = n;
        pred = n;
        n->prev = n;
    } else {
        pred = *currentNode;
        pred->next = n;
        n->prev = pred;
        (*firstNode)->prev = n;
    }
    *currentNode = n;
    n->owner = obj;
    return pred;
}

int UnlinkRingNode(PathNode* n)
{
    if (!n || !n->next)
        return 0;
    if (n->prev) n->prev->next = n->next;
    n->next->prev = n->prev;
    if (n->owner && n->owner->firstNode == n)
        n->owner->firstNode = (n->next == n) ? nullptr : n->next;
    n->next = n->prev = nullptr;
    return 1;
}

long CountRingNodes(const PathNode* n)
{
    if (!n) return 0;
    long c = 1;
    for (const PathNode* p = n->next; p && p != n; p = p->next)
        ++c;
    return c;
}

void FreeObjectNodes(PathObject* o)
{
    if (!o) return;
    PathNode* first = o->firstNode;
    PathNode* p = first;
    while (p) {
        PathNode* next = p->next;
        delete p;
        if (next == first) break;
        p = next;
    }
    o->firstNode = nullptr;
}

void FreeObjectChain(PathObject* first)
{
    PathObject* o = first;
    while (o) {
        PathObject* next = o->nextObject;
        FreeObjectNodes(o);
        FreePathObject(o);
        o = next;
    }
}

}
