// A serial cutter on a pseudo-terminal, run by a test: the test holds the master side, the port
// opens the slave as its line, so what the port writes is read here and replies (or an XOFF)
// are written here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ptycutter {

class Pty {
public:
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = ptsname(master);
    }
    ~Pty()
    {
        if (clog >= 0)
            close(clog);
        CloseMaster();
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    void CloseMaster()
    {
        if (master >= 0)
            close(master);
        master = -1;
    }
    // True when every byte was written.
    bool Write(const std::string& bytes) const
    {
        return write(master, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }
    // Everything that arrives until the line stays quiet for quietMs.
    std::string Read(int quietMs = 200) const
    {
        std::string got;
        got.swap(early);
        for (;;) {
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
                return got;
            char buf[4096];
            ssize_t n = read(master, buf, sizeof(buf));
            if (n <= 0)
                return got;
            got.append(buf, std::size_t(n));
        }
    }
    // Everything that arrives until what came ends with tail; ms bounds a test that would
    // otherwise hang.
    std::string ReadUntil(const std::string& tail, int ms = 20000) const
    {
        std::string got;
        got.swap(early);
        for (int waited = 0; waited < ms;) {
            if (got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0)
                return got;
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) {
                waited += 50;
                continue;
            }
            char buf[4096];
            ssize_t n = read(master, buf, sizeof(buf));
            if (n > 0)
                got.append(buf, std::size_t(n));
        }
        return got;
    }
    bool Attributes(struct termios* t) const { return tcgetattr(master, t) == 0; }
    // The cutter sends XOFF; true once the line has stopped the port's output (the line says so in
    // packet mode), false when it did not within ms (a port without XON/XOFF handshake).
    bool HoldLine(int ms = 5000)
    {
        int on = 1;
        if (ioctl(master, TIOCPKT, &on) != 0)
            return false;
        bool stopped = false;
        if (Write("\x13")) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!stopped && std::chrono::steady_clock::now() < end) {
                struct pollfd p = {master, POLLIN | POLLPRI, 0};
                if (poll(&p, 1, 50) <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = read(master, buf, sizeof(buf));
                if (n <= 0)
                    break;
                // A packet begins with its kind: data, or what happened to the line.
                if (buf[0] == TIOCPKT_DATA)
                    early.append(buf + 1, std::size_t(n - 1));
                else if (buf[0] & TIOCPKT_STOP)
                    stopped = true;
            }
        }
        int off = 0;
        ioctl(master, TIOCPKT, &off);
        return stopped;
    }
    // A cutter whose input is full: what goes towards this end fills the line's buffer, so the
    // port's next write stalls until the test reads (Unclog), whenever the port opens the line.
    bool Clog()
    {
        clog = open(slave.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        struct termios raw;
        if (clog < 0 || tcgetattr(clog, &raw) != 0)
            return false;
        // Raw, so that the buffer fills to its last byte.
        cfmakeraw(&raw);
        tcsetattr(clog, TCSANOW, &raw);
        // The line moves what it holds on in the background: full means full for a while.
        const std::string filler(4096, 'Z');
        for (int quiet = 0; quiet < 4;) {
            bool took = false;
            while (write(clog, filler.data(), filler.size()) > 0)
                took = true;
            while (write(clog, "Z", 1) > 0)
                took = true;
            quiet = took ? 0 : quiet + 1;
            usleep(50 * 1000);
        }
        return true;
    }
    // Reads away everything the line holds, the filler and what the port got into it.
    void Unclog()
    {
        Read(100);
        if (clog >= 0)
            close(clog);
        clog = -1;
    }

    int master = -1;
    int clog = -1;
    std::string slave;

private:
    // What the port wrote while HoldLine waited for the line to stop it.
    mutable std::string early;
};

// A serial cutter that answers: a thread reads everything the port writes and answers each question
// of a table (what the bytes read so far end with) on the line. The test marks where its look at
// the line ends (Settle), so that it reads exactly what the port wrote before.
class AnsweringPty {
public:
    using Replies = std::vector<std::pair<std::string, std::string>>;
    explicit AnsweringPty(Replies answers) : replies(std::move(answers))
    {
        // While nobody holds the line the master only says it hung up; an open of the line wakes
        // the reader again.
        opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (opens >= 0)
            inotify_add_watch(opens, pty.slave.c_str(), IN_OPEN);
        worker = std::thread([this] { Run(); });
    }
    ~AnsweringPty()
    {
        stop = true;
        worker.join();
        if (opens >= 0)
            close(opens);
    }
    AnsweringPty(const AnsweringPty&) = delete;
    AnsweringPty& operator=(const AnsweringPty&) = delete;

    const std::string& Slave() const { return pty.slave; }
    // What arrived so far, while the port may still be writing.
    std::string SoFar()
    {
        std::lock_guard<std::mutex> hold(lock);
        return raw;
    }
    // The cutter stops reading once `bytes` more have arrived, so the line fills and the port's
    // writes stall, until Release.
    void HoldAfter(std::size_t bytes)
    {
        std::lock_guard<std::mutex> hold(lock);
        holdAt = raw.size() + bytes;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            holdAt = std::string::npos;
        }
        changed.notify_all();
    }
    // The cable is pulled once `bytes` more have arrived: the line hangs up and stays down.
    void HangUpAfter(std::size_t bytes)
    {
        std::lock_guard<std::mutex> hold(lock);
        hangUpAt = raw.size() + bytes;
    }
    // True once the cutter has stopped reading (held, or hung up).
    bool Stopped()
    {
        std::lock_guard<std::mutex> hold(lock);
        return raw.size() >= holdAt || down;
    }
    // Everything the port wrote before this call (the line keeps its order: a mark written behind
    // it arrives after it).
    std::string Settle(int ms = 20000)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (down)
                return raw;
        }
        const std::string mark = "~~" + std::to_string(++marks) + "~~";
        const int fd = open(pty.slave.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            (void)!write(fd, mark.data(), mark.size());
            close(fd);
        }
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return raw.find(mark) != std::string::npos; });
        const std::size_t at = raw.find(mark);
        if (at != std::string::npos)
            raw.erase(at, mark.size());
        return raw;
    }

private:
    void Run()
    {
        bool hungUp = false;
        while (!stop) {
            {
                std::unique_lock<std::mutex> hold(lock);
                if (down)
                    return;
                if (raw.size() >= hangUpAt) {
                    down = true;
                    pty.CloseMaster();
                    return;
                }
                if (raw.size() >= holdAt) {
                    changed.wait_for(hold, std::chrono::milliseconds(20));
                    continue;
                }
            }
            if (hungUp) {
                // No one holds the line: wait for it to be opened (the 20 ms only look at stop).
                struct pollfd w = {opens, POLLIN, 0};
                if (poll(&w, 1, 20) > 0) {
                    char events[4096];
                    while (read(opens, events, sizeof(events)) > 0) {
                    }
                    hungUp = false;
                }
                continue;
            }
            struct pollfd p = {pty.master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            if (!(p.revents & POLLIN)) {
                hungUp = opens >= 0 && (p.revents & POLLHUP) != 0;
                continue;
            }
            char buf[4096];
            ssize_t n = read(pty.master, buf, sizeof(buf));
            if (n <= 0) {
                hungUp = opens >= 0;
                continue;
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> hold(lock);
                raw.append(buf, std::size_t(n));
                for (const auto& r : replies)
                    if (raw.size() >= r.first.size() &&
                        raw.compare(raw.size() - r.first.size(), r.first.size(), r.first) == 0)
                        answer = r.second;
            }
            changed.notify_all();
            if (!answer.empty())
                pty.Write(answer);
        }
    }

    Pty pty;
    Replies replies;
    std::atomic<bool> stop{false};
    int opens = -1;
    int marks = 0;
    std::mutex lock;
    std::condition_variable changed;
    std::string raw;
    std::size_t holdAt = std::string::npos, hangUpAt = std::string::npos;
    bool down = false;
    std::thread worker;
};

} // namespace ptycutter
