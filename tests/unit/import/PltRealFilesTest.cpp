// Plot and contour files written by other programs: hp2xx's test plots, Inkscape's HPGL output
// and pstoedit's HPGL and DXF output (tests/fixtures/plt, rebuilt by its regenerate.sh).
// Geometry is checked against the drawings the files were made from and against hp2xx, an
// independent HPGL reader.
#include "import/cContourReader.h"
#include "import/cPltImport.h"

#include "LayerCheck.h"
#include "PltTestSupport.h"
#include "TestEnv.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using plttest::Drawn;
using plttest::Objects;
using plttest::Pt;

namespace {

const char* kHp2xxTests = "/usr/share/doc/hp2xx/hp-tests";

std::string ReadMaybeGz(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string out;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    gzclose(f);
    return out;
}

std::string PlotFixture(const std::string& name) { return testenv::Fixture("plt/" + name); }

using Polyline = std::vector<std::pair<double, double>>;
struct Segment {
    double x0, y0, x1, y1;
};

// The drawn stretches of line, zero-length ones left out, with x measured from the smallest x and
// y downwards from the largest y (hp2xx's SVG turns y down and cuts long runs into several
// paths, so runs are not compared, only the lines they draw).
std::vector<Segment> Segments(const std::vector<Polyline>& lines, bool yDown)
{
    double minX = INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Polyline& l : lines)
        for (const auto& p : l) {
            minX = std::min(minX, p.first);
            minY = std::min(minY, p.second);
            maxY = std::max(maxY, p.second);
        }
    auto y = [&](double v) { return yDown ? v - minY : maxY - v; };
    std::vector<Segment> out;
    for (const Polyline& l : lines)
        for (size_t i = 1; i < l.size(); ++i) {
            Segment s{l[i - 1].first - minX, y(l[i - 1].second), l[i].first - minX, y(l[i].second)};
            if (std::hypot(s.x1 - s.x0, s.y1 - s.y0) > 0.002)
                out.push_back(s);
        }
    return out;
}

bool SameSegment(const Segment& a, const Segment& b, double tol)
{
    auto near = [tol](double u, double v) { return std::fabs(u - v) <= tol; };
    return (near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1)) ||
           (near(a.x0, b.x1) && near(a.y0, b.y1) && near(a.x1, b.x0) && near(a.y1, b.y0));
}

// hp2xx's reading of a plot file: its SVG output at true size, one path per pen-down run; with
// edgesOnly, without the lines it fills polygons with.
bool Hp2xxPolylines(const std::string& plotFile, std::vector<Polyline>* lines, bool edgesOnly = false,
                    std::vector<std::string>* pens = nullptr)
{
    wxString dir = testenv::MakeTempDir("orvane-hp2xx");
    std::string svg = (dir + "/out.svg").ToStdString();
    pid_t pid = fork();
    if (pid == 0) {
        if (edgesOnly)
            execlp("hp2xx", "hp2xx", "-q", "-t", "-n", "-m", "svg", "-f", svg.c_str(), plotFile.c_str(), (char*)nullptr);
        else
            execlp("hp2xx", "hp2xx", "-q", "-t", "-m", "svg", "-f", svg.c_str(), plotFile.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::string text = testenv::ReadFile(svg);
    // Each pen's lines stand in a group of its colour.
    std::regex path("<g style=\"stroke:([^;]*);|<path d=\"([^\"]*)\"");
    std::regex point("[ML] ([-0-9.]+), ([-0-9.]+)");
    std::string pen;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            pen = (*it)[1];
            continue;
        }
        if (pens)
            pens->push_back(pen);
        std::string d = (*it)[2];
        Polyline l;
        for (auto p = std::sregex_iterator(d.begin(), d.end(), point); p != std::sregex_iterator(); ++p)
            l.push_back({std::stod((*p)[1]), std::stod((*p)[2])});
        lines->push_back(l);
    }
    return true;
}

std::vector<Polyline> OurPolylines(const std::vector<Drawn>& objs)
{
    std::vector<Polyline> lines;
    for (const Drawn& d : objs) {
        Polyline l;
        for (const auto& p : d.points)
            l.push_back({p.x, p.y});
        lines.push_back(l);
    }
    return lines;
}

bool HaveHp2xx() { return wxFileName::DirExists(kHp2xxTests); }

} // namespace

TEST(PltRealFiles, Hp2xxTestPlotsImportSafely)
{
    if (!HaveHp2xx())
        GTEST_SKIP() << "hp2xx is not installed";
    wxArrayString files;
    wxDir::GetAllFiles(kHp2xxTests, &files, wxEmptyString, wxDIR_FILES);
    files.Sort();
    int plots = 0;
    for (const wxString& f : files) {
        if (f.Contains(".eps") || f.EndsWith("readme"))
            continue;
        std::string bytes = ReadMaybeGz(f.ToStdString());
        ASSERT_FALSE(bytes.empty()) << f;
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        if (!imp.ImportBytes(bytes))
            continue;
        ++plots;
        for (const Drawn& d : Objects(doc)) {
            ASSERT_GE(d.points.size(), 2u) << f;
            for (const auto& p : d.points) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << f;
            }
            EXPECT_EQ(ColourKind(d.stroke), COLOUR_GIVEN) << f;
        }
    }
    EXPECT_GT(plots, 20);
}

TEST(PltRealFiles, Hp2xxColoursPlotGivesSevenSquares)
{
    if (!HaveHp2xx())
        GTEST_SKIP() << "hp2xx is not installed";
    cDocument doc;
    cPltImport imp(&doc);
    imp.SetScale(40.0);
    ASSERT_TRUE(imp.Import(wxString(kHp2xxTests) + "/colors.hp"));
    std::vector<Drawn> got = Objects(doc);
    ASSERT_EQ(got.size(), 7u) << plttest::Describe(got);
    for (int i = 0; i < 7; ++i) {
        double s = 100.0 * (i + 1);
        const Polyline want = {{-s, -s}, {s, -s}, {s, s}, {-s, s}, {-s, -s}};
        ASSERT_EQ(got[i].points.size(), want.size()) << "pen " << i + 1;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[i].points[k].x, Pt(want[k].first), 1e-3) << "pen " << i + 1;
            EXPECT_NEAR(got[i].points[k].y, Pt(want[k].second), 1e-3) << "pen " << i + 1;
        }
        EXPECT_FALSE(got[i].open);
        EXPECT_EQ(got[i].stroke, cPltImport(&doc).PenColour(i)) << "pen " << i + 1;
    }
}

TEST(PltRealFiles, GeometryAgreesWithHp2xx)
{
    if (!HaveHp2xx())
        GTEST_SKIP() << "hp2xx is not installed";
    const std::string files[] = {
        std::string(kHp2xxTests) + "/colors.hp",
        PlotFixture("inkscape-shapes.hpgl"),
        PlotFixture("inkscape-flow-go.hpgl"),
        PlotFixture("pstoedit-closepathtest.hpgl"),
    };
    for (const std::string& f : files) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.Import(wxString(f))) << f;
        std::vector<Polyline> theirs;
        ASSERT_TRUE(Hp2xxPolylines(f, &theirs)) << f;
        std::vector<Segment> ours = Segments(OurPolylines(Objects(doc)), false);
        std::vector<Segment> other = Segments(theirs, true);
        EXPECT_GT(ours.size(), 3u) << f;
        ASSERT_EQ(ours.size(), other.size()) << f;
        // Every line we draw is one that hp2xx draws, each used once.
        std::vector<bool> used(other.size(), false);
        size_t unmatched = 0;
        for (const Segment& s : ours) {
            bool found = false;
            for (size_t j = 0; j < other.size() && !found; ++j)
                if (!used[j] && SameSegment(s, other[j], 0.011))
                    used[j] = found = true;
            if (!found)
                ++unmatched;
        }
        EXPECT_EQ(unmatched, 0u) << f;
    }
}

TEST(PltRealFiles, GeometryOfTheSourceDrawings)
{
    struct Case {
        const char* file;
        std::vector<Polyline> points;  // in points
        std::vector<bool> open;
        double tolerance;
    };
    const double mm = 72.0 / 25.4;
    const Case cases[] = {
        // shapes.svg: a 20 mm square at (10, 10) and a triangle, on a 50 mm high page whose
        // y axis Inkscape turns upwards.
        {"inkscape-shapes.hpgl",
         {{{10 * mm, 40 * mm}, {30 * mm, 40 * mm}, {30 * mm, 20 * mm}, {10 * mm, 20 * mm}, {10 * mm, 40 * mm}},
          {{50 * mm, 40 * mm}, {90 * mm, 40 * mm}, {70 * mm, 10 * mm}, {50 * mm, 40 * mm}}},
         {false, false},
         1e-3},
        // closepathtest.ps: an open corner and a closed triangle, in PostScript points.
        {"pstoedit-closepathtest.hpgl",
         {{{100, 100}, {100, 200}, {200, 200}}, {{50, 50}, {70, 70}, {50, 70}, {50, 50}}},
         {true, false},
         0.06},
        // short-line.ps: pstoedit ends with "EC" within the first 64 characters.
        {"pstoedit-short-line.hpgl", {{{0, 0}, {10, 0}}}, {true}, 0.06},
    };
    for (const Case& c : cases) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.Import(wxString(PlotFixture(c.file)))) << c.file;
        EXPECT_EQ(imp.GetDialect(), cPltImport::kHpgl) << c.file;
        std::vector<Drawn> got = Objects(doc);
        ASSERT_EQ(got.size(), c.points.size()) << c.file << "\n" << plttest::Describe(got);
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].points.size(), c.points[i].size()) << c.file << " object " << i;
            for (size_t k = 0; k < got[i].points.size(); ++k) {
                EXPECT_NEAR(got[i].points[k].x, c.points[i][k].first, c.tolerance) << c.file << " " << i << "/" << k;
                EXPECT_NEAR(got[i].points[k].y, c.points[i][k].second, c.tolerance) << c.file << " " << i << "/" << k;
            }
            EXPECT_EQ(got[i].open, c.open[i]) << c.file << " object " << i;
        }
    }
}

TEST(PltRealFiles, PstoeditDxfPolylinesAndSplines)
{
    const double in = 1.0 / 72.0;  // pstoedit writes DXF in inches
    {
        cDocument doc;
        cContourReader reader;
        reader.Init(&doc);
        ASSERT_TRUE(reader.Read(wxString(PlotFixture("pstoedit-closepathtest.dxf"))));
        std::vector<Drawn> got = Objects(doc);
        const std::vector<Polyline> want = {{{100, 100}, {100, 200}, {200, 200}},
                                            {{50, 50}, {70, 70}, {50, 70}, {50, 50}}};
        ASSERT_EQ(got.size(), want.size()) << plttest::Describe(got);
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].points.size(), want[i].size()) << i;
            for (size_t k = 0; k < want[i].size(); ++k) {
                EXPECT_NEAR(got[i].points[k].x, want[i][k].first * in, 1e-4) << i << "/" << k;
                EXPECT_NEAR(got[i].points[k].y, want[i][k].second * in, 1e-4) << i << "/" << k;
            }
        }
        EXPECT_TRUE(got[0].open);
        EXPECT_FALSE(got[1].open);
    }
    {
        cDocument doc;
        cContourReader reader;
        reader.Init(&doc);
        ASSERT_TRUE(reader.Read(wxString(PlotFixture("pstoedit-curve.dxf"))));
        std::vector<Drawn> got = Objects(doc);
        ASSERT_EQ(got.size(), 1u) << plttest::Describe(got);
        ASSERT_EQ(got[0].points.size(), 2u);
        EXPECT_FALSE(got[0].straight[0]);
        PathNode* curve = doc.GetObjects()->firstNode;
        EXPECT_NEAR(curve->prev->end[0], 100 * in, 1e-4);
        EXPECT_NEAR(curve->prev->outgoing[0], 150 * in, 1e-4);
        EXPECT_NEAR(curve->prev->outgoing[1], 200 * in, 1e-4);
        EXPECT_NEAR(curve->incoming[0], 250 * in, 1e-4);
        EXPECT_NEAR(curve->incoming[1], 200 * in, 1e-4);
        EXPECT_NEAR(curve->end[0], 300 * in, 1e-4);
        EXPECT_NEAR(curve->end[1], 100 * in, 1e-4);
    }
}

TEST(PltRealFiles, InkscapeAndPstoeditOutputsImport)
{
    // Inkscape's defaults add knife-offset arcs and a precut; pstoedit adds fills and labels.
    const char* files[] = {"inkscape-flow-go.hpgl", "pstoedit-pathtest.hpgl"};
    for (const char* f : files) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.Import(wxString(PlotFixture(f)))) << f;
        EXPECT_EQ(imp.GetDialect(), cPltImport::kHpgl) << f;
        EXPECT_GT(Objects(doc).size(), 3u) << f;
    }
}

// pstoedit's HP-GL of filled drawings, each shape defined in polygon mode and drawn again as its
// outline, all in one pen as pstoedit writes without a pen table: every shape is cut once, as long
// as its SVG cuts it (the plate's black outline is the plate's cut in that pen); with a pen for
// each colour, each pen cuts what its colour cuts, the black outline too.
TEST(PltRealFiles, PstoeditFilledDrawingsAreCutOnce)
{
    if (!epstest::Have("pstoedit") || !epstest::Have("inkscape"))
        GTEST_SKIP() << "pstoedit or Inkscape is not installed";
    const std::string svg = epstest::Svg(
        "width='200mm' height='100mm' viewBox='0 0 200 100'",
        "<path d='M20 90 C20 40 60 10 100 10 C140 10 180 40 180 90 L150 90 C150 60 130 40 100 40 C70 40 50 60 "
        "50 90 Z' fill='#6b3a10'/>"
        "<circle cx='100' cy='70' r='15' fill='#ffcc00' stroke='#ffcc00' stroke-width='2'/>"
        "<path d='M10 10 h40 v30 h-40 Z M20 20 v10 h20 v-10 Z' fill='#c00000'/>"
        "<rect x='150' y='10' width='40' height='20' fill='#0000c0' stroke='#000000' stroke-width='2'/>");
    const std::string path = epstest::WriteSvg("eagle", svg);
    epstest::Imported drawn;
    epstest::OpenAny(drawn, path);
    const epstest::LayerMm layers = epstest::LayersMm(drawn.doc);
    // The SVG cuts the plate as its fill and says how long its black outline is.
    const double outline = 120.0;
    const double total = epstest::TotalMm(layers);
    const std::vector<epstest::Versions> made = epstest::ConvertAll({path});
    ASSERT_TRUE(made[0].count("pstoedit.hpgl"));
    const std::string base = path.substr(0, path.size() - 4);
    ASSERT_TRUE(epstest::Run("pstoedit -q -f hpgl '" + made[0].at("inkscape.eps") + "' '" + base + ".one-pen.hpgl'"));

    epstest::Imported onePen;
    epstest::OpenAny(onePen, base + ".one-pen.hpgl");
    const epstest::LayerMm single = epstest::LayersMm(onePen.doc);
    ASSERT_EQ(single.size(), 1u) << epstest::Describe(single);
    EXPECT_NEAR(single.begin()->second, total, 0.02 * total) << epstest::Describe(layers);
    // One object per ring: the arch, the badge, the frame's two rings and the plate.
    EXPECT_EQ(onePen.objects.size(), 5u);

    epstest::Imported pens;
    epstest::OpenAny(pens, made[0].at("pstoedit.hpgl"));
    epstest::LayerMm expected = layers;
    expected[0] += outline;
    EXPECT_TRUE(epstest::UnexplainedDifferences(expected, epstest::LayersMm(pens.doc), {}, true).empty())
        << epstest::Describe(expected) << "\nHP-GL: " << epstest::Describe(epstest::LayersMm(pens.doc));
}

// pstoedit's two HP-GL writers on an 80 x 40 mm rectangle: its own driver writes plotter units;
// the plot library's driver scales a letter page's 11 inches onto its 8-inch square of plotter
// units (IP and SC), which a plotter draws at 8/11 of the size. Either opens at the size a
// plotter draws it, and neither needs a word to the user.
TEST(PltRealFiles, PstoeditScaledPlotOpensAtThePlottersSize)
{
    if (!epstest::Have("pstoedit") || !epstest::Have("rsvg-convert"))
        GTEST_SKIP() << "pstoedit or rsvg-convert is not installed";
    const std::string dir = testenv::MakeTempDir("orvane-plt-scaled").ToStdString();
    const std::string svg = dir + "/logo.svg";
    testenv::WriteFile(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='60mm' "
                            "viewBox='0 0 100 60'><rect x='10' y='10' width='80' height='40' fill='#ff0000'/></svg>");
    ASSERT_TRUE(epstest::Run("rsvg-convert -f eps -o '" + dir + "/logo.eps' '" + svg + "'"));
    ASSERT_TRUE(epstest::Run("pstoedit -q -pagesize letter -f plot-hpgl '" + dir + "/logo.eps' '" + dir + "/logo.plt'"));
    ASSERT_TRUE(epstest::Run("pstoedit -q -f hpgl '" + dir + "/logo.eps' '" + dir + "/logo.hpgl'"));
    ASSERT_NE(testenv::ReadFile(dir + "/logo.plt").find("SC0,10000,0,10000"), std::string::npos);

    struct Want {
        const char* file;
        double scale;
    };
    for (const Want& w : {Want{"logo.plt", 8.0 / 11.0}, Want{"logo.hpgl", 1.0}}) {
        cDocument doc;
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.Import(wxString(dir + "/" + w.file))) << w.file;
        EXPECT_TRUE(imp.ScalingNotice().empty()) << w.file;
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const Drawn& d : Objects(doc))
            for (const auto& p : d.points) {
                minX = std::min(minX, double(p.x));
                maxX = std::max(maxX, double(p.x));
                minY = std::min(minY, double(p.y));
                maxY = std::max(maxY, double(p.y));
            }
        const double mm = 25.4 / 72.0;
        EXPECT_NEAR((maxX - minX) * mm, 80.0 * w.scale, 0.1) << w.file;
        EXPECT_NEAR((maxY - minY) * mm, 40.0 * w.scale, 0.1) << w.file;
    }
}

// libplot's HP-GL/2 (pstoedit -f plot-hpgl) of a few drawings: a sign's artwork (open line art,
// which libplot edges as polygons closed with the pen up, an outline-only frame, a fill alone, a
// shape filled and outlined in one colour, which libplot edges again as a polygon of its own along
// the fill, a fill outlined in another colour, a circle), lettering in fonts the plotter letters
// itself (labels whose text holds "SC", "IN", "PD", "PM" and "DT") around a frame, line art of
// curves and stars filled and outlined, and panels in colours no pen has, which libplot fills as a
// shade of one pen and edges at no width in the pen nearest the colour. Every line is cut where
// hp2xx draws one, and the drawing cuts as its PostScript paints it (Ghostscript's PDF of it):
// one object per shape and colour layer, each layer as long as the PostScript's, matched by length
// as pens have no colours of their own. hp2xx letters the labels, which are not imported, so it
// reads the files without them.
TEST(PltRealFiles, LibplotPlotsCutAsHp2xxDrawsThemEachShapeOnce)
{
    if (!HaveHp2xx() || !epstest::Have("pstoedit"))
        GTEST_SKIP() << "hp2xx or pstoedit is not installed";
    struct Drawing {
        const char* name;
        std::string postscript;
        long labels;
    };
    const std::string star = "newpath 300 500 moveto 330 590 lineto 420 590 lineto 350 640 lineto 375 730 lineto "
                             "300 680 lineto 225 730 lineto 250 640 lineto 180 590 lineto 270 590 lineto closepath\n";
    const Drawing drawings[] = {
        {"sign",
         "%!PS\n/Univers findfont 24 scalefont setfont 0 setgray 2 setlinewidth\n"
         "newpath 72 500 moveto 250 500 lineto 250 600 lineto stroke\n"
         "newpath 300 500 moveto 400 520 lineto stroke\n"
         "newpath 72 300 moveto 200 300 lineto 200 400 lineto 72 400 lineto closepath stroke\n"
         "1 0 0 setrgbcolor newpath 250 300 moveto 350 300 lineto 350 380 lineto closepath fill\n"
         "0 0 1 setrgbcolor newpath 400 300 moveto 500 300 lineto 500 400 lineto 400 400 lineto "
         "closepath gsave fill grestore stroke\n"
         "0 setgray newpath 72 150 moveto 300 150 lineto 300 250 lineto 72 250 lineto closepath "
         "gsave 0 1 0 setrgbcolor fill grestore stroke\n"
         "newpath 440 200 40 0 360 arc closepath stroke\n"
         "72 100 moveto (DISCOUNT INFO) show 300 100 moveto (DINING ROOM PD) show\nshowpage\n",
         2},
        {"lettering",
         "%!PS\n1 setlinewidth newpath 50 50 moveto 550 50 lineto 550 400 lineto 50 400 lineto closepath stroke\n"
         "/Stick findfont 30 scalefont setfont 80 330 moveto (SCALE MODEL PM) show\n"
         "/Univers findfont 20 scalefont setfont 80 250 moveto (DT 5:34 PM INFO) show\n"
         "1 0 0 setrgbcolor newpath 80 100 moveto 520 100 lineto 520 200 lineto 80 200 lineto closepath fill\n"
         "showpage\n",
         2},
        {"line-art",
         "%!PS\n2 setlinewidth newpath 72 100 moveto 150 200 lineto 230 100 lineto 310 200 lineto 390 100 lineto "
         "stroke\nnewpath 470 150 50 90 360 arc stroke\nnewpath 100 300 moveto 150 400 250 400 300 300 curveto "
         "stroke\n0 0.6 0 setrgbcolor " + star + "gsave fill grestore stroke\n"
         "0 0 1 setrgbcolor gsave 0 -300 translate " + star + "fill grestore\n"
         "0 setgray gsave 0 -300 translate " + star + "stroke grestore\nshowpage\n",
         0},
        {"shaded panels",
         "%!PS\n2 setlinewidth 0.549 0.710 0.608 setrgbcolor\n"
         "newpath 72 500 moveto 250 500 lineto 250 600 lineto 72 600 lineto closepath fill\n"
         "newpath 300 500 moveto 480 500 lineto 480 600 lineto 300 600 lineto closepath stroke\n"
         "newpath 72 300 moveto 250 300 lineto 250 400 lineto 72 400 lineto closepath gsave fill grestore "
         "0.89 0.02 0.07 setrgbcolor stroke\n"
         "0.549 0.710 0.608 setrgbcolor newpath 300 300 moveto 480 300 lineto 480 400 lineto 300 400 lineto "
         "closepath gsave fill grestore stroke\n"
         "0.5 setgray newpath 72 100 moveto 250 100 lineto 250 200 lineto closepath fill\n"
         "0.2 0.2 0.8 setrgbcolor newpath 300 100 moveto 480 100 lineto 480 200 lineto closepath fill\n"
         "showpage\n",
         0},
    };
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        const std::string dir = testenv::MakeTempDir("orvane-libplot").ToStdString();
        testenv::WriteFile(dir + "/drawing.ps", d.postscript);
        ASSERT_TRUE(epstest::Run("pstoedit -q -f plot-hpgl '" + dir + "/drawing.ps' '" + dir + "/drawing.hpgl'"));
        const std::string plot = testenv::ReadFile(dir + "/drawing.hpgl");
        EXPECT_EQ(d.labels > 0, plot.find("LB") != std::string::npos);
        // The open lines as libplot draws them, where the drawing has any.
        EXPECT_EQ(std::string(d.name) == "sign" || std::string(d.name) == "line-art",
                  plot.find("PU;PM2;EP;") != std::string::npos);

        cDocument doc;
        cFakeFrame frame;
        doc.SetMainFrame(&frame);
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.Import(wxString(dir + "/drawing.hpgl")));
        EXPECT_EQ(imp.Labels(), d.labels);
        EXPECT_TRUE(imp.ScalingNotice().empty());
        const std::vector<Segment> ours = Segments(OurPolylines(Objects(doc)), false);

        testenv::WriteFile(dir + "/unlabelled.hpgl", std::regex_replace(plot, std::regex("LB[^\x03]*\x03"), ""));
        std::vector<Polyline> theirs;
        std::vector<std::string> pens;
        ASSERT_TRUE(Hp2xxPolylines(dir + "/unlabelled.hpgl", &theirs, true, &pens));
        ASSERT_EQ(pens.size(), theirs.size());
        // hp2xx draws a shape as often as the file edges it: its lines, each once in each pen it is
        // drawn with (an outline in another pen than its fill is a cut of its own).
        std::vector<Segment> drawn;
        std::vector<std::set<std::string>> drawnPens;
        const std::vector<Segment> all = Segments(theirs, true);
        size_t k = 0;
        for (size_t i = 0; i < theirs.size(); ++i) {
            // The lines of this run among all of them (the count does not depend on where they lie).
            const size_t n = Segments({theirs[i]}, true).size();
            for (size_t j = 0; j < n; ++j, ++k) {
                const Segment& s = all[k];
                auto same =
                    std::find_if(drawn.begin(), drawn.end(), [&](const Segment& e) { return SameSegment(s, e, 0.011); });
                if (same == drawn.end()) {
                    drawn.push_back(s);
                    drawnPens.push_back({pens[i]});
                } else {
                    drawnPens[size_t(same - drawn.begin())].insert(pens[i]);
                }
            }
        }
        EXPECT_GT(drawn.size(), 4u);
        // Every line hp2xx draws is cut, at most once in each of its pens, and nothing else is.
        std::vector<int> cuts(drawn.size(), 0);
        size_t strays = 0;
        for (const Segment& s : ours) {
            bool found = false;
            for (size_t j = 0; j < drawn.size(); ++j)
                if (SameSegment(s, drawn[j], 0.011)) {
                    ++cuts[j];
                    found = true;
                    break;
                }
            strays += !found;
        }
        EXPECT_EQ(strays, 0u);
        for (size_t j = 0; j < drawn.size(); ++j) {
            EXPECT_GE(cuts[j], 1) << "line " << j << " from (" << drawn[j].x0 << ", " << drawn[j].y0 << ") to ("
                                  << drawn[j].x1 << ", " << drawn[j].y1 << ")";
            EXPECT_LE(cuts[j], int(drawnPens[j].size())) << "line " << j;
        }

        // As the PostScript paints it: Ghostscript's PDF of it, at the size the plot draws it.
        ASSERT_TRUE(epstest::Run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + dir +
                                 "/drawing.pdf' '" + dir + "/drawing.ps'"));
        epstest::Imported painted;
        painted.Run(dir + "/drawing.pdf");
        const std::vector<Drawn> plotted = Objects(doc);
        EXPECT_EQ(plotted.size(), painted.objects.size());
        double minX = INFINITY, maxX = -INFINITY;
        for (const Drawn& d : plotted)
            for (const auto& p : d.points) {
                minX = std::min(minX, double(p.x));
                maxX = std::max(maxX, double(p.x));
            }
        const double scale = (painted.Extent()[2] - painted.Extent()[0]) / (maxX - minX);
        epstest::LayerMm layers = epstest::LayersMm(doc);
        for (auto& l : layers)
            l.second *= scale;
        const epstest::LayerMm reference = epstest::LayersMm(painted.doc);
        EXPECT_TRUE(epstest::UnexplainedDifferences(reference, layers, {}, true).empty())
            << "PostScript: " << epstest::Describe(reference) << "\nplot: " << epstest::Describe(layers);
    }
}

// hp2xx's test of label terminators: labels ended by ETX, by "#" that DT names and by ETX again
// after DT without one; their text ("PM" in "5:34 PM", "IN" in "PRINT") draws nothing.
TEST(PltRealFiles, Hp2xxLabelTerminatorsEndLabels)
{
    if (!HaveHp2xx())
        GTEST_SKIP() << "hp2xx is not installed";
    cDocument doc;
    cFakeFrame frame;
    doc.SetMainFrame(&frame);
    cPltImport imp(&doc);
    imp.SetScale(40.0);
    ASSERT_TRUE(imp.Import(wxString(kHp2xxTests) + "/dt.plt"));
    EXPECT_EQ(imp.Labels(), 4);
    EXPECT_TRUE(Objects(doc).empty()) << plttest::Describe(Objects(doc));
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("4 in all"), std::string::npos) << frame.messages[0];
}
