// The tile table: a grid tiling with overlap and mounting-frame gaps up to the table's 32 x 32
// tiles, and the refresh that re-tiles every remembered tile layout.
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <benchmark/benchmark.h>

namespace {

// A drawing of n x n tiles of 100 mm in millimetre units: a frame of small squares along its
// outline, in two colours, with the tile table and the layout tables in place.
struct TiledDrawing {
    explicit TiledDrawing(int n)
    {
        doc.segments = new cSegments(&doc);
        doc.segments->AllocBuffers();
        doc.AllocTables();
        doc.ResetCurrentObject();
        doc.NewObject();
        doc.SetObjects(doc.GetCurrentObject());
        const float side = float(n) * 100.0f - 50.0f;
        for (int i = 0; i <= 10; ++i) {
            float t = side * float(i) / 10.0f;
            const float at[4][2] = {{t, 0}, {t, side - 5}, {0, t}, {side - 5, t}};
            for (const auto& p : at) {
                doc.PathMoveTo(p[0], p[1]);
                doc.PathLineTo(p[0] + 5, p[1]);
                doc.PathLineTo(p[0] + 5, p[1] + 5);
                doc.PathLineTo(p[0], p[1]);
                uint64_t colour = (i & 1) ? 0xFF : 0xFF00;
                doc.PathClose(colour | (uint64_t(COLOUR_GIVEN) << 24), uint64_t(COLOUR_GIVEN) << 24);
            }
        }
        doc.ComputeRange();
        const float* r = doc.GetRange();
        for (int i = 0; i < 4; ++i)
            doc.fileRange[i] = r[i];
        doc.SetScaleX(1.0);
        doc.SetScaleY(1.0);
        doc.size[0] = r[2] - r[0];
        doc.size[1] = r[3] - r[1];
        doc.segmSize[0] = doc.segmSize[1] = 100;
        doc.lockedTilesize = 1;
        doc.useMountingFrame = 1;
        doc.segments->frameGap = 0.5f;
        doc.segments->SetOverlap(2.5f, 2.5f);
        doc.BuildColourTable(0);
    }
    cDocument doc;
};

void BM_ComputeTiles(benchmark::State& state)
{
    const int n = int(state.range(0));
    TiledDrawing d(n);
    cSegments* seg = d.doc.GetSegments();
    for (auto _ : state) {
        seg->ComputeTiles();
        benchmark::DoNotOptimize(seg->GetTileCount());
    }
    state.counters["tiles"] = double(seg->GetTileCount());
    state.SetComplexityN(int64_t(n) * n);
}
BENCHMARK(BM_ComputeTiles)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond)->Complexity();

// RefreshTiles with remembered layouts: each layout is re-tiled once.
void BM_RefreshTilesWithLayouts(benchmark::State& state)
{
    const int layouts = int(state.range(0));
    TiledDrawing d(16);
    cSegments* seg = d.doc.GetSegments();
    seg->ComputeTiles();
    for (int k = 0; k < layouts; ++k)
        d.doc.StoreTileLayout(uint64_t(k + 1));
    for (auto _ : state) {
        seg->RefreshTiles();
        benchmark::DoNotOptimize(seg->GetTileCount());
    }
    state.counters["layouts"] = double(d.doc.GetUsedSlotCount());
    state.SetComplexityN(layouts);
}
BENCHMARK(BM_RefreshTilesWithLayouts)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
