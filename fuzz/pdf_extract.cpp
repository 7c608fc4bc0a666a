// libFuzzer target of the PDF container extraction.
#include "import/cPdfExtract.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cPdfExtract e;
    std::vector<char> out;
    e.ConvertBuffer(reinterpret_cast<const char*>(data), size, out);
    // The filters alone, on the same bytes.
    out.clear();
    cPdfExtract::Inflate(reinterpret_cast<const char*>(data), size, out, 1 << 24);
    out.clear();
    cPdfExtract::HexDecode(reinterpret_cast<const char*>(data), size, out);
    out.clear();
    cPdfExtract::Ascii85Decode(reinterpret_cast<const char*>(data), size, out);
    return 0;
}
