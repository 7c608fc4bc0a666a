// The serial port list, over a made-up system tree and over the running system.
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> found;
void Collect(const wxString& path) { found.push_back(path.ToStdString()); }

void Dir(const wxString& path) { wxFileName::Mkdir(path, 0755, wxPATH_MKDIR_FULL); }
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
    Link("../../../devices/usb1/ttyUSB0", root + "/sys/class/tty/ttyUSB0/device");
    Link("../../../devices/usb1/ttyACM0", root + "/sys/class/tty/ttyACM0/device");
    Link("../../../devices/platform/serial8250", root + "/sys/class/tty/ttyS0/device");
    Link("../../../devices/platform/serial8250", root + "/sys/class/tty/ttyS1/device");
    Link("../../../devices/usb1/ttyUSB0", root + "/sys/class/tty/ttyUSB9/device");
    Dir(root + "/dev/serial/by-id");
    for (const char* n : {"ttyUSB0", "ttyACM0", "ttyS0", "tty0"})
        File(root + "/dev/" + n);
    Link("../../ttyUSB0", root + "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0");
    Link("../../ttyUSB5", root + "/dev/serial/by-id/usb-gone-if00-port0");   // dangling

    found.clear();
    cPort::ListSerialPortsFrom(root, Collect);
    EXPECT_EQ(found, (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0",
                                               "/dev/ttyACM0", "/dev/ttyS0"}));
}

TEST(PortList, NothingWithoutCallbackOrTree)
{
    found.clear();
    cPort::ListSerialPortsFrom(testenv::MakeTempDir("orvane-empty"), Collect);
    EXPECT_TRUE(found.empty());
    cPort::ListSerialPortsFrom("/", nullptr);
}

TEST(PortList, RunningSystemGivesDevicePaths)
{
    found.clear();
    cPort port;
    port.ListSerialPorts();   // no callback: nothing
    EXPECT_TRUE(found.empty());
    port.portListCallback = Collect;
    port.ListSerialPorts();
    port.EndPortList();
    for (const std::string& p : found) {
        EXPECT_EQ(p.rfind("/dev/", 0), 0u) << p;
        EXPECT_EQ(access(p.c_str(), F_OK), 0) << p;
    }
}

}
