// Pictures, patterns and text in PostScript files, none of which is cut: the data of a picture
// that follows its operator in the file is passed over by its filter's end marker, a cairo
// pattern's cell is left out where it is defined (the shape it fills is the object, in the cell's
// first colour), a cairo clip that only frames a picture is no outline, and text the reader
// cannot turn into outlines is counted so that the user hears about it.
#include "import/cEpsImport.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

bool IsPictureOperator(const char* t)
{
    return std::strcmp(t, "image") == 0 || std::strcmp(t, "colorimage") == 0 || std::strcmp(t, "imagemask") == 0 ||
           std::strcmp(t, "cairo_image") == 0 || std::strcmp(t, "cairo_imagemask") == 0;
}

bool IsNumberToken(const char* t)
{
    char c = t[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}

// Names that no operator table holds, and cairo's "image". True when the token was dealt with.
bool cEpsImport::PerformNamed()
{
    const char* t = currentToken;
    if (skipping || !t)
        return false;
    const bool cairo = dialect == EPS_DIALECT_CAIRO;
    // A path made the clip is cut only where something paints it: in files other than cairo's
    // a fill or stroke right behind the clip; the next path or the end of the file drops it.
    if (!cairo && pathState == 0 &&
        (std::strcmp(t, "clip") == 0 || std::strcmp(t, "eoclip") == 0 || std::strcmp(t, "W") == 0 ||
         std::strcmp(t, "W*") == 0)) {
        clipPathOpen = true;
        return true;
    }
    // PostScript's own colour words, where the producer's table does not have them (pstoedit
    // writes its colours so), with their numbers in front: PostScript has one colour, for fills
    // and strokes alike, so no stroke colour of its own is left in force.
    if (!cairo && !bareOperator && std::strcmp(t, "setcmykcolor") == 0) {
        DoColour(26);
        strokeColour = 0;
        return true;
    }
    if (!cairo && !bareOperator && std::strcmp(t, "setgray") == 0) {
        DoColour(31);
        strokeColour = 0;
        return true;
    }
    if (!cairo && std::strcmp(t, "newpath") == 0) {
        EndPathUnpainted();
        return true;
    }
    switch (t[0]) {
    case 'c':
        // The picture data that a following picture operator reads stands right behind it.
        if (std::strcmp(t, "currentfile") == 0) {
            inlineData = InlineData::Unknown;
            return true;
        }
        break;
    case '/':
        if (inlineData == InlineData::Unknown && std::strcmp(t, "/ASCII85Decode") == 0) {
            inlineData = InlineData::Ascii85;
            return true;
        }
        if (inlineData == InlineData::Unknown && std::strcmp(t, "/ASCIIHexDecode") == 0) {
            inlineData = InlineData::AsciiHex;
            return true;
        }
        if (cairo && std::strcmp(t, "/CairoPattern") == 0) {
            SkipPatternCell();
            return true;
        }
        if (std::strcmp(t, "/AI11Text") == 0)
            ++textObjects;
        break;
    case 'r':
        if (cairo && std::strcmp(t, "rectfill") == 0) {
            CairoRectFill();
            return true;
        }
        break;
    case 's':
        // The shape the pattern fills next takes the cell's first colour, as a gradient's
        // shape takes its first stop's.
        if (cairo && std::strcmp(t, "setpattern") == 0) {
            currentCustomColour = CairoPatternColour();
            return true;
        }
        // A gradient paints the clip in force.
        if (cairo && std::strcmp(t, "shfill") == 0) {
            CairoPaintClip(CairoClipPaint::Shading);
            return true;
        }
        break;
    case 'B':
    case 'T':
        // Text: cairo's text blocks of glyph runs, Illustrator's text objects.
        if (cairo ? std::strcmp(t, "BT") == 0 : dialect != EPS_DIALECT_AUTOCAD && std::strcmp(t, "To") == 0) {
            ++textObjects;
            return true;
        }
        break;
    case '%':
        if (std::strcmp(t, "%AI11_BeginTextDocument") == 0)
            ++textObjects;
        return false;
    default:
        break;
    }
    if (IsPictureOperator(t)) {
        // A picture is left out, unless a shape clips it: that shape is the outline.
        if (!cairo || !CairoPaintClip(CairoClipPaint::Picture))
            ++pictureCount;
        // Without a source in the file the data was given before; cairo's "image" then
        // begins a skipped block that its "~>" ends.
        if (inlineData == InlineData::None || inlineData == InlineData::Unknown) {
            inlineData = InlineData::None;
            return !(cairo && std::strcmp(t, "image") == 0);
        }
        SkipInlineData();
        return true;
    }
    return false;
}

void cEpsImport::SkipInlineData()
{
    InlineData kind = inlineData;
    inlineData = InlineData::None;
    if (kind != InlineData::Ascii85 && kind != InlineData::AsciiHex)
        return;
    const char* marker = kind == InlineData::Ascii85 ? "~>" : ">";
    SkipToTokenHolding(marker, [this](char* line) { SeeLine(line); });
    // The data's last piece is no token of the drawing (it may well begin with "(").
    if (currentToken)
        currentToken += std::strlen(currentToken);
}

// "%%BeginData: count [kind [Bytes|Lines]]" and "%%BeginBinary: count" declare the length of the
// data behind them, which a procedure reads from the file and which may hold any byte. When that
// much data ends right at its end comment, all of it is passed over; a count that misses the end
// comment is not trusted and nothing is passed over.
void cEpsImport::PassDeclaredData(const char* line)
{
    const char* endComment;
    const char* p;
    if (std::strncmp(line, "%%BeginData:", 12) == 0) {
        endComment = "%%EndData";
        p = line + 12;
    } else if (std::strncmp(line, "%%BeginBinary:", 14) == 0) {
        endComment = "%%EndBinary";
        p = line + 14;
    } else {
        return;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*p))
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    uint64_t count = 0;
    if (std::from_chars(digits, p, count).ec != std::errc() || !(blank(*p) || *p == '\n' || *p == 0))
        return;
    bool lines = false;
    for (int word = 0; word < 2; ++word) {
        while (blank(*p))
            ++p;
        const char* w = p;
        while (*p && !blank(*p) && *p != '\n')
            ++p;
        lines = word == 1 && size_t(p - w) == 5 && std::strncmp(w, "Lines", 5) == 0;
    }
    const size_t size = text.size();
    size_t pos = readPos;
    if (lines) {
        for (uint64_t n = 0; n < count && pos < size; ++n) {
            while (pos < size && text[pos] != '\n' && text[pos] != '\r')
                ++pos;
            if (pos < size && text[pos] == '\r')
                ++pos;
            if (pos < size && text[pos] == '\n')
                ++pos;
        }
    } else {
        if (count > size - pos)
            return;
        pos += size_t(count);
    }
    while (pos < size && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
    const size_t n = std::strlen(endComment);
    if (size - pos >= n && std::memcmp(text.data() + pos, endComment, n) == 0)
        readPos = pos;
}

// "/CairoPattern { ... } bind def": the cell is painted where the pattern fills, never where it is
// defined. Its first colour is kept for the shapes it fills.
void cEpsImport::SkipPatternCell()
{
    int depth = 0;
    bool opened = false;
    bool coloured = false;
    float numbers[3] = {0, 0, 0};
    int count = 0;
    patternColour = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
    while (NextToken()) {
        const char* t = currentToken;
        for (const char* p = t; *p; ++p) {
            if (*p == '{') {
                ++depth;
                opened = true;
            } else if (*p == '}') {
                --depth;
            }
        }
        if (opened && depth <= 0)
            break;
        if (IsNumberToken(t)) {
            numbers[0] = numbers[1];
            numbers[1] = numbers[2];
            double v = 0;
            std::from_chars(t, t + std::strlen(t), v);
            numbers[2] = float(v);
            ++count;
            continue;
        }
        if (!coloured && count >= 3 && std::strcmp(t, "rg") == 0) {
            patternColour = MakeColourWord(NearestByte(numbers[0]), NearestByte(numbers[1]), NearestByte(numbers[2]),
                                           COLOUR_GIVEN);
            coloured = true;
        } else if (!coloured && count >= 1 && std::strcmp(t, "g") == 0) {
            uint8_t v = NearestByte(numbers[2]);
            patternColour = MakeColourWord(v, v, v, COLOUR_GIVEN);
            coloured = true;
        }
        count = 0;
    }
    ClearOperands();
    if (currentToken)
        currentToken += std::strlen(currentToken);
}
