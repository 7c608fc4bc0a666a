// Driver definitions: one XML document per manufacturer inside "drivers.pkg", with model-level
// overrides. Values follow the settings store's rules ("-" and "CLEAR" empty a value).
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <cstdio>

namespace {

// Device steps are rounded the document's way (RoundDecimals), to hundredths.
double RoundTo2(double v)
{
    return RoundDecimals(v, 2);
}

// Picks how ReadDriverConfig converts a key's text and which type it writes at the entry's offset.
// PushIds and Steps name no member; they hold a place in the reading order.
enum class Kind { Switch, Int, UInt, Real, Mode, Language, PushIds, Steps };

// The offset counts bytes from the start of cPlotter, and nothing checks it against the kind.
// Switch must point at a uint8_t, Int at an int32_t, UInt at a uint32_t and Real at a double, or
// the read overwrites neighbouring members.
struct ConfigKey {
    const char* key;
    Kind kind;
    std::size_t offset;
};

#define SW(k, f) {k, Kind::Switch, offsetof(cPlotter, f)}
#define IN(k, f) {k, Kind::Int, offsetof(cPlotter, f)}
#define UI(k, f) {k, Kind::UInt, offsetof(cPlotter, f)}
#define RE(k, f) {k, Kind::Real, offsetof(cPlotter, f)}

// In the order they are read; the two pseudo entries mark where the USB ids and the steps per
// millimetre are brought up to date.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
// The Steps entry has to stay below XResolution and YResolution, because RecomputeSteps works from
// the values those two entries have just stored.
const ConfigKey kConfigKeys[] = {
    SW("IsColourPrinter", isColourPrinter),
    SW("NoDialogAfterCut", noDialogAfterCut),
    SW("ActAsPrinterDriver", actAsPrinterDriver),
    IN("CurveResolution", curveResolution),
    SW("SwapAxis", swapAxis),
    IN("ReadoffTimer", readoffTimer),
    UI("VendorID", vendorID),
    UI("ProductID", productID),
    IN("InPipe", inPipe),
    IN("OutPipe", outPipe),
    SW("ForcedMovement", forcedMovement),
    SW("ForcedPenDown", forcedPenDown),
    SW("ForcedWriteInitCmd", forcedWriteInitCmd),
    SW("ForcedWriteStartCmd", forcedWriteStartCmd),
    SW("ForcedWriteEndCmd", forcedWriteEndCmd),
    SW("UseJogTimer", useJogTimer),
    SW("EnableManualReadoff", enableManualReadoff),
    SW("EnableTestfeed", enableTestfeed),
    SW("EnableTestcut", enableTestcut),
    SW("OptimizeDataStream", optimizeDataStream),
    RE("ForwardAfterCut", forwardAfterCut),
    RE("RewindAfterForward", rewindAfterForward),
    SW("Rotate90", driverRotate90),
    RE("DefaultBladeOffset", defaultBladeOffset),
    IN("DefaultBaud", defaultBaud),
    {"", Kind::PushIds, 0},
    SW("RTS", rts),
    SW("CTS", cts),
    SW("DTR", dtr),
    SW("DSR", dsr),
    {"CoordinateMode", Kind::Mode, offsetof(cPlotter, coordinateMode)},
    {"Language", Kind::Language, offsetof(cPlotter, language)},
    RE("LaserXOffset", laserXOffset),
    RE("LaserYOffset", laserYOffset),
    RE("LaserRegmarkSize", laserRegmarkSize),
    RE("XResolution", xResolution),
    RE("YResolution", yResolution),
    {"", Kind::Steps, 0},
    IN("MinSpeed", minSpeed),
    IN("MaxSpeed", maxSpeed),
    IN("StepSpeed", stepSpeed),
    IN("MinForce", minForce),
    IN("MaxForce", maxForce),
    IN("StepForce", stepForce),
    SW("SagaContourcut", sagaContourcut),
    SW("KaxingContourcut", kaxingContourcut),
    SW("CotekContourcut", cotekContourcut),
    SW("TenethContourcut", tenethContourcut),
    SW("HaiwojiaContourcut", haiwojiaContourcut),
    SW("FoisonContourcut", foisonContourcut),
    RE("CalibrationWidth", calibrationWidth),
    RE("CalibrationLength", calibrationLength),
    SW("FeedLength", feedLength),
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef SW
#undef IN
#undef UI
#undef RE

// The index of a name is the number kept in the language member, so the order matters: "DMPL" is
// 3, the value ParseMediaReply tests for. A new name goes at the end, and the loop limit in
// ReadDriverConfig grows with it.
const char* const kLanguages[] = {"HPGL2", "HPGL", "MHGL", "DMPL", "SUGL", "MIGL", "KONG", "WILD"};

// Text and comment nodes do not count, so a "Plotter" holding nothing but white space is treated
// as empty.
bool HasElementChild(const wxXmlNode* n)
{
    for (const wxXmlNode* c = n->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE)
            return true;
    return false;
}

}  // namespace

// Resolution is millimetres per step, so its inverse is steps per millimetre: 0.025 gives 40, and
// 0.03 gives 33.33 after rounding. A resolution of 0 gives 0 steps instead of a division by zero,
// and CheckDefinition then refuses the definition.
void cPlotter::RecomputeSteps()
{
    stepsPerMm[0] = xResolution != 0 ? RoundTo2(1.0 / xResolution) : 0.0;
    stepsPerMm[1] = yResolution != 0 ? RoundTo2(1.0 / yResolution) : 0.0;
}

// Sets the baseline that a definition is read over, and that stays in force when none is found or
// the one found is refused. The port, the head position and the origin are left alone here.
void cPlotter::ResetPlotter()
{
    modelName.clear();
    modelInformation.clear();
    language = 0;
    isColourPrinter = 0;
    coordinateMode = 0;
    noDialogAfterCut = actAsPrinterDriver = optimizeDataStream = swapAxis = 0;
    readoffTimer = 250;
    enableTestfeed = enableTestcut = enableManualReadoff = 1;
    inPipe = outPipe = 0;
    forcedMovement = forcedPenDown = forcedWriteInitCmd = forcedWriteStartCmd = forcedWriteEndCmd = 0;
    useJogTimer = feedLength = 0;
    curveResolution = 25;
    forwardAfterCut = 110.0;
    rewindAfterForward = 90.0;
    // A vendor id of 0 stands for no ids given: LoadDriverDefinition then leaves the port's ids
    // untouched.
    vendorID = productID = 0;
    defaultBaud = 9600;
    defaultBladeOffset = 0.0;
    driverRotate90 = 1;
    rts = cts = dtr = 1;
    dsr = 0;
    maxLength = 25000.0;
    maxWidth = 600.0;
    xResolution = yResolution = 0.025;
    laserXOffset = laserYOffset = 0.0;
    laserRegmarkSize = 10.0;
    // Must agree with the resolution set above: 1 / 0.025 = 40.
    stepsPerMm[0] = stepsPerMm[1] = 40.0;
    // CheckDefinition refuses a speed or force step of exactly 0, so the -1 set here passes it.
    minSpeed = maxSpeed = stepSpeed = -1;
    minForce = maxForce = stepForce = -1;
    sagaContourcut = kaxingContourcut = cotekContourcut = 0;
    tenethContourcut = haiwojiaContourcut = foisonContourcut = 0;
    calibrationWidth = 300.0;
    calibrationLength = 500.0;
    for (wxString* s : {&startCmd, &endCmd, &initialise, &afterCutCmd, &outputHardclip, &enableLaser,
                        &toolUp, &toolDown, &cutAbsolute, &cutRelative, &velocityCmd, &forceCmd,
                        &pageFeed, &cutoffTool, &delimiter, &terminator})
        s->clear();
}

// Gives a device that works without a definition a basic command set. ResetPlotter has to run
// first, since it clears the command strings filled in below. LoadDriverDefinition calls
// ResetPlotter directly, so a loaded definition does not start from these commands.
void cPlotter::ResetDriverDefaults()
{
    ResetPlotter();
    toolUp = "PU";
    toolDown = "PD";
    pageFeed = "!PG";
    delimiter = ",";
    terminator = ";";
    swapAxis = 0;
    optimizeDataStream = 0;
    xResolution = yResolution = 0.025;
    stepsPerMm[0] = stepsPerMm[1] = 40.0;
    currentPoint[0] = currentPoint[1] = 0;
    originOffset[0] = originOffset[1] = 0;
}

// Walks kConfigKeys in order and writes each value straight into the member at its offset. It can
// run twice in one load, first for the manufacturer's "Config" and then for the model's, so the
// second pass overrides the first.
void cPlotter::ReadDriverConfig(cXmlStore* store)
{
    // The table's offsets are in bytes, hence the char pointer.
    char* base = reinterpret_cast<char*>(this);
    for (const ConfigKey& k : kConfigKeys) {
        switch (k.kind) {
        case Kind::Switch:
            store->GetBool(k.key, reinterpret_cast<uint8_t*>(base + k.offset));
            break;
        case Kind::Int:
            store->GetInt(k.key, reinterpret_cast<int32_t*>(base + k.offset));
            break;
        case Kind::UInt:
            store->GetUInt(k.key, reinterpret_cast<uint32_t*>(base + k.offset));
            break;
        case Kind::Real:
            store->GetDouble(k.key, reinterpret_cast<double*>(base + k.offset));
            break;
        // Text other than "ABS" or "REL" changes nothing, so the mode set before this pass stays.
        case Kind::Mode: {
            wxString v = store->GetValue(k.key);
            if (v == "ABS") coordinateMode = 0;
            else if (v == "REL") coordinateMode = 1;
            break;
        }
        // The whole name must match, so "HPGL" is not taken for "HPGL2". An unknown name keeps the
        // language already set.
        case Kind::Language: {
            wxString v = store->GetValue(k.key);
            for (int i = 0; i < 8; ++i)
                if (v == kLanguages[i])
                    language = i;
            break;
        }
        case Kind::PushIds:
            // The ids go to the port once the whole definition is known to be usable.
            break;
        case Kind::Steps:
            RecomputeSteps();
            break;
        }
    }
    // Both are held in device steps, so figures from before the resolution changed would now mean
    // other distances.
    currentPoint[0] = currentPoint[1] = 0;
    originOffset[0] = originOffset[1] = 0;
}

// Reads the command strings and then expands the placeholders in three of them. The terminator is
// finished first because the initialise string is built with it.
void cPlotter::ReadDriverCommands(cXmlStore* store)
{
    store->GetString("StartCmd", &startCmd);
    store->GetString("EndCmd", &endCmd);
    store->GetString("Initialise", &initialise);
    store->GetString("AfterCutCmd", &afterCutCmd);
    store->GetString("Output_Hardclip", &outputHardclip);
    store->GetString("Enable_Laser", &enableLaser);
    store->GetString("Tool_Up", &toolUp);
    store->GetString("Tool_Down", &toolDown);
    store->GetString("Cut_Absolute", &cutAbsolute);
    store->GetString("Cut_Relative", &cutRelative);
    store->GetString("Velocity", &velocityCmd);
    store->GetString("Force", &forceCmd);
    store->GetString("PageFeed", &pageFeed);
    store->GetString("Cutoff_Tool", &cutoffTool);
    store->GetString("Delimiter", &delimiter);
    store->GetString("Terminator", &terminator);
    terminator.Replace("0x20", " ");
    // Each backslash stands for the terminator: with ";" the text "IN\PA\" becomes "IN;PA;".
    // Running this before the "0x20" replacement would put that raw text into the command.
    initialise.Replace("\\", terminator);
    // The four characters "0x1B" become the single escape character, code 27.
    startCmd.Replace("0x1B", wxString(wxUniChar(27)));
}

// Refuses what would make every conversion meaningless or divide by zero.
wxString cPlotter::CheckDefinition() const
{
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused too, as any comparison with
    // NaN is false.
    if (!(xResolution > 0) || !(yResolution > 0) || !std::isfinite(xResolution) || !std::isfinite(yResolution))
        return "its resolution is not above 0";
    // A positive resolution can still fail here: 300 gives 1 / 300 = 0.0033, which rounds to 0
    // steps.
    if (!(stepsPerMm[0] > 0) || !(stepsPerMm[1] > 0) || !std::isfinite(stepsPerMm[0]) || !std::isfinite(stepsPerMm[1]))
        return "its resolution gives no device steps per millimetre";
    if (stepSpeed == 0)
        return "its speed step is 0";
    if (stepForce == 0)
        return "its force step is 0";
    // An empty text means the definition is usable; the caller tests for exactly that.
    return wxString();
}

namespace {

// False only when the XML text cannot hold the text as an element's content: a plain ASCII
// text that appears nowhere in it, written without character references and not in UTF-16.
// Every other definition is read to find out.
bool MayHoldText(const std::string& xml, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::string want(utf8.data(), utf8.length());
    // Such characters can be stored as entities or in another encoding, so a byte search that
    // misses them proves nothing.
    for (char c : want)
        if (static_cast<unsigned char>(c) >= 128 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            return true;
    // An ampersand may start a reference that spells a plain letter, as "&#65;" does for "A", and
    // zero bytes point to UTF-16. Either way the bytes cannot rule the name out.
    if (xml.find('&') != std::string::npos || xml.find('\0') != std::string::npos)
        return true;
    return xml.find(want) != std::string::npos;
}

}  // namespace

// Finds the manufacturer's document, reads its general sections, lays the matching model's over
// them, checks the result and only then hands the USB ids to the port. An empty manufacturer
// changes nothing; an unknown one leaves the ResetPlotter values without a message.
void cPlotter::LoadDriverDefinition(const wxString& manufacturer, const wxString& model)
{
    if (manufacturer.empty())
        return;
    ResetPlotter();
    // Silences wxWidgets logging until the function returns, so a member that fails to parse is
    // passed over quietly.
    wxLogNull quiet;
    cXmlStore store;
    store.ZipOpen(cXmlStore::GetResourcesDir() + "/drivers.pkg", "*.xml");
    bool found = false;
    for (wxString name = store.ZipNextMember(); !name.empty(); name = store.ZipNextMember()) {
        wxInputStream* in = store.ZipOpenMember(name);
        // Spares a full XML parse for members that cannot name this manufacturer. A hit proves
        // nothing yet, as the exact comparison follows after parsing.
        if (in && !MayHoldText(store.ZipMemberBytes(), manufacturer)) {
            store.ZipCloseMember();
            continue;
        }
        if (in && store.LoadStream(in)) {
            store.GoToRoot();
            wxString m;
            store.GetString("Manufacturer", &m);
            if (m == manufacturer) {
                found = true;
                // Leaves the document loaded, because the sections are read from it below.
                break;
            }
        }
        store.ZipCloseMember();
        store.Close();
    }
    if (!found) {
        store.ZipClose();
        return;
    }

    store.GoToRoot();
    // The general sections go first so that the model's own values, read later, win.
    ReadConfigAndCommands(&store);

    if (!model.empty()) {
        store.PushNode();
        if (store.EnterChild("Models")) {
            // Comments and other non-element nodes are skipped; only an empty "Plotter" ends
            // the search early.
            for (wxXmlNode* n = store.GetCursor(); n; n = store.NextSibling() ? store.GetCursor() : nullptr) {
                if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != "Plotter")
                    continue;
                if (!HasElementChild(n))
                    break;
                // The cursor stands on this "Plotter", so entering finds this one.
                store.PushNode();
                wxString name;
                if (store.EnterChild("Plotter"))
                    store.GetString("Name", &name);
                bool match = name == model;
                // The first entry with this exact name is used. If none matches, the
                // manufacturer's values stand and modelName stays empty.
                if (match) {
                    store.GetString("Name", &modelName);
                    store.GetString("Information", &modelInformation);
                    store.GetDouble("MaxWidth", &maxWidth);
                    store.GetDouble("MaxLength", &maxLength);
                    ReadConfigAndCommands(&store);
                }
                // Returns the cursor to the "Plotter" itself before the loop moves to its next
                // sibling; otherwise the step would start from inside the entry.
                store.PopNode();
                if (match)
                    break;
            }
        }
        store.PopNode();
    }
    store.Close();
    store.ZipClose();

    // Checked after both passes, so a model can supply or correct a value that the general section
    // lacks.
    wxString fault = CheckDefinition();
    if (!fault.empty()) {
        // Drops the refused values as a whole, so no conversion runs on part of them. The return
        // below also keeps its ids from the port.
        ResetPlotter();
        wxString text = wxString::Format("The driver definition of \"%s\"%s cannot be used: %s.",
                                         manufacturer, model.empty() ? wxString() : " " + model, fault);
        cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
        if (frame)
            frame->ShowMessageText(text, "Orvane");
        else
            fprintf(stderr, "%s\n", (const char*)text.utf8_str());
        return;
    }
    // A definition without USB ids leaves the user's ids alone; one with a vendor id but no
    // product id takes any device of that vendor (product id 0).
    if (port && vendorID) {
        port->SetVendorID(int32_t(vendorID));
        port->SetProductID(int32_t(productID));
    }
}

// Both sections are children of the node the cursor stands on, so the position is saved and
// restored around each one. The pop also runs when a section is absent, which keeps pushes and
// pops paired; that section's values then stay as they were.
void cPlotter::ReadConfigAndCommands(cXmlStore* store)
{
    store->PushNode();
    if (store->EnterChild("Config"))
        ReadDriverConfig(store);
    store->PopNode();
    store->PushNode();
    if (store->EnterChild("Commands"))
        ReadDriverCommands(store);
    store->PopNode();
}
