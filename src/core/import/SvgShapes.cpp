// Path data, elliptical arcs, basic shapes and the steps that turn the point buffer into paths
// and shapes. Everything is drawn as cubic segments.
#include "import/ImportSupport.h"
#include "import/SvgParserState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kK = 0.5522848f;           // quarter-circle Bezier constant
// This is 1 - kK, for handles measured from the corner of a box and not from the end of the arc:
// ParseSvgRect puts them this share of the radius away from the corner, 4.48 for a radius of 10.
constexpr float kOneMinusK = 0.44771522f;

// Asks for n more points before they are added. The count covers the finished paths and the
// subpath still in the buffer, and a refusal marks the image as truncated. Callers ask for a whole
// segment at once, so the limit cannot leave half a segment behind.
bool Room(SvgParser* p, std::size_t n)
{
    if (p->totalPoints + p->buf.size() + n <= kSvgMaxPoints)
        return true;
    p->image->truncated = true;
    return false;
}

void MoveTo(SvgParser* p, float x, float y)
{
    // A buffer that already holds points gets its last point replaced, not a second start, so the
    // layout of one start point plus three points per segment holds. Code that wants a new subpath
    // has to store and clear the old one first.
    if (!p->buf.empty())
        p->buf.back() = {x, y};
    else if (Room(p, 1))
        p->buf.push_back({x, y});
}

void LineTo(SvgParser* p, float x, float y)
{
    // A line without a start point is dropped, as in CubicTo.
    if (p->buf.empty() || !Room(p, 3))
        return;
    SvgPoint a = p->buf.back();
    float dx = x - a.x, dy = y - a.y;
    // The control points lie at the thirds of the line, which keeps it straight with even speed:
    // from (0,0) to (9,0) they are (3,0) and (6,0).
    p->buf.push_back({a.x + dx / 3.0f, a.y + dy / 3.0f});
    p->buf.push_back({x - dx / 3.0f, y - dy / 3.0f});
    p->buf.push_back({x, y});
}

void CubicTo(SvgParser* p, float x1, float y1, float x2, float y2, float x, float y)
{
    // Without a start point the segment would break the 1 + 3n layout.
    if (p->buf.empty() || !Room(p, 3))
        return;
    p->buf.push_back({x1, y1});
    p->buf.push_back({x2, y2});
    p->buf.push_back({x, y});
}

const char* FindAttr(const char** attrs, const char* name)
{
    // The list alternates names and values and ends with a null name, hence the step of two. The
    // first match wins, and the returned text still belongs to the list.
    for (int i = 0; attrs[i]; i += 2)
        if (std::strcmp(attrs[i], name) == 0)
            return attrs[i + 1];
    return nullptr;
}

// Signed angle from a to b in radians, between -pi and pi. A vector without length gives 0.
double VectorAngle(double ax, double ay, double bx, double by)
{
    double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    double r = (la * lb) > 0.0 ? (ax * bx + ay * by) / (la * lb) : 1.0;
    // Rounding can push the cosine of two parallel vectors just past 1, and acos would then return
    // NaN.
    r = std::max(-1.0, std::min(1.0, r));
    double a = std::acos(r);
    // The sign is that of the cross product: from (1,0) to (0,1) gives +pi/2, from (1,0) to (0,-1)
    // gives -pi/2.
    return (ax * by < ay * bx) ? -a : a;
}

// Turns an arc given by its end points into centre, start angle and sweep, then into cubic pieces.
// The arguments are rx, ry, rotation in degrees, large-arc flag, sweep flag, x and y. The start
// (cx0, cy0) must be the last point in the buffer, because only what follows it is appended.
void ArcTo(SvgParser* p, float cx0, float cy0, const float* args, bool relative)
{
    double rx = std::fabs(args[0]), ry = std::fabs(args[1]);
    double phi = double(args[2]) * 3.1415927 / 180.0;
    bool largeArc = std::fabs(args[3]) > 1e-6;
    bool sweep = std::fabs(args[4]) > 1e-6;
    double x1 = cx0, y1 = cy0;
    double x2 = args[5], y2 = args[6];
    if (relative) {
        x2 += cx0;
        y2 += cy0;
    }
    double dx = x1 - x2, dy = y1 - y2;
    double chord = SvgFastSqrt(dx * dx + dy * dy);
    // Without a radius or a distance between the ends there is no ellipse to solve for, and the
    // divisions below would fail, so a straight segment takes the arc's place.
    if (chord < 1e-6 || rx < 1e-6 || ry < 1e-6) {
        LineTo(p, float(x2), float(y2));
        return;
    }
    double sinp = std::sin(phi), cosp = std::cos(phi);
    // From here the work is done in the ellipse's own axes, with the origin halfway between the
    // two ends. The start is then (x1p, y1p) and the end its exact opposite.
    double x1p = cosp * dx / 2.0 + sinp * dy / 2.0;
    double y1p = -sinp * dx / 2.0 + cosp * dy / 2.0;
    double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Above 1 the radii are too short to reach both ends, and both grow by the same factor until
    // they just do. Radii of 5 with ends 20 apart give lambda 4, so they become about 10.
    if (lambda > 1.0) {
        double l = SvgFastSqrt(lambda);
        rx *= l;
        ry *= l;
    }
    double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After the radii were enlarged num should be 0 but may come out slightly negative, which the
    // max keeps away from the root.
    double s = den > 0.0 ? SvgFastSqrt(std::max(0.0, num) / den) : 0.0;
    // Two ellipses of this size pass through both ends, with centres on opposite sides of the
    // chord. The sign picks the one that fits the pair of flags.
    if (largeArc == sweep)
        s = -s;
    double cxp = s * rx * y1p / ry;
    double cyp = -s * ry * x1p / rx;
    double cx = (x1 + x2) / 2.0 + cosp * cxp - sinp * cyp;
    double cy = (y1 + y2) / 2.0 + sinp * cxp + cosp * cyp;
    double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    double theta1 = VectorAngle(1.0, 0.0, ux, uy);
    double delta = VectorAngle(ux, uy, vx, vy);
    // The sweep flag decides the direction, as the SVG implementation notes say.
    if (!sweep && delta > 0.0)
        delta -= 6.2831855;
    else if (sweep && delta < 0.0)
        delta += 6.2831855;
    // A sweep of nearly nothing would make sin(h) below vanish as a divisor, and values that are
    // not finite would spoil each piece, so the end is reached by a line.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || std::fabs(delta) < 1e-9) {
        LineTo(p, float(x2), float(y2));
        return;
    }
    // Rounds to the nearest number of quarter turns, with at least one piece: 270 degrees gives 3
    // pieces, 200 degrees gives 2 pieces of 100 degrees each.
    int n = int(std::fabs(delta) / 1.5707964 + 0.5);
    if (n < 1)
        n = 1;
    double h = delta / n / 2.0;
    // Handle length as a share of the radius for a piece of angle 2h. A quarter turn gives 0.5523,
    // the same as kK. It is negative for a negative sweep, so the handles point the way the arc is
    // drawn.
    double kappa = (1.0 - std::cos(h)) * 1.3333334 / std::sin(h);
    double px = 0, py = 0, tx = 0, ty = 0;
    for (int i = 0; i <= n; ++i) {
        double a = theta1 + delta * i / n;
        double ca = std::cos(a), sa = std::sin(a);
        double ex = rx * ca, ey = ry * sa;
        double qx = cx + cosp * ex - sinp * ey;
        double qy = cy + sinp * ex + cosp * ey;
        double dtx = -rx * sa * kappa, dty = ry * ca * kappa;
        double rtx = cosp * dtx - sinp * dty;
        double rty = sinp * dtx + cosp * dty;
        // The last piece ends on the given point itself and not on the computed one, since the
        // caller goes on from there and rounding would leave a small gap.
        if (i == n) {
            qx = x2;
            qy = y2;
        }
        // The first round only prepares the start point and its tangent; a piece needs both of its
        // ends.
        if (i > 0)
            CubicTo(p, float(px + tx), float(py + ty), float(qx - rtx), float(qy - rty), float(qx), float(qy));
        px = qx; py = qy; tx = rtx; ty = rty;
    }
}

// How many numbers make one complete set for a command letter. Zero, for Z and for unknown
// letters, makes ParseSvgPathData skip numbers that follow. The largest, 7, must stay within the
// args array there.
int ArgumentCount(char c)
{
    switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'T': case 't': return 2;
    case 'H': case 'h': case 'V': case 'v': return 1;
    case 'C': case 'c': return 6;
    case 'S': case 's': case 'Q': case 'q': return 4;
    case 'A': case 'a': return 7;
    default: return 0;
    }
}

} // namespace

// Computes the tight box of the curves, not that of their control points, which may lie well
// outside. A path without points keeps the bounds it had.
void SvgPathBounds(SvgPath& path)
{
    const std::vector<SvgPoint>& pt = path.points;
    if (pt.empty())
        return;
    float b[4] = {pt[0].x, pt[0].y, pt[0].x, pt[0].y};
    for (std::size_t i = 0; i + 3 < pt.size(); i += 3) {
        const SvgPoint* s = &pt[i];
        for (int axis = 0; axis < 2; ++axis) {
            double v0 = axis ? s[0].y : s[0].x, v1 = axis ? s[1].y : s[1].x;
            double v2 = axis ? s[2].y : s[2].x, v3 = axis ? s[3].y : s[3].x;
            double lo = std::min(v0, v3), hi = std::max(v0, v3);
            // A cubic stays within the range of its four values, so when both control values lie
            // between the end values the ends already give the extremes and no equation has to be
            // solved.
            if (v1 < lo || v1 > hi || v2 < lo || v2 > hi) {
                // a, bb and c are the coefficients of the derivative a t² + bb t + c, whose roots
                // are the turning points. For the values 0, 10, 10, 0 they are 0, -60 and 30: the
                // root is t = 0.5, where the curve reaches 7.5, not 10.
                double a = 3.0 * (-v0 + 3.0 * v1 - 3.0 * v2 + v3);
                double bb = 6.0 * (v0 - 2.0 * v1 + v2);
                double c = 3.0 * (v1 - v0);
                double roots[2];
                int nr = 0;
                if (std::fabs(a) < 1e-12) {
                    if (std::fabs(bb) > 1e-12)
                        roots[nr++] = -c / bb;
                } else {
                    double disc = bb * bb - 4.0 * a * c;
                    // With no real root the curve has no turning point on this axis, and a double
                    // root is only a pause in the same direction; neither widens the box.
                    if (disc > 1e-12) {
                        // The cancellation-free form: the table root is only good to 1e-4.
                        double sq = SvgFastSqrt(disc);
                        double q = -0.5 * (bb + (bb < 0.0 ? -sq : sq));
                        roots[nr++] = q / a;
                        if (q != 0.0)
                            roots[nr++] = c / q;
                    }
                }
                for (int k = 0; k < nr; ++k) {
                    double t = roots[k];
                    // Roots outside the segment are not on the curve, and the ends themselves are
                    // already in lo and hi.
                    if (t > 1e-12 && t < 0.999999999999) {
                        double u = 1.0 - t;
                        double v = u * u * u * v0 + 3.0 * u * u * t * v1 + 3.0 * u * t * t * v2 + t * t * t * v3;
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
            }
            b[axis] = std::min(b[axis], float(lo));
            b[axis + 2] = std::max(b[axis + 2], float(hi));
        }
    }
    std::memcpy(path.bounds, b, sizeof b);
}

bool SvgDropNonFiniteSegments(SvgPath& path)
{
    std::vector<SvgPoint>& pt = path.points;
    auto finite = [](const SvgPoint& q) { return std::isfinite(q.x) && std::isfinite(q.y); };
    if (std::all_of(pt.begin(), pt.end(), finite))
        return false;
    // Each kept segment starts where the kept one before it ended.
    std::vector<SvgPoint> kept;
    for (std::size_t i = 0; i + 3 < pt.size(); i += 3) {
        if (!finite(pt[i + 1]) || !finite(pt[i + 2]) || !finite(pt[i + 3]))
            continue;
        // Only the first kept segment brings its own start point. With three segments and a bad
        // control point in the second, the third is joined to the end of the first, so the path
        // stays in one piece.
        if (kept.empty()) {
            if (!finite(pt[i]))
                continue;
            kept.push_back(pt[i]);
        }
        kept.insert(kept.end(), {pt[i + 1], pt[i + 2], pt[i + 3]});
    }
    if (kept.size() < 4)
        kept.clear();
    pt.swap(kept);
    SvgPathBounds(path);
    return true;
}

bool SvgDropNonFinitePaths(std::vector<SvgPath>& paths)
{
    bool dropped = false;
    // The call stands before the "||" on purpose: the other way round, it would be skipped for the
    // paths after the first one that lost a segment.
    for (SvgPath& path : paths)
        dropped = SvgDropNonFiniteSegments(path) || dropped;
    if (dropped)
        paths.erase(std::remove_if(paths.begin(), paths.end(), [](const SvgPath& q) { return q.points.empty(); }),
                    paths.end());
    return dropped;
}

// Moves the subpath in the buffer, in the element's own coordinates, to the pending list in
// transformed coordinates. The level's transform must be final by now. The buffer is left as it is
// for the caller to clear.
void AddSvgPath(SvgParser* p, bool closed)
{
    // Fewer than four points hold no segment: a lone move draws nothing.
    if (p->buf.size() < 4)
        return;
    // The closing edge is always a segment of its own, even if the last point already lies on the
    // start, where it has no length.
    if (closed)
        LineTo(p, p->buf[0].x, p->buf[0].y);
    // The matrix is stored by columns, with the shift last: x' = m0 x + m2 y + m4 and y' = m1 x +
    // m3 y + m5.
    const float* m = p->Top().xform;
    SvgPath path;
    path.points.reserve(p->buf.size());
    for (const SvgPoint& q : p->buf)
        path.points.push_back({m[0] * q.x + m[2] * q.y + m[4], m[1] * q.x + m[3] * q.y + m[5]});
    // Overflowing numbers make no geometry.
    if (SvgDropNonFiniteSegments(path)) {
        p->image->unusable = true;
        if (path.points.empty())
            return;
    }
    if (p->totalPoints + path.points.size() > kSvgMaxPoints) {
        p->image->truncated = true;
        return;
    }
    // Pending paths are counted here already, which is why Room adds only the buffer on top.
    p->totalPoints += path.points.size();
    path.closed = closed;
    SvgPathBounds(path);
    p->pending.push_back(std::move(path));
}

// Needs shape.paths to be filled in, since the test for area below looks at their points. It
// starts by clearing the paints, so it can be run again on a shape that already has some.
void SvgSetShapePaints(SvgParser* p, SvgShape& shape, const SvgAttrib& a)
{
    shape.fill = SvgPaint();
    shape.stroke = SvgPaint();
    shape.heldStroke = SvgPaint();
    shape.transparent = false;
    auto paint = [&](SvgPaint& out, uint8_t kind, uint32_t colour, float opacity, const char* gradient) {
        if (kind == 2) {
            int k = 0;
            out.gradient = CreateSvgGradient(p, gradient, &k);
            // A gradient that cannot be made leaves the kind at 0, and its id is kept in
            // reference.
            out.kind = out.gradient ? uint8_t(k) : 0;
            if (!out.gradient)
                out.reference = gradient;
        } else if (kind == 1) {
            // The order of the comparisons also turns NaN into 0, so the conversion to a byte
            // stays within 0 to 255. An opacity of 0.5 gives 127 in the top byte, above the 24
            // bits of colour.
            float o = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
            out.kind = 1;
            out.colour = (colour & 0xFFFFFF) | (uint32_t(o * 255.0f) << 24);
        }
    };
    paint(shape.fill, a.fillKind, a.fillColour, a.fillOpacity, a.fillGradient);
    paint(shape.stroke, a.strokeKind, a.strokeColour, a.strokeOpacity, a.strokeGradient);
    // A fill of paths without area (a line) paints nothing: a stroke held back for the fill is
    // what shows.
    if (shape.fill.kind != SVG_PAINT_NONE) {
        std::vector<std::pair<double, double>> points;
        for (const SvgPath& path : shape.paths)
            for (const SvgPoint& q : path.points)
                points.emplace_back(q.x, q.y);
        if (EnclosesNoArea(points)) {
            shape.fill = SvgPaint();
            if (a.strokeHeld && shape.stroke.kind == SVG_PAINT_NONE)
                paint(shape.stroke, 1, a.strokeColour, a.strokeOpacity, a.strokeGradient);
        }
    }
    // A stroke given while a fill was in force is kept apart from the real one, and only as long
    // as the fill shows and no other stroke does.
    if (a.strokeHeld && shape.fill.kind != SVG_PAINT_NONE && shape.stroke.kind == SVG_PAINT_NONE)
        paint(shape.heldStroke, 1, a.strokeColour, a.strokeOpacity, a.strokeGradient);
    // A paint wholly transparent shows nothing: the other one is what is seen and cut; with none
    // left the shape shows nowhere, as what the drawing hides.
    const bool filled = shape.fill.kind != SVG_PAINT_NONE;
    const bool outlined = shape.stroke.kind != SVG_PAINT_NONE || shape.heldStroke.kind != SVG_PAINT_NONE;
    const bool fillClear = filled && !(a.fillOpacity > 0.0f);
    const bool strokeClear = outlined && !(a.strokeOpacity > 0.0f);
    // True only if the shape has a paint at all and each one it has is clear. A shape without fill
    // and stroke is not transparent in this sense. The paints are then left as they are.
    shape.transparent = (filled || outlined) && (!filled || fillClear) && (!outlined || strokeClear);
    if (shape.transparent)
        return;
    // With the fill gone there is nothing left to hold a stroke back, so the held one moves up if
    // no other stroke is there.
    if (fillClear) {
        shape.fill = SvgPaint();
        if (shape.stroke.kind == SVG_PAINT_NONE)
            shape.stroke = shape.heldStroke;
        shape.heldStroke = SvgPaint();
    } else if (strokeClear) {
        shape.stroke = SvgPaint();
        shape.heldStroke = SvgPaint();
    }
}

// Makes one shape from the pending paths, painted by the top level of the stack. It must therefore
// run after the element's attributes and style were applied and before its level is popped. With
// nothing pending no shape is made.
void AddSvgShape(SvgParser* p)
{
    if (p->pending.empty())
        return;
    SvgImage& img = *p->image;
    if (img.shapes.size() + img.definitions.size() >= kSvgMaxShapes) {
        img.truncated = true;
        // The paths must go even when the shape is refused, or they would turn up in the next one.
        p->pending.clear();
        return;
    }
    const SvgAttrib& a = p->Top();
    SvgShape shape;
    // Inside defs a shape outside any symbol is found by its own id.
    if (p->defsFlag && !p->symbolId.empty())
        shape.id = p->symbolId;
    else
        shape.id = a.id;
    shape.strokeWidth = a.strokeWidth * std::max(std::fabs(a.xform[0]), std::fabs(a.xform[3]));
    shape.evenOdd = a.evenOdd != 0;
    shape.opacity = a.opacity;
    // The subpaths are stored in reverse, so paths[0] is the last one read.
    shape.paths.assign(std::make_move_iterator(p->pending.rbegin()), std::make_move_iterator(p->pending.rend()));
    p->pending.clear();
    std::memcpy(shape.bounds, shape.paths[0].bounds, sizeof shape.bounds);
    for (const SvgPath& path : shape.paths) {
        shape.bounds[0] = std::min(shape.bounds[0], path.bounds[0]);
        shape.bounds[1] = std::min(shape.bounds[1], path.bounds[1]);
        shape.bounds[2] = std::max(shape.bounds[2], path.bounds[2]);
        shape.bounds[3] = std::max(shape.bounds[3], path.bounds[3]);
    }
    SvgSetShapePaints(p, shape, a);
    shape.dash[0] = a.dash[0];
    shape.dash[1] = a.dash[1];
    shape.hidden = SvgHidden(a) || shape.transparent;
    shape.level = p->top;
    // The higher level is the inner element, so this keeps the innermost one that hides the shape,
    // whether by "display:none" or by "opacity:0"; -1 remains if neither does.
    shape.noneLevel = std::max(a.noneLevel, a.clearLevel);
    shape.visibilityLevel = a.visibilityLevel;
    shape.invisible = a.invisible != 0;
    shape.fillLevel = a.fillLevel;
    shape.strokeLevel = a.strokeLevel;
    if (a.marked && !p->defsFlag && !shape.hidden) {
        // Markers count under the outline's colour if it is a plain one, otherwise under the
        // fill's. The opacity byte is masked off so that one colour is listed only once.
        const uint32_t c = (shape.stroke.kind == SVG_PAINT_COLOUR ? shape.stroke.colour : shape.fill.colour) & 0xFFFFFF;
        if (std::find(img.markedColours.begin(), img.markedColours.end(), c) == img.markedColours.end())
            img.markedColours.push_back(c);
    }
    // The first painted shape of a pattern's cell gives the pattern its colour.
    if (!p->patterns.empty() && !p->patterns.back().empty() && !p->patternColours.count(p->patterns.back())) {
        // The fill goes before the stroke. A shape that offers no colour leaves the entry unset,
        // and the next shape of the cell gets its turn.
        const SvgPaint& first = shape.fill.kind != SVG_PAINT_NONE ? shape.fill : shape.stroke;
        if (first.kind == SVG_PAINT_COLOUR)
            p->patternColours[p->patterns.back()] = first.colour;
        else if (first.gradient && !first.gradient->stops.empty())
            p->patternColours[p->patterns.back()] = first.gradient->stops.front().colour;
    }
    double det = double(a.xform[0]) * a.xform[3] - double(a.xform[1]) * a.xform[2];
    // The square root of the area factor is the mean scale of the transform: a scale of 2 by 8
    // gives 4. The dashes themselves are stored unscaled.
    shape.dashScale = float(std::sqrt(std::fabs(det)));
    shape.clip = a.clip;
    if (p->defsFlag)
        SvgAddToOpenClip(p, shape);
    std::vector<SvgShape>& list = p->defsFlag ? img.definitions : img.shapes;
    // Copied first, because the shape's own id is gone once it is moved into the list.
    std::string own = shape.id;
    list.push_back(std::move(shape));
    SvgRegisterShape(p, p->defsFlag, list.size() - 1, own, a.group);
}

// Reads the data one letter or number at a time. Numbers gather in args until the command has a
// full set, which then adds segments to the buffer. The buffer holds one subpath; each finished
// one goes through AddSvgPath, and at the end AddSvgShape makes them all one shape.
void ParseSvgPathData(SvgParser* p, const char* d)
{
    p->buf.clear();
    char cmd = 0;
    int need = 0;
    float args[10];
    int nargs = 0;
    float cx = 0, cy = 0;          // current point
    float ctlx = 0, ctly = 0;      // previous control point
    char lastKind = 0;             // 'C' after a cubic, 'Q' after a quadratic
    const char* s = d;
    while (true) {
        while (SvgIsSpace(*s) || *s == ',')
            ++s;
        if (!*s)
            break;
        char c = *s;
        bool isNumber = false;
        float value = 0.0f;
        // In "a5 5 0 0110 10" the flags are 0 and 1 and the end point is (10, 10); read as a plain
        // number, "0110" would swallow both flags and the x.
        if ((cmd == 'A' || cmd == 'a') && (nargs == 3 || nargs == 4) && (c == '0' || c == '1')) {
            // Arc flags are single digits and may be written without separators.
            value = float(c - '0');
            ++s;
            isNumber = true;
        } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            // The scan stops at a second point or a sign, so numbers may touch: "1.5.5" is 1.5 and
            // 0.5, and "10-5" is 10 and -5.
            const char* b = s;
            if (*s == '+' || *s == '-')
                ++s;
            while (*s >= '0' && *s <= '9')
                ++s;
            if (*s == '.') {
                ++s;
                while (*s >= '0' && *s <= '9')
                    ++s;
            }
            if (*s == 'e' || *s == 'E') {
                ++s;
                if (*s == '+' || *s == '-')
                    ++s;
                while (*s >= '0' && *s <= '9')
                    ++s;
            }
            value = float(SvgSpanValue(b, SvgNumberSpan(b)));
            isNumber = true;
        } else if (c == 'e' || c == 'E') {
            ++s;
            isNumber = true;
        }
        // Any other character becomes the current command, also an unknown one, whose count of 0
        // lets its numbers be ignored. An unfinished set of arguments is thrown away.
        if (!isNumber) {
            ++s;
            cmd = c;
            need = ArgumentCount(c);
            nargs = 0;
            if (c == 'M' || c == 'm') {
                if (!p->buf.empty()) {
                    // A new move ends the subpath before it without closing it. The current point
                    // stays, since a relative "m" counts from it.
                    AddSvgPath(p, false);
                    p->buf.clear();
                }
            } else if (c == 'Z' || c == 'z') {
                if (!p->buf.empty()) {
                    // After a close the current point is the start of the subpath, and the buffer
                    // begins anew there, so that a line right after "z" has a point to start from.
                    // If nothing follows, the lone point is ignored.
                    cx = p->buf[0].x;
                    cy = p->buf[0].y;
                    AddSvgPath(p, true);
                    p->buf.clear();
                    MoveTo(p, cx, cy);
                }
                lastKind = 0;
            }
            continue;
        }
        if (cmd == 0 || need == 0)
            continue;
        if (nargs < 10)
            args[nargs++] = value;
        if (nargs < need)
            continue;
        // The command stays in force after a full set, so "L1 1 2 2" draws two lines.
        nargs = 0;
        bool rel = cmd >= 'a' && cmd <= 'z';
        float ox = rel ? cx : 0.0f, oy = rel ? cy : 0.0f;
        char kind = 0;
        switch (cmd) {
        case 'M': case 'm':
            cx = args[0] + ox;
            cy = args[1] + oy;
            MoveTo(p, cx, cy);
            // Further pairs after a move are lines: "m1 1 2 0" starts at (1,1) and, if the current
            // point was the origin, draws to (3,1).
            cmd = rel ? 'l' : 'L';
            break;
        case 'L': case 'l':
            cx = args[0] + ox;
            cy = args[1] + oy;
            LineTo(p, cx, cy);
            break;
        case 'H': case 'h':
            cx = args[0] + ox;
            LineTo(p, cx, cy);
            break;
        case 'V': case 'v':
            cy = args[0] + oy;
            LineTo(p, cx, cy);
            break;
        case 'C': case 'c':
            CubicTo(p, args[0] + ox, args[1] + oy, args[2] + ox, args[3] + oy, args[4] + ox, args[5] + oy);
            ctlx = args[2] + ox;
            ctly = args[3] + oy;
            cx = args[4] + ox;
            cy = args[5] + oy;
            kind = 'C';
            break;
        case 'S': case 's': {
            float rx = cx, ry = cy;
            // The first control point mirrors the last one of the cubic before: with the control
            // at (8,4) and the current point at (10,4) it is (12,4). After anything else it is the
            // current point itself.
            if (lastKind == 'C') {
                rx = 2.0f * cx - ctlx;
                ry = 2.0f * cy - ctly;
            }
            CubicTo(p, rx, ry, args[0] + ox, args[1] + oy, args[2] + ox, args[3] + oy);
            ctlx = args[0] + ox;
            ctly = args[1] + oy;
            cx = args[2] + ox;
            cy = args[3] + oy;
            kind = 'C';
            break;
        }
        case 'Q': case 'q': case 'T': case 't': {
            float qx, qy, ex, ey;
            if (cmd == 'Q' || cmd == 'q') {
                qx = args[0] + ox;
                qy = args[1] + oy;
                ex = args[2] + ox;
                ey = args[3] + oy;
            } else {
                qx = cx;
                qy = cy;
                if (lastKind == 'Q') {
                    qx = 2.0f * cx - ctlx;
                    qy = 2.0f * cy - ctly;
                }
                ex = args[0] + ox;
                ey = args[1] + oy;
            }
            const float k = 0.6666667f;
            // A quadratic is drawn exactly as a cubic whose controls lie two thirds of the way
            // from each end to its one control: for 0, 3, 6 they are 2 and 4.
            CubicTo(p, cx + k * (qx - cx), cy + k * (qy - cy), ex + k * (qx - ex), ey + k * (qy - ey), ex, ey);
            // The quadratic's own control is remembered, not the cubic ones, because a following
            // "T" mirrors that.
            ctlx = qx;
            ctly = qy;
            cx = ex;
            cy = ey;
            kind = 'Q';
            break;
        }
        case 'A': case 'a':
            ArcTo(p, cx, cy, args, rel);
            cx = args[5] + ox;
            cy = args[6] + oy;
            break;
        default:
            break;
        }
        // Commands other than curves leave 0 here, so a later "S" or "T" does not mirror an
        // outdated control point.
        lastKind = kind;
    }
    if (!p->buf.empty()) {
        AddSvgPath(p, false);
        p->buf.clear();
    }
    AddSvgShape(p);
}

void ParseSvgPath(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "path", attrs);
    const char* d = nullptr;
    for (int i = 0; attrs[i]; i += 2) {
        if (std::strcmp(attrs[i], "d") == 0)
            d = attrs[i + 1];
        else if (!SvgIsStyling(attrs[i]))
            ParseSvgAttribute(p, attrs[i], attrs[i + 1]);
    }
    SvgApplyOwnStyle(p, attrs);
    // The data is read last, wherever "d" stands among the attributes, because AddSvgPath and
    // AddSvgShape take the transform and the paints from the finished level.
    if (d)
        ParseSvgPathData(p, d);
    p->Pop();
}

namespace {

// Reads a shape's geometry lengths and remembers whether one could not be read.
class Lengths {
public:
    explicit Lengths(SvgParser* p) : p_(p) {}
    float operator()(const char* text, int axis)
    {
        bool understood = true;
        float v = SvgReadLength(p_, text, axis, &understood);
        // One unread length is enough: later good ones do not clear the mark.
        unread_ = unread_ || !understood;
        return v;
    }
    // A length the shape may go without (a corner radius, or SVG 2's "auto"): one that cannot be
    // read counts as not given (-1), and the shape is drawn.
    float Optional(const char* text, int axis)
    {
        bool understood = true;
        float v = SvgReadLength(p_, text, axis, &understood);
        // The absolute value keeps a negative number in the text from being taken for the -1 that
        // means "not given".
        return understood ? std::fabs(v) : -1.0f;
    }
    // Counts a length the shape cannot go without as unread after all.
    void Unread() { unread_ = true; }
    // A shape with a length that cannot be read is left out, and the user is told; its level is
    // taken off the stack. Inside a clip path, mask, marker, pattern or filter, where nothing is
    // drawn, such a length still reads as 0.
    bool LeftOut(bool open = false)
    {
        if (!unread_ || p_->unrenderedDepth > 0)
            return false;
        // The note has to come before the pop, as it reads paints and visibility from the top
        // level. The caller must return at once on true, without a pop of its own.
        SvgNoteUnreadShape(p_, open);
        p_->Pop();
        return true;
    }
private:
    SvgParser* p_;
    bool unread_ = false;
};

// Offers every attribute to the presentation parser; the rest are geometry, read by the caller.
// The geometry is read once the element's own font size (its attribute or its style) is known.
template <typename F>
void ReadShapeAttributes(SvgParser* p, const char** attrs, F geometry)
{
    int rest[kSvgMaxAttributes + 1];
    int n = 0;
    // A result of 0 from ParseSvgAttribute marks a name it does not take, and its index is kept
    // for the second pass. Indexes beyond the array are dropped.
    for (int i = 0; attrs[i]; i += 2)
        if (!SvgIsStyling(attrs[i]) && !ParseSvgAttribute(p, attrs[i], attrs[i + 1]) && n < kSvgMaxAttributes + 1)
            rest[n++] = i;
    SvgApplyOwnStyle(p, attrs);
    // An empty value gives no length: the shape is drawn as without the attribute.
    auto blank = [](const char* v) {
        while (SvgIsSpace(*v))
            ++v;
        return *v == 0;
    };
    for (int k = 0; k < n; ++k)
        if (!blank(attrs[rest[k] + 1]))
            geometry(attrs[rest[k]], attrs[rest[k] + 1]);
}

// Four quarter arcs, beginning and ending at (cx + rx, cy). The close adds a segment without
// length, so the path has 16 points.
void Ellipse(SvgParser* p, float cx, float cy, float rx, float ry)
{
    p->buf.clear();
    float kx = kK * rx, ky = kK * ry;
    MoveTo(p, cx + rx, cy);
    CubicTo(p, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CubicTo(p, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CubicTo(p, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CubicTo(p, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    AddSvgPath(p, true);
    p->buf.clear();
}

} // namespace

void SvgNoteUnreadShape(SvgParser* p, bool open)
{
    const SvgAttrib& a = p->Top();
    if (SvgHidden(a))
        return;
    // A line is cut as its outline, also one given while a fill was in force.
    const bool stroked = a.strokeKind == 1 || (open && a.strokeHeld);
    // Without a plain colour, as with a gradient, the shape is listed as 0, black. Closed shapes
    // give their fill first, open ones their outline.
    uint32_t c = 0;
    if (open && stroked)
        c = a.strokeColour & 0xFFFFFF;
    else if (a.fillKind == 1)
        c = a.fillColour & 0xFFFFFF;
    else if (stroked)
        c = a.strokeColour & 0xFFFFFF;
    // Each shape raises the count, but its colour is listed only once.
    ++p->image->unreadShapes;
    std::vector<uint32_t>& colours = p->image->unreadColours;
    if (std::find(colours.begin(), colours.end(), c) == colours.end())
        colours.push_back(c);
}

void ParseSvgRect(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "rect", attrs);
    // The radii begin at -1 for "not given", so that a given 0 still means square corners.
    float x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1;
    Lengths read(p);
    ReadShapeAttributes(p, attrs, [&](const char* n, const char* v) {
        if (!std::strcmp(n, "x")) x = read(v, 0);
        else if (!std::strcmp(n, "y")) y = read(v, 1);
        else if (!std::strcmp(n, "width")) w = read(v, 0);
        else if (!std::strcmp(n, "height")) h = read(v, 1);
        else if (!std::strcmp(n, "rx")) rx = read.Optional(v, 0);
        else if (!std::strcmp(n, "ry")) ry = read.Optional(v, 1);
    });
    if (read.LeftOut())
        return;
    // One radius stands in for the missing other: rx 5 alone gives ry 5. Afterwards each is cut to
    // half its side, so rx 8 on a width of 10 becomes 5 and the two corners just meet.
    if (rx < 0.0f && ry > 0.0f) rx = ry;
    if (ry < 0.0f && rx > 0.0f) ry = rx;
    if (rx < 0.0f) rx = 0.0f;
    if (ry < 0.0f) ry = 0.0f;
    if (rx > w / 2.0f) rx = w / 2.0f;
    if (ry > h / 2.0f) ry = h / 2.0f;
    p->buf.clear();
    if (w != 0.0f && h != 0.0f) {
        if (rx < 0.00001f || ry < 0.0001f) {
            MoveTo(p, x, y);
            LineTo(p, x + w, y);
            LineTo(p, x + w, y + h);
            LineTo(p, x, y + h);
        } else {
            // For a width of 100 at x = 0 and a radius of 10, kx is 4.48: the corner starts at 90
            // and its first control point lies at 95.52.
            float kx = rx * kOneMinusK, ky = ry * kOneMinusK;
            MoveTo(p, x + rx, y);
            LineTo(p, x + w - rx, y);
            CubicTo(p, x + w - kx, y, x + w, y + ky, x + w, y + ry);
            LineTo(p, x + w, y + h - ry);
            CubicTo(p, x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
            LineTo(p, x + rx, y + h);
            CubicTo(p, x + kx, y + h, x, y + h - ky, x, y + h - ry);
            LineTo(p, x, y + ry);
            CubicTo(p, x, y + ky, x + kx, y, x + rx, y);
        }
        // The close supplies the last edge, which is why the square form above draws only three
        // lines.
        AddSvgPath(p, true);
        p->buf.clear();
    }
    AddSvgShape(p);
    p->Pop();
}

void ParseSvgCircle(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "circle", attrs);
    float cx = 0, cy = 0, r = 0;
    Lengths read(p);
    ReadShapeAttributes(p, attrs, [&](const char* n, const char* v) {
        if (!std::strcmp(n, "cx")) cx = read(v, 0);
        else if (!std::strcmp(n, "cy")) cy = read(v, 1);
        else if (!std::strcmp(n, "r")) r = std::fabs(read(v, 2));
    });
    if (read.LeftOut())
        return;
    // Without a radius nothing becomes pending, and AddSvgShape then adds no shape.
    if (r > 0.0f)
        Ellipse(p, cx, cy, r, r);
    AddSvgShape(p);
    p->Pop();
}

void ParseSvgEllipse(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "ellipse", attrs);
    float cx = 0, cy = 0, rx = 0, ry = 0;
    Lengths read(p);
    ReadShapeAttributes(p, attrs, [&](const char* n, const char* v) {
        if (!std::strcmp(n, "cx")) cx = read(v, 0);
        else if (!std::strcmp(n, "cy")) cy = read(v, 1);
        else if (!std::strcmp(n, "rx")) rx = read.Optional(v, 0);
        else if (!std::strcmp(n, "ry")) ry = read.Optional(v, 1);
    });
    // One radius "auto" (or unreadable) takes the other's; without either there is no ellipse.
    if (rx < 0.0f && ry < 0.0f)
        read.Unread();
    else if (rx < 0.0f)
        rx = ry;
    else if (ry < 0.0f)
        ry = rx;
    // Inside a clip path or the like an ellipse with neither radius is not left out here; both are
    // still -1, and the test below keeps it from being drawn.
    if (read.LeftOut())
        return;
    if (rx > 0.0f && ry > 0.0f)
        Ellipse(p, cx, cy, rx, ry);
    AddSvgShape(p);
    p->Pop();
}

void ParseSvgLine(SvgParser* p, const char** attrs)
{
    p->Push();
    SvgApplySheetHiding(p, "line", attrs);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Lengths read(p);
    ReadShapeAttributes(p, attrs, [&](const char* n, const char* v) {
        if (!std::strcmp(n, "x1")) x1 = read(v, 0);
        else if (!std::strcmp(n, "y1")) y1 = read(v, 1);
        else if (!std::strcmp(n, "x2")) x2 = read(v, 0);
        else if (!std::strcmp(n, "y2")) y2 = read(v, 1);
    });
    // Marked as open, so the note takes the outline's colour before the fill's.
    if (read.LeftOut(true))
        return;
    p->buf.clear();
    MoveTo(p, x1, y1);
    LineTo(p, x2, y2);
    // The path has no area, so SvgSetShapePaints drops its fill and lets a held stroke show.
    AddSvgPath(p, false);
    p->buf.clear();
    AddSvgShape(p);
    p->Pop();
}

void ParseSvgPoly(SvgParser* p, const char** attrs, int closed)
{
    p->Push();
    SvgApplySheetHiding(p, closed ? "polygon" : "polyline", attrs);
    p->buf.clear();
    for (int i = 0; attrs[i]; i += 2)
        if (!SvgIsStyling(attrs[i]))
            ParseSvgAttribute(p, attrs[i], attrs[i + 1]);
    SvgApplyOwnStyle(p, attrs);
    // Looked up only after the attributes and the style, since the points are transformed as soon
    // as the path is added.
    const char* points = FindAttr(attrs, "points");
    if (points) {
        const char* s = points;
        float pair[2];
        int have = 0;
        bool first = true;
        while (true) {
            while (SvgIsSpace(*s) || *s == ',')
                ++s;
            if (!*s)
                break;
            const char* b = s;
            if ((*s >= '0' && *s <= '9') || *s == '+' || *s == '-' || *s == '.') {
                std::size_t n = SvgNumberSpan(s);
                // A sign or point without digits has a span of 0; stepping over one character
                // anyway keeps the loop from standing still.
                s += n ? n : 1;
            } else {
                ++s;
            }
            pair[have++] = float(SvgSpanValue(b, SvgNumberSpan(b)));
            // Points are added only in pairs, so an odd number at the end is dropped: "0,0 10,0 5"
            // gives two points.
            if (have < 2)
                continue;
            have = 0;
            if (first)
                MoveTo(p, pair[0], pair[1]);
            else
                LineTo(p, pair[0], pair[1]);
            first = false;
        }
        // A single point makes no path. For a polygon the edge back to the first point is added
        // here.
        AddSvgPath(p, closed != 0);
        p->buf.clear();
    }
    AddSvgShape(p);
    p->Pop();
}
