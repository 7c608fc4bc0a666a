#include "platform/StartUp.h"

namespace orvane {

wxString JoinCommandLine(int argc, const wxString* argv)
{
    if (argc <= 1)
        return "N";
    wxString s = argv[1];
    for (int i = 2; i < argc; ++i)
        s += " " + argv[i];
    return s;
}

FramePlacement PlaceFrame(long x, long y, long w, long h, long W, long H)
{
    if (x > W) x = 0;
    if (y > H) y = 0;
    if (x < -16) x = 0;
    if (y < -16) y = 0;
    FramePlacement p{x, y, w, h, false, false};
    p.maximise = x <= 4 && y <= 4 && x + w > W - 4 && y + h > H - 32;
    p.centre = x == 0 && y == 0;
    return p;
}

}
