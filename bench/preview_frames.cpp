// The cut preview with a job of a million segments: building the animation frames, one full
// repaint, and the repaint of one animation tick (only what changed).
#include "cutting/PreviewModel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSegments = 1000000;

// Zig-zag cuts across a 600 mm roll, 0.05 mm apart along it, with a move every 100 segments.
const PreviewModel& Job()
{
    static PreviewModel m = [] {
        PreviewModel p;
        for (int i = 1; i <= kSegments; ++i) {
            double x = (i % 2) ? 590.0 : 10.0, y = 10.0 + i * 0.05;
            if (i % 100 == 0)
                p.AddMove(x, y);
            else
                p.AddCut(x, y);
        }
        p.BuildFrames(0.025);
        return p;
    }();
    return m;
}

// Counts what a paint would draw.
class CountingPainter : public PreviewPainter {
public:
    int64_t items = 0;
    void Media(int, int, int, int) override { ++items; }
    void Line(PreviewPen, int, int, int, int) override { ++items; }
    void Arrow(const int*, const int*) override { ++items; }
    void Knife(int, int) override { ++items; }
    void Position(double, double) override { ++items; }
};

PreviewPaintInput Input()
{
    PreviewPaintInput in;
    in.zoom = 1.0;
    in.mediaX = 600;
    in.mediaY = 50100;
    in.virtualHeight = int64_t(in.mediaY + 7.0);
    in.frameIndex = Job().LastFrame() / 2;
    in.showDirections = true;
    return in;
}

void BM_PreviewBuildFrames(benchmark::State& state)
{
    PreviewModel m = Job();
    for (auto _ : state) {
        m.BuildFrames(PreviewModel::SpeedStep(int(state.range(0)), 0.025));
        benchmark::DoNotOptimize(m.LastFrame());
    }
    state.counters["frames"] = double(m.LastFrame());
}
BENCHMARK(BM_PreviewBuildFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PreviewFullRepaint(benchmark::State& state)
{
    const PreviewModel& m = Job();
    PreviewPaintInput in = Input();
    int64_t items = 0;
    for (auto _ : state) {
        CountingPainter p;
        PaintPreview(m, in, p);
        items = p.items;
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PreviewFullRepaint)->Unit(benchmark::kMillisecond);

void BM_PreviewTickRepaint(benchmark::State& state)
{
    const PreviewModel& m = Job();
    PreviewPaintInput in = Input();
    int64_t items = 0;
    for (auto _ : state) {
        in.clip = PreviewChangedRect(m, in, in.frameIndex, in.frameIndex + 1);
        CountingPainter p;
        PaintPreview(m, in, p);
        items = p.items;
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PreviewTickRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
