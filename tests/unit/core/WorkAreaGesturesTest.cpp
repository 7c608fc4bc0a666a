// Gesture tables: a tool (the two mode words), modifier keys, a script of mouse events, and the
// mode words and document change it must leave.
#include "ShapeBuilder.h"
#include "WorkAreaFixture.h"
#include "cutting/cWeedlines.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace shapes;

namespace {

using Rects = std::vector<std::vector<float>>;

// The drawing shared by the gesture tests: two squares, neither selected, on a 300 x 200 tile
// grid. One pixel equals one document unit here, so mouse positions can be read directly against
// the object and tile coordinates.
struct GestureDoc : WorkAreaDoc {
    PathObject* a = nullptr;   // (60, 60)-(90, 90)
    PathObject* b = nullptr;   // (200, 200)-(250, 250)
    GestureDoc() : WorkAreaDoc(400, 300)
    {
        StartList(doc);
        a = Rect(doc, 60, 60, 90, 90);
        b = Rect(doc, 200, 200, 250, 250);
        for (PathObject* o : {a, b})
            o->flags |= OBJ_ENABLED;
        doc.ApplyObjectOps(doc.GetObjects(), 15);
        // Three columns by two rows, which leaves a strip to the right of x = 300 and below y =
        // 200 without tiles. The squares lie apart from the tile borders, so a press near a border
        // is not a press on a shape.
        Grid({100, 100, 100}, {100, 100});
    }
    std::vector<int64_t> Band() const { return {doc.rubberBand[0], doc.rubberBand[1], doc.rubberBand[2], doc.rubberBand[3]}; }
    bool Selected(const PathObject* o) const { return (o->flags & OBJ_SELECTED) != 0; }
};

struct GestureCase {
    const char* name;
    // The mode words before the script runs. They are compared whole afterwards, so a drag bit
    // left behind fails a case just as a lost tool bit does.
    uint64_t mode0, mode1;
    bool shift, control;
    // Runs after the mode words and keys are set. A script may also check states that exist only
    // while the button is held.
    std::function<void(GestureDoc&)> script;
    uint64_t wantMode0, wantMode1;
    std::function<void(GestureDoc&)> check;
};

class Gestures : public ::testing::TestWithParam<GestureCase> {};

TEST_P(Gestures, LeaveModeWordsAndDocument)
{
    const GestureCase& c = GetParam();
    GestureDoc d;
    d.doc.modeWord1 = c.mode0;
    d.doc.modeWord2 = c.mode1;
    d.g.shiftHeld = c.shift;
    d.g.controlHeld = c.control;
    c.script(d);
    EXPECT_EQ(d.doc.modeWord1, c.wantMode0) << std::hex << d.doc.modeWord1;
    EXPECT_EQ(d.doc.modeWord2, c.wantMode1) << std::hex << d.doc.modeWord2;
    // Whatever the gesture was, even a refused one, it must have let go of the mouse state by the
    // end.
    EXPECT_EQ(d.g.dragging, 0);
    EXPECT_EQ(d.g.buttonDown, 0);
    c.check(d);
}

// Tiles are listed row by row, so tile i + 3 lies below tile i. Cases that must change nothing
// compare with this table, such as the border drag from 101 to 250, which would carry the line
// past the next border at 200.
const Rects kGrid = {{0, 0, 100, 100},   {100, 0, 200, 100},   {200, 0, 300, 100},
                     {0, 100, 100, 200}, {100, 100, 200, 200}, {200, 100, 300, 200}};

INSTANTIATE_TEST_SUITE_P(
    Table, Gestures,
    ::testing::Values(
        GestureCase{"measure_band", M0_MEASURE, 0, false, false,
                    [](GestureDoc& d) { d.Drag(50, 50, 150, 120); },
                    M0_MEASURE | M0_SELECTION_SHOWN, 0,
                    [](GestureDoc& d) {
                        // Without M1_SNAP the band stays as it was drawn, 150 - 50 = 100 wide and
                        // 120 - 50 = 70 high, and the square inside it is not selected.
                        EXPECT_EQ(d.Band(), (std::vector<int64_t>{50, 50, 150, 120}));
                        EXPECT_FLOAT_EQ(d.doc.measuredSize[0], 100);
                        EXPECT_FLOAT_EQ(d.doc.measuredSize[1], 70);
                        EXPECT_FALSE(d.Selected(d.a));
                    }},
        GestureCase{"measure_snap_selects_whole_objects", M0_MEASURE, M1_SNAP, false, false,
                    [](GestureDoc& d) { d.Drag(50, 50, 150, 120); },
                    M0_MEASURE | M0_SELECTION_SHOWN, M1_SNAP,
                    [](GestureDoc& d) {
                        // The band encloses the whole of the first square, so that one is selected
                        // and the band shrinks to its box. The measured width is then 90 - 60 = 30
                        // and not the 100 that was dragged.
                        EXPECT_TRUE(d.Selected(d.a));
                        EXPECT_FALSE(d.Selected(d.b));
                        EXPECT_EQ(d.Band(), (std::vector<int64_t>{60, 60, 90, 90}));
                        EXPECT_FLOAT_EQ(d.doc.measuredSize[0], 30);
                    }},
        GestureCase{"shift_at_release_switches_snapping_off", M0_MEASURE, M1_SNAP, true, false,
                    [](GestureDoc& d) { d.Drag(50, 50, 150, 120); },
                    M0_MEASURE | M0_SELECTION_SHOWN, 0,
                    [](GestureDoc& d) {
                        // The gesture starts with M1_SNAP set, but the expected second mode word
                        // is 0: Shift clears the bit itself, and the band is then treated as in
                        // the plain case.
                        EXPECT_FALSE(d.Selected(d.a));
                        EXPECT_EQ(d.Band(), (std::vector<int64_t>{50, 50, 150, 120}));
                    }},
        GestureCase{"measure_click_measures_the_tile", M0_MEASURE, 0, false, false,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_MEASURE | M0_SELECTION_SHOWN, 0,
                    [](GestureDoc& d) {
                        // A press and release at one point has no extent, so the band becomes the
                        // tile under the pointer, here the second one of the first row.
                        EXPECT_EQ(d.Band(), (std::vector<int64_t>{100, 0, 200, 100}));
                        EXPECT_FLOAT_EQ(d.doc.measuredSize[0], 100);
                        EXPECT_EQ(d.doc.GetDragFlag(), 1);
                    }},
        GestureCase{"handle_drag_moves_one_corner", M0_MEASURE | M0_SELECTION_SHOWN, 0, false, false,
                    [](GestureDoc& d) {
                        const int64_t band[4] = {100, 100, 200, 160};
                        std::copy(band, band + 4, d.doc.rubberBand);
                        // The press is 4 pixels outside the corner at (200, 160), within its
                        // handle box. The corner goes to the release point itself, without keeping
                        // that offset of 4, and the opposite corner stays at (100, 100).
                        d.Drag(204, 164, 250, 200);
                        EXPECT_EQ(d.g.handleIndex, 5);
                    },
                    M0_MEASURE | M0_SELECTION_SHOWN, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.Band(), (std::vector<int64_t>{100, 100, 250, 200})); }},
        GestureCase{"centre_drag_keeps_the_size_less_an_odd_pixel", M0_MEASURE | M0_SELECTION_SHOWN, 0, false, false,
                    [](GestureDoc& d) {
                        const int64_t band[4] = {100, 100, 201, 160};
                        std::copy(band, band + 4, d.doc.rubberBand);
                        // The frame is rebuilt around the release point from whole half sizes: 101
                        // / 2 = 50 and 60 / 2 = 30 give 250 - 50 = 200 to 300 and 230 - 30 = 200
                        // to 260. That is why the odd width of 101 comes out as 100.
                        d.Drag(150, 130, 250, 230);
                        EXPECT_EQ(d.g.handleIndex, 0);
                    },
                    M0_MEASURE | M0_SELECTION_SHOWN, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.Band(), (std::vector<int64_t>{200, 200, 300, 260})); }},
        GestureCase{"border_drag_moves_the_whole_line", M0_SELECT, 0, false, false,
                    [](GestureDoc& d) {
                        // One pixel beside the border at x = 100 is near enough to grab it. The
                        // drag bit is added to the tool's own bit, which has to survive until the
                        // release.
                        d.Press(101, 50);
                        EXPECT_EQ(d.doc.modeWord1, M0_SELECT | M0_BORDER_DRAG);
                        d.Move(130, 50);
                        EXPECT_NE(d.g.dragLine[0], 0) << "a preview line while dragging";
                        d.Release(130, 50);
                    },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        // The line moves in both rows although the pointer was only in the upper
                        // one. The tiles on either side change together, so no gap or overlap
                        // appears at x = 130.
                        EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 130, 100},
                                                    {130, 0, 200, 100},
                                                    {200, 0, 300, 100},
                                                    {0, 100, 130, 200},
                                                    {130, 100, 200, 200},
                                                    {200, 100, 300, 200}}));
                    }},
        GestureCase{"border_drag_with_ctrl_moves_one_tile", M0_SELECT, 0, false, true,
                    [](GestureDoc& d) { d.Drag(101, 50, 130, 50); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        Rects want = kGrid;
                        // With Ctrl just the two tiles of the pointer's row change; the row below
                        // keeps its border at 100.
                        want[0][2] = want[1][0] = 130;
                        EXPECT_EQ(d.Tiles(), want);
                    }},
        GestureCase{"refused_border_drag_moves_nothing", M0_SELECT, 0, false, false,
                    [](GestureDoc& d) { d.Drag(101, 50, 250, 50); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.Tiles(), kGrid); }},
        GestureCase{"row_border_drag", M0_SELECT, 0, false, false,
                    [](GestureDoc& d) { d.Drag(50, 101, 50, 140); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        for (int i = 0; i < 3; ++i) {
                            // The lower edge of each tile in the first row and the upper edge of
                            // the tile below it move as one, in all three columns.
                            EXPECT_FLOAT_EQ(d.Tiles()[i][3], 140);
                            EXPECT_FLOAT_EQ(d.Tiles()[i + 3][1], 140);
                        }
                    }},
        GestureCase{"split_line_through_a_column", M0_SELECT, M1_SPLIT, false, false,
                    [](GestureDoc& d) {
                        // The point is in the middle of a tile, away from any border, so the press
                        // starts a new line instead of grabbing an old one.
                        d.Press(150, 50);
                        EXPECT_EQ(d.doc.modeWord1, M0_SELECT | M0_NEW_SPLIT);
                        d.Release(150, 50);
                    },
                    M0_SELECT, M1_SPLIT,
                    [](GestureDoc& d) {
                        // The line cuts the middle column in both rows, adding two tiles to the
                        // six. The second row then starts at index 4, which makes tile 5 the left
                        // half there. With Ctrl, in the next case, one tile is cut and the count
                        // is 7.
                        ASSERT_EQ(d.seg->GetTileCount(), 8);
                        EXPECT_FLOAT_EQ(d.Tiles()[1][2], 150);
                        EXPECT_FLOAT_EQ(d.Tiles()[2][0], 150);
                        EXPECT_FLOAT_EQ(d.Tiles()[5][2], 150);
                    }},
        GestureCase{"split_line_with_ctrl_only_here", M0_SELECT, M1_SPLIT, false, true,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_SELECT, M1_SPLIT,
                    [](GestureDoc& d) { EXPECT_EQ(d.seg->GetTileCount(), 7); }},
        GestureCase{"shift_split_is_horizontal", M0_SELECT, M1_SPLIT, true, false,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_SELECT, M1_SPLIT,
                    [](GestureDoc& d) {
                        // A horizontal line at y = 50 cuts the three tiles of the first row, so 6
                        // + 3 = 9.
                        EXPECT_EQ(d.seg->GetTileCount(), 9);
                        EXPECT_FLOAT_EQ(d.Tiles()[0][3], 50);
                    }},
        GestureCase{"overlap_tool_moves_only_the_grabbed_edge", 0, M1_OVERLAP, false, false,
                    [](GestureDoc& d) { d.Drag(101, 50, 120, 50); },
                    0, M1_OVERLAP,
                    [](GestureDoc& d) {
                        // The left tiles of both rows grow to 120 while the tile to the right
                        // still begins at 100, which leaves the two sharing a strip 20 wide.
                        EXPECT_FLOAT_EQ(d.Tiles()[0][2], 120);
                        EXPECT_FLOAT_EQ(d.Tiles()[1][0], 100);
                        EXPECT_FLOAT_EQ(d.Tiles()[3][2], 120);
                    }},
        GestureCase{"tile_on_off_click", M0_TILE_ONOFF, 0, false, false,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_TILE_ONOFF, 0,
                    [](GestureDoc& d) {
                        EXPECT_EQ(d.seg->GetTileFlags()[1], TILE_NOT_CUT);
                        EXPECT_EQ(d.seg->GetTileFlags()[0], 0);
                    }},
        GestureCase{"tile_on_off_shift_keeps_the_column", M0_TILE_ONOFF, 0, true, false,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_TILE_ONOFF, 0,
                    [](GestureDoc& d) {
                        // The click is in the middle column. Its two tiles, 1 and 4, keep 0 and
                        // the four others are marked.
                        const int32_t want[6] = {1, 0, 1, 1, 0, 1};
                        for (int i = 0; i < 6; ++i)
                            EXPECT_EQ(d.seg->GetTileFlags()[i], want[i]) << i;
                    }},
        GestureCase{"tile_on_off_ctrl_keeps_the_row", M0_TILE_ONOFF, 0, false, true,
                    [](GestureDoc& d) { d.Drag(150, 50, 150, 50); },
                    M0_TILE_ONOFF, 0,
                    [](GestureDoc& d) {
                        // Here the row of the clicked tile is spared, so the marks fall on the
                        // three tiles of the second row.
                        const int32_t want[6] = {0, 0, 0, 1, 1, 1};
                        for (int i = 0; i < 6; ++i)
                            EXPECT_EQ(d.seg->GetTileFlags()[i], want[i]) << i;
                    }},
        GestureCase{"locked_tile_stays", M0_TILE_ONOFF, 0, false, false,
                    [](GestureDoc& d) {
                        // The lock is set before the click, which must then neither replace it nor
                        // add another flag to it.
                        d.seg->GetTileFlags()[1] = TILE_LOCKED;
                        d.Drag(150, 50, 150, 50);
                    },
                    M0_TILE_ONOFF, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.seg->GetTileFlags()[1], TILE_LOCKED); }},
        GestureCase{"right_click_switches_a_tile_back_on", M0_TILE_ONOFF, 0, false, false,
                    [](GestureDoc& d) {
                        d.seg->GetTileFlags()[4] = TILE_NOT_CUT;
                        d.seg->GetTileFlags()[5] = TILE_LOCKED;
                        // The first click hits tile 4, which was only switched off and returns to
                        // 0. The second hits the locked tile 5, which a right click does not
                        // release either.
                        d.RightClick(150, 150);
                        d.RightClick(250, 150);
                    },
                    M0_TILE_ONOFF, 0,
                    [](GestureDoc& d) {
                        EXPECT_EQ(d.seg->GetTileFlags()[4], 0);
                        EXPECT_EQ(d.seg->GetTileFlags()[5], TILE_LOCKED);
                    }},
        GestureCase{"right_click_merges_rows_first", M0_SELECT, 0, false, false,
                    [](GestureDoc& d) { d.RightClick(101, 102); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        // The point (101, 102) is close to a column line and a row line at once.
                        // The row line goes and the column line stays, leaving three tiles of full
                        // height.
                        EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 100, 200}, {100, 0, 200, 200}, {200, 0, 300, 200}}));
                    }},
        GestureCase{"right_click_removes_a_column_line", M0_SELECT, 0, false, false,
                    [](GestureDoc& d) { d.RightClick(102, 50); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        // At (102, 50) only the column line at x = 100 is in reach. It is removed
                        // over the whole height, so the first two tiles merge in both rows.
                        EXPECT_EQ(d.Tiles(), (Rects{{0, 0, 200, 100},
                                                    {200, 0, 300, 100},
                                                    {0, 100, 200, 200},
                                                    {200, 100, 300, 200}}));
                    }},
        GestureCase{"right_click_with_ctrl_removes_only_beside_the_tile", M0_SELECT, 0, false, true,
                    [](GestureDoc& d) { d.RightClick(102, 50); },
                    M0_SELECT, 0,
                    [](GestureDoc& d) {
                        // Just the upper pair merges, 6 - 1 = 5. The first row now has two tiles,
                        // so index 3 is the second tile of the lower row, still with its old left
                        // edge.
                        EXPECT_EQ(d.seg->GetTileCount(), 5);
                        EXPECT_EQ(d.Tiles()[0], (std::vector<float>{0, 0, 200, 100}));
                        EXPECT_EQ(d.Tiles()[3], (std::vector<float>{100, 100, 200, 200}));
                    }},
        GestureCase{"zoom_rectangle_keeps_the_view_proportions", M0_ZOOM | M0_ZOOM_IN, 0, false, false,
                    [](GestureDoc& d) {
                        // A client area twice as wide as high makes the correction visible, since
                        // the drag below is square.
                        d.g.SetClientSize(400, 200);
                        d.h = 200;
                        d.Press(100, 100);
                        d.Move(160, 40);
                        // The drag covers 60 by 60 pixels. To match 400 : 200 the height is kept
                        // and the width becomes 60 * 2 = 120, so the right edge is at 220. The
                        // upward direction of the drag is kept too.
                        EXPECT_EQ(d.Band(), (std::vector<int64_t>{100, 100, 220, 40}));
                        d.Release(160, 40);
                    },
                    M0_ZOOM | M0_ZOOM_IN, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.doc.CountViewHistory(), 1u); }},
        GestureCase{"right_release_in_zoom_goes_back", M0_ZOOM | M0_ZOOM_IN, 0, false, false,
                    [](GestureDoc& d) {
                        // Gives the right button one stored view to go back to; the check is that
                        // the history is empty afterwards.
                        d.doc.PushView();
                        d.RightClick(10, 10);
                    },
                    M0_ZOOM | M0_ZOOM_IN, 0,
                    [](GestureDoc& d) { EXPECT_EQ(d.doc.CountViewHistory(), 0u); }},
        GestureCase{"special_band_selects_and_right_release_recolours", M0_SPECIAL, M1_MARKS_RIGHT | M1_SNAP, false,
                    false,
                    [](GestureDoc& d) {
                        d.Drag(50, 50, 150, 120);
                        EXPECT_TRUE(d.Selected(d.a));
                        // The point lies outside both squares, so the recolouring goes by
                        // selection and not by what is under the pointer.
                        d.RightClick(300, 290);
                    },
                    M0_SPECIAL | M0_SELECTION_SHOWN, M1_MARKS_RIGHT | M1_SNAP,
                    [](GestureDoc& d) {
                        // The colour value is in the lower 24 bits and the kind of colour in the
                        // bits above them. The unselected square stays black, and the recoloured
                        // one loses its selection.
                        EXPECT_EQ(d.a->fillColour, 5178u | (uint64_t(COLOUR_RECOLOURED) << 24));
                        EXPECT_EQ(d.b->fillColour, kBlack);
                        EXPECT_FALSE(d.Selected(d.a));
                        EXPECT_EQ(d.doc.IsRecoloured(), 1);
                    }}),
    [](const ::testing::TestParamInfo<GestureCase>& i) { return std::string(i.param.name); });

TEST(GestureWeedLines, ClickBuildsALineAndTheSelectToolMovesIt)
{
    GestureDoc d;
    // The test keeps ownership and lends the document a plain pointer. The document deletes what
    // its weedlines field points to, so the field has to be set to null before the test ends.
    auto weed = std::make_unique<cWeedlines>(&d.doc);
    d.doc.weedlines = weed.get();
    d.doc.modeWord1 = M0_WEED | M0_WEED_HORIZONTAL;
    d.doc.modeWord2 = M1_MARKS_RIGHT | M1_WEED_TOOL;
    // A click is enough: the horizontal tool builds its line through the release point, so both y
    // values of its box are 150.
    d.Drag(150, 150, 150, 150);
    EXPECT_EQ(d.doc.modeWord1, M0_WEED | M0_WEED_HORIZONTAL);
    PathObject* line = d.doc.GetWeedLineList();
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->bbox[1], 150);
    EXPECT_FLOAT_EQ(line->bbox[3], 150);

    // The select tool: hovering shows the line can move, a drag moves it.
    d.doc.modeWord1 = M0_SELECT;
    d.doc.modeWord2 = 0;
    // One pixel off the line still counts as over it. The cursor points up and down because a
    // horizontal line can move only that way, and the hover bit is the one change to the mode
    // words.
    d.Move(50, 151);
    EXPECT_EQ(d.g.shownCursor, cWorkAreaGestures::CursorSizeNS);
    const uint64_t before0 = d.doc.modeWord1, before1 = d.doc.modeWord2;
    EXPECT_EQ(before1, uint64_t(M1_WEED_HOVER));
    d.Press(50, 151);
    EXPECT_TRUE(d.doc.modeWord1 & M0_WEED_DRAG);
    // While it is dragged the line is not in the list, so code that walks the list during a drag
    // does not meet it. The release puts it back at its new height.
    EXPECT_EQ(d.doc.GetWeedLineList(), nullptr) << "the grabbed line is taken up";
    d.Move(50, 170);
    d.Release(50, 170);
    // The drag bit is gone and the hover bit is back, because the pointer ends on the line it has
    // just moved.
    EXPECT_EQ(d.doc.modeWord1, before0);
    EXPECT_EQ(d.doc.modeWord2, before1);
    line = d.doc.GetWeedLineList();
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->bbox[1], 170);

    // The right button in tool mode 0 removes it.
    d.RightClick(50, 170);
    EXPECT_EQ(d.doc.GetWeedLineList(), nullptr);
    // The unique_ptr is about to delete the object, and the document must not delete it a second
    // time.
    d.doc.weedlines = nullptr;
}

// Each weed-line tool draws its own direction, and Shift the other one: the guide line while the
// button is held and the line built at the release agree. Hovering over a line on the way (which
// turns the horizontal bit to that line's direction) does not change what the tool draws. The
// release lies on the square (60, 60)-(90, 90), or beside it for the short line, which runs only
// between shapes.
TEST(GestureWeedLines, EachToolDrawsItsDirectionAndShiftTheOther)
{
    // One row for each tool, with the direction it draws by itself. Shift and an earlier hover are
    // varied in the loops below, so each row is run four times.
    struct Case {
        const char* tool;
        uint64_t mode0, mode1;
        bool vertical;   // without Shift
        int64_t x, y;    // the release
    } tools[] = {
        {"horizontal", M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_WEED_TOOL, false, 75, 76},
        {"vertical", M0_WEED | M0_WEED_VERTICAL, M1_MARKS_RIGHT | M1_WEED_TOOL, true, 75, 76},
        {"short", M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_SHORT, false, 125, 126},
        {"inverted", M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_INVERTED | M1_DETAILED, false, 75, 76},
        {"detailed", M0_WEED | M0_WEED_HORIZONTAL, M1_MARKS_RIGHT | M1_DETAILED, false, 75, 76},
    };
    for (const Case& c : tools)
        for (bool shift : {false, true})
            for (bool hoveredFirst : {false, true}) {
                SCOPED_TRACE(std::string(c.tool) + (shift ? " with Shift" : "") +
                             (hoveredFirst ? ", over a line first" : ""));
                // A fresh drawing for each combination, so lines and mode bits from one run cannot
                // reach the next.
                GestureDoc d;
                d.doc.weedlines = new cWeedlines(&d.doc);   // the document deletes it
                d.doc.modeWord1 = c.mode0;
                d.doc.modeWord2 = c.mode1;
                if (hoveredFirst) {
                    // A horizontal and a vertical line already stand; the pointer passes both.
                    d.doc.modeWord1 = M0_WEED | M0_WEED_HORIZONTAL;
                    d.doc.modeWord2 = M1_MARKS_RIGHT | M1_WEED_TOOL;
                    // The horizontal tool makes the line at y = 180, and with Shift the one at x =
                    // 280. Both stay clear of the release points, so they cannot be taken for the
                    // line under test.
                    d.Drag(20, 180, 20, 180);
                    d.g.shiftHeld = true;
                    d.Drag(280, 20, 280, 20);
                    d.g.shiftHeld = false;
                    d.doc.modeWord1 = c.mode0;
                    d.doc.modeWord2 = c.mode1;
                    // The line of the other direction is passed last.
                    if (c.vertical) {
                        // The last line passed is the one that could mislead the tool. For a
                        // vertical tool that is the horizontal line, and the cursor check proves
                        // that the pointer really was over it.
                        d.Move(280, 50);
                        d.Move(50, 180);
                        ASSERT_EQ(d.g.shownCursor, cWorkAreaGestures::CursorSizeNS);
                    } else {
                        d.Move(50, 180);
                        d.Move(280, 50);
                        ASSERT_EQ(d.g.shownCursor, cWorkAreaGestures::CursorSizeWE);
                    }
                }
                const PathObject* before = d.doc.GetWeedLineList();
                // Counted before the press, since lines from the hover step may already be in the
                // list.
                std::size_t count = 0;
                for (const PathObject* o = before; o; o = o->nextObject)
                    ++count;
                d.g.shiftHeld = shift;
                // The press is one pixel off the release in both directions, so a guide line or a
                // new line that stuck to the press point would fail the checks.
                d.Press(c.x - 1, c.y - 1);
                d.Move(c.x, c.y);
                // Shift flips the tool's own direction: vertical with Shift is horizontal, and
                // horizontal with Shift is vertical.
                const bool vertical = c.vertical != shift;
                // Holds two end points as x, y, x, y. A vertical guide therefore has equal entries
                // 0 and 2 and different entries 1 and 3; for a horizontal one it is the other way
                // round.
                const int64_t* guide = d.g.dragLine;
                if (vertical) {
                    EXPECT_EQ(guide[0], c.x);
                    EXPECT_EQ(guide[2], c.x);
                    EXPECT_NE(guide[1], guide[3]) << "a vertical guide line across the view";
                } else {
                    EXPECT_EQ(guide[1], c.y);
                    EXPECT_EQ(guide[3], c.y);
                    EXPECT_NE(guide[0], guide[2]) << "a horizontal guide line across the view";
                }
                d.Release(c.x, c.y);
                d.g.shiftHeld = false;
                // The new line is the one the guide showed.
                std::vector<const PathObject*> added;
                // This walks the whole list, so lines from the hover step are collected along with
                // the new ones.
                for (const PathObject* o = d.doc.GetWeedLineList(); o; o = o->nextObject)
                    added.push_back(o);
                ASSERT_GT(added.size(), count);
                bool found = false;
                for (const PathObject* o : added) {
                    const float* b = o->bbox;
                    // A line is known by its box: a vertical one has both x values at the release
                    // point and some height, a horizontal one both y values and some width. The
                    // extent must be positive, so a line shrunk to a point does not count.
                    if (vertical ? (b[0] == c.x && b[2] == c.x && b[3] > b[1])
                                 : (b[1] == c.y && b[3] == c.y && b[2] > b[0]))
                        found = true;
                    EXPECT_FALSE(vertical ? (b[1] == c.y && b[3] == c.y) : (b[0] == c.x && b[2] == c.x))
                        << "no line in the other direction through the release point";
                }
                EXPECT_TRUE(found);
                // The horizontal bit is left out of the comparison because hovering may turn it to
                // the direction of the line passed.
                EXPECT_EQ(d.doc.modeWord1 & (M0_WEED | M0_WEED_VERTICAL), c.mode0 & (M0_WEED | M0_WEED_VERTICAL))
                    << "the tool stays the tool it was";
            }
}

TEST(GestureState, ALostCaptureEndsTheDragAndChangesNothing)
{
    GestureDoc d;
    d.doc.modeWord1 = M0_SELECT;
    d.Press(101, 50);
    d.Move(130, 50);
    ASSERT_EQ(d.doc.modeWord1, M0_SELECT | M0_BORDER_DRAG);
    d.g.CaptureLost();
    EXPECT_EQ(d.doc.modeWord1, M0_SELECT);
    EXPECT_EQ(d.g.dragging, 0);
    EXPECT_TRUE(d.g.requests.refresh && d.g.requests.resetOverlay);
    // The button is in fact still down when the capture is lost, so its release arrives later. It
    // must find no drag to finish; otherwise the border would move to 130 after all.
    d.Release(130, 50);
    EXPECT_EQ(d.Tiles(), kGrid) << "a release after the lost capture moves nothing";

    // A lost handle drag puts the frame back.
    GestureDoc e;
    e.doc.modeWord1 = M0_MEASURE | M0_SELECTION_SHOWN;
    const int64_t band[4] = {100, 100, 200, 160};
    std::copy(band, band + 4, e.doc.rubberBand);
    // Grabs the lower right corner by its handle. The expected frame is the one from before the
    // press, so neither the grab nor the move may leave a trace in the band.
    e.Press(204, 164);
    e.Move(260, 220);
    e.g.CaptureLost();
    EXPECT_EQ(e.Band(), (std::vector<int64_t>{100, 100, 200, 160}));
    EXPECT_EQ(e.doc.modeWord1, M0_MEASURE | M0_SELECTION_SHOWN);
}

TEST(GestureState, WithoutADrawingAPressDoesNothing)
{
    GestureDoc d;
    // With no colours the document counts as having no drawing. The drag is then ignored: no band,
    // no M0_SELECTION_SHOWN and no request to redraw.
    d.doc.colourCount = 0;
    d.doc.modeWord1 = M0_MEASURE;
    d.Drag(10, 10, 100, 100);
    EXPECT_EQ(d.doc.modeWord1, M0_MEASURE);
    EXPECT_FALSE(d.g.requests.refresh);
}

TEST(GestureState, RecolourCounterAdvancesWithNothingSelected)
{
    GestureDoc d;
    d.doc.modeWord1 = M0_SPECIAL;
    d.RightClick(300, 290);
    // Each right release moves the counter on by 2500, whether or not anything was recoloured. The
    // next colours are therefore 5178 + 2500 = 7678 and 5178 + 5000 = 10178.
    EXPECT_EQ(d.g.recolourCounter, 2500u);
    d.a->flags |= OBJ_SELECTED;
    d.RightClick(300, 290);
    EXPECT_EQ(d.a->fillColour & 0xffffff, 7678u);   // red 254, green 29, blue 0
    // An object without a first colour gets the colour as its second one.
    d.b->fillColour |= uint64_t(COLOUR_NO_FILL) << 24;
    // Only the second square has to be selected here; the recolouring before it cleared the
    // selection of the first one.
    d.b->flags |= OBJ_SELECTED;
    d.RightClick(300, 290);
    EXPECT_EQ(ColourKind(d.b->fillColour), uint64_t(COLOUR_RECOLOURED_NF));
    // An outline's new colour stays an outline colour, which the colour table shows and cuts.
    EXPECT_EQ(d.b->strokeColour & 0xffffff, 10178u);
    // The kind differs between the two fields: the fill is marked as recoloured without a fill,
    // while the stroke keeps COLOUR_NO_FILL next to its new colour.
    EXPECT_EQ(ColourKind(d.b->strokeColour), uint64_t(COLOUR_NO_FILL));
}

TEST(GestureCursor, ToolsAndBorders)
{
    GestureDoc d;
    struct Case {
        uint64_t mode0, mode1;
        int64_t x, y;
        int cursor;
    };
    // The point (101, 50) is beside a column border, (50, 101) beside a row border and (50, 50)
    // inside a tile. The same border gives a sizing cursor to the select and overlap tools but the
    // plain arrow to the measuring tool, which cannot move it.
    const Case cases[] = {
        {M0_SELECT, 0, 101, 50, cWorkAreaGestures::CursorSizeWE},
        {M0_SELECT, 0, 50, 101, cWorkAreaGestures::CursorSizeNS},
        {M0_SELECT, 0, 50, 50, cWorkAreaGestures::CursorArrow},
        {M0_MEASURE, 0, 101, 50, cWorkAreaGestures::CursorArrow},
        {M0_MEASURE, 0, 50, 50, cWorkAreaGestures::CursorMeasure},
        {M0_ZOOM | M0_ZOOM_IN, 0, 50, 50, cWorkAreaGestures::CursorZoom},
        {M0_MARKS, 0, 50, 50, cWorkAreaGestures::CursorMark},
        {0, M1_OVERLAP, 101, 50, cWorkAreaGestures::CursorSizeWE},
    };
    // One document serves all rows, so each move has to set the cursor afresh and not keep the one
    // from the row before.
    for (const Case& c : cases) {
        d.doc.modeWord1 = c.mode0;
        d.doc.modeWord2 = c.mode1;
        d.Move(c.x, c.y);
        EXPECT_EQ(d.g.shownCursor, c.cursor) << std::hex << c.mode0 << " at " << std::dec << c.x << "," << c.y;
    }
}

TEST(GestureGeometry, BandProportionsAndHandleBoxes)
{
    GestureDoc d;
    // A collapsed work area keeps the band as it is.
    d.g.SetClientSize(400, 0);
    // Drawn from the lower left to the upper right, 60 by 60 pixels. With a client height of 0
    // there is no ratio to apply.
    const int64_t band[4] = {100, 100, 160, 40};
    std::copy(band, band + 4, d.doc.rubberBand);
    d.g.UpdateRubberBand(2, 0);
    EXPECT_EQ(d.Band(), (std::vector<int64_t>{100, 100, 160, 40}));
    d.g.SetClientSize(400, 200);
    d.g.UpdateRubberBand(2, 0);
    // Once the client area is 400 by 200 the same call widens the band to 60 * 2 = 120, from 100
    // to 220.
    EXPECT_EQ(d.Band(), (std::vector<int64_t>{100, 100, 220, 40}));

    const int64_t frame[4] = {100, 100, 200, 160};
    std::copy(frame, frame + 4, d.doc.rubberBand);
    d.doc.modeWord1 = M0_MEASURE;
    // If this failed there would be no boxes worth comparing, so the test stops here instead of
    // going on.
    ASSERT_TRUE(d.g.UpdateSelectionHandles(0));
    // Frame (100, 101, 201, 160): corners just outside it, the centre box 16 pixels.
    const int64_t want[9][4] = {{93, 102, 101, 94},   {147, 102, 155, 94},  {201, 102, 209, 94},
                                {93, 160, 101, 168},  {147, 160, 155, 168}, {201, 160, 209, 168},
                                {101, 127, 93, 135},  {201, 127, 209, 135}, {159, 139, 143, 123}};
    // The corners are compared in the order they are stored, which is not sorted: the first box
    // runs from y = 102 to 94, and the centre box from x = 159 to 143. The eight outer boxes are 8
    // pixels on a side.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(std::vector<int64_t>(d.g.handleBoxes[i], d.g.handleBoxes[i] + 4),
                  std::vector<int64_t>(want[i], want[i] + 4))
            << "box " << i + 1;
    // Below 20 pixels no handles are drawn.
    const int64_t small[4] = {100, 100, 118, 160};
    // Only the width, 118 - 100 = 18, is under the limit; the height of 60 would do. One short
    // side is enough to drop the handles.
    std::copy(small, small + 4, d.doc.rubberBand);
    EXPECT_FALSE(d.g.UpdateSelectionHandles(0));
    d.g.ResetOverlayState();
    // After the reset the stored boxes and the remembered band are back to zero, so nothing of the
    // old frame is left to hit or to compare with.
    EXPECT_EQ(d.g.handleBoxes[4][2], 0);
    EXPECT_EQ(d.g.lastBand[2], 0);
}

} // namespace
