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

class cMainFrameLink;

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
    // "MediaWorkAlong": how far the work cut on the roll reaches along the feed from the cutter's
    // origin (its gap included); the user's own placing is no work.
    double workAlong = 0;
    // "MediaWorkAcross": how far across that work reaches; beyond it nothing was cut.
    double workAcross = 0;
    // "MediaWorkAcrossFrom": how near the roll's edge that work begins across; nearer the edge
    // nothing was cut (a sign cut beside the edge leaves the strip at the edge free).
    double workAcrossFrom = 0;
    // "MediaHeadAlong": how far along the feed the cutter's head went since its last page feed, mm
    // from its origin, by whatever moved it (a jog, a typed offset, a job, a test cut): the next
    // page feed takes the media past it.
    double headAlong = 0;
    // "MediaEdgeAcross": while the next job is to go beside a finished one (the feed dialog's next
    // free offset), the offset across the user works from otherwise; below 0 while `across` is
    // that offset itself. Once nothing is cut beside the place any more (the work lies behind it,
    // or a page feed took the media past it) the next job starts there again.
    double edgeAcross = -1;

    // What "config.xml" holds ("default_config.xml" when it is missing), or what this session kept
    // when "config.xml" could not be written.
    static UnusedMedia Stored();
    // False when "config.xml" could not be written: the session keeps it, and Stored gives it back.
    bool Store() const;
    // Store, and when that fails the user hears it once a session (through the frame, when there
    // is one).
    bool Keep(cMainFrameLink* frame) const;
    // Keep, writing "MediaHeadAlong" alone: the rest stands in "config.xml" as it was.
    bool KeepHeadAlong(cMainFrameLink* frame) const;
    // A session of the program begins: nothing is kept from an earlier one.
    static void NewSession();
    // The session ends: what it kept is stored now when "config.xml" can be written again.
    static void EndSession();

    double EdgeAlong() const;
    // The offset across a job on fresh media starts at: the user's own, not a place beside work.
    double EdgeAcross() const { return edgeAcross >= 0 ? edgeAcross : across; }
    // The next job starts acrossMm across the media: beside the finished job (the place it offers)
    // or at the user's own offset across.
    void ChooseAcross(double acrossMm, bool besideFinished);
    // The roll goes on under another cutter, whose origin is taken to lie where the roll began:
    // what page feeds moved the last cutter's origin along the roll is part of the offset along
    // now, and all before the old origin counts as used.
    void OtherCutter();

    // What the user's placing of the next job at (along, across) means for the roll.
    struct Placing {
        // A job there would be cut over earlier work, which reaches `reach` mm along the feed: the
        // nearest place past it at that offset across. A place beside the work, nearer the roll's
        // edge than it begins, is free; the job cut there is asked about if it reaches the work.
        bool overWork = false;
        double reach = 0;
        // 0, 0 on a roll the page feeds have used: the user may have loaded new media.
        bool fedRoll = false;
        bool Asks() const { return overWork || fedRoll; }
    };
    Placing PlaceAt(double alongMm, double acrossMm) const;
    // The user says where the unused media begins, on the same roll.
    void SetByUser(double alongMm, double acrossMm);
    // Whether earlier work lies in the way of a job placed beside it nearer the roll's edge, from
    // (alongMm, acrossStart) to acrossEnd across: 0 when none does, else how far along the feed that
    // work reaches.
    double WorkInTheWay(double alongMm, double acrossStart, double acrossEnd) const;
    // The user loaded new media: the roll starts afresh, the next job at (along, across).
    void NewMedia(double alongMm, double acrossMm);
    // Work was cut: what lies behind the offset moves the offset past it; what lies beside it
    // leaves the place beside free.
    void Used(const MediaUse& work);
    // The cutter fed a page from `fedTo` (mm from its origin, past all its work): its new origin
    // lies there, and never before the work counted since the last feed (a stopped job's whole
    // extent among it) nor before where its head went. The offset across stays.
    void NewOrigin(double fedTo);
    // Where that new origin lies, mm from the cutter's origin before the feed.
    double FeedEnd(double fedTo) const;
    // The cutter's head went `mm` along the feed from its origin, since its last page feed.
    void HeadWent(double mm);
    // The next job is to start `acrossMm` across the media after the finished job (counted in
    // already): beside it, level with its start, when it clears it; behind it otherwise.
    void NextAt(double acrossMm, const MediaUse& finished);
    // The media was cut off `atAlong` along the feed: nothing before the cut is left.
    void CutOff(double atAlong);
};

// What the user is told after a job that was stopped or failed: where the next job starts.
wxString NextJobStartsText(const UnusedMedia& m);

// The user places the next job at (along, across) with a typed offset or the jog. A place over
// earlier work (or 0, 0 on a roll the page feeds have used) is asked about: Yes, new media is
// loaded, starts the roll afresh there; No puts the next job past the earlier work at that offset
// across. Without a frame to ask, No. *along and *across become where the next job starts. The
// question gives lengths in the user's display unit (0 mm, 1 cm, 2 inch) with its decimals.
void PlaceByUser(UnusedMedia& m, double* along, double* across, cMainFrameLink* frame, int unit = 0,
                 int decimals = 2);
// The question PlaceByUser asks.
wxString PlacingQuestion(const UnusedMedia& m, const UnusedMedia::Placing& p, double along, double across,
                         int unit = 0, int decimals = 2);
// What the user hears, once a session, when where the unused media begins could not be stored.
extern const char* const kMediaNotStoredText;
