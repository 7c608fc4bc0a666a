/*
 * Converts between typed or shown text and numbers, with millimetres as the stored unit. Reading
 * goes from text to a plain number, then through the unit factor to rounded millimetres; showing
 * divides by the same factor and formats. Both directions use the C locale, so the user's regional
 * settings do not change the decimal point.
 */
#include "window/LengthText.h"
#include "document/cDocument.h"
#include "platform/CLocale.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane {

double UnitFactor(int unit)
{
    return unit == 2 ? 25.4 : unit == 1 ? 10.0 : 1.0;
}

double ReadNumberText(const wxString& text)
{
    std::string s = text.utf8_string();
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    const char* start = s.c_str();
    char* end = nullptr;
    errno = 0;
    double v = strtod_l(start, &end, CLocale());
    // The words "inf" and "nan" parse as numbers too, and are turned into 0 here along with
    // overflow. An exponent is accepted: "1e3" reads as 1000.
    if (end == start || !std::isfinite(v) || (errno == ERANGE && v != 0.0))
        return 0.0;
    return v;
}

double LengthFromUnit(double value, int unit, int decimals)
{
    // Rounding comes after the conversion, so the decimals apply to millimetres: 0.333 inch is
    // 8.4582 mm and becomes 8.46 with 2 decimals.
    double mm = RoundDecimals(value * UnitFactor(unit), decimals);
    // "-0,004" is a length of nothing, not a negative one.
    return mm == 0.0 ? 0.0 : mm;
}

double ReadLengthText(const wxString& text, int unit, int decimals)
{
    return LengthFromUnit(ReadNumberText(text), unit, decimals);
}

wxString FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 12)
        decimals = 12;
    // Room for the largest double, which has 309 digits before the point, plus sign, point, 12
    // decimals and the terminator.
    char buf[400];
    // uselocale affects only the calling thread; the old locale is put back straight after
    // formatting.
    locale_t old = uselocale(CLocale());
    snprintf(buf, sizeof buf, "%.*f", decimals, value);
    uselocale(old);
    wxString s(buf);
    // A value that rounds to nothing shows without a sign.
    if (s.StartsWith("-") && s.find_first_not_of("-0.") == wxString::npos)
        s = s.Mid(1);
    return s;
}

wxString FormatLength(double mm, int unit, int decimals)
{
    return FormatFixed(mm / UnitFactor(unit), decimals);
}

wxString FormatLengthWithUnit(double mm, int unit, int decimals)
{
    return FormatLength(mm, unit, decimals) + (unit == 2 ? " inch" : unit == 1 ? " cm" : " mm");
}

int32_t ReadIntText(const wxString& text)
{
    std::string s = text.utf8_string();
    const char* start = s.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(start, &end, 10);
    if (end == start)
        return 0;
    // strtoll stops at the 64-bit limits on overflow, so even longer digit strings end up at the
    // right 32-bit limit here.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

std::string ToLocal8Bit(const wxString& text)
{
    wxCharBuffer b = text.mb_str(*wxConvCurrent);
    if (!b.data() || (b.length() == 0 && !text.empty()))
        return std::string();
    return std::string(b.data(), b.length());
}

}  // namespace orvane
