// A pseudo-terminal peer that answers like a cutter: the device under test opens the slave as
// its serial line; the peer reads every byte and answers each query with the next scripted
// reply, which may come late, in pieces, or not at all; after one the line may hang up, as when
// the cutter is switched off or its cable pulled mid-answer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plottertest {

class CutterPeer {
public:
    struct Answer {
        std::vector<std::string> pieces;   // none: the cutter stays silent
        int delayMs = 0;                   // before the first piece
        int gapMs = 0;                     // between pieces
        bool hangUp = false;               // the line hangs up once the device has read the pieces
    };

    CutterPeer(const std::string& query, std::vector<Answer> answers)
        : query(query), answers(std::move(answers))
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = ptsname(master);
        worker = std::thread([this] { Run(); });
    }
    ~CutterPeer()
    {
        stop = true;
        worker.join();
        if (master >= 0)
            close(master);
    }
    CutterPeer(const CutterPeer&) = delete;
    CutterPeer& operator=(const CutterPeer&) = delete;

    // Everything the device wrote so far, after the line was quiet for a moment.
    std::string Received(int quietMs = 150)
    {
        std::size_t last = std::size_t(-1);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
            std::lock_guard<std::mutex> lock(mutex);
            if (received.size() == last)
                return received;
            last = received.size();
        }
    }
    int Queries() const { return queries.load(); }

    std::string slave;

private:
    void Run()
    {
        std::string pending;
        std::size_t next = 0;
        while (!stop) {
            if (master < 0) {
                // Hung up: nothing more comes or goes.
                Sleep(10);
                continue;
            }
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            if (!(p.revents & POLLIN)) {
                // No slave side open yet (or any more).
                Sleep(10);
                continue;
            }
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) {
                // No slave open yet (or any more): wait for the device to open it.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                received.append(buf, std::size_t(n));
            }
            pending.append(buf, std::size_t(n));
            for (std::size_t at; !query.empty() && (at = pending.find(query)) != std::string::npos;) {
                pending.erase(0, at + query.size());
                ++queries;
                if (next >= answers.size())
                    continue;
                const Answer& a = answers[next++];
                Sleep(a.delayMs);
                for (std::size_t i = 0; i < a.pieces.size(); ++i) {
                    if (i)
                        Sleep(a.gapMs);
                    if (write(master, a.pieces[i].data(), a.pieces[i].size()) < 0)
                        break;
                }
                if (a.hangUp) {
                    HangUp();
                    break;
                }
            }
        }
    }
    // The line hangs up once the device has read what came on it: a hang-up throws away what
    // the device has not read yet.
    void HangUp()
    {
        const int peek = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (peek >= 0) {
            // What was written reaches the device's side in a moment; it is read once none is
            // left there for a while.
            int quiet = 0;
            for (int i = 0; i < 2000 && quiet < 20 && !stop; ++i) {
                int waiting = 0;
                if (ioctl(peek, FIONREAD, &waiting) != 0)
                    break;
                quiet = waiting > 0 ? 0 : quiet + 1;
                Sleep(10);
            }
            close(peek);
        }
        close(master);
        master = -1;
    }
    void Sleep(int ms)
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    int master = -1;
    std::string query;
    std::vector<Answer> answers;
    std::atomic<bool> stop{false};
    std::atomic<int> queries{0};
    std::mutex mutex;
    std::string received;
    std::thread worker;
};

}  // namespace plottertest
