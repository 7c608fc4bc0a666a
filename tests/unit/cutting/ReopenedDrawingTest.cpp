// A drawing saved with "Save as" and opened again, in the same program or in a new one, cuts byte
// for byte as it did when it was saved: in every colour combination, whatever was shown, with "Fit
// area" on and off, with the tiles and the tile size each combination was given. The drawing it is
// measured against is a second copy built by the same steps and never saved. Files written before
// the tile sizes were kept open as they did.
#include "SignCombinations.h"
#include "cutting/CutCheck.h"
#include "window/PanelModel.h"
#include "workarea/ToolModes.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace sign;

namespace {

struct DrawingSteps {
    const char* name;
    std::function<void(SignDoc&)> steps;
};

// A document point from millimetres measured from the drawing's lower left corner.
Pt At(const SignDoc& s, double x, double y)
{
    const float* r = s.doc->GetRange();
    return {r[0] + x * s.doc->GetScaleX(), r[1] + y * s.doc->GetScaleY()};
}

// Tiles of the size typed into the side panel.
void TypeTileSize(SignDoc& s, float w, float h)
{
    s.doc->segmSize[0] = w;
    s.doc->segmSize[1] = h;
    s.doc->RefreshTileLayouts(1);
}

// The border after the first tile moved 6 mm on (the one above it when it is the only column), and
// the last tile but one switched off.
void EditTiles(SignDoc& s)
{
    const cSegments* seg = s.doc->GetSegments();
    ASSERT_GT(seg->GetTileCount(), 2);
    const SignDoc::Tiles laid = s.TileTable();
    const float* t = seg->GetTileRects()[0];
    if (t[2] < s.doc->GetRange()[2])
        s.Drag(t[2], (t[1] + t[3]) / 2, t[2] + 6 * s.doc->GetScaleX(), (t[1] + t[3]) / 2);
    else
        s.Drag((t[0] + t[2]) / 2, t[3], (t[0] + t[2]) / 2, t[3] + 6 * s.doc->GetScaleY());
    ASSERT_NE(s.TileTable().rects, laid.rects) << "the border moved";
    const float* u = seg->GetTileRects()[seg->GetTileCount() - 2];
    s.SwitchTile((u[0] + u[2]) / 2, (u[1] + u[3]) / 2);
}

// The pen moves of a plot stream.
struct Step {
    bool down;
    long x, y;
};
std::vector<Step> Steps(const std::string& stream)
{
    std::vector<Step> v;
    for (size_t at = 0; (at = stream.find('P', at)) != std::string::npos; ++at) {
        if (at + 2 >= stream.size() || (stream[at + 1] != 'U' && stream[at + 1] != 'D'))
            continue;
        long x, y;
        if (std::sscanf(stream.c_str() + at + 2, "%ld,%ld", &x, &y) == 2)
            v.push_back({stream[at + 1] == 'D', x, y});
    }
    return v;
}

const std::vector<DrawingSteps>& Setups()
{
    static const std::vector<DrawingSteps> setups = {
        {"black alone, Fit area on",
         [](SignDoc& s) {
             s.doc->ToggleFitArea();
             s.Only(kBlack);
         }},
        {"red alone, Fit area on",
         [](SignDoc& s) {
             s.doc->ToggleFitArea();
             s.Only(kRed);
         }},
        {"all colours and a mark beside the drawing, Fit area on",
         [](SignDoc& s) {
             s.doc->ToggleFitArea();
             const Pt p = At(s, 300, 40);
             s.Mark(p[0], p[1]);
         }},
        {"black alone, Fit area off", [](SignDoc& s) { s.Only(kBlack); }},
        {"tiles of 60 x 30 mm typed in and edited, all colours",
         [](SignDoc& s) {
             TypeTileSize(s, 60, 30);
             EditTiles(s);
         }},
        {"tiles of 60 x 30 mm for all colours, 30 x 25 mm for red alone, Fit area on",
         [](SignDoc& s) {
             s.doc->ToggleFitArea();
             TypeTileSize(s, 60, 30);
             s.Only(kRed);
             TypeTileSize(s, 30, 25);
             EditTiles(s);
             s.All();
         }},
        {"weed lines per combination, a mark switched off for blue, green and black shown",
         [](SignDoc& s) {
             const Pt m = At(s, 150, 95);
             PathObject* mark = s.Mark(m[0], m[1]);
             TypeTileSize(s, 90, 50);
             s.Only(kBlack);
             s.Weed(1, At(s, 0, 30)[1]);
             s.Only(kBlue);
             s.Weed(1, At(s, 0, 50)[1]);
             s.SwitchMark(mark);
             s.Only(kBlack);
             s.Toggle(kGreen);
             s.Weed(0, At(s, 200, 0)[0]);
         }},
        {"turned a quarter and then to the least width, red alone shown",
         [](SignDoc& s) {
             s.doc->RotateQuarterCommand();
             toolmodes::AutoRotate(s.doc, 1);
             s.Only(kRed);
         }},
        {"one red square recoloured, red alone shown with the fit area",
         [](SignDoc& s) {
             s.doc->ToggleFitArea();
             s.Only(kRed);
             s.Weed(0, At(s, 200, 0)[0]);
             s.Recolour(kRed, 1);
         }},
    };
    return setups;
}

class ReopenedDrawing : public testing::TestWithParam<std::tuple<size_t, bool>> {
protected:
    const DrawingSteps& setup() const { return Setups()[std::get<0>(GetParam())]; }
    bool rotate90() const { return std::get<1>(GetParam()); }

    // Every combination of the drawing shown in turn on both: the same bytes, the same words.
    void CompareEveryCombination(SignDoc& a, SignDoc& b)
    {
        ASSERT_EQ(a.doc->GetColourCount(), b.doc->GetColourCount());
        const int n = a.doc->GetColourCount();
        std::vector<std::vector<int>> combos;
        for (int i = 0; i < n; ++i)
            combos.push_back({i});
        for (int i = 0; i + 1 < n; ++i)
            combos.push_back({i, i + 1});
        std::vector<int> all;
        for (int i = 0; i < n; ++i)
            all.push_back(i);
        combos.push_back(all);
        for (int fit = 0; fit < 2; ++fit) {
            for (const std::vector<int>& c : combos) {
                SCOPED_TRACE(testing::Message() << "entries " << testing::PrintToString(c) << (fit ? " after F8" : ""));
                a.ShowEntries(c);
                b.ShowEntries(c);
                EXPECT_EQ(a.CutBytes(), b.CutBytes());
                EXPECT_EQ(a.TileTable(), b.TileTable());
                EXPECT_EQ(a.doc->segmSize[0], b.doc->segmSize[0]);
                EXPECT_EQ(a.doc->segmSize[1], b.doc->segmSize[1]);
            }
            a.doc->ToggleFitArea();
            b.doc->ToggleFitArea();
            EXPECT_EQ(a.CutBytes(), b.CutBytes()) << "F8";
        }
        EXPECT_EQ(a.frame.messages, b.frame.messages);
    }

    // The reopened drawing against its twin, as it opened and then combination by combination.
    void Compare(SignDoc& twin, SignDoc& reopened)
    {
        EXPECT_EQ(reopened.ShownEntries(), twin.ShownEntries());
        EXPECT_EQ(reopened.doc->GetFitArea(), twin.doc->GetFitArea());
        EXPECT_EQ(reopened.doc->segmSize[0], twin.doc->segmSize[0]);
        EXPECT_EQ(reopened.doc->segmSize[1], twin.doc->segmSize[1]);
        EXPECT_EQ(reopened.doc->GetScaleX(), twin.doc->GetScaleX());
        EXPECT_EQ(reopened.doc->GetScaleY(), twin.doc->GetScaleY());
        EXPECT_EQ(reopened.doc->GetRotation(), twin.doc->GetRotation());
        EXPECT_EQ(reopened.TileTable(), twin.TileTable());
        EXPECT_EQ(reopened.doc->GetSegments()->IsFreshTiling(), twin.doc->GetSegments()->IsFreshTiling());
        EXPECT_EQ(reopened.CutBytes(), twin.CutBytes()) << "the colours shown when it was saved";
        twin.frame.messages.clear();
        reopened.frame.messages.clear();
        CompareEveryCombination(twin, reopened);
    }
};

TEST_P(ReopenedDrawing, CutsByteForByteAsSavedInTheSameProgram)
{
    SCOPED_TRACE(setup().name);
    SignDoc twin(rotate90()), user(rotate90());
    ASSERT_TRUE(twin.opened && user.opened);
    setup().steps(twin);
    setup().steps(user);
    const wxString path = testenv::MakeTempDir("orvane-reopen") + "/sign.ov";
    ASSERT_TRUE(user.SaveAs(path));
    EXPECT_EQ(user.CutBytes(), twin.CutBytes()) << "saving changes nothing";
    ASSERT_EQ(user.doc->OpenFile(path), 1);
    Compare(twin, user);
}

TEST_P(ReopenedDrawing, CutsByteForByteAsSavedInANewProgram)
{
    SCOPED_TRACE(setup().name);
    SignDoc twin(rotate90());
    ASSERT_TRUE(twin.opened);
    setup().steps(twin);
    const wxString path = testenv::MakeTempDir("orvane-reopen") + "/sign.ov";
    {
        SignDoc user(rotate90());
        setup().steps(user);
        ASSERT_TRUE(user.SaveAs(path));
    }
    SignDoc reopened(rotate90(), path);
    ASSERT_TRUE(reopened.opened);
    Compare(twin, reopened);
}

INSTANTIATE_TEST_SUITE_P(Setups, ReopenedDrawing,
                         testing::Combine(testing::Range<size_t>(0, Setups().size()), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<size_t, bool>>& i) {
                             return "Setup" + std::to_string(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) ? "Rotate90" : "NotRotated");
                         });

// Hundreds of small tiles, saved and opened again in the same program: the tiles and the cut are as
// saved, and nothing is said of more tiles than the table holds.
TEST(ReopenedSmallTiles, OpenAsSavedWithoutAWord)
{
    const struct {
        float w, h, size;   // tile width and height, the sign's width (0: as opened)
    } cases[] = {{5, 5, 0}, {4, 8, 0}, {8, 3, 0}, {30, 10, 840}, {3, 3, 140}};
    for (bool rotate90 : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " mm, width " << c.size << ", Rotate90 " << rotate90);
            SignDoc s(rotate90);
            ASSERT_TRUE(s.opened);
            if (c.size > 0)
                s.doc->SetSizeAndTiles(c.size, c.size / s.doc->size[0] * s.doc->size[1]);
            TypeTileSize(s, c.w, c.h);
            const SignDoc::Tiles tiles = s.TileTable();
            ASSERT_GT(tiles.rects.size(), 300u);
            const std::string cut = s.CutBytes();
            const wxString path = testenv::MakeTempDir("orvane-reopen") + "/small.ov";
            ASSERT_TRUE(s.SaveAs(path));
            s.frame.messages.clear();
            ASSERT_EQ(s.doc->OpenFile(path), 1);
            EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
            EXPECT_EQ(s.TileTable(), tiles);
            EXPECT_EQ(s.CutBytes(), cut);
        }
}

// Recolouring in a new program takes a colour the drawing does not have yet, though a recolouring of
// the session that saved it took the first colour of the counter: the red squares never join the
// letters.
TEST(ReopenedRecolouring, TakesAColourOfItsOwn)
{
    const wxString path = testenv::MakeTempDir("orvane-reopen") + "/letters.ov";
    uint64_t letters;
    {
        SignDoc s(false);
        ASSERT_EQ(s.Recolour(kBlack), 4);
        letters = s.ColourOf(s.doc->GetObjects());
        ASSERT_TRUE(s.SaveAs(path));
    }
    SignDoc s(false, path);
    ASSERT_TRUE(s.opened);
    ASSERT_EQ(s.doc->GetColourCount(), 4);
    ASSERT_EQ(s.Recolour(kRed), 2);
    EXPECT_EQ(s.doc->GetColourCount(), 4) << "red went, the squares' colour came";
    EXPECT_EQ(s.ColourOf(s.doc->GetObjects()), letters);
    int squares = 0;
    for (PathObject* o = s.doc->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (s.ColourOf(o) != letters && s.ColourOf(o) != kBlue && s.ColourOf(o) != kGreen)
            ++squares;
    EXPECT_EQ(squares, 2);
    s.Only(letters);
    EXPECT_EQ(s.doc->GetSegments()->GetTileCount(), 1);
    int shown = 0;
    for (PathObject* o = s.doc->GetObjects(); o && o->firstNode; o = o->nextObject)
        shown += (o->flags & OBJ_ENABLED) ? 1 : 0;
    EXPECT_EQ(shown, 4) << "the letters alone";
}

// Files written before the tile sizes were kept: they open with the tiles they hold and cut as they
// did, and the side panel shows the tile size those tiles were laid out with: 60 x 30 mm, typed
// then for all colours, and for black alone (one tile, laid out then for the roll) the roll's of
// the settings less the weed frame's 2 mm each side; never the media's where the tiles are of
// another size.
TEST(OlderDrawingFile, OpensAsItDid)
{
    SignDoc s(false, testenv::Fixture("ov/sign-tiles.ov"));
    ASSERT_TRUE(s.opened);
    const struct {
        uint64_t only;
        const char* cut;
        const char* tile[2];
    } shown[] = {{~uint64_t(0), "ov/sign-tiles.all.cut", {"60.00", "30.00"}},
                 {kBlack, "ov/sign-tiles.black.cut", {"596.00", "4996.00"}}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.cut);
        if (c.only != ~uint64_t(0))
            s.Only(c.only);
        const std::map<int, wxString> panel = orvane::PanelFieldTexts(*s.doc, orvane::PanelFrameState());
        EXPECT_EQ(panel.at(orvane::PANEL_TILE_WIDTH), c.tile[0]);
        EXPECT_EQ(panel.at(orvane::PANEL_TILE_HEIGHT), c.tile[1]);
        EXPECT_TRUE(s.doc->GetSegments()->IsFreshTiling() || c.only == ~uint64_t(0))
            << "black's one tile is what a tiling at the tile size shown lays out";
        EXPECT_EQ(s.CutBytes(), testenv::ReadFile(testenv::Fixture(c.cut)));
        // With every tile on, every outline is cut: an edge on a tile border in the tile its shape
        // lies in.
        const SignDoc::Tiles tiles = s.TileTable();
        s.doc->GetSegments()->ActivateAllTiles();
        cCut cut(s.doc);
        cutcheck::cCutReader reader(cut);
        cut.outputTap = &reader;
        cut.ProcessJob();
        cutjob::Fixture::Output(cut);
        const cutcheck::OutlineCheck check = cutcheck::CheckOutlines(*s.doc, reader.lines, {});
        EXPECT_GT(check.points, 100);
        EXPECT_EQ(check.uncut, 0) << "the first at " << check.firstUncut.x << ", " << check.firstUncut.y;
        for (size_t i = 0; i < tiles.flags.size(); ++i)
            s.doc->GetSegments()->GetTileFlags()[i] = tiles.flags[i];
    }
}

// A file of an earlier version tiled with overlaps: each tile with its overlaps filled the tile size,
// so the tiles are shorter than it. Opened in a program whose typed tile size is another, the side
// panel shows the size the tiles were laid out with, overlaps included, and typing that size lays
// out the same tiles.
TEST(OlderDrawingFile, TiledWithOverlapsShowsTheTileSizeTheyWereLaidOutWith)
{
    const struct {
        const char* name;
        const char* overlap[2];
        float tile[2];
        const char* shown[2];
    } cases[] = {
        {"both ways", {"2.5", "2.5"}, {60, 30}, {"60.00", "30.00"}},
        {"across", {"4", "0"}, {45, 40}, {"45.00", "40.00"}},
        {"up", {"0", "3"}, {70, 25.5f}, {"70.00", "25.50"}},
        // One row fits any height from the sign's up: the height typed in now stands.
        {"one row", {"3.5", "3.5"}, {40, 5000}, {"40.00", "600.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::UseFreshHome();
        porttest::WriteConfig(cutjob::JobKeys({{"OverlapX", c.overlap[0]}, {"OverlapY", c.overlap[1]}}));
        const wxString dir = testenv::MakeTempDir("orvane-older-overlap");
        SignDoc::Tiles laid;
        {
            SignDoc s(cutjob::Fixture::OnDisk{}, testenv::Fixture("svg/letters-colours.svg"));
            ASSERT_TRUE(s.opened);
            s.doc->EnterTileSize(c.tile[0], c.tile[1]);
            laid = s.TileTable();
            ASSERT_GT(laid.rects.size(), 2u);
            // The first tile has an overlap on each inner side: it is that much shorter than the tile.
            const float* first = s.doc->GetSegments()->GetTileRects()[0];
            for (int axis = 0; axis < 2; ++axis)
                if (first[axis + 2] < s.doc->GetRange()[axis + 2]) {
                    const double scale = axis ? s.doc->GetScaleY() : s.doc->GetScaleX();
                    EXPECT_NEAR((first[axis + 2] - first[axis]) / scale, c.tile[axis] - std::atof(c.overlap[axis]), 1e-3)
                        << "axis " << axis;
                }
            ASSERT_TRUE(s.SaveAs(dir + "/tiled.ov"));
            // Another tile size typed in afterwards: the program that opens the file has that one.
            s.doc->EnterTileSize(500, 600);
        }
        // The same file as the program wrote it before it kept the exact state and the tile sizes.
        std::string bytes = testenv::ReadFile((dir + "/tiled.ov").ToStdString());
        const size_t exact = bytes.rfind("OVTS");
        ASSERT_NE(exact, std::string::npos);
        testenv::WriteFile((dir + "/older.ov").ToStdString(), bytes.substr(0, exact));

        SignDoc o(cutjob::Fixture::OnDisk{}, dir + "/older.ov");
        ASSERT_TRUE(o.opened);
        EXPECT_EQ(o.TileTable(), laid) << "the tiles it holds";
        const std::map<int, wxString> panel = orvane::PanelFieldTexts(*o.doc, orvane::PanelFrameState());
        EXPECT_EQ(panel.at(orvane::PANEL_TILE_WIDTH), c.shown[0]);
        EXPECT_EQ(panel.at(orvane::PANEL_TILE_HEIGHT), c.shown[1]);
        // Typing the size shown lays the tiles out as they are: the scale read back from the size
        // line of such a file may move a border by a rounding of the last digit, no more.
        o.doc->EnterTileSize(o.doc->segmSize[0], o.doc->segmSize[1]);
        const SignDoc::Tiles again = o.TileTable();
        ASSERT_EQ(again.rects.size(), laid.rects.size());
        for (size_t i = 0; i < laid.rects.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(again.rects[i][k], laid.rects[i][k], 0.001 * (k % 2 ? o.doc->GetScaleY() : o.doc->GetScaleX()))
                    << "tile " << i << " side " << k;
    }
}

// A file written before with one colour shown and the fit area on held the fitted area's size
// where the whole drawing's was read: it opens at the size it was saved with.
TEST(OlderDrawingFile, SavedWithOneColourAndTheFitAreaOpensAtItsSize)
{
    SignDoc s(false, testenv::Fixture("ov/sign-black-fit.ov"));
    ASSERT_TRUE(s.opened);
    const std::string saved = testenv::ReadFile(testenv::Fixture("ov/sign-black-fit.saved.cut"));
    // The size line of the file has six decimals: the same moves, none more than a step away.
    const std::vector<Step> cut = Steps(s.CutBytes()), want = Steps(saved);
    ASSERT_EQ(cut.size(), want.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].down, want[i].down) << i;
        EXPECT_LE(std::abs(cut[i].x - want[i].x), 1) << i;
        EXPECT_LE(std::abs(cut[i].y - want[i].y), 1) << i;
    }
}

} // namespace
