/*
 * Supports the typed spin fields: it builds them, remembers exact values behind rounded ones, and
 * checks typed text before a dialog uses it. Both checks walk the window tree depth first and stop
 * at the first field whose text orvane::CheckTyped refuses under that field's Rule().
 * TypedFieldsTakeTheirText only answers, while AcceptTypedFields also restores the field's value,
 * tells the user and moves the focus there.
 */
#include "frame/TypedSpin.h"
#include "frame/GtkCalls.h"

#include <wx/bookctrl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace typedspin {

void TakeAllCharacters(wxWindow* spin)
{
    gtkcalls::SetSpinNumeric(spin, false);
}

double HeldValue(const wxWindow* spin)
{
    return gtkcalls::SpinValue(spin);
}

}  // namespace typedspin

void cTypedField::KeepExact(double exact)
{
    hasExact = true;
    exactValue = exact;
    // Reads the held value, so the field must already show the rounded number when this is called.
    exactShown = typedspin::HeldValue(Window());
}

bool cTypedField::TakeExact(double value, double* exact) const
{
    // With 10 noted while the field held 0.39, reading 0.39 gives back 10; reading 0.40 answers
    // false and leaves *exact untouched.
    if (!hasExact || value != exactShown)
        return false;
    *exact = exactValue;
    return true;
}

namespace {

// The field's window and every window inside it, depth first.
void Collect(wxWindow* w, std::vector<cTypedField*>* out)
{
    if (auto* f = dynamic_cast<cTypedField*>(w))
        out->push_back(f);
    for (wxWindow* c : w->GetChildren())
        Collect(c, out);
}

// Brings forward the notebook pages that hold w.
void BringForward(wxWindow* w)
{
    // Climbs on past the first book found, so a page in a nested notebook gets its outer pages
    // selected too.
    for (wxWindow* page = w; page && page->GetParent(); page = page->GetParent()) {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(page->GetParent())) {
            int n = book->FindPage(page);
            if (n != wxNOT_FOUND && book->GetSelection() != n)
                book->SetSelection(size_t(n));
        }
    }
}

}  // namespace

void FitSpinField(wxSpinCtrlGTKBase* spin)
{
    // Sizes given before change nothing of what the toolkit needs now.
    spin->SetMinSize(wxDefaultSize);
    spin->InvalidateBestSize();
    const wxSize best = spin->GetBestSize();
    // A best width of 120 becomes 150; one of 180 stays.
    spin->SetInitialSize(wxSize(std::max(best.x, 150), best.y));
}

cTypedSpinInt* CreateWholeSpin(wxWindow* parent, int id, int min, int max, int initial)
{
    auto* spin = new cTypedSpinInt(parent, id, wxString::Format("%d", initial), wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, min, max, initial);
    FitSpinField(spin);
    return spin;
}

cTypedSpinDouble* CreateDecimalSpin(wxWindow* parent, int id, double min, double max, double inc, unsigned decimals)
{
    auto* spin = new cTypedSpinDouble(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                      min, max, 0.0, inc);
    spin->SetDigits(decimals);
    // Must follow SetDigits, because the text is formatted with the decimals set there.
    spin->ShowValueAgain();
    FitSpinField(spin);
    return spin;
}

namespace {

// The first typed field in window whose rule refuses its text, with the answer; null when none.
cTypedField* FirstRefusedField(wxWindow* window, orvane::TypedResult* result)
{
    std::vector<cTypedField*> fields;
    // A null window leaves the list empty, which counts as nothing refused.
    if (window)
        Collect(window, &fields);
    for (cTypedField* f : fields) {
        double v = 0;
        *result = orvane::CheckTyped(f->Typed(), f->Rule(), &v);
        if (*result != orvane::TypedResult::Ok)
            return f;
    }
    return nullptr;
}

}  // namespace

bool TypedFieldsTakeTheirText(wxWindow* window)
{
    orvane::TypedResult r;
    return FirstRefusedField(window, &r) == nullptr;
}

bool AcceptTypedFields(wxWindow* window)
{
    orvane::TypedResult r = orvane::TypedResult::Ok;
    if (cTypedField* f = FirstRefusedField(window, &r)) {
        const orvane::TypedField rule = f->Rule();
        // Copied before ShowValueAgain replaces the text, so the message can still quote what was
        // typed.
        const wxString typed = f->Typed();
        wxWindow* w = f->Window();
        wxWindow* top = wxGetTopLevelParent(w);
        f->ShowValueAgain();
        BringForward(w);
        wxMessageBox(orvane::TypedRefusal(r, typed, rule), top ? top->GetLabel() : wxString(),
                     wxOK | wxICON_WARNING, top);
        w->SetFocus();
        // Selects the whole text, so typing replaces it.
        if (auto* spin = dynamic_cast<wxSpinCtrlGTKBase*>(w))
            spin->SetSelection(-1, -1);
        return false;
    }
    return true;
}
