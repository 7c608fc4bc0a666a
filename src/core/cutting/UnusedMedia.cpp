#include "cutting/UnusedMedia.h"
#include "document/cMainFrameLink.h"
#include "settings/DialogSettings.h"
#include "settings/cXmlStore.h"

#include <algorithm>
#include <mutex>
#include <optional>

const char* const kMediaNotStoredText =
    "Where the unused media begins could not be stored: \"config.xml\" in the program's data folder is missing "
    "or cannot be written. Orvane keeps it until it is quit, so the jobs of this session follow one another; "
    "after the next start, set the media offset in the side panel before cutting on this roll.";

namespace {

// Wider than any roll: work that took the media across its whole width.
constexpr double kWholeWidth = 1e6;

// What this session could not store: it stands for what "config.xml" holds until it is stored.
std::mutex keptLock;
std::optional<UnusedMedia> kept;
bool toldNotStored = false;

wxString Mm(double v)
{
    return wxString::FromCDouble(v, 2);
}

} // namespace

UnusedMedia UnusedMedia::Stored()
{
    {
        std::lock_guard<std::mutex> lock(keptLock);
        if (kept)
            return *kept;
    }
    UnusedMedia m;
    m.workAlong = m.workAcross = -1;
    LoadDialogSettings([&m](const cXmlStore& st) {
        st.GetDouble("FolieOffsetX", &m.along);
        st.GetDouble("FolieOffsetY", &m.across);
        st.GetDouble("MediaClearAlong", &m.clearAlong);
        st.GetDouble("MediaFedAlong", &m.fedAlong);
        st.GetDouble("MediaWorkAlong", &m.workAlong);
        st.GetDouble("MediaWorkAcross", &m.workAcross);
    });
    // Settings that do not say where the work lies: all before the media known to be clear may
    // hold work, across the whole width.
    if (m.workAlong < 0)
        m.workAlong = m.clearAlong;
    if (m.workAcross < 0)
        m.workAcross = m.workAlong > 0 ? kWholeWidth : 0;
    return m;
}

bool UnusedMedia::Store() const
{
    const bool stored = SaveDialogSettings([this](cXmlStore& st) {
        st.SetDouble("FolieOffsetX", along);
        st.SetDouble("FolieOffsetY", across);
        st.SetDouble("MediaClearAlong", clearAlong);
        st.SetDouble("MediaFedAlong", fedAlong);
        st.SetDouble("MediaWorkAlong", workAlong);
        st.SetDouble("MediaWorkAcross", workAcross);
    });
    std::lock_guard<std::mutex> lock(keptLock);
    if (stored) {
        kept.reset();
        return true;
    }
    // Kept as the file holds it, so that the session goes on from the place the next start reads.
    UnusedMedia asStored = *this;
    for (double* v : {&asStored.along, &asStored.across, &asStored.clearAlong, &asStored.fedAlong, &asStored.workAlong,
                      &asStored.workAcross})
        *v = cXmlStore::ParseDouble(cXmlStore::FormatDouble(*v));
    kept = asStored;
    return false;
}

bool UnusedMedia::Keep(cMainFrameLink* frame) const
{
    if (Store())
        return true;
    if (frame && !toldNotStored) {
        toldNotStored = true;
        frame->ShowMessageText(kMediaNotStoredText, "Orvane");
    }
    return false;
}

void UnusedMedia::NewSession()
{
    std::lock_guard<std::mutex> lock(keptLock);
    kept.reset();
    toldNotStored = false;
}

void UnusedMedia::EndSession()
{
    std::optional<UnusedMedia> last;
    {
        std::lock_guard<std::mutex> lock(keptLock);
        last = kept;
    }
    if (last)
        last->Store();
    NewSession();
}

double UnusedMedia::EdgeAlong() const
{
    // At the roll's edge only what lies past all work is sure to be unused; an offset across of 0
    // is the user's or the work's own word for the edge.
    return across > 0 ? std::max(clearAlong, along) : along;
}

UnusedMedia::Placing UnusedMedia::PlaceAt(double alongMm, double acrossMm) const
{
    Placing p;
    // Unused: all past the work, the media beside and behind the offset, and all beyond the work
    // across.
    const bool unused = alongMm >= workAlong || (acrossMm >= across && alongMm >= along) || acrossMm >= workAcross;
    if (!unused) {
        p.overWork = true;
        // Past the work at that offset across: beside earlier work the offset itself is.
        p.reach = acrossMm >= across ? std::min(along, workAlong) : workAlong;
    }
    p.fedRoll = !p.overWork && alongMm <= 0 && acrossMm <= 0 && fedAlong > 0;
    return p;
}

void UnusedMedia::SetByUser(double alongMm, double acrossMm)
{
    along = alongMm;
    across = acrossMm;
    // An offset at the roll's edge says the whole width is unused from there; one beside earlier
    // work says nothing about the media nearer the edge.
    clearAlong = acrossMm > 0 ? std::max(clearAlong, alongMm) : alongMm;
}

void UnusedMedia::NewMedia(double alongMm, double acrossMm)
{
    *this = UnusedMedia();
    along = alongMm;
    across = acrossMm;
    clearAlong = alongMm;
}

void UnusedMedia::Used(const MediaUse& work)
{
    clearAlong = std::max(clearAlong, work.alongEnd);
    workAlong = std::max(workAlong, work.alongEnd);
    workAcross = std::max(workAcross, work.acrossEnd);
    // Work that reaches the media beside and behind the offset: the offset moves past it.
    if (work.alongEnd > along && work.acrossEnd > across)
        along = work.alongEnd;
    if (across <= 0)
        along = std::max(along, clearAlong);
}

void UnusedMedia::NewOrigin(double fedTo)
{
    // A page feed takes the media past everything the head reached since the last one, the work of
    // a job stopped part-way included: none of the work counted since then lies past the new origin.
    fedAlong += std::max({0.0, fedTo, workAlong});
    along = 0;
    clearAlong = 0;
    // The work lies behind the new origin.
    workAlong = 0;
    workAcross = 0;
}

void UnusedMedia::NextAt(double acrossMm, const MediaUse& finished)
{
    if (acrossMm >= finished.acrossEnd && finished.alongStart < along) {
        // Beside the finished job: before it, the media from its start on was unused from its
        // first cut across; the job took no more than up to its farthest cut.
        along = finished.alongStart;
    } else if (acrossMm < across) {
        // Nearer the edge than the media known to be unused: past all work.
        along = std::max(along, clearAlong);
    }
    across = acrossMm;
    if (across <= 0)
        along = std::max(along, clearAlong);
}

void UnusedMedia::CutOff(double atAlong)
{
    clearAlong = std::max(clearAlong, atAlong);
    along = clearAlong;
    // No media is left before the cut, across the whole width.
    workAlong = std::max(workAlong, atAlong);
    workAcross = kWholeWidth;
}

wxString NextJobStartsText(const UnusedMedia& m)
{
    return wxString::Format("The media this job was to cut counts as used. The next job starts %s mm along the "
                            "media from the cutter's origin, %s mm across.",
                            wxString::FromCDouble(m.along, 2), wxString::FromCDouble(m.across, 2));
}

wxString PlacingQuestion(const UnusedMedia& m, const UnusedMedia::Placing& p, double along, double across)
{
    if (p.overWork)
        return wxString::Format(
            "Work cut earlier on this roll reaches %s mm along the media from the cutter's origin: a job at %s mm "
            "along and %s mm across would be cut over it.\n\nIs new media loaded?\n\nYes: the roll starts afresh, "
            "and the next job starts at %s mm along, %s mm across.\nNo: the next job starts past the earlier work, "
            "at %s mm along, %s mm across.",
            Mm(p.reach), Mm(along), Mm(across), Mm(along), Mm(across), Mm(p.reach), Mm(across));
    return wxString::Format("Page feeds have used %s mm of this roll since it was loaded.\n\nIs new media "
                            "loaded?\n\nYes: the roll starts afresh.\nNo: the rest of this roll is counted as it "
                            "is, and the next job starts at 0.00 mm along, 0.00 mm across.",
                            Mm(m.fedAlong));
}

void PlaceByUser(UnusedMedia& m, double* along, double* across, cMainFrameLink* frame)
{
    const UnusedMedia::Placing p = m.PlaceAt(*along, *across);
    if (p.Asks() && frame && frame->AskYesNo(PlacingQuestion(m, p, *along, *across), "Orvane")) {
        m.NewMedia(*along, *across);
        return;
    }
    if (p.overWork)
        *along = p.reach;
    m.SetByUser(*along, *across);
}
