// The knife offset over a point list as the cut job builds it: lettering-like closed paths of
// flattened curves meeting at corners, cut with the generic HP-GL cutter's steps. The cost
// should grow linearly with the points; the counter gives nanoseconds per point.
#include "cutting/cBezierFlattener.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

#include "packaged_resources.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One closed outline of about `points` points at 72 units per inch: petals of flattened cubics
// round a centre, each meeting the next at a sharp corner, plus a few straight runs of tiny steps.
CutPointList Outline(std::size_t points)
{
    CutPointList l;
    const double cx = 300, cy = 300;
    for (int petal = 0; l.size() < points; ++petal) {
        const double a0 = petal * 0.7, a1 = a0 + 0.6, r = 40 + (petal % 5) * 9;
        const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
        const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
        cBezierFlattener(&l).Bezier(x0, y0, x0 + 30 * std::cos(a0 + 0.4), y0 + 30 * std::sin(a0 + 0.4),
                                    x1 + 30 * std::cos(a1 - 0.4), y1 + 30 * std::sin(a1 - 0.4), x1, y1);
        for (int s = 1; s <= 6; ++s)
            l.push_back({x1 + s * 0.3 * std::cos(a1), y1 + s * 0.3 * std::sin(a1), kCutPointLine});
    }
    l.push_back(l.front());
    return l;
}

void BM_KnifeOffset(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    cDocument doc;
    doc.InitDocument();
    doc.SetScaleX(72 / 25.4);
    doc.SetScaleY(72 / 25.4);
    cCut cut(&doc);
    cut.GetDevice()->LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    cut.mmPerUnitX = cut.mmPerUnitY = 25.4 / 72;
    // Paths of a few thousand points, as a drawing's objects are, to `n` points in all.
    const CutPointList outline = Outline(4000);
    const std::size_t copies = std::max<std::size_t>(1, n / outline.size());
    CutPointList work;
    std::size_t out = 0;
    for (auto _ : state) {
        out = 0;
        for (std::size_t c = 0; c < copies; ++c) {
            work = outline;
            cut.ApplyKnifeOffset(work, true, 0.25, 30.0);
            out += work.size();
            benchmark::DoNotOptimize(work.data());
        }
    }
    state.counters["points_out_per_in"] = double(out) / double(copies * outline.size());
    state.counters["ns_per_point"] = benchmark::Counter(double(copies * outline.size()),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(copies * outline.size()));
}
BENCHMARK(BM_KnifeOffset)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The cutter's steps come from its driver among the packaged resources.
    return benchres::RunWithPackagedResources(argc, argv);
}
