// Start-up rules that need no window: the command line, the frame placement and the word to the
// program that started this one.
#pragma once
#include <wx/string.h>

#include <string>
#include <vector>

namespace orvane {

// Every argument after the program name joined by single blanks; "N" when there is none.
wxString JoinCommandLine(int argc, const wxString* argv);

// File names are bytes: one that is no UTF-8 (an old Latin-1 name) must still open. From this call
// on, file names are converted as UTF-8 whose stray bytes stand for themselves (kept in the private
// use area), so such a name survives the way into a wxString, across a hand-over and back to the
// system. Names in UTF-8 read as before.
void UseFileNamesOfAnyBytes();
// The bytes of a file name as that conversion reads them.
wxString FileNameFromBytes(const std::string& bytes);
// The program's arguments as the system passed them, bytes unconverted (from /proc/self/cmdline);
// empty when they cannot be had.
std::vector<std::string> RawArguments();

struct FramePlacement {
    long x, y, w, h;
    bool maximise;
    bool centre;
};
// Where the frame goes on a display of W x H for the stored position and size.
FramePlacement PlaceFrame(long x, long y, long w, long h, long W, long H);

// A program that starts Orvane (the export plug-in) may wait for word that its window is up, on
// the descriptor this environment variable names. A second start says nothing there: its exit
// status tells whether the running program took the file.
constexpr const char* kReadyVariable = "ORVANE_READY_FD";
// Takes that descriptor out of the environment, so that nothing this program starts inherits it;
// -1 when there is none.
int TakeReadyDescriptor();
// Says "ready" on the descriptor when `ready`, and closes it. Nothing for -1.
void AnswerStarter(int fd, bool ready);

}
