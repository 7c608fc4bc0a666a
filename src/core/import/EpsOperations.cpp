// What the PostScript importer's operations do once the token loop has looked an operator up:
// paths through the document's path builder, painting, the transformation matrix, arcs, clip,
// dashes, skipped blocks and colours, including the cairo dialect's path-then-paint model.
#include "import/cEpsImport.h"

#include "document/cDocument.h"
#include "document/ListOps.h"
#include "import/ImportSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint64_t kBlack = 0x02000000;
constexpr uint64_t kNone = 0x08000000;
constexpr uint64_t kNoCustomColour = ~uint64_t(0);
// PostScript's "rotate", which no operator table names: an operation of the reader's own.
constexpr int64_t kRotate = 63;
// Coordinates handed to the document stay finite and far inside float range.
constexpr float kCoordLimit = 1e9f;

float Sane(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (v > kCoordLimit)
        return kCoordLimit;
    if (v < -kCoordLimit)
        return -kCoordLimit;
    return v;
}

// Normalises a negative angle into [0, 360) the way repeated additions of 360 would.
float NonNegativeDegrees(float a)
{
    if (a < 0.0f) {
        a = std::fmod(a, 360.0f);
        if (a < 0.0f)
            a += 360.0f;
    }
    return a;
}

}

uint8_t cEpsImport::CmykToByte(float component, float black)
{
    float s = (component + black) * 255.0f;
    if (std::isnan(s))
        s = 0.0f;
    if (s > 1000.0f) s = 1000.0f;
    if (s < -1000.0f) s = -1000.0f;
    int v = int(s);
    if (v < 0) v = -v;
    if (v > 255) v = 255;
    return uint8_t(255 - v);
}

uint8_t cEpsImport::UnitToByte(float value)
{
    float s = value * 255.0f;
    if (!std::isfinite(s) || std::fabs(s) >= 9.0e18f)
        return 0;                 // floats that large are multiples of 256
    return uint8_t(uint64_t(int64_t(s)) & 0xff);
}

// ---- matrix ----

void cEpsImport::TransformPoint(float x, float y, float& ox, float& oy) const
{
    if (!matrixInUse) {
        ox = x;
        oy = y;
        return;
    }
    ox = float(matrix[0][0] * x + matrix[1][0] * y + matrix[2][0]);
    oy = float(matrix[0][1] * x + matrix[1][1] * y + matrix[2][1]);
}

void cEpsImport::MultiplyMatrix(double target[3][3], const double operand[3][3])
{
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = operand[i][0] * target[0][j] + operand[i][1] * target[1][j] + operand[i][2] * target[2][j];
    std::memcpy(target, r, sizeof r);
}

// A fill closes its path (defined with the cairo painting below).
static void CloseRingForFill(cDocument* document, PathObject* o);

// ---- the builder ----

bool cEpsImport::HasPendingNodes() const
{
    PathObject* o = document->GetCurrentObject();
    return o && o->firstNode;
}

void cEpsImport::DiscardPendingNodes()
{
    // Segments that were never closed would otherwise be orphaned by the next move-to.
    PathObject* o = document->GetCurrentObject();
    if (!o || !o->firstNode)
        return;
    orvane::FreeObjectNodes(o);
    document->firstNode = nullptr;
    document->currentNode = nullptr;
}

void cEpsImport::BuilderMoveTo(float x, float y)
{
    if (HasPendingNodes())
        DiscardPendingNodes();
    float tx, ty;
    TransformPoint(x, y, tx, ty);
    document->PathMoveTo(Sane(tx), Sane(ty));
    builderOpen = true;
}

// False once the segment limit is reached: the segment is dropped and the import marked short.
bool cEpsImport::BuilderStartSegment()
{
    if (builderSegments >= segmentLimit) {
        truncated = true;
        return false;
    }
    ++builderSegments;
    if (!builderOpen) {
        // A segment after a close must not extend the ring that was just finished.
        float sx, sy;
        TransformPoint(currentPoint[0], currentPoint[1], sx, sy);
        document->PathMoveTo(Sane(sx), Sane(sy));
        builderOpen = true;
    }
    return true;
}

void cEpsImport::BuilderLineTo(float x, float y)
{
    if (!BuilderStartSegment())
        return;
    float tx, ty;
    TransformPoint(x, y, tx, ty);
    document->PathLineTo(Sane(tx), Sane(ty));
}

void cEpsImport::BuilderCurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (!BuilderStartSegment())
        return;
    float p[6];
    TransformPoint(x1, y1, p[0], p[1]);
    TransformPoint(x2, y2, p[2], p[3]);
    TransformPoint(x3, y3, p[4], p[5]);
    document->PathCurveTo(Sane(p[0]), Sane(p[1]), Sane(p[2]), Sane(p[3]), Sane(p[4]), Sane(p[5]));
}

void cEpsImport::BuilderClose(uint64_t fill, uint64_t stroke)
{
    if (PathObject* o = document->PathClose(fill, stroke)) {
        RingBox& r = ringBoxes[o];
        r.firstNode = o->firstNode;
        std::copy(document->closedRingBounds, document->closedRingBounds + 4, r.bounds);
    }
    builderOpen = false;
}

void cEpsImport::ApplyDash()
{
    PathObject* o = document->GetCurrentObject();
    if (!o)
        return;
    if (dashPending == 1) {
        o->flags |= document->useSignModules ? (OBJ_OWN_VALUES | OBJ_NOT_CUT) : OBJ_OWN_VALUES;
        o->pounceValues[0] = float(dashValues[0]);
        o->pounceValues[1] = float(dashValues[1]);
        if (groupDepth == 0)
            dashPending = 0;
    } else {
        o->flags &= ~uint64_t(OBJ_OWN_VALUES);
    }
}

void cEpsImport::EndOpenPath(uint64_t fill, uint64_t stroke)
{
    // A clip path that nothing paints is no outline.
    if (clipPathOpen) {
        clipPathOpen = false;
        if (pathState == 0) {
            DiscardPendingNodes();
            builderOpen = false;
            pathState = 1;
        }
        for (PathObject* o : pathSubpaths) {
            ringBoxes.erase(o);
            document->DeleteObject(o, &document->objects);
        }
        pathSubpaths.clear();
        ++pathsConsumed;
        return;
    }
    if (pathState != 0 || !HasPendingNodes())
        return;
    pathState = 1;
    ApplyDash();
    BuilderClose(fill, stroke);
}

// A painting operator paints the whole path: the subpaths a moveto ended and the one the builder
// holds. A fill, or an outline, of a path painted before in the same colour adds nothing.
void cEpsImport::PaintOpenPath(uint64_t fill, uint64_t stroke, bool filled)
{
    std::vector<PathObject*> painted;
    PaintSubpaths(fill, stroke, filled, painted);
    PathObject* o = document->GetCurrentObject();
    const bool open = pathState == 0 && HasPendingNodes() && !clipPathOpen;
    EndOpenPath(fill, stroke);
    if (open && o && o->firstNode)
        painted.push_back(o);
    restoredPath = false;
    // PostScript's "eofill" (and "f*" where a prologue names it so) fills by the even-odd rule.
    const bool evenOdd = filled && currentToken &&
                         (std::strcmp(currentToken, "eofill") == 0 || std::strcmp(currentToken, "f*") == 0);
    if (compoundDepth == 0)
        MarkLastPaintedPath(evenOdd);
    if (painted.empty())
        return;
    ++pathsConsumed;
    painted.erase(std::remove_if(painted.begin(), painted.end(),
                                 [filled](const PathObject* p) {
                                     return ((filled ? p->fillColour : p->strokeColour) >> 24 & 0xFF) != COLOUR_GIVEN;
                                 }),
                  painted.end());
    Repainted(painted, filled);
}

void cEpsImport::MarkLastPaintedPath(bool evenOdd)
{
    // The builder keeps its new object at the end of the list, empty until it is drawn into.
    PathObject* last = document->GetCurrentObject();
    while (last && last->nextObject && last->nextObject->firstNode)
        last = last->nextObject;
    if (last && !last->firstNode)
        last = last->prevObject;
    std::vector<PathObject*> path;
    for (PathObject* o = last; o && o->firstNode && !(o->flags & OBJ_PATH_KNOWN); o = o->prevObject)
        path.push_back(o);
    std::reverse(path.begin(), path.end());
    MarkPaintedPath(path, evenOdd);
}

// The subpaths a moveto ended take the painting's colours; a fill closes them.
void cEpsImport::PaintSubpaths(uint64_t fill, uint64_t stroke, bool filled, std::vector<PathObject*>& painted)
{
    for (PathObject* o : pathSubpaths) {
        if (!o->firstNode)
            continue;
        if (filled)
            CloseRingForFill(document, o);
        o->fillColour = fill;
        o->strokeColour = stroke;
        painted.push_back(o);
    }
    pathSubpaths.clear();
}

// ---- PostScript's path across gsave and grestore ----

// gsave keeps the colours and the path being built (in the drawing's coordinates, where the
// builder holds it), whatever is painted before the grestore.
void cEpsImport::SavePath(SavedState& state)
{
    state.fill = fillColour;
    state.stroke = strokeColour;
    state.custom = currentCustomColour;
    state.consumed = pathsConsumed;
    const bool pending = pathState == 0 && HasPendingNodes() && !clipPathOpen;
    state.pathOpen = dialect != EPS_DIALECT_CAIRO && (pending || !pathSubpaths.empty());
    if (!state.pathOpen)
        return;
    auto segment = [](const PathNode* n, const float* firstControl) {
        SavedSegment g;
        g.straight = (n->flags & NODE_STRAIGHT) != 0;
        const float p[6] = {firstControl[0], firstControl[1], n->incoming[0], n->incoming[1], n->end[0], n->end[1]};
        std::copy(p, p + 6, g.p);
        return g;
    };
    for (const PathObject* o : pathSubpaths) {
        const PathNode* first = o->firstNode;
        if (!first || !first->prev)
            continue;
        SavedSubpath sub;
        std::copy(first->prev->end, first->prev->end + 2, sub.start);
        const PathNode* n = first;
        do {
            // The closing segment the builder added to an open ring is no segment of the path.
            const bool added = n->prev && (n->flags & NODE_OPEN_END) && (n->prev->flags & NODE_OPEN_END);
            if (!added)
                sub.segments.push_back(segment(n, n->prev->outgoing));
            n = n->next;
        } while (n && n != first);
        state.ended.push_back(std::move(sub));
    }
    state.pending.segments.clear();
    if (pending) {
        std::copy(document->pathStart, document->pathStart + 2, state.pending.start);
        const PathNode* first = document->GetCurrentObject()->firstNode;
        const PathNode* prev = nullptr;
        for (const PathNode* n = first; n; n = n->next == first ? nullptr : n->next) {
            state.pending.segments.push_back(segment(n, prev ? prev->outgoing : document->startControl));
            prev = n;
        }
    }
    std::copy(currentPoint, currentPoint + 2, state.currentPoint);
    std::copy(subpathStart, subpathStart + 2, state.subpathStart);
    state.segmentCount = segmentCount;
}

// grestore brings back the colours and the path gsave kept: what was built since goes, the path
// kept stands again to be painted.
void cEpsImport::RestorePath(const SavedState& state)
{
    if (dialect == EPS_DIALECT_CAIRO)
        return;
    fillColour = state.fill;
    strokeColour = state.stroke;
    currentCustomColour = state.custom;
    if (!state.pathOpen)
        return;
    DropRestoredPath();
    auto build = [this](const SavedSubpath& sub) {
        document->PathMoveTo(sub.start[0], sub.start[1]);
        for (const SavedSegment& g : sub.segments) {
            if (g.straight)
                document->PathLineTo(g.p[4], g.p[5]);
            else
                document->PathCurveTo(g.p[0], g.p[1], g.p[2], g.p[3], g.p[4], g.p[5]);
        }
    };
    for (const SavedSubpath& sub : state.ended) {
        if (sub.segments.empty())
            continue;
        build(sub);
        PathObject* o = document->GetCurrentObject();
        BuilderClose(fillColour, strokeColour);
        if (o && o->firstNode)
            pathSubpaths.push_back(o);
    }
    if (!state.pending.segments.empty()) {
        build(state.pending);
        builderOpen = true;
    }
    pathState = 0;
    std::copy(state.currentPoint, state.currentPoint + 2, currentPoint);
    std::copy(state.subpathStart, state.subpathStart + 2, subpathStart);
    segmentCount = state.segmentCount;
    restoredPath = state.consumed != pathsConsumed;
}

// The path that stands since grestore (or was built since gsave) is not painted: it goes.
void cEpsImport::DropRestoredPath()
{
    DiscardPendingNodes();
    builderOpen = false;
    for (PathObject* o : pathSubpaths) {
        ringBoxes.erase(o);
        document->DeleteObject(o, &document->objects);
    }
    pathSubpaths.clear();
    clipPathOpen = false;
    pathState = 1;
    restoredPath = false;
}

// "newpath", Illustrator's "N" and "n", cairo's "n": the path ends and nothing paints it, so it is
// no shape (a path grestore brought back after it was painted goes too). Inside a gsave that kept
// the path, grestore brings the kept one back, to be painted or not, once.
void cEpsImport::EndPathUnpainted()
{
    if (dialect == EPS_DIALECT_CAIRO) {
        DiscardPendingNodes();
        builderOpen = false;
        for (PathObject* o : cairoSubpaths)
            if (o) {
                ringBoxes.erase(o);
                document->DeleteObject(o, &document->objects);
            }
        cairoSubpaths.clear();
        cairoIdle = 1;
        cairoClosed = 0;
        segmentCount = 0;
        return;
    }
    // A clip made of the path has used it.
    if (clipPathOpen)
        ++pathsConsumed;
    DropRestoredPath();
    segmentCount = 0;
}

void cEpsImport::ClosingSegment()
{
    if (currentPoint[0] != subpathStart[0] || currentPoint[1] != subpathStart[1]) {
        BuilderLineTo(subpathStart[0], subpathStart[1]);
        currentPoint[0] = subpathStart[0];
        currentPoint[1] = subpathStart[1];
    }
}

void cEpsImport::RestartDocument()
{
    document->SetNextObjectNumber(0);
    document->ClearDocument();
    ringBoxes.clear();
    document->ResetCurrentObject();
    document->NewObject();
    document->SetObjects(document->GetCurrentObject());
    builderOpen = false;
    drawnCount = 0;
    pathState = 1;
    currentPoint[0] = currentPoint[1] = 0;
    movetoSeen = true;
    // Subpaths recorded before the clip went with the document.
    cairoSubpaths.clear();
    repainted.Clear();
    pathSubpaths.clear();
    restoredPath = false;
    clipPathOpen = false;
}

// ---- path construction ----

void cEpsImport::DoMoveTo()
{
    if (skipping || bareOperator)
        return;
    float y = Operand(0), x = Operand(1);
    Remove(2);
    subpathStart[0] = currentPoint[0] = x;
    subpathStart[1] = currentPoint[1] = y;
    BuilderMoveTo(x, y);
    ++drawnCount;
    ClearOperands();
    segmentCount = 0;
    movetoSeen = true;
}

void cEpsImport::DoRectangle()
{
    float y = Operand(2), x = Operand(3), h = Operand(0), w = Operand(1);
    Remove(4);
    subpathStart[0] = x;
    subpathStart[1] = y;
    BuilderMoveTo(x, y);
    BuilderLineTo(x + w, y);
    BuilderLineTo(x + w, y + h);
    BuilderLineTo(x, y + h);
    currentPoint[0] = x;
    currentPoint[1] = y + h;
    ClosingSegment();
}

void cEpsImport::ArcToCurves(int mode, bool clockwise, float cx, float cy, float r, float a1, float a2,
                             float* first, float* last, int depth)
{
    if (mode == 2) {
        arcPieces = 0;
        return;
    }
    if (mode == 1)
        arcPieces = 0;
    a1 = NonNegativeDegrees(a1);
    a2 = NonNegativeDegrees(a2);
    const double r1 = a1 * 0.017453292519943295;
    const double r2 = a2 * 0.017453292519943295;
    double h;
    if (!clockwise) {
        double e = r2 < r1 ? r2 + 2 * kPi : r2;
        h = (e - r1) * 0.5;
    } else {
        double e = r1 < r2 ? r1 + 2 * kPi : r1;
        h = (e - r2) * 0.5;
    }
    if (r1 != r2 && h < 1e-06)
        h = kPi;
    double m = clockwise ? r1 - h : r1 + h;
    if (m > 2 * kPi || m < 0) {
        m = std::fmod(m, 2 * kPi);
        if (m < 0)
            m += 2 * kPi;
    }

    if (h > kPi / 4 && depth < kMaxArcSplitDepth) {
        float md = float(m * 180.0 / kPi);
        float mid[2] = {0, 0};
        ArcToCurves(0, clockwise, cx, cy, r, a1, md, first, mid, depth + 1);
        ArcToCurves(0, clockwise, cx, cy, r, md, a2, mid, last, depth + 1);
        return;
    }

    const double R = r;
    float p0[2] = {float(cx + R * std::cos(r1)), float(cy + R * std::sin(r1))};
    double p3[2] = {cx + R * std::cos(r2), cy + R * std::sin(r2)};
    if (arcPieces == 0) {
        if (pathState == 1 || segmentCount == 0) {
            first[0] = p0[0];
            first[1] = p0[1];
            pathState = -1;
            BuilderMoveTo(p0[0], p0[1]);
        } else {
            BuilderLineTo(p0[0], p0[1]);
        }
    }
    if (h == 0.0) {
        // Equal angles sweep nothing: the arc is only its starting point.
        last[0] = p0[0];
        last[1] = p0[1];
        return;
    }
    double A = R + R * (1 - std::cos(h)) / 3;
    double B = (4 * R * (1 - std::cos(h)) / 3) / std::tan(h) - R * std::sin(h);
    double L = float(std::hypot(A, B));
    double phi = std::atan2(B, A);
    if (clockwise)
        phi = -phi;
    ++arcPieces;
    BuilderCurveTo(float(cx + L * std::cos(m + phi)), float(cy + L * std::sin(m + phi)),
                   float(cx + L * std::cos(m - phi)), float(cy + L * std::sin(m - phi)),
                   float(p3[0]), float(p3[1]));
    last[0] = float(p3[0]);
    last[1] = float(p3[1]);
}

void cEpsImport::DoArc()
{
    if (skipping)
        return;
    bool clockwise = currentToken && currentToken[0] && currentToken[1] == 'n';
    float cx = Operand(4), cy = Operand(3), r = Operand(2), a1 = Operand(1), a2 = Operand(0);
    float first[2] = {subpathStart[0], subpathStart[1]};
    float last[2] = {currentPoint[0], currentPoint[1]};
    ArcToCurves(1, clockwise, cx, cy, r, a1, a2, first, last, 0);
    if (pathState == -1) {
        subpathStart[0] = first[0];
        subpathStart[1] = first[1];
    }
    currentPoint[0] = last[0];
    currentPoint[1] = last[1];
    pathState = 0;
    ++drawnCount;
    ++segmentCount;
}

void cEpsImport::DoSetDash()
{
    if (skipping)
        return;
    if (emptyDashSeen) {
        emptyDashSeen = 0;
        dashPending = 0;
        dashValues[0] = dashValues[1] = 0;
        document->segmentLineMode = 0;
        return;
    }
    // A one-element array and the phase are two numbers: the element is both dash and gap,
    // where operand 2 would be a stale value from before the array.
    const int first = lastOperandCount == 2 ? 1 : 2;
    if (document->useSignModules) {
        float u = Operand(first), v = Operand(1);
        Remove(2);
        if (u != 0 && v != 0) {
            dashPending = 1;
            document->segmentLineMode = 1;
        } else {
            dashPending = 0;
        }
        return;
    }
    if (dialect == EPS_DIALECT_CAIRO) {
        // Cairo writes the dash and the gap as the drawing has them, in the user space of the
        // stroke: both are kept, as a PDF or an SVG of the drawing gives them.
        const int n = std::max(2, lastOperandCount);
        const double dash = Operand(n - 1), gap = n >= 3 ? Operand(n - 2) : dash;
        const double scale = matrixInUse ? std::sqrt(std::fabs(matrix[0][0] * matrix[1][1] - matrix[0][1] * matrix[1][0])) : 1.0;
        dashValues[0] = dash * scale * 0.35277777777777775;
        dashValues[1] = gap * scale * 0.35277777777777775;
        Remove(n);
        dashPending = 1;
        return;
    }
    dashValues[0] = dashValues[1] = double(Operand(first)) * 0.35277777777777775;
    Remove(2);
    dashPending = 1;
}

// ---- colours ----

void cEpsImport::DoColour(int64_t op)
{
    if (skipping)
        return;
    auto cmyk = [this](int c, int m, int y, int k) {
        float black = Operand(k);
        return MakeColourWord(CmykToByte(Operand(c), black), CmykToByte(Operand(m), black),
                              CmykToByte(Operand(y), black), COLOUR_GIVEN);
    };
    auto rgb = [this](int r, int g, int b) {
        return MakeColourWord(UnitToByte(Operand(r)), UnitToByte(Operand(g)), UnitToByte(Operand(b)),
                              COLOUR_GIVEN);
    };
    auto namedStart = [this]() {
        EndOpenPath(fillColour, strokeColour);
        PathObject* cur = document->GetCurrentObject();
        if (cur && cur->prevObject)
            cur->prevObject->flags &= ~uint64_t(OBJ_COMPOUND);
    };
    switch (op) {
    case 24: strokeColour = cmyk(3, 2, 1, 0); break;
    case 26: fillColour = cmyk(3, 2, 1, 0); break;
    case 39: Remove(2); fillColour = cmyk(3, 2, 1, 0); break;
    case 41: fillColour = cmyk(3, 2, 1, 0); strokeColour = fillColour; break;
    case 27:
    case 34: fillColour = rgb(2, 1, 0); Remove(3); break;
    case 35: strokeColour = rgb(2, 1, 0); Remove(3); break;
    case 40: strokeColour = rgb(4, 3, 2); Remove(5); break;
    case 31: {
        uint8_t v = UnitToByte(Operand(0));
        Remove(1);
        fillColour = MakeColourWord(v, v, v, COLOUR_GIVEN);
        break;
    }
    case 30: {
        uint8_t v = UnitToByte(Operand(0));
        Remove(1);
        strokeColour = MakeColourWord(v, v, v, COLOUR_GIVEN);
        break;
    }
    case 25:
        namedStart();
        Remove(1);
        fillColour = cmyk(3, 2, 1, 0);
        break;
    case 32:
    case 33: {
        namedStart();
        float type = Operand(0);
        Remove(1);
        // Both kinds carry the tint on top of their components.
        uint64_t c = type == 0 ? cmyk(4, 3, 2, 1) : rgb(3, 2, 1);
        if (op == 32) {
            if ((c & 0xFFFFFF) == 0xFFFFFF)
                c = MakeColourWord(230, 230, 230, COLOUR_GIVEN);
            fillColour = c;
        } else {
            strokeColour = c;
        }
        break;
    }
    default: return;
    }
    currentCustomColour = kNoCustomColour;
}

// ---- cairo ----

void cEpsImport::CairoEndSubpath(bool closeAlways)
{
    if (!HasPendingNodes())
        return;
    bool differ = currentPoint[0] != subpathStart[0] || currentPoint[1] != subpathStart[1];
    if (differ) {
        float d = std::hypot(currentPoint[0] - subpathStart[0], currentPoint[1] - subpathStart[1]);
        if (closeAlways || double(d) <= 0.005)
            ClosingSegment();
    }
    ApplyDash();
    cairoSubpaths.push_back(document->GetCurrentObject());
    BuilderClose(cairoFillWord, cairoStrokeWord);
}

// The two rings have the same nodes, to a tolerance in points (a path written again under
// another matrix comes back rounded); the segments of a ring left open are not compared.
static bool SameRing(const PathObject* a, const PathObject* b, float tolerance)
{
    const PathNode* na = a->firstNode;
    const PathNode* nb = b->firstNode;
    if (!na || !nb)
        return false;
    auto near = [tolerance](const float* p, const float* q) {
        return std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance;
    };
    do {
        // Where a ring is open (a stroke of the path a fill closed) the ends tell.
        const bool open = ((na->flags | nb->flags) & NODE_OPEN_END) != 0;
        if (!near(na->end, nb->end) ||
            (!open && (!near(na->incoming, nb->incoming) || !near(na->outgoing, nb->outgoing) ||
                       (na->flags & NODE_STRAIGHT) != (nb->flags & NODE_STRAIGHT))))
            return false;
        na = na->next;
        nb = nb->next;
    } while (na && nb && na != a->firstNode && nb != b->firstNode);
    return na == a->firstNode && nb == b->firstNode;
}

// A fill closes its path: a ring the builder left open (its last segment ends away from its
// start) gets the straight closing segment, cut like any other.
static void CloseRingForFill(cDocument* document, PathObject* o)
{
    PathNode* first = o->firstNode;
    if (!first)
        return;
    PathNode* closing = nullptr;
    PathNode* n = first;
    do {
        if ((n->flags & NODE_OPEN_END) && n->next && (n->next->flags & NODE_OPEN_END))
            closing = n->next;
        n = n->next;
    } while (n && n != first);
    if (!closing || !closing->prev)
        return;
    PathNode* last = closing->prev;
    last->flags &= ~uint64_t(NODE_OPEN_END);
    closing->flags = (closing->flags & ~uint64_t(NODE_OPEN_END)) | NODE_STRAIGHT;
    std::copy(last->end, last->end + 2, last->outgoing);
    std::copy(closing->end, closing->end + 2, closing->incoming);
    document->CalcNodeCoefficients(closing);
}

static bool RingEnclosesNoArea(const PathObject* o)
{
    std::vector<std::pair<double, double>> points;
    const PathNode* n = o->firstNode;
    do {
        points.emplace_back(n->end[0], n->end[1]);
        if (!(n->flags & NODE_STRAIGHT)) {
            points.emplace_back(n->incoming[0], n->incoming[1]);
            points.emplace_back(n->outgoing[0], n->outgoing[1]);
        }
        n = n->next;
    } while (n && n != o->firstNode);
    return EnclosesNoArea(points);
}

void cEpsImport::CairoPaint(bool fill, bool evenOdd)
{
    if (segmentCount != 0 && !cairoClosed)
        CairoEndSubpath(false);
    uint64_t word = (currentCustomColour & 0xFFFFFF) | (uint64_t(COLOUR_GIVEN) << 24);
    if (fill) {
        cairoStrokeWord = kNone;
        cairoFillWord = word;
    } else {
        cairoFillWord = kNone;
        cairoStrokeWord = word;
    }
    cairoIdle = 1;
    std::vector<PathObject*> painted;
    for (PathObject*& o : cairoSubpaths) {
        if (!o->firstNode)
            continue;
        // A fill of a subpath without area (a line) paints nothing.
        if (fill && RingEnclosesNoArea(o)) {
            ringBoxes.erase(o);
            document->DeleteObject(o, &document->objects);
            o = nullptr;
            continue;
        }
        o->fillColour = cairoFillWord;
        o->strokeColour = cairoStrokeWord;
        if (fill)
            CloseRingForFill(document, o);
        painted.push_back(o);
    }
    cairoSubpaths.clear();
    MarkPaintedPath(painted, fill && evenOdd);
    // Cairo writes a shape both filled and outlined as a fill (or a gradient) and a stroke of the
    // same path, in the order the drawing paints them.
    Repainted(painted, fill);
    if (fill)
        cairoFillWord = kNone;
    else
        cairoStrokeWord = kNone;
    cairoClosed = 0;
}

// Objects a painting just made: an outline that repeats, in its own colour, a filled object of
// the painting before (or is repeated by this one) goes.
void cEpsImport::Repainted(const std::vector<PathObject*>& objects, bool filled)
{
    for (PathObject* o : repainted.Painted(objects, filled)) {
        ringBoxes.erase(o);
        document->DeleteObject(o, &document->objects);
    }
}

// Four straight sides at right angles, as "re" draws them in any transformation.
static bool IsRectangle(const PathObject* o)
{
    float p[5][2];
    int n = 0;
    const PathNode* first = o->firstNode;
    const PathNode* node = first;
    do {
        if (!(node->flags & NODE_STRAIGHT) || n == 5)
            return false;
        p[n][0] = node->end[0];
        p[n][1] = node->end[1];
        ++n;
        node = node->next;
    } while (node && node != first);
    // A closing node on the first corner adds nothing.
    if (n == 5 && p[4][0] == p[0][0] && p[4][1] == p[0][1])
        n = 4;
    if (n != 4)
        return false;
    auto d2 = [&](int a, int b) {
        double dx = double(p[a][0]) - p[b][0], dy = double(p[a][1]) - p[b][1];
        return dx * dx + dy * dy;
    };
    double scale = std::max(d2(0, 2), d2(1, 3));
    // Corners are written rounded to a thousandth.
    auto same = [&](double a, double b) { return std::fabs(a - b) <= 1e-2 * scale; };
    return scale > 0 && same(d2(0, 1), d2(2, 3)) && same(d2(1, 2), d2(3, 0)) && same(d2(0, 2), d2(1, 3));
}

// Where the text holds `word` in [from, to), or npos.
static size_t FindText(const std::vector<char>& text, size_t from, size_t to, const char* word)
{
    to = std::min(to, text.size());
    if (from >= to)
        return std::string::npos;
    const char* hit = FindBytes(text.data() + from, to - from, word, std::strlen(word));
    return hit ? size_t(hit - text.data()) : std::string::npos;
}

// The colour of the first "/C0 [...]" in [from, to) of the text: a shading function's start.
bool cEpsImport::CairoStartColour(size_t from, size_t to, uint64_t* word) const
{
    size_t c0 = FindText(text, from, to, "/C0");
    size_t open = c0 == std::string::npos ? c0 : FindText(text, c0, to, "[");
    size_t close = open == std::string::npos ? open : FindText(text, open, to, "]");
    if (close == std::string::npos)
        return false;
    std::string numbers(text.data() + open + 1, text.data() + close);
    float v[4] = {0, 0, 0, 0};
    int n = std::sscanf(numbers.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
    uint8_t r, g, b;
    if (n == 1) {
        r = g = b = NearestByte(v[0]);
    } else if (n == 3) {
        r = NearestByte(v[0]);
        g = NearestByte(v[1]);
        b = NearestByte(v[2]);
    } else if (n == 4) {
        r = NearestByte((1 - v[0]) * (1 - v[3]));
        g = NearestByte((1 - v[1]) * (1 - v[3]));
        b = NearestByte((1 - v[2]) * (1 - v[3]));
    } else {
        return false;
    }
    *word = MakeColourWord(r, g, b, COLOUR_GIVEN);
    return true;
}

// The colour a clip's shading starts with: the first "/C0" of the function that a "shfill"
// right after the clip paints with. False when no shading follows the clip.
bool cEpsImport::CairoShadingColour(uint64_t* word)
{
    const size_t window = 16384;
    size_t shfill = FindText(text, readPos, readPos + window, "shfill");
    if (shfill == std::string::npos)
        return false;
    for (const char* other : {" W", "rectclip", "cairo_image"})
        if (FindText(text, readPos, shfill, other) != std::string::npos)
            return false;
    return CairoStartColour(readPos, shfill, word);
}

// The colour of the pattern "setpattern" sets: a cell's first colour, or for a gradient pattern
// (cairo strokes a gradient with one) the colour its shading starts with. Its definition ends
// with the "makepattern" just before.
uint64_t cEpsImport::CairoPatternColour() const
{
    const size_t window = 16384;
    const size_t from = readPos > window ? readPos - window : 0;
    // Where the text holds the word last in [from, to), or npos.
    auto last = [this, from](size_t to, const char* word) {
        size_t found = std::string::npos;
        for (size_t at = from; (at = FindText(text, at, to, word)) != std::string::npos; ++at)
            found = at;
        return found;
    };
    const size_t made = last(readPos, "makepattern");
    const size_t type = made == std::string::npos ? made : last(made, "/PatternType");
    if (type == std::string::npos || FindText(text, type, std::min(made, type + 16), "2") == std::string::npos)
        return patternColour;
    uint64_t word = 0;
    // The function stands inside the pattern's shading, or its shading names the function that
    // was defined last in front of it ("/CairoFunction << ... >> def"), not any other shading's:
    // the function that holds the last colour stop in front of the pattern, from its first stop.
    if (CairoStartColour(type, made, &word))
        return word;
    const size_t stop = last(type, "/C0");
    if (stop == std::string::npos)
        return patternColour;
    const size_t defined = last(stop, "/CairoFunction");
    return CairoStartColour(defined == std::string::npos ? stop : defined, type, &word) ? word : patternColour;
}

// A cairo clip: cairo paints gradients, pictures (blurs, shadows, photos) and fills that cover a
// whole clip by clipping to the shape and then painting into the clip. A clip path is cut only
// where something paints into it (CairoPaintClip); one that only limits what is painted inside it
// is no outline and goes when it is no longer in force. A clip never empties the drawing.
void cEpsImport::CairoClip()
{
    if (currentToken && std::strcmp(currentToken, "rectclip") == 0) {
        Remove(4);
        ClearOperands();
        return;
    }
    if (segmentCount != 0 && !cairoClosed)
        CairoEndSubpath(false);
    CairoClipPath clip;
    for (PathObject* o : cairoSubpaths)
        if (o->firstNode)
            clip.outline.push_back(o);
    if (!clip.outline.empty()) {
        clip.depth = saveDepth;
        clip.rectangles = true;
        for (PathObject* o : clip.outline)
            clip.rectangles = clip.rectangles && IsRectangle(o);
        clip.shaded = CairoShadingColour(&clip.shading);
        cairoClips.push_back(std::move(clip));
    }
    cairoSubpaths.clear();
    cairoFillWord = kNone;
    cairoStrokeWord = kNone;
    cairoIdle = 1;
    cairoClosed = 0;
    ClearOperands();
}

// Something paints into the clips in force: a shading paints the innermost, in the shading's
// first colour; a picture the innermost that is not a rectangle (rectangles around a picture are
// its frame); a "rectfill" the innermost, in the current colour. The same outline painted again
// (each part of a clipped group is clipped to it anew) is cut once. False when no clip is in force.
bool cEpsImport::CairoPaintClip(CairoClipPaint how)
{
    CairoClipPath* chosen = nullptr;
    for (auto it = cairoClips.rbegin(); it != cairoClips.rend() && !chosen; ++it)
        if (how != CairoClipPaint::Picture || !it->rectangles)
            chosen = &*it;
    if (!chosen)
        return false;
    if (chosen->painted)
        return true;
    chosen->painted = true;
    uint64_t colour = currentCustomColour == kNoCustomColour
                          ? kBlack
                          : (currentCustomColour & 0xFFFFFF) | (uint64_t(COLOUR_GIVEN) << 24);
    if (how == CairoClipPaint::Shading && chosen->shaded)
        colour = chosen->shading;
    bool repeated = false;
    for (const auto& earlier : cairoPaintedOutlines) {
        bool same = earlier.size() == chosen->outline.size();
        for (size_t i = 0; same && i < earlier.size(); ++i)
            same = SameRing(earlier[i], chosen->outline[i], 0.05f);
        repeated = repeated || same;
    }
    for (PathObject* o : chosen->outline) {
        if (repeated) {
            ringBoxes.erase(o);
            document->DeleteObject(o, &document->objects);
            continue;
        }
        o->fillColour = colour;
        o->strokeColour = kNone;
    }
    if (repeated) {
        chosen->outline.clear();
    } else {
        cairoPaintedOutlines.push_back(chosen->outline);
        Repainted(chosen->outline, true);
    }
    return true;
}

// The clips saved below a level go out of force; those nothing painted into are no outlines.
void cEpsImport::CairoEndClips(int32_t depth)
{
    while (!cairoClips.empty() && cairoClips.back().depth > depth) {
        if (!cairoClips.back().painted)
            for (PathObject* o : cairoClips.back().outline) {
                ringBoxes.erase(o);
                document->DeleteObject(o, &document->objects);
            }
        cairoClips.pop_back();
    }
}

// "x y w h rectfill": cairo paints the clip in force, or the whole page, when a shape covers
// it. Inside a clip, that clip's outline is what is painted; otherwise the rectangle is a filled
// object, as "x y w h re f" makes it.
void cEpsImport::CairoRectFill()
{
    if (!CairoPaintClip(CairoClipPaint::Fill)) {
        Perform(56);
        CairoPaint(true);
    }
    ClearOperands();
}

// ---- dispatch ----

void cEpsImport::Perform(int64_t op)
{
    // Without "/ct/concat" in the file, "ct" is a curveto once drawing has begun.
    if (op == 16 && currentToken && std::strcmp(currentToken, "ct") == 0 && !ConcatDefined()) {
        if (!movetoSeen)
            return;
        op = 7;
    }
    // The matrix before the moves that place a file in the drawing ("BeginEPSF 300 60 translate
    // 2 2 scale %%BeginDocument"): the drawing goes on with it behind the placed file.
    if (op == 0 && dialect != EPS_DIALECT_CAIRO && !skipping && !bareOperator && currentToken &&
        std::strcmp(currentToken, "rotate") == 0)
        op = kRotate;
    if (op != 12 && op != 13 && op != 14 && op != 16 && op != 17 && op != 43 && op != 57 && op != kRotate) {
        std::memcpy(matrixBeforePlacing, matrix, sizeof matrix);
        matrixInUseBeforePlacing = matrixInUse;
    }
    if ((op == 0 || op == 44) && PerformNamed())
        return;
    switch (op) {
    case 4:
        if (!skipping) {
            float v = Operand(0);
            Push(v);
        }
        break;
    case 5:
        if (!skipping) {
            float divisor = Operand(0);
            Remove(1);
            if (divisor != 0) {
                float q = Operand(0) / divisor;
                if (std::isfinite(q))
                    Operand(0) = q;
            }
        }
        break;
    case 6:
        if ((segmentCount != 0 || !pathSubpaths.empty()) && !skipping) {
            clipPathOpen = false;
            if (strokeColour == kBlack || strokeColour == 0)
                ClosingSegment();
            strokeColour = 0;
            PaintOpenPath(fillColour, 0, true);
        }
        break;
    case 7:
    case 55:
        if (!skipping && !bareOperator) {
            restoredPath = false;
            float x1 = Operand(5), y1 = Operand(4), x2 = Operand(3), y2 = Operand(2);
            float x3 = Operand(1), y3 = Operand(0);
            Remove(6);
            BuilderCurveTo(x1, y1, x2, y2, x3, y3);
            currentPoint[0] = x3;
            currentPoint[1] = y3;
            ++segmentCount;
            ++drawnCount;
        }
        break;
    case 8:
    case 54:
        if (!skipping && !bareOperator) {
            restoredPath = false;
            float y = Operand(0), x = Operand(1);
            Remove(2);
            if (x == currentPoint[0] && y == currentPoint[1])
                break;
            BuilderLineTo(x, y);
            currentPoint[0] = x;
            currentPoint[1] = y;
            ++segmentCount;
            ++drawnCount;
        }
        break;
    case 9:
        if (!skipping && !bareOperator) {
            // The subpath ends; it belongs to the path that the next painting paints, with what
            // grestore brought back of it.
            PathObject* o = document->GetCurrentObject();
            const bool open = pathState == 0 && HasPendingNodes() && !clipPathOpen;
            EndOpenPath(fillColour, strokeColour);
            if (open && o && o->firstNode && dialect != EPS_DIALECT_CAIRO)
                pathSubpaths.push_back(o);
            pathState = 0;
            DoMoveTo();
        }
        break;
    case 10:
        if (!skipping && !bareOperator) {
            restoredPath = false;
            float x1 = Operand(3), y1 = Operand(2), x3 = Operand(1), y3 = Operand(0);
            Remove(4);
            BuilderCurveTo(x1, y1, x3, y3, x3, y3);
            currentPoint[0] = x3;
            currentPoint[1] = y3;
            ++segmentCount;
            ++drawnCount;
        }
        break;
    case 11:
    case 42:
        if (!skipping && !bareOperator) {
            restoredPath = false;
            float x2 = Operand(3), y2 = Operand(2), x3 = Operand(1), y3 = Operand(0);
            Remove(4);
            BuilderCurveTo(currentPoint[0], currentPoint[1], x2, y2, x3, y3);
            currentPoint[0] = x3;
            currentPoint[1] = y3;
            ++segmentCount;
            ++drawnCount;
        }
        break;
    case 12:
        if (!skipping) {
            std::memcpy(matrix, document->initialMatrix, sizeof matrix);
            matrixInUse = 0;
        }
        break;
    case 13:
    case 14:
    case 43:
    case 16:
    case 57:
        if (!skipping && !bareOperator) {
            double m[3][3];
            std::memcpy(m, document->initialMatrix, sizeof m);
            if (op == 13) {
                m[0][0] = Operand(1);
                m[1][1] = Operand(0);
                Remove(2);
            } else if (op == 14 || op == 43) {
                m[2][0] = Operand(1);
                m[2][1] = Operand(0);
                Remove(2);
            } else {
                m[0][0] = Operand(5);
                m[0][1] = Operand(4);
                m[1][0] = Operand(3);
                m[1][1] = Operand(2);
                m[2][0] = Operand(1);
                m[2][1] = Operand(0);
                Remove(6);
            }
            MultiplyMatrix(matrix, m);
            matrixInUse = 1;
        }
        break;
    case 15:
        if (!skipping)
            restoredPath = false;
        DoArc();
        break;
    case kRotate: {
        // PostScript's "angle rotate": a turn counterclockwise by that many degrees.
        const double a = double(Operand(0)) * kPi / 180.0;
        Remove(1);
        double m[3][3];
        std::memcpy(m, document->initialMatrix, sizeof m);
        m[0][0] = std::cos(a);
        m[0][1] = std::sin(a);
        m[1][0] = -std::sin(a);
        m[1][1] = std::cos(a);
        MultiplyMatrix(matrix, m);
        matrixInUse = 1;
        break;
    }
    case 17:
        if (!skipping) {
            std::memcpy(matrix, document->initialMatrix, sizeof matrix);
            currentPoint[0] = currentPoint[1] = 0;
            matrixInUse = 0;
        }
        break;
    case 18:
        if ((segmentCount != 0 || !pathSubpaths.empty()) && !skipping) {
            clipPathOpen = false;
            if (fillColour == 0)
                ClosingSegment();
            PaintOpenPath(0, fillColour, false);
            strokeColour = fillColour;
        }
        break;
    case 19:
        if (!skipping) {
            clipPathOpen = false;
            if (strokeColour == kBlack || strokeColour == 0)
                strokeColour = fillColour;
            PaintOpenPath(kNone, strokeColour, false);
            currentCustomColour = kNoCustomColour;
        }
        break;
    case 20:
        if (!skipping)
            ClosingSegment();
        break;
    case 64:
        if (!skipping)
            EndPathUnpainted();
        break;
    case 49:
        if (!skipping)
            ++compoundDepth;
        break;
    case 50:
        if (!skipping && compoundDepth > 0 && --compoundDepth == 0)
            MarkLastPaintedPath();
        break;
    case 52:
        if (!skipping && segmentCount != 0)
            ClosingSegment();
        break;
    case 21:
        ++groupDepth;
        break;
    case 22:
        if (--groupDepth == 0)
            dashPending = 0;
        break;
    case 24: case 25: case 26: case 27: case 30: case 31: case 32: case 33: case 34: case 35:
    case 39: case 40: case 41:
        DoColour(op);
        // PostScript's own word sets the one colour PostScript has, for fills and strokes alike:
        // no stroke colour of its own is left in force.
        if (op == 27 && !skipping && currentToken && std::strcmp(currentToken, "setrgbcolor") == 0)
            strokeColour = 0;
        break;
    case 28:
    case 46:
        if (!skipping) {
            if (op == 46)
                ++groupDepth;
            if (saveDepth < kMatrixStackDepth) {
                std::memcpy(savedMatrices[saveDepth], matrix, sizeof matrix);
                ++saveDepth;
                savedStates.resize(size_t(saveDepth));
                SavePath(savedStates.back());
            }
        }
        break;
    case 29:
    case 47:
        if (!skipping) {
            if (saveDepth > 0) {
                --saveDepth;
                std::memcpy(matrix, savedMatrices[saveDepth], sizeof matrix);
                if (size_t(saveDepth) < savedStates.size()) {
                    if (op == 29)
                        RestorePath(savedStates[size_t(saveDepth)]);
                    savedStates.resize(size_t(saveDepth));
                }
            }
            if (op == 47) {
                --groupDepth;
                dashPending = 0;
            }
            CairoEndClips(saveDepth);
        }
        break;
    case 36:
        if (!skipping) {
            EndOpenPath(fillColour, strokeColour);
            PathObject* cur = document->GetCurrentObject();
            if (cur && cur->prevObject) {
                repainted.Forget(cur->prevObject);
                pathSubpaths.erase(std::remove(pathSubpaths.begin(), pathSubpaths.end(), cur->prevObject),
                                   pathSubpaths.end());
                ringBoxes.erase(cur->prevObject);
                document->DeleteObject(cur->prevObject, &document->objects);
            }
            // The path goes whole: the subpaths a moveto ended before its last one go with it.
            for (PathObject* o : pathSubpaths) {
                repainted.Forget(o);
                ringBoxes.erase(o);
                document->DeleteObject(o, &document->objects);
            }
            pathSubpaths.clear();
            restoredPath = false;
        }
        break;
    case 37:
        DoSetDash();
        break;
    case 38:
        if (skipping)
            break;
        if (dialect == EPS_DIALECT_CAIRO)
            CairoClip();
        else
            RestartDocument();
        break;
    case 44:
        skipping = 1;
        break;
    case 45:
        skipping = 0;
        break;
    case 48:
        if (!bareOperator) {
            EndOpenPath(fillColour, strokeColour);
            pathState = 0;
            DoRectangle();
            EndOpenPath(fillColour, 0);
            float x = subpathStart[0], y = subpathStart[1];
            currentPoint[0] = x;
            currentPoint[1] = y;
            ++drawnCount;
            segmentCount = 1;
            movetoSeen = true;
            strokeColour = 0;
        }
        break;
    case 53:
        if (!skipping && !bareOperator) {
            if (!cairoClosed && !cairoIdle)
                CairoEndSubpath(false);
            cairoIdle = 0;
            cairoClosed = 0;
            DoMoveTo();
        }
        break;
    case 56:
        if (!bareOperator) {
            if (!cairoClosed && !cairoIdle)
                CairoEndSubpath(false);
            cairoIdle = 0;
            cairoClosed = 0;
            DoRectangle();
            ++drawnCount;
            segmentCount = 1;
            movetoSeen = true;
        }
        break;
    // Cairo writes each colour byte as its share of 255, rounded: the nearest byte is the colour.
    case 58:
        if (!skipping) {
            uint8_t v = NearestByte(Operand(0));
            Remove(1);
            currentCustomColour = MakeColourWord(v, v, v, COLOUR_GIVEN);
        }
        break;
    case 59:
        if (!skipping) {
            uint8_t r = NearestByte(Operand(2)), g = NearestByte(Operand(1)), b = NearestByte(Operand(0));
            Remove(3);
            currentCustomColour = MakeColourWord(r, g, b, COLOUR_GIVEN);
        }
        break;
    case 60:
        if (!skipping)
            CairoPaint(true, currentToken && std::strcmp(currentToken, "f*") == 0);
        break;
    case 61:
        if (!skipping)
            CairoPaint(false);
        break;
    case 62:
        if (!skipping) {
            cairoClosed = 1;
            if (segmentCount != 0)
                CairoEndSubpath(true);
            cairoIdle = 1;
        }
        break;
    default:
        break;
    }
}
