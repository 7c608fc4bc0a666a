// The user's tiling (moved borders, split lines, tiles switched off) through edits that lay the
// tiles out anew in passing: recolouring the selection with the right button and placing a free
// mark keep it while the drawing's area stays; where the area changes the user is told.
#include "../core/ShapeBuilder.h"
#include "TestEnv.h"
#include "cFakeFrame.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/ModeWords.h"
#include "workarea/cWorkAreaGestures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace shapes;

namespace {

using Rects = std::vector<std::vector<float>>;

class TilesKept : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->SetFrameFactory([this](cDocument*) { return &frame; });
        doc->InitDocument();
        StartList(*doc);
        const uint64_t red = MakeColourWord(255, 0, 0, COLOUR_GIVEN), blue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
        Rect(*doc, 0, 0, 100, 50, red);
        Rect(*doc, 150, 0, 300, 100, blue);
        doc->NormaliseImport();
        // 300 x 100 units at 1 unit per millimetre, tiles of 100 x 100: three tiles.
        doc->SetScaleX(1);
        doc->SetScaleY(1);
        doc->size[0] = 300;
        doc->size[1] = 100;
        doc->segmSize[0] = doc->segmSize[1] = 100;
        doc->ComputeScale(1);
        seg = doc->GetSegments();
        gestures = std::make_unique<cWorkAreaGestures>(doc.get());
        gestures->SetClientSize(800, 600);
    }
    void TearDown() override
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
    Rects Tiles() const
    {
        Rects v;
        for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
            const float* r = seg->GetTileRects()[i];
            v.push_back({r[0], r[1], r[2], r[3], float(seg->GetTileFlags()[i])});
        }
        return v;
    }
    // The user's own tiling: the first border moved to 130, the middle tile split at 170, and the
    // last tile switched off.
    void EditTiles()
    {
        ASSERT_EQ(seg->GetTileCount(), 3);
        seg->borderHitKind = 1;
        ASSERT_EQ(seg->BeginBorderEdit(0, 0, 1, 0, 130), 0);
        seg->ApplyBorderEdit();
        ASSERT_TRUE(seg->InsertTileColumn(1, 170));
        seg->GetTileFlags()[3] = TILE_NOT_CUT;
        ASSERT_EQ(Tiles(), (Rects{{0, 0, 130, 100, 0}, {130, 0, 170, 100, 0}, {170, 0, 200, 100, 0},
                                  {200, 0, 300, 100, 1}}));
    }
    int64_t PixelX(double x) const { return int64_t(doc->DocToDeviceX(x)); }
    int64_t PixelY(double y) const { return int64_t(doc->DocToDeviceY(y)); }
    // A click of the right button at work-area pixel (x, y).
    void RightClick(int64_t x, int64_t y)
    {
        gestures->HandleMouse(cWorkAreaGestures::Mouse::RightDown, x, 600 - 1 - y);
        gestures->HandleMouse(cWorkAreaGestures::Mouse::RightUp, x, 600 - 1 - y);
    }
    bool Told() const
    {
        for (const std::string& m : frame.messages)
            if (m.find("laid out anew") != std::string::npos)
                return true;
        return false;
    }

    cFakeFrame frame;
    std::unique_ptr<cDocument> doc;
    cSegments* seg = nullptr;
    std::unique_ptr<cWorkAreaGestures> gestures;
};

TEST_F(TilesKept, RecolouringTheSelectionKeepsTheTiles)
{
    EditTiles();
    const Rects edited = Tiles();
    ASSERT_EQ(edited.size(), 4u);
    PathObject* red = doc->GetObjects();
    const uint64_t before = red->fillColour;
    red->flags |= OBJ_SELECTED;
    doc->SetModeWord1(M0_SPECIAL);
    doc->SetModeWord2(0x40080);
    RightClick(PixelX(50), PixelY(25));
    ASSERT_NE(red->fillColour, before) << "the selection got a colour of its own";
    EXPECT_EQ(Tiles(), edited);
    EXPECT_FALSE(Told());
}

// The colour dialog's recolouring keeps them the same way.
TEST_F(TilesKept, RecolouringWithTheColourDialogKeepsTheTiles)
{
    EditTiles();
    const Rects edited = Tiles();
    PathObject* red = doc->GetObjects();
    red->flags |= OBJ_SELECTED;
    frame.colourChosen = true;
    frame.colour = 0x123456;
    doc->RecolourSelection();
    ASSERT_EQ(red->fillColour & 0xffffff, 0x123456u);
    EXPECT_EQ(Tiles(), edited);
    EXPECT_FALSE(Told());
}

TEST_F(TilesKept, AFreeMarkKeepsTheTilesWhileTheAreaStays)
{
    struct Case {
        const char* name;
        bool fitArea;
        double x, y;
    };
    const Case cases[] = {
        {"inside the drawing", false, 120, 50},
        {"inside the drawing, fit area on", true, 120, 50},
        {"beside the drawing, fit area off", false, 400, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        doc->fitArea = c.fitArea ? 1 : 0;
        doc->ComputeRange();
        doc->ComputeScale(1);
        EditTiles();
        const Rects edited = Tiles();
        doc->SetModeWord2(M1_FREE_MARK);
        doc->GetRegMarks()->AddMarkAt(PixelX(c.x), PixelY(c.y));
        EXPECT_EQ(Tiles(), edited);
        EXPECT_FALSE(Told());
        TearDown();
    }
}

TEST_F(TilesKept, WhenTheAreaChangesTheUserIsTold)
{
    doc->fitArea = 1;
    doc->ComputeRange();
    doc->ComputeScale(1);
    EditTiles();
    const Rects edited = Tiles();
    doc->SetModeWord2(M1_FREE_MARK);
    doc->GetRegMarks()->AddMarkAt(PixelX(400), PixelY(50));   // the fit range grows by the mark
    EXPECT_NE(Tiles(), edited);
    EXPECT_GT(doc->GetRange()[2], 300.0f);
    EXPECT_TRUE(Told());
    // A tiling nobody edited is laid out anew without a word.
    frame.messages.clear();
    doc->GetRegMarks()->AddMarkAt(PixelX(450), PixelY(50));
    EXPECT_FALSE(Told());
}

} // namespace

namespace {

// Deleting every mark (F7) with the fit area on: the drawing's size no longer counts the marks,
// at once, and the tiles follow the smaller area; with the marks inside the drawing nothing moves.
TEST_F(TilesKept, DeletingTheMarksMeasuresTheDrawingAgain)
{
    doc->fitArea = 1;
    doc->ComputeRange();
    doc->ComputeScale(1);
    doc->SetModeWord2(M1_FREE_MARK);
    doc->GetRegMarks()->AddMarkAt(PixelX(400), PixelY(50));
    ASSERT_GT(doc->size[0], 300.0f);
    ASSERT_GT(seg->TilesExtent()[2], 300.0f);
    doc->DeleteAllMarks();
    EXPECT_EQ(doc->GetMarks(), nullptr);
    EXPECT_FLOAT_EQ(doc->size[0], 300.0f);
    EXPECT_FLOAT_EQ(doc->GetRange()[2], 300.0f);
    EXPECT_EQ(seg->TilesExtent(), (std::array<float, 4>{0, 0, 300, 100}));

    // Marks inside the drawing: the user's tiles stay.
    doc->GetRegMarks()->AddMarkAt(PixelX(120), PixelY(50));
    EditTiles();
    const Rects edited = Tiles();
    doc->DeleteAllMarks();
    EXPECT_EQ(Tiles(), edited);
    EXPECT_FALSE(Told());
}

// Switching the fit area (F8) keeps a tile size the user typed; it does not go back to the media.
TEST_F(TilesKept, SwitchingTheFitAreaKeepsATypedTileSize)
{
    doc->rollSize[0] = 600;
    doc->rollSize[1] = 5000;
    doc->folieOffset[0] = doc->folieOffset[1] = 0;
    doc->segmSize[0] = doc->segmSize[1] = 150;   // typed in the side panel
    doc->ComputeScale(1);
    ASSERT_EQ(seg->GetTileCount(), 2);
    for (int k = 0; k < 2; ++k) {
        doc->ToggleFitArea();
        EXPECT_FLOAT_EQ(doc->segmSize[0], 150);
        EXPECT_FLOAT_EQ(doc->segmSize[1], 150);
        EXPECT_EQ(seg->GetTileCount(), 2);
    }
}

} // namespace
