// What a drawing paints is vinyl, and no weed line enters it: a filled panel or background, whatever
// is painted on it; a filled letter whose counter is painted over, or broken apart into paths of its
// own; an outline that holds others where the file does not say whether it is a panel with the
// lettering cut out of it, a letter with its counters apart or a frame. Each drawing is written as
// SVG, saved by Inkscape as EPS and PDF and by pstoedit as both kinds of HP-GL, opened through the
// importers and cut to the file port with both "Rotate90" values: the lines the weed tool draws, by
// hand and automatically, and the knife's runs the job gains, against the painted areas as the
// drawing gives them.
#include "WeedLineSupport.h"
#include "workarea/ToolModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sign;
using namespace weedtest;

namespace {

// A painted area of a drawing, in the SVG's millimetres (y downward): a rectangle, the disc or
// ellipse inside a box, or a polygon.
// How far a point lies outside a rectangle with rounded corners (negative inside).
double RoundRectDistance(double x, double y, double x0, double y0, double x1, double y1, double r)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

struct Area {
    enum Kind { Box, Disc, Polygon, BoxBand, DiscBand, RoundBand } kind = Box;
    // x0 y0 x1 y1 for a box or disc (and the hole's x0 y0 x1 y1 after it for a band), x y pairs for
    // a polygon
    std::vector<double> v;

    static Area Rect(double x0, double y0, double x1, double y1) { return {Box, {x0, y0, x1, y1}}; }
    static Area Circle(double cx, double cy, double r) { return {Disc, {cx - r, cy - r, cx + r, cy + r}}; }
    static Area Poly(std::vector<double> pts) { return {Polygon, std::move(pts)}; }
    static Area RectBand(double x0, double y0, double x1, double y1, double hx0, double hy0, double hx1, double hy1)
    {
        return {BoxBand, {x0, y0, x1, y1, hx0, hy0, hx1, hy1}};
    }
    // The band between two rectangles with rounded corners (their radii last).
    static Area RoundRectBand(double x0, double y0, double x1, double y1, double r, double hx0, double hy0, double hx1,
                              double hy1, double hr)
    {
        return {RoundBand, {x0, y0, x1, y1, hx0, hy0, hx1, hy1, r, hr}};
    }
    // A polygon with a rectangular hole (a letter's counter).
    static Area PolyHole(std::vector<double> pts, double hx0, double hy0, double hx1, double hy1)
    {
        Area a{Polygon, std::move(pts)};
        a.hole = {hx0, hy0, hx1, hy1};
        return a;
    }
    std::vector<double> hole{};
    static Area Ring(double cx, double cy, double r, double hole)
    {
        return {DiscBand, {cx - r, cy - r, cx + r, cy + r, cx - hole, cy - hole, cx + hole, cy + hole}};
    }

    // The point lies inside, `margin` or more from the edge.
    bool Inside(double x, double y, double margin) const
    {
        if (!hole.empty() && Rect(hole[0] - margin, hole[1] - margin, hole[2] + margin, hole[3] + margin).Inside(x, y, 0))
            return false;
        if (kind == Box)
            return x > v[0] + margin && x < v[2] - margin && y > v[1] + margin && y < v[3] - margin;
        if (kind == BoxBand)
            return Rect(v[0], v[1], v[2], v[3]).Inside(x, y, margin) &&
                   !Rect(v[4] - margin, v[5] - margin, v[6] + margin, v[7] + margin).Inside(x, y, 0);
        if (kind == RoundBand)
            return RoundRectDistance(x, y, v[0], v[1], v[2], v[3], v[8]) < -margin &&
                   RoundRectDistance(x, y, v[4], v[5], v[6], v[7], v[9]) > margin;
        if (kind == Disc) {
            const double cx = (v[0] + v[2]) / 2, cy = (v[1] + v[3]) / 2, r = (v[2] - v[0]) / 2;
            return std::hypot(x - cx, y - cy) < r - margin;
        }
        if (kind == DiscBand) {
            const double cx = (v[0] + v[2]) / 2, cy = (v[1] + v[3]) / 2, r = (v[2] - v[0]) / 2, h = (v[6] - v[4]) / 2;
            const double d = std::hypot(x - cx, y - cy);
            return d < r - margin && d > h + margin;
        }
        bool in = false;
        double nearest = 1e300;
        const size_t n = v.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
            const double dx = xj - xi, dy = yj - yi, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(((x - xi) * dx + (y - yi) * dy) / l2, 0.0, 1.0) : 0;
            nearest = std::min(nearest, std::hypot(x - xi - t * dx, y - yi - t * dy));
        }
        return in && nearest >= margin;
    }
};

// Where a piece of a weed line (at `at` across the axis, from..to along it, SVG millimetres) first
// enters a painted area, 0.3 mm or more from its edge; empty when it enters none.
std::string Enters(const std::vector<Area>& painted, int axis, double at, const Piece& p)
{
    for (double t = p.from; t <= p.to; t += 0.1)
        for (const Area& a : painted) {
            const double x = axis == 1 ? t : at, y = axis == 1 ? at : t;
            if (a.Inside(x, y, 0.3)) {
                std::ostringstream s;
                s << "the piece " << p.from << ".." << p.to << " enters a painted area at " << x << "," << y;
                return s.str();
            }
        }
    return std::string();
}

struct Click {
    int axis;                  // 1 across (at y), 0 down (at x)
    double at;                 // SVG millimetres
    std::vector<Piece> want;   // the pieces drawn, along the line
};

struct PaintedCase {
    const char* name;
    std::string svg;
    double height;                // the drawing's, in millimetres
    std::vector<Area> painted;    // what no weed line may enter
    std::vector<Click> clicks;
};

std::string Head(double w, double h)
{
    std::ostringstream s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "mm' height='" << h << "mm' viewBox='0 0 " << w << " " << h
      << "'>";
    return s.str();
}

std::string Lettering(const char* paint)
{
    std::string s;
    for (const char* d : kLetters)
        s += std::string("<path ") + paint + " fill-rule='evenodd' d='" + d + "'/>";
    return s;
}

std::vector<PaintedCase> PaintedCases()
{
    std::vector<PaintedCase> v;
    v.push_back({"two panels, a white rectangle painted on the blue one",
                 Head(200, 100) + "<rect x='10' y='10' width='60' height='80' fill='#0000ff'/><rect x='30' y='20' width='20' "
                                  "height='60' fill='#ffffff'/><rect x='120' y='10' width='60' height='80' fill='#00aa00'/></svg>",
                 100,
                 {Area::Rect(10, 10, 70, 90), Area::Rect(120, 10, 180, 90)},
                 {{1, 50, {{70, 120}}}, {1, 15, {{70, 120}}}, {0, 40, {}}, {0, 95, {{10, 90}}}}});
    v.push_back({"white lettering on a red panel",
                 Head(300, 100) + "<rect x='10' y='10' width='280' height='80' fill='#d01010'/>" + Lettering("fill='#ffffff'") +
                     "</svg>",
                 100,
                 {Area::Rect(10, 10, 290, 90)},
                 {{0, 167.5, {}}, {1, 17.5, {}}, {1, 50, {}}}});
    {
        std::string knockedOut = "M5 5 H295 V95 H5 Z";
        for (const char* d : kLetters)
            knockedOut += std::string(" ") + d;
        v.push_back({"lettering knocked out of a panel (one path, the letters its holes)",
                     Head(300, 100) + "<path fill='#000000' fill-rule='evenodd' d='" + knockedOut + "'/></svg>",
                     100,
                     // The panel around the lettering, and between the words.
                     {Area::Rect(5, 5, 295, 25), Area::Rect(5, 75, 295, 95), Area::Rect(5, 5, 20, 95), Area::Rect(280, 5, 295, 95),
                      Area::Rect(155, 5, 180, 95)},
                     {{1, 15, {}}, {0, 167.5, {}}, {1, 85, {}}}});
    }
    v.push_back({"a black rectangle on a black panel",
                 Head(200, 100) + "<rect x='10' y='10' width='180' height='80' fill='#000000'/><rect x='60' y='30' "
                                  "width='80' height='40' fill='#000000'/></svg>",
                 100,
                 {Area::Rect(10, 10, 190, 90)},
                 {{1, 50, {}}, {0, 100, {}}, {1, 20, {}}}});
    v.push_back({"an O painted as a white disc on a black one, and a bar beside it",
                 Head(200, 100) + "<circle cx='60' cy='50' r='40' fill='#000000'/><circle cx='60' cy='50' r='20' "
                                  "fill='#ffffff'/><rect x='140' y='10' width='20' height='80' fill='#000000'/></svg>",
                 100,
                 {Area::Circle(60, 50, 40), Area::Rect(140, 10, 160, 90)},
                 {{1, 50, {{100, 140}}}, {0, 60, {}}}});
    v.push_back({"a border painted as a white rectangle on a black one",
                 Head(200, 100) + "<rect x='10' y='10' width='180' height='80' fill='#000000'/><rect x='15' y='15' "
                                  "width='170' height='70' fill='#ffffff'/></svg>",
                 100,
                 {Area::Rect(10, 10, 190, 90)},
                 {{1, 50, {}}, {0, 100, {}}}});
    v.push_back({"a road sign: black artwork on a white disc",
                 Head(200, 200) + "<circle cx='100' cy='100' r='90' fill='#ffffff' stroke='#000000' stroke-width='0.5'/>"
                                  "<rect x='60' y='90' width='80' height='20' fill='#000000'/><path d='M100 30 L140 80 H60 Z' "
                                  "fill='#000000'/></svg>",
                 200,
                 {Area::Circle(100, 100, 90)},
                 // Across and down the disc's box, outside the disc only.
                 {{1, 100, {}}, {1, 60, {{10, 100 - std::sqrt(90.0 * 90 - 40 * 40)}, {100 + std::sqrt(90.0 * 90 - 40 * 40), 190}}},
                  {0, 100, {}}, {0, 50, {{10, 100 - std::sqrt(90.0 * 90 - 50 * 50)}, {100 + std::sqrt(90.0 * 90 - 50 * 50), 190}}}}});
    return v;
}

// A sweep of the weed tool over a drawing as a producer writes it: lines across and down every
// `step` millimetres, in normal and detailed mode; every piece drawn against the painted areas.
// Returns the first piece that enters one (empty when none does) and counts the lines drawn.
std::string Sweep(SignDoc& s, const DrawingMap& m, const std::vector<Area>& painted, double step, int* drawn = nullptr)
{
    int entered = 0;
    std::string first;
    for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)})
        for (int axis : {1, 0}) {
            const double lo = axis == 1 ? m.box[1] : m.box[0], hi = axis == 1 ? m.box[3] : m.box[2];
            for (double at = lo + step / 2; at < hi; at += step) {
                toolmodes::DeleteAllWeedLines(s.doc);
                s.frame.messages.clear();
                s.doc->SetModeWord2(mode);
                const int n = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, m.At(axis, at));
                s.doc->SetModeWord2(0);
                if (drawn)
                    *drawn += n;
                if (n == 0 && s.frame.messages.empty() && entered++ == 0)
                    first = "nothing drawn and nothing said at " + std::to_string(at);
                for (const Piece& p : PiecesIn(*s.doc, m, axis)) {
                    const std::string where = Enters(painted, axis, at, p);
                    if (!where.empty() && entered++ == 0)
                        first = std::string(mode ? "detailed" : "normal") + (axis == 1 ? " across at " : " down at ") +
                                std::to_string(at) + ": " + where;
                }
            }
        }
    toolmodes::DeleteAllWeedLines(s.doc);
    return first;
}

// The artwork's box in the SVG's millimetres (x0, top, x1, bottom), as the SVG itself opens.
void SvgBox(const std::string& svg, double height, double box[4])
{
    SignDoc ref(false, epstest::WriteTemp("reference.svg", svg));
    const float* r = ref.doc->GetRange();
    box[0] = r[0] / kUnits;
    box[1] = height - r[3] / kUnits;
    box[2] = r[2] / kUnits;
    box[3] = height - r[1] / kUnits;
}

// Opens the drawing (`height` millimetres high) as each producer writes it, in both "Rotate90"
// values, and runs the check with the map from the drawing opened to the SVG.
template <typename Check>
void EveryProducer(const std::string& svg, double height, const std::vector<Producer>& producers, Check check)
{
    double box[4];
    SvgBox(svg, height, box);
    for (Producer producer : producers) {
        const std::string file = Written(producer, svg);
        if (file.empty()) {
            ADD_FAILURE() << Name(producer) << ": Inkscape and pstoedit are needed (scripts/deps --test installs them)";
            continue;
        }
        for (bool rotate90 : {false, true}) {
            SCOPED_TRACE(std::string(Name(producer)) + (rotate90 ? ", Rotate90" : ", not Rotate90"));
            SignDoc s(rotate90, file);
            ASSERT_TRUE(s.opened);
            check(s, producer, DrawingMap(*s.doc, box));
        }
    }
}

// The weed tool clicked on each drawing, as every producer writes it, and its automatic lines: no
// piece enters a painted area, the pieces are the gaps between the panels, and the job cut to the
// file port gains a knife run for each piece, as long as the piece.
TEST(PaintedShapes, NoWeedLineEntersAPanelABackgroundOrWhatIsPaintedOnThem)
{
    for (const PaintedCase& c : PaintedCases()) {
        SCOPED_TRACE(c.name);
        EveryProducer(c.svg, c.height, std::vector<Producer>(std::begin(kEveryProducer), std::end(kEveryProducer)),
                      [&](SignDoc& s, Producer producer, const DrawingMap& m) {
                const bool plot = producer == Producer::Hpgl || producer == Producer::PlotHpgl;
                const std::string plain = s.CutBytes();
                for (const Click& k : c.clicks)
                    for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)}) {
                        SCOPED_TRACE(std::string(k.axis == 1 ? "across at " : "down at ") + std::to_string(k.at) +
                                     (mode ? ", detailed" : ""));
                        toolmodes::DeleteAllWeedLines(s.doc);
                        s.frame.messages.clear();
                        s.doc->SetModeWord2(mode);
                        const int drawn = s.doc->GetWeedlines()->DrawWeedLine(k.axis, 0, 0, m.At(k.axis, k.at));
                        s.doc->SetModeWord2(0);
                        const std::vector<Piece> got = PiecesIn(*s.doc, m, k.axis);
                        EXPECT_TRUE(SamePieces(got, k.want, plot ? 0.6 : 0.05));
                        for (const Piece& p : got)
                            EXPECT_EQ(Enters(c.painted, k.axis, k.at, p), "");
                        if (drawn == 0) {
                            EXPECT_FALSE(s.frame.messages.empty()) << "nothing drawn and nothing said";
                        }
                        // The cut: a run of the knife for each piece, as long as the piece (and the
                        // knife's quarter millimetre start).
                        const std::vector<KnifeRun> added = AddedRuns(plain, s.CutBytes());
                        ASSERT_EQ(added.size(), got.size()) << "knife runs added";
                        std::vector<double> lengths, spans;
                        for (const PathObject* o = s.doc->GetWeedLineList(); o; o = o->nextObject)
                            if (o->firstNode && o->firstNode->prev)
                                lengths.push_back(std::hypot(o->firstNode->end[0] - o->firstNode->prev->end[0],
                                                             o->firstNode->end[1] - o->firstNode->prev->end[1]) /
                                                  kUnits);
                        for (const KnifeRun& r : added)
                            spans.push_back(RunSpan(r));
                        std::sort(lengths.begin(), lengths.end());
                        std::sort(spans.begin(), spans.end());
                        for (size_t i = 0; i < spans.size(); ++i)
                            EXPECT_NEAR(spans[i], lengths[i], 0.6) << "knife run " << i;
                    }
                // The automatic lines, by rows and between them, both ways.
                for (bool between : {false, true})
                    for (double turn : {0.0, 90.0}) {
                        SCOPED_TRACE(std::string("automatic lines") + (between ? " between the rows" : "") +
                                     (turn != 0 ? ", vertical" : ""));
                        toolmodes::DeleteAllWeedLines(s.doc);
                        AutoLines(s.doc, between, turn != 0);
                        const int axis = turn != 0 ? 0 : 1;
                        size_t pieces = 0, long_ = 0;
                        for (const PathObject* o = s.doc->GetWeedLineList(); o; o = o->nextObject) {
                            if (!o->firstNode || !o->firstNode->prev)
                                continue;
                            const double at = axis == 1 ? m.MmY(o->firstNode->end[1]) : m.MmX(o->firstNode->end[0]);
                            const double a = m.Mm(axis, o->firstNode->prev->end[axis == 1 ? 0 : 1]);
                            const double b = m.Mm(axis, o->firstNode->end[axis == 1 ? 0 : 1]);
                            EXPECT_EQ(Enters(c.painted, axis, at, {std::min(a, b), std::max(a, b)}), "");
                            ++pieces;
                            // A piece shorter than a few of the cutter's steps (from the drawing's
                            // edge to a polygon's corner a hair inside it) may cut nothing.
                            const double length = std::hypot(o->firstNode->end[0] - o->firstNode->prev->end[0],
                                                             o->firstNode->end[1] - o->firstNode->prev->end[1]) / kUnits;
                            long_ += length >= 0.1 ? 1 : 0;
                        }
                        const size_t runs = AddedRuns(plain, s.CutBytes()).size();
                        EXPECT_LE(runs, pieces) << "knife runs added for " << Describe(PiecesIn(*s.doc, m, axis));
                        EXPECT_GE(runs, long_) << "knife runs added for " << Describe(PiecesIn(*s.doc, m, axis));
                    }
            });
    }
}

// A letter broken apart: each contour a path of its own (SVG millimetres, a drawing 300 x 100).
struct Letter {
    std::vector<std::string> contours;   // its outer contour, then its counters
    std::vector<double> outer;           // the outer contour's corners, for the check
};
const std::vector<Letter> kSale = {
    {{"M20 25 H50 V35 H30 V45 H50 V75 H20 V65 H40 V55 H20 Z"}, {20, 25, 50, 25, 50, 35, 30, 35, 30, 45, 50, 45, 50, 75, 20, 75, 20, 65, 40, 65, 40, 55, 20, 55}},
    {{"M55 75 V25 H85 V75 H75 V60 H65 V75 Z", "M65 35 V50 H75 V35 Z"}, {55, 75, 55, 25, 85, 25, 85, 75, 75, 75, 75, 60, 65, 60, 65, 75}},
    {{"M90 25 H100 V65 H120 V75 H90 Z"}, {90, 25, 100, 25, 100, 65, 120, 65, 120, 75, 90, 75}},
    {{"M125 25 H155 V35 H135 V45 H150 V55 H135 V65 H155 V75 H125 Z"}, {125, 25, 155, 25, 155, 35, 135, 35, 135, 45, 150, 45, 150, 55, 135, 55, 135, 65, 155, 65, 155, 75, 125, 75}},
};
const std::vector<Letter> kOb8a = {
    {{"M20 25 H50 V75 H20 Z", "M30 35 V65 H40 V35 Z"}, {20, 25, 50, 25, 50, 75, 20, 75}},
    {{"M60 25 H85 L90 30 V45 L85 50 L90 55 V70 L85 75 H60 Z", "M70 33 V45 H80 V33 Z", "M70 55 V67 H80 V55 Z"},
     {60, 25, 85, 25, 90, 30, 90, 45, 85, 50, 90, 55, 90, 70, 85, 75, 60, 75}},
    {{"M105 25 H125 L130 30 V45 L125 50 L130 55 V70 L125 75 H105 L100 70 V55 L105 50 L100 45 V30 Z",
      "M110 33 V45 H120 V33 Z", "M110 55 V67 H120 V55 Z"},
     {105, 25, 125, 25, 130, 30, 130, 45, 125, 50, 130, 55, 130, 70, 125, 75, 105, 75, 100, 70, 100, 55, 105, 50, 100, 45, 100, 30}},
    {{"M140 75 V25 H170 V75 H160 V60 H150 V75 Z", "M150 35 V50 H160 V35 Z"}, {140, 75, 140, 25, 170, 25, 170, 75, 160, 75, 160, 60, 150, 60, 150, 75}},
};

// Letters broken apart, each contour a path of its own (as a drawing program's "break apart"
// leaves them): "SALE" and "OB8A", filled (each counter painted over in the letter's colour) and
// drawn as outlines. Lines across and down the lettering in both modes run in the gaps between the
// letters only, never across a bar or into a counter; where the file leaves open whether an
// outline holds a counter or a shape of its own, the user hears so.
TEST(BrokenApartLetters, NoLineCrossesABarOrEntersACounter)
{
    struct Word {
        const char* name;
        const std::vector<Letter>* letters;
        double right;   // where the lettering ends
    };
    const Word words[] = {{"SALE", &kSale, 155}, {"OB8A", &kOb8a, 170}};
    for (const Word& w : words)
        for (const char* paint : {kFilled, kOutlined}) {
            std::string svg = Head(300, 100);
            std::vector<Area> painted;
            for (const Letter& l : *w.letters) {
                for (const std::string& d : l.contours)
                    svg += std::string("<path ") + paint + " d='" + d + "'/>";
                painted.push_back(Area::Poly(l.outer));
            }
            svg += "</svg>";
            SCOPED_TRACE(std::string(w.name) + (paint == kFilled ? ", filled" : ", outlined"));
            EveryProducer(svg, 100, std::vector<Producer>(std::begin(kEveryProducer), std::end(kEveryProducer)),
                          [&](SignDoc& s, Producer, const DrawingMap& m) {
                    const std::string plain = s.CutBytes();
                    int entered = 0, drawn = 0;
                    std::string first;
                    for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)})
                        for (int axis : {1, 0})
                            for (double at = axis == 1 ? 26.1 : 21.1; at < (axis == 1 ? 75 : w.right); at += 1.25) {
                                toolmodes::DeleteAllWeedLines(s.doc);
                                s.frame.messages.clear();
                                s.doc->SetModeWord2(mode);
                                const int n = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, m.At(axis, at));
                                s.doc->SetModeWord2(0);
                                drawn += n;
                                if (n == 0) {
                                    EXPECT_FALSE(s.frame.messages.empty()) << "nothing drawn and nothing said at " << at;
                                }
                                for (const Piece& p : PiecesIn(*s.doc, m, axis)) {
                                    const std::string where = Enters(painted, axis, at, p);
                                    if (!where.empty() && entered++ == 0)
                                        first = std::string(mode ? "detailed" : "normal") + " at " + std::to_string(at) + ": " + where;
                                }
                                if (axis == 0 && mode == 0 && std::fabs(at - 96.1) < 0.01) {
                                    // Down between the second and the third letter: the job cuts it.
                                    EXPECT_EQ(AddedRuns(plain, s.CutBytes()).size(), size_t(n));
                                }
                            }
                    EXPECT_EQ(entered, 0) << "pieces into a letter, the first " << first;
                    EXPECT_GT(drawn, 0) << "lines between the letters are drawn";
                });
        }
}

// An O drawn as outlines whose outer outline is long and curved: the plot library's HP-GL writes it
// as several open pieces, one after the other. They are one outline: no detailed line runs inside
// the letter's ring, in the plot file as in the others; with a bar beside it, lines run between the
// O and the bar.
TEST(PlotFileOutlines, AnOutlineWrittenInPiecesIsOneOutline)
{
    std::ostringstream d;
    const int lobes = 60;
    for (int i = 0; i < lobes; ++i) {
        const double a0 = 2 * M_PI * i / lobes, a1 = 2 * M_PI * (i + 1) / lobes, am = (a0 + a1) / 2;
        if (i == 0)
            d << "M" << 60 + 45 * std::cos(a0) << " " << 60 + 45 * std::sin(a0) << " ";
        d << "C" << 60 + 49 * std::cos(am) << " " << 60 + 49 * std::sin(am) << " " << 60 + 49 * std::cos(am) << " "
          << 60 + 49 * std::sin(am) << " " << 60 + 45 * std::cos(a1) << " " << 60 + 45 * std::sin(a1) << " ";
    }
    d << "Z M60 30 A30 30 0 1 0 60 90 A30 30 0 1 0 60 30 Z";
    const std::string svg = Head(200, 120) + "<path fill='none' stroke='#000000' d='" + d.str() +
                            "'/><rect x='140' y='20' width='20' height='80' fill='none' stroke='#000000'/></svg>";
    // The ring, a hair inside its waves; the bar.
    const std::vector<Area> painted = {Area::Ring(60, 60, 45, 30), Area::Rect(140, 20, 160, 100)};
    EveryProducer(svg, 120, {Producer::Svg, Producer::InkscapeEps, Producer::PlotHpgl, Producer::Hpgl},
                  [&](SignDoc& s, Producer, const DrawingMap& m) {
                      int drawn = 0;
                      EXPECT_EQ(Sweep(s, m, painted, 3.1, &drawn), "");
                      EXPECT_GT(drawn, 0);
                      // Across the O's middle and the bar: one piece between them.
                      s.doc->GetWeedlines()->DrawWeedLine(1, 0, 0, m.At(1, 60));
                      const std::vector<Piece> got = PiecesIn(*s.doc, m, 1);
                      EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                                              [](const Piece& p) { return p.from > 100 && p.to < 145 && p.to - p.from > 30; }))
                          << Describe(got);
                  });
}

// A cat's head drawn as outlines, crossed on each side by whiskers of its colour (thin closed
// shapes reaching out of the head): a shape that crosses another's outline lies in it nowhere, so
// the head holds nothing and is no frame; no line runs through its cheeks.
TEST(CrossingShapes, AShapeCrossedByThinShapesOfItsColourIsNoFrame)
{
    std::string svg = Head(200, 140) + "<ellipse cx='100' cy='70' rx='50' ry='40' fill='none' stroke='#000000'/>";
    for (double y : {62.0, 70.0, 78.0}) {
        std::ostringstream w;
        w << "<rect x='30' y='" << y << "' width='40' height='1' fill='none' stroke='#000000'/>"
          << "<rect x='130' y='" << y << "' width='40' height='1' fill='none' stroke='#000000'/>";
        svg += w.str();
    }
    svg += "</svg>";
    // The head, less a band along its outline where the whiskers cross it.
    std::vector<double> head;
    for (int i = 0; i < 72; ++i)
        head.insert(head.end(), {100 + 50 * std::cos(i * M_PI / 36), 70 + 40 * std::sin(i * M_PI / 36)});
    const std::vector<Area> painted = {Area::Poly(head)};
    EveryProducer(svg, 140, {Producer::Svg, Producer::InkscapeEps, Producer::InkscapePdf, Producer::Hpgl, Producer::PlotHpgl},
                  [&](SignDoc& s, Producer, const DrawingMap& m) {
                      EXPECT_EQ(Sweep(s, m, painted, 1.7), "");
                      // Across the cheeks, between the whiskers: from the drawing's edge to the
                      // whiskers and the head, nothing inside it.
                      for (double y : {66.0, 74.0}) {
                          toolmodes::DeleteAllWeedLines(s.doc);
                          s.doc->SetModeWord2(M1_DETAILED);
                          s.doc->GetWeedlines()->DrawWeedLine(1, 0, 0, m.At(1, y));
                          s.doc->SetModeWord2(0);
                          for (const Piece& p : PiecesIn(*s.doc, m, 1))
                              EXPECT_TRUE(p.to < 51 || p.from > 149) << Describe(PiecesIn(*s.doc, m, 1));
                      }
                  });
}

// A frame drawn as an outline around one or two letters without counters ("HI", "I"), or around an
// O and an I: in a plot file it may as well be a panel with them cut out of it, and in any file
// the outline around "HI" or "I" may be a letter with its counters apart. No line, normal or
// detailed, enters a letter; where none is drawn the user hears why.
TEST(FramedLetters, NoLineEntersALetterOfAFewInAFrame)
{
    const char* const h = "M40 30 H50 V45 H60 V30 H70 V70 H60 V55 H50 V70 H40 Z";
    const char* const i = "M80 30 H90 V70 H80 Z";
    const char* const o = "M40 30 H70 V70 H40 Z M50 40 V60 H60 V40 Z";
    struct Case {
        const char* name;
        std::vector<std::string> letters;
        std::vector<Area> painted;
    };
    const Case cases[] = {
        {"HI", {h, i},
         {Area::Poly({40, 30, 50, 30, 50, 45, 60, 45, 60, 30, 70, 30, 70, 70, 60, 70, 60, 55, 50, 55, 50, 70, 40, 70}),
          Area::Rect(80, 30, 90, 70)}},
        {"I", {i}, {Area::Rect(80, 30, 90, 70)}},
        {"OI", {o, i}, {Area::RectBand(40, 30, 70, 70, 50, 40, 60, 60), Area::Rect(80, 30, 90, 70)}},
    };
    for (const Case& c : cases)
        for (const char* paint : {kOutlined, kFilled}) {
            SCOPED_TRACE(std::string(c.name) + (paint == kFilled ? ", filled letters" : ", outlined letters"));
            std::string svg = Head(120, 100) + "<rect x='20' y='15' width='90' height='70' fill='none' stroke='#000000'/>";
            for (const std::string& d : c.letters)
                svg += std::string("<path ") + paint + " fill-rule='evenodd' d='" + d + "'/>";
            svg += "</svg>";
            EveryProducer(svg, 100, {Producer::Svg, Producer::InkscapeEps, Producer::Hpgl, Producer::PlotHpgl},
                          [&](SignDoc& s, Producer, const DrawingMap& m) { EXPECT_EQ(Sweep(s, m, c.painted, 1.3), ""); });
        }
}

// Lines laid through the corners of the outlines (the nodes every producer writes, where two pieces
// of an outline meet on the line), exactly and a hair beside them: detailed and normal lines, across
// and down, at every node of a sign framed by a band with rounded corners, and of the plain
// lettering in the plot files. Inside and outside
// are counted right through a node: no piece enters a letter or the band, and inside the band
// (whose margins above and below the lettering are free) every line is drawn.
TEST(LinesThroughNodes, ALineThroughAnOutlinesCornerKeepsInsideAndOutsideApart)
{
    // The band with rounded corners, and a round dot in the O's counter and above the lettering:
    // curves meet at their nodes.
    const std::string dots = "<circle cx='230' cy='50' r='3' fill='#000000'/><circle cx='150' cy='16' r='4' fill='#000000'/>";
    std::string framed = Sign("<path fill='#6030a0' fill-rule='evenodd' d='" + kRoundBand + "'/>", kFilled);
    framed.insert(framed.rfind("</svg>"), dots);
    std::string plain = Sign("", kFilled);
    plain.insert(plain.rfind("</svg>"), dots);
    std::vector<Area> letters;
    letters.push_back(Area::Poly({20, 25, 50, 25, 50, 35, 30, 35, 30, 45, 50, 45, 50, 75, 20, 75, 20, 65, 40, 65, 40, 55, 20, 55}));
    letters.push_back(Area::PolyHole({55, 75, 55, 25, 85, 25, 85, 75, 75, 75, 75, 60, 65, 60, 65, 75}, 65, 35, 75, 50));
    letters.push_back(Area::Poly({90, 25, 100, 25, 100, 65, 120, 65, 120, 75, 90, 75}));
    letters.push_back(Area::Poly({125, 25, 155, 25, 155, 35, 135, 35, 135, 45, 150, 45, 150, 55, 135, 55, 135, 65, 155, 65, 155, 75, 125, 75}));
    letters.push_back(Area::Poly({180, 25, 190, 25, 200, 50, 200, 25, 210, 25, 210, 75, 200, 75, 190, 50, 190, 75, 180, 75}));
    letters.push_back(Area::RectBand(215, 25, 245, 75, 225, 35, 235, 65));
    letters.push_back(Area::Poly({250, 25, 260, 25, 260, 60, 265, 55, 270, 60, 270, 25, 280, 25, 280, 75, 270, 75, 265, 70, 260, 75, 250, 75}));
    letters.push_back(Area::Circle(230, 50, 3));
    letters.push_back(Area::Circle(150, 16, 4));
    std::vector<Area> withBand = letters;
    withBand.push_back(Area::RoundRectBand(5, 5, 295, 95, 10, 10, 10, 290, 90, 5));
    struct Version {
        const std::string* svg;
        std::vector<Producer> producers;
        const std::vector<Area>* painted;
        bool framed;
    };
    const Version versions[] = {
        {&framed, {Producer::Svg, Producer::InkscapeEps, Producer::InkscapePdf}, &withBand, true},
        {&plain, {Producer::Hpgl, Producer::PlotHpgl}, &letters, false},
    };
    for (const Version& v : versions)
        EveryProducer(*v.svg, 100, v.producers, [&](SignDoc& s, Producer, const DrawingMap& m) {
            // Every node's place on each axis, once.
            std::vector<double> xs, ys;
            for (const PathObject* o = s.doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
                const PathNode* n = o->firstNode;
                do {
                    xs.push_back(n->end[0]);
                    ys.push_back(n->end[1]);
                    n = n->next;
                } while (n && n != o->firstNode);
            }
            for (std::vector<double>* w : {&xs, &ys}) {
                std::sort(w->begin(), w->end());
                w->erase(std::unique(w->begin(), w->end()), w->end());
            }
            int entered = 0;
            std::string first;
            for (int axis : {0, 1})
                for (double node : axis == 0 ? xs : ys)
                    for (double hair : {0.0, 1e-6, -1e-6, 1e-4, -1e-4})
                    for (uint64_t mode : {uint64_t(0), uint64_t(M1_DETAILED)}) {
                        // On the node, and a hair beside it, as a click lands.
                        const double at = node + hair * (1 + std::fabs(node));
                        toolmodes::DeleteAllWeedLines(s.doc);
                        s.frame.messages.clear();
                        s.doc->SetModeWord2(mode);
                        const int n = s.doc->GetWeedlines()->DrawWeedLine(axis, 0, 0, at);
                        s.doc->SetModeWord2(0);
                        const double mm = axis == 0 ? m.MmX(at) : m.MmY(at);
                        for (const Piece& p : PiecesIn(*s.doc, m, axis)) {
                            const std::string where = Enters(*v.painted, axis, mm, p);
                            if (!where.empty() && entered++ == 0)
                                first = std::string(mode ? "detailed" : "normal") + (axis == 0 ? " down at " : " across at ") +
                                        std::to_string(mm) + ": " + where;
                        }
                        // Inside the band every line finds its margin free (the dot above the
                        // lettering leaves room below it).
                        if (v.framed && mm > 10.5 && mm < (axis == 0 ? 289.5 : 89.5) && n == 0 && entered++ == 0)
                            first = std::string(mode ? "detailed" : "normal") + (axis == 0 ? " down at " : " across at ") +
                                    std::to_string(mm) + ": nothing drawn, " +
                                    (s.frame.messages.empty() ? std::string("nothing said") : s.frame.messages.front());
                    }
            EXPECT_EQ(entered, 0) << "the first: " << first;
        });
}

// A drawing of outlined letters broken apart ("OB8A"), saved in the program's own file by a version
// that kept no record of which outlines each path painted, opened again: nothing says which outlines
// belong together, so no line crosses a bar or enters a counter, and the user hears why.
TEST(BrokenApartLetters, ADrawingSavedWithoutItsPathsKeepsEveryLineOutOfTheLetters)
{
    std::string svg = Head(300, 100);
    std::vector<Area> painted;
    for (const Letter& l : kOb8a) {
        for (const std::string& d : l.contours)
            svg += std::string("<path ") + kOutlined + " d='" + d + "'/>";
        painted.push_back(Area::Poly(l.outer));
    }
    svg += "</svg>";
    const wxString dir = testenv::MakeTempDir("orvane-weed");
    {
        SignDoc s(false, epstest::WriteTemp("ob8a.svg", svg));
        ASSERT_TRUE(s.opened);
        for (PathObject* o = s.doc->GetObjects(); o && o->firstNode; o = o->nextObject)
            o->flags &= ~uint64_t(OBJ_PATH_KNOWN | OBJ_PATH_GOES_ON | OBJ_PATH_EVEN_ODD);
        ASSERT_TRUE(s.SaveAs(dir + "/ob8a.ov"));
    }
    SignDoc s(cutjob::Fixture::OnDisk{}, dir + "/ob8a.ov");
    ASSERT_TRUE(s.opened);
    const double box[4] = {20, 25, 170, 75};
    const DrawingMap m(*s.doc, box);
    // Across the middle of the letters: the lines between them, and the user hears once that
    // lines stay out of the outlines the file does not say enough of.
    s.frame.messages.clear();
    EXPECT_GT(s.doc->GetWeedlines()->DrawWeedLine(1, 0, 0, m.At(1, 40)), 0);
    EXPECT_EQ(s.frame.messages.size(), 1u);
    EXPECT_TRUE(s.Told(cWeedlines::kUnsaidPartText));
    int drawn = 0;
    EXPECT_EQ(Sweep(s, m, painted, 1.25, &drawn), "");
    EXPECT_GT(drawn, 0) << "lines between the letters";
}

} // namespace
