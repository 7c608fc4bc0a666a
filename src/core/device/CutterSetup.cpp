/*
 * Supplies the choices and rules for picking a cutter, its port and its serial settings. Maker and
 * model lists come from one walk over the definition members of a zip package, which hands each
 * member to a callback. Port texts are built from the serial ports found plus the network and USB
 * entries, and PortRules later turns such a text back into a device type. Serial values are
 * translated to list positions and back. On a change of model, the defaults read through cPlotter
 * are compared with the current values to decide whether those are kept, replaced or asked about.
 */
#include "device/CutterSetup.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>

namespace cutter {

namespace {

// Compares by character code, so capitals sort ahead of small letters: "Zeta" comes before
// "alpha".
void SortByCode(Names& names)
{
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
}

// FindEntry ignores case, so of "Abc" and "ABC" only the spelling met first is kept.
void AddOnce(Names& names, const wxString& name)
{
    if (FindEntry(names, name) < 0)
        names.push_back(name);
}

// A null parent gives null, so lookups can be chained without a check between them. Text and
// comment nodes are skipped.
wxXmlNode* ElementChild(wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* n = parent ? parent->GetChildren() : nullptr; n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == name)
            return n;
    return nullptr;
}

bool HasElementChild(wxXmlNode* node)
{
    for (wxXmlNode* n = node->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE)
            return true;
    return false;
}

// Runs each(store, manufacturer) for every definition member until it returns false; the
// manufacturer text carries over from a member that names none.
template <class Each>
void ForEachDefinition(const wxString& packagePath, Each each)
{
    // Silences wxWidgets log messages until the walk returns, so a member that fails to load
    // raises none.
    wxLogNull quiet;
    cXmlStore store;
    store.ZipOpen(packagePath, "*.xml");
    wxString manufacturer;
    for (wxString name = store.ZipNextMember(); !name.empty(); name = store.ZipNextMember()) {
        wxInputStream* in = store.ZipOpenMember(name);
        bool loaded = in && store.LoadStream(in);
        if (loaded) {
            store.GoToRoot();
            store.GetString("Manufacturer", &manufacturer);
        }
        // A member that fails to load still reaches the callback, with a null store and the
        // manufacturer text left from before it, so callbacks must test the store.
        bool more = each(loaded ? &store : nullptr, manufacturer);
        // Both closes come before the test of more, so a callback that stops the walk leaves no
        // member open.
        store.Close();
        store.ZipCloseMember();
        if (!more)
            break;
    }
    store.ZipClose();
}

// Collects every serial port the port list reports.
Names* collecting = nullptr;
// The port listing takes a plain function with no context argument, so the target list is passed
// through the collecting pointer.
void CollectPort(const wxString& path)
{
    if (collecting)
        AddOnce(*collecting, path);
}

}  // namespace

int FindEntry(const Names& list, const wxString& text)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].IsSameAs(text, false))
            return int(i);
    return -1;
}

Names ListManufacturers(const wxString& packagePath)
{
    Names names;
    ForEachDefinition(packagePath, [&](cXmlStore*, const wxString& manufacturer) {
        AddOnce(names, manufacturer);
        return true;
    });
    SortByCode(names);
    return names;
}

Names ListModels(const wxString& packagePath, const wxString& manufacturer)
{
    Names names;
    ForEachDefinition(packagePath, [&](cXmlStore* store, const wxString& m) {
        // This match is exact, case included, unlike the one in AddOnce.
        if (!store || m != manufacturer)
            return true;
        wxXmlNode* root = store->GetDocument() ? store->GetDocument()->GetRoot() : nullptr;
        wxXmlNode* models = ElementChild(root, "Models");
        for (wxXmlNode* n = models ? models->GetChildren() : nullptr; n; n = n->GetNext()) {
            if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != "Plotter")
                continue;
            // An empty "Plotter" ends the list, as it ends the driver's own search.
            if (!HasElementChild(n))
                break;
            wxXmlNode* nameNode = ElementChild(n, "Name");
            AddOnce(names, nameNode ? nameNode->GetNodeContent() : wxString());
        }
        // Ends the walk at the first readable member of this manufacturer; models in a later
        // member of the same name are not read.
        return false;
    });
    SortByCode(names);
    return names;
}

Names ListSerialPorts(const wxString& root)
{
    Names names;
    collecting = &names;
    cPort::ListSerialPortsFrom(root, &CollectPort);
    // The pointer refers to a local list, so it must be cleared before that list goes out of
    // scope.
    collecting = nullptr;
    return names;
}

// Serial ports come first without repeats, then the network entry, then USB entries if vendorId is
// not 0. The endings must stay in step with those PortRules looks for: maker "Abc" gives
// "Abc-USB", or "Abc-USB 1" to "Abc-USB 4" for the one vendor with four.
Names BuildPortList(const Names& serialPorts, const wxString& manufacturer, uint32_t vendorId)
{
    Names list;
    for (const wxString& p : serialPorts)
        AddOnce(list, p);
    list.push_back("TCP/IP");
    if (vendorId == 2463) {
        for (int i = 1; i <= 4; ++i)
            list.push_back(wxString::Format("%s-USB %d", manufacturer, i));
    } else if (vendorId != 0) {
        list.push_back(manufacturer + "-USB");
    }
    return list;
}

// Undoes the renaming in PortRules, which stores the network port as "TCPIP" while the list shows
// "TCP/IP".
wxString StoredPortText(const wxString& portName, int32_t deviceType)
{
    return deviceType == cPort::kTcpIp ? wxString("TCP/IP") : portName;
}

// The tests run in order and the last match wins, so their order matters: "/dev/cu.Abc-USB" is
// first taken as USB by its ending, then becomes serial because it contains "/dev". Matching is
// case-sensitive.
PortKind PortRules(const wxString& p)
{
    PortKind k;
    k.portName = p;
    bool matched = false;
    for (const char* end : {"-USB", "-USB 1", "-USB 2", "-USB 3", "-USB 4"})
        if (p.EndsWith(end)) {
            k = {p, cPort::kUsb};
            matched = true;
        }
    if (p == "TCP/IP") {
        k = {"TCPIP", cPort::kTcpIp};
        matched = true;
    }
    // This text also ends in "-USB", so the loop has already marked it kUsb; the later test
    // overrides that.
    if (p == "Graphtec-USB") {
        k = {"Graphtec-USB", cPort::kGraphtecUsb};
        matched = true;
    }
    if (p.Contains("COM") || p.Contains("LPT")) {
        k = {p, cPort::kSerial};
        matched = true;
    }
    if (p.Contains("/dev")) {
        k = {p, cPort::kSerial};
        matched = true;
    }
    if (!matched)
        k = {p, cPort::kNone};
    return k;
}

bool IsSerialPortText(const wxString& text)
{
    return text.Contains("/dev");
}

const char* const kBaudEntries[9] = {"600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const char* const kParityEntries[3] = {"NON", "ODD", "EVEN"};
const char* const kDataBitEntries[2] = {"7", "8"};
const char* const kStopBitEntries[2] = {"1", "2"};
const char* const kHandshakeEntries[3] = {"Hardware (RTS/CTS)", "Software (XON/XOFF)", "None"};

// Compares as text and returns the position: 9600 in kBaudEntries gives 4, and a value not listed
// gives -1.
int NumberEntry(const char* const* entries, int count, int32_t value)
{
    wxString text = wxString::Format("%d", value);
    for (int i = 0; i < count; ++i)
        if (text == entries[i])
            return i;
    return -1;
}

int HandshakeEntry(int32_t hardware)
{
    switch (hardware) {
    case 1: return 0;
    case 2: return 1;
    case 0: return 2;
    default: return -1;
    }
}

// Inverse of HandshakeEntry. An entry of -1 returns previous, so a stored value the list cannot
// show survives unchanged.
int32_t HandshakeOfEntry(int entry, int32_t previous)
{
    switch (entry) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    default: return previous;
    }
}

// Either handshake raises dtr and rts and leaves the other lines as passed in; "None" resets them
// all to the defaults of Lines, and any other entry changes nothing.
Lines HandshakeLines(int entry, Lines lines)
{
    if (entry == 0 || entry == 1) {
        lines.dtr = true;
        lines.rts = true;
    } else if (entry == 2) {
        lines = Lines{};
    }
    return lines;
}

ModelDefaults ReadModelDefaults(cDocument* doc, const wxString& manufacturer, const wxString& model)
{
    cPlotter p(doc);
    p.LoadDriverDefinition(manufacturer, model);
    ModelDefaults d;
    d.bladeOffset = p.defaultBladeOffset;
    d.forwardAfterCut = p.forwardAfterCut;
    d.rewindAfterForward = p.rewindAfterForward;
    d.rotate90 = p.GetDefaultRotate90();
    d.baud = p.GetDefaultBaud();
    // Filled by position, so the order rts, cts, dtr, dsr must match Lines.
    d.lines = Lines{p.rts != 0, p.cts != 0, p.dtr != 0, p.dsr != 0};
    d.laserX = p.laserXOffset;
    d.laserY = p.laserYOffset;
    d.laserMark = p.laserRegmarkSize;
    d.vendorId = p.vendorID;
    d.productId = p.productID;
    d.calibrationLength = p.GetCalibrationLength();
    d.calibrationWidth = p.GetCalibrationWidth();
    d.information = p.modelInformation;
    d.feedDialogAllowed = p.ShowFeedDialogAllowed();
    d.curveResolution = p.curveResolution;
    d.optimizeData = p.optimizeDataStream != 0;
    d.maxLength = p.GetMaxLength();
    d.maxWidth = p.GetMaxWidth();
    return d;
}

// Length becomes X and width becomes Y; DecideUserValues relies on this pairing when it compares.
UserValues DefaultsAsUserValues(const ModelDefaults& d)
{
    UserValues u;
    u.calibrationX = d.calibrationLength;
    u.calibrationY = d.calibrationWidth;
    u.laserX = d.laserX;
    u.laserY = d.laserY;
    u.laserMark = d.laserMark;
    return u;
}

namespace {
bool Same(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}
}

// With nominal sizes 500 and 300, a current 501 and 300 counts as calibrated and gives Ask, while
// 0 and 300 counts as uncalibrated. Replace results only if the laser values match the old
// defaults too.
KeepRule DecideUserValues(const wxString& openedManufacturer, const wxString& openedModel,
                          const wxString& manufacturer, const wxString& model, const UserValues& current,
                          const UserValues& openedDefaults)
{
    if (!openedManufacturer.empty() && manufacturer == openedManufacturer && model == openedModel)
        return KeepRule::Keep;
    // Uncalibrated (0) or the old model's nominal sizes mean no calibration of the user's own.
    bool calibrated = !((current.calibrationX <= 0 || current.calibrationY <= 0) ||
                        (Same(current.calibrationX, openedDefaults.calibrationX) &&
                         Same(current.calibrationY, openedDefaults.calibrationY)));
    bool laserOwn = !(Same(current.laserX, openedDefaults.laserX) && Same(current.laserY, openedDefaults.laserY) &&
                      Same(current.laserMark, openedDefaults.laserMark));
    return (calibrated || laserOwn) ? KeepRule::Ask : KeepRule::Replace;
}

wxString DroppedPortText(const wxString& port, const wxString& manufacturer, const wxString& model)
{
    return "The port \"" + port + "\" is not in the port list of " + ModelTitle(manufacturer, model) +
           ", so no port is chosen now: nothing can be sent to the cutter. Choose the port it is connected to.";
}

// Avoids naming the maker twice, ignoring case: "Abc" with "ABC 60" gives "ABC 60", with "X60" it
// gives "Abc X60".
wxString ModelTitle(const wxString& manufacturer, const wxString& model)
{
    const wxString maker = manufacturer.Strip(wxString::both);
    if (maker.empty() || model.Lower().StartsWith(maker.Lower()))
        return model;
    return maker + " " + model;
}

}  // namespace cutter
