// Controls read and written by window id, for the side panel and every dialog. Lengths cross in
// millimetres and are shown in the display unit.
#include "frame/cGui.h"
#include "dialogs/DialogPattern.h"
#include "frame/TypedSpin.h"
#include "window/LengthText.h"

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace {

// The search starts from all top-level windows, not from a caller's children. That is why the
// window argument goes unused in the methods below, and why an id must belong to one window at a
// time.
wxWindow* Find(int id) { return wxWindow::FindWindowById(id); }

// The cast gives null for a missing window and for a control of another kind alike, so one null
// test covers both.
wxTextCtrl* FindText(int id) { return dynamic_cast<wxTextCtrl*>(Find(id)); }

}  // namespace

double cGui::ReadLengthField(wxWindow*, int id)
{
    wxTextCtrl* t = FindText(id);
    // A missing field reads as 0.0, which the caller cannot tell from a zero typed in.
    return t ? orvane::ReadLengthText(t->GetValue(), doc->GetUnit(), doc->decimals) : 0.0;
}

void cGui::WriteLengthField(wxWindow*, int id, double mm)
{
    // What the program writes is no typing of the user's (as SetFieldText).
    if (wxTextCtrl* t = FindText(id)) {
        t->SetValue(orvane::FormatLength(mm, doc->GetUnit(), doc->decimals));
        t->SetModified(false);
    }
}

double cGui::ReadLengthSpin(wxWindow*, int id)
{
    return ReadLengthSpinValue(doc, dynamic_cast<wxSpinCtrlDouble*>(Find(id)));
}

void cGui::WriteLengthSpin(wxWindow*, int id, double mm)
{
    auto* s = dynamic_cast<wxSpinCtrlDouble*>(Find(id));
    if (!s)
        return;
    // The length goes to text and back, so the limits are compared with the number as the display
    // unit and its decimals show it, not with the millimetres. A value outside them leaves the
    // spin field as it was; it is not clamped.
    double v = orvane::ReadNumberText(orvane::FormatLength(mm, doc->GetUnit(), doc->decimals));
    if (v >= s->GetMin() && v <= s->GetMax())
        WriteLengthSpinValue(doc, s, mm);
}

int32_t cGui::GetFieldInt(wxWindow*, int id)
{
    wxTextCtrl* t = FindText(id);
    return t ? orvane::ReadIntText(t->GetValue()) : 0;
}

void cGui::SetFieldInt(wxWindow* caller, int id, int32_t value)
{
    // Going through SetFieldText also clears the field's modified mark.
    SetFieldText(caller, id, wxString::Format("%d", value));
}

void cGui::SetFieldText(wxWindow*, int id, const wxString& text)
{
    // What the program writes is no typing of the user's: a field it wrote is not entered again
    // as typed, whatever the value behind it has become since.
    if (wxTextCtrl* t = FindText(id)) {
        t->SetValue(text);
        t->SetModified(false);
    }
}

void cGui::SetFieldCString(wxWindow* caller, int id, const char* text)
{
    // Null empties the field. Other text is decoded with the current locale's character set, not
    // as UTF-8 by rule.
    SetFieldText(caller, id, text ? wxString(text, *wxConvCurrent) : wxString());
}

std::string cGui::GetFieldCString(wxWindow*, int id)
{
    wxTextCtrl* t = FindText(id);
    return t ? orvane::ToLocal8Bit(t->GetValue()) : std::string();
}

bool cGui::GetCheckById(wxWindow*, int id)
{
    wxWindow* w = Find(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return c->GetValue();
    // A radio button is no wxCheckBox, so it needs a cast of its own.
    if (auto* r = dynamic_cast<wxRadioButton*>(w))
        return r->GetValue();
    return false;
}

void cGui::SetCheckById(wxWindow*, int id, bool on)
{
    wxWindow* w = Find(id);
    // SetValue sends no check event, so a handler that must follow the change has to be called
    // separately.
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        c->SetValue(on);
    else if (auto* r = dynamic_cast<wxRadioButton*>(w))
        r->SetValue(on);
}

int32_t cGui::GetSpinValueById(wxWindow*, int id)
{
    // A wxSpinCtrlDouble does not pass this cast; length spins go through ReadLengthSpin and
    // WriteLengthSpin.
    auto* s = dynamic_cast<wxSpinCtrl*>(Find(id));
    return s ? s->GetValue() : 0;
}

void cGui::SetSpinValueById(wxWindow*, int id, int32_t value)
{
    if (auto* s = dynamic_cast<wxSpinCtrl*>(Find(id)))
        s->SetValue(value);
}

void cGui::EnableById(wxWindow*, int id, bool on)
{
    if (wxWindow* w = Find(id))
        w->Enable(on);
}

void cGui::ShowById(wxWindow*, int id, bool on)
{
    if (wxWindow* w = Find(id))
        w->Show(on);
}

void cGui::SetFocusById(wxWindow*, int id)
{
    if (wxWindow* w = Find(id))
        w->SetFocus();
}

void cGui::SetLabelById(wxWindow*, int id, const wxString& label)
{
    if (wxWindow* w = Find(id))
        w->SetLabel(label);
}

wxSpinCtrlDouble* cGui::CreateSpinCtrlDouble(wxWindow* parent, int id, double min, double max, double inc)
{
    // The parent window owns the control and deletes it.
    auto* spin = new cTypedSpinDouble(parent, id, wxString(), wxDefaultPosition, wxSize(95, 24), wxALIGN_RIGHT, min,
                                      max, 0, inc, "wxSpinCtrlDouble");
    spin->SetDigits(unsigned(doc->decimals));
    // 95 pixels hide the buttons of the toolkit's spin field.
    FitSpinField(spin);
    return spin;
}

void cGui::ShowMessageBoxHelper(const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK, nullptr);
}

void cGui::CopyLengthByScale(int sourceId, int targetId, bool flag)
{
    // A measured size of 0 counts as 1, so neither division can be by zero. With sizes 200 and
    // 100, a source of 50 becomes 25 when the flag is set and 100 when it is not.
    double a = doc->measuredSize[0] != 0.0f ? doc->measuredSize[0] : 1.0;
    double b = doc->measuredSize[1] != 0.0f ? doc->measuredSize[1] : 1.0;
    double v = ReadLengthField(nullptr, sourceId);
    WriteLengthField(nullptr, targetId, flag ? v * b / a : v * a / b);
}

void cGui::CopyLengthByAspect(int sourceId, int targetId, bool flag)
{
    // With a ratio of 2, a source of 50 becomes 25 with the flag and 100 without.
    double r = doc->GetAspectRatio();
    double v = ReadLengthField(nullptr, sourceId);
    WriteLengthField(nullptr, targetId, flag ? v / r : v * r);
}

void cGui::ApplySizeFields()
{
    // Field 10034 is passed second and 10035 first, so mind the order when changing these ids.
    double h = ReadLengthField(nullptr, 10034);
    double w = ReadLengthField(nullptr, 10035);
    doc->SetSizeAndTiles(w, h);
    RefreshSizeFields();
    Refresh();
}
