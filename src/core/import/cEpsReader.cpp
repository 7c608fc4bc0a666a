#include "import/cEpsReader.h"

#include "document/cDocument.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

void cEpsReader::SetText(std::vector<char> bytes)
{
    if (!lineBuffer)
        lineBuffer.reset(new char[kLineBufferSize]());
    text = std::move(bytes);
    readPos = 0;
    eofFlag = false;
    tokenPos = nullptr;
    currentToken = nullptr;
    plainToken = nullptr;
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
    plainToken = nullptr;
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
    const char* after = ScanPlainDecimal(token, &plain);
    if (after && *after == 0)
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
