// Plot files arrive from other programs and through the hot folder: any bytes must import
// without a crash, a hang or a read outside the input, and leave a drawing a cutter can take.
#include "drawing_checks.h"
#include "document/cDocument.h"
#include "import/cPltImport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cDocument* doc = new cDocument;
    cPltImport imp(doc);
    imp.SetScale(40.0);
    imp.ImportBytes(std::string(reinterpret_cast<const char*>(data), size));
    CheckDrawing(*doc);
    return 0;
}
