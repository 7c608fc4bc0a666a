/*
 * Turns line-based contour data from a file or from memory into paths of the document. Both entry
 * points put a stream in `file` and hand it to ReadOpenFile, which checks the start, empties the
 * drawing and dispatches on keyword lines; the reader chosen for a keyword then consumes further
 * lines of that same stream. Paths go through EndFigure and MoveTo, so a finished path is closed
 * when the next one begins or the input ends. Init has to come first, since it supplies the
 * document and colour used throughout.
 */
#include "import/cContourReader.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct Keyword {
    const char* text;
    int code;
};
// Matched by prefix, first hit wins. No entry is the beginning of another, so their order is free;
// a new one that is must stand after the longer word.
const Keyword kKeywords[] = {
    {"EOL", cContourReader::KW_EOL},         {"VERTEX", cContourReader::KW_VERTEX},
    {"SPLINE", cContourReader::KW_SPLINE},   {"CONTOUR", cContourReader::KW_CONTOUR},
    {"SEQEND", cContourReader::KW_SEQEND},   {"ENDSEC", cContourReader::KW_ENDSEC},
};

struct GroupCodeEntry {
    long value;
    int code;
};
const GroupCodeEntry kGroupCodes[] = {
    {10, cContourReader::GC_X1}, {20, cContourReader::GC_Y1}, {30, cContourReader::GC_Z1},
    {11, cContourReader::GC_X2}, {21, cContourReader::GC_Y2}, {31, cContourReader::GC_Z2},
};

// Numbers beyond float range and NaN become 0, so 1e40 is read as 0 and no infinity reaches the
// path calls.
float ToFloat(double v)
{
    float f = float(v);
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace

cContourReader::~cContourReader()
{
    if (file)
        std::fclose(file);
}

void cContourReader::Init(cDocument* doc)
{
    // The document is borrowed: the destructor closes the stream but leaves the document alone.
    document = doc;
    colour = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
    std::memset(keywordLine, 0, sizeof keywordLine);
    std::memset(valueLine, 0, sizeof valueLine);
    file = nullptr;
    currentPoint[0] = currentPoint[1] = 0;
    pathOpen = false;
    pathHasSegment = false;
}

int cContourReader::KeywordCode(const char* line)
{
    for (const Keyword& k : kKeywords)
        if (std::strncmp(line, k.text, std::strlen(k.text)) == 0)
            return k.code;
    return -1;
}

int cContourReader::GroupCode(const char* line)
{
    char* end = nullptr;
    // strtol passes over leading blanks and stops at the line end, so " 10" gives 10 and then
    // GC_X1. A line without a number leaves `end` at its start.
    long v = std::strtol(line, &end, 10);
    if (end == line)
        return -1;
    for (const GroupCodeEntry& g : kGroupCodes)
        if (g.value == v)
            return g.code;
    return -1;
}

// The buffer must hold 256 bytes. At the end of input it is left as an empty string, not with the
// previous line.
bool cContourReader::ReadLine(char* buffer)
{
    // A line longer than the buffer is read in several goes.
    if (!file || !std::fgets(buffer, 256, file)) {
        buffer[0] = 0;
        return false;
    }
    return true;
}

bool cContourReader::ReadValueLine(float* value)
{
    if (!ReadLine(valueLine))
        return false;
    *value = ToFloat(ParseNumber(valueLine));
    return true;
}

int cContourReader::NextKeyword()
{
    if (!ReadLine(keywordLine))
        return -2;
    return KeywordCode(keywordLine);
}

int cContourReader::NextGroupCode()
{
    if (!ReadLine(valueLine))
        return -2;
    return GroupCode(valueLine);
}

float cContourReader::ReadValue()
{
    float v = 0;
    ReadValueLine(&v);
    return v;
}

void cContourReader::EndFigure()
{
    // A path without a segment gets no PathClose; the flags are reset either way, so a second call
    // does nothing.
    if (pathOpen && pathHasSegment)
        document->PathClose(colour, colour);
    pathOpen = false;
    pathHasSegment = false;
}

void cContourReader::MoveTo(float x, float y)
{
    EndFigure();
    document->PathMoveTo(x, y);
    pathOpen = true;
}

void cContourReader::LineTo(float x, float y)
{
    document->PathLineTo(x, y);
    pathHasSegment = true;
}

bool cContourReader::Read(const wxString& path)
{
    wxFFile f;
    {
        wxLogNull quiet;
        if (!f.Open(path, "rb")) {
            ReportUnreadable(document, path);
            return false;
        }
    }
    file = f.fp();
    // The stream now belongs to `file`; without the detach, wxFFile would close it a second time.
    f.Detach();
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bool ok = ReadOpenFile(length > 0 ? uint64_t(length) : 0);
    // The error flag has to be read before fclose, after which the stream is gone.
    if (!ok && std::ferror(file))
        ReportUnreadable(document, path);
    std::fclose(file);
    file = nullptr;
    return ok;
}

bool cContourReader::ReadBytes(const std::string& bytes)
{
    // fmemopen wants at least one byte of buffer.
    std::string copy = bytes.empty() ? std::string(1, '\0') : bytes;
    // The stream reads directly from `copy`, which therefore has to outlive it.
    file = fmemopen(&copy[0], bytes.empty() ? 0 : copy.size(), "rb");
    if (!file && bytes.empty())
        file = fmemopen(&copy[0], 1, "rb");
    if (!file)
        return false;
    bool ok = ReadOpenFile(bytes.size());
    std::fclose(file);
    file = nullptr;
    return ok;
}

bool cContourReader::ReadOpenFile(uint64_t length)
{
    // The header is checked before the drawing is emptied, so a file of another kind leaves the
    // current drawing in place.
    char first[256];
    bool gotFirst = ReadLine(first);
    // A read error leaves here, before the drawing is emptied, and Read then reports it.
    if (std::ferror(file))
        return false;
    if (gotFirst && std::strncmp(first, "  0", 3) == 0) {
        char second[256];
        if (!ReadLine(second) || std::strncmp(second, "SECTION", 7) != 0)
            return false;
    }

    ImportProgress progress(document);
    progress.Start(document->GetText(82), length);

    document->ClearDocument();
    document->ResetCurrentObject();
    document->NewObject();
    document->SetObjects(document->GetCurrentObject());
    pathOpen = false;
    pathHasSegment = false;

    while (!std::feof(file)) {
        long pos = std::ftell(file);
        progress.Update(pos > 0 ? uint64_t(pos) : 0);
        int keyword = NextKeyword();
        if (keyword == -2)
            break;
        if (keyword == KW_VERTEX)
            ReadVertices();
        else if (keyword == KW_SPLINE)
            ReadSpline();
        else if (keyword == KW_CONTOUR)
            ReadContour();
    }
    // No further MoveTo comes to close the last path, so it is closed here, before the objects are
    // processed.
    EndFigure();
    document->ApplyObjectOps(nullptr, 4);
    progress.End();
    DropOversizedObjects(document);
    return true;
}

template <typename OnPoint>
void cContourReader::ReadPoints(int endKeyword, OnPoint onPoint)
{
    float x = -1.0f, y = -1.0f;
    int counted = 0;
    for (;;) {
        if (!ReadLine(keywordLine))
            return;
        int keyword = KeywordCode(keywordLine);
        int group = GroupCode(keywordLine);
        if (group == GC_X1) {
            if (!ReadValueLine(&x))
                return;
            ++counted;
        } else if (group == GC_Y1) {
            if (!ReadValueLine(&y))
                return;
            ++counted;
        }
        if (counted == 2) {
            currentPoint[0] = x;
            currentPoint[1] = y;
            onPoint(x, y);
            counted = 0;
        }
        if (keyword == endKeyword)
            return;
    }
}

// Runs to SEQEND, so further VERTEX lines on the way start nothing new: three vertices make one
// path with two line segments.
void cContourReader::ReadVertices()
{
    bool first = true;
    ReadPoints(KW_SEQEND, [&](float x, float y) {
        if (first) {
            MoveTo(x, y);
            first = false;
        } else {
            LineTo(x, y);
        }
    });
}

// Every four points form a path of their own: a start, two control points and an end. With nine
// points, two curves result and the ninth is dropped.
void cContourReader::ReadSpline()
{
    float points[4][2];
    int stored = 0;
    ReadPoints(KW_ENDSEC, [&](float x, float y) {
        points[stored][0] = x;
        points[stored][1] = y;
        if (++stored == 4) {
            MoveTo(points[0][0], points[0][1]);
            document->PathCurveTo(points[1][0], points[1][1], points[2][0], points[2][1],
                                  points[3][0], points[3][1]);
            // The curve bypasses LineTo, so the flag is set here; otherwise EndFigure would not
            // close the path.
            pathHasSegment = true;
            stored = 0;
        }
    });
}

// A full pair takes six lines. On kSkip the lines already read stay consumed, three if gx is
// missing and five if gy is, and the next call goes on behind them.
cContourReader::PairRead cContourReader::ReadPair(int gx, int gy, float& x, float& y)
{
    for (int i = 0; i < 2; ++i)
        if (!ReadLine(keywordLine))
            return kEnd;
    if (!ReadLine(keywordLine))
        return kEnd;
    if (GroupCode(keywordLine) != gx)
        return kSkip;
    if (!ReadValueLine(&x) || !ReadLine(keywordLine))
        return kEnd;
    if (GroupCode(keywordLine) != gy)
        return kSkip;
    if (!ReadValueLine(&y))
        return kEnd;
    return kPair;
}

void cContourReader::ReadContour()
{
    for (;;) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        PairRead r = ReadPair(GC_X1, GC_Y1, x1, y1);
        if (r == kEnd)
            return;
        if (r == kSkip)
            continue;
        r = ReadPair(GC_X2, GC_Y2, x2, y2);
        if (r == kEnd)
            return;
        // The first point is given up too, and the search begins again with a new X1/Y1 pair;
        // nothing is drawn until both ends are known.
        if (r == kSkip)
            continue;
        MoveTo(x1, y1);
        LineTo(x2, y2);
        currentPoint[0] = x2;
        currentPoint[1] = y2;
        return;
    }
}
