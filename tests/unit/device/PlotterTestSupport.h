// Shared helpers of the cutter-device tests: a private "config.xml", a "drivers.pkg" made for
// one test, and the bytes a device writes through the file port kind.
#pragma once

#include "PortTestSupport.h"
#include "TestEnv.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "platform/Paths.h"
#include "settings/cXmlStore.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <utility>
#include <vector>

namespace plottertest {

using Keys = porttest::Keys;

// A fresh user data folder whose "config.xml" holds exactly these keys.
inline void WriteConfig(const Keys& keys)
{
    testenv::UseFreshHome();
    porttest::WriteConfig(keys);
}

// The file port kind and the user options of the command stream.
inline void WriteFilePortConfig(const Keys& extra = {})
{
    Keys keys = {{"DeviceType", "6"}, {"Rotate90", "1"}, {"OptimizeData", "0"},
                 {"UseSoftwareForceSpeed", "1"}};
    for (const auto& e : extra) {
        bool replaced = false;
        for (auto& k : keys)
            if (k.first == e.first) { k.second = e.second; replaced = true; }
        if (!replaced)
            keys.push_back(e);
    }
    WriteConfig(keys);
}

inline wxString ReadConfigKey(const wxString& key)
{
    return porttest::ReadKey(key);
}

// While it lives, the resources folder holds a "drivers.pkg" with exactly these members (in
// this archive order) beside the real "res.pkg".
class ScopedDriverPackage {
public:
    explicit ScopedDriverPackage(const std::vector<std::pair<std::string, std::string>>& members)
    {
        wxString dir = testenv::MakeTempDir("orvane-drivers");
        wxFileName::Mkdir(dir + "/Resources", 0700, wxPATH_MKDIR_FULL);
        wxCopyFile(testenv::ResourcesDir() + "/res.pkg", dir + "/Resources/res.pkg");
        {
            wxFFileOutputStream out(dir + "/Resources/drivers.pkg");
            wxZipOutputStream zip(out);
            for (const auto& m : members) {
                zip.PutNextEntry(m.first);
                zip.Write(m.second.data(), m.second.size());
            }
            zip.Close();
        }
        hadPrevious = wxGetEnv("ORVANE_BUNDLE_DIR", &previous);
        wxSetEnv("ORVANE_BUNDLE_DIR", dir);
    }
    ~ScopedDriverPackage()
    {
        if (hadPrevious)
            wxSetEnv("ORVANE_BUNDLE_DIR", previous);
        else
            wxUnsetEnv("ORVANE_BUNDLE_DIR");
    }
    ScopedDriverPackage(const ScopedDriverPackage&) = delete;
    ScopedDriverPackage& operator=(const ScopedDriverPackage&) = delete;

private:
    wxString previous;
    bool hadPrevious = false;
};

// A definition document around the given inner elements.
inline std::string Definition(const std::string& manufacturer, const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Driver>\n  <Manufacturer>" + manufacturer +
           "</Manufacturer>\n" + inner + "</Driver>\n";
}

// Runs the operations on a file-port device inside one job; the bytes the port wrote.
template <class Ops>
std::string Capture(cPlotter& p, Ops ops)
{
    p.BeginJob();
    ops(p);
    wxString path = p.GetPort()->GetTempPath();
    p.FinishJob();
    if (path.empty())
        return std::string();
    std::string bytes = testenv::ReadFile(path.ToStdString());
    wxRemoveFile(path);
    return bytes;
}

}  // namespace plottertest
