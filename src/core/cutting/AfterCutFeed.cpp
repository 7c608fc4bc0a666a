#include "cutting/AfterCutFeed.h"
#include "cutting/UnusedMedia.h"
#include "cutting/cCut.h"
#include "document/cMainFrameLink.h"
#include "settings/DialogSettings.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "window/LengthText.h"
#include "settings/cXmlStore.h"

#include <wx/thread.h>

#include <algorithm>

bool MoveToFeedOffset(cPlotter& device, float rollBackX, double offset)
{
    device.MoveTo(rollBackX, offset);
    return !device.HasCommError();
}

bool CutterTakesNewOrigin(const cPlotter& device)
{
    return device.coordinateMode != 0 || !device.pageFeed.empty();
}

double HeadAlongFeed(const cPlotter& device)
{
    const int axis = device.FeedAxis();
    return (device.currentPoint[axis] + device.originOffset[axis]) / device.stepsPerMm[axis];
}

double OriginAlongFeed(const cPlotter& device)
{
    const int axis = device.IsRotated90() ? 0 : 1;
    return device.originOffset[axis] / device.stepsPerMm[axis];
}

namespace {

// The work the device cut, as the media it used: from its origin to its farthest cut along the
// feed, with the gap jobs keep between them ("TileDistance"), and across to its farthest cut.
MediaUse WorkOf(const cPlotter& device)
{
    double gap = 2.0;
    LoadDialogSettings([&gap](const cXmlStore& st) { st.GetDouble("TileDistance", &gap); });
    return {OriginAlongFeed(device), device.FarthestCutAlongFeed() + std::max(0.0, gap), 0.0,
            device.FarthestCutAcrossFeed()};
}

cMainFrameLink* FrameOf(const cPlotter& device)
{
    return device.document ? device.document->GetMainFrame() : nullptr;
}

} // namespace

void StartAtUnusedMedia(cPlotter& device)
{
    if (device.coordinateMode == 0)
        device.SetOriginAlongFeed(UnusedMedia::Stored().EdgeAlong());
}

double CuttableWidth(const cPlotter& device)
{
    if (!device.document)
        return 0;
    const double across = RollAxes(device.document->rollSize, device.IsRotated90()).across;
    const double model = device.GetMaxWidth();
    return model > 0 && model < across ? model : std::max(0.0, across);
}

bool ConfirmProcedureMedia(const cPlotter& device, const wxString& what, const double far[2], double fromAlong,
                           const wxString& question)
{
    // A cutter with relative coordinates cuts where its head stands, which the program does not know.
    if (!device.document || device.coordinateMode != 0)
        return true;
    const RollOnCutter roll = RollAxes(device.document->rollSize, device.IsRotated90());
    const double width = CuttableWidth(device);
    const int feed = device.FeedAxis();
    const double along = far[feed], across = far[1 - feed];
    // From the roll's start: page feeds have moved the cutter's origin along it.
    const UnusedMedia m = UnusedMedia::Stored();
    const double from = m.fedAlong + (fromAlong >= 0 ? fromAlong : m.EdgeAlong());
    // Lengths in the unit the user works in.
    const int unit = device.document->GetUnit(), decimals = device.document->decimals;
    auto mm = [&](double v) { return orvane::FormatLengthWithUnit(v, unit, decimals); };
    wxString text;
    if (roll.along > 0 && from + along > roll.along + 0.5)
        text = wxString::Format("%s reaches %s along the media from %s on, and the roll is %s long.", what,
                                mm(along), mm(from), mm(roll.along));
    if (width > 0 && across > width + 0.05)
        text += (text.empty() ? "" : "\n\n") +
                wxString::Format("%s reaches %s across the media, and %s.", what, mm(across),
                                 width < roll.across ? wxString::Format("the cutter cuts no more than %s across", mm(width))
                                                     : wxString::Format("the roll is %s wide", mm(width)));
    if (text.empty())
        return true;
    cMainFrameLink* frame = FrameOf(device);
    return !frame || frame->AskYesNo(text + "\n\n" + question, "Orvane");
}

void CountBeforeItGoesOut(const cPlotter& device, const double far[2])
{
    // A cutter with relative coordinates starts where its head stands; without a port nothing goes out.
    if (device.coordinateMode != 0 || device.HasNoPort())
        return;
    double gap = 2.0;
    LoadDialogSettings([&gap](const cXmlStore& st) { st.GetDouble("TileDistance", &gap); });
    const int feed = device.FeedAxis();
    const double origin = OriginAlongFeed(device);
    UnusedMedia m = UnusedMedia::Stored();
    m.Used({origin, origin + std::max(0.0, far[feed]) + std::max(0.0, gap), 0.0, std::max(0.0, far[1 - feed])});
    m.Keep(FrameOf(device));
}

void RecordHeadReach(const cPlotter& device)
{
    // Only a cutter whose page feed gives it a new origin at the head's reach; nothing moved
    // without a port, or on a connection that took none of the job.
    if (device.coordinateMode != 0 || device.pageFeed.empty() || device.HasNoPort())
        return;
    const double head = device.HeadSincePageFeed();
    const cPort* port = device.GetPort();
    if (!(head > 0) || (port && port->NothingLeft()))
        return;
    UnusedMedia m = UnusedMedia::Stored();
    if (head <= m.headAlong)
        return;
    m.HeadWent(head);
    // The worker's jobs end on the window's thread; a message goes only from there.
    m.KeepHeadAlong(wxThread::IsMain() ? FrameOf(device) : nullptr);
}

void CountWorkAsUsed(cPlotter& device)
{
    // A cutter with relative coordinates starts where its head stands: no offset of ours places it.
    // Without a port nothing was cut.
    if (device.coordinateMode != 0 || device.FarthestCutAlongFeed() <= 0 || device.HasNoPort())
        return;
    UnusedMedia m = UnusedMedia::Stored();
    m.Used(WorkOf(device));
    m.Keep(FrameOf(device));
}

void GiveMediaBackWhenNothingLeft(const cPlotter& device, const UnusedMedia& before)
{
    const cPort* port = device.GetPort();
    if (port && port->NothingLeft() && !device.HasNoPort())
        before.Keep(FrameOf(device));
}

namespace {

// The head along the feed to feedTo, when it has not been so far since the last page feed.
void HeadToFeedEnd(cPlotter& device, double feedTo)
{
    if (device.coordinateMode == 0 && !device.pageFeed.empty()) {
        const int feed = device.FeedAxis();
        const double step = 1.0 / device.stepsPerMm[feed];
        if (device.HeadSincePageFeed() + step < feedTo) {
            // Tool up, straight along the feed from where the head stands across.
            const double along = feedTo - OriginAlongFeed(device);
            const double across = device.currentPoint[1 - feed] / device.stepsPerMm[1 - feed];
            if (feed == 0)
                device.MoveToRaw(along, across);
            else
                device.MoveToRaw(across, along);
        }
    }
}

} // namespace

void FeedPageFrom(cPlotter& device, double feedTo)
{
    HeadToFeedEnd(device, feedTo);
    device.SendPageFeed();
}

void LeaveWorkBehind(cPlotter& device)
{
    if (device.HasNoPort())
        return;
    if (!CutterTakesNewOrigin(device)) {
        CountWorkAsUsed(device);
        return;
    }
    // The cutter's page feed takes it past everything its head reached, and past the work with the
    // gap jobs keep: the next job starts where the program counts the new origin.
    const double fedTo = std::max({WorkOf(device).alongEnd, HeadAlongFeed(device), device.FarthestHeadAlongFeed()});
    FeedPageFrom(device, UnusedMedia::Stored().FeedEnd(fedTo));
    if (device.HasCommError()) {
        CountWorkAsUsed(device);
        return;
    }
    if (device.coordinateMode == 0) {
        UnusedMedia m = UnusedMedia::Stored();
        m.NewOrigin(fedTo);
        m.Keep(FrameOf(device));
    }
}

int RunAfterCutButton(cPlotter& device, int id, double offset, float rollBackX, float rollBackY, bool* deviceOk,
                      const AfterCutPlace& place)
{
    const bool newOrigin = CutterTakesNewOrigin(device);
    // The media is never rolled back into the finished job: the new origin taken there, the cut-off
    // made there and the next job's start never lie inside it.
    const double finished = std::max(OriginAlongFeed(device), place.jobEnd);
    // Back by RollBackY from the forward position, in single precision as the lengths are kept.
    const float back = float(std::max<double>(rollBackX - rollBackY, finished - OriginAlongFeed(device)));
    // Beside the finished job Close leaves the media where it is: a page fed away would waste the
    // strip beside it.
    const bool stays = id == kFeedClose && place.beside && newOrigin && device.coordinateMode == 0;
    // A page feed takes the cutter's new origin past the farthest point its head reached: the head
    // goes where the next job is counted to start first (FeedPageFrom), from where it stands across.
    if (!device.pageFeed.empty() && !stays &&
        (id == kFeedSetOriginAndFeed || id == kFeedRollBackAndFeed || id == kFeedClose))
        HeadToFeedEnd(device, place.feedTo);
    int result = 1;
    switch (id) {
    case kFeedSetOriginAndFeed:
        if (newOrigin) {
            // The page feed runs on from where the head stands, past the finished job; the
            // cutter's new origin lies there.
            device.SendPageFeed();
            device.ResetOriginX();
            device.ResetOriginY();
            device.MoveTo(0, offset);
        } else {
            device.MoveTo(rollBackX, offset);
        }
        break;
    case kFeedRollBackAndCutOff:
    case kFeedRollBackAndFeed:
        device.MoveTo(back, 0);
        if (newOrigin) {
            device.ResetOriginX();
            device.ResetOriginY();
        }
        if (id == kFeedRollBackAndCutOff)
            device.SendCutoff();
        else
            device.SendPageFeed();
        device.MoveTo(newOrigin ? 0 : back, offset);
        break;
    case kFeedClose:
        result = 0;
        if (stays)
            break;
        if (newOrigin) {
            device.ResetOriginX();
            device.ResetOriginY();
        }
        device.SendPageFeed();
        break;
    default:
        *deviceOk = !device.HasCommError();
        return -1;
    }
    *deviceOk = !device.HasCommError();
    return result;
}
