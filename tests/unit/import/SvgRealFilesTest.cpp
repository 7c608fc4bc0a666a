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

// Lengths in percent of the nearest viewport, in em and ex of the font size in force and in
// absolute units place and size each shape where rsvg-convert draws it; the page is 200 by 100 mm
// with one user unit to the millimetre. Where no font size is given an em is 12 user units, as
// rsvg-convert and Inkscape take it.
TEST(SvgRealFiles, LengthsInEveryUnitLandWhereRsvgDrawsThem)
{
    if (!wxFileExists("/usr/bin/rsvg-convert") || !wxFileExists("/usr/bin/gs"))
        GTEST_SKIP() << "rsvg-convert or gs missing";
    struct Case {
        const char* name;
        const char* body;
        double size[2];          // millimetres drawn
        bool asRsvg;             // false: an em of the initial font size, where rsvg-convert differs
    };
    const Case cases[] = {
        {"RectPercentWidth", "<rect x='10' y='10' width='20%' height='10' fill='#888800'/>", {40, 10}, true},
        {"RectPercentEverywhere", "<rect x='10%' y='20%' width='30%' height='40%'/>", {60, 40}, true},
        {"RectEmHeight", "<rect x='10' y='10' width='40' height='1em' fill='#888800'/>", {40, 12}, true},
        {"RectExHeight", "<rect x='10' y='10' width='40' height='2ex'/>", {40, 12}, true},
        {"RectEmOfItsOwnFontSize", "<rect x='10' y='10' width='4em' height='1em' font-size='10'/>", {40, 10}, true},
        {"EmOfAGroupsFontSize", "<g font-size='5'><rect x='1em' y='1ex' width='4em' height='3ex'/></g>", {20, 7.5},
         true},
        {"EmOfAStyledFontSize", "<g style='font-size:8px'><rect width='2em' height='1em'/></g>", {16, 8}, true},
        {"EmOfItsOwnStyle", "<rect width='2em' height='1em' style='font-size:8px'/>", {16, 8}, true},
        {"FontSizeInPercentOfItsParent", "<g font-size='150%'><rect width='1em' height='2em'/></g>", {18, 36}, true},
        {"FontSizeInPercentOfAGivenSize",
         "<g font-size='10'><g font-size='150%'><rect width='1em' height='2em'/></g></g>", {15, 30}, true},
        {"FontSizeInEmOfItsParent", "<g font-size='10'><g font-size='2em'><rect width='1em' height='1ex'/></g></g>",
         {20, 10}, true},
        {"CirclePercentOfTheDiagonal", "<circle cx='50%' cy='50%' r='10%'/>", {2 * 15.8114, 2 * 15.8114}, true},
        {"CircleEm", "<circle cx='3em' cy='2em' r='1em'/>", {24, 24}, true},
        {"CircleEmOfAGivenSize", "<circle cx='3em' cy='2em' r='1em' font-size='12'/>", {24, 24}, true},
        {"EllipsePercentAndEx", "<ellipse cx='25%' cy='2em' rx='5%' ry='1ex' font-size='20'/>", {20, 20}, true},
        // A radius the shape may go without: "auto" (SVG 2's initial value) or one that cannot be
        // read is not given; an ellipse's "auto" radius is its other one.
        {"RectCornersAuto", "<rect x='10' y='10' width='20' height='10' rx='auto' fill='#888800'/>", {20, 10}, true},
        {"RectCornersInheritAndAuto", "<rect x='10' y='10' width='20' height='10' rx='inherit' ry='auto'/>",
         {20, 10}, true},
        {"RectOneCornerRadiusAuto", "<rect x='10' y='10' width='20' height='10' rx='auto' ry='2'/>", {20, 10}, true},
        {"EllipseRadiusAuto", "<ellipse cx='50' cy='50' rx='auto' ry='10'/>", {20, 20}, true},
        {"LinePercentAndEm",
         "<line x1='10%' y1='10%' x2='90%' y2='1em' stroke='#000000' stroke-width='0.01' font-size='16'/>",
         {160, 6}, true},
        {"Millimetres", "<rect x='1mm' y='1mm' width='10mm' height='5mm'/>", {10 * 96 / 25.4, 5 * 96 / 25.4}, true},
        {"Centimetres", "<rect width='1cm' height='2cm'/>", {10 * 96 / 25.4, 20 * 96 / 25.4}, true},
        {"InchesAndPoints", "<rect width='0.5in' height='36pt'/>", {48, 48}, true},
        {"PicasAndPixels", "<rect width='3pc' height='48px'/>", {48, 48}, true},
        {"NestedViewportWithAViewBox",
         "<svg x='10%' y='10' width='50%' height='50%' viewBox='0 0 10 10'><rect width='50%' height='50%'/></svg>",
         {25, 25}, true},
        {"NestedViewportWithoutAViewBox",
         "<svg x='20' y='20' width='100' height='40'><rect x='10%' width='50%' height='50%'/></svg>", {50, 20}, true},
        {"NestedViewportInPercent",
         "<svg x='10' width='50%' height='50%'><circle cx='50%' cy='50%' r='20%'/></svg>",
         {2 * 15.8114, 2 * 15.8114}, true},
        {"UsePlacedInPercentAndEm",
         "<defs><rect id='r' width='10' height='5'/></defs><use xlink:href='#r' x='10%' y='1em' font-size='12'/>"
         "<rect x='0' y='0' width='1' height='1'/>",
         {30, 17}, true},
    };
    wxString tmp = testenv::MakeTempDir("orvane-lengths");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = std::string(tmp.utf8_str()) + "/" + c.name + ".svg";
        testenv::WriteFile(svg, std::string("<svg xmlns='http://www.w3.org/2000/svg' "
                                            "xmlns:xlink='http://www.w3.org/1999/xlink' width='200mm' height='100mm' "
                                            "viewBox='0 0 200 100'>") +
                                    c.body + "</svg>");
        Result mine = ImportFile(svg);
        if (mine.objects < 1) {
            ADD_FAILURE() << "nothing drawn";
            continue;
        }
        EXPECT_TRUE(mine.messages.empty()) << (mine.messages.empty() ? "" : mine.messages[0]);
        EXPECT_NEAR((mine.box[2] - mine.box[0]) * 25.4 / 72, c.size[0], 0.05);
        EXPECT_NEAR((mine.box[3] - mine.box[1]) * 25.4 / 72, c.size[1], 0.05);
        if (!c.asRsvg)
            continue;
        const std::string pdf = svg.substr(0, svg.size() - 4) + ".pdf";
        Shell("rsvg-convert -f pdf '" + svg + "' -o '" + pdf + "' 2>/dev/null");
        double theirs[4];
        ASSERT_TRUE(ReadBox(Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + pdf + "' 2>&1"),
                            "%%HiResBoundingBox:", theirs));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(mine.box[i], theirs[i], 0.15) << "bound " << i;
    }
}

// A shape whose size or place cannot be read is left out with a word to the user, in its colour,
// beside what is drawn; zero and negative sizes behave as they always did.
TEST(SvgRealFiles, AShapeWithALengthThatCannotBeReadIsNamed)
{
    struct Case {
        const char* name;
        const char* body;
        int objects;             // drawn, beside the 5 by 5 square every drawing holds
        bool told;
    };
    const Case cases[] = {
        {"NoNumber", "<rect x='10' y='10' width='wide' height='10' fill='#888800'/>", 0, true},
        // An empty value is a length not given, as every viewer takes it: no height, nothing drawn;
        // no place, drawn at 0.
        {"EmptyHeight", "<rect x='10' y='10' width='10' height='' fill='#888800'/>", 0, false},
        {"EmptyPlace", "<rect x='' y=' ' width='10' height='10' fill='#888800'/>", 1, false},
        {"CircleRadius", "<circle cx='10' cy='10' r='calc(5px)' fill='#888800'/>", 0, true},
        {"EllipsePlace", "<ellipse cx='x' cy='10' rx='5' ry='5' fill='#888800'/>", 0, true},
        {"LineEnd", "<line x1='0' y1='0' x2='auto' y2='10' stroke='#888800'/>", 0, true},
        {"EllipseWithoutARadius", "<ellipse cx='10' cy='10' rx='auto' ry='auto' fill='#888800'/>", 0, true},
        {"RectCornersUnread", "<rect x='10' y='10' width='10' height='10' rx='wide' fill='#888800'/>", 1, false},
        {"PercentWithoutAViewport", "", 0, true},
        {"ZeroWidth", "<rect x='10' y='10' width='0' height='10' fill='#888800'/>", 0, false},
        {"ZeroRadius", "<circle cx='10' cy='10' r='0' fill='#888800'/>", 0, false},
        {"NegativeWidth", "<rect x='30' y='10' width='-10' height='10' fill='#888800'/>", 1, false},
        {"InAClipPath", "<defs><clipPath id='c'><rect width='wide' height='10'/></clipPath></defs>", 0, false},
        {"HiddenAndUnreadable", "<rect width='wide' height='10' fill='#888800' display='none'/>", 0, false},
    };
    wxString tmp = testenv::MakeTempDir("orvane-unread");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = std::string(tmp.utf8_str()) + "/" + c.name + ".svg";
        const std::string root = std::strcmp(c.name, "PercentWithoutAViewport") == 0
                                     ? "<svg xmlns='http://www.w3.org/2000/svg'><rect x='1' y='1' width='50%' "
                                       "height='5' fill='#888800'/>"
                                     : "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='100mm' "
                                       "viewBox='0 0 200 100'>";
        testenv::WriteFile(svg, root + c.body + "<rect x='100' y='10' width='5' height='5'/></svg>");
        Result mine = ImportFile(svg);
        EXPECT_TRUE(mine.ok);
        EXPECT_EQ(mine.objects, 1 + c.objects);
        if (c.told) {
            EXPECT_EQ(mine.messages.size(), 1u);
            if (mine.messages.empty())
                continue;
            EXPECT_NE(mine.messages[0].find("left out"), std::string::npos) << mine.messages[0];
            EXPECT_NE(mine.messages[0].find("#888800"), std::string::npos) << mine.messages[0];
        } else {
            EXPECT_TRUE(mine.messages.empty()) << (mine.messages.empty() ? "" : mine.messages[0]);
        }
    }
}

} // namespace
