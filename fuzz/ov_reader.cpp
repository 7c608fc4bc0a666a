// Fuzz target of the drawing-file reader. Inputs without a data-block marker get a valid text
// head in front, so that the fuzzer spends its time in the binary part.
#include "document/cDocument.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static cDocument* Document()
{
    static cDocument* doc = [] {
        static wxInitializer init;
        wxLog::EnableLogging(false);
        char dir[] = "/tmp/orvane-fuzz-XXXXXX";
        std::string home = mkdtemp(dir);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
        auto* d = new cDocument();
        d->InitDocument();
        return d;
    }();
    return doc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cDocument* doc = Document();
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find("%OVData:") == std::string::npos)
        input = "%OVData:\r\nversion:7\r\nsignsize:0,0\r\nbildsize:10,10\r\ncoloursize:0,0\r\n"
                "bildoffset:0,0\r\nscaleratio:1\r\nfilerange:0,0,10,10\r\nrange:0,0,10,10\r\n"
                "proportionell:1\r\nmetricsdivider:0\r\n" + input;
    static std::string path = std::string(getenv("HOME")) + "/in.ov";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    doc->ReadDocumentData(path);
    doc->ClearDocument();
    return 0;
}
