// The serial ports of the machine, as the kernel lists them.
#include "device/cPort.h"

#include <wx/dir.h>
#include <wx/filefn.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {
// Hands the callback the path of each serial port found under a root folder, in two passes that
// share one set of resolved paths. The first pass reports the by-id links and records the device
// each one resolves to. The second walks the tty class and skips devices already recorded, so a
// port with a by-id link is not reported again under its plain name. Both passes read their folder
// sorted, and a folder that is missing or cannot be opened counts as empty.
std::vector<wxString> SortedEntries(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir;
    if (!wxDirExists(folder) || !dir.Open(folder))
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

wxString RealPath(const wxString& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.fn_str(), resolved))
        return wxString();
    return wxString(resolved, wxConvFile);
}

// The legacy 8250 driver registers ttyS ports whether or not a UART is behind them.
bool IsPhantomUart(const wxString& device)
{
    int fd = open(device.fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A port that cannot be opened, because it is busy or not permitted, cannot be judged and
    // stays in the list.
    if (fd < 0)
        return false;
    struct serial_struct info {};
    bool phantom = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    close(fd);
    return phantom;
}
}

void cPort::ListSerialPortsFrom(const wxString& root, void (*callback)(const wxString& path))
{
    if (!callback)
        return;
    wxString base = root.EndsWith("/") ? root : root + "/";
    std::set<wxString> covered;

    wxString byId = base + "dev/serial/by-id";
    for (const wxString& name : SortedEntries(byId)) {
        wxString link = byId + "/" + name;
        wxString target = RealPath(link);
        if (target.empty())
            continue;
        covered.insert(target);
        // Cuts the root off but keeps its last slash: with base "/tmp/x/" of length 7, Mid(6)
        // starts at "/dev".
        callback(link.Mid(base.length() - 1));
    }

    wxString ttyClass = base + "sys/class/tty";
    for (const wxString& name : SortedEntries(ttyClass)) {
        // Only ttys with a device behind them are lines; consoles and ptys have none.
        if (RealPath(ttyClass + "/" + name + "/device").empty())
            continue;
        wxString device = base + "dev/" + name;
        if (access(device.fn_str(), F_OK) != 0)
            continue;
        if (covered.count(RealPath(device)))
            continue;
        if (name.StartsWith("ttyS") && IsPhantomUart(device))
            continue;
        callback(device.Mid(base.length() - 1));
    }
}
