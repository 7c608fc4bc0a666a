// Synthetic drawings for the benchmarks: closed paths of 16 nodes, half straight, half curved,
// scattered over a large sheet, with a given number of distinct fill colours.
#pragma once
#include "document/cDocument.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace benchdraw {

constexpr int kNodesPerPath = 16;

// Only whole paths are built: 1000 nodes give 62 paths, and fewer than 16 give none.
inline void BuildDrawing(cDocument& doc, long nodes, int colours = 8)
{
    doc.ResetCurrentObject();
    doc.NewObject();
    doc.SetObjects(doc.GetCurrentObject());
    long paths = nodes / kNodesPerPath;
    for (long p = 0; p < paths; ++p) {
        // 37 and 91 share no factor with 1000, so origins repeat only every 1000 paths: path 1000
        // lies exactly on path 0.
        float ox = float((p * 37) % 1000), oy = float((p * 91) % 1000);
        doc.PathMoveTo(ox, oy);
        for (int i = 1; i < kNodesPerPath; ++i) {
            float x = ox + float(i), y = oy + float((i * 7) % 5);
            // Odd steps 1 to 15 give eight curves and even steps seven lines; the closing line
            // below makes it eight of each.
            if (i & 1)
                doc.PathCurveTo(x - 0.7f, y + 3.0f, x - 0.3f, y - 3.0f, x, y);
            else
                doc.PathLineTo(x, y);
        }
        doc.PathLineTo(ox, oy);
        // The mask keeps the sum out of the flag bits from 24 up: index 255 gives 0x10100FE, cut
        // to 0x0100FE, still distinct from the other colours when 300 are asked for.
        uint64_t rgb = uint64_t((p % colours) * 0x010203 + 1) & 0xFFFFFF;
        doc.PathClose(rgb | (uint64_t(COLOUR_GIVEN) << 24), uint64_t(COLOUR_GIVEN) << 24);
    }
}

inline void RecordSizes(benchmark::State& state)
{
    state.counters["bytes_per_object"] = double(sizeof(PathObject));
    state.counters["bytes_per_node"] = double(sizeof(PathNode));
}

inline void PrintSizes()
{
    // The 8 matches the printed text, not kNodesPerPath, and allocator overhead is not counted.
    const double perPath = double(sizeof(PathObject)) + 8.0 * double(sizeof(PathNode));
    std::printf("record sizes: PathObject %zu bytes, PathNode %zu bytes; the %zu-byte mark bitmap is "
                "allocated on registration marks only\n"
                "100,000 paths of 8 nodes: %.1f MB\n",
                sizeof(PathObject), sizeof(PathNode), kMarkBitmapBytes, perPath * 100000.0 / 1e6);
}

} // namespace benchdraw

// Sizes are printed before the arguments are parsed, so they appear even when an unknown argument
// ends the run with 1.
#define ORVANE_BENCH_MAIN()                                       \
    int main(int argc, char** argv)                               \
    {                                                             \
        benchdraw::PrintSizes();                                  \
        benchmark::Initialize(&argc, argv);                       \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))   \
            return 1;                                             \
        benchmark::RunSpecifiedBenchmarks();                      \
        benchmark::Shutdown();                                    \
        return 0;                                                 \
    }
