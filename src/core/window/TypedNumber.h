// Numbers as the user types them into fields, read the same under every locale, and the answer a
// field gives when it cannot take what was typed.
#pragma once

#include <wx/string.h>
#include <cstdint>
#include <string>

namespace orvane {

// The longest length the program takes for a drawing, a tile or a typed size: 100 m, far beyond any
// roll a cutter takes, and small enough that every later product stays a finite float.
constexpr double kMaxLengthMm = 100000.0;

// A typed number: blanks around it, an optional sign, digits with at most one decimal mark, where
// "," and "." are both the mark. Nothing else reads as a number: no exponent, no thousands
// separator, no unit, no second mark ("1e9", "1,234.5", "12 mm" and "" are refused).
bool ParseTypedNumber(const std::string& text, double* value);
bool ParseTypedNumber(const wxString& text, double* value);
// The same for a whole number ("3,0" is 3; "3,5" is refused) that fits 64 bits.
bool ParseTypedWhole(const std::string& text, int64_t* value);

enum class TypedResult { Ok, NotANumber, NotWhole, OutOfRange };

// A field's rule: the range it takes and the decimals it shows (whole fields show none).
struct TypedField {
    double min = 0;
    double max = 0;
    int decimals = 0;
    bool whole = false;
};

// Checks typed text against a field. A number that shows as a bound with the field's decimals
// counts as that bound, so a bound shown rounded ("196.8504" for 5000 mm in inches) can be typed
// back. On Ok, value is the number, brought into the range.
TypedResult CheckTyped(const wxString& text, const TypedField& field, double* value);

// What the user is told when a field refuses text: what was typed and what the field takes.
wxString TypedRefusal(TypedResult result, const wxString& text, const TypedField& field);

// A length in millimetres that a drawing or a tile can have: above 0 and at most kMaxLengthMm.
bool IsCuttableLength(double mm);

// Lengths typed into text fields in the display unit: a size (of a drawing, a tile or a roll) lies
// above 0, an offset at 0 or above; neither goes beyond kMaxLengthMm. A percentage of a size lies
// above 0.
enum class LengthRule { Size, Offset, Percent };

// Checks a typed length (or percentage); on Ok, value is the length in millimetres rounded to the
// display decimals (the percentage as typed).
TypedResult CheckTypedLength(const wxString& text, int unit, int decimals, LengthRule rule, double* value);
// What the user is told when a length field refuses text.
wxString LengthRefusal(TypedResult result, const wxString& text, LengthRule rule);
// The same, told when a length computed from what was typed (a drawing scaled to a typed size)
// would not be a size.
wxString SizeTooLarge();

}  // namespace orvane
