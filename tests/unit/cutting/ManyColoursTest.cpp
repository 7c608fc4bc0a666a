// A drawing with more colours than a combination's key can tell apart (64): the colours past the
// 64th would share their key with others, so no combination that holds one of them (save all
// colours together) is given weed lines, marks or tiles of its own. The user is told instead, and
// no colour's work is handed to another.
#include "SignCombinations.h"

#include "workarea/ToolModes.h"

#include <functional>
#include <sstream>

using namespace sign;

namespace {

constexpr int kColours = 70;

// Squares in rows of `columns`, each colour `perColour` times (side by side), through the SVG
// importer; one row unless told.
wxString ManyColoursDrawing(int colours = kColours, int perColour = 1, int columns = 0)
{
    std::ostringstream svg;
    const int n = colours * perColour;
    const int across = columns > 0 ? columns : n, rows = (n + across - 1) / across;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << across * 12 << "mm' height='" << rows * 12 + 8
        << "mm' viewBox='0 0 " << across * 12 << " " << rows * 12 + 8 << "'>";
    for (int i = 0; i < n; ++i) {
        const int c = i / perColour;
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", 10 + c * 3, 200 - c * 2, (c * 37) % 256);
        svg << "<rect x='" << i % across * 12 << "' y='" << 5 + i / across * 12 << "' width='10' height='10' fill='"
            << fill << "'/>";
    }
    svg << "</svg>";
    const wxString path = testenv::MakeTempDir("orvane-colours") + "/many.svg";
    testenv::WriteFile(path.ToStdString(), svg.str());
    return path;
}

class ManyColours : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        s = std::make_unique<SignDoc>(GetParam(), ManyColoursDrawing());
        ASSERT_TRUE(s->opened);
        d = s->doc;
        ASSERT_EQ(d->GetColourCount(), kColours);
    }
    // A horizontal weed line through the squares.
    size_t WeedLine()
    {
        const float* r = d->GetRange();
        s->Weed(1, (r[1] + r[3]) / 2);
        return PathLines(d->GetWeedLineList()).size();
    }
    bool Told(const char* words) const { return s->Told(words); }

    std::unique_ptr<SignDoc> s;
    cDocument* d = nullptr;
};

TEST_P(ManyColours, ColoursPastTheKeysGetNoWeedLinesAndNoMarksOfTheirOwn)
{
    s->ShowEntries({65});
    EXPECT_EQ(WeedLine(), 0u);
    EXPECT_TRUE(Told("more than 64 colours"));
    s->frame.messages.clear();
    const float* r = d->GetRange();
    EXPECT_EQ(s->Mark(r[2] + 10, (r[1] + r[3]) / 2), nullptr);
    EXPECT_TRUE(Told("more than 64 colours"));
    // Another colour past the keys, and one of the first with one past them: nothing handed over.
    s->ShowEntries({66});
    EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty());
    s->ShowEntries({1, 65});
    EXPECT_EQ(WeedLine(), 0u);
    s->ShowEntries({1});
    EXPECT_GT(WeedLine(), 0u) << "the first colours have keys of their own";
    const Lines one = PathLines(d->GetWeedLineList());
    s->ShowEntries({1, 66});
    EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty()) << "colour 1's lines stay with colour 1 alone";
    EXPECT_NEAR(Length(s->Cut()), 2 * 40.0, 0.5) << "the two squares, and no weed line across them";
    s->ShowEntries({1});
    EXPECT_TRUE(SameLines(PathLines(d->GetWeedLineList()), one, 1e-3));
}

TEST_P(ManyColours, AllColoursTogetherKeepTheirWeedLinesAndMarks)
{
    const size_t n = WeedLine();
    ASSERT_GT(n, 0u);
    const float* r = d->GetRange();
    PathObject* mark = s->Mark(r[2] + 10, (r[1] + r[3]) / 2);
    ASSERT_NE(mark, nullptr);
    s->ShowEntries({2});
    EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty());
    // The first 64 colours without the others would take all colours' key: they get none.
    std::vector<int> first;
    for (int i = 0; i < 64; ++i)
        first.push_back(i);
    s->ShowEntries(first);
    EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty());
    s->All();
    EXPECT_EQ(PathLines(d->GetWeedLineList()).size(), n);
    EXPECT_FALSE(Told("more than 64 colours"));
}

// All colours together hold every colour, those past the 64th too: the only object of a colour
// past the 64th recoloured while that colour alone is shown takes the colour away, and the weed
// lines drawn for all colours go with it, as they go with any colour gone, and the user is told
// at the recolouring.
TEST_P(ManyColours, AllColoursLoseTheirWeedLinesWithAColourPastThe64thAsWithAnyColourGone)
{
    ASSERT_GT(WeedLine(), 0u);
    s->ShowEntries({67});
    s->frame.messages.clear();
    ASSERT_EQ(s->Recolour(d->GetColourEntry(67)->colour & 0xffffff), 1);
    ASSERT_EQ(d->GetColourCount(), kColours);
    EXPECT_TRUE(Told("weed lines")) << "the lines of all colours went without a word";
    s->All();
    EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty());
}

// Tiles edited for a colour past the keys could not be kept for it: every tile edit there (a
// border dragged, a new border, a tile switched off, a border taken away with the right button) is
// refused when it is made, with the words weed lines and marks get, and nothing is handed to
// another colour or lost later.
TEST_P(ManyColours, TileEditsForAColourPastTheKeysAreRefusedWhenMade)
{
    d->segmSize[0] = 50;
    d->segmSize[1] = 50;
    d->RefreshTileLayouts(1);
    s->ShowEntries({65});
    const SignDoc::Tiles laid = s->TileTable();
    ASSERT_GE(laid.rects.size(), 2u) << "the media's tiles: a colour without a key has no tile size of its own";
    const std::string cut = s->CutBytes();
    const float* t = d->GetSegments()->GetTileRects()[0];
    const float x = t[2], y = (t[1] + t[3]) / 2, w = t[2] - t[0];
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"border dragged", [&] { s->Drag(x, y, x + w / 3, y); }},
        {"border dragged with Shift", [&] { s->Drag(x, y, x - w / 3, y, true); }},
        {"tile switched off", [&] { s->SwitchTile(x - w / 2, y); }},
        {"new border", [&] {
             d->SetModeWord1(M0_SELECT);
             d->SetModeWord2(M1_SPLIT);
             s->Mouse(cWorkAreaGestures::Mouse::LeftDown, x - w / 2, y);
             s->Mouse(cWorkAreaGestures::Mouse::Motion, x - w / 2, y);
             s->Mouse(cWorkAreaGestures::Mouse::LeftUp, x - w / 2, y);
             d->SetModeWord2(0);
         }},
        {"border taken away", [&] {
             d->SetModeWord1(M0_SELECT);
             s->Mouse(cWorkAreaGestures::Mouse::RightDown, x, y);
             s->Mouse(cWorkAreaGestures::Mouse::RightUp, x, y);
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.first);
        s->frame.messages.clear();
        e.second();
        EXPECT_EQ(s->TileTable(), laid);
        EXPECT_TRUE(Told("more than 64 colours"));
        EXPECT_EQ(s->CutBytes(), cut);
    }
    s->ShowEntries({66});
    EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
    s->ShowEntries({65});
    EXPECT_EQ(s->TileTable(), laid);
    // A colour with a key keeps its edits as before.
    s->ShowEntries({2});
    s->frame.messages.clear();
    s->SwitchTile(x - w / 2, y);
    EXPECT_FALSE(s->TileTable() == laid);
    EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
}

// A drawing of 64 colours: part of colour 3 recoloured while colour 3 alone is shown takes a 65th
// colour, so the colours shown then have no key. Colour 3's weed lines and edited tiles stay with
// colour 3 alone, where they were made, and the user is told at the recolouring; they are there
// when colour 3 is shown again, also after "Save as" and "Open".
TEST(ManyColoursRecoloured, WorkOfTheColourShownStaysWithItWhenTheRecolouringTakesA65thColour)
{
    for (bool rotate90 : {false, true}) {
        SCOPED_TRACE(rotate90 ? "Rotate90" : "not turned");
        SignDoc s(rotate90, ManyColoursDrawing(64, 2, 16));
        ASSERT_TRUE(s.opened);
        cDocument* d = s.doc;
        ASSERT_EQ(d->GetColourCount(), 64);
        s.ShowEntries({3});
        d->segmSize[0] = 40;
        d->segmSize[1] = 40;
        d->RefreshTileLayouts(1);
        const float* r = d->GetRange();
        s.Weed(1, (r[1] + r[3]) / 2);
        const Lines lines = PathLines(d->GetWeedLineList());
        ASSERT_FALSE(lines.empty());
        const float* t = d->GetSegments()->GetTileRects()[0];
        s.SwitchTile((t[0] + t[2]) / 2, (t[1] + t[3]) / 2);
        const SignDoc::Tiles edited = s.TileTable();
        s.frame.messages.clear();
        ASSERT_EQ(s.Recolour(s.doc->GetColourEntry(3)->colour & 0xffffff, 1), 1);
        ASSERT_EQ(d->GetColourCount(), 65);
        ASSERT_FALSE(d->ActiveCombinationHasKey());
        EXPECT_TRUE(s.Told("more than 64 colours"));
        EXPECT_TRUE(PathLines(d->GetWeedLineList()).empty()) << "the colours shown hold no lines of their own";
        s.frame.messages.clear();
        s.ShowEntries({1});
        s.ShowEntries({3});
        EXPECT_TRUE(SameLines(PathLines(d->GetWeedLineList()), lines, 1e-3));
        EXPECT_EQ(s.TileTable(), edited);
        const wxString path = testenv::MakeTempDir("orvane-colours") + "/many.ov";
        ASSERT_TRUE(s.SaveAs(path));
        s.ShowEntries({1});
        ASSERT_EQ(d->OpenFile(path), 1);
        s.ShowEntries({3});
        EXPECT_TRUE(SameLines(PathLines(d->GetWeedLineList()), lines, 1e-3));
        EXPECT_EQ(s.TileTable(), edited);
        EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
    }
}

// Tiles of 30 x 40 mm typed with colour 3 alone shown; one of its objects recoloured takes a 65th
// colour, and the colours shown then, without a key, keep tiles of the typed size. After "Save as"
// and "Open", in the same program and in a new one, those colours have the same tiles and cut the
// same as in the session.
TEST(ManyColoursRecoloured, ColoursWithoutAKeyHaveTheSameTilesInTheSessionAndAfterAReopen)
{
    for (bool rotate90 : {false, true}) {
        SCOPED_TRACE(rotate90 ? "Rotate90" : "not turned");
        auto s = std::make_unique<SignDoc>(rotate90, ManyColoursDrawing(64, 2, 16));
        ASSERT_TRUE(s->opened);
        s->ShowEntries({3});
        s->doc->EnterTileSize(30, 40);
        ASSERT_EQ(s->Recolour(s->doc->GetColourEntry(3)->colour & 0xffffff, 1), 1);
        ASSERT_EQ(s->doc->GetColourCount(), 65);
        ASSERT_FALSE(s->doc->ActiveCombinationHasKey());
        const std::vector<int> shown = s->ShownEntries();
        const SignDoc::Tiles tiles = s->TileTable();
        ASSERT_GT(tiles.flags.size(), 2u);
        const std::string cut = s->CutBytes();
        const wxString path = testenv::MakeTempDir("orvane-colours") + "/many.ov";
        ASSERT_TRUE(s->SaveAs(path));
        for (const bool newProgram : {false, true}) {
            SCOPED_TRACE(newProgram ? "opened in a new program" : "opened again");
            if (newProgram) {
                s.reset();
                s = std::make_unique<SignDoc>(cutjob::Fixture::OnDisk{}, path);
                ASSERT_TRUE(s->opened);
            } else {
                s->ShowEntries({1});
                ASSERT_EQ(s->doc->OpenFile(path), 1);
            }
            s->ShowEntries(shown);
            EXPECT_EQ(s->TileTable(), tiles);
            EXPECT_FLOAT_EQ(s->doc->segmSize[0], 30);
            EXPECT_FLOAT_EQ(s->doc->segmSize[1], 40);
            EXPECT_EQ(s->CutBytes(), cut);
        }
    }
}

// What the colours shown had when a recolouring left them without a key of their own (part of
// colour 3 took a 65th colour): a tile switched off, or tiles of the size typed for colour 3 while
// another size was typed for colour 5 after it. They keep it when other colours are shown and these
// again, and after "Save as" and "Open", in the same program and in a new one.
TEST(ManyColoursRecoloured, ColoursWithoutAKeyKeepWhatTheyHadThroughAReShowAndAReopen)
{
    struct Case {
        const char* name;
        std::function<void(SignDoc&)> before;   // with colour 3 alone shown
        float tile[2];
    };
    const Case cases[] = {
        {"a tile switched off",
         [](SignDoc& x) {
             x.doc->EnterTileSize(40, 40);
             const float* t = x.doc->GetSegments()->GetTileRects()[0];
             x.SwitchTile((t[0] + t[2]) / 2, (t[1] + t[3]) / 2);
             ASSERT_EQ(x.doc->GetSegments()->GetTileFlags()[0] & TILE_NOT_CUT, TILE_NOT_CUT);
         },
         {40, 40}},
        {"tiles of the size typed for the colour",
         [](SignDoc& x) {
             x.doc->EnterTileSize(30, 40);
             x.ShowEntries({5});
             x.doc->EnterTileSize(60, 30);
             x.ShowEntries({3});
             ASSERT_FLOAT_EQ(x.doc->segmSize[0], 30);
         },
         {30, 40}},
    };
    for (const Case& c : cases)
        for (bool rotate90 : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rotate90 ? ", Rotate90" : ", not turned"));
            auto s = std::make_unique<SignDoc>(rotate90, ManyColoursDrawing(64, 2, 16));
            ASSERT_TRUE(s->opened);
            s->ShowEntries({3});
            c.before(*s);
            ASSERT_EQ(s->Recolour(s->doc->GetColourEntry(3)->colour & 0xffffff, 1), 1);
            ASSERT_EQ(s->doc->GetColourCount(), 65);
            ASSERT_FALSE(s->doc->ActiveCombinationHasKey());
            const std::vector<int> shown = s->ShownEntries();
            const SignDoc::Tiles tiles = s->TileTable();
            const double cut = Length(s->Cut());
            ASSERT_FLOAT_EQ(s->doc->segmSize[0], c.tile[0]);
            auto same = [&](const char* after) {
                SCOPED_TRACE(after);
                s->frame.messages.clear();
                s->ShowEntries(shown);
                EXPECT_EQ(s->TileTable(), tiles);
                EXPECT_FLOAT_EQ(s->doc->segmSize[0], c.tile[0]);
                EXPECT_FLOAT_EQ(s->doc->segmSize[1], c.tile[1]);
                EXPECT_NEAR(Length(s->Cut()), cut, 1e-3);
                EXPECT_TRUE(s->frame.messages.empty()) << s->frame.messages.front();
            };
            s->ShowEntries({1});
            same("shown again");
            const wxString path = testenv::MakeTempDir("orvane-colours") + "/many.ov";
            ASSERT_TRUE(s->SaveAs(path));
            s->ShowEntries({1});
            ASSERT_EQ(s->doc->OpenFile(path), 1);
            same("opened again");
            s.reset();
            s = std::make_unique<SignDoc>(cutjob::Fixture::OnDisk{}, path);
            ASSERT_TRUE(s->opened);
            same("opened in a new program");
        }
}

// A sign of 70 colours with "Fit area" on, black and red shown with a tile switched off; one black
// letter given a colour of its own (the 71st, so the colours shown have no key): what happens to
// the tiles black and red had is said at the recolouring, or their tiles are as the user left them
// when black and red are shown again, and nothing is said then.
TEST(ManyColoursRecoloured, TilesDroppedByARecolouringAreToldAtTheRecolouring)
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    std::ostringstream squares;
    for (int i = 0; i < 66; ++i) {
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", 11 + i * 3, 190 - i * 2, (i * 37 + 5) % 256);
        squares << "<rect x='" << 10 + (i % 22) * 13 << "' y='" << 100 + (i / 22) * 13 << "' width='10' height='10' fill='"
                << fill << "'/>";
    }
    svg.replace(svg.find("</svg>"), 6, squares.str() + "</svg>");
    const std::string from = "height=\"100mm\" viewBox=\"0 0 300 100\"";
    svg.replace(svg.find(from), from.size(), "height=\"145mm\" viewBox=\"0 0 300 145\"");
    const wxString path = testenv::MakeTempDir("orvane-colours") + "/many.svg";
    testenv::WriteFile(path.ToStdString(), svg);
    for (bool rotate90 : {false, true}) {
        SCOPED_TRACE(rotate90 ? "Rotate90" : "not turned");
        SignDoc s(rotate90, path);
        ASSERT_TRUE(s.opened);
        ASSERT_EQ(s.doc->GetColourCount(), 70);
        s.doc->EnterTileSize(60, 30);
        s.doc->ToggleFitArea();
        const int black = s.Entry(kBlack), red = s.Entry(kRed);
        s.ShowEntries({black, red});
        const cSegments* seg = s.doc->GetSegments();
        ASSERT_GT(seg->GetTileCount(), 1);
        const float* t = seg->GetTileRects()[0];
        s.SwitchTile((t[0] + t[2]) / 2, (t[1] + t[3]) / 2);
        ASSERT_NE(seg->GetTileFlags()[0] & TILE_NOT_CUT, 0);
        const SignDoc::Tiles edited = s.TileTable();
        s.frame.messages.clear();
        ASSERT_EQ(s.Recolour(kBlack, 1), 1);
        ASSERT_EQ(s.doc->GetColourCount(), 71);
        const bool toldThen = s.Told("laid out anew");
        s.frame.messages.clear();
        s.ShowEntries({s.Entry(kBlack), s.Entry(kRed)});
        EXPECT_FALSE(s.Told("laid out anew")) << "told when black and red are shown again, not at the recolouring: "
                                              << s.frame.messages.front();
        if (!toldThen) {
            EXPECT_EQ(s.TileTable(), edited) << "black and red lost their tiles without a word";
        }
        EXPECT_TRUE(TilesFit(*s.doc));
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, ManyColours, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
