// The view: window pixels to document units and back, measuring and zooming to a dragged
// rectangle, and the history of views that a zoom can step back through.
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Truncation toward zero that stays defined for values a 64-bit integer cannot hold.
int64_t TruncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    const double lim = 9.2e18;
    if (v >= lim)
        return std::numeric_limits<int64_t>::max();
    if (v <= -lim)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

bool UsableFactor(double v)
{
    return std::isfinite(v) && v != 0.0;
}

} // namespace

void cDocument::DocToDeviceRect(int64_t out[4], double x0, double y0, double x1, double y1) const
{
    out[0] = TruncToInt64(DocToDeviceX(x0));
    out[1] = TruncToInt64(DocToDeviceY(y0));
    out[2] = TruncToInt64(DocToDeviceX(x1));
    out[3] = TruncToInt64(DocToDeviceY(y1));
}

std::array<float, 4> cDocument::DeviceToDocRect(const int64_t r[4])
{
    if (zoom == 0.0)
        zoom = 1.0;
    return {float(DeviceToDocX(double(r[0]))), float(DeviceToDocY(double(r[1]))),
            float(DeviceToDocX(double(r[2]))), float(DeviceToDocY(double(r[3])))};
}

void cDocument::MeasureRect(const int64_t r[4])
{
    RectL n = NormaliseRect(r);
    double z = UsableZoom();
    float lo[2] = {float(DeviceToDocX(double(n[0]))), float(DeviceToDocY(double(n[1])))};
    float hi[2] = {float(DeviceToDocX(double(n[2]))), float(DeviceToDocY(double(n[3])))};
    // Without a scale the document offers no unit to divide by; the extent in pixels over the
    // zoom is the same measure.
    measuredSize[0] = UsableFactor(scaleX) ? float((hi[0] - lo[0]) / scaleX) : float(double(n[2] - n[0]) / z);
    measuredSize[1] = UsableFactor(scaleY) ? float((hi[1] - lo[1]) / scaleY) : float(double(n[3] - n[1]) / z);
    if (mainFrame)
        mainFrame->RefreshPanelValues();
}

bool cDocument::ZoomToRect(const int64_t r[4])
{
    float keptRect[4], keptOrigin[4];
    std::copy(viewRect, viewRect + 4, keptRect);
    std::copy(viewOrigin, viewOrigin + 4, keptOrigin);

    RectL n = NormaliseRect(r);
    viewRect[0] = float(DeviceToDocX(double(n[0])));
    viewRect[1] = float(DeviceToDocY(double(n[1])));
    viewRect[2] = float(DeviceToDocX(double(n[2])));
    viewRect[3] = float(DeviceToDocY(double(n[3])));
    std::copy(viewRect, viewRect + 4, viewOrigin);
    if (!(viewRect[2] - viewRect[0] > 0) && !(viewRect[3] - viewRect[1] > 0)) {
        std::copy(keptRect, keptRect + 4, viewRect);
        std::copy(keptOrigin, keptOrigin + 4, viewOrigin);
    }

    // An axis without a scale borrows the other's; a view without extent keeps the zoom.
    double sx = UsableFactor(scaleX) ? scaleX : UsableFactor(scaleY) ? scaleY : 1.0;
    double sy = UsableFactor(scaleY) ? scaleY : sx;
    double e = std::max((viewRect[2] - viewRect[0]) / sx, (viewRect[3] - viewRect[1]) / sy);
    double z = baseExtent / e;
    if (e > 0 && std::isfinite(z) && z > 0)
        zoom = z;

    double w = range[2] - range[0], h = range[3] - range[1];
    double px = w != 0 ? zoom * size[0] / w : 0.0;
    double py = h != 0 ? zoom * size[1] / h : 0.0;
    if (!UsableFactor(px))
        px = zoom / sx;
    if (!UsableFactor(py))
        py = zoom / sy;
    if (resizeProportionally)
        px = py = std::min(px, py);
    viewPixelsPerUnit[0] = px;
    viewPixelsPerUnit[1] = py;

    modeWord1 |= 0x800;
    ResetSelectionState();
    return true;
}

void cDocument::PushView()
{
    ViewState* v = new (std::nothrow) ViewState();
    if (!v)
        return;
    v->self = v;
    v->baseExtent = baseExtent;
    v->pixelsPerUnitX = viewPixelsPerUnit[0];
    v->pixelsPerUnitY = viewPixelsPerUnit[1];
    v->zoom = zoom;
    std::copy(viewOrigin, viewOrigin + 4, v->viewOrigin);
    std::copy(viewRect, viewRect + 4, v->viewRect);
    std::copy(viewRectCopy, viewRectCopy + 4, v->viewRectCopy);
    v->prev = viewHistoryTail;
    if (viewHistoryTail)
        viewHistoryTail->next = v;
    else
        viewHistoryHead = v;
    viewHistoryTail = v;
}

bool cDocument::PopView()
{
    ViewState* v = viewHistoryTail;
    if (!v)
        return false;
    viewHistoryTail = v->prev;
    if (viewHistoryTail)
        viewHistoryTail->next = nullptr;
    else
        viewHistoryHead = nullptr;
    baseExtent = v->baseExtent;
    viewPixelsPerUnit[0] = v->pixelsPerUnitX;
    viewPixelsPerUnit[1] = v->pixelsPerUnitY;
    zoom = v->zoom;
    std::copy(v->viewRect, v->viewRect + 4, viewRect);
    std::copy(v->viewRectCopy, v->viewRectCopy + 4, viewRectCopy);
    // The view returns to where it was shown, so the origin follows the restored rectangle.
    std::copy(v->viewRect, v->viewRect + 4, viewOrigin);
    delete v;
    modeWord1 &= ~uint64_t(0x800);
    return true;
}

size_t cDocument::CountViewHistory() const
{
    size_t n = 0;
    for (const ViewState* v = viewHistoryHead; v; v = v->next)
        ++n;
    return n;
}
