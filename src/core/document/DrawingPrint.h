// A print of the drawing as the drawing file keeps it, to tell whether the drawing on screen is
// still the one opened or last saved. Words (kinds, flags, colours, counts, keys) must be equal;
// numbers (coordinates, sizes) may have moved by a few steps of their float, as four quarter turns
// or two mirrors leave them: the drawing is the same one then.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cDocument;

struct DrawingPrint {
    uint64_t words = 0;
    std::vector<float> numbers;
    // The size of the drawing's coordinates, which the numbers' closeness is measured against.
    float scale = 1;
};

namespace drawingprint {

// The two parts a print is taken of: the artwork (most of a drawing, changed only by edits), and
// the rest (size, tiles of every colour combination, colours, marks, weed lines), which the
// settings may lay out anew.
enum class Part { kArtwork, kRest };

// expected: about how many numbers the print will hold (the last print's count), so that they are
// not moved while it grows.
DrawingPrint Take(const cDocument& doc, Part part, size_t expected = 0);
// Whether the document's part is still the one printed.
bool Matches(const cDocument& doc, Part part, const DrawingPrint& print);

}  // namespace drawingprint
