/*
 * Turns a job's points into animation frames and paints one frame of them. Points come in through
 * Add; BuildFrames then gives each segment, the stretch between two neighbouring points, a run of
 * frame numbers, and Frame turns a number back into a segment and a fraction along it. Points
 * added later have no frames until BuildFrames runs again. PaintPreview, PreviewChangedRect and
 * PreviewViewOnJob share one mapping from millimetres with y upward to scroll-area pixels with y
 * downward, so that their pixels agree.
 */
#include "cutting/PreviewModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShortSegment = 5.0;
constexpr double kShortFactor = 15.0;
// A segment's run of fractions stops here. Its end point is shown by fraction 0 of the next
// segment or by the final frame, and 0.99 instead of 1.0 absorbs the rounding of the summed steps.
constexpr double kSegmentDone = 0.99;
// Margin around a changed knife picture and arrow, in pixels.
constexpr int kKnifeMargin = 48;
constexpr int kArrowMargin = 14;

// A pixel coordinate cut toward zero; values beyond the int range are held at its ends.
int Pixel(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught here
    // too. Converting a NaN or an out-of-range double to int is undefined.
    if (!(v > -2e9))
        return -2000000000;
    if (!(v < 2e9))
        return 2000000000;
    return int(v);
}

// h is the drawing height in millimetres, from which y is flipped: with zoom 2 and h 100, y = 30
// lands on pixel (100 - 30) * 2 = 140.
struct Mapping {
    double zoom;
    double h;
    double px(double x) const { return x * zoom; }
    double py(double y) const { return (h - y) * zoom; }
};

}  // namespace

// The three arrays grow together, so one index serves all of them. A point's kind describes the
// segment that ends at it, not the one that starts there.
void PreviewModel::Add(Kind k, double x, double y)
{
    kind.push_back(k);
    xs.push_back(x);
    ys.push_back(y);
}

// Leaves no point at all, not even the origin that the constructor adds. Frame then answers
// segment 0, fraction 0, and PaintPreview stops after the media.
void PreviewModel::Clear()
{
    xs.clear();
    ys.clear();
    kind.clear();
    frameStart.clear();
    shortSegment.clear();
    lastFrame = 0;
}

void PreviewModel::JobExtents(double* ex, double* ey) const
{
    // Starting from 0 is what includes the origin: points with x from 10 to 40 give an extent of
    // 40, not 30.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        x0 = std::min(x0, xs[i]);
        x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]);
        y1 = std::max(y1, ys[i]);
    }
    *ex = x1 - x0;
    *ey = y1 - y0;
}

double PreviewModel::SpeedStep(int32_t speed, double current)
{
    switch (speed) {
    case 0: return 0.025;
    case 1: return 0.01;
    case 2: return 0.25;
    default: return current;
    }
}

void PreviewModel::BuildFrames(double speedStep)
{
    frameStart.clear();
    shortSegment.clear();
    lastFrame = 0;
    if (kind.empty())
        return;
    // One segment's fractions, summed the way the animation steps them.
    for (int s = 0; s < 2; ++s) {
        // Index 0 holds the normal run, index 1 the short-segment run. A step of 0.025 gives 40
        // fractions (0 to 0.975) for a normal segment and 3 (0, 0.375, 0.75) for a short one.
        double step = s ? speedStep * kShortFactor : speedStep;
        fractions[s].assign(1, 0.0);
        double f = 0.0;
        // A step of 0 or less never reaches the end, so it leaves just the fraction 0; the size
        // limit bounds the list for a tiny step.
        while (step > 0.0 && fractions[s].size() < 100000) {
            f += step;
            if (f >= kSegmentDone)
                break;
            fractions[s].push_back(f);
        }
    }
    const size_t n = kind.size() - 1;
    if (n == 0) {
        // A job that produced nothing: the origin, then the final frame.
        frameStart.push_back(0);
        lastFrame = 1;
        return;
    }
    // One entry more than there are segments: the extra one holds the total, which is also the
    // number of the final frame.
    frameStart.resize(n + 1);
    shortSegment.resize(n);
    int64_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        double dx = xs[k + 1] - xs[k], dy = ys[k + 1] - ys[k];
        bool isShort = std::sqrt(dx * dx + dy * dy) <= kShortSegment;
        shortSegment[k] = isShort;
        frameStart[k] = count;
        // With step 0.25, a 20 mm segment takes 4 frames and a 3 mm one after it takes 1 (its step
        // of 3.75 overshoots at once), so frameStart becomes 0, 4, 5 and lastFrame 5.
        count += int64_t(fractions[isShort ? 1 : 0].size());
    }
    frameStart[n] = count;
    lastFrame = count;
}

AnimationFrame PreviewModel::Frame(int64_t index) const
{
    if (kind.empty() || frameStart.empty())
        return {0, 0.0};
    const int64_t n = int64_t(kind.size()) - 1;
    // The final frame names n, the last point, which starts no segment. PositionOf relies on this
    // to put the knife on that point.
    if (index >= lastFrame)
        return {n, 1.0};
    if (index <= 0 || n == 0)
        return {0, 0.0};
    // Finds the first segment that starts after index; the one before it holds the frame. The
    // total at frameStart[n] is left out of the search. Each run has at least the fraction 0, so
    // starts strictly increase and the offset stays inside the run. With starts 0 and 4, index 4
    // gives segment 1, fraction 0.
    auto it = std::upper_bound(frameStart.begin(), frameStart.begin() + n, index);
    int64_t k = int64_t(it - frameStart.begin()) - 1;
    return {k, fractions[shortSegment[size_t(k)] ? 1 : 0][size_t(index - frameStart[size_t(k)])]};
}

double FixedZoom(int mode)
{
    static const double zooms[12] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0};
    return mode >= 0 && mode < 12 ? zooms[mode] : 0.0;
}

int StepZoomMode(int mode, bool in)
{
    // Mode 14 still steps to 15, the last entry, and 15 stays where it is.
    if (in)
        return mode <= 14 ? mode + 1 : mode;
    return mode >= 1 ? mode - 1 : mode;
}

double FitZoom(int mode, const PreviewFitInput& in)
{
    // The next lines divide by this value, and it is also the answer when no fit can be computed,
    // so it has to be positive and finite.
    double current = in.currentZoom > 0.0 && std::isfinite(in.currentZoom) ? in.currentZoom : 1.0;
    // The usable size depends a little on the current zoom: a client width of 800 gives 798 at
    // zoom 0.5 and 799 at zoom 2.
    double w = std::trunc(in.clientWidth - 1.0 / current);
    double h = std::trunc(in.clientHeight - 1.0 / current);
    double zoom;
    switch (mode) {
    // With rotate90 the media's width runs along y, so it is fitted into the view's height and its
    // length into the view's width.
    case kZoomFitMediaWidth: zoom = in.rotate90 ? h / in.mediaY : w / in.mediaX; break;
    case kZoomFitMediaLength: zoom = in.rotate90 ? w / in.mediaX : h / in.mediaY; break;
    // The extra 5 mm leave room beside the job and keep the divisor above 0 for a job of no
    // extent: 195 mm in 800 pixels gives zoom 4.
    case kZoomFitJobWidth: zoom = in.rotate90 ? h / (in.jobY + 5.0) : w / (in.jobX + 5.0); break;
    default: zoom = in.rotate90 ? w / (in.jobX + 5.0) : h / (in.jobY + 5.0); break;
    }
    // Catches the infinity from a media size of 0, a negative result from a view without room, and
    // NaN from 0 / 0.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        return current;
    return zoom;
}

PreviewGeometry ComputePreviewGeometry(int64_t x, int64_t y, int64_t width, int64_t height, int displayWidth,
                                       int displayHeight)
{
    PreviewGeometry g;
    // Keeps the low 32 bits and reads them as signed, so a negative position held as an unsigned
    // 32-bit number comes back negative: 4294967295 becomes -1.
    g.x = int(int32_t(uint32_t(uint64_t(x))));
    g.y = int(int32_t(uint32_t(uint64_t(y))));
    if (g.x > displayWidth || g.x < -16)
        g.x = 0;
    if (g.y > displayHeight || g.y < -16)
        g.y = 0;
    // A window of no width or no height could not be found again: both fall back.
    if (width <= 0 || height <= 0 || width >= 32760 || height >= 32760) {
        width = 500;
        height = 500;
    }
    g.width = int(width);
    g.height = int(height);
    // Judged after the fallbacks above, so on replaced values. On a 1920 x 1080 display a window
    // at 0, 0 counts as maximised from 1917 wide and 1049 high.
    g.maximise = g.x <= 4 && g.y <= 4 && g.x + g.width > displayWidth - 4 && g.y + g.height > displayHeight - 32;
    // Also true when both coordinates were out of range and have been set to 0.
    g.centre = g.x == 0 && g.y == 0;
    return g;
}

PreviewInfoTexts FormatPreviewInfo(double mediaY, double mediaX, double jobY, double jobX, bool rotate90,
                                   double unitFactor, const wxString& unitName)
{
    // unitFactor is millimetres per unit: 25.4 shows 50.8 mm as 2.00. A value of 0 or less, or
    // NaN, shows plain millimetres.
    if (!(unitFactor > 0.0))
        unitFactor = 1.0;
    auto text = [&](const char* format, double mm) { return wxString::Format(format, mm / unitFactor, unitName); };
    PreviewInfoTexts t;
    t.mediaY = text(rotate90 ? "Media Width (Y): %0.2f %s" : "Media Length (Y): %0.2f %s", mediaY);
    t.mediaX = text(rotate90 ? "Media Length (X): %0.2f %s" : "Media Width (X): %0.2f %s", mediaX);
    t.jobY = text(rotate90 ? "Job Width (Y): %0.2f %s" : "Job Length (Y): %0.2f %s", jobY);
    t.jobX = text(rotate90 ? "Job Length (X): %0.2f %s" : "Job Width (X): %0.2f %s", jobX);
    return t;
}

PreviewJobSize PreviewJobSizes(double extentX, double extentY, bool haveFigures, double feed, double across,
                               bool rotate90)
{
    if (!haveFigures)
        return {extentX, extentY};
    return rotate90 ? PreviewJobSize{feed, across} : PreviewJobSize{across, feed};
}

int64_t PreviewDrawHeight(int64_t virtualHeight, double zoom)
{
    if (!(zoom > 0.0))
        return 0;
    // 801 pixels at zoom 2 give 400 after truncation and 399 as the result. The limit keeps the
    // conversion to an integer in range when the zoom is tiny.
    double h = std::trunc(double(virtualHeight) / zoom);
    return int64_t(std::min(h, 1e15)) - 1;
}

namespace {

// p and q are the ends of the current segment s, and the knife lies between them. At the final
// frame s is the last point and p and q coincide.
struct FramePosition {
    int64_t s;
    double px, py, qx, qy;   // mm
    double x, y;             // mm, the knife
    bool qIsCut;
};

// Needs at least one point; both callers return earlier for an empty model.
FramePosition PositionOf(const PreviewModel& m, int64_t frameIndex)
{
    AnimationFrame f = m.Frame(frameIndex);
    FramePosition r;
    size_t n = m.PointCount();
    r.s = std::min<int64_t>(f.segment, int64_t(n) - 1);
    size_t s = size_t(std::max<int64_t>(r.s, 0));
    // At the last point there is no next one, so q falls back to s and the fraction 1.0 moves the
    // knife nowhere.
    size_t q = s + 1 < n ? s + 1 : s;
    r.px = m.X(s);
    r.py = m.Y(s);
    r.qx = m.X(q);
    r.qy = m.Y(q);
    r.qIsCut = m.IsCut(q);
    r.x = r.px + (r.qx - r.px) * f.fraction;
    r.y = r.py + (r.qy - r.py) * f.fraction;
    return r;
}

// The arrow head at the start of segment k, in pixels; false for a segment of length 0.
bool ArrowAt(const PreviewModel& m, const Mapping& map, size_t k, int xs[3], int ys[3])
{
    double ax = map.px(m.X(k)), ay = map.py(m.Y(k));
    double bx = map.px(m.X(k + 1)), by = map.py(m.Y(k + 1));
    // The factors cancel when dx and dy are divided by their length, so the arrow has the same
    // pixel size at every zoom.
    double dx = (bx - ax) * 0.05 * 0.05, dy = (by - ay) * 0.05 * 0.05;
    double l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 0.0) || !std::isfinite(l))
        return false;
    double ux = dx / l, uy = dy / l;
    double nx = uy, ny = -ux;
    // Two base corners 3 pixels behind the point and 4.5 to each side, and a tip 12 ahead. A
    // segment running right from (100, 50) gives (97, 45), (97, 54) and (112, 50).
    xs[0] = Pixel(ax - 3 * ux + 4.5 * nx);
    ys[0] = Pixel(ay - 3 * uy + 4.5 * ny);
    xs[1] = Pixel(ax - 3 * ux - 4.5 * nx);
    ys[1] = Pixel(ay - 3 * uy - 4.5 * ny);
    xs[2] = Pixel(ax + 12 * ux);
    ys[2] = Pixel(ay + 12 * uy);
    return true;
}

bool SegmentTouches(const PixelRect& clip, const Mapping& map, double x0, double y0, double x1, double y1, double margin)
{
    // Compares bounding boxes, so a diagonal that passes beside the clip may still be drawn. That
    // costs a call but leaves nothing out.
    double a = map.px(x0), b = map.py(y0), c = map.px(x1), d = map.py(y1);
    return clip.Touches(std::min(a, c) - margin, std::min(b, d) - margin, std::max(a, c) + margin,
                        std::max(b, d) + margin);
}

}  // namespace

PreviewViewStart PreviewViewOnJob(const PreviewModel& m, double zoom, int64_t virtualWidth, int64_t virtualHeight,
                                  int clientWidth, int clientHeight)
{
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        zoom = 1.0;
    // The furthest the view can scroll; 0 when the area is smaller than the view.
    const int64_t lastX = std::max<int64_t>(0, virtualWidth - clientWidth);
    const int64_t lastY = std::max<int64_t>(0, virtualHeight - clientHeight);
    const PreviewViewStart origin{0, lastY};
    // The cuts' box in scroll-area pixels.
    const Mapping map{zoom, double(PreviewDrawHeight(virtualHeight, zoom))};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (size_t i = 1; i < m.PointCount(); ++i) {
        if (!m.IsCut(i))
            continue;
        // Both ends of each cut count, while tool-up moves do not, so a long travel does not pull
        // the view away from the cuts.
        for (size_t k : {i - 1, i}) {
            const double px = map.px(m.X(k)), py = map.py(m.Y(k));
            x0 = any ? std::min(x0, px) : px;
            x1 = any ? std::max(x1, px) : px;
            y0 = any ? std::min(y0, py) : py;
            y1 = any ? std::max(y1, py) : py;
            any = true;
        }
    }
    // One infinite or NaN bound makes the sum non-finite, so a single test covers all four.
    if (!any || !std::isfinite(x0 + x1 + y0 + y1))
        return origin;
    auto inView = [](double a, double b, int64_t start, int size) { return a >= start && b < double(start + size); };
    if (inView(x0, x1, origin.x, clientWidth) && inView(y0, y1, origin.y, clientHeight))
        return origin;
    // A few pixels of media around the job where it fits.
    constexpr double kMargin = 10.0;
    // A box from 1000 to 1200 in a view of 800 fits with its margins and is centred: start (1000 +
    // 1200 - 800) / 2 = 700. A larger box starts at its low or high end, as fromLow says.
    auto along = [&](double a, double b, int size, bool fromLow, int64_t last) {
        double start;
        if (b - a + 2 * kMargin <= size)
            start = (a + b - size) / 2.0;
        else
            start = fromLow ? a - kMargin : b + kMargin - size;
        // The inner clamp keeps the value within what llround can return; the outer one keeps the
        // view inside the scroll area.
        return std::clamp<int64_t>(int64_t(std::llround(std::clamp(start, -1e15, 1e15))), 0, last);
    };
    // The origin lies at the left and at the bottom.
    return {along(x0, x1, clientWidth, true, lastX), along(y0, y1, clientHeight, false, lastY)};
}

void PaintPreview(const PreviewModel& m, const PreviewPaintInput& in, PreviewPainter& p)
{
    const double zoom = in.zoom > 0.0 && std::isfinite(in.zoom) ? in.zoom : 1.0;
    const Mapping map{zoom, double(PreviewDrawHeight(in.virtualHeight, zoom))};
    p.Media(0, Pixel((map.h - in.mediaY) * zoom), Pixel(in.mediaX * zoom), Pixel(map.h * zoom));
    const size_t n = m.PointCount();
    if (n == 0)
        return;
    const PixelRect& clip = in.clip;
    auto line = [&](PreviewPen pen, double x0, double y0, double x1, double y1) {
        if (SegmentTouches(clip, map, x0, y0, x1, y1, 2.0))
            p.Line(pen, Pixel(map.px(x0)), Pixel(map.py(y0)), Pixel(map.px(x1)), Pixel(map.py(y1)));
    };
    // The whole job is drawn first, and the finished cuts are then drawn over it, so this order
    // must stay.
    for (size_t k = 1; k < n; ++k)
        if (m.IsCut(k))
            line(PreviewPen::Job, m.X(k - 1), m.Y(k - 1), m.X(k), m.Y(k));
    FramePosition pos = PositionOf(m, in.frameIndex);
    for (int64_t k = 0; k < pos.s; ++k)
        if (m.IsCut(size_t(k + 1)))
            line(PreviewPen::Done, m.X(size_t(k)), m.Y(size_t(k)), m.X(size_t(k + 1)), m.Y(size_t(k + 1)));
    // Without a valid position there is no knife, no position report and no arrows; the cuts are
    // already drawn.
    if (std::isnan(pos.x) || std::isnan(pos.y))
        return;
    p.Position(pos.x, pos.y);
    line(pos.qIsCut ? PreviewPen::Done : PreviewPen::Move, pos.px, pos.py, pos.x, pos.y);
    // Puts the picture's corner 15 pixels left of the knife point and 28 above it: a knife at
    // (100, 200) gives (85, 172).
    p.Knife(Pixel(pos.x * zoom - 15.0), Pixel((map.h - pos.y) * zoom - 29.0 + 1.0));
    if (!in.showDirections)
        return;
    int64_t s = in.frameIndex == 0 ? 0 : pos.s;
    for (int64_t k = 0; k < s; ++k) {
        size_t a = size_t(k), b = size_t(k + 1);
        if (!m.IsCut(b))
            line(PreviewPen::Move, m.X(a), m.Y(a), m.X(b), m.Y(b));
        // An arrow stands where a segment starts at a tool-up point, so a run of cuts gets one at
        // its beginning and not at each of its points.
        if (!m.IsCut(a) && SegmentTouches(clip, map, m.X(a), m.Y(a), m.X(a), m.Y(a), kArrowMargin)) {
            int xs[3], ys[3];
            if (ArrowAt(m, map, a, xs, ys))
                p.Arrow(xs, ys);
        }
    }
}

PixelRect PreviewChangedRect(const PreviewModel& m, const PreviewPaintInput& in, int64_t fromFrame, int64_t toFrame)
{
    // An inside-out rectangle that the first added point replaces; a model without points returns
    // it as it is.
    PixelRect r{2147483647, 2147483647, -2147483647, -2147483647};
    if (m.PointCount() == 0)
        return r;
    const double zoom = in.zoom > 0.0 && std::isfinite(in.zoom) ? in.zoom : 1.0;
    const Mapping map{zoom, double(PreviewDrawHeight(in.virtualHeight, zoom))};
    auto add = [&](double x, double y, int margin) {
        // Pixel holds values within 2e9 either way, so adding or taking off a margin cannot
        // overflow an int.
        int px = Pixel(map.px(x)), py = Pixel(map.py(y));
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        r.x0 = std::min(r.x0, px - margin);
        r.y0 = std::min(r.y0, py - margin);
        r.x1 = std::max(r.x1, px + margin);
        r.y1 = std::max(r.y1, py + margin);
    };
    if (fromFrame > toFrame)
        std::swap(fromFrame, toFrame);
    FramePosition a = PositionOf(m, fromFrame), b = PositionOf(m, toFrame);
    add(a.x, a.y, kKnifeMargin);
    add(b.x, b.y, kKnifeMargin);
    // Includes the end point of the segment the later frame is in, held at the last point of the
    // job.
    int64_t last = std::min<int64_t>(b.s + 1, int64_t(m.PointCount()) - 1);
    for (int64_t k = std::max<int64_t>(a.s, 0); k <= last; ++k)
        add(m.X(size_t(k)), m.Y(size_t(k)), kArrowMargin);
    return r;
}
