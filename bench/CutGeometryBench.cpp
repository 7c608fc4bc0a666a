// Cut geometry: flattening throughput and accuracy on random cubics, and cutting many small paths
// over many panels (the cost of one tile must stay linear in the number of objects).
#include "cutting/cBezierFlattener.h"
#include "cutting/cCut.h"
#include "document/cDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Cubic {
    double v[8];
};

const std::vector<Cubic>& RandomCubics()
{
    static std::vector<Cubic> cubics = [] {
        std::mt19937 rng(4106);
        std::uniform_real_distribution<double> coord(0, 200);
        std::vector<Cubic> c(1000000);
        for (Cubic& k : c)
            for (double& x : k.v)
                x = coord(rng);
        return c;
    }();
    return cubics;
}

double CurveX(const Cubic& c, double t, int axis)
{
    double u = 1 - t;
    return u * u * u * c.v[axis] + 3 * u * u * t * c.v[2 + axis] + 3 * u * t * t * c.v[4 + axis] + t * t * t * c.v[6 + axis];
}

// Largest distance from 32 points of the curve to the polyline, walking the polyline in order.
double Deviation(const Cubic& c, const CutPointList& line)
{
    double worst = 0;
    for (int i = 0; i <= 32; ++i) {
        double t = i / 32.0, px = CurveX(c, t, 0), py = CurveX(c, t, 1), best = 1e300;
        for (std::size_t k = 1; k < line.size(); ++k) {
            const CutPoint &a = line[k - 1], &b = line[k];
            double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
            double s = len > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(px - a.x - s * dx, py - a.y - s * dy));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

void BM_FlattenRandomCubics(benchmark::State& state)
{
    const std::vector<Cubic>& cubics = RandomCubics();
    CutPointList out;
    out.reserve(4096);
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const Cubic& c : cubics) {
            out.clear();
            cBezierFlattener f(&out);
            f.Bezier(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
            points += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Accuracy over every cubic, measured once outside the timed loop.
    double worst = 0;
    for (const Cubic& c : cubics) {
        out.clear();
        cBezierFlattener f(&out);
        f.Bezier(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
        worst = std::max(worst, Deviation(c, out));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cubics.size()));
    state.counters["points_per_cubic"] = double(points) / double(cubics.size());
    state.counters["max_deviation_units"] = worst;
}
BENCHMARK(BM_FlattenRandomCubics)->Unit(benchmark::kMillisecond)->Iterations(3);

// n small letter-like paths (four lines and four cubics) spread over a 4 x 4 grid of panels.
void BuildPaths(cDocument& doc, long n)
{
    doc.ResetCurrentObject();
    doc.NewObject();
    doc.SetObjects(doc.GetCurrentObject());
    long side = long(std::ceil(std::sqrt(double(n))));
    for (long i = 0; i < n; ++i) {
        float x = float(i % side) * 12, y = float(i / side) * 12;
        PathObject* o = doc.GetCurrentObject();
        doc.PathMoveTo(x, y);
        doc.PathLineTo(x + 4, y);
        doc.PathCurveTo(x + 6, y, x + 8, y + 2, x + 8, y + 4);
        doc.PathLineTo(x + 8, y + 6);
        doc.PathCurveTo(x + 8, y + 8, x + 6, y + 10, x + 4, y + 10);
        doc.PathLineTo(x, y + 10);
        doc.PathCurveTo(x - 1, y + 7, x + 1, y + 3, x, y + 1);
        doc.PathLineTo(x, y);
        doc.PathClose(MakeColourWord(0, 0, 0, COLOUR_GIVEN), MakeColourWord(0, 0, 0, COLOUR_GIVEN));
        o->flags |= OBJ_ENABLED;
    }
}

void BM_CutTileOverPanels(benchmark::State& state)
{
    const long n = long(state.range(0));
    cDocument doc;
    doc.SetScaleX(72 / 25.4);
    doc.SetScaleY(72 / 25.4);
    BuildPaths(doc, n);
    cCut cut(&doc);
    cut.countMode = true;   // the geometry in full, nothing sent
    cut.SortPaths = state.range(1) != 0;
    cut.NumLaps = 1;
    cut.mmPerUnitX = cut.mmPerUnitY = 25.4 / 72;
    cut.lastDirection = -123.0;
    PathObject* head = doc.GetObjects();
    cut.SortObjects(&head);
    const float side = float(std::ceil(std::sqrt(double(n)))) * 12;
    for (auto _ : state) {
        for (int px = 0; px < 4; ++px)
            for (int py = 0; py < 4; ++py) {
                float panel[4] = {side / 4 * px, side / 4 * py, side / 4 * (px + 1), side / 4 * (py + 1)};
                std::copy(panel, panel + 4, cut.currentTile);
                cut.CutTile(head, n, panel, 0, -1);
            }
    }
    // Constant per object and panel when the cost is linear in the objects.
    state.counters["ns_per_object_panel"] =
        benchmark::Counter(double(n) * 16, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutTileOverPanels)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->ArgNames({"objects", "sorted"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The cut job reads its settings from the user data folder: keep the benchmark out of the
    // real one.
    char dir[] = "/tmp/orvane-bench-XXXXXX";
    if (mkdtemp(dir)) {
        setenv("HOME", dir, 1);
        setenv("XDG_DATA_HOME", dir, 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
