// The cut preview without a window: frames, extents, zoom and fits, window geometry, size texts
// and the paint of one frame recorded through a painter.
#include "cutting/PreviewModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<AnimationFrame> AllFrames(const PreviewModel& m)
{
    std::vector<AnimationFrame> f;
    for (int64_t i = 0; i <= m.LastFrame(); ++i)
        f.push_back(m.Frame(i));
    return f;
}

TEST(PreviewModel, FramesPerSegmentFollowTheSpeedAndTheSegmentLength)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> cuts;
        int speed;
        int64_t lastFrame;
    } cases[] = {
        {"origin only", {}, 0, 1},
        {"100 mm at normal speed", {{100, 0}}, 0, 40},
        {"100 mm slow", {{100, 0}}, 1, 99},
        {"100 mm fast", {{100, 0}}, 2, 4},
        {"5 mm: short steps", {{5, 0}}, 0, 3},
        {"zero length", {{0, 0}}, 0, 3},
        {"two segments", {{100, 0}, {100, 3}}, 0, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewModel m;
        for (auto& p : c.cuts)
            m.AddCut(p.first, p.second);
        m.BuildFrames(PreviewModel::SpeedStep(c.speed, 0.025));
        ASSERT_EQ(m.LastFrame(), c.lastFrame);
        AnimationFrame last = m.Frame(m.LastFrame());
        EXPECT_EQ(last.segment, int64_t(c.cuts.size()));
        EXPECT_EQ(last.fraction, 1.0);
        EXPECT_EQ(m.Frame(0).segment, 0);
        EXPECT_EQ(m.Frame(0).fraction, 0.0);
    }
    PreviewModel m;
    m.AddCut(5, 0);
    m.AddCut(105, 0);
    m.BuildFrames(0.025);
    std::vector<AnimationFrame> f = AllFrames(m);
    ASSERT_EQ(f.size(), 44u);
    EXPECT_DOUBLE_EQ(f[1].fraction, 0.375);
    EXPECT_DOUBLE_EQ(f[2].fraction, 0.75);
    EXPECT_EQ(f[3].segment, 1);
    EXPECT_EQ(f[3].fraction, 0.0);
    EXPECT_NEAR(f[42].fraction, 0.975, 1e-12);
    // An emptied list (a closed window) has no frames to walk.
    m.Clear();
    m.BuildFrames(0.025);
    EXPECT_EQ(m.LastFrame(), 0);
    EXPECT_EQ(m.Frame(5).segment, 0);
}

TEST(PreviewModel, AMillionSegmentsKeepFlatStorage)
{
    PreviewModel m;
    for (int i = 1; i <= 1000000; ++i)
        m.AddCut(i % 2 ? 200.0 : 0.0, i * 0.001);
    m.BuildFrames(PreviewModel::SpeedStep(1, 0.025));
    EXPECT_EQ(m.LastFrame(), 99LL * 1000000);
    AnimationFrame f = m.Frame(99LL * 500000 + 7);
    EXPECT_EQ(f.segment, 500000);
    EXPECT_NEAR(f.fraction, 0.07, 1e-12);
}

TEST(PreviewModel, ExtentsIncludeTheOrigin)
{
    PreviewModel m;
    double ex, ey;
    m.JobExtents(&ex, &ey);
    EXPECT_EQ(ex, 0);
    m.AddMove(10, 10);
    m.AddCut(20, 25);
    m.JobExtents(&ex, &ey);
    EXPECT_EQ(ex, 20);
    EXPECT_EQ(ey, 25);
}

TEST(PreviewModel, ZoomStepsAndFits)
{
    EXPECT_EQ(StepZoomMode(0, false), 0);
    EXPECT_EQ(StepZoomMode(11, true), 12);
    EXPECT_EQ(StepZoomMode(15, true), 15);
    EXPECT_EQ(FixedZoom(3), 1.0);
    EXPECT_EQ(FixedZoom(14), 0.0);

    PreviewFitInput in;
    in.clientWidth = 401;
    in.clientHeight = 201;
    in.currentZoom = 1.0;
    in.mediaX = 400;
    in.mediaY = 100;
    in.jobX = 195;
    in.jobY = 45;
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitMediaWidth, in), 2.0);
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitMediaLength, in), 1.0);
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitJobWidth, in), 4.0);
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitJobLength, in), 2.0);
    EXPECT_DOUBLE_EQ(FitZoom(99, in), 2.0);
    in.rotate90 = false;
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitMediaWidth, in), 1.0);
    EXPECT_DOUBLE_EQ(FitZoom(kZoomFitJobWidth, in), 2.0);
    // A media of size 0, or no room, never gives a zoom of 0 or infinity.
    in.mediaX = in.mediaY = 0;
    in.currentZoom = 1.5;
    EXPECT_EQ(FitZoom(kZoomFitMediaWidth, in), 1.5);
    in.clientWidth = in.clientHeight = 0;
    EXPECT_EQ(FitZoom(kZoomFitJobLength, in), 1.5);
    in.currentZoom = 0;
    EXPECT_EQ(FitZoom(kZoomFitMediaLength, in), 1.0);
}

// The view the preview opens on: a 100 x 60 mm rectangle cut from (x, y) on a 600 x 5000 mm
// media area (virtual 607 x 5007 pixels at 1 pixel per mm), seen through 400 x 300 pixels.
TEST(PreviewModel, TheViewGoesToTheJobWhereverItLies)
{
    struct Row {
        double x, y, zoom;
        int64_t viewX, viewY;
    };
    const Row rows[] = {
        // In view from the origin's corner (left, bottom): the view stays there.
        {10, 10, 1.0, 0, 5007 - 300},
        // Far along y: centred on the job (its pixels y from 5006 - 3060 to 5006 - 3000).
        {10, 3000, 1.0, 0, 5006 - 3030 - 150},
        // Far along x and y: centred both ways, within the area.
        {450, 3000, 1.0, 607 - 400, 5006 - 3030 - 150},
        // At 10 pixels per mm the job (1000 x 600 pixels) is larger than the view: its corner
        // nearest the origin at the view's, 10 pixels in.
        {200, 2000, 10.0, 2000 - 10, (5006 - 2000) * 10 + 10 - 300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << " at " << r.zoom);
        PreviewModel m;
        m.AddMove(r.x, r.y);
        m.AddCut(r.x + 100, r.y);
        m.AddCut(r.x + 100, r.y + 60);
        m.AddCut(r.x, r.y + 60);
        m.AddCut(r.x, r.y);
        m.AddMove(0, 0);
        const int64_t w = int64_t(607 * r.zoom), h = int64_t(5007 * r.zoom);
        const PreviewViewStart v = PreviewViewOnJob(m, r.zoom, w, h, 400, 300);
        EXPECT_EQ(v.x, r.viewX);
        EXPECT_EQ(v.y, r.viewY);
    }
    // No cuts at all: the origin's corner.
    PreviewModel empty;
    const PreviewViewStart v = PreviewViewOnJob(empty, 1.0, 607, 5007, 400, 300);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 5007 - 300);
}

TEST(PreviewModel, WindowGeometry)
{
    struct { int64_t x, y, w, h; int rx, ry, rw, rh; bool max, centre; } cases[] = {
        {0, 0, 0, 0, 0, 0, 500, 500, false, true},
        {100, 50, 40000, 300, 100, 50, 500, 500, false, false},
        {100, 50, 0, 300, 100, 50, 500, 500, false, false},
        {5000, -20, 600, 400, 0, 0, 600, 400, false, true},
        {2, 3, 1920, 1080, 2, 3, 1920, 1080, true, false},
        {300, 200, 640, 480, 300, 200, 640, 480, false, false},
    };
    for (const auto& c : cases) {
        PreviewGeometry g = ComputePreviewGeometry(c.x, c.y, c.w, c.h, 1920, 1080);
        EXPECT_EQ(g.x, c.rx);
        EXPECT_EQ(g.y, c.ry);
        EXPECT_EQ(g.width, c.rw);
        EXPECT_EQ(g.height, c.rh);
        EXPECT_EQ(g.maximise, c.max);
        EXPECT_EQ(g.centre, c.centre);
    }
}

TEST(PreviewModel, SizeTextsSwapWidthAndLengthWithTheAxes)
{
    PreviewInfoTexts t = FormatPreviewInfo(100, 300, 20, 40, true, 1.0, "mm");
    EXPECT_EQ(t.mediaY, "Media Width (Y): 100.00 mm");
    EXPECT_EQ(t.mediaX, "Media Length (X): 300.00 mm");
    EXPECT_EQ(t.jobY, "Job Width (Y): 20.00 mm");
    EXPECT_EQ(t.jobX, "Job Length (X): 40.00 mm");
    t = FormatPreviewInfo(100, 300, 20, 40, false, 25.4, "inch");
    EXPECT_EQ(t.mediaY, "Media Length (Y): 3.94 inch");
    EXPECT_EQ(t.mediaX, "Media Width (X): 11.81 inch");
    EXPECT_EQ(t.jobY, "Job Length (Y): 0.79 inch");
    EXPECT_EQ(t.jobX, "Job Width (X): 1.57 inch");
}

// Records what a paint draws, one line per call.
class Recorder : public PreviewPainter {
public:
    std::vector<std::string> calls;
    void Media(int x, int y, int w, int h) override { Add("media", {x, y, w, h}); }
    void Line(PreviewPen pen, int x0, int y0, int x1, int y1) override
    {
        Add(pen == PreviewPen::Job ? "job" : pen == PreviewPen::Done ? "done" : "move", {x0, y0, x1, y1});
    }
    void Arrow(const int xs[3], const int ys[3]) override { Add("arrow", {xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]}); }
    void Knife(int l, int t) override { Add("knife", {l, t}); }
    void Position(double x, double y) override
    {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << "pos " << x << " " << y;
        calls.push_back(s.str());
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (auto& c : calls)
            n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    void Add(const char* what, std::vector<int> v)
    {
        std::string s = what;
        for (int i : v)
            s += " " + std::to_string(i);
        calls.push_back(s);
    }
};

PreviewPaintInput Input(double zoom, int64_t frame, bool directions)
{
    PreviewPaintInput in;
    in.zoom = zoom;
    in.mediaX = 300;
    in.mediaY = 100;
    in.virtualHeight = int64_t((100 + 7.0) * zoom);
    in.frameIndex = frame;
    in.showDirections = directions;
    return in;
}

TEST(PreviewModel, PaintOfTheOriginOnly)
{
    PreviewModel m;
    m.BuildFrames(0.025);
    Recorder r;
    PaintPreview(m, Input(1.0, 0, true), r);
    // H = 106 at zoom 1: the media's far edge at y 6, the knife tip on the origin at (0, 106).
    std::vector<std::string> expected = {"media 0 6 300 106", "pos 0.00 0.00", "move 0 106 0 106", "knife -15 78"};
    EXPECT_EQ(r.calls, expected);
}

TEST(PreviewModel, PaintAtTheFirstAndTheLastFrame)
{
    PreviewModel m;
    m.AddMove(10, 10);
    m.AddCut(30, 10);
    m.AddCut(30, 30);
    m.BuildFrames(0.025);
    Recorder first;
    PaintPreview(m, Input(1.0, 0, true), first);
    EXPECT_EQ(first.Count("job"), 2);
    EXPECT_EQ(first.Count("done"), 0);
    EXPECT_EQ(first.Count("arrow"), 0);
    Recorder last;
    PaintPreview(m, Input(1.0, m.LastFrame(), true), last);
    EXPECT_EQ(last.Count("done"), 2 + 1);   // both cuts, and the running segment of length 0
    EXPECT_EQ(last.Count("move"), 1);
    EXPECT_EQ(last.Count("pos 30.00 30.00"), 1);
    // Arrows where a segment starts at the end of a move: the move from the origin, and the cut
    // that starts where that move ended, a horizontal segment from pixel (10, 96) to (30, 96).
    ASSERT_EQ(last.Count("arrow"), 2);
    EXPECT_EQ(last.calls.back(), "arrow 7 91 7 100 22 96");
    // Moves and arrows only on request.
    Recorder plain;
    PaintPreview(m, Input(1.0, m.LastFrame(), false), plain);
    EXPECT_EQ(plain.Count("arrow") + plain.Count("move"), 0);
}

TEST(PreviewModel, PaintSkipsWhatIsOutsideTheClipAndStopsAtAPositionThatIsNotANumber)
{
    PreviewModel m;
    for (int i = 0; i < 100; ++i)
        m.AddCut(i * 3.0, (i % 2) * 50.0);
    m.BuildFrames(0.25);
    PreviewPaintInput in = Input(1.0, 10, false);
    in.clip = PixelRect{0, 0, 20, 200};
    Recorder r;
    PaintPreview(m, in, r);
    EXPECT_LE(r.Count("job"), 9);
    EXPECT_GE(r.Count("job"), 6);

    PreviewModel bad;
    bad.AddCut(std::nan(""), 5);
    bad.BuildFrames(0.025);
    Recorder b;
    PaintPreview(bad, Input(1.0, bad.LastFrame(), true), b);
    EXPECT_EQ(b.Count("pos") + b.Count("knife"), 0);
}

TEST(PreviewModel, ChangedRectCoversBothKnifePositions)
{
    PreviewModel m;
    m.AddCut(100, 0);
    m.BuildFrames(0.025);
    PreviewPaintInput in = Input(1.0, 0, false);
    PixelRect r = PreviewChangedRect(m, in, 4, 5);
    // Frames 4 and 5 stand at 10 and 12.5 mm on the line y = 0 (pixel row 106).
    EXPECT_LE(r.x0, 10 - 15);
    EXPECT_GE(r.x1, 12 + 20);
    EXPECT_LE(r.y0, 106 - 28);
    EXPECT_GE(r.y1, 106);
    EXPECT_LT(r.x1 - r.x0, 200);
}

}  // namespace
