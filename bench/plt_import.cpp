// Import throughput of the plot-file and contour readers on synthetic files of 10^5 strokes.
#include "document/cDocument.h"
#include "import/cContourReader.h"
#include "import/cPltImport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Lays out closed squares of side 400 on a grid of pitch 500, 300 to a row: stroke 301 starts at x
// 500, y 500.
std::string SyntheticPlot(int strokes)
{
    std::string s = "IN;SP1;";
    for (int i = 0; i < strokes; ++i) {
        int x = (i % 300) * 500, y = (i / 300) * 500;
        // The pen changes every 1000 strokes and wraps after eight: stroke 7000 selects pen 8 and
        // stroke 8000 pen 1 again.
        if (i % 1000 == 0)
            s += "SP" + std::to_string(1 + (i / 1000) % 8) + ";";
        s += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 400) + "," +
             std::to_string(y) + "," + std::to_string(x + 400) + "," + std::to_string(y + 400) + "," +
             std::to_string(x) + "," + std::to_string(y + 400) + "," + std::to_string(x) + "," +
             std::to_string(y) + ";\n";
    }
    return s + "PU;SP0;";
}

std::string SyntheticContours(int runs)
{
    std::string s = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < runs; ++i) {
        double x = (i % 300) * 12.5, y = (i / 300) * 12.5;
        s += "  0\nPOLYLINE\n";
        // The fifth point repeats the first, so the outline closes by its coordinates; no closing
        // flag is written.
        const double pts[5][2] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
        // Each value stands on the line after its group code; to_string writes six decimals, so
        // 12.5 becomes 12.500000.
        for (const auto& p : pts)
            s += "  0\nVERTEX\n  8\n0\n 10\n" + std::to_string(p[0]) + "\n 20\n" + std::to_string(p[1]) + "\n 30\n0.0\n";
        s += "  0\nSEQEND\n";
    }
    return s + "  0\nENDSEC\n  0\nEOF\n";
}

void BM_PltImport(benchmark::State& state)
{
    const std::string plot = SyntheticPlot(int(state.range(0)));
    // The document is made once and stays through all passes, while the importer and its scale are
    // set up anew within the timed part.
    cDocument doc;
    for (auto _ : state) {
        cPltImport imp(&doc);
        imp.SetScale(40.0);
        benchmark::DoNotOptimize(imp.ImportBytes(plot));
    }
    // The byte rate uses the length of the text; the item rate counts one stroke as one item,
    // whatever the importer makes of it.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plot.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PltImport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContourRead(benchmark::State& state)
{
    const std::string text = SyntheticContours(int(state.range(0)));
    cDocument doc;
    for (auto _ : state) {
        cContourReader reader;
        reader.Init(&doc);
        benchmark::DoNotOptimize(reader.ReadBytes(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ContourRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
