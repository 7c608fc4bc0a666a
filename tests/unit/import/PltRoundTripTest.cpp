// The cutter driver's HP-GL, written through the file port, read back by the plot-file importer:
// the geometry that comes back is the drawing that went out, in whole device steps.
#include "import/cPltImport.h"

#include "../device/PlotterTestSupport.h"
#include "PltTestSupport.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <cmath>

using plttest::Drawn;
using plttest::Objects;
using plttest::Pt;

namespace {

struct Mm {
    double x, y;
};

// A rectangle, a triangle and an open path off the step grid, in millimetres.
const std::vector<std::vector<Mm>> kDrawing = {
    {{5, 5}, {35, 5}, {35, 15}, {5, 15}, {5, 5}},
    {{10, 8}, {20, 8}, {15, 12.5}, {10, 8}},
    {{7.3, 6.1}, {9.9, 13.7}, {31.05, 14.2}},
};

// Whole device steps at 40 per millimetre. Rounding to hundredths of a step first keeps
// floating-point error from costing a step: 31.05 mm gives 124200, then 1242, even if the product
// falls just under. What is left of a step is cut off, so 0.0299 mm gives 120, then 1.2, then 1.
double Steps(double mm) { return std::trunc(std::round(mm * 4000) / 100); }

} // namespace

TEST(PltRoundTrip, CutterStreamReadsBackAsTheDrawing)
{
    const struct {
        const char* name;
        const char* model;
        const char* optimize;
    } cases[] = {
        {"absolute", "HP-GL cutter 600 mm", "0"},
        {"merged tool-down runs", "HP-GL cutter 600 mm", "1"},
        {"relative coordinates", "HP-GL cutter, relative coordinates", "0"},
        {"relative, merged", "HP-GL cutter, relative coordinates", "1"},
    };
    // Each case gets its own port configuration, plotter and document. A failed ASSERT leaves the
    // whole test, so later cases then don't run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plottertest::WriteFilePortConfig({{"OptimizeData", c.optimize}});
        cPlotter plotter(nullptr);
        plotter.LoadDriverDefinition("Generic", c.model);
        ASSERT_EQ(plotter.GetModelName(), c.model);
        std::string bytes = plottertest::Capture(plotter, [](cPlotter& d) {
            // A line of n points is one move and n - 1 draws; the rectangle's five points give
            // four segments.
            for (const auto& line : kDrawing) {
                d.MoveToRaw(line[0].x, line[0].y);
                for (size_t i = 1; i < line.size(); ++i)
                    d.DrawTo(line[i].x, line[i].y);
            }
        });
        ASSERT_FALSE(bytes.empty());

        cDocument doc;
        cPltImport imp(&doc);
        // Must agree with the 40 steps per millimetre in Steps() and Pt(), or every coordinate
        // comes back scaled.
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.ImportBytes(bytes)) << bytes;
        EXPECT_EQ(imp.GetDialect(), cPltImport::kHpgl);
        std::vector<Drawn> got = Objects(doc);
        // Guards the indexing below, which also expects the objects in drawing order.
        ASSERT_EQ(got.size(), kDrawing.size()) << bytes << "\n" << plttest::Describe(got);
        for (size_t i = 0; i < kDrawing.size(); ++i) {
            ASSERT_EQ(got[i].points.size(), kDrawing[i].size()) << "polyline " << i << "\n" << bytes;
            for (size_t k = 0; k < kDrawing[i].size(); ++k) {
                // One step is about 0.071 points, so the tolerance catches an error of a single
                // step.
                EXPECT_NEAR(got[i].points[k].x, Pt(Steps(kDrawing[i][k].x)), 1e-3) << i << "," << k;
                EXPECT_NEAR(got[i].points[k].y, Pt(Steps(kDrawing[i][k].y)), 1e-3) << i << "," << k;
            }
            // Exact comparison works because a closed line repeats the same literals; Objects()
            // reports a path without fill as open.
            bool closed = kDrawing[i].front().x == kDrawing[i].back().x && kDrawing[i].front().y == kDrawing[i].back().y;
            EXPECT_EQ(got[i].open, !closed) << "polyline " << i;
        }
    }
}
