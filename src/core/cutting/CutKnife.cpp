// Knife-offset corners, path overlap and frames.
#include "cutting/cCut.h"

void cCut::ApplyKnifeOffset(CutPointList&, bool, double, double) const {}
void cCut::AddPathOverlap(CutPointList&, double) const {}
void cCut::CutFrame(float[4], int) {}
