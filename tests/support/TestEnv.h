// Shared helpers of the tests.
#pragma once
#include <wx/string.h>
#include <string>

namespace testenv {
// Folder of the built res.pkg, drivers.pkg and ov.ai.
wxString ResourcesDir();
// tests/fixtures in the source tree.
wxString FixturesDir();
std::string Fixture(const std::string& relative);
// A fresh empty folder that is removed when the test program ends.
wxString MakeTempDir(const wxString& prefix = "orvane-test");
// Points HOME and XDG_DATA_HOME at a fresh folder; returns the user data folder path
// (which does not exist yet).
wxString UseFreshHome();
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& data);
}
