// Knife-offset corners, the overlap at the end of closed paths, and the weed and mounting frames
// with their step modes, as the cutter receives them.
#include "CutGeometrySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using cuttest::CutRig;

namespace {

CutPointList Points(std::initializer_list<std::pair<double, double>> pts)
{
    CutPointList l;
    for (auto& p : pts)
        l.push_back({p.first, p.second, kCutPointLine});
    return l;
}

std::string Text(const CutPointList& l)
{
    std::string s;
    for (const CutPoint& p : l) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s(%.4g,%.4g)", s.empty() ? "" : " ", p.x, p.y);
        s += buf;
    }
    return s;
}

const auto kSquare = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

} // namespace

TEST(KnifeOffset, Corners)
{
    CutRig rig;
    const struct {
        const char* name;
        CutPointList in;
        bool closed;
        double offset;
        const char* expected;
    } cases[] = {
        {"square: every corner past and into the next edge", kSquare, true, 0.25,
         "(0.25,0) (10.25,0) (10,0.25) (10,10.25) (9.75,10) (-0.25,10) (0,9.75) (0,-0.25) (0.25,0)"},
        {"no offset", kSquare, true, 0.0, "(0,0) (10,0) (10,10) (0,10) (0,0)"},
        {"negative offset", kSquare, true, -1.0, "(0,0) (10,0) (10,10) (0,10) (0,0)"},
        {"weed line: start, into the line, past its end", Points({{0, 0}, {10, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0)"},
        {"a 10-degree bend is no corner", Points({{0, 0}, {10, 0}, {20, 1.7632698}}), false, 0.25,
         "(0,0) (0.25,0) (10,0) (20.25,1.807)"},
        {"a 0.5-degree bend along +y is a corner", Points({{0, 0}, {0, 10}, {0.0872654, 20}}), false, 0.25,
         "(0,0) (0,0.25) (0,10.25) (0.002182,10.25) (0.08945,20.25)"},
        {"the same bend to the left along +x is none (not wrapped at 180)",
         Points({{0, 0}, {10, 0}, {20, 0.0872654}}), false, 0.25, "(0,0) (0.25,0) (10,0) (20.25,0.08945)"},
        {"a right turn", Points({{0, 0}, {10, 0}, {10, -10}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (10,-0.25) (10,-10.25)"},
        {"a straight run: the middle point moves ahead", Points({{0, 0}, {10, 0}, {20, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (10.25,0) (20.25,0)"},
        {"a reversal is a corner", Points({{0, 0}, {10, 0}, {5, 0}}), false, 0.25,
         "(0,0) (0.25,0) (10.25,0) (9.75,0) (4.75,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutPointList l = c.in;
        rig.cut->ApplyKnifeOffset(l, c.closed, c.offset, 30.0);
        EXPECT_EQ(Text(l), c.expected);
    }
}

// Lengths are millimetres: with 2 document units per millimetre in x and 4 in y the offset
// points lie 0.25 mm along the edge, in document units of each axis.
TEST(KnifeOffset, MeasuresInMillimetres)
{
    CutRig rig;
    rig.doc->SetScaleX(2.0);
    rig.doc->SetScaleY(4.0);
    CutPointList l = Points({{0, 0}, {20, 0}, {20, 40}});
    rig.cut->ApplyKnifeOffset(l, false, 0.25, 30.0);
    EXPECT_EQ(Text(l), "(0,0) (0.5,0) (20.5,0) (20,1) (20,41)");
}

TEST(PathOverlap, Lengths)
{
    CutRig rig;
    const struct {
        const char* name;
        double length;
        const char* appended;
    } cases[] = {
        {"5 mm", 5, "(5,0)"},
        {"15 mm", 15, "(10,0) (10,5)"},
        {"no overlap: one copy of the start", 0, "(0,0)"},
        {"longer than the path: round again", 47, "(10,0) (10,10) (0,10) (0,0) (7,0)"},
        {"negative counts as none", -3, "(0,0)"},
        {"not a number: nothing", std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutPointList l = kSquare;
        rig.cut->AddPathOverlap(l, c.length);
        EXPECT_EQ(Text(CutPointList(l.begin() + 5, l.end())), c.appended);
    }
}

// A path that shrank to one point has no length to walk along: the overlap must still end.
TEST(PathOverlap, EndsOnPathsWithoutLength)
{
    CutRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CutPointList lists[] = {
        Points({{3, 3}, {3, 3}, {3, 3}}),
        Points({{3, 3}}),
        Points({{0, 0}, {nan, 0}, {10, 10}}),
    };
    for (const CutPointList& in : lists) {
        CutPointList l = in;
        auto t0 = std::chrono::steady_clock::now();
        rig.cut->AddPathOverlap(l, 5.0);
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
        EXPECT_EQ(l.size(), in.size());
    }
    CutPointList empty;
    rig.cut->AddPathOverlap(empty, 5.0);
    EXPECT_TRUE(empty.empty());
}

// The whole frame ends with its overlap, which without an overlap length is one more cut to the
// start.
TEST(CutFrame, WholeFrameByteForByte)
{
    CutRig rig;
    float r[4] = {10, 20, 110, 70};
    EXPECT_EQ(rig.Bytes([&](cCut& c) { c.CutFrame(r, -1); }),
              "IN;PU400,800;PD400,2800;PD4400,2800;PD4400,800;PD400,800;PD400,800;PU;SP0;");
    rig.cut->PathOverlap = 5;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "M10,20 C10,70 C110,70 C110,20 C10,20 C10,25");
}

TEST(CutFrame, StepModesAndRotation)
{
    CutRig rig;
    float r[4] = {0, 0, 100, 50};
    const struct {
        bool rotate;
        int mode;
        const char* expected;
    } cases[] = {
        {false, -1, "M0,0 C0,50 C100,50 C100,0 C0,0 C0,0"},
        {false, 13, "M0,0 C0,50 M100,50 C100,0 C0,0"},   // first step: no top edge
        {false, 5, "M0,0 C0,50 M100,50 C100,0 M0,0"},     // middle steps: left and right
        {false, 7, "M0,0 C0,50 C100,50 C100,0 M0,0"},     // last step: no bottom edge
        {true, -1, "M0,0 C100,0 C100,50 C0,50 C0,0 C0,0"},
        {true, 13, "M0,0 C100,0 M100,50 C0,50 C0,0"},     // first step: no right edge
        {true, 5, "M0,0 C100,0 M100,50 C0,50 M0,0"},      // middle steps: bottom and top
        {true, 7, "M0,0 C100,0 C100,50 C0,50 M0,0"},      // last step: no left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.rotate ? " rotated" : ""));
        rig.cut->Rotate90 = c.rotate;
        EXPECT_EQ(rig.Run([&](cCut& cut) { cut.CutFrame(r, c.mode); }), c.expected);
    }
}

TEST(CutFrame, KnifeOffsetOverlapPreviewAndCount)
{
    CutRig rig;
    float r[4] = {0, 0, 100, 50};
    rig.cut->KnifeCompValue = 0.25;
    rig.cut->PathOverlap = 2;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }),
              "M0,0.25 C0,50.25 C0.25,50 C100.25,50 C100,49.75 C100,-0.25 C99.75,0 C-0.25,0 C0,0.25 C0,2.25");
    // An open polyline of a stepped frame gets the corners but no overlap.
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, 5); }),
              "M0,0 C0,0.25 C0,50.25 M100,50 C100,49.75 C100,-0.25 M0,0 M0,0");
    // The preview shows the frame as drawn.
    EXPECT_EQ(rig.Preview([&](cCut& c) { c.CutFrame(r, -1); }), "M0,0 C0,50 C100,50 C100,0 C0,0");
    rig.cut->previewMode = false;
    rig.cut->countMode = true;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "");
    rig.cut->countMode = false;
    rig.cut->counting = true;
    EXPECT_EQ(rig.Run([&](cCut& c) { c.CutFrame(r, -1); }), "");
}
