// The paintings a reader hands over find each other by colour and box: a fill and an outline of one
// path, in either order and however many paintings of the colour came between, from another corner
// and the other way round; paintings of another colour, and a painting the reader took out, never.
#include "document/cDocument.h"
#include "import/ImportSupport.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const uint64_t kRed = MakeColourWord(200, 0, 0, COLOUR_GIVEN);
const uint64_t kBlue = MakeColourWord(0, 0, 200, COLOUR_GIVEN);
const uint64_t kNoFill = uint64_t(COLOUR_NO_FILL) << 24;

class RepaintedPaths : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        // As a reader starts a drawing.
        doc->ClearDocument();
        doc->ResetCurrentObject();
        doc->NewObject();
        doc->SetObjects(doc->GetCurrentObject());
    }
    void TearDown() override { doc->ExitDocument(); }
    // A square of side 8 at (x, y); outlines run from the opposite corner the other way round.
    PathObject* Square(float x, float y, bool filled, uint64_t colour)
    {
        const float corners[4][2] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
        const int order[4] = {0, 1, 2, 3}, reverse[4] = {2, 1, 0, 3};
        const int* at = filled ? order : reverse;
        doc->PathMoveTo(corners[at[0]][0], corners[at[0]][1]);
        for (int i = 1; i < 4; ++i)
            doc->PathLineTo(corners[at[i]][0], corners[at[i]][1]);
        doc->PathLineTo(corners[at[0]][0], corners[at[0]][1]);
        return doc->PathClose(filled ? colour : kNoFill, filled ? kNoFill : colour);
    }
    // A pentagon of the box (0, 0)-(100, 100) and one more corner (x, y) inside it: rings that all
    // share one box. Outlines run from another corner the other way round, shifted by a rounding.
    PathObject* Pentagon(float x, float y, bool filled, uint64_t colour, float rounding = 0)
    {
        const float corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {x, y}, {0, 100}};
        const int order[5] = {0, 1, 2, 3, 4}, reverse[5] = {3, 2, 1, 0, 4};
        const int* at = filled ? order : reverse;
        doc->PathMoveTo(corners[at[0]][0] + rounding, corners[at[0]][1] - rounding);
        for (int i = 1; i < 5; ++i)
            doc->PathLineTo(corners[at[i]][0] + rounding, corners[at[i]][1] - rounding);
        doc->PathLineTo(corners[at[0]][0] + rounding, corners[at[0]][1] - rounding);
        return doc->PathClose(filled ? colour : kNoFill, filled ? kNoFill : colour);
    }
    std::vector<PathObject*> Fill(std::vector<PathObject*> o) { return paths.Painted(o, true); }
    std::vector<PathObject*> Outline(std::vector<PathObject*> o) { return paths.Painted(o, false); }

    std::unique_ptr<cDocument> doc;
    cRepaintedPaths paths;
};

using Objects = std::vector<PathObject*>;

TEST_F(RepaintedPaths, FillsAndOutlinesOfAColourFindEachOtherInEitherOrder)
{
    // A colour filled many times before any outline of it comes.
    Objects fills;
    for (int i = 0; i < 200; ++i)
        fills.push_back(Square(float(i % 20) * 10, float(i / 20) * 10, true, kRed));
    EXPECT_TRUE(Fill(fills).empty());
    PathObject* taken = fills[7];
    paths.Forget(taken);

    PathObject* blue = Square(0, 0, false, kBlue);
    EXPECT_TRUE(Outline({blue}).empty()) << "an outline in another colour repeats nothing";
    PathObject* first = Square(0, 0, false, kRed);
    PathObject* last = Square(190, 90, false, kRed);
    PathObject* ofTaken = Square(70, 0, false, kRed);
    PathObject* alone = Square(500, 500, false, kRed);
    EXPECT_EQ(Outline({first, ofTaken, last, alone}), (Objects{first, last}));

    // An outline before its fill: the fill's painting gives it back.
    EXPECT_EQ(Fill({Square(500, 500, true, kRed)}), Objects{alone});
    // Outlines of a colour before any fill of it, and one the reader took out meanwhile.
    PathObject* green1 = Square(300, 0, false, kBlue);
    PathObject* green2 = Square(320, 0, false, kBlue);
    EXPECT_TRUE(Outline({green1, green2}).empty());
    paths.Forget(green2);
    EXPECT_EQ(Fill({Square(0, 0, true, kBlue), Square(300, 0, true, kBlue), Square(320, 0, true, kBlue)}),
              (Objects{blue, green1}));

    // Everything went: nothing painted before finds anything.
    paths.Clear();
    EXPECT_TRUE(Outline({Square(10, 0, false, kRed)}).empty());
}

// Many different rings in one box: each outline finds its own fill among them, within the writers'
// rounding and across the edges of the cells its corners are filed in, and no other; a fill the
// reader took out is found no more; fills that come after their outlines give those back.
TEST_F(RepaintedPaths, RingsSharingOneBoxFindOnlyTheirTwin)
{
    Objects fills;
    // Corners one apart, and some a hair's breadth from the edges of the cells they are filed in.
    for (int i = 0; i < 300; ++i)
        fills.push_back(Pentagon(10.0f + float(i % 20) * 4 + (i % 3 == 0 ? 0.49f : 0.0f),
                                 10.0f + float(i / 20) * 4 + (i % 5 == 0 ? 0.01f : 0.0f), true, kRed));
    EXPECT_TRUE(Fill(fills).empty());
    paths.Forget(fills[41]);
    auto corner = [](int i) {
        return std::pair<float, float>(10.0f + float(i % 20) * 4 + (i % 3 == 0 ? 0.49f : 0.0f),
                                       10.0f + float(i / 20) * 4 + (i % 5 == 0 ? 0.01f : 0.0f));
    };
    Objects twins, strangers;
    for (int i : {0, 3, 5, 15, 122, 299}) {
        const auto c = corner(i);
        twins.push_back(Pentagon(c.first, c.second, false, kRed, 0.03f));
    }
    // Taken out, or a corner off by more than the rounding.
    strangers.push_back(Pentagon(corner(41).first, corner(41).second, false, kRed));
    strangers.push_back(Pentagon(corner(7).first + 0.2f, corner(7).second, false, kRed));
    Objects all = twins;
    all.insert(all.end(), strangers.begin(), strangers.end());
    EXPECT_EQ(Outline(all), twins);

    // Outlines first, many in one box; then the fill of one of them.
    Objects outlines;
    for (int i = 0; i < 100; ++i)
        outlines.push_back(Pentagon(20.0f + float(i % 10) * 5, 20.0f + float(i / 10) * 5, false, kBlue));
    EXPECT_TRUE(Outline(outlines).empty());
    EXPECT_EQ(Fill({Pentagon(45, 60, true, kBlue)}), Objects{outlines[85]});
    EXPECT_TRUE(Fill({Pentagon(46, 60, true, kBlue)}).empty());
}

}  // namespace
