// Drawings opened through the importers and cut through the file port, read back from the steps
// the cutter received: every outline is cut where it lies.
#include "CutJobSupport.h"
#include "cutting/CutCheck.h"

#include <gtest/gtest.h>

#include <string>

using cutjob::Fixture;
using cutjob::JobKeys;

namespace {

// A frame whose four edges are curves as flat as a drawing program leaves a straight side that went
// through a transform: the control points lie a few thousandths off the side, so the side bows out
// by less than a device step and the drawing's edge is that bow.
const char* const kBowedFrame =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="355.34mm" height="151.26mm" viewBox="0 0 355.34 151.26">)"
    R"(<path d="M 0,0 C 118.45,0.0092 236.9,0.0075 355.34,0 C 355.3368,50.42 355.3421,100.84 355.34,151.26 )"
    R"(C 236.9,151.2564 118.45,151.2568 0,151.26 C -0.00047,100.84 -0.00397,50.42 0,0 Z" fill="#000"/>)"
    R"(<path d="M 60,40 C 60,50 70,60 80,60 C 90,60 100,50 100,40 C 100,30 90,20 80,20 C 70,20 60,30 60,40 Z")"
    R"( fill="#fff"/></svg>)";

// Tiles cols x rows laid evenly over the drawing's range.
void Grid(Fixture& f, int cols, int rows)
{
    const float* r = f.doc->GetRange();
    std::vector<std::array<float, 4>> tiles;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            tiles.push_back({i == 0 ? r[0] : r[0] + (r[2] - r[0]) * i / cols, j == 0 ? r[1] : r[1] + (r[3] - r[1]) * j / rows,
                             i == cols - 1 ? r[2] : r[0] + (r[2] - r[0]) * (i + 1) / cols,
                             j == rows - 1 ? r[3] : r[1] + (r[3] - r[1]) * (j + 1) / rows});
    f.SetTiles(tiles);
}

TEST(CutCoverage, OutlinesOnTheDrawingsEdgeAreCutWithoutAKnifeOffset)
{
    const std::string dir = testenv::MakeTempDir("orvane-coverage").ToStdString();
    const std::string svg = dir + "/bowed-frame.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kBowedFrame));
    for (const char* rotate : {"0", "1"})
        for (int tiles : {1, 2}) {
            SCOPED_TRACE(std::string("Rotate90 ") + rotate + ", tiles " + std::to_string(tiles) + " x " +
                         std::to_string(tiles));
            Fixture f(JobKeys({{"Rotate90", rotate}, {"KnifeCompValue", "0"}}));
            f.doc->rollSize[0] = f.doc->rollSize[1] = 5000;
            f.doc->segmSize[0] = f.doc->segmSize[1] = 5000;
            ASSERT_TRUE(f.doc->OpenFile(svg));
            Grid(f, tiles, tiles);
            cCut cut(f.doc.get());
            cutcheck::cCutReader reader(cut);
            cut.outputTap = &reader;
            cut.ProcessJob();
            ASSERT_FALSE(cut.GetDevice()->HasCommError());
            Fixture::Output(cut);
            const cutcheck::OutlineCheck c = cutcheck::CheckOutlines(*f.doc, reader.lines, {});
            EXPECT_GT(c.points, 3000);
            EXPECT_EQ(c.uncut, 0) << c.pieces << " pieces up to " << c.widestPiece << " mm, the first at "
                                  << c.firstUncut.x << ", " << c.firstUncut.y << " mm";
        }
}

} // namespace
