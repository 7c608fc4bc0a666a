// Drawings written by other programs, from Debian packages. Geometry is checked against
// Ghostscript's bbox device, an independent reader of the same files.
#include "EpsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace epstest;

namespace {

bool Exists(const std::string& p) { return wxFileExists(wxString::FromUTF8(p)); }

// The marks' extent as Ghostscript draws them; false when gs is missing.
bool GhostscriptBox(const std::string& path, float box[4])
{
    std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "%%%%HiResBoundingBox: %f %f %f %f", &box[0], &box[1], &box[2], &box[3]) == 4)
            found = true;
    pclose(p);
    return found;
}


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
