// The serial port list, over a made-up system tree and over the running system.
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The list callback is a plain function with no context argument, so Collect leaves the paths
// here. It only appends, which means a test has to clear the vector before each listing it wants
// to compare.
std::vector<std::string> found;
void Collect(const wxString& path) { found.push_back(path.ToStdString()); }

void Dir(const wxString& path) { wxFileName::Mkdir(path, 0755, wxPATH_MKDIR_FULL); }
// The target is stored as text and need not exist, so a dangling link can be made too. A relative
// target is resolved from the folder that holds the link. A failed assertion leaves only this
// helper, not the test that called it.
void Link(const std::string& target, const wxString& at) { ASSERT_EQ(symlink(target.c_str(), at.fn_str()), 0); }
void File(const wxString& path) { testenv::WriteFile(path.ToStdString(), ""); }

TEST(PortList, SystemTree)
{
    wxString root = testenv::MakeTempDir("orvane-sys");
    Dir(root + "/sys/devices/usb1/ttyUSB0");
    Dir(root + "/sys/devices/usb1/ttyACM0");
    Dir(root + "/sys/devices/platform/serial8250");
    Dir(root + "/sys/class/tty/ttyUSB0");
    Dir(root + "/sys/class/tty/ttyACM0");
    Dir(root + "/sys/class/tty/ttyS0");
    Dir(root + "/sys/class/tty/ttyS1");
    Dir(root + "/sys/class/tty/tty0");      // virtual console: no device behind it
    Dir(root + "/sys/class/tty/ttyUSB9");   // no node in /dev
    // Three steps up from sys/class/tty/ttyUSB0 is sys, so the link stays inside the made-up root
    // and ends at sys/devices/usb1/ttyUSB0.
    Link("../../../devices/usb1/ttyUSB0", root + "/sys/class/tty/ttyUSB0/device");
    Link("../../../devices/usb1/ttyACM0", root + "/sys/class/tty/ttyACM0/device");
    Link("../../../devices/platform/serial8250", root + "/sys/class/tty/ttyS0/device");
    Link("../../../devices/platform/serial8250", root + "/sys/class/tty/ttyS1/device");
    Link("../../../devices/usb1/ttyUSB0", root + "/sys/class/tty/ttyUSB9/device");
    Dir(root + "/dev/serial/by-id");
    // ttyS1 and ttyUSB9 have a device link but get no node here. tty0 gets a node but has no
    // device link, so each is left out for one reason alone.
    for (const char* n : {"ttyUSB0", "ttyACM0", "ttyS0", "tty0"})
        File(root + "/dev/" + n);
    Link("../../ttyUSB0", root + "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0");
    Link("../../ttyUSB5", root + "/dev/serial/by-id/usb-gone-if00-port0");   // dangling

    found.clear();
    cPort::ListSerialPortsFrom(root, Collect);
    // The paths come back without the made-up root in front. ttyUSB0 shows up under its by-id name
    // only, and the plain names follow in sorted order.
    EXPECT_EQ(found, (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0",
                                               "/dev/ttyACM0", "/dev/ttyS0"}));
}

TEST(PortList, NothingWithoutCallbackOrTree)
{
    found.clear();
    cPort::ListSerialPortsFrom(testenv::MakeTempDir("orvane-empty"), Collect);
    EXPECT_TRUE(found.empty());
    // There is nothing to compare: the call passes by coming back from the real tree without using
    // the null callback.
    cPort::ListSerialPortsFrom("/", nullptr);
}

// The running system against what its own folders say: every /dev/serial/by-id link, then every
// tty with a device behind it and a node in /dev that no link names. Legacy ttyS ports may be
// left out (the kernel registers them whether or not a UART is there).
TEST(PortList, RunningSystemListsWhatTheKernelShows)
{
    namespace fs = std::filesystem;
    std::vector<std::string> links, lines;
    std::set<std::string> covered;
    std::error_code ec;
    if (fs::is_directory("/dev/serial/by-id", ec))
        for (const auto& e : fs::directory_iterator("/dev/serial/by-id", ec)) {
            fs::path target = fs::canonical(e.path(), ec);
            if (ec)
                continue;
            links.push_back(e.path().string());
            // The resolved node is kept, for example /dev/ttyUSB0, so the tty loop below can skip
            // a line that a by-id link already names.
            covered.insert(target.string());
        }
    std::sort(links.begin(), links.end());
    if (fs::is_directory("/sys/class/tty", ec))
        for (const auto& e : fs::directory_iterator("/sys/class/tty", ec)) {
            std::string name = e.path().filename().string();
            bool device = !fs::canonical(e.path() / "device", ec).empty() && !ec;
            if (!device || !fs::exists("/dev/" + name, ec))
                continue;
            if (!covered.count(fs::canonical("/dev/" + name, ec).string()))
                lines.push_back("/dev/" + name);
        }
    std::sort(lines.begin(), lines.end());

    found.clear();
    cPort port;
    port.ListSerialPorts();   // no callback: nothing
    EXPECT_TRUE(found.empty());
    port.portListCallback = Collect;
    port.ListSerialPorts();
    port.EndPortList();
    std::vector<std::string> expected = links;
    // A ttyS line is expected only if the listing has it, so both answers pass for it. Any other
    // line has to be there, and the comparison still checks the order.
    for (const std::string& l : lines)
        if (l.rfind("/dev/ttyS", 0) != 0 || std::find(found.begin(), found.end(), l) != found.end())
            expected.push_back(l);
    EXPECT_EQ(found, expected);
    if (links.empty() && lines.empty())
        GTEST_SKIP() << "this machine has no serial lines; the made-up tree above covers the listing";
}

}
