// The PostScript importer's reader on its own: lines, tokens, numbers and the operator lookup of
// real drawings, in bytes per second; and its cost as a drawing grows (the same drawing's page
// read 1 to 64 times over).
#include "fileio/FileBytes.h"
#include "import/cEpsImport.h"
#include "import/cEpsReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<char> Read(const std::string& path)
{
    std::vector<char> bytes;
    if (!orvane::ReadRegularFile(path.c_str(), &bytes, uint64_t(1) << 30))
        bytes.clear();
    return bytes;
}

// Reads the text through once as the importer does: every number converted, every other token
// looked up in the dialect's operator table.
void ReadAll(cEpsReader& reader, int dialect, double* sum, int64_t* operators)
{
    reader.readPos = 0;
    reader.eofFlag = false;
    reader.tokenPos = nullptr;
    for (char* t; (t = reader.NextToken()) != nullptr;) {
        if (cEpsReader::IsNumber(t))
            *sum += reader.TokenNumber(t);
        else
            *operators += EpsLookupName(dialect, t) != 0;
    }
}

void Tokens(benchmark::State& state, const std::string& path, int dialect)
{
    std::vector<char> bytes = Read(path);
    if (bytes.empty()) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    const int64_t size = int64_t(bytes.size());
    cEpsReader reader;
    reader.SetText(std::move(bytes));
    double sum = 0;
    int64_t operators = 0;
    for (auto _ : state) {
        ReadAll(reader, dialect, &sum, &operators);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["operators"] = double(operators) / double(state.iterations());
}

void BM_InkscapeDrawing(benchmark::State& state)
{
    Tokens(state, std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/eps/cairo/art-nouveau-P3.eps", EPS_DIALECT_CAIRO);
}

void BM_InkscapeFlowchart(benchmark::State& state)
{
    Tokens(state, std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/eps/cairo/flow-go.eps", EPS_DIALECT_CAIRO);
}

void BM_TkIllustratorLogo(benchmark::State& state)
{
    Tokens(state, "/usr/share/tcltk/tk8.6/images/logo.eps", EPS_DIALECT_DEFAULT);
}

// The large drawings scripts/speed makes from Inkscape's examples, when it has made them.
void BM_LargeInkscapeDrawing(benchmark::State& state)
{
    const char* cache = std::getenv("ORVANE_SPEED_CACHE");
    const char* home = std::getenv("HOME");
    std::string dir = cache ? cache : std::string(home ? home : "") + "/.cache/orvane-speed";
    Tokens(state, dir + "/l-systems.eps", EPS_DIALECT_CAIRO);
}

// The drawing's page (everything after its set-up) read n times over: the cost per byte stays.
void BM_GrowingDrawing(benchmark::State& state)
{
    std::vector<char> one = Read(std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/eps/cairo/art-nouveau-P3.eps");
    std::string page(one.begin(), one.end());
    std::string::size_type at = page.find("%%EndPageSetup");
    if (at == std::string::npos) {
        state.SkipWithError("no page in the drawing");
        return;
    }
    std::string head = page.substr(0, at), body = page.substr(at);
    std::string text = head;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += body;
    cEpsReader reader;
    reader.SetText(std::vector<char>(text.begin(), text.end()));
    double sum = 0;
    int64_t operators = 0;
    for (auto _ : state) {
        ReadAll(reader, EPS_DIALECT_CAIRO, &sum, &operators);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_InkscapeDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InkscapeFlowchart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TkIllustratorLogo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeInkscapeDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowingDrawing)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
