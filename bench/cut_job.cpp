// A drawing opened and cut end to end: SVG import, then the direct pass of the cut job with the
// generic HP-GL cutter into the file port. The cost should grow linearly with the number of
// paths; the counters give milliseconds per 1,000 paths for the import and for the job.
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

#include <chrono>
#include <cstdio>
#include <string>

namespace {

wxString g_folder;

// n small closed paths (three straight sides and a curve) over a 500 mm sheet: one tile.
wxString WriteDrawing(long n)
{
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='500mm' height='500mm' viewBox='0 0 500 500'>";
    char buf[128];
    for (long i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "<path d='M%ld %.1fh3c1 1 1 2 0 3h-3z'/>", (i * 37) % 490,
                      double((i * 91) % 490) + double(i % 7) * 0.1);
        s += buf;
    }
    s += "</svg>";
    return benchres::WriteOnce(g_folder + wxString::Format("/sheet-%ld.svg", n), s);
}

void BM_ImportAndCut(benchmark::State& state)
{
    const long n = long(state.range(0));
    const wxString file = WriteDrawing(n);
    double importMs = 0, jobMs = 0;
    for (auto _ : state) {
        cDocument doc;
        doc.InitDocument();
        doc.SetBusy(true);
        auto t0 = std::chrono::steady_clock::now();
        doc.OpenFile(file);
        auto t1 = std::chrono::steady_clock::now();
        {
            cCut cut(&doc);
            cut.ProcessJob();
            wxRemoveFile(cut.GetDevice()->GetPort()->GetTempPath());
        }
        auto t2 = std::chrono::steady_clock::now();
        importMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        jobMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        doc.ExitDocument();
    }
    const double runs = double(state.iterations());
    state.counters["import_ms_per_1000_paths"] = importMs / runs / double(n) * 1000.0;
    state.counters["job_ms_per_1000_paths"] = jobMs / runs / double(n) * 1000.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_ImportAndCut)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    return benchres::RunWithPackagedResources(argc, argv, [](const wxString& folder) {
        g_folder = folder;
        benchres::WriteCutterSettings();
    });
}
