/*
 * Finds the folders the program reads from and writes to. Bundle paths derive from the running
 * executable unless the environment overrides them, user paths from the environment; neither is
 * checked for existence. Only CreateUserDataDir makes folders.
 */
#include "platform/Paths.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>

namespace orvane {

wxString ExecutablePath()
{
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0) {
        buf[n] = 0;
        return wxString::FromUTF8(buf);
    }
    return wxStandardPaths::Get().GetExecutablePath();
}

wxString BundlePath()
{
    wxString over;
    if (wxGetEnv("ORVANE_BUNDLE_DIR", &over) && !over.empty())
        return over;
    wxFileName exe(ExecutablePath());
    wxFileName dir(exe.GetPath(), wxString());
    // For /usr/bin/app, dir goes from /usr/bin to /usr.
    dir.RemoveLastDir();                       // <prefix>/bin -> <prefix>
    wxString prefix = dir.GetPath();
    return prefix + "/" + ORVANE_SHARE_REL;
}

wxString ResourcesDir()
{
    return BundlePath() + "/Resources";
}

wxString UserDataDir()
{
    wxString base;
    // A relative XDG_DATA_HOME is ignored like an unset one, so the result doesn't depend on the
    // working directory.
    if (!wxGetEnv("XDG_DATA_HOME", &base) || base.empty() || !base.StartsWith("/")) {
        wxString home;
        if (!wxGetEnv("HOME", &home) || home.empty())
            home = wxGetHomeDir();
        base = home + "/.local/share";
    }
    return base + "/Orvane";
}

wxString ImportDir(const wxString& dataDir)
{
    return dataDir + "/Import";
}

wxString ImportDir()
{
    return ImportDir(UserDataDir());
}

// True only if the folder was absent at first and exists afterwards; false means either already
// present or not creatable.
bool CreateUserDataDir(const wxString& dir)
{
    if (wxDirExists(dir))
        return false;
    // The parent (~/.local/share) may be missing on a fresh account.
    wxFileName::Mkdir(wxFileName(dir).GetPath(), 0700, wxPATH_MKDIR_FULL);
    // Private: the hot folder "Import" is opened automatically, so nobody else may write there.
    if (mkdir(dir.fn_str(), 0700) != 0 && !wxDirExists(dir))
        return false;
    // Results of the subfolder calls are ignored: true doesn't prove these exist.
    mkdir(ImportDir(dir).fn_str(), 0700);
    for (const char* sub : {"Spool", "Ready"})
        mkdir((dir + "/" + sub).fn_str(), 0700);
    return true;
}

}
