/*
 * Checks how a document selects its path objects, measures the selection, snaps a rectangle to
 * weed lines and finds the object under a point. Most tests build a fresh document with the
 * ShapeBuilder helpers, change object flags or view fields directly, call one document method and
 * then read back flags, bounds and mode words. SelDoc supplies the shared object list for the
 * selection tests, while the snapping and hit tolerance tests run from tables of cases. Rectangles
 * are four numbers: low x, low y, high x, high y. SelectInRect overwrites the rectangle it is
 * given, so a test needs a new array for each call.
 */
#include "ShapeBuilder.h"
#include "cFakeFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace shapes;

namespace {

bool Selected(const PathObject* o) { return (o->flags & OBJ_SELECTED) != 0; }

// Main list: A and B enabled, C disabled, an object without nodes in the middle, then D
// enabled after it, then the builder's empty tail.
struct SelDoc {
    cDocument doc;
    PathObject *a, *b, *c, *gap, *d;
    SelDoc()
    {
        StartList(doc);
        a = Rect(doc, 0, 0, 10, 10);
        b = Rect(doc, 20, 0, 30, 10);
        c = Rect(doc, 40, 0, 50, 10);
        // The builder leaves an empty object as the current one after each shape. Keeping that one
        // and calling NewObject moves the builder on, so D lands in the next object and the gap
        // stays without nodes. A list walk that stopped at the first object without nodes would
        // miss D.
        gap = doc.GetCurrentObject();
        doc.NewObject();
        d = Rect(doc, 60, 0, 70, 10);
        for (PathObject* o : {a, b, d})
            o->flags |= OBJ_ENABLED;
    }
    // The reset and the append must come before Rect, because Rect draws into the current object.
    // Without them the shape would continue the list that was built last instead of starting a new
    // mark.
    PathObject* AddMark(float x0, float y0, float x1, float y1, bool enabled)
    {
        doc.ResetCurrentObject();
        doc.AppendMarkObject();
        PathObject* m = Rect(doc, x0, y0, x1, y1);
        if (enabled)
            m->flags |= OBJ_ENABLED;
        return m;
    }
};

TEST(SelectionFlags, CommandsReachPastAnEmptyObjectAndSkipDisabledOnes)
{
    SelDoc s;
    ASSERT_EQ(s.gap->firstNode, nullptr);
    ASSERT_EQ(s.gap->nextObject, s.d);

    // SelectAll skips C because it is disabled, so three of the four drawn objects end up
    // selected.
    s.doc.SelectAll();
    EXPECT_TRUE(Selected(s.a) && Selected(s.b) && Selected(s.d));
    EXPECT_FALSE(Selected(s.c));
    EXPECT_EQ(s.doc.CountSelected(), 3);

    s.c->flags |= OBJ_SELECTED;   // a disabled object's flag is not counted
    EXPECT_EQ(s.doc.CountSelected(), 3);

    // DeselectAll leaves the flag of the disabled C alone but does reset the rubber band. The 44
    // is there so that the later 0 proves a reset.
    s.doc.rubberBand[2] = 44;
    s.doc.DeselectAll();
    EXPECT_FALSE(Selected(s.a) || Selected(s.b) || Selected(s.d));
    EXPECT_TRUE(Selected(s.c));
    EXPECT_EQ(s.doc.rubberBand[2], 0);

    // Only A is selected among the enabled objects here, so inverting leaves B and D. C still
    // carries its flag from above, is not inverted, and is left out of the count of 2.
    s.a->flags |= OBJ_SELECTED;
    s.doc.InvertSelection();
    EXPECT_FALSE(Selected(s.a));
    EXPECT_TRUE(Selected(s.b) && Selected(s.d) && Selected(s.c));
    EXPECT_EQ(s.doc.CountSelected(), 2);

    // Unlike DeselectAll, ClearSelection also takes the flag from the disabled C.
    s.doc.ClearSelection();
    EXPECT_FALSE(Selected(s.a) || Selected(s.b) || Selected(s.c) || Selected(s.d));
    EXPECT_EQ(s.doc.CountSelected(), 0);
}

TEST(SelectionFlags, EmptyDocument)
{
    // No StartList here: the calls must cope with a document in which nothing was ever drawn, and
    // the bounds must come out as zeros.
    cDocument doc;
    doc.SelectAll();
    doc.InvertSelection();
    EXPECT_EQ(doc.CountSelected(), 0);
    doc.UpdateSelectionBounds();
    for (float v : doc.selectionBounds)
        EXPECT_EQ(v, 0);
}

TEST(SelectionBounds, UnionOfEnabledSelectedObjects)
{
    SelDoc s;
    for (PathObject* o : {s.a, s.b, s.c, s.d})
        o->flags |= OBJ_SELECTED;
    // The cast comes before the inversion so that the mask is 64 bits wide and clears nothing but
    // the selected bit.
    s.d->flags &= ~uint64_t(OBJ_SELECTED);
    s.doc.SetModeWord1(0x1);
    s.doc.UpdateSelectionBounds();
    // UpdateSelectionBounds adds bit 0x800 to mode word 1 and keeps the bit that was already set:
    // 0x1 becomes 0x801.
    EXPECT_EQ(s.doc.GetModeWord1(), 0x801u);
    // The union of A (0 to 10) and B (20 to 30). C is selected too, but it is disabled, so its
    // right edge at 50 must not show up.
    const float want[4] = {0, 0, 30, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.doc.selectionBounds[i], want[i]);

    s.d->flags |= OBJ_SELECTED;   // found past the empty object
    s.doc.UpdateSelectionBounds();
    EXPECT_EQ(s.doc.selectionBounds[2], 70);
}

TEST(SelectionBounds, SizeInMillimetresAndRubberBandInPixels)
{
    SelDoc s;
    s.a->flags |= OBJ_SELECTED;
    s.b->flags |= OBJ_SELECTED;
    s.doc.scaleX = s.doc.scaleY = 2;
    s.doc.pixelsPerUnit[0] = s.doc.pixelsPerUnit[1] = 3;
    s.doc.viewOrigin[0] = -5;
    s.doc.viewOrigin[1] = 0;
    s.doc.SetModeWord1(0);
    s.doc.UpdateSelectionSize();
    // UpdateSelectionSize leaves the mode word at 0, whereas UpdateSelectionBounds alone would
    // leave 0x800 set.
    EXPECT_EQ(s.doc.GetModeWord1(), 0u);
    // The size is the extent of the bounds divided by the scale: A and B together span 30 by 10,
    // and a scale of 2 gives 15 by 5.
    EXPECT_FLOAT_EQ(s.doc.measuredSize[0], 15);
    EXPECT_FLOAT_EQ(s.doc.measuredSize[1], 5);
    // Each edge is (bound - viewOrigin) * pixelsPerUnit. The left edge is (0 + 5) * 3 = 15, the
    // right edge (30 + 5) * 3 = 105 and the high y edge 10 * 3 = 30. The scale plays no part in
    // it.
    const int64_t band[4] = {15, 0, 105, 30};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.doc.rubberBand[i], band[i]);

    // Nothing selected: zero bounds and size, the band at the window position of (0, 0).
    s.doc.ClearSelection();
    s.doc.UpdateSelectionSize();
    EXPECT_EQ(s.doc.measuredSize[0], 0);
    EXPECT_EQ(s.doc.measuredSize[1], 0);
    const int64_t origin[4] = {15, 0, 15, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.doc.rubberBand[i], origin[i]);

    // Without a scale the size stays 0 rather than infinite.
    s.a->flags |= OBJ_SELECTED;
    s.doc.scaleX = s.doc.scaleY = 0;
    s.doc.UpdateSelectionSize();
    EXPECT_EQ(s.doc.measuredSize[0], 0);
    EXPECT_EQ(s.doc.measuredSize[1], 0);
}

TEST(SelectInRect, MainListFindsEnabledObjectsFullyInside)
{
    SelDoc s;
    // C (disabled) lies inside too; D is only partly inside; nothing toggles in mode 0.
    float r[4] = {-1, -1, 65, 20};
    // The result tells whether something was hit and is not a count: A and B both lie inside, yet
    // it is 1. The rectangle shrinks to the union of the hits even when nothing is toggled.
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), r, 0), 1);
    const float want[4] = {0, 0, 30, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], want[i]);
    EXPECT_EQ(s.doc.CountSelected(), 0);

    float r1[4] = {-1, -1, 65, 20};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), r1, 1), 1);
    EXPECT_TRUE(Selected(s.a) && Selected(s.b));
    EXPECT_FALSE(Selected(s.c) || Selected(s.d));
    // The first call shrank r1 to the hits, so the same area needs a new array. Mode 1 toggles
    // rather than sets, which is why the second pass deselects A and B again.
    float r2[4] = {-1, -1, 65, 20};
    s.doc.SelectInRect(s.doc.GetObjects(), r2, 1);
    EXPECT_FALSE(Selected(s.a) || Selected(s.b));

    // Edges count as inside; objects after the empty one are reached.
    float edge[4] = {60, 0, 70, 10};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), edge, 1), 1);
    EXPECT_TRUE(Selected(s.d));

    // Without a hit the rectangle keeps the caller's values.
    float none[4] = {100, 100, 200, 200};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), none, 1), 0);
    EXPECT_EQ(none[0], 100);
    EXPECT_EQ(none[3], 200);
}

TEST(SelectInRect, MarksJoinTheMainListButToggleOnlyAsFirstHit)
{
    SelDoc s;
    PathObject* m1 = s.AddMark(2, 20, 5, 23, true);
    PathObject* m2 = s.AddMark(12, 20, 15, 23, true);
    PathObject* off = s.AddMark(22, 20, 25, 23, false);

    // Objects hit first: the marks widen the rectangle but keep their flags.
    float r[4] = {-1, -1, 35, 30};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), r, 1), 1);
    // A and B give 0, 0, 30, 10, and the enabled marks, which reach up to 23, raise the high y
    // edge.
    const float want[4] = {0, 0, 30, 23};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], want[i]);
    EXPECT_FALSE(Selected(m1) || Selected(m2) || Selected(off));

    // No object inside: only the first mark toggles; a disabled mark is not a hit.
    float band[4] = {0, 15, 30, 30};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetObjects(), band, 1), 1);
    EXPECT_TRUE(Selected(m1));
    EXPECT_FALSE(Selected(m2) || Selected(off));
    // The union runs from 2 (m1) to 15 (m2), so the second mark still widens the rectangle
    // although it does not toggle. The disabled mark would have pushed the right edge to 25.
    EXPECT_EQ(band[0], 2);
    EXPECT_EQ(band[2], 15);

    // The mark list on its own: every mark inside counts and toggles, enabled or not.
    float marksOnly[4] = {0, 15, 30, 30};
    EXPECT_EQ(s.doc.SelectInRect(s.doc.GetMarks(), marksOnly, 1), 1);
    // m1 was selected by the call before, so this toggle clears it, while m2 and the disabled mark
    // are switched on.
    EXPECT_FALSE(Selected(m1));
    EXPECT_TRUE(Selected(m2) && Selected(off));
    EXPECT_EQ(marksOnly[2], 25);
    EXPECT_TRUE(Selected(s.a));   // left as the first call made it
}

struct SnapLine {
    bool vertical;
    float at;
};

struct SnapCase {
    const char* name;
    std::vector<SnapLine> lines;
    // Modes 0 and 2 snap without toggling, to vertical and horizontal lines respectively. Mode 1
    // snaps to horizontal lines and toggles them.
    int mode;
    float rect[4];
    float want[4];
    // Counts acceptances, not lines: one line can be accepted for the low edge and again for the
    // high edge, and a later, nearer line is counted as well.
    long accepted;
};

class EdgeSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(EdgeSnapping, EdgesMoveToTheNearestLinesInside)
{
    const SnapCase& c = GetParam();
    cDocument doc;
    std::vector<PathObject*> lines;
    for (const SnapLine& l : c.lines) {
        // Each line gets its own object in the weed line list, so the order of c.lines is the
        // order in which SelectInRect meets them. The reversed case depends on that.
        doc.ResetCurrentObject();
        doc.AppendWeedLineObject();
        if (l.vertical)
            lines.push_back(Path(doc, l.at, 0, {L(l.at, 10)}));
        else
            lines.push_back(Path(doc, 0, l.at, {L(10, l.at)}));
    }
    float r[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
    EXPECT_EQ(doc.SelectInRect(doc.GetWeedLineList(), r, c.mode), c.accepted);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], c.want[i]) << i;
    // The lines must keep their flags in the modes that do not toggle. What mode 1 does to them is
    // checked in EdgeSnappingToggle.
    if (c.mode != 1) {
        for (PathObject* l : lines)
            EXPECT_FALSE(Selected(l));
    }
}

// In the first row, 12 is taken for the low edge and for the high edge, then 18 lies nearer to 20
// and replaces it as the high one: three acceptances. A line lying exactly on an edge is no
// candidate for that edge but still counts for the opposite one, so a line at 10 only moves the
// high edge.
INSTANTIATE_TEST_SUITE_P(
    Lines, EdgeSnapping,
    ::testing::Values(
        // The line at 12 is taken as the low line and then as the high line.
        SnapCase{"vertical_pair", {{true, 12}, {true, 18}}, 0, {10, 0, 20, 10}, {12, 0, 18, 10}, 3},
        SnapCase{"vertical_pair_reversed", {{true, 18}, {true, 12}}, 0, {10, 0, 20, 10}, {12, 0, 18, 10}, 3},
        SnapCase{"horizontal_pair", {{false, 3}, {false, 7}}, 2, {0, 0, 10, 10}, {0, 3, 10, 7}, 3},
        SnapCase{"other_orientation_ignored", {{false, 3}, {true, 15}}, 0, {10, 0, 20, 10}, {15, 0, 15, 10}, 2},
        SnapCase{"single_line_inside", {{true, 15}}, 0, {10, 0, 20, 10}, {15, 0, 15, 10}, 2},
        // No accepted line on a side leaves that edge where it was.
        SnapCase{"no_candidate", {}, 0, {10, 0, 20, 10}, {10, 0, 20, 10}, 0},
        SnapCase{"line_outside", {{true, 40}}, 0, {10, 0, 20, 10}, {10, 0, 20, 10}, 0},
        SnapCase{"line_on_low_edge", {{true, 10}}, 0, {10, 0, 20, 10}, {10, 0, 10, 10}, 1},
        SnapCase{"line_on_high_edge", {{true, 20}}, 0, {10, 0, 20, 10}, {20, 0, 20, 10}, 1},
        SnapCase{"lines_on_both_edges", {{true, 10}, {true, 20}}, 0, {10, 0, 20, 10}, {20, 0, 10, 10}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeSnappingToggle, EachAcceptanceFlipsTheLine)
{
    cDocument doc;
    doc.ResetCurrentObject();
    doc.AppendWeedLineObject();
    PathObject* l12 = Path(doc, 12, 0, {L(12, 10)});
    // No second append is needed, since the builder already stands on an empty object after the
    // first line.
    PathObject* l18 = Path(doc, 18, 0, {L(18, 10)});
    // Mode 1 works on horizontal lines, so these vertical ones are not candidates.
    float r[4] = {10, 0, 20, 10};
    EXPECT_EQ(doc.SelectInRect(doc.GetWeedLineList(), r, 1), 0);
    EXPECT_FALSE(Selected(l12) || Selected(l18));

    doc.ResetCurrentObject();
    doc.AppendWeedLineObject();
    PathObject* h3 = Path(doc, 0, 3, {L(10, 3)});
    PathObject* h7 = Path(doc, 0, 7, {L(10, 7)});
    float band[4] = {0, 0, 10, 10};
    // The line at 3 is accepted for both edges and the line at 7 then takes over the high edge.
    // That makes three toggles: two on h3, which cancel out, and one on h7.
    EXPECT_EQ(doc.SelectInRect(doc.GetWeedLineList(), band, 1), 3);
    EXPECT_FALSE(Selected(h3));   // accepted twice
    EXPECT_TRUE(Selected(h7));
}

struct ResetCase {
    uint64_t mode;
    bool acts;
};

TEST(ResetSelectionState, ActsOnlyForTheZoomAndSelectionBits)
{
    // The reset acts when mode word 1 holds 0x2, 0x800 or 0x2000. The value 0x204 is made of 0x200
    // and 0x4, so it does not count as 0x2.
    const ResetCase cases[] = {
        {0x0, false}, {0x1, false}, {0x100, false}, {0x204, false},
        {0x2, true}, {0x800, true}, {0x2000, true}, {0x801, true},
    };
    for (const ResetCase& c : cases) {
        SelDoc s;
        cFakeFrame frame;
        s.doc.SetMainFrame(&frame);
        s.a->flags |= OBJ_SELECTED;
        s.c->flags |= OBJ_SELECTED;
        s.doc.measuredSize[0] = 3;
        s.doc.rubberBand[1] = 7;
        s.doc.dragFlag = 1;
        s.doc.panelSizeMode = 2;
        s.doc.SetModeWord1(c.mode);
        s.doc.SetModeWord2(0x40100);
        s.doc.ResetSelectionState();
        if (c.acts) {
            // Only bit 0x800 is taken out of the word, so 0x801 becomes 0x1, while 0x2 and 0x2000
            // stay set after the reset.
            EXPECT_EQ(s.doc.GetModeWord1(), c.mode & ~uint64_t(0x800)) << c.mode;
            EXPECT_FALSE(Selected(s.a) || Selected(s.c)) << c.mode;
            EXPECT_EQ(s.doc.measuredSize[0], 0);
            EXPECT_EQ(s.doc.rubberBand[1], 0);
            EXPECT_EQ(s.doc.dragFlag, 0);
            EXPECT_EQ(s.doc.panelSizeMode, 0);
            // The fake frame records its calls in order, so this pins their sequence and arguments
            // as well as their number.
            EXPECT_EQ(frame.calls, (std::vector<std::string>{"StoreDragPoints(0,0,0,0)", "ResetOverlayColours",
                                                             "RefreshPanelValues", "EnablePanelControls(0)"}));
        } else {
            EXPECT_EQ(s.doc.GetModeWord1(), c.mode);
            EXPECT_TRUE(Selected(s.a) && Selected(s.c)) << c.mode;
            EXPECT_EQ(s.doc.measuredSize[0], 3);
            EXPECT_EQ(s.doc.rubberBand[1], 7);
            EXPECT_EQ(s.doc.dragFlag, 1);
            EXPECT_TRUE(frame.calls.empty());
        }
        EXPECT_EQ(s.doc.GetModeWord2(), 0x40100u);
        // The frame is declared after s and is therefore destroyed first. Detaching it keeps the
        // document from holding a pointer to a dead frame.
        s.doc.SetMainFrame(nullptr);
    }
}

TEST(ResetSelectionState, ClearToolModeEndsTheTool)
{
    cDocument doc;
    doc.SetModeWord1(0x204);
    doc.SetModeWord2(0x40100);
    // Both words hold just the tool bits here, 0x204 and 0x40100, so both must end at 0.
    // ResetSelectionState leaves the same bits alone.
    doc.ClearToolMode();
    EXPECT_EQ(doc.GetModeWord1(), 0u);
    EXPECT_EQ(doc.GetModeWord2(), 0u);
}

struct HitCase {
    const char* name;
    float height;     // of a 20 wide rectangle from (0, 0)
    float x, y;
    int hit;
};

class HitTolerance : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTolerance, ToleranceFollowsTheObjectHeight)
{
    const HitCase& c = GetParam();
    cDocument doc;
    StartList(doc);
    PathObject* o = Rect(doc, 0, 0, 20, c.height);
    const float p[2] = {c.x, c.y};
    EXPECT_EQ(doc.HitTestObject(o, p), c.hit);
    EXPECT_EQ(doc.IsOnOutline(o, p), c.hit == 1);
}

// The rows bracket the tolerance from both sides: about 0.01 for height 4, 0.1 for height 7 and 1
// for height 20. A point well inside the rectangle misses, because only the outline counts.
INSTANTIATE_TEST_SUITE_P(
    Outline, HitTolerance,
    ::testing::Values(
        HitCase{"h4_above_in", 4, 10, 4.009f, 1}, HitCase{"h4_above_out", 4, 10, 4.011f, 0},
        HitCase{"h4_left_in", 4, -0.009f, 2, 1}, HitCase{"h4_left_out", 4, -0.011f, 2, 0},
        HitCase{"h4_inside_out", 4, 10, 2, 0},
        HitCase{"h7_below_in", 7, 10, -0.09f, 1}, HitCase{"h7_below_out", 7, 10, -0.11f, 0},
        HitCase{"h7_right_in", 7, 20.09f, 3, 1}, HitCase{"h7_right_out", 7, 20.11f, 3, 0},
        HitCase{"h20_above_in", 20, 10, 20.9f, 1}, HitCase{"h20_above_out", 20, 10, 21.1f, 0},
        HitCase{"h20_on_corner", 20, 20, 20, 1}, HitCase{"h20_far", 20, 100, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, CurvedOutline)
{
    cDocument doc;
    StartList(doc);
    // The usual control point distance for drawing a quarter circle of radius 10 as one cubic
    // curve, 10 * 0.55228475.
    const float k = 5.5228475f;
    PathObject* circle = Path(doc, 10, 0, {C(10, k, k, 10, 0, 10), C(-k, 10, -10, k, -10, 0),
                                           C(-10, -k, -k, -10, 0, -10), C(k, -10, 10, -k, 10, 0)});
    const float r = 0.70710678f;
    // The circle is 20 high, so the tolerance is 1 as in the table above. The points lie on the
    // diagonal at radius 10, which hits, and at 11.2, which is 1.2 outside and misses.
    const float onArc[2] = {10 * r, 10 * r}, justOut[2] = {11.2f * r, 11.2f * r}, centre[2] = {0, 0};
    EXPECT_EQ(doc.HitTestObject(circle, onArc), 1);
    EXPECT_EQ(doc.HitTestObject(circle, justOut), 0);
    EXPECT_EQ(doc.HitTestObject(circle, centre), 0);
    EXPECT_EQ(doc.HitTestObject(nullptr, centre), 0);
}

TEST(HitTest, UpwardProbeReachesTwentyTestsHigh)
{
    cDocument doc;
    StartList(doc);
    PathObject* o = Rect(doc, 0, 0, 20, 4);   // tolerance 0.01
    struct {
        float y;
        int hit;
    } cases[] = {
        {0.0f, 1}, {-0.005f, 1},
        {-0.02f, 1},      // raised by 0.015 after five tests
        {-0.17f, 1},      // the last test is 0.171 above the point
        {-0.185f, 0},     // a 21st test (0.190) would reach it
        {0.05f, 0},       // the probe only looks upward
    };
    // From -0.17 the last test lands at 0.001, within 0.01 of the bottom edge. From -0.185 it
    // lands at -0.014, which is still too far below. From 0.05 the probe moves away from the
    // bottom edge, and the top edge at 4 is out of its reach.
    for (const auto& c : cases) {
        const float p[2] = {10, c.y};
        EXPECT_EQ(doc.ProbeOutlineUp(o, p), c.hit) << c.y;
    }
}

TEST(HitTest, FindObjectAtWalksFromTheGivenHead)
{
    SelDoc s;
    // FindObjectAt takes the head by address and moves it to the object it finds, so the tests
    // pass a local copy and set it again before a new search.
    PathObject* head = s.doc.GetObjects();
    // Half a unit right of D's edge at 70. The walk has to get past the empty object to reach it.
    const float nearD[2] = {70.5f, 5};
    EXPECT_EQ(s.doc.FindObjectAt(&head, nearD), 1);
    EXPECT_EQ(head, s.d);

    head = s.doc.GetObjects();
    const float onB[2] = {25, 10.9f};
    EXPECT_EQ(s.doc.FindObjectAt(&head, onB), 1);
    EXPECT_EQ(head, s.b);

    head = s.doc.GetObjects();
    // The first point is in the middle of B, away from its outline, and the second is 2 above its
    // top edge. Both miss, and a miss leaves the head where it was.
    const float inside[2] = {25, 5}, away[2] = {25, 12};
    EXPECT_EQ(s.doc.FindObjectAt(&head, inside), 0);
    EXPECT_EQ(s.doc.FindObjectAt(&head, away), 0);
    EXPECT_EQ(head, s.doc.GetObjects());
}

} // namespace
