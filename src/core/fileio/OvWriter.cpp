// Writer of the program's own drawing file: an Illustrator-7-style EPS text of the main list,
// then the data block that holds the document's exact state. Numbers are always written with
// "." whatever the user's locale. The file is written beside the target and renamed over it only
// when every byte reached the disk, so a failed save never destroys the previous file.
#include "document/cDocument.h"
#include "cutting/cSegments.h"
#include "fileio/DialogPaths.h"
#include "fileio/SavedFile.h"
#include "fileio/OvFormat.h"
#include "fileio/cProgress.h"
#include "platform/CLocale.h"
#include "settings/cXmlStore.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ovfile {

// uselocale swaps the locale of the calling thread only, so other threads keep theirs, and the old
// one is put back before returning. The result is vsnprintf's: negative on failure, otherwise the
// length the full text needs, which can exceed what fits in buf.
int FormatC(char* buf, size_t size, const char* format, va_list args)
{
    locale_t old = uselocale(orvane::CLocale());
    int n = vsnprintf(buf, size, format, args);
    uselocale(old);
    return n;
}

// Red is the lowest byte of the word, then green, then blue; higher bits are ignored. Black takes
// the smallest of the three complements and the rest is left to the other inks: 0x0000ff (pure
// red) gives 0 1 1 0, and 0 gives 0 0 0 1.
void CmykOf(uint64_t word, float out[4])
{
    float r = float(word & 0xff) / 255.0f;
    float g = float((word >> 8) & 0xff) / 255.0f;
    float b = float((word >> 16) & 0xff) / 255.0f;
    float k = std::fmin(1.0f - r, std::fmin(1.0f - g, 1.0f - b));
    float c = 1.0f - r - k, m = 1.0f - g - k, y = 1.0f - b - k;
    float v[4] = {c, m, y, k};
    for (int i = 0; i < 4; ++i)
        out[i] = v[i] < 0 ? 0.0f : (v[i] > 1 ? 1.0f : v[i]);
}

// The first short write clears ok, and every later call then does nothing. Callers can therefore
// write a long run of fields and test ok once at the end. A size of 0 returns early, so an empty
// vector's data pointer is never used.
void Writer::Bytes(const void* p, size_t n)
{
    if (!ok || n == 0)
        return;
    if (fwrite(p, 1, n, file) != n)
        ok = false;
}

// The integers go out lowest byte first by shifting, whatever the byte order of the machine:
// 0x1234 becomes 34 12.
void Writer::U16(uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; Bytes(b, 2); }
void Writer::U32(uint32_t v) { uint8_t b[4]; for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i)); Bytes(b, 4); }
void Writer::U64(uint64_t v) { uint8_t b[8]; for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i)); Bytes(b, 8); }
// The bit pattern is copied, not the value converted, so the float comes back exactly as it was.
void Writer::F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }

// One call must stay within 255 characters, the room in buf. The length written comes from the
// buffer and not from n, because n counts the whole text even when it did not fit.
void Writer::Printf(const char* format, ...)
{
    char buf[256] = {0};
    va_list args;
    va_start(args, format);
    int n = FormatC(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) { ok = false; return; }
    Bytes(buf, std::strlen(buf));
}

void WriteEpsHeader(Writer& w, const float range[4])
{
    // The box is rounded outwards so that whole numbers still enclose the artwork: 10.2, 5.7,
    // 99.1, 50.0 becomes 10 5 100 50.
    long x0 = long(std::floor(range[0])), y0 = long(std::floor(range[1]));
    long x1 = long(std::ceil(range[2])), y1 = long(std::ceil(range[3]));
    w.Bytes(kHead, sizeof kHead - 1);
    // These strings are printf formats, so each percent sign in the file needs two here: four give
    // the "%%" of a structure comment, two give a single "%".
    w.Printf("%%%%BoundingBox:%ld %ld %ld %ld\r\n", x0, y0, x1, y1);
    w.Printf("%%%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n");
    w.Printf("%%AI3_ColorUsage: Color\r\n");
    w.Printf("%%AI3_TemplateBox:%ld %ld %ld %ld\r\n", x0, y0, x1, y1);
    w.Printf("%%AI3_DocumentPreview: None\r\n");
    w.Printf("%%AI5_NumLayers: 1\r\n");
    w.Printf("%%AI5_FileFormat 2.0\r\n");
    w.Printf("%%%%EndComments\r\n");
    w.Printf("%%%%BeginProlog\r\n");
    w.Printf("%%%%EndProlog\r\n");
    w.Printf("%%%%BeginSetup\r\n");
    w.Printf("%%%%EndSetup\r\n");
    // The layer opened here is closed by WriteEpsTrailer, so the object operators must be written
    // between the two calls.
    w.Printf("%%AI5_BeginLayer\r\n");
    w.Printf("1 1 1 1 0 0 0 0 0 0 Lb\r\n");
    w.Printf("(Skikt 1) Ln\r\n");
    w.Printf("0 O\r\n");
}

// The marker line comes after %%EOF, and what WriteDrawing writes next starts directly behind it.
// WriteEpsFile passes false because nothing follows there.
void WriteEpsTrailer(Writer& w, bool marker)
{
    w.Printf("%%AI5_EndLayer--\r\n");
    w.Printf("%%%%PageTrailer\r\n");
    w.Printf("gsave annotatepage grestore showpage\r\n");
    w.Printf("%%%%Trailer\r\n");
    w.Printf("%%%%EOF\r\n");
    if (marker)
        w.Printf("%%OVData:\r\n");
}

// One object's path operators. standalone: the export without data block, which leaves out
// the closing segment of open paths and always uses lower-case operators.
void WriteObjectOperators(Writer& w, const PathObject* o, bool standalone)
{
    // Colours stay in force from one path to the next, so they are written only where they differ
    // from the previous object in the list. This relies on the caller going through the list from
    // its head, in order.
    const PathObject* p = o->prevObject;
    if (o->flags & OBJ_COMPOUND)
        w.Printf("*u\r\n");
    if (o->firstNode) {
        float c[4];
        if (!p || p->fillColour != o->fillColour) {
            CmykOf(o->fillColour, c);
            w.Printf("%.4f %.4f %.4f %.4f k\r\n", c[0], c[1], c[2], c[3]);
        }
        if (!p || p->strokeColour != o->strokeColour) {
            CmykOf(o->strokeColour, c);
            w.Printf("%.4f %.4f %.4f %.4f K\r\n", c[0], c[1], c[2], c[3]);
        }
        const PathNode* first = o->firstNode;
        // A node holds only the end of its segment, so the path begins where the node before the
        // first one ends. In a ring that is the last node; without a previous node the first
        // node's own end is used.
        const PathNode* start = first->prev ? first->prev : first;
        w.Printf("%.4f %.4f m\r\n", start->end[0], start->end[1]);
        bool open = false;
        long count = 0;
        // The nodes may form a ring or end in null; both stop the loop. Without the test against
        // first, a closed ring would run forever.
        for (const PathNode* n = first; n; n = n->next) {
            ++count;
            if (n->flags & NODE_OPEN_END)
                open = true;
            if (n->next == first)
                break;
        }
        // In a ring the last node ends at the start point, so dropping it removes the closing
        // segment: four nodes with an open end give three segments. A path of one node keeps its
        // only segment.
        long toWrite = (standalone && open && count > 1) ? count - 1 : count;
        const PathNode* n = first;
        for (long i = 0; i < toWrite && n; ++i, n = n->next) {
            bool upper = !standalone && (n->flags & NODE_UPPER_OP);
            if (n->flags & NODE_STRAIGHT) {
                w.Printf("%.4f %.4f %c\r\n", n->end[0], n->end[1], upper ? 'L' : 'l');
            } else {
                // A curve takes its first control point from the previous node's outgoing handle
                // and its second from its own incoming handle.
                const PathNode* pr = n->prev ? n->prev : n;
                w.Printf("%.4f %.4f %.4f %.4f %.4f %.4f %c\r\n", pr->outgoing[0], pr->outgoing[1],
                         n->incoming[0], n->incoming[1], n->end[0], n->end[1], upper ? 'C' : 'c');
            }
        }
        // The export strokes a path when any of its nodes is an open end; the drawing file looks
        // at the first node alone. S strokes, f fills.
        if (standalone)
            w.Printf(open ? "S\r\n" : "f\r\n");
        else
            w.Printf((first->flags & NODE_OPEN_END) ? "S\r\n" : "f\r\n");
    }
    // The compound flag sits on the first object of a pair, so the group opened before that object
    // is closed after the one that follows it.
    if (p && (p->flags & OBJ_COMPOUND))
        w.Printf("*U\r\n");
}

// A list is its object count followed by the records, and an empty list is just a count of 0. The
// field order and widths are the file format, so a change here has to be matched by the reader.
void WriteObjectList(Writer& w, const PathObject* first)
{
    if (!first) {
        w.U32(0);
        return;
    }
    uint32_t count = 0;
    for (const PathObject* o = first; o; o = o->nextObject)
        ++count;
    w.U32(count);
    // Stands in for a missing bitmap, so that a record of kind 1 has the same length with or
    // without one.
    static const uint8_t zeroBitmap[kMarkBitmapBytes] = {0};
    for (const PathObject* o = first; o && w.ok; o = o->nextObject) {
        w.U16(o->kind);
        if (o->kind == 1)
            w.Bytes(o->markBitmap ? o->markBitmap : zeroBitmap, kMarkBitmapBytes);
        w.U16(o->number);
        w.U32(o->orderNumber);
        w.U64(o->flags);
        w.U64(o->cutValue);
        // Bit 27 is cleared only in the copies written; the objects keep their words, and
        // WriteNoFillMarks later tests those.
        w.U64(o->fillColour & ~(1ull << 27));
        w.U64(o->strokeColour & ~(1ull << 27));
        for (float b : o->bbox) w.F32(b);
        w.F32(o->pounceValues[0]);
        w.F32(o->pounceValues[1]);
        uint32_t nodes = uint32_t(CountObjectNodes(o));
        w.U32(nodes);
        // The count limits the loop, since in a ring next never becomes null.
        const PathNode* n = o->firstNode;
        for (uint32_t i = 0; i < nodes && n; ++i, n = n->next) {
            w.F32(n->end[0]); w.F32(n->end[1]);
            w.F32(n->incoming[0]); w.F32(n->incoming[1]);
            w.F32(n->outgoing[0]); w.F32(n->outgoing[1]);
            for (float c : n->xCoeffs) w.F32(c);
            for (float c : n->yCoeffs) w.F32(c);
            w.F32(n->flatness);
            w.U32(0);
            w.U64(n->flags);
        }
    }
}

// All kMaxColours entries are written at 24 bytes each, with default entries when there is no
// table, so the block has the same size however many colours are in use.
void WriteColourTable(Writer& w, const ColourEntry* table)
{
    for (int i = 0; i < kMaxColours; ++i) {
        ColourEntry e = table ? table[i] : ColourEntry();
        w.U64(e.key);
        w.U64(e.colour);
        w.U32(e.flags);
        w.U32(0);
    }
}

}  // namespace ovfile

using namespace ovfile;

// The exact scale (the size line has six decimals, and with the fit area on it holds the area
// shown, not the whole drawing), the angle the artwork stands at (turning back to 0 degrees starts
// from it), the file range, and the tile size of the tiles shown and of each slot block in the
// order written.
static void WriteExactState(Writer& w, const cDocument& d, const std::vector<std::array<float, 2>>& slotTileSizes)
{
    // Each slot adds two floats, 8 bytes, so two slots add 16. kExactStateFixed stands for the
    // other fields, so adding or removing one below means changing it too.
    const uint32_t length = kExactStateFixed + uint32_t(slotTileSizes.size()) * 8;
    w.Bytes(kExactStateTag, sizeof kExactStateTag);
    w.U32(length);
    for (double v : {d.scaleX, d.scaleY, d.rotation, d.lastRotation}) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        w.U64(bits);
    }
    for (float v : d.fileRange)
        w.F32(v);
    w.F32(d.segmSize[0]);
    w.F32(d.segmSize[1]);
    w.U32(uint32_t(slotTileSizes.size()));
    for (const auto& t : slotTileSizes) {
        w.F32(t[0]);
        w.F32(t[1]);
    }
}

// Two bits per object, four objects to a byte, lowest bits first: 1 for the fill, 2 for the
// stroke. Fill only, stroke only, then both gives 1 + 8 + 48 = 0x39. The marks carry no object
// number, so they belong to the objects by list position.
static void WriteNoFillMarks(Writer& w, const PathObject* objects)
{
    std::vector<uint8_t> marks;
    uint32_t count = 0;
    for (const PathObject* o = objects; o; o = o->nextObject, ++count) {
        // A new byte starts at objects 0, 4, 8 and so on, which also means marks.back() has a byte
        // to work on.
        if (count % 4 == 0)
            marks.push_back(0);
        const unsigned bits = ((o->fillColour & kNoFillBit) ? 1u : 0u) | ((o->strokeColour & kNoFillBit) ? 2u : 0u);
        marks.back() = uint8_t(marks.back() | bits << (2 * (count % 4)));
    }
    w.Bytes(kNoFillTag, sizeof kNoFillTag);
    w.U32(uint32_t(4 + marks.size()));
    w.U32(count);
    w.Bytes(marks.data(), marks.size());
}

// Holds the keyless layouts, which the slot blocks in WriteDrawing pass over. With no slots the
// block is still written, with the rotation and a count of 0.
template <class Slots>
static void WriteMediaState(Writer& w, uint32_t rotation, const TileLayoutSlot* slots, const Slots& used)
{
    std::vector<const TileLayoutSlot*> keyless;
    for (int k : used)
        if (slots && k < kWorkingSlot && slots[k].tileRects && slots[k].keyless)
            keyless.push_back(&slots[k]);
    // 8 bytes for rotation and count, then per slot four colours, the tile size, the tile count
    // and 20 bytes a tile (16 for the rectangle, 4 for the flags). One slot with three tiles gives
    // 8 + 44 + 60 = 112. The tile limit must be the same here and in the loop below.
    uint32_t length = 8;
    for (const TileLayoutSlot* s : keyless)
        length += 4 * 8 + 2 * 4 + 4 + std::min<uint32_t>(s->tileCount, kMaxTiles) * 20;
    w.Bytes(kMediaStateTag, sizeof kMediaStateTag);
    w.U32(length);
    w.U32(rotation);
    w.U32(uint32_t(keyless.size()));
    for (const TileLayoutSlot* s : keyless) {
        for (uint64_t c : s->colours)
            w.U64(c);
        w.F32(s->tileSize[0]);
        w.F32(s->tileSize[1]);
        const uint32_t m = std::min<uint32_t>(s->tileCount, kMaxTiles);
        w.U32(m);
        for (uint32_t i = 0; i < m; ++i)
            for (int j = 0; j < 4; ++j)
                w.F32(s->tileRects[i][j]);
        for (uint32_t i = 0; i < m; ++i)
            w.U32(uint32_t(s->tileFlags[i]));
    }
}

static void WriteOverlap(Writer& w, const std::array<float, 2>& overlap)
{
    w.Bytes(kOverlapTag, sizeof kOverlapTag);
    w.U32(8);
    w.F32(overlap[0]);
    w.F32(overlap[1]);
}

// Does nothing unless a save is running, as saveFile is set only while WriteDocument has its file
// open. A failed write is kept in saveFailed, which WriteDocument checks together with the
// writer's own result.
void cDocument::WriteEps(const char* format, ...)
{
    if (!saveFile)
        return;
    char buf[256] = {0};
    va_list args;
    va_start(args, format);
    FormatC(buf, sizeof buf, format, args);
    va_end(args);
    size_t n = std::strlen(buf);
    if (fwrite(buf, 1, n, saveFile) != n)
        saveFailed = true;
}

void cDocument::WriteObjectEps(PathObject* o, FILE* f)
{
    Writer w(f);
    // The writer lives only for this call, so its error has to be handed on to saveFailed or it
    // would be lost.
    WriteObjectOperators(w, o, false);
    if (!w.ok)
        saveFailed = true;
}

int cDocument::WriteDocument(const wxString& requested)
{
    // Through a symbolic link the file it names is written: the link stays a link.
    const wxString path = orvane::FileBehindLinks(orvane::DrawingFilePath(requested));
    // The progress below yields to the event loop: what arrives meanwhile waits (IsSaving).
    SavingMark mark(saving);

    // Written beside the target first; the rename makes the new file appear whole or not at all.
    wxString tmp = path + ".saving";
    FILE* f = fopen(tmp.fn_str(), "wb");
    if (!f)
        return 0;
    saveFile = f;
    saveFailed = false;
    Writer w(f);
    bool ok;
    {
        cProgress progress(this);
        progress.Start(wxString(), wxString(), 100);
        progress.Update(1);
        ok = WriteDrawing(w, [&progress](int percent) { progress.Update(percent); }) && !saveFailed;
        // fflush hands the buffered bytes to the system and fsync then forces them to disk, so the
        // order matters. Both come before the rename; otherwise a crash could leave the new name
        // on incomplete contents.
        if (fflush(f) != 0 || fsync(fileno(f)) != 0)
            ok = false;
        // Closed even after an error, so the handle is not leaked; a failure here also stops the
        // rename.
        if (fclose(f) != 0)
            ok = false;
        saveFile = nullptr;
        progress.End();
    }
    // A file replaced keeps its mode: one the user made read-only stays so.
    struct stat replaced;
    // The mask keeps the permission bits and drops the file type: 0100444 becomes 0444. When there
    // is no file to replace, the new one keeps the mode it was created with.
    if (ok && stat(path.fn_str(), &replaced) == 0)
        chmod(tmp.fn_str(), replaced.st_mode & 07777);
    if (ok)
        ok = rename(tmp.fn_str(), path.fn_str()) == 0;
    // On any failure only the temporary file is removed; the target has not been touched.
    if (!ok) {
        unlink(tmp.fn_str());
        return 0;
    }
    return 1;
}

bool cDocument::WriteDrawing(Writer& w, const std::function<void(int)>& progress)
{
    // Calling an empty std::function throws, so a caller without a progress display can pass one.
    auto done = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    WriteEpsHeader(w, range);
    done(10);
    for (PathObject* o = objects; o; o = o->nextObject)
        WriteObjectOperators(w, o, false);
    done(20);
    WriteEpsTrailer(w, true);

    w.Printf("version:%d\r\n", 7);
    w.Printf("signsize:%f,%f\r\n", 0.0, 0.0);
    w.Printf("bildsize:%f,%f\r\n", double(size[0]), double(size[1]));
    w.Printf("coloursize:%f,%f\r\n", double(colourSize[0]), double(colourSize[1]));
    w.Printf("bildoffset:%f,%f\r\n", 0.0, 0.0);
    w.Printf("scaleratio:%f\r\n", scaleRatio);
    w.Printf("filerange:%f,%f,%f,%f\r\n", double(fileRange[0]), double(fileRange[1]), double(fileRange[2]), double(fileRange[3]));
    w.Printf("range:%f,%f,%f,%f\r\n", double(range[0]), double(range[1]), double(range[2]), double(range[3]));
    w.Printf("proportionell:%d\r\n", resizeProportionally ? 1 : 0);
    w.Printf("metricsdivider:%f\r\n", 0.0);

    // The remembered layouts are written one after another: the reader puts them into the first
    // slots, so their count is what it hands out next.
    uint64_t remembered = 0;
    // Keyless layouts are left out because WriteMediaState stores them. The working slot is not
    // counted either, although the slot loop further down can write it.
    if (tileLayouts)
        for (int k : UsedSlotIndices())
            if (k < kWorkingSlot && tileLayouts[k].tileRects && !tileLayouts[k].keyless)
                ++remembered;
    w.U64(remembered);
    uint32_t rotation = 1;
    {
        bool weedFrame = false;
        cXmlStore st;
        bool defaults = st.OpenConfig();
        st.GetBool("WeedFrame", &weedFrame);
        int32_t rotate90 = 1;
        st.GetInt("Rotate90", &rotate90);
        rotation = rotate90 != 0 ? 1 : 0;
        st.CloseConfig(defaults, true);
        // The drawing's own fit area: the one its size and tiles were measured with.
        w.U64((weedFrame ? 2ull : 0ull) | (fitArea ? 0x40000ull : 0ull));
    }
    // Colours and working layout are set aside here and brought back by RestoreColours and
    // RestoreTileLayout below. There must be no return in between: write errors are carried in
    // w.ok, so the restoring calls still run after a failure.
    BackupColours();
    SaveTileLayout(kWorkingSlot);

    // Without segments the count is 0, so the loops below never reach the null pointer.
    int64_t n = segments ? segments->GetTileCount() : 0;
    if (n < 0) n = 0;
    if (n > kMaxTiles) n = kMaxTiles;
    w.U32(uint32_t(n));
    for (int64_t i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j)
            w.F32(segments->GetTileRects()[i][j]);
    // All rectangles come first, then all flags; the two are not interleaved.
    for (int64_t i = 0; i < n; ++i)
        w.U32(uint32_t(segments->GetTileFlags()[i]));
    done(30);

    w.U32(uint32_t(colourCount));
    WriteColourTable(w, colourTable);
    WriteObjectList(w, objects);
    WriteObjectList(w, marks);
    WriteObjectList(w, weedLines);
    std::vector<std::array<float, 2>> slotTileSizes;
    for (int k : UsedSlotIndices()) {
        if (!tileLayouts)
            break;
        const TileLayoutSlot& s = tileLayouts[k];
        if (!s.tileRects || s.keyless)
            continue;
        // Filled in the same loop that writes the blocks, so the sizes in WriteExactState follow
        // the order of the blocks.
        slotTileSizes.push_back({s.tileSize[0], s.tileSize[1]});
        uint32_t m = s.tileCount > uint32_t(kMaxTiles) ? uint32_t(kMaxTiles) : s.tileCount;
        w.U32(0);
        w.U32(m);
        for (uint32_t i = 0; i < m; ++i)
            for (int j = 0; j < 4; ++j)
                w.F32(s.tileRects[i][j]);
        for (uint32_t i = 0; i < m; ++i)
            w.U32(uint32_t(s.tileFlags[i]));
        w.U64(s.key);
        WriteObjectList(w, s.weedLines);
        WriteObjectList(w, s.extraList);
    }
    done(80);
    // Each slot block begins with a 0 word; this value stands in that place after the last block
    // and so marks their end.
    w.U32(uint32_t(int32_t(-1234)));
    RestoreColours();
    // The table is written a second time, now with the restored colours, so the file holds both
    // states.
    WriteColourTable(w, colourTable);
    w.U64(0);
    // This block and the three after it each begin with a tag and a byte length.
    WriteExactState(w, *this, slotTileSizes);
    WriteNoFillMarks(w, objects);
    WriteMediaState(w, rotation, tileLayouts, UsedSlotIndices());
    WriteOverlap(w, segments ? segments->GetOverlap() : std::array<float, 2>{0, 0});
    done(100);
    RestoreTileLayout(kWorkingSlot);
    return w.ok;
}

// The name is fixed, so each rescue replaces the one before, through the same temporary file and
// rename as a normal save.
int cDocument::RescueSave()
{
    return WriteDocument(dataFolder + "/rescue.ov");
}

// Uses the same header and operators as the drawing file but in their standalone form, with no
// data block behind the trailer. Returns -1 when the file cannot be opened.
int WriteEpsFile(cDocument* doc, const char* path)
{
    FILE* f = fopen(path, "w");
    if (!f)
        return -1;
    Writer w(f);
    WriteEpsHeader(w, doc->GetRange());
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject)
        WriteObjectOperators(w, o, true);
    WriteEpsTrailer(w, false);
    return fclose(f);
}
