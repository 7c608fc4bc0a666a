// The weed-line tool: crossings of a scan line with the artwork, the lines built from them, the
// automatic placing band by band, and the look-ups the work area makes under the mouse.
#include "cutting/cWeedlines.h"
#include "cutting/WeedRuns.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kEps = 5e-06;
bool Small(double v) { return v > -kEps && v < kEps; }

using weedruns::PairsOfRuns;
using weedruns::SamePlace;

} // namespace

bool cWeedlines::TakesPart(const PathObject* o) { return (o->flags & 0x14800) == OBJ_ENABLED; }

int cWeedlines::Mcmp(const Crossing& a, const Crossing& b)
{
    if (a.position > b.position)
        return 1;
    if (b.position > a.position)
        return -1;
    return 0;
}

void cWeedlines::IntersectBezierLine(int axis, const double px[4], const double py[4], double results[3],
                                     int& count, double s)
{
    count = 0;
    const double* on = axis == 0 ? px : py;      // the coordinate that must equal s
    const double* other = axis == 0 ? py : px;
    auto coeffs = [](const double* p, double c[4]) {
        c[0] = p[0];
        c[1] = 3 * (p[1] - p[0]);
        c[2] = 3 * (p[2] - p[1]) - c[1];
        c[3] = p[3] - p[0] - c[1] - c[2];
    };
    double a[4], b[4];
    coeffs(on, a);
    coeffs(other, b);
    const double c0 = a[0] - s, c1 = a[1], c2 = a[2], c3 = a[3];

    double roots[3];
    int n = 0;
    if (Small(c3)) {
        double disc = c1 * c1 - 4 * c2 * c0;
        if (Small(c2)) {
            if (!Small(c1))
                roots[n++] = -c0 / c1;
        } else if (disc >= 0) {
            double r = std::sqrt(disc);
            roots[n++] = (r - c1) / (2 * c2);
            roots[n++] = (-c1 - r) / (2 * c2);
        }
    } else {
        double A = c2, B = c1, C = c0;
        if (c3 != 1.0) {
            A = c2 / c3;
            B = c1 / c3;
            C = c0 / c3;
        }
        const double a3 = A / 3;
        double h = (((A * a3) / 1.5 - B) * a3 + C) / 2;
        double m = (A * a3 - B) / 3;
        double D = h * h - m * m * m;
        if (Small(D))
            D = 0;
        if (D >= 0) {
            double S = std::cbrt(std::fabs(h) + std::sqrt(D));
            double u, w;
            if (Small(S)) {
                u = h + m * m * m;
                w = h - m * m * m;
            } else {
                double Sp = h > 0 ? -S : S;
                u = Sp + m / Sp;
                w = Sp - m / Sp;
            }
            if (Small(w))
                roots[n++] = -u / 2 - a3;
            roots[n++] = u - a3;
        } else {
            double theta = Small(h) ? M_PI / 6 : std::atan(std::sqrt(-D) / std::fabs(h)) / 3;
            double r = h < 0 ? std::sqrt(m) : -std::sqrt(m);
            double ct = std::cos(theta), st = std::sin(theta);
            roots[n++] = 2 * r * ct - a3;
            roots[n++] = -r * ct - std::sqrt(3.0) * r * st - a3;
            roots[n++] = -r * ct + std::sqrt(3.0) * r * st - a3;
        }
    }
    for (int i = 0; i < n; ++i) {
        double t = roots[i];
        if (t >= 0 && t <= 1)
            results[count++] = EvalPolynomialD(3, b, t);
    }
}

namespace {

// Which side of the line a point lies on: -1, 1, or 0 on the line.
int Side(const float p[2], int axis, double s)
{
    const double v = double(p[axis == 0 ? 0 : 1]) - s;
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The side from which the outline reaches node n (before), or to which it leaves it: the first of
// that segment's points (control points, then the far end) off the line; 0 when the segment lies
// on the line.
int SideNear(const PathNode* n, bool before, int axis, double s)
{
    const PathNode* far = before ? (n->prev ? n->prev : n) : (n->next ? n->next : n);
    const float* points[3] = {before ? n->incoming : n->outgoing, before ? far->outgoing : far->incoming, far->end};
    for (const float* q : points)
        if (int side = Side(q, axis, s))
            return side;
    return 0;
}

// A segment lies on the line when its control points and its far end do.
bool SegmentOnLine(const PathNode* from, const PathNode* to, int axis, double s)
{
    return Side(from->outgoing, axis, s) == 0 && Side(to->incoming, axis, s) == 0 && Side(to->end, axis, s) == 0;
}

} // namespace

void cWeedlines::ObjectCrossings(PathObject* o, int axis, double s, std::vector<double>& own, std::vector<double>& met)
{
    own.clear();
    met.clear();
    corners.clear();
    const int along = axis == 0 ? 1 : 0;
    // Nodes on the line, run by run: a run is a node on the line with the pieces of outline
    // lying on the line after it. A run where the outline goes on to the other side is one
    // crossing (at its lower end); a run the outline leaves to the side it came from only
    // touches the line: a single node counts twice, a piece by its two ends, which is as if
    // not at all.
    ring.clear();
    for (PathNode* n = o->firstNode; n; n = n->next) {
        ring.push_back(n);
        if (n->next == o->firstNode)
            break;
    }
    const size_t nodes = ring.size();
    size_t start = nodes;   // a node on the line whose piece before it does not lie on the line
    for (size_t k = 0; k < nodes && start == nodes; ++k) {
        const PathNode* n = ring[k];
        const PathNode* p = ring[(k + nodes - 1) % nodes];
        if (Side(n->end, axis, s) == 0 && !(n->prev && SegmentOnLine(p, n, axis, s)))
            start = k;
    }
    for (size_t k = 0; start < nodes && k < nodes;) {
        PathNode* first = ring[(start + k) % nodes];
        if (Side(first->end, axis, s) != 0) {
            ++k;
            continue;
        }
        size_t last = k;
        while (last + 1 < nodes) {
            const PathNode* from = ring[(start + last) % nodes];
            const PathNode* to = ring[(start + last + 1) % nodes];
            if (from->next != to || !SegmentOnLine(from, to, axis, s))
                break;
            ++last;
        }
        PathNode* end = ring[(start + last) % nodes];
        const int before = SideNear(first, true, axis, s), after = SideNear(end, false, axis, s);
        const double a = first->end[along], b = end->end[along];
        for (size_t j = k; j <= last; ++j)
            corners.push_back(ring[(start + j) % nodes]->end[along]);
        met.push_back(a);
        if (last != k)
            met.push_back(b);
        if (last == k) {
            own.push_back(a);
            if (before != 0 && before == after)
                own.push_back(a);
        } else if (before != 0 && before == after) {
            own.push_back(a);
            own.push_back(b);
        } else {
            own.push_back(std::min(a, b));
        }
        k = last + 1;
    }
    // Crossings inside the segments; a root at a node on the line is that node, counted above.
    PathNode* n = o->firstNode;
    do {
        const PathNode* p = n->prev ? n->prev : n;
        const double px[4] = {p->end[0], p->outgoing[0], n->incoming[0], n->end[0]};
        const double py[4] = {p->end[1], p->outgoing[1], n->incoming[1], n->end[1]};
        double r[3];
        int k = 0;
        IntersectBezierLine(axis, px, py, r, k, s);
        for (int i = 0; i < k; ++i) {
            bool atCorner = false;
            for (double c : corners)
                atCorner = atCorner || SamePlace(r[i], c);
            if (!atCorner) {
                own.push_back(r[i]);
                met.push_back(r[i]);
            }
        }
        n = n->next;
    } while (n && n != o->firstNode);
    std::sort(own.begin(), own.end());
    std::sort(met.begin(), met.end());
}


int cWeedlines::CollectCrossings(int64_t& count, std::vector<double>& positions, int axis, double s,
                                 const std::vector<PathObject*>* among)
{
    if (among || pathCloseMode) {
        CollectCrossingsPerObject(positions, axis, s, among);
    } else {
        PrepareNesting();
        CollectCrossingsOverVinyl(positions, axis, s);
    }
    count = int64_t(positions.size());
    return 1;
}

void cWeedlines::CollectCrossingsPerObject(std::vector<double>& positions, int axis, double s,
                                           const std::vector<PathObject*>* among)
{
    crossings.clear();
    std::vector<double> own, met, shortStops;
    std::vector<std::pair<double, double>> spans;   // each object's extent on the line
    int32_t index = -1;
    std::size_t next = 0;
    // The objects in list order: all of the main list, or those handed in.
    auto nextObject = [&](PathObject* o) -> PathObject* {
        ++index;
        if (among)
            return next < among->size() ? (*among)[next++] : nullptr;
        return o ? o->nextObject : doc->GetObjects();
    };
    for (PathObject* o = nextObject(nullptr); o && o->firstNode; o = nextObject(o)) {
        if (!TakesPart(o))
            continue;
        const float lo = axis == 0 ? o->bbox[0] : o->bbox[1];
        const float hi = axis == 0 ? o->bbox[2] : o->bbox[3];
        if (!(lo <= s && s <= hi))
            continue;
        ObjectCrossings(o, axis, s, own, met);
        for (double v : own)
            crossings.push_back({v, index});
        shortStops.insert(shortStops.end(), met.begin(), met.end());
        if (!met.empty())
            spans.push_back({met.front(), met.back()});
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return Mcmp(a, b) < 0; });

    positions.clear();
    if (shortMode) {
        std::sort(shortStops.begin(), shortStops.end());
        for (double v : shortStops)
            if (positions.empty() || !SamePlace(positions.back(), v))
                positions.push_back(v);
    } else if (detailedMode || invertedMode) {
        // Inside and outside alternate at every crossing: crossings at one place (an exit and an
        // entry where two shapes touch, a touched tip) cancel in pairs.
        for (size_t i = 0; i < crossings.size();) {
            size_t j = i;
            while (j < crossings.size() && SamePlace(crossings[j].position, crossings[i].position))
                ++j;
            if ((j - i) % 2 == 1)
                positions.push_back(crossings[i].position);
            i = j;
        }
    } else {
        // Each pair spans the extent of objects on the line; objects inside it, touching it or
        // reaching into it from there are passed over.
        PairsOfRuns(spans, positions);
    }
}

void cWeedlines::AddLine(int axis, double from, double to, double s, uint64_t lineFlags)
{
    if (axis == 0) {
        doc->PathMoveTo(float(s), float(from));
        doc->PathLineTo(float(s), float(to));
    } else {
        doc->PathMoveTo(float(from), float(s));
        doc->PathLineTo(float(to), float(s));
    }
    if (PathObject* o = doc->GetCurrentObject())
        o->flags |= lineFlags;
    doc->PathClose(0, 0);
}

int cWeedlines::BuildWeedLines(int axis, double mouseX, double mouseY, double s)
{
    const uint64_t mode1 = doc->GetModeWord2();
    shortMode = (mode1 & 0x400) ? 1 : 0;
    detailedMode = (mode1 & 0x200) ? 1 : 0;
    invertedMode = (mode1 & 0x800) ? 1 : 0;

    whyNone = NoLine::Drawn;
    // The user's weed lines belong to the combination shown, which must have a key of its own.
    if (!pathCloseMode && doc->RefusedWithoutKey()) {
        whyNone = NoLine::Told;
        return 0;
    }
    float R[4];
    std::copy(doc->GetRange(), doc->GetRange() + 4, R);
    whyNone = NoLine::Outside;
    if (R[0] > R[2] || R[1] > R[3])
        return 0;
    if ((axis == 0 && s > R[2]) || (axis != 0 && s > R[3]))
        return 0;

    std::vector<std::pair<double, double>> lines;
    withheld = false;
    if (pathCloseMode) {
        LinesOn(axis, mouseX, mouseY, s, nullptr, lines);
        whyNone = !lines.empty() ? NoLine::Drawn : invertedMode && !shortMode ? NoLine::InsideNothing : NoLine::NoGap;
    } else {
        UsersLines(axis, mouseX, mouseY, s, lines);
    }

    if (pathCloseMode)
        doc->AppendExtraObject();
    else
        doc->AppendWeedLineObject();
    uint64_t lineFlags = OBJ_OPEN_PATH | uint64_t(axis == 0 ? WEED_VERTICAL : WEED_HORIZONTAL);
    if (shortMode)
        lineFlags |= WEED_SHORT;
    if (invertedMode)
        lineFlags |= WEED_INVERTED;
    if (detailedMode)
        lineFlags |= WEED_DETAILED;
    for (const auto& l : lines)
        AddLine(axis, l.first, l.second, s, lineFlags);

    // The builder leaves an empty record behind the last line.
    if (PathObject* tail = doc->GetCurrentObject(); tail && !tail->firstNode) {
        if (pathCloseMode)
            doc->DeleteExtraObject(tail);
        else
            doc->DeleteWeedLine(tail);
    }
    doc->SetCurrentObject(doc->GetObjects());
    doc->SetRange(R);
    return int(lines.size());
}

void cWeedlines::UsersLines(int axis, double mouseX, double mouseY, double s,
                            std::vector<std::pair<double, double>>& lines)
{
    HoldNesting hold(*this);
    frameReading = false;
    LinesOn(axis, mouseX, mouseY, s, nullptr, lines);
    const std::vector<std::pair<double, double>> runs = vinylRuns;
    const bool onVinyl = shortOnVinyl;
    auto length = [](const std::vector<std::pair<double, double>>& v) {
        double t = 0;
        for (const auto& l : v)
            t += std::fabs(l.second - l.first);
        return t;
    };
    // What the line would run through if the outlines the file does not say enough of were
    // frames: where that is more, the file's silence kept it out.
    std::vector<std::pair<double, double>> other;
    if (unsaidMet) {
        frameReading = true;
        LinesOn(axis, mouseX, mouseY, s, nullptr, other);
        frameReading = false;
        withheld = length(other) > length(lines) + 1e-6 * (1.0 + length(lines));
    }
    if (!lines.empty()) {
        whyNone = NoLine::Drawn;
    } else if (shortMode) {
        whyNone = withheld ? NoLine::Unsaid : onVinyl ? NoLine::OnArtwork : NoLine::NoGap;
    } else if (invertedMode) {
        whyNone = NoLine::InsideNothing;
    } else if (withheld) {
        whyNone = NoLine::Unsaid;
    } else if (!detailedMode) {
        // A normal line passes over the holes of shapes: where only they leave room, say so.
        detailedMode = 1;
        LinesOn(axis, mouseX, mouseY, s, nullptr, other);
        detailedMode = 0;
        whyNone = other.empty() ? NoLine::NoGap : NoLine::OnlyInside;
    } else {
        whyNone = NoLine::NoGap;
    }
    vinylRuns = runs;
    shortOnVinyl = onVinyl;
}

int cWeedlines::DrawWeedLine(int axis, double mouseX, double mouseY, double s)
{
    const int n = BuildWeedLines(axis, mouseX, mouseY, s);
    cMainFrameLink* frame = doc->GetMainFrame();
    if (!frame)
        return n;
    if (n > 0) {
        if (withheld)
            TellWithheld();
        return n;
    }
    if (whyNone == NoLine::NoGap)
        frame->ShowMessageText(kNoGapText, "Orvane");
    else if (whyNone == NoLine::InsideNothing)
        frame->ShowMessageText(kInsideNothingText, "Orvane");
    else if (whyNone == NoLine::OnArtwork)
        frame->ShowMessageText(kOnArtworkText, "Orvane");
    else if (whyNone == NoLine::OnlyInside)
        frame->ShowMessageText(kOnlyInsideText, "Orvane");
    else if (whyNone == NoLine::Unsaid)
        frame->ShowMessageText(kUnsaidText, "Orvane");
    return n;
}

const char* const cWeedlines::kNoGapText =
    "No weed line was drawn: along this line the artwork leaves no gap from one end of the drawing to the other.";

const char* const cWeedlines::kOnArtworkText =
    "No weed line was drawn: a short weed line runs between the shapes next to the click, and this click lies on a "
    "shape, where the line would cut into it.";

const char* const cWeedlines::kInsideNothingText =
    "No weed line was drawn: inverted weed lines run inside shapes, and this line meets none.";

const char* const cWeedlines::kOnlyInsideText =
    "No weed line was drawn: along this line the only gaps lie inside shapes, such as a letter's counter, and a "
    "normal weed line passes over them. The detailed weed line cuts through them.";

const char* const cWeedlines::kUnsaidText =
    "No weed line was drawn: this drawing keeps only the outlines of its shapes and does not say which side of them "
    "is vinyl. An outline around other outlines may be a panel with the lettering cut out of it, a letter with its "
    "counters drawn apart or a frame around the lettering, so no weed line goes inside it.";

const char* const cWeedlines::kUnsaidPartText =
    "Weed lines stay out of the outlines that hold other outlines in this drawing: it keeps only the outlines of its "
    "shapes and does not say which side of them is vinyl (a panel with the lettering cut out of it, a letter with its "
    "counters drawn apart or a frame around the lettering). The lines outside them were drawn.";

void cWeedlines::LinesOn(int axis, double mouseX, double mouseY, double s, const std::vector<PathObject*>* among,
                         std::vector<std::pair<double, double>>& lines)
{
    lines.clear();
    shortOnVinyl = false;
    const float* R = doc->GetRange();
    int64_t n = 0;
    std::vector<double> c;
    c.reserve(4096);
    CollectCrossings(n, c, axis, s, among);
    const double R0 = axis == 0 ? R[1] : R[0];
    const double R1 = axis == 0 ? R[3] : R[2];
    if (n == 0) {
        // Inverted lines run inside shapes: a line inside none gets none.
        if (!invertedMode || shortMode)
            lines.push_back({R0, R1});
    } else if (shortMode) {
        double v = axis == 0 ? doc->DeviceToDocY(mouseY) : doc->DeviceToDocX(mouseX);
        int64_t i = 0;
        while (i < n && !(c[i] > v))
            ++i;
        // No line on a shape's vinyl. A piece lies wholly on vinyl or wholly off it, so its middle
        // decides; a click on a shape's edge takes the piece on the free side of it.
        auto piece = [&](int64_t k) { return std::make_pair(k == 0 ? R0 : c[k - 1], k == n ? R1 : c[k]); };
        auto free = [&](const std::pair<double, double>& p) {
            return pathCloseMode || among || !OnVinyl((p.first + p.second) / 2);
        };
        std::pair<double, double> chosen = piece(i);
        if (!free(chosen)) {
            if (i > 0 && SamePlace(v, c[i - 1]) && free(piece(i - 1)))
                chosen = piece(i - 1);
            else if (i < n && SamePlace(v, c[i]) && free(piece(i + 1)))
                chosen = piece(i + 1);
        }
        shortOnVinyl = !free(chosen);
        if (!shortOnVinyl)
            lines.push_back(chosen);
    } else if (invertedMode) {
        // A position without a partner (a line touching a shape) gets no line.
        for (int64_t i = 0; i + 1 < n; i += 2)
            lines.push_back({c[i], c[i + 1]});
    } else if (n == 1) {
        lines.push_back({R0, R1});
    } else {
        int64_t r = (n - 2) & ~int64_t(1);    // the largest even number below n - 1
        lines.push_back({R0, c[0]});
        for (int64_t i = 1; i + 1 <= r; i += 2)
            lines.push_back({c[i], c[i + 1]});
        lines.push_back({c[r + 1], R1});
    }
    // A line from a place to the same place (a crossing on the range's edge) would cut a point; so
    // would one from the range's edge to an outline a float's rounding away, far below a cutter step.
    const double shortest = pathCloseMode || among ? 0.0 : 0.01;
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [shortest](const std::pair<double, double>& l) {
                                   return SamePlace(l.first, l.second) || std::fabs(l.second - l.first) < shortest;
                               }),
                lines.end());
}

void cWeedlines::AutoPlace(double mouseX, double mouseY, bool betweenBands)
{
    doc->SetModeWord1(doc->GetModeWord1() | 0x204);
    doc->SetModeWord2(doc->GetModeWord2() & ~uint64_t(0x200));
    const double rot = doc->GetRotation();
    const int axis = ((rot >= 90 && rot < 180) || (rot >= 270 && rot < 360)) ? 0 : 1;
    const float* range = doc->GetRange();
    const double start = axis == 0 ? range[0] : range[1];
    const double end = axis == 0 ? range[2] : range[3];
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    const int64_t first = int64_t(std::trunc(start)) - (betweenBands ? 0 : 2);
    const double limit = end + (betweenBands ? 1.0 : 2.0);
    // Between bands the first search looks for an empty line, inside them for artwork.
    const bool firstWanted = !betweenBands;
    HoldNesting hold(*this);
    bool anyWithheld = false;
    int64_t p = first;
    while (double(p) < limit) {
        while (double(p) < limit && LineMeetsArtwork(axis, double(p)) != firstWanted)
            ++p;
        if (!(double(p) < limit))
            break;
        const int64_t a = p;
        while (double(p) < limit && LineMeetsArtwork(axis, double(p)) == firstWanted)
            ++p;
        if (!(double(p) < limit))
            break;
        const int64_t b = p;
        const int64_t mid = b + (a - b) / 2;
        const float* r = doc->GetRange();
        const double lo = axis == 0 ? r[0] : r[1], hi = axis == 0 ? r[2] : r[3];
        bool taken = false;
        for (PathObject* w = doc->GetWeedLineList(); w && !taken; w = w->nextObject)
            if (w->firstNode && double(w->firstNode->end[axis == 0 ? 0 : 1]) == double(mid))
                taken = true;
        if (double(mid) > lo && double(mid) < hi && !taken) {
            BuildWeedLines(axis, mouseX, mouseY, double(mid));
            anyWithheld = anyWithheld || withheld;
        }
        p = b + 1;
    }
    if (anyWithheld)
        TellWithheld();
}

void cWeedlines::AutoWeedLines(double mouseX, double mouseY) { AutoPlace(mouseX, mouseY, false); }
void cWeedlines::AutoWeedLinesAlt(double mouseX, double mouseY) { AutoPlace(mouseX, mouseY, true); }

int cWeedlines::FindWeedLineAt(const double* docPoint, int64_t x, int64_t y)
{
    double x0, y0, x1, y1;
    if (docPoint) {
        x0 = docPoint[0] - 4;
        y0 = docPoint[1] - 4;
        x1 = docPoint[0] + 4;
        y1 = docPoint[1] + 4;
    } else {
        x0 = doc->DeviceToDocX(double(x - 4));
        y0 = doc->DeviceToDocY(double(y - 4));
        x1 = doc->DeviceToDocX(double(x + 4));
        y1 = doc->DeviceToDocY(double(y + 4));
    }
    for (PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject) {
        PathNode* first = o->firstNode;
        if (!first || !first->next)
            return 0;
        const bool horizontal = first->end[0] != first->next->end[0];
        const int axis = horizontal ? 1 : 0;
        const double lo = horizontal ? y0 : x0, hi = horizontal ? y1 : x1;
        const double v = first->end[axis];
        if (!(lo < v && v < hi))
            continue;
        // The lines that follow at the same place were built with it: they go together.
        PathObject* next = o->nextObject;
        doc->DeleteWeedLine(o);
        while (next && next->firstNode && next->firstNode->end[axis] >= lo && next->firstNode->end[axis] <= hi) {
            PathObject* after = next->nextObject;
            doc->DeleteWeedLine(next);
            next = after;
        }
        return horizontal ? 34 : 33;
    }
    return 0;
}

PathObject* cWeedlines::WeedLineInBox(int64_t x, int64_t y, int64_t pixels)
{
    const float box[4] = {float(doc->DeviceToDocX(double(x - pixels))), float(doc->DeviceToDocY(double(y - pixels))),
                          float(doc->DeviceToDocX(double(x + pixels))), float(doc->DeviceToDocY(double(y + pixels)))};
    for (PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject)
        if (o->firstNode && RectsIntersect(o->bbox, box))
            return o;
    return nullptr;
}

int cWeedlines::DeleteWeedLineAtPoint(int64_t x, int64_t y)
{
    PathObject* o = WeedLineInBox(x, y, 4);
    if (!o)
        return 0;
    doc->DeleteWeedLine(o);
    return 1;
}

uint64_t cWeedlines::GetWeedLineFlagsAt(int64_t x, int64_t y)
{
    PathObject* o = WeedLineInBox(x, y, 2);
    return o ? o->flags : 0;
}

int cWeedlines::GetWeedLineOrientationAt(int64_t x, int64_t y)
{
    PathObject* o = WeedLineInBox(x, y, 2);
    if (!o)
        return 0;
    if (o->bbox[1] == o->bbox[3])
        return 1;
    if (o->bbox[0] == o->bbox[2])
        return 2;
    return 0;
}
