// The TCP/IP link. A network cutter may close a connection at any moment (many close one that
// stays idle for a few seconds), and bytes written on a connection it is closing vanish without
// an error. So every batch the port sends (a job, a move the user watches, the end of a job) goes
// on a connection of its own, whose end proves that the cutter read it: our side is ended after
// the batch, and the cutter reads up to that end and ends its own side. A question is the one
// exception: its connection stays open for the answer, and what follows it goes on it too.
#include "device/cPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The bytes a connection holds on our side beyond what the cutter took: a small store keeps the
// progress and a stop close to what the cutter really has.
constexpr int kSendBufferBytes = 32768;

// Bytes written that the cutter's side has not acknowledged yet.
int Unacknowledged(int fd)
{
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

// The cutter has ended (or reset) the connection from its side.
bool PeerEnded(int fd)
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

}  // namespace

bool cPort::TcpConnect(int* fdOut, bool* dropped)
{
    *fdOut = -1;
    if (dropped)
        *dropped = false;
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
    int store = kSendBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &store, sizeof(store));
    // A cutter that is switched off, or one that never accepts, must not hold the user for the
    // system's connect time-out.
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
        int pending = 0;
        socklen_t len = sizeof(pending);
        const int ev = errno == EINPROGRESS ? WaitOn(fd, POLLOUT, std::min(stallTimeoutMs, kUserWaitMs)) : -1;
        if (ev <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0 || pending != 0) {
            TcpDrop(fd);
            // A cutter that accepted and reset the connection before we got to write read nothing
            // of the batch: the caller may send it again.
            if (dropped && ev > 0 && (pending == ECONNRESET || pending == EPIPE)) {
                *dropped = true;
                return false;
            }
            if (ev != kWaitStopped)
                SetError();
            return false;
        }
    }
    *fdOut = fd;
    return true;
}

cPort::TcpOutcome cPort::TcpWrite(int fd, const char* bytes, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        int ev = WaitOn(fd, POLLOUT, stallTimeoutMs);
        if (ev == kWaitStopped)
            return TcpOutcome::kStopped;
        if (ev <= 0)
            return TcpOutcome::kFailed;
        std::size_t chunk = std::min<std::size_t>(256, length - done);
        // A cutter that drops the connection must end the transfer, not the program (SIGPIPE).
        ssize_t n = send(fd, bytes + done, chunk, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            transferTaken = done - std::min<std::size_t>(done, std::size_t(Unacknowledged(fd)));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            return n < 0 && (errno == EPIPE || errno == ECONNRESET) ? TcpOutcome::kReset : TcpOutcome::kFailed;
        }
    }
    return TcpOutcome::kTaken;
}

cPort::TcpOutcome cPort::TcpFinish(int fd)
{
    if (shutdown(fd, SHUT_WR) != 0)
        return errno == ECONNRESET || errno == ENOTCONN ? TcpOutcome::kReset : TcpOutcome::kFailed;
    const uint64_t written = transferTotal.load();
    // While the cutter is still taking bytes the wait goes on (up to the stall time-out between
    // two of them); once it has them all it has kUserWaitMs to end its side.
    int queued = -1;
    Clock::time_point deadline = Clock::now();
    for (;;) {
        const int now = Unacknowledged(fd);
        if (now != queued) {
            queued = now;
            // The end of our side counts as one more byte until the cutter acknowledges it.
            const uint64_t unread = uint64_t(std::max(0, queued - 1));
            transferTaken = written - std::min(written, unread);
            deadline = Clock::now() + std::chrono::milliseconds(queued > 1 ? stallTimeoutMs : kUserWaitMs);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return queued > 1 ? TcpOutcome::kFailed : TcpOutcome::kTaken;
        const int ev = WaitOn(fd, POLLIN | POLLRDHUP, int(std::min<long long>(left, 200)));
        if (ev == kWaitStopped)
            return TcpOutcome::kStopped;
        if (ev < 0)
            return TcpOutcome::kFailed;
        if (ev == 0)
            continue;
        // What the cutter says on its own is not waited for; its end or its reset is.
        char buffer[512];
        ssize_t n;
        do
            n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        while (n > 0);
        if (n == 0) {
            transferTaken = written;
            return TcpOutcome::kTaken;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return TcpOutcome::kReset;
    }
}

void cPort::TcpDrop(int fd) const
{
    if (fd < 0)
        return;
    if (abortFlag) {
        // The cutter drops what it still holds of a stopped job.
        struct linger now = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    }
    close(fd);
}

bool cPort::TcpDeliver(const char* bytes, std::size_t length)
{
    transferTotal = length;
    transferTaken = 0;
    transferring = true;
    TcpOutcome outcome = TcpOutcome::kFailed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // What follows a question goes on the question's connection; everything else on a new one.
        int fd = tcpSocket;
        tcpSocket = -1;
        if (fd >= 0 && PeerEnded(fd)) {
            TcpDrop(fd);
            fd = -1;
        }
        bool dropped = false;
        if (fd < 0 && !TcpConnect(&fd, &dropped)) {
            if (dropped) {
                outcome = TcpOutcome::kReset;
                continue;
            }
            transferring = false;
            return false;
        }
        outcome = TcpWrite(fd, bytes, length);
        if (outcome == TcpOutcome::kTaken)
            outcome = TcpFinish(fd);
        TcpDrop(fd);
        // A cutter that dropped the batch unread (it closed the connection as the bytes came)
        // gets it once more; a long one may have been cut in part and is not sent twice.
        if (outcome != TcpOutcome::kReset || length > kResendLimit)
            break;
    }
    transferring = false;
    if (outcome == TcpOutcome::kTaken)
        return true;
    if (outcome != TcpOutcome::kStopped)
        SetError();
    return false;
}

void cPort::TcpClose()
{
    TcpDrop(tcpSocket);
    tcpSocket = -1;
}

wxString cPort::TcpReadReply()
{
    if (!openFlag || abortFlag || errorFlag != 0)
        return wxString();
    if (tcpSocket < 0 && !TcpConnect(&tcpSocket))
        return wxString();
    if (!tcpBuffer.empty()) {
        transferTotal = tcpBuffer.size();
        const TcpOutcome outcome = TcpWrite(tcpSocket, tcpBuffer.data(), tcpBuffer.size());
        tcpBuffer.clear();
        if (outcome != TcpOutcome::kTaken) {
            TcpClose();
            if (outcome != TcpOutcome::kStopped)
                SetError();
            return wxString();
        }
    }
    wxString reply = ReadReplyPieces(tcpSocket, int(readTenths) * 100);
    // A cutter that answered and ended the connection has nothing more to say on it.
    if (errorFlag != 0)
        TcpClose();
    return reply;
}

bool cPort::TcpSend(const char* bytes, std::size_t length)
{
    TcpClose();
    return TcpDeliver(bytes, length);
}
