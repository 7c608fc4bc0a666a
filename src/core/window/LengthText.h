// Lengths and numbers as the user types and sees them in text fields. Lengths are kept in
// millimetres and shown in the display unit (0 millimetre, 1 centimetre, 2 inch; any other value
// counts as millimetre) with the display decimals.
#pragma once

#include <wx/string.h>
#include <cstdint>
#include <string>

namespace orvane {

// Millimetres per display unit: 1.0, 10.0 or 25.4.
double UnitFactor(int unit);

// A typed length: "," and "." both count as the decimal separator (so "1,234.5" reads as 1.234),
// leading blanks are skipped, the longest number at the start is taken and the rest ignored.
// Text without a number, or a number out of range, reads as 0. The millimetre value is rounded
// half away from zero to the display decimals.
double ReadLengthText(const wxString& text, int unit, int decimals);
// The same rounding for a value already read as a number in the display unit.
double LengthFromUnit(double value, int unit, int decimals);
// Millimetres shown in the display unit with the display decimals, "." as separator.
wxString FormatLength(double mm, int unit, int decimals);
// The same followed by the unit's name ("mm", "cm", "inch"), as messages give lengths.
wxString FormatLengthWithUnit(double mm, int unit, int decimals);
// A plain number with the given decimals, "." as separator (scale percentages).
wxString FormatFixed(double value, int decimals);
// A number typed into a percentage field: "," counts as ".", no number gives 0.
double ReadNumberText(const wxString& text);

// A typed whole number: leading blanks, an optional sign and the digits at the start; the rest is
// ignored ("12.7" reads as 12). No number reads as 0; a number beyond the 32-bit range reads as
// the nearest 32-bit value.
int32_t ReadIntText(const wxString& text);

// The text in the local 8-bit encoding; empty when it cannot be converted.
std::string ToLocal8Bit(const wxString& text);

}  // namespace orvane
