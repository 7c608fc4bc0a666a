// The cut pipeline's companions of the document: construction and the plain operations.
#include "cutting/cWeedlines.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

cWeedlines::cWeedlines(cDocument* d) : doc(d) { list.Init(); }
cWeedlines::~cWeedlines() { list.Clear(); }

cRegMarks::cRegMarks(cDocument* d) : doc(d)
{
    list = new cObjectList();
    list->Init();
}

cRegMarks::~cRegMarks() { FreeMarkList(); }

void cRegMarks::FreeMarkList()
{
    if (list) {
        list->Clear();
        delete list;
        list = nullptr;
    }
}

bool cRegMarks::InActiveColor(const PathObject* mark) const
{
    // A mark with no bitmap, or a key beyond the map, has never been switched off.
    uint64_t k = doc->GetActiveColourKey();
    if (!mark || !mark->markBitmap || k >= uint64_t(kMarkBitmapBytes) * 8)
        return false;
    return (mark->markBitmap[k >> 3] >> (k & 7)) & 1;
}

void cRegMarks::SetActiveForKey(PathObject* mark, uint64_t k, bool on)
{
    if (!mark || k >= uint64_t(kMarkBitmapBytes) * 8)
        return;
    uint8_t* bits = EnsureMarkBitmap(mark);
    if (on)
        bits[k >> 3] &= uint8_t(~(1u << (k & 7)));
    else
        bits[k >> 3] |= uint8_t(1u << (k & 7));
}

void cRegMarks::ResetTracking()
{
    std::fill(std::begin(tracking), std::end(tracking), 0.0);
}

void cRegMarks::PlaceCornerMarks(double scale)
{
    // Objects under the printed corner marks are kept from being cut.
    const float* r = doc->GetRange();
    double unitsX = doc->GetScaleX() > 0 ? doc->GetScaleX() : 1.0;
    double unitsY = doc->GetScaleY() > 0 ? doc->GetScaleY() : 1.0;
    double w = markSize * unitsX * scale, h = markSize * unitsY * scale;
    const double corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[0], r[3]}, {r[2], r[3]}};
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        for (const auto& c : corners) {
            double x0 = c[0] == r[0] ? c[0] : c[0] - w, x1 = x0 + w;
            double y0 = c[1] == r[1] ? c[1] : c[1] - h, y1 = y0 + h;
            if (o->bbox[0] <= x1 && o->bbox[2] >= x0 && o->bbox[1] <= y1 && o->bbox[3] >= y0) {
                o->kind = 1;
                o->flags |= OBJ_NOT_CUT;
                break;
            }
        }
    }
}

int cWeedlines::BuildWeedLines(int, double, double, double)
{
    return 0;
}

cSegments::cSegments(cDocument* d) : doc(d) {}
cSegments::~cSegments() { FreeBuffers(); }

int cSegments::AllocBuffers()
{
    FreeBuffers();
    rects = new float[kMaxTiles][4]();
    flags = new int32_t[kMaxTiles]();
    backupRects = new float[kMaxTiles][4]();
    backupFlags = new int32_t[kMaxTiles]();
    return 0;
}

void cSegments::FreeBuffers()
{
    delete[] rects; rects = nullptr;
    delete[] flags; flags = nullptr;
    delete[] backupRects; backupRects = nullptr;
    delete[] backupFlags; backupFlags = nullptr;
}

void cSegments::ComputeTiles(int)
{
    if (!rects || !flags)
        return;
    float w = doc->size[0], h = doc->size[1];
    if (std::fabs(w) < 1e-5f || std::fabs(h) < 1e-5f)
        return;
    const float* r = doc->GetRange();
    float sx = doc->segmSize[0] > 0 ? doc->segmSize[0] : w;
    float sy = doc->segmSize[1] > 0 ? doc->segmSize[1] : h;
    int nx = std::max(1, int(std::ceil(w / sx - 1e-4f)));
    int ny = std::max(1, int(std::ceil(h / sy - 1e-4f)));
    while (int64_t(nx) * ny > kMaxTiles) {
        if (nx >= ny) nx = (nx + 1) / 2; else ny = (ny + 1) / 2;
    }
    float dw = (r[2] - r[0]) / nx, dh = (r[3] - r[1]) / ny;
    float ox = doc->GetScaleX() * overlap[0], oy = doc->GetScaleY() * overlap[1];
    int n = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++n) {
            rects[n][0] = r[0] + i * dw - (i ? ox : 0);
            rects[n][1] = r[1] + j * dh - (j ? oy : 0);
            rects[n][2] = r[0] + (i + 1) * dw;
            rects[n][3] = r[1] + (j + 1) * dh;
            flags[n] = 0;
        }
    tileCount = n;
}

int cSegments::SnapshotTiles()
{
    if (!rects || !backupRects)
        return 0;
    std::memcpy(backupRects, rects, sizeof(float[4]) * kMaxTiles);
    std::memcpy(backupFlags, flags, sizeof(int32_t) * kMaxTiles);
    backupCount = tileCount;
    int r = doc->ComputeScale(1);
    backupTaken = true;
    return r;
}

void cSegments::RestoreTiles()
{
    if (!rects || !backupRects)
        return;
    std::memcpy(rects, backupRects, sizeof(float[4]) * kMaxTiles);
    std::memcpy(flags, backupFlags, sizeof(int32_t) * kMaxTiles);
    tileCount = backupCount;
}

void cSegments::TilesExtent(float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!rects || tileCount <= 0)
        return;
    std::memcpy(out, rects[0], sizeof(float[4]));
    for (int64_t i = 1; i < tileCount && i < kMaxTiles; ++i) {
        out[0] = std::min(out[0], rects[i][0]);
        out[1] = std::min(out[1], rects[i][1]);
        out[2] = std::max(out[2], rects[i][2]);
        out[3] = std::max(out[3], rects[i][3]);
    }
}

void cSegments::RefreshTiles()
{
    if (!doc->lockedTilesize) {
        auto seg = doc->CalcSegmentSize();
        doc->segmSize[0] = seg[0];
        doc->segmSize[1] = seg[1];
    }
    if (rects && backupRects) {
        std::memcpy(backupRects, rects, sizeof(float[4]) * kMaxTiles);
        std::memcpy(backupFlags, flags, sizeof(int32_t) * kMaxTiles);
        backupCount = tileCount;
        backupTaken = true;
    }
    doc->ComputeScale(1);
    doc->ComputeScale(1);
    doc->MatchColours();
    doc->RefreshTileLayouts(1);
    if (backupTaken) {
        RestoreTiles();
        doc->ComputeScale(0);
        backupTaken = false;
    }
}

int cSegments::RedrawTiles()
{
    doc->ComputeScale(1);
    return doc->MatchColours();
}
