// Rules of choosing the cutter and its connection, without any window: the manufacturer, model
// and port lists, the port kind of a chosen port text, the serial settings' mappings, the
// handshake rule, and the driver defaults of a model.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

class cDocument;

namespace cutter {

using Names = std::vector<wxString>;

// Index of the entry equal to text without regard to case; -1 when none.
int FindEntry(const Names& list, const wxString& text);

// One name per manufacturer of the driver definitions ("*.xml" members) in the package, compared
// without case (the first spelling wins), sorted by character code. A member without a
// "Manufacturer" counts as naming the one read before it.
Names ListManufacturers(const wxString& packagePath);

// The model names of the first definition whose "Manufacturer" equals the name exactly, once
// each (without case), sorted by character code. Empty when no definition matches.
Names ListModels(const wxString& packagePath, const wxString& manufacturer);

// The serial ports of this machine below root ("/" on a running system), once each.
Names ListSerialPorts(const wxString& root = "/");

// The port list: the serial ports (once each, without case), "TCP/IP", then the USB entries of
// the manufacturer: four numbered ones for vendor id 2463, one "-USB" entry for any other vendor
// id, none for 0.
Names BuildPortList(const Names& serialPorts, const wxString& manufacturer, uint32_t vendorId);

// The text the port choice selects for the stored "PortName" and "DeviceType".
wxString StoredPortText(const wxString& portName, int32_t deviceType);

// "PortName" and "DeviceType" of a chosen port text.
struct PortKind {
    wxString portName;
    int32_t deviceType = 4;
};
PortKind PortRules(const wxString& text);

// The serial settings apply only to a device path.
bool IsSerialPortText(const wxString& text);

// The entries of the serial choices and the mappings of their keys.
extern const char* const kBaudEntries[9];
extern const char* const kParityEntries[3];
extern const char* const kDataBitEntries[2];
extern const char* const kStopBitEntries[2];
extern const char* const kHandshakeEntries[3];
// The entry of a number choice for a stored value ("%d"); -1 when none matches.
int NumberEntry(const char* const* entries, int count, int32_t value);
// "Hardware": 1 RTS/CTS is entry 0, 2 XON/XOFF entry 1, 0 none entry 2; -1 for other values.
int HandshakeEntry(int32_t hardware);
// Back: entry 0, 1, 2 give 1, 2, 0; no entry keeps the value.
int32_t HandshakeOfEntry(int entry, int32_t previous);

// The modem lines that follow a handshake pick: a handshake raises DTR and RTS and keeps DSR and
// CTS; "None" lowers all four.
struct Lines {
    bool rts = false, cts = false, dtr = false, dsr = false;
};
Lines HandshakeLines(int entry, Lines lines);

// The curve-resolution slider shows 120 minus the resolution.
inline int SliderOfResolution(int32_t resolution) { return 120 - resolution; }
inline int32_t ResolutionOfSlider(int slider) { return 120 - slider; }

// What a model's driver definition offers as defaults.
struct ModelDefaults {
    double bladeOffset = 0.0;
    double forwardAfterCut = 110.0, rewindAfterForward = 90.0;
    bool rotate90 = true;
    int32_t baud = 9600;
    Lines lines{true, true, true, false};
    double laserX = 0.0, laserY = 0.0, laserMark = 10.0;
    uint32_t vendorId = 0, productId = 0;
    double calibrationLength = 500.0, calibrationWidth = 300.0;
    wxString information;
    bool feedDialogAllowed = true;
    int32_t curveResolution = 25;
    bool optimizeData = false;
    double maxLength = 0.0, maxWidth = 0.0;   // the media the model takes, mm
};
ModelDefaults ReadModelDefaults(cDocument* doc, const wxString& manufacturer, const wxString& model);

// The user's own calibration and laser values.
struct UserValues {
    double calibrationX = 0.0, calibrationY = 0.0;
    double laserX = 0.0, laserY = 0.0, laserMark = 10.0;
};
UserValues DefaultsAsUserValues(const ModelDefaults& d);

// What a model pick does to the user's calibration and laser values.
enum class KeepRule {
    Keep,      // the model is the one the user had: the values stay
    Replace,   // nothing of the user's own would be lost: take the new model's values
    Ask,       // the user set values of their own: ask before replacing them
};
// opened*: the cutter the dialog opened with and its driver defaults; current: the values the
// dialog holds now.
KeepRule DecideUserValues(const wxString& openedManufacturer, const wxString& openedModel,
                          const wxString& manufacturer, const wxString& model, const UserValues& current,
                          const UserValues& openedDefaults);

// What the cutter dialog says when a manufacturer or model pick dropped the chosen port, which the
// new port list does not offer.
wxString DroppedPortText(const wxString& port, const wxString& manufacturer, const wxString& model);

// The name a question shows for a model: the model's name, which mostly holds the maker already
// ("Roland GX-300"), else the maker and the model ("Generic HP-GL cutter 600 mm").
wxString ModelTitle(const wxString& manufacturer, const wxString& model);

}  // namespace cutter
