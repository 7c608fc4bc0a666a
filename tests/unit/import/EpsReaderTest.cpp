// The PostScript importer's reader: line ends, tokens, comment lines, empty dash arrays and the
// numbers of drawings.
#include "import/cEpsReader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Splits texts into tokens through a fresh reader each time, and compares the tokens, the
// empty-dash note and parsed numbers with expected values. SetText loads a reader before NextToken
// is called, and a null token ends the text. ReadNumber is static, so it is tested without a
// reader, first on a table of odd spellings, then on generated decimals.
std::vector<std::string> TokensOf(const std::string& text)
{
    cEpsReader r;
    r.SetText(std::vector<char>(text.begin(), text.end()));
    std::vector<std::string> out;
    for (char* t; (t = r.NextToken()) != nullptr;)
        out.push_back(t);
    return out;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

TEST(EpsReader, Tokens)
{
    // The explicit length 16 keeps the bytes after the zero, where a plain literal would stop at
    // "1 2 m". In the last case 4094 blanks and "a" make 4095 characters, so the cut falls inside
    // "ab".
    const TokenCase cases[] = {
        {"blanks and line ends", "1 2 m\n3 4 l\r5 6 l\r\n h", {"1", "2", "m", "3", "4", "l", "5", "6", "l", "h"}},
        {"brackets split, tabs do not", "[1 2]0 d\tx", {"1", "2", "0", "d\tx"}},
        {"a zero byte ends what is read of a line", std::string("1 2 m\0 9 9 l\n3 l", 16), {"1", "2", "m", "3", "l"}},
        {"no line end at the end", "0 g", {"0", "g"}},
        {"empty lines and blank lines", "\n\n   \r\n q", {"q"}},
        {"a long comment line has no tokens", "%%Title: a drawing with a long title\nQ", {"Q"}},
        {"a short comment line has", "%%EOF\n", {"%%EOF"}},
        {"a line longer than the buffer goes on as the next line",
         std::string(4094, ' ') + "ab cd\n", {"a", "b", "cd"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TokensOf(c.text), c.tokens);
    }
}

TEST(EpsReader, EmptyDashArraysAreNoted)
{
    for (const char* line : {"[] 0 d", "[ ] 0 d", "x [ ] 0 d"}) {
        cEpsReader r;
        std::string s = line;
        r.SetText(std::vector<char>(s.begin(), s.end()));
        // One call is enough: the note is already set when the first token returns, even for the
        // array standing after "x".
        r.NextToken();
        EXPECT_EQ(r.emptyDashSeen, 1) << line;
    }
    cEpsReader r;
    std::string s = "[3 2] 0 d [  ]";
    r.SetText(std::vector<char>(s.begin(), s.end()));
    r.NextToken();
    EXPECT_EQ(r.emptyDashSeen, 0);
}

TEST(EpsReader, NumbersAsDrawingsWriteThem)
{
    struct NumberCase {
        const char* token;
        double value;
    };
    // Reading stops at the first character that does not fit, so "1.2.3" gives 1.2; no digits,
    // infinity or overflow give 0.
    const NumberCase cases[] = {
        {"0", 0},        {"12", 12},         {"-12.375", -12.375}, {".5", 0.5},   {"-.25", -0.25},
        {"5.", 5},       {"1e3", 1000},      {"2,5", 2.5},         {"0x10", 16},  {"1.2.3", 1.2},
        {"12abc", 12},   {"-", 0},           {".", 0},             {"-inf", 0},   {"1e999", 0},
        {"0.000000000000000123", 1.23e-16},  {"123456789012345678", 123456789012345678.0},
        {"1..2", 1},     {"-.", 0},          {"--1", 0},           {"1-2", 1},    {".5.", 0.5},
        {"123456789012345", 123456789012345.0},                    {"-1234567.89012345", -1234567.89012345},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(cEpsReader::ReadNumber(c.token), c.value) << c.token;
    // -0 equals 0 in a comparison, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(cEpsReader::ReadNumber("-0")));
}

// The plain decimals take a quick way: the value is the correctly rounded one, bit for bit what
// the general reading gives, for every length up to the digits a double holds.
TEST(EpsReader, PlainDecimalsReadExactly)
{
    // The fixed seed makes every run try the same numbers.
    uint64_t seed = 99;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int digits = 1 + int((seed >> 20) % 15);
        // A point of 0 or of digits writes none: with 3 digits, 1 gives "d.dd" and 3 is never
        // reached by d.
        const int point = int((seed >> 30) % uint64_t(digits + 1));
        std::string s = (seed >> 40) & 1 ? "-" : "";
        uint64_t r = seed;
        for (int d = 0; d < digits; ++d) {
            if (d == point && point > 0)
                s += '.';
            s += char('0' + (r % 10));
            r = r / 10 + (seed >> (d + 3));
        }
        double expected = 0;
        std::from_chars(s.data(), s.data() + s.size(), expected);
        ASSERT_EQ(cEpsReader::ReadNumber(s.c_str()), expected) << s;
    }
}

}  // namespace
