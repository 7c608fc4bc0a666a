// Transform lists, lengths with units, the root element's size and view box, and the final
// mapping of the image into the caller's output unit.
#include "import/SvgParserState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns the geometry an SVG writes as text into numbers, and at the end rescales the finished
// shapes. Matrices hold six floats and act as x' = m0*x + m2*y + m4, y' = m1*x + m3*y + m5;
// multiplying here makes t act on a point before the old m does. Svg elements set the resolution,
// view box, fit and size in the parser, and SvgReadLength resolves units and percentages against
// that state and the top attribute level. SvgMapImage reads the same state, so it has to run after
// the shapes are collected.
void SvgTransformMultiply(float m[6], const float t[6])
{
    float a = t[0] * m[0] + t[1] * m[2];
    float b = t[0] * m[1] + t[1] * m[3];
    float c = t[2] * m[0] + t[3] * m[2];
    float d = t[2] * m[1] + t[3] * m[3];
    float e = t[4] * m[0] + t[5] * m[2] + m[4];
    float f = t[4] * m[1] + t[5] * m[3] + m[5];
    m[0] = a; m[1] = b; m[2] = c; m[3] = d; m[4] = e; m[5] = f;
}

namespace {

bool IsTransformNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Reads the numbers between the next "(" and ")". Returns how far to advance (at least 1) and
// the count of numbers found, which may exceed max (only max are stored).
std::size_t ParseSvgTransformArgs(const char* text, const char*& open, const char*& close,
                                  float* args, int max, int* count)
{
    *count = 0;
    // The cached brackets are searched again only once the text has moved past them. A null open
    // stays null, since no "(" lies ahead.
    if (open && open < text)
        open = std::strchr(text, '(');
    if (!open)
        return 1;
    if (close && close < open)
        close = std::strchr(open, ')');
    if (!close)
        return 1;
    for (const char* s = open + 1; s < close;) {
        if (IsTransformNumberChar(*s)) {
            float v = float(SvgSpanValue(s, SvgNumberSpan(s)));
            if (*count < max)
                args[*count] = v;
            // Counting goes on past max so that the caller can see a surplus: "translate(1 2 3)"
            // stores two numbers but reports 3, and the step is dropped.
            ++*count;
            while (s < close && IsTransformNumberChar(*s))
                ++s;
        } else {
            ++s;
        }
    }
    // Leaves the caller on the ")": for "translate(10,20)" that is 15 characters on, past the name
    // and its numbers.
    return std::size_t(close - text);
}

} // namespace

// Starts from the identity, which is also the result for null text, and multiplies the steps in
// from left to right, so the last one written acts first. "translate(10,0) scale(2)" takes x = 3
// to 6 and then to 16.
void ParseSvgTransform(float out[6], const char* text)
{
    static const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(out, identity, sizeof identity);
    if (!text)
        return;
    // The next "(" and ")" are found once and reused, so a long list stays linear.
    const char* open = std::strchr(text, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    const char* s = text;
    while (*s) {
        static const struct { const char* name; int max; } steps[] = {
            {"matrix", 6}, {"translate", 2}, {"scale", 2}, {"rotate", 3}, {"skewX", 1}, {"skewY", 1},
        };
        int which = -1;
        for (int i = 0; i < 6; ++i)
            if (std::strncmp(s, steps[i].name, std::strlen(steps[i].name)) == 0) {
                which = i;
                break;
            }
        // Separators, closing brackets and unknown words are stepped over one character at a time
        // until a known name starts.
        if (which < 0) {
            ++s;
            continue;
        }
        float a[6] = {0, 0, 0, 0, 0, 0};
        int n = 0;
        s += ParseSvgTransformArgs(s, open, close, a, steps[which].max, &n);
        float t[6] = {1, 0, 0, 1, 0, 0};
        bool valid = true;
        switch (which) {
        case 0:
            valid = n == 6;
            if (valid)
                std::memcpy(t, a, sizeof t);
            break;
        case 1:
            valid = n == 1 || n == 2;
            t[4] = a[0];
            t[5] = n == 2 ? a[1] : 0.0f;
            break;
        case 2:
            valid = n == 1 || n == 2;
            t[0] = a[0];
            // A single number scales both axes alike, whereas a single translate number leaves y
            // where it is.
            t[3] = n == 2 ? a[1] : a[0];
            break;
        case 3: {
            valid = n == 1 || n == 3;
            float r = a[0] / 180.0f * 3.1415927f;
            float cs = std::cos(r), sn = std::sin(r);
            t[0] = cs; t[1] = sn; t[2] = -sn; t[3] = cs;
            // Turns about the point (a[1], a[2]) by folding the shift there and back into the
            // offset. For "rotate(90 10 0)" the offset is (10, -10), and the point (10, 0) maps to
            // itself.
            if (n == 3) {
                t[4] = a[1] - a[1] * cs + a[2] * sn;
                t[5] = a[2] - a[1] * sn - a[2] * cs;
            }
            break;
        }
        case 4:
            valid = n == 1;
            t[2] = std::tan(a[0] / 180.0f * 3.1415927f);
            break;
        case 5:
            valid = n == 1;
            t[1] = std::tan(a[0] / 180.0f * 3.1415927f);
            break;
        }
        // A step whose number count does not fit its name is left out, never half-read.
        if (valid)
            SvgTransformMultiply(out, t);
    }
}

// For callers that need no error report: text without a number simply gives 0.
float ParseSvgCoordinate(SvgParser* p, const char* text, int axis)
{
    return SvgReadLength(p, text, axis, nullptr);
}

// Converts a length to user units. Axis 0 measures percentages against the width, 1 against the
// height, and any other value against the diagonal. The optional understood flag tells a real 0
// from a failure: it turns false when no number is found or a percentage has no positive
// reference.
float SvgReadLength(SvgParser* p, const char* text, int axis, bool* understood)
{
    if (understood)
        *understood = true;
    const char* s = text;
    while (SvgIsSpace(*s))
        ++s;
    std::size_t n = SvgNumberSpan(s);
    if (n == 0) {
        if (understood)
            *understood = false;
        return 0.0f;
    }
    double v = SvgSpanValue(s, n);
    const char* u = s + n;
    const SvgAttrib& a = p->Top();
    double dpi = p->dpi;
    if (u[0] == '%') {
        // Of the nearest viewport; the drawing's view box as far as it is read while the outermost
        // element's own attributes are.
        double w = a.viewport[0] > 0.0f ? a.viewport[0] : p->view[2];
        double h = a.viewport[1] > 0.0f ? a.viewport[1] : p->view[3];
        double ref;
        // The diagonal is divided by the root of two so that a square viewport gives its own side.
        // A 300 by 400 viewport gives about 353.6.
        if (axis == 0)
            ref = w;
        else if (axis == 1)
            ref = h;
        else
            ref = SvgFastSqrt(w * w + h * h) / SvgFastSqrt(2.0);
        if (understood && !(ref > 0.0))
            *understood = false;
        return float(v / 100.0 * ref);
    }
    // Absolute units go through inches to pixels: "36pt" at 96 dpi is 36 / 72 * 96 = 48. A bare
    // number, "px" or an unknown unit falls through and counts as user units.
    if (u[0] && u[1]) {
        if (u[0] == 'p' && u[1] == 't') return float(v / 72.0 * dpi);
        if (u[0] == 'p' && u[1] == 'c') return float(v / 6.0 * dpi);
        if (u[0] == 'm' && u[1] == 'm') return float(v / 25.4 * dpi);
        if (u[0] == 'c' && u[1] == 'm') return float(v / 2.54 * dpi);
        if (u[0] == 'i' && u[1] == 'n') return float(v * dpi);
        if (u[0] == 'e' && u[1] == 'm') return float(v * a.fontSize);
        if (u[0] == 'e' && u[1] == 'x') return float(v * a.fontSize * 0.5);
    }
    return float(v);
}

// Percentages, em and ex are resolved here against the inherited size rather than in
// SvgReadLength, which would measure a percentage against the viewport. "150%" of an inherited 16
// is 24. Text without a number keeps the inherited size.
float SvgReadFontSize(SvgParser* p, const char* value, float inherited)
{
    const char* s = value;
    while (SvgIsSpace(*s))
        ++s;
    static const struct {
        const char* name;
        float size;
    } keywords[] = {
        {"xx-small", 9.6f}, {"x-small", 12.0f}, {"small", 13.333333f}, {"medium", 16.0f},
        {"large", 19.2f},   {"x-large", 24.0f}, {"xx-large", 32.0f},
    };
    // The relative words have to be tested before the table: its entries match as prefixes, so
    // "larger" would be taken for "large" and "smaller" for "small".
    if (std::strncmp(s, "larger", 6) == 0)
        return inherited * 1.2f;
    if (std::strncmp(s, "smaller", 7) == 0)
        return inherited / 1.2f;
    for (const auto& k : keywords)
        if (std::strncmp(s, k.name, std::strlen(k.name)) == 0)
            return k.size;
    std::size_t n = SvgNumberSpan(s);
    if (n == 0)
        return inherited;
    double v = SvgSpanValue(s, n);
    const char* u = s + n;
    double size;
    // With the relative units handled in these branches, the axis passed on to ParseSvgCoordinate
    // has no effect.
    if (u[0] == '%')
        size = v / 100.0 * inherited;
    else if (u[0] == 'e' && u[1] == 'm')
        size = v * inherited;
    else if (u[0] == 'e' && u[1] == 'x')
        size = v * inherited * 0.5;
    else
        size = ParseSvgCoordinate(p, s, 2);
    // A negative size is an error; the inherited one stays.
    return size >= 0.0 && std::isfinite(size) ? float(size) : inherited;
}

bool SvgInkscapeBefore092(const char* version)
{
    // "0.48.4 r9939", "0.91 r13725", "0.92.4 (5da689c313, 2019-01-14)", "1.2 (dc2aeda, 2022-05-15)"
    char* end = nullptr;
    // Only the first two numbers count, as strtol stops at each dot: "0.48.4" gives 0 and 48 and
    // is true, "0.92.4" gives 92 and is false, and "1.2" already fails on its major number.
    long major = std::strtol(version, &end, 10);
    if (end == version || major != 0 || *end != '.')
        return false;
    const char* m = end + 1;
    long minor = std::strtol(m, &end, 10);
    return end != m && minor < 92;
}

// Runs for outer and inner svg elements alike. attrs holds names and values in turn and ends with
// a null name.
void SvgReadRootAttributes(SvgParser* p, const char** attrs)
{
    // Only the outermost svg element sets the drawing's size and view box.
    bool root = !p->rootSeen;
    p->rootSeen = true;
    // One entry per svg element, true for an inner one, which is also the case in which
    // SvgReadInnerViewport pushes an attribute level.
    p->svgLevels.push_back(!root);
    if (!root) {
        SvgReadInnerViewport(p, attrs);
        return;
    }
    // Inkscape before 0.92 drew at 90 pixels per inch; its files say so in their version. The
    // lengths of the root element below already follow that choice.
    for (int i = 0; root && attrs[i]; i += 2)
        if (std::strcmp(attrs[i], "inkscape:version") == 0 && SvgInkscapeBefore092(attrs[i + 1]))
            p->dpi = 90.0f;
    // A second pass, because the version may be written after the size: width="1in" has to become
    // 90 in such a file whatever the attribute order.
    for (int i = 0; attrs[i]; i += 2) {
        const char* name = attrs[i];
        const char* value = attrs[i + 1];
        if (std::strcmp(name, "width") == 0) {
            if (root) p->image->width = ParseSvgCoordinate(p, value, 0);
        } else if (std::strcmp(name, "height") == 0) {
            if (root) p->image->height = ParseSvgCoordinate(p, value, 1);
        } else if (std::strcmp(name, "viewBox") == 0) {
            if (root)
                SvgReadViewBox(value, p->view);
        } else if (std::strcmp(name, "preserveAspectRatio") == 0) {
            if (root)
                SvgReadAspect(value, &p->fit);
        } else {
            ParseSvgAttribute(p, name, value);
        }
    }
    // What the drawing holds measures percentages against its view box, or its size without one.
    SvgAttrib& a = p->Top();
    // A negative size is stored as 0, which SvgReadLength treats as no viewport and answers with
    // the view box instead.
    a.viewport[0] = p->view[2] > 0.0f ? p->view[2] : std::max(p->image->width, 0.0f);
    a.viewport[1] = p->view[3] > 0.0f ? p->view[3] : std::max(p->image->height, 0.0f);
}

// An svg element inside the drawing is a viewport of its own: what it holds is placed at its x and
// y and, when it has a view box, fitted into its width and height; its attributes hold inside it.
void SvgReadInnerViewport(SvgParser* p, const char** attrs)
{
    // From here on attributes, viewport and matrix go to the new top level. No return below pops
    // it.
    p->Push();
    float box[4] = {0, 0, 0, 0};
    bool boxed = false;
    SvgFit fit;
    double place[2] = {0, 0}, size[2] = {0, 0};
    bool sized[2] = {false, false};
    for (int i = 0; attrs[i]; i += 2) {
        const char* name = attrs[i];
        const char* value = attrs[i + 1];
        if (std::strcmp(name, "x") == 0) {
            place[0] = ParseSvgCoordinate(p, value, 0);
        } else if (std::strcmp(name, "y") == 0) {
            place[1] = ParseSvgCoordinate(p, value, 1);
        } else if (std::strcmp(name, "width") == 0) {
            size[0] = ParseSvgCoordinate(p, value, 0);
            sized[0] = true;
        } else if (std::strcmp(name, "height") == 0) {
            size[1] = ParseSvgCoordinate(p, value, 1);
            sized[1] = true;
        } else if (std::strcmp(name, "viewBox") == 0) {
            SvgReadViewBox(value, box);
            // A view box with a missing, zero or negative extent is treated as absent, so nothing
            // is later divided by it.
            boxed = box[2] > 0.0f && box[3] > 0.0f;
        } else if (std::strcmp(name, "preserveAspectRatio") == 0) {
            SvgReadAspect(value, &fit);
        } else if (std::strcmp(name, "transform") != 0) {
            ParseSvgAttribute(p, name, value);
        }
    }
    // A missing width or height means the whole of the surrounding viewport. This has to finish
    // for both axes before the next loop, which overwrites the viewport that "100%" is measured
    // against.
    for (int axis = 0; axis < 2; ++axis)
        if (!sized[axis])
            size[axis] = ParseSvgCoordinate(p, "100%", axis);
    // What it holds measures percentages against its view box, or its own size without one.
    for (int axis = 0; axis < 2; ++axis) {
        double extent = boxed ? box[axis + 2] : size[axis];
        p->Top().viewport[axis] = extent > 0.0 && std::isfinite(extent) ? float(extent) : 0.0f;
    }
    if (!std::isfinite(place[0]) || !std::isfinite(place[1]))
        return;
    // The shift is multiplied in before the view box scale, so content is scaled first and then
    // moved. With x = 10 and a box 50 wide fitted into 100, x = 5 becomes 10 and then 20.
    const float at[6] = {1.0f, 0.0f, 0.0f, 1.0f, float(place[0]), float(place[1])};
    SvgTransformMultiply(p->Top().xform, at);
    if (!boxed || !(size[0] > 0.0) || !(size[1] > 0.0) || !std::isfinite(size[0]) || !std::isfinite(size[1]))
        return;
    double sx, sy, tx, ty;
    SvgFitViewBox(box, size[0], size[1], fit, &sx, &sy, &tx, &ty);
    // SvgFitViewBox gives its offsets in view box units, to be added before scaling; a matrix adds
    // them afterwards, hence the products.
    const float t[6] = {float(sx), 0.0f, 0.0f, float(sy), float(tx * sx), float(ty * sy)};
    SvgTransformMultiply(p->Top().xform, t);
}

// Numbers may be separated by spaces, commas or percent signs. An unreadable word uses up its
// place and leaves that entry as the caller set it: "0 0 auto 50" still puts 50 into box[3].
void SvgReadViewBox(const char* value, float box[4])
{
    const char* s = value;
    for (int k = 0; k < 4 && *s; ++k) {
        while (*s == '%' || *s == ',' || SvgIsSpace(*s))
            ++s;
        std::size_t n = SvgNumberSpan(s);
        if (n > 0)
            box[k] = float(SvgSpanValue(s, n));
        else
            while (*s && *s != '%' && *s != ',' && !SvgIsSpace(*s))
                ++s;
        s += n;
    }
}

// Sets aspect to 0 for stretching, 1 for fitting inside and 2 for covering. "none" wins over all
// else, and an axis without a keyword keeps its alignment. "xMidYMax slice" gives alignX 1, alignY
// 2 and aspect 2.
void SvgReadAspect(const char* value, SvgFit* fit)
{
    if (std::strstr(value, "none")) {
        fit->aspect = 0;
        return;
    }
    if (std::strstr(value, "xMin")) fit->alignX = 0;
    else if (std::strstr(value, "xMid")) fit->alignX = 1;
    else if (std::strstr(value, "xMax")) fit->alignX = 2;
    // The keywords are written "xMinYMin" and so on: the y part has a capital Y.
    if (std::strstr(value, "YMin")) fit->alignY = 0;
    else if (std::strstr(value, "YMid")) fit->alignY = 1;
    else if (std::strstr(value, "YMax")) fit->alignY = 2;
    fit->aspect = std::strstr(value, "slice") ? 2 : 1;
}

namespace {

// Places content at the start, middle or end: 60 in 100 gives 0, 20 or 40. When slicing makes the
// content larger than its container, the offset is negative.
double Align(double content, double container, int alignment)
{
    if (alignment == 0)
        return 0.0;
    if (alignment == 2)
        return container - content;
    return (container - content) / 2.0;
}

} // namespace

// The result is used as (x + tx) * sx, and likewise for y. Fitting a 100 by 50 box at the origin
// inside 200 by 200, centred, gives scales of 2 and 4, keeps 2, and sets ty to 50 / 2 = 25, so y =
// 0 lands at 50.
void SvgFitViewBox(const float box[4], double width, double height, const SvgFit& fit, double* sx, double* sy,
                   double* tx, double* ty)
{
    // A view that cannot be divided by keeps user units as they are instead of collapsing them.
    *sx = box[2] > 0.0f ? width / box[2] : 1.0;
    *sy = box[3] > 0.0f ? height / box[3] : 1.0;
    *tx = 0.0;
    *ty = 0.0;
    if (fit.aspect == 1 || fit.aspect == 2) {
        double s = fit.aspect == 1 ? std::min(*sx, *sy) : std::max(*sx, *sy);
        *sx = *sy = s;
        // Align works in output units; dividing by s brings its result back to box units. A zero
        // width or height can make s zero, and then no alignment is applied.
        if (s != 0.0) {
            *tx = Align(box[2] * s, width, fit.alignX) / s;
            *ty = Align(box[3] * s, height, fit.alignY) / s;
        }
    }
    *tx -= box[0];
    *ty -= box[1];
}

// Maps the shapes from view box coordinates to the output unit, in place, so a second run would
// scale them again. An image without shapes keeps its size as read.
void SvgMapImage(SvgParser* p, const char* unit)
{
    SvgImage& img = *p->image;
    if (img.shapes.empty())
        return;
    float mx = img.shapes.front().bounds[2], my = img.shapes.front().bounds[3];
    for (const SvgShape& s : img.shapes) {
        mx = std::max(mx, s.bounds[2]);
        my = std::max(my, s.bounds[3]);
    }
    // The view box borrows from the size first, or failing that from the furthest right or bottom
    // edge of the shapes; then a missing size borrows from the view box. A lone width of 200 thus
    // gives a view 200 wide and, taken by itself, a scale of 1.
    if (p->view[2] == 0.0f)
        p->view[2] = img.width > 0.0f ? img.width : mx;
    if (p->view[3] == 0.0f)
        p->view[3] = img.height > 0.0f ? img.height : my;
    if (img.width == 0.0f)
        img.width = p->view[2];
    if (img.height == 0.0f)
        img.height = p->view[3];
    // f is how many pixels make one output unit: for "in" at 96 dpi it is 96, so a width of 192
    // comes out as 2. Units not listed keep 1.
    double f = 1.0;
    const SvgAttrib& a = p->Top();
    double dpi = p->dpi;
    if (unit[0] && unit[1]) {
        if (unit[0] == 'c' && unit[1] == 'm') f = dpi * 0.39370078;
        else if (unit[0] == 'm' && unit[1] == 'm') f = dpi * 0.03937008;
        else if (unit[0] == 'i' && unit[1] == 'n') f = dpi;
        else if (unit[0] == 'p' && unit[1] == 't') f = dpi * 0.013888889;
        else if (unit[0] == 'p' && unit[1] == 'c') f = dpi * 0.16666667;
        else if (unit[0] == 'e' && unit[1] == 'm') f = a.fontSize;
        else if (unit[0] == 'e' && unit[1] == 'x') f = a.fontSize * 0.5;
    }
    // A percent is a hundredth of the view box width, for both axes, which keeps proportions.
    if (unit[0] == '%')
        f = p->view[2] * 0.01;
    if (!(f > 0.0) || !std::isfinite(f))
        f = 1.0;
    double sx, sy, tx, ty;
    SvgFitViewBox(p->view, img.width, img.height, p->fit, &sx, &sy, &tx, &ty);
    // Only the scales are divided by f, since tx and ty are added while coordinates are still in
    // view box units.
    sx /= f;
    sy /= f;
    // Dash lengths have no direction, so they take the geometric mean of both scales: 2 and 8 give
    // 4.
    float dashFactor = float(std::sqrt(std::fabs(sx * sy)));
    auto mapX = [&](float x) { return float((x + tx) * sx); };
    auto mapY = [&](float y) { return float((y + ty) * sy); };
    for (SvgShape& s : img.shapes) {
        s.bounds[0] = mapX(s.bounds[0]); s.bounds[2] = mapX(s.bounds[2]);
        s.bounds[1] = mapY(s.bounds[1]); s.bounds[3] = mapY(s.bounds[3]);
        s.dashScale *= dashFactor;
        for (SvgPath& path : s.paths) {
            path.bounds[0] = mapX(path.bounds[0]); path.bounds[2] = mapX(path.bounds[2]);
            path.bounds[1] = mapY(path.bounds[1]); path.bounds[3] = mapY(path.bounds[3]);
            for (SvgPoint& pt : path.points) {
                pt.x = mapX(pt.x);
                pt.y = mapY(pt.y);
            }
        }
        // A view box of next to no size maps large drawings beyond the numbers.
        if (SvgDropNonFinitePaths(s.paths))
            img.unusable = true;
    }
    // Divided last, because the fit above needs the size in pixels; dividing earlier would apply f
    // to the shapes twice.
    img.width = float(img.width / f);
    img.height = float(img.height / f);
}
