// The perfect cut on a sheet of many small squares of one colour (the importer makes them one
// compound path, as it does for any run of same-coloured shapes): the pass with lead-ins set
// against the same pass without them. Choosing the lead-ins should cost no more than the plain job
// again, whatever the number of squares; the counter "ratio_on_off" says how much it costs.
//
//   bench_perfect_cut --benchmark_filter=40000
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include "packaged_resources.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

wxString g_folder;

// n squares of 4 mm in rows 6 mm apart, black, as a drawing program writes them.
wxString WriteSquares(long n)
{
    const long perRow = 200;
    const long rows = (n + perRow - 1) / perRow;
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(perRow * 6) + "mm' height='" +
                    std::to_string(rows * 6) + "mm' viewBox='0 0 " + std::to_string(perRow * 6) + " " +
                    std::to_string(rows * 6) + "'>";
    char buf[128];
    for (long i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "<path fill='#000' d='M%ld %ldh4v4h-4z'/>", (i % perRow) * 6 + 1,
                      (i / perRow) * 6 + 1);
        s += buf;
    }
    s += "</svg>";
    return benchres::WriteOnce(g_folder + wxString::Format("/squares-%ld.svg", n), s);
}

void WriteSettings(bool perfect)
{
    // A roll long and wide enough for the whole sheet: one tile.
    benchres::WriteCutterSettings({{"UsePerfectCut", perfect ? "1" : "0"},
                                   {"PerfectCutLength", "2"},
                                   {"RollSizeX", "5000"},
                                   {"RollSizeY", "5000"},
                                   {"SegmSizeX", "5000"},
                                   {"SegmSizeY", "5000"}});
}

// Milliseconds of one direct pass over the drawing, opened afresh.
double JobMs(const wxString& file, bool perfect)
{
    WriteSettings(perfect);
    cDocument doc;
    doc.InitDocument();
    doc.SetBusy(true);
    doc.OpenFile(file);
    auto t0 = std::chrono::steady_clock::now();
    {
        cCut cut(&doc);
        cut.ProcessJob();
        wxRemoveFile(cut.GetDevice()->GetPort()->GetTempPath());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    doc.ExitDocument();
    return ms;
}

void BM_PerfectCut(benchmark::State& state)
{
    const long n = long(state.range(0));
    const wxString file = WriteSquares(n);
    // The fastest of the runs of each: what the job costs without the other work on the machine.
    double off = 1e300, on = 1e300;
    for (auto _ : state) {
        off = std::min(off, JobMs(file, false));
        on = std::min(on, JobMs(file, true));
    }
    state.counters["plain_ms"] = off;
    state.counters["perfect_cut_ms"] = on;
    state.counters["ratio_on_off"] = off > 0 ? on / off : 0;
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_PerfectCut)->Arg(5000)->Arg(20000)->Arg(40000)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchres::RunWithPackagedResources(argc, argv, [](const wxString& folder) { g_folder = folder; });
}
