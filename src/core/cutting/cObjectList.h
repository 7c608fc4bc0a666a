// A small object list with the document's list machinery, embedded in cWeedlines and cRegMarks.
#pragma once
#include "document/Records.h"
#include <vector>

class cObjectList {
public:
    void Init();
    void Clear();
    // Leaves head pointing at the freed chain, so head must be reset before the list is read
    // again.
    void FreeAll();
    PathObject* GetHead() const { return head; }
    void SetHead(PathObject* h) { head = h; }
    PathObject* GetCurrentObject() const { return currentObject; }
    // The next NewObject or NewNode then makes its object the head instead of appending it.
    void ResetCurrentObject() { currentObject = nullptr; }
    void ResetFirstNode() { firstNode = nullptr; }
    PathObject* NewObject();
    PathNode* NewNode();
    int UnlinkNode(PathNode* n);
    long CountNodes(PathNode* n) const;
    void DeleteObject(PathObject* o, PathObject** cursor);
    // With head itself as the cursor, removing the first object moves head to the one after it.
    void Remove(PathObject* o) { DeleteObject(o, &head); }

    PathObject* head = nullptr;
    std::vector<PathNode*>* removedNodes = nullptr;
    std::vector<PathObject*>* removedObjects = nullptr;
    PathObject* currentObject = nullptr;
    PathNode* firstNode = nullptr;
    PathNode* currentNode = nullptr;
    float workingBounds[4] = {1, 1, 1, 1};
    float range[4] = {1, 1, 1, 1};
    uint64_t reserved = 0;
};
