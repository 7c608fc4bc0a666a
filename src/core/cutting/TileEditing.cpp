// The tile table's side that faces the work area: finding the border under the pointer, checking
// a border drag and its preview line, moving borders, walking rows and border lines, and removing
// the boundary between two tiles or two rows.
//
// Tiles are stored row by row from the bottom up, left to right within a row. Every neighbour
// read (tile i + 1, the next row) stays below the tile count.
#include "cutting/cSegments.h"
#include "document/ModeWords.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Compares in double with a tolerance of 0.00001, so that two floats standing for one border still
// match when rounding sets them slightly apart.
bool Eq(float a, float b)
{
    const double d = double(a) - double(b);
    return d > -0.00001 && d < 0.00001;
}

} // namespace

bool cSegments::ValidTile(int32_t i) const
{
    return rects && i >= 0 && i < tileCount;
}

// Finds the first tile of the next row when that row does not start at tile i's top, and gives -1
// when the borders meet or no row follows. With tile i from 0 to 100, a next row starting at 90 is
// returned, while one starting at 100 is not.
int32_t cSegments::RowOverlapScan(int32_t i) const
{
    if (!ValidTile(i))
        return -1;
    const float y0 = rects[i][1], y1 = rects[i][3];
    int32_t k = i + 1;
    while (k < tileCount && Eq(rects[k][1], y0) && !Eq(rects[k][1], y1))
        ++k;
    if (k < tileCount && !Eq(rects[k][1], y0) && !Eq(rects[k][1], y1))
        return k;
    return -1;
}

int32_t cSegments::SameRightEdge(int32_t k, int32_t i) const
{
    if (!ValidTile(i))
        return -1;
    // The search gives up at the first tile that ends more than 0.001 to the right of tile i, so
    // the answer depends on where k starts. A negative k starts at the first tile.
    for (int32_t m = std::max(k, 0); m < tileCount; ++m) {
        if (Eq(rects[m][2], rects[i][2]))
            return m;
        if (rects[m][2] - rects[i][2] > 0.001f)
            return -1;
    }
    return -1;
}

// ---- hit test ----

int32_t cSegments::HitTestTileBorder(int64_t px, int64_t py, int32_t* tile, int mode)
{
    if (!document || !rects)
        return 0;
    const float X = float(document->DeviceToDocX(double(px)));
    const float Y = float(document->DeviceToDocY(double(py)));
    // The pointer counts as a band reaching two pixels to each side, converted to document units
    // here, so the grab width stays the same on screen at any zoom. The tests below need Ym <= Yp,
    // so document Y has to grow with py.
    const float Xm = float(document->DeviceToDocX(double(px - 2))), Xp = float(document->DeviceToDocX(double(px + 2)));
    const float Ym = float(document->DeviceToDocY(double(py - 2))), Yp = float(document->DeviceToDocY(double(py + 2)));
    if (tileCount <= 0)
        return 0;
    auto store = [&](int32_t i) {
        if (tile)
            *tile = i;
    };
    const float* range = document->GetRange();
    // Mode 0 looks for the tile under the pointer, not a border. Where tiles overlap the lower
    // index wins, and outerBorderHit keeps its earlier value.
    if (mode == 0) {
        for (int32_t i = 0; i < tileCount; ++i) {
            const float* r = rects[i];
            if (r[0] <= X && X <= r[2] && r[1] <= Y && Y <= r[3]) {
                store(i);
                return 1;
            }
        }
        return 0;
    }
    // MoveBorderTo refuses to move anything while this is 1, so a border search must clear what
    // the last one left.
    outerBorderHit = 0;
    // Horizontal borders. The result is 1 for a plain border, 2 when the next row does not start
    // at this tile's top, and 3 when the pointer is on the next row's bottom edge. Rows are
    // scanned from the bottom up, so a border shared by two rows is reported as the top of the
    // lower tile.
    if (mode == 2) {
        for (int32_t i = 0; i < tileCount; ++i) {
            const float* r = rects[i];
            if (!(r[2] >= Xp && r[0] <= Xm))
                continue;
            if (Ym <= r[1] && r[1] <= Yp) {
                outerBorderHit = r[1] == range[1] ? 1 : 0;
                store(i);
                return RowOverlapScan(i) >= 0 ? 2 : 1;
            }
            if (Ym <= r[3] && r[3] <= Yp) {
                outerBorderHit = r[3] == rangeEnd[1] ? 1 : 0;
                store(i);
                return RowOverlapScan(i) >= 0 ? 2 : 1;
            }
            // The next row's own edge is tried last, so when both edges fall within the pointer's
            // band, tile i's top is the one taken.
            const int32_t k = RowOverlapScan(i);
            if (k >= 0 && Ym <= rects[k][1] && rects[k][1] <= Yp) {
                store(i);
                return 3;
            }
        }
        return 0;
    }
    if (mode == 1) {
        for (int32_t i = 0; i < tileCount; ++i) {
            const float* r = rects[i];
            // A tile that reaches the right end is skipped, since the tile after it in the table
            // begins the next row and would be mistaken for a neighbour below. Its left edge is
            // still found through the tile before it.
            if (r[2] >= rangeEnd[0])
                continue;
            if (!(r[1] <= Ym && Yp <= r[3]))
                continue;
            const int32_t j = i + 1;
            // A next tile that starts left of this one's right edge overlaps it, for example 0 to
            // 110 followed by 100 to 200.
            const int32_t kind = (j < tileCount && r[2] > rects[j][0]) ? 2 : 1;
            if (Xm <= r[0] && r[0] <= Xp) {
                outerBorderHit = r[0] == range[0] ? 1 : 0;
                store(i);
                return kind;
            }
            if (Xm <= r[2] && r[2] <= Xp) {
                outerBorderHit = r[2] == rangeEnd[0] ? 1 : 0;
                store(i);
                return kind;
            }
            if (j < tileCount && Xm <= rects[j][0] && rects[j][0] <= Xp) {
                store(i);
                return 3;
            }
        }
    }
    return 0;
}

// ---- drag check and preview ----

int32_t cSegments::BeginBorderEdit(int32_t tile, uint8_t single, uint8_t vertical, int64_t target, float pos)
{
    // The edit is kept in members so that the check and ApplyBorderEdit work from the same values.
    // borderHitKind is not passed in: both read the value it already holds, so it must be set
    // before this call.
    borderEditTile = tile;
    borderEditSingle = single;
    borderEditVertical = vertical;
    borderEditTarget = target;
    borderEditPos = pos;
    return CheckBorderEdit();
}

void cSegments::StorePreview(double x0, double y0, double x1, double y1)
{
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    if (!frame)
        return;
    // Document positions are cut to whole pixels, and Y is also flipped by the frame before the
    // points are stored.
    auto wx = [&](double x) { return int64_t(document->DocToDeviceX(x)); };
    auto wy = [&](double y) { return frame->FlipY(int64_t(document->DocToDeviceY(y))); };
    frame->StoreDragPoints(wx(x0), wy(y0), wx(x1), wy(y1));
}

// Answers 0 when the border may go to borderEditPos, with the preview line stored, and 3 when it
// may not. Tile positions are the same afterwards, as the trial move is undone.
int32_t cSegments::CheckBorderEdit()
{
    if (!document || !rects)
        return 3;
    cMainFrameLink* frame = document->GetMainFrame();
    const int32_t i = borderEditTile;
    const float p = borderEditPos;
    const float* range = document->GetRange();
    const float X0 = range[0], Y0 = range[1], X1 = rangeEnd[0], Y1 = rangeEnd[1];
    // A refusal also zeroes the stored points, so the preview of an earlier position does not stay
    // behind.
    auto refuse = [&] {
        if (frame)
            frame->StoreDragPoints(0, 0, 0, 0);
        return 3;
    };
    const uint64_t mode1 = document->modeWord2;
    const bool command = frame && frame->IsControlHeld();
    if (!borderEditVertical) {
        // With no tile chosen there is nothing to collide with, so the line runs across the whole
        // area and is accepted.
        if (i == -1) {
            StorePreview(X0, p, X1, p);
            return 0;
        }
        if (!ValidTile(i))
            return refuse();
        // The border may not pass the top of the next tile with the same right edge: if that tile
        // spans 100 to 200, a position of 210 is refused.
        const int32_t k = FindNextTileWithEdge(i, rects[i][2]);
        if (k >= 0 && p > rects[k][3])
            return refuse();
        const int32_t j = i + 1;
        if (borderHitKind == 2 && j < tileCount && rects[j][1] > p)
            return refuse();
        // The tests above look at single neighbours; this one tries the whole move and catches
        // collisions with other tiles.
        if (!BorderEditKeepsTiles())
            return refuse();
        // For a horizontal border this flag only sets the preview's length; ApplyBorderEdit moves
        // the row either way.
        if (borderEditSingle)
            StorePreview(rects[i][0], p, rects[i][2], p);
        else
            StorePreview(X0, p, X1, p);
        return 0;
    }
    if (i == -1) {
        StorePreview(p, Y0, p, Y1);
        return 0;
    }
    if (!ValidTile(i))
        return refuse();
    const bool onlyThis = command || (mode1 & M1_SINGLE_SPLIT);
    // Unless one tile alone is meant, the check starts at the lowest tile of the column and
    // climbs, because the border has to fit in every row that shares it.
    int32_t s = onlyThis ? i : FindMatchingTileBackward(i);
    const float lineX = rects[s][2];
    while (s >= 0) {
        const int32_t n = s + 1;
        if ((mode1 & M1_OVERLAP) && borderHitKind == 2 && n < tileCount && rects[n][0] > p)
            return refuse();
        // The border may not pass the far edge of the tile to its right: with a next tile from 100
        // to 200, 210 is refused.
        if (n < tileCount && p > rects[n][2])
            return refuse();
        if (onlyThis || n >= tileCount)
            break;
        s = FindNextTileWithEdge(s, lineX);
    }
    if (!BorderEditKeepsTiles())
        return refuse();
    if (borderEditSingle)
        StorePreview(p, rects[i][1], p, rects[i][3]);
    else
        StorePreview(p, Y0, p, Y1);
    return 0;
}

// ---- moving a border ----

int32_t cSegments::MoveTileBorder(int32_t i, int64_t px, int64_t py, int64_t, uint8_t vertical, int32_t kind)
{
    if (!document)
        return 0;
    const double pos = vertical ? document->DeviceToDocX(double(px)) : document->DeviceToDocY(double(py));
    MoveBorderTo(i, float(pos), vertical != 0, kind);
    return 0;
}

// Carries out the stored edit on the real table without checking it; BorderEditKeepsTiles also
// runs it as a trial.
void cSegments::ApplyBorderEdit()
{
    const int32_t i = borderEditTile;
    if (!ValidTile(i))
        return;
    if (!borderEditVertical) {
        // MoveBorderTo works forward from the tile it is given, so it needs the row's first tile
        // to move the whole row.
        MoveBorderTo(FindRowStart(i), borderEditPos, false, borderHitKind);
        return;
    }
    if (borderEditSingle) {
        MoveBorderTo(i, borderEditPos, true, borderHitKind);
        return;
    }
    int32_t t = FindMatchingTileBackward(i);
    if (!ValidTile(t))
        return;
    // The old edge is read before the loop, because the first move changes rects[t][2] and the
    // tiles above could no longer be matched by it.
    const float e = rects[t][2];
    while (t >= 0) {
        MoveBorderTo(t, borderEditPos, true, borderHitKind);
        t = FindNextTileWithEdge(t, e);
    }
}

// Moves one border and settles the edge facing it. Kind 3 drags the neighbour's near edge, other
// kinds drag the tile's own far edge. Shift or the overlap mode leaves the neighbour in place, so
// an overlap can arise. The position itself is not checked here.
void cSegments::MoveBorderTo(int32_t i, float pos, bool vertical, int32_t kind)
{
    if (outerBorderHit == 1 || !document || !ValidTile(i))
        return;
    cMainFrameLink* frame = document->GetMainFrame();
    const bool shift = frame && frame->IsShiftHeld();
    const bool overlapTool = (document->modeWord2 & M1_OVERLAP) != 0;
    if (vertical) {
        const float x = pos;
        const int32_t j = i + 1;
        const bool hasNext = j < tileCount;
        if (kind == 3) {
            if (hasNext)
                rects[j][0] = x;
        } else {
            rects[i][2] = x;
        }
        if (hasNext) {
            if (!shift && kind != 3 && !overlapTool)
                rects[j][0] = rects[i][2];
            // An overlap may stay but a gap may not. If the tile's end is pulled to 80 with Shift
            // while the next tile starts at 100, the end goes back to 100.
            if (rects[j][0] > rects[i][2])
                rects[i][2] = rects[j][0];
        }
        return;
    }
    float y = pos;
    int32_t r = i;
    // Tiles of a row are recognised here by their common top edge, so r and s must be found before
    // any top is changed.
    while (r + 1 < tileCount && Eq(rects[r + 1][3], rects[i][3]))
        ++r;
    int32_t s = r + 1;
    const bool hasNextRow = s < tileCount;
    if (hasNextRow) {
        while (s + 1 < tileCount && Eq(rects[s + 1][3], rects[r + 1][3]))
            ++s;
        // When the next row stays in place, this row's top may not sink below that row's bottom,
        // or an uncovered strip would open between them.
        if (shift || (kind != 3 && overlapTool))
            y = std::max(y, rects[r + 1][1]);
    }
    if (kind == 3) {
        // Dragging the next row's bottom above this row's top would leave a gap, so this row is
        // raised along with it.
        if (y > rects[i][3])
            for (int32_t t = i; t <= r; ++t)
                rects[t][3] = y;
    } else {
        for (int32_t t = i; t <= r; ++t)
            rects[t][3] = y;
    }
    if (kind != 3 && (shift || overlapTool))
        return;
    if (hasNextRow)
        for (int32_t t = r + 1; t <= s; ++t)
            rects[t][1] = y;
}

// Tries the edit on the real table, tests the tiles it changed and puts the old positions back.
// Unchanged tiles are not tested, so a flaw elsewhere in the table does not block a drag. Without
// the checkRects buffer the edit is accepted untested.
bool cSegments::BorderEditKeepsTiles()
{
    if (!checkRects)
        return true;
    const size_t n = size_t(tileCount);
    std::memcpy(checkRects, rects, n * sizeof(rects[0]));
    ApplyBorderEdit();
    const std::vector<int32_t> rows = RowNumbers();
    bool sound = true;
    for (size_t t = 0; t < n && sound; ++t)
        if (std::memcmp(rects[t], checkRects[t], sizeof(rects[0])) != 0)
            sound = TileFitsTable(int32_t(t), rows);
    // This must run for a failed trial too, which is why the loop above ends by its condition and
    // not by a return.
    std::memcpy(rects, checkRects, n * sizeof(rects[0]));
    return sound;
}

std::vector<int32_t> cSegments::RowNumbers() const
{
    std::vector<int32_t> rows(size_t(std::max<int64_t>(tileCount, 0)), 0);
    // A new row begins wherever the bottom edge differs from that of the tile before: bottoms 0,
    // 0, 100, 100 give rows 0, 0, 1, 1. This relies on the tiles of a row standing together.
    for (size_t i = 1; i < rows.size(); ++i)
        rows[i] = rows[i - 1] + (Eq(rects[i][1], rects[i - 1][1]) ? 0 : 1);
    return rows;
}

// Tile t has a width and a height, and shares area only with its neighbours, across a border it
// reaches over (an overlap): the tiles beside it in its row and tiles of the rows right below and
// above. A tile lying within another would be cut twice whole; one reaching into a tile further
// away makes a place that lies in more tiles than the overlaps make.
bool cSegments::TileFitsTable(int32_t t, const std::vector<int32_t>& rows) const
{
    const float* a = rects[t];
    // Written as a negated test so that a NaN edge fails as well.
    if (!(a[2] - a[0] > kMinExtent && a[3] - a[1] > kMinExtent))
        return false;
    auto within = [](float lo, float hi, float outerLo, float outerHi) {
        return lo >= outerLo - kMinExtent && hi <= outerHi + kMinExtent;
    };
    for (int32_t k = 0; k < tileCount; ++k) {
        if (k == t)
            continue;
        const float* b = rects[k];
        // Shared widths up to kMinExtent do not count, so tiles that merely touch, give or take
        // rounding, are no overlap.
        const bool shareX = std::min(a[2], b[2]) - std::max(a[0], b[0]) > kMinExtent;
        const bool shareY = std::min(a[3], b[3]) - std::max(a[1], b[1]) > kMinExtent;
        if (!shareX || !shareY)
            continue;
        const int32_t rowsApart = std::abs(rows[size_t(k)] - rows[size_t(t)]);
        if (rowsApart > 1 || (rowsApart == 0 && std::abs(k - t) > 1))
            return false;
        const bool nestX = within(a[0], a[2], b[0], b[2]) || within(b[0], b[2], a[0], a[2]);
        const bool nestY = within(a[1], a[3], b[1], b[3]) || within(b[1], b[3], a[1], a[3]);
        // Nesting must hold on both axes to be refused. Neighbours in a row normally nest in Y, so
        // X decides: 0 to 100 beside 90 to 200 passes, while 0 to 100 beside 20 to 80 does not.
        if (nestX && nestY)
            return false;
    }
    return true;
}

// ---- walking rows and border lines ----

int32_t cSegments::FindRowStart(int32_t i) const
{
    if (i < 0 || !rects)
        return 0;
    // An index past the end comes back unchanged, so the caller still has to check the result.
    if (i >= tileCount)
        return i;
    int32_t k = i;
    while (k > 0 && Eq(rects[k - 1][1], rects[i][1]))
        --k;
    return k;
}

// Walks down from tile i to the lowest tile of an unbroken run of rows that share its right edge.
// If the rows from the bottom have edges at 100, 80, 100 and 100, a start in the top row ends in
// the third, as the second breaks the run. An invalid index is returned as it is.
int32_t cSegments::FindMatchingTileBackward(int32_t i) const
{
    if (!ValidTile(i))
        return i;
    const float x = rects[i][2];
    float ref = rects[i][1];
    bool looking = false;
    int32_t result = i;
    for (int32_t k = i - 1; k >= 0; --k) {
        if (!Eq(rects[k][1], ref)) {
            // Still looking at a row change means the row just left had no matching tile, so the
            // run ends there.
            if (looking)
                break;
            looking = true;
            ref = rects[k][1];
        }
        if (looking && Eq(rects[k][2], x)) {
            result = k;
            looking = false;
        }
    }
    return result;
}

// Searches the tiles after i for a right edge at x, in the row of tile i + 1 and the row following
// it. Passing -1 starts at the first tile, and -1 is also the answer when nothing matches.
int32_t cSegments::FindNextTileWithEdge(int32_t i, float x) const
{
    if (!rects || i < -1 || i + 1 >= tileCount)
        return -1;
    float ref = rects[i + 1][1];
    int changes = 0;
    for (int32_t k = i + 1; k < tileCount; ++k) {
        if (!Eq(rects[k][1], ref)) {
            if (++changes >= 2)
                break;
            ref = rects[k][1];
        }
        if (Eq(rects[k][2], x))
            return k;
    }
    return -1;
}

int32_t cSegments::FindTileInColumn(int32_t t, int32_t row) const
{
    if (!ValidTile(t))
        return -1;
    int32_t r = 0;
    float ref = rects[0][1];
    for (int32_t k = 0; k < tileCount; ++k) {
        if (!Eq(rects[k][1], ref)) {
            ++r;
            ref = rects[k][1];
        }
        if (r > row)
            return -1;
        if (r < row)
            continue;
        if (Eq(rects[k][2], rects[t][2]))
            return k;
        // With no equal edge in the row, the nearer of two right edges is taken, and a tie goes to
        // k. For a tile from 100 to 200 and a row with 100 to 170 and 170 to 260, the distances
        // are 30 and 60, so the first is chosen.
        if (k + 1 < tileCount && rects[k][0] >= rects[t][0] && rects[k + 1][2] >= rects[t][2]) {
            const double dNext = std::abs(double(rects[k + 1][2]) - rects[t][2]);
            const double dHere = std::abs(double(rects[k][2]) - rects[t][2]);
            return dNext < dHere ? k + 1 : k;
        }
    }
    return -1;
}

int32_t cSegments::FindOverlappingTile(int32_t i) const
{
    if (!ValidTile(i))
        return -1;
    for (int32_t k = i + 1; k < tileCount; ++k)
        if (rects[k][0] >= rects[i][0] && rects[k][0] <= rects[i][2])
            return k;
    return -1;
}

bool cSegments::IsBelowMinWidth(int32_t i) const
{
    // The test needs the tile after next; the last two tiles have none and count as too narrow.
    if (!ValidTile(i) || i >= tileCount - 2)
        return true;
    const double scale = document ? document->GetScaleX() : 0.0;
    const double seg = document ? document->segmSize[0] : 0.0;
    return double(rects[i + 2][0]) - rects[i][0] <= scale * seg;
}

// ---- removing boundaries ----

void cSegments::RemoveTiles(int32_t at, int32_t n)
{
    // A range that leaves the table is refused whole, so nothing is moved in part.
    if (n <= 0 || at < 0 || at + n > tileCount)
        return;
    const int32_t rest = int32_t(tileCount) - at - n;
    std::memmove(rects[at], rects[at + n], sizeof(rects[0]) * rest);
    // The flags shift together with the rectangles, since both are looked up by the same tile
    // index.
    std::memmove(&flags[at], &flags[at + n], sizeof(flags[0]) * rest);
    tileCount -= n;
}

void cSegments::PurgeDegenerateTiles()
{
    // Only an extent of exactly zero counts, and removal stops once two tiles are left.
    for (int32_t t = 0; t < tileCount && tileCount >= 3; ++t) {
        const float* r = rects[t];
        if (r[3] - r[1] == 0 || r[2] - r[0] == 0)
            RemoveTiles(t, 1);
    }
}

bool cSegments::RemoveColumnBoundary(int32_t i)
{
    if (!ValidTile(i) || !document)
        return false;
    const int32_t j = i + 1;
    if (j >= tileCount)
        return true;
    int32_t k = j;
    while (k < tileCount && Eq(rects[k][0], rects[i][0]) && !Eq(rects[k][0], rects[i][2]))
        ++k;
    // Where the tiles overlap, the first call only trims the overlap and the boundary stays: 0 to
    // 110 before 100 to 200 becomes 0 to 100.
    if (k < tileCount && !Eq(rects[k][0], rects[i][0]) && !Eq(rects[k][0], rects[i][2])) {
        rects[i][2] = rects[j][0];
        PurgeDegenerateTiles();
        return true;
    }
    const int64_t n = tileCount;
    RemoveTiles(j, 1);
    const float X0 = document->GetRange()[0];
    // Tile i + 1 is now the one that followed the removed tile. If it starts at the area's left it
    // opens a new row, so tile i runs to the right end; otherwise tile i runs up to it. From 0,
    // 100 and 200, removing the first boundary makes tile i end at 200.
    if (i < n - 2)
        rects[i][2] = rects[i + 1][0] == X0 ? rangeEnd[0] : rects[i + 1][0];
    else
        rects[i][2] = rangeEnd[0];
    if (tileCount < 3)
        return true;
    PurgeDegenerateTiles();
    return true;
}

bool cSegments::RemoveTileBoundary(int32_t i)
{
    if (!ValidTile(i) || !document)
        return false;
    const int32_t k = RowOverlapScan(i);
    // An unmatched next row is dealt with first: tile i's top is set to that row's bottom and no
    // tile is removed.
    if (k >= 0) {
        rects[i][3] = rects[k][1];
        PurgeDegenerateTiles();
        return true;
    }
    const float y0 = rects[i][1], y1 = rects[i][3];
    int32_t c1 = 0;
    while (i + c1 < tileCount && Eq(rects[i + c1][1], y0))
        ++c1;
    int32_t c2 = 0;
    for (int32_t t = i; t < tileCount; ++t)
        if (Eq(rects[t][1], y1) && (t != i || y0 == y1))
            ++c2;
    // Both rows need the same number of tiles, counted from tile i on, and the second set must lie
    // inside the table for the reads below. On the top row c2 is 0, so the call is refused with
    // nothing changed.
    if (c1 != c2 || i + 2 * c1 > tileCount)
        return false;
    // Each tile takes the top of the tile right above it: they must be the same column, or a tile
    // would grow over its neighbours above and be cut twice there.
    for (int32_t m = 0; m < c1; ++m) {
        const float* a = rects[i + m];
        const float* b = rects[i + c1 + m];
        if (!Eq(b[1], y1) || !Eq(a[0], b[0]) || !Eq(a[2], b[2]))
            return false;
    }
    const float oldX0 = rects[i][0], oldX1 = rects[i][2];
    // The tops are copied before the upper row is removed: 0 to 100 under 100 to 200 becomes 0 to
    // 200.
    for (int32_t m = 0; m < c1; ++m)
        rects[i + m][3] = rects[i + c1 + m][3];
    RemoveTiles(i + c1, c1);
    flags[i] = 0;
    if (tileCount < 1)
        return true;
    const float top = document->GetRange()[3];
    for (int32_t t = 0; t < tileCount; ++t) {
        // A tile still ending at the removed border is stretched to the bottom of the first later
        // tile above that covers tile i's width, or to the top of the area if there is none.
        if (rects[t][3] != y1)
            continue;
        float newTop = top;
        for (int32_t u = t; u < tileCount; ++u)
            if (rects[u][1] > rects[t][3] && rects[u][0] <= oldX0 && rects[u][2] >= oldX1) {
                newTop = rects[u][1];
                break;
            }
        rects[t][3] = newTop;
    }
    PurgeDegenerateTiles();
    return true;
}
