/*
 * Reads typed text into numbers and words the refusal when a field cannot take it. Every check
 * goes through ParseTypedNumber, which accepts a narrow syntax; the checks then add whole-number,
 * range or unit rules and return a TypedResult. The caller passes that result with the same text
 * to the matching refusal function. Output values are written only on success, so a caller's old
 * value survives a refusal.
 */
#include "window/TypedNumber.h"
#include "window/LengthText.h"
#include "platform/CLocale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orvane {

namespace {

std::string Trimmed(const std::string& text)
{
    size_t a = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here, before the positions are used to cut.
    if (a == std::string::npos)
        return std::string();
    size_t b = text.find_last_not_of(" \t\r\n");
    return text.substr(a, b - a + 1);
}

// The decimals shown for a value, as the field shows them.
double Shown(double v, int decimals)
{
    double v2 = 0;
    // Formatting and reading back rounds the value exactly as the field does; if the text cannot
    // be read back, the value is used unrounded.
    return ParseTypedNumber(FormatFixed(v, decimals), &v2) ? v2 : v;
}

}  // namespace

// Checks each character before converting, because strtod would also accept exponents,
// hexadecimal, "inf" and "nan". The comma is replaced in the trimmed copy, so "1234,5" is
// converted as "1234.5" and the caller's text stays as typed.
bool ParseTypedNumber(const std::string& text, double* value)
{
    std::string t = Trimmed(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    bool digit = false, mark = false;
    for (; i < t.size(); ++i) {
        char& c = t[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == ',' || c == '.') && !mark) {
            mark = true;
            c = '.';
        } else
            return false;
    }
    // Refuses empty text, a lone sign and a lone mark.
    if (!digit)
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    double v = strtod_l(t.c_str(), &end, CLocale());
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || errno == ERANGE)
        return false;
    *value = v;
    return true;
}

bool ParseTypedNumber(const wxString& text, double* value)
{
    return ParseTypedNumber(std::string(text.utf8_str()), value);
}

bool ParseTypedWhole(const std::string& text, int64_t* value)
{
    double v = 0;
    // The limit lies just under 2^63, about 9.22e18, because converting a larger double to int64_t
    // is undefined.
    if (!ParseTypedNumber(text, &v) || v != std::floor(v) || std::fabs(v) >= 9.2e18)
        return false;
    *value = int64_t(v);
    return true;
}

TypedResult CheckTyped(const wxString& text, const TypedField& field, double* value)
{
    double v = 0;
    if (!ParseTypedNumber(text, &v))
        return TypedResult::NotANumber;
    if (field.whole && v != std::floor(v))
        return TypedResult::NotWhole;
    const int decimals = field.whole ? 0 : field.decimals;
    // Compares rounded with rounded, then clamps the exact number. With a maximum of 196.85039 and
    // 4 decimals, a typed 196.8504 equals the shown maximum and comes back as 196.85039.
    const double shown = Shown(v, decimals);
    if (shown < Shown(field.min, decimals) || shown > Shown(field.max, decimals))
        return TypedResult::OutOfRange;
    *value = std::min(std::max(v, field.min), field.max);
    return TypedResult::Ok;
}

wxString TypedRefusal(TypedResult result, const wxString& text, const TypedField& field)
{
    const int decimals = field.whole ? 0 : field.decimals;
    // Formats the bounds with the decimals CheckTyped compares with, so a bound can be typed as
    // the message names it.
    const wxString range = "from " + FormatFixed(field.min, decimals) + " to " + FormatFixed(field.max, decimals);
    const wxString kind = field.whole ? "a whole number" : "a number";
    const wxString typed = "\"" + text.Strip(wxString::both) + "\"";
    switch (result) {
    case TypedResult::NotANumber:
        if (text.Strip(wxString::both).empty())
            return "The field is empty. Type " + kind + " " + range + ".";
        return typed + " is not " + kind + ". Type " + kind + " " + range + ".";
    case TypedResult::NotWhole:
        return typed + " is not a whole number. Type a whole number " + range + ".";
    case TypedResult::OutOfRange:
        return typed + " is out of range. Type " + kind + " " + range + ".";
    case TypedResult::Ok:
        break;
    }
    return wxString();
}

bool IsCuttableLength(double mm)
{
    return std::isfinite(mm) && mm > 0 && mm <= kMaxLengthMm;
}

TypedResult CheckTypedLength(const wxString& text, int unit, int decimals, LengthRule rule, double* value)
{
    double v = 0;
    if (!ParseTypedNumber(text, &v))
        return TypedResult::NotANumber;
    // A percentage has no unit, so it leaves before the conversion. It has no upper limit here;
    // the size it leads to is what IsDrawingSize limits.
    if (rule == LengthRule::Percent) {
        if (!(v > 0))
            return TypedResult::OutOfRange;
        *value = v;
        return TypedResult::Ok;
    }
    const double mm = LengthFromUnit(v, unit, decimals);
    // The limits apply to the converted length, so a size that rounds to 0 is refused. The negated
    // comparisons also refuse a NaN.
    const bool low = rule == LengthRule::Size ? !(mm > 0) : !(mm >= 0);
    if (low || !(mm <= kMaxLengthMm))
        return TypedResult::OutOfRange;
    *value = mm;
    return TypedResult::Ok;
}

wxString LengthRefusal(TypedResult result, const wxString& text, LengthRule rule)
{
    const wxString typed = text.Strip(wxString::both);
    wxString what;
    switch (rule) {
    // The 100 m in these texts is kMaxLengthMm written out; a change to the constant must be made
    // here and in SizeTooLarge too.
    case LengthRule::Size: what = "Type a length above 0 and up to 100 m."; break;
    case LengthRule::Offset: what = "Type a length from 0 up to 100 m."; break;
    case LengthRule::Percent: what = "Type a percentage above 0."; break;
    }
    switch (result) {
    case TypedResult::NotANumber:
    case TypedResult::NotWhole:
        return typed.empty() ? "The field is empty. " + what : "\"" + typed + "\" is not a number. " + what;
    case TypedResult::OutOfRange:
        return "\"" + typed + "\" is out of range. " + what;
    case TypedResult::Ok:
        break;
    }
    return wxString();
}

wxString SizeTooLarge()
{
    return "The drawing would be larger than 100 m. Type a smaller size.";
}

}  // namespace orvane
