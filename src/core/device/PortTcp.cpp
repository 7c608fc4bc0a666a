// The TCP/IP link. A network cutter may close a connection at any moment (many close one that
// stays idle for a few seconds), and bytes written on a connection it has closed vanish without an
// error. So every batch the port sends (a job, a move the user watches, a question, the end of a
// job) goes on a connection of its own, and our side is ended after the batch.
//
// What the cutter's program does with the bytes cannot be seen from here; what its TCP
// acknowledged can. A batch is delivered once the cutter's TCP has acknowledged every byte of it,
// whatever the cutter then does with the connection: it may read on and close it, reset it, or
// keep it open, and nobody waits for that. A connection that ends before: when nothing of the batch
// was acknowledged (the cutter had closed it, or reset it as it came) the batch goes once more on a
// new connection; otherwise the cutter may have cut part of it, and it is never sent twice: the
// transfer fails, and the port tells how far it got (JobReach).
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
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The bytes a connection holds on our side beyond what the cutter took: a small store keeps the
// progress and a stop close to what the cutter really has.
constexpr int kSendBufferBytes = 32768;

// Bytes written that the cutter's TCP has not acknowledged. The kernel keeps the count after the
// connection was reset, as it stood then.
int64_t Unacknowledged(int fd)
{
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

// The connection is over: the cutter reset it, or it failed. (Both sides having ended theirs is
// no end while bytes wait for their acknowledgement.)
bool ConnectionBroken(int fd)
{
    struct tcp_info info;
    socklen_t len = sizeof(info);
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || info.tcpi_state == TCP_CLOSE;
}

// Reads and drops what the cutter said on its own, so that closing the connection does not reset
// it; true when the cutter has ended its side.
bool DrainCutter(int fd)
{
    char buffer[512];
    ssize_t n;
    do
        n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    while (n > 0 || (n < 0 && errno == EINTR));
    return n == 0;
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
    // The end of a batch goes out at once rather than waiting for the acknowledgement of what went
    // before it, which a cutter may delay.
    int now = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &now, sizeof(now));
    // A cutter that is switched off, or one that never accepts, must not hold the user for the
    // system's connect time-out.
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
        int pending = 0;
        socklen_t len = sizeof(pending);
        const int ev = errno == EINPROGRESS ? WaitOn(fd, POLLOUT, std::min(stallTimeoutMs, kUserWaitMs)) : -1;
        if (ev <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0 || pending != 0) {
            TcpDrop(fd);
            // A cutter that accepted and reset the connection before we got to write took nothing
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

cPort::TcpOutcome cPort::TcpWrite(int fd, const char* bytes, std::size_t length, uint64_t* taken)
{
    std::size_t done = 0;
    auto acknowledged = [&] { return done - std::min<uint64_t>(done, uint64_t(Unacknowledged(fd))); };
    auto stop = [&](TcpOutcome outcome) {
        *taken = acknowledged();
        return outcome;
    };
    while (done < length) {
        int ev = WaitOn(fd, POLLOUT, stallTimeoutMs);
        if (ev == kWaitStopped)
            return stop(TcpOutcome::kStopped);
        if (ev <= 0)
            return stop(TcpOutcome::kFailed);
        std::size_t chunk = std::min<std::size_t>(256, length - done);
        // A cutter that drops the connection must end the transfer, not the program (SIGPIPE).
        ssize_t n = send(fd, bytes + done, chunk, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            jobLeft += uint64_t(n);
            transferTaken = acknowledged();
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            return stop(n < 0 && (errno == EPIPE || errno == ECONNRESET) ? TcpOutcome::kEnded : TcpOutcome::kFailed);
        }
    }
    *taken = acknowledged();
    return TcpOutcome::kTaken;
}

cPort::TcpOutcome cPort::TcpFinish(int fd, std::size_t written, uint64_t* taken)
{
    // While the cutter's TCP goes on taking bytes the wait goes on (up to the stall time-out between
    // two of them).
    int64_t unacked = -1;
    Clock::time_point deadline = Clock::now();
    int slice = 1;
    bool cutterEnded = false;
    for (;;) {
        const int64_t now = Unacknowledged(fd);
        if (now != unacked) {
            unacked = now;
            *taken = written - std::min<uint64_t>(written, uint64_t(unacked));
            transferTaken = *taken;
            deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
        }
        if (unacked == 0) {
            // Only now does our side end: a cutter that reads to the end of a batch and then resets
            // the connection does so once its TCP has acknowledged every byte (a reset carries no
            // acknowledgement we could count).
            shutdown(fd, SHUT_WR);
            return TcpOutcome::kTaken;
        }
        if (ConnectionBroken(fd))
            return TcpOutcome::kEnded;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return TcpOutcome::kFailed;
        // The acknowledgements raise no event of their own: the wait looks again soon, then less
        // often. What the cutter says meanwhile is read and dropped; once it has ended its side
        // there is nothing more to read, and the wait only looks.
        const int ev = WaitOn(cutterEnded ? -1 : fd, POLLIN | POLLRDHUP, int(std::min<long long>(left, slice)));
        slice = std::min(slice * 2, 20);
        if (ev == kWaitStopped)
            return TcpOutcome::kStopped;
        if (ev < 0)
            return TcpOutcome::kFailed;
        if (ev > 0 && DrainCutter(fd))
            cutterEnded = true;
    }
}

void cPort::TcpDrop(int fd, bool failed) const
{
    if (fd < 0)
        return;
    if (abortFlag || failed) {
        // A stopped or failed batch ends with a reset: what our side still holds of it is dropped
        // instead of going out once the cutter reads on, so the cutter gets no more than it had
        // taken when the user was told.
        struct linger now = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    } else {
        DrainCutter(fd);
    }
    close(fd);
}

bool cPort::TcpDeliver(const char* bytes, std::size_t length)
{
    transferTotal = length;
    transferTaken = 0;
    transferring = true;
    jobOffered += length;
    TcpOutcome outcome = TcpOutcome::kFailed;
    uint64_t taken = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        bool dropped = false;
        taken = 0;
        if (!TcpConnect(&fd, &dropped)) {
            if (dropped) {
                outcome = TcpOutcome::kEnded;
                continue;
            }
            transferring = false;
            return false;
        }
        outcome = TcpWrite(fd, bytes, length, &taken);
        if (outcome == TcpOutcome::kTaken)
            outcome = TcpFinish(fd, length, &taken);
        TcpDrop(fd, outcome != TcpOutcome::kTaken);
        // A connection that ended before its cutter took a byte of the batch carried nothing: the
        // batch goes once more on a new one.
        if (outcome != TcpOutcome::kEnded || taken > 0)
            break;
    }
    transferTaken = taken;
    transferring = false;
    jobTaken += taken;
    if (outcome == TcpOutcome::kTaken)
        return true;
    if (outcome != TcpOutcome::kStopped)
        SetError();
    return false;
}

wxString cPort::TcpReadReply(ReplyWhole whole)
{
    if (!openFlag || abortFlag || errorFlag != 0)
        return wxString();
    // The question goes out with what was collected before it, on a connection held for the answer;
    // the connection ends with the answer, and what follows goes on a new one.
    int fd = -1;
    if (!TcpConnect(&fd))
        return wxString();
    const std::string question = std::move(tcpBuffer);
    tcpBuffer.clear();
    transferTotal = question.size();
    jobOffered += question.size();
    uint64_t taken = 0;
    const TcpOutcome outcome = TcpWrite(fd, question.data(), question.size(), &taken);
    if (outcome != TcpOutcome::kTaken) {
        jobTaken += taken;
        TcpDrop(fd, true);
        if (outcome != TcpOutcome::kStopped)
            SetError();
        return wxString();
    }
    wxString reply = ReadReplyPieces(fd, int(readTenths) * 100, whole);
    jobTaken += question.size() - std::min<uint64_t>(question.size(), uint64_t(Unacknowledged(fd)));
    shutdown(fd, SHUT_WR);
    TcpDrop(fd);
    return reply;
}

bool cPort::TcpSend(const char* bytes, std::size_t length)
{
    return TcpDeliver(bytes, length);
}
