// The artwork's extent in document units and in millimetres, the scale between them, the zoom
// that fits it into the work area, the tile size from the roll and the display units.
#include "document/cDocument.h"
#include "geometry/Geometry.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <vector>

namespace {

bool UsableScale(double s)
{
    return std::isfinite(s) && s != 0.0;
}

bool HasNodes(const PathObject* list)
{
    for (const PathObject* o = list; o; o = o->nextObject)
        if (o->firstNode)
            return true;
    return false;
}

} // namespace

namespace {

// 10 to the power e; up to 10^22 the powers are exact doubles, read from a table (every device
// step of a cut is rounded here).
double PowerOfTen(int e)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return e >= 0 && e <= 22 ? kPowers[e] : std::pow(10.0, e);
}

}  // namespace

double RoundDecimals(double value, int decimals)
{
    double up = PowerOfTen(decimals + 1);
    double t = (value * up + (value < 0 ? -5.0 : 5.0)) / 10.0;
    return std::trunc(t) / PowerOfTen(decimals);
}

// A line or a point has no extent on one axis, so its scale cannot be read from it there: the
// other axis's scale stands in (document units are the same in x and y), and with neither the
// drawing keeps one unit per millimetre. Sizes and zoom derived from the scale stay finite.
void cDocument::UsableScales(double& sx, double& sy) const
{
    bool okX = UsableScale(scaleX), okY = UsableScale(scaleY);
    sx = okX ? scaleX : okY ? scaleY : 1.0;
    sy = okY ? scaleY : okX ? scaleX : 1.0;
}

void cDocument::SettleScales()
{
    UsableScales(scaleX, scaleY);
}

void cDocument::ComputeRange()
{
    if (objects)
        ApplyObjectOps(objects, 4 | 8 | (fitArea ? 32 : 0));
    if (fitArea && objects) {
        EnabledArtworkBounds(range);
        for (PathObject* m = marks; m; m = m->nextObject)
            if (m->firstNode && !(regMarks && regMarks->InActiveColor(m)))
                UnionRect(range, m->bbox);
    }
    float w = range[2] - range[0], h = range[3] - range[1];
    scaleRatio = h == 0.0f ? 1.0 : double(w / h);
    if (AreaBeyondDrawing() && UsableScale(scaleX) && UsableScale(scaleY)) {
        // The area to cut is not the drawing (marks beside it, or some colours only): its size in
        // millimetres is its own at the drawing's scale, in its own proportions.
        size[0] = float(w / scaleX);
        if (!(resizeProportionally && ProportionalHeight(size[1])))
            size[1] = float(h / scaleY);
    } else if (resizeProportionally) {
        double aspect = GetAspectRatio();
        if (aspect != 0.0)
            size[1] = float(size[0] / aspect);
    }
    if (segments)
        segments->SetRangeEnd(range[2], range[3]);
    ApplyObjectOps(weedLines, 0xFFFFFFFEu);
    for (PathObject* o = objects; o; o = o->nextObject)
        if (o->flags & OBJ_MARK_OFF)
            o->flags |= OBJ_ENABLED;
}

bool cDocument::AreaBeyondDrawing() const
{
    return fitArea && !std::equal(range, range + 4, fileRange);
}

std::array<float, 2> cDocument::DrawingSize() const
{
    // Without the fit area the range is the whole drawing, and its size the drawing's.
    if (!AreaBeyondDrawing())
        return {size[0], size[1]};
    double sx, sy;
    UsableScales(sx, sy);
    const float w = fileRange[2] - fileRange[0], h = fileRange[3] - fileRange[1];
    std::array<float, 2> s = {float(w / sx), float(h / sy)};
    if (resizeProportionally && h != 0.0f && w != 0.0f)
        s[1] = float(s[0] / double(w / h));
    return s;
}

// Height from width through the range's proportions; false when they give none (a vertical
// line), and the caller falls back to the height's own scale.
bool cDocument::ProportionalHeight(float& h) const
{
    if (!std::isfinite(scaleRatio) || scaleRatio == 0.0)
        return false;
    h = float(size[0] / scaleRatio);
    return true;
}

void cDocument::SyncSizeAndScale()
{
    if (scaleX == 0.0 || scaleY == 0.0) {
        if (resizeProportionally)
            ProportionalHeight(size[1]);
        scaleX = double((fileRange[2] - fileRange[0]) / size[0]);
        scaleY = double((fileRange[3] - fileRange[1]) / size[1]);
    }
    SettleScales();
    size[0] = float((range[2] - range[0]) / scaleX);
    if (!(resizeProportionally && ProportionalHeight(size[1])))
        size[1] = float((range[3] - range[1]) / scaleY);
}

int cDocument::ComputeScale(int mode)
{
    if (!HasNodes(objects))
        return 0;
    SyncSizeAndScale();
    if ((mode & 1) && segments)
        segments->ComputeTiles();

    int64_t view[4] = {0, 0, 0, 0};
    if (mainFrame)
        mainFrame->GetViewRect(view);
    int64_t right = view[0] + view[2] - 1, bottom = view[1] + view[3] - 1;
    double base = double(std::min(right, bottom));
    // A hidden or collapsed work area has no proportions to correct for.
    if (right > 0 && bottom > 0) {
        double r = double(right) / double(bottom);
        float a = size[0] / size[1];
        if (a < 1 && r < 1)
            base /= std::max(r, double(a));
        else if (a > 1 && r > 1)
            base *= std::min(r, double(a));
    }
    baseExtent = base;

    double e;
    if (mode == 2)
        e = std::max((viewRect[2] - viewRect[0]) / scaleX, (viewRect[3] - viewRect[1]) / scaleY);
    else
        e = std::max(size[0], size[1]);
    double z = baseExtent / e;
    if (std::isfinite(z) && z > 0)
        zoom = z;
    else if (!(std::isfinite(zoom) && zoom > 0))
        zoom = 1.0;

    // zoom * size / range is zoom / scale whenever the range has an extent on that axis.
    double w = range[2] - range[0], h = range[3] - range[1];
    double px = w != 0 ? zoom * size[0] / w : zoom / scaleX;
    double py = h != 0 ? zoom * size[1] / h : zoom / scaleY;
    if (!std::isfinite(px) || px == 0)
        px = zoom / scaleX;
    if (!std::isfinite(py) || py == 0)
        py = zoom / scaleY;
    if (resizeProportionally)
        px = py = std::min(px, py);
    viewPixelsPerUnit[0] = pixelsPerUnit[0] = px;
    viewPixelsPerUnit[1] = pixelsPerUnit[1] = py;
    if (mode == 2)
        return 0;
    ClearViewHistory();
    std::copy(range, range + 4, viewRect);
    std::copy(range, range + 4, viewOrigin);
    return 1;
}

int cDocument::UpdateExtents(int mode)
{
    ComputeRange();
    return ComputeScale(mode);
}

void cDocument::SetSize(double width, double height)
{
    float w = float(width), h = float(height);
    if (sizeIsColourSize) {
        const float old[2] = {colourSize[0], colourSize[1]};
        colourSize[0] = w;
        colourSize[1] = h;
        // The colours' size scales the drawing, each axis by what was typed against what was shown.
        // (The drawing's size kept in the proportions of the whole file may not be its colours'
        // area at the present scale: scaling it would distort the drawing.) An axis without a colour
        // extent has nothing to scale by and keeps its scale.
        if (old[0] != 0 && w != 0)
            scaleX = scaleX / double(w / old[0]);
        if (old[1] != 0 && h != 0)
            scaleY = scaleY / double(h / old[1]);
        SettleScales();
        SyncSizeAndScale();
    } else {
        size[0] = w;
        size[1] = h;
        scaleX = double((fileRange[2] - fileRange[0]) / size[0]);
        scaleY = double((fileRange[3] - fileRange[1]) / size[1]);
        SettleScales();
        // The size typed is the drawing's; an area to cut beyond it takes its size from the scale.
        if (AreaBeyondDrawing())
            SyncSizeAndScale();
    }
    if ((size[0] > segmSize[0] || size[1] > segmSize[1]) && segments)
        segments->RedrawTiles();
}

void cDocument::SetSizeAndTiles(double width, double height)
{
    RetileEveryCombination([&] { SetSize(width, height); });
}

void cDocument::ScaleDrawing(const std::function<void()>& setScale)
{
    RetileEveryCombination([&] {
        setScale();
        BackupColours();
        EnableAllColours();
        RestoreColours();
        if (segments && segments->HasBuffers())
            segments->ComputeTiles();
        // The size shown for the colours is theirs at the new scale (not a tile's, which may be
        // one of several or reach to marks beside them).
        ColourSizeFromTiles();
        if (size[0] > segmSize[0] || size[1] > segmSize[1]) {
            ComputeScale(1);
            MatchColours();
        }
    });
}

void cDocument::SetScalePercent()
{
    const double mmPerPoint = 25.4 / 72.0;
    size[0] = float((fileRange[2] - fileRange[0]) * mmPerPoint * scaleFactorX / 100.0);
    size[1] = float((fileRange[3] - fileRange[1]) * mmPerPoint * scaleFactorX / 100.0);
    scaleX = double((fileRange[2] - fileRange[0]) / size[0]);
    scaleY = double((fileRange[3] - fileRange[1]) / size[1]);
    SettleScales();
    if (AreaBeyondDrawing())
        SyncSizeAndScale();
}

std::array<float, 2> cDocument::GetScalePercent() const
{
    // A line has no width to compare: its height tells the percentage instead.
    int ax = (fileRange[2] - fileRange[0]) != 0 ? 0 : 1;
    double extent = fileRange[2 + ax] - fileRange[ax];
    const std::array<float, 2> drawing = DrawingSize();
    float p = 100.0f;
    if (extent != 0 && drawing[size_t(ax)] != 0)
        p = float(100.0 / ((extent * 25.4 / 72.0) / drawing[size_t(ax)]));
    return {p, p};
}

double cDocument::GetAspectRatio() const
{
    float h = fileRange[3] - fileRange[1];
    if (h == 0.0f)
        return 0.1;
    return double((fileRange[2] - fileRange[0]) / h);
}

double cDocument::GetTileRatio() const
{
    float r[4] = {0, 0, 0, 0};
    if (segments)
        segments->TilesExtent(r);
    float h = r[3] - r[1];
    if (h == 0.0f)
        return 0.1;
    return double((r[2] - r[0]) / h);
}

bool cDocument::EnabledArtworkBounds(float out[4]) const
{
    bool started = false;
    for (const PathObject* o = objects; o; o = o->nextObject) {
        if (!(o->flags & OBJ_ENABLED) || !o->firstNode)
            continue;
        if (!started)
            std::copy(o->bbox, o->bbox + 4, out);
        else
            UnionRect(out, o->bbox);
        started = true;
    }
    return started;
}

std::array<float, 4> cDocument::GetEnabledBounds() const
{
    std::array<float, 4> b = {0, 0, 0, 0};
    EnabledArtworkBounds(b.data());
    if (fitArea)
        for (PathObject* m = marks; m; m = m->nextObject)
            if (m->firstNode && !(regMarks && regMarks->InActiveColor(m)))
                UnionRect(b.data(), m->bbox);
    return b;
}

// The tile size a roll gives past the media offset, to a tenth of a millimetre: the weed frame
// around the tile (frame on each side) fits the roll as well, and the cutter's cutting width
// (limit, 0 for none) bounds a roll wider than the cutter cuts.
static std::array<float, 2> SegmentSizeOf(const float roll[2], const float offset[2], double frame,
                                          const float limit[2])
{
    auto round1 = [](double v) {
        return float(std::trunc((v * 100.0 + (v < 0 ? -5.0 : 5.0)) / 10.0) / 10.0);
    };
    auto usable = [&](int i) { return limit[i] > 0 && limit[i] < roll[i] ? double(limit[i]) : double(roll[i]); };
    const double sides = 2 * std::max(0.0, frame);
    return {round1(usable(0) - offset[0] - sides), round1(usable(1) - offset[1] - sides)};
}

std::array<float, 2> cDocument::CalcSegmentSize() const
{
    return SegmentSizeOf(rollSize, folieOffset, weedFrameDistans, cuttingWidth);
}

void cDocument::SetCuttingWidth(double mm, bool rotate90)
{
    const float width = mm > 0 ? float(mm) : 0.0f;
    cuttingWidth[rotate90 ? 1 : 0] = width;
    cuttingWidth[rotate90 ? 0 : 1] = 0;
}

std::array<float, 2> cDocument::TileSizeForNewTiles() const
{
    if (typedTileSize[0] > 0 && typedTileSize[1] > 0)
        return {typedTileSize[0], typedTileSize[1]};
    return CalcSegmentSize();
}

void cDocument::TypeTileSize(float width, float height)
{
    typedTileSize[0] = width;
    typedTileSize[1] = height;
    StoreMediaSizes();
}

const char* const cDocument::kTileSizeLaidAnewText =
    "The tile size changed, so the tiles shown were laid out anew: borders you moved, split lines and "
    "tiles you switched off are gone.";

void cDocument::EnterTileSize(float width, float height)
{
    // Tiles the user edited that the new size lays out anew: the user is told now.
    const bool edited = segments && !segments->IsFreshTiling();
    cSegments::Table before;
    if (segments)
        before.Take(*segments);
    segmSize[0] = width;
    segmSize[1] = height;
    TypeTileSize(width, height);
    RefreshTileLayouts(1);
    if (size[0] > segmSize[0] || size[1] > segmSize[1]) {
        ComputeScale(1);
        MatchColours();
    }
    if (edited && !before.Same(*segments) && mainFrame)
        mainFrame->ShowMessageText(kTileSizeLaidAnewText, "Orvane");
}

bool cDocument::TileSizeFollowsMedia()
{
    if (lockedTilesize)
        return false;
    const std::array<float, 2> s = CalcSegmentSize();
    TypeTileSize(s[0], s[1]);
    return true;
}

void cDocument::FollowMediaTileSize(const std::function<void()>& change)
{
    std::function<void(float[2])> tileOf;
    if (!lockedTilesize)
        tileOf = [this](float t[2]) { std::copy(typedTileSize, typedTileSize + 2, t); };
    FollowSettings([&] {
        RetileEveryCombination(
            [&] {
                change();
                if (TileSizeFollowsMedia())
                    tileOf(segmSize);
            },
            tileOf);
    });
}

bool cDocument::TileSizeFromTiles()
{
    if (!segments || !segments->HasBuffers() || segments->GetTileCount() < 1 || scaleX <= 0 || scaleY <= 0)
        return false;
    const float tile[2] = {segmSize[0], segmSize[1]};
    // What a tiling of these colours would take now, unless the tiles were laid out otherwise.
    const std::array<float, 2> now = TileSizeForNewTiles();
    segmSize[0] = now[0];
    segmSize[1] = now[1];
    if (segments->IsFreshTiling())
        return segmSize[0] != tile[0] || segmSize[1] != tile[1];
    // A tile with its overlaps and gaps fills the tile size it was laid out with (all but the last
    // column and row, and to the whole millimetre the grid shifts its borders by): the sizes the
    // tiles fill, most common first after the size of now, are tried until a tiling at one of
    // them puts every tile where it lies.
    constexpr size_t kTried = 4;
    std::array<std::vector<float>, 2> tried;
    for (int axis = 0; axis < 2; ++axis) {
        std::map<long, int> filled;   // in tenths of a millimetre, as the tiling rounds the size
        for (int64_t i = 0; i < segments->GetTileCount(); ++i)
            ++filled[std::lround(double(segments->FilledLength(int32_t(i), axis)) * 10.0)];
        std::vector<std::pair<int, long>> byCount;
        for (const auto& [length, count] : filled)
            if (length > 0)
                byCount.push_back({count, length});
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        tried[axis].push_back(segmSize[axis]);
        for (size_t k = 0; k < byCount.size() && k < kTried; ++k)
            tried[axis].push_back(float(byCount[k].second / 10.0));
    }
    cSegments::Table stored;
    stored.Take(*segments);
    float area[4];
    std::copy(GetRange(), GetRange() + 4, area);
    // Within a two-hundredth of a millimetre: the scale a file of an earlier version gives back
    // from its size line may move a border by a rounding of its last digit.
    const float near[2] = {float(0.005 * scaleX), float(0.005 * scaleY)};
    auto laidOutAsStored = [&] {
        if (segments->GetTileCount() != stored.count)
            return false;
        for (int64_t i = 0; i < stored.count; ++i)
            for (int k = 0; k < 4; ++k)
                if (!(std::fabs(segments->GetTileRects()[i][k] - stored.rects[size_t(i * 4 + k)]) <= near[k % 2]))
                    return false;
        return true;
    };
    for (const float w : tried[0])
        for (const float h : tried[1]) {
            segmSize[0] = w;
            segmSize[1] = h;
            segments->LayOutOver(area);
            const bool same = laidOutAsStored();
            stored.Put(*segments);
            if (same)
                return segmSize[0] != tile[0] || segmSize[1] != tile[1];
        }
    // Tiles the user edited: the tile length most of them have.
    segmSize[0] = now[0];
    segmSize[1] = now[1];
    for (int axis = 0; axis < 2; ++axis) {
        const double scale = axis == 0 ? scaleX : scaleY;
        std::map<long, int> lengths;   // in hundredths of a millimetre
        std::map<long, int> starts;
        for (int64_t i = 0; i < segments->GetTileCount(); ++i) {
            const float* r = segments->GetTileRects()[i];
            ++lengths[std::lround((double(r[axis + 2]) - r[axis]) / scale * 100.0)];
            ++starts[std::lround(double(r[axis]) / scale * 100.0)];
        }
        // One column (or row) that fits the tile size in use says nothing against it.
        if (starts.size() < 2 && lengths.rbegin()->first <= std::lround(double(segmSize[axis]) * 100.0))
            continue;
        long best = 0;
        int most = 0;
        for (const auto& [length, count] : lengths)
            if (count >= most) {
                best = length;
                most = count;
            }
        if (best > 0)
            segmSize[axis] = float(best / 100.0);
    }
    return segmSize[0] != tile[0] || segmSize[1] != tile[1];
}

void cDocument::SetRollSize(double length, double width, bool rotate90)
{
    rollSize[0] = float(rotate90 ? length : width);
    rollSize[1] = float(rotate90 ? width : length);
}

cDocument::MediaSizes cDocument::MediaForCutter(bool newModel, double maxLength, double maxWidth, bool rotateBefore,
                                                bool rotateAfter) const
{
    const std::array<float, 2> typed = TileSizeForNewTiles();
    MediaSizes m = {{rollSize[0], rollSize[1]}, {typed[0], typed[1]}};
    const bool turned = rotateBefore != rotateAfter;
    if (newModel) {
        m.roll[0] = float(rotateAfter ? maxLength : maxWidth);
        m.roll[1] = float(rotateAfter ? maxWidth : maxLength);
    } else if (turned) {
        std::swap(m.roll[0], m.roll[1]);
    }
    if (newModel && !lockedTilesize) {
        const float limit[2] = {rotateAfter ? 0.0f : float(maxWidth), rotateAfter ? float(maxWidth) : 0.0f};
        const std::array<float, 2> t = SegmentSizeOf(m.roll, folieOffset, weedFrameDistans, limit);
        m.tile[0] = t[0];
        m.tile[1] = t[1];
    } else if (turned) {
        std::swap(m.tile[0], m.tile[1]);
    }
    return m;
}

void cDocument::FollowCutter(bool newModel, double maxLength, double maxWidth, bool rotateBefore, bool rotateAfter)
{
    const MediaSizes m = MediaForCutter(newModel, maxLength, maxWidth, rotateBefore, rotateAfter);
    const bool turned = rotateBefore != rotateAfter;
    std::function<void(float[2])> tileOf;
    if (newModel && !lockedTilesize)
        tileOf = [m](float t[2]) { std::copy(m.tile, m.tile + 2, t); };
    else if (turned)
        tileOf = [](float t[2]) { std::swap(t[0], t[1]); };
    RetileEveryCombination(
        [&] {
            std::copy(m.roll, m.roll + 2, rollSize);
            std::copy(m.tile, m.tile + 2, typedTileSize);
            // The combination shown keeps a tile size of its own, turned with the media.
            if (tileOf)
                tileOf(segmSize);
        },
        tileOf);
}

void cDocument::SetMediaOffset(double along, double across, bool rotate90)
{
    folieOffset[0] = float(rotate90 ? along : across);
    folieOffset[1] = float(rotate90 ? across : along);
}

double cDocument::UnitFactor() const
{
    return metricsType == 2 ? 25.4 : metricsType == 1 ? 10.0 : 1.0;
}

wxString cDocument::GetUnitName() const
{
    return metricsType == 2 ? "inch" : metricsType == 1 ? "cm" : "mm";
}

void cDocument::SetExcludedObjectsEnabled(uint32_t v)
{
    for (PathObject* o = objects; o; o = o->nextObject)
        if (o->flags & OBJ_MARK_OFF) {
            if (v == 0)
                o->flags |= OBJ_ENABLED;
            else
                o->flags &= ~uint64_t(OBJ_ENABLED);
        }
}

double cDocument::OffsetFromFirstTile(double v) const
{
    if (!segments || !segments->GetTileRects())
        return v;
    return v - segments->GetTileRects()[0][0];
}

void cDocument::DeleteAllMarks()
{
    if (!marks)
        return;
    auto drop = [this] {
        while (marks)
            DeleteMark(marks);
        MatchColours();
        UpdateColourSelection();
    };
    KeepingTiles(drop);
}

void cDocument::RetileOnExtentChange()
{
    auto round2 = [](double v) { return std::trunc((v * 1000.0 + (v < 0 ? -5.0 : 5.0)) / 10.0) / 100.0; };
    float t[4] = {0, 0, 0, 0};
    if (segments)
        segments->TilesExtent(t);
    if (round2(t[2] - t[0]) == round2(range[2] - range[0]) && round2(t[3] - t[1]) == round2(range[3] - range[1]))
        return;
    if (segments)
        segments->ComputeTiles();
    modeWord1 &= ~uint64_t(0x800);
    for (PathObject* o = objects; o && o->firstNode; o = o->nextObject)
        if (o->flags & OBJ_ENABLED)
            o->flags &= ~uint64_t(OBJ_SELECTED);
    for (auto& v : rubberBand)
        v = 0;
}
