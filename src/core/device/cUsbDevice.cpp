/*
 * Moves bytes to and from a cutter over USB through a table of libusb function pointers, filled
 * from the shared library on first use or supplied through SetApi. Open, OpenSimple and IsPresent
 * go through Start and then FindDevice, which picks a device from libusb's list. Open also scans
 * the configuration for endpoints and claims the interface. BulkWrite and BulkRead then work on
 * the handle and endpoint numbers it stored, and refuse to run without a handle. SetIds has to
 * come before Open, while the other two take their ids as arguments.
 */
#include "device/cUsbDevice.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

namespace {
// The library (and the libudev it brings) is loaded when a link first looks for a device: a
// program that cuts into a file or over the network never loads it. Null when it does not load.
const cUsbDevice::Api* LoadLibusb()
{
    // The static initialiser runs once per process, so a failed load is remembered as well and
    // every later call gets the same null.
    static const cUsbDevice::Api* const loaded = []() -> const cUsbDevice::Api* {
        void* library = dlopen("libusb-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static cUsbDevice::Api api;
        bool all = true;
        // Casts each symbol to the type of the field it fills. One missing symbol clears all, and
        // the whole table is then refused, so callers needn't test single pointers.
        auto find = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            all = all && call;
        };
        find(api.init, "libusb_init");
        find(api.exit, "libusb_exit");
        find(api.set_option, "libusb_set_option");
        find(api.get_device_list, "libusb_get_device_list");
        find(api.free_device_list, "libusb_free_device_list");
        find(api.get_device_descriptor, "libusb_get_device_descriptor");
        find(api.open, "libusb_open");
        find(api.close, "libusb_close");
        find(api.get_config_descriptor, "libusb_get_config_descriptor");
        find(api.free_config_descriptor, "libusb_free_config_descriptor");
        find(api.set_auto_detach_kernel_driver, "libusb_set_auto_detach_kernel_driver");
        find(api.claim_interface, "libusb_claim_interface");
        find(api.release_interface, "libusb_release_interface");
        find(api.clear_halt, "libusb_clear_halt");
        find(api.bulk_transfer, "libusb_bulk_transfer");
        find(api.get_device, "libusb_get_device");
        return all ? &api : nullptr;
    }();
    return loaded;
}
// Null: the library itself.
const cUsbDevice::Api* currentApi = nullptr;
}

void cUsbDevice::SetApi(const Api* replacement) { currentApi = replacement; }

// Copies the pointer, so a later SetApi doesn't reach this object. Null stays until Start resolves
// it.
cUsbDevice::cUsbDevice() : api(currentApi) {}

bool cUsbDevice::Start()
{
    // The library (with its device monitor) starts when a link first looks for a device: a port
    // that writes a file or talks TCP/IP never starts it.
    if (!started) {
        // Set before the attempt, so that a failed start is not tried again: later calls return
        // the stored false.
        started = true;
        if (!api)
            api = LoadLibusb();
        // A null context is libusb's shared default one, which counts its users. The destructor
        // therefore calls exit only where this init succeeded.
        initialised = api && api->init(nullptr) == 0;
        if (initialised)
            api->set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_NONE);
    }
    return initialised;
}

cUsbDevice::~cUsbDevice()
{
    // The handle has to be closed while the library context still exists, so this precedes exit.
    Close();
    if (initialised)
        api->exit(nullptr);
}

// Whether a device has a bulk OUT endpoint (somewhere to send a job) and a printer-class interface.
void cUsbDevice::DescribeDevice(libusb_device* device, bool* bulkOut, bool* printer)
{
    *bulkOut = *printer = false;
    struct libusb_config_descriptor* config = nullptr;
    if (api->get_config_descriptor(device, 0, &config) != 0 || !config)
        return;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const struct libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const struct libusb_interface_descriptor& alt = itf.altsetting[a];
            // Judged per alternate setting: a printer-class setting counts only if it has the bulk
            // OUT endpoint itself, not when another interface supplies it. The low two bits of
            // bmAttributes are the transfer type, and address bit 0x80 marks IN, so a bulk
            // endpoint 0x02 qualifies and 0x81 does not.
            bool out = false;
            for (int e = 0; e < alt.bNumEndpoints; ++e)
                if ((alt.endpoint[e].bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_BULK &&
                    !(alt.endpoint[e].bEndpointAddress & 0x80))
                    out = true;
            *bulkOut = *bulkOut || out;
            *printer = *printer || (out && alt.bInterfaceClass == LIBUSB_CLASS_PRINTER);
        }
    }
    api->free_config_descriptor(config);
}

// The result is borrowed from the list: it must be used or opened before the list is freed with
// its references. Null when nothing fits.
libusb_device* cUsbDevice::FindDevice(libusb_device** list, ssize_t count, int64_t vendor, int64_t product)
{
    matchNote.clear();
    // A definition that knows only its maker's vendor id takes any device of that vendor that can
    // receive a job, a printer-class one first.
    const bool anyProduct = product <= 0;
    libusb_device* firstPrinter = nullptr;
    libusb_device* firstOther = nullptr;
    int printerProduct = 0, otherProduct = 0, matches = 0;
    for (ssize_t i = 0; i < count && list[i]; ++i) {
        struct libusb_device_descriptor desc;
        if (api->get_device_descriptor(list[i], &desc) != 0) {
            std::fputs("failed to get device descriptor\n", stderr);
            continue;
        }
        if (desc.idVendor != uint16_t(vendor))
            continue;
        // With a product id given, the first match wins without a look at its endpoints, and
        // matchCount keeps its earlier value; Open zeroes it beforehand for that reason.
        if (!anyProduct) {
            if (desc.idProduct == uint16_t(product))
                return list[i];
            continue;
        }
        bool bulkOut = false, printer = false;
        DescribeDevice(list[i], &bulkOut, &printer);
        if (!bulkOut)
            continue;
        ++matches;
        // Keeps the first device of each kind while matches counts both. With a non-printer 0x10,
        // then printers 0x20 and 0x30, matches is 3 and 0x20 is chosen.
        if (printer && !firstPrinter) {
            firstPrinter = list[i];
            printerProduct = desc.idProduct;
        } else if (!printer && !firstOther) {
            firstOther = list[i];
            otherProduct = desc.idProduct;
        }
    }
    libusb_device* chosen = firstPrinter ? firstPrinter : firstOther;
    matchCount = matches;
    if (chosen && matches > 1)
        matchNote = wxString::Format("%d USB devices of vendor %lld can take the job; using product %d.", matches,
                                     (long long)vendor, firstPrinter ? printerProduct : otherProduct);
    return chosen;
}

// Each accepted endpoint overwrites what an earlier one stored, so the last one scanned in each
// direction stays. Mask 0x02 lets through bulk (2) and interrupt (3).
void cUsbDevice::ScanAltSetting(const struct libusb_interface_descriptor& alt)
{
    for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const struct libusb_endpoint_descriptor& ep = alt.endpoint[e];
        if (!(ep.bmAttributes & 0x02))
            continue;   // control or isochronous
        interfaceNumber = alt.bInterfaceNumber;
        if (ep.bEndpointAddress & 0x80)
            inEndpoint = ep.bEndpointAddress;
        else
            outEndpoint = ep.bEndpointAddress;
    }
}

bool cUsbDevice::Open()
{
    // Must come before interfaceNumber is reset below, because Close releases the interface by
    // that number.
    Close();
    chosenDevice.clear();
    matchCount = 0;
    if (!Start())
        return false;
    interfaceNumber = 0;
    inEndpoint = outEndpoint = 0;
    ssize_t count = api->get_device_list(nullptr, &deviceList);
    if (count < 0) {
        deviceList = nullptr;
        return false;
    }
    libusb_device* device = FindDevice(deviceList, count, vendorId, productId);
    if (!device) {
        api->free_device_list(deviceList, 1);
        deviceList = nullptr;
        return false;
    }
    int rc = api->open(device, &handle);
    // The open handle holds its own reference to the device, so the list can go now, whether or
    // not the open succeeded.
    api->free_device_list(deviceList, 1);
    deviceList = nullptr;
    if (rc != 0) {
        handle = nullptr;
        std::fputs("failed to open the device\n", stderr);
        return false;
    }
    device = api->get_device(handle);
    struct libusb_device_descriptor desc;
    // The descriptor is used here just for the text in chosenDevice, so a failure falls back to
    // the requested ids instead of ending the Open.
    if (api->get_device_descriptor(device, &desc) != 0) {
        std::fputs("failed to get device descriptor", stderr);
        desc.idVendor = uint16_t(vendorId);
        desc.idProduct = uint16_t(productId);
    }

    struct libusb_config_descriptor* config = nullptr;
    // Without a readable configuration the interface and both endpoints stay 0, and the claim
    // below is still tried on interface 0.
    if (api->get_config_descriptor(device, 0, &config) == 0 && config) {
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const struct libusb_interface& itf = config->interface[i];
            for (int a = 0; a < itf.num_altsetting; ++a)
                ScanAltSetting(itf.altsetting[a]);
        }
        // Roland's cutters move their data on the second alternate setting of the last interface.
        if (vendorId == 2933 && config->bNumInterfaces > 0) {
            // Scanned a second time because the last scan wins: with three alternate settings, the
            // loop above would leave the endpoints of the third.
            const struct libusb_interface& last = config->interface[config->bNumInterfaces - 1];
            if (last.num_altsetting > 1)
                ScanAltSetting(last.altsetting[1]);
        }
        api->free_config_descriptor(config);
    }

    // Printer-class cutters are bound by the kernel's printer driver, which would refuse the claim.
    api->set_auto_detach_kernel_driver(handle, 1);
    if (api->claim_interface(handle, interfaceNumber) != 0) {
        std::fputs("Failed to claim interface.\n", stderr);
        return false;
    }
    claimed = true;
    chosenDevice = wxString::Format("USB device %04x:%04x", unsigned(desc.idVendor), unsigned(desc.idProduct));
    if (productId <= 0 && matchCount > 1)
        chosenDevice += wxString::Format(", one of %d that fit", matchCount);
    return true;
}

void cUsbDevice::Close()
{
    if (!handle)
        return;
    // A handle can be open without a claim, when Open failed at claiming; then there is nothing to
    // release.
    if (claimed)
        api->release_interface(handle, interfaceNumber);
    claimed = false;
    api->close(handle);
    handle = nullptr;
}

bool cUsbDevice::BulkWrite(const unsigned char* bytes, int length, int32_t pipe, const std::atomic<bool>* stop)
{
    if (!handle)
        return false;
    // A pipe of 0 selects the endpoint Open found; otherwise the low byte of pipe is the address.
    unsigned char endpoint = (pipe != 0 ? uint32_t(pipe) : outEndpoint) & 0xFF;
    int sent = 0;
    // Counts stalls over the whole call and is not reset by progress: the third one ends the
    // transfer, after its halt is cleared too.
    int clears = 0;
    unsigned idleMs = 0;
    while (sent < length) {
        // A stopped job ends here; it is no failure of the device.
        if (stop && stop->load())
            return false;
        int n = 0;
        const int rc = api->bulk_transfer(handle, endpoint, const_cast<unsigned char*>(bytes) + sent, length - sent,
                                          &n, kWriteSliceMs);
        // A transfer that timed out may still have moved part of its data. Those bytes have to be
        // counted, or the next slice would send them twice.
        if (n > 0) {
            sent += n;
            idleMs = 0;
        }
        if (rc == LIBUSB_ERROR_TIMEOUT) {
            // The device takes its time (a full buffer): go on while it takes bytes at all.
            if (n <= 0)
                idleMs += kWriteSliceMs;
            // With 250 ms slices and a limit of 10000 ms, this takes 40 empty slices in a row,
            // since any progress sets idleMs back to 0.
            if (idleMs >= kWriteTimeoutMs)
                break;
            continue;
        }
        if (rc == LIBUSB_ERROR_PIPE) {
            api->clear_halt(handle, endpoint);
            if (++clears == 3)
                break;
            continue;
        }
        // Done, short without an error, or failed: nothing more is tried.
        break;
    }
    // The byte count decides, not the last return code: an error reported along with the final
    // bytes still gives true, and so does a length of 0.
    if (sent < length) {
        std::fputs("fail send\n", stderr);
        return false;
    }
    return true;
}

wxString cUsbDevice::BulkRead(int32_t pipe, bool* failed)
{
    if (failed)
        *failed = false;
    if (!handle)
        return wxString();
    // Bit 0x80 is forced on a given pipe to make it an IN address, so 2 becomes 0x82.
    unsigned char endpoint = (pipe != 0 ? (uint32_t(pipe) | 0x80) : inEndpoint) & 0xFF;
    unsigned char buffer[1024 + 1];
    int received = 0;
    int rc = 0;
    // Stops at the first data received. If each try times out, the call blocks for about 3 × (1000
    // + 50) = 3150 ms, as the wait follows the last try too.
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        std::memset(buffer, 0, sizeof(buffer));
        received = 0;
        rc = api->bulk_transfer(handle, endpoint, buffer, 1024, &received, kReadTimeoutMs);
        if (received > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadRetryWaitMs));
    }
    if (received <= 0) {
        // rc is that of the last try, so an error followed by a time-out is not reported as a
        // failure.
        if (failed && rc != 0 && rc != LIBUSB_ERROR_TIMEOUT)
            *failed = true;
        return wxString();
    }
    // The reply ends at the first zero byte, even if more bytes were received.
    std::size_t n = strnlen(reinterpret_cast<const char*>(buffer), std::size_t(received));
    wxString reply(reinterpret_cast<const char*>(buffer), wxConvLocal, n);
    // wxWidgets gives an empty string when bytes don't convert in the local encoding. ISO 8859-1
    // has a character for every byte value, so such a reply isn't lost.
    if (reply.empty() && n > 0)
        reply = wxString(reinterpret_cast<const char*>(buffer), wxConvISO8859_1, n);
    return reply;
}

template <typename Use>
bool cUsbDevice::WithDevice(int64_t vendor, int64_t product, Use use)
{
    if (!Start())
        return false;
    libusb_device** list = nullptr;
    ssize_t count = api->get_device_list(nullptr, &list);
    if (count < 0)
        return false;
    bool ok = false;
    // The device pointer is valid only inside use, because the list and its references are freed
    // right after.
    if (libusb_device* device = FindDevice(list, count, vendor, product))
        ok = use(device);
    api->free_device_list(list, 1);
    return ok;
}

// Opens a separate handle and closes it at once, without claiming anything, so the connection held
// in handle is left alone.
bool cUsbDevice::OpenSimple(int64_t vendor, int64_t product)
{
    return WithDevice(vendor, product, [this](libusb_device* device) {
        libusb_device_handle* probe = nullptr;
        if (api->open(device, &probe) != 0) {
            std::fputs("failed to open the device\n", stderr);
            return false;
        }
        api->close(probe);
        return true;
    });
}

// The search goes through FindDevice, so it replaces the match note even though nothing is opened.
bool cUsbDevice::IsPresent(int64_t vendor, int64_t product)
{
    return WithDevice(vendor, product, [](libusb_device*) { return true; });
}
