// What the cut preview shows, without a window: the job's points in job order, the animation
// frames over them, the zoom and fit rules, the window geometry rules, the size texts and the
// paint of one frame through a small painter interface that the canvas implements on a wxDC.
//
// The points are kept in three flat arrays and the frames as one start index per segment, so a
// job of a million segments costs some tens of megabytes whatever the animation speed.
#pragma once

#include "cutting/cPreviewSink.h"

#include <wx/string.h>
#include <cstdint>
#include <vector>

struct AnimationFrame {
    int64_t segment;   // segment k runs from point k to point k + 1
    double fraction;   // 0.0 to 1.0 along it
};

class PreviewModel : public cPreviewSink {
public:
    enum Kind : uint8_t { kMove = 0, kCut = 1 };

    // The first point: a tool-up point at the origin.
    PreviewModel() { AddMove(0.0, 0.0); }

    void AddMove(double x, double y) override { Add(kMove, x, y); }
    void AddCut(double x, double y) override { Add(kCut, x, y); }
    void Clear();

    size_t PointCount() const { return kind.size(); }
    double X(size_t i) const { return xs[i]; }
    double Y(size_t i) const { return ys[i]; }
    bool IsCut(size_t i) const { return kind[i] == kCut; }

    // Extents over all points, the origin always included.
    void JobExtents(double* ex, double* ey) const;

    // Speed entries: 0 "Normal", 1 "Slow", 2 "Fast"; any other value leaves the step.
    static double SpeedStep(int32_t speed, double current);
    // Rebuilds the frames with the speed step (fraction of a segment per frame; segments of 5 mm or
    // less take steps 15 times as large).
    void BuildFrames(double speedStep);
    int64_t LastFrame() const { return lastFrame; }
    AnimationFrame Frame(int64_t index) const;

private:
    void Add(Kind k, double x, double y);
    std::vector<double> xs, ys;
    std::vector<uint8_t> kind;
    // First frame of each segment; frameStart[n] is the last frame index.
    std::vector<int64_t> frameStart;
    // The fractions one segment passes through, for the normal and the short-segment step.
    std::vector<double> fractions[2];
    std::vector<uint8_t> shortSegment;
    int64_t lastFrame = 0;
};

// ---- zoom ----
constexpr int kZoomModes = 16;
constexpr int kZoomFitMediaWidth = 12, kZoomFitMediaLength = 13, kZoomFitJobWidth = 14, kZoomFitJobLength = 15;
// Modes 0-11: pixels per millimetre; 0 for the four fits.
double FixedZoom(int mode);
// Zoom in (+1) or out (-1) through all sixteen entries, staying within them.
int StepZoomMode(int mode, bool in);

struct PreviewFitInput {
    int clientWidth = 0, clientHeight = 0;
    double currentZoom = 1.0;
    double mediaX = 0, mediaY = 0;     // media extent along x and along y, mm
    double jobX = 0, jobY = 0;         // job extents, mm
    bool rotate90 = true;
};
// The zoom of a fit mode (12-15; any other value fits the job length). Never 0, negative or
// infinite: a fit that cannot be computed (a media size of 0, no room) keeps the current zoom.
double FitZoom(int mode, const PreviewFitInput& in);

// ---- window geometry ----
struct PreviewGeometry {
    int x, y, width, height;
    bool maximise;
    bool centre;
};
PreviewGeometry ComputePreviewGeometry(int64_t x, int64_t y, int64_t width, int64_t height, int displayWidth,
                                       int displayHeight);

// ---- size texts: media y, media x, job y, job x ----
struct PreviewInfoTexts {
    wxString mediaY, mediaX, jobY, jobX;
};
PreviewInfoTexts FormatPreviewInfo(double mediaY, double mediaX, double jobY, double jobX, bool rotate90,
                                   double unitFactor, const wxString& unitName);
// The job's sizes along x and y that the texts show: the figures the cut tells (the media it feeds
// along the feed, x with "Rotate90" and y without; how far it reaches across the media) when the
// pass gave them, else the extents of the points.
struct PreviewJobSize {
    double x, y;
};
PreviewJobSize PreviewJobSizes(double extentX, double extentY, bool haveFigures, double feed, double across,
                               bool rotate90);

// ---- painting one frame ----
enum class PreviewPen { Job, Done, Move };

class PreviewPainter {
public:
    virtual ~PreviewPainter() = default;
    virtual void Media(int x, int y, int width, int height) = 0;
    virtual void Line(PreviewPen pen, int x0, int y0, int x1, int y1) = 0;
    virtual void Arrow(const int xs[3], const int ys[3]) = 0;
    // The knife picture's top left corner.
    virtual void Knife(int left, int top) = 0;
    // The knife position in millimetres.
    virtual void Position(double x, double y) = 0;
};

struct PixelRect {
    int x0 = -2147483647, y0 = -2147483647, x1 = 2147483647, y1 = 2147483647;
    bool Touches(double ax0, double ay0, double ax1, double ay1) const
    { return ax1 >= x0 && ax0 <= x1 && ay1 >= y0 && ay0 <= y1; }
};

struct PreviewPaintInput {
    double zoom = 1.0;
    double mediaX = 0, mediaY = 0;
    int64_t virtualHeight = 0;   // pixels of the scroll area
    int64_t frameIndex = 0;
    bool showDirections = false;
    PixelRect clip;              // scroll-area pixels that need painting
};

// Drawing height in millimetres at this zoom.
int64_t PreviewDrawHeight(int64_t virtualHeight, double zoom);
// Where the view of the scroll area starts (pixels) so that the user sees the job's cuts: at the
// origin's corner (left, bottom) when they are in view from there; else centred on them, and when
// they are larger than the view along an axis, from their side nearest the origin.
struct PreviewViewStart {
    int64_t x, y;
};
PreviewViewStart PreviewViewOnJob(const PreviewModel& m, double zoom, int64_t virtualWidth, int64_t virtualHeight,
                                  int clientWidth, int clientHeight);
// Paints the frame; items entirely outside the clip are left out.
void PaintPreview(const PreviewModel& m, const PreviewPaintInput& in, PreviewPainter& p);
// The scroll-area pixels that differ between two frames (both knife pictures, the segments between
// them and their arrows).
PixelRect PreviewChangedRect(const PreviewModel& m, const PreviewPaintInput& in, int64_t fromFrame, int64_t toFrame);
