// The weed-line tool on a large sheet: one line clicked across it, and the automatic lines through
// every row, on many small letters with counters (an O each: an outer outline and its counter, one
// painted path) inside a frame, as the SVG importer opens them. The counters "click_ms" and
// "auto_ms" say what a click and the automatic placing cost.
//
//   bench_weed_lines --benchmark_filter=20000
#include "cutting/cWeedlines.h"
#include "document/cDocument.h"
#include "workarea/ToolModes.h"

#include "packaged_resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

wxString g_folder;

// n letters of 4 mm (an O with its counter) in rows 6 mm apart, black, inside a band frame.
wxString WriteLetters(long n)
{
    const long perRow = 200;
    const long rows = (n + perRow - 1) / perRow;
    const long w = perRow * 6 + 20, h = rows * 6 + 20;
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "mm' height='" +
                    std::to_string(h) + "mm' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'>";
    s += "<path fill='#000' fill-rule='evenodd' d='M0 0 H" + std::to_string(w) + " V" + std::to_string(h) + " H0 Z M5 5 V" +
         std::to_string(h - 5) + " H" + std::to_string(w - 5) + " V5 Z'/>";
    char buf[160];
    for (long i = 0; i < n; ++i) {
        const long x = (i % perRow) * 6 + 11, y = (i / perRow) * 6 + 11;
        std::snprintf(buf, sizeof buf, "<path fill='#000' fill-rule='evenodd' d='M%ld %ldh4v4h-4z M%ld %ldv2h2v-2z'/>", x, y,
                      x + 1, y + 1);
        s += buf;
    }
    s += "</svg>";
    return benchres::WriteOnce(g_folder + wxString::Format("/letters-%ld.svg", n), s);
}

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WeedLines(benchmark::State& state)
{
    const long n = long(state.range(0));
    const wxString file = WriteLetters(n);
    benchres::WriteCutterSettings();
    cDocument doc;
    doc.InitDocument();
    doc.SetBusy(true);
    doc.OpenFile(file);
    double click = 1e300, automatic = 1e300;
    for (auto _ : state) {
        toolmodes::DeleteAllWeedLines(&doc);
        const float* r = doc.GetRange();
        auto t0 = std::chrono::steady_clock::now();
        doc.GetWeedlines()->BuildWeedLines(1, 0, 0, (r[1] + r[3]) / 2 + 0.5);
        click = std::min(click, Ms(t0));
        toolmodes::DeleteAllWeedLines(&doc);
        t0 = std::chrono::steady_clock::now();
        doc.GetWeedlines()->AutoWeedLines(0, 0);
        automatic = std::min(automatic, Ms(t0));
    }
    state.counters["click_ms"] = click;
    state.counters["auto_ms"] = automatic;
    doc.ExitDocument();
}

} // namespace

BENCHMARK(BM_WeedLines)->Arg(2000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchres::RunWithPackagedResources(argc, argv, [](const wxString& folder) { g_folder = folder; });
}
