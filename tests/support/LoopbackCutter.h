// A cutter on the loopback address 127.0.0.1, run by a test: it reads a whole job, drops the
// connection after a few bytes, accepts and never reads, never accepts at all (its queue of
// waiting connections is full, so a connect hangs as with a cutter that has stalled), reads what
// comes and closes a connection that stays idle for a while (as many network cutters do), closes
// a connection the moment more bytes come after the first ones (without reading them), resets its
// first connections before its TCP has taken a byte of them, or fills up and reads nothing more.
// Some end a connection their own way once they have read: with a reset after the whole batch,
// not at all (they keep it open), with a reset after part of a batch that has all arrived, or with
// a reset after a set amount of a long batch, the rest unread. One reads slowly, a little at a
// time, as a cutter cutting what it gets. One stalls and, once the test says so (ReadOn), reads on
// everything its connection still brings. The cutters that read answer
// questions from a table: when what a connection carried so far ends with a question, the answer
// is written back on it, whole or (AnswerInPieces) in two pieces with a pause between them.
//
// Tests wait for what the cutter did (bytes that arrived, connections it ended), never for a time.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <linux/filter.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace loopback {

class Listener {
public:
    enum Mode {
        kReadAll, kCloseEarly, kNeverRead, kNeverAccept, kCloseIdle, kCloseOnNextBytes, kResetFirst, kFillsUp,
        kResetAfterAll, kKeepOpen, kResetPartWay, kResetAfter, kTrickles, kStallsThenReadsOn
    };
    using Replies = std::vector<std::pair<std::string, std::string>>;

    // idleMs: how long a connection of kCloseIdle may stay silent before the cutter closes it;
    // for kResetFirst the number of connections reset; for kFillsUp the bytes it takes before its
    // buffer is full and it reads nothing more, until the connection ends; for kResetPartWay and
    // kResetAfter the bytes it reads before it resets the connection (kResetPartWay once the
    // whole batch has arrived, kResetAfter at once); for kTrickles the bytes it reads every 20 ms;
    // for kStallsThenReadsOn the bytes it takes before it stalls.
    explicit Listener(Mode m, int idleMs = 300, Replies answers = {})
        : mode(m), idleMs(idleMs), replies(std::move(answers))
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window, so that a job cannot hide in the buffers of the connection.
        if (mode != kReadAll) {
            int small = 4096;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        }
        struct sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            listen(fd, mode == kNeverAccept ? 0 : 4) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (mode == kNeverAccept) {
            // One connection fills the queue; nobody ever takes it.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            (void)!connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            return;
        }
        if (mode == kResetFirst && idleMs > 0)
            DropBytes(fd, true);
        worker = std::thread([this] { Serve(); });
    }
    ~Listener()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        for (int c : kept)
            close(c);
        for (int c : fillers)
            close(c);
        if (filler >= 0)
            close(filler);
        if (fd >= 0)
            close(fd);
    }
    // The cutter goes away: the open connection is dropped and nothing listens any more, so a
    // new connection is refused.
    void Close()
    {
        gone = true;
        stop = true;
        if (active >= 0)
            shutdown(active, SHUT_RDWR);
        if (worker.joinable())
            worker.join();
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    // The cutter stops taking connections: it accepts none from now on, and its queue of waiting
    // ones is full, so a new connection waits for an answer that does not come.
    void StopAccepting()
    {
        {
            std::lock_guard<std::mutex> accepting(acceptLock);
            refusing = true;
        }
        struct sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        for (int i = 0; i < 8; ++i) {
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            (void)!connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            fillers.push_back(s);
        }
    }
    // Everything that arrived, once the cutter has served every connection made so far.
    std::string Received()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        return received;
    }
    // What arrived so far, while the cutter keeps listening.
    std::string SoFar()
    {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    // What arrived, once the cutter has read every connection made so far to its end (at most ms).
    // The port is done with a batch once the cutter's TCP has it; the cutter reads it a moment
    // later. Not for a cutter that never accepts.
    std::string Settled(int ms = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int made;
            bool waiting;
            {
                std::lock_guard<std::mutex> accepting(acceptLock);
                struct pollfd p = {fd, POLLIN, 0};
                waiting = fd >= 0 && poll(&p, 1, 0) > 0;
                made = connections;
            }
            std::unique_lock<std::mutex> hold(lock);
            if ((!waiting && served >= made) || std::chrono::steady_clock::now() >= deadline)
                return received;
            changed.wait_for(hold, std::chrono::milliseconds(20));
        }
    }
    // Waits (at most ms, a bound for a test that would otherwise hang) until the bytes so far end
    // with tail; what arrived so far.
    std::string WaitForTail(const std::string& tail, int ms = 20000)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::milliseconds(ms), [&] {
            return received.size() >= tail.size() &&
                   received.compare(received.size() - tail.size(), tail.size(), tail) == 0;
        });
        return received;
    }
    // Waits (at most ms) until the cutter has ended n connections; true when it has.
    bool WaitForEnded(int n, int ms = 20000)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return ended >= n; });
    }
    // Waits (at most ms) until at least n bytes have arrived; true when they have.
    bool WaitForBytes(std::size_t n, int ms = 20000)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return received.size() >= n; });
    }
    int Ended()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ended;
    }
    // A stalled cutter (kStallsThenReadsOn) reads on: everything its connection still brings.
    void ReadOn()
    {
        readOn = true;
        changed.notify_all();
    }
    // Answers go out in two pieces: the first `first` bytes, then after pauseMs the rest.
    void AnswerInPieces(std::size_t first, int pauseMs)
    {
        splitAt = first;
        splitPauseMs = pauseMs;
    }
    // The cutter ends its side of the connection right after an answer, whatever it was.
    void EndAfterAnswer() { endAfterAnswer = true; }

    int port = 0;
    std::atomic<int> connections{0};

private:
    void Serve()
    {
        // A connection already made is served even when the test has asked to stop. The stop is
        // read before the wait, not after it: a connection made before the test asked to stop is
        // queued by then, and the last wait (which does not block) finds it, however long this
        // thread was held up after an earlier wait that found nothing.
        for (;;) {
            const bool stopping = stop;
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, stopping ? 0 : 20) <= 0) {
                if (stopping)
                    return;
                continue;
            }
            int c, number;
            {
                std::lock_guard<std::mutex> accepting(acceptLock);
                if (refusing) {
                    if (stop)
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                c = accept(fd, nullptr, nullptr);
                if (c < 0)
                    continue;
                number = ++connections;
            }
            active = c;
            if (mode == kCloseEarly) {
                // Ends its side first, then drops the connection with data still unread.
                char one;
                (void)!read(c, &one, 1);
                shutdown(c, SHUT_WR);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                End(c);
                continue;
            }
            if (mode == kResetFirst && number <= idleMs) {
                // Its TCP drops every byte of the connection, so none is acknowledged, and the
                // connection is reset; the connections after these are served as kReadAll does.
                if (number == idleMs)
                    DropBytes(fd, false);
                Reset(c);
                continue;
            }
            if (mode == kCloseIdle) {
                ReadUntilIdle(c);
                continue;
            }
            if (mode == kCloseOnNextBytes) {
                ReadFirstBytes(c);
                continue;
            }
            if (mode == kNeverRead) {
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                End(c);
                return;
            }
            std::string carried;
            const bool resets = mode == kResetPartWay || mode == kResetAfter;
            std::size_t room =
                mode == kFillsUp || resets || mode == kStallsThenReadsOn ? std::size_t(idleMs) : std::size_t(-1);
            bool ended = false;
            for (;;) {
                char buf[65536];
                if (room == 0 && mode == kResetAfter)
                    break;
                if (room == 0 && mode == kStallsThenReadsOn) {
                    // Stalled, whatever becomes of the connection, until told to read on.
                    std::unique_lock<std::mutex> hold(lock);
                    if (changed.wait_for(hold, std::chrono::milliseconds(20), [this] { return readOn.load(); }))
                        room = std::size_t(-1);
                    else if (stop)
                        break;
                    continue;
                }
                if (room == 0) {
                    // Full (or, for kResetPartWay, read as far as it will): waits for the other end
                    // to end or reset the connection, reading nothing.
                    struct pollfd q = {c, POLLRDHUP, 0};
                    if (poll(&q, 1, 20) > 0 || stop)
                        break;
                    continue;
                }
                ssize_t n = read(c, buf, std::min(mode == kTrickles ? std::size_t(idleMs) : room, sizeof(buf)));
                if (n <= 0) {
                    ended = n == 0;
                    break;
                }
                if (mode == kTrickles) {
                    // A little at a time; a connection that failed ends the pause.
                    struct pollfd q = {c, 0, 0};
                    (void)poll(&q, 1, 20);
                }
                if (room != std::size_t(-1))
                    room -= std::size_t(n);
                Take(c, carried, buf, std::size_t(n));
            }
            if (mode == kKeepOpen && ended) {
                // Read to the end of the batch; its own side stays open until the cutter goes.
                {
                    std::lock_guard<std::mutex> hold(lock);
                    kept.push_back(c);
                    ++served;
                    active = -1;
                }
                changed.notify_all();
                continue;
            }
            if (mode == kResetAfterAll || resets)
                Reset(c);
            else
                End(c);
        }
    }

    // Ends the connection with a reset (an abortive close), whatever it still holds unread.
    void Reset(int c)
    {
        struct linger now = {1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
        End(c);
    }

    // While on, the listener's TCP drops every segment that carries bytes (a socket filter on the
    // listening socket, which the connections it accepts from then on inherit): it acknowledges
    // none of them.
    static void DropBytes(int listening, bool on)
    {
        if (!on) {
            int none = 0;
            (void)!setsockopt(listening, SOL_SOCKET, SO_DETACH_FILTER, &none, sizeof(none));
            return;
        }
        // The filter sees the TCP segment: its header is 4 x the high nibble of byte 12 long, and
        // a segment longer than its header carries bytes.
        static struct sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 12),   BPF_STMT(BPF_ALU | BPF_RSH | BPF_K, 4),
            BPF_STMT(BPF_ALU | BPF_LSH | BPF_K, 2),   BPF_STMT(BPF_MISC | BPF_TAX, 0),
            BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),    BPF_JUMP(BPF_JMP | BPF_JGT | BPF_X, 0, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, 0xffffffffu),   BPF_STMT(BPF_RET | BPF_K, 0),
        };
        struct sock_fprog program = {sizeof(code) / sizeof(code[0]), code};
        (void)!setsockopt(listening, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program));
    }

    // Adds what came to the job, and answers a question it ends with.
    void Take(int c, std::string& carried, const char* bytes, std::size_t n)
    {
        carried.append(bytes, n);
        {
            std::lock_guard<std::mutex> hold(lock);
            received.append(bytes, n);
        }
        changed.notify_all();
        for (const auto& r : replies)
            if (carried.size() >= r.first.size() &&
                carried.compare(carried.size() - r.first.size(), r.first.size(), r.first) == 0) {
                const std::size_t first = std::min(splitAt.load(), r.second.size());
                (void)!write(c, r.second.data(), first);
                if (first < r.second.size()) {
                    // The cutter pauses between the pieces; a connection that ends cuts it short.
                    struct pollfd q = {c, POLLRDHUP, 0};
                    (void)poll(&q, 1, splitPauseMs.load());
                    (void)!write(c, r.second.data() + first, r.second.size() - first);
                }
                if (endAfterAnswer)
                    shutdown(c, SHUT_WR);
                break;
            }
    }

    void End(int c)
    {
        active = -1;
        close(c);
        {
            std::lock_guard<std::mutex> hold(lock);
            ++ended;
            ++served;
        }
        changed.notify_all();
    }

    // Reads until the connection has been silent for idleMs (or the cutter goes away), then closes it.
    void ReadUntilIdle(int c)
    {
        std::string carried;
        for (;;) {
            struct pollfd p = {c, POLLIN, 0};
            int waited = 0;
            int rc = 0;
            while (!gone && (rc = poll(&p, 1, 20)) == 0 && (waited += 20) < idleMs) {
            }
            if (gone || rc <= 0)
                break;
            char buf[65536];
            ssize_t n = read(c, buf, sizeof(buf));
            if (n <= 0)
                break;
            Take(c, carried, buf, std::size_t(n));
        }
        End(c);
    }

    // Reads what the connection brings first; when more bytes follow, closes it at once with
    // them unread (the cutter decided the connection was idle as they came). Its end is taken as
    // the end it is.
    void ReadFirstBytes(int c)
    {
        std::string carried;
        bool first = true;
        for (;;) {
            struct pollfd p = {c, POLLIN, 0};
            if (poll(&p, 1, 20) == 0) {
                if (gone)
                    break;
                continue;
            }
            char buf[65536];
            if (!first) {
                ssize_t peek = recv(c, buf, 1, MSG_PEEK);
                if (peek > 0)
                    break;   // closed with the bytes unread: the other side sees a reset
            }
            ssize_t n = read(c, buf, sizeof(buf));
            if (n <= 0)
                break;
            Take(c, carried, buf, std::size_t(n));
            first = false;
        }
        End(c);
    }

    Mode mode;
    int idleMs = 300;
    std::atomic<bool> endAfterAnswer{false};
    Replies replies;
    int fd = -1;
    int filler = -1;
    std::vector<int> fillers;       // connections that fill the queue of a cutter that stopped accepting
    bool refusing = false;          // under acceptLock
    std::atomic<bool> stop{false};
    std::atomic<bool> gone{false};
    std::atomic<bool> readOn{false};
    std::atomic<std::size_t> splitAt{std::size_t(-1)};
    std::atomic<int> splitPauseMs{0};
    std::atomic<int> active{-1};   // the connection being served
    std::mutex lock;
    std::mutex acceptLock;          // held while a connection is taken and counted
    std::condition_variable changed;
    std::string received;
    int ended = 0;
    int served = 0;                 // connections read to their end (ended or kept open)
    std::vector<int> kept;          // connections a kKeepOpen cutter keeps open
    std::thread worker;
};

} // namespace loopback
