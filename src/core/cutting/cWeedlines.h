// The weed-line tool: straight extra cuts along a horizontal or vertical line, laid in the gaps
// between the objects of the artwork (or through them, inverted).
#pragma once
#include "cutting/cObjectList.h"
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class cDocument;
struct PathObject;

// Object flag bits of weed lines.
enum : uint64_t {
    WEED_HORIZONTAL = 0x400000,
    WEED_VERTICAL = 0x800000,
    WEED_SHORT = 0x1000000,
    WEED_INVERTED = 0x2000000,
    WEED_DETAILED = 0x4000000,
};

class cWeedlines {
public:
    // A place where the scan line crosses an object: position along the line and the object's
    // index in the main list.
    struct Crossing {
        double position;
        int32_t object;
    };

    explicit cWeedlines(cDocument* doc);
    ~cWeedlines();
    cWeedlines(const cWeedlines&) = delete;
    cWeedlines& operator=(const cWeedlines&) = delete;

    void ClearModes() { shortMode = detailedMode = invertedMode = 0; }
    void SetShortMode(uint8_t f) { shortMode = f; }
    void SetDetailedMode(uint8_t f) { detailedMode = f; }
    void SetInvertedMode(uint8_t f) { invertedMode = f; }
    uint8_t GetPathCloseMode() const { return pathCloseMode; }
    void SetPathCloseMode(uint8_t m) { pathCloseMode = m; }

    // Crossing positions of the line x = s (axis 0, positions are y) or y = s (axis 1, positions
    // are x) with the cut-enabled artwork, reduced as the current modes ask. Always 1.
    // `among`, when given, holds the objects to look at (in list order) in place of the main list.
    int CollectCrossings(int64_t& count, std::vector<double>& positions, int axis, double s,
                         const std::vector<PathObject*>* among = nullptr);
    // Where the cubic's coordinate on the scan axis equals s for t in [0, 1]: the other coordinate
    // there, up to three values.
    static void IntersectBezierLine(int axis, const double px[4], const double py[4], double results[3],
                                    int& count, double s);
    static int Mcmp(const Crossing& a, const Crossing& b);
    // Objects that take part: enabled, cut, and not themselves open weed lines.
    static bool TakesPart(const PathObject* o);

    // Builds the weed lines on x = s (axis 0) or y = s (axis 1). The mouse point (work-area
    // pixels, y upward) matters in short mode only. Returns the number of lines built.
    int BuildWeedLines(int axis, double mouseX, double mouseY, double s);
    // The weed line the user draws with the tool: built as BuildWeedLines builds it; where nothing
    // is built, the user is told why.
    int DrawWeedLine(int axis, double mouseX, double mouseY, double s);
    static const char* const kNoGapText;
    static const char* const kInsideNothingText;
    static const char* const kOnArtworkText;
    static const char* const kOnlyInsideText;
    static const char* const kUnsaidText;
    static const char* const kUnsaidPartText;
    // The lines BuildWeedLines would build, from and to along the line, without building them;
    // the range must be valid and s within it.
    void LinesOn(int axis, double mouseX, double mouseY, double s, const std::vector<PathObject*>* among,
                 std::vector<std::pair<double, double>>& lines);
    void AutoWeedLines(double mouseX, double mouseY);
    void AutoWeedLinesAlt(double mouseX, double mouseY);

    // 33 vertical line deleted, 34 horizontal, 0 none. With docPoint the box is +-4 document
    // units around it, else +-4 pixels around the work-area point.
    int FindWeedLineAt(const double* docPoint, int64_t x, int64_t y);
    int DeleteWeedLineAtPoint(int64_t x, int64_t y);
    uint64_t GetWeedLineFlagsAt(int64_t x, int64_t y);
    // 1 horizontal, 2 vertical, 0 another shape or none.
    int GetWeedLineOrientationAt(int64_t x, int64_t y);

    uint8_t shortMode = 0;
    uint8_t detailedMode = 0;
    uint8_t invertedMode = 0;
    uint8_t pathCloseMode = 0;
    cDocument* doc;
    cObjectList list;
    // Why the last BuildWeedLines built nothing: the user was told already (the colours shown have
    // no key of their own), the line lies beyond the drawing, the artwork leaves no gap along it,
    // an inverted line meets no shape, a short line was asked for on a shape's vinyl, the only
    // gaps lie inside shapes (which a normal line passes over), or the file does not say which
    // side of the outlines the line would enter is vinyl.
    enum class NoLine { Drawn, Told, Outside, NoGap, InsideNothing, OnArtwork, OnlyInside, Unsaid };
    NoLine whyNone = NoLine::Drawn;
    // The last BuildWeedLines left out part of its line because the file does not say which side
    // of the outlines there is vinyl.
    bool withheld = false;

    // How the outlines of the cut-enabled artwork lie in each other, worked out once for the
    // lines a command builds (see Weedlines.cpp).
    struct Nesting;

private:
    void AutoPlace(double mouseX, double mouseY, bool betweenBands);
    bool LineMeetsArtwork(int axis, double p);
    PathObject* WeedLineInBox(int64_t x, int64_t y, int64_t pixels);
    void AddLine(int axis, double from, double to, double s, uint64_t lineFlags);
    // Where one object's outline meets the line: own, where it passes from one side to the other
    // (inside and outside alternate there), and met, every place it meets the line; both sorted.
    void ObjectCrossings(PathObject* o, int axis, double s, std::vector<double>& own, std::vector<double>& met);
    // The cut job's own lines through each object (path-close mode): crossings as they are, each
    // object on its own.
    void CollectCrossingsPerObject(std::vector<double>& positions, int axis, double s,
                                   const std::vector<PathObject*>* among);
    // The user's lines: what the artwork's vinyl leaves free along the line.
    void CollectCrossingsOverVinyl(std::vector<double>& positions, int axis, double s);
    bool OnVinyl(double v) const;
    // Works out how the artwork's outlines lie in each other, unless the artwork is as it was
    // when that was last worked out.
    void PrepareNesting();
    // Keeps the nesting worked out at its start for the rest of one command (a click, the
    // automatic lines): the artwork cannot change during it, and the check costs a walk over
    // every node for each line.
    class HoldNesting {
    public:
        explicit HoldNesting(cWeedlines& w) : w(w), was(w.nestingHeld)
        {
            w.PrepareNesting();
            w.nestingHeld = true;
        }
        ~HoldNesting() { w.nestingHeld = was; }
        HoldNesting(const HoldNesting&) = delete;
        HoldNesting& operator=(const HoldNesting&) = delete;

    private:
        cWeedlines& w;
        bool was;
    };
    bool nestingHeld = false;
    // The lines the user's tool builds on x = s or y = s, as LinesOn gives them, and whether the
    // file's silence on what is vinyl kept part of them out (or, when none is built, why).
    void UsersLines(int axis, double mouseX, double mouseY, double s, std::vector<std::pair<double, double>>& lines);
    // Told the user once for this drawing that lines stay out of outlines it does not say enough of.
    void TellWithheld();
    std::vector<Crossing> crossings;
    std::vector<PathNode*> ring;
    std::vector<double> corners;
    std::unique_ptr<Nesting> nesting;
    std::vector<std::pair<double, double>> vinylRuns;   // of the last line collected over vinyl
    bool shortOnVinyl = false;   // the last short line asked for lay on a shape's vinyl
    // The reading of outlines the file does not say enough of: false (what a line built uses) takes
    // every side they may mean as vinyl; true takes them as frames, only to tell the user what
    // that kept out.
    bool frameReading = false;
    bool unsaidMet = false;      // the last line collected over vinyl met such outlines
    uint64_t toldWithheldFor = 0;   // the drawing the user was told of it for
};
