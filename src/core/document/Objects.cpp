// Appending, counting and freeing drawing objects and their node rings.
#include "document/cDocument.h"
#include "document/ListOps.h"

bool cDocument::NewObject()
{
    PathObject* o = AllocPathObject();
    if (currentObject)
        currentObject->nextObject = o;
    o->prevObject = currentObject;
    o->nextObject = nullptr;
    currentObject = o;
    return true;
}

bool cDocument::NewNode()
{
    orvane::AppendRingNode(currentObject, &firstNode, &currentNode);
    return true;
}

bool cDocument::AppendObjectTo(PathObject** head)
{
    PathObject* last = *head;
    while (last && last->nextObject)
        last = last->nextObject;
    currentObject = last;
    NewObject();
    if (!*head)
        *head = currentObject;
    return true;
}

bool cDocument::AppendWeedLineObject() { return AppendObjectTo(&weedLines); }
bool cDocument::AppendMarkObject() { return AppendObjectTo(&marks); }
bool cDocument::AppendExtraObject() { return AppendObjectTo(&extraObjects); }

void cDocument::DeleteObjectList(PathObject* first)
{
    if (first && first->prevObject)
        first->prevObject->nextObject = nullptr;
    if (currentObject) {
        // The builder's cursor must not point into freed records.
        for (PathObject* o = first; o; o = o->nextObject)
            if (o == currentObject) {
                currentObject = nullptr;
                currentNode = firstNode = nullptr;
                break;
            }
    }
    orvane::FreeObjectChain(first);
}

int cDocument::UnlinkNode(PathNode* n)
{
    return orvane::UnlinkRingNode(n);
}

long cDocument::CountNodes(PathNode* n) const
{
    return orvane::CountRingNodes(n);
}

long CountObjectNodes(const PathObject* o)
{
    return o ? orvane::CountRingNodes(o->firstNode) : 0;
}
