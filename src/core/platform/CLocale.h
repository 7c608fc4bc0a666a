// The "C" locale for numbers in files and cutter streams: "." whatever the user's locale.
#pragma once
#include <locale.h>

namespace orvane {
inline locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}
}
