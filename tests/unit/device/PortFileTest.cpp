// The file-stream kind: exact bytes, text conversion, framing of a job, abort; and the port's
// settings round trip through "config.xml".
#include "PortTestSupport.h"
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <memory>
#include <string>
#include <vector>

using porttest::Keys;
using porttest::WriteConfig;

namespace {

// Exercises the port on its own, from stored settings to the bytes in its temporary file. A test
// writes "config.xml" before constructing the port, then opens a job, sends texts, ends the job
// and reads the file through the path the port reports. That file belongs to the port, so it must
// be read while the port lives unless a KeepPortFiles object preserves it. Further tests cover
// settings that lead to no device, the queries on the port kind, and the settings written back by
// the destructor.
std::string FileOf(const cPort& port) { return testenv::ReadFile(port.GetTempPath().ToStdString()); }

struct TextCase {
    // Also becomes part of the test's name, so it has to consist of letters and digits.
    const char* name;
    // Sent one by one, so the expected text shows that nothing is inserted between them.
    std::vector<wxString> texts;
    std::string expected;
};

class PortFileText : public testing::TestWithParam<TextCase> {};

// Reads the file after EndJob, when the job's output is complete.
TEST_P(PortFileText, WritesExactBytes)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.OpenPort();
    // Stops the test here, as the later comparisons mean nothing when the file could not be
    // opened.
    ASSERT_FALSE(port.HasError());
    for (const wxString& t : GetParam().texts)
        port.SendString(t);
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(FileOf(port), GetParam().expected);
    wxRemoveFile(port.GetTempPath());
}

// Longer than the 1023 characters that one SendString passes on; the last 77 are dropped.
const std::string k1100(1100, 'A');

// The escape case splits its literal because E is a hexadecimal digit and would otherwise be read
// as part of \x1B. In the case with high characters, a two-byte and a three-byte UTF-8 sequence
// become one underscore apiece.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortFileText,
    testing::Values(
        TextCase{"Commands", {"IN;", "PU400,800;", "PD440,800;"}, "IN;PU400,800;PD440,800;"},
        TextCase{"Nothing", {}, ""},
        TextCase{"EmptyText", {"", "SP0;"}, "SP0;"},
        TextCase{"Escape", {wxString("\x1B" "E")}, "\x1B" "E"},
        TextCase{"HighCharacters", {wxString::FromUTF8("LB\xC3\xA9t\xE2\x82\xAC;")}, "LB_t_;"},
        TextCase{"LongTextCut", {wxString(k1100)}, std::string(1023, 'A')}),
    [](const testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// SendString does not open the port by itself; text sent before OpenPort is dropped and no file is
// created.
TEST(PortFile, TextOutsideAJobIsNotWritten)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.SendString("IN;");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetTempPath().empty());
}

// Each job gets a file of its own; the port removes the one before when the next job opens, and
// its last when it goes away, so a run of jobs leaves nothing in the temporary folder. A program
// that reads them later keeps them.
TEST(PortFile, EachJobGetsItsOwnFileThatGoesWithThePort)
{
    WriteConfig({{"DeviceType", "6"}});
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        // Declared outside the inner block so that it outlives the port, whose destructor would
        // otherwise remove the last file.
        std::unique_ptr<porttest::KeepPortFiles> keeping(keep ? new porttest::KeepPortFiles : nullptr);
        // Copies of the paths, needed after the port that reported them is gone.
        wxString first, second;
        {
            cPort port;
            port.OpenPort();
            port.SendString("first;");
            port.OpenPort();   // already open: same job
            port.SendString("more;");
            port.EndJob();
            first = port.GetTempPath();
            EXPECT_EQ(testenv::ReadFile(first.ToStdString()), "first;more;");
            // The previous job has ended, so this opens a new one with a new file and, unless
            // files are kept, removes the first.
            port.OpenPort();
            port.SendString("second;");
            port.EndJob();
            second = port.GetTempPath();
            EXPECT_NE(first, second);
            EXPECT_EQ(FileOf(port), "second;");
            // Checked while the port still exists: the first file goes when the second job opens,
            // not when the port is destroyed.
            EXPECT_EQ(wxFileExists(first), keep);
        }
        // The port has been destroyed by now, which decides the fate of its last file.
        EXPECT_EQ(wxFileExists(second), keep);
        if (keep) {
            EXPECT_EQ(testenv::ReadFile(first.ToStdString()), "first;more;");
            wxRemoveFile(first);
            wxRemoveFile(second);
        }
    }
}

// Text sent before Abort stays in the file. Afterwards the port accepts calls but writes nothing,
// even in a job opened later.
TEST(PortFile, AbortStopsOutputAcrossJobs)
{
    WriteConfig({{"DeviceType", "6"}});
    // Without this the second OpenPort would remove the first file before it is compared.
    porttest::KeepPortFiles keep;
    cPort port;
    port.OpenPort();
    port.SendString("IN;");
    port.Abort();
    port.SendString("PD1,1;");
    port.EndJob();
    // Taken before the next OpenPort, which gives the port a different path.
    wxString first = port.GetTempPath();
    port.OpenPort();
    port.SendString("PU0,0;");
    port.EndJob();
    EXPECT_EQ(testenv::ReadFile(first.ToStdString()), "IN;");
    // The second job still gets a file, but PU0,0; does not reach it.
    EXPECT_EQ(FileOf(port), "");
    EXPECT_FALSE(port.HasError());
    wxRemoveFile(first);
    wxRemoveFile(port.GetTempPath());
}

// A file cannot answer, so reading gives an empty reply and is not counted as an error.
TEST(PortFile, ReplyOfAFilePortIsEmpty)
{
    WriteConfig({{"DeviceType", "6"}});
    cPort port;
    port.OpenPort();
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_FALSE(port.HasError());
    port.EndJob();
    wxRemoveFile(port.GetTempPath());
}

// ---- kinds without a link ----

// No port chosen (the kind "none", one this program does not know, a serial line without its
// device, TCP/IP without an address): the port opens failed, so no job that went nowhere passes as
// sent, and nothing is written anywhere.
TEST(PortKinds, NoDeviceKindsSendAndReadNothing)
{
    // The device type comes first and the port name second in each entry, because the trace below
    // picks them by index.
    const Keys cases[] = {
        {{"DeviceType", "4"}, {"PortName", "/dev/null"}}, {{"DeviceType", "0"}, {"PortName", "/dev/null"}},
        {{"DeviceType", "5"}, {"PortName", "/dev/null"}}, {{"DeviceType", "7"}, {"PortName", "/dev/null"}},
        {{"DeviceType", "-1"}, {"PortName", "/dev/null"}}, {{"DeviceType", "99"}, {"PortName", "/dev/null"}},
        {{"DeviceType", "4"}, {"PortName", ""}}, {{"DeviceType", "1"}, {"PortName", ""}},
        {{"DeviceType", "3"}, {"PortName", ""}}, {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", ""}},
    };
    for (const Keys& keys : cases) {
        SCOPED_TRACE(keys[0].second + " " + keys[1].second);
        WriteConfig(keys);
        // The static query looks at the stored settings without a port object and has to agree
        // with HasNoPort below.
        EXPECT_TRUE(cPort::NoPortStored());
        cPort port;
        EXPECT_TRUE(port.HasNoPort());
        EXPECT_FALSE(port.IsFileStream());
        port.OpenPort();
        // Open and failed at once: the job can run to its end, while the error tells the caller
        // that nothing was delivered.
        EXPECT_TRUE(port.IsOpen());
        EXPECT_TRUE(port.HasError());
        port.SendString("IN;");
        port.SendNow();
        EXPECT_EQ(port.ReadReply(), "");
        port.EndJob();
        EXPECT_FALSE(port.IsOpen());
        // EndJob closes the port but must not clear the error, or the lost job would look like a
        // success.
        EXPECT_TRUE(port.HasError());
        // The text sent above is not even counted as offered.
        EXPECT_EQ(port.JobReach().offered, 0u);
        EXPECT_TRUE(port.GetTempPath().empty());
    }
    // Every kind that names a link has a port, whether or not the link is there.
    const Keys ports[] = {{{"DeviceType", "1"}, {"PortName", "/dev/orvane-no-such-line"}},
                          {{"DeviceType", "2"}, {"PortName", "Roland-USB"}},
                          {{"DeviceType", "6"}, {"PortName", ""}},
                          {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"}},
                          {{"DeviceType", "9"}, {"PortName", "Graphtec-USB"}}};
    for (const Keys& keys : ports) {
        SCOPED_TRACE(keys[0].second + " " + keys[1].second);
        WriteConfig(keys);
        EXPECT_FALSE(cPort::NoPortStored());
        // The port is constructed but not opened, so the answer depends on the settings and not on
        // a device being present.
        EXPECT_FALSE(cPort().HasNoPort());
    }
}

TEST(PortKinds, Queries)
{
    // The USB answer follows the name as well as the type: type 4 counts as USB here with a name
    // ending in -USB, although the same type with /dev/null has no port at all.
    const struct {
        const char* kind;
        const char* name;
        bool serial, file, usb;
    } cases[] = {
        {"1", "/dev/ttyUSB0", true, false, false}, {"6", "", false, true, false},
        {"2", "Roland-USB", false, false, true},   {"4", "CE6000-USB", false, false, true},
        {"8", "TCPIP", false, false, false},       {"3", "/dev/ttyS0", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        WriteConfig({{"DeviceType", c.kind}, {"PortName", c.name}});
        cPort port;
        EXPECT_EQ(port.IsSerial(), c.serial);
        EXPECT_EQ(port.IsFileStream(), c.file);
        EXPECT_FALSE(port.IsPrinter());
        EXPECT_EQ(port.IsUsbPort(), c.usb);
    }
}

// ---- settings ----

TEST(PortSettings, DestructorWritesTheKeysItRead)
{
    // UseWindowsSetting, DSR and RTS are left out on purpose, to see which defaults are written
    // back for them.
    WriteConfig({{"PortName", "/dev/ttyUSB7"}, {"TcpIp", "cutter.local"}, {"TcpPort", "9101"},
                 {"DeviceType", "4"}, {"Baud", "19200"}, {"Parity", "2"}, {"Databit", "7"},
                 {"Stopbit", "2"}, {"Hardware", "2"}, {"UseSpooling", "0"}, {"DTR", "0"}, {"CTS", "5"}});
    {
        // The inner block ends the port's life before the keys are read, since its destructor does
        // the writing.
        cPort port;
        EXPECT_EQ(port.GetDeviceType(), 4);
        EXPECT_EQ(port.GetPortName(), "/dev/ttyUSB7");
        // Changed in memory here; the file receives both numbers when the port is destroyed.
        port.SetVendorID(2933);
        port.SetProductID(81);
    }
    // Keys that were read return unchanged, the two IDs carry the new values, and the three
    // missing keys appear as 0, -1 and -1.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"PortName", "/dev/ttyUSB7"}, {"TcpIp", "cutter.local"}, {"TcpPort", "9101"}, {"DeviceType", "4"},
        {"VendorID", "2933"}, {"ProductID", "81"}, {"Baud", "19200"}, {"Parity", "2"}, {"Databit", "7"},
        {"Stopbit", "2"}, {"Hardware", "2"}, {"UseWindowsSetting", "0"}, {"UseSpooling", "0"},
        {"DTR", "0"}, {"DSR", "-1"}, {"RTS", "-1"}, {"CTS", "5"}};
    for (const auto& e : expected)
        EXPECT_EQ(porttest::ReadKey(e.first), e.second) << e.first;
}

// The destructor updates an existing settings file but does not create one, even after a value has
// changed.
TEST(PortSettings, WithoutConfigNothingIsWritten)
{
    porttest::RemoveConfig();
    {
        cPort port;
        EXPECT_EQ(port.GetPortName(), "");
        port.SetVendorID(1);
    }
    EXPECT_FALSE(wxFileExists(cXmlStore::GetConfigPath()));
}

// The port name overrides the stored type: 9 is turned into 2 on loading.
TEST(PortSettings, GraphtecPortNameIsAUsbPort)
{
    WriteConfig({{"PortName", "Graphtec-USB"}, {"DeviceType", "9"}});
    {
        cPort port;
        EXPECT_FALSE(port.IsSerial());
        EXPECT_TRUE(port.IsUsbPort());
        EXPECT_EQ(port.GetDeviceType(), 2);
    }
    // Read after the destructor has run, so the corrected type is what later ports will find.
    EXPECT_EQ(porttest::ReadKey("DeviceType"), "2");
}

}
