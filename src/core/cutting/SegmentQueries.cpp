// Read-only questions to the tile table: tile sizes in millimetres, rows, the tiled area, whether a
// path lies inside a rectangle, and the snapping of a dragged border to segment lines and marks.
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

bool NearY(float a, float b)
{
    double d = double(a - b);
    return d > -1e-5 && d < 1e-5;
}

// Within 32 window pixels of the pointer, both ends included.
bool WithinSnap(double p, float v)
{
    return p - 32 <= v && v <= p + 32;
}

} // namespace

static float SizeMm(const cSegments* s, int32_t i, int axis)
{
    if (!s->rects || i < 0 || i >= cSegments::kCapacity)
        return 0;
    double sx, sy;
    s->document->UsableScales(sx, sy);
    const float* t = s->rects[i];
    const float* r = s->document->GetRange();
    double m = double(t[axis + 2] - t[axis]) / (axis ? sy : sx);
    double e = 0;
    if (s->edgeGapOn) {
        if (t[axis] == r[axis])
            e += s->edgeGapReadout;
        if (t[axis + 2] == r[axis + 2])
            e += s->edgeGapReadout;
    }
    return float(m + e);
}

float cSegments::GetColumnWidthMm(int32_t i) const { return SizeMm(this, i, 0); }
float cSegments::GetRowHeightMm(int32_t i) const { return SizeMm(this, i, 1); }

int32_t cSegments::GetTileRow(int32_t i) const
{
    if (i < 0 || !rects)
        return 0;
    // Tiles beyond the count are stale: they belong to no row.
    int64_t last = std::min<int64_t>({int64_t(i), tileCount - 1, int64_t(kCapacity - 1)});
    int32_t n = 0;
    float ref = rects[0][1];
    for (int64_t j = 0; j <= last; ++j)
        if (!NearY(rects[j][1], ref)) {
            ++n;
            ref = rects[j][1];
        }
    return n;
}

void cSegments::TilesExtent(float out[4]) const
{
    if (!rects) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    std::memcpy(out, rects[0], sizeof(float[4]));
    int64_t n = std::min<int64_t>(tileCount, kCapacity);
    for (int64_t i = 1; i < n; ++i) {
        out[0] = std::min(out[0], rects[i][0]);
        out[1] = std::min(out[1], rects[i][1]);
        out[2] = std::max(out[2], rects[i][2]);
        out[3] = std::max(out[3], rects[i][3]);
    }
}

std::array<float, 4> cSegments::TilesExtent() const
{
    std::array<float, 4> r;
    TilesExtent(r.data());
    return r;
}

// The object's whole path lies inside the rectangle when its box does: the box is the path's
// extent. Sampling one segment, as a quicker test would, lets an object that sticks out of the
// rectangle pass for nested and so go uncut.
bool cSegments::PathInsideRegion(const PathObject* o, const float rect[4]) const
{
    if (!o || !RectsOverlap(o->bbox, rect) || !o->firstNode)
        return false;
    return RectInRect(o->bbox, rect);
}

float cSegments::SnapTo(float c, bool vertical, bool marks)
{
    cDocument* doc = document;
    float result = c;
    float v = float(vertical ? doc->DocToDeviceX(c) : doc->DocToDeviceY(c));
    auto consider = [&](float candidate) {
        double p = vertical ? doc->DocToDeviceX(candidate) : doc->DocToDeviceY(candidate);
        if (WithinSnap(p, v))
            result = candidate;
    };
    if (!marks) {
        const float* fr = doc->fileRange;
        for (const PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
            if (!(o->flags & OBJ_OWN_VALUES))
                continue;
            if (vertical) {
                if (o->bbox[1] <= fr[1] || o->bbox[3] >= fr[3])
                    consider(o->bbox[0]);
            } else if (o->bbox[0] <= fr[0] || o->bbox[2] >= fr[2]) {
                consider(o->bbox[1]);
            }
        }
        return result;
    }
    for (const PathObject* m = doc->GetMarks(); m && m->firstNode; m = m->nextObject) {
        if ((doc->GetRegMarks() && doc->GetRegMarks()->InActiveColor(m)) || !RectsOverlap(m->bbox, doc->viewRect))
            continue;
        unsigned id = m->orderNumber & 0xFFFF;
        const PathNode* ref = m->firstNode->next;
        if (ref && (id == 1000 || id == 1001 || id == 1004 || id == 1005))
            ref = ref->next;
        if (ref)
            consider(vertical ? ref->end[0] : ref->end[1]);
    }
    return result;
}

float cSegments::SnapToSegmentLine(float c, bool vertical)
{
    lastSegmentSnap = SnapTo(c, vertical, false);
    return lastSegmentSnap;
}

float cSegments::SnapToMarkLine(float c, bool vertical)
{
    lastMarkSnap = SnapTo(c, vertical, true);
    return lastMarkSnap;
}
