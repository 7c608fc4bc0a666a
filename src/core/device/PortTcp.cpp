// The TCP/IP link: one connection per job carries the buffered job to the cutter; a procedure
// that sends its moves at once keeps one connection open for the rest of its job.
#include "device/cPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool cPort::TcpConnect(int* fdOut)
{
    *fdOut = -1;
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

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        SetError();
        return false;
    }
    // A cutter that is switched off, or one that never accepts, must not hold the user for the
    // system's connect time-out.
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
        int pending = 0;
        socklen_t len = sizeof(pending);
        if (errno != EINPROGRESS || WaitFor(fd, POLLOUT, std::min(stallTimeoutMs, kUserWaitMs)) <= 0 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0 || pending != 0) {
            close(fd);
            SetError();
            return false;
        }
    }
    *fdOut = fd;
    return true;
}

bool cPort::TcpWrite(int fd, const char* bytes, std::size_t length, bool* peerGone)
{
    std::size_t done = 0;
    while (done < length) {
        int ev = WaitFor(fd, POLLOUT, stallTimeoutMs);
        if (ev <= 0) {
            SetError();
            return false;
        }
        std::size_t chunk = std::min<std::size_t>(256, length - done);
        // A cutter that drops the connection must end the transfer, not the program (SIGPIPE).
        ssize_t n = send(fd, bytes + done, chunk, MSG_NOSIGNAL);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        else {
            // Nothing of it went out on a connection the cutter had already dropped: the caller
            // may send it again on a new one.
            if (peerGone && done == 0 && n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
                *peerGone = true;
                return false;
            }
            SetError();
            return false;
        }
    }
    return true;
}

bool cPort::TcpPeerClosed(int fd)
{
    struct pollfd p = {fd, short(POLLIN | POLLRDHUP), 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    char one;
    ssize_t n = recv(fd, &one, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool cPort::TcpWriteHeld(const char* bytes, std::size_t length)
{
    // Many network cutters close a connection that stays idle for a few seconds. Written on such
    // a connection the bytes would vanish without an error: a connection the cutter has closed is
    // opened again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (tcpSocket >= 0 && TcpPeerClosed(tcpSocket))
            TcpClose();
        if (tcpSocket < 0 && !TcpConnect(&tcpSocket))
            return false;
        bool gone = false;
        if (TcpWrite(tcpSocket, bytes, length, &gone))
            return true;
        TcpClose();
        if (!gone)
            return false;
    }
    SetError();
    return false;
}

void cPort::TcpClose()
{
    if (tcpSocket >= 0)
        close(tcpSocket);
    tcpSocket = -1;
}

bool cPort::TcpSend(const char* bytes, std::size_t length)
{
    int fd = -1;
    if (!TcpConnect(&fd))
        return false;
    bool sent = TcpWrite(fd, bytes, length);
    close(fd);
    return sent;
}
