// Whole numbers as decimal text, the same text as std::to_chars and "%d", written straight into
// place: the cutter stream writes its coordinates this way, and settings their numbers.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The decimal digits of v, with a minus sign when negative (at most 20 characters); returns the
// end. The same text as std::to_chars, written straight into place two digits at a time.
inline char* WriteDecimal(char* out, int64_t v)
{
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    uint64_t u = uint64_t(v);
    if (v < 0) {
        *out++ = '-';
        u = 0 - u;
    }
    if (u < 10) {
        *out = char('0' + u);
        return out + 1;
    }
    static const uint64_t kPowers[20] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                         10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                         100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                         100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                         100000000000000000ULL, 1000000000000000000ULL,
                                         10000000000000000000ULL};
    // Digits from the number of bits: 1233 / 4096 is just above log10(2).
    int digits = ((64 - __builtin_clzll(u)) * 1233) >> 12;
    digits += u >= kPowers[digits];
    char* const end = out + digits;
    char* p = end;
    if (u < 0x100000000ULL) {
        // Cutter coordinates: the same in 32 bits, which divide faster.
        uint32_t w = uint32_t(u);
        while (w >= 100) {
            const uint32_t q = w / 100;
            p -= 2;
            std::memcpy(p, kPairs + (w - q * 100) * 2, 2);
            w = q;
        }
        u = w;
    }
    while (u >= 100) {
        const uint64_t q = u / 100;
        p -= 2;
        std::memcpy(p, kPairs + (u - q * 100) * 2, 2);
        u = q;
    }
    if (u >= 10)
        std::memcpy(p - 2, kPairs + u * 2, 2);
    else
        p[-1] = char('0' + u);
    return end;
}

// The decimal text of v as a string.
inline wxString DecimalText(int64_t v)
{
    char buf[24];
    return wxString::FromAscii(buf, std::size_t(WriteDecimal(buf, v) - buf));
}
