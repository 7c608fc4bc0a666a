// The serial line of a port. The descriptor stays non-blocking and every wait is a bounded
// poll: a cutter that holds its handshake line, or a cable that is pulled, ends in the port's
// error flag instead of a hung job. No O_ASYNC: nothing here handles SIGIO, and on Linux that
// signal ends the process when the cutter sends its first byte.
#include "device/cPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
}

speed_t cPort::LineSpeed(int32_t baud)
{
    switch (baud) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

int cPort::ModemLines(int32_t dtrLine, int32_t dsrLine, int32_t rtsLine, int32_t ctsLine)
{
    int word = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
    auto apply = [&word](int32_t setting, int bit) {
        if (setting != -1 && setting != 1)
            word &= ~bit;
    };
    apply(dtrLine, TIOCM_DTR);
    apply(dsrLine, TIOCM_DSR);
    apply(rtsLine, TIOCM_RTS);
    apply(ctsLine, TIOCM_CTS);
    return word;
}

void cPort::BuildLineSettings(struct termios* s, int32_t baudRate, int32_t bits, int32_t parityKind,
                              int32_t stop, int32_t handshake, int32_t tenths)
{
    std::memset(s, 0, sizeof(*s));
    s->c_cflag = CLOCAL | CREAD | (bits == 7 ? CS7 : CS8);
    if (parityKind == 1)
        s->c_cflag |= PARENB | PARODD;
    else if (parityKind == 2)
        s->c_cflag |= PARENB;
    if (stop == 2)
        s->c_cflag |= CSTOPB;
    if (handshake == 2) {
        s->c_iflag = IXON | IXOFF;
        s->c_cc[VSTART] = 0x11;
        s->c_cc[VSTOP] = 0x13;
    } else if (handshake != 0) {
        s->c_cflag |= CRTSCTS;
    }
    s->c_cc[VMIN] = 0;
    s->c_cc[VTIME] = cc_t(tenths & 0xFF);
    speed_t speed = LineSpeed(baudRate);
    cfsetispeed(s, speed);
    cfsetospeed(s, speed);
}

SerialHandle* cPort::SerialOpen(const char* path, int32_t tag, int32_t baudRate, int32_t bits, int32_t parityKind,
                                int32_t stop)
{
    SerialHandle* h = new (std::nothrow) SerialHandle;
    if (!h) {
        SetError();
        return nullptr;
    }
    // Non-blocking from the start: opening a line without carrier must not wait for one.
    h->descriptor = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (h->descriptor < 0 || tcgetattr(h->descriptor, &h->settingsAtOpen) != 0) {
        if (h->descriptor >= 0)
            close(h->descriptor);
        delete h;
        SetError();
        return nullptr;
    }
    SerialConfigure(h, baudRate, bits, parityKind, stop);
    h->tag = tag;
    h->next = openLines;
    openLines = h;
    return h;
}

void cPort::SerialConfigure(SerialHandle* h, int32_t baudRate, int32_t bits, int32_t parityKind, int32_t stop)
{
    if (!h) {
        SetError();
        return;
    }
    BuildLineSettings(&h->settings, baudRate, bits, parityKind, stop, hardware, readTenths);
    // Only stale input goes: what the last job wrote may still be on its way to the cutter.
    tcflush(h->descriptor, TCIFLUSH);
    if (tcsetattr(h->descriptor, TCSANOW, &h->settings) != 0)
        SetError();
    // Lines that cannot be driven (a USB adapter without modem lines) are no failure.
    int word = ModemLines(dtr, dsr, rts, cts);
    ioctl(h->descriptor, TIOCMSET, &word);
}

bool cPort::SerialDrain(SerialHandle* h)
{
    // tcdrain would wait without end for a cutter that never releases its handshake line; the
    // queue may stand still for the stall time-out before the line counts as failed.
    int last = -1;
    int polls = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
    for (;;) {
        int queued = 0;
        if (ioctl(h->descriptor, TIOCOUTQ, &queued) != 0)
            return errno == ENOTTY || errno == EINVAL;
        if (queued <= 0)
            return true;
        // A stopped job waits for nothing: what the line still holds is dropped by the caller.
        if (abortFlag)
            return false;
        if (queued != last) {
            last = queued;
            deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
        } else if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (++polls % 8 == 0)
            Waiting();
    }
}

bool cPort::SerialWriteBytes(SerialHandle* h, const char* bytes, std::size_t length)
{
    if (!h || !SerialDrain(h))
        return false;
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = write(h->descriptor, bytes + done, length - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int ev = WaitOn(h->descriptor, POLLOUT, stallTimeoutMs);
            if (ev > 0 && (ev & POLLOUT))
                continue;
        }
        return false;   // stalled, hung up or failed
    }
    return SerialDrain(h);
}

void cPort::SerialWrite(SerialHandle* h, const char* text)
{
    if (!h || !text || !SerialWriteBytes(h, text, std::strlen(text)) || std::strlen(text) == 0)
        SetError();
}

void cPort::SerialUnlink(SerialHandle* h)
{
    for (SerialHandle** p = &openLines; *p; p = &(*p)->next) {
        if (*p == h) {
            *p = h->next;
            break;
        }
    }
}

void cPort::SerialClose(SerialHandle* h)
{
    if (!h) {
        SetError();
        return;
    }
    // Output that cannot drain is dropped so that closing does not wait for it either.
    if (!SerialDrain(h))
        tcflush(h->descriptor, TCIOFLUSH);
    close(h->descriptor);
    SerialUnlink(h);
    if (line == h)
        line = nullptr;
    delete h;
}

int32_t cPort::SerialRead(SerialHandle* h, char* buffer, int32_t length)
{
    if (!h || length <= 0) {
        SetError();
        return 0;
    }
    ssize_t n = read(h->descriptor, buffer, std::size_t(length));
    if (n < 1) {
        SetError();
        return 0;
    }
    return int32_t(n);
}

void cPort::SetReadTimeoutOf(SerialHandle* h, int32_t tenths)
{
    if (!h) {
        SetError();
        return;
    }
    h->settings.c_cc[VTIME] = cc_t(tenths & 0xFF);
    tcsetattr(h->descriptor, TCSANOW, &h->settings);
}

wxString cPort::SerialReadReply(ReplyWhole whole)
{
    if (!line) {
        SetError();
        return wxString();
    }
    // The line's read time-out bounds the wait for the first piece.
    return ReadReplyPieces(line->descriptor, int(line->settings.c_cc[VTIME]) * 100, whole);
}

wxString cPort::ReadReplyPieces(int fd, int firstWaitMs, ReplyWhole whole)
{
    // Replies come in pieces, on a serial line as on a network cutter's connection; each piece is
    // added to what came before, until the reply is whole. Nothing but its end tells that: a
    // reply cut after a few of its digits reads as another number. A cutter may pause between
    // the pieces; the rest is awaited as long as the user's wait allows.
    std::string reply;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(firstWaitMs, 0));
    for (;;) {
        char buffer[1024];
        ssize_t n = -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        const int waitMs = int(std::max<long long>(0, left));
        const int ev = WaitOn(fd, POLLIN, waitMs);
        if (ev > 0) {
            do
                n = read(fd, buffer, sizeof(buffer));
            while (n < 0 && errno == EINTR);
        }
        if (n < 1) {
            // No answer at all, or a short one that nothing followed; a stop is no failure.
            if (ev != kWaitStopped && strnlen(reply.c_str(), reply.size()) <= 7)
                SetError();
            break;
        }
        if (reply.empty())
            end = Clock::now() + std::chrono::milliseconds(kUserWaitMs);
        reply.append(buffer, std::size_t(n));
        // A zero byte ends the reply as it ends the text.
        const std::size_t text = strnlen(reply.c_str(), reply.size());
        if (text < reply.size() || reply.size() >= kLongestReply)
            break;
        if (whole(wxString(reply.data(), wxConvISO8859_1, reply.size())))
            break;
    }
    reply.resize(strnlen(reply.c_str(), reply.size()));
    return wxString(reply.data(), wxConvISO8859_1, reply.size());
}
