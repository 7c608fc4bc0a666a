// The point list built for one path or frame of a cut job: document units, in cut order.
#pragma once
#include <cstdint>
#include <vector>

// Tags of frame points; path points carry kCutPointLine.
enum : int64_t {
    kCutPointLine = 0,   // cut to the point
    kCutPointMove = 1,   // move to the point with the tool up
    kCutPointCut = 2,    // cut to the point
};

struct CutPoint {
    double x;
    double y;
    int64_t tag;
};

using CutPointList = std::vector<CutPoint>;
