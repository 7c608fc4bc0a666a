// The byte channel of one cutter device: delivers finished command text over a serial line,
// USB, TCP/IP or a file, and reads the device's replies.
#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <termios.h>

class cUsbDevice;

// One open serial line of a port.
struct SerialHandle {
    int descriptor = -1;
    struct termios settings {};        // what the port applies, built from scratch
    struct termios settingsAtOpen {};  // as found when the line was opened
    int32_t tag = 0;
    SerialHandle* next = nullptr;
};

class cPort {
public:
    // Port kinds ("DeviceType").
    enum : int32_t {
        kSerial = 1,
        kUsb = 2,
        kSerialSilent = 3,
        kNone = 4,
        kFile = 6,
        kTcpIp = 8,
        kGraphtecUsb = 9,
    };

    cPort();
    ~cPort();
    cPort(const cPort&) = delete;
    cPort& operator=(const cPort&) = delete;

    void LoadPortSettings();
    void SavePortSettings();

    void OpenPort();
    // At most 1023 characters; characters of code 128 and above go out as "_".
    void SendString(const wxString& text);
    // The same for text that is already 8-bit with no character above 127 (the cutter's own
    // commands): no wide string is made on the way.
    void SendBytes(const char* bytes, std::size_t length);
    // Room for up to `most` bytes at the end of what a job holds (HoldOutput), to be made there
    // and sent with CommitHeld; nullptr when the port holds no job's output, has failed or was
    // stopped: SendBytes then.
    char* HeldRoom(std::size_t most)
    {
        // A job that holds its output on a port that is open already (Put without opening).
        if (abortFlag || errorFlag != 0 || !holding || !(openFlag || deviceType == kFile) || most > 1023)
            return nullptr;
        return outBuffer.Room(most);
    }
    // Sends the first length bytes of the room HeldRoom gave, as SendBytes would.
    void CommitHeld(std::size_t length)
    {
        outBuffer.length += length;
        jobPut += length;
        // No block is smaller than kSmallestBlock (BlockSize).
        if (outBuffer.length >= kSmallestBlock && outBuffer.length >= BlockSize())
            FlushOutput();
    }
    // While a job holds its output, texts collect in the port's buffer and go out in blocks
    // the link takes: when a block is full, before a reply is read, when the hold ends and
    // when the job ends. Otherwise (procedures the user watches, texts outside a job) every
    // text goes out as it is sent. With wholeJob a serial line or a USB cutter gets nothing
    // before the hold ends (or a reply is read, or SendNow): then it gets the whole job in
    // blocks, and its transfer shows how far it got (TransferProgress) as the TCP/IP job does.
    void HoldOutput(bool hold, bool wholeJob = false);
    void FlushOutput();
    void EndJob();
    // Sends what the port has collected so far at once, on every kind of link: a TCP/IP port
    // delivers it on a connection of its own and returns once the cutter's TCP has acknowledged it
    // (see TcpDeliver), a spooling port writes its spool through. Procedures call it after each
    // move the user watches; a job that never calls it keeps the kind's collect-then-send.
    void SendNow();
    // Whether a reply has come whole: its end (a line end, or the mark a reading waits for) is there.
    using ReplyWhole = bool (*)(const wxString& reply);
    // The device's reply to what was sent last, read to its end on the link it comes on: a serial
    // line, USB, or the TCP/IP connection that carried the question (it ends with the answer). The
    // reply ends once `whole` says so (without it, at a line end), when the link ends, or once
    // kUserWaitMs have passed since its first byte, however the cutter paused between its pieces;
    // the caller tells a reply that broke off by `whole`. The first byte is awaited for the read
    // time-out.
    wxString ReadReply(ReplyWhole whole = nullptr);
    // A reply is whole at its first line end (ReadReply's rule without one of its own).
    static bool LineEnded(const wxString& reply);
    // While a transfer runs (a TCP/IP batch, or what a serial line or a USB cutter gets in blocks):
    // the bytes the cutter has taken and the bytes of the transfer. False when none runs. Safe to
    // ask from another thread.
    bool TransferProgress(uint64_t* taken, uint64_t* total) const
    {
        if (!transferring.load())
            return false;
        *taken = transferTaken.load();
        *total = transferTotal.load();
        return true;
    }

    // How much of the job (everything since the port was opened) reached the cutter: the bytes
    // the link took (a network cutter's TCP acknowledged them, every other link wrote them) and
    // the bytes handed to the link. A network cutter keeps what it acknowledged whatever it does
    // next, so a job whose link failed after the cutter took some of it has been cut in part
    // (PartWay). Safe to ask from another thread.
    struct Reach {
        uint64_t taken = 0;
        uint64_t offered = 0;
    };
    Reach JobReach() const { return {jobTaken.load(), jobOffered.load()}; }
    // The bytes of the job the port has accepted so far (sent while it had not failed). They reach
    // the link in this order, so a text of the job has reached the cutter once JobReach().taken is
    // as large as this count was just after the text was sent. Safe to ask from another thread.
    uint64_t JobPut() const { return jobPut.load(); }
    // The job failed after the cutter took part of it.
    bool PartWay() const { return HasError() && jobTaken.load() > 0; }
    // The job failed before a byte of it left the program (a network cutter that refused or never
    // answered the connection): nothing can have been cut.
    bool NothingLeft() const { return HasError() && jobLeft.load() == 0; }

    // The settings name no link to a cutter: no port was chosen (the kind "none", or a kind this
    // program does not know), a serial line without its device, or TCP/IP without an address.
    // Such a port opens with its error flag set and sends nothing: no job passes as sent.
    bool HasNoPort() const { return NoPort(deviceType, portName, tcpIp); }
    static bool NoPort(int32_t type, const wxString& name, const wxString& address);
    // The same for the port that "config.xml" names now.
    static bool NoPortStored();
    // What the user is told when a job or a procedure has no port to go to.
    static const char* const kNoPortText;

    // The port's failure report: set by a failed open, write, read or transfer; cleared when
    // the port is opened. It stays set after EndJob so the job can still see a failure that
    // happened while it ended (the TCP/IP transfer runs there).
    bool HasError() const { return errorFlag.load() != 0; }
    void Abort() { abortFlag = true; }
    // A reply that did not come is no failure of the line; the asking side decides.
    void ClearError() { errorFlag = 0; }
    bool IsAborted() const { return abortFlag.load(); }

    void SetPipes(int32_t inPipe, int32_t outPipe);
    void SetVendorID(int32_t id) { vendorId = id; }
    void SetProductID(int32_t id) { productId = id; }

    bool IsSerial() const { return deviceType == kSerial; }
    bool IsFileStream() const { return deviceType == kFile; }
    bool IsPrinter() const { return false; }
    bool IsUsbPort();
    void AfterMove() {}

    // How long a reply read waits for the device (serial kinds only).
    void SetReadTimeout();
    void SetLongReadTimeout();
    void SetReadTimeoutOf(SerialHandle* line, int32_t tenths);

    void ListSerialPorts();
    void EndPortList() {}
    // Lists the serial ports found below root ("/" on a running system): stable names from
    // dev/serial/by-id first, then every other tty of sys/class/tty backed by a device.
    static void ListSerialPortsFrom(const wxString& root, void (*callback)(const wxString& path));
    bool IsUsbDevicePresent(int32_t vendor, int32_t product);
    // The USB device that a port of this name opened last (on any thread), for the window's status
    // line; empty when none did. *serial, when asked, grows with every device taken.
    static wxString UsbDeviceInUse(const wxString& portName, uint64_t* serial = nullptr);
    static uint64_t UsbDeviceSerial();
    // Records the device a port of this name took (done by the port when it opens a USB device).
    static void NoteUsbDevice(const wxString& portName, const wxString& device);

    // Serial line.
    SerialHandle* SerialOpen(const char* path, int32_t tag, int32_t baud, int32_t bits, int32_t parity,
                             int32_t stop);
    void SerialConfigure(SerialHandle* line, int32_t baud, int32_t bits, int32_t parity, int32_t stop);
    void SerialWrite(SerialHandle* line, const char* text);
    void SerialClose(SerialHandle* line);
    int32_t SerialRead(SerialHandle* line, char* buffer, int32_t length);
    // The line settings for the given values and handshake ("Hardware": 1 RTS/CTS, 2 XON/XOFF,
    // 0 none); the read time-out in tenths of a second.
    static void BuildLineSettings(struct termios* settings, int32_t baud, int32_t bits, int32_t parity,
                                  int32_t stop, int32_t hardware, int32_t readTenths);
    static speed_t LineSpeed(int32_t baud);
    // The modem-control word: -1 or 1 raise a line, every other value lowers it.
    static int ModemLines(int32_t dtr, int32_t dsr, int32_t rts, int32_t cts);

    // One TCP/IP transfer of the whole buffer to TcpIp:TcpPort.
    bool TcpSend(const char* bytes, std::size_t length);

    // The longest wait for something the user watches: a connect, or a write of a procedure's
    // move. A job's writes may stall longer (a cutter with a full buffer cutting a long line).
    static constexpr int kUserWaitMs = 5000;
    // How long a stalled line or connection may hold a write before the job fails. A connect
    // never waits longer than kUserWaitMs.
    void SetStallTimeout(int milliseconds) { stallTimeoutMs = milliseconds; }
    int GetStallTimeout() const { return stallTimeoutMs; }
    // Runs again and again, on the waiting thread, while the port waits for a slow line or
    // connection; the program keeps its windows painted with it. Empty by default.
    static void SetWaitHook(std::function<void()> hook);
    // Waits up to timeoutMs for the events on fd, running the wait hook meanwhile: the events
    // that came, 0 on time-out, -1 on failure; with stop, kWaitStopped as soon as it is set.
    static int WaitFor(int fd, short events, int timeoutMs, const std::atomic<bool>* stop = nullptr);
    static constexpr int kWaitStopped = -2;

    // Settings as loaded (and as saved by the destructor).
    int32_t GetDeviceType() const { return deviceType; }
    void SetDeviceType(int32_t type) { deviceType = type; }
    const wxString& GetPortName() const { return portName; }
    void SetPortName(const wxString& name) { portName = name; }
    int32_t GetVendorID() const { return vendorId; }
    int32_t GetProductID() const { return productId; }
    bool IsOpen() const { return openFlag; }
    // The file a file-stream port writes (named when the port is opened). It goes with the port,
    // and with the next job's file, unless the program keeps the port files to read them after
    // the port is gone (the inspect tool, tests); it then removes them itself.
    const wxString& GetTempPath() const { return tempPath; }
    static void KeepFiles(bool keep);
    // A file-stream port whose PortName is a file's full path (or one from the home folder, "~/")
    // writes each job to that file: into a file beside it first, which replaces the named file
    // once the job ended whole, so the named file is never half-written. A job that cut nothing
    // leaves the named file as the last job left it: its head moves (the user watched them) go
    // nowhere; its media moves (a page feed, a cut-off, a feed forward) wait in a hidden file beside
    // the named one (MovesPath) and go into the file with the next job that cuts, ahead of it, so
    // the cutter fed from the file gets them, this session or a later one. A port that names no
    // file by its path writes nowhere the user could find the job: with an empty name it is no
    // port, with another name a failure the user is told; only for a reader of temporary files
    // (UseTemporaryFiles) such a job goes to the temporary file.
    static bool NamesFile(const wxString& portName);
    // Where the media moves of batches that cut nothing wait for the next job, beside the named
    // file.
    static wxString MovesPath(const wxString& namedPath);
    // A file port that names no file writes each job to a temporary file (GetTempPath), for a
    // program that reads it there: the inspect tool, tests. Off in the program itself.
    static void UseTemporaryFiles(bool on);
    // The file a port name names, "~/" taken from the home folder; empty when it names none.
    static wxString NamedFilePath(const wxString& portName);
    // The job of this batch cut nothing: a named file keeps what the last job left in it.
    void LeaveNamedFile() { leaveNamedFile = true; }
    // The job of this batch cut nothing but moved the media: a named file keeps the last job, and
    // the batch waits for the next one.
    void HoldForNextJob() { holdForNextJob = true; }
    // Why the named file could not be written; empty while it could.
    const wxString& FileFailure() const { return fileFailure; }

    // Called once per serial port by ListSerialPorts.
    void (*portListCallback)(const wxString& path) = nullptr;

private:
    // Runs the wait hook once.
    static void Waiting();
    // Opens a new file beside the named file for a job; returns its path, empty (with the reason
    // in fileFailure) when the named file's folder takes none.
    wxString OpenBeside(const wxString& path, wxFile* file);
    // At the end of a job: the file beside replaces the named file, waits with the media moves for
    // the next job, or is dropped.
    void ReplaceNamedFile();
    // Writes the media moves that wait for the next job into the job's file; false when they could
    // not be read or written.
    static bool CopyWaitingMoves(const wxString& named, wxFile* file);
    // The 17 keys as saved, in saving order.
    std::vector<std::pair<const char*, wxString>> PortKeyTexts() const;
    static std::string ToDeviceBytes(const wxString& text);
    // Opens the port for a text sent outside a job; true when it did.
    bool OpenForText();
    // Buffers one text; a port opened for this text alone is ended again at once.
    void Put(const char* bytes, std::size_t length, bool openedHere);
    // Hands bytes to the link of the port kind (the spool or the network job collect them).
    void Deliver(const char* bytes, std::size_t length);
    // Writes bytes on a file, USB or serial link, and counts what it took. A spool replayed goes
    // out on any open serial line (the kind that sends nothing else too).
    void WriteLink(const char* bytes, std::size_t length, bool spooled = false);
    // WriteLink in blocks of kSmallestBlock, as a transfer whose progress shows; it ends at a
    // failure or a stop.
    void WriteInBlocks(const char* bytes, std::size_t length, bool spooled = false);
    // How much the buffer collects before it goes out while the output is held.
    std::size_t BlockSize() const;
    static constexpr std::size_t kSmallestBlock = 1024;
    // No cutter's answer is longer; a link that keeps talking ends the reply there.
    static constexpr std::size_t kLongestReply = 4096;
    void SetError() { errorFlag = 1; }
    void SetSerialReadTimeout(int32_t tenths);
    bool SerialWriteBytes(SerialHandle* line, const char* bytes, std::size_t length);
    bool SerialDrain(SerialHandle* line);
    void SerialUnlink(SerialHandle* line);
    bool OpenSpool();
    // Sends the spool over the line (or USB); with keep the spool stays for the rest of the job.
    void ReplaySpool(bool keep = false);
    // Waits on fd like WaitFor, and ends at once when the port is stopped (kWaitStopped).
    int WaitOn(int fd, short events, int timeoutMs) const { return WaitFor(fd, events, timeoutMs, &abortFlag); }
    // dropped (when given) is set when the cutter took the connection and reset it at once.
    bool TcpConnect(int* fd, bool* dropped = nullptr);
    // What became of bytes handed to the cutter's connection: all of them taken, the connection
    // ended (reset or closed) before, the link failed or stalled, or the port was stopped.
    enum class TcpOutcome { kTaken, kEnded, kFailed, kStopped };
    // Writes the bytes; kTaken once all of them are in the connection. *taken: the bytes the
    // cutter's TCP has acknowledged so far.
    TcpOutcome TcpWrite(int fd, const char* bytes, std::size_t length, uint64_t* taken);
    // Waits until the cutter's TCP has acknowledged every written byte, then ends our side of the
    // connection (kTaken), whatever the cutter then does with it. A connection that ends first
    // gives kEnded; one whose cutter takes nothing more within the stall time-out kFailed. *taken
    // as for TcpWrite.
    TcpOutcome TcpFinish(int fd, std::size_t written, uint64_t* taken);
    // One batch to the cutter on a connection of its own. A connection that ends before the cutter
    // took a byte of it is followed by one more; a batch taken in part is not sent again. False
    // when it was not taken whole (the error flag says why, unless the port was stopped).
    bool TcpDeliver(const char* bytes, std::size_t length);
    // Closes fd. A batch that was stopped or failed resets the connection: what our side still
    // holds of it never reaches the cutter.
    void TcpDrop(int fd, bool failed = false) const;
    wxString TcpReadReply(ReplyWhole whole);
    // Reads one reply from fd (see ReadReply): the first piece waits up to firstWaitMs. A wait
    // without bytes, or a reply of 7 characters or fewer that nothing completed, sets the error flag.
    wxString ReadReplyPieces(int fd, int firstWaitMs, ReplyWhole whole);
    wxString SerialReadReply(ReplyWhole whole);

    int32_t dtr = -1;
    int32_t dsr = -1;
    int32_t rts = -1;
    int32_t cts = -1;
    std::vector<std::pair<const char*, wxString>> loadedKeyTexts;   // as read from the settings
    std::atomic<bool> abortFlag{false};
    bool spooling = false;
    bool openFlag = false;
    int32_t inPipe = 0;
    int32_t outPipe = 0;
    std::unique_ptr<wxFile> fileStream;
    std::unique_ptr<cUsbDevice> usb;
    SerialHandle* openLines = nullptr;
    int32_t baud = 9600;
    int32_t parity = 0;
    int32_t databit = 8;
    int32_t stopbit = 1;
    int32_t hardware = 1;
    int32_t useWindowsSetting = 0;
    std::atomic<int32_t> errorFlag{0};
    std::unique_ptr<wxFile> spoolFile;
    wxString spoolPath;
    wxString portName;
    wxString tempPath;
    wxString fileFailure;
    bool leaveNamedFile = false;   // the batch cut nothing (LeaveNamedFile)
    bool holdForNextJob = false;   // the batch moved the media and cut nothing (HoldForNextJob)
    SerialHandle* line = nullptr;   // current line of the serial kinds
    bool connected = false;         // the connection of the other kinds was opened
    int32_t deviceType = kNone;
    int32_t vendorId = 0;
    int32_t productId = 0;
    wxString tcpIp;
    wxString tcpPort = "9100";
    std::string tcpBuffer;          // a TCP/IP job, sent whole when it ends
    std::atomic<bool> transferring{false};
    std::atomic<uint64_t> jobTaken{0}, jobOffered{0}, jobPut{0};
    // The bytes of the job that left the program: put on a network connection, or handed to any
    // other link (a write that fails may have put part of them on the line).
    std::atomic<uint64_t> jobLeft{0};
    std::atomic<uint64_t> transferTaken{0}, transferTotal{0};
    // Texts not yet handed to the link.
    struct Pending {
        std::unique_ptr<char[]> bytes;
        std::size_t length = 0;
        std::size_t capacity = 0;
        // Where n more bytes go.
        char* Room(std::size_t n)
        {
            if (capacity - length < n)
                Grow(n);
            return bytes.get() + length;
        }
        void Grow(std::size_t n);
    } outBuffer;
    bool holding = false;
    bool holdingWhole = false;   // the hold keeps a serial or USB job whole (HoldOutput)
    int32_t readTenths = 10;
    int stallTimeoutMs = 30000;
};
