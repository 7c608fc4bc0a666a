#include "cutting/UnusedMedia.h"
#include "document/cMainFrameLink.h"
#include "settings/DialogSettings.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"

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
        st.GetDouble("MediaHeadAlong", &m.headAlong);
        st.GetDouble("MediaWorkAcrossFrom", &m.workAcrossFrom);
        st.GetDouble("MediaEdgeAcross", &m.edgeAcross);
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
        st.SetDouble("MediaHeadAlong", headAlong);
        st.SetDouble("MediaWorkAcrossFrom", workAcrossFrom);
        st.SetDouble("MediaEdgeAcross", edgeAcross);
    });
    std::lock_guard<std::mutex> lock(keptLock);
    if (stored) {
        kept.reset();
        return true;
    }
    // Kept as the file holds it, so that the session goes on from the place the next start reads.
    UnusedMedia asStored = *this;
    for (double* v : {&asStored.along, &asStored.across, &asStored.clearAlong, &asStored.fedAlong, &asStored.workAlong,
                      &asStored.workAcross, &asStored.headAlong,
                      &asStored.workAcrossFrom, &asStored.edgeAcross})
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

bool UnusedMedia::KeepHeadAlong(cMainFrameLink* frame) const
{
    {
        // While the session keeps the record, it keeps all of it.
        std::lock_guard<std::mutex> lock(keptLock);
        if (kept) {
            kept->headAlong = cXmlStore::ParseDouble(cXmlStore::FormatDouble(headAlong));
            return false;
        }
    }
    const double head = headAlong;
    if (SaveDialogSettings([head](cXmlStore& st) { st.SetDouble("MediaHeadAlong", head); }))
        return true;
    return Keep(frame);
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
    // is the user's or the work's own word for the edge, unless it stands beside work further
    // across.
    const bool besideWork = along < workAlong && workAcrossFrom > 0;
    return across > 0 || besideWork ? std::max(clearAlong, along) : along;
}

UnusedMedia::Placing UnusedMedia::PlaceAt(double alongMm, double acrossMm) const
{
    Placing p;
    // Unused: all past the work, the media beside and behind the offset, and all beyond the work
    // across.
    const bool unused = alongMm >= workAlong || (acrossMm >= across && alongMm >= along) || acrossMm >= workAcross ||
                        acrossMm < workAcrossFrom;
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
    edgeAcross = -1;
    // An offset at the roll's edge past all work says the whole width is unused from there; one
    // beside earlier work says nothing about the media across from it.
    clearAlong = acrossMm > 0 || alongMm < workAlong ? std::max(clearAlong, alongMm) : alongMm;
}

double UnusedMedia::WorkInTheWay(double alongMm, double acrossStart, double acrossEnd) const
{
    // Only a job placed nearer the roll's edge than the work begins can reach it: any other place
    // before the work's end was asked about when the user chose it.
    const bool inTheWay = alongMm < workAlong - 0.05 && acrossStart < workAcrossFrom && acrossEnd > workAcrossFrom + 0.05;
    return inTheWay ? workAlong : 0.0;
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
    const bool none = workAlong <= 0 && workAcross <= 0;
    // An offset beside earlier work, nearer the roll's edge than that work begins: the media beside
    // and behind it holds that work, which the record names by where it begins across.
    const bool besideWork = !none && across < workAcrossFrom && along < workAlong;
    const double earlierReach = workAlong;
    workAcrossFrom = none ? work.acrossStart : std::min(workAcrossFrom, work.acrossStart);
    clearAlong = std::max(clearAlong, work.alongEnd);
    workAlong = std::max(workAlong, work.alongEnd);
    workAcross = std::max(workAcross, work.acrossEnd);
    // Work that reaches the media beside and behind the offset: the offset moves past it.
    if (work.alongEnd > along && work.acrossEnd > across)
        along = work.alongEnd;
    if (across <= 0)
        along = std::max(along, clearAlong);
    // Work that reaches as near the roll's edge as the offset leaves the record no longer telling the
    // earlier work beside the offset from the strip it stood in: the next job goes past that work.
    if (besideWork && workAcrossFrom <= across)
        along = std::max(along, earlierReach);
    // Past all work nothing lies beside the offset: the next job starts where the user works from.
    if (edgeAcross >= 0 && along >= workAlong) {
        across = edgeAcross;
        edgeAcross = -1;
        along = std::max(along, clearAlong);
    }
}

void UnusedMedia::NewOrigin(double fedTo)
{
    // A page feed takes the media past everything the head reached since the last one, the work of
    // a job stopped part-way included: none of the work counted since then lies past the new origin.
    fedAlong += FeedEnd(fedTo);
    headAlong = 0;
    along = 0;
    clearAlong = 0;
    // Fresh media: nothing to go beside.
    across = EdgeAcross();
    edgeAcross = -1;
    // The work lies behind the new origin.
    workAlong = 0;
    workAcross = 0;
    workAcrossFrom = 0;
}

double UnusedMedia::FeedEnd(double fedTo) const
{
    return std::max({0.0, fedTo, workAlong, headAlong});
}

void UnusedMedia::HeadWent(double mm)
{
    headAlong = std::max(headAlong, mm);
}

void UnusedMedia::NextAt(double acrossMm, const MediaUse& finished)
{
    // Other work that reaches both further along and further across than the finished job may lie
    // beside it: the finished job was cut in a strip beside that work.
    const bool besideOther = workAlong > finished.alongEnd + 0.05 && workAcross > finished.acrossEnd + 0.05;
    const double edge = EdgeAcross();
    if (acrossMm >= finished.acrossEnd && finished.alongStart < along && !besideOther) {
        // Beside the finished job: before it, the media from its start on was unused from its
        // first cut across; the job took no more than up to its farthest cut.
        along = finished.alongStart;
        edgeAcross = acrossMm != edge ? edge : -1;
    } else {
        // Nearer the edge than the media known to be unused: past all work.
        if (acrossMm < across)
            along = std::max(along, clearAlong);
        edgeAcross = -1;
    }
    across = acrossMm;
    if (across <= 0)
        along = std::max(along, clearAlong);
}

void UnusedMedia::ChooseAcross(double acrossMm, bool besideFinished)
{
    const double edge = EdgeAcross();
    across = acrossMm;
    edgeAcross = besideFinished && acrossMm != edge ? edge : -1;
}

void UnusedMedia::OtherCutter()
{
    if (!(fedAlong > 0))
        return;
    const double fed = fedAlong;
    fedAlong = 0;
    along += fed;
    clearAlong += fed;
    headAlong += fed;
    // Before the old origin the media is used across its whole width.
    workAlong += fed;
    workAcross = kWholeWidth;
    workAcrossFrom = 0;
}

void UnusedMedia::CutOff(double atAlong)
{
    clearAlong = std::max(clearAlong, atAlong);
    along = clearAlong;
    // No media is left before the cut, across the whole width.
    workAlong = std::max(workAlong, atAlong);
    workAcross = kWholeWidth;
    workAcrossFrom = 0;
}

wxString NextJobStartsText(const UnusedMedia& m)
{
    return wxString::Format("The media this job was to cut counts as used. The next job starts %s mm along the "
                            "media from the cutter's origin, %s mm across.",
                            wxString::FromCDouble(m.along, 2), wxString::FromCDouble(m.across, 2));
}

wxString PlacingQuestion(const UnusedMedia& m, const UnusedMedia::Placing& p, double along, double across, int unit,
                         int decimals)
{
    auto shown = [&](double mm) { return orvane::FormatLengthWithUnit(mm, unit, decimals); };
    if (p.overWork)
        return wxString::Format(
            "Work cut earlier on this roll reaches %s along the media from the cutter's origin: a job at %s "
            "along and %s across would be cut over it.\n\nIs new media loaded?\n\nYes: the roll starts afresh, "
            "and the next job starts at %s along, %s across.\nNo: the next job starts past the earlier work, "
            "at %s along, %s across.",
            shown(p.reach), shown(along), shown(across), shown(along), shown(across), shown(p.reach), shown(across));
    return wxString::Format("Page feeds have used %s of this roll since it was loaded.\n\nIs new media "
                            "loaded?\n\nYes: the roll starts afresh.\nNo: the rest of this roll is counted as it "
                            "is, and the next job starts at %s along, %s across.",
                            shown(m.fedAlong), shown(0), shown(0));
}

void PlaceByUser(UnusedMedia& m, double* along, double* across, cMainFrameLink* frame, int unit, int decimals)
{
    const UnusedMedia::Placing p = m.PlaceAt(*along, *across);
    if (p.Asks() && frame && frame->AskYesNo(PlacingQuestion(m, p, *along, *across, unit, decimals), "Orvane")) {
        m.NewMedia(*along, *across);
        return;
    }
    if (p.overWork)
        *along = p.reach;
    m.SetByUser(*along, *across);
}
