#include "device/Calibration.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/UnusedMedia.h"
#include "window/TypedNumber.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace calibration {

wxString InstructionText(const wxString& text, double nominalWidth, double nominalLength)
{
    struct Number {
        const char* what;
        double value;
        size_t at;
    };
    std::vector<Number> numbers = {
        {"300", nominalWidth, 0},
        {"500", nominalLength, 0},
        {"11.81", nominalWidth / 25.4, 0},
        {"19.68", nominalLength / 25.4, 0},
    };
    // Each number is found in the text as it stands, so that one put in (a width of 500 mm) is
    // never taken for the next to replace; they are put in from the last one back.
    for (Number& n : numbers)
        n.at = text.find(n.what);
    std::sort(numbers.begin(), numbers.end(), [](const Number& a, const Number& b) {
        return a.at != wxString::npos && (b.at == wxString::npos || a.at > b.at);
    });
    wxString out = text;
    for (const Number& n : numbers)
        if (n.at != wxString::npos)
            out.replace(n.at, wxString(n.what).length(), wxString::FromCDouble(n.value, 2));
    return out;
}

bool CutRectangle(cPlotter& plotter, double nominalLength, double nominalWidth, double feedAfter)
{
    const double l = nominalLength, w = nominalWidth;
    // The rectangle goes where the unused media begins, and the next job starts past it; past the
    // roll only when the user says so.
    const double far[2] = {l, w};
    if (!ConfirmProcedureMedia(plotter, "The calibration rectangle", far))
        return false;
    StartAtUnusedMedia(plotter);
    const UnusedMedia before = UnusedMedia::Stored();
    CountBeforeItGoesOut(plotter, far);
    plotter.BeginJob();
    plotter.SetLongReadTimeout();
    plotter.SendInitialise();
    plotter.MoveToRaw(0, 0);
    plotter.DrawTo(l, 0);
    plotter.DrawTo(l, w);
    plotter.DrawTo(0, w);
    plotter.DrawTo(0, 0);
    // Past the rectangle along the feed, whichever of the cutter's axes that is.
    const int feed = plotter.FeedAxis();
    const double past = far[feed] + feedAfter;
    plotter.MoveToRaw(feed == 0 ? past : 0, feed == 0 ? 0 : past);
    LeaveWorkBehind(plotter);
    plotter.FinishJob();
    GiveMediaBackWhenNothingLeft(plotter, before);
    return true;
}

bool ParseMeasured(const wxString& text, double* value)
{
    double v = 0;
    if (!orvane::ParseTypedNumber(text, &v) || !(v > 0))
        return false;
    *value = v;
    return true;
}

bool FarFromNominal(double measured, double nominal)
{
    return std::fabs(measured - nominal) > 0.1 * std::fabs(nominal);
}

}  // namespace calibration
