// The values that stand as operands in a page's content (arrays, dictionaries, strings, names and
// numbers in PDF syntax). The file's own objects are read through libqpdf (PdfFile.h); a content
// stream's operators and operands are ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PdfValue {
    enum Kind : uint8_t { Null, Bool, Number, Name, String, Array, Dict, Ref };
    Kind kind = Null;
    double number = 0;          // Number; Bool as 0 or 1; Ref: the object number
    std::string text;           // Name without "/", String as its bytes
    std::vector<PdfValue> items;                             // Array
    std::vector<std::pair<std::string, PdfValue>> entries;   // Dict

    const PdfValue* Get(const char* key) const;
    bool IsName(const char* name) const { return kind == Name && text == name; }
    bool IsNumber() const { return kind == Number; }
};

// Reads one value at p (comments and blanks first); p moves behind it. False when no value
// stands there. depth bounds the nesting of arrays and dictionaries.
bool ParsePdfValue(const char* data, size_t size, size_t& p, PdfValue& out, int depth = 0);
void SkipPdfSpace(const char* data, size_t size, size_t& p);
inline bool IsPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
inline bool IsPdfDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}
