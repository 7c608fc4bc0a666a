#include "cutting/UnusedMedia.h"
#include "settings/DialogSettings.h"
#include "settings/cXmlStore.h"

#include <algorithm>

UnusedMedia UnusedMedia::Stored()
{
    UnusedMedia m;
    LoadDialogSettings([&m](const cXmlStore& st) {
        st.GetDouble("FolieOffsetX", &m.along);
        st.GetDouble("FolieOffsetY", &m.across);
        st.GetDouble("MediaClearAlong", &m.clearAlong);
        st.GetDouble("MediaFedAlong", &m.fedAlong);
    });
    return m;
}

bool UnusedMedia::Store() const
{
    return SaveDialogSettings([this](cXmlStore& st) {
        st.SetDouble("FolieOffsetX", along);
        st.SetDouble("FolieOffsetY", across);
        st.SetDouble("MediaClearAlong", clearAlong);
        st.SetDouble("MediaFedAlong", fedAlong);
    });
}

double UnusedMedia::EdgeAlong() const
{
    // At the roll's edge only what lies past all work is sure to be unused; an offset across of 0
    // is the user's or the work's own word for the edge.
    return across > 0 ? std::max(clearAlong, along) : along;
}

void UnusedMedia::SetByUser(double alongMm, double acrossMm)
{
    along = alongMm;
    across = acrossMm;
    // An offset at the roll's edge says the whole width is unused from there (new media); one
    // beside earlier work says nothing about the media nearer the edge.
    clearAlong = acrossMm > 0 ? std::max(clearAlong, alongMm) : alongMm;
    if (alongMm <= 0 && acrossMm <= 0)
        fedAlong = 0;
}

void UnusedMedia::Used(const MediaUse& work)
{
    clearAlong = std::max(clearAlong, work.alongEnd);
    // Work that reaches the media beside and behind the offset: the offset moves past it.
    if (work.alongEnd > along && work.acrossEnd > across)
        along = work.alongEnd;
    if (across <= 0)
        along = std::max(along, clearAlong);
}

void UnusedMedia::NewOrigin(double fedTo)
{
    fedAlong += std::max(0.0, fedTo);
    along = 0;
    clearAlong = 0;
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
}

wxString NextJobStartsText(const UnusedMedia& m)
{
    return wxString::Format("The media this job was to cut counts as used. The next job starts %s mm along the "
                            "media from the cutter's origin, %s mm across.",
                            wxString::FromCDouble(m.along, 2), wxString::FromCDouble(m.across, 2));
}
