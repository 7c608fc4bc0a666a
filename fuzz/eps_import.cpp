// libFuzzer target of the PostScript importer. The first byte picks the file ending (and with
// it the operator table), the rest is the file.
#include "drawing_checks.h"
#include "document/cDocument.h"
#include "import/cEpsImport.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    char tmpl[] = "/tmp/orvane-fuzz-eps-XXXXXX";
    const char* d = mkdtemp(tmpl);
    g_dir = d ? d : "/tmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const endings[] = {".ai", ".eps", ".ps", ".pdf"};
    // An empty input has no first byte to read and counts as ".ai"; a first byte of 5 gives 5 % 4
    // = 1, ".eps".
    const char* ending = endings[size ? data[0] % 4 : 0];
    std::string path = g_dir + "/input" + ending;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    // For an empty input size - 1 would wrap round to a huge length; with a single byte the file
    // stays empty too.
    if (size > 1)
        std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    {
        cDocument doc;
        doc.dataFolder = wxString::FromUTF8(g_dir.c_str());
        // The switch is read from the file's own first byte, so it takes no extra byte of the
        // input: a file starting with "%" (0x25, odd) turns it on.
        doc.useSignModules = size > 2 && (data[1] & 1);
        cEpsImport imp(&doc);
        imp.Import(wxString::FromUTF8(path.c_str()));
        CheckDrawing(doc);
    }
    std::remove(path.c_str());
    return 0;
}
