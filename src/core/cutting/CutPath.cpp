// Cutting one path: start node, point list, clipping to the tile, pounce dashes.
#include "cutting/cCut.h"

PathNode* cCut::ChooseStartNode(PathNode* first, const float[4], int* flagOut) { if (flagOut) *flagOut = 0; return first; }
void cCut::CutPath(PathNode*, const float[4], int, int) {}
void cCut::EmitClippedSegment(const float[2], const float[2], const float[4]) {}
bool cCut::SegmentReachesTile(const float[2], const float[2], const float[4]) const { return false; }
void cCut::MoveToSegmentStart(const float[2], const float[2], const float[4]) {}
bool cCut::CutToSegmentEnd(const float[2], const float[2], const float[4]) { return true; }
void cCut::ClipToExit(const float[2], float[2], const float[4]) {}
void cCut::PushToWeedFrame(float[2], int) const {}
void cCut::PounceLineTo(double, double) {}
void cCut::ToDevicePoint(double x, double y, double* X, double* Y) const { *X = x; *Y = y; }
