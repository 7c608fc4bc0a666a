// Appending, counting and freeing drawing objects and their node rings.
#include "document/cDocument.h"
#include "document/ListOps.h"

// Grows the document's object lists and takes objects out again, and looks for drawing objects
// that lie on top of each other. Appending works through the shared cursor currentObject: a new
// record is linked behind it and becomes the cursor, so the cursor has to stand on the tail of the
// wanted list first. Deletion runs through DeleteObject, which unlinks a record and either frees
// it or parks it in removedObjects while a batch is running.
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

// Moves the builder's cursor to this list's tail, or to null for an empty list, so that NewObject
// links the record there. The cursor stays on the new record afterwards.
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
    if (!first)
        return;
    // Records are collected and freed at the end; a nested call joins the running batch.
    std::vector<PathObject*> batch;
    bool outer = removedObjects == nullptr;
    if (outer)
        removedObjects = &batch;
    PathObject* cursor = first;
    // The cursor serves as its own list head: DeleteObject sees that it equals the object and
    // moves it on to the next one.
    while (cursor)
        DeleteObject(cursor, &cursor);
    if (outer) {
        for (PathObject* o : batch)
            FreePathObject(o);
        removedObjects = nullptr;
    }
}

// The node is not freed here; it is only noted in removedNodes when such a list is set.
int cDocument::UnlinkNode(PathNode* n)
{
    if (!orvane::UnlinkRingNode(n))
        return 0;
    if (removedNodes)
        removedNodes->push_back(n);
    return 1;
}

long cDocument::CountNodes(PathNode* n) const
{
    return orvane::CountRingNodes(n);
}

long CountObjectNodes(const PathObject* o)
{
    return o ? orvane::CountRingNodes(o->firstNode) : 0;
}

int cDocument::IsDuplicate(PathObject* a, PathObject* b, uint32_t mode)
{
    if (!a || !a->firstNode || !b || b == a)
        return 0;
    long nodes = 0, matches = 0;
    const bool sameColours = a->fillColour == b->fillColour && a->strokeColour == b->strokeColour;
    PathNode* nb = b->firstNode;
    PathNode* na = a->firstNode;
    // Both rings are walked in step from their first nodes, and b starts over when it runs out.
    do {
        ++nodes;
        if (nb) {
            if (sameColours && na->end[0] == nb->end[0] && na->end[1] == nb->end[1])
                ++matches;
            nb = nb->next ? nb->next : b->firstNode;
        }
        na = na->next;
    } while (na && na != a->firstNode);
    // Integer division rounds down: with 5 nodes in a, 2 matching end points are enough.
    if (matches < nodes / 2)
        return 0;
    if (mode == 1)
        DeleteObject(b, &objects);
    return 1;
}

long cDocument::FindDuplicates(PathObject* o, const float rect[4], uint32_t mode)
{
    if (!o || !o->firstNode)
        return 0;
    const float r[4] = {rect[0], rect[1], rect[2], rect[3]};   // rect may be o's own box
    long found = 0;
    PathObject* next = nullptr;
    for (PathObject* x = objects; x && x->firstNode; x = next) {
        // Read before x may be deleted below.
        next = x->nextObject;
        if (x == o)
            continue;
        // Only an x whose box encloses the given rectangle, equal edges included, is compared.
        if (!(r[0] >= x->bbox[0] && r[1] >= x->bbox[1] && x->bbox[2] >= r[2] && x->bbox[3] >= r[3]))
            continue;
        if (IsDuplicate(o, x, 0)) {
            ++found;
            if (mode == 1)
                DeleteObject(x, &objects);
        }
    }
    return found;
}

void cDocument::RemoveDuplicates()
{
    cMainFrameLink* frame = GetMainFrame();
    if (frame)
        frame->RefreshAll();
    int count = 0;
    for (PathObject* o = objects; o; o = o->nextObject)
        if (FindDuplicates(o, o->bbox, 0) > 0)
            ++count;
    if (count == 0)
        return;
    wxString text = wxString::Format("Found %d duplicate overlayed objects.\n\nDo you want to delete the duplicates?", count);
    if (!frame || !frame->AskYesNo(text, "Remove duplicates"))
        return;
    // The object o itself is skipped by the search, so its nextObject is still valid after the
    // call.
    for (PathObject* o = objects; o; o = o->nextObject)
        FindDuplicates(o, o->bbox, 1);
}

bool cDocument::HasPerObjectValues() const
{
    for (PathObject* o = objects; o; o = o->nextObject)
        if (o->flags & OBJ_OWN_VALUES)
            return true;
    return false;
}
