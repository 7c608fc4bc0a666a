// The program as a user starts it, under a window manager: it opens its main window where the
// window was when the user last closed it, start after start (the place kept is the whole window's,
// title bar and border included, and it is restored as such).
#include "GuiTestUtil.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef ORVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// Where a window's own area lies on the screen, in pixels; {-1, -1} without X.
std::pair<int, int> ScreenPlace(const std::string& display, unsigned long window)
{
#ifdef ORVANE_HAVE_X11
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return {-1, -1};
    int x = -1, y = -1;
    Window child;
    XTranslateCoordinates(d, Window(window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return {x, y};
#else
    (void)display;
    (void)window;
    return {-1, -1};
#endif
}

// The window the window manager manages for a process (_NET_CLIENT_LIST, _NET_WM_PID); 0 without.
unsigned long ManagedWindowOf(const std::string& display, pid_t pid)
{
#ifdef ORVANE_HAVE_X11
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return 0;
    auto property = [d](Window w, const char* name, unsigned long* count) -> unsigned char* {
        Atom type;
        int format;
        unsigned long after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                               count, &after, &data) != Success || format != 32) {
            if (data)
                XFree(data);
            *count = 0;
            return nullptr;
        }
        return data;
    };
    unsigned long found = 0, n = 0;
    unsigned char* list = property(DefaultRootWindow(d), "_NET_CLIENT_LIST", &n);
    for (unsigned long i = 0; list && i < n && !found; ++i) {
        const Window w = reinterpret_cast<unsigned long*>(list)[i];
        unsigned long m = 0;
        unsigned char* p = property(w, "_NET_WM_PID", &m);
        if (p && m == 1 && long(reinterpret_cast<unsigned long*>(p)[0]) == long(pid)) {
            XTextProperty name;
            if (XGetWMName(d, w, &name) && name.value) {
                if (std::string(reinterpret_cast<char*>(name.value)).rfind(kEditionText, 0) == 0)
                    found = w;
                XFree(name.value);
            }
        }
        if (p)
            XFree(p);
    }
    if (list)
        XFree(list);
    XCloseDisplay(d);
    return found;
#else
    (void)display;
    (void)pid;
    return 0;
#endif
}

TEST(WindowPlace, EachStartOpensWhereTheLastOneClosed)
{
#ifndef ORVANE_HAVE_X11
    GTEST_SKIP() << "no X11 to find the program's window";
#endif
    if (!guitest::WindowManagerRunning())
        GTEST_SKIP() << "no window manager to place and close the window";
    wxString display;
    wxGetEnv("DISPLAY", &display);
    guitest::WriteConfigKeys("<Manufacturer>Generic</Manufacturer><PlotterName>HP-GL cutter 600 mm</PlotterName>");
    std::vector<std::pair<int, int>> places;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const pid_t program = guitest::Spawn({ORVANE_BIN});
        ASSERT_GT(program, 0);
        guitest::TopWindow w;
        guitest::Pump(30000, [&] { return (w.window = ManagedWindowOf(display.ToStdString(), program)) != 0; });
        if (w.window == 0)
            guitest::Kill(program);
        ASSERT_NE(w.window, 0u) << "the program shows no window";
        // The window manager has placed and framed it once it answers a request made after that.
        ASSERT_TRUE(guitest::WindowManagerRoundTrip());
        places.push_back(ScreenPlace(display.ToStdString(), w.window));
        // Closed as the user closes it: the close box (the window manager's close key).
        ASSERT_TRUE(guitest::PressKeyIn(display.ToStdString(), w, "alt+F4"));
        int status = -1;
        const bool ended = guitest::WaitForExit(program, 15000, &status);
        if (!ended)
            guitest::Kill(program);
        ASSERT_TRUE(ended) << "the program did not close";
    }
    ASSERT_NE(places[0].first, -1);
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_EQ(places[i].first, places[0].first) << "start " << i + 1;
        EXPECT_EQ(places[i].second, places[0].second) << "start " << i + 1;
    }
}

}  // namespace
