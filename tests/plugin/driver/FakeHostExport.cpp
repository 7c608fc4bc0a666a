// Runs one export through the plug-in, as the drawing program would when the user picks
// "Send to Orvane Pro 1": orvane-fake-host PLUGIN DRAWING [TEXT-COUNT]
// The fake save writes DRAWING's bytes. Exit code 0 when the export ran without an alert.
#include "FakeHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLUGIN DRAWING [TEXT-COUNT]\n", argv[0]);
        return 2;
    }
    FakeHost host;
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    host.drawing = bytes.str();
    if (argc > 3)
        host.textCount = std::atoi(argv[3]);
    std::string error;
    if (!host.Load(argv[1], &error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    if (host.Startup() != kNoErr || host.Go() != kNoErr || host.Shutdown() != kNoErr)
        return 1;
    for (const std::string& a : host.alerts)
        std::fprintf(stderr, "alert: %s\n", a.c_str());
    return host.alerts.empty() && !host.savedPath.empty() ? 0 : 1;
}
