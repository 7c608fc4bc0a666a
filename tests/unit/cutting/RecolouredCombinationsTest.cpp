// Recolouring every object of one colour rebuilds the colour table: each colour combination keeps
// its own weed lines and mark switches, whatever place its colours take in the table; a
// combination whose colour is gone loses its weed lines, and the user is told.
#include "SignCombinations.h"

using namespace sign;

namespace {

struct Drawn {
    Lines black, red, blue, blackGreen;
    double redCut = 0, blueCut = 0;
    PathObject* mark = nullptr;
};

// Weed lines drawn for black, red and blue alone and for black with green; a mark switched off
// for blue alone. All colours are shown again at the end.
Drawn DrawPerColour(SignDoc& s)
{
    Drawn d;
    cDocument& doc = *s.doc;
    d.mark = s.Mark(150, 95);
    s.Only(kBlack);
    s.Weed(1, 30);
    s.Weed(0, 85);
    d.black = PathLines(doc.GetWeedLineList());
    s.Only(kRed);
    s.Weed(0, 520);
    d.red = PathLines(doc.GetWeedLineList());
    d.redCut = Length(s.Cut());
    s.Only(kBlue);
    s.Weed(1, 130);
    s.SwitchMark(d.mark);
    d.blue = PathLines(doc.GetWeedLineList());
    d.blueCut = Length(s.Cut());
    s.Only(kBlack);
    s.Toggle(kGreen);
    s.Weed(1, 200);
    d.blackGreen = PathLines(doc.GetWeedLineList());
    s.All();
    return d;
}

// The colour dialog gives the objects shown (the red squares, red alone shown) the disc's blue.
void ShownSquaresIntoBlue(SignDoc& s)
{
    s.frame.messages.clear();
    s.doc->SelectAll();
    ASSERT_EQ(s.doc->CountSelected(), 2);
    s.frame.colourChosen = true;
    s.frame.colour = 0xe04020;
    s.doc->RecolourSelection();
    ASSERT_EQ(s.Entry(kRed), -1);
    ASSERT_EQ(s.ShownEntries(), std::vector<int>{s.Entry(kBlue)});
}

class RecolouredCombinations : public testing::TestWithParam<bool> {};

TEST_P(RecolouredCombinations, EachCombinationKeepsItsWeedLinesAndMarkSwitches)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    ASSERT_FALSE(d.red.empty());
    ASSERT_FALSE(d.blue.empty());
    ASSERT_EQ(s.Entry(kBlack), 0) << "black takes the first place, red, blue and green follow";

    // All letters get a colour of their own: black is gone and every colour moves up one place.
    ASSERT_EQ(s.Recolour(kBlack), 4);
    ASSERT_EQ(s.Entry(kBlack), -1);
    ASSERT_EQ(s.Entry(kRed), 0);
    const uint64_t letters = s.ColourOf(doc.GetObjects());
    ASSERT_NE(s.Entry(letters), -1);
    EXPECT_TRUE(s.Told("weed lines"));

    s.Only(kRed);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.red, 1e-3));
    EXPECT_TRUE(s.MarkOn(d.mark));
    EXPECT_NEAR(Length(s.Cut()), d.redCut, 0.05);
    s.Only(kBlue);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blue, 1e-3));
    EXPECT_FALSE(s.MarkOn(d.mark)) << "switched off for blue alone";
    EXPECT_NEAR(Length(s.Cut()), d.blueCut, 0.05);
    s.Only(kGreen);
    EXPECT_TRUE(PathLines(doc.GetWeedLineList()).empty());
    EXPECT_TRUE(s.MarkOn(d.mark));
    // The letters alone: black's lines were drawn for a colour that no longer exists.
    s.Only(letters);
    EXPECT_TRUE(PathLines(doc.GetWeedLineList()).empty());
    s.Only(letters);
    s.Toggle(kGreen);
    EXPECT_TRUE(PathLines(doc.GetWeedLineList()).empty());
}

// Recolouring while one colour alone is shown: the lines of the colours shown stay with them.
TEST_P(RecolouredCombinations, TheShownCombinationKeepsItsLinesUnderItsNewColour)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    s.Only(kBlack);
    ASSERT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.black, 1e-3));
    s.frame.messages.clear();
    ASSERT_EQ(s.Recolour(kBlack), 4);
    const uint64_t letters = s.ColourOf(doc.GetObjects());
    // The new colour is shown alone, with the lines drawn for the letters.
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.black, 1e-3));
    s.Only(kRed);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.red, 1e-3));
    s.Only(letters);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.black, 1e-3));
    s.Only(kBlue);
    EXPECT_FALSE(s.MarkOn(d.mark));
    // Black with green is gone with black.
    EXPECT_TRUE(s.Told("weed lines"));
}

// Recolouring one of the two red squares leaves every colour where it was and adds one: no
// combination changes and nothing is said.
TEST_P(RecolouredCombinations, ANewColourBesideTheOldOnesChangesNothing)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    s.frame.messages.clear();
    ASSERT_EQ(s.Recolour(kRed, 1), 1);
    EXPECT_EQ(doc.GetColourCount(), 5);
    EXPECT_FALSE(s.Told("weed lines"));
    s.Only(kBlack);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.black, 1e-3));
    s.Only(kRed);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.red, 1e-3));
    s.Only(kBlue);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blue, 1e-3));
    EXPECT_FALSE(s.MarkOn(d.mark));
    s.Only(kBlack);
    s.Toggle(kGreen);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blackGreen, 1e-3));
}

// The colour dialog gives the red squares blue, a colour the table has: red is gone and its lines
// with it; blue's lines, now for the squares and the disc, stay, and so do black's.
TEST_P(RecolouredCombinations, AChosenColourThatExistsJoinsTheTwo)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    s.frame.messages.clear();
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        if (s.ColourOf(o) == kRed) {
            box[0] = std::min(box[0], o->bbox[0] - 1);
            box[1] = std::min(box[1], o->bbox[1] - 1);
            box[2] = std::max(box[2], o->bbox[2] + 1);
            box[3] = std::max(box[3], o->bbox[3] + 1);
        }
    doc.SelectInRect(doc.GetObjects(), box, 1);
    ASSERT_EQ(doc.CountSelected(), 2);
    s.frame.colourChosen = true;
    s.frame.colour = 0xe04020;   // the disc's blue
    doc.RecolourSelection();
    ASSERT_EQ(doc.GetColourCount(), 3);
    ASSERT_EQ(s.Entry(kRed), -1);
    EXPECT_TRUE(s.Told("weed lines"));
    s.Only(kBlue);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blue, 1e-3));
    EXPECT_FALSE(s.MarkOn(d.mark));
    s.Only(kBlack);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.black, 1e-3));
    s.Toggle(kGreen);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blackGreen, 1e-3));
    s.Only(kGreen);
    EXPECT_TRUE(PathLines(doc.GetWeedLineList()).empty());
}

// The colour dialog gives the red squares blue while red alone is shown: blue comes on with them,
// and the weed lines drawn for red go with the squares to blue, beside blue's own; nothing is left
// shown without artwork, and no line is cut alone.
TEST_P(RecolouredCombinations, TheColourShownRecolouredIntoAnotherTakesItAlongWithItsLines)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    s.Only(kRed);
    ASSERT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.red, 1e-3));
    ShownSquaresIntoBlue(s);
    Lines both = d.red;
    both.insert(both.end(), d.blue.begin(), d.blue.end());
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), both, 1e-3));
    EXPECT_FALSE(s.Told("weed lines")) << "no line was lost";
    // The cut holds the disc and the squares besides the lines.
    EXPECT_GT(s.Cut().size(), 4 * both.size());
    s.Only(kBlack);
    s.Only(kBlue);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), both, 1e-3));
    EXPECT_TRUE(s.MarkOn(d.mark)) << "the mark is as it was for the colours shown";
}

// Red alone with tiles of its own and a tile over the disc switched off (nothing red lies there),
// blue alone with its own tiles; the red squares given blue while red alone is shown, "Fit area"
// off: blue's combination now holds the squares and the disc, which neither set of tiles was made
// for. Its tiles are laid out for it, the user is told that edited tiles went, and the whole disc
// and both squares are cut.
TEST_P(RecolouredCombinations, TheColourShownRecolouredIntoAnotherGetsTilesForBoth)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    auto typeTiles = [&doc](float w, float h) {
        doc.segmSize[0] = w;
        doc.segmSize[1] = h;
        doc.RefreshTileLayouts(1);
    };
    s.Only(kBlue);
    typeTiles(100, 50);
    const double disc = Length(s.Cut());
    s.Only(kRed);
    typeTiles(50, 30);
    const double squares = Length(s.Cut());
    PathObject* discObject = nullptr;
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        if (s.ColourOf(o) == kBlue)
            discObject = o;
    ASSERT_NE(discObject, nullptr);
    s.SwitchTile((discObject->bbox[0] + discObject->bbox[2]) / 2, (discObject->bbox[1] + discObject->bbox[3]) / 2);
    ASSERT_NEAR(Length(s.Cut()), squares, 0.05) << "no red under the tile switched off";
    ShownSquaresIntoBlue(s);
    EXPECT_TRUE(s.Told("laid out anew"));
    EXPECT_TRUE(TilesFit(doc));
    EXPECT_NEAR(Length(s.Cut()), disc + squares, 2) << "the disc and the squares, flattened in other tiles";
    s.frame.messages.clear();
    s.Only(kBlack);
    s.Only(kBlue);
    EXPECT_NEAR(Length(s.Cut()), disc + squares, 2) << "the disc and the squares, flattened in other tiles";
    EXPECT_TRUE(s.frame.messages.empty()) << s.frame.messages.front();
}

// One of the two red squares recoloured while red alone is shown: the new colour is shown with
// red, and red's lines go with the two of them; red alone is another combination from now on, whose
// lines are its own (a line drawn for the two does not turn up there).
TEST_P(RecolouredCombinations, PartOfTheColourShownTakesItsLinesAlong)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    const Drawn d = DrawPerColour(s);
    s.Only(kRed);
    ASSERT_EQ(s.Recolour(kRed, 1), 1);
    ASSERT_EQ(doc.GetColourCount(), 5);
    const uint64_t square = doc.GetColourEntry(4)->colour & 0xffffff;
    EXPECT_EQ(doc.CountActiveColours(), 2);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.red, 1e-3));
    s.Weed(1, 60);
    const Lines both = PathLines(doc.GetWeedLineList());
    ASSERT_GT(both.size(), d.red.size());
    s.Only(kRed);
    EXPECT_TRUE(PathLines(doc.GetWeedLineList()).empty());
    s.Toggle(square);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), both, 1e-3));
    s.Only(kBlue);
    EXPECT_TRUE(SameLines(PathLines(doc.GetWeedLineList()), d.blue, 1e-3));
    EXPECT_FALSE(s.MarkOn(d.mark));
}

// Red alone takes tiles of 8 x 8 mm on a sign 1200 mm wide, "Fit area" on; with it off they do not
// fit the tile table and F8 says red is one tile. The red squares given the disc's blue while red
// alone is shown: blue takes red's place in the colour table and is one tile now, which is said at
// the recolouring, though it was said of red at that place.
TEST_P(RecolouredCombinations, TheColourShownRecolouredIntoOneTileIsToldWhereAnotherWasToldOf)
{
    SignDoc s(GetParam());
    ASSERT_TRUE(s.opened);
    cDocument& doc = *s.doc;
    doc.ToggleFitArea();
    doc.SetSizeAndTiles(1200, 1200 * doc.size[1] / doc.size[0]);
    s.Only(kRed);
    doc.EnterTileSize(8, 8);
    ASSERT_FLOAT_EQ(doc.segmSize[0], 8);
    ASSERT_GT(doc.GetSegments()->GetTileCount(), 1);
    s.frame.messages.clear();
    doc.ToggleFitArea();
    ASSERT_EQ(doc.GetSegments()->GetTileCount(), 1);
    ASSERT_TRUE(s.Told("one tile")) << "red alone";
    const int redPlace = s.Entry(kRed);
    s.frame.messages.clear();
    doc.SelectAll();
    s.frame.colourChosen = true;
    s.frame.colour = uint32_t(kBlue);
    doc.RecolourSelection();
    s.frame.colourChosen = false;
    ASSERT_EQ(s.Entry(kRed), -1);
    ASSERT_EQ(s.ShownEntries(), std::vector<int>{s.Entry(kBlue)});
    ASSERT_EQ(s.Entry(kBlue), redPlace);
    EXPECT_EQ(doc.GetSegments()->GetTileCount(), 1);
    EXPECT_TRUE(s.Told("one tile")) << (s.frame.messages.empty() ? "nothing said" : s.frame.messages.front());
}

// The sign drawn in outlines only, as cut files are; the outlined letters (black alone shown)
// given a colour of their own with the right button of the special tool: the new colour is in the
// colour table, shown, and the letters are cut as before; so after "Save as" and "Open" in a new
// program.
TEST_P(RecolouredCombinations, OutlinedLettersGivenAColourOfTheirOwnAreShownAndCut)
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    for (size_t at = svg.find("fill=\""); at != std::string::npos; at = svg.find("fill=\"", at + 1)) {
        const size_t end = svg.find('"', at + 6);
        const std::string outline = "fill=\"none\" stroke=\"" + svg.substr(at + 6, end - at - 6) + "\"";
        svg.replace(at, end + 1 - at, outline);
        at += outline.size() - 1;
    }
    const wxString dir = testenv::MakeTempDir("orvane-recolour");
    testenv::WriteFile((dir + "/outlined.svg").ToStdString(), svg);
    auto s = std::make_unique<SignDoc>(GetParam(), dir + "/outlined.svg");
    ASSERT_TRUE(s->opened);
    s->Only(kBlack);
    const double letters = Length(s->Cut());
    ASSERT_GT(letters, 100);
    ASSERT_EQ(s->Recolour(kBlack), 4);
    ASSERT_EQ(s->Entry(kBlack), -1) << "black is gone";
    ASSERT_EQ(s->doc->GetColourCount(), 4) << "and the letters' new colour took its place in the table";
    const std::vector<int> shown = s->ShownEntries();
    ASSERT_EQ(shown.size(), 1u);
    for (PathObject* o = s->doc->GetObjects(); o && o->firstNode; o = o->nextObject)
        EXPECT_EQ((o->flags & OBJ_ENABLED) != 0, ((o->fillColour >> 24) & 0xff) == COLOUR_RECOLOURED_NF);
    EXPECT_NEAR(Length(s->Cut()), letters, 1e-3);
    ASSERT_TRUE(s->SaveAs(dir + "/outlined.ov"));
    s.reset();
    SignDoc again(cutjob::Fixture::OnDisk{}, dir + "/outlined.ov");
    ASSERT_TRUE(again.opened);
    ASSERT_EQ(again.doc->GetColourCount(), 4);
    again.ShowEntries(shown);
    EXPECT_NEAR(Length(again.Cut()), letters, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Rotate90, RecolouredCombinations, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
