// Settings and language texts: every component parses "config.xml" anew, and the texts are
// looked up number by number at start-up and after a language change.
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Empty until Setup has run; the paths in WritePackage start from it, so Setup must come first.
wxString g_dir;

void Setup()
{
    // Static, so that the toolkit stays up after Setup returns, until the program ends; a plain
    // local would shut it down on return.
    static wxInitializer init;
    static bool done = false;
    if (done)
        return;
    done = true;
    wxLog::EnableLogging(false);
    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    char tmpl[] = "/tmp/orvane-bench-settings-XXXXXX";
    g_dir = mkdtemp(tmpl);
    // Set before these benchmarks make a document or a store, so that settings and resources are
    // looked for under the temporary folder.
    wxSetEnv("HOME", g_dir);
    wxSetEnv("XDG_DATA_HOME", g_dir + "/share");
    wxSetEnv("ORVANE_BUNDLE_DIR", g_dir + "/bundle");
    wxMkdir(g_dir + "/share");
    wxMkdir(g_dir + "/share/Orvane");
    wxMkdir(g_dir + "/bundle");
    wxMkdir(g_dir + "/bundle/Resources");
}

// A language file with n texts in reverse order, the worst case for a scan from the start.
void WritePackage(long texts, long keys)
{
    std::string lang = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language><LanguageName>English</LanguageName><Translation>\n";
    // Counts down, so the highest number comes first: 100 texts run from 99 to 0. The doubled
    // backslash puts a backslash and an n into the file, not a line break.
    for (long i = texts - 1; i >= 0; --i)
        lang += "<t id=\"" + std::to_string(i) + "\">Text number " + std::to_string(i) + "\\n with a second line</t>\n";
    lang += "</Translation></Language>\n";
    std::string cfg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneConfig>\n";
    for (long i = 0; i < keys; ++i)
        cfg += "  <Key" + std::to_string(i) + ">" + std::to_string(i) + ".500000</Key" + std::to_string(i) + ">\n";
    cfg += "  <MetricsType>1</MetricsType>\n  <Language>English</Language>\n</OrvaneConfig>\n";
    wxFFileOutputStream file(g_dir + "/bundle/Resources/res.pkg", "wb");
    wxZipOutputStream zip(file);
    zip.PutNextEntry("languages/English.xml");
    zip.Write(lang.data(), lang.size());
    zip.PutNextEntry("default_config.xml");
    zip.Write(cfg.data(), cfg.size());
    // Closing the zip stream writes the archive's directory, so it must come before the file is
    // closed.
    zip.Close();
    file.Close();
    // The same settings go into the package as defaults and here as the user's own file; both are
    // overwritten at each call, so each benchmark gets its own sizes.
    wxFFileOutputStream out(g_dir + "/share/Orvane/config.xml", "wb");
    out.Write(cfg.data(), cfg.size());
}

void BM_LoadLanguage(benchmark::State& state)
{
    Setup();
    WritePackage(state.range(0), 10);
    auto doc = std::make_unique<cDocument>();
    for (auto _ : state) {
        doc->language = "English";
        doc->LoadLanguage();
        benchmark::DoNotOptimize(doc->GetText(state.range(0) - 1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLanguage)->Arg(100)->Arg(420)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GetText(benchmark::State& state)
{
    Setup();
    WritePackage(420, 10);
    auto doc = std::make_unique<cDocument>();
    doc->language = "English";
    doc->LoadLanguage();
    long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc->GetText(n));
        // 37 and 420 have no common factor, so the steps reach all 420 texts before repeating: 0,
        // 37 and so on to 407, then 24.
        n = (n + 37) % 420;
    }
}
BENCHMARK(BM_GetText);

// One settings read as every dialog and every cutter device does it.
void BM_SettingsRead(benchmark::State& state)
{
    Setup();
    WritePackage(10, state.range(0));
    for (auto _ : state) {
        // A new store in each pass keeps one read from building on the last; the key asked for is
        // the last numbered one, Key29 of 30.
        cXmlStore st;
        bool defaults = st.OpenConfig();
        double v = 0;
        st.GetDouble(wxString::Format("Key%ld", state.range(0) - 1), &v);
        st.CloseConfig(defaults, false);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SettingsRead)->Arg(30)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The document's load and save at start and exit.
void BM_DocumentLoadAndSave(benchmark::State& state)
{
    Setup();
    WritePackage(10, 120);
    auto doc = std::make_unique<cDocument>();
    // One document serves all passes, so the time is that of a load followed by a save, without
    // the document's construction.
    for (auto _ : state) {
        doc->LoadSettings();
        doc->SaveSettings();
    }
}
BENCHMARK(BM_DocumentLoadAndSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
