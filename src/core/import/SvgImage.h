// In-memory result of the SVG parser: shapes made of cubic paths with their paints, in the
// output unit the caller asked for. The SVG y axis (down) is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SvgPoint {
    float x, y;
};

struct SvgGradientStop {
    uint32_t colour;           // red in the low byte, stop opacity x 255 in the top byte
    float offset;
};

struct SvgGradient {
    float xform[6];
    uint8_t spread;            // 0 pad, 1 reflect, 2 repeat
    float fx, fy;
    std::vector<SvgGradientStop> stops;
};

enum : uint8_t {
    SVG_PAINT_NONE = 0,
    SVG_PAINT_COLOUR = 1,
    SVG_PAINT_LINEAR = 2,
    SVG_PAINT_RADIAL = 3,
};

struct SvgPaint {
    uint8_t kind = SVG_PAINT_NONE;
    uint32_t colour = 0;       // kind 1: red in the low byte, alpha in the top byte
    std::shared_ptr<const SvgGradient> gradient;   // kinds 2 and 3
    std::string reference;     // kind 0: a url() that named no gradient (a pattern, perhaps later)
};

struct SvgPath {
    std::vector<SvgPoint> points;   // start point, then control 1, control 2, end per segment
    bool closed = false;
    float bounds[4] = {0, 0, 0, 0}; // exact box of the curves: x0, y0, x1, y1
};

struct SvgShape {
    std::string id;                 // at most kSvgIdChars characters
    SvgPaint fill, stroke;
    float opacity = 1.0f;
    float strokeWidth = 0.0f;
    bool evenOdd = false;           // filled by the even-odd rule
    float dash[2] = {0, 0};         // dash length and gap, in the element's user units
    float dashScale = 1.0f;         // element user units -> output units
    float bounds[4] = {0, 0, 0, 0};
    std::vector<SvgPath> paths;     // last subpath first
    bool hidden = false;            // "display:none" or "visibility:hidden": drawn nowhere
    // Where in the stack of elements it stands, and the levels at which "display:none" and the
    // visibility in force were said (-1: nowhere): a copy of an element around it is hidden only
    // by what is said from that element on.
    int level = 0;
    int noneLevel = -1;
    int visibilityLevel = -1;
    int fillLevel = -1;             // where the fill and the stroke in force were set (-1: nowhere)
    int strokeLevel = -1;
    bool invisible = false;
    SvgPaint heldStroke;            // a plain outline given beside the fill, not drawn (kind 1 or none)
    int clip = -1;                  // the clip in force where it stands (the parser's, -1: none)
    bool clippedAway = false;       // wholly outside its clips: drawn nowhere
    bool transparent = false;       // every paint it has is wholly transparent: drawn nowhere
    bool clipNotApplied = false;    // inside a clip made of text, which is not applied: drawn whole
};

struct SvgImage {
    float width = 0, height = 0;    // in output units once mapped
    bool truncated = false;         // the size limits left out part of the drawing
    bool circular = false;          // a "use" named an element it stands in and was skipped
    bool unusable = false;          // segments whose points overflowed were left out
    bool endsEarly = false;         // the text stops inside a tag or before the drawing's end tag
    int64_t textElements = 0;       // live text drawn on the page (not imported)
    int64_t markerUses = 0;         // markers (arrowheads) asked for on the page (not drawn)
    std::vector<uint32_t> textColours;     // the fill colours of that text, each once
    std::vector<uint32_t> markedColours;   // the colours of the paths markers were asked for on
    int64_t unreadShapes = 0;       // shapes left out: a length of their geometry could not be read
    std::vector<uint32_t> unreadColours;   // their colours, each once
    std::vector<SvgShape> shapes;
    std::vector<SvgShape> definitions;
};

constexpr std::size_t kSvgIdChars = 31;

// Parses zero-terminated SVG text, cutting it in place. unit is a two-letter output unit such as
// "pt"; dpi the pixels per inch of user units. Null when memory runs out.
std::unique_ptr<SvgImage> ParseSvg(char* text, const char* unit, float dpi);
// Reads the whole file and parses it; null when the file cannot be read.
std::unique_ptr<SvgImage> ParseSvgFile(const std::string& path, const char* unit, float dpi);
void FreeSvgImage(SvgImage* image);

// Exposed for the importer's tests.
uint32_t ParseSvgColor(const char* value);
void ParseSvgTransform(float out[6], const char* text);
double SvgFastSqrt(double x);
