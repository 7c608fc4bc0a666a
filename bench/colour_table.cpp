// Colour table building and matching over drawings of growing size, with few and with more
// than 256 distinct colours.
#include "drawing_fixture.h"

static void BM_BuildColourTable(benchmark::State& state, int colours)
{
    const long nodes = state.range(0);
    cDocument doc;
    benchdraw::BuildDrawing(doc, nodes, colours);
    for (auto _ : state) {
        doc.BuildColourTable(0);
        benchmark::DoNotOptimize(doc.GetActiveColourKey());
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
    state.counters["entries"] = doc.GetColourCount();
    benchdraw::RecordSizes(state);
}
BENCHMARK_CAPTURE(BM_BuildColourTable, few_colours, 8)
    ->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
// Past 256 colours each pass stops at the first colour without an entry.
BENCHMARK_CAPTURE(BM_BuildColourTable, over_256_colours, 300)
    ->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

static void BM_MatchColours(benchmark::State& state)
{
    const long nodes = state.range(0);
    cDocument doc;
    benchdraw::BuildDrawing(doc, nodes, 40);
    doc.BuildColourTable(0);
    for (int i = 0; i < doc.GetColourCount(); i += 2)
        doc.GetColourEntry(i)->flags &= ~1u;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.MatchColours());
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_MatchColours)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

ORVANE_BENCH_MAIN()
