#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"
#include "../core/ShapeBuilder.h"
#include "cFakeFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <vector>

using namespace shapes;

namespace {

// A frame whose modifier flags the test sets.
class ModifierFrame : public cMainFrameLink {
public:
    bool shift = false, control = false;
    int panelRefreshes = 0;
    bool IsShiftHeld() const override { return shift; }
    bool IsControlHeld() const override { return control; }
    void RefreshPanel() override { ++panelRefreshes; }
    void ShowMessageText(const wxString& text, const wxString&) override { messages.push_back(text.ToStdString()); }
    std::vector<std::string> messages;
};

class RegMarks : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->ClearDocument();
        doc->SetMainFrame(&frame);
        StartList(*doc);
        marks = doc->GetRegMarks();
        // One document unit per millimetre and per pixel.
        doc->SetScaleX(1);
        doc->SetScaleY(1);
        doc->zoom = 1;
        doc->pixelsPerUnit[0] = doc->pixelsPerUnit[1] = 1;
        for (float& v : doc->viewOrigin)
            v = 0;
        Range(0, 0, 200, 100);
        Tiles({{0, 0, 100, 100}, {100, 0, 200, 100}});
        Colours(3, {0, 1, 2});
    }
    void TearDown() override
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
    void Range(float x0, float y0, float x1, float y1)
    {
        const float r[4] = {x0, y0, x1, y1};
        doc->SetRange(r);
    }
    void Tiles(std::initializer_list<std::array<float, 4>> tiles)
    {
        cSegments* seg = doc->GetSegments();
        int i = 0;
        for (const auto& t : tiles)
            std::memcpy(seg->GetTileRects()[i++], t.data(), sizeof(float[4]));
        seg->SetTileCount(i);
    }
    // A colour table of n colours with the listed ones active.
    void Colours(int n, std::vector<int> active)
    {
        doc->colourCount = n;
        for (int i = 0; i < n; ++i) {
            ColourEntry* e = doc->GetColourEntry(i);
            e->key = i < 64 ? uint64_t(1) << i : 0;
            e->colour = uint64_t(i);
            e->flags = 0;
        }
        for (int i : active)
            doc->GetColourEntry(i)->flags = 1;
    }
    PathObject* LastMark()
    {
        PathObject* m = doc->GetMarks();
        while (m && m->nextObject)
            m = m->nextObject;
        return m;
    }
    static uint16_t Code(const PathObject* m) { return uint16_t(m->orderNumber & 0xFFFF); }

    ModifierFrame frame;
    std::unique_ptr<cDocument> doc;
    cRegMarks* marks = nullptr;
};

TEST_F(RegMarks, PlacingSnapsToTileEdgesAndShapesTheMarkAtTheRange)
{
    struct Case {
        const char* name;
        int64_t x, y;
        int snapRange;
        uint16_t code;
        std::array<float, 4> bbox;   // x0, y0, x1, y1
    };
    const Case cases[] = {
        {"upper right corner", 195, 90, 24, MARK_CORNER_UR, {195, 95, 200, 100}},
        {"lower left corner", 10, 20, 24, MARK_CORNER_LL, {0, 0, 5, 5}},
        {"right edge", 190, 50, 24, MARK_EDGE_RIGHT, {195, 45, 200, 55}},
        {"top edge", 150, 85, 24, MARK_EDGE_TOP, {145, 95, 155, 100}},
        {"inner edge only", 105, 50, 24, MARK_DIAMOND, {95, 45, 105, 55}},
        {"nothing near", 150, 50, 24, MARK_DIAMOND, {145, 45, 155, 55}},
        {"command held: 8 pixels", 185, 50, 8, MARK_DIAMOND, {180, 45, 190, 55}},
    };
    for (const Case& c : cases) {
        SetUp();
        marks->SetSnapRange(c.snapRange);
        marks->AddMarkAt(c.x, c.y);
        PathObject* m = LastMark();
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->nextObject, nullptr) << c.name << ": no empty record behind the mark";
        EXPECT_EQ(doc->GetCurrentObject(), m) << c.name;
        EXPECT_EQ(Code(m), c.code) << c.name;
        EXPECT_EQ(m->kind, 1) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(m->bbox[i], c.bbox[i]) << c.name << " bbox " << i;
        const float* r = doc->GetRange();
        EXPECT_EQ(r[2], 200.0f) << c.name << ": placing leaves the range";
        TearDown();
    }
}

TEST_F(RegMarks, OnEachAxisTheLastEdgeInTableOrderWins)
{
    Tiles({{0, 0, 100, 100}, {110, 0, 200, 100}});
    marks->AddMarkAt(105, 50);
    EXPECT_FLOAT_EQ(LastMark()->bbox[0], 105);   // centred on x = 110
    EXPECT_FLOAT_EQ(LastMark()->bbox[2], 115);
}

TEST_F(RegMarks, TheFreeToolPlacesAtTheCursorAndSnapsOnlyWithShift)
{
    doc->SetModeWord2(0x2000);
    marks->AddMarkAt(195, 90);
    EXPECT_EQ(Code(LastMark()), MARK_DIAMOND);
    EXPECT_FLOAT_EQ(LastMark()->bbox[0], 190);
    frame.shift = true;
    marks->AddMarkAt(195, 90);
    EXPECT_EQ(Code(LastMark()), MARK_CORNER_UR);
    // The snapping tool with Shift places freely.
    doc->SetModeWord2(0);
    marks->AddMarkAt(195, 90);
    EXPECT_EQ(Code(LastMark()), MARK_DIAMOND);
}

TEST_F(RegMarks, SegmentGridPlacesCurvedMarksFiftyMillimetresApart)
{
    Tiles({});
    doc->segmentLineMode = 1;
    PathObject* seg = Rect(*doc, 0, 0, 300, 100);
    seg->flags |= OBJ_OWN_VALUES;
    Range(0, 0, 300, 100);
    marks->AddMarkAt(60, 5);
    PathObject* m = LastMark();
    EXPECT_EQ(Code(m), MARK_DIAMOND);
    EXPECT_EQ(Ring(m).size(), 4u);
    EXPECT_FALSE(Ring(m)[0]->flags & NODE_STRAIGHT);   // four curves
    EXPECT_NEAR(m->bbox[0], 50, 1e-3);
    EXPECT_NEAR(m->bbox[1], 0, 1e-3);
    EXPECT_NEAR(m->bbox[2], 70, 1e-3);
    EXPECT_NEAR(m->bbox[3], 20, 1e-3);
    // Outside every segment object the mark lands 10 mm right of and above the point.
    EXPECT_EQ(marks->SnapToSegmentGrid(500, 500), (std::array<int64_t, 2>{510, 510}));
    doc->segmentLineMode = 0;
    EXPECT_EQ(marks->SnapToSegmentGrid(500, 500), (std::array<int64_t, 2>{500, 500}));
}

TEST_F(RegMarks, TrackingDrawsADiamondThroughTheBoxSides)
{
    marks->TrackMark(150, 50);
    const int64_t (*p)[2] = marks->GetTrackPoint();
    const int64_t expect[5][2] = {{150, 55}, {155, 50}, {150, 45}, {145, 50}, {150, 55}};
    EXPECT_EQ(std::memcmp(p, expect, sizeof expect), 0);
    marks->ResetTracking();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p[i][0] | p[i][1], 0);
}

TEST_F(RegMarks, AMarkPlacedWithSomeColoursActiveIsOnOnlyForThem)
{
    marks->AddMarkAt(150, 50);                // all three colours active
    PathObject* everywhere = LastMark();
    Colours(3, {1});
    marks->AddMarkAt(150, 20);
    PathObject* only = LastMark();
    EXPECT_EQ(marks->InActiveColor(everywhere), 0);
    EXPECT_EQ(marks->InActiveColor(only), 0);
    Colours(3, {0});
    EXPECT_EQ(marks->InActiveColor(everywhere), 0);
    EXPECT_NE(marks->InActiveColor(only), 0);
    Colours(3, {0, 1, 2});
    EXPECT_NE(marks->InActiveColor(only), 0);
}

TEST_F(RegMarks, ToggleAndSyncFollowTheActiveKey)
{
    marks->AddMarkAt(150, 50);
    PathObject* m = LastMark();
    EXPECT_EQ(marks->ToggleMarkAtPoint(150, 50), 1);
    EXPECT_TRUE(m->flags & OBJ_MARK_OFF);
    EXPECT_NE(marks->InActiveColor(m), 0);
    EXPECT_EQ(marks->ToggleMarkAtPoint(150, 50), 3);
    EXPECT_FALSE(m->flags & OBJ_MARK_OFF);
    EXPECT_EQ(marks->InActiveColor(m), 0);
    EXPECT_EQ(marks->ToggleMarkAtPoint(10, 10), 0);
    EXPECT_EQ(marks->SyncMarkAtPoint(10, 10), 1);

    // Sync switches an on mark off, keeps an off mark, and deletes it with Shift.
    EXPECT_EQ(marks->SyncMarkAtPoint(150, 50), 1);
    EXPECT_TRUE(m->flags & OBJ_MARK_OFF);
    EXPECT_EQ(marks->SyncMarkAtPoint(150, 50), 1);
    EXPECT_EQ(doc->GetMarks(), m);
    frame.shift = true;
    EXPECT_EQ(marks->SyncMarkAtPoint(150, 50), 1);
    EXPECT_EQ(doc->GetMarks(), nullptr);
}

TEST_F(RegMarks, TheDeleteToolRemovesSwitchedOffMarks)
{
    marks->AddMarkAt(150, 50);
    marks->ToggleMarkAtPoint(150, 50);
    doc->SetModeWord2(0x20000);
    marks->SyncMarkAtPoint(150, 50);
    EXPECT_EQ(doc->GetMarks(), nullptr);
}

TEST_F(RegMarks, KeysWithoutABitNeitherReadNorWriteOutsideTheMap)
{
    // Colours 0, 15, 16, 31, 32 and 64 active alone: keys 1, 1<<15, 1<<16, 1<<31, 1<<32 and none (the
    // 65th colour has no key of its own: its switch is refused, and the user told).
    struct Case {
        int colour;
        bool hasBit;
        int toggled;
    };
    for (const Case& c : {Case{0, true, 1}, Case{15, true, 1}, Case{16, false, 3}, Case{31, false, 3},
                          Case{32, false, 3}, Case{64, false, 0}}) {
        SetUp();
        std::vector<int> all(70);
        std::iota(all.begin(), all.end(), 0);
        Colours(70, all);
        marks->AddMarkAt(150, 50);
        PathObject* m = LastMark();
        Colours(70, {c.colour});
        EXPECT_EQ(marks->InActiveColor(m), 0) << c.colour << ": a new mark is on";
        EXPECT_EQ(marks->ToggleMarkAtPoint(150, 50), c.toggled) << c.colour;
        EXPECT_EQ(marks->InActiveColor(m) != 0, c.hasBit) << c.colour;
        // Colour 31 or 32 must not switch the mark off for colour 0 (no aliasing into low bits).
        Colours(70, {0});
        EXPECT_EQ(marks->InActiveColor(m) != 0, c.colour == 0) << c.colour;
        EXPECT_EQ(marks->SetAllMembershipBits(m, 1), int32_t(1)) << c.colour;
        EXPECT_EQ(frame.messages.size(), c.toggled == 0 ? 1u : 0u) << c.colour;
        TearDown();
    }
}

TEST_F(RegMarks, AllMarksOnAndOff)
{
    marks->AddMarkAt(150, 50);
    marks->AddMarkAt(150, 20);
    const int before = frame.panelRefreshes;
    marks->DeactivateAllMarks();
    for (PathObject* m = doc->GetMarks(); m; m = m->nextObject) {
        EXPECT_TRUE(m->flags & OBJ_MARK_OFF);
        EXPECT_NE(marks->InActiveColor(m), 0);
    }
    marks->ActivateAllMarks();
    for (PathObject* m = doc->GetMarks(); m; m = m->nextObject) {
        EXPECT_FALSE(m->flags & OBJ_MARK_OFF);
        EXPECT_EQ(marks->InActiveColor(m), 0);
    }
    EXPECT_EQ(frame.panelRefreshes, before + 2);
    doc->ClearDocument();
    marks->ActivateAllMarks();   // an empty list still refreshes
    EXPECT_EQ(frame.panelRefreshes, before + 3);
}

TEST_F(RegMarks, PrintedCornerMarksAreLeftOutOfTheCutAndGivenBack)
{
    Range(0, 0, 200, 100);
    PathObject* touching = Rect(*doc, 0.5f, 0.5f, 5, 5);       // meets the 2 mm square at (0, 0)
    PathObject* away = Rect(*doc, 1.1f, 1.1f, 6, 6);           // 1.1 mm from the corner on both axes
    PathObject* userOff = Rect(*doc, 195, 95, 199.5f, 99.5f);   // under the upper right mark
    userOff->flags |= OBJ_NOT_CUT;
    Range(0, 0, 200, 100);
    EXPECT_EQ(marks->PlaceCornerMarks(1.0), 2);
    EXPECT_EQ(touching->kind, 1);
    EXPECT_TRUE(touching->flags & OBJ_NOT_CUT);
    EXPECT_EQ(away->kind, 0);
    EXPECT_FALSE(away->flags & OBJ_NOT_CUT);
    EXPECT_TRUE(doc->GetFitArea());
    marks->ClearMarkFlags();
    EXPECT_FALSE(touching->flags & OBJ_NOT_CUT);
    EXPECT_EQ(touching->kind, 1);
    EXPECT_TRUE(userOff->flags & OBJ_NOT_CUT) << "the user's own choice stays";
}

TEST_F(RegMarks, NoPrintedMarksAtTheCornersIsReported)
{
    Rect(*doc, 50, 50, 60, 60);
    Range(0, 0, 200, 100);
    EXPECT_EQ(marks->PlaceCornerMarks(1.0), 0);
}

TEST_F(RegMarks, CornerMarkCheckCountsMarksOfTheGivenSize)
{
    Rect(*doc, 0, 0, 10, 10);
    Range(0, 0, 200, 100);
    EXPECT_FALSE(marks->CheckCornerMarks(10));
    Rect(*doc, 190, 90, 200, 100);
    Range(0, 0, 200, 100);
    EXPECT_TRUE(marks->CheckCornerMarks(10));
    EXPECT_FALSE(marks->CheckCornerMarks(20));
}

TEST_F(RegMarks, FrameMarkSurroundsTheRange)
{
    marks->AddFrameMark(5);
    PathObject* f = LastMark();
    EXPECT_EQ(f->kind, 3);
    EXPECT_EQ(f->nextObject, nullptr);
    EXPECT_FLOAT_EQ(f->bbox[0], -5);
    EXPECT_FLOAT_EQ(f->bbox[1], -5);
    EXPECT_FLOAT_EQ(f->bbox[2], 205);
    EXPECT_FLOAT_EQ(f->bbox[3], 105);
    EXPECT_EQ(marks->InActiveColor(f), 0);
}

TEST_F(RegMarks, SizeControlsUnsnappedMarks)
{
    marks->SetMarkSize(7.0);
    EXPECT_EQ(marks->halfSize, 3.5);
    marks->AddMarkAt(150, 50);
    EXPECT_FLOAT_EQ(LastMark()->bbox[2] - LastMark()->bbox[0], 7);
}

} // namespace

#include "workarea/cWorkAreaGestures.h"
#include "workarea/ToolModes.h"

namespace {

// A mark switched off while only colour 0 is active is on again when every colour is active: its
// off flag follows the colour combination, and everything that asks whether a mark is off (the
// marks tool's press, the delete tool, the fit range, border snapping, the turn for the least
// width) gets the answer the cut and the painting get.
TEST_F(RegMarks, AMarkIsOnOrOffTheSameForEveryoneAfterTheColoursChange)
{
    doc->viewRect[0] = doc->viewRect[1] = 0;
    doc->viewRect[2] = 400;
    doc->viewRect[3] = 300;
    marks->AddMarkAt(250, 150);          // a diamond beside the drawing, 245..255 x 145..155
    PathObject* m = LastMark();
    Colours(3, {0});
    doc->MatchColours();
    EXPECT_EQ(marks->ToggleMarkAtPoint(250, 150), 1);
    ASSERT_NE(marks->InActiveColor(m), 0);
    Colours(3, {0, 1, 2});
    doc->MatchColours();
    ASSERT_EQ(marks->InActiveColor(m), 0) << "on for every colour, as placed";
    EXPECT_EQ(m->flags & OBJ_MARK_OFF, 0u);

    doc->fitArea = 1;
    EXPECT_EQ(doc->GetEnabledBounds()[2], 255.0f) << "the fit range takes the mark in";
    EXPECT_EQ(doc->GetSegments()->SnapToMarkLine(260, true), 250.0f) << "borders snap to it";
    EXPECT_NEAR(toolmodes::WidthAtAngle(doc.get(), 0), 10.0, 1e-3) << "its width counts";

    // A press of the marks tool on it places a new mark; it does not switch this one off.
    cWorkAreaGestures g(doc.get());
    g.SetClientSize(400, 300);
    doc->SetModeWord1(0x10);
    doc->SetModeWord2(0);
    g.HandleMouse(cWorkAreaGestures::Mouse::LeftDown, 250, 300 - 1 - 150);
    g.HandleMouse(cWorkAreaGestures::Mouse::LeftUp, 250, 300 - 1 - 150);
    EXPECT_EQ(marks->InActiveColor(m), 0);
    EXPECT_NE(LastMark(), m) << "a new mark was placed";

    // The delete tool switches a mark that is on off first; it does not delete it.
    doc->SetModeWord2(0x20000);
    marks->SyncMarkAtPoint(250, 150);
    EXPECT_EQ(doc->GetMarks(), m);
    EXPECT_NE(marks->InActiveColor(m), 0);
    EXPECT_NE(m->flags & OBJ_MARK_OFF, 0u);
}

} // namespace

namespace {

// Which marks the cut would leave out: on, and reaching beyond the tiles (0..200 x 0..100).
TEST_F(RegMarks, MarksOutsideTheTilesAreCounted)
{
    doc->SetModeWord2(0x2000);   // the free mark tool: placed where clicked, no snapping
    marks->AddMarkAt(150, 50);
    EXPECT_EQ(marks->CountMarksOutsideTiles(), 0);
    marks->AddMarkAt(250, 50);   // beside the drawing
    EXPECT_EQ(marks->CountMarksOutsideTiles(), 1);
    marks->AddMarkAt(198, 20);   // half across the right edge: not cut whole
    EXPECT_EQ(marks->CountMarksOutsideTiles(), 2);
    marks->ToggleMarkAtPoint(250, 50);
    EXPECT_EQ(marks->CountMarksOutsideTiles(), 1) << "a mark switched off is not missed";
    Tiles({{0, 0, 100, 100}, {100, 0, 260, 100}});
    EXPECT_EQ(marks->CountMarksOutsideTiles(), 0);
    EXPECT_EQ(cRegMarks::MarksOutsideQuestion(2, false),
              "2 registration marks lie outside the drawing's tiles and would not be cut (or not whole). "
              "Switch on \"Fit area\" to cut marks beside the drawing with it.\n\nCut without them?");
    // With the fit area on, switching it on is no help: the tiles are laid out over the marks.
    EXPECT_EQ(cRegMarks::MarksOutsideQuestion(1, true),
              "1 registration mark lies outside the drawing's tiles and would not be cut (or not whole): the tiles "
              "were laid out before the drawing's area took the marks in.\n\nLay the tiles out anew over the "
              "drawing and its marks, and cut?");
}

} // namespace
