// Imports an SVG file into the document through the path builder: one object per subpath, with
// its fill or stroke colour and, for dashed strokes, the dash lengths in millimetres.
#pragma once

#include "import/ImportSupport.h"

#include <wx/string.h>
#include <vector>

class cDocument;
struct SvgImage;

class cSvgImport {
public:
    explicit cSvgImport(cDocument* doc);
    ~cSvgImport();
    cSvgImport(const cSvgImport&) = delete;
    cSvgImport& operator=(const cSvgImport&) = delete;

    // true when the file held vector data. A file that cannot be read leaves the document as it
    // was and tells the user.
    bool Import(const wxString& path);
    // The same for SVG text already in memory (zero-terminated; cut in place).
    bool ImportText(std::vector<char>& text);

private:
    void BuildObjects(const SvgImage& image, bool* drawn);
    long RemoveSmallRings();     // the number of rings taken out
    void Message(const wxString& text);

    cDocument* doc;
    bool unusable = false;     // paths were left out for points beyond reach
    cRepaintedPaths repainted;
    long hiddenObjects = 0;    // objects of hidden layers and elements, left out
    LeftOutLayers hiddenLayers;
    long clippedObjects = 0;   // objects wholly outside the clips around them, left out
    LeftOutLayers clippedLayers;
    long unclippedObjects = 0; // objects inside clips made of text, which are not applied: cut whole
    LeftOutLayers unclippedLayers;
    long outlineShapes = 0;    // filled shapes outlined in another colour
    LeftOutLayers outlinesLeftOut;
};
