// Import run, producer detection, line reader, tokenizer and spot colour table of the PostScript
// importer. The operations themselves are in EpsOperations.cpp.
#include "import/cEpsImport.h"
#include "fileio/FileBytes.h"
#include "import/ImportSupport.h"
#include "import/cPdfExtract.h"
#include "import/PdfModule.h"

#include "document/cDocument.h"
#include "document/ListOps.h"
#include "fileio/cProgress.h"

#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kNothingFound[] =
    "No objects could be found.\n\nMake sure the file contains vector graphic\nand is saved without the "
    "compression-flag set.";
// Text is kept only as outlines; live text in the file is said to be missing.
const char kTextNotImported[] = "\n\nText needs to be converted to paths.";
const char kTextLeftOut[] = "The text of the drawing was not imported.\n\nText needs to be converted to paths.";
const char kClippedAway[] =
    "Parts of the drawing lie outside the page or outside a clipping path of the file, where they are not shown. "
    "They were imported whole and will be cut whole.";
const char kOnlyPictures[] = "\n\nThe drawing holds pictures, which cannot be cut.";
const char kPicturesLeftOut[] = "The drawing holds pictures, which cannot be cut; they were left out.";
const char kDotsLeftOut[] = "Dots of the drawing too small to cut were left out (%s).";
const char kRowsLeftOut[] =
    "Outlines that the file paints as rows of dots (as Ghostscript writes an outline painted with a gradient) run "
    "along no shape of the drawing; they were left out (%s).";
// Shapes of a PDF page no wider than a dot (in points) and no longer than a speck are dots: no
// knife cuts them as drawn.
constexpr float kDotSize = 0.2f;
constexpr float kSpeckLength = 3.0f;
const char kFirstPageOnly[] = "The file has %ld pages; only the first page was imported.";
// A PDF page that holds nothing, said without the hint about Illustrator's compression.
const char kEmptyPage[] = "No objects could be found.\n\nThe page of the file holds no vector graphic.";
const char kEmptyFirstPage[] =
    "No objects could be found.\n\nPage 1 of the file holds nothing to cut, and only the first page of a PDF "
    "file is read (the file has %ld pages).";
const char kProtected[] = "The PDF file is protected by a password and cannot be read.";
const char kDamaged[] = "The PDF file is damaged and could not be read.";
const char kPartlyRead[] = "The PDF file is damaged and had to be repaired to be read; parts of the drawing may be missing.";
const char kPlacedLeftOut[] = "A file placed inside the drawing could not be read; it was left out.";
const char kHiddenLeftOut[] =
    "%lld objects lie on layers that the file keeps hidden, where no viewer shows them; they were left out.";
const char kNoPostScriptPaths[] =
    "No objects could be found.\n\nThe file is PostScript, but it draws no shape that can be cut: no path "
    "made with moveto, lineto or curveto was found in it.";
const char kNoPage[] = "No objects could be found.\n\nThe PDF file has no page.";
// The same words as the other importers use when their limits cut a drawing short.
const char kTooLarge[] = "The drawing is larger than can be imported; only a part of it was read.";

bool ReadWholeFile(const std::string& path, std::vector<char>& out)
{
    return orvane::ReadRegularFile(path.c_str(), &out, uint64_t(cEpsImport::kMaxFileSize));
}

// "%PDF-" within the first kilobyte, as readers look for it, and no PostScript before it.
bool LooksLikePdf(const std::vector<char>& text)
{
    if (text.size() >= 4 && std::memcmp(text.data(), "%PDF", 4) == 0)
        return true;
    const char* hit = FindBytes(text.data(), std::min<size_t>(text.size(), 1024), "%PDF-", 5);
    return hit && !FindBytes(text.data(), size_t(hit - text.data()), "%!", 2);
}

bool EndsWithNoCase(const wxString& s, const char* ending)
{
    return s.Lower().EndsWith(ending);
}

// Private temporary file in the user data folder (else the system's temporary folder) that no
// other import, and no other running program, can share.
std::string MakePrivateTempFile(const wxString& folder)
{
    std::vector<std::string> bases;
    if (!folder.empty())
        bases.push_back(std::string(folder.fn_str()));
    const char* tmp = std::getenv("TMPDIR");
    bases.push_back(tmp && *tmp ? tmp : "/tmp");
    for (const std::string& base : bases) {
        std::string tmpl = base + "/ovdecode-XXXXXX.ai";
        int fd = mkstemps(&tmpl[0], 3);
        if (fd >= 0) {
            close(fd);
            return tmpl;
        }
    }
    return std::string();
}

}

cEpsImport::cEpsImport(cDocument* doc) : document(doc), progress(new cProgress(doc))
{
    wxLogNull noLog;
    // The spot colour table is filled entry by entry (each cleared as it is taken): only the
    // entries below customCount are ever read, and the rest of its 300 KB is never touched.
    std::memset(savedMatrices, 0, sizeof(savedMatrices));
    if (document) {
        std::memcpy(matrix, document->initialMatrix, sizeof(matrix));
        document->segmentLineMode = 0;
    } else {
        std::memset(matrix, 0, sizeof(matrix));
        for (int i = 0; i < 3; ++i)
            matrix[i][i] = 1.0;
    }
}

cEpsImport::~cEpsImport()
{
    if (progress)
        progress->End();
}

void cEpsImport::Progress(int value)
{
    lastProgress = value;
    if (progress)
        progress->Update(value);
}

// ---- reading ----

// ---- producer detection ----

int64_t cEpsImport::DetectCreator(const wxString& path)
{
    dialect = EPS_DIALECT_DEFAULT;
    if (EndsWithNoCase(path, ".eps"))
        dialect = EPS_DIALECT_EPS;
    else if (EndsWithNoCase(path, ".ps"))
        dialect = EPS_DIALECT_PS;

    // Binary headers (DOS EPS) end where the PostScript's first "%%" begins.
    size_t p0 = readPos;
    int64_t header;
    int c = GetChar();
    if (c != '%') {
        int prev = c;
        while (c != EOF) {
            c = GetChar();
            if (prev == '%' && c == '%')
                break;
            prev = c;
        }
        readPos = readPos >= p0 + 2 ? readPos - 2 : p0;
        eofFlag = false;
        header = int64_t(readPos - p0);
    } else {
        header = 1;
    }

    Progress(4);
    const char* mem = text.data() + readPos;
    size_t len = text.size() - readPos;
    Progress(8);
    // Where each word first stands in the text, -1 for nowhere. The words that begin with "%"
    // are found together, in one pass over the text's "%" signs (a drawing has few of them).
    static const char* const kMarked[] = {"%%Creator: 0.45", "%%Creator: 0.46", "%%Creator: inkscape 0.46",
                                          "%%Creator: cairo", "%%Creator: AutoCAD PSOUT", "%%EndComments",
                                          "%%EndProlog", "%%EndSetup", "%%EndPageSetup", "%StartPage"};
    constexpr size_t kMarkedCount = sizeof kMarked / sizeof kMarked[0];
    int64_t marked[kMarkedCount];
    size_t markedLength[kMarkedCount];
    for (size_t i = 0; i < kMarkedCount; ++i) {
        marked[i] = -1;
        markedLength[i] = std::strlen(kMarked[i]);
    }
    // Files placed inside the drawing ("%%BeginDocument" to "%%EndDocument") say nothing of
    // the drawing itself: their producer and their page set-up are their own.
    const std::vector<std::pair<size_t, size_t>> placedSpans = PlacedDocuments(size_t(mem - text.data()), false);
    auto placedEnd = [&](const char* q) -> const char* {
        const size_t at = size_t(q - text.data());
        for (const auto& span : placedSpans)
            if (at >= span.first && at < span.second)
                return text.data() + span.second;
        return nullptr;
    };
    for (const char* q = mem; (q = static_cast<const char*>(std::memchr(q, '%', size_t(mem + len - q)))); ++q) {
        if (q + 1 == mem + len || (q[1] != '%' && q[1] != 'S'))
            continue;           // every word goes on with a second "%" or with "StartPage"
        if (const char* after = placedEnd(q)) {
            q = after - 1;
            continue;
        }
        for (size_t i = 0; i < kMarkedCount; ++i)
            if (marked[i] < 0 && size_t(mem + len - q) >= markedLength[i] &&
                std::memcmp(q, kMarked[i], markedLength[i]) == 0)
                marked[i] = int64_t(q - mem);
    }
    auto find = [&](const char* word) -> int64_t {
        for (size_t i = 0; i < kMarkedCount; ++i)
            if (std::strcmp(word, kMarked[i]) == 0)
                return marked[i];
        const size_t n = std::strlen(word);
        for (const char* from = mem; from < mem + len;) {
            const char* hit = FindBytes(from, size_t(mem + len - from), word, n);
            if (!hit)
                return -1;
            const char* after = placedEnd(hit);
            if (!after)
                return int64_t(hit - mem);
            from = after;
        }
        return -1;
    };

    bool autocad = false;
    // Whether "ct" is defined as concat is looked up when a "ct" is read as one.
    concatMarker = -1;
    creatorFrom = size_t(mem - text.data());
    producerMarker = 0;
    for (const char* w : {"%%Creator: 0.45", "%%Creator: 0.46", "%%Creator: inkscape 0.46"})
        if (find(w) >= 0) {
            dialect = EPS_DIALECT_INKSCAPE;
            producerMarker = 1;
        }
    // Written as a comment, as it is, it is found with the others; else anywhere.
    if (find("%%Creator: cairo") >= 0 || find("Creator: cairo") >= 0) {
        dialect = EPS_DIALECT_CAIRO;
        producerMarker = 1;
    }
    if (find("%%Creator: AutoCAD PSOUT") >= 0) {
        dialect = EPS_DIALECT_AUTOCAD;
        autocad = true;
    }

    int64_t start = 0;
    int64_t at = find("%%EndComments");
    if (at >= 0)
        start = at;
    if (autocad) {
        Progress(22);
    } else {
        Progress(10);
        static const char* const markers[] = {"wSscr", "%%EndProlog", "%%EndSetup", "%%EndPageSetup",
                                              "%StartPage"};
        static const int steps[] = {12, 14, 16, 20, 22};
        // A marker further down the list wins; the first, which is no comment and takes a search
        // of its own, is looked for only when none of the others is there.
        bool later = false;
        for (int i = 1; i < 5; ++i)
            later = later || find(markers[i]) >= 0;
        for (int i = 0; i < 5; ++i) {
            at = i == 0 && later ? -1 : find(markers[i]);
            if (at >= 0)
                start = at;
            Progress(steps[i]);
        }
    }
    return start + header + int64_t(p0);
}

bool cEpsImport::ConcatDefined()
{
    if (concatMarker < 0) {
        static const char kWord[] = "/ct/concat";
        concatMarker = FindBytes(text.data() + creatorFrom, text.size() - creatorFrom, kWord, sizeof kWord - 1) ? 1 : 0;
    }
    return concatMarker == 1;
}

// ---- spot colours ----

void cEpsImport::FillCustomColour(char* line, const char* delimiters)
{
    if (customCount >= kMaxCustomColours - 1)
        return;
    CustomColour& cc = customColours[customCount];
    std::memset(&cc, 0, sizeof cc);
    char* save = nullptr;
    char* tok = strtok_r(line, delimiters, &save);
    if (tok)
        cc.cyan = float(ParseNumber(tok));
    float* rest[3] = {&cc.magenta, &cc.yellow, &cc.black};
    for (float* v : rest) {
        tok = tok ? strtok_r(nullptr, " ", &save) : nullptr;
        if (tok)
            *v = float(ParseNumber(tok));
    }
    // The name is the text after the next run of "(" up to the following "(" or the line end.
    const char* after = save;
    if (tok && after) {
        const char* open = std::strchr(after, '(');
        if (open) {
            while (*open == '(')
                ++open;
            const char* stop = std::strchr(open, '(');
            size_t n = stop ? size_t(stop - open) : std::strlen(open);
            if (n > sizeof(cc.name) - 2)
                n = sizeof(cc.name) - 2;
            cc.name[0] = '(';
            std::memcpy(cc.name + 1, open, n);
            cc.name[n + 1] = 0;
        }
    }
    cc.colour = MakeColourWord(CmykToByte(cc.cyan, cc.black), CmykToByte(cc.magenta, cc.black),
                               CmykToByte(cc.yellow, cc.black), COLOUR_GIVEN);
    ++customCount;
}

void cEpsImport::ReadCustomColors(const std::string& path)
{
    customCount = 0;
    // The same line reader, over the parsed text itself or over the other file.
    bool other = path != parsePath;
    std::vector<char> keepText;
    size_t keepPos = readPos;
    bool keepEof = eofFlag;
    if (other) {
        std::vector<char> data;
        if (!ReadWholeFile(path, data))
            return;
        keepText.swap(text);
        text.swap(data);
    }
    readPos = 0;
    eofFlag = false;

    char line[1024];
    auto readCut = [&]() -> bool {
        std::memset(line, 0, sizeof line);
        if (!ReadLine(line, 1023))
            return false;
        if (char* lf = std::strchr(line, '\n'))
            *lf = 0;
        if (char* cr = std::strchr(line, '\r'))
            *cr = 0;
        return true;
    };
    // A line can only hold the comment where the text does.
    static const char kMarker[] = "%%CMYKCustomColor: ";
    const bool marked = FindBytes(text.data(), text.size(), kMarker, sizeof kMarker - 1) != nullptr;
    while (marked && readCut()) {
        if (!std::strstr(line, "%%CMYKCustomColor: "))
            continue;
        FillCustomColour(line, "%%CMYKCustomColor: ");
        while (readCut()) {
            bool more = std::strstr(line, "%%+") != nullptr;
            if (std::strstr(line, "%%+ "))
                FillCustomColour(line, "%%+ ");
            if (!more)
                break;
        }
    }

    if (other)
        text.swap(keepText);
    IndexCustomColourNames();
    readPos = keepPos;
    eofFlag = keepEof;
}

void cEpsImport::IndexCustomColourNames()
{
    nameIndex.clear();
    int n = customCount < kMaxCustomColours - 1 ? customCount : kMaxCustomColours - 1;
    for (int i = 0; i < n; ++i) {
        const char* name = customColours[i].name;
        if (std::strlen(name) >= 3)
            nameIndex[NameKey(name)].push_back(i);
    }
}

void cEpsImport::CheckCustomColourNames(const char* line)
{
    // Every name begins with "(": only the places of "(" in the line can start one, and only
    // names whose first three characters stand there need comparing.
    int best = -1;
    for (const char* p = std::strchr(line, '('); p; p = std::strchr(p + 1, '(')) {
        if (!p[1] || !p[2])
            break;
        auto it = nameIndex.find(NameKey(p));
        if (it == nameIndex.end())
            continue;
        for (int i : it->second) {
            const char* name = customColours[i].name;
            if (i > best && std::strncmp(p, name, std::strlen(name)) == 0)
                best = i;
        }
    }
    if (best >= 0)
        currentCustomColour = customColours[best].colour;
}

// ---- tokens ----

void cEpsImport::SeeLine(char* line)
{
    if (customCount > 0)
        CheckCustomColourNames(line);
    if (line[0] == '%') {
        PassDeclaredData(line);
        if (std::strncmp(line, "%%BeginDocument", 15) == 0)
            PlaceDocument();
        else if (std::strncmp(line, "%%EndDocument", 13) == 0)
            LeavePlacedDocument();
    }
}

char* cEpsImport::NextToken()
{
    return cEpsReader::NextToken([this](char* line) { SeeLine(line); });
}

char* cEpsImport::SkipString(char* token)
{
    char* t = token;
    while (t) {
        for (const char* p = t; *p; ++p) {
            if (*p == '(')
                ++stringNesting;
            else if (*p == ')') {
                stringNesting = 0;
                break;
            }
        }
        if (std::strchr(t, ')'))
            stringNesting = 0;
        if (stringNesting == 0)
            break;
        t = NextToken();
    }
    stringNesting = 0;
    return NextToken();
}

void cEpsImport::Push(float v)
{
    if (!std::isfinite(v))
        v = 0.0f;                 // numbers beyond float range read as malformed
    --operandIndex;
    operands[operandIndex] = v;
}

void cEpsImport::ClearOperands()
{
    // Only the entries the 8-bit index reaches are ever read.
    std::memset(operands.get(), 0, sizeof(float) * 256);
    operandIndex = 0;
}

int64_t cEpsImport::LookupOperator()
{
    bareOperator = 0;
    if (!currentToken)
        return 1;
    if (!skipping) {
        for (;;) {
            if (!IsNumber(currentToken))
                break;
            Push(float(TokenNumber(currentToken)));
            ++operandCount;
            if (!NextToken())
                return 1;
        }
    }
    int64_t op = EpsLookupName(dialect, currentToken);
    if (operandCount == 0)
        bareOperator = 1;
    lastOperandCount = operandCount;
    operandCount = 0;
    return op;
}

// ---- the run ----

namespace {

// The token holds "~>", the end of ASCII85 data (the tokens looked at here are short: no library
// search pays for itself).
bool HoldsDataEnd(const char* t)
{
    for (; *t; ++t)
        if (t[0] == '~' && t[1] == '>')
            return true;
    return false;
}

}

void cEpsImport::ParseBody()
{
    segmentCount = 0;
    movetoSeen = false;
    arcPieces = 0;
    fillColour = 0x02000000;
    strokeColour = 0x02000000;
    currentPoint[0] = currentPoint[1] = 0;
    subpathStart[0] = subpathStart[1] = 0;
    pathState = 1;
    drawnCount = 0;
    skipping = 0;
    cairoStrokeWord = 0x08000000;
    cairoFillWord = 0x02000000;
    cairoIdle = 1;
    cairoClosed = 0;
    cairoSubpaths.clear();
    cairoClips.clear();
    cairoPaintedOutlines.clear();
    repainted.Clear();
    pathSubpaths.clear();
    savedStates.assign(size_t(std::max(saveDepth, 0)), SavedState());
    restoredPath = false;
    pathsConsumed = 0;
    placedFiles.clear();
    clipPathOpen = false;
    std::memcpy(matrixBeforePlacing, matrix, sizeof matrix);
    matrixInUseBeforePlacing = matrixInUse;

    // The share read changes only when a line is read, not from token to token.
    size_t progressAt = size_t(-1);
    for (;;) {
        if (fileLength > 0 && readPos != progressAt) {
            progressAt = readPos;
            int pct = int((int64_t(readPos) * 100) / fileLength);
            if (pct != lastProgress)
                Progress(pct);
        }
        if (dialect == EPS_DIALECT_CAIRO && currentToken && HoldsDataEnd(currentToken))
            skipping = 0;
        if (currentToken && currentToken[0] == '(')
            currentToken = SkipString(currentToken);
        else
            NextToken();
        int64_t op = LookupOperator();
        if (currentCustomColour != ~uint64_t(0))
            fillColour = currentCustomColour;
        // A file without a final line end still has its last operator performed.
        if (!currentToken)
            break;
        if (op >= 1 && op <= 3) {
            if (op == 2 && SkipToPlacedEnd())
                continue;
            break;
        }
        Perform(op);
        if (truncated)
            break;
    }
    // Clips still in force at the end that nothing painted into are no outlines.
    CairoEndClips(-1);
}

// What ApplyObjectOps(nullptr, 4) does after a reading, without working out again what closing
// each ring worked out: the coefficients stand, the box is the ring's own box.
void cEpsImport::FinishRings()
{
    PathObject* last = nullptr;
    for (PathObject* o = document->GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        auto it = ringBoxes.find(o);
        if (it != ringBoxes.end() && it->second.firstNode == o->firstNode)
            std::copy(it->second.bounds, it->second.bounds + 4, o->bbox);
        else
            document->ApplyObjectOps(o, 1);
        last = o;
    }
    if (last)
        std::copy(last->bbox, last->bbox + 4, document->workingBounds);
    document->ApplyObjectOps(document->GetObjects(), 4 | 8);
    ringBoxes.clear();
}

// Takes out what cannot be cut (objects without extent, slivers) and finishes the boxes.
void cEpsImport::TidyObjects()
{
    for (PathObject* o = document->GetObjects(); o;) {
        PathObject* next = o->nextObject;
        if (o->bbox[0] == 0 && o->bbox[1] == 0 && o->bbox[2] == 0 && o->bbox[3] == 0)
            document->DeleteObject(o, &document->objects);
        o = next;
    }
    // Slivers: a ring of fewer than 3 nodes with two nodes within 0.1 of each other. Objects
    // in front of a deleted one were already checked, so the walk goes on behind it; rings
    // of 3 or more nodes are never slivers, so they are not walked.
    for (PathObject* o = document->GetObjects(); o;) {
        PathObject* next = o->nextObject;
        PathNode* first = o->firstNode;
        bool drop = false;
        const long count = first ? document->CountNodes(first) : 0;
        // A PDF page (Ghostscript's most of all, painting a gradient's stroke in rows of pixels)
        // draws dots as shapes smaller than any knife cuts.
        if (dialect == EPS_DIALECT_PDF && count > 0 && count <= 8) {
            float box[4] = {first->end[0], first->end[1], first->end[0], first->end[1]};
            PathNode* n = first;
            do {
                for (const float* p : {n->end, n->incoming, n->outgoing}) {
                    box[0] = std::min(box[0], p[0]);
                    box[1] = std::min(box[1], p[1]);
                    box[2] = std::max(box[2], p[0]);
                    box[3] = std::max(box[3], p[1]);
                }
                n = n->next;
            } while (n && n != first);
            const float w = box[2] - box[0], h = box[3] - box[1];
            drop = std::min(w, h) <= kDotSize && std::max(w, h) <= kSpeckLength;
        }
        if (!drop && first && count < 3) {
            PathNode* n = first;
            do {
                PathNode* m = n->next;
                if (!m)
                    break;
                float d = std::hypot(n->end[0] - m->end[0], n->end[1] - m->end[1]);
                if (double(d) <= 0.1) {
                    drop = true;
                    break;
                }
                n = m;
            } while (n != first);
        }
        if (drop) {
            const bool filled = ColourKind(o->fillColour) == COLOUR_GIVEN;
            dotLayers.Add(filled ? o->fillColour : o->strokeColour, filled, CutLength(o));
            document->DeleteObject(o, &document->objects);
            ++dotsLeftOut;
        }
        o = next;
    }
    FinishRings();
}

void cEpsImport::AddRowsLeftOut(const wxString& layers)
{
    if (!layers.empty())
        rowsLeftOut += (rowsLeftOut.empty() ? "" : "; ") + layers;
}

void cEpsImport::StartDocument()
{
    document->ClearDocument();
    document->ResetCurrentObject();
    document->NewObject();
    document->SetObjects(document->GetCurrentObject());
    builderOpen = false;
}

// The file's own header names Ghostscript (ps2write, eps2write) as its creator: the comment lines
// it begins with, up to "%%EndComments". A drawing that only holds a file of Ghostscript's, placed
// further on, is not one.
bool cEpsImport::WrittenByGhostscript(size_t at) const
{
    return HeaderNames(at, "Ghostscript");
}

bool cEpsImport::HeaderNames(size_t at, const char* producer) const
{
    // A DOS EPS: the PostScript starts where the binary header says.
    if (at == 0 && text.size() >= 12 && uint8_t(text[0]) == 0xC5 && uint8_t(text[1]) == 0xD0 &&
        uint8_t(text[2]) == 0xD3 && uint8_t(text[3]) == 0xC6)
        at = size_t(uint8_t(text[4])) | size_t(uint8_t(text[5])) << 8 | size_t(uint8_t(text[6])) << 16 |
             size_t(uint8_t(text[7])) << 24;
    const size_t end = std::min(text.size(), at + size_t(65536));
    static const char kCreator[] = "%%Creator:";
    static const char kEnd[] = "%%EndComments";
    while (at < end && text[at] == '%') {
        size_t stop = at;
        while (stop < end && text[stop] != '\n' && text[stop] != '\r')
            ++stop;
        const size_t length = stop - at;
        if (length >= sizeof kCreator - 1 && std::memcmp(text.data() + at, kCreator, sizeof kCreator - 1) == 0)
            return FindBytes(text.data() + at, length, producer, std::strlen(producer)) != nullptr;
        if (length >= sizeof kEnd - 1 && std::memcmp(text.data() + at, kEnd, sizeof kEnd - 1) == 0)
            return false;
        at = stop;
        while (at < end && (text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    return false;
}

// Where the files placed in the text from `from` on begin and end: from their "%%BeginDocument"
// line to the start of the "%%EndDocument" line that closes them (or the end of the text), the
// outermost of nested ones. Inside a placed file (`inside`), the first span is the rest of it.
std::vector<std::pair<size_t, size_t>> cEpsImport::PlacedDocuments(size_t from, bool inside) const
{
    std::vector<std::pair<size_t, size_t>> spans;
    int depth = inside ? 1 : 0;
    if (inside)
        spans.emplace_back(from, text.size());
    for (size_t at = from; at < text.size();) {
        const char* hit = static_cast<const char*>(std::memchr(text.data() + at, '%', text.size() - at));
        if (!hit)
            break;
        at = size_t(hit - text.data());
        const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        auto starts = [&](const char* word) {
            const size_t n = std::strlen(word);
            return lineStart && text.size() - at >= n && std::memcmp(text.data() + at, word, n) == 0;
        };
        if (starts("%%BeginDocument")) {
            if (depth++ == 0)
                spans.emplace_back(at, text.size());
        } else if (depth > 0 && starts("%%EndDocument") && --depth == 0) {
            spans.back().second = at;
        }
        ++at;
    }
    return spans;
}

// "%%BeginDocument:" opens a file placed inside the drawing; the line after it is at readPos.
// A file of Ghostscript's is read as a PDF page; one that cairo wrote with cairo's words, from its
// own page set-up on; any other with the drawing's words. Each is placed where the drawing's
// matrix puts it, and the drawing goes on behind it with its own words, colour and matrix.
void cEpsImport::PlaceDocument()
{
    const size_t from = readPos;
    const size_t end = PlacedDocuments(from, true).front().second;
    PlacedFile placedFile;
    placedFile.end = end;
    placedFile.dialect = dialect;
    placedFile.colour = currentCustomColour;
    placedFile.fill = fillColour;
    placedFile.stroke = strokeColour;
    placedFile.saveDepth = saveDepth;
    placedFile.matrixInUse = matrixInUseBeforePlacing;
    std::memcpy(placedFile.matrix, matrixBeforePlacing, sizeof matrix);
    placedFiles.push_back(placedFile);
    if (PlaceGhostscriptDocument(from, end))
        return;
    // Its header: the first line that begins "%!", behind the few lines that set it up.
    const char* header = FindBytes(text.data() + from, std::min<size_t>(end - from, 4096), "%!", 2);
    if (!header || dialect == EPS_DIALECT_CAIRO || !HeaderNames(size_t(header - text.data()), "cairo"))
        return;
    // Cairo's words from its page set-up on: its prolog only defines them.
    size_t body = size_t(header - text.data());
    for (const char* marker : {"%%EndComments", "%%EndProlog", "%%EndSetup", "%%EndPageSetup"})
        if (const char* at = FindBytes(text.data() + body, end - body, marker, std::strlen(marker)))
            body = size_t(at - text.data());
    DiscardPendingNodes();
    builderOpen = false;
    dialect = EPS_DIALECT_CAIRO;
    currentCustomColour = ~uint64_t(0);
    cairoIdle = 1;
    cairoClosed = 0;
    cairoSubpaths.clear();
    readPos = body;
    eofFlag = false;
}

// The "%%EndDocument" of a placed file: the drawing goes on as it was before it.
void cEpsImport::LeavePlacedDocument()
{
    if (placedFiles.empty())
        return;
    const PlacedFile placedFile = placedFiles.back();
    placedFiles.pop_back();
    if (dialect == EPS_DIALECT_CAIRO && placedFile.dialect != EPS_DIALECT_CAIRO) {
        CairoEndClips(placedFile.saveDepth);
        cairoSubpaths.clear();
        DiscardPendingNodes();
        builderOpen = false;
    }
    dialect = placedFile.dialect;
    currentCustomColour = placedFile.colour;
    fillColour = placedFile.fill;
    strokeColour = placedFile.stroke;
    saveDepth = placedFile.saveDepth;
    if (savedStates.size() > size_t(std::max(saveDepth, 0)))
        savedStates.resize(size_t(std::max(saveDepth, 0)));
    matrixInUse = placedFile.matrixInUse;
    std::memcpy(matrix, placedFile.matrix, sizeof matrix);
}

// A placed file's end of document ends the placed file, not the drawing: the reading goes on at
// its "%%EndDocument". False outside placed files.
bool cEpsImport::SkipToPlacedEnd()
{
    if (placedFiles.empty() || readPos > placedFiles.back().end)
        return false;
    readPos = placedFiles.back().end;
    eofFlag = false;
    tokenPos = nullptr;
    return true;
}

// A file of Ghostscript's placed in [from, end) (its own header says so) is read as a PDF page,
// and its text is passed over up to its "%%EndDocument"; a placed file of Ghostscript's without a
// page is left out and the user hears so. False when the file is no file of Ghostscript's.
bool cEpsImport::PlaceGhostscriptDocument(size_t from, size_t end)
{
    if (!document || dialect == EPS_DIALECT_CAIRO)
        return false;
    // Its header: the first line that begins "%!", behind the few lines that set it up.
    const char* header = FindBytes(text.data() + from, std::min<size_t>(end - from, 4096), "%!", 2);
    if (!header || (header > text.data() + from && header[-1] != '\n' && header[-1] != '\r') ||
        !WrittenByGhostscript(size_t(header - text.data())))
        return false;
    // A path the drawing left open does not take in the placed drawing's first segment.
    DiscardPendingNodes();
    builderOpen = false;
    std::unique_ptr<cPdfModuleReader> reader = NewPdfPageReader(document, &pdfModuleMissing);
    if (reader && reader->Open(text.data() + from, end - from, true)) {
        const double place[6] = {matrixInUse ? matrix[0][0] : 1, matrixInUse ? matrix[0][1] : 0,
                                 matrixInUse ? matrix[1][0] : 0, matrixInUse ? matrix[1][1] : 1,
                                 matrixInUse ? matrix[2][0] : 0, matrixInUse ? matrix[2][1] : 0};
        reader->Place(place);
        reader->SetSegmentLimit(segmentLimit - builderSegments);
        reader->Read();
        builderSegments += reader->Segments();
        drawnCount += reader->Segments();
        textObjects += reader->TextBlocks();
        pictureCount += reader->Pictures();
        AddRowsLeftOut(reader->RowsLeftOut());
        truncated = truncated || reader->Truncated();
        clippedAway = clippedAway || reader->ClippedAway();
        pdfDamaged = pdfDamaged || reader->Damaged();
    } else {
        ++placedLeftOut;
    }
    readPos = end;
    eofFlag = false;
    return true;
}

// The first page of a PDF, or of the PDF objects in Ghostscript's PostScript (scan), with the
// operators of a PDF page. False when there is no page; the document is then untouched. A PDF
// whose table cannot be repaired is looked through for its page objects as Ghostscript's text is.
bool cEpsImport::ReadPage(bool scan)
{
    std::unique_ptr<cPdfModuleReader> reader = NewPdfPageReader(document, &pdfModuleMissing);
    if (!reader)
        return false;
    bool found = reader->Open(text.data(), text.size(), scan);
    // A table beyond repair: the page is looked for by its objects, and the file is damaged.
    bool rescued = false;
    if (!scan) {
        pdfStatus = reader->Status();
        pdfWithoutPage = !found && pdfStatus == PdfStatus::Opened;
        if (!found && pdfStatus == PdfStatus::Damaged)
            found = rescued = reader->Open(text.data(), text.size(), true);
    }
    if (!found)
        return false;
    pdfStatus = PdfStatus::Opened;
    pdfWithoutPage = false;
    StartDocument();
    reader->SetSegmentLimit(segmentLimit);
    reader->SetProgress([this](int pct) { Progress(pct); });
    reader->Read();
    dialect = EPS_DIALECT_PDF;
    drawnCount = reader->Segments();
    textObjects += reader->TextBlocks();
    truncated = truncated || reader->Truncated();
    clippedAway = reader->ClippedAway();
    pageCount = reader->Pages();
    pictureCount = reader->Pictures();
    AddRowsLeftOut(reader->RowsLeftOut());
    pdfDamaged = rescued || reader->Damaged();
    hiddenObjects = reader->HiddenObjects();
    return true;
}

bool cEpsImport::Import(const wxString& path)
{
    wxLogNull noLog;
    concatMarker = 0;
    // A busy document shows no progress, so its title is not looked up either.
    if (progress && document && !document->IsBusy())
        progress->Start(document->GetText(82), wxString(), 100);
    drawnCount = 0;

    std::string input(path.fn_str());
    bool extracted = false;
    std::string temp;
    // PostScript is read as it is. A PDF's page, and the page that Ghostscript keeps in the
    // PostScript it writes, are read with the operators of a PDF page; the drawing an
    // Illustrator file keeps in its PDF goes through the extractor, which writes it as
    // PostScript to a private file (as it does for a file that cannot be read here).
    bool opened = ReadWholeFile(input, text) && !text.empty();
    const bool pdf = opened && LooksLikePdf(text);
    bool pageRead = false;
    if (!opened || pdf) {
        temp = MakePrivateTempFile(document ? document->GetDataFolder() : wxString());
        bool illustrator = false;
        if (!temp.empty()) {
            cPdfExtract extractor;
            extracted = extractor.Convert(input, temp);
            illustrator = extracted && extractor.WroteIllustratorData();
        }
        if (pdf && !illustrator && document)
            pageRead = ReadPage(false);
        // The text of a protected file is ciphered: nothing in it is read as a drawing. Without
        // the PDF reader the page is not read at all rather than read wrong.
        if (!pdfModuleMissing.empty())
            opened = false;
        else if (!pageRead && extracted && pdfStatus != PdfStatus::Protected)
            opened = ReadWholeFile(temp, text) && !text.empty();
        else if (!pageRead && pdfStatus == PdfStatus::Protected)
            opened = false;
    } else if (document && WrittenByGhostscript()) {
        pageRead = ReadPage(true);
        opened = pdfModuleMissing.empty();
    }
    parsePath = extracted && !pageRead ? temp : input;

    if (opened && document && !pageRead) {
        fileLength = int64_t(text.size());
        readPos = 0;
        eofFlag = false;
        ReadCustomColors(input);
        operands.reset(new float[kOperandStackSize]());
        lineBuffer.reset(new char[kLineBufferSize]());
        operandIndex = 0;

        bodyOffset = DetectCreator(path);
        // A PostScript file read with the few words of the ".ps" table that gives nothing is
        // read again with the words PostScript itself has ("moveto", "lineto", "fill"...).
        for (int reading = 0; reading < 2; ++reading) {
            readPos = size_t(bodyOffset) <= text.size() ? size_t(bodyOffset) : text.size();
            eofFlag = false;
            char* line = lineBuffer.get();
            currentToken = nullptr;
            tokenPos = nullptr;
            if (ReadLine(line, kLineLength)) {
                if (customCount > 0)
                    CheckCustomColourNames(line);
                currentToken = FirstToken(line);
            }

            StartDocument();

            // Private data in a compression this reader does not know is left out by the
            // extractor; the decoded page streams are still read.
            ParseBody();

            if (clipPathOpen)
                EndOpenPath(0, 0);
            // A path grestore brought back after it was painted is no shape of its own.
            if (restoredPath)
                DropRestoredPath();
            if (producerMarker == 0 && pathState == 0 && HasPendingNodes()) {
                pathState = 1;
                ApplyDash();
                BuilderClose(0x02000000, 0x02000000);
            }
            if (dialect != EPS_DIALECT_PS || drawnCount > 0 || truncated)
                break;
            dialect = EPS_DIALECT_EPS;
            readAsPostScript = true;
            operandIndex = 0;
            std::fill(operands.get(), operands.get() + kOperandStackSize, 0.0f);
            std::memcpy(matrix, document->initialMatrix, sizeof matrix);
            matrixInUse = 0;
            saveDepth = 0;
            groupDepth = 0;
            dashPending = 0;
            currentCustomColour = ~uint64_t(0);
        }
        // A path left unpainted in an Inkscape or cairo file is dropped with its object below.
    }
    if (opened && document)
        TidyObjects();

    operands.reset();
    lineBuffer.reset();
    currentToken = nullptr;
    tokenPos = nullptr;
    std::vector<char>().swap(text);
    if (!temp.empty())
        std::remove(temp.c_str());
    if (progress) {
        progress->End();
        progress.reset();
    }

    // Nothing that large is cut; the reader's clamped numbers end up here too.
    bool oversized = opened && document && DropOversizedObjects(document);
    const bool anything = opened && document && HoldsDrawing(document);
    if (document && document->GetMainFrame()) {
        cMainFrameLink* frame = document->GetMainFrame();
        // Pictures alone, or outlines taken out again, leave as little to cut as an empty file.
        if (!anything && !oversized) {
            // Why a PDF opened with nothing: it could not be read, or its first page is empty.
            wxString why = !pdfModuleMissing.empty()            ? pdfModuleMissing
                           : pdfStatus == PdfStatus::Protected ? wxString(kProtected)
                           : pdfStatus == PdfStatus::Damaged || pdfDamaged ? wxString(kDamaged)
                           : pdfWithoutPage                       ? wxString(kNoPage)
                           : readAsPostScript                    ? wxString(kNoPostScriptPaths)
                           : dialect != EPS_DIALECT_PDF          ? wxString(kNothingFound)
                           : pageCount > 1                       ? wxString::Format(kEmptyFirstPage, pageCount)
                                                                 : wxString(kEmptyPage);
            if (hiddenObjects > 0)
                why += "\n\n" + wxString::Format(kHiddenLeftOut, (long long)hiddenObjects);
            frame->ShowMessageText(why + (textObjects > 0 ? kTextNotImported : "") +
                                       (pictureCount > 0 ? kOnlyPictures : ""),
                                   "Message");
        }
        else if (truncated)
            frame->ShowMessageText(kTooLarge, "Message");
        // What was read but differs from what the file shows, said once.
        wxString notes;
        auto note = [&notes](const wxString& text) { notes += (notes.empty() ? "" : "\n\n") + text; };
        if (anything && textObjects > 0)
            note(kTextLeftOut);
        if (anything && pictureCount > 0)
            note(kPicturesLeftOut);
        if (anything && pdfDamaged)
            note(kPartlyRead);
        if (anything && placedLeftOut > 0)
            note(pdfModuleMissing.empty() ? wxString(kPlacedLeftOut) : kPlacedLeftOut + (" " + pdfModuleMissing));
        if (anything && hiddenObjects > 0)
            note(wxString::Format(kHiddenLeftOut, (long long)hiddenObjects));
        if (anything && clippedAway)
            note(kClippedAway);
        if (anything && !rowsLeftOut.empty())
            note(wxString::Format(kRowsLeftOut, rowsLeftOut));
        // A PDF page draws its dots as strokes of (nearly) no length, which no knife can cut.
        if (anything && dialect == EPS_DIALECT_PDF && dotsLeftOut > 0)
            note(wxString::Format(kDotsLeftOut, dotLayers.Describe()));
        if (anything && pageCount > 1)
            note(wxString::Format(kFirstPageOnly, pageCount));
        if (!notes.empty())
            frame->ShowMessageText(notes, "Message");
    }
    return true;
}
