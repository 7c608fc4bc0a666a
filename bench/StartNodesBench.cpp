// Start-node choice on traced outlines: tens of thousands of nodes in one ring.
#include "document/cDocument.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wobbly closed outline of n line segments, the shape a bitmap tracer produces.
PathObject* TracedRing(cDocument& doc, int n)
{
    doc.ResetCurrentObject();
    doc.NewObject();
    doc.SetObjects(doc.GetCurrentObject());
    PathObject* o = doc.GetCurrentObject();
    auto at = [n](int i, float xy[2]) {
        double a = 2 * M_PI * i / n;
        double r = 500 + 7 * std::sin(a * 97) + 3 * std::cos(a * 13);
        xy[0] = float(r * std::cos(a));
        xy[1] = float(r * std::sin(a));
    };
    float p[2];
    at(0, p);
    doc.PathMoveTo(p[0], p[1]);
    for (int i = 1; i <= n; ++i) {
        at(i % n, p);
        doc.PathLineTo(p[0], p[1]);
    }
    doc.PathClose(MakeColourWord(0, 0, 0, COLOUR_GIVEN), MakeColourWord(0, 0, 0, COLOUR_GIVEN));
    return o;
}

void BM_RotateStartNodes(benchmark::State& state)
{
    cDocument doc;
    PathObject* o = TracedRing(doc, int(state.range(0)));
    for (auto _ : state) {
        // Alternating lowest and highest start, so every pass really moves the ring.
        o->flags ^= OBJ_WEEDLINE_PLACED;
        doc.RotateStartNodes(doc.GetObjects());
        benchmark::DoNotOptimize(o->firstNode->end[1]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_RotateStartNodes)->Arg(2000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
