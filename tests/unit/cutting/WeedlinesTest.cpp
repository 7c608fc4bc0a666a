#include "cutting/cWeedlines.h"
#include "document/cDocument.h"
#include "document/WeedSpanCheck.h"
#include "../core/ShapeBuilder.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace shapes;

namespace {

using Span = std::pair<float, float>;

class Weedlines : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->ClearDocument();
        StartList(*doc);
        weed = doc->GetWeedlines();
        // Window pixels and document units coincide.
        doc->SetScaleX(1);
        doc->SetScaleY(1);
        doc->zoom = 1;
        doc->pixelsPerUnit[0] = doc->pixelsPerUnit[1] = 1;
        for (float& v : doc->viewOrigin)
            v = 0;
    }
    void TearDown() override { doc->ExitDocument(); }

    PathObject* Enabled(PathObject* o)
    {
        o->flags |= OBJ_ENABLED;
        return o;
    }
    void Range(float x0, float y0, float x1, float y1)
    {
        const float r[4] = {x0, y0, x1, y1};
        doc->SetRange(r);
    }
    // The objects are the outlines of one painted path, filled by the even-odd rule, as the
    // importers record them.
    static void OnePath(std::initializer_list<PathObject*> outlines)
    {
        for (PathObject* o : outlines)
            o->flags |= OBJ_PATH_KNOWN | OBJ_PATH_GOES_ON | OBJ_PATH_EVEN_ODD;
        (*(outlines.end() - 1))->flags &= ~uint64_t(OBJ_PATH_GOES_ON);
    }
    // A square with a square hole (two objects, one painted path) and a plain rectangle right of
    // it, on (-10,0)-(60,30).
    void HoleAndRect()
    {
        PathObject* outer = Enabled(Rect(*doc, 0, 0, 30, 30));
        PathObject* hole = Enabled(Rect(*doc, 10, 10, 20, 20));
        OnePath({outer, hole});
        OnePath({Enabled(Rect(*doc, 40, 0, 50, 30))});
        Range(-10, 0, 60, 30);
    }
    // The weed lines of a list as (start, end) along their axis, in list order.
    static std::vector<Span> Spans(PathObject* list, int axis)
    {
        std::vector<Span> v;
        for (PathObject* o = list; o; o = o->nextObject)
            if (o->firstNode)
                v.push_back({o->firstNode->prev->end[axis], o->firstNode->end[axis]});
        return v;
    }
    std::unique_ptr<cDocument> doc;
    cWeedlines* weed = nullptr;
};

TEST_F(Weedlines, EachModeBuildsItsLinesAcrossAShapeWithAHole)
{
    struct Case {
        const char* name;
        uint64_t mode1;
        double mouseX;
        std::vector<Span> lines;
        uint64_t modeFlag;
    };
    const Case cases[] = {
        {"normal passes over the hole", 0, 0, {{-10, 0}, {30, 40}, {50, 60}}, 0},
        {"detailed crosses the hole", 0x200, 0, {{-10, 0}, {10, 20}, {30, 40}, {50, 60}}, WEED_DETAILED},
        {"inverted runs inside the shapes", 0x800, 0, {{0, 10}, {20, 30}, {40, 50}}, WEED_INVERTED},
        {"short between the shapes", 0x400, 35, {{30, 40}}, WEED_SHORT},
        {"short left of all artwork", 0x400, -5, {{-10, 0}}, WEED_SHORT},
        {"short right of all artwork", 0x400, 55, {{50, 60}}, WEED_SHORT},
    };
    for (const Case& c : cases) {
        SetUp();
        HoleAndRect();
        PathObject* head = doc->GetObjects();
        doc->SetModeWord2(c.mode1);
        EXPECT_EQ(weed->BuildWeedLines(1, c.mouseX, 0, 15), int(c.lines.size())) << c.name;
        EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), c.lines) << c.name;
        for (PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject) {
            ASSERT_NE(o->firstNode, nullptr) << c.name << ": no empty record is left behind";
            const uint64_t lineBits = OBJ_OPEN_PATH | WEED_HORIZONTAL | WEED_VERTICAL | WEED_SHORT | WEED_INVERTED | WEED_DETAILED;
            EXPECT_EQ(o->flags & lineBits, OBJ_OPEN_PATH | WEED_HORIZONTAL | c.modeFlag) << c.name;
            EXPECT_EQ(o->firstNode->end[1], 15.0f) << c.name;
            EXPECT_EQ(o->kind, 0) << c.name << ": every line of a build is alike";
        }
        const float* r = doc->GetRange();
        EXPECT_EQ(r[0], -10.0f) << c.name << ": the range stays";
        EXPECT_EQ(r[3], 30.0f) << c.name;
        EXPECT_EQ(doc->GetCurrentObject(), head) << c.name;
        TearDown();
    }
}

TEST_F(Weedlines, ALineThatMeetsNothingSpansTheRange)
{
    for (uint64_t mode1 : {0x0, 0x200, 0x400}) {
        SetUp();
        HoleAndRect();
        doc->SetModeWord2(mode1);
        weed->BuildWeedLines(0, 0, 5, 35);   // the vertical gap between the shapes
        EXPECT_EQ(Spans(doc->GetWeedLineList(), 1), (std::vector<Span>{{0, 30}})) << mode1;
        EXPECT_NE(doc->GetWeedLineList()->flags & WEED_VERTICAL, 0u);
        TearDown();
    }
}

TEST_F(Weedlines, NothingIsBuiltBeyondTheRangeOrOnAnEmptyRange)
{
    HoleAndRect();
    EXPECT_EQ(weed->BuildWeedLines(1, 0, 0, 31), 0);
    EXPECT_EQ(weed->BuildWeedLines(0, 0, 0, 61), 0);
    Range(5, 5, 4, 4);
    EXPECT_EQ(weed->BuildWeedLines(1, 0, 0, 4.5), 0);
    EXPECT_EQ(doc->GetWeedLineList(), nullptr);
}

TEST_F(Weedlines, CrossingsAtSharedCornersAndAlongEdgesCountOnce)
{
    // A diamond whose top and bottom corners lie on the line x = 5, and a square whose left edge
    // lies on the line x = 40: its ends are found through the neighbouring segments.
    Enabled(Path(*doc, 5, 0, {L(10, 5), L(5, 10), L(0, 5), L(5, 0)}));
    Enabled(Rect(*doc, 40, 0, 50, 10));
    Range(0, 0, 50, 10);
    weed->SetDetailedMode(1);
    int64_t n = 0;
    std::vector<double> pos;
    weed->CollectCrossings(n, pos, 0, 5);
    EXPECT_EQ(pos, (std::vector<double>{0, 10}));
    weed->CollectCrossings(n, pos, 0, 40);
    EXPECT_EQ(pos, (std::vector<double>{0, 10}));
    EXPECT_EQ(n, 2);
}

TEST_F(Weedlines, OnlyEnabledCutObjectsAreCrossed)
{
    PathObject* off = Rect(*doc, 0, 0, 10, 10);              // not enabled
    PathObject* notCut = Enabled(Rect(*doc, 20, 0, 30, 10));
    notCut->flags |= OBJ_NOT_CUT;
    PathObject* open = Enabled(Rect(*doc, 40, 0, 50, 10));
    open->flags |= OBJ_OPEN_PATH;
    Enabled(Rect(*doc, 60, 0, 70, 10));
    (void)off;
    Range(0, 0, 70, 10);
    int64_t n = 0;
    std::vector<double> pos;
    weed->CollectCrossings(n, pos, 1, 5);
    EXPECT_EQ(pos, (std::vector<double>{60, 70}));
}

TEST_F(Weedlines, CurvesAreCrossedWhereTheyReallyAre)
{
    // A circle of radius 10 from four cubic arcs.
    const float k = 10 * 0.5522847f;
    Enabled(Path(*doc, 10, 0, {C(10, k, k, 10, 0, 10), C(-k, 10, -10, k, -10, 0), C(-10, -k, -k, -10, 0, -10),
                               C(k, -10, 10, -k, 10, 0)}));
    Range(-10, -10, 10, 10);
    weed->SetDetailedMode(1);
    struct Case {
        int axis;
        double s;
    };
    for (const Case& c : {Case{1, 5}, Case{1, -7.5}, Case{0, 3}, Case{0, 9.9}, Case{1, 0.25}}) {
        int64_t n = 0;
        std::vector<double> pos;
        weed->CollectCrossings(n, pos, c.axis, c.s);
        ASSERT_EQ(n, 2) << c.axis << " " << c.s;
        const double expect = std::sqrt(100 - c.s * c.s);
        EXPECT_NEAR(pos[0], -expect, 0.03 * (1 + expect)) << c.s;
        EXPECT_NEAR(pos[1], expect, 0.03 * (1 + expect)) << c.s;
    }
}

TEST_F(Weedlines, CubicLineIntersectionTable)
{
    struct Case {
        const char* name;
        double px[4], py[4];
        int axis;
        double s;
        std::vector<double> expect;   // other coordinates, any order
    };
    const Case cases[] = {
        {"straight line", {0, 0, 10, 10}, {0, 0, 20, 20}, 0, 5, {10}},
        {"quadratic-like arch, two roots", {0, 5, 15, 20}, {0, 10, 10, 0}, 1, 3, {}},
        {"s-curve, three roots", {0, 30, -20, 10}, {0, 1, 2, 3}, 0, 4, {}},
        {"no crossing", {0, 1, 2, 3}, {0, 1, 2, 3}, 0, 7, {}},
        {"line lying on the scan line", {4, 4, 4, 4}, {0, 0, 9, 9}, 0, 4, {}},
    };
    for (const Case& c : cases) {
        double r[3];
        int n = -1;
        cWeedlines::IntersectBezierLine(c.axis, c.px, c.py, r, n, c.s);
        // Check each result against the curve itself: some t in [0, 1] gives s on the scan axis
        // and the reported value on the other.
        const double* on = c.axis == 0 ? c.px : c.py;
        const double* other = c.axis == 0 ? c.py : c.px;
        auto at = [](const double* p, double t) {
            double u = 1 - t;
            return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
        };
        int signChanges = 0;
        double prev = at(on, 0) - c.s;
        for (int i = 1; i <= 10000; ++i) {
            double v = at(on, i / 10000.0) - c.s;
            if ((prev < 0) != (v < 0))
                ++signChanges;
            prev = v;
        }
        if (std::string(c.name) != "line lying on the scan line")
            EXPECT_EQ(n, signChanges) << c.name;
        else
            EXPECT_EQ(n, 0) << c.name;
        for (int i = 0; i < n; ++i) {
            bool found = false;
            for (int j = 0; j <= 10000 && !found; ++j) {
                double t = j / 10000.0;
                found = std::fabs(at(on, t) - c.s) < 0.01 && std::fabs(at(other, t) - r[i]) < 0.01;
            }
            EXPECT_TRUE(found) << c.name << " result " << r[i];
        }
        for (double e : c.expect) {
            ASSERT_GE(n, 1) << c.name;
            EXPECT_NEAR(r[0], e, 1e-9) << c.name;
        }
    }
}

TEST_F(Weedlines, InvertedLinesRunOnlyInsideShapes)
{
    // The line y = 10 only touches the triangle's apex: inside no shape, so no inverted line (and
    // no line from a stale start).
    Enabled(Path(*doc, 0, 0, {L(10, 0), L(5, 10), L(0, 0)}));
    Range(0, 0, 30, 20);
    doc->SetModeWord2(0x800);
    EXPECT_EQ(weed->BuildWeedLines(1, 0, 0, 10), 0);
    EXPECT_EQ(doc->GetWeedLineList(), nullptr);
    // Lower down it crosses the triangle: one line inside it.
    EXPECT_EQ(weed->BuildWeedLines(1, 0, 0, 5), 1);
    EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), (std::vector<Span>{{2.5f, 7.5f}}));
}

// A scan line through a tip of a shape that it only touches (the shape stays on one side) counts
// the tip twice, which is as if not at all; through a corner where the outline passes to the other
// side, once. Detailed and inverted lines then lie in the gaps and inside the shapes as they should.
TEST_F(Weedlines, ATouchedTipCountsTwiceAndACornerPassedThroughOnce)
{
    struct Case {
        const char* name;
        int axis;
        double s;
        uint64_t mode1;
        std::vector<Span> lines;
    };
    // A diamond with its corners at (15, 0), (20, 5), (15, 10), (10, 5), and a rectangle
    // 25..35 x 0..20 beside it; the range 0..40 x 0..20.
    const Case cases[] = {
        {"detailed, top tip touched from below", 1, 10, 0x200, {{0, 25}, {35, 40}}},
        {"inverted, top tip touched from below", 1, 10, 0x800, {{25, 35}}},
        {"normal, top tip touched from below", 1, 10, 0, {{0, 15}, {15, 25}, {35, 40}}},
        {"detailed, through the side corners", 1, 5, 0x200, {{0, 10}, {20, 25}, {35, 40}}},
        {"inverted, through the side corners", 1, 5, 0x800, {{10, 20}, {25, 35}}},
        {"detailed, vertical line through the right tip", 0, 20, 0x200, {{0, 20}}},
        // The bottom corner lies on the range's edge: no line from there to there.
        {"detailed, vertical line through top and bottom corners", 0, 15, 0x200, {{10, 20}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Enabled(Path(*doc, 15, 0, {L(20, 5), L(15, 10), L(10, 5), L(15, 0)}));
        Enabled(Rect(*doc, 25, 0, 35, 20));
        Range(0, 0, 40, 20);
        doc->SetModeWord2(c.mode1);
        weed->BuildWeedLines(c.axis, 0, 0, c.s);
        EXPECT_EQ(Spans(doc->GetWeedLineList(), c.axis == 0 ? 1 : 0), c.lines) << c.name;
        TearDown();
    }
}

// Objects that touch on the scan line: the exit of one and the entry of the next at the same
// place close the one and open the other, whichever comes first in the list; no line runs through
// either, and none is built between them.
TEST_F(Weedlines, TouchingObjectsPairByObjectInEitherListOrder)
{
    struct Case {
        const char* name;
        uint64_t mode1;
        std::vector<Span> lines;
    };
    const Case cases[] = {
        {"normal", 0, {{0, 10}, {40, 60}, {70, 80}}},
        {"detailed", 0x200, {{0, 10}, {40, 60}, {70, 80}}},
        {"inverted", 0x800, {{10, 40}, {60, 70}}},
    };
    for (const Case& c : cases)
        for (bool bFirst : {true, false}) {
            SetUp();
            // A = 10..20, B = 20..40, C = 60..70, all 0..10 high; the line y = 5.
            if (bFirst)
                Enabled(Rect(*doc, 20, 0, 40, 10));
            Enabled(Rect(*doc, 10, 0, 20, 10));
            if (!bFirst)
                Enabled(Rect(*doc, 20, 0, 40, 10));
            Enabled(Rect(*doc, 60, 0, 70, 10));
            Range(0, 0, 80, 10);
            doc->SetModeWord2(c.mode1);
            weed->BuildWeedLines(1, 0, 0, 5);
            EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), c.lines) << c.name << (bFirst ? ", B listed first" : "");
            TearDown();
        }
    // Two objects overlapping on the line: no line runs through the one that sticks out.
    SetUp();
    Enabled(Rect(*doc, 10, 0, 30, 10));
    Enabled(Rect(*doc, 20, 2, 50, 8));
    Range(0, 0, 80, 10);
    weed->BuildWeedLines(1, 0, 0, 5);
    EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), (std::vector<Span>{{0, 10}, {50, 80}}));
}

TEST_F(Weedlines, PathCloseModeBuildsIntoTheExtraListAndLeavesTheRange)
{
    HoleAndRect();
    weed->SetPathCloseMode(1);
    weed->BuildWeedLines(1, 0, 0, 15);
    weed->SetPathCloseMode(0);
    EXPECT_EQ(doc->GetWeedLineList(), nullptr);
    EXPECT_EQ(Spans(doc->GetExtraObjects(), 0), (std::vector<Span>{{-10, 0}, {30, 40}, {50, 60}}));
    while (doc->GetExtraObjects())
        doc->DeleteExtraObject(doc->GetExtraObjects());
}

class AutoWeed : public Weedlines {
protected:
    // Two rows of "letters": y 0..10 and 20..30.
    void TwoRows()
    {
        for (float x : {0.f, 15.f, 30.f}) {
            Enabled(Rect(*doc, x, 0, x + 10, 10));
            Enabled(Rect(*doc, x, 20, x + 10, 30));
        }
        Range(0, 0, 40, 30);
    }
    std::vector<float> LineHeights()
    {
        std::vector<float> v;
        for (PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject)
            if (v.empty() || v.back() != o->firstNode->end[1])
                v.push_back(o->firstNode->end[1]);
        return v;
    }
};

TEST_F(AutoWeed, OneLineThroughTheMiddleOfEachRowAndNoneTwice)
{
    TwoRows();
    doc->SetModeWord2(0x200);
    weed->AutoWeedLines(0, 0);
    EXPECT_EQ(doc->GetModeWord1() & 0x204, 0x204u);
    EXPECT_EQ(doc->GetModeWord2() & 0x200, 0u);
    EXPECT_EQ(LineHeights(), (std::vector<float>{6, 26}));
    // Each row's line runs in the gaps between the letters; the letters at the range's edges
    // leave no piece of no length there.
    const std::vector<Span> gaps = {{10, 15}, {25, 30}, {10, 15}, {25, 30}};
    EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), gaps);
    weed->AutoWeedLines(0, 0);
    EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), gaps);
}

TEST_F(AutoWeed, BetweenTheRowsOneFullLengthLine)
{
    TwoRows();
    weed->AutoWeedLinesAlt(0, 0);
    EXPECT_EQ(LineHeights(), (std::vector<float>{16}));
    EXPECT_EQ(Spans(doc->GetWeedLineList(), 0), (std::vector<Span>{{0, 40}}));
}

TEST_F(AutoWeed, TurnedDrawingsGetVerticalLines)
{
    TwoRows();
    doc->SetRotation(90);
    weed->AutoWeedLines(0, 0);
    ASSERT_NE(doc->GetWeedLineList(), nullptr);
    for (PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject)
        EXPECT_NE(o->flags & WEED_VERTICAL, 0u);
}

TEST_F(Weedlines, FindingALineDeletesItWithItsPiecesOnTheSamePlace)
{
    Enabled(Rect(*doc, 0, 10, 10, 20));
    Enabled(Rect(*doc, 20, 10, 30, 20));
    Range(-10, -10, 40, 40);
    weed->BuildWeedLines(0, 0, 0, 5);      // vertical, two pieces
    weed->BuildWeedLines(0, 0, 0, 25);     // vertical, two pieces
    weed->BuildWeedLines(1, 0, 0, 15);     // horizontal, three pieces
    ASSERT_EQ(shapes::List(doc->GetWeedLineList()).size(), 7u);
    const double atHorizontal[2] = {35, 16};
    EXPECT_EQ(weed->FindWeedLineAt(atHorizontal, 0, 0), 34);
    EXPECT_EQ(shapes::List(doc->GetWeedLineList()).size(), 4u);
    const double nowhere[2] = {-100, -100};
    EXPECT_EQ(weed->FindWeedLineAt(nowhere, 0, 0), 0);
    // In window pixels (they coincide with document units here).
    EXPECT_EQ(weed->FindWeedLineAt(nullptr, 26, 100), 33);
    EXPECT_EQ(shapes::List(doc->GetWeedLineList()).size(), 2u);
    EXPECT_EQ(doc->GetWeedLineList()->firstNode->end[0], 5.0f);
    EXPECT_EQ(weed->FindWeedLineAt(nullptr, 6, 100), 33);
    EXPECT_EQ(doc->GetWeedLineList(), nullptr);
    EXPECT_EQ(weed->FindWeedLineAt(nullptr, 6, 100), 0);
}

TEST_F(Weedlines, LookUpsUnderTheMouse)
{
    HoleAndRect();
    weed->BuildWeedLines(0, 0, 0, 35);    // one vertical line across the gap, y 0..30
    weed->BuildWeedLines(1, 0, 0, 15);    // horizontal pieces
    EXPECT_EQ(weed->GetWeedLineOrientationAt(36, 25), 2);
    EXPECT_EQ(weed->GetWeedLineOrientationAt(55, 16), 1);
    EXPECT_EQ(weed->GetWeedLineOrientationAt(38, 25), 0);   // 3 pixels away: outside +-2
    EXPECT_NE(weed->GetWeedLineFlagsAt(35, 5) & WEED_VERTICAL, 0u);
    EXPECT_EQ(weed->GetWeedLineFlagsAt(25, 5), 0u);
    EXPECT_EQ(weed->DeleteWeedLineAtPoint(38, 25), 1);     // within +-4
    EXPECT_EQ(weed->GetWeedLineOrientationAt(36, 25), 0);
    EXPECT_EQ(weed->DeleteWeedLineAtPoint(25, 5), 0);
}

} // namespace

namespace {

// A piece of outline lying on the scan line: where the outline passes from one side of the line to
// the other along it, the piece counts as one crossing (at its lower end); where the outline comes
// back to the side it came from (the line only touches it), its two ends count, which is as if
// not at all. Detailed and inverted lines then never run inside a shape. An L standing on y = 10
// (its foot 10..30, a step at y = 20 back to its stem 10..20) beside a rectangle 50..70 x 0..40,
// drawn from either end of the step, and the same turned a quarter for vertical lines.
TEST_F(Weedlines, APieceLyingOnTheLineCountsWhereTheOutlineCrosses)
{
    struct Case {
        const char* name;
        double s;
        uint64_t mode1;
        std::vector<Span> lines;
    };
    const Case cases[] = {
        {"detailed, along the foot", 10, 0x200, {{0, 10}, {30, 50}, {70, 80}}},
        {"inverted, along the foot", 10, 0x800, {{10, 30}, {50, 70}}},
        {"detailed, just above the foot", 10.5, 0x200, {{0, 10}, {30, 50}, {70, 80}}},
        {"inverted, just above the foot", 10.5, 0x800, {{10, 30}, {50, 70}}},
        {"detailed, along the step", 20, 0x200, {{0, 10}, {20, 50}, {70, 80}}},
        {"inverted, along the step", 20, 0x800, {{10, 20}, {50, 70}}},
        {"normal, along the step", 20, 0, {{0, 10}, {30, 50}, {70, 80}}},
        {"short, along the step", 20, 0x400, {{30, 50}}},
    };
    using Steps = std::initializer_list<Step>;
    struct Drawing {
        const char* name;
        float x0, y0;
        Steps steps;
    };
    const Drawing drawings[] = {
        {"from the foot", 10, 10, Steps{L(30, 10), L(30, 20), L(20, 20), L(20, 50), L(10, 50), L(10, 10)}},
        {"from the step", 20, 20, Steps{L(20, 50), L(10, 50), L(10, 10), L(30, 10), L(30, 20), L(20, 20)}},
        {"reversed", 10, 10, Steps{L(10, 50), L(20, 50), L(20, 20), L(30, 20), L(30, 10), L(10, 10)}},
    };
    for (const Drawing& d : drawings)
        for (int axis : {1, 0})
            for (const Case& c : cases) {
                SetUp();
                // Vertical lines see the drawing with x and y exchanged.
                auto at = [axis](float x, float y) { return axis == 1 ? Step{L(x, y)} : Step{L(y, x)}; };
                std::vector<Step> steps;
                for (const Step& st : d.steps)
                    steps.push_back(at(st.p[0], st.p[1]));
                PathObject* o = doc->GetCurrentObject();
                const Step first = at(d.x0, d.y0);
                doc->PathMoveTo(first.p[0], first.p[1]);
                for (const Step& st : steps)
                    doc->PathLineTo(st.p[0], st.p[1]);
                doc->PathClose(kBlack, kBlack);
                Enabled(o);
                if (axis == 1) {
                    Enabled(Rect(*doc, 50, 0, 70, 40));
                    Range(0, 0, 80, 50);
                } else {
                    Enabled(Rect(*doc, 0, 50, 40, 70));
                    Range(0, 0, 50, 80);
                }
                doc->SetModeWord2(c.mode1);
                weed->BuildWeedLines(axis, 35, 35, c.s);
                EXPECT_EQ(Spans(doc->GetWeedLineList(), axis == 1 ? 0 : 1), c.lines)
                    << c.name << ", " << d.name << (axis == 1 ? ", horizontal" : ", vertical");
                TearDown();
            }
}

} // namespace

namespace {

// The same on a drawing opened through the SVG importer, the line laid exactly along the step.
TEST_F(Weedlines, ImportedStepOnTheLineKeepsLinesOutOfTheShapes)
{
    const wxString dir = testenv::MakeTempDir("orvane-weed");
    const std::string svg = (dir + "/step.svg").ToStdString();
    ASSERT_TRUE(testenv::WriteFile(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="80pt" height="50pt" viewBox="0 0 80 50">
  <path d="M10 40 H30 V30 H20 V0 H10 Z"/>
  <rect x="50" y="10" width="20" height="40"/>
</svg>)"));
    ASSERT_EQ(doc->OpenFile(svg), 1);
    PathObject* l = doc->GetObjects();
    float step = 0;
    for (PathNode* n : Ring(l))
        if (n->end[1] > l->bbox[1] && n->end[1] < l->bbox[3])
            step = n->end[1];
    ASSERT_GT(step, l->bbox[1]);
    for (uint64_t mode : {uint64_t(0x200), uint64_t(0x800)}) {
        doc->SetModeWord2(mode);
        while (doc->GetWeedLineList())
            doc->DeleteWeedLine(doc->GetWeedLineList());
        weed->BuildWeedLines(1, 0, 0, step);
        // No line reaches into the rectangle from outside it (detailed) or from the L (inverted):
        // every line that meets the rectangle's x extent covers it whole or not at all.
        PathObject* rect = l->nextObject;
        for (const Span& sp : Spans(doc->GetWeedLineList(), 0)) {
            const float a = std::min(sp.first, sp.second), b = std::max(sp.first, sp.second);
            const bool meets = b > rect->bbox[0] + 0.01f && a < rect->bbox[2] - 0.01f;
            if (mode == 0x200)
                EXPECT_FALSE(meets) << "detailed line " << a << ".." << b << " in the rectangle";
            else if (meets)
                EXPECT_TRUE(std::fabs(a - rect->bbox[0]) < 0.01f && std::fabs(b - rect->bbox[2]) < 0.01f)
                    << "inverted line " << a << ".." << b;
        }
    }
}

// The start rule's test of each object against the weed lines through its middle marks the same
// objects as building those lines one object at a time and trying the object with all of them,
// on real drawings and with the user's weed-line tool modes left set.
TEST(WeedlineStartRule, MarksWhatLinesBuiltOneByOneMark)
{
    const std::string fixtures = ORVANE_TEST_FIXTURES;
    for (const std::string file : {"/eps/cairo/art-nouveau-P3.eps", "/eps/cairo/flow-go.eps", "/eps/cairo/shapes.svg",
                                   "/svg/letters-colours.svg", "/plt/inkscape-shapes.hpgl"})
        for (uint64_t modes : {uint64_t(0), uint64_t(0x400), uint64_t(0x800)}) {
            SCOPED_TRACE(file + ", tool modes " + std::to_string(modes));
            testenv::UseFreshHome();
            cDocument doc;
            doc.InitDocument();
            ASSERT_TRUE(doc.OpenFile(fixtures + file));
            doc.SetModeWord2(modes);
            std::vector<uint64_t> marked;
            doc.BuildObjectWeedLines(doc.GetObjects());
            for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
                marked.push_back(o->flags & OBJ_WEEDLINE_PLACED);
            // Line by line, as the tool builds them when the user places one.
            cWeedlines* weed = doc.GetWeedlines();
            weed->SetPathCloseMode(1);
            std::vector<uint64_t> expected;
            int count = 0;
            for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
                if (o->kind != 2 && o->firstNode) {
                    o->flags &= ~uint64_t(OBJ_WEEDLINE_PLACED);
                    const double cx = std::trunc((o->bbox[2] - o->bbox[0]) * 0.5f + o->bbox[0]);
                    const uint64_t kept = doc.GetModeWord2();
                    doc.SetModeWord2(kept | 0x200);
                    weed->BuildWeedLines(0, cx, std::trunc(doc.GetRange()[1]), cx);
                    doc.SetModeWord2(kept);
                    orvane::MarkObjectBySpans(doc, o, doc.GetExtraObjects());
                    while (doc.GetExtraObjects())
                        doc.DeleteExtraObject(doc.GetExtraObjects());
                }
                expected.push_back(o->flags & OBJ_WEEDLINE_PLACED);
                count += (o->flags & OBJ_WEEDLINE_PLACED) != 0;
            }
            weed->SetPathCloseMode(0);
            EXPECT_EQ(marked, expected);
            EXPECT_GE(expected.size(), 3u);
            if (modes == 0 && file.find("art-nouveau") != std::string::npos) {
                EXPECT_GT(count, 0) << "a drawing of letters has hollows the lines find";
            }
            doc.ExitDocument();
        }
}

} // namespace

namespace {

// A sign with a border frame around two letters, opened through the SVG importer: the frame as a
// filled band in a colour of its own, in the letters' colour, or drawn as an outline only. A
// horizontal line through the letters runs between the frame and the letters and between the
// letters, never through the band, a letter or its hole. A panel filled behind the letters is
// vinyl whole: no line enters it.
TEST_F(Weedlines, LinesRunInsideAFrameBetweenTheLettersItHolds)
{
    // Letters: an O (outer and inner outline) 20..40 and an I 60..70, rows 20..60; the band from 0
    // to 4 and 96 to 100 across, 0 to 80 high.
    const char* letters = R"(<path d="M20 20 H40 V60 H20 Z M25 25 V55 H35 V25 Z" fill-rule="evenodd"/>
  <rect x="60" y="20" width="10" height="40"/>)";
    const char* band = "M0 0 H100 V80 H0 Z M4 4 V76 H96 V4 Z";
    struct Case {
        const char* name;
        std::string frame;
        bool frameFirst;
        std::vector<Span> lines;
    };
    const std::vector<Span> inside = {{4, 20}, {40, 60}, {70, 96}};
    const Case cases[] = {
        {"band of its own colour", std::string("<path fill='#6030a0' fill-rule='evenodd' d='") + band + "'/>", true, inside},
        {"band after the letters", std::string("<path fill='#6030a0' fill-rule='evenodd' d='") + band + "'/>", false, inside},
        {"band in the letters' colour", std::string("<path fill-rule='evenodd' d='") + band + "'/>", true, inside},
        {"outline only", "<rect x='2' y='2' width='96' height='76' fill='none' stroke='#6030a0'/>", true,
         {{2, 20}, {40, 60}, {70, 98}}},
        // A panel is vinyl whole, whatever is painted on it.
        {"panel behind", "<rect x='0' y='0' width='100' height='80' fill='#f0e020'/>", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const wxString dir = testenv::MakeTempDir("orvane-weed");
        const std::string svg = (dir + "/framed.svg").ToStdString();
        ASSERT_TRUE(testenv::WriteFile(svg, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100pt' "
                                                        "height='80pt' viewBox='0 0 100 80'>\n  ") +
                                                (c.frameFirst ? c.frame + "\n  " + letters : letters + ("\n  " + c.frame)) +
                                                "\n</svg>"));
        ASSERT_EQ(doc->OpenFile(svg), 1);
        // The line y = 40 of the drawing, in the importer's points (y upward).
        const float* r = doc->GetRange();
        const double x0 = r[0] - (c.name == std::string("outline only") ? 2 : 0);
        weed->BuildWeedLines(1, 0, 0, (r[1] + r[3]) / 2);
        std::vector<Span> got;
        for (const Span& sp : Spans(doc->GetWeedLineList(), 0))
            got.push_back({float(std::lround((std::min(sp.first, sp.second) - x0) * 100) / 100.0),
                           float(std::lround((std::max(sp.first, sp.second) - x0) * 100) / 100.0)});
        EXPECT_EQ(got, c.lines);
        TearDown();
    }
    SetUp();
}

} // namespace
