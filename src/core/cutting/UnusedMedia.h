// Where the unused media begins: the one record that every path that cuts reads before it cuts and
// moves past its work afterwards (jobs of every kind, test cuts, the calibration rectangle, the
// laser cross, contour cuts), and that the user sets (the side panel, the jog's OK, new media). It
// lives in "config.xml", so it survives a restart.
//
// Lengths are millimetres from the cutter's origin, along the feed and across it, "Rotate90" set or
// clear. A job at the media offset starts at (along, across): the media there, and everything
// beside and behind it, is unused. Work that starts at the roll's edge across (tiles, test
// patterns) starts at EdgeAlong(), from where the media is unused over its whole width. The two
// differ only while the next job is to go beside one that was cut before it.
#pragma once

#include <wx/string.h>

// Where a piece of work lies on the media: along the feed from its start to its end (the gap the
// next work keeps from it included), across from its first to its farthest cut.
struct MediaUse {
    double alongStart = 0, alongEnd = 0;
    double acrossStart = 0, acrossEnd = 0;
};

struct UnusedMedia {
    double along = 0;        // "FolieOffsetX"
    double across = 0;       // "FolieOffsetY"
    double clearAlong = 0;   // "MediaClearAlong": from here on nothing is cut over the whole width
    // "MediaFedAlong": how far the page feeds have moved the cutter's origin along the roll since it
    // was loaded (0 on a cutter that keeps its origin): the roll left ends that much sooner.
    double fedAlong = 0;

    // What "config.xml" holds ("default_config.xml" when it is missing).
    static UnusedMedia Stored();
    // False when "config.xml" could not be written.
    bool Store() const;

    double EdgeAlong() const;

    // The user says where the unused media begins; 0, 0 on new media, which also starts the roll
    // afresh.
    void SetByUser(double alongMm, double acrossMm);
    // Work was cut: what lies behind the offset moves the offset past it; what lies beside it
    // leaves the place beside free.
    void Used(const MediaUse& work);
    // The cutter fed a page from `fedTo` (mm from its origin, past all its work): its new origin
    // lies there. The offset across stays.
    void NewOrigin(double fedTo);
    // The next job is to start `acrossMm` across the media after the finished job (counted in
    // already): beside it, level with its start, when it clears it; behind it otherwise.
    void NextAt(double acrossMm, const MediaUse& finished);
    // The media was cut off `atAlong` along the feed: nothing before the cut is left.
    void CutOff(double atAlong);
};

// What the user is told after a job that was stopped or failed: where the next job starts.
wxString NextJobStartsText(const UnusedMedia& m);
