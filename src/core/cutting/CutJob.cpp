// Job generation: one pass over the document's tiles and copies in every mode of the controller.
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

void cCut::ProcessJob() {}
void cCut::ComputeStartOffset() {}
double cCut::GetTileLengthX(int) { return 0; }
double cCut::GetTileLengthY(int) { return 0; }
void cCut::FeedToNextTile(int, int) {}
int cCut::SortTileList(int64_t*) { return 1; }
bool cCut::TileWiderThan(int64_t, int64_t) const { return false; }
int64_t cCut::BuildOrderList() { return 0; }
void cCut::JobMoveTo(double a, double b) { device->MoveToRaw(a, b); }
void cCut::JobDrawTo(double a, double b) { device->DrawTo(a, b); }
void cCut::SlowFeedPull(double, double, double&) {}
void cCut::EndMoves() {}
void cCut::RecordPass() {}
