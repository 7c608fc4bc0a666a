// Drawings written by other programs, from Debian packages. Geometry is checked against
// Ghostscript's bbox device, an independent reader of the same files.
#include "EpsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace epstest;

namespace {

bool Exists(const std::string& p) { return wxFileExists(wxString::FromUTF8(p)); }

const char kTkLogo[] = "/usr/share/tcltk/tk8.6/images/logo.eps";
const char kTkPwrd[] = "/usr/share/tcltk/tk8.6/images/pwrdLogo.eps";

}

TEST(EpsRealFiles, TkIllustratorLogos)
{
    for (const char* f : {kTkLogo, kTkPwrd}) {
        SCOPED_TRACE(f);
        if (!Exists(f))
            GTEST_SKIP() << "tk is not installed";
        Imported im;
        im.Run(f);
        EXPECT_EQ(im.dialect, EPS_DIALECT_EPS);
        EXPECT_FALSE(im.NothingFound());
        ASSERT_GT(im.objects.size(), 5u);
        for (const Obj& o : im.objects)
            for (const Node& n : o.nodes)
                ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
        float gs[4];
        if (GhostscriptBox(f, gs)) {
            auto e = im.Extent();
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(e[i], gs[i], 2.0) << "side " << i;
        }
        std::printf("%s: %zu objects, extent %g %g %g %g\n", f, im.objects.size(), im.Extent()[0],
                    im.Extent()[1], im.Extent()[2], im.Extent()[3]);
    }
}

struct RealCase {
    const char* name;
    std::string path;          // absolute, or relative to the fixtures folder
    std::string importAs;      // file name the copy is imported under ("" = the file itself)
    int dialect;
    size_t minObjects;         // 0: nothing is found
    double tolerance;          // of the extent against Ghostscript's marks (0: not compared)
    bool hasText = false;      // Illustrator text blocks, which import nothing: not shown to gs
    bool textObjects = false;  // text objects the user is told about
};

// The file without its text: Illustrator text blocks ("... To" up to "TO") and the shows of
// pstoedit's flattened PostScript.
std::string WithoutText(const std::string& src)
{
    std::istringstream in(testenv::ReadFile(src));
    std::string line, out;
    bool inText = false;
    while (std::getline(in, line)) {
        if (line.size() >= 3 && line.compare(line.size() - 3, 3, " To") == 0)
            inText = true;
        bool show = !line.empty() && line[0] == '(' && line.find(") awidthshowhex") != std::string::npos;
        if (!inText && !show)
            out += line + "\n";
        if (line == "TO")
            inText = false;
    }
    return WriteTemp("notext.ps", out);
}

class RealFiles : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealFiles, ImportedAsGhostscriptDrawsThem)
{
    const RealCase& c = GetParam();
    std::string src = c.path[0] == '/' ? c.path : testenv::Fixture(c.path);
    if (!Exists(src))
        GTEST_SKIP() << src << " is not installed";
    std::string path = c.importAs.empty() ? src : WriteTemp(c.importAs, testenv::ReadFile(src));
    Imported im;
    im.Run(path);
    EXPECT_EQ(im.dialect, c.dialect);
    for (const Obj& o : im.objects) {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(std::isfinite(o.bbox[i]));
        for (const Node& n : o.nodes)
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
    }
    auto e = im.Extent();
    std::printf("%s: %zu objects, extent %g %g %g %g\n", c.name, im.objects.size(), e[0], e[1], e[2], e[3]);
    if (c.minObjects == 0) {
        EXPECT_TRUE(im.objects.empty());
        EXPECT_TRUE(im.NothingFound());
        return;
    }
    EXPECT_GE(im.objects.size(), c.minObjects);
    EXPECT_FALSE(im.NothingFound());
    // Text that was not turned into outlines is said to be missing, nothing else is said.
    bool textSaid = false;
    for (const std::string& m : im.frame.messages)
        textSaid = textSaid || m.find("Text needs to be converted to paths.") != std::string::npos;
    EXPECT_EQ(textSaid, c.textObjects);
    float gs[4];
    if (c.tolerance > 0 && GhostscriptBox(c.hasText ? WithoutText(src) : src, gs)) {
        std::printf("   ghostscript %g %g %g %g\n", gs[0], gs[1], gs[2], gs[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(e[i], gs[i], c.tolerance) << "side " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Eps, RealFiles,
    ::testing::Values(
        RealCase{"TkLogoAsAi", kTkLogo, "logo.ai", EPS_DIALECT_DEFAULT, 30, 2},
        RealCase{"TkLogoAsPs", kTkLogo, "logo.ps", EPS_DIALECT_PS, 30, 2},
        RealCase{"Ps2aiPathtest", "eps/ps2ai/pathtest.ai", "", EPS_DIALECT_DEFAULT, 6, 2, true, true},
        RealCase{"Ps2aiIllusion", "eps/ps2ai/illusion.ai", "", EPS_DIALECT_DEFAULT, 16, 2, true, true},
        RealCase{"Ps2aiClosepath", "eps/ps2ai/closepathtest.ai", "", EPS_DIALECT_DEFAULT, 2, 2},
        RealCase{"Ps2aiEofill", "eps/ps2ai/eofill.ai", "", EPS_DIALECT_DEFAULT, 1, 2},
        // Flattened PostScript spells its operators out; the ".ps" table knows only short names, so
        // a ".ps" file it finds nothing in is read again with PostScript's own words.
        RealCase{"PstoeditFlatAsPs", "eps/pstoedit/pathtest-flat.ps", "", EPS_DIALECT_EPS, 6, 2, true},
        RealCase{"PstoeditFlatAsAi", "eps/pstoedit/pathtest-flat.ps", "pathtest.ai", EPS_DIALECT_DEFAULT, 6, 2, true},
        RealCase{"CairoInkscapeShapes", "eps/cairo/shapes-inkscape.eps", "", EPS_DIALECT_CAIRO, 4, 1.5},
        RealCase{"CairoRsvgShapes", "eps/cairo/shapes-rsvg.eps", "", EPS_DIALECT_CAIRO, 4, 1.5},
        RealCase{"CairoInkscapeFlowGo", "eps/cairo/flow-go.eps", "", EPS_DIALECT_CAIRO, 5, 2, false, true},
        RealCase{"CairoInkscapeArtNouveau", "eps/cairo/art-nouveau-P3.eps", "", EPS_DIALECT_CAIRO, 10, 2},
        // Plain fills and gradients: cairo paints a gradient by clipping to its shape and shading.
        RealCase{"CairoInkscapeGradients", "eps/cairo/gradients-inkscape.eps", "", EPS_DIALECT_CAIRO, 5, 1.5},
        RealCase{"CairoRsvgGradients", "eps/cairo/gradients-rsvg.eps", "", EPS_DIALECT_CAIRO, 5, 1.5},
        // Inkscape draws blurred parts as a fallback image behind a clip of the whole page: that
        // clip is no outline and takes nothing away (cut down from tesselation-P3.svg; the image
        // covers the page, so Ghostscript's box is not the drawing's).
        RealCase{"CairoFallbackImageAfterClip", "eps/cairo/tesselation-fallback-image.eps", "", EPS_DIALECT_CAIRO,
                 2, 0},
        RealCase{"Hp2xxPage", "/usr/share/doc/hp2xx/hp-tests/pages.2.eps", "", EPS_DIALECT_EPS, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpsRealFiles, CairoGradientShapesKeepTheirOutlineInTheFirstStopColour)
{
    // gradients.svg: a red rectangle, a circle with an orange-to-blue gradient, a blue
    // rectangle, a triangle with a green-red-black gradient and a green rectangle, in that order.
    for (const char* file : {"eps/cairo/gradients-inkscape.eps", "eps/cairo/gradients-rsvg.eps"}) {
        SCOPED_TRACE(file);
        Imported im;
        im.Run(testenv::Fixture(file));
        ASSERT_EQ(im.objects.size(), 5u);
        const uint64_t fills[5] = {Rgb(255, 0, 0), Rgb(255, 128, 0), Rgb(0, 0, 255), Rgb(0, 255, 0),
                                   Rgb(0, 255, 0)};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(im.objects[i].fill, fills[i]) << i;
            EXPECT_EQ(im.objects[i].stroke, uint64_t(0x08000000)) << i;
        }
        // The circle is a round outline, the triangle three corners.
        EXPECT_GE(im.objects[1].nodes.size(), 4u);
        EXPECT_EQ(im.objects[3].nodes.size(), 3u);
    }
}

TEST(EpsRealFiles, PstoeditExamplePrograms)
{
    // Full PostScript programs, not flat drawings: whatever the token reader makes of them must
    // be finite, and an empty result must come with the message.
    wxArrayString files;
    if (!wxDirExists("/usr/share/doc/pstoedit/examples"))
        GTEST_SKIP() << "pstoedit is not installed";
    wxDir::GetAllFiles("/usr/share/doc/pstoedit/examples", &files, "*.ps");
    ASSERT_GT(files.size(), 5u);
    for (const wxString& f : files) {
        SCOPED_TRACE(f.ToStdString());
        Imported im;
        im.Run(f.ToStdString());
        EXPECT_EQ(im.objects.empty(), im.NothingFound());
        for (const Obj& o : im.objects)
            for (const Node& n : o.nodes)
                ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
    }
}

// Each object's box and each segment's coefficients are what the document works out for the
// nodes it holds, bit for bit, and so is the drawing's extent: the reading hands on what closing
// each path worked out instead of working it out again.
TEST(EpsRealFiles, BoxesAndCoefficientsAreThoseTheDocumentWorksOut)
{
    wxArrayString files;
    wxDir::GetAllFiles(testenv::FixturesDir() + "/eps", &files);
    for (const char* f : {kTkLogo, kTkPwrd})
        if (Exists(f))
            files.Add(f);
    if (wxDirExists("/usr/share/doc/pstoedit/examples"))
        wxDir::GetAllFiles("/usr/share/doc/pstoedit/examples", &files, "*.ps");
    size_t checked = 0;
    for (const wxString& f : files) {
        if (f.EndsWith(".svg"))
            continue;
        SCOPED_TRACE(f.ToStdString());
        Imported im;
        im.Run(f.ToStdString());
        struct Kept {
            PathObject* o;
            std::vector<float> values;   // box, then coefficients and flatness node by node
        };
        auto values = [](const PathObject* o) {
            std::vector<float> v(o->bbox, o->bbox + 4);
            const PathNode* n = o->firstNode;
            do {
                v.insert(v.end(), n->xCoeffs, n->xCoeffs + 4);
                v.insert(v.end(), n->yCoeffs, n->yCoeffs + 4);
                v.push_back(n->flatness);
                n = n->next;
            } while (n && n != o->firstNode);
            return v;
        };
        std::vector<Kept> kept;
        for (PathObject* o = im.doc.GetObjects(); o; o = o->nextObject)
            if (o->firstNode)
                kept.push_back({o, values(o)});
        float range[4];
        std::copy(im.doc.range, im.doc.range + 4, range);
        im.doc.ApplyObjectOps(nullptr, 4);
        for (const Kept& k : kept) {
            std::vector<float> again = values(k.o);
            ASSERT_EQ(again.size(), k.values.size());
            EXPECT_EQ(std::memcmp(again.data(), k.values.data(), again.size() * sizeof(float)), 0);
            ++checked;
        }
        EXPECT_EQ(std::memcmp(range, im.doc.range, sizeof range), 0);
    }
    EXPECT_GT(checked, 100u);
}
