// The cut job's preparation of the document for one pass: calibration, segment-job tiles and the
// working copy of the objects.
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

void cCut::CalibrateDocument() {}
void cCut::UndoCalibration() {}
int cCut::PrepareSegmentJob() { return 1; }
int cCut::MarkNestedObjects() { return 1; }
void cCut::BuildWorkingCopy() {}
bool cCut::IsColorAllSkipped(int) const { return false; }
int cCut::CountEnabledObjects(const PathObject* list) const
{
    int n = 0;
    for (const PathObject* o = list; o; o = o->nextObject)
        if (o->flags & OBJ_ENABLED)
            ++n;
    return n;
}
