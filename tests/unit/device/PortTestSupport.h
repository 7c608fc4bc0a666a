// Shared helpers of the port tests: a "config.xml" with the port keys a test needs.
#pragma once

#include "device/cPort.h"
#include "platform/Paths.h"
#include "settings/cXmlStore.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

namespace porttest {

using Keys = std::vector<std::pair<std::string, std::string>>;

// While it lives, file ports leave their files for the test to read after the port is gone; the
// test removes them.
struct KeepPortFiles {
    KeepPortFiles() { cPort::KeepFiles(true); }
    ~KeepPortFiles() { cPort::KeepFiles(false); }
};

// Replaces "config.xml" in the user data folder by one that holds exactly these keys.
inline void WriteConfig(const Keys& keys)
{
    wxString dir = orvane::UserDataDir();
    if (!wxDirExists(dir))
        orvane::CreateUserDataDir(dir);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneConfig>\n";
    for (const auto& k : keys)
        xml += "  <" + k.first + ">" + k.second + "</" + k.first + ">\n";
    xml += "</OrvaneConfig>\n";
    wxFile out(cXmlStore::GetConfigPath(), wxFile::write);
    out.Write(xml.data(), xml.size());
}

inline void RemoveConfig() { wxRemoveFile(cXmlStore::GetConfigPath()); }

inline wxString ReadKey(const wxString& key)
{
    cXmlStore store;
    if (!store.OpenConfigForUpdate())
        return "<no config.xml>";
    wxString value = store.GetValue(key);
    store.Close();
    return value;
}

}
