// What the weed-line tests of real producers' files share: drawings written as SVG (and saved by
// Inkscape as EPS and PDF, and by pstoedit as HP-GL from Inkscape's EPS), the weed lines read back
// as pieces along their axis, and the knife's runs a job gains from them.
#pragma once

#include "SignCombinations.h"
#include "HpglCommands.h"
#include "VinylCheck.h"
#include "../import/ConvertedDrawings.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace weedtest {

using namespace sign;

constexpr double kUnits = 72.0 / 25.4;   // document units in a millimetre of the SVG drawings here

// A point of an SVG drawing 100 mm high (millimetres, y downward) in document units.
inline double DocX(double x) { return x * kUnits; }
inline double DocY(double y, double height) { return (height - y) * kUnits; }

struct Piece {
    double from, to;
};

// The weed lines of the list as pieces along their axis, in millimetres of the SVG drawing, in
// order along the line.
inline std::vector<Piece> Pieces(const cDocument& d, int axis, double height)
{
    std::vector<Piece> v;
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject) {
        if (!o->firstNode || !o->firstNode->prev)
            continue;
        double a = axis == 1 ? o->firstNode->prev->end[0] / kUnits : height - o->firstNode->prev->end[1] / kUnits;
        double b = axis == 1 ? o->firstNode->end[0] / kUnits : height - o->firstNode->end[1] / kUnits;
        v.push_back({std::min(a, b), std::max(a, b)});
    }
    std::sort(v.begin(), v.end(), [](const Piece& x, const Piece& y) { return x.from < y.from; });
    return v;
}

inline std::string Describe(const std::vector<Piece>& v)
{
    std::ostringstream s;
    for (const Piece& p : v)
        s << "[" << p.from << ", " << p.to << "] ";
    return s.str();
}

inline testing::AssertionResult SamePieces(const std::vector<Piece>& got, const std::vector<Piece>& want, double tol)
{
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::fabs(got[i].from - want[i].from) <= tol && std::fabs(got[i].to - want[i].to) <= tol;
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "lines " << Describe(got) << "where " << Describe(want) << "were wanted";
}

// Every weed line of the document against the drawing's own shapes (all shown).
inline testing::AssertionResult OutOfTheVinyl(const cDocument& d, const std::vector<vinyl::Shape>& shapes)
{
    if (shapes.empty())
        return testing::AssertionFailure() << "the drawing's elements do not match the objects it opened into";
    vinyl::Shown shown;
    for (const PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject)
        shown.push_back((o->flags & OBJ_ENABLED) != 0);
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject) {
        if (!o->firstNode || !o->firstNode->prev)
            continue;
        const vinyl::Pt a = {o->firstNode->prev->end[0], o->firstNode->prev->end[1]};
        const vinyl::Pt b = {o->firstNode->end[0], o->firstNode->end[1]};
        const std::string where = vinyl::EntersVinyl(shapes, shown, a, b, 0.25 * kUnits, 0.02 * kUnits);
        if (!where.empty())
            return testing::AssertionFailure() << where;
    }
    return testing::AssertionSuccess();
}

// The runs of the knife in an HP-GL stream (from each PU on, the PD points after it), in cutter
// steps.
using KnifeRun = std::vector<std::array<long, 2>>;
inline std::vector<KnifeRun> KnifeRuns(const std::string& bytes)
{
    std::vector<KnifeRun> runs;
    std::array<long, 2> at = {0, 0};
    bool down = false;
    for (const guitest::HpglCommand& c : guitest::HpglCommands(bytes)) {
        if (c.op != "PU" && c.op != "PD")
            continue;
        for (size_t i = 0; i + 1 < c.numbers.size(); i += 2) {
            const std::array<long, 2> q = {c.numbers[i], c.numbers[i + 1]};
            if (c.op == "PD") {
                if (!down)
                    runs.push_back({at});
                runs.back().push_back(q);
            }
            at = q;
        }
        down = c.op == "PD";
    }
    return runs;
}

// The runs of `with` that `without` lacks.
inline std::vector<KnifeRun> AddedRuns(const std::string& without, const std::string& with)
{
    std::vector<KnifeRun> before = KnifeRuns(without), added;
    for (const KnifeRun& r : KnifeRuns(with)) {
        auto it = std::find(before.begin(), before.end(), r);
        if (it != before.end())
            before.erase(it);
        else
            added.push_back(r);
    }
    return added;
}

// How far the run reaches, in millimetres (40 steps to the millimetre).
inline double RunSpan(const KnifeRun& r)
{
    long lo[2] = {r[0][0], r[0][1]}, hi[2] = {r[0][0], r[0][1]};
    for (const auto& q : r)
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], q[size_t(i)]);
            hi[i] = std::max(hi[i], q[size_t(i)]);
        }
    return std::max(hi[0] - lo[0], hi[1] - lo[1]) / 40.0;
}

enum class Producer { Svg, InkscapeEps, InkscapePdf, Hpgl, PlotHpgl };
inline const char* Name(Producer p)
{
    switch (p) {
    case Producer::Svg: return "SVG";
    case Producer::InkscapeEps: return "Inkscape EPS";
    case Producer::InkscapePdf: return "Inkscape PDF";
    case Producer::Hpgl: return "pstoedit -f hpgl";
    case Producer::PlotHpgl: return "pstoedit -f plot-hpgl";
    }
    return "";
}

// The drawing as the producer writes it (HP-GL from Inkscape's EPS of it); empty when the producer
// is not installed or wrote nothing.
inline std::string Written(Producer p, const std::string& svg)
{
    if (p == Producer::Svg)
        return epstest::WriteTemp("drawing.svg", svg);
    if (!epstest::HaveTool(epstest::Tool::Inkscape))
        return std::string();
    const bool plot = p == Producer::Hpgl || p == Producer::PlotHpgl;
    const std::string file = epstest::Convert(epstest::Tool::Inkscape, svg, p == Producer::InkscapePdf ? "pdf" : "eps");
    if (!plot || file.empty())
        return file;
    if (!wxFileExists("/usr/bin/pstoedit"))
        return std::string();
    const std::string out = file.substr(0, file.size() - 4) + (p == Producer::Hpgl ? ".hpgl" : ".plot.hpgl");
    const std::string command = p == Producer::Hpgl ? "pstoedit -q -f 'hpgl:-pencolors 16' '" + file + "' '" + out + "'"
                                                    : "pstoedit -q -pagesize letter -f plot-hpgl '" + file + "' '" + out + "'";
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0 || !wxFileExists(wxString::FromUTF8(out)))
        return std::string();
    return out;
}

inline const Producer kEveryProducer[] = {Producer::Svg, Producer::InkscapeEps, Producer::InkscapePdf, Producer::Hpgl,
                                          Producer::PlotHpgl};

// Where a producer's drawing stands against the SVG it was written from: the document's range
// (the artwork's box as the file opened) taken onto the box, in the SVG's millimetres (y downward),
// of the same artwork.
struct DrawingMap {
    float range[4];       // x0, y0, x1, y1 in document units
    double box[4];        // x0, top, x1, bottom in the SVG's millimetres
    DrawingMap(const cDocument& d, const double svgBox[4])
    {
        std::copy(d.GetRange(), d.GetRange() + 4, range);
        std::copy(svgBox, svgBox + 4, box);
    }
    // A document point in the SVG's millimetres, and back.
    double MmX(double x) const { return box[0] + (x - range[0]) / (range[2] - range[0]) * (box[2] - box[0]); }
    double MmY(double y) const { return box[3] - (y - range[1]) / (range[3] - range[1]) * (box[3] - box[1]); }
    double DocX(double mm) const { return range[0] + (mm - box[0]) / (box[2] - box[0]) * (range[2] - range[0]); }
    double DocY(double mm) const { return range[1] + (box[3] - mm) / (box[3] - box[1]) * (range[3] - range[1]); }
    // The scan value of a line at mm along the SVG (x for a vertical line, y for a horizontal one).
    double At(int axis, double mm) const { return axis == 1 ? DocY(mm) : DocX(mm); }
    double Mm(int axis, double along) const { return axis == 1 ? MmX(along) : MmY(along); }
};

// The automatic weed lines, through the rows of the artwork or between them, horizontal or
// vertical (as the tool gives them with Shift held).
inline void AutoLines(cDocument* doc, bool between, bool vertical)
{
    const double kept = doc->GetRotation();
    doc->SetRotation(vertical ? 90 : 0);
    if (between)
        doc->GetWeedlines()->AutoWeedLinesAlt(0, 0);
    else
        doc->GetWeedlines()->AutoWeedLines(0, 0);
    doc->SetRotation(kept);
}

// The weed lines of the list (from the `skip`th on) as pieces along their axis, in the SVG's
// millimetres, in order along the line.
inline std::vector<Piece> PiecesIn(const cDocument& d, const DrawingMap& m, int axis, size_t skip = 0)
{
    std::vector<Piece> v;
    size_t k = 0;
    for (const PathObject* o = d.GetWeedLineList(); o; o = o->nextObject, ++k) {
        if (k < skip || !o->firstNode || !o->firstNode->prev)
            continue;
        const int a = axis == 1 ? 0 : 1;
        const double x = m.Mm(axis, o->firstNode->prev->end[a]), y = m.Mm(axis, o->firstNode->end[a]);
        v.push_back({std::min(x, y), std::max(x, y)});
    }
    std::sort(v.begin(), v.end(), [](const Piece& p, const Piece& q) { return p.from < q.from; });
    return v;
}

// "SALE NOW" in block letters (the A and the O with counters) inside a frame, 300 x 100 mm.
inline const char* const kLetters[] = {
    "M20 25 H50 V35 H30 V45 H50 V75 H20 V65 H40 V55 H20 Z",                            // S
    "M55 75 V25 H85 V75 H75 V60 H65 V75 Z M65 35 V50 H75 V35 Z",                       // A
    "M90 25 H100 V65 H120 V75 H90 Z",                                                  // L
    "M125 25 H155 V35 H135 V45 H150 V55 H135 V65 H155 V75 H125 Z",                     // E
    "M180 25 H190 L200 50 V25 H210 V75 H200 L190 50 V75 H180 Z",                       // N
    "M215 25 H245 V75 H215 Z M225 35 V65 H235 V35 Z",                                  // O
    "M250 25 H260 V60 L265 55 L270 60 V25 H280 V75 H270 L265 70 L260 75 H250 Z",       // W
};

inline std::string Sign(const std::string& frame, const std::string& letterPaint, bool frameFirst = true,
                 double height = 100)
{
    std::string letters;
    for (const char* d : kLetters) {
        const bool counter = std::string(d).find(" M") != std::string::npos;
        letters += std::string("  <path ") + letterPaint + (counter ? " fill-rule='evenodd'" : "") + " d='" + d + "'/>\n";
    }
    std::ostringstream s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='" << height << "mm' viewBox='0 0 300 "
      << height << "'>\n"
      << (frameFirst ? "  " + frame + "\n" + letters : letters + "  " + frame + "\n") << "</svg>";
    return s.str();
}

inline const char* const kFilled = "fill='#000000'";
inline const char* const kOutlined = "fill='none' stroke='#000000'";

// A band from 5 to 295 across and 5 to 95 high, 5 wide; the lettering 20 to 280 and 25 to 75.
inline const std::string kBand = "M5 5 H295 V95 H5 Z M10 10 V90 H290 V10 Z";
inline const std::string kBandReversedInside = "M5 5 H295 V95 H5 Z M10 10 H290 V90 H10 Z";
inline const std::string kRoundBand = "M15 5 H285 A10 10 0 0 1 295 15 V85 A10 10 0 0 1 285 95 H15 A10 10 0 0 1 5 85 V15 "
                               "A10 10 0 0 1 15 5 Z M15 10 A5 5 0 0 0 10 15 V85 A5 5 0 0 0 15 90 H285 "
                               "A5 5 0 0 0 290 85 V15 A5 5 0 0 0 285 10 Z";

} // namespace weedtest
