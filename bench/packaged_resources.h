// Benchmarks that run with the packaged resources of the build tree (cutter drivers, default
// settings) and a settings folder of their own, away from the user's.
#pragma once
#include "device/cPort.h"
#include "settings/cXmlStore.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchres {

// Points the program at the resources beside the benchmark (unless ORVANE_BUNDLE_DIR names
// others) and at a new temporary settings folder, which it returns; empty when none could be
// made. The toolkit must be initialised first.
inline wxString UsePackagedResources()
{
    wxLog::EnableLogging(false);
    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    wxString bundle;
    if (!wxGetEnv("ORVANE_BUNDLE_DIR", &bundle)) {
        wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
        wxSetEnv("ORVANE_BUNDLE_DIR", exe.GetPath() + "/share/orvane");
    }
    std::string home = (wxFileName::GetTempDir() + "/orvane-bench-XXXXXX").ToStdString();
    if (!mkdtemp(&home[0]))
        return wxString();
    const wxString folder = wxString::FromUTF8(home.c_str());
    wxSetEnv("XDG_DATA_HOME", folder);
    return folder;
}

// Writes the text to the file unless the file is there already (a drawing made once for all the
// benchmark's runs); returns the path.
inline wxString WriteOnce(const wxString& path, const std::string& text)
{
    if (wxFileExists(path))
        return path;
    if (FILE* f = std::fopen(path.utf8_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

// The body of a benchmark program on the packaged resources: the toolkit started, the settings
// folder made (handed to `first`, which may write settings or drawings into it), the benchmarks run
// and the folder removed.
inline int RunWithPackagedResources(int argc, char** argv, const std::function<void(const wxString&)>& first = {})
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    const wxString folder = UsePackagedResources();
    if (folder.empty())
        return 1;
    if (first)
        first(folder);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return 0;
}

// The settings of the generic HP-GL cutter on the file port, with these keys besides, written into
// the settings folder over the packaged defaults.
inline void WriteCutterSettings(const std::vector<std::pair<std::string, std::string>>& keys = {})
{
    cXmlStore st;
    bool defaults = st.OpenConfig();
    st.CloseConfig(defaults, true);
    if (!st.OpenConfigForUpdate())
        return;
    st.SetValue("DeviceType", "6");
    // The jobs go to temporary files, which the benchmarks remove.
    cPort::UseTemporaryFiles(true);
    st.SetValue("Manufacturer", "Generic");
    st.SetValue("PlotterName", "HP-GL cutter 600 mm");
    for (const auto& k : keys)
        st.SetValue(wxString::FromUTF8(k.first.c_str()), wxString::FromUTF8(k.second.c_str()));
    st.SaveConfig();
}

} // namespace benchres
