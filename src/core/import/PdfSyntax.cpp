/*
 * Turns bytes in PDF syntax into a tree of PdfValue. ParsePdfValue looks at the first byte after
 * blanks and comments, picks the kind of value from it, and calls itself for what arrays and
 * dictionaries hold. Data and size stay the same throughout, while the position p is shared by
 * reference, so each step goes on where the last one stopped. Broken input costs as little as
 * possible: a container passes over what it cannot read, and one cut off by the end of the data
 * still counts as a value.
 */
#include "import/PdfSyntax.h"

#include <charconv>
#include <string>

namespace {

// The outermost value has depth 0, so depth 64 is still read and 65 refused. This bounds the
// recursion, and with it the stack that deeply nested input can use.
constexpr int kMaxDepth = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit's value 0 to 15, or -1 for another character, which callers test by sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsRegular(char c) { return !IsPdfSpace(c) && !IsPdfDelimiter(c); }

// An unsigned integer of at most 9 digits at p; p moves behind it.
bool ReadInteger(const char* d, size_t size, size_t& p, long& v)
{
    size_t start = p;
    long x = 0;
    while (p < size && IsDigit(d[p]) && p - start < 10)
        x = x * 10 + (d[p++] - '0');
    // Ten or more digits are refused, so an accepted value fits a 32-bit long. On failure p may
    // have moved, which is why the caller passes a copy of its position.
    if (p == start || p - start > 9 || (p < size && IsDigit(d[p])))
        return false;
    v = x;
    return true;
}

// Takes a run of digits and points and converts as much of it as makes sense: "1.2.3" moves p past
// all of it and gives 1.2. Exponents are not part of the run. Without a digit or point after the
// sign, p goes back to where it was.
bool ParseNumberAt(const char* d, size_t size, size_t& p, double& v)
{
    size_t start = p;
    bool negative = false;
    // The first sign decides, so "--5" gives -5.
    if (p < size && (d[p] == '+' || d[p] == '-')) {
        negative = d[p] == '-';
        ++p;
    }
    // Some writers double the sign ("--5"); the number is then read from its digits.
    while (p < size && (d[p] == '-' || d[p] == '+'))
        ++p;
    size_t digits = p;
    while (p < size && (IsDigit(d[p]) || d[p] == '.'))
        ++p;
    if (p == digits) {
        p = start;
        return false;
    }
    double x = 0;
    const char* b = d + digits;
    // "5." and ".5" are numbers; from_chars wants a digit before the point.
    std::string tmp;
    if (*b == '.') {
        tmp = "0" + std::string(b, d + p);
        std::from_chars(tmp.data(), tmp.data() + tmp.size(), x);
    } else {
        std::from_chars(b, d + p, x);
    }
    v = negative ? -x : x;
    return true;
}

}

// A linear search: of duplicate keys the first wins. The pointer leads into entries and holds only
// while they stay unchanged.
const PdfValue* PdfValue::Get(const char* key) const
{
    if (kind != Dict)
        return nullptr;
    for (const auto& e : entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

void SkipPdfSpace(const char* d, size_t size, size_t& p)
{
    while (p < size) {
        if (IsPdfSpace(d[p])) {
            ++p;
        } else if (d[p] == '%') {
            // Stops at the line end, which the next round skips as a blank.
            while (p < size && d[p] != '\n' && d[p] != '\r')
                ++p;
        } else {
            break;
        }
    }
}

bool ParsePdfValue(const char* d, size_t size, size_t& p, PdfValue& out, int depth)
{
    SkipPdfSpace(d, size, p);
    if (p >= size || depth > kMaxDepth)
        return false;
    // Clears what a reused value held before, since the branches below append to text, items and
    // entries.
    out = PdfValue();
    char c = d[p];
    if (c == '/') {
        ++p;
        out.kind = PdfValue::Name;
        while (p < size && IsRegular(d[p])) {
            // "#41" becomes 4 * 16 + 1 = 65, "A". A "#" without two hex digits behind it stays as
            // it is.
            if (d[p] == '#' && p + 2 < size && HexValue(d[p + 1]) >= 0 && HexValue(d[p + 2]) >= 0) {
                out.text += char(HexValue(d[p + 1]) * 16 + HexValue(d[p + 2]));
                p += 3;
            } else {
                out.text += d[p++];
            }
        }
        return true;
    }
    if (c == '(') {
        ++p;
        out.kind = PdfValue::String;
        // Balanced inner parentheses belong to the text; only the one that brings the count to 0
        // ends the string and is left out.
        int nesting = 1;
        while (p < size) {
            char x = d[p++];
            if (x == '\\' && p < size) {
                char e = d[p++];
                switch (e) {
                case 'n': out.text += '\n'; break;
                case 'r': out.text += '\r'; break;
                case 't': out.text += '\t'; break;
                case 'b': out.text += '\b'; break;
                case 'f': out.text += '\f'; break;
                // A backslash before a line end joins the lines and adds nothing; CR LF counts as
                // one line end.
                case '\r':
                    if (p < size && d[p] == '\n')
                        ++p;
                    break;
                case '\n': break;
                default:
                    // Up to three octal digits: "\101" gives 65, "A".
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && p < size && d[p] >= '0' && d[p] <= '7'; ++k)
                            v = v * 8 + (d[p++] - '0');
                        out.text += char(v);
                    } else {
                        out.text += e;
                    }
                }
                continue;
            }
            if (x == '(')
                ++nesting;
            else if (x == ')' && --nesting == 0)
                break;
            out.text += x;
        }
        return true;
    }
    if (c == '<') {
        if (p + 1 < size && d[p + 1] == '<') {
            p += 2;
            out.kind = PdfValue::Dict;
            for (;;) {
                SkipPdfSpace(d, size, p);
                if (p >= size)
                    return true;
                if (d[p] == '>') {
                    p += p + 1 < size && d[p + 1] == '>' ? 2 : 1;
                    return true;
                }
                PdfValue key;
                size_t keyAt = p;
                if (!ParsePdfValue(d, size, p, key, depth + 1) || key.kind != PdfValue::Name) {
                    // A stray word: passed over, so that a broken entry costs only itself.
                    if (p == keyAt)
                        ++p;
                    continue;
                }
                PdfValue value;
                size_t valueAt = p;
                if (!ParsePdfValue(d, size, p, value, depth + 1)) {
                    // A ">" is left in place, so that the next round closes the dictionary after a
                    // key without a value.
                    if (p == valueAt && p < size && d[p] != '>')
                        ++p;
                    continue;
                }
                out.entries.emplace_back(std::move(key.text), std::move(value));
            }
        }
        ++p;
        out.kind = PdfValue::String;
        int hi = -1;
        while (p < size && d[p] != '>') {
            int v = HexValue(d[p++]);
            if (v < 0)
                continue;
            if (hi < 0) {
                hi = v;
            } else {
                out.text += char(hi * 16 + v);
                hi = -1;
            }
        }
        // An odd last digit counts as the high half of a byte: "<7>" gives 0x70.
        if (hi >= 0)
            out.text += char(hi * 16);
        if (p < size)
            ++p;
        return true;
    }
    if (c == '[') {
        ++p;
        out.kind = PdfValue::Array;
        for (;;) {
            SkipPdfSpace(d, size, p);
            if (p >= size)
                return true;
            if (d[p] == ']') {
                ++p;
                return true;
            }
            PdfValue item;
            size_t at = p;
            // A failed item that did not move p is passed over by one byte; without that the loop
            // would never end.
            if (!ParsePdfValue(d, size, p, item, depth + 1)) {
                if (p == at)
                    ++p;
                continue;
            }
            out.items.push_back(std::move(item));
        }
    }
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
        size_t start = p;
        double v = 0;
        if (!ParseNumberAt(d, size, p, v))
            return false;
        out.kind = PdfValue::Number;
        out.number = v;
        // "12 0 R" is a reference.
        if (IsDigit(c)) {
            size_t q = start;
            long number = 0, generation = 0;
            // q == p holds only when the number was plain digits, so "12.5 0 R" is no reference.
            // The look ahead runs on q; p stays behind the first number unless the "R" is found,
            // and "12 0 5" gives just 12.
            if (ReadInteger(d, size, q, number) && q == p) {
                SkipPdfSpace(d, size, q);
                if (ReadInteger(d, size, q, generation)) {
                    SkipPdfSpace(d, size, q);
                    if (q < size && d[q] == 'R' && (q + 1 >= size || !IsRegular(d[q + 1]))) {
                        out.kind = PdfValue::Ref;
                        out.number = double(number);
                        p = q + 1;
                    }
                }
            }
        }
        return true;
    }
    if (IsRegular(c)) {
        size_t start = p;
        while (p < size && IsRegular(d[p]))
            ++p;
        std::string word(d + start, d + p);
        if (word == "true" || word == "false") {
            out.kind = PdfValue::Bool;
            out.number = word == "true" ? 1 : 0;
            return true;
        }
        if (word == "null")
            return true;
        // Another word, such as an operator, is no value; p returns to its first byte so that the
        // caller can read it.
        p = start;
        return false;
    }
    // A closing delimiter or a brace starts no value, and p stays on it.
    return false;
}
