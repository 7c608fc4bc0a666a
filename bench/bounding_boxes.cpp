// Exact bounding boxes: coefficients and cubic extrema of every node, and the range over all objects.
#include "drawing_fixture.h"

static void BM_ExactBoxes(benchmark::State& state)
{
    const long nodes = state.range(0);
    cDocument doc;
    benchdraw::BuildDrawing(doc, nodes);
    for (auto _ : state) {
        doc.ApplyObjectOps(doc.GetObjects(), 1 | 4 | 8);
        benchmark::DoNotOptimize(doc.GetRange()[0]);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
    benchdraw::RecordSizes(state);
}
BENCHMARK(BM_ExactBoxes)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The cut job's orientation pass and its restore: winding test and reversal of every path.
static void BM_OrientationRoundTrip(benchmark::State& state)
{
    const long nodes = state.range(0);
    cDocument doc;
    benchdraw::BuildDrawing(doc, nodes);
    for (auto _ : state) {
        doc.ApplyObjectOps(doc.GetObjects(), 0x8a);
        doc.ApplyObjectOps(doc.GetObjects(), 0x18a);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_OrientationRoundTrip)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

ORVANE_BENCH_MAIN()
