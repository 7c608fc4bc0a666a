// Cutting one tile entry: which objects, in which order, how many laps; marks and frames.
#include "cutting/cCut.h"

int cCut::CutTile(PathObject*, int64_t, float[4], int, int) { return 0; }
int cCut::SortObjects(PathObject**) { return 0; }
void cCut::PenUpMove(double, double) {}
void cCut::PenDownLine(double, double) {}
