// Turns one cubic Bezier segment into a polyline that stays within a fixed distance of the
// curve (recursive midpoint subdivision). Works in document units.
#pragma once
#include "cutting/CutPoints.h"

class cBezierFlattener {
public:
    explicit cBezierFlattener(CutPointList* out, double scale = 10.0) : approximationScale(scale), target(out) {}

    // Appends (x1, y1), the subdivision points in curve order and (x4, y4). A curve with a
    // coordinate that is not finite yields its two end points only.
    void Bezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    void RecursiveBezier(int level, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4);

    double approximationScale = 10.0;
    double distanceToleranceSquare = 0.0;
    double angleTolerance = 0.0;
    double cuspLimit = 0.0;
    int32_t count = 0;
    CutPointList* target = nullptr;

private:
    void Add(double x, double y);
};
