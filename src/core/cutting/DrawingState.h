// The drawing as a job or a procedure found it: what scaling, turning, fitting and re-tiling it
// for one job change (the size, scale, range and view, the turn, the fit area and the tiles, and
// with the objects also their nodes, boxes and flags and the marks' flags), taken before and given
// back after, bit for bit. The tiles each colour combination remembers and the weed lines are
// not taken: nothing done for one job touches them.
#pragma once

#include "document/Records.h"

#include <cstdint>
#include <vector>

class cDocument;

class cDrawingState {
public:
    // withObjects: the main objects (nodes, boxes, flags) and the marks' flags too.
    void Take(const cDocument* doc, bool withObjects);
    bool IsTaken() const { return taken; }
    // The size, scale, range, view, turn and fit area.
    void GiveBackSize(cDocument* doc) const;
    void GiveBackTiles(cDocument* doc) const;
    // Everything taken; the state stays taken.
    void GiveBack(cDocument* doc) const;
    void Forget() { taken = false; }

private:
    struct NodeCopy {
        PathNode* at;
        PathNode was;
    };
    struct ObjectCopy {
        PathObject* at;
        float bbox[4];
        uint64_t flags;
    };
    bool taken = false;
    bool objectsTaken = false;
    std::vector<NodeCopy> nodes;
    std::vector<ObjectCopy> objects, marks;
    float size[2], colourSize[2], range[4], fileRange[4], viewRect[4], viewOrigin[4], viewRectCopy[4];
    double scaleX, scaleY, scaleRatio, zoom, baseExtent, pixelsPerUnit[2], viewPixelsPerUnit[2];
    double rotation, lastRotation, rotationMatrix[3][3];
    uint8_t fitArea, proportional;
    int64_t tileCount = 0;
    float rangeEnd[2];
    std::vector<float> rects;
    std::vector<int32_t> tileFlags;
};

// Turns the drawing by degrees for one job (a mark reading's skew): the objects, the rotation the
// document records and what derives from their positions; the tiles that colour combinations
// remember are left alone, as the job gives the drawing back afterwards.
void TurnDrawingForJob(cDocument* doc, double degrees);
