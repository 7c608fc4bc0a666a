// The plain fills of the work area: objects that show nothing but their fill. A drawing of many
// thousand small objects is mostly these, so on an image they are filled by our own scan
// conversion (cScanFill), with no path objects of the toolkit or cairo in between, and a long run
// of them is filled in bands of rows side by side. Every band fills, in drawing order, every
// object that reaches into it, clipped to its own rows: each pixel gets what one pass over the
// whole image gives it. Elsewhere (a window's own surface, a turned view) they go to cairo.
#include "workarea/WorkAreaPainter.h"
#include "workarea/ScanFill.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Below this many objects one pass on the painting thread is quicker than starting threads.
constexpr size_t kBandedRun = 2048;
// Bands are handed out one at a time, so that a thread whose rows hold little takes more of them.
constexpr int kBandsPerThread = 2;
// Rows an object's fill may reach beyond its box: anti-aliasing and the toolkit's half-pixel offset.
constexpr int kRowMargin = 2;
// Pixels an object may span either way and still be filled by our own scan conversion.
constexpr double kLargest = 16384;

wxColour ColourOf(uint32_t rgb)
{
    return wxColour((unsigned char)(rgb & 0xff), (unsigned char)((rgb >> 8) & 0xff), (unsigned char)((rgb >> 16) & 0xff));
}

// The colour as the toolkit's brush gives it to cairo; only when it differs from the last one.
void SetColour(cairo_t* cr, uint32_t rgb, uint32_t& current)
{
    if (rgb == current)
        return;
    current = rgb;
    cairo_set_source_rgba(cr, (rgb & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, ((rgb >> 16) & 0xff) / 255.0, 1.0);
}

constexpr uint32_t kNoColour = 0xFFFFFFFFu;

// How many threads fill a long run: the processors there are, at most 8.
unsigned FillThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return std::max(1u, std::min(n, 8u));
}

} // namespace

void cWorkAreaPainter::InPieces(size_t count, const std::function<void(size_t, size_t)>& work)
{
    const unsigned threads = count >= kBandedRun ? FillThreads() : 1;
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] { work(count * t / threads, count * (t + 1) / threads); });
    work(0, count / threads);
    for (std::thread& t : helpers)
        t.join();
}

void cWorkAreaPainter::FillPlainRun(wxGraphicsContext* gc, const std::vector<PlainFill>& run)
{
    if (run.empty() || !gc)
        return;
    // The toolkit fills with the pen of the outlines set (one pixel wide), which decides whether
    // it moves its fills by half a pixel; these fills are moved the same way.
    gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    const bool offset = gc->ShouldOffset();
    cairo_t* cr = fillThroughToolkit ? nullptr : static_cast<cairo_t*>(gc->GetNativeContext());
    if (!cr) {
        for (const PlainFill& f : run) {
            wxGraphicsPath path = gc->CreatePath();
            const PathObject* o = f.first;
            for (int i = 0; i < f.chain && o; ++i, o = o->nextObject)
                AddObjectToPath(path, o);
            gc->SetBrush(wxBrush(ColourOf(f.rgb), wxBRUSHSTYLE_SOLID));
            gc->FillPath(path, wxODDEVEN_RULE);
        }
        return;
    }

    auto emit = [this](cairo_t* c, const PlainFill& f) {
        const PathObject* o = f.first;
        for (int i = 0; i < f.chain && o; ++i, o = o->nextObject)
            WalkOutline(
                o, [c](double x, double y) { cairo_move_to(c, x, y); }, [c](double x, double y) { cairo_line_to(c, x, y); },
                [c](double x1, double y1, double x2, double y2, double x, double y) {
                    cairo_curve_to(c, x1, y1, x2, y2, x, y);
                });
    };

    double shift = 0;
    if (offset) {
        double x = gc->GetContentScaleFactor(), y = x;
        cairo_user_to_device_distance(cr, &x, &y);
        shift = 0.5 / std::min(std::fabs(x), std::fabs(y));
    }

    // An image of 32-bit pixels, drawn without turning and with no clip, is filled by our own
    // scan conversion: pixel = scale * outline point + offset, each way.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double sx = 1, sy = 1, dx = 0, dy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &dx, &dy);
    const bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
                       (cairo_image_surface_get_format(target) == CAIRO_FORMAT_RGB24 ||
                        cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32);
    const int width = image ? cairo_image_surface_get_width(target) : 0;
    const int height = image ? cairo_image_surface_get_height(target) : 0;
    bool direct = image && width > 0 && height > 0 && m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && sx > 0 &&
                  sy > 0 && cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE;
    if (direct) {
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        direct = x0 * sx + dx <= 0 && y0 * sy + dy <= 0 && x1 * sx + dx >= width && y1 * sy + dy >= height;
    }

    if (!direct) {
        cairo_save(cr);
        cairo_translate(cr, shift, shift);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        uint32_t current = kNoColour;
        for (const PlainFill& f : run) {
            cairo_new_path(cr);
            emit(cr, f);
            SetColour(cr, f.rgb, current);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }

    const double scaleX = m.xx * sx, offsetX = (m.x0 + shift * m.xx) * sx + dx;
    const double scaleY = m.yy * sy, offsetY = (m.y0 + shift * m.yy) * sy + dy;
    // Pixel rows and columns of an object's box, as WalkOutline places its points.
    auto column = [&](float x) { return double(int64_t(document->DocToDeviceX(x))) * scaleX + offsetX; };
    auto row = [&](float y) { return double(gestures->FlipY(double(int64_t(document->DocToDeviceY(y))))) * scaleY + offsetY; };
    struct Reach {
        int top, bottom;
        bool large;
    };
    std::vector<Reach> reach(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
        const double a = row(run[i].box[1]), b = row(run[i].box[3]);
        const double l = column(run[i].box[0]), r = column(run[i].box[2]);
        const double top = std::floor(std::min(a, b)) - kRowMargin, bottom = std::ceil(std::max(a, b)) + kRowMargin;
        const bool known = std::isfinite(top) && std::isfinite(bottom);
        reach[i].top = known ? int(std::clamp(top, -1.0, double(height))) : 0;
        reach[i].bottom = known ? int(std::clamp(bottom, -1.0, double(height))) : height;
        reach[i].large = !(std::fabs(r - l) <= kLargest && std::fabs(b - a) <= kLargest);
    }

    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const cairo_format_t format = cairo_image_surface_get_format(target);
    const cairo_antialias_t antialias = cairo_get_antialias(cr);
    const double tolerance = cairo_get_tolerance(cr);
    const unsigned threads = run.size() >= kBandedRun ? FillThreads() : 1;
    const int bands = threads > 1 ? std::min<int>(height, int(threads) * kBandsPerThread) : 1;
    std::atomic<int> next{0};
    auto work = [&] {
        cScanFill fill(tolerance);
        for (int b; (b = next.fetch_add(1)) < bands;) {
            const int top = int(int64_t(height) * b / bands), bottom = int(int64_t(height) * (b + 1) / bands);
            // An object too large for the scan conversion's curve pieces is filled by cairo, on a
            // context of the band's own.
            cairo_surface_t* s = nullptr;
            cairo_t* c = nullptr;
            uint32_t current = kNoColour;
            for (size_t i = 0; i < run.size(); ++i) {
                if (reach[i].bottom < top || reach[i].top >= bottom)
                    continue;
                const PathObject* o = run[i].first;
                if (!reach[i].large) {
                    fill.Clear();
                    for (int k = 0; k < run[i].chain && o; ++k, o = o->nextObject)
                        WalkOutline(
                            o, [&](double x, double y) { fill.MoveTo(x * scaleX + offsetX, y * scaleY + offsetY); },
                            [&](double x, double y) { fill.LineTo(x * scaleX + offsetX, y * scaleY + offsetY); },
                            [&](double x1, double y1, double x2, double y2, double x, double y) {
                                fill.CurveTo(x1 * scaleX + offsetX, y1 * scaleY + offsetY, x2 * scaleX + offsetX,
                                             y2 * scaleY + offsetY, x * scaleX + offsetX, y * scaleY + offsetY);
                            });
                    const uint32_t rgb = run[i].rgb;
                    fill.Fill(data, stride, width, top, bottom,
                              0xFF000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff));
                    continue;
                }
                if (!c) {
                    s = cairo_image_surface_create_for_data(data + size_t(top) * size_t(stride), format, width,
                                                            bottom - top, stride);
                    c = cairo_create(s);
                    cairo_matrix_t band;
                    cairo_matrix_init(&band, scaleX, 0, 0, scaleY, offsetX, offsetY - top);
                    cairo_set_matrix(c, &band);
                    cairo_set_antialias(c, antialias);
                    cairo_set_tolerance(c, tolerance);
                    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
                }
                cairo_surface_mark_dirty(s);
                cairo_new_path(c);
                emit(c, run[i]);
                SetColour(c, run[i].rgb, current);
                cairo_fill(c);
                cairo_surface_flush(s);
            }
            if (c) {
                cairo_destroy(c);
                cairo_surface_destroy(s);
            }
        }
    };
    if (threads > 1)
        objectsBanded += long(run.size());
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    cairo_surface_mark_dirty(target);
}
