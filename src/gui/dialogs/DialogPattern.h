// The pattern every modal dialog of the program follows.
//
// A dialog is a wxDialog subclass with a static event table, a full constructor
// (parent, id, caption, position, size, style, cDocument*, further objects it does not own) that
// stores its arguments and calls Create. Create loads the dialog's own keys, builds the controls
// (fixed ids from the dialog's block in DialogIds.h, labels from the numbered language texts),
// fills them, sizes the window to its sizer and centres it only where the dialog's design says so.
// A dialog whose change handlers compute something keeps a ready flag that stays false until the
// end of Create, because controls fire their change events while they are filled.
//
// Settings: LoadSettings and SaveSettings hand their typed reads and writes of the dialog's keys to
// LoadDialogSettings / SaveDialogSettings (settings/DialogSettings.h): reading falls back to
// "default_config.xml" inside "res.pkg", writing happens only into a "config.xml" that loads.
//
// Callers: RunModalDialog (RunModalDialogWith to call setters first) places the dialog at StoreDialogPosition(), with the main frame as parent,
// lets the caller call the dialog's setters, runs it modally, deletes it at once and returns the
// modal result. The caller then re-reads from "config.xml" whatever it keeps of the dialog's keys.
#pragma once

#include "dialogs/DialogIds.h"
#include "settings/DialogSettings.h"

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <memory>
#include <utility>

class cDocument;
class wxWindow;
namespace orvane {
enum class LengthRule;
enum class TypedResult;
}  // namespace orvane

// Screen position of the client origin of side-panel window 10032; (0, 0) without that window.
wxPoint StoreDialogPosition();

// The main frame as a window: the parent of every dialog. Null while the program has no frame.
wxWindow* DialogParent(cDocument* doc);

// Tells the user that the settings of a dialog could not be stored in "config.xml".
void ShowSettingsNotStored(wxWindow* parent);

// Creates the dialog on the heap with (parent, -1, caption, StoreDialogPosition(), default size,
// style, rest...), calls setup(dialog) before the modal run, deletes the dialog and returns the
// modal result.
template <class Dialog, class Setup, class... Rest>
int RunModalDialogWith(Setup&& setup, cDocument* doc, const wxString& caption, long style, Rest&&... rest)
{
    std::unique_ptr<Dialog> dialog(new Dialog(DialogParent(doc), -1, caption, StoreDialogPosition(),
                                              wxDefaultSize, style, std::forward<Rest>(rest)...));
    setup(*dialog);
    return dialog->ShowModal();
}

// Without setters.
template <class Dialog, class... Rest>
int RunModalDialog(cDocument* doc, const wxString& caption, long style, Rest&&... rest)
{
    return RunModalDialogWith<Dialog>([](Dialog&) {}, doc, caption, style, std::forward<Rest>(rest)...);
}

// ---- lengths in text and spin fields ----
// Fields show millimetres in the display unit with its decimals; reading accepts "," and "." and
// gives millimetres rounded to those decimals.
class wxTextCtrl;
class wxSpinCtrlDouble;
double ReadLengthText(cDocument* doc, const wxTextCtrl* field);
void WriteLengthText(cDocument* doc, wxTextCtrl* field, double mm);
double ReadLengthSpinValue(cDocument* doc, const wxSpinCtrlDouble* spin);
void WriteLengthSpinValue(cDocument* doc, wxSpinCtrlDouble* spin, double mm);
// A length typed into a text field, checked by rule (window/TypedNumber.h): a field that still shows
// current as WriteLengthText wrote it gives current unrounded; otherwise the typed text is read, with
// "," or "." as the decimal mark. On Ok, mm is the length in millimetres.
orvane::TypedResult ReadTypedLength(cDocument* doc, const wxTextCtrl* field, orvane::LengthRule rule, double current,
                                    double* mm);
// The same, and text the rule refuses is refused: the user is told what was typed and what the field
// takes, the field shows current again, selected, and keeps the keyboard.
bool TakeLengthText(cDocument* doc, wxTextCtrl* field, orvane::LengthRule rule, double current, double* mm);
// Makes a text field wide enough to show the widest text it will hold whole.
void FitTextField(wxTextCtrl* field, const wxString& widest);
// A typed spin field (frame/TypedSpin.h) for a length of minMm to maxMm in steps of stepMm, shown in the
// display unit with its decimals.
wxSpinCtrlDouble* CreateLengthSpin(wxWindow* parent, int id, cDocument* doc, double minMm, double maxMm, double stepMm);

// Fits a built dialog to its sizer, with that size as its least, and lets Escape press escapeId.
class wxDialog;
class wxSizer;
void FitDialog(wxDialog* dialog, int escapeId);
// Adds the row of OK (the default button), Help and Cancel, centred, under a dialog's contents.
void AddOkHelpCancel(wxDialog* dialog, wxSizer* top, cDocument* doc, int okId, int helpId, int cancelId);

// Tells the user that the cutter reported a failure during what.
// outcome, when given, says what became of the user's values.
void ShowDeviceFailure(wxWindow* parent, const wxString& what, const wxString& outcome = wxString());
// The settings name no port for the cutter (cPort::kNoPortText), with what that left unchanged.
void ShowNoPort(wxWindow* parent, const wxString& outcome = wxString());
// True, after telling the user (and what that left unchanged), when the settings name no port: the
// command sends nothing.
bool RefusedWithoutPort(wxWindow* parent, const wxString& outcome = wxString());
// Waits ms milliseconds while the windows keep painting (no input reaches them meanwhile).
void WaitKeepingWindowsPainted(int ms);
// While a port waits for a slow or stalled cutter on the GUI thread, the windows keep painting
// (no input or timer reaches them meanwhile). Installed once at start-up.
void KeepWindowsPaintedWhilePortsWait();
// One turn of that: pending paints of every window are done (GUI thread only).
void PaintWhileWaiting();
