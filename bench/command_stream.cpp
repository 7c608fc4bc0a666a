// The cutter command stream: one formatted text and one port call per tool-down point, with and
// without merged runs, on a port of the kind "no device" (nothing is written anywhere), into a
// file as a cut job holds it, and for a preview, whose device formats nothing.
#include "device/cPlotter.h"
#include "device/cPort.h"

#include <benchmark/benchmark.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>

static void BM_ToolDownPoints(benchmark::State& state, bool merged, bool preview, bool file = false)
{
    const long points = state.range(0);
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.deviceType = 4;
    p.optimizeData = merged;
    if (preview)
        p.StopOutput();
    if (file)
        p.GetPort()->SetDeviceType(cPort::kFile);
    p.BeginJob();
    if (file)
        p.HoldOutput(true);
    for (auto _ : state) {
        p.MoveToRaw(0, 0);
        for (long i = 0; i < points; ++i)
            p.DrawTo(100.0 + 50.0 * std::cos(i * 0.01), 100.0 + 50.0 * std::sin(i * 0.01));
        float x, y;
        p.GetDrawPosition(&x, &y);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetComplexityN(points);
    if (file) {
        p.FinishJob();
        wxRemoveFile(p.GetPort()->GetTempPath());
    }
}
BENCHMARK_CAPTURE(BM_ToolDownPoints, separate, false, false)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_ToolDownPoints, merged, true, false)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_ToolDownPoints, file, false, false, true)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_ToolDownPoints, preview, false, true)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    // A private settings folder: the device reads its port keys when it is made.
    // "DeviceType" 4: the port sends nothing anywhere.
    char home[] = "/tmp/orvane-bench-XXXXXX";
    if (mkdtemp(home)) {
        wxSetEnv("XDG_DATA_HOME", home);
        wxString dir = wxString(home) + "/Orvane";
        wxMkdir(dir);
        wxFFile f(dir + "/config.xml", "w");
        f.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneConfig><DeviceType>4</DeviceType></OrvaneConfig>\n");
    }
    // The file port's jobs go to temporary files, which the benchmark removes.
    cPort::UseTemporaryFiles(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
