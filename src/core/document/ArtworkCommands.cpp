// After a turn or a mirror everything derived from positions is rebuilt; and the frame's
// rotate and mirror commands without their window steps.
#include "document/cDocument.h"
#include "cutting/cSegments.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

double UsableScale(double s, double other)
{
    if (std::isfinite(s) && s != 0.0)
        return s;
    if (std::isfinite(other) && other != 0.0)
        return other;
    return 1.0;
}

// Every remembered tile layout but the working one goes; a weed-line list is freed once, and
// never while the current layout or the working slot still holds it.
void DropRememberedLayouts(cDocument& doc)
{
    if (doc.tileLayouts) {
        std::unordered_set<PathObject*> freed;
        PathObject* working = doc.tileLayouts[kWorkingSlot].weedLines;
        for (int i = 0; i < kTileLayoutSlots; ++i) {
            if (i == kWorkingSlot)
                continue;
            TileLayoutSlot& s = doc.tileLayouts[i];
            PathObject* w = s.weedLines;
            if (w && w != doc.weedLines && w != working && freed.insert(w).second)
                doc.DeleteObjectList(w);
            delete[] s.tileRects;
            delete[] s.tileFlags;
            s = TileLayoutSlot();
        }
    }
    doc.usedSlots = 0;
}

} // namespace

void cDocument::RefreshAfterTransform()
{
    ApplyObjectOps(objects, 15);
    double sx = UsableScale(scaleX, scaleY), sy = UsableScale(scaleY, scaleX);
    size[0] = float((range[2] - range[0]) / sx);
    size[1] = float((range[3] - range[1]) / sy);
    std::copy(range, range + 4, fileRange);
    DropRememberedLayouts(*this);
    MatchColours();
    if (fitArea) {
        colourSize[0] = float((range[2] - range[0]) / sx);
        colourSize[1] = float((range[3] - range[1]) / sy);
    }
    ComputeScale(1);
    ComputeRange();
    SyncSizeAndScale();
    std::copy(range, range + 4, viewOrigin);
    std::copy(range, range + 4, viewRect);
    std::copy(range, range + 4, viewRectCopy);
    ComputeRange();
    ComputeScale(1);
}

void cDocument::RotateQuarterCommand()
{
    ResetSelectionState();
    lastRotation = rotation;
    rotation -= 90.0;
    if (rotation <= 0)
        rotation += 360.0;
    if (!resizeProportionally)
        std::swap(scaleX, scaleY);
    // Weed lines turn with the artwork they were placed on.
    for (PathObject* list : {objects, marks, weedLines}) {
        if (!list)
            continue;
        RotateObjects(list, rotation - lastRotation);
        ApplyObjectOps(list, 15);
    }
    RefreshAfterTransform();
}

void cDocument::MirrorCommand()
{
    ResetSelectionState();
    if (segments)
        segments->SnapshotTiles();
    Mirror();
    ComputeScale(0);
    MatchColours();
    if (segments)
        segments->RestoreTiles();
}
