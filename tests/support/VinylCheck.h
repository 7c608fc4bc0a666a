// Whether a weed line cuts into the artwork's vinyl, told from the drawing's own geometry: each
// element of the SVG file the drawing was opened from is one shape, its vinyl what its outlines
// enclose by the element's fill rule, whether the file fills it or only outlines it (the cutter cuts
// the outlines either way); of a shape whose outlines are not all cut (part of it recoloured into
// a colour not shown), what the outlines cut enclose. A filled shape is vinyl whole, whatever is
// painted on it. A shape drawn as an outline only that holds other shapes is a frame around them:
// the space between its outline and what it holds is no vinyl; unless it may as well be a letter
// whose counters were drawn apart (a single outline around one or two outlines of its colour that
// hold nothing), or a letter with something in its ring: then all of it is vinyl. Points are tested
// against the outlines, flattened finely, with the even-odd count or the winding number; nothing of
// the weed-line tool is used.
#pragma once

#include "document/cDocument.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace vinyl {

using Pt = std::array<double, 2>;
using Ring = std::vector<Pt>;

struct Shape {
    std::string element;      // as the file writes it, for the messages
    bool evenOdd = false;     // fill-rule="evenodd"
    bool filled = true;       // not fill="none"
    std::string stroke;       // its stroke attribute as written
    std::size_t first = 0;    // its outlines: these objects of the main list, as the drawing opened
    std::size_t count = 0;
    std::vector<Ring> rings;
    double box[4] = {0, 0, 0, 0};
};

// The outline of an object, curves in 32 steps.
inline Ring Flatten(const PathObject* o)
{
    Ring r;
    const PathNode* first = o->firstNode;
    if (!first)
        return r;
    const PathNode* n = first;
    do {
        const PathNode* p = n->prev ? n->prev : n;
        if (r.empty())
            r.push_back({p->end[0], p->end[1]});
        const int steps = (n->flags & 0x4000) ? 1 : 32;
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            r.push_back({a * p->end[0] + b * p->outgoing[0] + c * n->incoming[0] + d * n->end[0],
                         a * p->end[1] + b * p->outgoing[1] + c * n->incoming[1] + d * n->end[1]});
        }
        n = n->next;
    } while (n && n != first);
    return r;
}

// How often the ring winds around the point (counter-clockwise positive).
inline int Winding(const Ring& r, const Pt& p)
{
    int w = 0;
    for (std::size_t i = 0; r.size() > 1 && i < r.size(); ++i) {
        const Pt& a = r[i];
        const Pt& b = r[(i + 1) % r.size()];
        const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]);
        if (a[1] <= p[1]) {
            if (b[1] > p[1] && cross > 0)
                ++w;
        } else if (b[1] <= p[1] && cross < 0) {
            --w;
        }
    }
    return w;
}

inline double DistanceToRing(const Ring& r, const Pt& p)
{
    double best = 1e300;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const Pt& a = r[i];
        const Pt& b = r[(i + 1) % r.size()];
        const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy));
    }
    return best;
}

// Which objects of the main list are cut (their colours shown), by place.
using Shown = std::vector<bool>;

inline bool RingShown(const Shape& s, std::size_t i, const Shown& shown)
{
    return s.first + i < shown.size() && shown[s.first + i];
}

// The element's own fill, of its outlines that are cut: the point lies in what they enclose.
inline bool Encloses(const Shape& s, const Shown& shown, const Pt& p)
{
    int w = 0, odd = 0;
    for (std::size_t i = 0; i < s.rings.size(); ++i) {
        if (!RingShown(s, i, shown))
            continue;
        const int k = Winding(s.rings[i], p);
        w += k;
        odd += k != 0 ? 1 : 0;
    }
    return s.evenOdd ? odd % 2 == 1 : w != 0;
}

inline bool RingHolds(const Ring& outer, const Ring& inner)
{
    for (const Pt& q : inner)
        if (Winding(outer, q) == 0)
            return false;
    return !inner.empty();
}

// The shapes of an SVG drawing, one per element that paints (path, rect, circle, ellipse,
// polygon), matched in order with the objects the drawing opened into: an element gives one
// object per subpath ("M" or "m" in its path data). Empty when the count does not match.
inline std::vector<Shape> ShapesOfSvg(const std::string& svg, const cDocument& doc)
{
    std::vector<Shape> shapes;
    std::size_t at = 0, object = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        const std::size_t end = svg.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string tag = svg.substr(at, end - at + 1);
        at = end;
        std::string name;
        for (std::size_t i = 1; i < tag.size() && std::isalpha(static_cast<unsigned char>(tag[i])); ++i)
            name += tag[i];
        if (name != "path" && name != "rect" && name != "circle" && name != "ellipse" && name != "polygon")
            continue;
        auto attribute = [&tag](const std::string& key) {
            for (const char quote : {'"', '\''}) {
                const std::string k = " " + key + "=" + quote;
                const std::size_t a = tag.find(k);
                if (a != std::string::npos) {
                    const std::size_t b = tag.find(quote, a + k.size());
                    return tag.substr(a + k.size(), b - a - k.size());
                }
            }
            return std::string();
        };
        Shape s;
        s.element = tag;
        s.evenOdd = attribute("fill-rule") == "evenodd";
        s.filled = attribute("fill") != "none" && attribute("style").find("fill:none") == std::string::npos;
        s.stroke = attribute("stroke");
        s.first = object;
        if (name == "path") {
            const std::string d = attribute("d");
            s.count = std::size_t(std::count(d.begin(), d.end(), 'M') + std::count(d.begin(), d.end(), 'm'));
        } else {
            s.count = 1;
        }
        object += s.count;
        shapes.push_back(s);
    }
    std::vector<const PathObject*> objects;
    for (const PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        objects.push_back(o);
    if (objects.size() != object)
        return {};
    for (Shape& s : shapes) {
        s.box[0] = s.box[1] = 1e300;
        s.box[2] = s.box[3] = -1e300;
        for (std::size_t i = 0; i < s.count; ++i) {
            s.rings.push_back(Flatten(objects[s.first + i]));
            for (const Pt& q : s.rings.back()) {
                s.box[0] = std::min(s.box[0], q[0]);
                s.box[1] = std::min(s.box[1], q[1]);
                s.box[2] = std::max(s.box[2], q[0]);
                s.box[3] = std::max(s.box[3], q[1]);
            }
        }
    }
    return shapes;
}

// The point lies in the shape's vinyl: inside what its outlines that are cut enclose, and, of a
// shape drawn as an outline only, not in the part of it around another shape cut with it that it
// holds as a frame, between its outline and that shape.
inline bool InVinyl(const std::vector<Shape>& shapes, const Shown& shown, std::size_t k, const Pt& p)
{
    const Shape& s = shapes[k];
    if (!(p[0] >= s.box[0] && p[0] <= s.box[2] && p[1] >= s.box[1] && p[1] <= s.box[3]) || !Encloses(s, shown, p))
        return false;
    if (s.filled)
        return true;
    // The innermost of its own outlines around the point, and those of its own outlines inside
    // that one (which shut out what lies in them).
    const Ring* around = nullptr;
    for (std::size_t i = 0; i < s.rings.size(); ++i)
        if (RingShown(s, i, shown) && Winding(s.rings[i], p) != 0 && (!around || RingHolds(*around, s.rings[i])))
            around = &s.rings[i];
    if (!around)
        return true;
    // The shapes it holds as a frame: their outlines lie inside `around` and inside none of its own
    // outlines within it.
    std::vector<std::size_t> held;
    bool ownInside = false;
    for (std::size_t i = 0; i < s.rings.size(); ++i)
        ownInside = ownInside || (RingShown(s, i, shown) && &s.rings[i] != around && RingHolds(*around, s.rings[i]));
    for (std::size_t j = 0; j < shapes.size(); ++j) {
        if (j == k)
            continue;
        for (std::size_t o = 0; o < shapes[j].rings.size(); ++o) {
            const Ring& other = shapes[j].rings[o];
            if (!RingShown(shapes[j], o, shown) || !RingHolds(*around, other))
                continue;
            bool shutOut = false;
            for (std::size_t i = 0; i < s.rings.size(); ++i)
                if (RingShown(s, i, shown) && &s.rings[i] != around && RingHolds(*around, s.rings[i]) &&
                    RingHolds(s.rings[i], other))
                    shutOut = true;
            if (!shutOut && (held.empty() || held.back() != j))
                held.push_back(j);
        }
    }
    if (held.empty())
        return true;
    // A letter with something in its ring, or with its counters drawn apart: the file does not
    // say, so all of it is vinyl.
    if (ownInside)
        return true;
    if (s.rings.size() == 1 && held.size() <= 2) {
        bool letterApart = true;
        for (std::size_t j : held) {
            const Shape& h = shapes[j];
            bool holdsAny = false;
            for (std::size_t m = 0; m < shapes.size() && !holdsAny; ++m)
                for (std::size_t o = 0; m != j && m != k && o < shapes[m].rings.size() && !holdsAny; ++o)
                    holdsAny = RingShown(shapes[m], o, shown) && RingHolds(h.rings[0], shapes[m].rings[o]);
            letterApart = letterApart && !h.filled && h.rings.size() == 1 && h.stroke == s.stroke && !holdsAny;
        }
        if (letterApart)
            return true;
    }
    return false;
}

// Where a straight cut from a to b enters the vinyl of the shapes cut with it: a description of
// the first place found, or empty. The cut is looked at every `step` along it; points within
// `edge` of an outline lie on the vinyl's edge, where a weed line may end.
inline std::string EntersVinyl(const std::vector<Shape>& shapes, const Shown& shown, const Pt& a, const Pt& b,
                               double step, double edge)
{
    const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
    const int n = std::max(1, int(std::ceil(length / step)));
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const Pt p = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            if (!InVinyl(shapes, shown, k, p))
                continue;
            bool onEdge = false;
            for (const Shape& s : shapes)
                for (const Ring& r : s.rings)
                    onEdge = onEdge || DistanceToRing(r, p) <= edge;
            if (onEdge)
                continue;
            std::ostringstream out;
            out << "the cut " << a[0] << "," << a[1] << " - " << b[0] << "," << b[1] << " enters the vinyl of "
                << shapes[k].element << " at " << p[0] << "," << p[1];
            return out.str();
        }
    }
    return std::string();
}

} // namespace vinyl
