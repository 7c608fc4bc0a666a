/*
 * Carries a job's bytes to the cutter over a serial line, USB, TCP/IP or into a file, and reads
 * replies back. OpenPort prepares the link the settings name, the Send methods collect text in
 * outBuffer, and FlushOutput hands it to Deliver, which picks spool, TCP buffer, file or direct
 * link. EndJob sends what still waits and closes everything. errorFlag and abortFlag are shared by
 * all these steps: once one is set, later output is dropped and a named file keeps its old
 * content. A text sent with no job open brackets itself with OpenPort and EndJob, except on a file
 * port.
 */
#include "device/cPort.h"
#include "device/Decimal.h"

#include "device/cUsbDevice.h"
#include "platform/Paths.h"
#include "settings/cXmlStore.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns a reference to the one hook all ports share, so SetWaitHook can assign through it. An
// empty function is the normal start state, which is why callers test it before calling.
std::function<void()>& WaitHook()
{
    static std::function<void()> hook;
    return hook;
}

// How often a long wait comes back for the wait hook.
constexpr int kWaitSliceMs = 40;

}  // namespace

void cPort::SetWaitHook(std::function<void()> hook)
{
    WaitHook() = std::move(hook);
}

// Waits for fd in short polls so that the stop flag is looked at and the hook runs between them.
// Returns the revents bits when something happened, 0 on timeout, -1 when poll fails and
// kWaitStopped on a stop. A timeout of 0 or less still polls once without waiting.
int cPort::WaitFor(int fd, short events, int timeoutMs, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    // The end is a fixed point on a clock that never jumps, so interrupted polls and time spent in
    // the hook don't lengthen the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (stop && stop->load())
            return kWaitStopped;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int slice = int(std::max<long long>(0, std::min<long long>(left, kWaitSliceMs)));
        struct pollfd p = {fd, events, 0};
        int rc = poll(&p, 1, slice);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        if (rc > 0)
            return p.revents;
        // left was measured before the poll, so a remainder of one slice or less has just been
        // waited out in full. With 100 ms and a quick hook the slices are about 40, 40 and 20 ms;
        // the hook runs after the first two and the third returns 0.
        if (left <= kWaitSliceMs)
            return 0;
        if (WaitHook())
            WaitHook()();
    }
}

void cPort::Waiting()
{
    if (WaitHook())
        WaitHook()();
}

const char* const cPort::kNoPortText =
    "No port is chosen for the cutter, so nothing was sent to it.\n\nChoose the port the cutter is connected "
    "to in Settings > Cutter, then try again.";

namespace {
bool keepPortFiles = false;
bool temporaryFiles = false;
}  // namespace

void cPort::UseTemporaryFiles(bool on) { temporaryFiles = on; }

// Tells from the settings alone whether a job could go anywhere. Serial needs a port name, TCP/IP
// an address; a USB type passes without either, since its device is looked up by ids. Types not
// listed count as no port.
bool cPort::NoPort(int32_t type, const wxString& name, const wxString& address)
{
    switch (type) {
    case kSerial:
    case kSerialSilent:
        return name.empty();
    case kTcpIp:
        return address.empty();
    case kFile:
        // A file port that names no file writes where nobody finds the job, unless its jobs go to
        // temporary files for a reader (the inspect tool, tests).
        return name.empty() && !temporaryFiles;
    case kUsb:
    case kGraphtecUsb:
        return false;
    default:
        return true;
    }
}

// Answers the same question from the stored settings without creating a cPort, whose destructor
// would save settings and end a job. A missing DeviceType leaves kNone, which counts as no port.
bool cPort::NoPortStored()
{
    wxString name, address;
    int32_t type = kNone;
    cXmlStore store;
    bool defaults = store.OpenConfig();
    store.GetString("PortName", &name);
    store.GetString("TcpIp", &address);
    store.GetInt("DeviceType", &type);
    store.CloseConfig(defaults, false);
    return NoPort(type, name, address);
}

cPort::cPort()
{
    LoadPortSettings();
    usb = std::make_unique<cUsbDevice>();
}

namespace {
// Deletes a port file unless KeepFiles asked to keep them; an empty path or a file already gone is
// no error.
void RemovePortFile(const wxString& path)
{
    if (!keepPortFiles && !path.empty() && wxFileExists(path))
        wxRemoveFile(path);
}
}  // namespace

void cPort::KeepFiles(bool keep) { keepPortFiles = keep; }

// The order matters: EndJob may still send data and closes the USB link, so usb must live until it
// is done. The loop over openLines relies on SerialClose taking the line off that list. A named
// file's tempPath is already cleared by EndJob, so only a temporary job file is left to delete
// here.
cPort::~cPort()
{
    SavePortSettings();
    EndJob();
    usb.reset();
    while (openLines)
        SerialClose(openLines);
    spoolFile.reset();
    if (deviceType == kFile) {
        wxLogNull quiet;
        RemovePortFile(tempPath);
    }
}

void cPort::LoadPortSettings()
{
    cXmlStore store;
    bool defaults = store.OpenConfig();
    store.GetString("PortName", &portName);
    store.GetString("TcpIp", &tcpIp);
    store.GetString("TcpPort", &tcpPort);
    store.GetInt("DeviceType", &deviceType);
    store.GetInt("VendorID", &vendorId);
    store.GetInt("ProductID", &productId);
    store.GetInt("Baud", &baud);
    store.GetInt("Parity", &parity);
    store.GetInt("Databit", &databit);
    store.GetInt("Stopbit", &stopbit);
    store.GetInt("Hardware", &hardware);
    store.GetInt("UseWindowsSetting", &useWindowsSetting);
    store.GetBool("UseSpooling", &spooling);
    store.GetInt("DTR", &dtr);
    store.GetInt("DSR", &dsr);
    store.GetInt("RTS", &rts);
    store.GetInt("CTS", &cts);
    store.CloseConfig(defaults, false);
    // Remembers the values as loaded; SavePortSettings compares against them to find what this
    // port changed itself.
    loadedKeyTexts = PortKeyTexts();
}

// The settings as key and text pairs in a fixed order. SavePortSettings compares two such lists
// index by index, so a new key must be added here as well as in LoadPortSettings.
std::vector<std::pair<const char*, wxString>> cPort::PortKeyTexts() const
{
    auto num = [](int32_t v) { return DecimalText(v); };
    return {{"PortName", portName}, {"TcpIp", tcpIp}, {"TcpPort", tcpPort},
            {"DeviceType", num(deviceType)}, {"VendorID", num(vendorId)}, {"ProductID", num(productId)},
            {"Baud", num(baud)}, {"Parity", num(parity)}, {"Databit", num(databit)},
            {"Stopbit", num(stopbit)}, {"Hardware", num(hardware)},
            {"UseWindowsSetting", num(useWindowsSetting)}, {"UseSpooling", num(spooling ? 1 : 0)},
            {"DTR", num(dtr)}, {"DSR", num(dsr)}, {"RTS", num(rts)}, {"CTS", num(cts)}};
}

void cPort::SavePortSettings()
{
    // Only what this port itself changed, and keys the file lacks, are written: a short-lived
    // port (a preview, the limits query) must not put back values that a dialog saved while it
    // lived.
    cXmlStore store;
    if (!store.OpenConfigForUpdate())
        return;
    std::vector<std::pair<const char*, wxString>> now = PortKeyTexts();
    bool changed = false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // A key counts as changed when its text differs from the loaded one, or when there is no
        // loaded entry to compare with. If Baud was loaded as 9600 and is still 9600 here, a value
        // a dialog stored meanwhile stays in place.
        bool mine = i >= loadedKeyTexts.size() || now[i].second != loadedKeyTexts[i].second;
        if (mine || store.GetValue(now[i].first).empty()) {
            store.SetString(now[i].first, now[i].second);
            changed = true;
        }
    }
    if (changed)
        store.SaveConfig();
}

// Turns text into plain ASCII, one byte for each character, with "_" for anything from 128 up:
// "Größe" becomes "Gr__e". Stops after 1023 characters; the rest is cut off, so longer texts must
// be sent in parts.
std::string cPort::ToDeviceBytes(const wxString& text)
{
    std::string bytes;
    std::size_t n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end() && n < 1023; ++it, ++n) {
        wxUniChar c = *it;
        bytes += c.GetValue() < 128 ? char(c.GetValue()) : '_';
    }
    return bytes;
}

void cPort::SetPipes(int32_t in, int32_t out)
{
    inPipe = in;
    outPipe = out;
}

// More than a query: a port name ending in "-USB" switches deviceType to kUsb, and the changed
// type is later written by SavePortSettings.
bool cPort::IsUsbPort()
{
    if (deviceType == kUsb)
        return true;
    if (portName.EndsWith("-USB")) {
        deviceType = kUsb;
        return true;
    }
    return false;
}

namespace {

// The USB device last opened, shared by all ports of the process. The mutex keeps port and device
// a matching pair; serial is atomic so that UsbDeviceSerial can read it without the lock.
struct UsbDeviceNote {
    std::mutex mutex;
    std::string port, device;
    std::atomic<uint64_t> serial{0};
};

UsbDeviceNote& UsbNote()
{
    static UsbDeviceNote note;
    return note;
}

}

void cPort::NoteUsbDevice(const wxString& port, const wxString& device)
{
    UsbDeviceNote& note = UsbNote();
    std::lock_guard<std::mutex> lock(note.mutex);
    note.port = port.utf8_string();
    note.device = device.utf8_string();
    // Rises on every successful open, even of the same device, so a caller can tell a new opening
    // from an old one by comparing numbers.
    ++note.serial;
}

// Creates the spool file in a folder only the user can enter. spoolFile and spoolPath are set
// together and only on success, so a non-null spoolFile means that output is being spooled.
bool cPort::OpenSpool()
{
    wxString dir = orvane::UserDataDir() + "/Spool";
    if (!wxDirExists(dir)) {
        wxFileName::Mkdir(orvane::UserDataDir(), 0700, wxPATH_MKDIR_FULL);
        mkdir(dir.fn_str(), 0700);
    }
    auto file = std::make_unique<wxFile>();
    wxString path = wxFileName::CreateTempFileName(dir + "/ov", file.get());
    if (path.empty() || !file->IsOpened())
        return false;
    spoolFile = std::move(file);
    spoolPath = path;
    return true;
}

namespace {
wxString FileFailureText(const wxString& path, const wxString& reason)
{
    return "The job could not be written to the file \"" + path + "\": " + reason +
           ". Nothing was cut.\n\nChoose a file in a folder you may write to as the cutter's port in Settings > "
           "Cutter, then try again.";
}
}  // namespace

// Gives the full path a file port writes to, or an empty string when the name is none.
// "~/cutter.plt" becomes the home folder plus "/cutter.plt", as Mid(1) keeps the slash. Relative
// names, anything under /dev/ and names ending in "/" are turned down.
wxString cPort::NamedFilePath(const wxString& portName)
{
    wxString path = portName;
    if (path.StartsWith("~/"))
        path = wxGetHomeDir() + path.Mid(1);
    if (!path.StartsWith("/") || path.StartsWith("/dev/") || path.EndsWith("/"))
        return wxString();
    return path;
}

bool cPort::NamesFile(const wxString& portName)
{
    return !NamedFilePath(portName).empty();
}

// The hidden file next to the named one that keeps media moves for the next job:
// "/home/me/cutter.plt" gives "/home/me/.cutter.plt.moves".
wxString cPort::MovesPath(const wxString& namedPath)
{
    const wxFileName named(namedPath);
    return named.GetPath() + "/." + named.GetFullName() + ".moves";
}

// Creates the file the job is written to until ReplaceNamedFile renames it. On failure fileFailure
// holds the text for the user; the returned path may be set although the file did not open, so the
// caller checks both.
wxString cPort::OpenBeside(const wxString& path, wxFile* file)
{
    const wxFileName named(path);
    const wxString folder = named.GetPath();
    if (!wxDirExists(folder)) {
        fileFailure = FileFailureText(path, "the folder \"" + folder + "\" does not exist");
        return wxString();
    }
    if (wxDirExists(path)) {
        fileFailure = FileFailureText(path, "it is a folder");
        return wxString();
    }
    // A hidden file in the same folder: the rename that replaces the named file stays on one disk.
    const wxString beside = wxFileName::CreateTempFileName(folder + "/." + named.GetFullName() + ".", file);
    if (beside.empty() || !file->IsOpened())
        fileFailure = FileFailureText(path, std::strerror(errno));
    return beside;
}

// Puts the finished part file in place of the named one, or of the waiting-moves file when
// holdForNextJob is set. Must run after the stream is closed, so that a failed close has already
// set errorFlag. tempPath is cleared first, so a second call does nothing.
void cPort::ReplaceNamedFile()
{
    if (tempPath.empty())
        return;
    const wxString part = tempPath;
    tempPath.clear();
    // A stopped or failed job leaves the named file as it was: never half a job in it.
    if (abortFlag || errorFlag != 0) {
        wxRemoveFile(part);
        // With the part file gone nothing of the job has arrived, so bytes counted while writing
        // it no longer stand.
        jobTaken = 0;
        jobLeft = 0;
        return;
    }
    // The job's file gets the mode a file made here would get, or that of the file it replaces. A
    // batch that only moved the media (the media moves waiting before it included) waits for the
    // next job.
    const wxString named = NamedFilePath(portName);
    const wxString target = holdForNextJob ? MovesPath(named) : named;
    struct stat old;
    mode_t mode;
    if (stat(named.fn_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else {
        // The umask can only be read by setting it, so it is put back at once. With a mask of 022
        // a new file gets 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    chmod(part.fn_str(), mode);
    if (std::rename(part.fn_str(), target.fn_str()) != 0) {
        fileFailure = FileFailureText(named, std::strerror(errno));
        wxRemoveFile(part);
        SetError();
        jobTaken = 0;
        jobLeft = 0;
        return;
    }
    // The moves that waited are in the job's file now.
    if (!holdForNextJob && wxFileExists(MovesPath(named)))
        wxRemoveFile(MovesPath(named));
}

// Copies the waiting moves to the start of the new job file. No such file is a success with
// nothing to copy; false means that the job file is incomplete and must not be used.
bool cPort::CopyWaitingMoves(const wxString& named, wxFile* file)
{
    const wxString moves = MovesPath(named);
    if (!wxFileExists(moves))
        return true;
    wxFile in(moves);
    if (!in.IsOpened())
        return false;
    char block[16384];
    for (;;) {
        const ssize_t n = in.Read(block, sizeof block);
        if (n == wxInvalidOffset)
            return false;
        if (n == 0)
            return true;
        if (file->Write(block, size_t(n)) != size_t(n))
            return false;
    }
}

// Starts a job: clears the counters and failure texts of the last one, then opens the link for
// deviceType. openFlag is set even when opening failed, so that EndJob still runs its cleanup; the
// failure itself is kept in errorFlag, which makes Put drop the text. abortFlag is not reset here.
void cPort::OpenPort()
{
    if (openFlag)
        return;
    wxLogNull noLog;
    errorFlag = 0;
    fileFailure.clear();
    leaveNamedFile = false;
    holdForNextJob = false;
    jobTaken = 0;
    jobOffered = 0;
    jobLeft = 0;
    jobPut = 0;
    // The port list offers a Graphtec USB cutter under its own name; it is a USB port.
    if (deviceType == kGraphtecUsb)
        IsUsbPort();
    // Nothing to open: whatever the job sends goes nowhere, and it must not pass as sent.
    if (HasNoPort()) {
        SetError();
        openFlag = true;
        return;
    }
    bool spoolKind = deviceType == kSerial || deviceType == kSerialSilent || deviceType == kUsb;
    // Only serial and USB jobs are spooled. TCP/IP already collects its job in tcpBuffer, and a
    // file port writes to its own part file.
    if (spooling && spoolKind && !OpenSpool())
        SetError();

    switch (deviceType) {
    case kSerial:
    case kSerialSilent:
        line = SerialOpen(portName.mb_str(), 0, baud, databit, parity, stopbit);
        break;
    case kUsb:
        // For this vendor the port name decides the product: a name ending in "-USB 3" sets 259.
        // Another ending leaves productId as it was. This has to happen before SetIds hands the
        // ids on.
        if (vendorId == 2463) {
            static const struct { const char* suffix; int32_t product; } graphtec[] = {
                {"-USB 1", 256}, {"-USB 2", 258}, {"-USB 3", 259}, {"-USB 4", 260}};
            for (const auto& g : graphtec)
                if (portName.EndsWith(g.suffix))
                    productId = g.product;
        }
        usb->SetIds(vendorId, productId);
        if (!usb->Open())
            SetError();
        else
            NoteUsbDevice(portName, usb->GetChosenDevice());
        if (!usb->GetMatchNote().empty())
            std::fprintf(stderr, "%s\n", (const char*)usb->GetMatchNote().utf8_str());
        connected = true;
        break;
    case kFile: {
        RemovePortFile(tempPath);
        tempPath.clear();
        auto file = std::make_unique<wxFile>();
        if (NamesFile(portName)) {
            tempPath = OpenBeside(NamedFilePath(portName), file.get());
            // Media moves that wait for the next job come first in the file.
            if (!tempPath.empty() && file->IsOpened() && !CopyWaitingMoves(NamedFilePath(portName), file.get())) {
                fileFailure = FileFailureText(NamedFilePath(portName), std::strerror(errno));
                // Closing the file makes the IsOpened test below fail, so a job without its
                // waiting moves ends as an error instead of starting with part of them.
                file->Close();
            }
        } else if (temporaryFiles)
            tempPath = wxFileName::CreateTempFileName("ov", file.get());
        else
            fileFailure = FileFailureText(portName, "it is no file's full path (such as \"/home/me/cutter.plt\" or "
                                                    "\"~/cutter.plt\"), so the job would go nowhere you could find it");
        if (tempPath.empty() || !file->IsOpened())
            SetError();
        else
            fileStream = std::move(file);
        connected = true;
        break;
    }
    case kTcpIp:
        tcpBuffer.clear();
        connected = true;
        break;
    default:
        break;
    }
    openFlag = true;
}

// Names the device noted for this port, or returns an empty string when the last note was for
// another port. The serial is read under the same lock, so it belongs to the note that was
// compared.
wxString cPort::UsbDeviceInUse(const wxString& portName, uint64_t* serial)
{
    UsbDeviceNote& note = UsbNote();
    std::lock_guard<std::mutex> lock(note.mutex);
    if (serial)
        *serial = note.serial;
    return note.port == portName.utf8_string() ? wxString::FromUTF8(note.device) : wxString();
}

uint64_t cPort::UsbDeviceSerial()
{
    return UsbNote().serial;
}

void cPort::SendString(const wxString& text)
{
    if (abortFlag)
        return;
    bool openedHere = OpenForText();
    // Made in advance as the fallback: when the local encoding can't express the text, the
    // conversion comes back empty and these ASCII bytes are sent instead.
    std::string bytes = ToDeviceBytes(text);
    // The spool file receives the text in the local 8-bit encoding.
    if (spoolFile && deviceType != kFile) {
        wxCharBuffer local = text.Left(1023).mb_str(wxConvLocal);
        if (local.length() > 0 || bytes.empty()) {
            Put(local.data(), local.length(), openedHere);
            return;
        }
    }
    Put(bytes.data(), bytes.size(), openedHere);
}

// The same path for ready-made bytes, with no conversion. At most 1023 bytes are taken, as for a
// text.
void cPort::SendBytes(const char* bytes, std::size_t length)
{
    if (abortFlag)
        return;
    bool openedHere = OpenForText();
    Put(bytes, std::min<std::size_t>(length, 1023), openedHere);
}

// Makes room for n more bytes and keeps the first length ones. At least doubling keeps many small
// texts from copying the buffer each time: an empty buffer gets 4096 bytes, and 4000 used of 4096
// with 200 more gives max(4200, 8192) = 8192.
void cPort::Pending::Grow(std::size_t n)
{
    const std::size_t size = std::max(length + n, std::max<std::size_t>(2 * capacity, 4096));
    std::unique_ptr<char[]> more(new char[size]);
    if (length)
        std::memcpy(more.get(), bytes.get(), length);
    bytes = std::move(more);
    capacity = size;
}

// Returns true when it opened the port for this one text; the caller must pass that on to Put,
// which then ends the job again.
bool cPort::OpenForText()
{
    // A text outside a job brackets itself; a file stream exists only inside a job.
    if (openFlag || deviceType == kFile)
        return false;
    OpenPort();
    return true;
}

// Appends to outBuffer and flushes unless output is held and the block is not yet full. After an
// error the bytes are dropped, but a port opened for this text is still closed.
void cPort::Put(const char* bytes, std::size_t length, bool openedHere)
{
    if (errorFlag == 0) {
        if (length > 0) {
            std::memcpy(outBuffer.Room(length), bytes, length);
            outBuffer.length += length;
            jobPut += length;
        }
        if (!holding || openedHere || outBuffer.length >= BlockSize())
            FlushOutput();
    }
    if (openedHere)
        EndJob();
}

std::size_t cPort::BlockSize() const
{
    if (holdingWhole && !spoolFile && (deviceType == kSerial || deviceType == kSerialSilent || deviceType == kUsb))
        return std::size_t(-1);
    // A serial line or a USB cutter gets blocks of the size the spool replay sends; files and
    // the TCP/IP job collect more.
    if (!spoolFile && (deviceType == kSerial || deviceType == kSerialSilent || deviceType == kUsb))
        return kSmallestBlock;
    return 65536;
}

void cPort::HoldOutput(bool hold, bool wholeJob)
{
    holding = hold;
    holdingWhole = hold && wholeJob;
    if (!hold)
        FlushOutput();
}

void cPort::FlushOutput()
{
    // What was sent before an abort still goes out, as it did while every text went out at once.
    if (outBuffer.length > 0 && errorFlag == 0)
        Deliver(outBuffer.bytes.get(), outBuffer.length);
    // Emptied after an error as well, so bytes left from a failed job can't go out with the next
    // one.
    outBuffer.length = 0;
}

// The spool takes precedence over the link, so spooled bytes reach the cutter only through
// ReplaySpool. A file counts jobOffered here because it bypasses WriteInBlocks, which does its own
// counting.
void cPort::Deliver(const char* bytes, std::size_t length)
{
    if (spoolFile && deviceType != kFile) {
        if (spoolFile->Write(bytes, length) != length)
            SetError();
    } else if (deviceType == kTcpIp) {
        tcpBuffer.append(bytes, length);
    } else if (deviceType == kFile) {
        jobOffered += length;
        WriteLink(bytes, length);
    } else {
        WriteInBlocks(bytes, length);
    }
}

// WriteLink has a link to write on: a file, a USB cutter, a serial line of the kind that sends (any
// open line for a spool replayed).
static bool LinkWrites(int32_t deviceType, const SerialHandle* line, bool spooled)
{
    return deviceType == cPort::kFile || deviceType == cPort::kUsb ||
           (line && (deviceType == cPort::kSerial || spooled));
}

// Sends a transfer in blocks so that a stop or an error takes effect between them, and keeps
// transferTotal and transferTaken up to date for progress. spooled lets a silent serial port write
// too.
void cPort::WriteInBlocks(const char* bytes, std::size_t length, bool spooled)
{
    if (!LinkWrites(deviceType, line, spooled))
        return;
    // The whole transfer is offered at once: a link that fails part-way has taken that much of
    // all of it, not of the blocks handed over so far.
    jobOffered += length;
    transferTotal = length;
    transferTaken = 0;
    transferring = true;
    for (std::size_t at = 0; at < length && errorFlag == 0 && !abortFlag; at += kSmallestBlock) {
        const std::size_t n = std::min(kSmallestBlock, length - at);
        const uint64_t before = jobTaken.load();
        WriteLink(bytes + at, n, spooled);
        // jobTaken grows only by blocks written in full, so an unchanged count means this one
        // failed or was stopped, and later blocks must not follow the gap.
        if (jobTaken.load() == before)
            break;
        transferTaken = at + n;
    }
    transferring = false;
}

void cPort::WriteLink(const char* bytes, std::size_t length, bool spooled)
{
    // What was offered the caller counts; what the link took is counted here.
    if (length == 0 || !LinkWrites(deviceType, line, spooled))
        return;
    bool written = false;
    // Raised before the write, while jobTaken follows only after success; the two differ by the
    // block under way or the one that failed.
    jobLeft += length;
    if (deviceType == kFile) {
        written = fileStream && fileStream->Write(bytes, length) == length;
        if (!written)
            SetError();
    } else if (deviceType == kUsb) {
        // A stopped job is no failure of the link.
        written = usb->BulkWrite(reinterpret_cast<const unsigned char*>(bytes), int(length), outPipe, &abortFlag);
        if (!written && !abortFlag)
            SetError();
    } else {
        written = SerialWriteBytes(line, bytes, length);
        if (!written && !abortFlag)
            SetError();
    }
    if (written)
        jobTaken += length;
}

// Reads the whole spool into memory, empties or removes it, then writes the data to the link. With
// keep the job goes on and later texts are spooled again; without it the spool is finished. A
// stopped or failed job loses its spooled data without sending it.
void cPort::ReplaySpool(bool keep)
{
    if (!spoolFile)
        return;
    std::string data;
    wxFileOffset length = spoolFile->Length();
    if (length > 0 && spoolFile->Seek(0) != wxInvalidOffset) {
        data.resize(std::size_t(length));
        if (spoolFile->Read(&data[0], data.size()) != ssize_t(length)) {
            SetError();
            data.clear();
        }
    }
    if (keep) {
        // Written through: the spool starts empty again for what the job sends next.
        if (ftruncate(spoolFile->fd(), 0) != 0 || spoolFile->Seek(0) == wxInvalidOffset)
            SetError();
    } else {
        spoolFile.reset();
        wxRemoveFile(spoolPath);
        spoolPath.clear();
    }
    if (abortFlag || errorFlag != 0)
        return;
    WriteInBlocks(data.data(), data.size(), true);
}

// Ends the job and releases the link; does nothing when no job is open. The flush comes first
// because the steps below send or close what it fills: spool, TCP buffer or file. Spooled and TCP
// data go out only when no error has occurred.
void cPort::EndJob()
{
    if (!openFlag)
        return;
    wxLogNull noLog;
    FlushOutput();
    holding = holdingWhole = false;
    openFlag = false;
    switch (deviceType) {
    case kSerial:
    case kSerialSilent:
        if (line) {
            if (errorFlag == 0)
                ReplaySpool();
            SerialClose(line);
            line = nullptr;
        }
        break;
    case kUsb:
        if (errorFlag == 0)
            ReplaySpool();
        usb->Close();
        connected = false;
        break;
    case kTcpIp:
        if (!tcpBuffer.empty() && !abortFlag && errorFlag == 0)
            TcpDeliver(tcpBuffer.data(), tcpBuffer.size());
        tcpBuffer.clear();
        tcpBuffer.shrink_to_fit();
        connected = false;
        break;
    case kFile:
        if (fileStream && !fileStream->Close()) {
            // Setting the error before ReplaceNamedFile runs makes it discard the part file, so a
            // file that failed to close never replaces the last good one.
            SetError();
            fileFailure = FileFailureText(portName, std::strerror(errno));
        }
        fileStream.reset();
        connected = false;
        if (NamesFile(portName)) {
            // Only a job that cut replaces the named file; head moves leave the last job in it.
            if (leaveNamedFile && !tempPath.empty()) {
                wxRemoveFile(tempPath);
                tempPath.clear();
            }
            ReplaceNamedFile();
        }
        break;
    default:
        break;
    }
    // Catches a spool that ReplaySpool did not consume, as after an error or when the serial line
    // never opened.
    if (spoolFile) {
        spoolFile.reset();
        wxRemoveFile(spoolPath);
        spoolPath.clear();
    }
}

// Pushes out what has been collected while the job stays open. Direct serial and USB output is
// done after the flush; a spool is replayed and kept, and a TCP buffer is delivered and emptied so
// that EndJob doesn't send it twice. On a file port the bytes only reach the part file.
void cPort::SendNow()
{
    if (!openFlag || abortFlag || errorFlag != 0)
        return;
    wxLogNull noLog;
    FlushOutput();
    if (spoolFile && (deviceType == kSerial || deviceType == kSerialSilent || deviceType == kUsb)) {
        if (deviceType == kUsb || line)
            ReplaySpool(true);
        return;
    }
    if (deviceType == kTcpIp && !tcpBuffer.empty()) {
        TcpDeliver(tcpBuffer.data(), tcpBuffer.size());
        tcpBuffer.clear();
    }
}

bool cPort::LineEnded(const wxString& reply)
{
    return reply.find_first_of("\r\n") != wxString::npos;
}

// Sends what is pending, then reads one reply until whole accepts it; without a test of its own
// the caller gets LineEnded. The text can be incomplete when the link failed or time ran out, so
// the caller has to check it. Types that can't answer, such as a file, give an empty string.
wxString cPort::ReadReply(ReplyWhole whole)
{
    if (!whole)
        whole = &LineEnded;
    FlushOutput();
    // A spooled question goes out before its answer is awaited.
    if (spoolFile && openFlag && !abortFlag && errorFlag == 0 && (deviceType == kUsb || line))
        ReplaySpool(true);
    if (deviceType == kUsb) {
        // Each transfer brings what the cutter had ready; the later pieces of a reply follow.
        bool failed = false;
        wxString reply = usb->BulkRead(inPipe, &failed);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kUserWaitMs);
        // Collects pieces until the reply is whole, too long, late, failed or stopped. An empty
        // first read skips the loop, and an empty later one ends it with what has arrived so far.
        while (!failed && !reply.empty() && !whole(reply) && reply.length() < kLongestReply && Clock::now() < end &&
               !abortFlag) {
            const wxString more = usb->BulkRead(inPipe, &failed);
            if (more.empty())
                break;
            reply += more;
        }
        if (failed)
            SetError();
        return reply;
    }
    if (deviceType == kSerial)
        return SerialReadReply(whole);
    if (deviceType == kTcpIp)
        return TcpReadReply(whole);
    return wxString();
}

// Stores the wait for serial and TCP/IP; USB and file ports ignore it. A serial line must already
// be open, so this belongs after OpenPort: without a line the call marks the port as failed.
void cPort::SetSerialReadTimeout(int32_t tenths)
{
    // A network cutter's answer waits as long as a serial one's.
    if (deviceType == kTcpIp)
        readTenths = tenths;
    if (deviceType != kSerial && deviceType != kSerialSilent)
        return;
    readTenths = tenths;
    if (!line)
        SetError();
    else
        SetReadTimeoutOf(line, tenths);
}

void cPort::SetReadTimeout()
{
    SetSerialReadTimeout(100);
}

void cPort::SetLongReadTimeout()
{
    SetSerialReadTimeout(244);
}

void cPort::ListSerialPorts()
{
    ListSerialPortsFrom("/", portListCallback);
}

bool cPort::IsUsbDevicePresent(int32_t vendor, int32_t product)
{
    return usb && usb->IsPresent(vendor, product);
}
