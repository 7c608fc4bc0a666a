// Import throughput of the PostScript importer: bytes and objects per second on real drawings
// and on a synthetic Illustrator file of 10^5 paths.
#include "document/cDocument.h"
#include "import/cEpsImport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TempDir()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/orvane-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

std::string SyntheticAi(int paths)
{
    std::string path = TempDir() + "/synthetic.ai";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return path;
    std::fputs("%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%EndComments\n%%EndSetup\n", f);
    for (int i = 0; i < paths; ++i) {
        float x = float(i % 300) * 12.5f, y = float(i / 300) * 12.5f;
        std::fprintf(f, "%.3f %.3f %.3f %.3f k\n%.2f %.2f m\n%.2f %.2f l\n%.2f %.2f %.2f %.2f %.2f %.2f c\n"
                        "%.2f %.2f l\nf\n",
                     (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 0.0, x, y, x + 10, y, x + 10, y + 4, x + 8, y + 10,
                     x + 2, y + 10, x, y + 10);
    }
    std::fputs("%%Trailer\n%%EOF\n", f);
    std::fclose(f);
    return path;
}

void Import(benchmark::State& state, const std::string& path)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    long bytes = FileSize(path);
    if (bytes == 0) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    long objects = 0;
    for (auto _ : state) {
        cDocument doc;
        doc.SetBusy(true);
        doc.dataFolder = wxString::FromUTF8(TempDir().c_str());
        cEpsImport imp(&doc);
        imp.Import(wxString::FromUTF8(path.c_str()));
        objects = 0;
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            objects += o->firstNode != nullptr;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["objects"] = double(objects);
    state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SyntheticPaths(benchmark::State& state)
{
    static std::string path = SyntheticAi(100000);
    Import(state, path);
}

void BM_InkscapeCairoDrawing(benchmark::State& state)
{
    Import(state, std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/eps/cairo/art-nouveau-P3.eps");
}

void BM_TkIllustratorLogo(benchmark::State& state)
{
    Import(state, "/usr/share/tcltk/tk8.6/images/logo.eps");
}

}

BENCHMARK(BM_SyntheticPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InkscapeCairoDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkIllustratorLogo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
