// Entry of the GUI tests: the real application object on the X display given by xvfb-run, a
// private HOME and temporary folder, and the resources of the build tree. Tests start the program with CallOnInit.
#include "app/OrvaneApp.h"
#include "GuiTestUtil.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#ifdef ORVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <dlfcn.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(OrvaneApp);

extern char** environ;

namespace guitest {

void FailTheTest(const wxString& file, int line, const wxString& function, const wxString& cond,
                 const wxString& msg)
{
    OrvaneApp::LogFailedAssertion(file, line, function, cond, msg);
    ADD_FAILURE_AT(file.utf8_str(), line) << cond << ": " << msg;
}

wxString FreshHome()
{
    std::string tmpl = (wxFileName::GetTempDir() + "/orvane-gui-XXXXXX").ToStdString();
    wxString home = mkdtemp(&tmpl[0]);
    wxSetEnv("HOME", home);
    wxSetEnv("XDG_DATA_HOME", home + "/.local/share");
    return home + "/.local/share/Orvane";
}

wxString WriteConfigKeys(const std::string& keys)
{
    wxString dir = FreshHome();
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    std::ofstream(std::string((dir + "/config.xml").utf8_str()))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>" << keys << "</Config>\n";
    return dir;
}

wxString ConfigKey(const wxString& key)
{
    cXmlStore st;
    return st.LoadFile(cXmlStore::GetConfigPath()) ? st.GetValue(key) : wxString("<no file>");
}

bool SetConfigKeys(const std::vector<std::pair<wxString, wxString>>& keys)
{
    cXmlStore st;
    if (!st.LoadFile(cXmlStore::GetConfigPath()))
        return false;
    for (const auto& kv : keys)
        st.SetString(kv.first, kv.second);
    return st.Save(cXmlStore::GetConfigPath());
}

void ClickButton(wxWindow* window, int id)
{
    wxWindow* w = window ? window->FindWindow(id) : nullptr;
    if (!w) {
        ADD_FAILURE() << "no window " << id;
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

void Pump(int milliseconds, const std::function<bool()>& done)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch sw;
    while (sw.Time() < milliseconds) {
        if (loop)
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (done && done())
            return;
        wxMilliSleep(5);
    }
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& errorFile, const std::vector<std::string>& env)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The environment is made before the fork: the child only calls exec.
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const std::string& over : env)
            replaced = replaced || entry.compare(0, over.find('=') + 1, over, 0, over.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(entry);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : entries)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    int fd = errorFile.empty() ? -1 : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = fork();
    if (pid == 0) {
        if (fd >= 0)
            dup2(fd, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (fd >= 0)
        close(fd);
    return pid;
}

bool WaitForExit(pid_t pid, int milliseconds, int* status)
{
    bool ended = false;
    Pump(milliseconds, [&] { return ended = waitpid(pid, status, WNOHANG) == pid; });
    return ended;
}

bool HandOverBySecondStart(const wxString& path)
{
    const pid_t second = Spawn({ORVANE_BIN, std::string(path.utf8_str())});
    EXPECT_GT(second, 0);
    int status = -1;
    const bool ended = WaitForExit(second, 20000, &status);
    if (!ended)
        Kill(second);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PickChoice(wxWindow* window, int id, const wxString& text)
{
    auto* c = window ? dynamic_cast<wxChoice*>(window->FindWindow(id)) : nullptr;
    ASSERT_NE(c, nullptr) << id;
    ASSERT_TRUE(c->SetStringSelection(text)) << text;
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(c);
    e.SetInt(c->GetSelection());
    e.SetString(text);
    c->GetEventHandler()->ProcessEvent(e);
}

void Kill(pid_t pid)
{
    if (pid <= 0)
        return;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid)
        return;
    kill(pid, SIGCONT);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

OtherDisplay::OtherDisplay()
{
    // The server picks a free display number and writes it to the pipe.
    int report[2];
    if (pipe(report) != 0)
        return;
    std::string fd = std::to_string(report[1]);
    // No reset when a client leaves: a server resetting refuses the next client for a moment.
    server = Spawn({"/usr/bin/Xvfb", "-displayfd", fd, "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-ardelay", "60000"},
                   "/dev/null");
    close(report[1]);
    std::string number;
    char c;
    struct pollfd p = {report[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(report[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(report[0]);
    if (number.empty())
        return;
#ifdef ORVANE_HAVE_X11
    // Taken only once a client gets through.
    for (int i = 0; i < 200; ++i) {
        if (Display* d = XOpenDisplay((":" + number).c_str())) {
            XCloseDisplay(d);
            name = ":" + number;
            return;
        }
        usleep(50000);
    }
#else
    name = ":" + number;
#endif
}

OtherDisplay::~OtherDisplay()
{
    if (server > 0) {
        kill(server, SIGTERM);
        int status;
        waitpid(server, &status, 0);
    }
}

std::vector<TopWindow> TopWindows(const std::string& display)
{
    std::vector<TopWindow> out;
#ifdef ORVANE_HAVE_X11
    Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!d)
        return out;
    Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i) {
            TopWindow w;
            w.window = children[i];
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, children[i], name, 0, 4096, False, utf8, &type, &format, &items, &after, &data) ==
                    Success && data) {
                w.title.assign(reinterpret_cast<char*>(data), items);
                XFree(data);
            }
            data = nullptr;
            if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success && data) {
                if (items == 1)
                    w.pid = *reinterpret_cast<long*>(data);
                XFree(data);
            }
            XWindowAttributes attributes;
            bool viewable = XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable;
            if (!w.title.empty() && viewable)
                out.push_back(w);
        }
        XFree(children);
    }
    XCloseDisplay(d);
#else
    (void)display;
#endif
    return out;
}

TopWindow WaitForTopWindow(const std::string& display, pid_t pid, const std::function<bool(const std::string&)>& title,
                           int milliseconds)
{
    TopWindow found;
    Pump(milliseconds, [&] {
        for (const TopWindow& w : TopWindows(display))
            if (w.pid == pid && title(w.title)) {
                found = w;
                return true;
            }
        return false;
    });
    return found;
}

namespace {

template <class F>
F GtkFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

unsigned long XWindowOf(wxWindow* topLevel)
{
    static auto gdkWindow = GtkFunction<void* (*)(void*)>("gtk_widget_get_window");
    static auto xid = GtkFunction<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    if (!gdkWindow || !xid || !topLevel || !topLevel->GetHandle())
        return 0;
    void* g = gdkWindow(topLevel->GetHandle());
    return g ? xid(g) : 0;
}

namespace {

// The windows a property of the root window lists.
std::vector<unsigned long> RootWindowList(const char* property)
{
    std::vector<unsigned long> out;
#ifdef ORVANE_HAVE_X11
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 65536, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success && data) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out.assign(windows, windows + items);
        XFree(data);
    }
    XCloseDisplay(d);
#else
    (void)property;
#endif
    return out;
}

}  // namespace

unsigned long ActiveXWindow()
{
    const std::vector<unsigned long> active = RootWindowList("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

unsigned long TopXWindow()
{
    const std::vector<unsigned long> stacking = RootWindowList("_NET_CLIENT_LIST_STACKING");
    return stacking.empty() ? 0 : stacking.back();
}

bool WindowManagerRoundTrip(int ms)
{
#ifdef ORVANE_HAVE_X11
    // What the toolkit has queued for the display goes out first.
    static auto defaultDisplay = GtkFunction<void* (*)()>("gdk_display_get_default");
    static auto syncDisplay = GtkFunction<void (*)(void*)>("gdk_display_sync");
    if (defaultDisplay && syncDisplay && defaultDisplay())
        syncDisplay(defaultDisplay());
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // The manager answers a request for the frame extents of a window it does not manage yet by
    // setting _NET_FRAME_EXTENTS on it, in turn with the requests that reached it before.
    const Window root = DefaultRootWindow(d);
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    XSelectInput(d, probe, PropertyChangeMask);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = probe;
    e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    bool answered = false;
    Pump(ms, [&] {
        while (!answered && XPending(d)) {
            XEvent got;
            XNextEvent(d, &got);
            answered = got.type == PropertyNotify && got.xproperty.atom == extents;
        }
        return answered;
    });
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return answered;
#else
    (void)ms;
    return false;
#endif
}

bool AskToClose(wxWindow* topLevel)
{
#ifdef ORVANE_HAVE_X11
    const unsigned long window = XWindowOf(topLevel);
    if (!window)
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    XCloseDisplay(d);
    return sent;
#else
    (void)topLevel;
    return false;
#endif
}

bool WindowManagerRunning()
{
#ifdef ORVANE_HAVE_X11
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                    &after, &data) == Success && items == 1;
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return found;
#else
    return false;
#endif
}

bool ShowsWholeText(wxWindow* field)
{
    struct Rect {
        int x, y, width, height;
    };
    static auto layoutOf = GtkFunction<void* (*)(void*)>("gtk_entry_get_layout");
    static auto textArea = GtkFunction<void (*)(void*, Rect*)>("gtk_entry_get_text_area");
    static auto pixelSize = GtkFunction<void (*)(void*, int*, int*)>("pango_layout_get_pixel_size");
    static auto entryType = GtkFunction<unsigned long (*)()>("gtk_entry_get_type");
    static auto isA = GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    if (!layoutOf || !textArea || !pixelSize || !entryType || !isA || !field || !field->GetHandle() ||
        !isA(field->GetHandle(), entryType())) {
        ADD_FAILURE() << "not a text entry";
        return false;
    }
    void* layout = layoutOf(field->GetHandle());
    Rect area = {0, 0, 0, 0};
    textArea(field->GetHandle(), &area);
    int w = 0, h = 0;
    if (layout)
        pixelSize(layout, &w, &h);
    return layout && w <= area.width;
}

bool PressKeyIn(const std::string& display, const TopWindow& w, const char* key)
{
    pid_t tool = Spawn({"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(w.window), "key", key}, "/dev/null",
                       {"DISPLAY=" + display});
    int status = -1;
    if (tool < 0 || !WaitForExit(tool, 10000, &status)) {
        Kill(tool);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

namespace failedcheck {
// The program with a drawing, a check of the toolkit's failing (FailedCheckGuiTest.cpp).
int RunAsTheProgram();
}

namespace roll {
// The program as a user starts it on the settings of the HOME it is given, cutting `file` once
// (File > Cut), answering every question with Yes (OneRollGuiTest.cpp).
int CutAsTheProgram(const wxString& file);
}

// Runs f with wx started as the program starts it, an event loop running; wx ends after it.
template <class F>
int WithWx(char* program, F f)
{
    int one = 1;
    char* args[] = {program, nullptr};
    if (!wxEntryStart(one, args))
        return 1;
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const int rc = f();
    wxEntryCleanup();
    return rc;
}

int main(int argc, char** argv)
{
    // Line by line into a pipe too, so a crash still shows which test was running.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // A test's own program in a process of its own, on the test's HOME and display: it cuts a
    // drawing, and the test ends it while the job goes out.
    if (const char* file = std::getenv("ORVANE_TEST_CUT_FILE"))
        return WithWx(argv[0], [file] { return roll::CutAsTheProgram(wxString::FromUTF8(file)); });
    // The program in a process of its own, on the test's HOME and display, with its own handler of
    // failed checks.
    if (std::getenv("ORVANE_TEST_FAILED_CHECK"))
        return WithWx(argv[0], [] { return failedcheck::RunAsTheProgram(); });
    testing::InitGoogleTest(&argc, argv);
    // What the tests leave in the temporary folder (homes, the file port's jobs, which the tests
    // read after the ports are gone) goes into one folder of this run, removed at its end.
    std::string run = (wxFileName::GetTempDir() + "/orvane-gui-run-XXXXXX").ToStdString();
    if (!mkdtemp(&run[0]))
        return 1;
    wxSetEnv("TMPDIR", wxString(run));
    cPort::KeepFiles(true);
    cPort::UseTemporaryFiles(true);
    guitest::FreshHome();
    wxString res = ORVANE_TEST_RESOURCES;
    wxSetEnv("ORVANE_BUNDLE_DIR", res.BeforeLast('/'));
    const int rc = WithWx(argv[0], [] {
        KeepWindowsPaintedWhilePortsWait();
        // Over the program's own handler, which it still calls.
        wxSetAssertHandler(guitest::FailTheTest);
        return RUN_ALL_TESTS();
    });
    wxFileName::Rmdir(wxString(run), wxPATH_RMDIR_RECURSIVE);
    return rc;
}
