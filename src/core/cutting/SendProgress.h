// What the cut's progress dialog shows while a job goes out to the cutter: how much of it the
// cutter has taken, as a part of the whole, and about how long the rest takes at the pace so far.
#pragma once

#include <wx/string.h>

#include <cstdint>

class cSendProgress {
public:
    // The gauge's full length.
    static constexpr int kSteps = 1000;

    // The bytes the cutter has taken of a transfer's total, at nowMs of a steady clock. A transfer
    // of another total starts the pace anew.
    void Update(uint64_t taken, uint64_t total, int64_t nowMs);
    // The gauge: kSteps once everything is taken.
    int Steps() const;
    // Seconds left at the pace so far; -1 until the pace is known (a second of sending).
    int64_t SecondsLeft() const;
    // "Sending the job to the cutter: 23.00 of 109.40 KB, about 12 s left".
    wxString Text() const;

    // "23.00 of 109.40 KB" (MB from 1 MB up).
    static wxString Amount(uint64_t taken, uint64_t total);
    // "about 12 s left", "about 3 min 5 s left", "about 1 h 20 min left".
    static wxString TimeLeft(int64_t seconds);

private:
    uint64_t taken = 0, total = 0;
    int64_t nowMs = 0;
    int64_t startMs = -1;      // when the pace began: the first update of the transfer
    uint64_t startTaken = 0;
};
