#include "platform/StartUp.h"

#include <cerrno>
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

FramePlacement PlaceFrame(long x, long y, long w, long h, long W, long H)
{
    if (x > W) x = 0;
    if (y > H) y = 0;
    if (x < -16) x = 0;
    if (y < -16) y = 0;
    FramePlacement p{x, y, w, h, false, false};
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
