// Where the artwork's vinyl lies along a weed line. What a file paints is vinyl: a filled shape is
// vinyl whole by its own fill rule, whatever is painted on it or inside it, and only the holes that
// rule leaves are free. A shape the file only outlines is vinyl where its own outlines enclose by
// the even-odd count (an outlined O is its ring), unless it is a frame: an outline around other
// shapes, between which and what it holds the space is free. Where the file does not say which
// outlines were painted together or filled (a plot file's outlines, a drawing saved by an older
// version), an outline around others may be a panel with the lettering cut out of it, a letter
// with its counters apart or a frame around the lettering: its whole inside is taken as vinyl and
// the user is told. The same holds for an outline drawn unfilled around one or two outlines of its
// colour (a letter broken apart, or a border around a shape or two).
#include "cutting/WeedRuns.h"
#include "cutting/cWeedlines.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

using weedruns::PairsOfRuns;
using weedruns::SamePlace;

// How far (document units) a curve's straight pieces may stray from it.
constexpr double kFlatness = 0.005;
// Two outlines are the same where their points lie this near (document units).
constexpr double kJoin = 1e-3;
// Where a file broke one outline into several open pieces (the plot library does so with long
// outlines), each piece begins this near (document units) where the one before it ended: the pen
// goes on from the next point of the outline.
constexpr double kPieceGap = 1.0;

void FlattenCubic(const double p[8], std::vector<double>& out, int depth)
{
    const double dx = p[6] - p[0], dy = p[7] - p[1];
    const double len = std::hypot(dx, dy);
    auto off = [&](double x, double y) {
        if (len <= 0)
            return std::hypot(x - p[0], y - p[1]);
        return std::fabs((x - p[0]) * dy - (y - p[1]) * dx) / len;
    };
    if (depth >= 12 || std::max(off(p[2], p[3]), off(p[4], p[5])) <= kFlatness) {
        out.push_back(p[6]);
        out.push_back(p[7]);
        return;
    }
    double l[8], r[8];
    const double ab[2] = {(p[0] + p[2]) / 2, (p[1] + p[3]) / 2}, bc[2] = {(p[2] + p[4]) / 2, (p[3] + p[5]) / 2},
                 cd[2] = {(p[4] + p[6]) / 2, (p[5] + p[7]) / 2};
    const double abc[2] = {(ab[0] + bc[0]) / 2, (ab[1] + bc[1]) / 2}, bcd[2] = {(bc[0] + cd[0]) / 2, (bc[1] + cd[1]) / 2};
    const double m[2] = {(abc[0] + bcd[0]) / 2, (abc[1] + bcd[1]) / 2};
    const double left[8] = {p[0], p[1], ab[0], ab[1], abc[0], abc[1], m[0], m[1]};
    const double right[8] = {m[0], m[1], bcd[0], bcd[1], cd[0], cd[1], p[6], p[7]};
    std::copy(left, left + 8, l);
    std::copy(right, right + 8, r);
    FlattenCubic(l, out, depth + 1);
    FlattenCubic(r, out, depth + 1);
}

// An object's outline as straight pieces, x and y in turn: a closed ring from its first point
// round to it again, an open path from its start to its end (without the chord its record closes
// with).
void Flatten(const PathObject* o, std::vector<double>& pts)
{
    pts.clear();
    const PathNode* first = o->firstNode;
    pts.push_back(first->end[0]);
    pts.push_back(first->end[1]);
    const bool open = IsOpenRing(o);
    for (const PathNode* n = first->next; n; n = n->next) {
        const PathNode* p = n->prev ? n->prev : n;
        if (open && (p->flags & NODE_OPEN_END) && (n->flags & NODE_OPEN_END))
            break;
        const bool straight = (n->flags & NODE_STRAIGHT) ||
                              (std::equal(p->outgoing, p->outgoing + 2, p->end) && std::equal(n->incoming, n->incoming + 2, n->end));
        if (straight) {
            pts.push_back(n->end[0]);
            pts.push_back(n->end[1]);
        } else {
            const double c[8] = {p->end[0], p->end[1], p->outgoing[0], p->outgoing[1],
                                 n->incoming[0], n->incoming[1], n->end[0], n->end[1]};
            FlattenCubic(c, pts, 0);
        }
        if (n == first)
            break;
    }
}

void BoxOf(const std::vector<double>& pts, float box[4])
{
    double b[4] = {pts[0], pts[1], pts[0], pts[1]};
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        b[0] = std::min(b[0], pts[i]);
        b[1] = std::min(b[1], pts[i + 1]);
        b[2] = std::max(b[2], pts[i]);
        b[3] = std::max(b[3], pts[i + 1]);
    }
    // Outwards to floats, so that a box holds every point it was made of.
    box[0] = std::nextafter(float(b[0]), -std::numeric_limits<float>::infinity());
    box[1] = std::nextafter(float(b[1]), -std::numeric_limits<float>::infinity());
    box[2] = std::nextafter(float(b[2]), std::numeric_limits<float>::infinity());
    box[3] = std::nextafter(float(b[3]), std::numeric_limits<float>::infinity());
}

bool BoxHolds(const float* outer, const float* inner)
{
    if (std::equal(outer, outer + 4, inner))
        return false;
    return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

// Where the polyline passes across the line (axis 0: x = s, positions are y; axis 1: y = s,
// positions are x), with the way it passes: +1 to the far side, -1 back. A point on the line counts
// on the near side, so a polyline touching the line passes twice or not at all and none is lost.
template <typename Add>
void PassesOf(const std::vector<double>& pts, int axis, double s, Add add)
{
    const int on = axis == 0 ? 0 : 1, along = 1 - on;
    const size_t n = pts.size() / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double a = pts[2 * i + size_t(on)], b = pts[2 * i + 2 + size_t(on)];
        if ((a > s) == (b > s))
            continue;
        const double u = pts[2 * i + size_t(along)], v = pts[2 * i + 2 + size_t(along)];
        const double x = std::clamp(u + (s - a) / (b - a) * (v - u), std::min(u, v), std::max(u, v));
        add(x, b > a ? 1 : -1);
    }
}

// The points of the polyline that lie on the line.
template <typename Add>
void PointsOnLine(const std::vector<double>& pts, int axis, double s, Add add)
{
    const int on = axis == 0 ? 0 : 1, along = 1 - on;
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        if (pts[i + size_t(on)] == s)
            add(pts[i + size_t(along)]);
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether two straight pieces meet (touching counts).
bool PiecesMeet(const double* a, const double* b, const double* c, const double* d)
{
    if (std::max(a[0], b[0]) < std::min(c[0], d[0]) || std::max(c[0], d[0]) < std::min(a[0], b[0]) ||
        std::max(a[1], b[1]) < std::min(c[1], d[1]) || std::max(c[1], d[1]) < std::min(a[1], b[1]))
        return false;
    const double d1 = Cross(c[0], c[1], d[0], d[1], a[0], a[1]), d2 = Cross(c[0], c[1], d[0], d[1], b[0], b[1]);
    const double d3 = Cross(a[0], a[1], b[0], b[1], c[0], c[1]), d4 = Cross(a[0], a[1], b[0], b[1], d[0], d[1]);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching or lying along each other: one end on the other piece.
    auto onPiece = [](const double* p, const double* q, const double* r, double side) {
        return side == 0 && std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) && std::min(p[1], q[1]) <= r[1] &&
               r[1] <= std::max(p[1], q[1]);
    };
    return onPiece(c, d, a, d1) || onPiece(c, d, b, d2) || onPiece(a, b, c, d3) || onPiece(a, b, d, d4);
}

// How often a closed polyline winds around a point, and whether the point lies inside it by the
// even-odd count.
int WindingAround(const std::vector<double>& pts, double x, double y, bool& odd)
{
    int w = 0, crossings = 0;
    PassesOf(pts, 1, y, [&](double at, int sign) {
        if (at > x) {
            w += sign;
            ++crossings;
        }
    });
    odd = crossings % 2 == 1;
    return w;
}

} // namespace

struct cWeedlines::Nesting {
    enum class Kind : uint8_t {
        Filled,     // the file fills it: vinyl whole by its own fill rule
        Outlined,   // the file outlines it only: vinyl by the even-odd count, unless a frame
        Unsaid,     // the file does not say which outlines it was painted with, nor whether filled
    };
    enum class Rule : uint8_t {
        Own,          // by the shape's own rule
        FrameInside,  // inside it, down to the shape's own outlines within, is free
        Solid,        // inside it is vinyl whole
    };
    struct Ring {
        std::vector<double> pts;   // the closed polyline
        float box[4] = {0, 0, 0, 0};
        double area = 0;
        int shape = -1;
        int parent = -1;           // the smallest ring that holds it
        int depth = 0;             // rings of its own shape around it
        std::vector<int> kids;     // rings of other shapes it holds directly
        Rule rule = Rule::Own;
        bool unsaid = false;       // Solid because the file does not say which side is vinyl
        // Straight pieces filed by the cells of a grid over the box, made when first asked for.
        int gridSize = 0;
        std::vector<std::vector<uint32_t>> grid;
    };
    struct Shape {
        Kind kind = Kind::Unsaid;
        bool evenOdd = false;
        uint32_t colour = 0;       // red in the low byte
        std::vector<int> rings;
        bool copy = false;         // the very outlines of another shape, painted again
        bool holdsInside = false;  // another shape lies in a free part of it (a hole, a frame's inside)
    };
    struct Open {
        std::vector<double> pts;
        float box[4] = {0, 0, 0, 0};
    };
    std::vector<Ring> rings;
    std::vector<Shape> shapes;
    std::vector<Open> open;
    uint64_t fingerprint = 0;

    void Build(cDocument* doc);
    bool Holds(int d, int c);
    void Grid(Ring& r);
};

namespace {

// A fingerprint of what decides the nesting: every taking part object's outline, flags and colours.
uint64_t Fingerprint(cDocument* doc)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    const uint64_t mask = OBJ_ENABLED | OBJ_NOT_CUT | OBJ_OPEN_PATH | OBJ_PATH_KNOWN | OBJ_PATH_GOES_ON | OBJ_PATH_EVEN_ODD;
    for (const PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        const uint64_t f = o->flags & mask;
        mix(&f, sizeof f);
        mix(&o->fillColour, sizeof o->fillColour);
        mix(&o->strokeColour, sizeof o->strokeColour);
        const PathNode* n = o->firstNode;
        do {
            mix(n->end, sizeof n->end);
            mix(n->incoming, sizeof n->incoming);
            mix(n->outgoing, sizeof n->outgoing);
            const uint64_t nf = n->flags & (NODE_OPEN_END | NODE_STRAIGHT);
            mix(&nf, sizeof nf);
            n = n->next;
        } while (n && n != o->firstNode);
        const uint64_t end = 0x9e3779b97f4a7c15ull;
        mix(&end, sizeof end);
    }
    return h;
}

uint32_t DrawnColour(const PathObject* o)
{
    return uint32_t((((o->fillColour >> 24) & COLOUR_NO_FILL) ? o->strokeColour : o->fillColour) & 0xFFFFFF);
}

bool Filled(const PathObject* o) { return !((o->fillColour >> 24) & COLOUR_NO_FILL); }

} // namespace

void cWeedlines::Nesting::Grid(Ring& r)
{
    if (r.gridSize > 0)
        return;
    const size_t pieces = r.pts.size() / 2 - 1;
    r.gridSize = std::clamp(int(std::sqrt(double(pieces) / 2)), 1, 128);
    r.grid.assign(size_t(r.gridSize) * size_t(r.gridSize), {});
    const double w = std::max(double(r.box[2]) - r.box[0], 1e-9) / r.gridSize;
    const double h = std::max(double(r.box[3]) - r.box[1], 1e-9) / r.gridSize;
    auto cell = [&](double v, double lo, double size) { return std::clamp(int((v - lo) / size), 0, r.gridSize - 1); };
    for (size_t i = 0; i < pieces; ++i) {
        const double* a = &r.pts[2 * i];
        const int x0 = cell(std::min(a[0], a[2]), r.box[0], w), x1 = cell(std::max(a[0], a[2]), r.box[0], w);
        const int y0 = cell(std::min(a[1], a[3]), r.box[1], h), y1 = cell(std::max(a[1], a[3]), r.box[1], h);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                r.grid[size_t(y) * size_t(r.gridSize) + size_t(x)].push_back(uint32_t(i));
    }
}

// Ring d holds ring c: none of their pieces meet, and c lies inside d.
bool cWeedlines::Nesting::Holds(int d, int c)
{
    Ring& outer = rings[size_t(d)];
    const Ring& inner = rings[size_t(c)];
    if (!BoxHolds(outer.box, inner.box))
        return false;
    bool odd = false;
    WindingAround(outer.pts, inner.pts[0], inner.pts[1], odd);
    if (!odd)
        return false;
    Grid(outer);
    const int g = outer.gridSize;
    const double w = std::max(double(outer.box[2]) - outer.box[0], 1e-9) / g;
    const double h = std::max(double(outer.box[3]) - outer.box[1], 1e-9) / g;
    auto cell = [&](double v, double lo, double size) { return std::clamp(int((v - lo) / size), 0, g - 1); };
    for (size_t i = 0; i + 3 < inner.pts.size(); i += 2) {
        const double* a = &inner.pts[i];
        const int x0 = cell(std::min(a[0], a[2]), outer.box[0], w), x1 = cell(std::max(a[0], a[2]), outer.box[0], w);
        const int y0 = cell(std::min(a[1], a[3]), outer.box[1], h), y1 = cell(std::max(a[1], a[3]), outer.box[1], h);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (uint32_t k : outer.grid[size_t(y) * size_t(g) + size_t(x)])
                    if (PiecesMeet(a, a + 2, &outer.pts[2 * k], &outer.pts[2 * k + 2]))
                        return false;
    }
    return true;
}

void cWeedlines::Nesting::Build(cDocument* doc)
{
    rings.clear();
    shapes.clear();
    open.clear();

    // The painted path each object belongs to, counted over the whole list.
    struct Item {
        PathObject* o;
        int path;
    };
    std::vector<Item> items;
    {
        int path = -1;
        const PathObject* prev = nullptr;
        for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
            const bool goesOn = prev && (o->flags & OBJ_PATH_KNOWN) && (prev->flags & OBJ_PATH_KNOWN) &&
                                (prev->flags & OBJ_PATH_GOES_ON);
            if (!goesOn)
                ++path;
            if (TakesPart(o))
                items.push_back({o, path});
            prev = o;
        }
    }

    std::vector<double> pts;
    // Pieces of one outline that a file broke into several open paths, one after the other in
    // the list, in one colour, each starting where the one before ended.
    std::vector<double> chain;
    uint32_t chainColour = 0;
    std::vector<std::vector<double>> chainPieces;
    auto endChain = [&](bool closed) {
        if (closed && chainPieces.size() > 1) {
            Shape s;
            s.kind = Kind::Unsaid;
            s.colour = chainColour;
            s.rings.push_back(int(rings.size()));
            shapes.push_back(s);
            Ring r;
            r.pts = chain;
            r.pts.push_back(chain[0]);
            r.pts.push_back(chain[1]);
            r.shape = int(shapes.size()) - 1;
            rings.push_back(std::move(r));
        } else {
            for (std::vector<double>& p : chainPieces) {
                Open op;
                op.pts = std::move(p);
                BoxOf(op.pts, op.box);
                open.push_back(std::move(op));
            }
        }
        chain.clear();
        chainPieces.clear();
    };
    auto near = [](const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]) <= kPieceGap; };

    int lastPath = -1;
    for (const Item& it : items) {
        PathObject* o = it.o;
        Flatten(o, pts);
        if (pts.size() < 4)
            continue;
        if (IsOpenRing(o)) {
            const bool joins = !chain.empty() && !(o->flags & OBJ_PATH_KNOWN) && DrawnColour(o) == chainColour &&
                               near(&chain[chain.size() - 2], &pts[0]);
            if (!joins && !chain.empty())
                endChain(false);
            if (o->flags & OBJ_PATH_KNOWN) {
                Open op;
                op.pts = pts;
                BoxOf(op.pts, op.box);
                open.push_back(std::move(op));
                continue;
            }
            chainColour = DrawnColour(o);
            chainPieces.push_back(pts);
            chain.insert(chain.end(), pts.begin(), pts.end());
            if (chainPieces.size() > 1 && near(&chain[chain.size() - 2], &chain[0]))
                endChain(true);
            continue;
        }
        if (!chain.empty())
            endChain(false);
        const bool known = (o->flags & OBJ_PATH_KNOWN) != 0;
        if (!known || it.path != lastPath || shapes.empty()) {
            Shape s;
            s.kind = !known ? Kind::Unsaid : Filled(o) ? Kind::Filled : Kind::Outlined;
            s.evenOdd = (o->flags & OBJ_PATH_EVEN_ODD) != 0;
            s.colour = DrawnColour(o);
            shapes.push_back(s);
        }
        lastPath = known ? it.path : -1;
        Ring r;
        r.pts = pts;
        r.shape = int(shapes.size()) - 1;
        shapes.back().rings.push_back(int(rings.size()));
        rings.push_back(std::move(r));
    }
    if (!chain.empty())
        endChain(false);

    for (Ring& r : rings) {
        BoxOf(r.pts, r.box);
        r.area = (double(r.box[2]) - r.box[0]) * (double(r.box[3]) - r.box[1]);
    }

    // A shape whose outlines are all outlines of one shape before it is that shape painted again
    // (a fill and an edge in two pens, a fill and an outline in two colours): one cut, no
    // shape of its own.
    {
        std::unordered_map<std::string, int> byOutline;
        auto key = [](const Ring& r) {
            return std::string(reinterpret_cast<const char*>(r.box), sizeof r.box) + std::to_string(r.pts.size());
        };
        auto same = [](const Ring& a, const Ring& b) {
            for (size_t i = 0; i < a.pts.size(); ++i)
                if (std::fabs(a.pts[i] - b.pts[i]) > kJoin)
                    return false;
            return true;
        };
        for (size_t si = 0; si < shapes.size(); ++si) {
            Shape& s = shapes[si];
            int of = -1;
            bool all = !s.rings.empty();
            for (int ri : s.rings) {
                auto f = byOutline.find(key(rings[size_t(ri)]));
                const int other = f == byOutline.end() ? -1 : rings[size_t(f->second)].shape;
                if (other < 0 || (of >= 0 && other != of) || !same(rings[size_t(ri)], rings[size_t(f->second)])) {
                    all = false;
                    break;
                }
                of = other;
            }
            if (all && of >= 0 && size_t(of) != si && shapes[size_t(of)].rings.size() == s.rings.size()) {
                s.copy = true;
                continue;
            }
            for (int ri : s.rings)
                byOutline.emplace(key(rings[size_t(ri)]), ri);
        }
    }

    // Which ring holds which: outlines filed by the cells of a grid their boxes cover, large ones
    // in a list of their own; each ring's parent is the smallest ring that holds it.
    std::vector<int> live;
    float all[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (size_t i = 0; i < rings.size(); ++i) {
        if (shapes[size_t(rings[i].shape)].copy)
            continue;
        live.push_back(int(i));
        all[0] = std::min(all[0], rings[i].box[0]);
        all[1] = std::min(all[1], rings[i].box[1]);
        all[2] = std::max(all[2], rings[i].box[2]);
        all[3] = std::max(all[3], rings[i].box[3]);
    }
    if (!live.empty()) {
        const int grid = std::clamp(int(std::sqrt(double(live.size()))), 1, 256);
        const double cw = std::max(double(all[2]) - all[0], 1e-9) / grid, ch = std::max(double(all[3]) - all[1], 1e-9) / grid;
        auto cellX = [&](double x) { return std::clamp(int((x - all[0]) / cw), 0, grid - 1); };
        auto cellY = [&](double y) { return std::clamp(int((y - all[1]) / ch), 0, grid - 1); };
        std::vector<std::vector<int>> cells(size_t(grid) * size_t(grid));
        std::vector<int> large;
        for (int i : live) {
            const float* b = rings[size_t(i)].box;
            const int x0 = cellX(b[0]), x1 = cellX(b[2]), y0 = cellY(b[1]), y1 = cellY(b[3]);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                large.push_back(i);
                continue;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    cells[size_t(y) * size_t(grid) + size_t(x)].push_back(i);
        }
        std::vector<int> candidates;
        for (int c : live) {
            const float* b = rings[size_t(c)].box;
            const std::vector<int>& here = cells[size_t(cellY((double(b[1]) + b[3]) / 2)) * size_t(grid) +
                                                 size_t(cellX((double(b[0]) + b[2]) / 2))];
            candidates.clear();
            for (const std::vector<int>* list : {&here, static_cast<const std::vector<int>*>(&large)})
                for (int d : *list)
                    if (d != c && BoxHolds(rings[size_t(d)].box, b))
                        candidates.push_back(d);
            // The smallest first; of two alike, one of its own shape.
            const int shape = rings[size_t(c)].shape;
            std::sort(candidates.begin(), candidates.end(), [&](int x, int y) {
                const double ax = rings[size_t(x)].area, ay = rings[size_t(y)].area;
                if (ax != ay)
                    return ax < ay;
                const bool ox = rings[size_t(x)].shape == shape, oy = rings[size_t(y)].shape == shape;
                if (ox != oy)
                    return ox;
                return x < y;
            });
            for (int d : candidates)
                if (Holds(d, c)) {
                    rings[size_t(c)].parent = d;
                    break;
                }
        }
    }
    for (int c : live) {
        Ring& r = rings[size_t(c)];
        for (int p = r.parent; p >= 0; p = rings[size_t(p)].parent)
            if (rings[size_t(p)].shape == r.shape)
                ++r.depth;
        if (r.parent >= 0 && rings[size_t(r.parent)].shape != r.shape)
            rings[size_t(r.parent)].kids.push_back(c);
    }

    // Each shape's rules.
    for (Shape& s : shapes) {
        if (s.copy)
            continue;
        for (int pi : s.rings) {
            Ring& p = rings[size_t(pi)];
            if (p.kids.empty())
                continue;
            switch (s.kind) {
            case Kind::Filled:
                // What lies in a hole of it: the shape's own rule at a point of it.
                for (int c : p.kids) {
                    const Ring& k = rings[size_t(c)];
                    int w = 0, count = 0;
                    for (int a = k.parent; a >= 0; a = rings[size_t(a)].parent)
                        if (rings[size_t(a)].shape == p.shape) {
                            bool odd = false;
                            w += WindingAround(rings[size_t(a)].pts, k.pts[0], k.pts[1], odd);
                            count += odd ? 1 : 0;
                        }
                    if (s.evenOdd ? count % 2 == 0 : w == 0)
                        s.holdsInside = true;
                }
                break;
            case Kind::Outlined: {
                if (p.depth % 2 == 1) {
                    s.holdsInside = true;   // in one of its counters
                    break;
                }
                // An outline around one or two outlines of its colour, unfilled, each holding
                // nothing: a letter broken apart or a border around one or two shapes. An outline
                // with counters of its own around other shapes: a letter with something in its
                // vinyl, or a frame. Either way the file does not say.
                bool letterApart = s.rings.size() == 1 && p.kids.size() <= 2;
                for (int c : p.kids) {
                    const Shape& k = shapes[size_t(rings[size_t(c)].shape)];
                    letterApart = letterApart && k.kind != Kind::Filled && k.colour == s.colour && k.rings.size() == 1 &&
                                  rings[size_t(c)].kids.empty();
                }
                bool ownInside = false;
                for (int qi : s.rings)
                    for (int a = rings[size_t(qi)].parent; a >= 0 && !ownInside; a = rings[size_t(a)].parent)
                        ownInside = a == pi;
                if (letterApart || ownInside) {
                    p.rule = Rule::Solid;
                    p.unsaid = true;
                } else {
                    p.rule = Rule::FrameInside;
                    s.holdsInside = true;
                }
                break;
            }
            case Kind::Unsaid:
                p.rule = Rule::Solid;
                p.unsaid = true;
                break;
            }
        }
    }
}

cWeedlines::cWeedlines(cDocument* d) : doc(d) { list.Init(); }
cWeedlines::~cWeedlines() { list.Clear(); }

void cWeedlines::TellWithheld()
{
    cMainFrameLink* frame = doc->GetMainFrame();
    if (!frame || !nesting || toldWithheldFor == nesting->fingerprint)
        return;
    toldWithheldFor = nesting->fingerprint;
    frame->ShowMessageText(kUnsaidPartText, "Orvane");
}

void cWeedlines::PrepareNesting()
{
    if (nesting && nestingHeld)
        return;
    const uint64_t f = Fingerprint(doc);
    if (nesting && nesting->fingerprint == f)
        return;
    nesting = std::make_unique<Nesting>();
    nesting->Build(doc);
    nesting->fingerprint = f;
}

void cWeedlines::CollectCrossingsOverVinyl(std::vector<double>& positions, int axis, double s)
{
    crossings.clear();
    vinylRuns.clear();
    positions.clear();
    unsaidMet = false;
    Nesting& N = *nesting;
    struct Pass {
        double at;
        int sign;
        int ring;
    };
    std::vector<Pass> passes;
    std::vector<std::pair<double, int>> touches;   // points of rings lying on the line, by shape
    std::vector<double> stops;   // every place an outline meets the line (short lines end there)
    std::vector<double> openMeets;
    std::vector<std::pair<double, double>> openExtents;
    const int a = axis == 0 ? 0 : 1;
    for (size_t i = 0; i < N.rings.size(); ++i) {
        const Nesting::Ring& r = N.rings[i];
        if (N.shapes[size_t(r.shape)].copy || !(r.box[a] <= s && s <= r.box[a + 2]))
            continue;
        PassesOf(r.pts, axis, s, [&](double at, int sign) {
            passes.push_back({at, sign, int(i)});
            stops.push_back(at);
        });
        PointsOnLine(r.pts, axis, s, [&](double at) {
            stops.push_back(at);
            touches.push_back({at, r.shape});
        });
    }
    for (const Nesting::Open& o : N.open) {
        if (!(o.box[a] <= s && s <= o.box[a + 2]))
            continue;
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        auto meet = [&](double at) {
            openMeets.push_back(at);
            stops.push_back(at);
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        };
        PassesOf(o.pts, axis, s, [&](double at, int) { meet(at); });
        PointsOnLine(o.pts, axis, s, meet);
        if (lo <= hi)
            openExtents.push_back({lo, hi});
    }
    std::stable_sort(passes.begin(), passes.end(), [](const Pass& x, const Pass& y) { return x.at < y.at; });

    // Along the line: the parity and winding of each ring, and of each shape the rings inside
    // which the line runs; at each stretch whether any shape's vinyl lies there.
    std::vector<uint8_t> ringOdd(N.rings.size(), 0);
    std::vector<int> ringWinding(N.rings.size(), 0);
    std::vector<int> shapeOdd(N.shapes.size(), 0), shapeWinding(N.shapes.size(), 0);
    std::vector<std::vector<int>> insideOf(N.shapes.size());
    std::vector<int> active;   // shapes the line is inside of, by parity or winding
    std::vector<uint8_t> isActive(N.shapes.size(), 0);
    // Each shape's first and last place on the line.
    std::vector<std::pair<double, double>> extent(N.shapes.size(), {std::numeric_limits<double>::max(),
                                                                   std::numeric_limits<double>::lowest()});
    std::vector<int> met;   // shapes met on the line
    auto vinylAt = [&](bool frames) {
        for (int si : active) {
            const Nesting::Shape& sh = N.shapes[size_t(si)];
            switch (sh.kind) {
            case Nesting::Kind::Filled:
                if (sh.evenOdd ? shapeOdd[size_t(si)] % 2 == 1 : shapeWinding[size_t(si)] != 0)
                    return true;
                break;
            case Nesting::Kind::Outlined:
            case Nesting::Kind::Unsaid: {
                const std::vector<int>& in = insideOf[size_t(si)];
                int innermost = -1;
                bool solid = false;
                for (int ri : in) {
                    const Nesting::Ring& r = N.rings[size_t(ri)];
                    if (r.rule == Nesting::Rule::Solid && !(frames && r.unsaid))
                        solid = true;
                    if (innermost < 0 || r.depth > N.rings[size_t(innermost)].depth)
                        innermost = ri;
                }
                if (solid)
                    return true;
                if (innermost >= 0) {
                    const Nesting::Ring& r = N.rings[size_t(innermost)];
                    const bool frame = r.rule == Nesting::Rule::FrameInside || (r.rule == Nesting::Rule::Solid && frames);
                    if (!frame && r.depth % 2 == 0)
                        return true;
                }
                break;
            }
            }
        }
        return false;
    };
    std::vector<double> crossedAt;   // where an outline passes across the line
    std::vector<std::pair<double, double>> frameRuns;   // what the frame reading takes as vinyl
    bool inRun = false, inFrameRun = false;
    for (size_t i = 0; i < passes.size();) {
        size_t j = i;
        const double at = passes[i].at;
        while (j < passes.size() && SamePlace(passes[j].at, at))
            ++j;
        for (size_t k = i; k < j; ++k) {
            const Pass& p = passes[k];
            const int ri = p.ring;
            const int si = N.rings[size_t(ri)].shape;
            if (N.rings[size_t(ri)].unsaid)
                unsaidMet = true;
            ringOdd[size_t(ri)] ^= 1;
            ringWinding[size_t(ri)] += p.sign;
            shapeWinding[size_t(si)] += p.sign;
            std::vector<int>& in = insideOf[size_t(si)];
            if (ringOdd[size_t(ri)]) {
                in.push_back(ri);
                ++shapeOdd[size_t(si)];
            } else {
                in.erase(std::find(in.begin(), in.end(), ri));
                --shapeOdd[size_t(si)];
            }
            const bool now = shapeOdd[size_t(si)] > 0 || shapeWinding[size_t(si)] != 0;
            if (now && !isActive[size_t(si)]) {
                active.push_back(si);
                isActive[size_t(si)] = 1;
            } else if (!now && isActive[size_t(si)]) {
                active.erase(std::find(active.begin(), active.end(), si));
                isActive[size_t(si)] = 0;
            }
            auto& e = extent[size_t(si)];
            if (e.first > e.second)
                met.push_back(si);
            e.first = std::min(e.first, at);
            e.second = std::max(e.second, at);
        }
        // An outline that passes here (not one only touching the line) stops lines.
        for (size_t k = i; k < j; ++k) {
            size_t times = 0;
            for (size_t m = i; m < j; ++m)
                times += passes[m].ring == passes[k].ring ? 1 : 0;
            if (times % 2 == 1) {
                crossedAt.push_back(at);
                break;
            }
        }
        const bool vinyl = vinylAt(false), frameVinyl = vinylAt(true);
        if (vinyl && !inRun)
            vinylRuns.push_back({at, at});
        else if (!vinyl && inRun)
            vinylRuns.back().second = at;
        inRun = vinyl;
        if (frameVinyl && !inFrameRun)
            frameRuns.push_back({at, at});
        else if (!frameVinyl && inFrameRun)
            frameRuns.back().second = at;
        inFrameRun = frameVinyl;
        i = j;
    }
    if (inRun)
        vinylRuns.back().second = passes.back().at;
    if (inFrameRun)
        frameRuns.back().second = passes.back().at;
    // A shape's extent takes in where it only touches the line or runs along it.
    for (const auto& t : touches) {
        auto& e = extent[size_t(t.second)];
        if (e.first > e.second)
            met.push_back(t.second);
        e.first = std::min(e.first, t.first);
        e.second = std::max(e.second, t.first);
    }

    if (shortMode) {
        std::sort(stops.begin(), stops.end());
        for (double x : stops)
            if (positions.empty() || !SamePlace(positions.back(), x))
                positions.push_back(x);
        if (frameReading)
            vinylRuns = frameRuns;
        return;
    }
    const std::vector<std::pair<double, double>>& runsHere = frameReading ? frameRuns : vinylRuns;
    std::vector<std::pair<double, double>> runs = runsHere;
    if (!invertedMode) {
        for (double x : crossedAt)
            runs.push_back({x, x});
        if (detailedMode) {
            for (double x : openMeets)
                runs.push_back({x, x});
        } else {
            // Normal lines pass over a shape's holes and between a letter's legs: every shape that
            // holds nothing in a free part of it stops them across its whole extent, as does every
            // open outline. A frame does not: its lines run between it and what it holds.
            for (int si : met) {
                const Nesting::Shape& sh = N.shapes[size_t(si)];
                bool holds = sh.holdsInside;
                if (frameReading && !holds)
                    for (int ri : sh.rings)
                        holds = holds || N.rings[size_t(ri)].unsaid;
                if (!holds)
                    runs.push_back(extent[size_t(si)]);
            }
            runs.insert(runs.end(), openExtents.begin(), openExtents.end());
        }
    }
    PairsOfRuns(runs, positions);
    if (frameReading)
        vinylRuns = frameRuns;
}

bool cWeedlines::OnVinyl(double x) const
{
    for (const auto& r : vinylRuns)
        if (x > r.first && x < r.second && !SamePlace(x, r.first) && !SamePlace(x, r.second))
            return true;
    return false;
}

bool cWeedlines::LineMeetsArtwork(int axis, double p)
{
    const float* R = doc->GetFitArea() ? doc->fileRange : doc->GetRange();
    if (R[0] > R[2] || R[1] > R[3])
        return false;
    if ((axis == 0 && p > R[2]) || (axis != 0 && p > R[3]))
        return false;
    // Frames do not make bands of their own: a band is a row of what the frames hold (of all the
    // artwork, where nothing is framed).
    const int a = axis == 0 ? 0 : 1;
    auto meets = [&](const std::vector<double>& pts) {
        bool below = false, above = false;
        for (size_t i = size_t(a); i < pts.size(); i += 2) {
            below = below || pts[i] <= p;
            above = above || pts[i] >= p;
            if (below && above)
                return true;
        }
        return false;
    };
    for (const Nesting::Ring& r : nesting->rings) {
        const Nesting::Shape& s = nesting->shapes[size_t(r.shape)];
        if (s.copy || s.holdsInside || !(r.box[a] <= p && p <= r.box[a + 2]))
            continue;
        if (meets(r.pts))
            return true;
    }
    for (const Nesting::Open& o : nesting->open)
        if (o.box[a] <= p && p <= o.box[a + 2] && meets(o.pts))
            return true;
    return false;
}
