// Registration-mark readings by brand: the cutter searches the printed marks itself; Teneth
// also reports the four mark positions, from which the artwork is turned and offset.
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "cutting/cRegMarks.h"
#include "cutting/DrawingState.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"
#include "settings/cXmlStore.h"

#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

long Steps(double mm, double stepsPerMm)
{
    double v = mm * stepsPerMm + 0.5;
    if (!(v == v) || std::fabs(v) > 1e15)
        return 0;
    return long(v);
}

const char* const kQuestion = "Is the marks detected properly?";

}  // namespace

bool cPlotter::ReadsBrandMarks() const
{
    return foisonContourcut || haiwojiaContourcut || kaxingContourcut || cotekContourcut || sagaContourcut ||
           tenethContourcut || ModelNameContains("Helitin");
}

bool cPlotter::SearchSent()
{
    SendNow();
    return !(port && port->HasError());
}

bool cPlotter::Ask(const wxString& text, const wxString& caption)
{
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    // Without a window nobody can confirm; a refusal stops the job safely.
    return frame ? frame->AskYesNo(text, caption) : false;
}

void cPlotter::Tell(const wxString& text, const wxString& caption)
{
    if (cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr)
        frame->ShowMessageText(text, caption);
}

bool cPlotter::StartMarkReading(uint8_t enabled)
{
    if (!enabled || !document || !document->contourCutRequest)
        return false;
    if (cRegMarks* marks = document->GetRegMarks())
        marks->PlaceCornerMarks(1.0);
    return true;
}

void cPlotter::AcceptMarks()
{
    // The pass that asked for the reading gives the drawing back as it found it (tiles, size, turn):
    // nothing here touches the tiles that colour combinations remember, nor the tile snapshot a
    // selection's job keeps.
    document->SetFitArea(1);
    cSegments* segments = document->GetSegments();
    document->RefreshTileLayouts(0);
    if (segments)
        segments->ComputeTiles();
    document->ComputeScale(1);
    document->MatchColours();
    marksRead = 1;
}

void cPlotter::ContourCutFamily(uint8_t enabled)
{
    if (!StartMarkReading(enabled))
        return;
    SendRaw(wxString::Format("TB25,%ld,%ld;CT1;", Steps(document->size[0], stepsPerMm[0]),
                             Steps(document->size[1], stepsPerMm[1])));
    // The user is asked about a search the cutter has made: it must have the command first. A
    // cutter that did not get it is asked about nothing; the job stops on the port's failure.
    if (!SearchSent())
        return;
    if (!Ask(kQuestion, "Confirm")) {
        Tell("Click the reset-button on the cutter.", "Message");
        SendRaw("TB24;");
        SendNow();
        markRefused = 1;
        return;
    }
    AcceptMarks();
}

void cPlotter::ContourCutFoison() { ContourCutFamily(foisonContourcut); }
void cPlotter::ContourCutHaiwojia() { ContourCutFamily(haiwojiaContourcut); }
void cPlotter::ContourCutKaxing() { ContourCutFamily(kaxingContourcut); }
void cPlotter::ContourCutCotek() { ContourCutFamily(cotekContourcut); }

void cPlotter::ContourCutSearch(uint8_t enabled, const char* prefix)
{
    if (!StartMarkReading(enabled))
        return;
    SendRaw(wxString(prefix) + wxString::Format("MK%ld,%ld,%ld,%ld;", 20L, 20L,
                                                Steps(document->size[0] - 1, stepsPerMm[0]),
                                                Steps(document->size[1] - 1, stepsPerMm[1])));
    if (!SearchSent())
        return;
    marksRead = 1;
}

void cPlotter::ContourCutSaga() { ContourCutSearch(sagaContourcut, ""); }
void cPlotter::ContourCutHelitin() { ContourCutSearch(ModelNameContains("Helitin") ? 1 : 0, "MS;"); }

bool cPlotter::ParseTenethReply(const wxString& reply, double points[8])
{
    for (int i = 0; i < 8; ++i)
        points[i] = 0;
    if (reply == "?")
        return false;
    wxString r = reply;
    // Line ends close the reply; they are no fields.
    for (const char* marker : {"P1:", "P2:", "P3:", "P4:", "OVER;", "\r", "\n"})
        r.Replace(marker, "");
    r.Replace(";", ",");
    std::vector<std::string> fields = SplitReplyFields(std::string(r.mb_str(wxConvISO8859_1)));
    // Every mark the reading turns and places the artwork by must be there: a missing one would
    // count as a mark at 0,0 and turn the artwork by a made-up angle. The reply's units are 40 per
    // millimetre.
    for (std::size_t i = 0; i < 8; ++i) {
        if (i >= fields.size())
            return false;
        const char* text = fields[i].c_str();
        while (*text == ' ' || *text == '\t')
            ++text;
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text || !std::isfinite(v))
            return false;
        points[i] = v / 40.0;
    }
    return true;
}

void cPlotter::ContourCutTeneth(float offset[2])
{
    if (!StartMarkReading(tenethContourcut))
        return;
    const double w = document->size[0], h = document->size[1];
    SendRaw(wxString::Format("TB24,%ld,%ld;", Steps(h, stepsPerMm[1]), Steps(w, stepsPerMm[0])));
    if (!SearchSent())
        return;
    if (!Ask(kQuestion, "Confirm")) {
        markRefused = 1;
        return;
    }
    SendRaw("GP;");
    wxMilliSleep(50);
    // The reply ends with "OVER;" (or a line end); "?" alone says the cutter found no marks.
    auto whole = [](const wxString& r) { return r == "?" || r.Contains("OVER;") || cPort::LineEnded(r); };
    wxString reply = ReadWholeReply(whole);
    // A reading that broke off (its link ended, or its end never came) may hold any part of a
    // mark's numbers: it places nothing.
    const bool ended = whole(reply);
    double p[8];
    bool usable = ended && ParseTenethReply(reply, p);
    // A height of 0 or a first and fourth mark on the same spot measure no skew.
    if (usable && (!(h > 0) || (p[0] == p[6] && p[1] == p[7])))
        usable = false;
    double skew = usable ? std::atan((p[6] - p[0]) / h) * 57.29577951308232 : 0.0;
    if (!usable || !std::isfinite(skew)) {
        wxString text = "Detection failed.";
        if (!ended && !reply.empty())
            text += "\n\nThe cutter's reading broke off after \"" + reply.Left(80) + "\": nothing was cut.";
        Tell(text, "Message");
        markRefused = 1;
        return;
    }

    // The reference object: the first one over the point 1 mm inside the lower-left corner of
    // the artwork. A flag left by an earlier reading must not pick a stale one.
    const float* range = document->GetRange();
    const float probe[4] = {float(range[0] + document->GetScaleX()), float(range[1] + document->GetScaleY()),
                            float(range[0] + document->GetScaleX()), float(range[1] + document->GetScaleY())};
    PathObject* reference = nullptr;
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        o->flags &= ~uint64_t(OBJ_MARK_REFERENCE);
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (RectsIntersect(o->bbox, probe)) {
            reference = o;
            break;
        }
    double referenceY0 = 0;
    if (reference) {
        referenceY0 = reference->bbox[1];
        reference->flags |= OBJ_MARK_REFERENCE;
    }

    // The skew turns the job being cut; the pass gives the drawing back as it was.
    TurnDrawingForJob(document, -skew);

    offset[0] = float(p[0]);
    offset[1] = float(p[1]);
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (o->flags & OBJ_MARK_REFERENCE) {
            // The shift of the reference object, in millimetres like the mark positions.
            double scaleY = document->GetScaleY();
            double d = std::fabs(double(o->bbox[1]) - referenceY0);
            if (scaleY > 0)
                d /= scaleY;
            if (skew <= 0)
                offset[0] = float(offset[0] - d);
            else
                offset[1] = float(offset[1] - d);
            break;
        }
    AcceptMarks();
}
