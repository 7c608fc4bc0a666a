// The one cutter device: the driver definition of one model from "drivers.pkg", the user's port
// options, the position state of the command stream, and the port every byte goes through.
// Each user creates its own device, loads a definition, uses it for one command or dialog and
// deletes it. Positions arrive in millimetres; the cutter receives decimal device steps.
#pragma once

#include <initializer_list>

#include <string>
#include <vector>

#include <wx/string.h>
#include <cstdint>

class cDocument;
class cPort;
class cXmlStore;

class cPlotter {
public:
    explicit cPlotter(cDocument* document);
    ~cPlotter();
    cPlotter(const cPlotter&) = delete;
    cPlotter& operator=(const cPlotter&) = delete;

    // ---- driver definitions ----
    void LoadDriverDefinition(const wxString& manufacturer, const wxString& model);
    void ReadDriverConfig(cXmlStore* store);
    void ReadDriverCommands(cXmlStore* store);
    // "Config" and "Commands" of the level the store's cursor stands on.
    void ReadConfigAndCommands(cXmlStore* store);
    void ResetPlotter();
    void ResetDriverDefaults();
    void LoadPlotterPortSettings();

    // ---- queries ----
    double GetMaxWidth() const { return maxWidth; }
    double GetMaxLength() const { return maxLength; }
    int32_t GetDefaultBaud() const { return defaultBaud; }
    wxString GetModelName() const { return modelName; }
    bool IsSupported() const { return true; }
    bool GetDefaultRotate90() const { return driverRotate90 != 0; }
    bool GetSwapAxis() const { return swapAxis != 0; }
    bool IsRotated90() const { return rotate90 != 0; }
    bool HasCommError() const;
    // The settings name no port for this cutter (cPort::HasNoPort): nothing can reach it.
    bool HasNoPort() const;
    void StopOutput();
    bool HasVelocityCmd() const { return !velocityCmd.empty(); }
    bool HasForceCmd() const { return !forceCmd.empty(); }
    // The definition gives the command that switches a laser pointer on and off.
    bool HasLaser() const { return !enableLaser.empty(); }
    bool ShowFeedDialogAllowed() const { return !(actAsPrinterDriver && noDialogAfterCut); }
    bool UseJogTimer() const { return useJogTimer != 0; }
    bool IsKaxingContourCut() const { return kaxingContourcut != 0; }
    bool IsSagaContourCut() const { return sagaContourcut != 0; }
    bool IsTenethContourCut() const { return tenethContourcut != 0; }
    // The definition switches on a mark reading of its brand (Foison, Haiwojia, Kaxing, Cotek,
    // Saga, Teneth; Helitin by its model name): the contour-cut request starts the cutter's own
    // mark search.
    bool ReadsBrandMarks() const;
    bool MarksRead() const { return marksRead != 0; }
    bool HasFeedLength() const { return feedLength != 0; }
    double GetCalibrationWidth() const { return calibrationWidth; }
    double GetCalibrationLength() const { return calibrationLength; }
    void GetMovePosition(float* x, float* y) const { *x = movePosition[0]; *y = movePosition[1]; }
    void GetDrawPosition(float* x, float* y) const { *x = drawPosition[0]; *y = drawPosition[1]; }
    int GetMediaReadMode() const { return 0; }
    void SetLongReadTimeout();
    void SetReadTimeout();
    bool ModelNameContains(const wxString& text) const;
    void SetTileFlag(int flag) { tileFlag = flag & 1; }
    void AddTileFlag(int64_t flag) { tileFlagSum |= (flag == 1) ? 1 : 0; }
    // The cut job applies the knife offset in its own geometry.
    void SetKnifeOffset(double offset = 0.0) { (void)offset; }
    cPort* GetPort() const { return port; }

    // ---- command stream ----
    bool MoveTo(double x, double y);
    bool MoveToRaw(double x, double y);
    bool DrawTo(double x, double y);
    bool DrawToScaled(double x, double y);
    // False when a tool-down line to (x, y) would not move the tool: the point falls on the
    // device step the tool stands on.
    bool DrawMoves(double x, double y) const;
    // DrawTo, only when the line moves the tool (DrawMoves); true when it was sent.
    bool DrawToIfMoving(double x, double y);
    // The device step a line to (x, y) ends on when the tool stands on step `from` (with
    // relative coordinates the line is counted from there; nullptr: where the tool stands now).
    void StepOf(double x, double y, const int64_t* from, int64_t* a, int64_t* b) const;
    // The job's stream collects in the port's buffer while held (cPort::HoldOutput).
    void HoldOutput(bool hold, bool wholeJob = false);
    void SendRaw(const wxString& text);
    void FlushTerminator();
    void SendVelocity(int speed);
    void SendForce(int force);
    int SpeedToStep(int32_t speed) const;
    int ForceToStep(int32_t force) const;
    void SendLaserEnable(int32_t n);
    void SendPageFeedLength(double length);
    void SendStartCmd() { SendSingle(startCmd); }
    void SendEndCmd() { SendSingle(endCmd); }
    void SendInitialise() { SendSingle(initialise); }
    // The media is cut off: the cutter gets it, as a page feed, whatever else its job holds.
    void SendCutoff()
    {
        SendSingle(cutoffTool);
        NoteMediaMoved(cutoffTool);
    }
    // A cutter's page feed takes the media past everything its head reached since the last one.
    void SendPageFeed();
    void SendAfterCut() { SendSingle(afterCutCmd); }
    // A move the user watches: everything sent so far reaches the cutter now, on every link
    // (see cPort::SendNow).
    void SendNow();
    // For a procedure the user waits on: a line or connection that stalls fails after
    // cPort::kUserWaitMs (or the port's own shorter wait) instead of a job's longer wait.
    void UseUserWaits();

    // ---- job framing, feeds and test cut ----
    void BeginJob();
    void FinishJob();
    bool AdvanceOrigin(bool cutPage, double length);
    void ShiftOriginX(double length);
    void ResetOriginX();
    void ResetOriginY();
    // The media forward by length along the feed and back, from `from` mm along it (from the origin).
    void FeedForwardAndBack(double length, double from = 0);
    // The device axis along which the media feeds: the first with "Rotate90", the second without.
    int FeedAxis() const;
    // The farthest point a tool-down line of this device reached along the feed, millimetres from
    // the cutter's own origin (0 before any).
    double FarthestCutAlongFeed() const;
    // The same across the feed.
    double FarthestCutAcrossFeed() const;
    // The farthest the head went along the feed, tool up or down, millimetres from the cutter's
    // origin: a page feed gives the cutter its new origin past it.
    double FarthestHeadAlongFeed() const;
    // The farthest the head went along the feed since this device last sent a page feed (since
    // its job began when it sent none), millimetres from the cutter's origin as the cutter has it.
    double HeadSincePageFeed() const;
    // The origin along the feed, millimetres from the cutter's own origin; the other axis keeps its.
    void SetOriginAlongFeed(double mm);
    // A page feed has taken the media past the cuts made so far: they lie behind the new origin.
    void CutsFedPast();
    // The patterns from (along, across) the media, millimetres from the origin.
    void CutTestPattern(int passes, int force, int speed, double gap, double extra, double along, double across);

    // ---- registration-mark readings by brand ----
    void ContourCutFoison();
    void ContourCutHaiwojia();
    void ContourCutKaxing();
    void ContourCutCotek();
    void ContourCutSaga();
    void ContourCutHelitin();
    // The start offset of the job, in millimetres, is written to offset.
    void ContourCutTeneth(float offset[2]);

    // ---- media-size query ----
    bool CanPollMediaSize();
    // True when the cutter reported a size, which is then the document's roll size. A reply that
    // gives no usable size (fields missing, not numbers, a length or width of 0 or less) is asked
    // again and changes nothing.
    bool PollMediaSize();
    // The last reply the query got, usable or not; empty when the cutter said nothing.
    const wxString& GetMediaReply() const { return mediaReply; }
    // Whether that reply came to its end (a line end, an HP-GL ";", a Mutoh "%"); one that broke
    // off (its link ended, or its end never came) is never read as a size.
    bool MediaReplyEnded() const { return mediaReplyEnded; }
    // The last query was not asked, and the user was told why.
    bool MediaQueryRefused() const { return mediaQueryRefused; }

    // The PJL wrapper of print-and-cut devices, bytes as they go out.
    static const char kPjlHeader[];
    static const char kPjlTrailer[];
    static constexpr std::size_t kPjlHeaderLength = 67;
    static constexpr std::size_t kPjlTrailerLength = 50;

    // Driver data and device state are public: the cut job and the cutter dialog read them.
    cDocument* document = nullptr;
    wxString portName;
    uint8_t outputStopped = 0;
    uint8_t terminatorPending = 0;
    uint8_t drawOpen = 0;
    uint8_t markRefused = 0;
    uint8_t rotate90 = 1;                 // user option "Rotate90"
    uint8_t optimizeData = 0;             // user option "OptimizeData"
    uint8_t useSoftwareForceSpeed = 0;    // user option "UseSoftwareForceSpeed"
    uint8_t jobOpen = 0;
    uint8_t marksRead = 0;
    uint8_t sagaContourcut = 0, kaxingContourcut = 0, cotekContourcut = 0;
    uint8_t tenethContourcut = 0, haiwojiaContourcut = 0, foisonContourcut = 0;
    uint8_t forceMove = 0;                // user option "ForceMove"
    int32_t deviceType = 0;               // user option "DeviceType"
    wxString modelName;
    wxString modelInformation;
    int32_t language = 0;                 // 0 HPGL2 .. 7 WILD
    uint8_t isColourPrinter = 0;
    int32_t coordinateMode = 0;           // 0 absolute, 1 relative
    uint8_t noDialogAfterCut = 0, actAsPrinterDriver = 0, optimizeDataStream = 0, swapAxis = 0;
    int32_t readoffTimer = 250;
    uint8_t enableTestfeed = 1, enableTestcut = 1;
    int32_t inPipe = 0, outPipe = 0;
    uint8_t forcedMovement = 0, forcedPenDown = 0, forcedWriteInitCmd = 0, forcedWriteStartCmd = 0;
    uint8_t forcedWriteEndCmd = 0, useJogTimer = 0, feedLength = 0, enableManualReadoff = 1;
    int32_t curveResolution = 25;
    double forwardAfterCut = 110.0, rewindAfterForward = 90.0;
    uint32_t vendorID = 0, productID = 0;
    int32_t defaultBaud = 9600;
    double defaultBladeOffset = 0.0;
    uint8_t driverRotate90 = 1;           // driver "Rotate90": the default offered to the user
    double currentPoint[2] = {0, 0};      // device steps, without origin offset
    double originOffset[2] = {0, 0};      // device steps
    int32_t tileFlagSum = 0;
    int32_t tileFlag = 0;
    float movePosition[2] = {0, 0};
    float drawPosition[2] = {0, 0};
    uint8_t dtr = 1, dsr = 0, rts = 1, cts = 1;
    double maxLength = 25000.0, maxWidth = 600.0;
    double xResolution = 0.025, yResolution = 0.025;
    double laserXOffset = 0.0, laserYOffset = 0.0, laserRegmarkSize = 10.0;
    double stepsPerMm[2] = {40.0, 40.0};
    int32_t minSpeed = -1, maxSpeed = -1, stepSpeed = -1;
    int32_t minForce = -1, maxForce = -1, stepForce = -1;
    double calibrationWidth = 300.0, calibrationLength = 500.0;
    wxString startCmd, endCmd, initialise, afterCutCmd, outputHardclip, enableLaser;
    wxString toolUp, toolDown, cutAbsolute, cutRelative, velocityCmd, forceCmd;
    wxString pageFeed, cutoffTool, delimiter, terminator;
    cPort* port = nullptr;

private:
    void SendSingle(const wxString& command);
    void Send(const wxString& text);
    bool Draw(double x, double y);
    // A line to a target already rounded to hundredths of a step; with onlyIfMoving nothing
    // happens (false) when it ends on the step the tool stands on (StepsMove).
    bool LineToSteps(double sx, double sy, bool onlyIfMoving);
    bool StepsMove(double sx, double sy) const;
    // The tool-down command of a line ending on device step (a, b), as a merged run or not.
    void SendLine(int64_t a, int64_t b);
    // A piece of a move or line: a command string of the definition, or numbers and commas.
    struct Piece {
        Piece(const wxString& s) : wide(&s) {}
        Piece(const char* b, std::size_t n) : bytes(b), length(n) {}
        const wxString* wide = nullptr;
        const char* bytes = nullptr;
        std::size_t length = 0;
    };
    // Sends the pieces as one text; built as bytes, without a wide string, when they are ASCII.
    void SendPieces(std::initializer_list<Piece> pieces);
    // "a,b" (or "b,a" with "SwapAxis") into out, which holds 48 characters; returns the length.
    std::size_t FormatPair(int64_t a, int64_t b, char* out) const;
    wxString CheckDefinition() const;
    // Questions and messages go through the main window, which shows them on the GUI thread.
    bool Ask(const wxString& text, const wxString& caption);
    void Tell(const wxString& text, const wxString& caption);
    bool StartMarkReading(uint8_t enabled);
    // A mark search goes out at once, on every link; false when the cutter did not take it.
    bool SearchSent();
    void AcceptMarks();
    void ContourCutFamily(uint8_t enabled);
    void ContourCutSearch(uint8_t enabled, const char* prefix);
    static bool ParseTenethReply(const wxString& reply, double points[8]);
    // Fields of a cutter reply between commas: empty fields count, a comma at the very end adds none.
    static std::vector<std::string> SplitReplyFields(const std::string& text);
    bool ParseMediaReply(const wxString& reply, double* width, double* length) const;
    // One reply, read to its end on the link it came on (cPort::ReadReply).
    wxString ReadWholeReply(bool (*whole)(const wxString&));
    void RecomputeSteps();

    // The port was opened by this device's job (a stopped device never opens it).
    uint8_t portOpened = 0;
    // A tool-down line went to the port since the job began.
    uint8_t cutInJob = 0;
    // The job moved the media (a page feed, a cut-off, a feed forward): no mere head move.
    uint8_t mediaMovedInJob = 0;
    void NoteMediaMoved(const wxString& command)
    {
        if (!command.empty() && !outputStopped && port)
            mediaMovedInJob = 1;
    }
    wxString mediaReply;
    bool mediaReplyEnded = true;
    bool mediaQueryRefused = false;
    // Device steps from the cutter's own origin: the farthest tool-down lines reached on each axis.
    double farthestCut[2] = {0, 0};
    // The same for every move and line, since the origin was last set where the head stands.
    double farthestHead[2] = {0, 0};
    // Device steps as sent: the farthest every move and line reached on each axis since the last
    // page feed.
    double headSinceFeed[2] = {0, 0};
};
