// Path building: move-to, segments and close through the document's builder, nodes per second.
#include "drawing_fixture.h"

// Each pass fills a new document, so the work never adds to an earlier drawing; making the
// document is part of the measured time.
static void BM_PathBuild(benchmark::State& state)
{
    const long nodes = state.range(0);
    for (auto _ : state) {
        auto doc = std::make_unique<cDocument>();
        benchdraw::BuildDrawing(*doc, nodes);
        benchmark::DoNotOptimize(doc->GetRange());
        // The timer stops before the drawing is freed, which would otherwise happen at the end of
        // the loop body and count as building.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
    benchdraw::RecordSizes(state);
}
BENCHMARK(BM_PathBuild)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Freeing a whole drawing, the other half of every import.
static void BM_DeleteObjectList(benchmark::State& state)
{
    const long nodes = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<cDocument>();
        benchdraw::BuildDrawing(*doc, nodes);
        state.ResumeTiming();
        doc->DeleteObjectList(doc->GetObjects());
        // The document's head is cleared before its destructor runs at the end of the pass, so
        // that it does not lead to the deleted objects.
        doc->SetObjects(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_DeleteObjectList)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

ORVANE_BENCH_MAIN()
