// The work area with a drawing of up to 400,000 paths: a paint of the whole drawing (also with
// every fill through the toolkit's path objects, the slow way), a repaint that keeps the picture
// of the objects, a paint of
// a zoomed view that shows a few of them, pointer motion in the select tool (the hover tests of
// every mouse event) and the object hit test of a Command click. Run on a display:
//     xvfb-run -a build/dev/bench_gui_workarea
#include "drawing_fixture.h"
#include "document/ModeWords.h"
#include "cutting/cSegments.h"
#include "workarea/WorkAreaPainter.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include <memory>

namespace {

constexpr int kW = 1000, kH = 1000;

struct Scene {
    cDocument doc;
    cWorkAreaGestures gestures{&doc};
    cWorkAreaPainter painter{&doc, &gestures};
    std::unique_ptr<cSegments> seg;
    explicit Scene(long paths)
    {
        benchdraw::BuildDrawing(doc, paths * benchdraw::kNodesPerPath);
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            if (o->firstNode)
                o->flags |= OBJ_ENABLED;
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        doc.BuildColourTable(0);
        doc.zoom = 1;
        doc.scaleX = doc.scaleY = 1;
        View(1.0, 0, 0);
        gestures.SetClientSize(kW, kH);
        seg = std::make_unique<cSegments>(&doc);
        seg->AllocBuffers();
        doc.segments = seg.get();
        // A 4 x 4 tile grid over the sheet.
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x, ++n) {
                float* r = seg->GetTileRects()[n];
                r[0] = x * 260.0f;
                r[1] = y * 260.0f;
                r[2] = r[0] + 260;
                r[3] = r[1] + 260;
            }
        seg->SetTileCount(n);
        seg->SetRangeEnd(1040, 1040);
    }
    ~Scene() { doc.segments = nullptr; }
    // Pixels per unit and the view's lower-left corner.
    void View(double ppu, float x0, float y0)
    {
        doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = ppu;
        doc.viewOrigin[0] = x0;
        doc.viewOrigin[1] = y0;
        const float v[4] = {x0, y0, float(x0 + kW / ppu), float(y0 + kH / ppu)};
        std::copy(v, v + 4, doc.viewRect);
    }
    void Paint(wxBitmap& bmp)
    {
        wxMemoryDC dc(bmp);
        wxGCDC gdc(dc);
        painter.DrawDocument(gdc, gdc);
    }
};

void PaintWhole(benchmark::State& state)
{
    Scene s(state.range(0));
    wxBitmap bmp(kW, kH, 24);
    for (auto _ : state)
        s.Paint(bmp);
    state.counters["drawn"] = double(s.painter.objectsDrawn);
    state.counters["banded"] = double(s.painter.objectsBanded);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same paint with every fill through the toolkit's own path objects, one at a time: the
// slow way the quick fills are measured against.
void PaintWholeThroughToolkit(benchmark::State& state)
{
    Scene s(state.range(0));
    s.painter.fillThroughToolkit = true;
    wxBitmap bmp(kW, kH, 24);
    for (auto _ : state)
        s.Paint(bmp);
    state.counters["drawn"] = double(s.painter.objectsDrawn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A repaint of the window while nothing the objects' picture shows has changed (the selection
// frame moved, a dialog went away): the kept picture and what lies over it.
void RepaintKept(benchmark::State& state)
{
    Scene s(state.range(0));
    wxBitmap bmp(kW, kH, 24);
    {
        wxMemoryDC dc(bmp);
        s.painter.Paint(dc, kW, kH);
    }
    for (auto _ : state) {
        wxMemoryDC dc(bmp);
        s.painter.Paint(dc, kW, kH);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PaintZoomed(benchmark::State& state)
{
    Scene s(state.range(0));
    s.View(20.0, 480, 480);   // 50 x 50 units of the 1000 x 1000 sheet
    wxBitmap bmp(kW, kH, 24);
    for (auto _ : state)
        s.Paint(bmp);
    state.counters["drawn"] = double(s.painter.objectsDrawn);
}

void PointerMotion(benchmark::State& state)
{
    Scene s(state.range(0));
    s.doc.modeWord1 = M0_SELECT;
    int64_t x = 0;
    for (auto _ : state) {
        s.gestures.HandleMouse(cWorkAreaGestures::Mouse::Motion, x, 500);
        x = (x + 7) % kW;
    }
}

void CommandClickHitTest(benchmark::State& state)
{
    Scene s(state.range(0));
    s.gestures.mouseX = 333;
    s.gestures.mouseY = 777;
    PathObject* hit = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.gestures.HitTestObject(&hit));
}

BENCHMARK(PaintWhole)->Arg(1000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintWholeThroughToolkit)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintKept)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintZoomed)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PointerMotion)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandClickHitTest)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

// The toolkit needs an application object before anything is painted.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int one = 1;
    char* args[] = {argv[0], nullptr};
    if (!wxEntryStart(one, args))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    wxEntryCleanup();
    return 0;
}
