// The cutter device: construction, the user's port options, queries and the command stream.
#include "device/cPlotter.h"
#include "device/Decimal.h"
#include "document/cDocument.h"
#include "device/cPort.h"
#include "settings/cXmlStore.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Device steps are rounded the document's way (RoundDecimals), to hundredths: the same
// operations, with its powers of ten written out, for every point of a job.
inline double RoundTo2(double v)
{
    // Half a hundredth is added away from zero before the cut: 1.236 becomes 1241 / 10 = 124.1,
    // cut to 124, so 1.24; -1.236 gives -1.24.
    return std::trunc((v * 1000.0 + (v < 0 ? -5.0 : 5.0)) / 10.0) / 100.0;
}

// Truncation toward zero that stays defined for values no cutter can reach.
int64_t Trunc(double v)
{
    // Only NaN differs from itself; converting it to an integer is undefined, so it counts as 0.
    if (!(v == v))
        return 0;
    if (v >= 4.0e18) return int64_t(4000000000000000000LL);
    if (v <= -4.0e18) return -int64_t(4000000000000000000LL);
    return int64_t(v);
}

// Copies s into out when it is plain ASCII of at most room characters: its length, or room + 1
// when it is not.
inline std::size_t PlainInto(const wxString& s, char* out, std::size_t room)
{
    const std::size_t len = s.length();
    if (len > room)
        return room + 1;
    const wxStringCharType* w = s.wx_str();
    for (std::size_t i = 0; i < len; ++i) {
        const uint32_t c = uint32_t(w[i]);
        // The characters before this one are already in out, so the caller must go by the returned
        // length and not by the buffer.
        if (c >= 128)
            return room + 1;
        out[i] = char(c);
    }
    return len;
}

}  // namespace

cPlotter::cPlotter(cDocument* doc) : document(doc)
{
    port = new cPort();
    ResetPlotter();
    outputStopped = terminatorPending = drawOpen = markRefused = jobOpen = marksRead = 0;
    sagaContourcut = kaxingContourcut = cotekContourcut = 0;
    tenethContourcut = haiwojiaContourcut = foisonContourcut = 0;
    forceMove = feedLength = 0;
    deviceType = 0;
    rotate90 = 1;
    optimizeData = 0;
    // Without a stored choice the cutter keeps the speed and force set on its own panel.
    useSoftwareForceSpeed = 0;
    // Loaded last, so that stored choices replace the defaults set above.
    LoadPlotterPortSettings();
}

cPlotter::~cPlotter()
{
    // Comes before the port is deleted, so that the end of the job still has a port to go to.
    FinishJob();
    delete port;
    port = nullptr;
}

void cPlotter::LoadPlotterPortSettings()
{
    cXmlStore store;
    bool defaults = store.OpenConfig();
    store.GetString("PortName", &portName);
    store.GetBool("Rotate90", &rotate90);
    store.GetBool("OptimizeData", &optimizeData);
    store.GetBool("UseSoftwareForceSpeed", &useSoftwareForceSpeed);
    store.GetBool("ForceMove", &forceMove);
    store.GetInt("DeviceType", &deviceType);
    store.CloseConfig(defaults, false);
}

bool cPlotter::HasCommError() const
{
    return markRefused || (port && port->HasError());
}

bool cPlotter::HasNoPort() const
{
    return port && port->HasNoPort();
}

void cPlotter::StopOutput()
{
    // From here on Send, SendPieces and LineToSteps hand nothing to the port, while moves and
    // lines still update the tracked positions.
    outputStopped = 1;
    if (port)
        port->Abort();
}

void cPlotter::SendNow()
{
    if (outputStopped || !port)
        return;
    // Closes a merged line command first, so that the port does not push out a command that still
    // lacks its terminator.
    FlushTerminator();
    port->SendNow();
}

void cPlotter::UseUserWaits()
{
    // Only shortens the wait: a stall time-out already below the user's limit stays as it is.
    if (port && port->GetStallTimeout() > cPort::kUserWaitMs)
        port->SetStallTimeout(cPort::kUserWaitMs);
}

void cPlotter::SetLongReadTimeout()
{
    if (port)
        port->SetLongReadTimeout();
}

void cPlotter::SetReadTimeout()
{
    if (port)
        port->SetReadTimeout();
}

bool cPlotter::ModelNameContains(const wxString& text) const
{
    return modelName.Lower().Find(text.Lower()) != wxNOT_FOUND;
}

void cPlotter::Send(const wxString& text)
{
    if (!outputStopped && port)
        port->SendString(text);
}

// With optimizeData on, consecutive lines share one command and its terminator stays owed. With
// "PD" as toolDown and ";" as terminator, two lines go out as "PD10,20" and ",30,40", and this
// sends the ";". Anything that starts another command must call it first, or its text would run
// into the list of points.
void cPlotter::FlushTerminator()
{
    if (port && !port->HasError() && optimizeData && terminatorPending) {
        Send(terminator);
        terminatorPending = 0;
        // The merged command is closed now; the next point must start a new one.
        drawOpen = 0;
    }
}

// Sends the text as given; unlike SendSingle it adds no terminator, so the caller supplies one
// where it is needed.
void cPlotter::SendRaw(const wxString& text)
{
    FlushTerminator();
    Send(text);
}

void cPlotter::SendSingle(const wxString& command)
{
    if (command.empty())
        return;
    FlushTerminator();
    Send(command + terminator);
}

std::size_t cPlotter::FormatPair(int64_t a, int64_t b, char* out) const
{
    // The swap touches only the text sent; the tracked positions and extents stay in unswapped
    // axes.
    if (swapAxis)
        std::swap(a, b);
    char* end = WriteDecimal(out, a);
    *end++ = ',';
    end = WriteDecimal(end, b);
    return std::size_t(end - out);
}

// Joins the pieces into one text, so that a command reaches the port in a single call. The first
// character beyond ASCII abandons the byte text, and the string path at the end starts over from
// the first piece.
void cPlotter::SendPieces(std::initializer_list<Piece> pieces)
{
    if (outputStopped || !port)
        return;
    char text[1024];
    std::size_t n = 0;
    bool plain = true;
    for (const Piece& p : pieces) {
        if (p.wide) {
            const wxStringCharType* w = p.wide->wx_str();
            const std::size_t len = p.wide->length();
            for (std::size_t i = 0; i < len; ++i) {
                const uint32_t c = uint32_t(w[i]);
                if (c >= 128) {
                    plain = false;
                    break;
                }
                if (n < sizeof text)
                    text[n++] = char(c);
            }
            if (!plain)
                break;
        } else {
            std::size_t k = std::min(p.length, sizeof text - n);
            std::memcpy(text + n, p.bytes, k);
            n += k;
        }
    }
    if (plain) {
        port->SendBytes(text, n);
        return;
    }
    // A command string with other characters takes the port's own conversion.
    wxString wide;
    for (const Piece& p : pieces)
        wide += p.wide ? *p.wide : wxString::FromAscii(p.bytes, p.length);
    port->SendString(wide);
}

void cPlotter::HoldOutput(bool hold, bool wholeJob)
{
    if (port)
        port->HoldOutput(hold, wholeJob);
}

bool cPlotter::MoveTo(double x, double y)
{
    // The caller's x lands on the axis FeedAxis names in both settings: axis 0 with rotate90, axis
    // 1 without. Draw does no such swap and takes x and y as axes 0 and 1.
    if (rotate90)
        MoveToRaw(x, y);
    else
        MoveToRaw(y, x);
    if (deviceType == 4 && port)
        port->AfterMove();
    return true;
}

bool cPlotter::MoveToRaw(double x, double y)
{
    double sx = RoundTo2(x * stepsPerMm[0]);
    double sy = RoundTo2(y * stepsPerMm[1]);
    static const wxString none;
    // The owed terminator is claimed here and sent as the first piece of the move, in place of a
    // separate FlushTerminator call.
    const bool pending = optimizeData && terminatorPending;
    if (pending)
        terminatorPending = 0;
    int64_t a, b;
    const wxString* mode;
    if (coordinateMode == 0) {
        currentPoint[0] = sx;
        currentPoint[1] = sy;
        double ax = sx + originOffset[0], ay = sy + originOffset[1];
        movePosition[0] = float(ax / stepsPerMm[0]);
        movePosition[1] = float(ay / stepsPerMm[1]);
        a = Trunc(ax);
        b = Trunc(ay);
        // The extents hold whole steps with the origin offset included, and they only grow here;
        // relative moves leave them alone.
        farthestHead[0] = std::max(farthestHead[0], double(a));
        farthestHead[1] = std::max(farthestHead[1], double(b));
        headSinceFeed[0] = std::max(headSinceFeed[0], double(a));
        headSinceFeed[1] = std::max(headSinceFeed[1], double(b));
        mode = &cutAbsolute;
    } else {
        // The current point follows the steps actually sent, so truncation never accumulates.
        a = Trunc(sx - currentPoint[0]);
        b = Trunc(sy - currentPoint[1]);
        // For targets 10.6 and then 21.2 from 0, the steps are 10 and Trunc(21.2 - 10) = 11, which
        // ends on 21; truncating each distance between targets would end on 20.
        currentPoint[0] += double(a);
        currentPoint[1] += double(b);
        // What is sent is the step; what is reported is where the head stands, as in absolute mode.
        movePosition[0] = float((currentPoint[0] + originOffset[0]) / stepsPerMm[0]);
        movePosition[1] = float((currentPoint[1] + originOffset[1]) / stepsPerMm[1]);
        mode = &cutRelative;
    }
    // A stopped device (a preview) only follows the positions.
    if (!outputStopped) {
        char pair[48];
        std::size_t n = FormatPair(a, b, pair);
        // An empty mode command takes its terminator with it, so no stray one is sent.
        const wxString& modeEnd = mode->empty() ? none : terminator;
        // With "PA", "PU" and ";" a move reads "PA;PU400,200;", preceded by one more ";" when a
        // merged line was still open.
        SendPieces({pending ? terminator : none, *mode, modeEnd, toolUp, Piece(pair, n), terminator});
    }
    // The move ended any merged command, so the next line has to begin with toolDown again and not
    // with a comma.
    drawOpen = 0;
    return true;
}

bool cPlotter::Draw(double x, double y)
{
    return LineToSteps(RoundTo2(x * stepsPerMm[0]), RoundTo2(y * stepsPerMm[1]), false);
}

// Returns false, sends nothing and changes no state when the point falls on the whole step where
// the tool already stands.
bool cPlotter::DrawToIfMoving(double x, double y)
{
    return LineToSteps(RoundTo2(x * stepsPerMm[0]), RoundTo2(y * stepsPerMm[1]), true);
}

bool cPlotter::LineToSteps(double sx, double sy, bool onlyIfMoving)
{
    // Both branches test onlyIfMoving before they store anything. A skipped point therefore leaves
    // the current point alone, and small distances add up until they reach a new step: from 100.4,
    // a target of 100.9 is skipped and 101.1 is drawn.
    int64_t a, b;
    if (coordinateMode == 0) {
        double ax = sx + originOffset[0], ay = sy + originOffset[1];
        a = Trunc(ax);
        b = Trunc(ay);
        // The step the tool stands on (StepsMove).
        if (onlyIfMoving && a == Trunc(currentPoint[0] + originOffset[0]) && b == Trunc(currentPoint[1] + originOffset[1]))
            return false;
        drawPosition[0] = float(ax / stepsPerMm[0]);
        drawPosition[1] = float(ay / stepsPerMm[1]);
        currentPoint[0] = sx;
        currentPoint[1] = sy;
        // A line extends both the cut and the head extents, a move only those of the head.
        farthestCut[0] = std::max(farthestCut[0], double(a));
        farthestCut[1] = std::max(farthestCut[1], double(b));
        farthestHead[0] = std::max(farthestHead[0], double(a));
        farthestHead[1] = std::max(farthestHead[1], double(b));
        headSinceFeed[0] = std::max(headSinceFeed[0], double(a));
        headSinceFeed[1] = std::max(headSinceFeed[1], double(b));
    } else {
        a = Trunc(sx - currentPoint[0]);
        b = Trunc(sy - currentPoint[1]);
        if (onlyIfMoving && a == 0 && b == 0)
            return false;
        currentPoint[0] += double(a);
        currentPoint[1] += double(b);
        drawPosition[0] = float((currentPoint[0] + originOffset[0]) / stepsPerMm[0]);
        drawPosition[1] = float((currentPoint[1] + originOffset[1]) / stepsPerMm[1]);
    }
    // Set with optimizeData off as well; FlushTerminator and MoveToRaw test both, so the flag has
    // no effect there without it.
    terminatorPending = 1;
    if (!outputStopped && port) {
        SendLine(a, b);
        // Marks the job as having cut only when a line was really handed to the port, not when a
        // stopped device just follows positions.
        cutInJob = 1;
    }
    // Must follow SendLine, which reads the old value to choose between a comma and toolDown.
    drawOpen = 1;
    return true;
}

void cPlotter::SendLine(int64_t a, int64_t b)
{
    // The command, the pair and the terminator as one text of bytes, made in place: at the end
    // of the job's held output when there is one.
    char local[128];
    // 128 bytes hold the largest case: 48 for the command, 41 for two signed 19-digit numbers with
    // their comma, and 32 for the terminator. When the port offers no room, the text is made in
    // the local buffer and sent from there.
    char* held = port->HeldRoom(sizeof local);
    char* text = held ? held : local;
    std::size_t n = 0;
    const bool merged = optimizeData && drawOpen;
    if (merged)
        text[n++] = ',';
    else
        n = PlainInto(toolDown, text, 48);
    // PlainInto answers 49 for a toolDown it could not take, and 33 for such a terminator; either
    // one leads to the slower path below, without committing what was written here.
    if (n <= 48) {
        n += FormatPair(a, b, text + n);
        const std::size_t k = optimizeData ? 0 : PlainInto(terminator, text + n, 32);
        if (k <= 32) {
            if (held)
                port->CommitHeld(n + k);
            else
                port->SendBytes(text, n + k);
            return;
        }
    }
    // A long command string, or one with other characters than ASCII.
    char pair[48];
    const std::size_t k = FormatPair(a, b, pair);
    // A merged point does not get this far, since its comma and pair always fit, so starting with
    // toolDown is right in both cases.
    if (!optimizeData)
        SendPieces({toolDown, Piece(pair, k), terminator});
    else
        SendPieces({toolDown, Piece(pair, k)});
}

bool cPlotter::DrawTo(double x, double y)
{
    return Draw(x, y);
}

bool cPlotter::DrawToScaled(double x, double y)
{
    return Draw(x, y);
}

// Tells whether Draw to this point would reach another whole step, without sending or storing
// anything.
bool cPlotter::DrawMoves(double x, double y) const
{
    return StepsMove(RoundTo2(x * stepsPerMm[0]), RoundTo2(y * stepsPerMm[1]));
}

bool cPlotter::StepsMove(double sx, double sy) const
{
    // Absolute mode compares the whole steps, not the distance: 100.4 to 100.9 is no move, yet
    // 100.9 to 101.1 is one. Relative mode needs a full step of distance.
    if (coordinateMode == 0)
        return Trunc(sx + originOffset[0]) != Trunc(currentPoint[0] + originOffset[0]) ||
               Trunc(sy + originOffset[1]) != Trunc(currentPoint[1] + originOffset[1]);
    return Trunc(sx - currentPoint[0]) != 0 || Trunc(sy - currentPoint[1]) != 0;
}

// Gives the step a line to the point would end on, without drawing it. In relative mode the result
// is a position and not a distance, so it can be passed as from for the next point; a null from
// means the current point. Absolute mode ignores from.
void cPlotter::StepOf(double x, double y, const int64_t* from, int64_t* a, int64_t* b) const
{
    const double sx = RoundTo2(x * stepsPerMm[0]), sy = RoundTo2(y * stepsPerMm[1]);
    if (coordinateMode == 0) {
        *a = Trunc(sx + originOffset[0]);
        *b = Trunc(sy + originOffset[1]);
        return;
    }
    const double at[2] = {from ? double(from[0]) : currentPoint[0], from ? double(from[1]) : currentPoint[1]};
    *a = int64_t(at[0]) + Trunc(sx - at[0]);
    *b = int64_t(at[1]) + Trunc(sy - at[1]);
}

// Clamps the speed to its range and counts steps from 0: with minimum 10, maximum 100 and step 10,
// 35 gives 2 and 5 gives 0. A limit or step of -1 passes the value through unchanged.
int cPlotter::SpeedToStep(int32_t v) const
{
    // A step of 0 never passes the definition check; without a usable step there is no mapping.
    if (minSpeed == -1 || maxSpeed == -1 || stepSpeed == -1 || stepSpeed == 0)
        return v;
    int64_t c = v < minSpeed ? minSpeed : v;
    if (c > maxSpeed) c = maxSpeed;
    return int((c - minSpeed) / stepSpeed);
}

int cPlotter::ForceToStep(int32_t v) const
{
    // Same scheme as SpeedToStep, but counted from 1: with minimum 20 and step 20, a force of 50
    // gives 30 / 20 + 1 = 2.
    if (minForce == -1 || maxForce == -1 || stepForce == -1 || stepForce == 0)
        return v;
    int64_t c = v < minForce ? minForce : v;
    if (c > maxForce) c = maxForce;
    return int((c - minForce) / stepForce + 1);
}

void cPlotter::SendVelocity(int speed)
{
    if (!useSoftwareForceSpeed || velocityCmd.empty())
        return;
    FlushTerminator();
    if (velocityCmd.Find("FOISON") != wxNOT_FOUND) {
        // This command takes its own numbers and bypasses SpeedToStep. Speeds below 10 go as they
        // are; 20 becomes (20 - 15) / 5 + 10 = 11 and is sent as "P1;US11;VS11;".
        long v = speed;
        if (v >= 10)
            v = (v - 15) / 5 + 10;
        Send(wxString::Format("P1;US%ld;VS%ld;", v, v));
        return;
    }
    Send(velocityCmd + DecimalText(SpeedToStep(speed)) + terminator);
}

void cPlotter::SendForce(int force)
{
    if (!useSoftwareForceSpeed || forceCmd.empty())
        return;
    FlushTerminator();
    if (forceCmd.Find("FOISON") != wxNOT_FOUND) {
        Send(wxString::Format("P1;!FS%ld;", long(force)));
        return;
    }
    Send(forceCmd + DecimalText(ForceToStep(force)) + terminator);
}

void cPlotter::SendLaserEnable(int32_t n)
{
    if (enableLaser.empty())
        return;
    FlushTerminator();
    Send(enableLaser + wxString::Format("%d", n) + terminator);
}

void cPlotter::SendPageFeed()
{
    SendSingle(pageFeed);
    NoteMediaMoved(pageFeed);
    // Only the head's extent since the last feed restarts; the farthest cut and head of the job
    // are kept. Without a feed command nothing moved, so nothing is reset.
    if (!pageFeed.empty())
        headSinceFeed[0] = headSinceFeed[1] = 0;
}

void cPlotter::SendPageFeedLength(double length)
{
    // Without feedLength the command takes no distance, so the length is ignored and a plain page
    // feed goes out.
    if (!feedLength) {
        SendPageFeed();
        return;
    }
    if (pageFeed.empty())
        return;
    FlushTerminator();
    Send(pageFeed + DecimalText(Trunc(stepsPerMm[0] * length)) + terminator);
    NoteMediaMoved(pageFeed);
    headSinceFeed[0] = headSinceFeed[1] = 0;
}

// The device axis that carries the caller's x in MoveTo; the extent queries and SetOriginAlongFeed
// rely on the two agreeing.
int cPlotter::FeedAxis() const
{
    return rotate90 ? 0 : 1;
}

double cPlotter::FarthestCutAlongFeed() const
{
    const int axis = FeedAxis();
    // Converts steps to millimetres, origin offset included; an extent that is not above zero
    // reports 0.
    return farthestCut[axis] > 0 ? farthestCut[axis] / stepsPerMm[axis] : 0.0;
}

double cPlotter::FarthestHeadAlongFeed() const
{
    const int axis = FeedAxis();
    return farthestHead[axis] > 0 ? farthestHead[axis] / stepsPerMm[axis] : 0.0;
}

double cPlotter::HeadSincePageFeed() const
{
    const int axis = FeedAxis();
    return headSinceFeed[axis] > 0 ? headSinceFeed[axis] / stepsPerMm[axis] : 0.0;
}

double cPlotter::FarthestCutAcrossFeed() const
{
    const int axis = 1 - FeedAxis();
    return farthestCut[axis] > 0 ? farthestCut[axis] / stepsPerMm[axis] : 0.0;
}

void cPlotter::SetOriginAlongFeed(double mm)
{
    // Kept in rounded steps, because the offset is added to positions already converted to steps.
    // It applies to later points; extents recorded before stay as they were.
    originOffset[FeedAxis()] = RoundTo2(mm * stepsPerMm[FeedAxis()]);
}

void cPlotter::CutsFedPast()
{
    // Forgets the cut extent along the feed only; the one across it and the head's extents stay.
    farthestCut[FeedAxis()] = 0;
}
