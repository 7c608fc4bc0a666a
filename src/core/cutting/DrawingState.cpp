/*
 * Copies a document's geometry state into plain members and vectors and later writes the same
 * values back, so a temporary change is undone without any inverse arithmetic. Take must come
 * first, since the give-back methods do nothing until it has run. Size and tiles can be given back
 * separately, as calibration does: tiles right after scaling, size at the end of the pass. The
 * turn at the bottom keeps no copy itself, so its caller needs a state taken with objects
 * beforehand.
 */
#include "cutting/DrawingState.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cstring>

void cDrawingState::Take(const cDocument* d, bool withObjects)
{
    taken = true;
    std::copy(d->size, d->size + 2, size);
    std::copy(d->colourSize, d->colourSize + 2, colourSize);
    std::copy(d->range, d->range + 4, range);
    std::copy(d->fileRange, d->fileRange + 4, fileRange);
    std::copy(d->viewRect, d->viewRect + 4, viewRect);
    std::copy(d->viewOrigin, d->viewOrigin + 4, viewOrigin);
    std::copy(d->viewRectCopy, d->viewRectCopy + 4, viewRectCopy);
    scaleX = d->scaleX;
    scaleY = d->scaleY;
    scaleRatio = d->scaleRatio;
    zoom = d->zoom;
    baseExtent = d->baseExtent;
    std::copy(d->pixelsPerUnit, d->pixelsPerUnit + 2, pixelsPerUnit);
    std::copy(d->viewPixelsPerUnit, d->viewPixelsPerUnit + 2, viewPixelsPerUnit);
    rotation = d->GetRotation();
    lastRotation = d->GetLastRotation();
    std::copy(&d->rotationMatrix[0][0], &d->rotationMatrix[0][0] + 9, &rotationMatrix[0][0]);
    fitArea = d->GetFitArea();
    proportional = d->GetProportional();

    const cSegments* seg = d->GetSegments();
    rects.clear();
    tileFlags.clear();
    // The whole table is copied, not just the tiles in use, so entries past the count come back
    // too. Without buffers rects stays empty, which GiveBackTiles reads as nothing to restore.
    if (seg && seg->HasBuffers()) {
        tileCount = seg->GetTileCount();
        rangeEnd[0] = seg->rangeEnd[0];
        rangeEnd[1] = seg->rangeEnd[1];
        rects.assign(&seg->GetTileRects()[0][0], &seg->GetTileRects()[0][0] + 4 * cSegments::kCapacity);
        tileFlags.assign(seg->GetTileFlags(), seg->GetTileFlags() + cSegments::kCapacity);
    }

    objectsTaken = withObjects;
    nodes.clear();
    objects.clear();
    marks.clear();
    if (!withObjects)
        return;
    // Runs to the null end, so an object without nodes is kept as well, with its box and flags.
    for (PathObject* o = d->GetObjects(); o; o = o->nextObject) {
        objects.push_back({o, {o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3]}, o->flags});
        if (PathNode* n = o->firstNode)
            do {
                // The copy includes the node's links and owner, so giving it back also restores
                // the order of the ring.
                nodes.push_back({n, *n});
                n = n->next;
            } while (n && n != o->firstNode);
    }
    for (PathObject* m = d->GetMarks(); m; m = m->nextObject)
        marks.push_back({m, {m->bbox[0], m->bbox[1], m->bbox[2], m->bbox[3]}, m->flags});
}

void cDrawingState::GiveBackTiles(cDocument* d) const
{
    cSegments* seg = d->GetSegments();
    if (!taken || !seg || !seg->HasBuffers() || rects.empty())
        return;
    std::memcpy(seg->GetTileRects(), rects.data(), rects.size() * sizeof(float));
    std::memcpy(seg->GetTileFlags(), tileFlags.data(), tileFlags.size() * sizeof(int32_t));
    seg->SetTileCount(tileCount);
    seg->SetRangeEnd(rangeEnd[0], rangeEnd[1]);
}

void cDrawingState::GiveBackSize(cDocument* d) const
{
    if (!taken)
        return;
    // Written straight to the fields, because SetSize may tile the drawing anew.
    std::copy(size, size + 2, d->size);
    std::copy(colourSize, colourSize + 2, d->colourSize);
    std::copy(range, range + 4, d->range);
    std::copy(fileRange, fileRange + 4, d->fileRange);
    std::copy(viewRect, viewRect + 4, d->viewRect);
    std::copy(viewOrigin, viewOrigin + 4, d->viewOrigin);
    std::copy(viewRectCopy, viewRectCopy + 4, d->viewRectCopy);
    d->scaleX = scaleX;
    d->scaleY = scaleY;
    d->scaleRatio = scaleRatio;
    d->zoom = zoom;
    d->baseExtent = baseExtent;
    std::copy(pixelsPerUnit, pixelsPerUnit + 2, d->pixelsPerUnit);
    std::copy(viewPixelsPerUnit, viewPixelsPerUnit + 2, d->viewPixelsPerUnit);
    d->SetRotation(rotation);
    d->SetLastRotation(lastRotation);
    std::copy(&rotationMatrix[0][0], &rotationMatrix[0][0] + 9, &d->rotationMatrix[0][0]);
    d->SetFitArea(fitArea);
    d->SetProportional(proportional);
}

void cDrawingState::GiveBack(cDocument* d) const
{
    if (!taken)
        return;
    GiveBackSize(d);
    GiveBackTiles(d);
    if (!objectsTaken)
        return;
    // Writes through the addresses saved by Take, so those nodes and objects must still exist.
    for (const NodeCopy& n : nodes)
        *n.at = n.was;
    for (const std::vector<ObjectCopy>* list : {&objects, &marks})
        for (const ObjectCopy& o : *list) {
            std::copy(o.bbox, o.bbox + 4, o.at->bbox);
            o.at->flags = o.flags;
        }
}

void TurnDrawingForJob(cDocument* doc, double degrees)
{
    const double last = doc->GetRotation();
    doc->SetLastRotation(last);
    double rotation = last + degrees;
    // One turn is taken off at most: 350 plus 20 gives 370, recorded as 10. A negative sum stays
    // as it is.
    if (rotation >= 360.0)
        rotation -= 360.0;
    doc->SetRotation(rotation);
    if (degrees != 0.0) {
        // After a wrap the difference is a full turn off, -340 instead of 20 in that example,
        // which leaves the objects in the same position.
        doc->RotateObjects(doc->GetObjects(), rotation - last);
        doc->ApplyObjectOps(doc->GetObjects(), 15);
    }
    doc->RefreshAfterTransform();
}
