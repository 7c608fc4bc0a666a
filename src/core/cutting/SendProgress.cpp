/*
 * Turns the byte counts of a transfer into a gauge position, an estimate of the time left and a
 * line of text. Update stores the latest counts and clock reading, plus the point from which the
 * pace is measured. The gauge, estimate and text only read that state, so they are as fresh as the
 * last Update.
 */
#include "cutting/SendProgress.h"

#include <algorithm>

void cSendProgress::Update(uint64_t nowTaken, uint64_t nowTotal, int64_t now)
{
    // A count that falls back also restarts the pace, so it is not measured from a higher start.
    if (nowTotal != total || startMs < 0 || nowTaken < taken) {
        startMs = now;
        startTaken = nowTaken;
    }
    taken = std::min(nowTaken, nowTotal);
    total = nowTotal;
    nowMs = now;
}

int cSendProgress::Steps() const
{
    if (total == 0)
        return 0;
    return int(double(taken) / double(total) * kSteps);
}

int64_t cSendProgress::SecondsLeft() const
{
    const int64_t elapsed = nowMs - startMs;
    if (startMs < 0 || elapsed < 1000 || taken <= startTaken)
        return -1;
    const double perMs = double(taken - startTaken) / double(elapsed);
    // Adding 0.999 before the cut to whole seconds rounds up: 1.2 s gives 2.
    return int64_t(double(total - taken) / perMs / 1000.0 + 0.999);
}

wxString cSendProgress::Amount(uint64_t taken, uint64_t total)
{
    const bool large = total >= 1024 * 1024;
    const double unit = large ? 1024.0 * 1024.0 : 1024.0;
    return wxString::FromCDouble(double(taken) / unit, 2) + " of " + wxString::FromCDouble(double(total) / unit, 2) +
           (large ? " MB" : " KB");
}

wxString cSendProgress::TimeLeft(int64_t seconds)
{
    if (seconds < 60)
        return wxString::Format("about %d s left", int(seconds));
    if (seconds < 3600)
        return wxString::Format("about %d min %d s left", int(seconds / 60), int(seconds % 60));
    return wxString::Format("about %d h %d min left", int(seconds / 3600), int(seconds % 3600 / 60));
}

wxString cSendProgress::Text() const
{
    wxString text = "Sending the job to the cutter: " + Amount(taken, total);
    const int64_t left = SecondsLeft();
    if (left >= 0 && taken < total)
        text += ", " + TimeLeft(left);
    return text;
}
