// Geometry on real artwork: every path of the SVG examples that come with Debian's inkscape,
// read through the SVG importer. The exact boxes must enclose densely sampled curves and be
// reached by them; reversing a path twice must give back the same segments.
#include "CubicSamples.h"
#include "ShapeBuilder.h"
#include "import/cSvgImport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace shapes;

namespace {

const char* const kExamples = "/usr/share/inkscape/examples";

std::vector<wxString> ExampleFiles()
{
    std::vector<wxString> files;
    wxArrayString names;
    if (wxDir::Exists(kExamples))
        wxDir::GetAllFiles(kExamples, &names, "*.svg", wxDIR_FILES);
    for (const wxString& n : names)
        files.push_back(n);
    std::sort(files.begin(), files.end());
    return files;
}

using Seg = std::array<float, 8>;

std::vector<Seg> Segments(const PathObject* o)
{
    std::vector<Seg> v;
    for (PathNode* n : Ring(o)) {
        const PathNode* p = n->prev;
        v.push_back({p->end[0], p->end[1], p->outgoing[0], p->outgoing[1], n->incoming[0], n->incoming[1], n->end[0], n->end[1]});
    }
    return v;
}

TEST(RealPathGeometry, BoxesOfInkscapeExamples)
{
    auto files = ExampleFiles();
    if (files.empty())
        GTEST_SKIP() << "inkscape examples not installed";
    long checkedObjects = 0;
    for (const wxString& f : files) {
        cDocument doc;
        cSvgImport importer(&doc);
        if (!importer.Import(f))
            continue;
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
            if (!o->firstNode)
                continue;
            ++checkedObjects;
            double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
            for (const Seg& s : Segments(o))
                cubicsamples::Widen(s.data(), 64, lo, hi);
            for (int ax = 0; ax < 2; ++ax) {
                double extent = std::max({std::fabs(lo[ax]), std::fabs(hi[ax]), hi[ax] - lo[ax], 1.0});
                double tol = 1e-4 * extent;
                // Enclosing: no sample outside. Tight: the sampled curve comes within the gap a
                // 64-step sampling can leave near a flat extremum.
                EXPECT_LE(o->bbox[ax], lo[ax] + tol) << f << " object " << o->number;
                EXPECT_GE(o->bbox[2 + ax], hi[ax] - tol) << f << " object " << o->number;
                EXPECT_GE(o->bbox[ax], lo[ax] - 1e-3 * (hi[ax] - lo[ax]) - tol) << f << " object " << o->number;
                EXPECT_LE(o->bbox[2 + ax], hi[ax] + 1e-3 * (hi[ax] - lo[ax]) + tol) << f << " object " << o->number;
            }
            auto before = Segments(o);
            int w = doc.GetWinding(o);
            EXPECT_GE(w, 0);
            EXPECT_LE(w, 2);
            doc.ReversePath(o);
            doc.ReversePath(o);
            EXPECT_EQ(Segments(o), before) << f << " object " << o->number;
        }
    }
    EXPECT_GT(checkedObjects, 100);
}

} // namespace
