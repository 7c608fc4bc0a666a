// The USB link: the real library with no cutter attached, and a scripted bus behind the
// library calls for the endpoint scan, stalls, short writes and read retries.
#include "PortTestSupport.h"
#include "device/cPort.h"
#include "device/cUsbDevice.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using porttest::WriteConfig;

namespace {

// ---- the scripted bus ----

struct Endpoint {
    // Bit 7 gives the direction, as in USB descriptors: 0x82 is IN endpoint 2 and 0x01 is OUT
    // endpoint 1. FakeBulk tests the same bit to choose between handing out a payload and
    // recording written bytes.
    uint8_t address;
    uint8_t attributes;   // 2 bulk, 3 interrupt, 1 isochronous, 0 control
};
// One alternate setting of an interface. An Interface is the list of its settings, so two entries
// with the same number describe one interface with two settings, not two interfaces.
struct Alt {
    uint8_t number;
    std::vector<Endpoint> endpoints;
    uint8_t interfaceClass = 0;     // 7: printer
};
using Interface = std::vector<Alt>;
struct Device {
    uint16_t vendor;
    uint16_t product;
    std::vector<Interface> interfaces;
    bool badDescriptor = false;
};
// One scripted answer for FakeBulk. An OUT transfer uses rc and transferred, an IN transfer uses
// rc and the payload, whose size becomes the count. An error can come with progress:
// {LIBUSB_ERROR_TIMEOUT, 4, ""} on an OUT endpoint takes four bytes and still reports a time-out.
struct Result {
    int rc;
    int transferred;      // -1: all of it
    std::string payload;  // IN data
};

// Holds both the script a test writes (devices, results, transfers) and the record the fake calls
// keep (log, written, counters). Assigning a fresh Bus() resets both between the cases of a loop,
// and the global pointer stays valid because the object itself stays in place.
struct Bus {
    std::vector<Device> devices;
    int openResult = 0;
    int claimResult = 0;
    std::deque<Result> transfers;   // empty: every transfer succeeds in full (OUT) or times out (IN)
    std::vector<std::string> log;
    std::string written;
    std::function<void()> onTransfer;   // runs at every bulk transfer
    // Index into devices of the last successful open. Closing does not reset it, so a test can
    // still check it after Close; -1 means that no open succeeded.
    int opened = -1;
    int inits = 0;
    int exits = 0;
    // Lists handed out minus lists freed. Tests expect 0 after a scan, whether it succeeded or
    // failed.
    int listsOut = 0;
    bool detachAsked = false;
    int claimedInterface = -1;
    // One entry per bulk call, failed ones included, so its size is also the number of transfers
    // tried.
    std::vector<unsigned> endpointsUsed;
    int clears = 0;
    // Storage of the configuration handed out.
    std::vector<std::vector<libusb_endpoint_descriptor>> eps;
    // The descriptors given to the caller point into these vectors, so they must stay unchanged
    // until the next FakeGetConfig rebuilds them.
    std::vector<std::vector<libusb_interface_descriptor>> alts;
    std::vector<libusb_interface> itfs;
    libusb_config_descriptor config{};
};
// The library calls are plain functions without a pointer to the test, so the fakes reach the
// running test's Bus through this global. FakeBus sets it before a test and clears it afterwards;
// calling a fake outside that span would dereference null.
Bus* bus = nullptr;
// A marker that is not null and is never dereferenced: the fakes ignore the handle they are given
// and work on the global Bus.
libusb_device_handle* const kHandle = reinterpret_cast<libusb_device_handle*>(0x1000);

// A device pointer is its index plus one in disguise: device 0 becomes address 1 and turns back
// into 0 here. Without the offset the first device would be a null pointer, which ends a libusb
// device list.
int DeviceIndex(libusb_device* d) { return int(reinterpret_cast<intptr_t>(d)) - 1; }
libusb_device* DeviceAt(int i) { return reinterpret_cast<libusb_device*>(intptr_t(i + 1)); }

int FakeInit(libusb_context**) { ++bus->inits; return 0; }
void FakeExit(libusb_context*) { ++bus->exits; }
// Has to be variadic to match the libusb signature. Just the option number is logged; the value
// passed with it is not read.
int FakeSetOption(libusb_context*, enum libusb_option option, ...)
{
    bus->log.push_back("option " + std::to_string(int(option)));
    return 0;
}
ssize_t FakeGetDeviceList(libusb_context*, libusb_device*** list)
{
    // Static so that the array outlives the call. Each call refills it, which makes an earlier
    // list invalid, so the code under test may hold one list at a time.
    static std::vector<libusb_device*> storage;
    storage.clear();
    for (std::size_t i = 0; i < bus->devices.size(); ++i)
        storage.push_back(DeviceAt(int(i)));
    // A libusb list ends with a null entry that the returned count leaves out: two devices give
    // three entries and a return value of 2.
    storage.push_back(nullptr);
    *list = storage.data();
    ++bus->listsOut;
    return ssize_t(bus->devices.size());
}
void FakeFreeDeviceList(libusb_device**, int) { --bus->listsOut; }
int FakeGetDeviceDescriptor(libusb_device* d, libusb_device_descriptor* desc)
{
    const Device& dev = bus->devices[std::size_t(DeviceIndex(d))];
    if (dev.badDescriptor)
        return LIBUSB_ERROR_IO;
    *desc = libusb_device_descriptor{};
    desc->idVendor = dev.vendor;
    desc->idProduct = dev.product;
    return 0;
}
int FakeOpen(libusb_device* d, libusb_device_handle** h)
{
    // A scripted failure returns before opened and the log change, so a refused open leaves no
    // trace in the record.
    if (bus->openResult != 0)
        return bus->openResult;
    bus->opened = DeviceIndex(d);
    *h = kHandle;
    bus->log.push_back("open " + std::to_string(bus->opened));
    return 0;
}
void FakeClose(libusb_device_handle*) { bus->log.push_back("close"); }
libusb_device* FakeGetDevice(libusb_device_handle*) { return DeviceAt(bus->opened); }
int FakeGetConfig(libusb_device* d, uint8_t index, libusb_config_descriptor** out)
{
    // Each fake device has a single configuration, at index 0.
    if (index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    const Device& dev = bus->devices[std::size_t(DeviceIndex(d))];
    bus->eps.clear();
    bus->alts.clear();
    bus->itfs.clear();
    // Two passes on purpose: all endpoint vectors are filled first, and the second pass takes
    // pointers into them. Taking data() while a vector still grows could leave a descriptor
    // pointing at freed memory.
    for (const Interface& itf : dev.interfaces) {
        bus->alts.emplace_back();
        for (const Alt& alt : itf) {
            bus->eps.emplace_back();
            for (const Endpoint& e : alt.endpoints) {
                libusb_endpoint_descriptor ed{};
                ed.bEndpointAddress = e.address;
                ed.bmAttributes = e.attributes;
                bus->eps.back().push_back(ed);
            }
        }
    }
    // Counts alternate settings across all interfaces, in the order the first pass stored them.
    // With two interfaces of two settings each, interface 0 uses entries 0 and 1, and interface 1
    // uses 2 and 3.
    std::size_t epIndex = 0;
    for (std::size_t i = 0; i < dev.interfaces.size(); ++i) {
        for (const Alt& alt : dev.interfaces[i]) {
            libusb_interface_descriptor id{};
            id.bInterfaceNumber = alt.number;
            id.bInterfaceClass = alt.interfaceClass;
            id.bNumEndpoints = uint8_t(alt.endpoints.size());
            id.endpoint = bus->eps[epIndex++].data();
            bus->alts[i].push_back(id);
        }
        libusb_interface li{};
        // Taken after the inner loop, because push_back may move the settings to new storage.
        li.altsetting = bus->alts[i].data();
        li.num_altsetting = int(bus->alts[i].size());
        bus->itfs.push_back(li);
    }
    bus->config = libusb_config_descriptor{};
    bus->config.bNumInterfaces = uint8_t(bus->itfs.size());
    bus->config.interface = bus->itfs.data();
    *out = &bus->config;
    return 0;
}
// Frees nothing, as the Bus owns the configuration; the call is just logged.
void FakeFreeConfig(libusb_config_descriptor*) { bus->log.push_back("free config"); }
int FakeAutoDetach(libusb_device_handle*, int on)
{
    bus->detachAsked = on != 0;
    bus->log.push_back("detach");
    return 0;
}
int FakeClaim(libusb_device_handle*, int itf)
{
    bus->log.push_back("claim " + std::to_string(itf));
    // Changes on success alone, so after a refused claim the field keeps its earlier value, while
    // the log still shows the attempt.
    if (bus->claimResult == 0)
        bus->claimedInterface = itf;
    return bus->claimResult;
}
int FakeRelease(libusb_device_handle*, int itf)
{
    bus->log.push_back("release " + std::to_string(itf));
    return 0;
}
int FakeClearHalt(libusb_device_handle*, unsigned char)
{
    ++bus->clears;
    return 0;
}
int FakeBulk(libusb_device_handle*, unsigned char endpoint, unsigned char* data, int length, int* transferred,
             unsigned int)
{
    // Recorded before the script is consulted, so a transfer that fails is counted as well.
    bus->endpointsUsed.push_back(endpoint);
    // Runs before the bytes of this transfer are recorded or reported back. A hook that asks for
    // progress therefore sees what the earlier transfers achieved, and one that sets a stop flag
    // does so while this transfer is still under way.
    if (bus->onTransfer)
        bus->onTransfer();
    // An empty script means a healthy but silent device: OUT transfers take everything and IN
    // transfers time out. A test that expects no further write can rely on this, since an unwanted
    // one would succeed and show up in written.
    Result r = bus->transfers.empty() ? Result{(endpoint & 0x80) ? LIBUSB_ERROR_TIMEOUT : 0, -1, ""}
                                      : bus->transfers.front();
    if (!bus->transfers.empty())
        bus->transfers.pop_front();
    // An IN payload longer than the caller's buffer is cut to the buffer's length and the rest is
    // dropped, not kept for the next read.
    if (endpoint & 0x80) {
        int n = std::min<int>(length, int(r.payload.size()));
        std::copy(r.payload.begin(), r.payload.begin() + n, data);
        *transferred = n;
    } else {
        int n = r.transferred < 0 ? length : std::min(length, r.transferred);
        // Bytes are recorded whatever rc says, as a real device may take part of a transfer that
        // then fails. With {LIBUSB_ERROR_PIPE, 3, ""} and the text "IN;PU0,0;" this stores "IN;",
        // and the caller must send just "PU0,0;" afterwards.
        bus->written.append(reinterpret_cast<char*>(data), std::size_t(n));
        *transferred = n;
    }
    return r.rc;
}

// The entries are matched by position, so their order has to follow the members of
// cUsbDevice::Api.
const cUsbDevice::Api kFakeApi = {FakeInit,       FakeExit,          FakeSetOption, FakeGetDeviceList,
                                  FakeFreeDeviceList, FakeGetDeviceDescriptor, FakeOpen, FakeClose,
                                  FakeGetConfig,  FakeFreeConfig,    FakeAutoDetach, FakeClaim,
                                  FakeRelease,    FakeClearHalt,     FakeBulk,       FakeGetDevice};

// Puts the fake calls in place for one test and takes them away afterwards. Ports and devices are
// locals of the test bodies, so they are destroyed before TearDown and their closing calls still
// reach the fakes.
class FakeBus : public testing::Test {
protected:
    void SetUp() override
    {
        bus = &state;
        cUsbDevice::SetApi(&kFakeApi);
    }
    void TearDown() override
    {
        // The table goes first and the pointer second, so that no fake call is installed while bus
        // is null. The UsbReal test does not use this fixture and needs the table withdrawn.
        cUsbDevice::SetApi(nullptr);
        bus = nullptr;
    }
    Bus state;
};

// The ordinary cutter of these tests: interface 0 with one setting, bulk OUT 0x01 and bulk IN
// 0x82.
const Interface kPrinter = {{0, {{0x01, 2}, {0x82, 2}}}};

// ---- endpoint scan ----

struct ScanCase {
    const char* name;
    int vendor;
    std::vector<Device> devices;
    // Position in devices, not a product id: 1 means that the second entry was opened.
    int opened;
    unsigned in, out;
    int claimed;
};

class UsbScan : public FakeBus, public testing::WithParamInterface<ScanCase> {};

TEST_P(UsbScan, PicksEndpointsAndInterface)
{
    state.devices = GetParam().devices;
    cUsbDevice usb;
    usb.SetIds(GetParam().vendor, 0x0100);
    EXPECT_TRUE(usb.Open());
    EXPECT_EQ(state.opened, GetParam().opened);
    EXPECT_EQ(usb.GetInEndpoint(), GetParam().in);
    EXPECT_EQ(usb.GetOutEndpoint(), GetParam().out);
    EXPECT_EQ(state.claimedInterface, GetParam().claimed);
    EXPECT_TRUE(state.detachAsked);
    EXPECT_EQ(state.listsOut, 0);
    usb.Close();
    // Being the last log entry proves that nothing, such as a release of the interface, is called
    // on the handle after it was closed.
    EXPECT_EQ(state.log.back(), "close");
}

// A usable endpoint found later replaces an earlier one of the same direction: bulk IN 0x82
// followed by interrupt IN 0x83 gives 0x83. In the case of vendor 2933 the scan runs through both
// settings of both interfaces and ends with OUT 0x06 and IN 0x87 from the second setting of
// interface 1, which is then the one claimed.
INSTANTIATE_TEST_SUITE_P(
    Scans, UsbScan,
    testing::Values(
        ScanCase{"OneBulkPair", 0x1234, {{0x1234, 0x0100, {kPrinter}}}, 0, 0x82, 0x01, 0},
        ScanCase{"InterruptInAfterBulkInWins", 0x1234,
                 {{0x1234, 0x0100, {{{0, {{0x01, 2}, {0x82, 2}, {0x83, 3}}}}}}}, 0, 0x83, 0x01, 0},
        ScanCase{"ControlAndIsochronousSkipped", 0x1234,
                 {{0x1234, 0x0100, {{{0, {{0x81, 1}, {0x02, 2}, {0x84, 2}, {0x05, 0}}}}}}}, 0, 0x84, 0x02, 0},
        ScanCase{"LastInterfaceTakenIsClaimed", 0x1234,
                 {{0x1234, 0x0100, {kPrinter, {{1, {{0x83, 2}}}}}}}, 0, 0x83, 0x01, 1},
        ScanCase{"FirstOfTwoMatchingDevices", 0x1234,
                 {{0x9999, 0x0100, {kPrinter}}, {0x1234, 0x0100, {kPrinter}}, {0x1234, 0x0100, {{{0, {{0x03, 2}}}}}}},
                 1, 0x82, 0x01, 0},
        ScanCase{"UnreadableDeviceSkipped", 0x1234,
                 {{0x1234, 0x0100, {kPrinter}, true}, {0x1234, 0x0100, {{{2, {{0x04, 2}, {0x85, 2}}}}}}},
                 1, 0x85, 0x04, 2},
        ScanCase{"RolandSecondAltSettingOverrides", 2933,
                 {{2933, 0x0100, {{{0, {{0x01, 2}, {0x82, 2}}}, {0, {{0x03, 2}, {0x84, 2}}}}, {{1, {{0x05, 2}}}, {1, {{0x06, 2}, {0x87, 2}}}}}}},
                 0, 0x87, 0x06, 1},
        ScanCase{"SecondAltSettingIgnoredForOthers", 2934,
                 {{2934, 0x0100, {{{0, {{0x01, 2}, {0x82, 2}}}, {0, {{0x03, 2}}}}}}}, 0, 0x82, 0x03, 0}),
    [](const testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// Shipped definitions often know only the maker's vendor id (product id 0).
TEST_F(FakeBus, VendorOnlyTakesADeviceThatCanReceiveAJobPrinterClassFirst)
{
    const Interface vendorSpecific = {{0, {{0x02, 2}, {0x81, 2}}, 0xFF}};
    const Interface printerClass = {{0, {{0x03, 2}, {0x84, 2}}, 7}};
    // Printer class but without an OUT endpoint: shows that the class alone does not make a device
    // eligible, as the job could not be sent to it.
    const Interface inOnly = {{0, {{0x81, 2}, {0x82, 3}}, 7}};
    struct Case {
        const char* name;
        std::vector<Device> devices;
        int opened;           // -1: nothing opened
        bool note;            // several devices fitted
    } cases[] = {
        {"one device of the vendor", {{0x9999, 0x0001, {kPrinter}}, {0x1234, 0x0042, {vendorSpecific}}}, 1, false},
        {"printer class before an earlier device", {{0x1234, 0x0042, {vendorSpecific}}, {0x1234, 0x0043, {printerClass}}}, 1, true},
        {"first of two printer-class devices", {{0x1234, 0x0043, {printerClass}}, {0x1234, 0x0044, {printerClass}}}, 0, true},
        {"no bulk OUT endpoint is no cutter", {{0x1234, 0x0042, {inOnly}}, {0x1234, 0x0045, {vendorSpecific}}}, 1, false},
        {"other vendors only", {{0x9999, 0x0001, {printerClass}}}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets script and record. The link of the previous round is already destroyed here, so
        // its closing calls do not end up in the new log.
        state = Bus();
        state.devices = c.devices;
        cUsbDevice usb;
        usb.SetIds(0x1234, 0);
        EXPECT_EQ(usb.Open(), c.opened >= 0);
        EXPECT_EQ(state.opened, c.opened);
        EXPECT_EQ(!usb.GetMatchNote().empty(), c.note) << usb.GetMatchNote();
        if (c.note) {
            // The note gives the product id in decimal: 0x0043 must appear as "product 67".
            EXPECT_TRUE(usb.GetMatchNote().Contains(wxString::Format("product %d", c.devices[std::size_t(c.opened)].product)));
        }
        EXPECT_EQ(state.listsOut, 0);
        usb.Close();
    }
    // A known product id still picks exactly that device.
    state = Bus();
    // The printer-class device comes first, so a link that still applied the vendor-only
    // preference would open entry 0. With an exact product id, a second device of the same vendor
    // also gives no note.
    state.devices = {{0x1234, 0x0043, {printerClass}}, {0x1234, 0x0042, {vendorSpecific}}};
    cUsbDevice exact;
    exact.SetIds(0x1234, 0x0042);
    EXPECT_TRUE(exact.Open());
    EXPECT_EQ(state.opened, 1);
    EXPECT_TRUE(exact.GetMatchNote().empty());
}

// Each link starts the library on first use and ends it when destroyed. Link a opens twice but
// starts it once, b starts it through the presence check, and unused does neither, which makes two
// starts and two ends. No device is listed, so the count does not depend on an open succeeding.
TEST_F(FakeBus, LibraryLifeAndQuietLog)
{
    {
        cUsbDevice a;
        cUsbDevice b;
        cUsbDevice unused;
        // A link that never looks for a device (a port writing a file) does not start the library.
        EXPECT_EQ(state.inits, 0);
        a.SetIds(0x1234, 0x0100);
        a.Open();
        a.Open();
        b.IsPresent(0x1234, 0x0100);
        EXPECT_EQ(state.inits, 2);
    }
    EXPECT_EQ(state.exits, 2);
    ASSERT_FALSE(state.log.empty());
    // The log level has to be set before any other logged call, so that libusb is already quiet
    // when the scan begins.
    EXPECT_EQ(state.log.front(), "option " + std::to_string(int(LIBUSB_OPTION_LOG_LEVEL)));
}

TEST_F(FakeBus, OpenFailures)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    cUsbDevice usb;
    usb.SetIds(0x1234, 0x0200);
    EXPECT_FALSE(usb.Open());   // no such product
    EXPECT_FALSE(usb.IsOpen());
    usb.SetIds(0x1234, 0x0100);
    state.openResult = LIBUSB_ERROR_ACCESS;
    EXPECT_FALSE(usb.Open());
    EXPECT_FALSE(usb.IsOpen());
    state.openResult = 0;
    // Unlike the failures above, a refused claim comes after the handle was opened. Open returns
    // false yet IsOpen stays true, so the caller must still call Close to give the handle back.
    state.claimResult = LIBUSB_ERROR_BUSY;
    EXPECT_FALSE(usb.Open());
    EXPECT_TRUE(usb.IsOpen());   // released by Close
    usb.Close();
    EXPECT_EQ(state.log.back(), "close");
    EXPECT_EQ(state.listsOut, 0);
}

// ---- writes ----

struct WriteCase {
    const char* name;
    std::deque<Result> transfers;
    bool ok;
    int bulkCalls;
    int clears;
    // What the device took in all, also when the write as a whole failed.
    std::string written;
};

class UsbWrite : public FakeBus, public testing::WithParamInterface<WriteCase> {};

// The slices a write takes nothing in before it gives up.
constexpr int kStalledSlices = int(cUsbDevice::kWriteTimeoutMs / cUsbDevice::kWriteSliceMs);

// A device that takes `first` bytes and then nothing more.
std::deque<Result> StalledAfter(int first)
{
    // The first slice makes progress and reports a time-out, then exactly as many empty slices
    // follow as a write tolerates. One slice more would find the script empty, succeed in full and
    // turn the expected failure into a success, so the limit is checked exactly.
    std::deque<Result> r = {{LIBUSB_ERROR_TIMEOUT, first, ""}};
    for (int i = 0; i < kStalledSlices; ++i)
        r.push_back({LIBUSB_ERROR_TIMEOUT, 0, ""});
    return r;
}

TEST_P(UsbWrite, StallsAndShortWrites)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    state.transfers = GetParam().transfers;
    cUsbDevice usb;
    usb.SetIds(0x1234, 0x0100);
    ASSERT_TRUE(usb.Open());
    const std::string text = "IN;PU0,0;";
    // Pipe 0 stands for the OUT endpoint found by the scan, here 0x01.
    EXPECT_EQ(usb.BulkWrite(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 0),
              GetParam().ok);
    EXPECT_EQ(int(state.endpointsUsed.size()), GetParam().bulkCalls);
    EXPECT_EQ(state.clears, GetParam().clears);
    EXPECT_EQ(state.written, GetParam().written);
}

// In SlowDevice the slices take "IN;P", nothing, then "U0,0;", which makes three calls.
// KeepsStalling gives up after the third stall, each one followed by a clear, and leaves the
// scripted success unused. A short transfer that reports no error fails at once: five bytes are
// out and the rest is not tried.
INSTANTIATE_TEST_SUITE_P(
    Writes, UsbWrite,
    testing::Values(
        WriteCase{"Plain", {}, true, 1, 0, "IN;PU0,0;"},
        WriteCase{"OneStall", {{LIBUSB_ERROR_PIPE, 0, ""}}, true, 2, 1, "IN;PU0,0;"},
        WriteCase{"StallAfterPartOfIt", {{LIBUSB_ERROR_PIPE, 3, ""}}, true, 2, 1, "IN;PU0,0;"},
        WriteCase{"KeepsStalling",
                  {{LIBUSB_ERROR_PIPE, 0, ""}, {LIBUSB_ERROR_PIPE, 0, ""}, {LIBUSB_ERROR_PIPE, 0, ""},
                   {0, -1, ""}},
                  false, 3, 3, ""},
        // A device with a full buffer goes on taking bytes slice by slice; one that takes nothing for
        // the write time-out fails.
        WriteCase{"SlowDevice", {{LIBUSB_ERROR_TIMEOUT, 4, ""}, {LIBUSB_ERROR_TIMEOUT, 0, ""}}, true, 3, 0, "IN;PU0,0;"},
        WriteCase{"TimedOutPart", StalledAfter(4), false, 1 + kStalledSlices, 0, "IN;P"},
        WriteCase{"Unplugged", {{LIBUSB_ERROR_NO_DEVICE, 0, ""}}, false, 1, 0, ""},
        WriteCase{"ShortWithoutError", {{0, 5, ""}}, false, 1, 0, "IN;PU"}),
    [](const testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

// A stopped job ends the write between two slices: a device that takes its time is not waited
// for, and the job's stop is no failure of the device.
TEST_F(FakeBus, AStopEndsTheWriteBetweenSlices)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    state.transfers = StalledAfter(4);
    cUsbDevice usb;
    usb.SetIds(0x1234, 0x0100);
    ASSERT_TRUE(usb.Open());
    // Atomic because a write takes the flag by pointer and looks at it while someone else may set
    // it; here the hook plays the user.
    std::atomic<bool> stop{false};
    // The device takes 4 bytes, then the user stops the job while the next slice runs.
    state.onTransfer = [&] { stop = true; };
    const std::string text = "IN;PU0,0;";
    EXPECT_FALSE(usb.BulkWrite(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 0, &stop));
    // Without the stop the write would run through all the empty slices; a single transfer shows
    // that the flag was looked at before the second began.
    EXPECT_EQ(state.endpointsUsed.size(), 1u);
    EXPECT_EQ(state.written, "IN;P");
}

// ---- reads ----

struct ReadCase {
    const char* name;
    // 0 uses the IN endpoint found by the scan; another number is used with bit 7 set, so 2
    // becomes 0x82 and 0x83 stays as it is.
    int pipe;
    std::deque<Result> transfers;
    std::string reply;
    // Separates a broken link from a silent cutter: time-outs give an empty reply with false here,
    // a lost device gives the same reply with true.
    bool failed;
    std::vector<unsigned> endpoints;
};

class UsbRead : public FakeBus, public testing::WithParamInterface<ReadCase> {};

TEST_P(UsbRead, RetriesAndEndpoints)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    state.transfers = GetParam().transfers;
    cUsbDevice usb;
    usb.SetIds(0x1234, 0x0100);
    ASSERT_TRUE(usb.Open());
    bool failed = false;
    EXPECT_EQ(usb.BulkRead(GetParam().pipe, &failed).ToStdString(), GetParam().reply);
    EXPECT_EQ(failed, GetParam().failed);
    EXPECT_EQ(state.endpointsUsed, GetParam().endpoints);
}

// A read makes up to three tries and stops at the first that brings data. The zero-byte case
// passes its length of 7 explicitly, since a plain literal would already end at the zero and "xyz"
// would not reach the reader.
INSTANTIATE_TEST_SUITE_P(
    Reads, UsbRead,
    testing::Values(
        ReadCase{"AtOnce", 0, {{0, 0, "0,0,9000,12000\r"}}, "0,0,9000,12000\r", false, {0x82}},
        ReadCase{"Silent", 0, {}, "", false, {0x82, 0x82, 0x82}},
        ReadCase{"ThirdTry", 0, {{LIBUSB_ERROR_TIMEOUT, 0, ""}, {LIBUSB_ERROR_TIMEOUT, 0, ""}, {0, 0, "12,3"}},
                 "12,3", false, {0x82, 0x82, 0x82}},
        ReadCase{"InPipeGetsBit7", 2, {{0, 0, "ok"}}, "ok", false, {0x82}},
        ReadCase{"InPipeWithBit7", 0x83, {{0, 0, "ok"}}, "ok", false, {0x83}},
        ReadCase{"StopsAtZeroByte", 0, {{0, 0, std::string("1,2\0xyz", 7)}}, "1,2", false, {0x82}},
        ReadCase{"Unplugged", 0,
                 {{LIBUSB_ERROR_NO_DEVICE, 0, ""}, {LIBUSB_ERROR_NO_DEVICE, 0, ""}, {LIBUSB_ERROR_NO_DEVICE, 0, ""}},
                 "", true, {0x82, 0x82, 0x82}}),
    [](const testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// ---- through the port ----

TEST_F(FakeBus, PortJobReachesTheOutPipe)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    // The keys hold decimal numbers, so 0x1234 is written as 4660.
    WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", std::to_string(0x0100)}});
    cPort port;
    port.SetPipes(0, 0);
    port.OpenPort();
    EXPECT_FALSE(port.HasError());
    port.SendString("IN;");
    // The two bytes C3 BC are one character in UTF-8. It has to arrive as a single underscore, not
    // as two bytes or two underscores.
    port.SendString(wxString::FromUTF8("LB\xC3\xBC;"));
    port.SetPipes(0, 5);
    port.SendString("PG;");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(state.written, "IN;LB_;PG;");
    // One transfer per SendString, as nothing is held back here. The pipe set in the middle of the
    // job applies from the next text on, which is why just the third goes to 0x05.
    EXPECT_EQ(state.endpointsUsed, (std::vector<unsigned>{0x01, 0x01, 0x05}));
    EXPECT_EQ(state.log.back(), "close");
}

// The port name alone does not tell which device a vendor-only definition took: the port says
// it for the status line, per port name.
TEST_F(FakeBus, APortNamesTheDeviceItTook)
{
    const Interface printerClass = {{0, {{0x03, 2}, {0x84, 2}}, 7}};
    struct Case {
        // Also serves as the port name. The names differ, so an entry left by an earlier case
        // cannot satisfy a later one.
        const char* name;
        int product;
        std::vector<Device> devices;
        const char* said;     // empty: nothing was taken
    } cases[] = {
        {"the only one", 0, {{0x1234, 0x0043, {printerClass}}}, "USB device 1234:0043"},
        {"one of two that fit", 0, {{0x1234, 0x0043, {printerClass}}, {0x1234, 0x0044, {printerClass}}},
         "USB device 1234:0043, one of 2 that fit"},
        {"a known product among others", 0x0044, {{0x1234, 0x0043, {printerClass}}, {0x1234, 0x0044, {printerClass}}},
         "USB device 1234:0044"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = Bus();
        state.devices = c.devices;
        WriteConfig({{"DeviceType", "2"}, {"PortName", c.name}, {"VendorID", std::to_string(0x1234)},
                     {"ProductID", std::to_string(c.product)}});
        // The serial belongs to the class and goes on counting across ports, so the test compares
        // it with its value before the open instead of a fixed number.
        uint64_t before = cPort::UsbDeviceSerial();
        cPort port;
        port.OpenPort();
        EXPECT_FALSE(port.HasError());
        EXPECT_EQ(cPort::UsbDeviceInUse(c.name), c.said);
        EXPECT_GT(cPort::UsbDeviceSerial(), before);
        EXPECT_EQ(cPort::UsbDeviceInUse("another port"), "");
        port.EndJob();
    }
    // A device that cannot be claimed is not named.
    state = Bus();
    state.devices = {{0x1234, 0x0043, {printerClass}}};
    state.claimResult = LIBUSB_ERROR_BUSY;
    WriteConfig({{"DeviceType", "2"}, {"PortName", "busy"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", "0"}});
    cPort port;
    port.OpenPort();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(cPort::UsbDeviceInUse("busy"), "");
}

TEST_F(FakeBus, PortFailuresFailTheJob)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", std::to_string(0x0100)}});
    cPort port;
    state.claimResult = LIBUSB_ERROR_BUSY;
    port.OpenPort();
    EXPECT_TRUE(port.HasError());
    port.SendString("IN;");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(state.written, "");

    state.claimResult = 0;
    // The first text is taken and the second meets the unplugged device. The script is empty by
    // the third, which would therefore succeed if it were sent; written holding just "IN;" proves
    // that a failed job sends nothing more.
    state.transfers = {{0, -1, ""}, {LIBUSB_ERROR_NO_DEVICE, 0, ""}};
    // Opening again starts a new job and clears the error of the previous one.
    port.OpenPort();
    EXPECT_FALSE(port.HasError());
    port.SendString("IN;");
    port.SendString("PD1,1;");
    EXPECT_TRUE(port.HasError());
    port.SendString("PD2,2;");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    EXPECT_EQ(state.written, "IN;");
}

TEST_F(FakeBus, PortReplyAndReadFailure)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", std::to_string(0x0100)}});
    cPort port;
    port.SetPipes(2, 0);
    port.OpenPort();
    state.transfers = {{0, 0, "0,0,600,800"}};
    EXPECT_EQ(port.ReadReply(), "0,0,600,800");
    EXPECT_FALSE(port.HasError());
    // Three errors, because a read tries three times; with fewer, the last try would meet the
    // default time-out instead.
    state.transfers = {{LIBUSB_ERROR_IO, 0, ""}, {LIBUSB_ERROR_IO, 0, ""}, {LIBUSB_ERROR_IO, 0, ""}};
    EXPECT_EQ(port.ReadReply(), "");
    EXPECT_TRUE(port.HasError());
    port.EndJob();
}

TEST_F(FakeBus, SpooledJobIsReplayedInChunks)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", std::to_string(0x0100)},
                 {"UseSpooling", "1"}});
    cPort port;
    port.OpenPort();
    std::string expected;
    for (int i = 0; i < 250; ++i) {
        std::string cmd = "PD" + std::to_string(i) + ",1;";
        port.SendString(cmd);
        expected += cmd;
    }
    EXPECT_EQ(state.written, "");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(state.written, expected);
    // Rounds up to whole blocks of 1024 bytes. The 250 commands make 1890 bytes, so two transfers
    // go out, of 1024 and 866 bytes.
    EXPECT_EQ(state.endpointsUsed.size(), (expected.size() + 1023) / 1024);
    EXPECT_EQ(state.log.back(), "close");
}

// A job of 1000 small moves, given to a port that holds it whole; what the cutter should receive.
static std::string SendHeldJob(cPort& port)
{
    // The numbers run up, so a lost, repeated or swapped block shows when the text is compared.
    // The job is 7890 bytes long: seven full blocks of 1024 and one of 722.
    std::string job;
    for (int i = 0; i < 1000; ++i) {
        const std::string cmd = "PD" + std::to_string(i) + ",1;";
        port.SendString(cmd);
        job += cmd;
    }
    return job;
}

// A cut holds its job whole and sends it in blocks of 1 KB once the pass is over: while it goes out
// the port says how much of it the cutter has taken, so the cut's progress shows the amount and
// the time left for a USB cutter as for a network one.
TEST_F(FakeBus, AJobHeldWholeShowsItsTransfer)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)}, {"ProductID", std::to_string(0x0100)}});
    cPort port;
    port.OpenPort();
    port.HoldOutput(true, true);
    const std::string job = SendHeldJob(port);
    EXPECT_EQ(state.written, "") << "nothing goes out while the pass runs";
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    state.onTransfer = [&] {
        uint64_t taken = 0, total = 0;
        if (port.TransferProgress(&taken, &total))
            seen.push_back({taken, total});
    };
    // Releasing the output sends the whole job before the call returns, so the checks below need
    // no waiting.
    port.HoldOutput(false);
    EXPECT_EQ(state.written, job);
    ASSERT_EQ(seen.size(), (job.size() + 1023) / 1024);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The hook runs before its own block is counted: the first block sees 0 taken, the eighth
        // 7168 of 7890.
        EXPECT_EQ(seen[i].first, i * 1024) << i;
        EXPECT_EQ(seen[i].second, job.size()) << i;
    }
    uint64_t taken = 0, total = 0;
    EXPECT_FALSE(port.TransferProgress(&taken, &total)) << "no transfer runs any more";
    port.EndJob();
    EXPECT_FALSE(port.HasError());
}

// A cutter unplugged while a job held whole goes out: the job fails having reached the cutter in
// part, and the part is told of the whole job, not of the blocks handed over until then.
TEST_F(FakeBus, AJobCutShortByTheCutterIsMeasuredAgainstTheWholeJob)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    for (const bool spooled : {false, true}) {
        SCOPED_TRACE(spooled ? "spooled" : "held whole");
        WriteConfig({{"DeviceType", "2"}, {"VendorID", std::to_string(0x1234)},
                     {"ProductID", std::to_string(0x0100)}, {"UseSpooling", spooled ? "1" : "0"}});
        // Both rounds share one Bus, so the bytes of the first have to be removed before the
        // second is compared.
        state.written.clear();
        // Three blocks are taken and the fourth finds the device gone: 3072 bytes of 7890 arrived.
        // Both ways of keeping a job, spooled or held, must report the same figures.
        state.transfers = {{0, -1, ""}, {0, -1, ""}, {0, -1, ""}, {LIBUSB_ERROR_NO_DEVICE, 0, ""}};
        cPort port;
        port.OpenPort();
        port.HoldOutput(true, true);
        const std::string job = SendHeldJob(port);
        port.HoldOutput(false);
        port.EndJob();
        EXPECT_TRUE(port.HasError());
        EXPECT_TRUE(port.PartWay());
        EXPECT_EQ(state.written, job.substr(0, 3 * 1024));
        EXPECT_EQ(port.JobReach().taken, 3u * 1024);
        EXPECT_EQ(port.JobReach().offered, job.size());
    }
}

struct GraphtecCase {
    int vendor;
    const char* portName;
    int product;
};

class UsbGraphtecPorts : public FakeBus, public testing::WithParamInterface<GraphtecCase> {};

TEST_P(UsbGraphtecPorts, PortNameChoosesTheProduct)
{
    const GraphtecCase& c = GetParam();
    // The bus carries just the product the case expects, so the open succeeds only if the port
    // looked for that one and not for the configured 77.
    state.devices = {{uint16_t(c.vendor), uint16_t(c.product), {kPrinter}}};
    WriteConfig({{"DeviceType", "2"}, {"PortName", c.portName}, {"VendorID", std::to_string(c.vendor)},
                 {"ProductID", "77"}});
    {
        cPort port;
        port.OpenPort();
        EXPECT_FALSE(port.HasError()) << "the device with product " << c.product << " was not opened";
        port.EndJob();
    }
    // Read once the port is destroyed: the product chosen from the name has to be stored in the
    // configuration in place of 77.
    EXPECT_EQ(porttest::ReadKey("ProductID"), std::to_string(c.product));
}

// For vendor 2463, "-USB 1" to "-USB 4" in the port name select 256, 258, 259 and 260; the numbers
// skip 257, so they cannot be computed by adding the digit. A name outside that range, or another
// vendor, keeps the configured product.
INSTANTIATE_TEST_SUITE_P(Graphtec, UsbGraphtecPorts,
                         testing::Values(GraphtecCase{2463, "Graphtec-USB 1", 256},
                                         GraphtecCase{2463, "Graphtec-USB 2", 258},
                                         GraphtecCase{2463, "CE6000-USB 3", 259},
                                         GraphtecCase{2463, "-USB 4", 260},
                                         GraphtecCase{2463, "Graphtec-USB 5", 77},
                                         GraphtecCase{2464, "Graphtec-USB 3", 77}));

TEST_F(FakeBus, GraphtecUsbPortNameSendsOverUsb)
{
    state.devices = {{0x0B4D, 0x0110, {kPrinter}}};
    WriteConfig({{"DeviceType", "9"}, {"PortName", "Graphtec-USB"}, {"VendorID", std::to_string(0x0B4D)},
                 {"ProductID", std::to_string(0x0110)}});
    cPort port;
    port.OpenPort();
    port.SendString("H");
    port.EndJob();
    EXPECT_FALSE(port.HasError());
    EXPECT_EQ(state.written, "H");
    // The port was configured with type 9, but its name turns it into type 2, the USB kind, and
    // the job goes out through the bulk endpoint.
    EXPECT_EQ(port.GetDeviceType(), 2);
}

TEST_F(FakeBus, PresenceProbe)
{
    state.devices = {{0x1234, 0x0100, {kPrinter}}};
    WriteConfig({{"DeviceType", "4"}});
    cPort port;
    EXPECT_TRUE(port.IsUsbDevicePresent(0x1234, 0x0100));
    EXPECT_FALSE(port.IsUsbDevicePresent(0x1234, 0x0101));
    // The probe reads device descriptors and opens nothing. It also works on a port configured for
    // another device type.
    EXPECT_EQ(state.opened, -1);
    EXPECT_EQ(state.listsOut, 0);
}

// ---- the real library, nothing attached ----

TEST(UsbReal, AbsentCutterFailsTheJob)
{
    // Relies on no device with this vendor and product being attached to the machine that runs the
    // tests.
    WriteConfig({{"DeviceType", "2"}, {"VendorID", "2933"}, {"ProductID", "65000"}});
    cPort port;
    EXPECT_FALSE(port.IsUsbDevicePresent(2933, 65000));
    port.OpenPort();
    EXPECT_TRUE(port.HasError());
    port.SendString("IN;");
    EXPECT_EQ(port.ReadReply(), "");
    port.EndJob();
    EXPECT_TRUE(port.HasError());
    // A text outside a job reports the failure of its own bracket.
    port.SendString("IN;");
    EXPECT_TRUE(port.HasError());
}

}
