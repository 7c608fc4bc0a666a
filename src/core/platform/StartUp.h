// Start-up rules that need no window: the command line and the frame placement.
#pragma once
#include <wx/string.h>

namespace orvane {

// Every argument after the program name joined by single blanks; "N" when there is none.
wxString JoinCommandLine(int argc, const wxString* argv);

struct FramePlacement {
    long x, y, w, h;
    bool maximise;
    bool centre;
};
// Where the frame goes on a display of W x H for the stored position and size.
FramePlacement PlaceFrame(long x, long y, long w, long h, long W, long H);

}
