// Reader of the contour keyword format: keyword lines and numeric group codes laid out like the
// entities section of a DXF file. Vertex runs, four-point cubic splines and "CONTOUR" segments
// become black path objects of the main list; coordinates are taken as document units.
#pragma once

#include <wx/string.h>
#include <cstdint>
#include <cstdio>
#include <string>

class cDocument;

class cContourReader {
public:
    cContourReader() = default;
    ~cContourReader();
    cContourReader(const cContourReader&) = delete;
    cContourReader& operator=(const cContourReader&) = delete;

    void Init(cDocument* doc);
    // False when the file cannot be read (the drawing stays and the user is told) or starts
    // with "  0" but not with a section (the drawing stays).
    bool Read(const wxString& path);
    // The same on bytes already in memory.
    bool ReadBytes(const std::string& bytes);

    void ReadVertices();
    void ReadSpline();
    void ReadContour();
    int NextKeyword();
    int NextGroupCode();
    float ReadValue();

    enum { KW_EOL = 1, KW_VERTEX = 10, KW_SPLINE = 11, KW_SEQEND = 13, KW_ENDSEC = 14, KW_CONTOUR = 15 };
    enum { GC_X1 = 1, GC_Y1 = 2, GC_Z1 = 3, GC_X2 = 4, GC_Y2 = 5, GC_Z2 = 6 };
    static int KeywordCode(const char* line);
    static int GroupCode(const char* line);

private:
    bool ReadOpenFile(uint64_t length);
    bool ReadLine(char* buffer);
    // Reads the value line that follows a group code into the value line.
    bool ReadValueLine(float* value);
    // Collects X/Y group pairs up to `endKeyword`, handing each complete pair to onPoint.
    template <typename OnPoint>
    void ReadPoints(int endKeyword, OnPoint onPoint);
    // After two passed-over lines, group gx's value then group gy's; kSkip when another group
    // stands where one of them should, kEnd when the input runs out.
    enum PairRead { kPair, kSkip, kEnd };
    PairRead ReadPair(int gx, int gy, float& x, float& y);
    void EndFigure();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);

    cDocument* document = nullptr;
    uint64_t colour = 0;
    char keywordLine[256] = {};
    char valueLine[256] = {};
    FILE* file = nullptr;
    float currentPoint[2] = {0, 0};
    bool pathOpen = false;
    // A path that got its move-to but no segment yet is dropped rather than closed.
    bool pathHasSegment = false;
};
