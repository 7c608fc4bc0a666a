// An independent reader of the output: the HP-GL a shipped definition produces for a known
// drawing is read back by hp2xx, and the geometry it finds must be the drawing's.
#include "PlotterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace plottertest;

namespace {

struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

// The drawing in millimetres: a rectangle, a triangle and an open path off the step grid.
const std::vector<Polyline> kDrawing = {
    {{5, 5}, {35, 5}, {35, 15}, {5, 15}, {5, 5}},
    {{10, 8}, {20, 8}, {15, 12.5}, {10, 8}},
    {{7.3, 6.1}, {9.9, 13.7}, {31.05, 14.2}},
};

// hp2xx's own HP-GL output: every PU starts a polyline, every PD extends it.
std::vector<Polyline> ParseHp2xx(const std::string& text)
{
    std::vector<Polyline> lines;
    std::regex cmd("(PU|PD)(-?[0-9.]+),(-?[0-9.]+);");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cmd); it != std::sregex_iterator(); ++it) {
        Pt p{std::stod((*it)[2]), std::stod((*it)[3])};
        if ((*it)[1] == "PU" || lines.empty())
            lines.push_back({p});
        else
            lines.back().push_back(p);
    }
    // A pen-up move that draws nothing is no geometry.
    std::vector<Polyline> drawn;
    for (auto& l : lines)
        if (l.size() > 1)
            drawn.push_back(l);
    return drawn;
}

// Translated to the origin and scaled to a width of 1: hp2xx fits the plot to its page.
void Normalise(std::vector<Polyline>* lines)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300;
    for (auto& l : *lines)
        for (auto& p : l) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
        }
    for (auto& l : *lines)
        for (auto& p : l) {
            p.x = (p.x - x0) / (x1 - x0);
            p.y = (p.y - y0) / (x1 - x0);
        }
}

TEST(PlotterHpglReadback, Hp2xxSeesTheDrawing)
{
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed (scripts/deps --test)";
    const struct {
        const char* name;
        const char* model;
        const char* optimize;
        bool swap;
    } cases[] = {
        {"absolute", "HP-GL cutter 600 mm", "0", false},
        {"merged tool-down runs", "HP-GL cutter 600 mm", "1", false},
        {"pairs written y first", "HP-GL cutter 600 mm", "1", true},
        {"relative coordinates", "HP-GL cutter, relative coordinates", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig({{"OptimizeData", c.optimize}});
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Generic", c.model);
        ASSERT_EQ(p.GetModelName(), c.model);
        p.swapAxis = c.swap;
        std::string bytes = Capture(p, [](cPlotter& d) {
            for (const Polyline& l : kDrawing) {
                d.MoveToRaw(l[0].x, l[0].y);
                for (std::size_t i = 1; i < l.size(); ++i)
                    d.DrawTo(l[i].x, l[i].y);
            }
        });
        wxString dir = testenv::MakeTempDir("orvane-hp2xx");
        std::string in = (dir + "/job.plt").ToStdString(), out = (dir + "/read.hpgl").ToStdString();
        ASSERT_TRUE(testenv::WriteFile(in, bytes));
        ASSERT_EQ(std::system(("hp2xx -q -m hpgl -f '" + out + "' '" + in + "' </dev/null >/dev/null 2>&1").c_str()), 0);
        std::vector<Polyline> seen = ParseHp2xx(testenv::ReadFile(out));

        std::vector<Polyline> expected = kDrawing;
        for (auto& l : expected)
            for (auto& pt : l) {
                // Whole device steps, as the cutter receives them.
                pt.x = std::trunc(std::round(pt.x * 4000) / 100);
                pt.y = std::trunc(std::round(pt.y * 4000) / 100);
                if (c.swap)
                    std::swap(pt.x, pt.y);
            }
        Normalise(&seen);
        Normalise(&expected);
        ASSERT_EQ(seen.size(), expected.size()) << bytes;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            ASSERT_EQ(seen[i].size(), expected[i].size()) << "polyline " << i;
            for (std::size_t j = 0; j < seen[i].size(); ++j) {
                // One device step is 1/1200 of the width here.
                EXPECT_NEAR(seen[i][j].x, expected[i][j].x, 2e-4) << i << "," << j;
                EXPECT_NEAR(seen[i][j].y, expected[i][j].y, 2e-4) << i << "," << j;
            }
        }
    }
}

}  // namespace
