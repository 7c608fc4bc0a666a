// Plain records of the drawing model. They are zero-filled when created and linked by raw
// pointers; the lists that own them free them (see cDocument). The ".ov" file stores the same
// fields one by one, so the in-memory layout is free to differ from the file layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct PathNode;

// Size of the registration-mark membership bitmap: one bit per active-colour key below 65,536.
constexpr std::size_t kMarkBitmapBytes = 8192;

// Object flag bits.
enum : uint64_t {
    OBJ_WEEDLINE_PLACED = 0x20,
    OBJ_WINDING_RECORD  = 0x80,
    OBJ_MARK_REFERENCE  = 0x200,
    OBJ_MARK_OFF        = 0x400,
    OBJ_OPEN_PATH       = 0x800,
    OBJ_COMPOUND        = 0x2000,
    OBJ_ENABLED         = 0x4000,
    OBJ_NOT_CUT         = 0x10000,
    OBJ_SELECTED        = 0x40000,
    OBJ_OWN_VALUES      = 0x200000,
    // The importer said which painted path (an SVG element, a PostScript or PDF path and its
    // painting) the object's outline belongs to; OBJ_PATH_GOES_ON: that path goes on in the next
    // object. Weed lines tell a shape's own counters from the shapes it holds by them.
    OBJ_PATH_KNOWN      = 0x100000000ull,
    OBJ_PATH_GOES_ON    = 0x200000000ull,
    // That path is filled by the even-odd rule (without it, by the nonzero winding rule).
    OBJ_PATH_EVEN_ODD   = 0x400000000ull,
};

// Node flag bits.
enum : uint64_t {
    NODE_UPPER_OP    = 0x40,
    NODE_START       = 0x0800,
    NODE_OPEN_END    = 0x1000,
    NODE_STRAIGHT    = 0x4000,
    NODE_WEED_COPY   = 0x8000,
};

// Kind byte (bits 24-31) of a colour word.
enum : uint64_t {
    COLOUR_GIVEN          = 2,
    COLOUR_RECOLOURED     = 4,
    COLOUR_NO_FILL        = 8,
    COLOUR_RECOLOURED_NF  = 9,
};
inline uint64_t ColourKind(uint64_t word) { return (word >> 24) & 0xff; }
inline uint64_t MakeColourWord(unsigned r, unsigned g, unsigned b, uint64_t kind)
{
    return (uint64_t(r) & 0xff) | ((uint64_t(g) & 0xff) << 8) | ((uint64_t(b) & 0xff) << 16) | (kind << 24);
}

struct PathObject {
    uint16_t kind;             // 0 artwork, 1 registration mark (or artwork under a mark), 2 weed-line copy
    uint8_t* markBitmap;       // kMarkBitmapBytes, allocated on registration marks only; null elsewhere
    uint16_t number;
    uint32_t orderNumber;
    uint64_t flags;
    uint64_t cutValue;
    uint64_t fillColour;
    uint64_t strokeColour;
    float bbox[4];             // x0, y0, x1, y1
    float pounceValues[2];
    PathNode* firstNode;
    PathObject* prevObject;
    PathObject* nextObject;

    // Records come from blocks of their own (see Records.cpp); new and delete stay the way to
    // make and free one.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

struct PathNode {
    float end[2];
    float incoming[2];
    float outgoing[2];
    float xCoeffs[4];          // d, c, b, a
    float yCoeffs[4];
    float flatness;
    uint32_t reserved;
    uint64_t flags;
    PathObject* owner;
    PathNode* next;
    PathNode* prev;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// The ring through start is open: its object says so or one of its nodes ends an open path.
inline bool IsOpenRing(const PathObject* owner, const PathNode* start)
{
    if (owner && (owner->flags & OBJ_OPEN_PATH))
        return true;
    const PathNode* n = start;
    do {
        if (n->flags & NODE_OPEN_END)
            return true;
        n = n->next;
    } while (n && n != start);
    return false;
}
inline bool IsOpenRing(const PathObject* o) { return IsOpenRing(o, o->firstNode); }

struct ColourEntry {
    uint64_t key;              // 1 << index, 0 from index 64 on
    uint64_t colour;           // the objects' colour word with bit 27 cleared
    uint32_t flags;            // bit 0 active, bit 3 stands for the stroke colour
};

struct TileLayoutSlot {
    uint64_t key;
    PathObject* weedLines;
    PathObject* extraList;
    uint32_t tileCount;
    float (*tileRects)[4];     // 1024 rectangles, null in a free slot
    int32_t* tileFlags;        // 1024 flag words, null in a free slot
    float tileSize[2];         // the tile size (mm) the tiles were laid out with; 0 when not known
    // A combination without a key of its own (a colour past the 64th among those shown, or the
    // first 64 without the others): named by its colours' places in the colour table instead of
    // by the key, which it shares with another combination.
    uint8_t keyless;
    uint64_t colours[4];
};

struct ViewState {
    ViewState* self;
    double baseExtent;
    double pixelsPerUnitX;
    double pixelsPerUnitY;
    double zoom;
    float viewOrigin[4];
    float viewRect[4];
    float viewRectCopy[4];
    ViewState* next;
    ViewState* prev;
};

constexpr int kMaxTiles = 1024;
constexpr int kMaxColours = 256;
constexpr int kTileLayoutSlots = 65536;
constexpr int kWorkingSlot = 65534;
constexpr int kScratchSlot = 65535;

// Zero-filled allocation and release of the records. Marks get their bitmap on demand.
PathObject* AllocPathObject();
PathNode* AllocPathNode();
void FreePathObject(PathObject* o);          // the record and its bitmap, not its nodes
uint8_t* EnsureMarkBitmap(PathObject* o);     // allocates the bitmap when missing
