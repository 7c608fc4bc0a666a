// The few GTK calls wxWidgets offers no way to make. GTK is loaded with wxGTK, so they are looked
// up in the running program; where one is missing, nothing happens.
#pragma once

class wxWindow;

namespace gtkcalls {

// Whether a spin field filters typed characters to digits and its own decimal point.
void SetSpinNumeric(wxWindow* spin, bool numeric);
// The value a spin field holds, without reading its text.
double SpinValue(const wxWindow* spin);
// Puts a top-level window into a window group of its own, so that the grab of a modal dialog
// shown elsewhere does not take its mouse and keyboard.
void OwnWindowGroup(wxWindow* topLevel);
// Whether a file dialog shows one of its file kinds (GTK shows none while it lists a file that the
// kind shown would hide).
bool ShowsFileKind(wxWindow* fileDialog);
// A save dialog asks GTK's own question before it replaces a file, except for the files for which
// programAsks answers true: the program asks about those itself, once.
void LeaveReplaceQuestionTo(wxWindow* fileDialog, bool (*programAsks)(const char* path));

}  // namespace gtkcalls
