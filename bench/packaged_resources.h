// Benchmarks that run with the packaged resources of the build tree (cutter drivers, default
// settings) and a settings folder of their own, away from the user's.
#pragma once
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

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

} // namespace benchres
