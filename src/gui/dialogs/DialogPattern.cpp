/*
 * Gives the dialogs their shared steps: moving lengths between millimetres and the fields, telling
 * the user about failures, keeping windows painted during waits and finishing a dialog's layout.
 * Callers deal in millimetres; the document's unit and decimals come in only on the way into or
 * out of a field. Because a field shows a rounded number, ReadTypedLength and ReadLengthSpinValue
 * look for the unrounded value first. Port waits reach PaintWhileWaiting through a hook, which has
 * to be installed before such a wait begins.
 */
#include "dialogs/DialogPattern.h"
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/button.h>
#include "device/cPort.h"
#include "document/cDocument.h"
#include "frame/TypedSpin.h"
#include "window/LengthText.h"
#include "window/TypedNumber.h"

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

wxPoint StoreDialogPosition()
{
    wxWindow* panel = wxWindow::FindWindowById(10032);
    if (!panel)
        return wxPoint(0, 0);
    return panel->ClientToScreen(wxPoint(0, 0));
}

wxWindow* DialogParent(cDocument* doc)
{
    return doc ? dynamic_cast<wxWindow*>(doc->GetMainFrame()) : nullptr;
}

void ShowSettingsNotStored(wxWindow* parent)
{
    wxMessageBox("The settings could not be stored: \"config.xml\" in the program's data folder "
                 "is missing or cannot be written.",
                 "Settings not stored", wxOK | wxICON_ERROR, parent);
}

namespace {

// Unit and Decimals let the length helpers work without a document: they then use unit 0 and two
// decimals.
int Unit(cDocument* doc)
{
    return doc ? doc->GetUnit() : 0;
}

int Decimals(cDocument* doc)
{
    return doc ? doc->decimals : 2;
}

double ToDisplay(cDocument* doc, double mm)
{
    // The factor is the millimetres in one display unit: with a factor of 10, 25 mm becomes 2.5.
    // Nothing is rounded here.
    return mm / orvane::UnitFactor(Unit(doc));
}

}  // namespace

double ReadLengthText(cDocument* doc, const wxTextCtrl* field)
{
    return field ? orvane::ReadLengthText(field->GetValue(), Unit(doc), Decimals(doc)) : 0.0;
}

void WriteLengthText(cDocument* doc, wxTextCtrl* field, double mm)
{
    if (field)
        field->SetValue(orvane::FormatLength(mm, Unit(doc), Decimals(doc)));
}

orvane::TypedResult ReadTypedLength(cDocument* doc, const wxTextCtrl* field, orvane::LengthRule rule, double current,
                                    double* mm)
{
    const wxString text = field ? field->GetValue() : wxString();
    // Unchanged text means the user left the field alone, so the exact value survives. With a
    // factor of 1 and two decimals, 12.3456 shows as 12.35; reading that back would alter the
    // length although nobody typed anything. A missing field counts as unchanged too.
    if (!field || text == orvane::FormatLength(current, Unit(doc), Decimals(doc))) {
        *mm = current;
        return orvane::TypedResult::Ok;
    }
    return orvane::CheckTypedLength(text, Unit(doc), Decimals(doc), rule, mm);
}

bool TakeLengthText(cDocument* doc, wxTextCtrl* field, orvane::LengthRule rule, double current, double* mm)
{
    const orvane::TypedResult r = ReadTypedLength(doc, field, rule, current, mm);
    if (r == orvane::TypedResult::Ok)
        return true;
    // The field exists from here on: for a null one ReadTypedLength has answered Ok and the
    // function has returned.
    wxWindow* top = wxGetTopLevelParent(field);
    wxMessageBox(orvane::LengthRefusal(r, field->GetValue(), rule), top ? top->GetLabel() : wxString("Orvane"),
                 wxOK | wxICON_WARNING, top);
    // Must follow the message, which still reads the refused text out of the field.
    WriteLengthText(doc, field, current);
    field->SetFocus();
    field->SelectAll();
    return false;
}

void FitTextField(wxTextCtrl* field, const wxString& widest)
{
    if (!field)
        return;
    field->SetMinSize(wxDefaultSize);
    // GetSizeFromTextSize adds the field's own borders to the text width, and -1 leaves the height
    // to the control. SetInitialSize also makes the result the minimum size, so a sizer keeps to
    // it.
    field->SetInitialSize(wxSize(field->GetSizeFromTextSize(field->GetTextExtent(widest).x).x, -1));
}

double ReadLengthSpinValue(cDocument* doc, const wxSpinCtrlDouble* spin)
{
    if (!spin)
        return 0.0;
    const double shown = spin->GetValue();
    double exact = 0;
    // A typed field can hand back the unrounded millimetres behind the number shown. If it
    // declines, or the control is a plain one, the shown number is converted instead, which rounds
    // it.
    if (auto* typed = dynamic_cast<const cTypedField*>(spin); typed && typed->TakeExact(shown, &exact))
        return exact;
    return orvane::LengthFromUnit(shown, Unit(doc), Decimals(doc));
}

void WriteLengthSpinValue(cDocument* doc, wxSpinCtrlDouble* spin, double mm)
{
    if (!spin)
        return;
    // Going through the formatted text gives the control the same rounded number a text field
    // would show. The exact millimetres are therefore kept separately, for ReadLengthSpinValue.
    spin->SetValue(orvane::ReadNumberText(orvane::FormatLength(mm, Unit(doc), Decimals(doc))));
    if (auto* typed = dynamic_cast<cTypedField*>(spin))
        typed->KeepExact(mm);
}

wxSpinCtrlDouble* CreateLengthSpin(wxWindow* parent, int id, cDocument* doc, double minMm, double maxMm, double stepMm)
{
    return CreateDecimalSpin(parent, id, ToDisplay(doc, minMm), ToDisplay(doc, maxMm), ToDisplay(doc, stepMm),
                             unsigned(Decimals(doc)));
}

void ShowDeviceFailure(wxWindow* parent, const wxString& what, const wxString& outcome)
{
    // Without a port the cutter never had a chance: that, not a cable, is what the user must fix.
    if (cPort::NoPortStored()) {
        ShowNoPort(parent, outcome);
        return;
    }
    wxString text = "The cutter reported a failure during " + what +
                    ". Check the cable or network connection and that the cutter is switched on.";
    if (!outcome.empty())
        text += "\n\n" + outcome;
    wxMessageBox(text, "Cutter failure", wxOK | wxICON_ERROR, parent);
}

void ShowNoPort(wxWindow* parent, const wxString& outcome)
{
    wxMessageBox(wxString(cPort::kNoPortText) + (outcome.empty() ? wxString() : "\n\n" + outcome), "No port",
                 wxOK | wxICON_ERROR, parent);
}

bool RefusedWithoutPort(wxWindow* parent, const wxString& outcome)
{
    if (!cPort::NoPortStored())
        return false;
    ShowNoPort(parent, outcome);
    return true;
}

void WaitKeepingWindowsPainted(int ms)
{
    wxStopWatch clock;
    // Time is checked only between turns, so the wait can overrun by one paint turn and one sleep;
    // zero or less returns at once. On a worker thread this is a plain sleep.
    while (clock.Time() < ms) {
        PaintWhileWaiting();
        wxMilliSleep(10);
    }
}

void PaintWhileWaiting()
{
    // The cut job's worker waits too; only the GUI thread may paint.
    if (!wxThread::IsMain())
        return;
    // Input and timer events stay queued, so no click or key can start another command in the
    // middle of the wait.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

void KeepWindowsPaintedWhilePortsWait()
{
    cPort::SetWaitHook(PaintWhileWaiting);
}

void FitDialog(wxDialog* dialog, int escapeId)
{
    // The dialog must already have its sizer, filled with the controls, because the size is
    // measured from them here.
    dialog->GetSizer()->Fit(dialog);
    dialog->GetSizer()->SetSizeHints(dialog);
    dialog->SetEscapeId(escapeId);
}

void AddOkHelpCancel(wxDialog* dialog, wxSizer* top, cDocument* doc, int okId, int helpId, int cancelId)
{
    auto text = [doc](long n) { return doc ? doc->GetText(n) : wxString(); };
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The dialog owns the buttons as their parent and top takes over the row's sizer, so nothing
    // here is deleted by hand. Without a document the labels passed are empty.
    auto* ok = new wxButton(dialog, okId, text(81));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    buttons->Add(new wxButton(dialog, helpId, text(80)), 0, wxALL, 3);
    buttons->Add(new wxButton(dialog, cancelId, text(79)), 0, wxALL, 3);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
}
