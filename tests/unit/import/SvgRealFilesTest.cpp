// Real SVG files from other programs: Inkscape's example drawings and symbol sets, and the
// Adwaita icon theme, whose outlines are checked against librsvg's rendering measured by
// Ghostscript's bbox device.
#include "document/cDocument.h"
#include "import/cSvgImport.h"

#include "TestEnv.h"
#include "cFakeFrame.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Result {
    bool ok = false;
    int objects = 0, stroked = 0;
    bool finite = true;
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    std::vector<std::string> messages;
};

Result ImportFile(const std::string& path)
{
    cDocument doc;
    cFakeFrame frame;
    doc.SetMainFrame(&frame);
    Result r;
    {
        cSvgImport imp(&doc);
        r.ok = imp.Import(wxString::FromUTF8(path));
    }
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        ++r.objects;
        if (((o->strokeColour >> 24) & 0xff) == 2)
            ++r.stroked;
        const PathNode* n = o->firstNode;
        do {
            for (float v : {n->end[0], n->end[1], n->incoming[0], n->incoming[1], n->outgoing[0], n->outgoing[1]})
                r.finite = r.finite && std::isfinite(v);
            n = n->next;
        } while (n && n != o->firstNode);
        r.box[0] = std::min(r.box[0], o->bbox[0]);
        r.box[1] = std::min(r.box[1], o->bbox[1]);
        r.box[2] = std::max(r.box[2], o->bbox[2]);
        r.box[3] = std::max(r.box[3], o->bbox[3]);
    }
    r.messages = frame.messages;
    doc.SetMainFrame(nullptr);
    return r;
}

std::vector<std::string> Files(const wxString& dir, const wxString& pattern, int flags = wxDIR_FILES)
{
    std::vector<std::string> v;
    if (!wxDirExists(dir))
        return v;
    wxArrayString found;
    wxDir::GetAllFiles(dir, &found, pattern, flags);
    for (const wxString& f : found)
        v.push_back(std::string(f.utf8_str()));
    std::sort(v.begin(), v.end());
    return v;
}

// ".svgz" goes to another importer when opened, so the test unpacks it first.
std::string Gunzip(const std::string& path, const wxString& dir)
{
    wxFileInputStream in(wxString::FromUTF8(path));
    if (!in.IsOk())
        return std::string();
    wxZlibInputStream z(in, wxZLIB_AUTO);
    wxString out = dir + "/" + wxFileName(wxString::FromUTF8(path)).GetName() + ".svg";
    wxFileOutputStream o(out);
    o.Write(z);
    return std::string(out.utf8_str());
}

TEST(SvgRealFiles, InkscapeExamplesAndSymbols)
{
    const wxString examples = "/usr/share/inkscape/examples";
    if (!wxDirExists(examples))
        GTEST_SKIP() << "inkscape is not installed";
    std::vector<std::string> files = Files(examples, "*.svg");
    for (const std::string& f : Files("/usr/share/inkscape/symbols", "*.svg"))
        files.push_back(f);
    wxString tmp = testenv::MakeTempDir("orvane-svgz");
    for (const std::string& z : Files(examples, "*.svgz"))
        files.push_back(Gunzip(z, tmp));
    ASSERT_GE(files.size(), 30u);

    int withObjects = 0;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        Result r = ImportFile(f);
        EXPECT_TRUE(r.finite);
        EXPECT_EQ(r.ok, r.objects > 0);
        withObjects += r.objects > 0;
        // A whole file never reads as one cut short.
        for (const std::string& m : r.messages)
            EXPECT_EQ(m.find("ends early"), std::string::npos) << m;
    }
    EXPECT_GE(withObjects, 25);

    // Drawings known to hold outlines, references and clones.
    struct Known {
        const char* name;
        int minObjects;
    } known[] = {
        {"tiger.svg", 250}, {"car.svg", 400}, {"gallardo.svg", 300}, {"tesselation-P3.svg", 10},
        {"FlowSymbols.svg", 40}, {"markers.svg", 50}, {"l-systems.svg", 600},
    };
    for (const Known& k : known) {
        auto it = std::find_if(files.begin(), files.end(), [&](const std::string& f) {
            return f.size() >= std::strlen(k.name) && f.compare(f.size() - std::strlen(k.name), std::string::npos, k.name) == 0;
        });
        if (it == files.end())
            continue;
        SCOPED_TRACE(k.name);
        EXPECT_GE(ImportFile(*it).objects, k.minObjects);
    }

    // Flowed text only: nothing to cut, and the user is told why.
    Result flow = ImportFile(std::string(examples.utf8_str()) + "/flowsample.svg");
    EXPECT_FALSE(flow.ok);
    ASSERT_FALSE(flow.messages.empty());
    EXPECT_EQ(flow.messages[0].rfind("Message: Error, cannot find any vector data.", 0), 0u);
}

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

bool ReadBox(const std::string& text, const char* key, double b[4])
{
    std::size_t at = text.find(key);
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at + std::strlen(key), "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) == 4;
}

// A drawing cut short (a copy or a download that stopped) opens with what it holds up to its end,
// and the user hears that parts may be missing, wherever the cut fell: inside a path's data, between
// elements, inside the closing tags.
TEST(SvgRealFiles, ADrawingCutShortSaysSoWhereverItEnds)
{
    const std::string packed = "/usr/share/inkscape/examples/car.svgz";
    if (!wxFileExists(packed))
        GTEST_SKIP() << "inkscape is not installed";
    wxString tmp = testenv::MakeTempDir("orvane-svg-cut");
    const std::string whole = Gunzip(packed, tmp);
    std::vector<char> text;
    {
        FILE* f = std::fopen(whole.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.insert(text.end(), buf, buf + n);
        std::fclose(f);
    }
    const Result full = ImportFile(whole);
    ASSERT_TRUE(full.ok);
    const std::size_t size = text.size();
    for (std::size_t keep : {size / 5, size / 2, size * 4 / 5, size - 20, size - 4, size - 2}) {
        SCOPED_TRACE(keep);
        const std::string path = std::string(tmp.utf8_str()) + "/car-" + std::to_string(keep) + ".svg";
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, keep, out);
        std::fclose(out);
        const Result r = ImportFile(path);
        EXPECT_LE(r.objects, full.objects);
        const bool told = std::any_of(r.messages.begin(), r.messages.end(), [](const std::string& m) {
            return m.find("The SVG file ends early") != std::string::npos;
        });
        EXPECT_TRUE(told) << "objects " << r.objects << " of " << full.objects;
    }
}

TEST(SvgRealFiles, AdwaitaOutlinesMatchAnIndependentRenderer)
{
    const wxString icons = "/usr/share/icons/Adwaita/scalable";
    if (!wxDirExists(icons) || !wxFileExists("/usr/bin/rsvg-convert") || !wxFileExists("/usr/bin/gs"))
        GTEST_SKIP() << "adwaita-icon-theme, rsvg-convert or gs missing";
    std::vector<std::string> files = Files(icons, "*.svg", wxDIR_FILES | wxDIR_DIRS);
    wxString tmp = testenv::MakeTempDir("orvane-svgeps");
    const std::string eps = std::string(tmp.utf8_str()) + "/icon.eps";
    int compared = 0, index = 0;
    for (const std::string& f : files) {
        // Fills only and no transparency, clipping or hidden parts, which the renderer treats
        // in ways an outline cannot show; every fifth such icon keeps the run short.
        std::string text = testenv::ReadFile(f);
        if (text.find("opacity") != std::string::npos || text.find("clip") != std::string::npos ||
            text.find("mask") != std::string::npos || text.find("display") != std::string::npos ||
            text.find("visibility") != std::string::npos || text.find('\'') != std::string::npos)
            continue;
        Result mine = ImportFile(f);
        if (!mine.ok || mine.stroked > 0 || f.find('\'') != std::string::npos || index++ % 5 != 0)
            continue;
        Shell("rsvg-convert -f eps '" + f + "' -o '" + eps + "' 2>/dev/null");
        double theirs[4];
        if (!ReadBox(Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + eps + "' 2>&1"), "%%HiResBoundingBox:", theirs))
            continue;
        // The page height from the root element, in pixels.
        std::size_t root = text.find("<svg");
        std::size_t rootEnd = root == std::string::npos ? root : text.find('>', root);
        std::size_t h = root == std::string::npos ? root : text.find(" height=\"", root);
        if (h == std::string::npos || h > rootEnd)
            continue;
        char* unit = nullptr;
        double heightPx = std::strtod(text.c_str() + h + 9, &unit);
        if (!unit || (*unit != '"' && std::strncmp(unit, "px\"", 3) != 0))
            continue;
        // Both work at 96 pixels per inch; the renderer rounds its page height up to whole
        // points, so y is compared from the top edge.
        const double k = 1.0;
        const double pageMine = heightPx * 0.75;
        const double pageTheirs = std::ceil(heightPx * 0.75 - 1e-9);
        double m[4] = {mine.box[0] * k, (pageMine - mine.box[3]) * k, mine.box[2] * k, (pageMine - mine.box[1]) * k};
        if (m[0] < 0 || m[1] < 0 || m[2] > heightPx * 0.75 + 1 || m[3] > heightPx * 0.75)
            continue;     // the renderer clips to the page
        double t[4] = {theirs[0], pageTheirs - theirs[3], theirs[2], pageTheirs - theirs[1]};
        SCOPED_TRACE(f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], t[i], 0.1) << "bound " << i;
        ++compared;
    }
    EXPECT_GE(compared, 50);
}

// A symbol with a view box takes the size its use gives it, fitted as preserveAspectRatio says,
// and all of the drawing's when the use gives none: where rsvg-convert draws it.
TEST(SvgRealFiles, SymbolsTakeTheSizeTheirUseGives)
{
    if (!wxFileExists("/usr/bin/rsvg-convert") || !wxFileExists("/usr/bin/gs"))
        GTEST_SKIP() << "rsvg-convert or gs missing";
    struct Case {
        const char* name;
        const char* symbol;      // attributes of the symbol
        const char* shape;       // what it draws
        const char* use;         // attributes of the use
        double size[2];          // millimetres drawn
    };
    const Case cases[] = {
        {"WidthAndHeight", "viewBox='0 0 10 10'", "<rect width='10' height='10'/>", "width='30' height='30'", {30, 30}},
        {"WholeDrawingWithoutASize", "viewBox='0 0 10 10'", "<rect width='10' height='10'/>", "", {100, 100}},
        {"FittedAndCentred", "viewBox='0 0 10 20'", "<rect width='10' height='20'/>",
         "width='30' height='30' transform='translate(5 5)'", {15, 30}},
        {"Stretched", "viewBox='0 0 10 20' preserveAspectRatio='none'", "<rect width='10' height='20'/>",
         "width='30' height='30'", {30, 30}},
        {"PlacedAtTheEnd", "viewBox='0 0 10 20' preserveAspectRatio='xMaxYMax'", "<circle cx='5' cy='10' r='4'/>",
         "width='40' height='30'", {12, 12}},
        {"InPercent", "viewBox='5 5 10 10'", "<rect x='5' y='5' width='10' height='10'/>", "width='50%' height='25%'",
         {25, 25}},
    };
    wxString tmp = testenv::MakeTempDir("orvane-symbol");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = std::string(tmp.utf8_str()) + "/" + c.name + ".svg";
        testenv::WriteFile(svg, std::string("<svg xmlns='http://www.w3.org/2000/svg' "
                                            "xmlns:xlink='http://www.w3.org/1999/xlink' width='100mm' height='100mm' "
                                            "viewBox='0 0 100 100'><defs><symbol id='s' ") +
                                    c.symbol + ">" + c.shape + "</symbol></defs><use xlink:href='#s' " + c.use +
                                    "/></svg>");
        Result mine = ImportFile(svg);
        ASSERT_EQ(mine.objects, 1);
        EXPECT_NEAR((mine.box[2] - mine.box[0]) * 25.4 / 72, c.size[0], 0.01);
        EXPECT_NEAR((mine.box[3] - mine.box[1]) * 25.4 / 72, c.size[1], 0.01);
        const std::string pdf = svg.substr(0, svg.size() - 4) + ".pdf";
        Shell("rsvg-convert -f pdf '" + svg + "' -o '" + pdf + "' 2>/dev/null");
        double theirs[4];
        ASSERT_TRUE(ReadBox(Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + pdf + "' 2>&1"),
                            "%%HiResBoundingBox:", theirs));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(mine.box[i], theirs[i], 0.1) << "bound " << i;
    }
}

} // namespace
