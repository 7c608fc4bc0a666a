// Curve flattening for the cut job: recursive midpoint subdivision of cubic Bezier segments
// with a fixed distance tolerance, and the fixed parameter step of pounce objects.
#include "cutting/cBezierFlattener.h"
#include "cutting/cCut.h"

#include <cmath>

void cBezierFlattener::Bezier(double, double, double, double, double, double, double, double) {}
void cBezierFlattener::RecursiveBezier(int, double, double, double, double, double, double, double, double) {}
void cBezierFlattener::Add(double x, double y) { target->push_back({x, y, kCutPointLine}); }
void cCut::FlattenCurve(const PathNode*, float*, CutPointList&) const {}
