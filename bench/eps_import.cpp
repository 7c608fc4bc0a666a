// Import throughput of the PostScript importer: bytes and objects per second on real drawings,
// on a synthetic Illustrator file and on a synthetic PDF page of 10^5 paths each.
#include "document/cDocument.h"
#include "import/cEpsImport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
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

// A PDF page of so many filled paths in one deflated content stream, its objects packed in an
// object stream as current programs save them, each path in a colour of its own spot colour
// space every hundredth time.
std::string SyntheticPdf(int paths)
{
    std::string path = TempDir() + "/synthetic.pdf";
    std::string content;
    char line[256];
    for (int i = 0; i < paths; ++i) {
        float x = float(i % 300) * 12.5f, y = float(i / 300) * 12.5f;
        if (i % 100 == 0)
            std::snprintf(line, sizeof line, "/S cs %.2f scn\n", (i % 700) / 700.0);
        else
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f rg\n", (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
        content += line;
        std::snprintf(line, sizeof line, "%.2f %.2f m %.2f %.2f l %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f l f\n", x,
                      y, x + 10, y, x + 10, y + 4, x + 8, y + 10, x + 2, y + 10, x, y + 10);
        content += line;
    }
    uLongf packedSize = compressBound(uLong(content.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(content.data()),
             uLong(content.size()));
    packed.resize(packedSize);
    const std::string objects[] = {
        "<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 3800 " + std::to_string(paths / 300 * 13 + 20) +
            "]/Contents 4 0 R/Resources<</ColorSpace<</S[/Separation/Ink/DeviceCMYK 5 0 R]>>>>>>"};
    const std::string calculator = "{dup 0.5 mul exch dup 0.25 mul exch 0}";
    std::string index, body;
    for (int i = 0; i < 3; ++i) {
        index += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
        body += objects[i] + "\n";
    }
    std::string file = "%PDF-1.5\n";
    std::vector<size_t> at(7);
    at[4] = file.size();
    file += "4 0 obj\n<</Filter/FlateDecode/Length " + std::to_string(packed.size()) + ">>\nstream\n" + packed +
            "\nendstream\nendobj\n";
    at[5] = file.size();
    file += "5 0 obj\n<</FunctionType 4/Domain[0 1]/Range[0 1 0 1 0 1 0 1]/Length " +
            std::to_string(calculator.size()) + ">>\nstream\n" + calculator + "\nendstream\nendobj\n";
    at[6] = file.size();
    file += "6 0 obj\n<</Type/ObjStm/N 3/First " + std::to_string(index.size() + 1) + "/Length " +
            std::to_string(index.size() + 1 + body.size()) + ">>\nstream\n" + index + "\n" + body +
            "\nendstream\nendobj\n";
    const size_t xref = file.size();
    std::string entries;
    auto entry = [&entries](int type, size_t a, int b) {
        entries += char(type);
        for (int s = 24; s >= 0; s -= 8)
            entries += char((a >> s) & 0xff);
        entries += char(b);
    };
    entry(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        entry(2, 6, i);
    for (int n = 4; n <= 6; ++n)
        entry(1, at[size_t(n)], 0);
    entry(1, xref, 0);
    file += "7 0 obj\n<</Type/XRef/W[1 4 1]/Size 8/Root 1 0 R/Length " + std::to_string(entries.size()) +
            ">>\nstream\n" + entries + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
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

void BM_SyntheticPdfPage(benchmark::State& state)
{
    static std::string path = SyntheticPdf(100000);
    Import(state, path);
}

// A cairo EPS of one path, the rings of body, filled and then stroked in one colour.
void WriteFilledAndStroked(const std::string& path, const char* box, const std::string& body)
{
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: cairo 1.16.0 (https://cairographics.org)\n"
                             "%%BoundingBox: " + std::string(box) + "\n%%EndComments\n%%EndPageSetup\n0.75 0 0 rg\n" +
                             body + "f\n" + body + "S\n%%EOF\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// One path of n rings that cairo fills and then strokes in the same colour, as it writes a shape
// filled and outlined (lettering converted to paths): each outline is found among the fills by
// its box, so the path costs about what it costs filled once.
std::string RingsFilledAndStroked(int rings)
{
    std::string path = TempDir() + "/rings-" + std::to_string(rings) + ".eps";
    if (FileSize(path) > 0)
        return path;
    std::string body;
    char line[160];
    for (int i = 0; i < rings; ++i) {
        const double x = (i % 400) * 10.0, y = (i / 400) * 10.0;
        std::snprintf(line, sizeof line, "%.1f %.1f m %.1f %.1f l %.1f %.1f l %.1f %.1f l h\n", x, y, x + 6, y, x + 6,
                      y + 6, x, y + 6);
        body += line;
    }
    WriteFilledAndStroked(path, "0 0 4000 2500", body);
    return path;
}

void BM_RingsFilledAndStroked(benchmark::State& state)
{
    const std::string path = RingsFilledAndStroked(int(state.range(0)));
    Import(state, path);
    state.SetComplexityN(state.range(0));
}

// One path of n different rings that share one box (a pentagon of the box's corners and one point
// of a grid inside it), filled and then stroked in one colour as cairo writes them: each outline is
// found among fills whose boxes are all the same, so the cost must not grow with the square of n.
std::string RingsInOneBox(int rings)
{
    std::string path = TempDir() + "/rings-in-one-box-" + std::to_string(rings) + ".eps";
    if (FileSize(path) > 0)
        return path;
    std::string body;
    char line[200];
    const int side = int(std::ceil(std::sqrt(double(rings))));
    const double step = 80.0 / side;
    for (int i = 0; i < rings; ++i) {
        const double x = 10 + (i % side) * step, y = 10 + (i / side) * step;
        std::snprintf(line, sizeof line, "0 0 m 100 0 l 100 100 l %.3f %.3f l 0 100 l h\n", x, y);
        body += line;
    }
    WriteFilledAndStroked(path, "0 0 100 100", body);
    return path;
}

void BM_RingsInOneBox(benchmark::State& state)
{
    Import(state, RingsInOneBox(int(state.range(0))));
    state.SetComplexityN(state.range(0));
}

void BM_InkscapeCairoDrawing(benchmark::State& state)
{
    Import(state, std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/eps/cairo/art-nouveau-P3.eps");
}

void BM_TkIllustratorLogo(benchmark::State& state)
{
    Import(state, "/usr/share/tcltk/tk8.6/images/logo.eps");
}

// A large Inkscape drawing with pictures in it, when scripts/speed has made it.
void BM_LargeDrawingWithPictures(benchmark::State& state)
{
    const char* cache = std::getenv("ORVANE_SPEED_CACHE");
    const char* home = std::getenv("HOME");
    std::string dir = cache ? cache : std::string(home ? home : "") + "/.cache/orvane-speed";
    Import(state, dir + "/rope-3D.eps");
}

// A cairo drawing of two shapes around a picture of n times 64 KB of ASCII85 data: passing over
// the data costs the same per byte however much of it there is.
void BM_PictureData(benchmark::State& state)
{
    std::string path = TempDir() + "/picture-" + std::to_string(state.range(0)) + ".eps";
    if (FileSize(path) == 0) {
        std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: cairo 1.16.0 (https://cairographics.org)\n"
                           "%%EndComments\n%%EndPageSetup\n0 0 m 10 0 l 10 10 l h 0 g f\n"
                           "/cairo_ascii85_file currentfile /ASCII85Decode filter def\n"
                           "<< /ImageType 1 /Width 8 /DataSource cairo_ascii85_file >>\ncairo_image\n";
        uint64_t seed = 7;
        const int64_t lines = state.range(0) * 65536 / 80;
        for (int64_t i = 0; i < lines; ++i) {
            std::string line(79, ' ');
            for (char& c : line) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                c = char('!' + (seed >> 33) % 85);     // "!" to "u": no "~" in the data itself
            }
            text += line + "\n";
        }
        text += "~>\n20 0 m 30 0 l 30 10 l h 0 g f\n%%EOF\n";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    Import(state, path);
    state.SetComplexityN(FileSize(path));
}

}

BENCHMARK(BM_SyntheticPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntheticPdfPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingsFilledAndStroked)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RingsInOneBox)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_InkscapeCairoDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkIllustratorLogo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDrawingWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureData)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
