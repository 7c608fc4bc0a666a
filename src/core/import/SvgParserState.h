// Parse state shared by the parts of the SVG parser. Not for use outside src/core/import.
#pragma once

#include "import/SvgImage.h"

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Limits that keep hostile files from exhausting memory or time.
constexpr int kSvgStackLevels = 128;
constexpr int kSvgMaxAttributes = 127;
constexpr std::size_t kSvgGradientIdChars = 63;
constexpr std::size_t kSvgMaxPoints = 4000000;     // all paths of one image together
constexpr std::size_t kSvgMaxShapes = 500000;
constexpr std::size_t kSvgMaxCssRules = 200000;
constexpr std::size_t kSvgMaxSelectorChars = 1023;
constexpr std::size_t kSvgMaxStops = 256;
constexpr int kSvgMaxHrefHops = 32;
constexpr double kSvgMaxNumber = 1.0e9;
constexpr std::size_t kSvgMaxGroups = 1000000;
constexpr int kSvgMaxGroupDepth = 32;              // enclosing group ids a shape is found by
constexpr std::size_t kSvgMaxIdEntries = 4000000;
constexpr std::size_t kSvgMaxClipUses = 4000000;

struct SvgAttrib {
    float xform[6];
    char id[kSvgIdChars + 1];
    uint32_t fillColour, strokeColour;
    uint32_t colour;           // the "color" property, which "currentColor" paints in
    float opacity, fillOpacity, strokeOpacity;
    char fillGradient[kSvgGradientIdChars + 1];
    char strokeGradient[kSvgGradientIdChars + 1];
    float strokeWidth, fontSize;
    // The width and height of the nearest viewport in the user units of what it holds (0: not
    // known), which lengths in percent are taken of.
    float viewport[2];
    uint32_t stopColour;
    float stopOpacity, stopOffset;
    uint8_t fillKind, strokeKind;
    uint8_t strokeHeld;        // a stroke colour given while a fill was in force
    uint8_t visible;           // 0: "display:none" here or on an enclosing element
    uint8_t invisible;         // "visibility:hidden" in force (an element may show itself again)
    // The level of the innermost element that says "display:none", and of the one that set the
    // visibility in force (-1: none). A copy that "use" makes is hidden only by what the element
    // it copies, or an element inside it, says.
    int16_t noneLevel;
    int16_t visibilityLevel;
    // The level of the innermost element made wholly transparent ("opacity:0"), which hides what it
    // holds as "display:none" does (-1: none).
    int16_t clearLevel;
    // The levels of the elements that set the fill and the stroke in force (-1: nobody, the
    // initial paints). A copy that "use" makes takes the use's paint for what the element it
    // copies leaves to the elements around it.
    int16_t fillLevel;
    int16_t strokeLevel;
    uint8_t marked;            // markers asked for (inherited, "none" takes them away)
    uint8_t evenOdd;           // "fill-rule:evenodd" in force (inherited)
    float dash[2];
    uint8_t editor;
    int32_t group;             // innermost enclosing element with an id (-1: none)
    int32_t clip;              // the innermost clip in force (index of SvgParser::clipUses, -1: none)
};

// Nothing of what the level holds shows: "display:none", "visibility:hidden" or wholly transparent.
inline bool SvgHidden(const SvgAttrib& a)
{
    return !a.visible || a.invisible || a.clearLevel >= 0;
}

// What a "use" element passes on to its copies: its level of the stack and whether it, or an
// element around it, hides them.
struct SvgUseState {
    int level = 0;
    SvgAttrib paints{};            // the paints in force on the use element
    int16_t noneLevel = -1;
    int16_t visibilityLevel = -1;
    bool invisible = false;
    int32_t clip = -1;             // the clip in force where the use stands
    // Inside a clip path, mask, marker, pattern or filter: the copies define, they are not drawn
    // (and, in a clip path, add to its box).
    bool defines = false;
    std::string intoClip;
};

// An element with an id that encloses shapes: a "use" that names it copies them all.
struct SvgGroupNode {
    std::string id;
    int32_t parent;
};

struct SvgGradientData {
    std::string id, ref;
    int kind = 2;
    float geom[5] = {0, 0, 0, 0, 0};   // x1 y1 x2 y2, or cx cy r fx fy
    uint8_t spread = 0;
    uint8_t units = 0;
    float xform[6] = {1, 0, 0, 1, 0, 0};
    std::vector<SvgGradientStop> stops;
};

struct SvgCssClass {
    std::string name;
    // What the rule gives as a presentation attribute would (paints, dashes, opacities, widths, the
    // font size), in the order it gives them.
    std::vector<std::pair<std::string, std::string>> declarations;
    bool paints = false;                   // it gives any of those
    uint8_t display = 0;                   // 1: "display:none"
    uint8_t visibility = 0;                // 1: "visibility:hidden", 2: "visible"
    std::string clip;                      // the clip path its "clip-path" names
};

// A clipPath element: the box of what it holds, in its own coordinates (those of the element that
// names it, before the clipPath's transform).
struct SvgClipDef {
    float box[4] = {0, 0, 0, 0};
    bool any = false;                  // holds a shape: a clip of nothing hides everything
    bool known = true;                 // false: its box cannot be told here (objectBoundingBox units)
    bool text = false;                 // it holds text, whose letters are not read: it is not applied
    float back[6] = {1, 0, 0, 1, 0, 0};   // where its shapes are drawn -> its own coordinates
};

// A "clip-path" on an element: the clipPath it names, in the element's coordinates, within the
// clip of the elements around it.
struct SvgClipUse {
    std::string ref;
    float xform[6];
    int32_t parent;
    int level;                         // the level of the stack the element stands at
};

// How a view box fits its viewport ("preserveAspectRatio").
struct SvgFit {
    int aspect = 1;                    // 0 none, 1 meet, 2 slice
    int alignX = 1, alignY = 1;        // 0 min, 1 mid, 2 max: xMidYMid
};

// A symbol's own view box and how it fits where a "use" places it.
struct SvgSymbolView {
    float box[4];
    SvgFit fit;
};

struct SvgParser {
    SvgAttrib attr[kSvgStackLevels];
    int top = 0;
    std::vector<SvgPoint> buf;
    std::vector<SvgPath> pending;
    std::unique_ptr<SvgImage> image;
    std::vector<SvgGradientData> gradients;
    std::unordered_map<std::string, std::size_t> gradientIndex;   // id -> newest definition
    float view[4] = {0, 0, 0, 0};
    SvgFit fit;
    float dpi = 96.0f;
    bool pathFlag = false, defsFlag = false, skipFlag = false;
    // Elements whose content is defined, not drawn (defs, pattern, clipPath, mask, marker,
    // symbol, filter), open around the element being read; defsFlag is set while any is.
    int definitionDepth = 0;
    // The patterns open around the element being read, and the first colour of each pattern's
    // cell (or the pattern its own href names, when it has no cell of its own).
    std::vector<std::string> patterns;
    std::unordered_map<std::string, uint32_t> patternColours;
    std::unordered_map<std::string, std::string> patternLinks;
    std::string skipName;
    bool rootSeen = false;
    int openSvgElements = 0;   // "svg" elements begun and not yet ended
    std::vector<bool> svgLevels;   // for each svg element begun: whether it pushed a level of its own
    std::vector<SvgCssClass> css;
    std::unordered_map<std::string, std::vector<std::size_t>> cssIndex;   // class name -> its rules
    // Rules that hide elements of a type, or the element of an id (of a type, when the selector
    // names one too), in the order of the sheet.
    std::unordered_map<std::string, std::vector<std::size_t>> cssByType;
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::size_t>>> cssById;
    std::string symbolId;
    std::unordered_map<std::string, SvgSymbolView> symbolViews;   // symbol id -> its view box
    std::unordered_map<std::string, std::vector<std::size_t>> shapeIds, definitionIds;
    // The transform of the level each named element stands in (the first element of a name): a
    // copy made by "use" starts from the element's own coordinates, not from where it was drawn.
    std::unordered_map<std::string, std::array<float, 6>> placeOf;
    // The level of the stack the attributes of each named element stand at.
    std::unordered_map<std::string, int> levelOf;
    std::size_t idEntries = 0;
    std::vector<SvgGroupNode> groups;
    std::size_t totalPoints = 0;
    std::vector<const char*> attrList;
    // Uses of what comes later in the file (Inkscape's tiled clones stand before their original):
    // copied once the whole file is read.
    struct LaterUse {
        std::string ref, useId;
        std::array<float, 6> xform;
        int32_t group;
        SvgUseState state;
    };
    std::vector<LaterUse> laterUses;
    // Clip paths by id, the one being read (empty: none), and the clips elements ask for.
    std::unordered_map<std::string, SvgClipDef> clipDefs;
    std::string clipOpen;
    int clipDepth = 0;                 // definitionDepth inside the clip path being read
    int unrenderedDepth = 0;           // clip paths, masks, markers, patterns, filters open
    std::vector<SvgClipUse> clipUses;
    // The ids of text elements: a clip path that uses one is made of letters.
    std::unordered_set<std::string> textIds;

    SvgAttrib& Top() { return attr[top]; }
    void Push();
    void Pop();
};

// Numbers: the longest leading decimal number ("." only); length 0 when there is none.
std::size_t SvgNumberSpan(const char* s);
double SvgSpanValue(const char* s, std::size_t n);
// Leading number of s (after blanks); 0 when none. *end gets the position after it.
double SvgLeadingNumber(const char* s, const char** end = nullptr);
bool SvgIsSpace(char c);
void SvgCopyId(char* dst, std::size_t cap, const char* src, std::size_t n);

// Transforms and units.
void SvgTransformMultiply(float m[6], const float t[6]);   // m := t applied first, then m
float ParseSvgCoordinate(SvgParser* p, const char* text, int axis);
// The same, and whether the text could be read as a length: false when it holds no number, or a
// percentage where no viewport is known.
float SvgReadLength(SvgParser* p, const char* text, int axis, bool* understood);
// The font size an element's "font-size" gives, from the size it inherits; the inherited size
// when the value cannot be read.
float SvgReadFontSize(SvgParser* p, const char* value, float inherited);
// A shape left out because a length of its geometry could not be read: counted for the user with
// its colour (an open one's outline first), unless the drawing hides it.
void SvgNoteUnreadShape(SvgParser* p, bool open);
void SvgReadRootAttributes(SvgParser* p, const char** attrs);
// True for the "inkscape:version" of a file drawn at 90 pixels per inch (before 0.92).
bool SvgInkscapeBefore092(const char* version);
void SvgMapImage(SvgParser* p, const char* unit);
void SvgReadInnerViewport(SvgParser* p, const char** attrs);
void SvgReadViewBox(const char* value, float box[4]);
void SvgReadAspect(const char* value, SvgFit* fit);
// How a view box fits a viewport of the given size: a point maps to ((x + tx) sx, (y + ty) sy).
void SvgFitViewBox(const float box[4], double width, double height, const SvgFit& fit, double* sx, double* sy,
                   double* tx, double* ty);

// Styles. The rules of a style sheet weigh more than presentation attributes, and an element's own
// style more than both, wherever "class" and "style" stand among its attributes: the classes are
// applied after the other attributes, then the style.
void ParseSvgAttribs(SvgParser* p, const char** attrs);
void SvgApplyOwnStyle(SvgParser* p, const char** attrs);
// "class" and "style": applied by SvgApplyOwnStyle after every other attribute.
bool SvgIsStyling(const char* name);
int ParseSvgAttribute(SvgParser* p, const char* name, const char* value);
void SvgCssPass(SvgParser* p, const char* begin, const char* end);
// What the style sheet's rules on the element's type and id hide, applied to the level the element
// just pushed; its own attributes, style and classes come after.
void SvgApplySheetHiding(SvgParser* p, const char* element, const char** attrs);
void ParseSvgGradient(SvgParser* p, const char** attrs, int kind);
void ParseSvgGradientStop(SvgParser* p, const char** attrs);
std::shared_ptr<const SvgGradient> CreateSvgGradient(SvgParser* p, const char* id, int* kind);

// Shapes and paths.
void ParseSvgPathData(SvgParser* p, const char* d);
void ParseSvgPath(SvgParser* p, const char** attrs);
void ParseSvgRect(SvgParser* p, const char** attrs);
void ParseSvgCircle(SvgParser* p, const char** attrs);
void ParseSvgEllipse(SvgParser* p, const char** attrs);
void ParseSvgLine(SvgParser* p, const char** attrs);
void ParseSvgPoly(SvgParser* p, const char** attrs, int closed);
void AddSvgPath(SvgParser* p, bool closed);
void AddSvgShape(SvgParser* p);
// A shape's fill, stroke and held stroke from the paints in force.
void SvgSetShapePaints(SvgParser* p, SvgShape& shape, const SvgAttrib& a);
void SvgPathBounds(SvgPath& path);
// Takes out the segments with a point that is not a finite number; a path left without a segment
// is emptied. True when anything was taken out.
bool SvgDropNonFiniteSegments(SvgPath& path);
// The same over a shape's paths, removing the emptied ones.
bool SvgDropNonFinitePaths(std::vector<SvgPath>& paths);
// A shape drawn inside the clip path being read widens its box.
void SvgAddToOpenClip(SvgParser* p, const SvgShape& shape);
// Marks the shapes that the clips of the elements around them hide wholly, and those a clip made of
// text frames, which is not applied.
void SvgResolveClips(SvgParser* p);
// Makes the top level an enclosing group named id (cut to kSvgIdChars).
void SvgEnterGroup(SvgParser* p, const char* id);
// Files a shape of the main or definitions list under its id and its enclosing groups' ids.
void SvgRegisterShape(SvgParser* p, bool definitions, std::size_t index, const std::string& own, int32_t group);
