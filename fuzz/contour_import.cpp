// Contour keyword files are outside input: any bytes must read without a crash, a hang or a
// read outside the input.
#include "drawing_checks.h"
#include "document/cDocument.h"
#include "import/cContourReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cDocument* doc = new cDocument;
    cContourReader reader;
    reader.Init(doc);
    reader.ReadBytes(std::string(reinterpret_cast<const char*>(data), size));
    CheckDrawing(*doc);
    return 0;
}
