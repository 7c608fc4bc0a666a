// The host's text type as the plug-in uses it. The text is kept as UTF-8; the platform encoding
// of this system's file names and texts is UTF-8 as well. Bytes that are not valid in the
// encoding throw ai::Error, so a path that cannot be represented never turns into an empty one.
#pragma once

#include "framework/Error.h"

#include <string>

typedef ai::int32 AICharacterEncoding;
constexpr AICharacterEncoding kAIPlatformCharacterEncoding = 0;

namespace ai {

class UnicodeString {
public:
    UnicodeString() = default;
    explicit UnicodeString(const char* text, AICharacterEncoding encoding = kAIPlatformCharacterEncoding)
        : UnicodeString(std::string(text ? text : ""), encoding)
    {
    }
    explicit UnicodeString(const std::string& text, AICharacterEncoding encoding = kAIPlatformCharacterEncoding)
    {
        if (encoding != kAIPlatformCharacterEncoding || !IsUtf8(text))
            throw ai::Error(kBadParameterErr);
        utf8 = text;
    }
    static UnicodeString FromPlatform(const std::string& text) { return UnicodeString(text); }

    UnicodeString& append(const UnicodeString& more)
    {
        utf8 += more.utf8;
        return *this;
    }
    bool empty() const { return utf8.empty(); }
    std::string as_Platform() const { return utf8; }
    std::string as_UTF8() const { return utf8; }
    bool operator==(const UnicodeString& other) const { return utf8 == other.utf8; }

private:
    // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates.
    static bool IsUtf8(const std::string& s)
    {
        size_t i = 0, n = s.size();
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            size_t len;
            unsigned long cp;
            if (c < 0x80) {
                ++i;
                continue;
            } else if (c >= 0xC2 && c <= 0xDF) {
                len = 2;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                len = 3;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                len = 4;
                cp = c & 0x07;
            } else {
                return false;
            }
            if (i + len > n)
                return false;
            for (size_t k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
                return false;
            i += len;
        }
        return true;
    }

    std::string utf8;
};

}
