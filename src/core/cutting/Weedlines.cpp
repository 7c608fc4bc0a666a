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

// Runs along the line that no line may cross, as the pairs of positions they cover together: runs
// that meet or overlap are one.
void PairsOfRuns(std::vector<std::pair<double, double>>& runs, std::vector<double>& positions)
{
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

// ---- how the artwork's outlines lie in each other ----
//
// The cutter cuts a shape's outlines whether the drawing fills it or only outlines it, so its
// vinyl is the same either way: what its own outlines enclose, taken in turn from the outside in
// (an O is the ring between its outer outline and its counter, a band frame the band, a panel the
// panel). A shape is one painted path where the importer said which outlines it painted together;
// otherwise outlines of one colour lying in each other belong together, as a letter's counters do.
// A shape that holds another shape is a frame around it: the space between the frame's outline
// and what it holds is no vinyl, so lines run there. Weed lines never run inside vinyl.
struct cWeedlines::Nesting {
    struct Outline {
        PathObject* o = nullptr;
        bool part = false;        // takes part in the weed lines
        bool closed = false;      // encloses something
        int parent = -1;          // the closed outline it lies in directly
        int depth = 0;            // outlines around it
        int root = -1;            // the outermost outline of its own shape that it lies in
        int shapeDepth = 0;       // outlines of its own shape around it
        bool holdsOther = false;  // another shape lies directly inside it
        bool vinyl = false;       // what it encloses, less the outlines inside it, is vinyl
        bool partHolds = false;   // on a root: an outline of this part holds another shape
        double area = 0;
    };
    std::vector<Outline> outlines;   // by place in the main list
};

namespace {

double BoxArea(const float* b) { return (double(b[2]) - b[0]) * (double(b[3]) - b[1]); }

bool BoxHolds(const float* outer, const float* inner)
{
    if (std::equal(outer, outer + 4, inner))
        return false;
    return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

} // namespace

bool cWeedlines::PrepareNesting()
{
    if (nesting)
        return false;
    nesting = std::make_unique<Nesting>();
    auto& v = nesting->outlines;
    std::vector<int> path;
    std::vector<uint64_t> colour;
    for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        Nesting::Outline e;
        e.o = o;
        e.part = TakesPart(o);
        e.closed = e.part && !IsOpenRing(o);
        e.root = int(v.size());
        e.area = BoxArea(o->bbox);
        const bool known = (o->flags & OBJ_PATH_KNOWN) != 0;
        const PathObject* prev = v.empty() ? nullptr : v.back().o;
        const bool goesOn = prev && known && (prev->flags & OBJ_PATH_KNOWN) && (prev->flags & OBJ_PATH_GOES_ON);
        path.push_back(goesOn ? path.back() : int(v.size()));
        colour.push_back(e.closed ? (doc->HasStrokeEntry(o) ? (o->strokeColour | (uint64_t(1) << 62)) : o->fillColour) : 0);
        v.push_back(e);
    }
    auto sameShape = [&](int a, int b) {
        if ((v[size_t(a)].o->flags & OBJ_PATH_KNOWN) && (v[size_t(b)].o->flags & OBJ_PATH_KNOWN))
            return path[size_t(a)] == path[size_t(b)];
        return colour[size_t(a)] == colour[size_t(b)];
    };

    std::vector<int> closed;
    float all[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].closed) {
            const float* b = v[i].o->bbox;
            if (!(b[0] <= b[2] && b[1] <= b[3]))
                continue;
            closed.push_back(int(i));
            all[0] = std::min(all[0], b[0]);
            all[1] = std::min(all[1], b[1]);
            all[2] = std::max(all[2], b[2]);
            all[3] = std::max(all[3], b[3]);
        }
    if (closed.empty())
        return true;

    // Outlines filed by the cells of a grid their boxes cover; large ones in a list of their own.
    const int grid = std::clamp(int(std::sqrt(double(closed.size()))), 1, 256);
    const double cw = std::max(double(all[2]) - all[0], 1e-9) / grid, ch = std::max(double(all[3]) - all[1], 1e-9) / grid;
    auto cellX = [&](double x) { return std::clamp(int((x - all[0]) / cw), 0, grid - 1); };
    auto cellY = [&](double y) { return std::clamp(int((y - all[1]) / ch), 0, grid - 1); };
    std::vector<std::vector<int>> cells(size_t(grid) * size_t(grid));
    std::vector<int> large;
    for (int i : closed) {
        const float* b = v[size_t(i)].o->bbox;
        const int x0 = cellX(b[0]), x1 = cellX(b[2]), y0 = cellY(b[1]), y1 = cellY(b[3]);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
            large.push_back(i);
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cells[size_t(y) * size_t(grid) + size_t(x)].push_back(i);
    }

    // Whether outline d holds outline c: c's points where the line through its middle meets it
    // lie inside d, and d passes between none of them.
    std::vector<double> own, met, dOwn, dMet;
    auto holds = [&](int d, int c) {
        PathObject* co = v[size_t(c)].o;
        PathObject* dob = v[size_t(d)].o;
        bool tested = false;
        for (int axis : {1, 0}) {
            const double s = axis == 1 ? (double(co->bbox[1]) + co->bbox[3]) / 2 : (double(co->bbox[0]) + co->bbox[2]) / 2;
            ObjectCrossings(co, axis, s, own, met);
            if (met.empty())
                continue;
            const double lo = met.front(), hi = met.back();
            ObjectCrossings(dob, axis, s, dOwn, dMet);
            size_t before = 0;
            for (double x : dOwn) {
                if (x > lo && x < hi && !SamePlace(x, lo) && !SamePlace(x, hi))
                    return false;
                if (x < lo && !SamePlace(x, lo))
                    ++before;
            }
            if (before % 2 == 0)
                return false;
            tested = true;
        }
        return tested;
    };
    for (int c : closed) {
        const float* b = v[size_t(c)].o->bbox;
        const std::vector<int>& here = cells[size_t(cellY((double(b[1]) + b[3]) / 2)) * size_t(grid) +
                                             size_t(cellX((double(b[0]) + b[2]) / 2))];
        int best = -1;
        for (const std::vector<int>* list : {&here, static_cast<const std::vector<int>*>(&large)})
            for (int d : *list) {
                if (d == c || !BoxHolds(v[size_t(d)].o->bbox, b))
                    continue;
                // Of two holders alike (a shape filled in one colour and outlined in another, the
                // painting written as two paths), the outline of its own shape.
                if (best >= 0 && (v[size_t(d)].area > v[size_t(best)].area ||
                                  (v[size_t(d)].area == v[size_t(best)].area && (sameShape(best, c) || !sameShape(d, c)))))
                    continue;
                if (holds(d, c))
                    best = d;
            }
        v[size_t(c)].parent = best;
    }

    // Where the file does not say which outlines were painted together (a plot file), outlines of
    // one colour are told apart by how they lie: a letter is its outer outline with at most two
    // counters that hold nothing. An outline around more than that is a frame around shapes of
    // their own (or a band's inside around them), unless it holds a single outline around more,
    // as a band's outside holds its inside. An outline around a single letter with counters is a
    // frame around that letter or a letter such as a circled one: its whole inside is taken as
    // vinyl, so that no line enters the letter either way.
    auto unknown = [&](int a) { return !(v[size_t(a)].o->flags & OBJ_PATH_KNOWN); };
    std::vector<int> kids(v.size(), 0), kidsHolding(v.size(), 0);
    for (int c : closed) {
        const int p = v[size_t(c)].parent;
        if (p >= 0 && (unknown(p) || unknown(c)) && sameShape(p, c))
            ++kids[size_t(p)];
    }
    for (int c : closed) {
        const int p = v[size_t(c)].parent;
        if (p >= 0 && (unknown(p) || unknown(c)) && sameShape(p, c) && kids[size_t(c)] > 0)
            ++kidsHolding[size_t(p)];
    }
    auto letterLike = [&](int a) { return kids[size_t(a)] <= 2 && kidsHolding[size_t(a)] == 0; };
    // An outline-only outline that holds nothing but one outline of its colour, itself holding
    // nothing, each a path of its own: a letter whose counter was written apart (a letter broken
    // apart), or a border around one shape. Either way no line may enter it: the inside is vinyl
    // for the shape the border holds, the ring for the letter. A frame holds more than that.
    std::vector<int> allKids(v.size(), 0);
    for (int c : closed)
        if (v[size_t(c)].parent >= 0)
            ++allKids[size_t(v[size_t(c)].parent)];
    auto counterApart = [&](int a, int c) {
        const bool outlineOnly = (colour[size_t(a)] >> 62) & 1;
        return outlineOnly && !unknown(a) && !unknown(c) && path[size_t(a)] != path[size_t(c)] &&
               colour[size_t(a)] == colour[size_t(c)] && allKids[size_t(a)] == 1 && allKids[size_t(c)] == 0 &&
               v[size_t(a)].shapeDepth % 2 == 0;
    };
    std::vector<bool> solid(v.size(), false);   // by root: all its inside is vinyl

    // From the outside in: the shape each outline belongs to and how deep it lies in it.
    std::vector<int> order = closed;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return v[size_t(a)].area > v[size_t(b)].area; });
    for (int c : order) {
        Nesting::Outline& e = v[size_t(c)];
        if (e.parent < 0)
            continue;
        const Nesting::Outline& p = v[size_t(e.parent)];
        e.depth = p.depth + 1;
        bool together = sameShape(e.parent, c);
        if (!together && counterApart(e.parent, c)) {
            together = true;
            solid[size_t(p.root)] = true;
        }
        if (together && (unknown(e.parent) || unknown(c))) {
            if (p.shapeDepth % 2 == 1)
                together = false;   // a shape lying in a counter (a band's inside) is one of its own
            else if (!letterLike(e.parent))
                together = kids[size_t(e.parent)] == 1;   // a band's outside around its inside
            if (together && kids[size_t(e.parent)] == 1 && kids[size_t(c)] > 0 && letterLike(c))
                solid[size_t(p.root)] = true;
        }
        if (together) {
            e.root = p.root;
            e.shapeDepth = p.shapeDepth + 1;
        } else {
            v[size_t(e.parent)].holdsOther = true;
        }
    }
    // The same outline painted twice in two colours (a plot file's fill in one pen and its edge in
    // another) is one cut: what one of them holds, the other holds too.
    std::vector<int> byBox = closed;
    auto boxLess = [&](int a, int b) {
        return std::lexicographical_compare(v[size_t(a)].o->bbox, v[size_t(a)].o->bbox + 4, v[size_t(b)].o->bbox,
                                            v[size_t(b)].o->bbox + 4);
    };
    std::sort(byBox.begin(), byBox.end(), boxLess);
    for (size_t i = 0; i < byBox.size();) {
        size_t j = i + 1;
        while (j < byBox.size() && !boxLess(byBox[i], byBox[j]))
            ++j;
        bool holds = false;
        for (size_t k = i; k < j; ++k)
            holds = holds || v[size_t(byBox[k])].holdsOther;
        for (size_t k = i; holds && j - i > 1 && k < j; ++k)
            v[size_t(byBox[k])].holdsOther = true;
        i = j;
    }
    for (int c : closed) {
        Nesting::Outline& e = v[size_t(c)];
        e.vinyl = solid[size_t(e.root)] || (!e.holdsOther && e.shapeDepth % 2 == 0);
        if (e.holdsOther)
            v[size_t(e.root)].partHolds = true;
    }
    return true;
}

cWeedlines::cWeedlines(cDocument* d) : doc(d) { list.Init(); }
cWeedlines::~cWeedlines() { list.Clear(); }

int cWeedlines::CollectCrossings(int64_t& count, std::vector<double>& positions, int axis, double s,
                                 const std::vector<PathObject*>* among)
{
    if (among || pathCloseMode) {
        CollectCrossingsPerObject(positions, axis, s, among);
    } else {
        const bool built = PrepareNesting();
        CollectCrossingsOverVinyl(positions, axis, s);
        if (built)
            nesting.reset();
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

void cWeedlines::CollectCrossingsOverVinyl(std::vector<double>& positions, int axis, double s)
{
    crossings.clear();
    vinylRuns.clear();
    positions.clear();
    const auto& v = nesting->outlines;
    struct Toggle {
        double position;
        int outline;
    };
    std::vector<Toggle> toggles;
    std::vector<double> own, met, shortStops, openMeets;
    // Extents on the line of each part of a shape (by its root) and of each open outline.
    std::vector<std::pair<int, std::pair<double, double>>> partExtents;
    std::vector<std::pair<double, double>> openExtents;
    for (size_t i = 0; i < v.size(); ++i) {
        const Nesting::Outline& e = v[i];
        if (!e.part)
            continue;
        PathObject* o = e.o;
        const float lo = axis == 0 ? o->bbox[0] : o->bbox[1];
        const float hi = axis == 0 ? o->bbox[2] : o->bbox[3];
        if (!(lo <= s && s <= hi))
            continue;
        ObjectCrossings(o, axis, s, own, met);
        if (met.empty())
            continue;
        for (double x : own)
            crossings.push_back({x, int32_t(i)});
        shortStops.insert(shortStops.end(), met.begin(), met.end());
        if (!e.closed) {
            openExtents.push_back({met.front(), met.back()});
            openMeets.insert(openMeets.end(), met.begin(), met.end());
            continue;
        }
        // An odd count (a crossing lost to rounding) leaves the outline's inside open to the end
        // of it on the line.
        if (own.size() % 2 == 1)
            own.push_back(met.back());
        for (double x : own)
            toggles.push_back({x, int(i)});
        partExtents.push_back({e.root, {met.front(), met.back()}});
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return Mcmp(a, b) < 0; });
    std::stable_sort(toggles.begin(), toggles.end(),
                     [](const Toggle& a, const Toggle& b) { return a.position < b.position; });

    // Along the line: the outlines the line is inside of, and at each stretch whether any shape's
    // vinyl lies there (the innermost outline of each shape around it decides for that shape).
    std::vector<int> inside;
    auto onVinyl = [&]() {
        for (size_t a = 0; a < inside.size(); ++a) {
            int deepest = inside[a];
            const int root = v[size_t(deepest)].root;
            bool first = true;
            for (size_t b = 0; b < inside.size(); ++b) {
                if (v[size_t(inside[b])].root != root)
                    continue;
                if (b < a) {
                    first = false;
                    break;
                }
                if (v[size_t(inside[b])].depth > v[size_t(deepest)].depth)
                    deepest = inside[b];
            }
            if (first && v[size_t(deepest)].vinyl)
                return true;
        }
        return false;
    };
    std::vector<double> passes;   // where an outline passes across the line
    bool inRun = false;
    for (size_t i = 0; i < toggles.size();) {
        size_t j = i;
        const double at = toggles[i].position;
        while (j < toggles.size() && SamePlace(toggles[j].position, at)) {
            auto it = std::find(inside.begin(), inside.end(), toggles[j].outline);
            if (it != inside.end())
                inside.erase(it);
            else
                inside.push_back(toggles[j].outline);
            ++j;
        }
        // An outline that passes here (not one only touching the line) stops lines.
        for (size_t k = i; k < j; ++k) {
            size_t times = 0;
            for (size_t m = i; m < j; ++m)
                times += toggles[m].outline == toggles[k].outline ? 1 : 0;
            if (times % 2 == 1) {
                passes.push_back(at);
                break;
            }
        }
        const bool vinyl = onVinyl();
        if (vinyl && !inRun) {
            vinylRuns.push_back({at, at});
            inRun = true;
        } else if (!vinyl && inRun) {
            vinylRuns.back().second = at;
            inRun = false;
        }
        i = j;
    }
    if (inRun)
        vinylRuns.back().second = toggles.back().position;

    std::vector<std::pair<double, double>> runs;
    if (shortMode) {
        std::sort(shortStops.begin(), shortStops.end());
        for (double x : shortStops)
            if (positions.empty() || !SamePlace(positions.back(), x))
                positions.push_back(x);
        return;
    }
    if (invertedMode) {
        runs = vinylRuns;
    } else {
        runs = vinylRuns;
        for (double x : passes)
            runs.push_back({x, x});
        if (detailedMode) {
            for (double x : openMeets)
                runs.push_back({x, x});
        } else {
            // Normal lines pass over a letter's holes and between its legs: every shape that holds
            // no other stops them across its whole extent, as does every open outline.
            for (const auto& p : partExtents)
                if (!v[size_t(p.first)].partHolds)
                    runs.push_back(p.second);
            runs.insert(runs.end(), openExtents.begin(), openExtents.end());
        }
    }
    PairsOfRuns(runs, positions);
}

bool cWeedlines::OnVinyl(double x) const
{
    for (const auto& r : vinylRuns)
        if (x > r.first && x < r.second && !SamePlace(x, r.first) && !SamePlace(x, r.second))
            return true;
    return false;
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
    const bool built = !pathCloseMode && PrepareNesting();
    LinesOn(axis, mouseX, mouseY, s, nullptr, lines);
    if (built)
        nesting.reset();
    if (!lines.empty())
        whyNone = NoLine::Drawn;
    else if (shortMode && !pathCloseMode)
        whyNone = shortOnVinyl ? NoLine::OnArtwork : NoLine::NoGap;
    else
        whyNone = invertedMode && !shortMode ? NoLine::InsideNothing : NoLine::NoGap;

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
    else if (whyNone == NoLine::OnArtwork)
        frame->ShowMessageText(kOnArtworkText, "Orvane");
    return n;
}

const char* const cWeedlines::kNoGapText =
    "No weed line was drawn: along this line the artwork leaves no gap from one end of the drawing to the other.";

const char* const cWeedlines::kOnArtworkText =
    "No weed line was drawn: a short weed line runs between the shapes next to the click, and this click lies on a "
    "shape, where the line would cut into it.";

const char* const cWeedlines::kInsideNothingText =
    "No weed line was drawn: inverted weed lines run inside shapes, and this line meets none.";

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

bool cWeedlines::LineMeetsArtwork(int axis, double p)
{
    const float* R = doc->GetFitArea() ? doc->fileRange : doc->GetRange();
    if (R[0] > R[2] || R[1] > R[3])
        return false;
    if ((axis == 0 && p > R[2]) || (axis != 0 && p > R[3]))
        return false;
    // Frames do not make bands of their own: a band is a row of what the frames hold (of all
    // the artwork, where nothing is framed).
    std::vector<double> own, met;
    for (const Nesting::Outline& e : nesting->outlines) {
        if (!e.part || (e.closed && nesting->outlines[size_t(e.root)].partHolds))
            continue;
        const float lo = axis == 0 ? e.o->bbox[0] : e.o->bbox[1];
        const float hi = axis == 0 ? e.o->bbox[2] : e.o->bbox[3];
        if (!(lo <= p && p <= hi))
            continue;
        ObjectCrossings(e.o, axis, p, own, met);
        if (!met.empty())
            return true;
    }
    return false;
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
    PrepareNesting();
    struct Drop {
        std::unique_ptr<Nesting>& n;
        ~Drop() { n.reset(); }
    } drop{nesting};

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
