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

}  // namespace
