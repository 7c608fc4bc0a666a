#pragma once
#include <wx/string.h>
#include <functional>

namespace guitest {
// Points HOME and XDG_DATA_HOME at a fresh folder; returns the user data folder path.
wxString FreshHome();
// Runs the event loop for up to the given time, or until done() answers true.
void Pump(int milliseconds, const std::function<bool()>& done = nullptr);
}
