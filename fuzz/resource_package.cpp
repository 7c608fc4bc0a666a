// libFuzzer target of the resource package reader: any bytes as a package, every member listed
// and unpacked.
#include "settings/cResourcePackage.h"

#include <wx/init.h>
#include <wx/log.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cResourcePackage package(std::string(reinterpret_cast<const char*>(data), size));
    std::string bytes;
    for (const cResourcePackage::Member& m : package.Members()) {
        package.Extract(m, &bytes);
        package.Find(m.name);
    }
    return 0;
}
