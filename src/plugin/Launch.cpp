#include "Launch.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace plugin {

namespace {

bool IsProgram(const std::string& path)
{
    struct stat st;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// <prefix>/bin/orvane for a plug-in installed as <prefix>/lib/orvane/libOrvaneExport.so.
std::string InstalledProgram()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&InstalledProgram), &info) || !info.dli_fname)
        return std::string();
    char real[PATH_MAX];
    if (!realpath(info.dli_fname, real))
        return std::string();
    std::string dir(real);
    dir.erase(dir.rfind('/'));
    std::string program = dir + "/" + ORVANE_PLUGIN_TO_PROGRAM;
    return realpath(program.c_str(), real) ? std::string(real) : program;
}

}

std::string FindProgram(std::string* why)
{
    const char* over = std::getenv("ORVANE_BIN");
    if (over && *over) {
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

std::string StartDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return "nothing to start";
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::strerror(errno);
    pid_t child = fork();
    if (child < 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        return std::strerror(e);
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the host may run other threads.
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction dfl;
            std::memset(&dfl, 0, sizeof dfl);
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGPIPE, &dfl, nullptr);
            sigaction(SIGCHLD, &dfl, nullptr);
            // The host's open files are none of the program's business.
            if (report[1] > 3)
                close_range(3, report[1] - 1, 0);
            close_range(report[1] + 1, ~0U, 0);
            execv(args[0], args.data());
            int e = errno;
            (void)!write(report[1], &e, sizeof e);
            _exit(127);
        }
        if (grandchild < 0) {
            int e = errno;
            (void)!write(report[1], &e, sizeof e);
        }
        _exit(0);
    }
    close(report[1]);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == ssize_t(sizeof e))
        return std::strerror(e);
    return std::string();
}

}
}
