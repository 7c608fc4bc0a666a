// Small resource packages and settings files made by the tests themselves.
#pragma once
#include "TestEnv.h"

#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <utility>
#include <vector>

namespace settingsfx {

using Members = std::vector<std::pair<std::string, std::string>>;

inline bool WriteZip(const wxString& path, const Members& members)
{
    wxFFileOutputStream file(path, "wb");
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file);
    for (const auto& m : members) {
        zip.PutNextEntry(wxString::FromUTF8(m.first.c_str()));
        zip.Write(m.second.data(), m.second.size());
    }
    return zip.Close() && file.Close();
}

// Points the program at a bundle whose "Resources/res.pkg" holds the given members (no
// package at all when withPackage is false); the previous bundle comes back at the end.
class ScopedBundle {
public:
    explicit ScopedBundle(const Members& members, bool withPackage = true)
    {
        wxGetEnv("ORVANE_BUNDLE_DIR", &previous);
        dir = testenv::MakeTempDir("orvane-bundle");
        wxMkdir(dir + "/Resources");
        if (withPackage)
            WriteZip(dir + "/Resources/res.pkg", members);
        wxSetEnv("ORVANE_BUNDLE_DIR", dir);
    }
    ~ScopedBundle() { wxSetEnv("ORVANE_BUNDLE_DIR", previous); }
    wxString Resources() const { return dir + "/Resources"; }

private:
    wxString previous;
    wxString dir;
};

inline std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// The text with CR LF line ends, as an editor on another system saves it.
inline std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}  // namespace settingsfx
