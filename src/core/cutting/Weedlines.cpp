// The weed-line tool: crossings of a scan line with the artwork, the lines built from them, the
// automatic placing band by band, and the look-ups the work area makes under the mouse.
#include "cutting/cWeedlines.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kEps = 5e-06;
bool Small(double v) { return v > -kEps && v < kEps; }

} // namespace

bool cWeedlines::TakesPart(const PathObject* o) { return (o->flags & 0x14800) == OBJ_ENABLED; }

cWeedlines::cWeedlines(cDocument* d) : doc(d) { list.Init(); }
cWeedlines::~cWeedlines() { list.Clear(); }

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

// Positions along the scan line closer than this are one place.
bool SamePlace(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(a) + std::fabs(b)); }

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

int cWeedlines::CollectCrossings(int64_t& count, std::vector<double>& positions, int axis, double s,
                                 const std::vector<PathObject*>* among)
{
    crossings.clear();
    // own: where the outline passes from one side of the line to the other (inside and outside
    // alternate there); met: every place where it meets the line, for the short lines and for
    // each object's extent on the line.
    std::vector<double> own, met, corners, shortStops;
    std::vector<PathNode*> ring;   // the object's nodes in order, kept across objects
    // Each object on the line: its extent there, where its outline passes across, the compound
    // path it belongs to and whether it is drawn as an outline only (nothing filled inside it).
    struct OnLine {
        double lo, hi;
        std::vector<double> across;
        const PathObject* group;
        bool outlineOnly;
    };
    std::vector<OnLine> onLine;
    const PathObject* lastVisited = nullptr;
    const PathObject* group = nullptr;
    const int along = axis == 0 ? 1 : 0;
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
        // A compound path is a run of objects each but the last marked as going on in the next.
        if (!(lastVisited && o->prevObject == lastVisited && (lastVisited->flags & OBJ_COMPOUND)))
            group = o;
        lastVisited = o;
        if (!TakesPart(o))
            continue;
        const float lo = axis == 0 ? o->bbox[0] : o->bbox[1];
        const float hi = axis == 0 ? o->bbox[2] : o->bbox[3];
        if (!(lo <= s && s <= hi))
            continue;
        own.clear();
        met.clear();
        corners.clear();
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
        for (double v : own)
            crossings.push_back({v, index});
        shortStops.insert(shortStops.end(), met.begin(), met.end());
        if (!met.empty())
            onLine.push_back({met.front(), met.back(), own, group, doc->HasStrokeEntry(o) != 0});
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
        // Each pair spans a run of the line that no weed line may cross: the artwork's filled
        // parts (a compound path filled by the even-odd rule, as the work area paints it; an
        // outline alone where it crosses), and the whole extent of every object that holds no
        // other object there, so that no line runs through a letter's hole or between its legs.
        // An object that holds others on the line (a frame around lettering, a letter around a
        // dot) is passed over only where it is filled: lines run inside it between what it holds.
        std::vector<std::pair<double, double>> runs;
        std::stable_sort(onLine.begin(), onLine.end(),
                         [](const OnLine& a, const OnLine& b) { return a.group < b.group; });
        for (size_t i = 0; i < onLine.size();) {
            size_t j = i;
            std::vector<double> across;
            while (j < onLine.size() && onLine[j].group == onLine[i].group) {
                if (onLine[j].outlineOnly)
                    for (double v : onLine[j].across)
                        runs.push_back({v, v});
                else
                    across.insert(across.end(), onLine[j].across.begin(), onLine[j].across.end());
                ++j;
            }
            std::sort(across.begin(), across.end());
            for (size_t k = 0; k + 1 < across.size(); k += 2)
                runs.push_back({across[k], across[k + 1]});
            // An odd count (a crossing lost to rounding) leaves the last one filled to the end of
            // its objects.
            if (across.size() % 2 == 1) {
                double end = across.back();
                for (size_t k = i; k < j; ++k)
                    end = std::max(end, onLine[k].hi);
                runs.push_back({across.back(), end});
            }
            i = j;
        }
        // Whether an extent holds a smaller one: swept from the right, the least far end of the
        // extents starting at or after each start.
        std::vector<size_t> order(onLine.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return onLine[a].lo != onLine[b].lo ? onLine[a].lo > onLine[b].lo : onLine[a].hi < onLine[b].hi;
        });
        double leastEnd = std::numeric_limits<double>::infinity();
        double leastEndStart = 0;
        for (size_t i : order) {
            const OnLine& e = onLine[i];
            // An extent the same as this one (an outline drawn twice) is no object inside it.
            const bool holds = leastEnd <= e.hi && !(SamePlace(leastEnd, e.hi) && SamePlace(leastEndStart, e.lo));
            if (!holds)
                runs.push_back({e.lo, e.hi});
            if (e.hi < leastEnd || (e.hi == leastEnd && e.lo > leastEndStart)) {
                leastEnd = e.hi;
                leastEndStart = e.lo;
            }
        }
        std::sort(runs.begin(), runs.end());
        for (const auto& e : runs) {
            if (!positions.empty() && (e.first < positions.back() || SamePlace(e.first, positions.back()))) {
                positions.back() = std::max(positions.back(), e.second);
                continue;
            }
            positions.push_back(e.first);
            positions.push_back(e.second);
        }
    }
    count = int64_t(positions.size());
    return 1;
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
    LinesOn(axis, mouseX, mouseY, s, nullptr, lines);
    whyNone = !lines.empty() ? NoLine::Drawn : invertedMode && !shortMode ? NoLine::InsideNothing : NoLine::NoGap;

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

int cWeedlines::DrawWeedLine(int axis, double mouseX, double mouseY, double s)
{
    const int n = BuildWeedLines(axis, mouseX, mouseY, s);
    cMainFrameLink* frame = doc->GetMainFrame();
    if (n > 0 || !frame)
        return n;
    if (whyNone == NoLine::NoGap)
        frame->ShowMessageText(kNoGapText, "Orvane");
    else if (whyNone == NoLine::InsideNothing)
        frame->ShowMessageText(kInsideNothingText, "Orvane");
    return n;
}

const char* const cWeedlines::kNoGapText =
    "No weed line was drawn: along this line the artwork leaves no gap from one end of the drawing to the other, "
    "as where a filled shape lies under the others. Show the colours without that shape to draw weed lines "
    "between the others.";

const char* const cWeedlines::kInsideNothingText =
    "No weed line was drawn: inverted weed lines run inside shapes, and this line meets none.";

void cWeedlines::LinesOn(int axis, double mouseX, double mouseY, double s, const std::vector<PathObject*>* among,
                         std::vector<std::pair<double, double>>& lines)
{
    lines.clear();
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
        lines.push_back({i == 0 ? R0 : c[i - 1], i == n ? R1 : c[i]});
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
    // A line from a place to the same place (a crossing on the range's edge) would cut a point.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::pair<double, double>& l) { return SamePlace(l.first, l.second); }),
                lines.end());
}

bool cWeedlines::LineMeetsArtwork(int axis, double p)
{
    const float* R = doc->GetFitArea() ? doc->fileRange : doc->GetRange();
    if (R[0] > R[2] || R[1] > R[3])
        return false;
    if ((axis == 0 && p > R[2]) || (axis != 0 && p > R[3]))
        return false;
    int64_t n = 0;
    std::vector<double> c;
    CollectCrossings(n, c, axis, p);
    return n > 0;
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
        if (double(mid) > lo && double(mid) < hi && !taken)
            BuildWeedLines(axis, mouseX, mouseY, double(mid));
        p = b + 1;
    }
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
