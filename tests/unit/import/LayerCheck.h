// What a drawing cuts colour by colour, and the versions of one drawing that the real programs
// write: Inkscape (EPS, PDF, PS), rsvg-convert (EPS, PDF), Ghostscript (eps2write and pdfwrite of
// Inkscape's PDF) and pstoedit (PostScript, HP-GL and the plot library's HP-GL/2 of Inkscape's
// EPS). A version cuts as its SVG when every colour layer is within 2 % of the SVG's, or a message
// of either names the layer and at least the length that differs.
#pragma once
#include "ConvertedDrawings.h"

#include "import/cPltImport.h"
#include "import/cSvgImport.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

namespace epstest {

// Opens any drawing the way the program picks its reader by the file's ending.
inline void OpenAny(Imported& im, const std::string& path)
{
    auto endsWith = [&path](const char* e) {
        const size_t n = std::strlen(e);
        return path.size() > n && path.compare(path.size() - n, n, e) == 0;
    };
    if (endsWith(".svg")) {
        cSvgImport imp(&im.doc);
        imp.Import(wxString::FromUTF8(path));
        im.Collect();
    } else if (endsWith(".hpgl") || endsWith(".plt")) {
        cPltImport imp(&im.doc);
        imp.Import(wxString::FromUTF8(path));
        im.Collect();
    } else {
        im.Run(path);
    }
}

// The objects a drawing opens as: the colour of each (its fill's, or its outline's when it is not
// filled) and whether it is filled.
using Layers = std::multiset<std::pair<uint32_t, bool>>;

inline Layers LayersOf(const Imported& im)
{
    Layers out;
    for (const Obj& o : im.objects) {
        const bool filled = ((o.fill >> 24) & 0xff) == COLOUR_GIVEN;
        out.insert({uint32_t((filled ? o.fill : o.stroke) & 0xFFFFFF), filled});
    }
    return out;
}

// The length of every ring the drawing cuts, in points.
inline double CutLength(const cDocument& doc)
{
    double length = 0;
    for (PathObject* o = const_cast<cDocument&>(doc).GetObjects(); o; o = o->nextObject)
        length += ::CutLength(o);
    return length;
}

constexpr uint32_t Colour(unsigned r, unsigned g, unsigned b)
{
    return r | (g << 8) | (b << 16);
}

// The millimetres each colour cuts (a fill and an outline in one colour are one layer: the knife
// cuts both from the same vinyl).
using LayerMm = std::map<uint32_t, double>;

inline uint32_t CutColour(const PathObject* o)
{
    const bool filled = ((o->fillColour >> 24) & 0xff) == COLOUR_GIVEN;
    return uint32_t((filled ? o->fillColour : o->strokeColour) & 0xFFFFFF);
}

inline LayerMm LayersMm(const cDocument& doc)
{
    LayerMm out;
    for (PathObject* o = const_cast<cDocument&>(doc).GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            out[CutColour(o)] += ::CutLength(o) * 25.4 / 72.0;
    return out;
}

inline double TotalMm(const LayerMm& layers)
{
    double t = 0;
    for (const auto& l : layers)
        t += l.second;
    return t;
}

inline std::string ColourName(uint32_t c)
{
    char s[16];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return s;
}

inline std::string Describe(const LayerMm& layers)
{
    std::string out;
    for (const auto& l : layers) {
        char s[64];
        std::snprintf(s, sizeof s, "%s%s %.1f mm", out.empty() ? "" : ", ", ColourName(l.first).c_str(), l.second);
        out += s;
    }
    return out.empty() ? "nothing" : out;
}

// Writers round colours a step or two.
inline bool NearColour(uint32_t a, uint32_t b)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3)
            return false;
    return true;
}

// The layers and lengths the messages name ("#c00000 outline 120.5 mm").
inline std::map<uint32_t, double> NamedLayers(const std::vector<std::string>& messages)
{
    std::map<uint32_t, double> named;
    static const std::regex kLayer("#([0-9a-f]{6})( outline)? ([0-9.]+) mm");
    for (const std::string& m : messages)
        for (std::sregex_iterator it(m.begin(), m.end(), kLayer), end; it != end; ++it) {
            const uint32_t v = uint32_t(std::stoul((*it)[1].str(), nullptr, 16));
            named[((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16)] += std::stod((*it)[3].str());
        }
    return named;
}

// What differs between the version's layers and the reference's that no message accounts for,
// one line per layer; empty when the version cuts as the reference. Pens of a plot file have no
// colours of their own: its layers are matched by length instead.
inline std::vector<std::string> UnexplainedDifferences(const LayerMm& reference, const LayerMm& version,
                                                       const std::vector<std::string>& messages, bool pens = false)
{
    std::vector<std::string> out;
    const std::map<uint32_t, double> named = NamedLayers(messages);
    auto near = [](double a, double b) { return std::fabs(a - b) <= std::max(0.02 * std::max(a, b), 0.5); };
    auto explained = [&](uint32_t colour, double difference) {
        for (const auto& n : named)
            if ((pens || NearColour(n.first, colour)) && difference <= n.second * 1.02 + 0.5)
                return true;
        return false;
    };
    std::vector<std::pair<uint32_t, double>> left(version.begin(), version.end());
    for (const auto& r : reference) {
        auto hit = std::find_if(left.begin(), left.end(), [&](const std::pair<uint32_t, double>& v) {
            return pens ? near(v.second, r.second) : NearColour(v.first, r.first);
        });
        const double mm = hit == left.end() ? 0.0 : hit->second;
        if (hit != left.end())
            left.erase(hit);
        if (!near(mm, r.second) && !explained(r.first, std::fabs(mm - r.second)))
            out.push_back(ColourName(r.first) + ": " + std::to_string(mm) + " mm, the reference " +
                          std::to_string(r.second) + " mm");
    }
    for (const auto& v : left)
        if (v.second > 0.5 && !explained(v.first, v.second))
            out.push_back(ColourName(v.first) + ": " + std::to_string(v.second) + " mm, not in the reference");
    return out;
}

// ---- the versions the real programs write ----

inline bool Have(const char* program)
{
    return wxFileExists(wxString("/usr/bin/") + program);
}

inline bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool Made(const std::string& path)
{
    return wxFileExists(wxString::FromUTF8(path)) && wxFileName::GetSize(wxString::FromUTF8(path)) > 0;
}

// The versions of each SVG (by path, ending ".svg"): ending -> file, for those the programs wrote.
// Inkscape converts all the drawings in one run.
using Versions = std::map<std::string, std::string>;

inline std::vector<Versions> ConvertAll(const std::vector<std::string>& svgs)
{
    std::vector<Versions> out(svgs.size());
    std::string inkscape = "inkscape --export-type=eps,pdf,ps";
    for (const std::string& s : svgs)
        inkscape += " '" + s + "'";
    if (Have("inkscape"))
        Run(inkscape);
    for (size_t i = 0; i < svgs.size(); ++i) {
        const std::string base = svgs[i].substr(0, svgs[i].size() - 4);
        Versions& v = out[i];
        for (const char* e : {"eps", "pdf", "ps"})
            if (Made(base + "." + e))
                v[std::string("inkscape.") + e] = base + "." + e;
        for (const char* e : {"eps", "pdf"})
            if (Have("rsvg-convert") && Run(std::string("rsvg-convert -f ") + e + " -o '" + base + ".rsvg." + e +
                                             "' '" + svgs[i] + "'") && Made(base + ".rsvg." + e))
                v[std::string("rsvg.") + e] = base + ".rsvg." + e;
        if (v.count("inkscape.pdf") && Have("gs"))
            for (const char* device : {"eps2write", "pdfwrite"}) {
                const std::string out = base + "." + device + (std::string(device) == "eps2write" ? ".eps" : ".pdf");
                if (Run(std::string("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=") + device + " -sOutputFile='" + out +
                        "' '" + v["inkscape.pdf"] + "'") &&
                    Made(out))
                    v[device] = out;
            }
        // pstoedit runs Ghostscript on Inkscape's EPS; a pen for each colour of the HP-GL.
        if (v.count("inkscape.eps") && Have("pstoedit")) {
            if (Run("pstoedit -q -f ps '" + v["inkscape.eps"] + "' '" + base + ".pstoedit.ps'") &&
                Made(base + ".pstoedit.ps"))
                v["pstoedit.ps"] = base + ".pstoedit.ps";
            if (Run("pstoedit -q -f 'hpgl:-pencolors 16' '" + v["inkscape.eps"] + "' '" + base + ".pstoedit.hpgl'") &&
                Made(base + ".pstoedit.hpgl"))
                v["pstoedit.hpgl"] = base + ".pstoedit.hpgl";
            // The plot library's HP-GL/2: its pens for the colours nearest its own, the page's
            // letter size scaled onto its 8-inch square.
            if (Run("pstoedit -q -pagesize letter -f plot-hpgl '" + v["inkscape.eps"] + "' '" + base +
                    ".pstoedit.plot.hpgl'") &&
                Made(base + ".pstoedit.plot.hpgl"))
                v["pstoedit.plot-hpgl"] = base + ".pstoedit.plot.hpgl";
        }
    }
    return out;
}

// What a version cuts colour by colour, at its drawing's size: a plotter draws the plot library's
// letter page on its 8-inch square, so that version is measured at the size it was drawn at.
inline LayerMm VersionLayersMm(const std::string& version, const cDocument& doc)
{
    LayerMm layers = LayersMm(doc);
    if (version == "pstoedit.plot-hpgl")
        for (auto& l : layers)
            l.second *= 11.0 / 8.0;
    return layers;
}

// A drawing written into a folder of its own, for ConvertAll.
inline std::string WriteSvg(const std::string& name, const std::string& svg)
{
    return WriteTemp(name + ".svg", svg);
}

}
