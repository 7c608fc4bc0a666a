// The reader under the PostScript importer: the parsed file held whole in memory, read line by
// line (a line ends at CR, LF or CR LF; stdio's end-of-file rules) into a line buffer and split
// into tokens at blanks, line ends and brackets. Tabs do not split, and a zero byte ends what is
// read of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Blanks, line ends and brackets separate tokens; the zero byte ends the line.
struct EpsTokenClasses {
    bool delimiter[256] = {};
    bool stop[256] = {};       // a delimiter or the zero byte
    constexpr EpsTokenClasses()
    {
        for (unsigned char c : {' ', '\r', '\n', '[', ']'})
            delimiter[c] = stop[c] = true;
        stop[0] = true;
    }
};
inline constexpr EpsTokenClasses kEpsTokenClasses{};

class cEpsReader {
public:
    static constexpr int kLineBufferSize = 4608;
    // A longer line is read in pieces of this many characters.
    static constexpr int kLineLength = 4096;

    // Reads bytes from their start.
    void SetText(std::vector<char> bytes);

    // The next token, or null at the end of the text. onLine(line) sees every line read, before
    // it is split.
    template <class OnLine>
    char* NextToken(OnLine onLine)
    {
        char* buf = lineBuffer.get();
        if (tokenPos) {
            if (char* tok = Tokenize(tokenPos))
                return currentToken = tok;
        }
        for (;;) {
            if (!ReadLine(buf, kLineLength)) {
                tokenPos = nullptr;
                return currentToken = nullptr;
            }
            onLine(buf);
            if (char* tok = FirstToken(buf))
                return currentToken = tok;
        }
    }
    char* NextToken()
    {
        return NextToken([](char*) {});
    }

    // Passes tokens over up to the first that holds `word` (which holds no delimiter) and returns
    // that token, or null at the end of the text; lines are read and seen by onLine as NextToken
    // reads them. A line is searched once, not token by token.
    template <class OnLine>
    char* SkipToTokenHolding(const char* word, OnLine onLine)
    {
        char* buf = lineBuffer.get();
        for (char* from = tokenPos;;) {
            if (from) {
                if (char* hit = FindInLine(from, word)) {
                    char* tok = hit;
                    while (tok > from && !IsDelimiter(tok[-1]))
                        --tok;
                    return currentToken = Tokenize(tok);
                }
            }
            if (!ReadLine(buf, kLineLength)) {
                tokenPos = nullptr;
                return currentToken = nullptr;
            }
            onLine(buf);
            from = LineTokens(buf);
        }
    }

    // A number token as drawings write it; a comma counts as the decimal point and "0x" starts
    // a hexadecimal number. A token that is no number reads 0.
    static double ReadNumber(const char* token);
    // A token the importer reads as a number: it starts with a digit, "-" or ".".
    static bool IsNumber(const char* token)
    {
        const char c = token[0];
        return (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    int GetChar();
    void UngetChar();
    bool AtEnd() const { return eofFlag; }
    // At most bufSize - 1 characters of the next line, with its line end as "\n" when there is
    // room for it; null at the end of the text.
    char* ReadLine(char* buffer, int bufSize);
    // strstr for a word whose first character is rare in the line: the library's search for
    // one character finds the places to compare.
    static char* FindInLine(char* line, const char* word)
    {
        const size_t rest = std::strlen(word + 1);
        for (char* p = line; (p = std::strchr(p, word[0])) != nullptr; ++p)
            if (std::strncmp(p + 1, word + 1, rest) == 0)
                return p;
        return nullptr;
    }
    // The first token of a line just read; a comment line of 32 characters or more has none.
    // Notes an empty dash array ("[]" or "[ ]") in the line.
    char* FirstToken(char* line);
    // Where the tokens of a line just read begin: the line itself, or null for a comment line of
    // 32 characters or more. Notes an empty dash array as FirstToken does.
    char* LineTokens(char* line);
    static bool IsDelimiter(char c) { return kEpsTokenClasses.delimiter[static_cast<unsigned char>(c)]; }
    static bool EndsToken(char c) { return kEpsTokenClasses.stop[static_cast<unsigned char>(c)]; }
    // The token at start, or null when only delimiters are left; the line is split in place.
    // A plain decimal is read on the way (see TokenNumber).
    char* Tokenize(char* start)
    {
        char* p = start;
        while (IsDelimiter(*p))
            ++p;
        if (!*p) {
            tokenPos = p;
            return nullptr;
        }
        char* tok = p;
        const char* after = ScanPlainDecimal(tok, &plainValue);
        if (after && EndsToken(*after)) {
            plainToken = tok;
            p += after - tok;
        } else {
            plainToken = nullptr;
            while (!EndsToken(*p))
                ++p;
        }
        if (*p) {
            *p = 0;
            ++p;
        }
        tokenPos = p;
        return tok;
    }
    // ReadNumber of a token this reader returned last, without reading it again.
    double TokenNumber(const char* token) const
    {
        return token == plainToken ? plainValue : ReadNumber(token);
    }

    // The plain decimals of drawings ("-12.375"): at most 15 digits, so that the digits and the
    // power of ten are exact doubles and one division gives the correctly rounded value that
    // from_chars gives. Returns where the number ends, with its value, or null when p holds no
    // such number.
    static const char* ScanPlainDecimal(const char* p, double* value)
    {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = *p == '-';
        p += negative;
        uint64_t digits = 0;
        const char* start = p;
        unsigned d;
        while ((d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
            digits = digits * 10 + d;
            ++p;
        }
        ptrdiff_t count = p - start, fraction = 0;
        if (*p == '.') {
            const char* decimals = ++p;
            while ((d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
                digits = digits * 10 + d;
                ++p;
            }
            fraction = p - decimals;
            count += fraction;
        }
        if (count == 0 || count > 15)
            return nullptr;
        double v = double(digits);
        if (fraction > 0)
            v /= kPowers[fraction];
        *value = negative ? -v : v;
        return p;
    }

    std::vector<char> text;
    size_t readPos = 0;
    bool eofFlag = false;
    char* tokenPos = nullptr;          // where the tokenizer goes on in the line buffer
    char* currentToken = nullptr;
    std::unique_ptr<char[]> lineBuffer;
    int32_t emptyDashSeen = 0;
    // The last token the tokenizer read as a plain decimal, and its value.
    const char* plainToken = nullptr;
    double plainValue = 0;
};
