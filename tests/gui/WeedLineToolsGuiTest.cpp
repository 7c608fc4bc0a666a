// The weed-line tools in the main window, used with the mouse: the "Vertical weed line" tool draws a
// vertical line where the button is let go and the horizontal tool a horizontal one; with Shift
// held each draws the other direction.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cSegments.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

using guitest::Pump;

class WeedLineTools : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override { return {{"Rotate90", GetParam() ? "1" : "0"}}; }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("gui/colours.svg"));
        // The weed-line tools, from the tools bar.
        ClickBarTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 4);
        ASSERT_EQ(frame->GetToolMode(), 4);
    }
    static void ClickBarTool(wxAuiToolBar* bar, int id)
    {
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->FindTool(id)) << id;
        const wxRect r = bar->GetToolRect(id);
        guitest::ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    // The weed lines the drawing holds, as their boxes.
    std::vector<std::vector<float>> Lines() const
    {
        std::vector<std::vector<float>> out;
        for (const PathObject* o = doc.GetWeedLineList(); o && o->firstNode; o = o->nextObject)
            out.push_back({o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3]});
        return out;
    }
    // A drag on the work area from a quarter to the middle of its width, a third of its height
    // down, with Shift held or not; the boxes of the weed lines it added.
    std::vector<std::vector<float>> DragOnTheDrawing(bool shift)
    {
        wxWindow* area = frame->GetWorkArea();
        const wxSize s = area->GetClientSize();
        const wxPoint from = area->ClientToScreen(wxPoint(s.x / 4, s.y / 3));
        const wxPoint to = area->ClientToScreen(wxPoint(s.x / 2, s.y / 3 + 7));
        const std::size_t before = Lines().size();
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        Pump(3000, [&] { return wxGetMousePosition() == from; });
        if (shift) {
            sim.KeyDown(WXK_SHIFT);
            Pump(3000, [&] { return frame->shiftHeld != 0; });
        }
        sim.MouseDown();
        Pump(3000, [&] { return area->HasCapture(); });
        sim.MouseMove(to);
        Pump(3000, [&] { return wxGetMousePosition() == to; });
        sim.MouseUp();
        Pump(3000, [&] { return !area->HasCapture(); });
        if (shift) {
            sim.KeyUp(WXK_SHIFT);
            Pump(3000, [&] { return frame->shiftHeld == 0; });
        }
        Pump(3000, [&] { return Lines().size() > before; });
        std::vector<std::vector<float>> all = Lines();
        return std::vector<std::vector<float>>(all.begin() + std::min(before, all.size()), all.end());
    }
    static void ExpectDirection(const std::vector<std::vector<float>>& added, bool vertical)
    {
        ASSERT_FALSE(added.empty()) << "a weed line was drawn";
        for (const auto& b : added) {
            if (vertical) {
                EXPECT_EQ(b[0], b[2]) << "a vertical line";
                EXPECT_GT(b[3], b[1]);
            } else {
                EXPECT_EQ(b[1], b[3]) << "a horizontal line";
                EXPECT_GT(b[2], b[0]);
            }
        }
    }
};

TEST_P(WeedLineTools, EachToolDrawsItsOwnDirectionAndShiftTheOther)
{
    wxAuiToolBar* bar = frame->GetContextToolBar();
    // "Vertical weed line".
    ClickBarTool(bar, ID_CONTEXT_FIRST + 1);
    ASSERT_EQ(doc.GetModeWord1() & (M0_WEED | M0_WEED_VERTICAL), uint64_t(M0_WEED | M0_WEED_VERTICAL));
    {
        SCOPED_TRACE("the vertical tool");
        ExpectDirection(DragOnTheDrawing(false), true);
    }
    {
        SCOPED_TRACE("the vertical tool with Shift");
        ExpectDirection(DragOnTheDrawing(true), false);
    }
    // "Horizontal weed line".
    ClickBarTool(bar, ID_CONTEXT_FIRST);
    ASSERT_EQ(doc.GetModeWord1() & (M0_WEED | M0_WEED_VERTICAL), uint64_t(M0_WEED));
    {
        SCOPED_TRACE("the horizontal tool");
        ExpectDirection(DragOnTheDrawing(false), false);
    }
    {
        SCOPED_TRACE("the horizontal tool with Shift");
        ExpectDirection(DragOnTheDrawing(true), true);
    }
}

// A vertical weed line drawn with its tool, then the tile on/off tool clicked a pixel beside it: the
// tile there is switched off and on again, and the line stays where it was, vertical.
TEST_P(WeedLineTools, TheTileOnOffToolBesideAWeedLineSwitchesTheTileAndLeavesTheLine)
{
    ClickBarTool(frame->GetContextToolBar(), ID_CONTEXT_FIRST + 1);
    // One line, in pieces where the drawing leaves room.
    const auto added = DragOnTheDrawing(false);
    ASSERT_FALSE(added.empty());
    const auto lines = Lines();
    const float x = added[0][0], y = (added[0][1] + added[0][3]) / 2;
    // The tile tools, and their on/off tool.
    ClickBarTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 1);
    ClickBarTool(frame->GetContextToolBar(), ID_CONTEXT_FIRST + 5);
    ASSERT_EQ(doc.GetModeWord1() & 0xff, uint64_t(M0_TILE_ONOFF));
    cSegments* seg = doc.GetSegments();
    int64_t t = -1;
    for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
        const float* r = seg->GetTileRects()[i];
        if (r[0] <= x && x < r[2] && r[1] <= y && y <= r[3])
            t = i;
    }
    ASSERT_GE(t, 0) << "the line lies in a tile";
    const float* r = seg->GetTileRects()[t];
    // A pixel beside the line, towards the middle of its tile.
    const int side = x - r[0] < r[2] - x ? 1 : -1;
    wxWindow* area = frame->GetWorkArea();
    const int h = area->GetClientSize().y;
    const wxPoint at(int(doc.DocToDeviceX(x)) + side, h - 1 - int(doc.DocToDeviceY(y)));
    for (const bool off : {true, false}) {
        guitest::ClickOn(area, at);
        Pump(3000, [&] { return ((seg->GetTileFlags()[t] & TILE_NOT_CUT) != 0) == off; });
        EXPECT_EQ((seg->GetTileFlags()[t] & TILE_NOT_CUT) != 0, off) << "tile " << t;
        EXPECT_EQ(Lines(), lines) << "the weed line stays where it was drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, WeedLineTools, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
