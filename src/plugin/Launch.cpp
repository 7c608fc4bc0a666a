/*
 * Finds the Orvane executable and starts it through two forks, so that the calling process neither
 * owns the program nor has to reap it. The caller forks a watcher, and the watcher forks the
 * program. Two pipes link them: the program says it is up on the ready pipe, and the watcher and a
 * failed exec write records on the report pipe. The caller blocks until the watcher exits, then
 * reads the records and turns them into a text, empty on success. Arguments and environment are
 * built before the first fork, because the children must not allocate.
 */
#include "Launch.h"
#include "platform/StartUp.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane {
namespace plugin {

namespace {

bool IsProgram(const std::string& path)
{
    // The regular-file test matters because a folder can pass the X_OK check too. stat follows
    // symbolic links, so a link to a program is accepted.
    struct stat st;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// <prefix>/bin/orvane for a plug-in installed as <prefix>/lib/orvane/libOrvaneExport.so.
std::string InstalledProgram()
{
    // Looks up the address of this very function to learn which loaded file holds it, which inside
    // the host is the plug-in and not the host's own executable.
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&InstalledProgram), &info) || !info.dli_fname)
        return std::string();
    char real[PATH_MAX];
    if (!realpath(info.dli_fname, real))
        return std::string();
    std::string dir(real);
    dir.erase(dir.rfind('/'));
    std::string program = dir + "/" + ORVANE_PLUGIN_TO_PROGRAM;
    // When the program does not exist, the unresolved path is returned instead of an empty one, so
    // that FindProgram can name the place it tried.
    return realpath(program.c_str(), real) ? std::string(real) : program;
}

}

std::string FindProgram(std::string* why)
{
    const char* over = std::getenv("ORVANE_BIN");
    if (over && *over) {
        // A set but unusable ORVANE_BIN ends the search with an error instead of falling through
        // to another installation; an empty value counts as unset.
        if (IsProgram(over))
            return over;
        if (why)
            *why = std::string("ORVANE_BIN does not name a program: ") + over;
        return std::string();
    }
    std::string installed = InstalledProgram();
    if (IsProgram(installed))
        return installed;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    // With "/usr/bin:/bin" (13 characters) the entries start at 0 and 9, and the next start, 14,
    // ends the loop. An empty list still makes one pass, whose empty entry is skipped.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        // An empty or relative entry would mean the drawing program's current folder.
        if (!dir.empty() && dir[0] == '/' && IsProgram(dir + "/orvane"))
            return dir + "/orvane";
        start = end + 1;
    }
    if (why)
        *why = "Orvane was found neither at " + (installed.empty() ? std::string("its installed place") : installed) +
               " nor on PATH; ORVANE_BIN can name it.";
    return std::string();
}

namespace {

// What the watching child tells the plug-in: one record per event.
struct Report {
    int32_t kind;
    // An errno for the two failures, the raw waitpid status for kEnded, the time limit in seconds
    // for kTimedOut, and 0 for kReady.
    int32_t value;
};
// Values start at 1 because StartAndConfirm uses kind 0 for "no record received".
enum : int32_t { kExecFailed = 1, kForkFailed, kEnded, kReady, kTimedOut };

// Only async-signal-safe calls: these run in the forked children.
int64_t NowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Send(int fd, int32_t kind, int32_t value)
{
    Report r{kind, value};
    (void)!write(fd, &r, sizeof r);
}

// Closes every descriptor from 3 on but the two kept ones.
void CloseAllBut(int a, int b)
{
    // With 5 and 8 kept, this closes 3-4, 6-7 and 9 upwards. The two conditions skip ranges that
    // would be empty, such as when the kept descriptors are neighbours.
    int lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo > 3)
        close_range(3, unsigned(lo - 1), 0);
    if (hi > lo + 1)
        close_range(unsigned(lo + 1), unsigned(hi - 1), 0);
    close_range(unsigned(hi + 1), ~0U, 0);
}

// The watcher: a child in its own session that starts the program and reports what it did.
[[noreturn]] void Watch(char* const* args, char* const* env, int report, int readyRead, int readyWrite, int seconds)
{
    setsid();
    pid_t program = fork();
    if (program == 0) {
        // A blocked-signal mask and ignored signals survive exec, so the host's settings would
        // otherwise carry over into the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &dfl, nullptr);
        sigaction(SIGCHLD, &dfl, nullptr);
        close(readyRead);
        // The host's open files are none of the program's business; the ready descriptor is
        // the program's to keep, the report closes when the program runs.
        CloseAllBut(report, readyWrite);
        // Both pipes were made close-on-exec; clearing the flag on this end alone lets it outlive
        // the exec under the number named in the environment.
        fcntl(readyWrite, F_SETFD, 0);
        execve(args[0], args, env);
        Send(report, kExecFailed, errno);
        _exit(127);
    }
    if (program < 0) {
        Send(report, kForkFailed, errno);
        _exit(0);
    }
    // While the watcher held its own copy of the write end, read could not return 0 when the
    // program closes its copy.
    close(readyWrite);
    const int64_t deadline = NowMs() + int64_t(seconds) * 1000;
    bool listening = true;
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) {
            Send(report, kEnded, status);
            _exit(0);
        }
        int64_t left = deadline - NowMs();
        // At the deadline the program is left running; just the watching stops.
        if (left <= 0) {
            Send(report, kTimedOut, seconds);
            _exit(0);
        }
        // Slices of at most 50 ms bound how late the program's end is noticed; with 20 ms left the
        // wait is 20.
        int wait = left < 50 ? int(left) : 50;
        struct pollfd p = {readyRead, POLLIN, 0};
        if (!listening) {
            // A pipe whose writers are gone makes poll return at once, so from then on the loop
            // sleeps without a descriptor instead of spinning.
            poll(nullptr, 0, wait);
            continue;
        }
        if (poll(&p, 1, wait) > 0) {
            char byte;
            ssize_t got = read(readyRead, &byte, 1);
            if (got == 1) {
                Send(report, kReady, 0);
                _exit(0);
            }
            // Closed without a word: only the program's end can tell now.
            if (got == 0)
                listening = false;
        }
    }
}

std::string Describe(const Report& r)
{
    switch (r.kind) {
    case kExecFailed:
    case kForkFailed:
        return std::string("Orvane could not be started: ") + std::strerror(r.value);
    case kEnded:
        if (WIFEXITED(r.value))
            return WEXITSTATUS(r.value) == 0
                       ? std::string()
                       : "Orvane did not take it (it ended with status " + std::to_string(WEXITSTATUS(r.value)) + ").";
        if (WIFSIGNALED(r.value))
            return "Orvane did not take it (it was ended by signal " + std::to_string(WTERMSIG(r.value)) + ").";
        return "Orvane did not take it.";
    case kReady:
        return std::string();
    case kTimedOut:
        return "Orvane did not answer within " + std::to_string(r.value) + " seconds.";
    default:
        return "Orvane's start could not be followed.";
    }
}

}

std::string StartAndConfirm(const std::vector<std::string>& argv, int seconds)
{
    if (argv.empty())
        return "Orvane could not be started: nothing to start";
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which must stay unchanged until the fork has
    // copied them.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int report[2], ready[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::string("Orvane could not be started: ") + std::strerror(errno);
    if (pipe2(ready, O_CLOEXEC) != 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        return std::string("Orvane could not be started: ") + std::strerror(e);
    }
    // The program's environment: the caller's, naming the descriptor it says "ready" on. Built
    // before the fork, since the children may not allocate.
    std::string readyEntry = std::string(kReadyVariable) + "=" + std::to_string(ready[1]);
    const size_t nameLength = std::strlen(kReadyVariable);
    std::vector<char*> env;
    // Drops an inherited entry of the same name so that the program cannot read an outdated
    // descriptor number. The '=' test keeps longer names that merely begin alike.
    for (char** e = environ; e && *e; ++e)
        if (!(std::strncmp(*e, kReadyVariable, nameLength) == 0 && (*e)[nameLength] == '='))
            env.push_back(*e);
    env.push_back(&readyEntry[0]);
    env.push_back(nullptr);

    pid_t watcher = fork();
    if (watcher == 0) {
        close(report[0]);
        Watch(args.data(), env.data(), report[1], ready[0], ready[1], seconds);
    }
    // Saved before the close calls, which may overwrite errno.
    int forkError = errno;
    close(report[1]);
    close(ready[0]);
    close(ready[1]);
    if (watcher < 0) {
        close(report[0]);
        return std::string("Orvane could not be started: ") + std::strerror(forkError);
    }
    int status;
    // Reaps the watcher, so no zombie stays with the host. The few small records fit in the pipe's
    // buffer, so they can be read after it has exited.
    while (waitpid(watcher, &status, 0) < 0 && errno == EINTR) {
    }
    // The first failure said is the one to tell (an exec failure comes before the end it causes).
    Report first{0, 0}, last{0, 0};
    Report r;
    for (;;) {
        struct pollfd p = {report[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            break;
        ssize_t n = read(report[0], &r, sizeof r);
        if (n != ssize_t(sizeof r))
            break;
        if (first.kind == 0)
            first = r;
        last = r;
    }
    close(report[0]);
    // For a missing file the records are kExecFailed with ENOENT, then kEnded with exit status
    // 127; the first explains the failure, the second would just give the number.
    if (first.kind == kExecFailed || first.kind == kForkFailed)
        return Describe(first);
    return Describe(last);
}
}
}
