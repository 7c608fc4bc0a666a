// Reader of PostScript, EPS and Adobe Illustrator files (also Illustrator files inside a PDF
// container) into the document. Not an interpreter: a line and token reader that pushes numbers
// on an operand stack and looks every other token up in the operator table of the file's
// producer. Geometry reaches the document only through its path builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "import/ImportSupport.h"
#include "import/cEpsReader.h"

class cDocument;
class cProgress;
enum class PdfStatus : uint8_t;
struct PathObject;
struct PathNode;

// One row of an operator table; a table ends with the row "endofdata" / -1.
struct EpsOperator {
    char name[32];
    int64_t operation;
};

// A spot colour declared in the file's comments.
struct CustomColour {
    uint64_t colour;
    float cyan, magenta, yellow, black;
    char name[260];
};

// Dialects and their operator tables.
enum : int {
    EPS_DIALECT_DEFAULT = 1,
    EPS_DIALECT_EPS = 3,
    EPS_DIALECT_PS = 4,
    EPS_DIALECT_INKSCAPE = 5,
    EPS_DIALECT_CAIRO = 6,
    EPS_DIALECT_AUTOCAD = 7,
    EPS_DIALECT_PDF = 8,          // a PDF page, read with the page's own operators
};
const EpsOperator* EpsOperatorTable(int dialect);
// Operation of a name in a dialect's table (first matching row), 0 when absent.
int64_t EpsLookupName(int dialect, const char* name);

class cEpsImport : private cEpsReader {
public:
    explicit cEpsImport(cDocument* doc);
    ~cEpsImport();
    cEpsImport(const cEpsImport&) = delete;
    cEpsImport& operator=(const cEpsImport&) = delete;

    // Reads the file into the document. Always true: failures show in the document and in the
    // "nothing found" message.
    bool Import(const wxString& path);

    // Colour conversions of the colour operators.
    static uint8_t CmykToByte(float component, float black);
    static uint8_t UnitToByte(float value);

    // What the last Import found, for tests and tools.
    int GetDialect() const { return dialect; }
    int64_t GetBodyOffset() const { return bodyOffset; }
    int64_t GetDrawnCount() const { return drawnCount; }
    int GetCustomColourCount() const { return customCount; }
    // An entry beyond the count reads as an empty one.
    const CustomColour& GetCustomColour(int i) const
    {
        static const CustomColour kEmpty{};
        return i >= 0 && i < customCount && i < kMaxCustomColours ? customColours[i] : kEmpty;
    }
    const std::string& GetParsePath() const { return parsePath; }

    static constexpr int kOperandStackSize = 4096;
    static constexpr int kMaxCustomColours = 1024;
    static constexpr int kMatrixStackDepth = 256;
    // Arcs are split in halves at most this deep (1024 pieces: 256 full turns).
    static constexpr int kMaxArcSplitDepth = 10;
    // Larger files are not read (they are held in memory whole).
    static constexpr long kMaxFileSize = 1L << 30;
    // Segments one import hands to the document at most (about 1 GB of nodes); the reading
    // stops there and the user is told that only a part was read.
    static constexpr int64_t kMaxSegments = 10000000;
    void SetSegmentLimit(int64_t n) { segmentLimit = n; }
    bool WasTruncated() const { return truncated; }
    int64_t GetTextObjectCount() const { return textObjects; }

private:

    int64_t DetectCreator(const wxString& path);
    // The header of the text at that place (the file's own at 0) names Ghostscript.
    bool WrittenByGhostscript(size_t at = 0) const;
    // The "%%Creator:" line of the header at that place names the producer.
    bool HeaderNames(size_t at, const char* producer) const;
    bool ReadPage(bool scan);
    std::vector<std::pair<size_t, size_t>> PlacedDocuments(size_t from, bool inside) const;
    void PlaceDocument();
    void LeavePlacedDocument();
    bool SkipToPlacedEnd();
    bool PlaceGhostscriptDocument(size_t from, size_t end);
    void StartDocument();
    void TidyObjects();
    void ReadCustomColors(const std::string& path);
    void FillCustomColour(char* line, const char* delimiters);
    void CheckCustomColourNames(const char* line);
    void IndexCustomColourNames();
    static uint32_t NameKey(const char* p)
    {
        return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8) | (uint32_t(uint8_t(p[2])) << 16);
    }
    // What every line read sees before it is split: spot colour names, declared data.
    void SeeLine(char* line);
    char* NextToken();
    char* SkipString(char* token);
    int64_t LookupOperator();
    void ParseBody();
    void Perform(int64_t op);
    void Progress(int value);

    // Operand stack.
    float& Operand(int k) { return operands[uint8_t(operandIndex + k)]; }
    void Push(float v);
    void Remove(int n) { operandIndex = uint8_t(operandIndex + n); }
    void ClearOperands();

    // Geometry through the builder.
    void TransformPoint(float x, float y, float& ox, float& oy) const;
    static void MultiplyMatrix(double target[3][3], const double operand[3][3]);
    void BuilderMoveTo(float x, float y);
    void BuilderLineTo(float x, float y);
    void BuilderCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void BuilderClose(uint64_t fill, uint64_t stroke);
    bool BuilderStartSegment();
    bool HasPendingNodes() const;
    void DiscardPendingNodes();
    void EndOpenPath(uint64_t fill, uint64_t stroke);
    void PaintOpenPath(uint64_t fill, uint64_t stroke, bool filled);
    // The outlines made since the last painted path are one painted path (between "*u" and "*U",
    // an Illustrator compound path, once it ends).
    void MarkLastPaintedPath(bool evenOdd = false);
    int32_t compoundDepth = 0;
    void ApplyDash();
    void ClosingSegment();
    void ArcToCurves(int mode, bool clockwise, float cx, float cy, float r, float a1, float a2,
                     float* first, float* last, int depth);
    void RestartDocument();
    void FinishRings();

    // Operation groups.
    void DoMoveTo();
    void DoRectangle();
    void DoArc();
    void DoSetDash();
    void DoColour(int64_t op);
    void CairoEndSubpath(bool closeAlways);
    void CairoPaint(bool fill, bool evenOdd = false);
    void CairoClip();
    enum class CairoClipPaint : uint8_t { Shading, Picture, Fill };
    bool CairoPaintClip(CairoClipPaint how);
    void CairoEndClips(int32_t depth);
    void CairoRectFill();
    bool CairoShadingColour(uint64_t* word);
    bool CairoStartColour(size_t from, size_t to, uint64_t* word) const;
    uint64_t CairoPatternColour() const;

    // Pictures, patterns and text (EpsPictures.cpp).
    enum class InlineData : uint8_t { None, Unknown, Ascii85, AsciiHex };
    bool PerformNamed();
    void SkipInlineData();
    void PassDeclaredData(const char* line);
    void SkipPatternCell();

    cDocument* document;
    std::unique_ptr<cProgress> progress;
    CustomColour customColours[kMaxCustomColours];
    int customCount = 0;
    std::unordered_map<uint32_t, std::vector<int>> nameIndex;   // first 3 characters -> records
    double matrix[3][3];
    int32_t matrixInUse = 0;
    int32_t dialect = EPS_DIALECT_DEFAULT;
    int8_t concatMarker = 0;      // "/ct/concat" in the text: 1, not there: 0, not looked for yet: -1
    size_t creatorFrom = 0;       // where the PostScript begins in the text
    bool ConcatDefined();
    uint64_t currentCustomColour = ~uint64_t(0);
    uint64_t cairoStrokeWord = 0x08000000;
    uint64_t cairoFillWord = 0x02000000;
    uint8_t cairoIdle = 1;
    uint8_t cairoClosed = 0;
    std::vector<PathObject*> cairoSubpaths;
    // The paintings so far, for a path painted again.
    cRepaintedPaths repainted;
    // PostScript's current path besides the subpath the builder holds: the subpaths a moveto ended
    // that nothing has painted yet. The painting that comes paints them all.
    std::vector<PathObject*> pathSubpaths;
    // A path as gsave keeps it: its subpaths in the drawing's coordinates.
    struct SavedSegment {
        bool straight;
        float p[6];                 // first control, second control, end
    };
    struct SavedSubpath {
        float start[2];
        std::vector<SavedSegment> segments;
    };
    // What gsave keeps besides the matrix, and grestore brings back: the colours and the path.
    struct SavedState {
        uint64_t fill, stroke, custom;
        bool pathOpen = false;      // a path was being built
        std::vector<SavedSubpath> ended;
        SavedSubpath pending;       // the subpath the builder held (no segments: none)
        float currentPoint[2], subpathStart[2];
        int32_t segmentCount = 0;
        int64_t consumed = 0;       // the count of paths painted or clipped when it was kept
    };
    std::vector<SavedState> savedStates;
    int64_t pathsConsumed = 0;
    // The path grestore brought back after something painted it: a painting paints it again, a
    // new path takes its place.
    bool restoredPath = false;
    void SavePath(SavedState& state);
    void RestorePath(const SavedState& state);
    void DropRestoredPath();
    void EndPathUnpainted();
    void PaintSubpaths(uint64_t fill, uint64_t stroke, bool filled, std::vector<PathObject*>& painted);
    void Repainted(const std::vector<PathObject*>& objects, bool filled);
    // The box of each ring the builder closed, from its nodes alone: no operation moves a node of
    // a finished ring, so it stays the object's box once the reading is done.
    struct RingBox {
        PathNode* firstNode;
        float bounds[4];
    };
    std::unordered_map<PathObject*, RingBox> ringBoxes;
    // The clips of a cairo file in force, innermost last: each outline is an object that stays
    // only when something paints into the clip. The outlines painted so far are cut once each.
    struct CairoClipPath {
        std::vector<PathObject*> outline;
        int32_t depth = 0;         // the save level it was made at
        bool rectangles = false;   // made only of rectangles
        bool shaded = false;       // a shading's first colour follows it
        bool painted = false;
        uint64_t shading = 0;
    };
    std::vector<CairoClipPath> cairoClips;
    std::vector<std::vector<PathObject*>> cairoPaintedOutlines;
    // The files placed in the drawing being read, outermost first: where each ends and what the
    // drawing's reading was when it began (its matrix before the moves that placed the file).
    struct PlacedFile {
        size_t end;
        int32_t dialect;
        uint64_t colour;
        uint64_t fill, stroke;
        int32_t saveDepth;
        int32_t matrixInUse;
        double matrix[3][3];
    };
    std::vector<PlacedFile> placedFiles;
    double matrixBeforePlacing[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int32_t matrixInUseBeforePlacing = 0;
    float subpathStart[2] = {0, 0};
    int32_t pathState = 1;
    bool clipPathOpen = false;
    bool readAsPostScript = false;  // a ".ps" file read again with PostScript's own words    // the open path was made the clip: it goes unless painted
    double savedMatrices[kMatrixStackDepth][3][3];
    int32_t saveDepth = 0;
    int32_t dashPending = 0;
    std::string parsePath;
    std::unique_ptr<float[]> operands;
    uint8_t operandIndex = 0;
    int64_t fileLength = 0;
    int64_t bodyOffset = 0;
    float currentPoint[2] = {0, 0};
    int64_t drawnCount = 0;
    int32_t producerMarker = 0;
    int32_t skipping = 0;
    int32_t bareOperator = 0;
    double dashValues[2] = {0, 0};
    int32_t groupDepth = 0;
    int operandCount = 0;
    int lastOperandCount = 0;     // numbers in front of the operator just looked up
    int stringNesting = 0;

    // Per-run working state.
    int32_t segmentCount = 0;
    bool movetoSeen = false;
    int32_t arcPieces = 0;
    uint64_t fillColour = 0x02000000;
    uint64_t strokeColour = 0x02000000;
    bool builderOpen = false;     // a PathMoveTo started the ring the builder holds
    int64_t builderSegments = 0;
    int64_t segmentLimit = kMaxSegments;
    bool truncated = false;
    int lastProgress = -1;
    InlineData inlineData = InlineData::None;    // how the next picture's data in the file ends
    uint64_t patternColour = 0x02000000;          // first colour of the latest pattern cell
    int64_t textObjects = 0;                      // text the reader cannot turn into outlines
    bool clippedAway = false;                     // a PDF page shows less of a shape than is read
    long pageCount = 0;                           // pages of a PDF; only the first is read
    PdfStatus pdfStatus{};                        // why a PDF's page could not be read
    bool pdfWithoutPage = false;                  // a PDF that opened without a page
    wxString pdfModuleMissing;                    // why the PDF reader could not be loaded
    int64_t pictureCount = 0;                     // pictures left out (no shape clips them)
    int64_t dotsLeftOut = 0;                      // rings too small to cut, taken out
    LeftOutLayers dotLayers;                      // their colours and lengths
    bool pdfDamaged = false;                      // a PDF read only as far as it could be repaired
    int64_t placedLeftOut = 0;                    // files placed in the drawing that could not be read
    int64_t hiddenObjects = 0;                    // objects of layers a PDF keeps hidden, left out
    wxString rowsLeftOut;                         // outlines painted as rows of pixels, left out
    void AddRowsLeftOut(const wxString& layers);

};
