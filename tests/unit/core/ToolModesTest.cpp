/*
 * Checks the tool modes on small documents: selectors and radio tools by the two mode words they
 * leave behind, automatic rotation by the geometry it produces. The table tests preset the words,
 * make one call and compare. The rotation tests measure a slanted bar and its weed line, turn them
 * and turn them back; TurnDoc prepares that document and keeps the corners from before the turn. A
 * list has to be started before a path is added to it, and the range computed before a width is
 * read.
 */
#include "ShapeBuilder.h"
#include "document/ModeWords.h"
#include "workarea/ToolModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shapes;

namespace {

TEST(ToolModeTables, SelectorsSetTheirWords)
{
    struct Case {
        int mode;
        uint64_t mode0, mode1;
        int tools;
        const char* folder;
    };
    const Case cases[] = {
        {0, 0x1, 0, 11, "variousbar"}, {1, 0x1, 0, 8, "segmentbar"},    {2, 0x120, 0, 3, "zoombar"},
        {3, 0x2, 0x80, 2, "measurebar"}, {4, 0x204, 0x40100, 8, "weedbar"}, {5, 0x10, 0, 8, "regmarkbar"},
        {6, 0x40000, 0x80, 5, "specialbar"},
    };
    for (const Case& c : cases) {
        cDocument doc;
        StartList(doc);
        PathObject* o = Rect(doc, 0, 0, 10, 10);
        o->flags |= OBJ_ENABLED | OBJ_SELECTED;
        // Both words start full of bits, so a selector that only added its own bits, or left one
        // word alone, would fail. Mode 0 has to bring them down to 0x1 and 0.
        doc.modeWord1 = 0xffff;
        doc.modeWord2 = 0xffff;
        toolmodes::SelectMode(&doc, c.mode);
        EXPECT_EQ(doc.modeWord1, c.mode0) << c.mode;
        EXPECT_EQ(doc.modeWord2, c.mode1) << c.mode;
        EXPECT_EQ(toolmodes::ToolCount(c.mode), c.tools) << c.mode;
        EXPECT_STREQ(toolmodes::BarFolder(c.mode), c.folder);
        // Every mode deselects when a selection frame was shown; 3 and 6 always do.
        EXPECT_FALSE(o->flags & OBJ_SELECTED) << c.mode;
    }
    // Modes run from 0 to 6; one past the end gives no tools and an empty folder name.
    EXPECT_EQ(toolmodes::ToolCount(7), 0);
    EXPECT_STREQ(toolmodes::BarFolder(7), "");
    // The mark-activation tools of mode 0 come from the marks bar's folder.
    EXPECT_STREQ(toolmodes::ContextTools(0)[4].folder, "regmarkbar");
}

TEST(ToolModeTables, RadioToolsSetTheirWordsOnlyWithADrawing)
{
    struct Case {
        int mode, k;
        uint64_t mode0, mode1;
    };
    const Case cases[] = {
        {0, 1, 0x1, 0x2},       {0, 2, 0x204, 0x40100}, {1, 0, 0x1, 0x40000}, {1, 2, 0x1, 0x44002},
        {1, 3, 0x1, 0x4},       {1, 4, 0x1, 0x8},       {2, 0, 0x120, 0},     {3, 1, 0x2, 0},
        {4, 1, 0x404, 0x40100}, {4, 3, 0x204, 0x40A00}, {4, 5, 0x6, 0x1000},  {5, 1, 0x10, 0x2000},
        {5, 2, 0, 0x10000},     {5, 3, 0, 0x20000},     {6, 0, 0x40000, 0x40080},
    };
    for (const Case& c : cases) {
        cDocument doc;
        doc.modeWord1 = 0x1;
        // The call reports true even though it changes nothing here: the result tells that the
        // tool is a radio tool, not that it took effect.
        EXPECT_TRUE(toolmodes::StartRadioTool(&doc, c.mode, c.k));
        EXPECT_EQ(doc.modeWord1, 0x1u) << "no drawing: nothing changes";
        // A colour count above zero is enough to pass for a drawing; no object is needed.
        doc.colourCount = 1;
        toolmodes::StartRadioTool(&doc, c.mode, c.k);
        EXPECT_EQ(doc.modeWord1, c.mode0) << c.mode << "/" << c.k;
        EXPECT_EQ(doc.modeWord2, c.mode1) << c.mode << "/" << c.k;
    }
    EXPECT_FALSE(toolmodes::IsRadioTool(0, 6)) << "rotate is a one-shot tool";
    EXPECT_FALSE(toolmodes::StartRadioTool(nullptr, 2, 1));
}

// A started document holding one bar 100 x 10 turned by 30 degrees, and a weed line.
struct TurnDoc {
    cDocument doc;
    PathObject* bar;
    std::vector<std::array<float, 2>> start;
    TurnDoc()
    {
        doc.InitDocument();
        StartList(doc);
        // Dividing by 57.2958, the degrees in a radian, turns 30 degrees into about 0.5236.
        const double a = 30 / 57.29577951308232;
        auto p = [&](float x, float y) {
            return std::array<float, 2>{float(x * std::cos(a) - y * std::sin(a)), float(x * std::sin(a) + y * std::cos(a))};
        };
        auto p0 = p(0, 0), p1 = p(100, 0), p2 = p(100, 10), p3 = p(0, 10);
        bar = Path(doc, p0[0], p0[1], {L(p1[0], p1[1]), L(p2[0], p2[1]), L(p3[0], p3[1]), L(p0[0], p0[1])});
        bar->flags |= OBJ_ENABLED;
        // Ends work on the main list, so that the weed line is built apart from the bar and is
        // later found through GetWeedLineList.
        doc.ResetCurrentObject();
        doc.AppendWeedLineObject();
        Path(doc, 20, -10, {L(20, 80)});
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        doc.BuildColourTable(0);
        // 72 units to 25.4 mm, about 2.835 document units per millimetre.
        doc.scaleX = doc.scaleY = 72 / 25.4;
        doc.ComputeRange();
        // The corners are copied before any rotation, as the nodes themselves are moved by it.
        for (PathNode* n : Ring(bar))
            start.push_back({n->end[0], n->end[1]});
    }
    // Pairs with InitDocument in the constructor, and runs as well when a failed ASSERT leaves the
    // test early.
    ~TurnDoc() { doc.ExitDocument(); }
    double Width() const { return doc.GetRange()[2] - doc.GetRange()[0]; }
};

// The one weed line of a list runs between the two points, in either direction.
testing::AssertionResult LineEnds(const PathObject* w, std::array<float, 2> p, std::array<float, 2> q, double tol)
{
    // Exactly two nodes are demanded before a->next is followed, so both ends exist below.
    if (!w || Ring(w).size() != 2)
        return testing::AssertionFailure() << "no weed line of two nodes";
    const PathNode* a = w->firstNode;
    const PathNode* b = a->next;
    // The tolerance holds for x and y separately, not for the distance between the points.
    auto at = [tol](const PathNode* n, const std::array<float, 2>& r) {
        return std::fabs(n->end[0] - r[0]) <= tol && std::fabs(n->end[1] - r[1]) <= tol;
    };
    if ((at(a, p) && at(b, q)) || (at(a, q) && at(b, p)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the line runs (" << a->end[0] << "," << a->end[1] << ") - (" << b->end[0]
                                       << "," << b->end[1] << ")";
}

TEST(AutoRotate, TurnsOnceToTheLeastWidthAndBackWithoutDrift)
{
    TurnDoc t;
    // At 30 degrees the bar is 100 * cos 30 + 10 * sin 30 = 91.6 wide, so there is something to
    // gain by turning.
    ASSERT_GT(t.Width(), 80);
    toolmodes::AutoRotate(&t.doc, 1);
    // Turned the bar upright: 90 - 30 = 60 degrees gives the width of its short side.
    EXPECT_EQ(t.doc.GetRotation(), 60);
    // The angle counts from the artwork as it now stands, so 0 means no further turn.
    EXPECT_NEAR(toolmodes::WidthAtAngle(&t.doc, 0), 10, 1e-3);
    EXPECT_NEAR(t.Width(), 10, 1e-3);
    // The weed line turns with the bar: 60 degrees counter-clockwise about the origin.
    const double a = 60 / 57.29577951308232;
    auto turned = [a](double x, double y) {
        return std::array<float, 2>{float(x * std::cos(a) - y * std::sin(a)), float(x * std::sin(a) + y * std::cos(a))};
    };
    EXPECT_TRUE(LineEnds(t.doc.GetWeedLineList(), turned(20, -10), turned(20, 80), 1e-3));
    toolmodes::RotateBackToZero(&t.doc);
    EXPECT_EQ(t.doc.GetRotation(), 0);
    // About 0.00028 units, tighter than the 0.001 allowed after a single turn, so that drift from
    // turning there and back shows up.
    const double tolerance = 1e-4 * t.doc.GetScaleX();   // 1e-4 mm in document units
    size_t i = 0;
    for (PathNode* n : Ring(t.bar)) {
        // Stops a ring that has gained nodes before start is read past its end. The comparison by
        // index also needs the turns to keep the first node and the order.
        ASSERT_LT(i, t.start.size());
        EXPECT_NEAR(n->end[0], t.start[i][0], tolerance) << i;
        EXPECT_NEAR(n->end[1], t.start[i][1], tolerance) << i;
        ++i;
    }
    EXPECT_TRUE(LineEnds(t.doc.GetWeedLineList(), {20, -10}, {20, 80}, tolerance));
}

TEST(AutoRotate, TheOtherVariantStandsAQuarterFurtherAndSaysSo)
{
    TurnDoc t;
    toolmodes::AutoRotate(&t.doc, 0);
    // 60 + 90 degrees: the bar, drawn at 30, comes to lie at 180, so now its height is the short
    // side of 10.
    EXPECT_EQ(t.doc.GetRotation(), 150);
    EXPECT_NEAR(t.doc.GetRange()[3] - t.doc.GetRange()[1], 10, 1e-3);
    toolmodes::RotateBackToZero(&t.doc);
    EXPECT_NEAR(t.bar->firstNode->end[0], t.start[0][0], 1e-3);
    // Any other setting leaves the artwork alone.
    TurnDoc u;
    toolmodes::AutoRotate(&u.doc, 7);
    EXPECT_EQ(u.doc.GetRotation(), 0);
    EXPECT_GT(u.Width(), 80);
}

TEST(AutoRotate, EqualWidthsGoToTheLaterAngle)
{
    cDocument doc;
    StartList(doc);
    // A square: 0 and 90 degrees give the same width; the search ends before 90, so the later of
    // the equal angles below 180 wins among 0..179: none equals 0's width but 90.
    PathObject* sq = Rect(doc, 0, 0, 10, 10);
    sq->flags |= OBJ_ENABLED;
    doc.ApplyObjectOps(doc.GetObjects(), 15);
    // The width at angle t is 10 * (cos t + sin t): 10 at 0, 14.1 at 45 and 10 again at 90, where
    // the tie goes to the later angle.
    EXPECT_EQ(toolmodes::LeastWidthAngle(&doc), 90);
}

} // namespace
