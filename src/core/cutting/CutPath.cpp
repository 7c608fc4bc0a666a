// Cutting one path: start node, point list, clipping to the tile, pounce dashes.
#include "cutting/cBezierFlattener.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"
#include "geometry/RingHolds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoDirection = -123.0;
constexpr float kEdgeTolerance = 1e-5f;

// Direction of a document-unit vector measured in millimetres, degrees in [0, 360).
double DirectionDegrees(double dx, double dy, double scaleX, double scaleY)
{
    double a = std::atan2(dy / scaleY, dx / scaleX) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

float Distance(const float a[2], const float b[2])
{
    float dx = a[0] - b[0], dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

bool Finite(const float p[2])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

// The crossings of the segment with the rectangle's edges, nearest to `from` first. A crossing
// through a corner is found on both edges that meet there: it counts once, so that such a
// segment is neither dropped nor cut twice.
int Crossings(float out[4][2], const float from[2], const float to[2], const float rect[4])
{
    float raw[4][2];
    int found = IntersectSegmentRect(raw, from, to, rect);
    PointF kept[4];
    int n = 0;
    for (int i = 0; i < found; ++i) {
        bool seen = false;
        for (int j = 0; j < n && !seen; ++j)
            seen = Distance(raw[i], kept[j].data()) <= kEdgeTolerance;
        if (!seen)
            kept[n++] = {raw[i][0], raw[i][1]};
    }
    std::stable_sort(kept, kept + n, [from](const PointF& a, const PointF& b) {
        return Distance(a.data(), from) < Distance(b.data(), from);
    });
    for (int i = 0; i < n; ++i) {
        out[i][0] = kept[i][0];
        out[i][1] = kept[i][1];
    }
    return n;
}

} // namespace

void cCut::ClipRect(const float rect[4], float out[4]) const
{
    // A point on the tile's edge (the drawing's own edge above all) may come out of the flattening
    // a float's rounding outside it; a device step of room keeps it, and cuts nothing the cutter
    // could place elsewhere.
    const cPlotter* d = device.get();
    const double gx = d && d->stepsPerMm[0] > 0 && mmPerUnitX > 0 ? 1.0 / d->stepsPerMm[0] / mmPerUnitX : 0.0;
    const double gy = d && d->stepsPerMm[1] > 0 && mmPerUnitY > 0 ? 1.0 / d->stepsPerMm[1] / mmPerUnitY : 0.0;
    out[0] = float(rect[0] - gx);
    out[1] = float(rect[1] - gy);
    out[2] = float(rect[2] + gx);
    out[3] = float(rect[3] + gy);
}

cCut::DeviceShift cCut::ToDeviceShift() const
{
    const float* range = document->GetRange();
    const bool weed = WeedFrame != 0;
    double wx = weed && (segmentJob || currentTile[0] == range[0]) ? tempWeedFrameDistans : 0.0;
    double wy = weed && (segmentJob || currentTile[1] == range[1]) ? tempWeedFrameDistans : 0.0;
    return {entryOrigin[0], entryOrigin[1], (startOffsetX + wx) * document->GetScaleX(),
            (startOffsetY + wy) * document->GetScaleY(), mmPerUnitX, mmPerUnitY};
}

void cCut::ToDevicePoint(double x, double y, double* X, double* Y) const
{
    ToDeviceShift().Apply(x, y, X, Y);
}

PointF cCut::KeptPoint(const float p[2]) const
{
    const float* k = keepWithin;
    if (!k || k[0] > k[2] || k[1] > k[3])
        return {p[0], p[1]};
    return {std::clamp(p[0], k[0], k[2]), std::clamp(p[1], k[1], k[3])};
}

void cCut::ToKeptDevicePoint(const float p[2], double* X, double* Y) const
{
    const PointF k = KeptPoint(p);
    ToDevicePoint(k[0], k[1], X, Y);
}

void cCut::PenUpMove(double x, double y)
{
    device->MoveToRaw(x, y);
    if (previewMode && previewWindow) {
        float px, py;
        device->GetMovePosition(&px, &py);
        previewWindow->AddMove(px, py);
    }
    if (outputTap && !previewMode) {
        float px, py;
        device->GetMovePosition(&px, &py);
        outputTap->AddMove(px, py);
    }
}

void cCut::PenDownLine(double x, double y)
{
    // A cut that does not move the knife by one step is no cut.
    if (!device->DrawToIfMoving(x, y))
        return;
    if (previewMode && previewWindow) {
        float px, py;
        device->GetDrawPosition(&px, &py);
        previewWindow->AddCut(px, py);
    }
    if (outputTap && !previewMode) {
        float px, py;
        device->GetDrawPosition(&px, &py);
        outputTap->AddCut(px, py);
    }
}

PathNode* cCut::ChooseStartNode(PathNode* first, const float rect[4], int* flagOut)
{
    if (flagOut)
        *flagOut = 0;
    if (!first)
        return nullptr;
    const PathObject* owner = first->owner ? first->owner : currentObject;
    if (IsOpenRing(owner, first))
        return first;
    if (owner && !RectInRect(owner->bbox, rect))
        return first;
    const double lastDirection = LastDirection();
    if (lastDirection == kNoDirection)
        return first;
    // The node whose incoming chord runs nearest the direction the knife last moved in. The
    // score is not wrapped at 360 degrees: 359 against 1 scores 358.
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    PathNode* best = first;
    double bestScore = 12345678.0;
    PathNode* n = first;
    do {
        const PathNode* p = n->prev ? n->prev : n;
        double dir = DirectionDegrees(double(n->end[0]) - p->end[0], double(n->end[1]) - p->end[1], sx, sy);
        double score = std::fabs(dir - lastDirection);
        if (score < bestScore) {
            bestScore = score;
            best = n;
        }
        n = n->next;
    } while (n && n != first);
    return best;
}

void cCut::BuildPathPoints(PathNode* start, int tileIndex, const PathObject* object, CutPointList& points)
{
    const PathObject* owner = start->owner ? start->owner : object;
    const bool open = IsOpenRing(owner, start);
    const bool chords = (start->flags & NODE_START) != 0;
    const bool pounceCurves = object && (object->flags & OBJ_OWN_VALUES);
    const PathNode* before = start->prev ? start->prev : start;

    points.clear();
    float P[2] = {before->end[0], before->end[1]};
    if (start->flags & NODE_WEED_COPY)
        PushToWeedFrame(P, tileIndex);
    cBezierFlattener flattener(&points);
    for (PathNode* n = start;;) {
        float E[2] = {n->end[0], n->end[1]};
        if (n->flags & NODE_WEED_COPY)
            PushToWeedFrame(E, tileIndex);
        if (n == start)
            points.push_back({P[0], P[1], kCutPointLine});
        if ((n->flags & NODE_STRAIGHT) || chords) {
            points.push_back({E[0], E[1], kCutPointLine});
        } else if (pounceCurves) {
            points.push_back({P[0], P[1], kCutPointLine});
            float t = 0;
            for (int step = 0; step < 40 && t < 0.9999f; ++step) {
                t = std::min(t + 0.025f, 1.0f);
                FlattenCurve(n, &t, points);
            }
        } else {
            const PathNode* p = n->prev ? n->prev : n;
            flattener.Bezier(P[0], P[1], p->outgoing[0], p->outgoing[1], n->incoming[0], n->incoming[1], E[0], E[1]);
        }
        P[0] = n->end[0];
        P[1] = n->end[1];
        PathNode* next = n->next;
        if (!next || next == start || (open && next == before))
            break;
        n = next;
    }

    points.erase(std::unique(points.begin(), points.end(),
                             [](const CutPoint& a, const CutPoint& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    if (!open && !points.empty()) {
        const CutPoint& a = points.front();
        const CutPoint& b = points.back();
        if (std::hypot(b.x - a.x, b.y - a.y) > 0.005)
            points.push_back(a);
    }
}

void cCut::CutPath(PathNode* start, const float rect[4], int lap, int tileIndex)
{
    if (!start)
        return;
    if (lap == NumLaps || (start->flags & NODE_OPEN_END))
        penUp = true;
    // A lead-in chosen for this path goes before its first lap only.
    static const LeadIn kNoLeadIn;
    const LeadIn& leadIn = pendingLeadIn ? *pendingLeadIn : kNoLeadIn;
    pendingLeadIn = nullptr;
    // A job of selected shapes has one tile per selected shape, its own box, and cuts there only
    // shapes that lie in it whole: nothing of them reaches past it but the knife-offset turns at
    // their corners, by the offset at most. The tile is widened by that much, so the outline
    // closes with its corners instead of falling apart into edges that stop short of them.
    float entry[4];
    std::copy(selectionOnly ? currentTile : rect, (selectionOnly ? currentTile : rect) + 4, entry);
    if (selectionOnly && KnifeCompValue > 0) {
        const double gx = KnifeCompValue * std::fabs(document->GetScaleX());
        const double gy = KnifeCompValue * std::fabs(document->GetScaleY());
        entry[0] = float(entry[0] - gx);
        entry[1] = float(entry[1] - gy);
        entry[2] = float(entry[2] + gx);
        entry[3] = float(entry[3] + gy);
    }
    float clip[4];
    ClipRect(entry, clip);
    const PathObject* owner = start->owner ? start->owner : currentObject;
    const bool open = IsOpenRing(owner, start);

    CutPointList& points = pathPoints;
    BuildPathPoints(start, tileIndex, currentObject, points);
    // The lead-in lies wholly in the entry, or is not cut here: a straight one that would leave
    // it runs along the path's own outline instead, and an entry that does not hold the path's
    // start cuts none.
    auto within = [&clip](const CutPoint& c) {
        const float pt[2] = {float(c.x), float(c.y)};
        return PointInRect(pt, clip);
    };
    LeadIn::Kind leadKind = LeadIn::kNone;
    const CutPointList* rawLead = &leadIn.path;
    CutPointList tail;
    if (leadIn.kind != LeadIn::kNone && !points.empty() && within(leadIn.path.back())) {
        if (leadIn.kind == LeadIn::kStraight && within(leadIn.path.front())) {
            leadKind = LeadIn::kStraight;
        } else if (!open) {
            leadKind = LeadIn::kAlongOutline;
            if (leadIn.kind != LeadIn::kAlongOutline) {
                tail = OutlineTail(points, PerfectCutLength);
                tail.push_back(points.front());
                rawLead = &tail;
            }
        }
    }
    if (!previewMode)
        ApplyKnifeOffset(points, !open, KnifeCompValue, 30.0);
    CutPointList& lead = leadPoints;
    lead.clear();
    if (leadKind == LeadIn::kStraight)
        lead.push_back({rawLead->front().x, rawLead->front().y, kCutPointLine});
    else if (leadKind == LeadIn::kAlongOutline)
        lead = OutlineTail(points, PerfectCutLength);
    // Where the knife offset takes the path's start out of the entry, the way in would end there.
    if (!std::all_of(lead.begin(), lead.end(), within) || (!lead.empty() && !within(points.front())))
        lead.clear();
    if (!lead.empty() && leadInLog) {
        LeadInRecord r{ListPlace(owner), {}, {leadIn.next[0], leadIn.next[1]}, leadKind == LeadIn::kAlongOutline,
                       {clip[0], clip[1], clip[2], clip[3]}, {}};
        for (const CutPoint& c : *rawLead)
            r.points.push_back({c.x, c.y});
        for (const CutPoint& c : lead)
            r.cut.push_back({c.x, c.y});
        r.cut.push_back({points.front().x, points.front().y});
        leadInLog->push_back(std::move(r));
    }
    if (lap == 1 && !open)
        AddPathOverlap(points, PathOverlap);
    const size_t outline = lead.size();
    if (!lead.empty()) {
        lead.insert(lead.end(), points.begin(), points.end());
        points.swap(lead);
    }

    // Nothing is cut outside the entry: a point a rounding outside it is cut on its edge.
    keepWithin = entry;
    BorderSegments(points, outline, open, ownSegments);
    if (points.size() >= 2 && ownSegments.empty() && EndsWithin(points, clip, insideEnds)) {
        CutInsidePath(insideEnds, clip);
    } else {
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (!ownSegments.empty() && !ownSegments[i]) {
                penUp = true;
                continue;
            }
            const float e[2] = {float(points[i].x), float(points[i].y)};
            const float s[2] = {float(points[i - 1].x), float(points[i - 1].y)};
            EmitClippedSegment(e, s, clip);
        }
    }
    keepWithin = nullptr;
}

void cCut::BorderSegments(const CutPointList& points, size_t outline, bool open, std::vector<bool>& own) const
{
    own.clear();
    // The tiles of "Cut tiles..." are each colour's (or selected object's) own area, no grid: no
    // neighbour beyond a border cuts what lies on it.
    if (segmentJob || points.size() < 2)
        return;
    const cSegments* seg = document->GetSegments();
    const float* range = document->GetRange();
    const float* t = currentTile;
    // One device step (document units) on each axis: how near a segment runs to a border to run
    // along it, and a few of them how far beside it its shape is looked for.
    float grown[4];
    ClipRect(t, grown);
    const float step[2] = {std::max(t[0] - grown[0], 1e-6f), std::max(t[1] - grown[1], 1e-6f)};
    // The inner borders of this tile without overlap: x0, y0, x1, y1 (a border on the drawing's own
    // edge has no other tile).
    bool inner[4] = {false, false, false, false};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const int axis = i % 2;
        const bool far = i >= 2;
        const float b = t[i];
        const bool onEdge = far ? !(b < range[axis + 2]) : !(range[axis] < b);
        const float overlap = seg ? (axis ? seg->overlap[1] : seg->overlap[0]) : 0.0f;
        inner[i] = !onEdge && !(overlap > 0);
        any = any || inner[i];
    }
    if (!any)
        return;
    const CutPoint* ring = points.data() + outline;
    const size_t ringSize = points.size() - outline;
    for (size_t k = 1; k < points.size(); ++k) {
        const CutPoint& a = points[k - 1];
        const CutPoint& c = points[k];
        for (int i = 0; i < 4; ++i) {
            if (!inner[i])
                continue;
            const int axis = i % 2;
            const double b = t[i], tol = step[axis];
            const double va = axis ? a.y : a.x, vc = axis ? c.y : c.x;
            if (!(std::fabs(va - b) <= tol && std::fabs(vc - b) <= tol))
                continue;
            // The tile below or left of the border cuts the segment when its shape lies on that side.
            const double beside = b - 4 * tol, mid = axis ? (a.x + c.x) / 2 : (a.y + c.y) / 2;
            const bool belowHolds = !open && ringSize >= 3 &&
                                    (axis ? RingHolds(ring, ringSize, nullptr, mid, beside)
                                          : RingHolds(ring, ringSize, nullptr, beside, mid));
            const bool mine = i >= 2 ? belowHolds : !belowHolds;
            if (!mine) {
                if (own.empty())
                    own.assign(points.size(), true);
                own[k] = false;
            }
        }
    }
}

bool cCut::EndsWithin(const CutPointList& points, const float rect[4], std::vector<PointF>& ends)
{
    ends.resize(points.size());
    // No point that is not a number, nor an infinite one, lies in a rectangle of finite corners.
    const bool finiteRect = Finite(rect) && Finite(rect + 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointF& q = ends[i];
        q = {float(points[i].x), float(points[i].y)};
        if (!PointInRect(q.data(), rect) || !(finiteRect || Finite(q.data())))
            return false;
    }
    return true;
}

void cCut::CutInsidePath(const std::vector<PointF>& ends, const float rect[4])
{
    // Every segment lies in the rectangle: each is cut whole, as EmitClippedSegment would cut it,
    // with the device origin worked out once for the path.
    const std::size_t n = ends.size();
    if (penUp)
        MoveToSegmentStart(ends[1].data(), ends[0].data(), rect);
    penUp = false;
    if (!countMode) {
        const DeviceShift shift = ToDeviceShift();
        double X = 0, Y = 0;
        auto at = [&](const PointF& e) {
            const PointF k = KeptPoint(e.data());
            shift.Apply(k[0], k[1], &X, &Y);
        };
        if (PounceActive()) {
            for (std::size_t i = 1; i < n; ++i) {
                at(ends[i]);
                PounceLineTo(X, Y);
            }
        } else {
            for (std::size_t i = 1; i < n; ++i) {
                at(ends[i]);
                PenDownLine(X, Y);
            }
            // Where a plain line leaves the dash pattern (PounceLineTo).
            ResetPounceDash();
            dash.start[0] = X;
            dash.start[1] = Y;
        }
    }
    // The direction the knife last moved in comes from the last segment.
    const PointF& s = ends[n - 2];
    const PointF& e = ends[n - 1];
    lastSegment[0] = double(e[0]) - s[0];
    lastSegment[1] = double(e[1]) - s[1];
    lastSegment[2] = document->GetScaleX();
    lastSegment[3] = document->GetScaleY();
    lastSegmentPending = true;
}

void cCut::EmitClippedSegment(const float end[2], const float start[2], const float rect[4])
{
    // A point that is not a number reaches no tile.
    if (!Finite(end) || !Finite(start) || !SegmentReachesTile(end, start, rect)) {
        penUp = true;
        return;
    }
    if (penUp)
        MoveToSegmentStart(end, start, rect);
    lastSegment[0] = double(end[0]) - start[0];
    lastSegment[1] = double(end[1]) - start[1];
    lastSegment[2] = document->GetScaleX();
    lastSegment[3] = document->GetScaleY();
    lastSegmentPending = true;
    penUp = CutToSegmentEnd(end, start, rect);
}

double cCut::LastDirection()
{
    if (lastSegmentPending) {
        lastDirection = DirectionDegrees(lastSegment[0], lastSegment[1], lastSegment[2], lastSegment[3]);
        lastSegmentPending = false;
    }
    return lastDirection;
}

bool cCut::SegmentReachesTile(const float end[2], const float start[2], const float rect[4]) const
{
    if (PointInRect(end, rect))
        return true;
    float cross[4][2];
    int n = Crossings(cross, start, end, rect);
    if (n == 0)
        return false;
    float X[2] = {cross[0][0], cross[0][1]};
    ClipToExit(end, X, rect);
    return Distance(X, start) > kEdgeTolerance;
}

void cCut::MoveToSegmentStart(const float end[2], const float start[2], const float rect[4])
{
    float entry[2] = {start[0], start[1]};
    if (!PointInRect(start, rect)) {
        float cross[4][2];
        if (Crossings(cross, start, end, rect) > 0) {
            entry[0] = cross[0][0];
            entry[1] = cross[0][1];
        }
    }
    if (countMode)
        return;
    double X, Y;
    ToKeptDevicePoint(entry, &X, &Y);
    PenUpMove(X, Y);
    ResetPounceDash();
    dash.start[0] = X;
    dash.start[1] = Y;
}

void cCut::ClipToExit(const float end[2], float start[2], const float rect[4])
{
    float cross[4][2];
    int n = Crossings(cross, start, end, rect);
    if (n == 0)
        return;
    // One crossing, or the farthest of several from the start.
    start[0] = cross[n - 1][0];
    start[1] = cross[n - 1][1];
}

bool cCut::CutToSegmentEnd(const float end[2], const float start[2], const float rect[4])
{
    double X, Y;
    if (PointInRect(end, rect)) {
        ToKeptDevicePoint(end, &X, &Y);
        PounceLineTo(X, Y);
        return false;
    }
    float exit[2] = {start[0], start[1]};
    ClipToExit(end, exit, rect);
    ToKeptDevicePoint(exit, &X, &Y);
    PounceLineTo(X, Y);
    return true;
}

void cCut::PushToWeedFrame(float p[2], int tileIndex) const
{
    if (!WeedFrame || !tileRects || tileIndex < 0 || tileIndex >= kMaxTiles)
        return;
    const float* t = tileRects[tileIndex];
    const double d = tempWeedFrameDistans;
    const double sx = document->GetScaleX(), sy = document->GetScaleY();
    auto within = [](double a, double b) { return std::fabs(a - b) <= 0.5; };
    if (within(p[0], t[2]))
        p[0] = float(p[0] + d * sx);
    if (within(p[0], t[0]))
        p[0] = float(p[0] - d * sx);
    if (within(p[1], t[3]))
        p[1] = float(p[1] + d * sy);
    if (within(p[1], t[1]))
        p[1] = float(p[1] - d * sy);
}

bool cCut::PounceActive() const
{
    return currentObject && (currentObject->flags & OBJ_OWN_VALUES) && pounceDown > 0 && pounceUp > 0 &&
           std::isfinite(pounceDown) && std::isfinite(pounceUp);
}

void cCut::PounceLineTo(double X, double Y)
{
    if (countMode)
        return;
    if (!PounceActive()) {
        PenDownLine(X, Y);
        ResetPounceDash();
        dash.start[0] = X;
        dash.start[1] = Y;
        return;
    }
    const double sx = dash.start[0], sy = dash.start[1];
    const double D = std::hypot(X - sx, Y - sy);
    if (D == 0)
        return;
    // The dash pattern runs on across segments; each phase ends where its length is used up.
    double along = 0;
    for (;;) {
        double phase = dash.down ? pounceDown : pounceUp;
        double rest = phase - dash.travelled;
        if (rest > D - along)
            break;
        along += rest;
        double px = sx + (X - sx) * along / D, py = sy + (Y - sy) * along / D;
        if (dash.down)
            PenDownLine(px, py);
        else
            PenUpMove(px, py);
        dash.down = !dash.down;
        dash.travelled = 0;
    }
    dash.travelled += D - along;
    if (dash.down)
        PenDownLine(X, Y);
    dash.start[0] = X;
    dash.start[1] = Y;
}
