// SVG import throughput: the parser alone (bytes per second) and the whole import into a
// document (objects per second), over synthetic drawings of growing size and Inkscape's tiger.
#include "document/cDocument.h"
#include "import/SvgImage.h"
#include "import/cSvgImport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <string>
#include <vector>

namespace {

// Icons of a typical set: a group with a transform, a class from a style sheet, a path of
// relative curves and arcs, a rounded rectangle, a circle and a reference.
std::string Drawing(long icons)
{
    // The size in millimetres equals the viewBox, so one unit is one millimetre. Classes a and b
    // are defined here for the icons to look up.
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='2000mm' height='2000mm' "
                    "viewBox='0 0 2000 2000'><style><![CDATA[.a{fill:#2e3436}.b{stroke:#c00;stroke-dasharray:2 1}]]></style>";
    for (long i = 0; i < icons; ++i) {
        // Scatters the icons without random numbers, the same in every run: icon 60 lands at x
        // 320, y 1660. Positions repeat after 1900 icons.
        int x = int((i * 37) % 1900), y = int((i * 91) % 1900);
        // The number in the id ties each reference to the path of its own icon, so the ids to look
        // up grow with the drawing.
        s += "<g transform='translate(" + std::to_string(x) + " " + std::to_string(y) + ") rotate(15)' class='a'>"
             "<path id='p" + std::to_string(i) + "' d='M12 2a10 10 0 1 0 0 20a10 10 0 0 0 0-20zm0 2.5c1.1 0 2 .9 2 2s-.9 2-2 2"
             "-2-.9-2-2 .9-2 2-2zM4 20q4-6 8 0t8 0H4z'/>"
             "<rect class='b' x='1' y='1' width='22' height='22' rx='3'/><circle cx='12' cy='12' r='3' fill='red'/>"
             "<use xlink:href='#p" + std::to_string(i) + "' transform='scale(0.5)'/></g>";
    }
    return s + "</svg>";
}

void BM_SvgParse(benchmark::State& state)
{
    const std::string text = Drawing(state.range(0));
    std::vector<char> buf;
    for (auto _ : state) {
        // The parser takes a bare pointer without a length, so a zero must end the text. The
        // buffer is filled afresh from the unchanged text in each pass, and this copy is timed
        // too.
        buf.assign(text.begin(), text.end());
        buf.push_back(0);
        auto image = ParseSvg(buf.data(), "pt", 90.0f);
        benchmark::DoNotOptimize(image->shapes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(state.range(0));
}

void ImportText(benchmark::State& state, const std::string& text)
{
    cDocument doc;
    long objects = 0;
    std::vector<char> buf;
    for (auto _ : state) {
        buf.assign(text.begin(), text.end());
        buf.push_back(0);
        cSvgImport(&doc).ImportText(buf);
        // Starts again in each pass, so the count is that of the last import; objects without
        // nodes are left out.
        objects = 0;
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
            objects += o->firstNode != nullptr;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["objects"] = double(objects);
}

void BM_SvgImport(benchmark::State& state)
{
    ImportText(state, Drawing(state.range(0)));
    state.SetComplexityN(state.range(0));
}

void BM_SvgImportTiger(benchmark::State& state)
{
    wxFileInputStream in("/usr/share/inkscape/examples/tiger.svgz");
    // Without the drawing this benchmark reports an error and returns before its loop; the others
    // still run.
    if (!in.IsOk()) {
        state.SkipWithError("inkscape's examples are not installed");
        return;
    }
    // The automatic mode accepts the gzip header of an svgz file. Unpacking ends before ImportText
    // starts its loop, so it is not timed.
    wxZlibInputStream z(in, wxZLIB_AUTO);
    std::string text;
    char chunk[65536];
    while (z.Read(chunk, sizeof chunk).LastRead() > 0)
        text.append(chunk, z.LastRead());
    ImportText(state, text);
}

} // namespace

BENCHMARK(BM_SvgParse)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SvgImport)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SvgImportTiger)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the arguments it knows; one left over, such as a misspelt flag,
    // ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
