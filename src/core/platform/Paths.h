// Where the program's files live on this system.
#pragma once
#include <wx/string.h>

namespace orvane {
// The folder that holds "Resources" (res.pkg, drivers.pkg, the start document). The program's
// binary lies in <prefix>/bin, the folder in <prefix>/share/orvane; ORVANE_BUNDLE_DIR overrides.
wxString BundlePath();
// BundlePath() + "/Resources".
wxString ResourcesDir();
// The per-user data folder: $XDG_DATA_HOME/Orvane, else ~/.local/share/Orvane.
wxString UserDataDir();
// The hot folder "Import" inside the given user data folder; without an argument, inside
// UserDataDir(). The export plug-in writes here too, so both deliverables compile this one source.
wxString ImportDir(const wxString& dataDir);
wxString ImportDir();
// Creates the user data folder (mode 0700) with "Import", "Spool" and "Ready" when it does not
// exist yet. Returns true when it was created now.
bool CreateUserDataDir(const wxString& dir);
// Path of the running executable.
wxString ExecutablePath();
}
