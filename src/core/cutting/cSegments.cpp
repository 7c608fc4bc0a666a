// The tile table: buffers, tiling, splitting and moving borders, snapshots and re-tiling.
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "window/LengthText.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A tile edge lies beyond another (and a tile has a width or height) when the difference
// exceeds this, in document units.
constexpr float kBeyond = cSegments::kMinExtent;

// Two coordinates of the table lie within 1e-5 of each other.
bool Near(float a, float b)
{
    double d = double(a - b);
    return d > -1e-5 && d < 1e-5;
}

// A quotient of sizes in single precision as a tile count; counts that cannot be laid out (not a
// number, infinite, beyond any table) come back as a number larger than the table.
int64_t CeilCount(float q)
{
    float c = std::ceil(q);
    if (!(c > -1e9f && c < 1e9f))
        return int64_t(1) << 40;
    return int64_t(c);
}

// Edges of one axis of a regular grid: x0 and x1 of every column (or y0 and y1 of every row).
// A grid keeps the same edges in every row and every column, so the border moves of the
// compensation act on these short arrays instead of on every tile.
struct GridAxis {
    std::vector<float> lo, hi;
};

// The border move of ShiftColumnEdge / ShiftRowEdge on one axis of a grid.
void ShiftGridEdge(GridAxis& a, size_t k, float d, float limit)
{
    float e = a.hi[k];
    if (e >= limit)
        return;
    float lo = e - 1, hi = e + 1;
    for (float& v : a.hi)
        if (lo <= v && v <= hi && v != limit)
            v = v - d;
    for (float& v : a.lo)
        if (lo <= v && v <= hi && v != limit)
            v = v - d;
}

// A drawing size that can be laid out: numbers above 0.
bool UsableSize(float w, float h)
{
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// A tile size that splits the drawing; anything else (0.1 mm or less, not a number, infinite)
// gives one tile over the drawing.
bool HasTileSize(float tx, float ty)
{
    return tx > 0.1f && ty > 0.1f && std::isfinite(tx) && std::isfinite(ty);
}

// The size the tiling lays out. An axis on which the drawing has no extent (a lone straight line
// lies along the other one) is one tile thick, whatever size the drawing is given there. False
// when there is nothing to lay out: no extent at all, or a size the tiling cannot use.
bool TilingSize(const cDocument* doc, bool& flatX, bool& flatY, float& W, float& H)
{
    const float* r = doc->GetRange();
    flatX = Near(r[2] - r[0], 0) || Near(doc->size[0], 0);
    flatY = Near(r[3] - r[1], 0) || Near(doc->size[1], 0);
    W = flatX ? 1 : doc->size[0];
    H = flatY ? 1 : doc->size[1];
    return !(flatX && flatY) && UsableSize(W, H);
}

// More tiles than the table holds; each count is checked first, so the product cannot wrap.
bool TooManyTiles(int64_t nx, int64_t ny)
{
    return nx > cSegments::kCapacity || ny > cSegments::kCapacity || nx * ny > cSegments::kCapacity;
}

} // namespace

cSegments::cSegments(cDocument* d) : document(d) {}

cSegments::~cSegments() { FreeBuffers(); }

int cSegments::AllocBuffers()
{
    FreeBuffers();
    rects = new (std::nothrow) float[kCapacity][4]();
    flags = new (std::nothrow) int32_t[kCapacity]();
    backupRects = new (std::nothrow) float[kCapacity][4]();
    backupFlags = new (std::nothrow) int32_t[kCapacity]();
    checkRects = new (std::nothrow) float[kCapacity][4]();
    if (HasBuffers() && checkRects)
        return 0;
    FreeBuffers();
    if (document && document->GetMainFrame())
        document->GetMainFrame()->ShowMessageText(
            "There is not enough memory for the tile table. The drawing cannot be split into tiles.", "Orvane");
    return -1;
}

int cSegments::FreeBuffers()
{
    delete[] rects;
    rects = nullptr;
    delete[] flags;
    flags = nullptr;
    delete[] backupRects;
    backupRects = nullptr;
    delete[] backupFlags;
    backupFlags = nullptr;
    delete[] checkRects;
    checkRects = nullptr;
    return 0;
}

bool cSegments::SetTileCount(int64_t n)
{
    if (n < 0 || n > kCapacity)
        return false;
    tileCount = n;
    return true;
}

void cSegments::SetTileGap(bool on, float mm)
{
    edgeGapOn = on ? 1 : 0;
    edgeGapReadout = mm;
    edgeGapTiling = mm;
}

int cSegments::IsTileOn(int32_t i) const
{
    if (!flags || i < 0 || i >= kCapacity)
        return 0;
    return (flags[i] & TILE_SKIP) ? 0 : 1;
}

// ---- overlaps and cut sizes ----

// The overlap in document units on one side of a tile spanning lo..hi on an axis: on the far
// side (x1, y1) or the near side (x0, y0), unless that side lies on the range border.
float cSegments::EdgeOverlap(float lo, float hi, int axis, bool farSide) const
{
    if (overlap[axis] == 0)
        return 0;
    const float* r = document->GetRange();
    bool inner = farSide ? hi < r[axis + 2] : r[axis] < lo;
    if (!inner)
        return 0;
    return float((axis ? document->GetScaleY() : document->GetScaleX()) * overlap[axis]);
}

float cSegments::TileOverlap(int32_t i, int axis, bool farSide) const
{
    if (!rects || i < 0 || i >= kCapacity)
        return 0;
    return EdgeOverlap(rects[i][axis], rects[i][axis + 2], axis, farSide);
}

float cSegments::GetOverlapX(int32_t i) const { return TileOverlap(i, 0, true); }
float cSegments::GetOverlapXMin(int32_t i) const { return TileOverlap(i, 0, false); }
float cSegments::GetOverlapY(int32_t i) const { return TileOverlap(i, 1, true); }
float cSegments::GetOverlapYMin(int32_t i) const { return TileOverlap(i, 1, false); }

// Millimetres a tile grows by besides its overlaps: the mounting frame's gaps and the edge gap.
static float GapMm(const cSegments* s)
{
    float f = s->document->useMountingFrame ? s->frameGap + s->frameGap : 0.0f;
    float e = s->edgeGapOn ? s->edgeGapTiling : 0.0f;
    return f + e;
}

float cSegments::FilledLength(int32_t i, int axis) const
{
    if (!rects || i < 0 || i >= kCapacity)
        return 0;
    double sx, sy;
    document->UsableScales(sx, sy);
    double s = axis ? sy : sx;
    float w = float(double(rects[i][axis + 2] - rects[i][axis]) / s);
    w = w + GapMm(this);
    w = float(w + double(axis ? GetOverlapY(i) : GetOverlapX(i)) / s);
    w = float(w + double(axis ? GetOverlapYMin(i) : GetOverlapXMin(i)) / s);
    return w;
}

bool cSegments::IsTooLarge(int32_t i, int axis) const
{
    if (!rects || i < 0 || i >= kCapacity)
        return false;
    return double(FilledLength(i, axis)) - 0.1 > double(document->segmSize[axis]);
}

bool cSegments::IsColumnTooWide(int32_t i) const { return IsTooLarge(i, 0); }
bool cSegments::IsRowTooHigh(int32_t i) const { return IsTooLarge(i, 1); }

// ---- moving a border ----

void cSegments::ShiftEdge(int32_t i, float d, int axis)
{
    if (!rects || i < 0 || i >= tileCount)
        return;
    float limit = document->GetRange()[axis + 2];
    float e = rects[i][axis + 2];
    if (e >= limit)
        return;
    float lo = e - 1, hi = e + 1;
    for (int64_t k = 0; k < tileCount; ++k) {
        float& v = rects[k][axis + 2];
        if (lo <= v && v <= hi && v != limit)
            v = v - d;
    }
    for (int64_t k = 0; k < tileCount; ++k) {
        float& v = rects[k][axis];
        if (lo <= v && v <= hi && v != limit)
            v = v - d;
    }
}

void cSegments::ShiftColumnEdge(int32_t i, float d) { ShiftEdge(i, d, 0); }
void cSegments::ShiftRowEdge(int32_t i, float d) { ShiftEdge(i, d, 1); }

// ---- splitting ----

bool cSegments::InsertTileColumn(int32_t i, float x)
{
    if (!HasBuffers() || tileCount >= kInsertLimit || i < 0 || i >= tileCount)
        return false;
    int64_t n = tileCount;
    // Both parts keep a width, and neither lies inside a neighbour's overlap: a split on an
    // existing border or inside an overlap changes nothing.
    const float* r = rects[i];
    if (!(x - r[0] > kBeyond && r[2] - x > kBeyond))
        return false;
    if (i + 1 < n && Near(rects[i + 1][1], r[1]) && !(rects[i + 1][0] - x > kBeyond))
        return false;
    if (i > 0 && Near(rects[i - 1][1], r[1]) && !(x - rects[i - 1][2] > kBeyond))
        return false;
    std::memmove(rects + i + 2, rects + i + 1, size_t(n - i - 1) * sizeof(float[4]));
    std::memmove(flags + i + 2, flags + i + 1, size_t(n - i - 1) * sizeof(int32_t));
    flags[i + 1] = flags[i];
    float* t = rects[i];
    float* added = rects[i + 1];
    t[2] = x;
    added[0] = x;
    if (i < n - 1 && Near(rects[i + 2][1], t[1])) {
        added[1] = rects[i + 2][1];
        added[2] = rects[i + 2][0];
        added[3] = rects[i + 2][3];
    } else {
        added[1] = t[1];
        added[2] = rangeEnd[0];
        added[3] = t[3];
    }
    tileCount = n + 1;
    return true;
}

bool cSegments::InsertTileRow(int32_t i, float y)
{
    if (!HasBuffers() || i < 0 || i >= tileCount)
        return false;
    int64_t n = tileCount;
    int64_t k = 0;
    while (i + k < n && Near(rects[i + k][1], rects[i][1]))
        ++k;
    if (n + k > kInsertLimit)
        return false;
    // Every tile of the run and every new tile keep a height, and the line does not run inside
    // the overlap of the row above or below.
    for (int64_t c = 0; c < k; ++c)
        if (!(y - rects[i + c][1] > kBeyond && rects[i + c][3] - y > kBeyond))
            return false;
    if (!(rects[i][3] - y > kBeyond))
        return false;
    const int64_t above = i + k;
    if (above < n && rects[above][1] < rects[i][3] && !(rects[above][1] - y > kBeyond))
        return false;
    int64_t start = i;
    while (start > 0 && Near(rects[start - 1][1], rects[i][1]))
        --start;
    for (int64_t b = start - 1; b >= 0 && Near(rects[b][1], rects[start - 1][1]); --b)
        if (rects[b][3] > rects[i][1] && !(y - rects[b][3] > kBeyond))
            return false;
    int64_t after = i + k;
    std::memmove(rects + after + k, rects + after, size_t(n - after) * sizeof(float[4]));
    std::memmove(flags + after + k, flags + after, size_t(n - after) * sizeof(int32_t));
    float top = rects[i][3];
    for (int64_t c = 0; c < k; ++c) {
        float* t = rects[i + c];
        float* added = rects[i + k + c];
        t[3] = y;
        added[0] = t[0];
        added[1] = y;
        added[2] = t[2];
        added[3] = top;
        flags[i + k + c] = 0;
    }
    flags[i] = 0;
    tileCount = n + k;
    return true;
}

// ---- tiling ----

void cSegments::LayoutGrid()
{
    if (!HasBuffers())
        return;
    cDocument* doc = document;
    bool flatX, flatY;
    float W, H;
    if (!TilingSize(doc, flatX, flatY, W, H))
        return;
    float Wr = float(RoundDecimals(W, 2)), Hr = float(RoundDecimals(H, 2));
    float Tx = doc->segmSize[0], Ty = doc->segmSize[1];
    int64_t nx = 1, ny = 1;
    if (HasTileSize(Tx, Ty)) {
        nx = flatX ? 1 : CeilCount(Wr / Tx);
        ny = flatY ? 1 : CeilCount(Hr / Ty);
    }
    // Far more tiles than the table holds: nothing is laid out. The drawing keeps the size the
    // user gave it (its scale says the same), and the tiling says why it is one tile.
    if (TooManyTiles(nx, ny))
        return;
    double sx, sy;
    doc->UsableScales(sx, sy);
    const float* r = doc->GetRange();
    float w = float(double(Tx) * sx), h = float(double(Ty) * sy);
    if (!HasTileSize(Tx, Ty)) {
        w = r[2] - r[0];    // one tile: its edges are the range's
        h = r[3] - r[1];
    }
    float maxX = -1e20f, maxY = -1e20f;
    for (int64_t row = 0; row < ny; ++row)
        for (int64_t c = 0; c < nx; ++c) {
            float* t = rects[row * nx + c];
            t[0] = r[0] + float(c) * w;
            t[1] = r[1] + float(row) * h;
            // The last column and row reach the range's edge, so no strip of the artwork is left
            // outside every tile.
            t[2] = c == nx - 1 ? r[2] : std::min(t[0] + w, r[2]);
            t[3] = row == ny - 1 ? r[3] : std::min(t[1] + h, r[3]);
            maxX = std::max(maxX, t[2]);
            maxY = std::max(maxY, t[3]);
        }
    tileCount = std::max<int64_t>(nx * ny, 0);
    rangeEnd[0] = maxX;
    rangeEnd[1] = maxY;
    std::fill(flags, flags + kCapacity, 0);
}

void cSegments::ComputeTiles()
{
    if (!HasBuffers())
        return;
    cDocument* doc = document;
    bool flatX, flatY;
    float W, H;
    if (!TilingSize(doc, flatX, flatY, W, H))
        return;
    tileCount = 1;
    tooManyForTable = false;
    lastRefused = lastShown = 0;
    lastShortfallText = nullptr;
    float A = float(RoundDecimals(W, 1)), B = float(RoundDecimals(H, 1));
    float Tx = float(RoundDecimals(doc->segmSize[0], 1)), Ty = float(RoundDecimals(doc->segmSize[1], 1));
    if (doc->segmentLineMode == 1) {
        SegmentLineTiling();
        return;
    }
    LayoutGrid();
    int64_t nx = 1, ny = 1;
    bool sized = HasTileSize(Tx, Ty);
    if (sized) {
        nx = flatX ? 1 : CeilCount(A / Tx);
        ny = flatY ? 1 : CeilCount(B / Ty);
    }
    if (TooManyTiles(nx, ny)) {
        // No grid fits the table: one tile over the whole drawing rather than whatever tile 0
        // held before, which could lie beside the drawing and cut nothing.
        if (tileCount == 1) {
            std::memcpy(rects[0], doc->GetRange(), sizeof(float[4]));
            flags[0] = 0;
            tooManyForTable = true;
            const float at[4] = {doc->size[0], doc->size[1], doc->segmSize[0], doc->segmSize[1]};
            std::copy(at, at + 4, tooManyAt);
            ReportTooManyTiles(at[0], at[1], at[2], at[3]);
        }
        return;
    }
    // The table holds this drawing's tiles: what was told of a drawing too large for it is past.
    if (!quiet)
        std::fill(ToldForShown().tooManyAt, ToldForShown().tooManyAt + 4, 0.0f);
    if (nx < 1 || ny < 1) {
        tileCount = 0;
        std::fill(flags, flags + kCapacity, 0);
        return;
    }
    GridCompensation(int(nx), int(ny), A, B, Tx, Ty, sized);
    std::fill(flags, flags + kCapacity, 0);
}

// Lays out the grid from the rounded tile size, moves the inner borders so that every tile with
// its overlaps and gaps fits the tile size, then splits the last column and the top row until
// they fit too. Falls back to the plain grid when a split cannot help.
void cSegments::GridCompensation(int nx, int ny, float A, float B, float Tx, float Ty, bool repair)
{
    cDocument* doc = document;
    const float* r = doc->GetRange();
    double sx, sy;
    doc->UsableScales(sx, sy);
    // Both axes from the rounded tile size, so x and y follow the same rule.
    float w = float(sx * Tx), h = float(sy * Ty);
    if (!repair) {
        w = r[2] - r[0];    // one tile: its edges are the range's
        h = r[3] - r[1];
    }
    GridAxis ax, ay;
    ax.lo.resize(size_t(nx));
    ax.hi.resize(size_t(nx));
    ay.lo.resize(size_t(ny));
    ay.hi.resize(size_t(ny));
    for (int c = 0; c < nx; ++c) {
        ax.lo[c] = r[0] + float(c) * w;
        ax.hi[c] = c == nx - 1 ? r[2] : std::min(ax.lo[c] + w, r[2]);
    }
    for (int row = 0; row < ny; ++row) {
        ay.lo[row] = r[1] + float(row) * h;
        ay.hi[row] = row == ny - 1 ? r[3] : std::min(ay.lo[row] + h, r[3]);
    }

    const float G = GapMm(this);
    const bool frame = doc->useMountingFrame != 0;
    // Overlaps of a column (row) in document units, as GetOverlapX and its companions give them.
    auto ovHi = [&](const GridAxis& a, int k, int axis) { return EdgeOverlap(a.lo[k], a.hi[k], axis, true); };
    auto ovLo = [&](const GridAxis& a, int k, int axis) { return EdgeOverlap(a.lo[k], a.hi[k], axis, false); };

    // Columns: a whole-millimetre running offset.
    float acc = 0;
    for (int u = 0; u < nx; ++u) {
        float t = float(G + double(ovHi(ax, u, 0)) / sx);
        t = float(t + double(ovLo(ax, u, 0)) / sx);
        float d = float(sx * double(acc + t));
        ShiftGridEdge(ax, size_t(u), d, r[2]);
        acc = float(std::trunc(double(acc) + double(ovHi(ax, u, 0)) / sx));
        acc = float(std::trunc(double(acc) + double(ovLo(ax, u, 0)) / sx));
        if (frame)
            acc = float(std::trunc(double(acc) + frameGap + frameGap));
    }

    // Rows: a running offset in single precision. The row number of a row is the number of
    // changes of y0 (by 1e-5 or more) from the first row up to it, as GetTileRow counts it.
    auto rowNumber = [&](int upTo) {
        int32_t n = 0;
        float ref = ay.lo[0];
        for (int k = 0; k <= upTo; ++k)
            if (!Near(ay.lo[k], ref)) {
                ++n;
                ref = ay.lo[k];
            }
        return n;
    };
    float accY = 0;
    bool recorded = false;
    int32_t recordedRow = 0;
    for (int row = 0; row < ny; ++row) {
        int32_t rn = rowNumber(row);
        if (recorded && rn == recordedRow)
            continue;
        float t = float(G + double(ovHi(ay, row, 1)) / sy);
        t = float(t + double(ovLo(ay, row, 1)) / sy);
        float d = float(sy * double(t + accY));
        ShiftGridEdge(ay, size_t(row), d, r[3]);
        accY = float(accY + double(ovHi(ay, row, 1)) / sy);
        accY = float(accY + double(ovLo(ay, row, 1)) / sy);
        if (frame)
            accY = accY + frameGap + frameGap;
        recordedRow = rowNumber(row);
        recorded = true;
    }

    for (int row = 0; row < ny; ++row)
        for (int c = 0; c < nx; ++c) {
            float* t = rects[row * nx + c];
            t[0] = ax.lo[c];
            t[1] = ay.lo[row];
            t[2] = ax.hi[c];
            t[3] = ay.hi[row];
        }
    tileCount = int64_t(nx) * ny;
    std::fill(flags, flags + kCapacity, 0);

    // Repair. Whether some row holds two tiles (some column two rows) changes only with the
    // count, so it is found once per count instead of once per tested tile.
    int64_t seenCount = -1;
    bool twoInRow = false, twoRows = false;
    auto refreshShape = [&]() {
        if (seenCount == tileCount)
            return;
        seenCount = tileCount;
        twoInRow = twoRows = false;
        for (int64_t k = 1; k < tileCount; ++k) {
            if (rects[k][1] - rects[k - 1][1] <= 0)
                twoInRow = true;
            if (rects[k][0] - rects[k - 1][0] <= 0)
                twoRows = true;
        }
    };
    // A tile size of 0.1 mm or less asks for one tile over the range: nothing to repair.
    if (!repair) {
        refusedSplits = 0;
        return;
    }
    int stuck = 0;
    int splits = 0;
    int64_t refused = 0;
    do {
        splits = 0;
        stuck = 0;
        refused = 0;
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? !(A >= Tx) : !(B >= Ty))
                continue;
            double s = axis ? sy : sx;
            float T = axis ? Ty : Tx;
            for (int64_t j = 0; j < tileCount; ++j) {
                if (rects[j][axis + 2] != r[axis + 2] || !IsTooLarge(int32_t(j), axis))
                    continue;
                refreshShape();
                float ext = 0;
                if (tileCount > 1 && (axis ? twoRows : twoInRow))
                    ext = 2 * float(s * overlap[axis]);
                if (frame)
                    ext = float(ext + s * (frameGap + frameGap));
                if (s * T <= ext) {
                    ++stuck;
                    continue;
                }
                float at = float(rects[j][axis] + s * T - ext);
                bool ok = axis ? InsertTileRow(int32_t(j), at) : InsertTileColumn(int32_t(j), at);
                if (ok)
                    ++splits;
                else if (NoRoomToSplit(int32_t(j), axis))
                    ++refused;
            }
        }
    } while (splits > 0);
    if (stuck > 0) {
        LayoutGrid();
        refused = 0;
    }
    // The user is told how many tiles stay too large, not how many splits the last pass missed.
    int64_t tooLarge = 0;
    if (refused > 0)
        for (int64_t j = 0; j < tileCount; ++j)
            if (IsTooLarge(int32_t(j), 0) || IsTooLarge(int32_t(j), 1))
                ++tooLarge;
    ReportRefusedSplits(refused, tooLarge,
                        "The tile table's %d tiles are too few for this tile size and overlap: "
                        "%lld tiles stay larger than the tile size.");
}

void cSegments::SegmentLineTiling()
{
    cDocument* doc = document;
    std::memset(rects, 0, sizeof(float[4]) * kCapacity);
    std::fill(flags, flags + kCapacity, 0);
    tileCount = 1;
    std::memcpy(rects[0], doc->GetRange(), sizeof(float[4]));
    int64_t refused = 0;
    for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        if (!(o->flags & OBJ_OWN_VALUES))
            continue;
        float x = o->bbox[0];
        bool onEdge = false;
        for (int64_t j = 0; j < tileCount && !onEdge; ++j)
            onEdge = rects[j][0] == x || rects[j][2] == x;
        if (!onEdge)
            for (int64_t j = 0; j < tileCount;) {
                if (rects[j][0] <= x && x <= rects[j][2]) {
                    if (InsertTileColumn(int32_t(j), x)) {
                        j += 2;
                        continue;
                    }
                    if (NoRoomToSplit(int32_t(j), 0))
                        ++refused;
                }
                ++j;
            }
        float y = o->bbox[3];
        onEdge = false;
        for (int64_t j = 0; j < tileCount && !onEdge; ++j)
            onEdge = rects[j][1] == y || rects[j][3] == y;
        if (!onEdge)
            for (int64_t j = 0; j < tileCount; ++j)
                if (rects[j][1] <= y && y <= rects[j][3]) {
                    if (!InsertTileRow(int32_t(j), y) && NoRoomToSplit(int32_t(j), 1))
                        ++refused;
                    break;
                }
    }
    ReportRefusedSplits(refused, refused, "The drawing has more segment lines than the %d tiles of the tile table can hold: "
                                 "%lld splits were left out.");
}

// Tells the user once per new shortfall (the number shown in the message); the same layout
// computed again says nothing more.
cSegments::Told& cSegments::ToldForShown() { return told[document->ShownColourSet()]; }

void cSegments::FollowColourPlaces(const std::vector<int>& place)
{
    std::map<std::array<uint64_t, 4>, Told> moved;
    for (const auto& [colours, t] : told) {
        std::array<uint64_t, 4> now = {0, 0, 0, 0};
        bool gone = false;
        for (size_t c = 0; c < 256 && !gone; ++c)
            if ((colours[c / 64] >> (c % 64)) & 1) {
                gone = c >= place.size() || place[c] < 0 || place[c] >= 256;
                if (!gone)
                    now[size_t(place[c] / 64)] |= uint64_t(1) << (place[c] % 64);
            }
        if (!gone)
            moved[now] = t;
    }
    told = std::move(moved);
}

void cSegments::ReportRefusedSplits(int64_t refused, int64_t shown, const char* format)
{
    lastRefused = refused;
    lastShown = shown;
    lastShortfallText = format;
    if (quiet)
        return;
    Told& t = ToldForShown();
    if (refused > 0 && refused != t.refused && document->GetMainFrame())
        document->GetMainFrame()->ShowMessageText(wxString::Format(format, kCapacity, (long long)shown), "Orvane");
    t.refused = refused;
    refusedSplits = refused;
}

void cSegments::ReportTooManyTiles(float W, float H, float Tx, float Ty)
{
    const float at[4] = {W, H, Tx, Ty};
    if (quiet)
        return;
    Told& t = ToldForShown();
    if (std::equal(at, at + 4, t.tooManyAt))
        return;
    std::copy(at, at + 4, t.tooManyAt);
    const wxString why = TileSizeRefusal(Tx, Ty);
    if (!why.empty() && document->GetMainFrame())
        document->GetMainFrame()->ShowMessageText(why + " Until the tile size is changed, the drawing is one tile.",
                                                  "Orvane");
}

void cSegments::TellLastTiling()
{
    if (quiet || !document->GetMainFrame())
        return;
    if (tooManyForTable) {
        ToldForShown() = Told();
        // Said for the size the tiling had: a range measured since may give the drawing's size
        // other proportions.
        const float size[2] = {document->size[0], document->size[1]};
        document->size[0] = tooManyAt[0];
        document->size[1] = tooManyAt[1];
        ReportTooManyTiles(tooManyAt[0], tooManyAt[1], tooManyAt[2], tooManyAt[3]);
        document->size[0] = size[0];
        document->size[1] = size[1];
    } else if (lastRefused > 0 && lastShortfallText) {
        ToldForShown() = Told();
        ReportRefusedSplits(lastRefused, lastShown, lastShortfallText);
    }
}

// A split of tile i that the table has no room for (rather than one refused for its place).
bool cSegments::NoRoomToSplit(int32_t i, int axis) const
{
    if (axis == 0)
        return tileCount >= kInsertLimit;
    int64_t k = 0;
    while (i + k < tileCount && Near(rects[i + k][1], rects[i][1]))
        ++k;
    return tileCount + k > kInsertLimit;
}

// ---- tile sizes the table can hold ----

int64_t cSegments::TilesForSize(float tx, float ty) const
{
    bool flatX, flatY;
    float W, H;
    if (!TilingSize(document, flatX, flatY, W, H) || !HasTileSize(tx, ty))
        return 1;
    auto count = [&](float a, float t, float b, float u) {
        const int64_t nx = flatX ? 1 : CeilCount(a / t), ny = flatY ? 1 : CeilCount(b / u);
        return TooManyTiles(nx, ny) ? int64_t(kCapacity) + 1 : nx * ny;
    };
    // The plain grid counts from sizes rounded to two decimals, the tiling from sizes and tile
    // sizes rounded to one; both must fit.
    const int64_t grid = count(float(RoundDecimals(W, 2)), tx, float(RoundDecimals(H, 2)), ty);
    const float Tx = float(RoundDecimals(tx, 1)), Ty = float(RoundDecimals(ty, 1));
    const int64_t tiling = HasTileSize(Tx, Ty)
                               ? count(float(RoundDecimals(W, 1)), Tx, float(RoundDecimals(H, 1)), Ty)
                               : 1;
    return std::max(grid, tiling);
}

std::array<float, 2> cSegments::SmallestTileSize(float tx, float ty, bool growX, bool growY) const
{
    auto fits = [this](float x, float y) { return TilesForSize(x, y) <= kCapacity; };
    if (fits(tx, ty) || !(tx > 0 && ty > 0 && std::isfinite(tx) && std::isfinite(ty)))
        return {tx, ty};
    const float W = document->size[0], H = document->size[1];
    // With one side kept, the other may not be able to help (the kept side alone gives more rows
    // or columns than the table holds): then both grow.
    auto sizeAt = [&](double k, bool gx, bool gy) {
        return std::array<float, 2>{float(gx ? tx * k : tx), float(gy ? ty * k : ty)};
    };
    const double top = std::max({1.0, double(W) / tx, double(H) / ty}) * 2 + 1;
    if (!growX && !growY)
        growX = growY = true;
    if (!fits(sizeAt(top, growX, growY)[0], sizeAt(top, growX, growY)[1]))
        growX = growY = true;
    double lo = 1, hi = top;
    for (int step = 0; step < 60; ++step) {
        const double mid = (lo + hi) / 2;
        const auto s = sizeAt(mid, growX, growY);
        (fits(s[0], s[1]) ? hi : lo) = mid;
    }
    // Up to the next tenth of a millimetre, as the tile size is shown and typed.
    auto up = [](float v) { return float(std::ceil(double(v) * 10.0 - 1e-6) / 10.0); };
    std::array<float, 2> s = sizeAt(hi, growX, growY);
    s = {growX ? up(s[0]) : tx, growY ? up(s[1]) : ty};
    for (int guard = 0; guard < 100 && !fits(s[0], s[1]); ++guard)
        s = {growX ? s[0] + 0.1f : s[0], growY ? s[1] + 0.1f : s[1]};
    return s;
}

wxString cSegments::TileSizeRefusal(float tx, float ty, bool* heightAlone) const
{
    const bool wChanged = tx != document->segmSize[0], hChanged = ty != document->segmSize[1];
    if (heightAlone)
        *heightAlone = hChanged && !wChanged;
    if (TilesForSize(tx, ty) <= kCapacity)
        return wxString();
    const std::array<float, 2> least = SmallestTileSize(tx, ty, wChanged || !hChanged, hChanged || !wChanged);
    const int unit = document->GetUnit(), decimals = document->decimals;
    const wxString name = document->GetUnitName();
    auto size = [&](float w, float h) {
        return orvane::FormatLength(w, unit, decimals) + " x " + orvane::FormatLength(h, unit, decimals) + " " + name;
    };
    return "A tile size of " + size(tx, ty) + " needs more tiles than the " + wxString::Format("%d", kCapacity) +
           " the tile table holds for this drawing. The smallest tile size for this drawing is " +
           size(least[0], least[1]) + ".";
}

// ---- keeping the user's tiles ----

void cSegments::Table::Take(const cSegments& s)
{
    count = s.tileCount;
    rects.assign(&s.rects[0][0], &s.rects[0][0] + 4 * cSegments::kCapacity);
    flags.assign(s.flags, s.flags + cSegments::kCapacity);
    rangeEnd[0] = s.rangeEnd[0];
    rangeEnd[1] = s.rangeEnd[1];
    refused = s.refusedSplits;
}

void cSegments::Table::Put(cSegments& s) const
{
    s.tileCount = count;
    std::copy(rects.begin(), rects.end(), &s.rects[0][0]);
    std::copy(flags.begin(), flags.end(), s.flags);
    s.rangeEnd[0] = rangeEnd[0];
    s.rangeEnd[1] = rangeEnd[1];
    s.refusedSplits = refused;
}

bool cSegments::Table::Same(const cSegments& s) const
{
    if (s.tileCount != count)
        return false;
    const size_t n = size_t(count);
    return std::equal(&s.rects[0][0], &s.rects[0][0] + 4 * n, rects.begin()) &&
           std::equal(s.flags, s.flags + n, flags.begin(),
                      [](int32_t a, int32_t b) { return (a & TILE_SKIP) == (b & TILE_SKIP); });
}

const char* const cSegments::kLaidAnewText =
    "The drawing's area changed, so its tiles were laid out anew: borders you moved, split lines "
    "and tiles you switched off are gone.";

bool cSegments::IsFreshTiling() { return IsFreshTilingOver(document->GetRange()); }

bool cSegments::IsFreshTilingOver(const float area[4])
{
    if (!HasBuffers())
        return true;
    Table now;
    now.Take(*this);
    LayOutOver(area);
    const bool fresh = now.Same(*this);
    now.Put(*this);
    return fresh;
}

bool cSegments::LaidOutWithOverlap(float x, float y)
{
    const float set[2] = {overlap[0], overlap[1]};
    SetOverlap(x, y);
    const bool laid = IsFreshTiling();
    overlap[0] = set[0];
    overlap[1] = set[1];
    return laid;
}

void cSegments::LayOutOver(const float area[4], bool tell)
{
    if (!HasBuffers())
        return;
    cDocument* d = document;
    const double sx = d->scaleX, sy = d->scaleY, ratio = d->scaleRatio;
    const float size[2] = {d->size[0], d->size[1]};
    float range[4];
    std::copy(d->range, d->range + 4, range);
    // The size as the scale gives it for this area (a range computed in between may have left
    // another height in proportion), then the tiles.
    std::copy(area, area + 4, d->range);
    const float h = area[3] - area[1];
    d->scaleRatio = h == 0.0f ? 1.0 : double((area[2] - area[0]) / h);
    const bool wasQuiet = quiet;
    quiet = quiet || !tell;
    d->SyncSizeAndScale();
    ComputeTiles();
    quiet = wasQuiet;
    std::copy(range, range + 4, d->range);
    d->scaleRatio = ratio;
    d->size[0] = size[0];
    d->size[1] = size[1];
    d->scaleX = sx;
    d->scaleY = sy;
}

void cSegments::MirrorTiles(float (*tiles)[4], int32_t* tileFlags, int64_t n, float a)
{
    if (!tiles || !tileFlags)
        return;
    for (int64_t i = 0; i < n;) {
        int64_t j = i + 1;
        while (j < n && Near(tiles[j][1], tiles[j - 1][1]))
            ++j;
        std::reverse(tiles + i, tiles + j);
        std::reverse(tileFlags + i, tileFlags + j);
        for (int64_t k = i; k < j; ++k) {
            const float x0 = tiles[k][0];
            tiles[k][0] = a - tiles[k][2];
            tiles[k][2] = a - x0;
        }
        i = j;
    }
}

bool cSegments::KeepTilesAcross(const std::function<void()>& edit)
{
    if (!HasBuffers()) {
        edit();
        return false;
    }
    Table before;
    before.Take(*this);
    float range[4];
    std::copy(document->GetRange(), document->GetRange() + 4, range);
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    const bool edited = !IsFreshTiling();
    // Tiles made for other artwork (a recolouring brought another colour's objects in) are no
    // tiles for this, whatever area they cover.
    auto shown = [this] {
        std::vector<const PathObject*> v;
        for (const PathObject* o = document->GetObjects(); o; o = o->nextObject)
            if (o->firstNode && (o->flags & OBJ_ENABLED))
                v.push_back(o);
        return v;
    };
    const std::vector<const PathObject*> objectsBefore = shown();
    edit();
    const float* r = document->GetRange();
    const bool sameArea = std::equal(range, range + 4, r) && document->GetScaleX() == sx &&
                          document->GetScaleY() == sy && shown() == objectsBefore;
    if (sameArea) {
        before.Put(*this);
        return false;
    }
    return edited && !before.Same(*this);
}

// ---- snapshots and switching ----

void cSegments::SnapshotTiles()
{
    if (!HasBuffers())
        return;
    std::memcpy(backupRects, rects, sizeof(float[4]) * kCapacity);
    std::memcpy(backupFlags, flags, sizeof(int32_t) * kCapacity);
    savedCount = int32_t(tileCount);
    document->ComputeScale(1);
    snapshotHeld = 1;
}

void cSegments::RestoreTiles()
{
    if (snapshotHeld != 1 || !HasBuffers())
        return;
    std::memcpy(rects, backupRects, sizeof(float[4]) * kCapacity);
    std::memcpy(flags, backupFlags, sizeof(int32_t) * kCapacity);
    tileCount = savedCount;
    document->ComputeScale(0);
    snapshotHeld = 0;
}

void cSegments::DeactivateAllTiles()
{
    if (!flags)
        return;
    for (int64_t i = 0; i < tileCount; ++i)
        if (!(flags[i] & TILE_LOCKED))
            flags[i] = TILE_NOT_CUT;
}

void cSegments::ActivateAllTiles()
{
    if (!flags)
        return;
    for (int64_t i = 0; i < tileCount; ++i)
        if (!(flags[i] & TILE_LOCKED))
            flags[i] = 0;
}

// ---- re-tiling after changes ----

void cSegments::RedrawTiles()
{
    document->ComputeScale(1);
    document->MatchColours();
}

// Unless the user locked it, the tiles take the tile size the user typed (or the media's).
static void TileSizeFromMedia(cDocument* doc)
{
    if (doc->lockedTilesize)
        return;
    auto seg = doc->TileSizeForNewTiles();
    doc->segmSize[0] = seg[0];
    doc->segmSize[1] = seg[1];
}

void cSegments::RefreshTiles(bool keepTileSize)
{
    cDocument* doc = document;
    if (!keepTileSize)
        TileSizeFromMedia(doc);
    SnapshotTiles();
    doc->ComputeScale(1);
    doc->MatchColours();
    doc->RefreshTileLayouts(1);
    RestoreTiles();
}

void cSegments::ResizeTiles()
{
    cDocument* doc = document;
    TileSizeFromMedia(doc);
    SnapshotTiles();
    SnapshotTiles();
    doc->ClearTileLayouts();
    for (int k = 0; k < 2; ++k) {
        doc->ComputeScale(1);
        doc->MatchColours();
    }
}
