// The device side of the after-cut feed dialog: the move to an offered offset and what each of its
// buttons sends. The device job of the finished cut is still open while these run.
#pragma once

#include <wx/string.h>

class cPlotter;
struct UnusedMedia;

enum AfterCutButton {
    kFeedSetOriginAndFeed = 2406,
    kFeedRollBackAndCutOff = 2408,
    kFeedRollBackAndFeed = 2409,
    kFeedClose = 2412,
};

// The media forward by rollBackX, the head across to offset. False when the device failed.
bool MoveToFeedOffset(cPlotter& device, float rollBackX, double offset);

// A cutter takes a new origin with its page feed, and one with relative coordinates has its origin
// wherever the head stands. An absolute-coordinate cutter without a page feed keeps the origin the
// user set: its head must not go back there over the finished work; the next job starts behind
// it through the media offset along the feed instead.
bool CutterTakesNewOrigin(const cPlotter& device);
// Where the head stands along the feed, in millimetres from the cutter's own origin.
double HeadAlongFeed(const cPlotter& device);
// Where the job's origin lies along the feed, in millimetres from the cutter's own origin: after a
// job, its last feed has moved it past the finished work.
double OriginAlongFeed(const cPlotter& device);

// Places the device's origin along the feed where the unused media begins at the roll's edge (a
// cutter with relative coordinates starts where its head stands).
void StartAtUnusedMedia(cPlotter& device);
// Before a procedure cuts its work there (a test pattern, the calibration rectangle, the laser
// cross): work that reaches past the roll's end or its far edge is told, as a job's is, and the
// user may stop it. what names the work ("The test pattern"); far is its farthest cut in the
// cutter's own axes, mm from where it starts. False when the user stops it.
// fromAlong: where along the feed the work starts (mm from the cutter's origin); below 0, where the
// unused media begins at the roll's edge. question: what the user answers ("Cut anyway?").
bool ConfirmProcedureMedia(const cPlotter& device, const wxString& what, const double far[2], double fromAlong = -1,
                           const wxString& question = "Cut anyway?");
// How far across the media the device may cut: the roll's width, or the model's cutting width where
// that is less; 0 when neither is known.
double CuttableWidth(const cPlotter& device);
// Before a procedure's first byte goes out, the media its work takes (far: its farthest cut in the
// cutter's own axes, mm from the device's origin, and the gap jobs keep) counts as used, as a job's
// does: a program that ends while it goes out (a crash, a power cut) leaves it counted.
void CountBeforeItGoesOut(const cPlotter& device, const double far[2]);
// The cutter's page feed, which gives it a new origin past the farthest point its head reached
// since its last one: the head goes along the feed to feedTo (mm from the cutter's origin) first
// when it has not been so far, so that the new origin lies where the program counts it (past the
// work and the gap jobs keep). A cutter with relative coordinates gets the page feed alone.
void FeedPageFrom(cPlotter& device, double feedTo);
// Leaves the device's finished work behind for the next job: a cutter that takes a new origin
// gets its page feed, which takes it past the work and the gap jobs keep ("TileDistance"); on one
// that cannot, where the unused media begins moves past the farthest cut, with that gap.
void LeaveWorkBehind(cPlotter& device);
// When a device job ends: where its head went along the feed since its last page feed (on a
// cutter that takes a new origin with its page feed) is kept for the next page feed, which takes
// the media past it, whichever procedure sends that feed.
void RecordHeadReach(const cPlotter& device);
// Counts the device's work as used media without a page feed (work stopped part-way).
void CountWorkAsUsed(cPlotter& device);
// After a procedure's job: a job of which not a byte left (a connection refused) cut nothing, and
// where the unused media began before it (before) holds again.
void GiveMediaBackWhenNothingLeft(const cPlotter& device, const UnusedMedia& before);

// Where the finished job lies, for the buttons of the feed dialog.
struct AfterCutPlace {
    // Where the finished job ends along the feed, mm from the cutter's own origin: the media is
    // never rolled back behind it (nor behind the job's origin).
    double jobEnd = 0;
    // Where a page feed gives the cutter its new origin, mm from its own origin (FeedPageFrom);
    // below 0, wherever the head has been.
    double feedTo = -1;
    // The next job goes beside the finished one (the offset chosen clears it across): Close leaves
    // the media where it is, with no page feed.
    bool beside = false;
};

// Sends the button's sequence. Returns the dialog's result (1, or 0 for kFeedClose), or -1 for an id
// that ends nothing. *deviceOk is false when the device reported a failure.
int RunAfterCutButton(cPlotter& device, int id, double offset, float rollBackX, float rollBackY, bool* deviceOk,
                      const AfterCutPlace& place = AfterCutPlace());
