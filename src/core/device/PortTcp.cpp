// The TCP/IP link: one connection per job carries the whole buffered job to the cutter.
#include "device/cPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Waits until fd is writable or broken (the send that follows tells which); false on a time-out.
bool WaitWritable(int fd, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd p = {fd, POLLOUT, 0};
        int rc = poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0;
    }
}

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
};
}

bool cPort::TcpSend(const char* bytes, std::size_t length)
{
    std::string host;
    for (wxString::const_iterator it = tcpIp.begin(); it != tcpIp.end() && host.size() < 255; ++it) {
        wxUniChar c = *it;
        host += c.GetValue() < 128 ? char(c.GetValue()) : '_';
    }
    long number = std::strtol(tcpPort.ToStdString().c_str(), nullptr, 10);
    char service[16];
    std::snprintf(service, sizeof(service), "%u", unsigned(number) & 0xFFFFu);

    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    struct addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), service, &hints, &found) != 0 || !found) {
        SetError();
        return false;
    }
    struct sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof(address));
    freeaddrinfo(found);

    Socket s;
    s.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.fd < 0) {
        SetError();
        return false;
    }
    // A cutter that is switched off must not hold the job for the system's connect time-out.
    if (connect(s.fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
        int pending = 0;
        socklen_t len = sizeof(pending);
        if (errno != EINPROGRESS || !WaitWritable(s.fd, stallTimeoutMs) ||
            getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0 || pending != 0) {
            SetError();
            return false;
        }
    }

    std::size_t done = 0;
    while (done < length) {
        if (!WaitWritable(s.fd, stallTimeoutMs)) {
            SetError();
            return false;
        }
        std::size_t chunk = std::min<std::size_t>(256, length - done);
        // A cutter that drops the connection must end the transfer, not the program (SIGPIPE).
        ssize_t n = send(s.fd, bytes + done, chunk, MSG_NOSIGNAL);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        else {
            SetError();
            return false;
        }
    }
    return true;
}
