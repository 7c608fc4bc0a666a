// Reads the first page of a PDF (or of PostScript that Ghostscript wrote from one) with the
// operators of a PDF page, as a viewer shows the page (its user unit and its turn): paths are
// built in the coordinates that "cm" sets up and become objects where "f", "S", "B" and their kin
// paint them. A form is drawn where "Do" paints it; a pattern's or a shading's cell never is: the
// shape that it fills is the object, in the cell's first colour. Colours go through their colour
// spaces, tints through their functions. Clips take nothing away; a clip that a shading or a
// picture paints is the outline to cut. Text and pictures are counted, not imported. The file's
// objects come from libqpdf (cPdfFile); the operators are read here.
#pragma once

#include "import/ImportSupport.h"
#include "import/PdfFile.h"
#include "import/PdfFunction.h"
#include "import/PdfSyntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class cDocument;
struct PathObject;

class cPdfPageReader {
public:
    explicit cPdfPageReader(cDocument* doc) : document(doc) {}

    // Finds the objects of the bytes (which must outlive the reader) and their first page: a PDF
    // file, or with scan set text whose objects have no table (see cPdfFile). False when there is
    // no page; Status() then tells why.
    bool Open(const char* data, size_t size, bool scan);
    cPdfFile::Status Status() const { return status; }
    // Reads that page into the document's main list, which the caller has started.
    void Read();

    void SetSegmentLimit(int64_t n) { segmentLimit = n; }
    // The page is placed inside another drawing: its coordinates go through this matrix too
    // (a, b, c, d, e, f as "cm" takes them).
    void Place(const double m[6])
    {
        std::copy(m, m + 6, placement);
        placed = true;
    }
    // Called now and then with the share of the page's content read, 0 to 100.
    std::function<void(int)> onProgress;

    int64_t Segments() const { return segments; }
    int64_t TextBlocks() const { return textBlocks; }
    // Pictures that painted no outline: left out.
    int64_t Pictures() const { return pictures; }
    long Pages() const { return pages; }
    // Only a part of the page was read: a limit was reached, a stream was too long to decode
    // whole, or the file broke off where the page was read.
    bool Truncated() const { return truncated || file.StreamCut(); }
    // A shape reached beyond the page, or beyond a clip in force where it was painted: the file
    // shows less of it than is imported.
    bool ClippedAway() const { return clippedAway; }
    // The library had to repair the file, or a stream of the page could be decoded only in part:
    // what was read may lack parts of the drawing.
    bool Damaged() const { return damaged || file.Damaged(); }
    // Objects of layers the file keeps hidden (optional content off by default), left out.
    int64_t HiddenObjects() const { return hiddenObjects; }
    // Outlines painted as rows of pixels that no shape of the drawing runs along, left out: each
    // layer with its length ("#10a010 outline 120.5 mm"), empty when there were none.
    wxString RowsLeftOut() const { return rowsLeftOut.Empty() ? wxString() : rowsLeftOut.Describe(); }

    // Operators one page may run at most (forms painting forms can multiply); the reading stops
    // there as it does at the segment limit.
    static constexpr int64_t kMaxOperators = 100000000;
    // Bytes of a picture decoded at most to find the colour of one of its pixels.
    static constexpr size_t kMaxPictureLookup = size_t(1) << 24;
    // Rectangles of whole units filled one after the other are pixels when many come in a row and
    // most of them are rows no higher (or wider) than this, in points; fewer are shapes of their own.
    static constexpr double kRowHeight = 0.5;
    static constexpr size_t kMinRows = 16;
    static constexpr size_t kRecentFills = 16;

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
        bool pixels = false;   // a rectangle of whole units ("re"), as a painter of pixels writes it
    };
    using Path = std::vector<Subpath>;

    // A colour space reduced to what colours the objects: its kind and, for indexed spaces and
    // tints, the definition that maps a value to the base space.
    struct Space {
        enum Kind : uint8_t { Gray, Rgb, Cmyk, Lab, Indexed, Tint, Pattern } kind = Gray;
        int components = 1;                           // the values a colour of the space takes
        bool none = false;                            // a tint of the colorant "None": paints nothing
        double white[3] = {0.9642, 1, 0.8249};        // Lab: the white point (D50 unless given)
        double range[4] = {-100, 100, -100, 100};     // Lab: the ranges of a* and b*
        std::shared_ptr<const std::string> lookup;    // Indexed: the table of base colours
        std::shared_ptr<const cPdfFunction> tint;     // Tint: the values to the alternate space
        std::shared_ptr<Space> base;                  // Indexed, Tint (alternate), uncoloured Pattern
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
        double lineWidth = 1;
    };
    struct Operand {
        enum Kind : uint8_t { Number, Name, Value } kind;
        double number;
        std::string name;
        size_t value;                        // index into the operator's values
    };

    void ReadPage();
    void SetUpPage();
    void Run(const std::string& content, PdfObject resources, int depth, bool top);
    void Perform(const char* op, size_t n, PdfObject resources, int depth);
    bool Numbers(int n, double* out) const;
    const std::string* LastName() const;
    Pt Map(double x, double y) const;
    Subpath& Current();
    void LineTo(const Pt& p);

    void PaintPath(bool fill, bool stroke, bool close);
    static bool NoArea(const Path& p);
    void EndPath();
    // The objects made, one per subpath with segments.
    std::vector<PathObject*> Emit(const Path& path, uint64_t fill, uint64_t stroke, bool close, bool dashed);
    void Painted(const std::vector<PathObject*>& objects, bool filled);
    // A shading or a picture paints the clip in force; a picture may tell its own colour. True
    // when an outline stands for what was painted.
    bool PaintIntoClip(bool shading, uint64_t word, const std::function<bool(const Pt*, uint64_t*)>& ownColour = {});
    void CheckClip(const Path& path);
    // Rows of pixels: Ghostscript paints a gradient outline as small rectangles filled one after
    // the other, a row of one colour each. They are gathered while they come and, once something
    // else is painted, cut as the outline of the shape they run along.
    bool GatherRow(const Path& path);
    void EndRows();
    void AddFrame(PdfObject box);

    Space ReadSpace(PdfObject v, PdfObject resources, int depth);
    Space SpaceByName(const std::string& name, PdfObject resources);
    void SetSpace(Paint& paint, PdfObject resources, int depth);
    uint64_t ColourWord(const Space& space, const double* v, int n, int depth) const;
    static uint64_t LabToRgb(const Space& space, double l, double a, double b);
    // Values of 0 to 1 (a table's bytes, a picture's samples) as the space's own values.
    static void FromUnits(const Space& space, double* v, int n);
    void SetColour(Paint& paint, PdfObject resources, int depth);
    bool PatternColour(PdfObject pattern, uint64_t* word, int depth);
    bool ShadingColour(PdfObject shading, uint64_t* word, int depth);
    bool FirstColourIn(const std::string& content, PdfObject resources, uint64_t* word, int depth);
    std::shared_ptr<const cPdfFunction> Function(PdfObject object);
    static PdfObject Resource(PdfObject resources, const char* kind, const std::string* name);
    void SkipInlineImage(const std::string& content, size_t& p, std::vector<PdfValue>* dict, size_t* dataBegin,
                         size_t* dataEnd);
    bool InlinePictureColour(const std::vector<PdfValue>& dict, const std::string& raw, PdfObject resources,
                             const Pt* at, uint64_t* word);
    bool PictureColour(PdfObject image, const Pt* at, uint64_t* word);
    bool PixelColour(const Space& space, int bits, double width, double height, const Pt* at, uint64_t* word,
                     const std::function<bool(size_t, std::string&)>& firstBytes);
    void SkipText(const std::string& content, size_t& p);
    void ReadHiddenGroups();
    bool HiddenContent(PdfObject oc, int depth = 0) const;

    cDocument* document;
    cPdfFile file;
    cPdfFile::Status status = cPdfFile::Status::Opened;
    PdfObject page;
    bool pageFound = false;
    bool scanned = false;        // text without a table: Ghostscript's PostScript
    bool placed = false;
    double placement[6] = {1, 0, 0, 1, 0, 0};
    // Functions of the file by their object, read once however often a colour names them.
    std::map<QPDFObjGen, std::shared_ptr<const cPdfFunction>> functions;
    std::vector<GState> stack;
    GState gs;
    Path path;
    bool afterClose = false;
    // The latest painting, for a path painted again.
    cRepaintedPaths repainted;
    bool clipPending = false;
    std::vector<Operand> operands;
    std::vector<PdfValue> values;
    // The forms being painted (or looked into for a colour), outermost first.
    std::vector<PdfObject> forms;
    // The clip outlines painted so far: box, segment count and colour of each.
    struct UsedClip {
        double box[4];
        size_t count;
        uint32_t colour;
    };
    std::vector<UsedClip> usedClipOutlines;
    // "Q" restores no state saved outside the content being run (a form's own content).
    size_t saveFloor = 0;
    // Optional content: the groups off by default, and for each marked-content sequence open
    // whether it is hidden (a form of a hidden group counts as one); shapes inside are counted.
    std::set<QPDFObjGen> hiddenGroups;
    std::vector<bool> marked;
    size_t markedFloor = 0;
    int hiddenLevels = 0;
    int64_t hiddenObjects = 0;
    bool damaged = false;
    struct Row {
        double box[4];
        uint64_t word;
        bool thin;
    };
    std::vector<Row> rows;
    double rowsWidth = 0;           // the line width the rows stand for, on the page
    // The latest fills, newest last, each the objects of one painting: the shapes rows may run along.
    std::vector<std::vector<PathObject*>> recentFills;
    LeftOutLayers rowsLeftOut;
    int64_t segments = 0;
    int64_t segmentLimit = INT64_MAX;
    int64_t operators = 0;
    int64_t colourOperators = 0;
    int64_t textBlocks = 0;
    int64_t pictures = 0;
    long pages = 0;
    bool truncated = false;
    bool evenOddFill = false;   // the fill being painted is by the even-odd rule ("f*", "B*", "b*")
    bool clippedAway = false;
    int lastProgress = -1;
};
