// Geometry on the document's objects: the batch pass after points change, winding and reversal,
// compound grouping and the removal of one object.
#include "document/cDocument.h"
#include "geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// True when following next from the first node comes back to it.
bool RingIsClosed(const PathNode* first)
{
    const PathNode* n = first;
    do {
        n = n->next;
        if (!n)
            return false;
    } while (n != first);
    return true;
}

bool SamePoint(const float a[2], const float b[2])
{
    return a[0] == b[0] && a[1] == b[1];
}

} // namespace

bool cDocument::AcceptObject(PathObject*)
{
    return true;
}

void cDocument::OrientObject(PathObject* o, uint32_t field)
{
    if (field != 0x40 && field != 0x80 && field != 0x100 && field != 0x180)
        return;
    int w = GetWinding(o);
    switch (field) {
    case 0x40:
    case 0x80:
        if (w == 1)
            o->flags |= OBJ_WINDING_RECORD;
        else
            o->flags &= ~uint64_t(OBJ_WINDING_RECORD);
        // A ring without a known direction (winding 0) is left as it is, so that the
        // restoring pass below finds it unchanged.
        if (field == 0x80 && w == 2)
            ReversePath(o);
        break;
    case 0x100:
        if (w == 1)
            ReversePath(o);
        break;
    case 0x180:
        // Give the path back the direction recorded before the cut.
        if (w != 0 && ((o->flags & OBJ_WINDING_RECORD) != 0) != (w == 1))
            ReversePath(o);
        break;
    }
}

void cDocument::ApplyObjectOps(PathObject* o, uint32_t ops)
{
    if (ops == 0xFFFFFFFEu) {
        if (!o)
            return;
        ops = 1 | 2 | 8;
    } else if (!o) {
        o = objects;
        if (!o)
            return;
        ops |= 1 | 2 | 8;
    }
    bool rangeStarted = false;
    while (o) {
        if ((ops & 32) && !(o->flags & OBJ_ENABLED)) {
            o = o->nextObject;
            continue;
        }
        OrientObject(o, ops & 0x1C0);
        PathNode* first = o->firstNode;
        if (first) {
            if (ops & 1) {
                workingBounds[0] = workingBounds[2] = first->end[0];
                workingBounds[1] = workingBounds[3] = first->end[1];
                PathNode* n = first;
                do {
                    CalcSegmentCoefficients(n);
                    ExtendBounds(n, workingBounds);
                    n = n->next;
                } while (n && n != first);
                std::copy(workingBounds, workingBounds + 4, o->bbox);
            } else if (ops & 2) {
                PathNode* n = first;
                do {
                    CalcSegmentCoefficients(n);
                    n = n->next;
                } while (n && n != first);
            }
            if (ops & 4) {
                if (!rangeStarted)
                    std::copy(o->bbox, o->bbox + 4, range);
                else
                    UnionRect(range, o->bbox);
                rangeStarted = true;
            }
        }
        if (!(ops & 8))
            break;
        o = o->nextObject;
    }
}

PathNode* cDocument::ReversePath(PathObject* o)
{
    if (!o || !o->firstNode)
        return nullptr;
    PathNode* f = o->firstNode;
    if (!RingIsClosed(f))
        return f;
    // Open paths keep their direction: their closing segment is not part of the artwork.
    if (f->prev->prev->flags & NODE_OPEN_END)
        return f;
    PathNode* n = f;
    do {
        std::swap(n->incoming[0], n->outgoing[0]);
        std::swap(n->incoming[1], n->outgoing[1]);
        std::swap(n->next, n->prev);
        n->flags &= ~uint64_t(NODE_OPEN_END | NODE_STRAIGHT);
        n = n->prev;                   // the old next
    } while (n != f);
    n = f;
    do {
        if (SamePoint(n->prev->outgoing, n->prev->end) && SamePoint(n->incoming, n->end))
            n->flags |= NODE_STRAIGHT;
        n = n->next;
    } while (n != f);
    return f;
}

namespace {

double CubicAt(const double k[4], double t)
{
    return ((k[3] * t + k[2]) * t + k[1]) * t + k[0];
}

// Coefficients d, c, b, a of one axis of the segment from v to v->next, in double.
void SegmentCoeffsD(const PathNode* v, int ax, double k[4])
{
    const PathNode* w = v->next;
    double d = v->end[ax];
    double c = 3.0 * (double(v->outgoing[ax]) - v->end[ax]);
    double b = 3.0 * (double(w->incoming[ax]) - v->outgoing[ax]) - c;
    double a = double(w->end[ax]) - d - c - b;
    k[0] = d; k[1] = c; k[2] = b; k[3] = a;
}

float AngleDeg(const float p[2], const float q[2])
{
    return float(std::atan2(p[1] - q[1], q[0] - p[0]) * 57.29577951308232);
}

} // namespace

int cDocument::GetWinding(PathObject* o)
{
    PathNode* f = o ? o->firstNode : nullptr;
    if (!f || f->next == f || !RingIsClosed(f))
        return 0;

    // Leftmost point over all end and control points (M, held by node L), and the first node
    // whose end point is leftmost (E).
    float minX = 1e20f;
    float M[2] = {0, 0};
    PathNode* L = nullptr;
    double minEnd = 1e20;
    PathNode* E = nullptr;
    PathNode* n = f;
    do {
        for (const float* p : {n->incoming, n->outgoing, n->end})
            if (p[0] < minX) {
                minX = p[0];
                M[0] = p[0];
                M[1] = p[1];
                L = n;
            }
        if (n->end[0] < minEnd) {
            minEnd = n->end[0];
            E = n;
        }
        n = n->next;
    } while (n != f);
    if (!L || !E)
        return 0;

    if (L != E) {
        // A control point lies further left than every end point: find the curve's true
        // leftmost point and read the direction of travel there.
        double best = 1e20, tBest = 0;
        PathNode* S = nullptr;
        PathNode* v = f;
        do {
            PathNode* w = v->next;
            if (best > w->incoming[0] || best > v->outgoing[0] || best > v->end[0]) {
                double k[4];
                SegmentCoeffsD(v, 0, k);
                double a = k[3], b = k[2], c = k[1];
                double roots[2];
                int nr = 0;
                if (a != 0.0) {
                    double r = b * b - 3.0 * a * c;
                    if (r >= 0.0) {
                        roots[nr++] = (-b + std::sqrt(r)) / (3.0 * a);
                        roots[nr++] = (-b - std::sqrt(r)) / (3.0 * a);
                    }
                } else if (b != 0.0) {
                    roots[nr++] = -c / (2.0 * b);
                }
                for (int i = 0; i < nr; ++i) {
                    double t = roots[i];
                    if (t > 0.0 && t < 1.0) {
                        double x = CubicAt(k, t);
                        if (x < best) {
                            best = x;
                            tBest = t;
                            S = v;
                        }
                    }
                }
                if (v->end[0] < best) {
                    best = v->end[0];
                    tBest = 0;
                    S = v;
                }
            }
            v = w;
        } while (v != f);
        if (S && tBest > 0) {
            double ky[4];
            SegmentCoeffsD(S, 1, ky);
            float y0 = float(CubicAt(ky, tBest));
            float y1 = float(CubicAt(ky, tBest + 0.001));
            return y0 > y1 ? 1 : 2;
        }
        if (S) {
            L = S;
            M[0] = S->end[0];
            M[1] = S->end[1];
        }
    }

    const float P[2] = {L->end[0], L->end[1]};
    if (M[0] == P[0]) {
        M[0] = float(M[0] - 3.141592658979);
        M[1] = float(M[1] - 3.141592658979);
    }
    PointF A = PointOnSegment(0.01, L->prev);
    PointF B = PointOnSegment(0.99, L);
    float alpha = AngleDeg(P, M);
    float ra = AngleDeg(P, A.data()) - alpha;
    float rb = AngleDeg(P, B.data()) - alpha;
    if (ra < 0)
        ra += 360.0f;
    if (rb < 0)
        rb += 360.0f;
    return rb > ra ? 1 : 2;
}

void cDocument::GroupCompoundPaths(PathObject* first)
{
    PathObject* o = first;
    while (o && o->nextObject) {
        PathObject* n = o->nextObject;
        PathObject* stop = n;
        PathObject* lastIn = o;
        while (stop && !(std::equal(stop->bbox, stop->bbox + 4, o->bbox) || stop->fillColour != o->fillColour)) {
            lastIn = stop;
            stop = stop->nextObject;
        }
        if (stop == n) {
            o = n;
            continue;
        }
        for (PathObject* x = o; x != lastIn; x = x->nextObject)
            x->flags |= OBJ_COMPOUND;
        lastIn->flags &= ~uint64_t(OBJ_COMPOUND);
        o = lastIn;
    }
}

int cDocument::DeleteObject(PathObject* o, PathObject** head)
{
    if (!o)
        return 0;
    if (head && *head == o) {
        *head = o->nextObject;
        // Remembered layouts name the current weed-line list by its first record.
        if (head == &weedLines)
            ReplaceSlotWeedList(o, o->nextObject);
    }
    // The builder's cursors must never point at freed nodes or records.
    PathNode* first = o->firstNode;
    PathNode* n = first;
    while (n) {
        PathNode* next = n->next;
        if (n == firstNode)
            firstNode = nullptr;
        if (n == currentNode)
            currentNode = nullptr;
        delete n;
        if (next == first)
            break;
        n = next;
    }
    o->firstNode = nullptr;
    // The outline before it ends its painted path when this one ended it.
    if (o->prevObject && (o->prevObject->flags & OBJ_PATH_GOES_ON) && !(o->flags & OBJ_PATH_GOES_ON))
        o->prevObject->flags &= ~uint64_t(OBJ_PATH_GOES_ON);
    if (o->prevObject)
        o->prevObject->nextObject = o->nextObject;
    if (o->nextObject)
        o->nextObject->prevObject = o->prevObject;
    if (currentObject == o)
        currentObject = nullptr;
    if (pathObject == o)
        pathObject = nullptr;
    // Outside a batch removal nobody else holds the record, so it goes at once.
    if (removedObjects)
        removedObjects->push_back(o);
    else
        FreePathObject(o);
    return 1;
}
