// What telling unsaved changes costs on a large drawing: 100,000 squares opened (the open notes
// the drawing as opened), the note alone, the question whether the drawing changed, and a media
// offset typed in the side panel (the tiles follow the settings, which is no change of the
// drawing's). Only the document's public operations are used, so the same file measures any build.
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kSquares = 100000;

std::string Squares()
{
    static std::string path = [] {
        char tmpl[] = "/tmp/orvane-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string p = std::string(d ? d : "/tmp") + "/squares.eps";
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f)
            return p;
        std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 3000 3500\n%%EndComments\n0 0 0 1 k\n", f);
        for (int i = 0; i < kSquares; ++i) {
            const int x = (i % 300) * 10, y = (i / 300) * 10;
            std::fprintf(f, "%d %d m\n%d %d l\n%d %d l\n%d %d l\n%d %d l\nf\n", x, y, x + 8, y, x + 8, y + 8, x, y + 8,
                         x, y);
        }
        std::fputs("%%EOF\n", f);
        std::fclose(f);
        return p;
    }();
    return path;
}

// A document on a fresh home of its own, with the squares open.
struct Opened {
    Opened()
    {
        static wxInitializer init;
        static bool home = [] {
            char tmpl[] = "/tmp/orvane-bench-home-XXXXXX";
            const char* d = mkdtemp(tmpl);
            setenv("HOME", d ? d : "/tmp", 1);
            setenv("XDG_DATA_HOME", (std::string(d ? d : "/tmp") + "/.local/share").c_str(), 1);
            return true;
        }();
        (void)home;
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->OpenFile(Squares());
    }
    ~Opened() { doc->ExitDocument(); }
    std::unique_ptr<cDocument> doc;
    wxLogNull quiet;
};

void BM_OpenSquares(benchmark::State& state)
{
    Opened o;
    for (auto _ : state)
        benchmark::DoNotOptimize(o.doc->OpenFile(Squares()));
    state.counters["objects"] = kSquares;
}
BENCHMARK(BM_OpenSquares)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the open spends on noting the drawing as opened.
void BM_NoteDrawingOpened(benchmark::State& state)
{
    Opened o;
    for (auto _ : state)
        o.doc->NoteDrawingSaved();
}
BENCHMARK(BM_NoteDrawingOpened)->Unit(benchmark::kMillisecond);

// Quit, Open, a hand-over: the question whether the drawing changed (it did not).
void BM_AskWhetherChanged(benchmark::State& state)
{
    Opened o;
    for (auto _ : state)
        benchmark::DoNotOptimize(o.doc->HasUnsavedEdits());
}
BENCHMARK(BM_AskWhetherChanged)->Unit(benchmark::kMillisecond);

// A media offset typed in the side panel: the tile size of the unused media becomes the tiles'
// (the side panel's step), laid out again, with the unsaved-changes state followed or not.
void MediaOffsetTyped(benchmark::State& state, bool followed)
{
    Opened o;
    cDocument& d = *o.doc;
    int n = 0;
    for (auto _ : state) {
        const float tile[2] = {300.0f + float(n % 2) * 100.0f, 500.0f};
        ++n;
        auto change = [&] {
            d.TypeTileSize(tile[0], tile[1]);
            std::copy(tile, tile + 2, d.segmSize);
            if (cSegments* s = d.GetSegments())
                s->RedrawTiles();
        };
        if (followed)
            d.FollowSettings(change);
        else
            change();
    }
}
void BM_MediaOffsetTyped(benchmark::State& state) { MediaOffsetTyped(state, true); }
void BM_MediaOffsetTypedTilesOnly(benchmark::State& state) { MediaOffsetTyped(state, false); }
BENCHMARK(BM_MediaOffsetTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaOffsetTypedTilesOnly)->Unit(benchmark::kMillisecond);

// What following the settings itself costs, around a change that changes nothing.
void BM_FollowSettingsAlone(benchmark::State& state)
{
    Opened o;
    for (auto _ : state)
        o.doc->FollowSettings([] {});
}
BENCHMARK(BM_FollowSettingsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
