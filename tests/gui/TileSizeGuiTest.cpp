// The tile size in the side panel: a size whose tiles the tile table cannot hold for the drawing
// is refused with the smallest size that fits, and the tiles and the cut stay as they were.
#include "CutterFrameTest.h"
#include "HpglCommands.h"
#include "RealInput.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "dialogs/cut/dlgcut.h"
#include "window/PanelModel.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <fstream>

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

// A media offset of 20 in (508 mm) typed along the feed of a 1000 mm roll: the tile size of the
// roll's unused part, 488 mm (the weed frame's 2 mm each side kept), is what the panel shows, and
// the tiles the work area draws and the job cuts are laid out for it; after the job, which moves
// the offset on, the panel still shows the tiles the next job cuts. Both "Rotate90" values.
class TileSizeOffset : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Rotate90", GetParam() ? "1" : "0"}, {"DeviceType", "6"}, {"PortName", "jobs file"},
                {"ShowFeedDialog", "0"}, {"NumCopies", "1"}};
    }
    // Along the feed: the document's x with "Rotate90", y without; the panel's fields of it.
    int Along() const { return GetParam() ? 0 : 1; }
    int RollField() const { return GetParam() ? 10061 : 10060; }
    int TileField() const { return GetParam() ? 10054 : 10053; }
    // The longest tile along the feed, in millimetres.
    double LongestTile()
    {
        double longest = 0;
        const double scale = Along() == 0 ? doc.GetScaleX() : doc.GetScaleY();
        for (const auto& t : Tiles())
            longest = std::max(longest, (double(t[size_t(Along() + 2)]) - t[size_t(Along())]) / scale);
        return longest;
    }
};

TEST_P(TileSizeOffset, TheTilesOfTheRollsUnusedPartAreThePanelsAndTheCuts)
{
    // A sign 800 mm along the feed and 300 mm across it.
    const int w = GetParam() ? 800 : 300, h = GetParam() ? 300 : 800;
    const wxString svg = home + "/sign.svg";
    std::ofstream(svg.ToStdString()) << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "mm' height='" << h
                                     << "mm' viewBox='0 0 " << w << " " << h << "'><rect x='0' y='0' width='" << w
                                     << "' height='" << h << "' fill='none' stroke='#000000'/><rect x='100' y='100' "
                                        "width='100' height='100'/></svg>";
    Open(svg);
    TypeInto(PanelField(RollField()), "1000", WXK_RETURN);
    ASSERT_EQ(PanelField(TileField())->GetValue(), "996.00");
    ASSERT_EQ(Tiles().size(), 1u);
    // The offset, in the tile group's other mode.
    ClickOn(wxWindow::FindWindowById(10056, frame));
    guitest::Pump(3000, [&] { return orvane::FolieOffsetMode(doc) == 1; });
    TypeInto(PanelField(TileField()), "508", WXK_RETURN);
    ClickOn(wxWindow::FindWindowById(10055, frame));
    guitest::Pump(3000, [&] { return orvane::FolieOffsetMode(doc) == 0; });
    EXPECT_EQ(PanelField(TileField())->GetValue(), "488.00");
    EXPECT_EQ(Tiles().size(), 2u);
    EXPECT_NEAR(LongestTile(), 488, 0.01) << "the tiles the work area draws are the panel's";
    const auto tiles = Tiles();

    // The job: the knife never runs further along the feed in one tile than the tile size.
    wxArrayString earlier = JobFiles();
    const size_t before = earlier.size();
    // The job reaches past the roll's end from the offset on: cut anyway, as the user answers.
    wxCommandEvent cut(wxEVT_MENU, ID_CUT);
    cut.SetEventObject(frame);
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(cut), wxExpectDismissableModal<dlgcut>(2342),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Optional());
    guitest::Pump(30000, [&] { return JobFiles().size() > before; });
    std::string job;
    for (const wxString& f : JobFiles())
        if (earlier.Index(f) == wxNOT_FOUND)
            job += guitest::ReadBytes(f);
    long lo = 0, hi = 0, longest = 0;
    bool down = false;
    for (const guitest::HpglCommand& c : guitest::HpglCommands(job)) {
        if ((c.op != "PU" && c.op != "PD") || c.numbers.size() < 2)
            continue;
        const long v = c.numbers[size_t(c.numbers.size() - 2 + size_t(Along()))];
        if (c.op == "PD") {
            if (!down)
                lo = hi = v;
            for (size_t i = size_t(Along()); i < c.numbers.size(); i += 2) {
                lo = std::min(lo, c.numbers[i]);
                hi = std::max(hi, c.numbers[i]);
            }
            longest = std::max(longest, hi - lo);
            down = true;
        } else {
            lo = hi = v;
            down = false;
        }
    }
    EXPECT_GT(longest, 40 * 300) << "the job cut the square";
    // The knife's offset overshoots a corner by a fraction of a millimetre.
    EXPECT_LE(longest, 40 * 489) << "a cut runs " << longest / 40.0 << " mm along the feed in tiles of 488 mm";
    // After the job the panel still shows the tiles the next one cuts.
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_EQ(PanelField(TileField())->GetValue(), "488.00");
}

INSTANTIATE_TEST_SUITE_P(Rotations, TileSizeOffset, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

}  // namespace
