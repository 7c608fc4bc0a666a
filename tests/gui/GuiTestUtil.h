#pragma once
#include <wx/string.h>
#include <functional>
#include <string>

class wxWindow;

namespace guitest {
// Points HOME and XDG_DATA_HOME at a fresh folder; returns the user data folder path.
wxString FreshHome();
// Runs the event loop for up to the given time, or until done() answers true.
void Pump(int milliseconds, const std::function<bool()>& done = nullptr);
// A fresh HOME whose "config.xml" holds exactly these keys (XML elements); returns the user data
// folder.
wxString WriteConfigKeys(const std::string& keys);
// The text of a key in "config.xml"; "<no file>" without the file.
wxString ConfigKey(const wxString& key);
// Sends a button-click event to the control with this id inside window.
void ClickButton(wxWindow* window, int id);

// Runs a dialog modally; act() runs inside the modal loop and must end it.
template <class D, class F>
int RunModal(D& dialog, F act)
{
    dialog.CallAfter([&] { act(); });
    return dialog.ShowModal();
}
}
