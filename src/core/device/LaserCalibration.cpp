#include "device/LaserCalibration.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/UnusedMedia.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

#include <utility>

namespace {

void CutCross(cPlotter& p)
{
    p.MoveToRaw(15, 30);
    p.DrawTo(25, 30);
    p.MoveToRaw(20, 25);
    p.DrawTo(20, 35);
}

} // namespace

LaserCalibrationResult RunLaserCalibration(cDocument* doc, cPlotter& p, double offsetX, double offsetY,
                                           const LaserCalibrationSteps& steps)
{
    LaserCalibrationResult r;
    r.offsetX = offsetX;
    r.offsetY = offsetY;
    // The cross reaches 25 mm along the cutter's first axis and 35 mm along its second: past the
    // roll only when the user says so.
    const double far[2] = {25, 35};
    if (!ConfirmProcedureMedia(p, "The laser calibration's cross", far)) {
        r.stopped = true;
        return r;
    }
    if (steps.tell && !steps.tell(doc ? doc->GetText(44) : wxString(), doc ? doc->GetText(45) : wxString())) {
        r.cancelled = true;
        return r;
    }
    // The cross goes where the unused media begins; the jog measures from the same origin.
    StartAtUnusedMedia(p);
    const UnusedMedia before = UnusedMedia::Stored();
    CountBeforeItGoesOut(p, far);
    p.BeginJob();
    p.SendInitialise();
    p.SendLaserEnable(1);
    CutCross(p);
    CutCross(p);
    p.MoveTo(0, 0);
    // The next job starts past the cross. A cutter that takes a new origin with its page feed
    // measures the jog from there.
    LeaveWorkBehind(p);
    if (CutterTakesNewOrigin(p)) {
        p.ResetOriginX();
        p.ResetOriginY();
        // The feed after the jog goes past where the head went, not past the cross again.
        p.CutsFedPast();
    }
    p.SendAfterCut();
    // The cross is cut while the user waits, on every link.
    p.SendNow();
    // A cutter that failed on the cross cannot be measured against it.
    if (p.HasCommError()) {
        CountWorkAsUsed(p);
        p.FinishJob();
        GiveMediaBackWhenNothingLeft(p, before);
        r.deviceFailed = true;
        return r;
    }
    if (steps.wait)
        steps.wait(3000);
    // Left without OK, the measuring is over before it began: the head goes back and the cutter
    // leaves the cross, as after a jog left without OK.
    const bool measure =
        !steps.tell || steps.tell("If required, enable laser now and click Ok to start calibrating.", "Calibration");
    r.left = !measure;
    if (measure) {
        p.SendInitialise();
        p.SendLaserEnable(1);
        p.SendNow();
    }
    std::pair<double, double> head{0, 0};
    if (measure && steps.jog) {
        const std::optional<std::pair<double, double>> jogged = steps.jog(p);
        r.left = !jogged;
        if (jogged)
            head = *jogged;
    }
    // The jog hands its position over as the jog dialog moves (exchanged for the device without
    // "Rotate90"); the cross and the cut job use the device's own axes.
    if (!p.IsRotated90())
        std::swap(head.first, head.second);
    p.MoveTo(0, 0);
    p.SendLaserEnable(0);
    LeaveWorkBehind(p);
    p.SendAfterCut();
    const bool failed = p.HasCommError();
    p.FinishJob();
    if (failed || p.HasCommError()) {
        // The page feed may not have given the cutter its new origin: the cross counts as used.
        CountWorkAsUsed(p);
        GiveMediaBackWhenNothingLeft(p, before);
        r.deviceFailed = true;
        return r;
    }
    // A head left on an axis (0) was never moved onto the cross.
    if (!r.left && head.first != 0 && head.second != 0) {
        r.offsetX = 20 - head.first;
        r.offsetY = 30 - head.second;
        r.measured = true;
    }
    return r;
}
