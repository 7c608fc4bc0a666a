// Spin fields that read what the user types by the program's rules: "," and "." are both the
// decimal mark, a whole-number field takes only whole numbers, and nothing outside the field's range
// is taken. Text a field cannot take is neither filtered while typed nor silently turned into another
// number: it stays on show, the field keeps its last good value, and AcceptTypedFields tells the user
// before a dialog takes its values.
#pragma once

#include "window/LengthText.h"
#include "window/TypedNumber.h"

#include <wx/spinctrl.h>

#include <utility>

class wxWindow;

// What every typed spin field answers, whatever its number type.
class cTypedField {
public:
    virtual ~cTypedField() = default;
    // The field's range and shown decimals.
    virtual orvane::TypedField Rule() const = 0;
    // The text on show.
    virtual wxString Typed() const = 0;
    // Shows the field's value again in place of text it could not take.
    virtual void ShowValueAgain() = 0;
    // The window the field is.
    virtual wxWindow* Window() = 0;
    virtual const wxWindow* Window() const = 0;

    // Notes the exact value behind what the field shows now (a length in millimetres shown rounded
    // in another unit), so that reading the field untouched gives that value back unchanged.
    void KeepExact(double exact);
    // The exact value noted, when value is still the one shown then.
    bool TakeExact(double value, double* exact) const;

private:
    bool hasExact = false;
    double exactValue = 0;
    double exactShown = 0;
};

namespace typedspin {
// Lets the toolkit's spin button take every character (it filters to digits and its own decimal
// point otherwise).
void TakeAllCharacters(wxWindow* spin);
// The value the toolkit holds, without reading the text.
double HeldValue(const wxWindow* spin);
}  // namespace typedspin

template <class Base>
class cTypedSpin : public Base, public cTypedField {
public:
    template <class... Args>
    explicit cTypedSpin(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        typedspin::TakeAllCharacters(this);
        shownValue = typedspin::HeldValue(this);
    }

    orvane::TypedField Rule() const override
    {
        orvane::TypedField f;
        f.min = double(this->GetMin());
        f.max = double(this->GetMax());
        f.decimals = Decimals();
        f.whole = Decimals() == 0;
        return f;
    }
    wxString Typed() const override { return this->GetTextValue(); }
    void ShowValueAgain() override
    {
        forceFormat = true;
        this->SetValue(decltype(this->GetValue())(typedspin::HeldValue(this)));
        forceFormat = false;
    }
    wxWindow* Window() override { return this; }
    const wxWindow* Window() const override { return this; }

    // The toolkit asks for the number in the text whenever it commits the text or a value is read.
    typename Base::GTKInputResult GTKInput(double* value) const override
    {
        typename Base::GTKInputResult r = Base::GTKInput(value);
        if (r != Base::GTKInput_Default)
            return r;
        double v = 0;
        *value = orvane::CheckTyped(this->GetTextValue(), Rule(), &v) == orvane::TypedResult::Ok
                     ? v
                     : typedspin::HeldValue(this);
        return Base::GTKInput_Converted;
    }
    // The toolkit asks for the text of the held value: "." and the field's decimals under every
    // locale, except that text the field could not take stays until the value changes.
    bool GTKOutput(wxString* text) const override
    {
        if (Base::GTKOutput(text))
            return true;
        const double held = typedspin::HeldValue(this);
        double v = 0;
        const wxString now = this->GetTextValue();
        if (!forceFormat && held == shownValue &&
            orvane::CheckTyped(now, Rule(), &v) != orvane::TypedResult::Ok) {
            *text = now;
            return true;
        }
        shownValue = held;
        *text = orvane::FormatFixed(held, Decimals());
        return true;
    }

private:
    int Decimals() const;

    mutable double shownValue = 0;
    bool forceFormat = false;
};

template <>
inline int cTypedSpin<wxSpinCtrlDouble>::Decimals() const
{
    return int(GetDigits());
}

template <>
inline int cTypedSpin<wxSpinCtrl>::Decimals() const
{
    return 0;
}

using cTypedSpinDouble = cTypedSpin<wxSpinCtrlDouble>;
using cTypedSpinInt = cTypedSpin<wxSpinCtrl>;

// A whole-number spin field of min to max, as wide as it needs to show both buttons.
cTypedSpinInt* CreateWholeSpin(wxWindow* parent, int id, int min, int max, int initial = 0);
// A decimal spin field of min to max in steps of inc showing the given decimals, as wide as it
// needs to show both buttons.
cTypedSpinDouble* CreateDecimalSpin(wxWindow* parent, int id, double min, double max, double inc, unsigned decimals);

// Gives a spin field at least the width its text and both buttons need, after its range or
// decimals changed.
void FitSpinField(wxSpinCtrlGTKBase* spin);

// Checks the typed spin fields inside window. The first one holding text it cannot take is refused:
// the user is told what was typed and what the field takes, the field shows its value again and gets
// the focus (its notebook page is brought forward). Answers whether every field was taken.
bool AcceptTypedFields(wxWindow* window);
// Whether every typed field in window takes its text, without a word to the user.
bool TypedFieldsTakeTheirText(wxWindow* window);
