/*
 * Grows and trims a doubly linked chain of path objects through shared cursors. NewObject appends
 * after currentObject, and NewNode adds to that object's node ring, creating the object if there
 * is none. DeleteObject repairs the links and cursors before it frees anything.
 */
#include "cutting/cObjectList.h"
#include "document/ListOps.h"

void cObjectList::Init()
{
    head = nullptr;
    removedNodes = nullptr;
    removedObjects = nullptr;
    currentObject = nullptr;
    firstNode = nullptr;
    reserved = 0;
    for (int i = 0; i < 4; ++i) range[i] = workingBounds[i] = 1.0f;
}

void cObjectList::FreeAll()
{
    // The head keeps its value for the caller (Clear resets it); the cursors must not dangle.
    orvane::FreeObjectChain(head);
    currentObject = nullptr;
    firstNode = nullptr;
    currentNode = nullptr;
}

void cObjectList::Clear()
{
    FreeAll();
    head = nullptr;
    currentObject = nullptr;
    firstNode = nullptr;
    currentNode = nullptr;
}

PathObject* cObjectList::NewObject()
{
    // The caller gets the object that was current before, null when there was none; the new one is
    // left in currentObject.
    PathObject* prev = currentObject;
    PathObject* o = AllocPathObject();
    if (currentObject)
        currentObject->nextObject = o;
    else
        head = o;
    o->prevObject = currentObject;
    currentObject = o;
    return prev;
}

PathNode* cObjectList::NewNode()
{
    if (!currentObject) {
        currentObject = AllocPathObject();
        head = currentObject;
    }
    PathNode* pred = orvane::AppendRingNode(currentObject, &firstNode, &currentNode);
    return pred;
}

int cObjectList::UnlinkNode(PathNode* n)
{
    return orvane::UnlinkRingNode(n);
}

long cObjectList::CountNodes(PathNode* n) const
{
    return orvane::CountRingNodes(n);
}

void cObjectList::DeleteObject(PathObject* o, PathObject** cursor)
{
    if (!o) return;
    if (o->prevObject) o->prevObject->nextObject = o->nextObject;
    if (o->nextObject) o->nextObject->prevObject = o->prevObject;
    // With A, B, C and B deleted, a cursor on B moves on to C, while a currentObject on B falls
    // back to A.
    if (cursor && *cursor == o) *cursor = o->nextObject;
    if (head == o) head = o->nextObject;
    if (currentObject == o) currentObject = o->prevObject;
    // The nodes form a ring, so the walk ends on returning to the first one; cursors into it are
    // cleared while its nodes still exist.
    for (PathNode* n = o->firstNode; n;) {
        if (n == firstNode) firstNode = nullptr;
        if (n == currentNode) currentNode = nullptr;
        n = n->next;
        if (n == o->firstNode) break;
    }
    orvane::FreeObjectNodes(o);
    FreePathObject(o);
}
