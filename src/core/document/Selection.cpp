// Selection flags on the artwork, the selection's bounds, rectangle selection of objects, marks
// and weed lines, the reset of the work area's selection state, and outline hit tests.
#include "document/cDocument.h"
#include "document/ListOps.h"
#include "geometry/Geometry.h"
#include "cutting/cRegMarks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kSelectable = OBJ_ENABLED;

bool IsEnabled(const PathObject* o)
{
    return (o->flags & kSelectable) != 0;
}

using orvane::ForEachDrawn;

float HitTolerance(const PathObject* o)
{
    float h = o->bbox[3] - o->bbox[1];
    if (h < 5)
        return 0.01f;
    if (h < 10)
        return 0.1f;
    return 1.0f;
}

float Horner(const float k[4], float t)
{
    return ((k[3] * t + k[2]) * t + k[1]) * t + k[0];
}

// Samples every segment of the ring at t = 0, 0.001, ... while t < tEnd; true at the first
// sample within tol of p.
bool SampleRing(const PathObject* o, const float p[2], float tol, double tEnd)
{
    const PathNode* first = o->firstNode;
    const PathNode* n = first;
    do {
        for (double t = 0.0; t < tEnd; t += 0.001) {
            float ft = float(t);
            float x = Horner(n->xCoeffs, ft);
            if (x - p[0] < tol) {
                float y = Horner(n->yCoeffs, ft);
                if (std::hypot(x - p[0], y - p[1]) < tol)
                    return true;
            }
        }
        n = n->next;
    } while (n && n != first);
    return false;
}

} // namespace

void cDocument::SelectAll()
{
    ForEachDrawn(objects, [](PathObject* o) {
        if (IsEnabled(o))
            o->flags |= OBJ_SELECTED;
    });
}

void cDocument::DeselectAll()
{
    ForEachDrawn(objects, [](PathObject* o) {
        if (IsEnabled(o))
            o->flags &= ~uint64_t(OBJ_SELECTED);
    });
    std::fill(rubberBand, rubberBand + 4, 0);
}

void cDocument::InvertSelection()
{
    ForEachDrawn(objects, [](PathObject* o) {
        if (IsEnabled(o))
            o->flags ^= OBJ_SELECTED;
    });
}

void cDocument::ClearSelection()
{
    ForEachDrawn(objects, [](PathObject* o) { o->flags &= ~uint64_t(OBJ_SELECTED); });
}

long cDocument::CountSelected() const
{
    long n = 0;
    ForEachDrawn(objects, [&n](PathObject* o) {
        if ((o->flags & (OBJ_ENABLED | OBJ_SELECTED)) == (OBJ_ENABLED | OBJ_SELECTED))
            ++n;
    });
    return n;
}

namespace {

void FormSelectionBounds(PathObject* list, float bounds[4])
{
    std::fill(bounds, bounds + 4, 0.0f);
    bool started = false;
    ForEachDrawn(list, [&](PathObject* o) {
        if ((o->flags & (OBJ_ENABLED | OBJ_SELECTED)) != (OBJ_ENABLED | OBJ_SELECTED))
            return;
        if (!started)
            std::copy(o->bbox, o->bbox + 4, bounds);
        else
            UnionRect(bounds, o->bbox);
        started = true;
    });
}

} // namespace

void cDocument::UpdateSelectionBounds()
{
    modeWord1 |= 0x800;
    FormSelectionBounds(objects, selectionBounds);
}

void cDocument::UpdateSelectionSize()
{
    FormSelectionBounds(objects, selectionBounds);
    float w = selectionBounds[2] - selectionBounds[0], h = selectionBounds[3] - selectionBounds[1];
    // No scale means no millimetres to show: the size stays 0 rather than infinite.
    measuredSize[0] = (std::isfinite(scaleX) && scaleX != 0.0) ? float(w / scaleX) : 0.0f;
    measuredSize[1] = (std::isfinite(scaleY) && scaleY != 0.0) ? float(h / scaleY) : 0.0f;
    DocToDeviceRect(rubberBand, selectionBounds[0], selectionBounds[1], selectionBounds[2], selectionBounds[3]);
}

namespace {

// Boxes inside rect (edges included) are hits; the first replaces out, later ones widen it.
// toggle decides per hit (given the hit's number in the whole call) whether its flag flips.
template <class Toggle>
long CollectInside(PathObject* list, const float rect[4], float out[4], long& hits, Toggle toggle)
{
    long found = 0;
    ForEachDrawn(list, [&](PathObject* o) {
        if (!IsEnabled(o) || !RectInRect(o->bbox, rect))
            return;
        if (hits == 0)
            std::copy(o->bbox, o->bbox + 4, out);
        else
            UnionRect(out, o->bbox);
        if (toggle(hits))
            o->flags ^= OBJ_SELECTED;
        ++hits;
        ++found;
    });
    return found;
}

} // namespace

long cDocument::SelectInRect(PathObject* list, float rect[4], int32_t mode)
{
    const float given[4] = {rect[0], rect[1], rect[2], rect[3]};
    // An empty list cannot tell which behaviour was meant, and has nothing to select.
    if (!list)
        return 0;

    if (list == objects) {
        long hits = 0;
        CollectInside(objects, given, rect, hits, [mode](long) { return mode == 1; });
        CollectInside(marks, given, rect, hits, [mode](long n) { return mode == 1 && n == 0; });
        return hits ? 1 : 0;
    }

    if (list == marks) {
        long hits = 0;
        // The mark list alone takes every mark, whatever its enabled flag.
        ForEachDrawn(marks, [&](PathObject* o) {
            if (!RectInRect(o->bbox, given))
                return;
            if (hits == 0)
                std::copy(o->bbox, o->bbox + 4, rect);
            else
                UnionRect(rect, o->bbox);
            if (mode == 1)
                o->flags ^= OBJ_SELECTED;
            ++hits;
        });
        return hits ? 1 : 0;
    }

    // Weed lines: the rectangle's edges snap to the nearest lines just inside it.
    const bool vertical = mode == 0;
    const int ax = vertical ? 0 : 1;
    const float L = given[ax], H = given[ax + 2];
    float lowBest = -1e27f, highBest = 1e27f;
    const PathObject* lowLine = nullptr;
    const PathObject* highLine = nullptr;
    long accepted = 0;
    ForEachDrawn(list, [&](PathObject* o) {
        if (!RectsIntersect(o->bbox, given))
            return;
        if (o->bbox[ax] != o->bbox[ax + 2])
            return;
        const float v = o->bbox[ax + 2];
        for (;;) {
            if (L - v < 0 && L - v > lowBest) {
                lowBest = L - v;
                lowLine = o;
            } else if (H - v > 0 && H - v < highBest) {
                highBest = H - v;
                highLine = o;
            } else {
                break;
            }
            ++accepted;
            if (mode == 1)
                o->flags ^= OBJ_SELECTED;
        }
    });
    // A side without a line inside the rectangle keeps its edge.
    if (lowLine)
        rect[ax] = lowLine->bbox[ax + 2];
    if (highLine)
        rect[ax + 2] = highLine->bbox[ax + 2];
    return accepted;
}

void cDocument::ResetSelectionState()
{
    if (!(modeWord1 & (0x2 | 0x800 | 0x2000)))
        return;
    modeWord1 &= ~uint64_t(0x800);
    measuredSize[0] = measuredSize[1] = 0;
    if (mainFrame)
        mainFrame->StoreDragPoints(0, 0, 0, 0);
    if (regMarks)
        regMarks->ResetTracking();
    std::fill(rubberBand, rubberBand + 4, 0);
    if (mainFrame)
        mainFrame->ResetOverlayColours();
    dragFlag = 0;
    panelSizeMode = 0;
    DeselectAll();
    std::fill(rubberBand, rubberBand + 4, 0);
    ClearSelection();
    if (mainFrame) {
        mainFrame->RefreshPanelValues();
        mainFrame->EnablePanelControls(false);
    }
}

void cDocument::ClearToolMode()
{
    modeWord1 = 0;
    modeWord2 = 0;
}

int cDocument::HitTestObject(const PathObject* o, const float p[2]) const
{
    if (!o || !o->firstNode)
        return 0;
    const float tol = HitTolerance(o);
    const float px = p[0], py = p[1];
    if (!(py - tol <= o->bbox[3] && py + tol >= o->bbox[1] && px - tol <= o->bbox[2] && px + tol >= o->bbox[0]))
        return 0;
    return SampleRing(o, p, tol, 1.0) ? 1 : 0;
}

bool cDocument::IsOnOutline(const PathObject* o, const float p[2]) const
{
    return HitTestObject(o, p) != 0;
}

int cDocument::ProbeOutlineUp(const PathObject* o, const float p[2]) const
{
    float q[2] = {p[0], p[1]};
    if (HitTestObject(o, q))
        return 1;
    // Twenty tests in all: the point, then raised by 0, 0.001, 0.003, ... up to 0.171.
    double offset = 0.0;
    for (int i = 0; i < 19; ++i) {
        q[1] = float(q[1] + offset);
        if (HitTestObject(o, q))
            return 1;
        offset += 0.001;
    }
    return 0;
}

int cDocument::FindObjectAt(PathObject** head, const float p[2]) const
{
    if (!head)
        return 0;
    for (PathObject* o = *head; o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        const float* b = o->bbox;
        if (!(p[0] >= b[0] - 1.0f && p[0] <= b[2] + 1.0f && p[1] >= b[1] - 1.0f && p[1] <= b[3] + 1.0f))
            continue;
        if (SampleRing(o, p, 1.0f, 0.999)) {
            *head = o;
            return 1;
        }
    }
    return 0;
}
