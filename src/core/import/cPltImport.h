// Reader of HPGL and DMPL plot files: every pen-down stroke becomes one path object of the main
// list, coloured by the selected pen; an HP-GL polygon (the pen moves between PM0 and PM2) that FP
// fills is one shape, and one that EP edges is the edges drawn with the pen down; an outline that
// draws a shape again in its pen adds nothing. Only pen moves, coordinate modes, polygons, pen
// selection and HP-GL's scaling (IP, IR, SC, IN, DF) are understood; labels (LB, BL) are passed
// over to their terminator (DT), quoted strings (CO, BP) whole, and everything else is skipped.
// The edges the plot library draws at no width (PW0) along a fill are the fill's own.
#pragma once

#include "import/ImportSupport.h"

#include <wx/string.h>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class cDocument;

class cPltImport {
public:
    explicit cPltImport(cDocument* doc);
    ~cPltImport();

    void SetScale(double plotUnitsPerMm);
    // False when the file cannot be read (the drawing stays and the user is told) or is not a
    // plot file (the drawing stays).
    bool Import(const wxString& path);
    // The same on bytes already in memory.
    bool ImportBytes(const std::string& bytes);
    bool DetectDialect(const wxString& path);
    void ClosePath();
    void SetCommandWords(const char* absolute, const char* relative, const char* penUp,
                         const char* penDown, const char* selectPen, const char* separator,
                         const char* terminator);

    // Bytes with a read position; get() gives -1 at the end.
    struct InputStream {
        const std::string& data;
        size_t pos = 0;
        explicit InputStream(const std::string& d) : data(d) {}
        bool AtEnd() const { return pos >= data.size(); }
        int Peek() const { return AtEnd() ? -1 : (unsigned char)data[pos]; }
        int PeekSecond() const { return pos + 1 >= data.size() ? -1 : (unsigned char)data[pos + 1]; }
        int Get() { return AtEnd() ? -1 : (unsigned char)data[pos++]; }
        void PutBack() { if (pos > 0) --pos; }
    };

    void ParseCommand(InputStream& in);
    void SkipToCommand(InputStream& in);
    bool SeekNumber(InputStream& in);
    void ReadPoint(InputStream& in, float* x, float* y);
    // The same in plot file units, before any conversion.
    void ReadRawPoint(InputStream& in, double* x, double* y);

    // Accessors for callers that inspect the outcome.
    int GetDialect() const { return dialect; }
    int GetPenIndex() const { return penIndex; }
    const char* GetAbsoluteWord() const { return absoluteWord; }
    // Colour word of a pen index; pens beyond the table repeat it.
    uint64_t PenColour(int index) const;
    // What the user was told about the file's scaling after ImportBytes; empty when it was read
    // as a plotter reads it.
    const wxString& ScalingNotice() const { return scalingNotice; }
    // The labels (text the plotter letters itself) the file holds, which are not imported.
    long Labels() const { return labels; }

    static constexpr int kHpgl = 6;
    static constexpr int kDmpl = 7;
    static constexpr int kPenCount = 8;
    static constexpr size_t kCoordinateBuffer = 64;
    static constexpr double kDefaultPenWidth = 0.35;

private:
    bool DetectDialectText(const std::string& bytes, size_t start);
    bool BeginsCommand(int c) const;
    // The first letters of the other words HP-GL reads (scaling, labels): where to look again.
    bool MayBeginWord(int c) const;
    // c and the character after it are one of those words.
    bool IsWord(int c, int next) const;
    void EndStroke();
    // Polygon mode: PM0, PM1 and PM2; FP fills the polygon, EP draws its edges.
    void PolygonMode(InputStream& in);
    void PaintPolygon(bool fill);
    void PolygonMove(const float before[2], bool penDown);
    // LB and BL: the label's text, up to the label terminator, is letters, not commands.
    void SkipLabel(InputStream& in);
    float ToDocument(double plotValue) const;
    // The numbers of the command just read (at most max), up to its terminator or the next
    // letter; nothing else is consumed.
    std::vector<double> ReadArguments(InputStream& in, size_t max);
    // IN, DF, IP, IR, SC and PW; false for any other word.
    bool ScalingCommand(const char* word, InputStream& in);
    // HP-GL/2's quoted strings (a comment's CO"...", a plot's name in BP): passed over whole, as
    // text, never read as commands. The opening quote has been read.
    void SkipQuoted(InputStream& in);
    // The width PW gave the pen, in its units; the plotter's own (0.35 mm) until then.
    double PenWidth(int index) const;
    // The plotter units of a point in user units; a relative move is scaled without the origin.
    void UserToPlotter(double* x, double* y, bool relative);

    cDocument* document;
    char absoluteWord[8];
    char relativeWord[8];
    char penUpWord[8];
    char penDownWord[8];
    char selectPenWord[8];
    char separator[8];
    char terminator[8];
    uint64_t penColours[kPenCount];
    bool pathOpen = false;
    bool penUpPending = false;
    int32_t coordinateMode = 1;
    int32_t penState = 3;
    int32_t penIndex = 0;
    int32_t dialect = kHpgl;
    float startPoint[2] = {0, 0};
    float currentPoint[2] = {0, 0};
    double scale = 40.0;
    bool polygonMode = false;
    bool polygonFilled = false;
    bool polygonEdged = false;
    // The rings of the polygon, in points; each begins where the pen stood. A ring is closed by
    // an edge only where PM1 or PM2 closed it with the pen down.
    struct PolygonRing {
        std::vector<std::pair<float, float>> points;
        bool closedDown = false;
    };
    std::vector<PolygonRing> polygon;
    // The shapes FP made of the polygon, and the pen they were filled with.
    std::vector<PathObject*> polygonFill;
    int32_t polygonFillPen = 0;
    // PW: the width of every pen, and of those it named one by one.
    double penWidth = kDefaultPenWidth;
    std::map<int32_t, double> penWidths;
    // What ends label text (ETX unless DT says otherwise), and the labels passed over.
    int labelTerminator = 3;
    long labels = 0;
    cRepaintedPaths repainted;

    // HP-GL scaling: P1 and P2 in plotter units (unknown after IN or IP without numbers, since
    // they are the plotter's paper corners), and SC's user units mapped onto them.
    bool p1p2Known = false;
    double p1[2] = {0, 0};
    double p2[2] = {0, 0};
    bool scaling = false;
    int scaleType = 0;
    double scaleArgs[6] = {0, 0, 0, 0, 50, 50};
    // A point was drawn in user units whose size depends on P1 and P2 while they were unknown.
    bool scaledBlind = false;
    wxString scalingNotice;
};
