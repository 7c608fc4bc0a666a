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

namespace {

// The same window with the drawing on the media either way round ("Rotate90" set and clear).
class ColourTilesTurned : public ColourTiles, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override { return {{"Rotate90", GetParam() ? "1" : "0"}}; }
    // A colour button clicked with Shift held: the colour added to those shown.
    void ShiftClickColour(uint64_t colour)
    {
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_SHIFT);
        guitest::Pump(3000, [&] { return frame->shiftHeld != 0; });
        ClickTool(ID_COLOUR_BUTTON + Entry(colour));
        sim.KeyUp(WXK_SHIFT);
        guitest::Pump(3000, [&] { return frame->shiftHeld == 0; });
    }
    // Tiles larger than the tile size along either axis.
    int64_t TilesTooLarge()
    {
        cSegments* s = doc.GetSegments();
        int64_t n = 0;
        for (int32_t i = 0; i < int32_t(s->GetTileCount()); ++i)
            if (s->IsColumnTooWide(i) || s->IsRowTooHigh(i))
                ++n;
        return n;
    }
};

// Colours shown for the first time are laid out in the tile size typed last: where the tile table
// cannot hold their tiles, the click that showed them says so, as typing the size says it.
TEST_P(ColourTilesTurned, ShowingColoursThatNeedMoreTilesThanTheTableHoldsSaysSo)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    Key(WXK_F8);
    ASSERT_EQ(doc.GetFitArea(), 1);
    TypeInto(PanelField(10035), "1200", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.size[0], 1200);
    ClickTool(ID_COLOUR_BUTTON + Entry(0x2020e0));   // red alone
    {
        guitest::MessageRecorder messages;
        TypeTileSize("8", "8");
        ASSERT_FLOAT_EQ(doc.segmSize[0], 8) << "the red squares take tiles of 8 x 8 mm";
        ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
        ASSERT_GT(doc.GetSegments()->GetTileCount(), 500);
    }
    guitest::MessageRecorder messages;
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));   // black alone: the letters, 580 mm wide
    ASSERT_EQ(doc.GetSegments()->GetTileCount(), 1) << "more than the table holds: one tile";
    ASSERT_EQ(messages.shown.size(), 1u) << "the click that made one tile says so";
    EXPECT_NE(messages.shown[0].find("A tile size of 8.00 x 8.00 mm needs more tiles than the 1024 the tile table "
                                     "holds for this drawing."),
              std::string::npos)
        << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("the drawing is one tile"), std::string::npos) << messages.shown[0];
    ShiftClickColour(0xe04020);   // and blue
    ASSERT_EQ(doc.CountActiveColours(), 2);
    EXPECT_EQ(doc.GetSegments()->GetTileCount(), 1);
    EXPECT_EQ(messages.shown.size(), 2u) << "black and blue together are one tile as well";
    // Shown again, the tiles come back as they were left, and nothing more is said.
    ClickTool(ID_COLOUR_BUTTON + Entry(0x2020e0));
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));
    EXPECT_EQ(doc.GetSegments()->GetTileCount(), 1);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// Colours that were shown on their own with small tiles, when the whole sign is made larger: the
// message that says they are one tile now names them as the colour bar shows them.
TEST_P(ColourTilesTurned, TheOneTileMessageNamesTheColoursAsTheyAre)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    Key(WXK_F8);
    for (uint64_t colour : {0x2020e0, 0xe04020}) {   // red (#e02020), then blue (#2040e0), alone
        ClickTool(ID_COLOUR_BUTTON + Entry(colour));
        TypeTileSize("3", "3");
        ASSERT_FLOAT_EQ(doc.segmSize[0], 3);
    }
    ClickTool(ID_ALLCOLOURS);
    guitest::MessageRecorder messages;
    TypeInto(PanelField(10035), "1200", WXK_RETURN);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "The colours #e02020 would need more than 1024 tiles of 3.00 x 3.00 mm at the drawing's size now: until "
              "their tile size is changed, their drawing is one tile.\n"
              "The colours #2040e0 would need more than 1024 tiles of 3.00 x 3.00 mm at the drawing's size now: until "
              "their tile size is changed, their drawing is one tile.");
}

// Tiles overlapping by 2 mm.
class ColourTilesOverlapping : public ColourTilesTurned {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Rotate90", GetParam() ? "1" : "0"}, {"OverlapX", "2"}, {"OverlapY", "2"}};
    }
};

// Tiles the table cannot split any further stay larger than the tile size: the click that shows
// colours laid out so says how many, as typing the tile size says it.
TEST_P(ColourTilesOverlapping, ShowingColoursWhoseTilesStayTooLargeSaysHowMany)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    Key(WXK_F8);
    TypeTileSize("60", "30");
    ASSERT_FLOAT_EQ(doc.segmSize[0], 60);
    {
        // The whole sign 2700 mm wide needs more than the table holds: typing the width says so.
        guitest::MessageRecorder typed;
        TypeInto(PanelField(10035), "2700", WXK_RETURN);
        ASSERT_FLOAT_EQ(doc.size[0], 2700);
        ASSERT_EQ(typed.shown.size(), 1u);
    }
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));   // black alone: 750 tiles
    ASSERT_EQ(TilesTooLarge(), 0);
    guitest::MessageRecorder messages;
    ShiftClickColour(0xe04020);   // black and blue: 1023 tiles, the table full before all fit
    ASSERT_EQ(doc.CountActiveColours(), 2);
    ASSERT_EQ(doc.GetSegments()->GetTileCount(), 1023);
    const int64_t tooLarge = TilesTooLarge();
    ASSERT_GT(tooLarge, 0);
    ASSERT_EQ(messages.shown.size(), 1u) << "the click that laid the tiles out says so";
    EXPECT_EQ(messages.shown[0], "The tile table's 1024 tiles are too few for this tile size and overlap: " +
                                     std::to_string(tooLarge) + " tiles stay larger than the tile size.");
    // Shown again, they come back as they were; it was said.
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));
    ShiftClickColour(0xe04020);
    EXPECT_EQ(TilesTooLarge(), tooLarge);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Colours shown before, laid out anew by the drawing's width typed with other colours shown: the
// step that leaves their tiles larger than the tile size names them and says how many.
TEST_P(ColourTilesOverlapping, TypingTheSizeSaysWhichOtherColoursKeepTilesTooLarge)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    Key(WXK_F8);
    TypeTileSize("60", "30");
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));
    ShiftClickColour(0xe04020);   // black and blue, in tiles of 60 x 30 mm
    ASSERT_EQ(doc.CountActiveColours(), 2);
    ClickTool(ID_ALLCOLOURS);
    guitest::MessageRecorder messages;
    TypeInto(PanelField(10035), "2700", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.size[0], 2700);
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));
    ShiftClickColour(0xe04020);
    const int64_t tooLarge = TilesTooLarge();
    ASSERT_GT(tooLarge, 0);
    ASSERT_EQ(messages.shown.size(), 2u) << "the whole sign one tile, and black and blue too large";
    EXPECT_NE(messages.shown[1].find("The colours #000000, #2040e0 need more than the tile table's 1024 tiles in tiles "
                                     "of 60.00 x 30.00 mm with the overlap: " +
                                     std::to_string(tooLarge) + " of their tiles stay larger than the tile size."),
              std::string::npos)
        << messages.shown[1];
}

INSTANTIATE_TEST_SUITE_P(Rotate90, ColourTilesTurned, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });
INSTANTIATE_TEST_SUITE_P(Rotate90, ColourTilesOverlapping, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
