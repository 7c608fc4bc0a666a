// Small helpers shared by the drawing readers.
#pragma once

#include "window/TypedNumber.h"

#include <wx/string.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class cDocument;
class cProgress;

// The largest plot or contour file read into memory.
constexpr uint64_t kMaxImportBytes = uint64_t(1) << 30;

// Reads a whole regular file as bytes; false when it cannot be opened or read, is a pipe or
// device, or is larger than kMaxImportBytes.
bool ReadWholeFile(const wxString& path, std::string* bytes);

// The first place the word stands in the text, or null. Looks for the word's first and last
// bytes sixteen places at a time, so a drawing's megabytes are passed quickly even where its
// first byte is common.
const char* FindBytes(const char* text, std::size_t size, const char* word, std::size_t length);

// A colour value of 0 to 1 as the nearest byte: the values writers round to a few decimals come
// back as the bytes they were made from (0.752941 is 192).
uint8_t NearestByte(double v);

// The points all lie on one straight line (to a hundredth of a point, or a millionth of their
// spread): a fill of them encloses no area and paints nothing, as with a line given a fill.
bool EnclosesNoArea(const std::vector<std::pair<double, double>>& points);

// Tells the user that a drawing file could not be read; the current drawing stays.
void ReportUnreadable(cDocument* doc, const wxString& path);

// No cutter takes a drawing beyond 100 m; objects that large come from broken files (or from
// numbers a reader had to clamp). In points, the unit of the drawing readers.
constexpr double kMaxDrawingSpan = orvane::kMaxLengthMm / 25.4 * 72.0;

// Takes the objects larger than kMaxDrawingSpan either way out of the main list; when the rest
// still spans more than that, or nothing is left, takes everything out. Tells the user what was left out and
// recomputes the range. True when anything was taken out.
bool DropOversizedObjects(cDocument* doc);

// The main list holds an object whose points do not all lie on one spot: a reader gave something
// to cut.
bool HoldsDrawing(const cDocument* doc);

// Progress of a reader that walks a file: positions go to the progress dialog only when they
// have moved on by a visible step, since every update runs the event loop.
class ImportProgress {
public:
    explicit ImportProgress(cDocument* doc);
    ~ImportProgress();
    void Start(const wxString& title, uint64_t total);
    void Update(uint64_t position);
    void End();

private:
    std::unique_ptr<cProgress> progress;
    uint64_t step = 1;
    uint64_t last = 0;
    bool started = false;
};

struct PathObject;

// How much of each colour layer a reader left out, for the message that tells the user.
class LeftOutLayers {
public:
    // A path of that colour (a fill, or an outline) and length in points.
    void Add(uint64_t colourWord, bool filled, double points);
    // Each layer with its length, the longest first: "#c00000 120 mm; #000000 outline 35.5 mm".
    wxString Describe() const;
    bool Empty() const { return layers.empty(); }

private:
    std::vector<std::pair<std::pair<uint32_t, bool>, double>> layers;
};

// The objects are the outlines of one painted path (an SVG element, a PostScript or PDF path with
// its painting), one after the other in the main list: each is marked as knowing its path, and
// all but the last as going on in the next. Outlines that are not neighbours in the list are left
// unmarked, so they are told apart by their colour as objects of other readers are. evenOdd: the
// path is filled by the even-odd rule.
void MarkPaintedPath(const std::vector<PathObject*>& outlines, bool evenOdd = false);

// The length the knife goes along the object's ring, in points: curves in even steps, the
// closing segment of an open ring left out.
double CutLength(const PathObject* o);

// The two rings are one outline: the same segments, to a tolerance in points, from any start
// and in either direction. An outline left open may lack the straight segment that closes the
// filled ring (a fill closes its path).
bool SameOutline(const PathObject* filled, const PathObject* outline, double tolerance);

// One path painted twice, a fill and an outline in either order (from any start point, in either
// direction), is one object in each colour it is painted in: painted twice in one colour, the
// outline repeats the filled object and goes, wherever in the drawing the two paintings stand (line
// art drawn over its flat fills in a group of its own). A reader hands over each painting in turn.
// The paintings are filed by colour and box, so a drawing of many rings costs little; where many
// share one box, by their corners too, so that each is compared with the few that share its
// rarest corner.
class cRepaintedPaths {
public:
    // The objects a painting just made, one per subpath, with their colours set (filled: by a
    // fill; otherwise by an outline). Returns the outlines that repeat a filled object of their
    // colour, whichever was painted first: this painting's outlines that an earlier fill holds,
    // or earlier outlines that this painting's fills hold. The reader takes them out of the
    // drawing.
    std::vector<PathObject*> Painted(const std::vector<PathObject*>& objects, bool filled);
    // The reader took the object out of the drawing.
    void Forget(PathObject* o);
    // Every object went.
    void Clear();

private:
    struct Key {
        uint32_t colour;
        bool filled;
        int32_t x, y;
        bool operator==(const Key& k) const
        {
            return colour == k.colour && filled == k.filled && x == k.x && y == k.y;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            auto mix = [](uint64_t z) {
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                return z ^ (z >> 31);
            };
            return std::size_t(mix(mix(uint64_t(k.colour) << 1 | uint64_t(k.filled)) ^
                                   (uint64_t(uint32_t(k.x)) << 32 | uint32_t(k.y))));
        }
    };
    static Key KeyOf(const PathObject* o, bool filled);
    // The paintings of one box's cell; once there are many, also by the cells of their corners.
    struct CornerHash {
        std::size_t operator()(const std::pair<int32_t, int32_t>& c) const
        {
            return KeyHash()(Key{0, false, c.first, c.second});
        }
    };
    using Corners = std::unordered_map<std::pair<int32_t, int32_t>, std::vector<PathObject*>, CornerHash>;
    struct Cell {
        std::vector<PathObject*> members;
        std::unique_ptr<Corners> corners;
    };
    static void Add(Cell& cell, PathObject* o);
    static void Remove(Cell& cell, PathObject* o);
    // The members of a crowded cell that have a corner near each of o's.
    static void NearCorners(const Cell& cell, const PathObject* o, std::vector<PathObject*>& out);
    std::unordered_map<Key, Cell, KeyHash> filed;
    // A colour's paintings are filed by box from the first time it is both filled and outlined;
    // until then none can repeat another, and they wait in the order they came (most drawings fill
    // or outline each colour only, and their many paintings cost nothing to file).
    struct Colour {
        bool filing = false;
        std::vector<std::pair<Key, PathObject*>> waiting[2];   // outlines, fills
    };
    std::unordered_map<uint32_t, Colour> colours;
};

