// A drawing with more colours than a combination's key can tell apart (64): the colours past the
// 64th would share their key with others, so no combination that holds one of them (save all
// colours together) is given weed lines, marks or tiles of its own. The user is told instead, and
// no colour's work is handed to another.
#include "SignCombinations.h"

#include <sstream>

using namespace sign;

namespace {

constexpr int kColours = 70;

// Seventy squares in a row, each in a colour of its own, through the SVG importer.
wxString ManyColoursDrawing()
{
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kColours * 12 << "mm' height='20mm' viewBox='0 0 "
        << kColours * 12 << " 20'>";
    for (int i = 0; i < kColours; ++i) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", 10 + i * 3, 200 - i * 2, (i * 37) % 256);
        svg << "<rect x='" << i * 12 << "' y='5' width='10' height='10' fill='" << fill << "'/>";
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

// Tiles edited for a colour past the keys are not handed to another such colour.
TEST_P(ManyColours, TilesEditedForAColourPastTheKeysStayWithIt)
{
    d->ToggleFitArea();
    s->ShowEntries({65});
    d->segmSize[0] = 2;
    d->segmSize[1] = 2;
    d->RefreshTileLayouts(1);
    ASSERT_GT(d->GetSegments()->GetTileCount(), 2);
    const float* t = d->GetSegments()->GetTileRects()[0];
    s->SwitchTile((t[0] + t[2]) / 2, (t[1] + t[3]) / 2);
    s->ShowEntries({66});
    EXPECT_TRUE(d->GetSegments()->IsFreshTiling());
    for (int64_t i = 0; i < d->GetSegments()->GetTileCount(); ++i)
        EXPECT_EQ(d->GetSegments()->GetTileFlags()[i] & TILE_SKIP, 0);
}

INSTANTIATE_TEST_SUITE_P(Rotate90, ManyColours, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
