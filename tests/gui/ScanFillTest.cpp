// The work area's own scan conversion against cairo, the toolkit's renderer, filling the same
// outlines by the even-odd rule: the same pixels, up to the smoothing of the edges.
#include "workarea/ScanFill.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Both renderers draw into a picture of this size, and the shapes are placed against it: a disc
// centred at x 110.4 with radius 30.1 reaches to 140.5, past the last column. At four bytes a
// pixel a row takes 480 bytes, the stride both fills are given.
constexpr int kW = 120, kH = 90;

// Receives an outline as MoveTo/LineTo/CurveTo calls.
struct Sink {
    // A shape is drawn through these callbacks, so cairo and cScanFill receive the very same
    // doubles. There is no call that closes a figure: a figure not led back to its start has to be
    // closed by the fill itself.
    std::function<void(double, double)> move, line;
    std::function<void(double, double, double, double, double, double)> curve;
};

// One outline, which may hold several figures, each begun by a move. The name appears in the
// failure trace, and a shape that gives no third value gets the tighter limit of 32 levels.
struct Shape {
    const char* name;
    std::function<void(const Sink&)> draw;
    // Where the outline crosses itself inside a pixel, the share of that pixel counted as
    // covered is an estimate: such pixels may differ more.
    int mostDifference = 32;
};

void Circle(const Sink& s, double cx, double cy, double r)
{
    // The usual factor for drawing a quarter circle as one cubic curve: with r = 33.2 the control
    // points lie about 18.34 from the ends of the arc. The four arcs end where the first began, so
    // the figure is closed.
    const double k = 0.5522847498 * r;
    s.move(cx + r, cy);
    s.curve(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    s.curve(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    s.curve(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    s.curve(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
}

// Built once and shared. The even-odd test takes the square as entry 0 and the star as entry 1, so
// new shapes belong after those two.
const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"square with a hole wound the same way",
         [](const Sink& s) {
             // Both squares run in the same direction, so a winding rule would fill the hole and
             // only even-odd leaves it empty. The .5 coordinates run each edge through the middle
             // of a pixel.
             s.move(10.5, 10.5), s.line(80.5, 10.5), s.line(80.5, 70.5), s.line(10.5, 70.5);
             s.move(30.5, 30.5), s.line(60.5, 30.5), s.line(60.5, 50.5), s.line(30.5, 50.5);
         }},
        {"star crossing itself",
         [](const Sink& s) {
             const double cx = 60, cy = 45, r = 40;
             for (int i = 0; i < 5; ++i) {
                 // Each step turns by 144 degrees, two fifths of a circle, so the lines skip a
                 // corner and cross. The first point is the top one, (60, 5).
                 const double a = -M_PI / 2 + i * 4 * M_PI / 5;
                 if (i == 0)
                     s.move(cx + r * std::cos(a), cy + r * std::sin(a));
                 else
                     s.line(cx + r * std::cos(a), cy + r * std::sin(a));
             }
         },
         128},
        {"discs, one inside another", [](const Sink& s) { Circle(s, 50.3, 44.7, 33.2), Circle(s, 55, 40, 12.6); }},
        {"two squares overlapping in one outline",
         [](const Sink& s) {
             // The common part, x 30.25 to 50 and y 30.75 to 50, lies inside both squares and so
             // stays empty under even-odd.
             s.move(5, 5), s.line(50, 5), s.line(50, 50), s.line(5, 50);
             s.move(30.25, 30.75), s.line(90.5, 30.75), s.line(90.5, 80), s.line(30.25, 80);
         },
         128},
        {"triangle beyond every side",
         [](const Sink& s) { s.move(-70.3, -20.6), s.line(200.2, 40.1), s.line(-30.7, 150.4); }},
        {"band across the left and right sides",
         [](const Sink& s) { s.move(-40, 20), s.line(170, 35.5), s.line(165, 60.2), s.line(-35, 70); }},
        {"curve leaving on the right", [](const Sink& s) { Circle(s, 110.4, 45.2, 30.1); }},
        {"dots smaller than a pixel",
         [](const Sink& s) {
             // The radii grow from 0.2 to 1.34, so the first dots cover a fraction of one pixel
             // and the last ones touch several.
             for (int i = 0; i < 20; ++i)
                 Circle(s, 6.3 + i * 5.1, 8.2 + i * 3.7, 0.2 + 0.06 * i);
         }},
        {"figure left open",
         [](const Sink& s) {
             // No line leads from (100, 80) back to (20, 80); the fill has to supply that edge.
             s.move(20, 80), s.curve(40, 10, 80, 10, 100, 80);
         }},
        {"slivers and steep edges",
         [](const Sink& s) {
             s.move(10.1, 5), s.line(10.9, 85), s.line(11.3, 5.2);
             s.move(20, 40.1), s.line(110, 40.4), s.line(110, 41.2);
             s.move(60.5, 45), s.line(61, 88), s.line(63.5, 88), s.line(61.2, 45);
         }},
    };
    return shapes;
}

// An image of kW x kH white pixels.
struct Image {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kW) * kH, 0xFFFFFFFFu);
    uint8_t* data() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * kW + x]; }
};

void FillWithCairo(const Shape& shape, Image& img, uint32_t rgb)
{
    // The surface draws straight into the image's own memory, so the image must outlive it.
    cairo_surface_t* s = cairo_image_surface_create_for_data(img.data(), CAIRO_FORMAT_RGB24, kW, kH, kW * 4);
    cairo_t* c = cairo_create(s);
    // Cairo fills by the winding rule unless told otherwise, and the square's hole would then be
    // painted.
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(c, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    shape.draw({[&](double x, double y) { cairo_move_to(c, x, y); }, [&](double x, double y) { cairo_line_to(c, x, y); },
                [&](double a, double b, double cc, double d, double e, double f) { cairo_curve_to(c, a, b, cc, d, e, f); }});
    cairo_fill(c);
    cairo_destroy(c);
    // Finishing completes any pending drawing and lets go of the image's memory before the pixels
    // are read.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
}

// Paints rows from top up to but not including bottom, so neighbouring bands can share a bound
// without painting a row twice.
void FillOurs(const Shape& shape, Image& img, uint32_t rgb, int top, int bottom)
{
    cScanFill fill(0.1);
    fill.Clear();
    shape.draw({[&](double x, double y) { fill.MoveTo(x, y); }, [&](double x, double y) { fill.LineTo(x, y); },
                [&](double a, double b, double c, double d, double e, double f) { fill.CurveTo(a, b, c, d, e, f); }});
    // The top byte is set as in the white background, which lets whole pixel words be compared.
    fill.Fill(img.data(), kW * 4, kW, top, bottom, 0xFF000000u | rgb);
}

// The largest difference of one colour channel between the pictures, and how many pixels differ
// by more than 16 levels.
std::pair<int, int> Compare(const Image& a, const Image& b)
{
    int most = 0, many = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int d = 0;
            // Shifts 0, 8 and 16 visit the three colour channels; the top byte is left out.
            for (int shift = 0; shift < 24; shift += 8)
                d = std::max(d, std::abs(int((a.at(x, y) >> shift) & 0xff) - int((b.at(x, y) >> shift) & 0xff)));
            most = std::max(most, d);
            many += d > 16;
        }
    return {most, many};
}

int Painted(const Image& img)
{
    // A pixel counts as painted once its colour is no longer pure white, so this works for any
    // fill colour but white.
    return int(std::count_if(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }));
}

TEST(ScanFill, FillsAsCairoFillsByTheEvenOddRule)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Image ours, theirs;
        // The three channels of this colour differ, so channels put in the wrong order would show
        // up as large differences.
        FillOurs(shape, ours, 0x2040C0, 0, kH);
        FillWithCairo(shape, theirs, 0x2040C0);
        // Guards against two blank pictures passing as equal.
        ASSERT_GT(Painted(theirs), 0);
        const auto [most, many] = Compare(ours, theirs);
        // Edge pixels may differ a little in how much of them counts as covered; no pixel is left
        // out or filled that cairo fills or leaves.
        EXPECT_LE(most, shape.mostDifference);
        EXPECT_LE(many, 12);
    }
}

TEST(ScanFill, EvenOddLeavesTheInnerPartsEmpty)
{
    // The star's middle and the square's hole stay white; the square's frame is filled.
    Image star, square;
    FillOurs(Shapes()[1], star, 0x000000, 0, kH);
    FillOurs(Shapes()[0], square, 0x000000, 0, kH);
    // The star's middle is enclosed twice and stays empty, while (60, 10) lies just under its top
    // point, where it is enclosed once.
    EXPECT_EQ(star.at(60, 45), 0xFFFFFFFFu);
    EXPECT_EQ(star.at(60, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(square.at(45, 40), 0xFFFFFFFFu);
    EXPECT_EQ(square.at(20, 40) & 0xFFFFFF, 0u);
    // Half a pixel row along a straight edge through its middle: half the colour, as cairo has it.
    Image theirs;
    FillWithCairo(Shapes()[0], theirs, 0x000000);
    EXPECT_EQ(square.at(20, 10), theirs.at(20, 10));
    EXPECT_EQ(square.at(10, 40), theirs.at(10, 40));
    // The edge at y 10.5 covers half of row 10: black over white leaves 127.5 of 255, stored as
    // 127.
    EXPECT_EQ(square.at(20, 10) & 0xFF, 0x7Fu);
}

TEST(ScanFill, BandsOfRowsGiveThePixelsOfOnePass)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Image whole, banded;
        FillOurs(shape, whole, 0xC02020, 0, kH);
        // The bands differ in height, one being the single row 17, and their bounds cut through
        // the shapes. A pixel's coverage must not depend on where its band starts.
        const int bounds[] = {0, 17, 18, 45, 70, kH};
        for (int i = 0; i + 1 < int(std::size(bounds)); ++i)
            FillOurs(shape, banded, 0xC02020, bounds[i], bounds[i + 1]);
        EXPECT_EQ(whole.pixels, banded.pixels);
    }
}

TEST(ScanFill, OutlinesOutsideTheImageOrBrokenPaintNothing)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The outline below begins exactly at y = kH, the first row past the image, and the two-point
    // line encloses no area. The coordinates around 1e15 do not fit a 32-bit pixel index. The last
    // two have ordinary points inside the image, yet one point that is not finite must keep the
    // whole outline from painting.
    const std::vector<Shape> outside = {
        {"left", [](const Sink& s) { s.move(-50, 10), s.line(-2, 10), s.line(-2, 60); }},
        {"right", [](const Sink& s) { s.move(kW + 1, 10), s.line(kW + 50, 10), s.line(kW + 9, 60); }},
        {"above", [](const Sink& s) { s.move(10, -30), s.line(90, -30), s.line(50, -0.5); }},
        {"below", [](const Sink& s) { s.move(10, kH), s.line(90, kH + 5), s.line(50, kH + 40); }},
        {"a line", [](const Sink& s) { s.move(10, 10), s.line(100, 80); }},
        {"far away", [](const Sink& s) { s.move(1e15, 10), s.curve(3e15, -1e15, 2e15, 1e15, 1.5e15, 80); }},
        {"infinite", [inf](const Sink& s) { s.move(10, 10), s.line(inf, 20), s.line(10, 30); }},
        {"not a number", [nan](const Sink& s) { s.move(10, 10), s.line(nan, 20), s.line(10, 30); }},
    };
    for (const Shape& shape : outside) {
        SCOPED_TRACE(shape.name);
        Image img;
        FillOurs(shape, img, 0x000000, 0, kH);
        EXPECT_EQ(Painted(img), 0);
    }
}

}  // namespace
