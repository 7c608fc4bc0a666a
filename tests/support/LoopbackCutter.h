// A cutter on the loopback address 127.0.0.1, run by a test: it reads a whole job, drops the
// connection after a few bytes, accepts and never reads, never accepts at all (its queue of
// waiting connections is full, so a connect hangs as with a cutter that has stalled), or reads
// what comes and closes a connection that stays idle for a while, as many network cutters do.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace loopback {

class Listener {
public:
    enum Mode { kReadAll, kCloseEarly, kNeverRead, kNeverAccept, kCloseIdle };

    // idleMs: how long a connection of kCloseIdle may stay silent before the cutter closes it.
    explicit Listener(Mode m, int idleMs = 300) : mode(m), idleMs(idleMs)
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
        worker = std::thread([this] { Serve(); });
    }
    ~Listener()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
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
    // Waits up to ms for the bytes so far to end with tail; what arrived so far.
    std::string WaitForTail(const std::string& tail, int ms = 3000)
    {
        for (int waited = 0;; waited += 5) {
            std::string got = SoFar();
            if ((got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0) ||
                waited >= ms)
                return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int port = 0;
    std::atomic<int> connections{0};

private:
    void Serve()
    {
        // A connection already made is served even when the test has asked to stop.
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) {
                if (stop)
                    return;
                continue;
            }
            int c = accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            ++connections;
            active = c;
            if (mode == kCloseEarly) {
                // Ends its side first, then drops the connection with data still unread.
                char one;
                (void)!read(c, &one, 1);
                shutdown(c, SHUT_WR);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                active = -1;
                close(c);
                continue;
            }
            if (mode == kCloseIdle) {
                ReadUntilIdle(c);
                continue;
            }
            if (mode == kNeverRead) {
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                active = -1;
                close(c);
                return;
            }
            char buf[65536];
            ssize_t n;
            while ((n = read(c, buf, sizeof(buf))) > 0) {
                std::lock_guard<std::mutex> hold(lock);
                received.append(buf, std::size_t(n));
            }
            active = -1;
            close(c);
        }
    }

    // Reads until the connection has been silent for idleMs (or the cutter goes away), then closes it.
    void ReadUntilIdle(int c)
    {
        for (;;) {
            struct pollfd p = {c, POLLIN, 0};
            int waited = 0;
            int rc = 0;
            while (!gone && (rc = poll(&p, 1, 20)) == 0 && (waited += 20) < idleMs) {
            }
            if (gone)
                break;
            if (rc <= 0)
                break;
            char buf[65536];
            ssize_t n = read(c, buf, sizeof(buf));
            if (n <= 0)
                break;
            std::lock_guard<std::mutex> hold(lock);
            received.append(buf, std::size_t(n));
        }
        active = -1;
        close(c);
    }

    Mode mode;
    int idleMs = 300;
    int fd = -1;
    int filler = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> gone{false};
    std::atomic<int> active{-1};   // the connection being served
    std::mutex lock;
    std::string received;
    std::thread worker;
};

} // namespace loopback
