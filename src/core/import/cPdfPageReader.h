// Reads the first page of a PDF (or of PostScript that Ghostscript wrote from one) with the
// operators of a PDF page: paths are built in the coordinates that "cm" sets up and become
// objects where "f", "S", "B" and their kin paint them. A form is drawn where "Do" paints it; a
// pattern's or a shading's cell never is: the shape that it fills is the object, in the cell's
// first colour. Clips take nothing away; a clip that a shading or a picture paints is the
// outline to cut. Text and pictures are counted, not imported.
#pragma once

#include "import/PdfFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cDocument;
struct PathObject;

class cPdfPageReader {
public:
    explicit cPdfPageReader(cDocument* doc) : document(doc) {}

    // Finds the objects of the bytes (which must outlive the reader) and their first page; false
    // when there is no page.
    bool Open(const char* data, size_t size);
    // Reads that page into the document's main list, which the caller has started.
    void Read();

    void SetSegmentLimit(int64_t n) { segmentLimit = n; }
    // Called now and then with the share of the page's content read, 0 to 100.
    std::function<void(int)> onProgress;

    int64_t Segments() const { return segments; }
    int64_t TextBlocks() const { return textBlocks; }
    int64_t Pictures() const { return pictures; }
    long Pages() const { return pages; }
    bool Truncated() const { return truncated; }
    // A shape reached beyond the page, or beyond a clip in force where it was painted: the file
    // shows less of it than is imported.
    bool ClippedAway() const { return clippedAway; }

    // Operators one page may run at most (forms painting forms can multiply); the reading stops
    // there as it does at the segment limit.
    static constexpr int64_t kMaxOperators = 100000000;

private:
    struct Pt {
        double x, y;
    };
    struct Segment {
        bool curve;
        Pt p[3];       // a line uses p[0]
    };
    struct Subpath {
        Pt start;
        std::vector<Segment> segments;
        bool closed = false;
    };
    using Path = std::vector<Subpath>;

    // A colour space reduced to what colours the objects: its kind and, for indexed spaces and
    // tints, the definition that maps a value to the base space.
    struct Space {
        enum Kind : uint8_t { Gray, Rgb, Cmyk, Lab, Indexed, Tint, Pattern } kind = Gray;
        const PdfValue* def = nullptr;
        std::shared_ptr<Space> base;          // Indexed, Tint (alternate), uncoloured Pattern
    };
    struct Paint {
        Space space;
        uint64_t word = 0;
    };
    struct Clip {
        Path path;
        double box[4];
        bool rectangles = false;   // made only of rectangles (a picture's frame, the page)
        bool frame = false;        // the page's or a form's box: never an outline
        bool used = false;
    };
    struct GState {
        double m[6] = {1, 0, 0, 1, 0, 0};
        Paint fill, stroke;
        std::vector<std::shared_ptr<Clip>> clips;
        double dash[2] = {0, 0};
        bool dashed = false;
    };
    struct Operand {
        enum Kind : uint8_t { Number, Name, Value } kind;
        double number;
        std::string name;
        size_t value;                        // index into the operator's values
    };

    void Run(const std::string& content, const PdfValue* resources, int depth, bool top);
    void Perform(const char* op, size_t n, const PdfValue* resources, int depth);
    bool Numbers(int n, double* out) const;
    const std::string* LastName() const;
    Pt Map(double x, double y) const;
    Subpath& Current();
    void LineTo(const Pt& p);

    void PaintPath(bool fill, bool stroke, bool close);
    void EndPath();
    void Emit(const Path& path, uint64_t fill, uint64_t stroke, bool close, bool dashed);
    void PaintIntoClip(bool shading, uint64_t word);
    void CheckClip(const Path& path);
    void AddFrame(const PdfValue* box);

    Space ReadSpace(const PdfValue& v, const PdfValue* resources, int depth) const;
    Space SpaceByName(const std::string& name, const PdfValue* resources) const;
    uint64_t ColourWord(const Space& space, const double* v, int n, int depth) const;
    void SetColour(Paint& paint, const PdfValue* resources, int depth);
    bool PatternColour(const PdfValue& pattern, uint64_t* word, int depth) const;
    bool ShadingColour(const PdfValue& shading, uint64_t* word, int depth) const;
    bool FirstColourIn(const std::string& content, const PdfValue* resources, uint64_t* word, int depth) const;
    const PdfValue* Resource(const PdfValue* resources, const char* kind, const std::string& name) const;
    void SkipInlineImage(const std::string& content, size_t& p);
    void SkipText(const std::string& content, size_t& p);

    cDocument* document;
    cPdfFile file;
    const PdfValue* page = nullptr;
    std::vector<GState> stack;
    GState gs;
    Path path;
    bool afterClose = false;
    bool clipPending = false;
    std::vector<Operand> operands;
    std::vector<PdfValue> values;
    // The forms being painted (or looked into for a colour), outermost first.
    mutable std::vector<const PdfValue*> forms;
    // The path painted last and its objects: a stroke of the same path right after its fill
    // makes the filled objects outlines, as one "B" would, instead of cutting them twice.
    Path lastPainted;
    std::vector<PathObject*> lastObjects;
    bool lastWasFill = false;
    std::vector<std::array<double, 5>> usedClipOutlines;   // box and segment count of each
    int64_t segments = 0;
    int64_t segmentLimit = INT64_MAX;
    int64_t operators = 0;
    mutable int64_t colourOperators = 0;
    int64_t textBlocks = 0;
    int64_t pictures = 0;
    long pages = 0;
    bool truncated = false;
    bool clippedAway = false;
    int lastProgress = -1;
};
