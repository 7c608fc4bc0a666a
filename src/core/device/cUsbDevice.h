// The USB connection of one port: finds the cutter by vendor and product id (or, with product id
// 0, any device of the vendor that takes bulk output, printer class first), claims the
// interface of its bulk endpoints and moves bytes with bulk transfers.
#pragma once

#include <libusb.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>

class cUsbDevice {
public:
    // The library calls the link makes; tests put a scripted device behind them.
    struct Api {
        int (*init)(libusb_context**);
        void (*exit)(libusb_context*);
        int (*set_option)(libusb_context*, enum libusb_option, ...);
        ssize_t (*get_device_list)(libusb_context*, libusb_device***);
        void (*free_device_list)(libusb_device**, int);
        int (*get_device_descriptor)(libusb_device*, struct libusb_device_descriptor*);
        int (*open)(libusb_device*, libusb_device_handle**);
        void (*close)(libusb_device_handle*);
        int (*get_config_descriptor)(libusb_device*, uint8_t, struct libusb_config_descriptor**);
        void (*free_config_descriptor)(struct libusb_config_descriptor*);
        int (*set_auto_detach_kernel_driver)(libusb_device_handle*, int);
        int (*claim_interface)(libusb_device_handle*, int);
        int (*release_interface)(libusb_device_handle*, int);
        int (*clear_halt)(libusb_device_handle*, unsigned char);
        int (*bulk_transfer)(libusb_device_handle*, unsigned char, unsigned char*, int, int*, unsigned int);
        libusb_device* (*get_device)(libusb_device_handle*);
    };
    // Replaces the library calls of every link created afterwards; nullptr restores them.
    static void SetApi(const Api* api);

    cUsbDevice();
    ~cUsbDevice();
    cUsbDevice(const cUsbDevice&) = delete;
    cUsbDevice& operator=(const cUsbDevice&) = delete;

    void SetIds(int64_t vendor, int64_t product)
    {
        vendorId = vendor;
        productId = product;
    }
    // True only when the interface was claimed.
    bool Open();
    void Close();
    // True when every byte went out. The transfer goes in slices of kWriteSliceMs, so that a set
    // stop ends it within one; it fails once the device took nothing for kWriteTimeoutMs.
    bool BulkWrite(const unsigned char* bytes, int length, int32_t pipe, const std::atomic<bool>* stop = nullptr);
    // *failed is set when the transfer failed for another reason than a time-out.
    wxString BulkRead(int32_t pipe, bool* failed = nullptr);
    bool OpenSimple(int64_t vendor, int64_t product);
    // Whether a device with these ids is attached (nothing is opened).
    bool IsPresent(int64_t vendor, int64_t product);

    bool IsOpen() const { return handle != nullptr; }
    // Set when the ids (a vendor id without a product id) fitted several devices: which one was taken.
    const wxString& GetMatchNote() const { return matchNote; }
    // The device the last Open took, as the user can find it with the system's tools: "USB device
    // 09a3:0102", and how many fitted when there were several. Empty before an Open succeeded.
    const wxString& GetChosenDevice() const { return chosenDevice; }
    uint32_t GetInEndpoint() const { return inEndpoint; }
    uint32_t GetOutEndpoint() const { return outEndpoint; }
    uint8_t GetInterface() const { return interfaceNumber; }

    static constexpr unsigned kWriteTimeoutMs = 10000;
    static constexpr unsigned kWriteSliceMs = 250;
    static constexpr unsigned kReadTimeoutMs = 1000;
    static constexpr int kReadTries = 3;
    static constexpr int kReadRetryWaitMs = 50;

private:
    void ScanAltSetting(const struct libusb_interface_descriptor& alt);
    void DescribeDevice(libusb_device* device, bool* bulkOut, bool* printer);
    libusb_device* FindDevice(libusb_device** list, ssize_t count, int64_t vendor, int64_t product);
    // use(device) on the first device with these ids while the device list is held; false
    // when there is no such device.
    template <typename Use>
    bool WithDevice(int64_t vendor, int64_t product, Use use);

    // Starts the library once; false when it could not start.
    bool Start();

    const Api* api;
    bool started = false;
    bool initialised = false;
    libusb_device** deviceList = nullptr;
    libusb_device_handle* handle = nullptr;
    int64_t vendorId = 0;
    int64_t productId = 0;
    uint32_t inEndpoint = 0;
    uint32_t outEndpoint = 0;
    uint8_t interfaceNumber = 0;
    bool claimed = false;
    wxString matchNote;
    int matchCount = 0;
    wxString chosenDevice;
};
