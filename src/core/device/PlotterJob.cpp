// Job framing, origin moves, the media feed and the test cut pattern.
#include "device/cPlotter.h"
#include "cutting/AfterCutFeed.h"
#include "device/cPort.h"

#include <wx/utils.h>

const char cPlotter::kPjlHeader[] =
    "\x1B" "E" "\x1B" "%0B" "\x1B" "%-12345X@PJL RESET \n"
    "@PJL ENTER LANGUAGE = RDGL3 \n"
    "BP5,1;!ST1;";
const char cPlotter::kPjlTrailer[] =
    "\x1B" "%-12345X@PJL RESET \n"
    "@PJL ENTER LANGUAGE = RESET \n";

static_assert(sizeof(cPlotter::kPjlHeader) - 1 == cPlotter::kPjlHeaderLength, "PJL header length");
static_assert(sizeof(cPlotter::kPjlTrailer) - 1 == cPlotter::kPjlTrailerLength, "PJL trailer length");

void cPlotter::BeginJob()
{
    if (jobOpen)
        return;
    // A device whose output is stopped (preview, estimate) never touches the real line: no
    // modem lines raised, no USB claim, no connection.
    if (!outputStopped && port) {
        port->SetPipes(inPipe, outPipe);
        port->OpenPort();
        portOpened = 1;
        if (isColourPrinter)
            Send(wxString::FromAscii(kPjlHeader));
    }
    SendStartCmd();
    jobOpen = 1;
    cutInJob = 0;
    mediaMovedInJob = 0;
}

void cPlotter::FinishJob()
{
    if (!jobOpen)
        return;
    FlushTerminator();
    bool portError = port && port->HasError();
    if (!portError)
        SendEndCmd();
    if (isColourPrinter && !outputStopped && !portError)
        Send(wxString::FromAscii(kPjlTrailer));
    const bool ended = portOpened && port;
    // A job of head moves alone (a jog, the move to a typed offset) leaves a file the last job was
    // written to as it was. One that moved the media and cut nothing (a page feed, a cut-off, a
    // feed forward) leaves it too, but is for the cutter as much as a cut: it goes into the file
    // ahead of the next job, which is cut on the media it left.
    if (ended && !cutInJob && !mediaMovedInJob)
        port->LeaveNamedFile();
    else if (ended && !cutInJob)
        port->HoldForNextJob();
    if (ended)
        port->EndJob();
    portOpened = 0;
    jobOpen = 0;
    // The cutter's next page feed goes past where this job's head went after its own last feed.
    if (ended)
        RecordHeadReach(*this);
    headSinceFeed[0] = headSinceFeed[1] = 0;
}

bool cPlotter::AdvanceOrigin(bool cutPage, double length)
{
    int axis = rotate90 ? 0 : 1;
    originOffset[axis] += length + currentPoint[axis];
    currentPoint[0] = currentPoint[1] = 0;
    if (!cutPage)
        return false;
    SendInitialise();
    SendCutoff();
    currentPoint[0] = currentPoint[1] = 0;
    originOffset[0] = originOffset[1] = 0;
    farthestHead[0] = farthestHead[1] = 0;
    MoveToRaw(0, 0);
    return true;
}

void cPlotter::ShiftOriginX(double length)
{
    originOffset[0] -= length * stepsPerMm[0];
}

void cPlotter::ResetOriginX()
{
    int axis = rotate90 ? 0 : 1;
    currentPoint[axis] = 0;
    originOffset[axis] = 0;
    farthestHead[axis] = 0;
}

void cPlotter::ResetOriginY()
{
    int axis = rotate90 ? 1 : 0;
    currentPoint[axis] = 0;
    originOffset[axis] = 0;
    farthestHead[axis] = 0;
}

void cPlotter::FeedForwardAndBack(double length, double from)
{
    BeginJob();
    // The media goes forward and back: a feed the cutter makes, not a head move alone.
    if (!outputStopped && port && length != 0)
        mediaMovedInJob = 1;
    MoveTo(from + length, 0);
    wxMilliSleep(2000);
    MoveTo(from, 0);
    FinishJob();
}

void cPlotter::CutTestPattern(int passes, int force, int speed, double gap, double extra, double along, double across)
{
    BeginJob();
    SendInitialise();
    SendVelocity(speed);
    int levels[3];
    int count = 0;
    if (!forceCmd.empty()) {
        levels[count++] = force <= 10 ? 0 : force - 10;
        levels[count++] = force;
        levels[count++] = force + 10;
    } else {
        levels[count++] = force;
    }
    // The patterns stack across the media and the way past them runs along the feed, whichever
    // of the cutter's axes that is.
    const bool feedFirst = FeedAxis() == 0;
    auto move = [&](double a, double c) { feedFirst ? MoveToRaw(a, c) : MoveToRaw(c, a); };
    auto draw = [&](double a, double c) { feedFirst ? DrawTo(a, c) : DrawTo(c, a); };
    const double pitch = gap + 24.0;
    for (int i = 0; i < count; ++i) {
        const double x = along, yi = across + i * pitch;
        SendForce(levels[i]);
        for (int p = 0; p < passes; ++p) {
            move(x + 3, yi + 3);
            draw(x + 3, yi + 13);
            draw(x + 13, yi + 13);
            draw(x + 13, yi + 3);
            draw(x + 3, yi + 3);
            move(x, yi);
            draw(x, yi + 16);
            draw(x + 16, yi + 16);
            draw(x + 16, yi);
            draw(x, yi);
        }
    }
    move(gap + extra + along, across + count * pitch);
    FinishJob();
}
