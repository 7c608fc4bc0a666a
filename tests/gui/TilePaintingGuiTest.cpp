// Painting of the tile table into a real bitmap: borders, overlaps and crossed-out tiles.
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstring>

namespace {

constexpr int kSize = 120;

struct Canvas {
    Canvas()
    {
        // One document unit per pixel, view origin at the range's corner.
        const float r[4] = {0, 0, 100, 100};
        doc.SetRange(r);
        doc.pixelsPerUnit[0] = doc.pixelsPerUnit[1] = 1.0;
        seg.AllocBuffers();
        seg.SetRangeEnd(100, 100);
    }
    void Tiles(std::initializer_list<std::array<float, 4>> tiles)
    {
        int i = 0;
        for (const auto& t : tiles)
            std::memcpy(seg.GetTileRects()[i++], t.data(), sizeof(float[4]));
        seg.SetTileCount(i);
    }
    wxImage Paint()
    {
        wxBitmap bmp(kSize, kSize, 24);
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        seg.PaintTiles(dc, kSize);
        dc.SelectObject(wxNullBitmap);
                return bmp.ConvertToImage();
    }
    cDocument doc;
    cSegments seg{&doc};
};

enum class Ink { Blue, Red };

// The pixel at document point (x, y) (y up) is drawn in the ink; dotted lines may be drawn
// slightly lighter than their pen.
bool Is(Ink ink, const wxImage& img, int x, int y)
{
    int row = kSize - 1 - y;
    int r = img.GetRed(x, row), g = img.GetGreen(x, row), b = img.GetBlue(x, row);
    return ink == Ink::Blue ? (b > 150 && r < 120 && g < 120) : (r > 150 && g < 120 && b < 120);
}

// Pixels of a window column between two document rows that are drawn in the ink.
int CountColumn(const wxImage& img, int x, int y0, int y1, Ink ink)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += Is(ink, img, x, y) ? 1 : 0;
    return n;
}

} // namespace

TEST(TilePainting, BordersOverlapsAndSwitchedOffTiles)
{
    wxInitAllImageHandlers();
    {
        // Two tiles side by side: a blue border at x = 50, no red anywhere, tile 1 crossed out.
        Canvas c;
        c.Tiles({{{0, 0, 50, 100}}, {{50, 0, 100, 100}}});
        c.seg.GetTileFlags()[1] = TILE_NOT_CUT;
        wxImage img = c.Paint();
        EXPECT_GT(CountColumn(img, 50, 5, 95, Ink::Blue), 10);
        EXPECT_EQ(CountColumn(img, 50, 5, 95, Ink::Red), 0);
        EXPECT_TRUE(Is(Ink::Blue, img, 60, 80));    // on the diagonals of the switched-off tile
        EXPECT_TRUE(Is(Ink::Blue, img, 60, 20));
        EXPECT_FALSE(Is(Ink::Blue, img, 10, 80));   // the tile that is cut is not crossed out
        EXPECT_FALSE(Is(Ink::Blue, img, 10, 20));
    }
    {
        // Overlapping tiles 0-60 and 50-100: the neighbour's left edge blue, the own right edge red.
        Canvas c;
        c.Tiles({{{0, 0, 60, 100}}, {{50, 0, 100, 100}}});
        wxImage img = c.Paint();
        EXPECT_GT(CountColumn(img, 50, 5, 95, Ink::Blue), 10);
        EXPECT_GT(CountColumn(img, 60, 5, 95, Ink::Red), 10);
    }
    {
        // A locked tile is not cut either: it is crossed out like a switched-off one, and so is a
        // locked tile that is also switched off; the tile beside it that is cut is not.
        Canvas c;
        c.Tiles({{{0, 0, 50, 100}}, {{50, 0, 100, 100}}});
        for (int32_t locked : {int32_t(TILE_LOCKED), int32_t(TILE_LOCKED | TILE_NOT_CUT)}) {
            c.seg.GetTileFlags()[0] = 0;
            c.seg.GetTileFlags()[1] = locked;
            wxImage img = c.Paint();
            EXPECT_TRUE(Is(Ink::Blue, img, 60, 80)) << locked;
            EXPECT_TRUE(Is(Ink::Blue, img, 60, 20)) << locked;
            EXPECT_FALSE(Is(Ink::Blue, img, 10, 80)) << locked;
            EXPECT_FALSE(Is(Ink::Blue, img, 10, 20)) << locked;
        }
        c.Tiles({{{0, 0, 100, 100}}});
        c.seg.GetTileFlags()[0] = 0;
        wxImage img = c.Paint();
        EXPECT_FALSE(Is(Ink::Blue, img, 50, 50));
        // Without tiles nothing is drawn.
        c.seg.SetTileCount(0);
        img = c.Paint();
        EXPECT_EQ(CountColumn(img, 0, 0, 99, Ink::Blue), 0);
    }
}
