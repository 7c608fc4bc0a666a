// Reader of the data block of the program's own drawing file. The block is checked from end to
// end before the drawing is touched: every count must fit the format's limits and the bytes that
// are really in the file, so a truncated or damaged file leaves the drawing as it was, is reported
// to the user, and never causes a giant allocation.
#include "document/cDocument.h"
#include "cutting/cSegments.h"
#include "fileio/FileBytes.h"
#include "fileio/OvFormat.h"
#include "fileio/cProgress.h"
#include "settings/cXmlStore.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace ovfile;

// Far beyond any real drawing; a larger file is not read into memory.
constexpr uint64_t kMaxDrawingFileBytes = uint64_t(1) << 31;

namespace {

class Reader {
public:
    Reader(const std::vector<uint8_t>& data, size_t pos) : d(data), p(pos) {}
    bool Has(size_t n) const { return n <= d.size() - p; }
    size_t Left() const { return d.size() - p; }
    bool Skip(size_t n) { if (!Has(n)) return fail(); p += n; return true; }
    bool U16(uint16_t* v) { if (!Has(2)) return fail(); *v = uint16_t(d[p] | d[p + 1] << 8); p += 2; return true; }
    bool U32(uint32_t* v)
    {
        if (!Has(4)) return fail();
        *v = uint32_t(d[p]) | uint32_t(d[p + 1]) << 8 | uint32_t(d[p + 2]) << 16 | uint32_t(d[p + 3]) << 24;
        p += 4;
        return true;
    }
    bool I32(int32_t* v) { uint32_t u; if (!U32(&u)) return false; *v = int32_t(u); return true; }
    bool U64(uint64_t* v)
    {
        uint32_t lo = 0, hi = 0;
        if (!U32(&lo) || !U32(&hi)) return false;
        *v = uint64_t(lo) | uint64_t(hi) << 32;
        return true;
    }
    // Non-finite values would poison every later division; they read as 0.
    bool F32(float* f)
    {
        uint32_t u;
        if (!U32(&u)) return false;
        std::memcpy(f, &u, 4);
        if (!std::isfinite(*f)) *f = 0.0f;
        return true;
    }
    bool Raw(void* out, size_t n) { if (!Has(n)) return fail(); std::memcpy(out, &d[p], n); p += n; return true; }
    bool ok = true;

private:
    bool fail() { ok = false; return false; }
    const std::vector<uint8_t>& d;
    size_t p;
};


// A line the way the C library's fgets reads it with a buffer of `limit` characters: up to and
// including the newline, or limit - 1 characters.
std::string NextLine(const std::vector<uint8_t>& d, size_t* pos, size_t limit)
{
    std::string line;
    while (*pos < d.size() && line.size() + 1 < limit) {
        char c = char(d[(*pos)++]);
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

// Values of a "key:v1,v2,..." line.
std::vector<float> LineValues(const std::string& line)
{
    std::vector<float> values;
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return values;
    std::string rest = line.substr(colon + 1);
    size_t start = 0;
    while (true) {
        size_t comma = rest.find(',', start);
        std::string part = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        float v = float(ParseNumber(part.c_str()));
        values.push_back(std::isfinite(v) ? v : 0.0f);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// Walks one object list without keeping anything; false when it does not fit the file. *drawn
// (when given) grows by the objects that have nodes.
bool CheckList(Reader& r, int version, int64_t* drawn = nullptr)
{
    int32_t n = 0;
    if (!r.I32(&n))
        return false;
    if (n <= 0)
        return true;
    // Each entry takes at least its kind, the rest and a node count.
    if (uint64_t(n) * (2 + EntryRest(version) + 4) > r.Left())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t kind = 0;
        if (!r.U16(&kind))
            return false;
        if (kind == 1 && !r.Skip(kMarkBitmapBytes))
            return false;
        if (!r.Skip(EntryRest(version)))
            return false;
        int32_t m = 0;
        if (!r.I32(&m) || m < 0 || uint64_t(m) * kNodeRecord > r.Left())
            return false;
        if (drawn && m > 0)
            ++*drawn;
        if (!r.Skip(size_t(m) * kNodeRecord))
            return false;
    }
    return true;
}

bool CheckTiles(Reader& r, int32_t* count)
{
    if (!r.I32(count) || *count < 0 || *count > kMaxTiles)
        return false;
    return r.Skip(size_t(*count) * 20);
}

// The whole binary part, checked before anything is changed; *end is where it ends, *drawn how
// many objects of the main list have nodes.
bool CheckBlock(const std::vector<uint8_t>& data, size_t start, int version, size_t* end, int64_t* drawn = nullptr)
{
    Reader r(data, start);
    uint64_t used = 0, settings = 0;
    int32_t tiles = 0, colours = 0;
    if (!r.U64(&used) || used > uint64_t(kWorkingSlot) || !r.U64(&settings))
        return false;
    if (!CheckTiles(r, &tiles))
        return false;
    if (!r.I32(&colours) || colours < 0 || colours > kMaxColours || !r.Skip(kColourTableBytes))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!CheckList(r, version, i == 0 ? drawn : nullptr))
            return false;
    int blocks = 0;
    while (true) {
        int32_t marker = 0;
        if (!r.I32(&marker))
            return false;
        if (marker == kEndOfSlots)
            break;
        // Stored layouts are read into the remembered slots only.
        if (++blocks > kWorkingSlot)
            return false;
        int32_t m = 0;
        uint64_t key;
        if (!CheckTiles(r, &m) || !r.U64(&key))
            return false;
        for (int i = 0; i < (version <= 5 ? 3 : 2); ++i)
            if (!CheckList(r, version))
                return false;
    }
    if (!r.Skip(kColourTableBytes) || !r.Skip(8))
        return false;
    *end = data.size() - r.Left();
    return true;
}

// What follows the data block of files that keep the exact state (see the writer); absent in
// files written before, which then open as they did.
struct ExactState {
    bool present = false;
    size_t end = 0;   // where the bytes after it begin; 0 without it
    double scale[2] = {0, 0};
    double rotation = 0, lastRotation = 0;
    float fileRange[4] = {0, 0, 0, 0};
    float tileSize[2] = {0, 0};
    std::vector<std::array<float, 2>> slotTileSizes;   // one for each slot block, in file order
};

// The blocks after the exact state each begin with a tag and the length of what follows; a reader
// passes over the ones it does not know. Where the block tagged so begins, 0 when none is.
size_t FindBlockAfterExactState(const std::vector<uint8_t>& data, size_t at, const char (&tag)[4])
{
    while (at != 0 && at <= data.size() && data.size() - at >= 8) {
        if (std::memcmp(&data[at], tag, sizeof tag) == 0)
            return at;
        Reader r(data, at + sizeof tag);
        uint32_t length = 0;
        if (!r.U32(&length) || length > r.Left())
            return 0;
        at += 8 + size_t(length);
    }
    return 0;
}

// What follows the exact state in files that keep it (see the writer); absent in older files.
struct MediaState {
    bool present = false;
    uint32_t rotation = kRotationUnknown;   // "Rotate90" when the file was saved
    struct Keyless {
        uint64_t colours[4] = {0, 0, 0, 0};
        float tileSize[2] = {0, 0};
        std::vector<std::array<float, 4>> rects;
        std::vector<int32_t> flags;
    };
    std::vector<Keyless> keyless;
};

// The block after the exact state tagged so: a reader past its tag and its length, and that length
// (0 when the file holds no such block, or one whose length reaches past the file).
Reader BlockAfterExactState(const std::vector<uint8_t>& data, size_t exactEnd, const char (&tag)[4], uint32_t* length)
{
    *length = 0;
    const size_t at = FindBlockAfterExactState(data, exactEnd, tag);
    Reader r(data, at == 0 ? data.size() : at + sizeof tag);
    if (at != 0 && (!r.U32(length) || *length > r.Left()))
        *length = 0;
    return r;
}

// Checked whole before anything of it is used: a damaged part gives none of it.
MediaState ReadMediaState(const std::vector<uint8_t>& data, size_t exactEnd)
{
    MediaState e;
    uint32_t length = 0, count = 0;
    Reader r = BlockAfterExactState(data, exactEnd, kMediaStateTag, &length);
    if (length < 8 || !r.U32(&e.rotation) || !r.U32(&count))
        return e;
    uint32_t used = 8;
    // Each takes at least its colours, its tile size and its tile count.
    if (uint64_t(count) * (4 * 8 + 2 * 4 + 4) > length - used || count > uint32_t(kWorkingSlot))
        return e;
    e.keyless.resize(count);
    for (MediaState::Keyless& k : e.keyless) {
        uint32_t m = 0;
        for (uint64_t& c : k.colours)
            r.U64(&c);
        r.F32(&k.tileSize[0]);
        r.F32(&k.tileSize[1]);
        if (!r.U32(&m) || m > uint32_t(kMaxTiles))
            return MediaState();
        used += 4 * 8 + 2 * 4 + 4;
        if (uint64_t(m) * 20 > length - used)
            return MediaState();
        used += m * 20;
        k.rects.resize(m);
        k.flags.resize(m);
        for (auto& t : k.rects)
            for (float& v : t)
                r.F32(&v);
        for (int32_t& f : k.flags)
            r.I32(&f);
    }
    e.present = r.ok && used == length && (e.rotation <= 1 || e.rotation == kRotationUnknown);
    if (!e.present)
        return MediaState();
    return e;
}

// The overlap the tiles were laid out with; absent in files written before it was kept.
struct OverlapState {
    bool present = false;
    float mm[2] = {0, 0};
};

OverlapState ReadOverlapState(const std::vector<uint8_t>& data, size_t exactEnd)
{
    OverlapState o;
    uint32_t length = 0;
    Reader r = BlockAfterExactState(data, exactEnd, kOverlapTag, &length);
    if (length != 8 || !r.F32(&o.mm[0]) || !r.F32(&o.mm[1]))
        return o;
    o.present = r.ok && std::isfinite(o.mm[0]) && std::isfinite(o.mm[1]) && o.mm[0] >= 0 && o.mm[1] >= 0;
    return o;
}

ExactState ReadExactState(const std::vector<uint8_t>& data, size_t at)
{
    ExactState e;
    if (data.size() - at < 8 || std::memcmp(&data[at], kExactStateTag, sizeof kExactStateTag) != 0)
        return e;
    Reader r(data, at + sizeof kExactStateTag);
    uint32_t length = 0, blocks = 0;
    if (!r.U32(&length) || length > r.Left() || length < kExactStateFixed)
        return e;
    for (double* v : {&e.scale[0], &e.scale[1], &e.rotation, &e.lastRotation}) {
        uint64_t bits = 0;
        r.U64(&bits);
        std::memcpy(v, &bits, 8);
    }
    for (float& v : e.fileRange)
        r.F32(&v);
    r.F32(&e.tileSize[0]);
    r.F32(&e.tileSize[1]);
    if (!r.U32(&blocks) || uint64_t(blocks) * 8 + kExactStateFixed != length)
        return e;
    e.slotTileSizes.resize(blocks);
    for (auto& t : e.slotTileSizes) {
        r.F32(&t[0]);
        r.F32(&t[1]);
    }
    e.end = at + sizeof kExactStateTag + 4 + length;
    // A scale that is no number above 0 is of no use; the size line stands in for it.
    auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    e.present = r.ok && usable(e.scale[0]) && usable(e.scale[1]) && std::isfinite(e.rotation) &&
                std::isfinite(e.lastRotation);
    return e;
}

// Puts back the kind bit of the artwork's colour words that the data block clears, from the marks
// that follow the exact state; files without them, or with marks for another count of objects, keep
// the words as the block gives them.
void PutBackNoFillMarks(const std::vector<uint8_t>& data, size_t exactEnd, PathObject* objects)
{
    const size_t at = FindBlockAfterExactState(data, exactEnd, kNoFillTag);
    if (at == 0 || data.size() - at < 12)
        return;
    Reader r(data, at + sizeof kNoFillTag);
    uint32_t length = 0, count = 0;
    if (!r.U32(&length) || length > r.Left() || length < 4 || !r.U32(&count) ||
        (uint64_t(count) + 3) / 4 != uint64_t(length - 4))
        return;
    uint32_t n = 0;
    for (const PathObject* o = objects; o; o = o->nextObject)
        ++n;
    if (n != count)
        return;
    std::vector<uint8_t> marks(length - 4);
    if (!r.Raw(marks.data(), marks.size()))
        return;
    uint32_t i = 0;
    for (PathObject* o = objects; o; o = o->nextObject, ++i) {
        const unsigned bits = marks[i / 4] >> (2 * (i % 4));
        if (bits & 1)
            o->fillColour |= kNoFillBit;
        if (bits & 2)
            o->strokeColour |= kNoFillBit;
    }
}

void ReadColourTable(Reader& r, ColourEntry* table)
{
    for (int i = 0; i < kMaxColours; ++i) {
        ColourEntry e{};
        uint32_t reserved;
        r.U64(&e.key);
        r.U64(&e.colour);
        r.U32(&e.flags);
        r.U32(&reserved);
        if (table)
            table[i] = e;
    }
}

// One object list in file order; the list's records are new, the head receives the first.
void ReadList(Reader& r, int version, PathObject** head, bool weedLines)
{
    int32_t n = 0;
    r.I32(&n);
    if (n <= 0)
        return;
    PathObject* prev = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        PathObject* o = AllocPathObject();
        if (prev)
            prev->nextObject = o;
        else
            *head = o;
        o->prevObject = prev;
        prev = o;
        r.U16(&o->kind);
        if (o->kind == 1)
            r.Raw(EnsureMarkBitmap(o), kMarkBitmapBytes);
        r.U16(&o->number);
        r.U32(&o->orderNumber);
        r.U64(&o->flags);
        r.U64(&o->cutValue);
        r.U64(&o->fillColour);
        r.U64(&o->strokeColour);
        for (float& b : o->bbox) r.F32(&b);
        if (version >= 7) {
            r.F32(&o->pounceValues[0]);
            r.F32(&o->pounceValues[1]);
        }
        o->fillColour &= ~(1ull << 27);
        o->strokeColour &= ~(1ull << 27);
        if (weedLines)
            o->flags |= OBJ_OPEN_PATH;
        int32_t m = 0;
        r.I32(&m);
        PathNode* first = nullptr;
        PathNode* last = nullptr;
        for (int32_t j = 0; j < m; ++j) {
            PathNode* nd = AllocPathNode();
            r.F32(&nd->end[0]); r.F32(&nd->end[1]);
            r.F32(&nd->incoming[0]); r.F32(&nd->incoming[1]);
            r.F32(&nd->outgoing[0]); r.F32(&nd->outgoing[1]);
            for (float& c : nd->xCoeffs) r.F32(&c);
            for (float& c : nd->yCoeffs) r.F32(&c);
            r.F32(&nd->flatness);
            r.U32(&nd->reserved);
            nd->reserved = 0;
            r.U64(&nd->flags);
            nd->owner = o;
            if (!first)
                first = nd;
            else {
                last->next = nd;
                nd->prev = last;
            }
            last = nd;
        }
        if (first) {
            last->next = first;
            first->prev = last;
        }
        o->firstNode = first;
    }
}

}  // namespace

const char* const cDocument::kCutShortText =
    "This drawing file is damaged: it ends before its drawing data, so only part of it is there.\n"
    "Nothing of it was opened.";

const char* const cDocument::kDamagedBlockText =
    "The drawing data in this file is damaged or incomplete.\nOnly the artwork of its EPS part could be opened.";

namespace {

// Where a file's data block starts: after the marker line, the version line and the nine key
// lines. 0 when there is no usable block (no marker, no version line, a version of 3 or less);
// *cutShort tells the first two apart.
int LocateBlock(const std::vector<uint8_t>& data, size_t* pos, std::string lines[9], bool* cutShort = nullptr)
{
    *pos = 0;
    if (cutShort)
        *cutShort = true;
    bool found = false;
    while (*pos < data.size()) {
        if (NextLine(data, pos, 255).find("%OVData:") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found)
        return 0;
    std::string versionLine = NextLine(data, pos, 512);
    if (versionLine.empty() || versionLine[0] != 'v')
        return 0;
    // A file that ends on its version line has nothing after it.
    if (cutShort)
        *cutShort = *pos >= data.size();
    // The version is read as a bounded integer: a float of a huge text would not fit an int.
    size_t colon = versionLine.find(':');
    long long parsed = colon == std::string::npos ? 0 : std::strtoll(versionLine.c_str() + colon + 1, nullptr, 10);
    const int version = parsed < 0 ? 0 : (parsed > 1000 ? 1000 : int(parsed));
    if (version <= 3)
        return version;
    for (int i = 0; i < 9; ++i)
        lines[i] = NextLine(data, pos, 512);
    return version;
}

} // namespace

int cDocument::CheckDocumentData(const wxString& path, bool* holdsDrawing) const
{
    *holdsDrawing = false;
    std::vector<uint8_t> data;
    if (!orvane::ReadRegularFile(static_cast<const char*>(path.fn_str()), &data, kMaxDrawingFileBytes))
        return 0;
    size_t pos = 0, end = 0;
    std::string lines[9];
    bool cutShort = false;
    const int version = LocateBlock(data, &pos, lines, &cutShort);
    // One of our drawings (a prefix of our head is all a very short one shows) that ends before its
    // data: its EPS part is cut short too.
    const size_t head = std::min(data.size(), sizeof kHead - 1);
    if (version <= 0 && cutShort && head > 0 && std::memcmp(data.data(), kHead, head) == 0)
        return 4;
    if (version <= 3)
        return 2;
    int64_t drawn = 0;
    if (version > 7 || !CheckBlock(data, pos, version, &end, &drawn))
        return 3;
    *holdsDrawing = drawn > 0;
    return 1;
}

int cDocument::ReadDocumentData(const wxString& path)
{
    fileVersion = 0;
    std::vector<uint8_t> data;
    if (!orvane::ReadRegularFile(static_cast<const char*>(path.fn_str()), &data, kMaxDrawingFileBytes))
        return 0;
    sizeIsColourSize = 0;

    size_t pos = 0;
    std::string lines[9];
    const int version = LocateBlock(data, &pos, lines);
    fileVersion = version;
    if (version <= 3)
        return 2;
    size_t blockEnd = 0;
    if (version > 7 || !CheckBlock(data, pos, version, &blockEnd)) {
        if (mainFrame)
            mainFrame->ShowMessageText(kDamagedBlockText, "Orvane");
        return 2;
    }

    cXmlStore store;
    bool defaults = store.OpenConfig();
    int32_t rotate90 = 1;
    store.GetInt("Rotate90", &rotate90);
    // The tilings on the way are replaced by the tiles the file holds: they tell the user nothing.
    std::optional<cSegments::Quiet> quiet;
    quiet.emplace(segments);
    ClearDocument();
    cProgress progress(this);
    progress.Start(GetText(82), wxString(), 100);
    progress.Update(1);
    progress.Update(10);

    auto vals = [&](int i, size_t n, float* out) {
        std::vector<float> x = LineValues(lines[i]);
        for (size_t k = 0; k < n; ++k)
            out[k] = k < x.size() ? x[k] : 0.0f;
    };
    vals(1, 2, size);
    // Snapshots and tile refreshes below recompute `size` from the artwork; the saved size is
    // applied at the end.
    const float savedSize[2] = {size[0], size[1]};
    vals(2, 2, colourSize);
    float ratio = 0;
    vals(4, 1, &ratio);
    scaleRatio = ratio;
    vals(5, 4, fileRange);
    vals(6, 4, range);
    // The range the size line measures: with the fit area on, the area shown when it was saved.
    const float savedRange[4] = {range[0], range[1], range[2], range[3]};
    const ExactState exact = ReadExactState(data, blockEnd);
    const MediaState media = exact.present ? ReadMediaState(data, exact.end) : MediaState();
    const OverlapState overlap = exact.present ? ReadOverlapState(data, exact.end) : OverlapState();
    {
        std::vector<float> x = LineValues(lines[7]);
        resizeProportionally = (!x.empty() && std::trunc(x[0]) != 0.0f) ? 1 : 0;
    }
    progress.Update(20);

    Reader r(data, pos);
    uint64_t settings = 0;
    r.U64(&usedSlots);
    r.U64(&settings);
    store.SetBool("WeedFrame", (settings & 2) != 0);
    fitArea = (settings & 0x40000) ? 1 : 0;
    store.SetBool("FitArea", fitArea != 0);
    progress.Update(30);

    int32_t n = 0;
    r.I32(&n);
    // The block was checked against the table's size; the table still has the last word.
    if (segments && segments->HasBuffers() && segments->SetTileCount(n)) {
        for (int32_t i = 0; i < n; ++i)
            for (int j = 0; j < 4; ++j)
                r.F32(&segments->GetTileRects()[i][j]);
        for (int32_t i = 0; i < n; ++i)
            r.I32(&segments->GetTileFlags()[i]);
    } else {
        r.Skip(size_t(n) * 20);
    }
    r.I32(&colourCount);
    ReadColourTable(r, colourTable);
    for (int i = 0; i < colourCount && colourTable; ++i)
        colourTable[i].colour &= ~(1ull << 27);
    progress.Update(40);

    ReadList(r, version, &objects, false);
    PutBackNoFillMarks(data, exact.end, objects);
    // A drawing saved with its exact state keeps the boxes it was saved with (a mirror leaves a box
    // that the outline alone would give a float's step away); older files get theirs worked out.
    if (exact.present)
        ApplyObjectOps(objects, 4 | 8);
    else
        ApplyObjectOps(nullptr, 4);
    ReadList(r, version, &marks, false);
    ReadList(r, version, &weedLines, true);
    SaveTileLayout(kWorkingSlot);
    if (segments)
        segments->SnapshotTiles();
    progress.Update(50);

    // The check above found the end marker after at most 65,534 blocks. Blocks beyond the
    // remembered layouts are copies of the writer's working layout; as remembered layouts they
    // could answer for a real colour combination, so they are passed over, not kept.
    for (int k = 0; r.ok; ++k) {
        int32_t marker = 0;
        r.I32(&marker);
        if (marker == kEndOfSlots)
            break;
        int32_t m = 0;
        r.I32(&m);
        if (uint64_t(k) >= usedSlots || k >= kWorkingSlot) {
            uint64_t key;
            r.Skip(size_t(m) * 20);
            r.U64(&key);
            for (int i = 0; i < (version <= 5 ? 3 : 2); ++i)
                CheckList(r, version);
            continue;
        }
        AllocTileLayout(uint64_t(k));
        TileLayoutSlot& s = tileLayouts[k];
        s.tileCount = uint32_t(m);
        for (int32_t i = 0; i < m; ++i)
            for (int j = 0; j < 4; ++j)
                r.F32(&s.tileRects[i][j]);
        for (int32_t i = 0; i < m; ++i)
            r.I32(&s.tileFlags[i]);
        r.U64(&s.key);
        if (exact.present && size_t(k) < exact.slotTileSizes.size()) {
            s.tileSize[0] = exact.slotTileSizes[size_t(k)][0];
            s.tileSize[1] = exact.slotTileSizes[size_t(k)][1];
        }
        ReadList(r, version, &s.weedLines, false);
        ReadList(r, version, &s.extraList, false);
        if (version <= 5) {
            PathObject* third = nullptr;
            ReadList(r, version, &third, false);
            if (third) {
                DeleteObjectList(s.weedLines);
                s.weedLines = third;
            }
        }
    }
    // The tiles remembered for colours without a key of their own follow the slot blocks.
    for (const MediaState::Keyless& k : media.keyless) {
        if (usedSlots >= uint64_t(kWorkingSlot))
            break;
        const int slot = int(usedSlots++);
        AllocTileLayout(uint64_t(slot));
        TileLayoutSlot& s = tileLayouts[slot];
        s.keyless = 1;
        std::copy(k.colours, k.colours + 4, s.colours);
        s.tileSize[0] = k.tileSize[0];
        s.tileSize[1] = k.tileSize[1];
        s.tileCount = uint32_t(k.rects.size());
        for (size_t i = 0; i < k.rects.size(); ++i) {
            std::copy(k.rects[i].begin(), k.rects[i].end(), s.tileRects[i]);
            s.tileFlags[i] = k.flags[i];
        }
    }
    if (segments)
        segments->ComputeTiles();
    progress.Update(70);
    RestoreTileLayout(kWorkingSlot);
    progress.Update(80);
    if (exact.present) {
        // The drawing as it was saved: its scale, its file range and the tile size of its tiles.
        size[0] = savedSize[0];
        size[1] = savedSize[1];
        std::copy(exact.fileRange, exact.fileRange + 4, fileRange);
        scaleX = exact.scale[0];
        scaleY = exact.scale[1];
        rotation = exact.rotation;
        lastRotation = exact.lastRotation;
        if (exact.tileSize[0] > 0 && exact.tileSize[1] > 0) {
            segmSize[0] = exact.tileSize[0];
            segmSize[1] = exact.tileSize[1];
        }
    } else {
        SetSize(savedSize[0], savedSize[1]);
        // With the fit area on, the size line measures the area shown (the range line), not the
        // whole drawing: the width of the two gives the scale. A height kept in proportion was
        // worked out from the whole drawing's proportions, so the height keeps the proportions
        // of the scales that the size line gives.
        if (fitArea && !std::equal(savedRange, savedRange + 4, fileRange)) {
            auto usable = [](double v) { return std::isfinite(v) && v > 0; };
            const double ratio = scaleY / scaleX;
            const double sx = double((savedRange[2] - savedRange[0]) / savedSize[0]);
            const double sy = double((savedRange[3] - savedRange[1]) / savedSize[1]);
            if (usable(sx)) {
                scaleX = sx;
                scaleY = !resizeProportionally && usable(sy) ? sy : usable(sx * ratio) ? sx * ratio : sx;
            }
            SettleScales();
        }
        // A file of an earlier version keeps no tile size: the tiles it holds are the ones the
        // side panel shows, and cut.
        TileSizeFromTiles();
    }
    SwitchColourLayout();
    LoadTileLayout(GetActiveColourKey());
    ReadColourTable(r, colourTable);
    for (int i = 0; i < kMaxColours && colourTable; ++i)
        colourTable[i].colour &= ~(1ull << 27);
    uint64_t trailing = 0;
    r.U64(&trailing);
    if (version >= 5)
        jobNumber = int64_t(trailing);
    progress.Update(90);
    uint64_t key = GetActiveColourKey();
    LoadTileLayout(key);
    SwitchColourLayout();
    LoadTileLayout(key);
    progress.Update(100);
    if (mainFrame)
        mainFrame->RefreshPanel();
    progress.End();
    if (mainFrame) {
        mainFrame->BuildColorBar();
        mainFrame->RefreshAll();
    }
    currentObject = nullptr;
    currentNode = firstNode = nullptr;
    if (store.GetDocument() && store.GetDocument()->IsOk())
        store.Save(cXmlStore::GetConfigPath());
    store.CloseConfig(defaults, false);
    quiet.reset();
    // Saved with the drawing the other way on the media: its tile sizes turn with the media as a
    // change of "Rotate90" turns them, and the user is told where the tiles were laid out anew.
    if (media.present && media.rotation <= 1 && (media.rotation == 1) != (rotate90 != 0))
        FollowSavedRotation(media.rotation == 1);
    // Laid out for another overlap than the one set now, which the cut adds to every inner edge:
    // the tiles are laid out anew for it, so that the tiles shown are the tiles cut. A file that
    // does not say which overlap it had was laid out without one when its tiles are what no
    // overlap gives and not what the overlap now gives.
    if (segments) {
        const std::array<float, 2> now = segments->GetOverlap();
        if (overlap.present && (overlap.mm[0] != now[0] || overlap.mm[1] != now[1]))
            FollowSavedOverlap(overlap.mm);
        else if (!overlap.present && (now[0] != 0 || now[1] != 0) && segments->LaidOutWithOverlap(0, 0) &&
                 !segments->IsFreshTiling()) {
            const float none[2] = {0, 0};
            FollowSavedOverlap(none);
        }
    }
    return 1;
}
