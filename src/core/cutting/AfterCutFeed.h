// The device side of the after-cut feed dialog: the move to an offered offset and what each of its
// buttons sends. The device job of the finished cut is still open while these run.
#pragma once

class cPlotter;

enum AfterCutButton {
    kFeedSetOriginAndFeed = 2406,
    kFeedRollBackAndCutOff = 2408,
    kFeedRollBackAndFeed = 2409,
    kFeedClose = 2412,
};

// The media forward by rollBackX, the head across to offset. False when the device failed.
bool MoveToFeedOffset(cPlotter& device, float rollBackX, double offset);

// Sends the button's sequence. Returns the dialog's result (1, or 0 for kFeedClose), or -1 for an id
// that ends nothing. *deviceOk is false when the device reported a failure.
int RunAfterCutButton(cPlotter& device, int id, double offset, float rollBackX, float rollBackY, bool* deviceOk);
