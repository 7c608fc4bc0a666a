#include "import/cEpsReader.h"

#include "document/cDocument.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Blanks, line ends and brackets separate tokens; the zero byte ends the line.
struct TokenClasses {
    bool delimiter[256] = {};
    bool stop[256] = {};       // a delimiter or the zero byte
    constexpr TokenClasses()
    {
        for (unsigned char c : {' ', '\r', '\n', '[', ']'})
            delimiter[c] = stop[c] = true;
        stop[0] = true;
    }
};
constexpr TokenClasses kTokenClasses;

inline bool EndsToken(char c) { return kTokenClasses.stop[static_cast<unsigned char>(c)]; }

// The plain decimals of drawings ("-12.375"): with at most 15 digits the digits and the power of
// ten are exact doubles, so one division gives the correctly rounded value that from_chars gives.
bool ReadPlainDecimal(const char* token, double* out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = token;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (;; ++p) {
        const unsigned d = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (d < 10) {
            digits = digits * 10 + d;
            ++count;
            if (fraction >= 0)
                ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (*p != 0 || count == 0 || count > 15)
        return false;
    double v = double(digits);
    if (fraction > 0)
        v /= kPowers[fraction];
    *out = negative ? -v : v;
    return true;
}

}  // namespace

void cEpsReader::SetText(std::vector<char> bytes)
{
    if (!lineBuffer)
        lineBuffer.reset(new char[kLineBufferSize]());
    text = std::move(bytes);
    readPos = 0;
    eofFlag = false;
    tokenPos = nullptr;
    currentToken = nullptr;
}

int cEpsReader::GetChar()
{
    if (readPos >= text.size()) {
        eofFlag = true;
        return EOF;
    }
    return static_cast<unsigned char>(text[readPos++]);
}

void cEpsReader::UngetChar()
{
    if (readPos > 0)
        --readPos;
}

char* cEpsReader::ReadLine(char* buffer, int bufSize)
{
    if (bufSize < 1 || eofFlag)
        return nullptr;
    const size_t room = size_t(bufSize - 1);
    const size_t left = text.size() - readPos;
    const char* start = text.data() + readPos;
    size_t scan = left < room ? left : room;
    // The line runs up to the first CR or LF within reach.
    const void* lf = std::memchr(start, '\n', scan);
    size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : scan;
    if (const void* cr = std::memchr(start, '\r', n))
        n = size_t(static_cast<const char*>(cr) - start);
    std::memcpy(buffer, start, n);
    readPos += n;
    if (n < scan) {
        // A line end: CR, LF or CR LF, stored as "\n" when there is room for it.
        int c = GetChar();
        if (c == '\r') {
            int d = GetChar();
            if (d != '\n' && d != EOF)
                UngetChar();
        }
        buffer[n++] = '\n';
        buffer[n] = 0;
        return buffer;
    }
    if (n == room) {
        buffer[n] = 0;
        // A line end right behind a full buffer belongs to this line.
        int c = GetChar();
        if (c == '\r') {
            int d = GetChar();
            if (d != '\n' && d != EOF)
                UngetChar();
        } else if (c != '\n' && c != EOF) {
            UngetChar();
        }
        return buffer;
    }
    // The end of the text.
    GetChar();
    buffer[n] = 0;
    return n > 0 ? buffer : nullptr;
}

bool cEpsReader::IsDelimiter(char c)
{
    return kTokenClasses.delimiter[static_cast<unsigned char>(c)];
}

char* cEpsReader::Tokenize(char* start)
{
    char* p = start;
    while (IsDelimiter(*p))
        ++p;
    if (!*p) {
        tokenPos = p;
        return nullptr;
    }
    char* tok = p;
    while (!EndsToken(*p))
        ++p;
    if (*p) {
        *p = 0;
        ++p;
    }
    tokenPos = p;
    return tok;
}

char* cEpsReader::LineTokens(char* line)
{
    for (const char* b = line; (b = std::strchr(b, '[')) != nullptr; ++b)
        if (b[1] == ']' || (b[1] == ' ' && b[2] == ']')) {
            emptyDashSeen = 1;
            break;
        }
    size_t length;
    if (line[0] == '%' && (length = std::strlen(line)) >= 32) {
        tokenPos = line + length;
        return nullptr;
    }
    return line;
}

char* cEpsReader::FirstToken(char* line)
{
    char* start = LineTokens(line);
    return start ? Tokenize(start) : nullptr;
}

double cEpsReader::ReadNumber(const char* token)
{
    double plain;
    if (ReadPlainDecimal(token, &plain))
        return plain;
    const char* end = token;
    while (*end)
        ++end;
    // The rare tokens with a comma or a hexadecimal prefix take the document's own reading.
    for (const char* p = token; p < end; ++p)
        if (*p == ',' || *p == 'x' || *p == 'X')
            return ParseNumber(token);
    double d = 0;
    auto r = std::from_chars(token, end, d);
    if (r.ec != std::errc() || !std::isfinite(d))
        return 0.0;
    return d;
}
