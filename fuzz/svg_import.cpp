// libFuzzer target: SVG text through the parser and the importer into a document.
#include "drawing_checks.h"
#include "document/cDocument.h"
#include "import/SvgImage.h"
#include "import/cSvgImport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cDocument* doc = new cDocument();
    std::vector<char> text(data, data + size);
    // ParseSvg gets no length, so this zero ends the text for it, even when the input is empty.
    text.push_back(0);
    // The parser gets a writable pointer; with a copy for it, ImportText below still reads the
    // bytes as they came.
    std::vector<char> copy = text;
    auto image = ParseSvg(copy.data(), "pt", 90.0f);
    if (image) {
        for (const SvgShape& s : image->shapes)
            for (const SvgPath& p : s.paths) {
                // A path is one point and then groups of three: 4 points pass (4 % 3 = 1), 6
                // abort, and so does a path with none.
                if (p.points.size() % 3 != 1)
                    std::abort();
                for (const SvgPoint& q : p.points)
                    if (!std::isfinite(q.x) || !std::isfinite(q.y))
                        std::abort();
            }
    }
    cSvgImport imp(doc);
    imp.ImportText(text);
    CheckDrawing(*doc);
    return 0;
}
