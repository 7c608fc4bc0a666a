/*
 * Gathers what a start needs before and around the first window: the arguments, the file-name
 * conversion, the frame's place and the reply to a waiting parent process. RawArguments yields
 * bytes that FileNameFromBytes turns into text, using the same converter that
 * UseFileNamesOfAnyBytes installs for file access, so both directions agree. TakeReadyDescriptor
 * supplies the descriptor that AnswerStarter later writes to and closes.
 */
#include "platform/StartUp.h"

#include <wx/strconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

wxString JoinCommandLine(int argc, const wxString* argv)
{
    if (argc <= 1)
        return "N";
    wxString s = argv[1];
    for (int i = 2; i < argc; ++i)
        s += " " + argv[i];
    return s;
}

namespace {

wxMBConvUTF8& AnyBytes()
{
    static wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

}

void UseFileNamesOfAnyBytes()
{
    wxConvFileName = &AnyBytes();
}

wxString FileNameFromBytes(const std::string& bytes)
{
    return wxString(bytes.data(), AnyBytes(), bytes.size());
}

std::vector<std::string> RawArguments()
{
    std::vector<std::string> args;
    std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (!f)
        return args;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, n);
    std::fclose(f);
    // Splits at the NUL after each argument. "a\0\0b\0" gives "a", "" and "b": empty arguments are
    // kept, and the last NUL adds none.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

FramePlacement PlaceFrame(long x, long y, long w, long h, long W, long H)
{
    if (x > W) x = 0;
    if (y > H) y = 0;
    if (x < -16) x = 0;
    if (y < -16) y = 0;
    FramePlacement p{x, y, w, h, false, false};
    // On 1920 x 1080, a frame at 0,0 maximises when wider than 1916 and taller than 1048.
    p.maximise = x <= 4 && y <= 4 && x + w > W - 4 && y + h > H - 32;
    p.centre = x == 0 && y == 0;
    return p;
}

int TakeReadyDescriptor()
{
    const char* value = std::getenv(kReadyVariable);
    if (!value)
        return -1;
    char* end = nullptr;
    long fd = std::strtol(value, &end, 10);
    unsetenv(kReadyVariable);
    // Descriptors 0 to 2 are the standard streams and are refused. The fcntl probe rejects a
    // number that is not open here.
    if (end == value || *end || fd < 3 || fd > 65535 || fcntl(int(fd), F_GETFD) < 0)
        return -1;
    fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
}

void AnswerStarter(int fd, bool ready)
{
    if (fd < 0)
        return;
    if (ready) {
        const char byte = '1';
        while (write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    close(fd);
}

}
