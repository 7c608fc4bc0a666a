// After a turn or a mirror everything derived from positions is rebuilt; and the frame's
// rotate and mirror commands without their window steps.
#include "document/cDocument.h"
#include "cutting/cSegments.h"

#include <algorithm>
#include <cmath>

void cDocument::RefreshAfterTransform()
{
    ApplyObjectOps(objects, 15);
    double sx, sy;
    UsableScales(sx, sy);
    size[0] = float((range[2] - range[0]) / sx);
    size[1] = float((range[3] - range[1]) / sy);
    std::copy(range, range + 4, fileRange);
    // The remembered combinations keep their tile sizes; the commands that turn the drawing lay
    // their tiles out anew for their colours' new area (KeepingTiles).
    MatchColours();
    ColourSizeFromTiles();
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
    KeepingTiles([this] { RotateQuarter(); });
}

void cDocument::RotateQuarter()
{
    ResetSelectionState();
    lastRotation = rotation;
    rotation -= 90.0;
    if (rotation <= 0)
        rotation += 360.0;
    if (!resizeProportionally)
        std::swap(scaleX, scaleY);
    // Weed lines turn with the artwork they were placed on, those of every colour combination.
    const double turn = rotation - lastRotation;
    for (PathObject* list : {objects, marks}) {
        if (!list)
            continue;
        RotateObjects(list, turn);
        ApplyObjectOps(list, 15);
    }
    ForEachWeedLineList([this, turn](PathObject* w) {
        RotateObjects(w, turn);
        ApplyObjectOps(w, 15);
    });
    RefreshAfterTransform();
}

void cDocument::MirrorCommand()
{
    ResetSelectionState();
    // The tiles of every combination mirror with the artwork about the same axis (through the middle
    // of the colours shown), so each border stays where the user put it on the artwork.
    const float a = range[0] + range[2];
    Mirror();
    MirrorTileLayouts(a);
    if (segments)
        segments->SnapshotTiles();
    ComputeScale(0);
    MatchColours();
    if (segments)
        segments->RestoreTiles();
    SettleShownTiles();
}
