// Cutting one path: clipping segments to the tile, the start node, closing, laps, overlap, the
// preview, pounce dashes and the weed-frame push, as the cutter receives them.
#include "CutGeometrySupport.h"
#include "../core/ShapeBuilder.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

using cuttest::CutRig;
using namespace shapes;

namespace {

const float kTile[4] = {0, 0, 100, 100};

std::string Emit(CutRig& rig, std::initializer_list<std::pair<float, float>> points, const float rect[4] = kTile)
{
    return rig.Run([&](cCut& c) {
        const std::pair<float, float>* prev = nullptr;
        for (const auto& p : points) {
            if (prev) {
                const float e[2] = {p.first, p.second}, s[2] = {prev->first, prev->second};
                c.EmitClippedSegment(e, s, rect);
            }
            prev = &p;
        }
    });
}

} // namespace

TEST(ClipSegment, Table)
{
    const struct {
        const char* name;
        std::initializer_list<std::pair<float, float>> points;
        const char* expected;
        bool penUpAfter;
    } cases[] = {
        {"inside to inside", {{10, 10}, {50, 60}}, "M10,10 C50,60", false},
        {"inside to outside: cut to the exit", {{50, 50}, {150, 50}}, "M50,50 C100,50", true},
        {"outside to inside: move to the entry", {{-50, 50}, {50, 50}}, "M0,50 C50,50", false},
        {"through: entry to exit", {{-50, 50}, {150, 50}}, "M0,50 C100,50", true},
        {"outside, along outside", {{-50, -10}, {150, -10}}, "", true},
        {"on an edge", {{0, 10}, {0, 90}}, "M0,10 C0,90", false},
        {"starting on an edge, running outward", {{100, 50}, {150, 50}}, "", true},
        {"through a corner into the tile", {{-10, -10}, {50, 50}}, "M0,0 C50,50", false},
        {"out of the tile through a corner", {{50, 50}, {110, 110}}, "M50,50 C100,100", true},
        {"through two corners", {{-10, -10}, {110, 110}}, "M0,0 C100,100", true},
        {"through a corner along an edge's line", {{-10, 0}, {110, 0}}, "M0,0 C100,0", true},
        {"leaving and coming back: a move at re-entry",
         {{50, 50}, {150, 50}, {150, 80}, {50, 80}},
         "M50,50 C100,50 M100,80 C50,80",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutRig rig;
        EXPECT_EQ(Emit(rig, c.points), c.expected);
        EXPECT_EQ(rig.cut->penUp, c.penUpAfter);
    }
}

// Four panels meeting at (50, 50): every segment, also those through the common corner and
// along the common edges' lines, is cut once in all: the lengths cut add up to the segment's.
TEST(ClipSegment, AdjacentPanelsCutEverySegmentOnce)
{
    const float panels[4][4] = {{0, 0, 50, 50}, {50, 0, 100, 50}, {0, 50, 50, 100}, {50, 50, 100, 100}};
    const float segments[][4] = {
        {10, 10, 90, 90}, {90, 10, 10, 90}, {50, 50, 90, 70}, {20, 50, 50, 50.0001f}, {10, 30, 90, 35},
        {30, 10, 35, 90}, {-20, -20, 120, 120}, {25, 75, 75, 25}, {50, 5, 50.5f, 95},
    };
    for (const auto& s : segments) {
        SCOPED_TRACE(std::to_string(s[0]) + "," + std::to_string(s[1]) + " " + std::to_string(s[2]) + "," +
                     std::to_string(s[3]));
        double cutLength = 0;
        for (const auto& p : panels) {
            CutRig rig;
            std::string moves = Emit(rig, {{s[0], s[1]}, {s[2], s[3]}}, p);
            double x = 0, y = 0;
            char kind;
            std::istringstream in(moves);
            std::string tok;
            while (in >> tok) {
                double nx, ny;
                ASSERT_EQ(std::sscanf(tok.c_str(), "%c%lf,%lf", &kind, &nx, &ny), 3);
                if (kind == 'C')
                    cutLength += std::hypot(nx - x, ny - y);
                x = nx;
                y = ny;
            }
        }
        double inside = std::hypot(std::clamp(s[2], 0.f, 100.f) - std::clamp(s[0], 0.f, 100.f),
                                   std::clamp(s[3], 0.f, 100.f) - std::clamp(s[1], 0.f, 100.f));
        EXPECT_NEAR(cutLength, inside, 0.05);
    }
}

TEST(CutPath, ClosingOpenPathsAndTolerance)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* nearlyClosed = Path(*rig.doc, 0, 0, {L(10, 0), L(10, 10), L(0.004f, 0)});
    PathObject* notClosed = Path(*rig.doc, 0, 0, {L(10, 0), L(10, 10), L(0.006f, 0)});
    PathObject* open = Path(*rig.doc, 20, 0, {L(30, 0), L(30, 10)});
    open->flags |= OBJ_OPEN_PATH;
    auto cut = [&](PathObject* o) {
        return rig.Run([&](cCut& c) {
            c.currentObject = o;
            c.CutPath(o->firstNode, kTile, 1, 0);
        });
    };
    // The builder closes the ring itself when the gap is 0.005 or less.
    EXPECT_EQ(cut(nearlyClosed), "M0,0 C10,0 C10,10 C0,0");
    // A path that ends 0.006 away was left open by the builder: its closing segment is not cut,
    // nor does it get an overlap.
    EXPECT_EQ(cut(notClosed), "M0,0 C10,0 C10,10 C0,0");
    EXPECT_EQ(cut(open), "M20,0 C30,0 C30,10");
}

// The list of a closed path whose last point (here from the parameter steps of a pounce object)
// stops short of its first point is closed when the gap is more than 0.005.
TEST(CutPath, CloseToleranceOfThePointList)
{
    for (float gap : {0.004f, 0.006f}) {
        SCOPED_TRACE(gap);
        CutRig rig(0.01);   // 100 mm per document unit, so the gap shows on the cutter
        StartList(*rig.doc);
        PathObject* o = Path(*rig.doc, 0, 0, {L(1, 0), L(1, 1), C(0.5f, 1, 0, 0.5f, 0, 0)});
        o->flags |= OBJ_OWN_VALUES;   // parameter steps, no pounce lengths
        PathNode* last = o->firstNode->prev;
        last->xCoeffs[0] += gap;
        const float big[4] = {-5, -5, 5, 5};
        rig.cut->currentObject = o;
        rig.cut->PathOverlap = std::numeric_limits<double>::quiet_NaN();   // no overlap point
        std::string out = rig.Run([&](cCut& c) { c.CutPath(o->firstNode, big, 1, 0); });
        auto endsWith = [&](const std::string& t) {
            return out.size() >= t.size() && out.compare(out.size() - t.size(), t.size(), t) == 0;
        };
        if (gap < 0.005f)
            EXPECT_TRUE(endsWith(" C0.75,7.475 C0.4,0")) << out;   // ends at the gap
        else
            EXPECT_TRUE(endsWith(" C0.95,7.475 C0.6,0 C0,0")) << out;   // and the first point again
    }
}

TEST(CutPath, LapsOverlapKnifeOffsetAndPreview)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* sq = Rect(*rig.doc, 10, 10, 20, 20);
    rig.cut->NumLaps = 2;
    rig.cut->PathOverlap = 3;
    rig.cut->currentObject = sq;
    // The first lap starts with a move, the second goes on with the tool down; only the last
    // carries the overlap.
    EXPECT_EQ(rig.Run([&](cCut& c) {
                  c.CutPath(sq->firstNode, kTile, 2, 0);
                  c.CutPath(sq->firstNode, kTile, 1, 0);
              }),
              "M10,10 C20,10 C20,20 C10,20 C10,10 C20,10 C20,20 C10,20 C10,10 C13,10");
    // With a knife offset the corners get their two points.
    rig.cut->NumLaps = 1;
    rig.cut->KnifeCompValue = 0.5;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutPath(sq->firstNode, kTile, 1, 0); }),
              "M10.5,10 C20.5,10 C20,10.5 C20,20.5 C19.5,20 C9.5,20 C10,19.5 C10,9.5 C10.5,10 C13.5,10");
    // The preview shows no knife-offset corners, but the overlap.
    EXPECT_EQ(rig.Preview([&](cCut& c) { c.CutPath(sq->firstNode, kTile, 1, 0); }),
              "M10,10 C20,10 C20,20 C10,20 C10,10 C13,10");
}

TEST(CutPath, CurvesAreFlattenedAndChordsKept)
{
    CutRig rig(10.0);   // 10 document units per millimetre
    StartList(*rig.doc);
    PathObject* o = Path(*rig.doc, 0, 0, {C(0, 552.28f, 447.72f, 1000, 1000, 1000), L(0, 1000), L(0, 0)});
    const float big[4] = {-1, -1, 2000, 2000};
    rig.cut->currentObject = o;
    std::string out = rig.Run([&](cCut& c) { c.CutPath(o->firstNode, big, 1, 0); });
    long cuts = std::count(out.begin(), out.end(), 'C');
    EXPECT_GT(cuts, 40);
    EXPECT_EQ(out.substr(0, 5), "M0,0 ");
    // Flag 0x0800 on the start node: every segment as its chord.
    o->firstNode->flags |= NODE_START;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutPath(o->firstNode, big, 1, 0); }), "M0,0 C100,100 C0,100 C0,0");
}

TEST(CutPath, PointsThatAreNotNumbersAreDropped)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* o = Path(*rig.doc, 0, 0, {C(3, 5, 7, 5, 10, 0), L(10, 10), L(0, 0)});
    o->firstNode->incoming[0] = std::numeric_limits<float>::quiet_NaN();
    o->firstNode->next->end[1] = std::numeric_limits<float>::infinity();
    rig.cut->currentObject = o;
    auto t0 = std::chrono::steady_clock::now();
    std::string out = rig.Run([&](cCut& c) { c.CutPath(o->firstNode, kTile, 1, 0); });
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // The segments to and from the point at infinity are dropped; the path has no length to
    // run an overlap along.
    EXPECT_EQ(out, "M0,0 C10,0");
}

TEST(CutPath, PounceDashesRunAcrossSegments)
{
    CutRig rig;
    StartList(*rig.doc);
    PathObject* o = Path(*rig.doc, 0, 0, {L(10, 0), L(10, 3)});
    o->flags |= OBJ_OPEN_PATH | OBJ_OWN_VALUES;
    rig.cut->currentObject = o;
    rig.cut->pounceDown = 2;
    rig.cut->pounceUp = 1;
    // Cuts 0-2, 3-5, 6-8, 9-10, then the down phase runs on 1 mm into the next segment.
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutPath(o->firstNode, kTile, 1, 0); }),
              "M0,0 C2,0 M3,0 C5,0 M6,0 C8,0 M9,0 C10,0 C10,1 M10,2 C10,3");
    // Without both lengths, or with a length below zero, the line is cut whole.
    for (double up : {0.0, -1.0}) {
        rig.cut->pounceUp = up;
        EXPECT_EQ(rig.Run([&](cCut& c) { c.CutPath(o->firstNode, kTile, 1, 0); }), "M0,0 C10,0 C10,3");
    }
}

// A path wholly inside the tile is cut as its segments are one by one where the path leaves the
// tile: the same points, taken as the clipper takes them, reach the same steps. A cutter of
// 10,000 steps per millimetre shows every difference in how a point is taken.
TEST(CutPath, APathInsideTheTileIsCutAsSegmentByCutSegment)
{
    for (double knife : {0.0, 0.3}) {
        SCOPED_TRACE(knife);
        CutRig rig;
        StartList(*rig.doc);
        PathObject* o = Path(*rig.doc, 10.3f, 10.7f,
                             {C(100.1f, 400.3f, 300.7f, -20.9f, 400.3f, 300.1f), L(420.9f, 310.3f), L(900, 300)});
        o->flags |= OBJ_OPEN_PATH;
        rig.cut->currentObject = o;
        rig.cut->KnifeCompValue = knife;
        rig.cut->GetDevice()->stepsPerMm[0] = rig.cut->GetDevice()->stepsPerMm[1] = 10000;
        auto commands = [&](const float tile[4]) {
            std::string bytes = rig.Bytes([&](cCut& c) {
                c.penUp = true;
                c.CutPath(o->firstNode, tile, 1, 0);
            });
            // The moves and lines, without the job's own commands around them.
            std::vector<std::string> out;
            for (std::size_t at = 0, end; (end = bytes.find(';', at)) != std::string::npos; at = end + 1)
                if (bytes.compare(at, 2, "PU") == 0 || bytes.compare(at, 2, "PD") == 0)
                    out.push_back(bytes.substr(at, end - at));
            return out;
        };
        const float whole[4] = {0, 0, 1000, 1000}, left[4] = {0, 0, 500, 1000};
        std::vector<std::string> inside = commands(whole);
        EXPECT_FALSE(rig.cut->penUp);
        std::vector<std::string> leaving = commands(left);
        EXPECT_TRUE(rig.cut->penUp);
        ASSERT_GT(inside.size(), 20u);
        ASSERT_EQ(inside.size(), leaving.size());
        // All but the last line, which ends at x 900 or where it leaves the tile at x 500.
        for (std::vector<std::string>* v : {&inside, &leaving})
            v->erase(std::find_if(v->rbegin(), v->rend(), [](const std::string& c) { return c[1] == 'D'; }).base() - 1);
        EXPECT_EQ(inside, leaving);
    }
}

TEST(ChooseStartNode, FollowsTheLastDirection)
{
    CutRig rig;
    StartList(*rig.doc);
    // Incoming chords of the ring: node 0 along +x (0), node 1 +y (90), node 2 -x (180), node 3 -y (270).
    PathObject* sq = Rect(*rig.doc, 10, 10, 20, 20);
    PathObject* out = Rect(*rig.doc, 90, 90, 120, 120);
    PathObject* open = Path(*rig.doc, 10, 10, {L(20, 10), L(20, 20)});
    open->flags |= OBJ_OPEN_PATH;
    std::vector<PathNode*> ring = Ring(sq);
    int flag = 7;
    const struct {
        const char* name;
        PathObject* o;
        double last;
        int expected;
    } cases[] = {
        {"no direction yet: first node", sq, -123.0, 0},
        {"nearest direction", sq, 95.0, 1},
        {"a tie goes to the first in ring order", sq, 135.0, 1},
        {"not wrapped at 360: 350 is nearest 270", sq, 350.0, 3},
        {"not wrapped at 360: 5 is nearest 0", sq, 5.0, 0},
        {"a box sticking out of the tile: first node", out, 95.0, 0},
        {"an open path: first node", open, 95.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.cut->SetLastDirection(c.last);
        rig.cut->currentObject = c.o;
        std::vector<PathNode*> r = Ring(c.o);
        EXPECT_EQ(rig.cut->ChooseStartNode(c.o->firstNode, kTile, &flag), r[c.expected]);
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(rig.cut->ChooseStartNode(nullptr, kTile, &flag), nullptr);
    // The direction of the last segment cut carries over.
    rig.cut->SetLastDirection(-123.0);
    rig.Run([&](cCut& c) { c.CutPath(ring[0], kTile, 1, 0); });
    EXPECT_DOUBLE_EQ(rig.cut->LastDirection(), 0.0);   // the overlap's copy of the start runs along +x
}

TEST(PushToWeedFrame, EdgesMoveOutToTheFrame)
{
    CutRig rig;
    float (*rects)[4] = rig.doc->GetSegments()->GetTileRects();
    const float tile[4] = {0, 0, 100, 50};
    std::copy(tile, tile + 4, rects[3]);
    rig.cut->tempWeedFrameDistans = 2;
    const struct {
        bool weedFrame;
        float in[2];
        float out[2];
    } cases[] = {
        {true, {100.4f, 20}, {102.4f, 20}}, {true, {-0.5f, 20}, {-2.5f, 20}}, {true, {30, 49.6f}, {30, 51.6f}},
        {true, {30, 0}, {30, -2}},          {true, {100, 50}, {102, 52}},     {true, {99.4f, 20}, {99.4f, 20}},
        {false, {100, 20}, {100, 20}},
    };
    for (const auto& c : cases) {
        rig.cut->WeedFrame = c.weedFrame;
        float p[2] = {c.in[0], c.in[1]};
        rig.cut->PushToWeedFrame(p, 3);
        EXPECT_FLOAT_EQ(p[0], c.out[0]) << c.in[0] << "," << c.in[1];
        EXPECT_FLOAT_EQ(p[1], c.out[1]) << c.in[0] << "," << c.in[1];
    }
    float p[2] = {100, 20};
    rig.cut->PushToWeedFrame(p, -1);
    rig.cut->PushToWeedFrame(p, 5000);
    EXPECT_EQ(p[0], 100);
}

TEST(DevicePoint, OriginOffsetsAndWeedMargin)
{
    CutRig rig(2.0);
    rig.cut->mmPerUnitX = rig.cut->mmPerUnitY = 0.5;
    rig.cut->entryOrigin[0] = 100;
    rig.cut->entryOrigin[1] = 40;
    rig.cut->startOffsetX = 3;
    rig.cut->startOffsetY = 1;
    double X, Y;
    rig.cut->ToDevicePoint(120, 50, &X, &Y);
    EXPECT_DOUBLE_EQ(X, 0.5 * (20 + 3 * 2));
    EXPECT_DOUBLE_EQ(Y, 0.5 * (10 + 1 * 2));
    // The weed margin is added on the axes where the tile starts at the artwork's edge.
    rig.cut->WeedFrame = true;
    rig.cut->tempWeedFrameDistans = 2;
    const float range[4] = {0, 40, 500, 500};
    rig.doc->SetRange(range);
    const float tile[4] = {100, 40, 200, 100};
    std::copy(tile, tile + 4, rig.cut->currentTile);
    rig.cut->ToDevicePoint(120, 50, &X, &Y);
    EXPECT_DOUBLE_EQ(X, 0.5 * (20 + 3 * 2));
    EXPECT_DOUBLE_EQ(Y, 0.5 * (10 + 3 * 2));
    rig.cut->segmentJob = true;
    rig.cut->ToDevicePoint(120, 50, &X, &Y);
    EXPECT_DOUBLE_EQ(X, 0.5 * (20 + 5 * 2));
}

// The pen-up state, the current object and the dash state belong to each job: a count pass run in
// between the segments of another job's pounce cut leaves that cut as it would be alone.
TEST(JobState, EachJobKeepsItsOwn)
{
    CutRig a, b;
    StartList(*a.doc);
    PathObject* dashed = Path(*a.doc, 0, 0, {L(10, 0), L(10, 7)});
    dashed->flags |= OBJ_OPEN_PATH | OBJ_OWN_VALUES;
    StartList(*b.doc);
    PathObject* other = Rect(*b.doc, 50, 50, 60, 60);
    b.cut->countMode = true;
    b.cut->currentObject = other;
    a.cut->pounceDown = 3;
    a.cut->pounceUp = 1;
    const float segs[][4] = {{0, 0, 10, 0}, {10, 0, 10, 7}};
    auto run = [&](bool interleave) {
        a.cut->penUp = true;
        a.cut->currentObject = dashed;
        a.cut->ResetPounceDash();
        return a.Run([&](cCut& c) {
            for (const auto& s : segs) {
                const float e[2] = {s[2], s[3]}, st[2] = {s[0], s[1]};
                c.EmitClippedSegment(e, st, kTile);
                if (interleave)
                    b.cut->CutPath(other->firstNode, kTile, 1, 0);
            }
        });
    };
    std::string alone = run(false);
    EXPECT_EQ(alone, "M0,0 C3,0 M4,0 C7,0 M8,0 C10,0 C10,1 M10,2 C10,5 M10,6 C10,7");
    EXPECT_EQ(run(true), alone);
    EXPECT_FALSE(b.cut->penUp);
}
