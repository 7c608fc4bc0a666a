// The path builder: the one way new geometry enters the document. Importers, mark and weed-line
// builders describe each path as move-to, segments and close; the close finishes the ring,
// computes coefficients and the exact box and opens the next, still empty, object.
#include "document/cDocument.h"
#include "document/ListOps.h"
#include "geometry/Geometry.h"
#include "cutting/cWeedlines.h"

#include <algorithm>
#include <cmath>

namespace {

void SetPoint(float dst[2], const float src[2])
{
    dst[0] = src[0];
    dst[1] = src[1];
}

} // namespace

void cDocument::PathMoveTo(float x, float y)
{
    firstNode = nullptr;
    pathObject = nullptr;
    workingBounds[0] = workingBounds[2] = x;
    workingBounds[1] = workingBounds[3] = y;
    pathStart[0] = startControl[0] = x;
    pathStart[1] = startControl[1] = y;
}

// Prepares the ring of currentObject for one more segment. False when there is no object to
// fill. A segment that follows a close without a move-to starts a new ring instead of growing
// the finished one; a ring abandoned by a second move-to is freed rather than left unreachable.
bool cDocument::BeginPathSegment()
{
    if (!currentObject)
        return false;
    if (firstNode && pathObject != currentObject)
        firstNode = nullptr;
    if (!firstNode && currentObject->firstNode) {
        orvane::FreeObjectNodes(currentObject);
        currentNode = nullptr;
    }
    pathObject = currentObject;
    return true;
}

void cDocument::PathLineTo(float x, float y)
{
    if (!BeginPathSegment())
        return;
    workingBounds[0] = std::min(workingBounds[0], x);
    workingBounds[1] = std::min(workingBounds[1], y);
    workingBounds[2] = std::max(workingBounds[2], x);
    workingBounds[3] = std::max(workingBounds[3], y);
    PathNode* pred = orvane::AppendRingNode(currentObject, &firstNode, &currentNode);
    PathNode* n = currentNode;
    SetPoint(pred->outgoing, pred->end);
    n->end[0] = n->incoming[0] = x;
    n->end[1] = n->incoming[1] = y;
    n->flags |= NODE_STRAIGHT;
}

void cDocument::PathCurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (!BeginPathSegment())
        return;
    bool first = firstNode == nullptr;
    PathNode* pred = orvane::AppendRingNode(currentObject, &firstNode, &currentNode);
    PathNode* n = currentNode;
    // The start point is not a node yet: its outgoing control waits in startControl.
    float* c1 = first ? startControl : pred->outgoing;
    c1[0] = x1;
    c1[1] = y1;
    n->incoming[0] = x2;
    n->incoming[1] = y2;
    n->end[0] = x3;
    n->end[1] = y3;
}

PathObject* cDocument::PathClose(uint64_t fill, uint64_t stroke)
{
    // Nothing was added since the move-to: the previous object stays as it is.
    if (!currentObject || !firstNode || pathObject != currentObject)
        return nullptr;
    PathObject* o = currentObject;
    PathNode* last = currentNode;
    float gap = std::hypot(pathStart[0] - last->end[0], pathStart[1] - last->end[1]);
    uint64_t fillKind = ColourKind(fill);
    if (double(gap) > 0.005) {
        last->flags |= NODE_OPEN_END;
        orvane::AppendRingNode(o, &firstNode, &currentNode);
        PathNode* c = currentNode;
        c->flags = last->flags | NODE_OPEN_END;
        SetPoint(c->end, pathStart);
        if (last->flags & NODE_STRAIGHT) {
            SetPoint(last->outgoing, last->end);
            SetPoint(c->incoming, pathStart);
        } else {
            SetPoint(last->outgoing, last->incoming);
            SetPoint(c->incoming, startControl);
        }
        fillKind = COLOUR_NO_FILL;
    }
    PathNode* z = currentNode;
    if (firstNode->flags & NODE_STRAIGHT)
        SetPoint(z->outgoing, z->end);
    else
        SetPoint(z->outgoing, startControl);
    z->next = firstNode;
    firstNode->prev = z;

    PathNode* n = firstNode;
    float* ring = closedRingBounds;
    ring[0] = ring[2] = n->end[0];
    ring[1] = ring[3] = n->end[1];
    do {
        CalcSegmentCoefficients(n);
        ExtendBounds(n, workingBounds, ring);
        n = n->next;
    } while (n != firstNode);

    o->number = uint16_t(nextObjectNumber & 0xFFFF);
    o->strokeColour = stroke;
    o->fillColour = (fill & ~uint64_t(0xFF000000)) | (fillKind << 24);
    std::copy(workingBounds, workingBounds + 4, o->bbox);
    if (!(weedlines && weedlines->GetPathCloseMode()))
        UnionRect(range, o->bbox);
    pathObject = nullptr;
    NewObject();
    ++nextObjectNumber;
    return o;
}

PathNode* cDocument::CalcNodeCoefficients(PathNode* n)
{
    return CalcSegmentCoefficients(n);
}

void cDocument::ExtendSegmentBounds(const PathNode* n)
{
    ExtendBounds(n, workingBounds);
}
