#pragma once
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

class wxWindow;

namespace guitest {
// Points HOME and XDG_DATA_HOME at a fresh folder; returns the user data folder path.
wxString FreshHome();
// Runs the event loop for up to the given time, or until done() answers true.
void Pump(int milliseconds, const std::function<bool()>& done = nullptr);
// A fresh HOME whose "config.xml" holds exactly these keys (XML elements); returns the user data
// folder.
wxString WriteConfigKeys(const std::string& keys);
// The text of a key in "config.xml"; "<no file>" without the file.
wxString ConfigKey(const wxString& key);
// Sets these keys in the existing "config.xml", the others kept; false when the file cannot be
// read or written.
bool SetConfigKeys(const std::vector<std::pair<wxString, wxString>>& keys);
// Sends a button-click event to the control with this id inside window.
void ClickButton(wxWindow* window, int id);

// A failed assertion in the tests: the program's own handler writes it to the log as in the
// shipped program, and the test that was running fails. Every window test runs with it (main).
void FailTheTest(const wxString& file, int line, const wxString& function, const wxString& cond,
                 const wxString& msg);

// While it lives, a failed assertion (a dialog the test expected that never came, one nobody
// expected) is a failure of the test, not an assertion box nobody answers. As a member of a fixture
// it holds from before SetUp to after TearDown.
class AssertsFailTheTest {
public:
    AssertsFailTheTest() : previous(wxSetAssertHandler(FailTheTest)) {}
    ~AssertsFailTheTest() { wxSetAssertHandler(previous); }
    AssertsFailTheTest(const AssertsFailTheTest&) = delete;
    AssertsFailTheTest& operator=(const AssertsFailTheTest&) = delete;

private:
    wxAssertHandler_t previous;
};

// Runs a dialog modally; act() runs inside the modal loop and must end it.
template <class D, class F>
int RunModal(D& dialog, F act)
{
    dialog.CallAfter([&] { act(); });
    return dialog.ShowModal();
}

// Runs steps on a dialog instead of its modal loop, then ends the run with 0.
template <class D>
class Steps : public wxExpectModalBase<D> {
public:
    explicit Steps(std::function<void(D*)> f) : steps(std::move(f)) {}

protected:
    int OnInvoked(D* dlg) const override
    {
        steps(dlg);
        return 0;
    }

private:
    std::function<void(D*)> steps;
};

// A message box whose text holds the given words; answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(const wxString& words) : words(words) {}

protected:
    int OnInvoked(wxMessageDialog* d) const override
    {
        EXPECT_TRUE(d->GetMessage().Contains(words)) << d->GetMessage();
        return wxID_OK;
    }

private:
    wxString words;
};

// Real processes: starts argv[0] with argv (the environment of this program with the given
// "NAME=value" entries in place), its standard error into errorFile when one is named; -1 when
// it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& errorFile = std::string(),
            const std::vector<std::string>& env = {});
// Pumps this program's events until the process has ended or the time is up; true when it ended,
// with its wait status.
bool WaitForExit(pid_t pid, int milliseconds, int* status);
// Ends a process that is still running and collects it.
void Kill(pid_t pid);
// Hands a file to this program as a second start of the program does; true when the second start
// was told the file was taken (it ended with status 0).
bool HandOverBySecondStart(const wxString& path);
// Picks an entry of a choice control inside window as a user does: its event fires.
void PickChoice(wxWindow* window, int id, const wxString& text);

// An X display of its own for the programs a test starts: their windows never take the keyboard
// focus from this program's windows. Empty name when no server could be started.
class OtherDisplay {
public:
    OtherDisplay();
    ~OtherDisplay();
    const std::string& Name() const { return name; }
    // "DISPLAY=..." for Spawn.
    std::string Env() const { return "DISPLAY=" + name; }

private:
    pid_t server = -1;
    std::string name;
};

// A window at the top of a display's window tree: its X window, title and process.
struct TopWindow {
    unsigned long window = 0;
    std::string title;
    long pid = 0;
};
// The shown top windows with a title on the display (this program's when empty).
std::vector<TopWindow> TopWindows(const std::string& display = std::string());
// The first top window of the process whose title passes the test; pumps until the time is up.
TopWindow WaitForTopWindow(const std::string& display, pid_t pid,
                           const std::function<bool(const std::string&)>& title, int milliseconds);
// Asks a shown top-level window of this program to close as a window manager does when its close
// box is clicked (the WM_DELETE_WINDOW message of the X protocol); false without X.
bool AskToClose(wxWindow* topLevel);
// Whether a window manager runs on this program's display.
bool WindowManagerRunning();
// The X window of a shown top-level window of this program; 0 without one or without X.
unsigned long XWindowOf(wxWindow* topLevel);
// What the window manager says (0 without one or without X): the window it has made active
// (_NET_ACTIVE_WINDOW), and the window it stacks above all others (the last of
// _NET_CLIENT_LIST_STACKING).
unsigned long ActiveXWindow();
unsigned long TopXWindow();
// Waits (at most ms) until the window manager has answered a request sent after everything this
// program has asked of the display so far: what it does about those requests is done by then.
// False without an answer.
bool WindowManagerRoundTrip(int ms = 5000);
// Whether a single-line text field shows its whole text: the text is no wider than the room the
// field gives it.
bool ShowsWholeText(wxWindow* field);
// Gives the keyboard focus to a window of another display and presses the key (an xdotool key
// name such as "Escape") there; false when that could not be done.
bool PressKeyIn(const std::string& display, const TopWindow& w, const char* key);
}
