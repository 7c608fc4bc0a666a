#include "TestEnv.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
std::vector<wxString>& TempDirs()
{
    static std::vector<wxString> dirs;
    return dirs;
}
struct Cleanup {
    ~Cleanup()
    {
        for (const wxString& d : TempDirs())
            wxFileName::Rmdir(d, wxPATH_RMDIR_RECURSIVE);
    }
} cleanup;
}

namespace testenv {

wxString ResourcesDir() { return ORVANE_TEST_RESOURCES; }
wxString FixturesDir() { return ORVANE_TEST_FIXTURES; }
std::string Fixture(const std::string& relative) { return std::string(ORVANE_TEST_FIXTURES) + "/" + relative; }

wxString MakeTempDir(const wxString& prefix)
{
    wxString tmpl = wxFileName::GetTempDir() + "/" + prefix + "-XXXXXX";
    std::string buf = tmpl.ToStdString();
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
