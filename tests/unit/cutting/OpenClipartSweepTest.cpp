// The weed tool against an outside truth, on real drawings nobody made to pass: drawings of the
// openclipart-svg package (installed in /usr/share/openclipart), opened through the SVG importer
// with every colour shown and with each colour alone. Lines across and down at 16 places each way,
// in normal and in detailed mode, and the automatic lines by rows and between them, both ways:
// no piece of a weed line lies on what rsvg-convert paints of the colours shown (a picture with
// transparency; painted = not transparent), at points 0.3 mm or more from every outline and outside
// what the outlines' strokes paint (more than half a stroke's width from its outline).
//
// The drawings: the files of the package, in name order, of at most 40,000 bytes, that paint only
// with plain colours (no text, picture, clone, style sheet, clip, mask, filter, pattern, gradient,
// symbol, marker, link or "currentColor", no svg inside the drawing), whose paints are written as
// #rgb, #rrggbb, rgb() or one of the sixteen basic colour names, in one to eight colours, with at
// least one path, rect, circle, ellipse, polygon, polyline or line; of these every 27th, from the
// first on.
#include "WeedLineSupport.h"
#include "PngAlpha.h"
#include "workarea/ToolModes.h"
#include "../import/EpsTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sign;
using weedtest::AutoLines;

namespace {

using weedtest::kUnits;
constexpr double kPixelsPerMm = 10;
constexpr double kLongerSide = 150;       // millimetres: the drawings are cut at this size
const char* const kClipart = "/usr/share/openclipart/svg";

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A paint as written: "none", a colour (red in the low byte), "inherit", or not a plain colour.
struct Paint {
    enum Kind { None, Colour, Inherit, Other } kind = Other;
    uint32_t rgb = 0;
};

Paint ReadPaint(const std::string& text)
{
    static const std::map<std::string, uint32_t> names = {
        {"black", 0x000000}, {"white", 0xffffff}, {"red", 0xff0000},   {"green", 0x008000}, {"blue", 0x0000ff},
        {"yellow", 0xffff00}, {"gray", 0x808080}, {"grey", 0x808080}, {"silver", 0xc0c0c0}, {"maroon", 0x800000},
        {"purple", 0x800080}, {"fuchsia", 0xff00ff}, {"lime", 0x00ff00}, {"olive", 0x808000}, {"navy", 0x000080},
        {"teal", 0x008080}, {"aqua", 0x00ffff}};
    const std::string v = Lower(Trim(text));
    Paint p;
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
    if (v == "none") {
        p.kind = Paint::None;
    } else if (v == "inherit") {
        p.kind = Paint::Inherit;
    } else if (names.count(v)) {
        const uint32_t c = names.at(v);
        p = {Paint::Colour, rgb(c >> 16, (c >> 8) & 0xff, c & 0xff)};
    } else if (v.size() == 7 && v[0] == '#' && v.find_first_not_of("0123456789abcdef", 1) == std::string::npos) {
        const uint32_t c = uint32_t(std::stoul(v.substr(1), nullptr, 16));
        p = {Paint::Colour, rgb(c >> 16, (c >> 8) & 0xff, c & 0xff)};
    } else if (v.size() == 4 && v[0] == '#' && v.find_first_not_of("0123456789abcdef", 1) == std::string::npos) {
        auto d = [&v](size_t i) { return uint32_t(std::stoul(v.substr(i, 1), nullptr, 16)) * 17; };
        p = {Paint::Colour, rgb(d(1), d(2), d(3))};
    } else if (v.rfind("rgb(", 0) == 0 && v.back() == ')') {
        std::vector<double> n;
        std::stringstream in(v.substr(4, v.size() - 5));
        std::string part;
        while (std::getline(in, part, ',')) {
            part = Trim(part);
            const bool percent = !part.empty() && part.back() == '%';
            const double x = std::atof(part.c_str());
            n.push_back(std::clamp(percent ? x * 2.55 : x, 0.0, 255.0));
        }
        if (n.size() == 3)
            p = {Paint::Colour, rgb(uint32_t(std::lround(n[0])), uint32_t(std::lround(n[1])), uint32_t(std::lround(n[2])))};
    }
    return p;
}

// One element's start tag: where it stands in the text, its name and attributes.
struct Tag {
    size_t begin = 0, end = 0;   // '<' .. one past '>'
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closes = false;         // "</name>"
    bool empty = false;          // "<name ... />"
};

// The tags of the text, comments, processing instructions and declarations left out.
std::vector<Tag> Tags(const std::string& t)
{
    std::vector<Tag> tags;
    size_t at = 0;
    while ((at = t.find('<', at)) != std::string::npos) {
        if (t.compare(at, 4, "<!--") == 0) {
            const size_t e = t.find("-->", at);
            at = e == std::string::npos ? t.size() : e + 3;
            continue;
        }
        if (t.compare(at, 9, "<![CDATA[") == 0) {
            const size_t e = t.find("]]>", at);
            at = e == std::string::npos ? t.size() : e + 3;
            continue;
        }
        if (at + 1 < t.size() && (t[at + 1] == '?' || t[at + 1] == '!')) {
            const size_t e = t.find('>', at);
            at = e == std::string::npos ? t.size() : e + 1;
            continue;
        }
        Tag tag;
        tag.begin = at;
        size_t i = at + 1;
        if (i < t.size() && t[i] == '/') {
            tag.closes = true;
            ++i;
        }
        while (i < t.size() && !std::isspace(static_cast<unsigned char>(t[i])) && t[i] != '>' && t[i] != '/')
            tag.name += t[i++];
        for (;;) {
            while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
                ++i;
            if (i >= t.size())
                return tags;
            if (t[i] == '>') {
                ++i;
                break;
            }
            if (t[i] == '/') {
                tag.empty = true;
                ++i;
                continue;
            }
            std::string key;
            while (i < t.size() && t[i] != '=' && t[i] != '>' && !std::isspace(static_cast<unsigned char>(t[i])))
                key += t[i++];
            while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
                ++i;
            if (i < t.size() && t[i] == '=') {
                ++i;
                while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
                    ++i;
                const char q = i < t.size() ? t[i] : '"';
                const size_t close = t.find(q, i + 1);
                if (close == std::string::npos)
                    return tags;
                tag.attributes[key] = t.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        }
        tag.end = i;
        at = i;
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The value of a property an element gives: its style's declaration, else its attribute.
std::string Property(const Tag& tag, const std::string& name, bool* given)
{
    *given = false;
    std::string value;
    auto a = tag.attributes.find(name);
    if (a != tag.attributes.end()) {
        value = a->second;
        *given = true;
    }
    auto s = tag.attributes.find("style");
    if (s != tag.attributes.end()) {
        std::stringstream in(s->second);
        std::string decl;
        while (std::getline(in, decl, ';')) {
            const size_t colon = decl.find(':');
            if (colon != std::string::npos && Lower(Trim(decl.substr(0, colon))) == name) {
                value = Trim(decl.substr(colon + 1));
                *given = true;
            }
        }
    }
    return value;
}

bool Painting(const std::string& name)
{
    return name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "polygon" ||
           name == "polyline" || name == "line";
}

// A drawing of the package read for the sweep: its painting elements with the colour each is cut
// in, and its page.
struct Drawing {
    std::string path, text;
    struct Element {
        size_t tag;           // in tags
        bool hidden = false;  // not drawn (display:none, in defs)
        uint32_t rgb = 0;     // the colour it is cut in: its fill, or its stroke where it has none
        bool stroke = false;
        bool painted = false; // it paints something
    };
    std::vector<Tag> tags;
    std::vector<Element> elements;
    size_t root = 0;
    double box[4] = {0, 0, 0, 0};   // the view box: x, y, width, height
};

// The qualifying rule of the head comment, but for the choice of every 27th; false for a file that
// does not qualify.
bool Qualifies(const std::string& path, Drawing& d)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > 40000)
        return false;
    std::ifstream in(path, std::ios::binary);
    d.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    d.path = path;
    const std::string low = Lower(d.text);
    for (const char* word : {"<text", "<image", "<use", "<style", "<clippath", "<mask", "<filter", "<pattern",
                             "<lineargradient", "<radialgradient", "<foreignobject", "<switch", "<symbol", "<marker",
                             "<a ", "<a>", "<svg:", "url(", "currentcolor"})
        if (low.find(word) != std::string::npos)
            return false;
    size_t svgs = 0;
    for (size_t at = 0; (at = low.find("<svg", at)) != std::string::npos; ++at)
        ++svgs;
    if (svgs != 1)
        return false;
    d.tags = Tags(d.text);
    std::set<uint32_t> colours;
    bool paints = false, rooted = false;
    // Inherited paints and visibility, element by element.
    struct State {
        Paint fill{Paint::Colour, 0}, stroke{Paint::None, 0};
        bool hidden = false;
        std::string name;
    };
    std::vector<State> stack(1);
    for (size_t i = 0; i < d.tags.size(); ++i) {
        const Tag& tag = d.tags[i];
        if (tag.closes) {
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        State s = stack.back();
        s.name = tag.name;
        for (const char* name : {"fill", "stroke"}) {
            bool given = false;
            const std::string v = Property(tag, name, &given);
            if (!given)
                continue;
            const Paint p = ReadPaint(v);
            if (p.kind == Paint::Other)
                return false;
            if (p.kind == Paint::Colour)
                colours.insert(p.rgb);
            if (p.kind != Paint::Inherit)
                (std::string(name) == "fill" ? s.fill : s.stroke) = p;
        }
        bool given = false;
        if (Lower(Property(tag, "display", &given)) == "none" || Lower(Property(tag, "visibility", &given)) == "hidden")
            s.hidden = true;
        if (tag.name == "defs" || tag.name == "metadata" || tag.name.find(':') != std::string::npos)
            s.hidden = true;
        if (tag.name == "svg") {
            d.root = i;
            rooted = true;
        }
        if (Painting(tag.name)) {
            Drawing::Element e;
            e.tag = i;
            e.hidden = s.hidden;
            e.painted = s.fill.kind == Paint::Colour || s.stroke.kind == Paint::Colour;
            e.stroke = s.fill.kind != Paint::Colour;
            e.rgb = e.stroke ? s.stroke.rgb : s.fill.rgb;
            paints = paints || (e.painted && !e.hidden);
            d.elements.push_back(e);
        }
        if (!tag.empty)
            stack.push_back(s);
    }
    if (!rooted || !paints || colours.empty() || colours.size() > 8)
        return false;
    // The page: the view box, or the width and height (in CSS pixels) where there is none.
    const Tag& root = d.tags[d.root];
    auto vb = root.attributes.find("viewBox");
    if (vb != root.attributes.end()) {
        std::string v = vb->second;
        std::replace(v.begin(), v.end(), ',', ' ');
        std::stringstream in(v);
        if (!(in >> d.box[0] >> d.box[1] >> d.box[2] >> d.box[3]))
            return false;
    } else {
        auto length = [&](const char* name, double& out) {
            auto a = root.attributes.find(name);
            if (a == root.attributes.end())
                return false;
            char* rest = nullptr;
            out = std::strtod(a->second.c_str(), &rest);
            const std::string unit = Lower(Trim(rest ? rest : ""));
            const std::map<std::string, double> perPixel = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"mm", 96 / 25.4},
                                                            {"cm", 96 / 2.54}, {"in", 96}};
            if (!perPixel.count(unit))
                return false;
            out *= perPixel.at(unit);
            return true;
        };
        if (!length("width", d.box[2]) || !length("height", d.box[3]))
            return false;
    }
    return d.box[2] > 0 && d.box[3] > 0 && std::isfinite(d.box[2]) && std::isfinite(d.box[3]);
}

size_t qualifyingDrawings = 0;

// The drawings of the sweep: the rule of the head comment.
const std::vector<std::string>& Chosen()
{
    static const std::vector<std::string> chosen = [] {
        std::vector<std::string> files, out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(kClipart, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".svg")
                files.push_back(it->path().string());
        std::sort(files.begin(), files.end());
        size_t qualifying = 0;
        for (const std::string& f : files) {
            Drawing d;
            if (Qualifies(f, d) && qualifying++ % 27 == 0)
                out.push_back(f);
        }
        qualifyingDrawings = qualifying;
        return out;
    }();
    return chosen;
}

// The drawing's text with its page set to `box` (view box units) at `scale` millimetres a unit,
// and each painting element that `shown` refuses hidden, or (strokes only) painting its outline
// only.
std::string Rewritten(const Drawing& d, const double box[4], double scale, const std::function<bool(const Drawing::Element&)>& shown,
                      bool strokesOnly)
{
    struct Edit {
        size_t at;
        std::string insert;
        size_t erase = 0;
    };
    std::vector<Edit> edits;
    // The root: its size, view box and fitting replaced.
    const Tag& root = d.tags[d.root];
    {
        std::string attrs;
        for (const auto& a : root.attributes)
            if (a.first != "width" && a.first != "height" && a.first != "viewBox" && a.first != "preserveAspectRatio")
                attrs += " " + a.first + "=\"" + a.second + "\"";
        std::ostringstream s;
        s.precision(10);
        s << "<svg" << attrs << " width=\"" << box[2] * scale << "mm\" height=\"" << box[3] * scale << "mm\" viewBox=\""
          << box[0] << " " << box[1] << " " << box[2] << " " << box[3] << "\"" << (root.empty ? "/>" : ">");
        edits.push_back({root.begin, s.str(), root.end - root.begin});
    }
    for (const Drawing::Element& e : d.elements) {
        const bool show = shown(e);
        if (show && !strokesOnly)
            continue;
        const std::string add = show ? "fill:none" : "display:none";
        const Tag& tag = d.tags[e.tag];
        auto style = tag.attributes.find("style");
        if (style != tag.attributes.end()) {
            // Before the style's closing quote: the last declaration weighs most.
            const size_t key = d.text.find("style", tag.begin);
            const size_t open = d.text.find_first_of("\"'", key);
            const size_t close = d.text.find(d.text[open], open + 1);
            edits.push_back({close, ";" + add});
        } else {
            const size_t end = tag.empty ? d.text.rfind('/', tag.end - 1) : tag.end - 1;
            edits.push_back({end, " style=\"" + add + "\""});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::string out;
    size_t at = 0;
    for (const Edit& e : edits) {
        out.append(d.text, at, e.at - at);
        out += e.insert;
        at = e.at + e.erase;
    }
    out.append(d.text, at, std::string::npos);
    return out;
}

pngalpha::Picture Render(const std::string& svg, int w, int h)
{
    const std::string in = epstest::WriteTemp("truth.svg", svg);
    const std::string png = in.substr(0, in.size() - 4) + ".png";
    const std::string cmd = "rsvg-convert -b none -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o '" + png +
                            "' '" + in + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return pngalpha::Picture();
    return pngalpha::Read(png);
}

struct Totals {
    long lines = 0, pieces = 0, refused = 0, faults = 0;
};

class OpenClipartSweep : public testing::TestWithParam<size_t> {};

TEST_P(OpenClipartSweep, NoWeedLineLiesOnWhatTheDrawingPaints)
{
    const std::string path = Chosen()[GetParam()];
    SCOPED_TRACE(path);
    Drawing d;
    ASSERT_TRUE(Qualifies(path, d));
    // Opened once on its own page, to learn where its artwork reaches; the page then takes in all
    // of it, so that nothing drawn lies outside the picture.
    double box[4] = {d.box[0], d.box[1], d.box[2], d.box[3]};
    auto all = [](const Drawing::Element&) { return true; };
    {
        const double scale = kLongerSide / std::max(box[2], box[3]);
        SignDoc s(false, epstest::WriteTemp("drawing.svg", Rewritten(d, box, scale, all, false)));
        ASSERT_TRUE(s.opened);
        const float* r = s.doc->GetRange();
        ASSERT_LE(r[0], r[2]) << "the drawing opened empty";
        const double u0 = box[0] + r[0] / kUnits / scale, u1 = box[0] + r[2] / kUnits / scale;
        const double v0 = box[1] + box[3] - r[3] / kUnits / scale, v1 = box[1] + box[3] - r[1] / kUnits / scale;
        const double x0 = std::min(box[0], u0), y0 = std::min(box[1], v0);
        const double x1 = std::max(box[0] + box[2], u1), y1 = std::max(box[1] + box[3], v1);
        const double margin = 0.02 * std::max(x1 - x0, y1 - y0);
        box[0] = x0 - margin;
        box[1] = y0 - margin;
        box[2] = x1 - x0 + 2 * margin;
        box[3] = y1 - y0 + 2 * margin;
    }
    const double scale = kLongerSide / std::max(box[2], box[3]);
    const double widthMm = box[2] * scale, heightMm = box[3] * scale;
    const int w = int(std::ceil(widthMm * kPixelsPerMm)), h = int(std::ceil(heightMm * kPixelsPerMm));
    SignDoc s(false, epstest::WriteTemp("drawing.svg", Rewritten(d, box, scale, all, false)));
    ASSERT_TRUE(s.opened);
    // A document point's pixel.
    auto pixel = [&](double x, double y, int& px, int& py) {
        px = int(std::floor(x / kUnits * kPixelsPerMm));
        py = int(std::floor((heightMm - y / kUnits) * kPixelsPerMm));
    };
    // The pixels within 0.3 mm of an outline of the drawing (every colour).
    std::vector<uint8_t> near(size_t(w) * size_t(h), 0);
    const int reach = int(std::ceil(0.3 * kPixelsPerMm)) + 1;
    for (const PathObject* o = s.doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        const vinyl::Ring ring = vinyl::Flatten(o);
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
            int ax, ay, bx, by;
            pixel(ring[i][0], ring[i][1], ax, ay);
            pixel(ring[i + 1][0], ring[i + 1][1], bx, by);
            const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
            for (int y = std::max(0, std::min(ay, by) - reach); y <= std::min(h - 1, std::max(ay, by) + reach); ++y)
                for (int x = std::max(0, std::min(ax, bx) - reach); x <= std::min(w - 1, std::max(ax, bx) + reach); ++x) {
                    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
                    if (std::hypot(x - ax - t * dx, y - ay - t * dy) <= reach)
                        near[size_t(y) * size_t(w) + size_t(x)] = 1;
                }
        }
    }
    Totals total;
    std::string firstFault;
    // The combinations: every colour, then each colour alone.
    std::vector<std::vector<int>> combinations = {{}};
    for (int i = 0; i < s.doc->GetColourCount(); ++i)
        combinations.push_back({i});
    for (const std::vector<int>& combination : combinations) {
        if (combination.empty())
            s.All();
        else
            s.ShowEntries(combination);
        toolmodes::DeleteAllWeedLines(s.doc);
        // The elements of the colours shown.
        std::set<std::pair<uint32_t, bool>> shownKeys;
        for (int i = 0; i < s.doc->GetColourCount(); ++i)
            if (s.doc->GetColourEntry(i)->flags & 1)
                shownKeys.insert({uint32_t(s.doc->GetColourEntry(i)->colour & 0xffffff), (s.doc->GetColourEntry(i)->flags & 8) != 0});
        auto shown = [&](const Drawing::Element& e) { return e.painted && shownKeys.count({e.rgb, e.stroke}) > 0; };
        const pngalpha::Picture painted = Render(Rewritten(d, box, scale, shown, false), w, h);
        const pngalpha::Picture strokes = Render(Rewritten(d, box, scale, shown, true), w, h);
        ASSERT_EQ(painted.width, w) << "rsvg-convert drew no picture";
        ASSERT_EQ(strokes.width, w);
        const std::string what = combination.empty() ? std::string("every colour")
                                                      : "colour entry " + std::to_string(combination[0]) + " alone";
        // Every piece of the weed lines drawn since the last look.
        auto check = [&](const char* how) {
            for (const PathObject* o = s.doc->GetWeedLineList(); o; o = o->nextObject) {
                if (!o->firstNode || !o->firstNode->prev)
                    continue;
                ++total.pieces;
                const double ax = o->firstNode->prev->end[0], ay = o->firstNode->prev->end[1];
                const double bx = o->firstNode->end[0], by = o->firstNode->end[1];
                const double length = std::hypot(bx - ax, by - ay);
                const int steps = std::max(1, int(std::ceil(length / (0.1 * kUnits))));
                for (int k = 0; k <= steps; ++k) {
                    int px, py;
                    pixel(ax + (bx - ax) * k / steps, ay + (by - ay) * k / steps, px, py);
                    if (px < 0 || py < 0 || px >= w || py >= h || near[size_t(py) * size_t(w) + size_t(px)])
                        continue;
                    if (painted.Painted(px, py) && !strokes.Painted(px, py)) {
                        if (total.faults++ == 0) {
                            std::ostringstream f;
                            f << what << ", " << how << ": the piece " << ax / kUnits << "," << ay / kUnits << " - "
                              << bx / kUnits << "," << by / kUnits << " mm lies on painted area at pixel " << px << "," << py;
                            firstFault = f.str();
                        }
                        break;
                    }
                }
            }
            toolmodes::DeleteAllWeedLines(s.doc);
        };
        const float r[4] = {s.doc->GetRange()[0], s.doc->GetRange()[1], s.doc->GetRange()[2], s.doc->GetRange()[3]};
        for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)})
            for (int axis : {1, 0})
                for (int i = 0; i < 16; ++i) {
                    const double lo = axis == 1 ? r[1] : r[0], hi = axis == 1 ? r[3] : r[2];
                    const double at = lo + (hi - lo) * (i + 0.5) / 16;
                    s.frame.messages.clear();
                    s.doc->SetModeWord2(mode);
                    const int n = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, at);
                    s.doc->SetModeWord2(0);
                    ++total.lines;
                    if (n == 0) {
                        if (!s.frame.messages.empty())
                            ++total.refused;
                        else if (s.doc->GetWeedlines()->whyNone != cWeedlines::NoLine::Outside && total.faults++ == 0)
                            firstFault = what + ": nothing drawn and nothing said at " + std::to_string(at);
                    }
                    check(mode ? "detailed" : "normal");
                }
        for (bool between : {false, true})
            for (double turn : {0.0, 90.0}) {
                AutoLines(s.doc, between, turn != 0);
                // A line for each place the lines lie at.
                std::set<float> places;
                for (const PathObject* o = s.doc->GetWeedLineList(); o; o = o->nextObject)
                    if (o->firstNode)
                        places.insert(o->firstNode->end[turn != 0 ? 0 : 1]);
                total.lines += long(places.size());
                check(between ? "automatic lines between the rows" : "automatic lines");
            }
    }
    std::printf("swept %s: %zu colours, %ld lines, %ld pieces, %ld lines refused with a message, %ld faults\n",
                path.c_str() + std::strlen(kClipart) + 1, combinations.size() - 1, total.lines, total.pieces, total.refused,
                total.faults);
    EXPECT_EQ(total.faults, 0) << "the first: " << firstFault;
}

std::vector<size_t> Indices()
{
    std::vector<size_t> v;
    for (size_t i = 0; i < Chosen().size(); ++i)
        v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Drawings, OpenClipartSweep, testing::ValuesIn(Indices()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OpenClipartSweep);

// The package is installed (scripts/deps --test installs it) and the rule chooses enough drawings.
TEST(OpenClipartSweepDrawings, AtLeastAHundredDrawingsAreSwept)
{
    ASSERT_TRUE(wxDirExists(kClipart)) << "openclipart-svg is needed (scripts/deps --test installs it)";
    EXPECT_GE(Chosen().size(), 100u);
    std::printf("%zu drawings qualify, %zu are swept\n", qualifyingDrawings, Chosen().size());
}

} // namespace
