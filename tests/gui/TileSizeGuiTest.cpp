// The tile size in the side panel: a size whose tiles the tile table cannot hold for the drawing
// is refused with the smallest size that fits, and the tiles and the cut stay as they were.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

using guitest::ClickOn;
using guitest::TypeInto;

namespace {

class TileSize : public guitest::CutterFrameTest {
protected:
    // Millimetres of media the cut would use, as the count pass measures them.
    double Feed()
    {
        cCut cut(&doc);
        return cut.GetCutLength();
    }
};

TEST_F(TileSize, ASizeNeedingMoreTilesThanTheTableHoldsIsRefusedWithTheSmallestThatFits)
{
    Open(guitest::Fixture("gui/colours.svg"));
    // The drawing 556 mm wide (198.6 mm high in its proportions), tiles of 200 x 200 mm.
    TypeInto(PanelField(10035), "556", WXK_RETURN);
    TypeInto(PanelField(10054), "200", WXK_RETURN);
    TypeInto(PanelField(10053), "200", WXK_RETURN);
    ASSERT_NEAR(doc.size[1], 198.6, 0.05);
    ASSERT_FLOAT_EQ(doc.segmSize[0], 200);
    ASSERT_FLOAT_EQ(doc.segmSize[1], 200);
    const auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    const double feed = Feed();
    EXPECT_GT(feed, 500);

    const struct {
        int field;
        const char* text;
        std::string message;
    } cases[] = {
        // 1112 columns; 0.6 mm gives 927.
        {10054, "0,5",
         "A tile size of 0.50 x 200.00 mm needs more tiles than the 1024 the tile table holds for this drawing. "
         "The smallest tile size for this drawing is 0.60 x 200.00 mm."},
        // 3 columns of 1324 rows; at most 341 rows: 198.6 / 341 = 0.58.
        {10053, "0,15",
         "A tile size of 200.00 x 0.15 mm needs more tiles than the 1024 the tile table holds for this drawing. "
         "The smallest tile size for this drawing is 200.00 x 0.60 mm."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        guitest::MessageRecorder messages;
        TypeInto(PanelField(c.field), c.text, WXK_RETURN);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        EXPECT_FLOAT_EQ(doc.segmSize[0], 200) << "the tile size stays";
        EXPECT_FLOAT_EQ(doc.segmSize[1], 200);
        EXPECT_EQ(Tiles(), tiles) << "the tiles stay";
        EXPECT_EQ(PanelField(10054)->GetValue(), "200.00");
    }
    // "Create tiles" afterwards keeps the tiling too, and the cut is the cut of before.
    ClickOn(wxWindow::FindWindowById(10058, frame));
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_DOUBLE_EQ(Feed(), feed);
}

// The drawing made larger than its tile size allows: the size typed stays (the panel shows it and
// the cut is that long), the drawing is one tile, and the user is told once which tile size fits.
TEST_F(TileSize, ADrawingGrownPastWhatTheTableHoldsKeepsItsSizeAndSaysSo)
{
    Open(guitest::Fixture("gui/colours.svg"));
    TypeInto(PanelField(10035), "100", WXK_RETURN);
    TypeInto(PanelField(10054), "10", WXK_RETURN);
    TypeInto(PanelField(10053), "10", WXK_RETURN);
    ASSERT_EQ(Tiles().size(), 40u);

    guitest::MessageRecorder messages;
    // 556 x 198.6 mm in tiles of 10 mm would be 56 x 20; tiles of 10.5 mm are 53 x 19.
    TypeInto(PanelField(10035), "556", WXK_RETURN);
    EXPECT_EQ(PanelField(10035)->GetValue(), "556.00");
    EXPECT_EQ(PanelField(10034)->GetValue(), "198.57");
    EXPECT_FLOAT_EQ(doc.size[0], 556);
    const float* range = doc.GetRange();
    EXPECT_EQ(Tiles(), (std::vector<std::vector<float>>{{range[0], range[1], range[2], range[3]}}));
    EXPECT_NEAR(Feed(), 556, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "A tile size of 10.00 x 10.00 mm needs more tiles than the 1024 the tile table holds for this drawing. "
              "The smallest tile size for this drawing is 10.50 x 10.50 mm. Until the tile size is changed, the "
              "drawing is one tile.");
    // Entered again, the same size says nothing more.
    TypeInto(PanelField(10035), "556", WXK_RETURN);
    EXPECT_EQ(messages.shown.size(), 1u);
    // A tile size that fits tiles the drawing again.
    TypeInto(PanelField(10054), "10,5");
    TypeInto(PanelField(10053), "10,5", WXK_RETURN);
    EXPECT_EQ(Tiles().size(), 53u * 19u);
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
