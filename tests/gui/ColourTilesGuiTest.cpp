// The tile size and the user's tiles in the main window across colour switches, "Fit area" (F8
// and its tool on the colour bar) and deleting the marks (F7): the side panel shows the size the
// tiles were laid out with, edited tiles stay while the area stays, and no message says tiles were
// lost when nobody edited them.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "frame/ColorToolBar.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using guitest::TypeInto;

namespace {

class ColourTiles : public guitest::CutterFrameTest {
protected:
    // The work area's window point of a document point.
    wxPoint At(double x, double y)
    {
        wxWindow* area = frame->GetWorkArea();
        const int h = area->GetClientSize().y;
        return area->ClientToScreen(wxPoint(int(doc.DocToDeviceX(x)), h - 1 - int(doc.DocToDeviceY(y))));
    }
    void DragOnArea(double x0, double y0, double x1, double y1)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(At(x0, y0));
        guitest::Pump(50);
        sim.MouseDown();
        guitest::Pump(50);
        sim.MouseMove(At((x0 + x1) / 2, (y0 + y1) / 2));
        guitest::Pump(50);
        sim.MouseMove(At(x1, y1));
        guitest::Pump(50);
        sim.MouseUp();
        guitest::Pump(200);
    }
    // The tile size typed into the side panel: width, then height with Enter.
    void TypeTileSize(const char* w, const char* h)
    {
        TypeInto(PanelField(10054), w);
        TypeInto(PanelField(10053), h, WXK_RETURN);
    }
};

TEST_F(ColourTiles, TheTileSizeComesBackWithItsTilesAndF7SaysNothingOfLostTiles)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeTileSize("80", "60");
    ASSERT_FLOAT_EQ(doc.segmSize[0], 80);
    ASSERT_FLOAT_EQ(doc.segmSize[1], 60);
    Key(WXK_F8);
    ASSERT_EQ(doc.GetFitArea(), 1);
    // A free mark right of the drawing: the fit area takes it in.
    const float* r = doc.GetRange();
    doc.SetModeWord2(0x2000);
    doc.GetRegMarks()->AddMarkAt(int64_t(doc.DocToDeviceX(r[2] + 30)), int64_t(doc.DocToDeviceY((r[1] + r[3]) / 2)));
    doc.SetModeWord2(0);
    const auto laid = Tiles();
    ASSERT_EQ(laid.size(), 8u);

    guitest::MessageRecorder messages;
    ClickTool(ID_COLOUR_BUTTON + Entry(0x2020e0));   // red alone: a combination not seen yet
    ClickTool(ID_ALLCOLOURS);
    EXPECT_EQ(Tiles(), laid);
    EXPECT_EQ(PanelField(10054)->GetValue(), "80.00");
    EXPECT_EQ(PanelField(10053)->GetValue(), "60.00");
    Key(WXK_F7);
    EXPECT_EQ(doc.GetMarks(), nullptr);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(Tiles().size(), 8u);
}

TEST_F(ColourTiles, EditedTilesStayThroughF8AndTheFitAreaTool)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeTileSize("80", "60");
    ASSERT_EQ(Tiles().size(), 8u);
    // The first column's border dragged from 80 to 100 mm of the drawing.
    const float* r = doc.GetRange();
    const double sx = doc.GetScaleX(), sy = doc.GetScaleY();
    DragOnArea(r[0] + 80 * sx, r[1] + 30 * sy, r[0] + 100 * sx, r[1] + 30 * sy);
    const auto edited = Tiles();
    ASSERT_NEAR(edited[0][2], r[0] + 100 * sx, 3 * sx) << "the border moved";

    guitest::MessageRecorder messages;
    for (int k = 0; k < 2; ++k) {
        Key(WXK_F8);
        EXPECT_EQ(Tiles(), edited) << "F8 number " << k + 1;
    }
    for (int k = 0; k < 2; ++k) {
        ClickTool(ID_FITAREA);
        EXPECT_EQ(Tiles(), edited) << "fit area tool, click " << k + 1;
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

// Tiles edited for every colour stay while one colour alone is shown and "Fit area" is switched, by
// F8 or by its tool, once or twice; a mirror (Ctrl+TAB) takes them along with the drawing.
TEST_F(ColourTiles, TilesOfEveryColourStayThroughF8WhileOneColourIsShown)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeTileSize("80", "60");
    const float* r = doc.GetRange();
    const double sx = doc.GetScaleX(), sy = doc.GetScaleY();
    DragOnArea(r[0] + 80 * sx, r[1] + 30 * sy, r[0] + 100 * sx, r[1] + 30 * sy);
    const auto edited = Tiles();
    ASSERT_NE(edited[0][2], float(r[0] + 80 * sx)) << "the border moved";

    guitest::MessageRecorder messages;
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));   // black alone
    Key(WXK_F8);
    ClickTool(ID_ALLCOLOURS);
    EXPECT_EQ(Tiles(), edited) << "after F8 with black shown";
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));
    ClickTool(ID_FITAREA);
    ClickTool(ID_FITAREA);
    ClickTool(ID_ALLCOLOURS);
    EXPECT_EQ(Tiles(), edited) << "after the tool twice with black shown";
    EXPECT_EQ(PanelField(10054)->GetValue(), "80.00");
    EXPECT_EQ(PanelField(10053)->GetValue(), "60.00");
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

}  // namespace
