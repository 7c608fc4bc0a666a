/*
 * Supplies tests with resource and fixture paths, scratch folders and whole-file reading and
 * writing. MakeTempDir records each folder in one list shared by the process, and the list's
 * destructor deletes them at normal exit. UseFreshHome builds on it and redirects the environment
 * of the whole process, so later code in the same run sees the new home too.
 */
#include "TestEnv.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
// The list removes its folders when it is destroyed; a separate global cleaner would run after
// the list (constructed later, destroyed earlier) and read freed memory.
struct TempDirList {
    std::vector<wxString> dirs;
    ~TempDirList()
    {
        for (const wxString& d : dirs)
            wxFileName::Rmdir(d, wxPATH_RMDIR_RECURSIVE);
    }
};
std::vector<wxString>& TempDirs()
{
    static TempDirList list;
    return list.dirs;
}
}

namespace testenv {

wxString ResourcesDir() { return ORVANE_TEST_RESOURCES; }
wxString FixturesDir() { return ORVANE_TEST_FIXTURES; }
std::string Fixture(const std::string& relative) { return std::string(ORVANE_TEST_FIXTURES) + "/" + relative; }

wxString MakeTempDir(const wxString& prefix)
{
    wxString tmpl = wxFileName::GetTempDir() + "/" + prefix + "-XXXXXX";
    std::string buf = tmpl.ToStdString();
    // mkdtemp overwrites the trailing X characters in place, hence the writable copy in buf.
    char* p = mkdtemp(&buf[0]);
    wxString dir = p ? wxString(p) : tmpl;
    TempDirs().push_back(dir);
    return dir;
}

wxString UseFreshHome()
{
    wxString home = MakeTempDir("orvane-home");
    wxSetEnv("HOME", home);
    wxSetEnv("XDG_DATA_HOME", home + "/.local/share");
    return home + "/.local/share/Orvane";
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
    return bool(out);
}

}
