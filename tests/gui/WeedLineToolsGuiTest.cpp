// The weed-line tools in the main window, used with the mouse: the "Vertical weed line" tool draws a
// vertical line where the button is let go and the horizontal tool a horizontal one; with Shift
// held each draws the other direction.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "document/ModeWords.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/uiaction.h>

#include <cmath>
#include <fstream>
#include <iterator>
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

// The sign of letters and shapes with something drawn behind them, written as an SVG file and
// opened: a band framing it (a filled ring in a colour of its own), or a panel filling it.
class WeedLinesBehind : public WeedLineTools {
protected:
    void OpenWith(const std::string& behind)
    {
        std::string svg = guitest::ReadBytes(guitest::Fixture("svg/letters-colours.svg"));
        const size_t first = svg.find("<path");
        svg.insert(first, behind + "\n  ");
        const wxString path = home + "/behind.svg";
        std::ofstream(path.ToStdString()) << svg;
        Open(path);
        // Opening a drawing takes the tool back to selecting: the weed-line tools again.
        ClickBarTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 4);
        ClickBarTool(frame->GetContextToolBar(), ID_CONTEXT_FIRST);   // "Horizontal weed line"
        ASSERT_EQ(doc.GetModeWord1() & (M0_WEED | M0_WEED_VERTICAL), uint64_t(M0_WEED));
    }
    // A click of the tool on the work area at a point of the drawing as the SVG file gives it
    // (300 x 100 with y downward).
    void ClickAt(double x, double y)
    {
        const float* r = doc.GetRange();
        const double dx = r[0] + (r[2] - r[0]) * x / 300, dy = r[3] - (r[3] - r[1]) * y / 100;
        wxWindow* area = frame->GetWorkArea();
        const int h = area->GetClientSize().y;
        guitest::ClickOn(area, wxPoint(int(doc.DocToDeviceX(dx)), h - 1 - int(doc.DocToDeviceY(dy))));
        Pump(300);
    }
    // The drawing's x of a length along it in the SVG file's units.
    double X(double x) const { return doc.GetRange()[0] + (doc.GetRange()[2] - doc.GetRange()[0]) * x / 300; }
};

// A horizontal weed line through the letters of a framed sign runs between the frame and the
// letters and between the letters and shapes, never through the frame's band.
TEST_P(WeedLinesBehind, AFramedSignGetsItsLinesInsideTheFrame)
{
    OpenWith("<path fill='#6030a0' fill-rule='evenodd' d='M0 0 H300 V100 H0 Z M3 3 V97 H297 V3 Z'/>");
    guitest::MessageRecorder messages;
    ClickAt(150, 40);
    const auto lines = Lines();
    // From the band to the H, between the H, the O, the L, the square, the disc, the triangle, and
    // on to the band.
    const double disc = std::sqrt(20.0 * 20 - 10 * 10);   // the disc's half width 10 above its centre
    const double gaps[][2] = {{3, 10}, {50, 63}, {107, 115}, {125, 170}, {200, 230 - disc}, {230 + disc, 270}, {280, 297}};
    ASSERT_EQ(lines.size(), std::size(gaps)) << "one line in each gap inside the frame";
    const double tol = (X(1) - X(0)) * 1.5;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][1], lines[i][3]) << "a horizontal line";
        EXPECT_NEAR(lines[i][0], X(gaps[i][0]), tol) << "line " << i;
        EXPECT_NEAR(lines[i][2], X(gaps[i][1]), tol) << "line " << i;
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

// A panel filled behind the letters is vinyl whole, whatever is painted on it: with every colour
// shown, as the drawing opens, and with the panel's colour alone, no weed line enters it and the
// tool says that the artwork leaves no gap along the line. With the letters' colour alone the
// panel is not cut, and the line runs between the letters.
TEST_P(WeedLinesBehind, APanelBehindTheLettersIsEnteredByNoLine)
{
    OpenWith("<rect fill='#f0e020' x='0' y='0' width='300' height='100'/>");
    {
        guitest::MessageRecorder messages;
        ClickAt(150, 40);
        EXPECT_TRUE(Lines().empty()) << "a line across the panel";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], cWeedlines::kNoGapText);
    }
    // The panel's colour alone, and the letters' alone, with a plain click on its button.
    auto entry = [this](uint32_t colour) {
        for (int i = 0; i < doc.GetColourCount(); ++i)
            if ((doc.GetColourEntry(i)->colour & 0xffffff) == colour)
                return i;
        return -1;
    };
    ASSERT_GE(entry(0x20e0f0), 0);
    ClickTool(ID_COLOUR_BUTTON + entry(0x20e0f0));
    ASSERT_EQ(doc.CountActiveColours(), 1);
    {
        guitest::MessageRecorder messages;
        ClickAt(150, 40);
        EXPECT_TRUE(Lines().empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], cWeedlines::kNoGapText);
    }
    ASSERT_GE(entry(0x000000), 0);
    ClickTool(ID_COLOUR_BUTTON + entry(0x000000));
    ASSERT_EQ(doc.CountActiveColours(), 1);
    guitest::MessageRecorder messages;
    ClickAt(150, 40);
    EXPECT_FALSE(Lines().empty()) << "the line between the letters";
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

INSTANTIATE_TEST_SUITE_P(Rotations, WeedLinesBehind, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

INSTANTIATE_TEST_SUITE_P(Rotations, WeedLineTools, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
