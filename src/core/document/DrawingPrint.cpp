#include "document/DrawingPrint.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace drawingprint {

namespace {

// What the selection and the passes of a cut leave on objects and tiles is no edit.
constexpr uint64_t kObjectFlags = ~uint64_t(OBJ_SELECTED | OBJ_MARK_REFERENCE);
constexpr int32_t kTileFlags = ~int32_t(TILE_DONE | TILE_IN_STEPS);
constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
// Numbers closer than this share of the drawing's size are the same: a few steps of a float at
// the drawing's largest coordinate, far below a thousandth of a millimetre on any cutter.
constexpr double kCloseness = 1e-6;

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v * 0x9e3779b97f4a7c15ull;
    h = (h << 29) | (h >> 35);
    return h * 0x100000001b3ull;
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct Recorder {
    explicit Recorder(DrawingPrint& p) : print(p) { print.words = kSeed; }
    void Word(uint64_t v) { print.words = Mix(print.words, v); }
    void Number(float f) { print.numbers.push_back(f); }
    bool Done() const { return false; }
    DrawingPrint& print;
};

struct Comparer {
    explicit Comparer(const DrawingPrint& p) : saved(p) {}
    void Word(uint64_t v) { words = Mix(words, v); }
    void Number(float f)
    {
        if (at >= saved.numbers.size()) {
            same = false;
            return;
        }
        const float s = saved.numbers[at++];
        if (Bits(f) == Bits(s))
            return;
        const double room = kCloseness * std::max({double(saved.scale), std::fabs(double(s)), 1.0});
        if (!(std::fabs(double(f) - double(s)) <= room))
            same = false;
    }
    bool Done() const { return !same; }
    bool Same() const { return same && at == saved.numbers.size() && words == saved.words; }
    const DrawingPrint& saved;
    uint64_t words = kSeed;
    size_t at = 0;
    bool same = true;
};

template <class Sink>
void VisitList(Sink& sink, const PathObject* first)
{
    uint64_t count = 0;
    for (const PathObject* o = first; o; o = o->nextObject)
        ++count;
    sink.Word(count);
    for (const PathObject* o = first; o && !sink.Done(); o = o->nextObject) {
        sink.Word(o->kind);
        if (o->kind == 1 && o->markBitmap)
            for (size_t i = 0; i < kMarkBitmapBytes; i += 8) {
                uint64_t w;
                std::memcpy(&w, o->markBitmap + i, 8);
                sink.Word(w);
            }
        sink.Word(uint64_t(o->number) | uint64_t(o->orderNumber) << 16);
        sink.Word(o->flags & kObjectFlags);
        sink.Word(o->cutValue);
        sink.Word(o->fillColour);
        sink.Word(o->strokeColour);
        for (float b : o->bbox)
            sink.Number(b);
        sink.Number(o->pounceValues[0]);
        sink.Number(o->pounceValues[1]);
        uint64_t nodes = 0;
        for (const PathNode* n = o->firstNode; n;) {
            ++nodes;
            sink.Number(n->end[0]);
            sink.Number(n->end[1]);
            sink.Number(n->incoming[0]);
            sink.Number(n->incoming[1]);
            sink.Number(n->outgoing[0]);
            sink.Number(n->outgoing[1]);
            sink.Word(n->flags);
            n = n->next;
            if (n == o->firstNode)
                break;
        }
        sink.Word(nodes);
    }
}

template <class Sink>
void VisitTiles(Sink& sink, int64_t count, const float (*rects)[4], const int32_t* flags)
{
    count = std::clamp<int64_t>(count, 0, kMaxTiles);
    sink.Word(uint64_t(count));
    for (int64_t i = 0; i < count && rects; ++i)
        for (int j = 0; j < 4; ++j)
            sink.Number(rects[i][j]);
    for (int64_t i = 0; i < count && flags; ++i)
        sink.Word(uint32_t(flags[i] & kTileFlags));
}

template <class Sink>
void Visit(Sink& sink, const cDocument& d, Part part)
{
    if (part == Part::kArtwork) {
        VisitList(sink, d.GetObjects());
        return;
    }
    for (float v : {d.size[0], d.size[1], d.colourSize[0], d.colourSize[1], float(d.scaleRatio), d.segmSize[0],
                    d.segmSize[1]})
        sink.Number(v);
    for (int i = 0; i < 4; ++i) {
        sink.Number(d.fileRange[i]);
        sink.Number(d.range[i]);
    }
    // The angle the artwork stands at: a full turn is none.
    double angle = std::fmod(d.rotation, 360.0);
    if (angle < 0)
        angle += 360.0;
    if (angle > 359.999)
        angle = 0;
    sink.Number(float(angle));
    sink.Word(uint64_t(d.resizeProportionally != 0) | uint64_t(d.fitArea != 0) << 1);
    const cSegments* s = d.segments;
    if (s && s->HasBuffers())
        VisitTiles(sink, s->GetTileCount(), s->GetTileRects(), s->GetTileFlags());
    else
        sink.Word(0);
    sink.Word(uint64_t(uint32_t(d.colourCount)));
    for (int i = 0; i < std::min(d.colourCount, kMaxColours) && d.colourTable; ++i) {
        sink.Word(d.colourTable[i].key);
        sink.Word(d.colourTable[i].colour);
        sink.Word(d.colourTable[i].flags);
    }
    VisitList(sink, d.marks);
    VisitList(sink, d.weedLines);
    // The remembered layouts of the other colour combinations, as the file keeps them. The slot of
    // the combination shown holds what it had when it was last left, and the working and scratch
    // slots copies of what is shown: the tiles shown stand for them, as they do when the file is
    // opened again.
    for (int k = 0; k < d.ReachedRememberedSlots() && d.tileLayouts && !sink.Done(); ++k) {
        const TileLayoutSlot& slot = d.tileLayouts[k];
        if (!slot.tileRects || d.SlotIsShown(slot))
            continue;
        sink.Word(uint64_t(k) << 32 | slot.key);
        // A combination without a key of its own is named by its colours.
        if (slot.keyless)
            for (uint64_t c : slot.colours)
                sink.Word(c);
        VisitTiles(sink, slot.tileCount, slot.tileRects, slot.tileFlags);
        sink.Number(slot.tileSize[0]);
        sink.Number(slot.tileSize[1]);
        VisitList(sink, slot.weedLines);
        VisitList(sink, slot.extraList);
    }
}

float ScaleOf(const cDocument& d)
{
    float m = 1;
    for (int i = 0; i < 4; ++i)
        for (float v : {d.range[i], d.fileRange[i]})
            if (std::isfinite(v))
                m = std::max(m, std::fabs(v));
    return m;
}

}  // namespace

DrawingPrint Take(const cDocument& doc, Part part, size_t expected)
{
    DrawingPrint print;
    print.numbers.reserve(expected + expected / 8);
    print.scale = ScaleOf(doc);
    Recorder r(print);
    Visit(r, doc, part);
    // A hint from a larger drawing must not keep its room.
    if (print.numbers.capacity() > 2 * print.numbers.size() + 1024)
        print.numbers.shrink_to_fit();
    return print;
}

bool Matches(const cDocument& doc, Part part, const DrawingPrint& print)
{
    Comparer c(print);
    Visit(c, doc, part);
    return c.Same();
}

}  // namespace drawingprint
