// Drawings opened through the importers and cut through the file port, read back from the steps
// the cutter received: every outline is cut where it lies.
#include "CutGeometrySupport.h"
#include "CutJobSupport.h"
#include "cutting/CutCheck.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <set>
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

// A letter O (a compound path whose hole the weed-line test marks, so that its start moves to its
// top), a shape whose curve swings out below its lowest node, a circle and a square.
const char* const kPerfectCutShapes =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="80mm" viewBox="0 0 200 80">)"
    R"(<path fill-rule="evenodd" d="M 35,40 A 15,15 0 1 0 5,40 A 15,15 0 1 0 35,40 Z )"
    R"(M 28,40 A 8,8 0 1 0 12,40 A 8,8 0 1 0 28,40 Z" fill="#000"/>)"
    R"(<path d="M 40,60 C 48,76 56,76 50,72 C 58,70 62,40 50,30 C 40,22 30,40 40,60 Z" fill="#000"/>)"
    R"(<path d="M 95,40 C 95,48.3 88.3,55 80,55 C 71.7,55 65,48.3 65,40 C 65,31.7 71.7,25 80,25 )"
    R"(C 88.3,25 95,31.7 95,40 Z" fill="#000"/>)"
    R"(<path d="M 110,20 L 140,20 L 140,50 L 110,50 Z" fill="#000"/></svg>)";

double Degrees(double ax, double ay, double bx, double by)
{
    const double a = std::atan2(ay, ax), b = std::atan2(by, bx);
    double d = std::fabs(a - b) * 180 / M_PI;
    return d > 180 ? 360 - d : d;
}

// The perfect cut enters every path at its start along the path's first piece, from outside the
// shape, whichever node the start rule chose (the lowest, or the highest for a path the weed-line
// test marked): no lead-in slits the artwork, none comes up from below into a top node, and with a
// knife offset the knife runs straight on from the lead-in into the path.
TEST(CutCoverage, PerfectCutLeadInsStartOutsideAndRunIntoThePath)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    const std::string svg = dir + "/shapes.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kPerfectCutShapes));
    for (const char* rotate : {"0", "1"})
        for (const char* offset : {"0", "0.25"}) {
            SCOPED_TRACE(std::string("Rotate90 ") + rotate + ", knife offset " + offset);
            double scale = 0;
            auto run = [&](bool perfect, cutcheck::OutlineCheck* check, std::vector<cCut::LeadInRecord>* log) {
                Fixture f(JobKeys({{"Rotate90", rotate},
                                   {"KnifeCompValue", offset},
                                   {"UsePerfectCut", perfect ? "1" : "0"},
                                   {"PerfectCutLength", "2"}}));
                EXPECT_TRUE(f.doc->OpenFile(svg));
                scale = f.doc->GetScaleX();
                cCut cut(f.doc.get());
                cutcheck::cCutReader reader(cut);
                cut.outputTap = &reader;
                cut.leadInLog = log;
                cut.ProcessJob();
                EXPECT_FALSE(cut.GetDevice()->HasCommError());
                if (check)
                    *check = cutcheck::CheckOutlines(*f.doc, reader.lines, log ? *log : std::vector<cCut::LeadInRecord>());
                return Fixture::Output(cut);
            };
            cutcheck::OutlineCheck c;
            std::vector<cCut::LeadInRecord> log;
            const std::string with = run(true, &c, &log), without = run(false, nullptr, nullptr);
            EXPECT_EQ(c.leadIns, 5);
            EXPECT_EQ(c.leadInsInside, 0);
            EXPECT_EQ(c.leadInsIntoTop, 0);
            if (std::string(offset) == "0") {
                EXPECT_EQ(c.uncut, 0);
            }
            // Straight in along the first piece; where that line would start inside the letter's
            // ring (the hole) or inside the swing below the node, along the path's own outline.
            std::set<int64_t> along;
            for (const cCut::LeadInRecord& l : log) {
                ASSERT_GE(l.points.size(), 2u);
                if (l.alongOutline) {
                    along.insert(l.object);
                    continue;
                }
                ASSERT_EQ(l.points.size(), 2u);
                const auto& a = l.points[0];
                const auto& p = l.points[1];
                EXPECT_NEAR(std::hypot(p[0] - a[0], p[1] - a[1]) / scale, 2.0, 1e-3);
                EXPECT_LT(Degrees(p[0] - a[0], p[1] - a[1], l.next[0] - p[0], l.next[1] - p[1]), 0.01)
                    << "object " << l.object;
            }
            EXPECT_EQ(along, (std::set<int64_t>{0, 2}));
            // The knife turns back nowhere that the same drawing cut without lead-ins does not.
            const cuttest::KnifeWalk w = cuttest::WalkKnife(with), plain = cuttest::WalkKnife(without);
            EXPECT_EQ(w.zeroCuts, 0);
            EXPECT_LE(w.reversals.size(), plain.reversals.size());
        }
}

// Two compound shapes whose holes line up: a window of 3 x 3 panes with 1 mm bars, and a pane with
// eight small triangular holes, each with a corner on the line of one of the pane's sides 1 mm past
// its corner. A lead-in running back along a pane's side meets the next outline only at a corner
// or along a side, never crossing it, and yet passes the filled bar in between.
const char* const kLinedUpHoles =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="-5 -5 100 50">)"
    R"(<path fill-rule="evenodd" fill="#000" d="M 0,0 L 40,0 L 40,40 L 0,40 Z )"
    R"(M 4,4 L 14,4 L 14,14 L 4,14 Z M 4,15 L 14,15 L 14,25 L 4,25 Z M 4,26 L 14,26 L 14,36 L 4,36 Z )"
    R"(M 15,4 L 25,4 L 25,14 L 15,14 Z M 15,15 L 25,15 L 25,25 L 15,25 Z M 15,26 L 25,26 L 25,36 L 15,36 Z )"
    R"(M 26,4 L 36,4 L 36,14 L 26,14 Z M 26,15 L 36,15 L 36,25 L 26,25 Z M 26,26 L 36,26 L 36,36 L 26,36 Z"/>)"
    R"(<path fill-rule="evenodd" fill="#c00" d="M 48,-2 L 70,-2 L 70,20 L 48,20 Z M 54,4 L 64,4 L 64,14 L 54,14 Z )"
    R"(M 53,4 L 51,3 L 51,5 Z M 54,3 L 53,1 L 55,1 Z M 65,4 L 67,3 L 67,5 Z M 64,3 L 63,1 L 65,1 Z )"
    R"(M 65,14 L 67,13 L 67,15 Z M 64,15 L 63,17 L 65,17 Z M 53,14 L 51,13 L 51,15 Z M 54,15 L 53,17 L 55,17 Z"/>)"
    R"(</svg>)";

// A lead-in that only touches the shape's other outlines (at a corner, or running along a side)
// still starts outside the artwork: the filled bar between two holes is not a way in. The drawing
// is also turned by the rotate command, so that the lead-ins run every way along the bars.
TEST(CutCoverage, PerfectCutLeadInsDoNotSlipThroughCornersOfOtherOutlines)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    const std::string svg = dir + "/lined-up.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kLinedUpHoles));
    for (const char* rotate : {"0", "1"})
        for (const char* offset : {"0", "0.25"})
            for (int quarters = 0; quarters < 4; ++quarters) {
                SCOPED_TRACE(std::string("Rotate90 ") + rotate + ", knife offset " + offset + ", turned " +
                             std::to_string(quarters * 90));
                Fixture f(JobKeys({{"Rotate90", rotate},
                                   {"KnifeCompValue", offset},
                                   {"UsePerfectCut", "1"},
                                   {"PerfectCutLength", "2"}}));
                ASSERT_TRUE(f.doc->OpenFile(svg));
                for (int q = 0; q < quarters; ++q)
                    f.doc->RotateQuarterCommand();
                cCut cut(f.doc.get());
                cutcheck::cCutReader reader(cut);
                std::vector<cCut::LeadInRecord> log;
                cut.outputTap = &reader;
                cut.leadInLog = &log;
                cut.ProcessJob();
                ASSERT_FALSE(cut.GetDevice()->HasCommError());
                Fixture::Output(cut);
                const cutcheck::OutlineCheck c = cutcheck::CheckOutlines(*f.doc, reader.lines, log);
                EXPECT_EQ(c.leadIns, 20);
                EXPECT_EQ(c.leadInsInside, 0);
                EXPECT_EQ(c.leadInsIntoTop, 0);
                if (std::string(offset) == "0") {
                    EXPECT_EQ(c.uncut, 0);
                }
            }
}

// A frame and a ring 120 mm each way, long enough for three steps of 50 mm in either rotation.
const char* const kFrameAndRing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="120mm" height="120mm" viewBox="0 0 120 120">)"
    R"(<path fill-rule="evenodd" fill="#000" d="M 0,0 L 120,0 L 120,120 L 0,120 Z M 10,10 L 110,10 L 110,110 L 10,110 Z"/>)"
    R"(<path fill="#c00" d="M 100,60 C 100,82.1 82.1,100 60,100 C 37.9,100 20,82.1 20,60 C 20,37.9 37.9,20 60,20 )"
    R"(C 82.1,20 100,37.9 100,60 Z"/></svg>)";

// A drawing cut in pieces is cut whole, whatever overlap between the pieces the settings hold:
// one below 0 (the dialogs refuse it, a hand-edited file may hold it) leaves no band between two
// steps of a long tile, nor between two tiles.
TEST(CutCoverage, PiecesOfTheJobLeaveNoBandUncut)
{
    const std::string dir = testenv::MakeTempDir("orvane-steps").ToStdString();
    const std::string svg = dir + "/frame-and-ring.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kFrameAndRing));
    const struct {
        const char* name;
        cutjob::Keys keys;   // an empty value takes the overlap
        int tiles;           // tiles each way
    } pieces[] = {
        {"steps of 50 mm", {{"StepbyStepCutting", "1"}, {"StepByStepLength", "50"}, {"StepByStepOverlap", ""}}, 1},
        {"3 x 3 tiles", {{"OverlapX", ""}, {"OverlapY", ""}}, 3},
    };
    for (const auto& piece : pieces)
        for (const char* rotate : {"0", "1"})
            for (const char* overlap : {"-2", "0", "5"}) {
                SCOPED_TRACE(std::string(piece.name) + ", Rotate90 " + rotate + ", overlap " + overlap);
                auto keys = piece.keys;
                for (auto& k : keys)
                    if (k.second.empty())
                        k.second = overlap;
                keys.push_back({"Rotate90", rotate});
                keys.push_back({"KnifeCompValue", "0"});
                Fixture f(JobKeys(keys));
                ASSERT_TRUE(f.doc->OpenFile(svg));
                Grid(f, piece.tiles, piece.tiles);
                cCut cut(f.doc.get());
                cutcheck::cCutReader reader(cut);
                std::vector<cCut::EntryRecord> entries;
                cut.outputTap = &reader;
                cut.entryLog = &entries;
                cut.ProcessJob();
                ASSERT_FALSE(cut.GetDevice()->HasCommError());
                Fixture::Output(cut);
                EXPECT_GE(entries.size(), 3u);
                const cutcheck::OutlineCheck c = cutcheck::CheckOutlines(*f.doc, reader.lines, {});
                EXPECT_GT(c.points, 1000);
                EXPECT_EQ(c.uncut, 0) << c.pieces << " pieces up to " << c.widestPiece << " mm, the first at "
                                      << c.firstUncut.x << ", " << c.firstUncut.y << " mm";
            }
}

// Two holes in a square, 0.3 mm of filled bar between them.
const char* const kThinBar =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="30mm" viewBox="0 0 40 30">)"
    R"(<path fill-rule="evenodd" fill="#000" d="M 0,0 L 30,0 L 30,20 L 0,20 Z M 2,2 L 12,2 L 12,18 L 2,18 Z )"
    R"(M 12.3,2 L 28,2 L 28,18 L 12.3,18 Z"/></svg>)";

// The check finds a lead-in that crosses a bar of its shape much narrower than the lead-in is long,
// however long the lead-in; one that stays in the other hole is not counted.
TEST(CutCoverage, TheCheckFindsALeadInAcrossAThinBarOfItsShape)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    const std::string svg = dir + "/thin-bar.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kThinBar));
    Fixture f(JobKeys({}));
    ASSERT_TRUE(f.doc->OpenFile(svg));
    // The right hole: the ring whose leftmost point lies furthest right.
    int64_t index = 0, right = -1;
    float left = -HUGE_VALF, bottom = HUGE_VALF, top = -HUGE_VALF;
    for (PathObject* o = f.doc->GetObjects(); o && o->firstNode; o = o->nextObject, ++index) {
        float x = HUGE_VALF, y0 = HUGE_VALF, y1 = -HUGE_VALF;
        const PathNode* n = o->firstNode;
        do {
            x = std::min(x, n->end[0]);
            y0 = std::min(y0, n->end[1]);
            y1 = std::max(y1, n->end[1]);
            n = n->next;
        } while (n && n != o->firstNode);
        if (x > left) {
            left = x;
            bottom = y0;
            top = y1;
            right = index;
        }
    }
    ASSERT_EQ(index, 3);
    const double sx = f.doc->GetScaleX(), y = (bottom + top) / 2;
    // Lead-ins of the right hole from the left hole, ending on the right hole's left side: across
    // the bar, however long. One that ends on the left hole's side stays off the artwork.
    struct Case {
        double mm, endShort;
        int inside;
    };
    for (const Case& k : {Case{0.5, 0, 1}, Case{2, 0, 1}, Case{5, 0, 1}, Case{2, 0.3, 0}}) {
        SCOPED_TRACE(std::to_string(k.mm) + " mm, ending " + std::to_string(k.endShort) + " mm short of the right hole");
        cCut::LeadInRecord l;
        l.object = right;
        const double end = left - k.endShort * sx;
        l.points = {{end - k.mm * sx, y}, {end, y}};
        l.next = {left, y + sx};
        l.alongOutline = false;
        const cutcheck::OutlineCheck c = cutcheck::CheckOutlines(*f.doc, {}, {l});
        EXPECT_EQ(c.leadIns, 1);
        EXPECT_EQ(c.leadInsInside, k.inside);
    }
}

// A drawing opened through the importers and cut with ways in of `length` mm (none for "0"),
// read back.
struct WaysIn {
    cutcheck::OutlineCheck check;
    std::vector<cCut::LeadInRecord> log;
    long belowOrigin = 0;
    long paths = 0;
    double cutMm = 0;   // the length of every cut together
};
// tiles x tiles even tiles over the drawing, or with tileSize set the tiles the program lays out
// for that tile size.
WaysIn CutWithWaysIn(const std::string& file, const char* rotate, const char* offset, const char* length, int tiles,
                     float roll = 0, float tileSize = 0)
{
    WaysIn w;
    Fixture f(JobKeys({{"Rotate90", rotate}, {"KnifeCompValue", offset},
                       {"UsePerfectCut", std::string(length) == "0" ? "0" : "1"}, {"PerfectCutLength", length}}));
    if (roll > 0) {
        f.doc->rollSize[0] = f.doc->rollSize[1] = roll;
        f.doc->segmSize[0] = f.doc->segmSize[1] = roll;
    }
    if (tileSize > 0)
        f.doc->segmSize[0] = f.doc->segmSize[1] = tileSize;
    EXPECT_TRUE(f.doc->OpenFile(file));
    if (tileSize <= 0)
        Grid(f, tiles, tiles);
    for (PathObject* o = f.doc->GetObjects(); o && o->firstNode; o = o->nextObject)
        ++w.paths;
    cCut cut(f.doc.get());
    cutcheck::cCutReader reader(cut);
    cut.outputTap = &reader;
    cut.leadInLog = &w.log;
    cut.ProcessJob();
    EXPECT_FALSE(cut.GetDevice()->HasCommError());
    Fixture::Output(cut);
    w.check = cutcheck::CheckOutlines(*f.doc, reader.lines, w.log);
    w.belowOrigin = reader.belowOrigin;
    for (const cutcheck::Line& l : reader.lines)
        w.cutMm += std::hypot((l.b.x - l.a.x) / f.doc->GetScaleX(), (l.b.y - l.a.y) / f.doc->GetScaleY());
    return w;
}

// Every way in lies outside its own shape, keeps off every other shape of the job, leads no open
// path into a fill and is cut whole in its tile; nothing goes below the cutter's origin.
void ExpectWaysInClear(const WaysIn& w)
{
    EXPECT_EQ(w.check.leadInsInside, 0);
    EXPECT_EQ(w.check.leadInsInOther, 0);
    EXPECT_EQ(w.check.openLeadInsIntoFill, 0);
    EXPECT_EQ(w.check.leadInsClipped, 0);
    EXPECT_EQ(w.belowOrigin, 0);
}

// Runs f for every setup of the perfect cut: both rotations, knife offset 0 and 0.25, ways in of
// each length, one tile and 2 x 2.
template <class F>
void ForEachSetup(std::initializer_list<const char*> lengths, F f)
{
    for (const char* rotate : {"0", "1"})
        for (const char* offset : {"0", "0.25"})
            for (const char* length : lengths)
                for (int tiles : {1, 2}) {
                    SCOPED_TRACE(std::string("Rotate90 ") + rotate + ", knife offset " + offset + ", " + length +
                                 " mm, " + std::to_string(tiles) + " x " + std::to_string(tiles));
                    f(rotate, offset, length, tiles);
                }
}

// Drawings whose shapes crowd each other, as a sign's letters and panels do: the perfect cut's
// way into each must keep clear of every other shape the job cuts, of its colour or another.
struct CrowdedDrawing {
    const char* name;
    const char* svg;
    int openPaths;   // paths with no way in that stays off the artwork
};
const CrowdedDrawing kCrowded[] = {
    // A black square with a neighbour 1 mm off each side (two black, two red) and one at each
    // corner: every straight way in along a side runs into a neighbour or along its side.
    {"neighbours 1 mm apart",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="60mm" height="60mm" viewBox="0 0 60 60">)"
     R"(<path fill="#000" d="M 0,22 H 19 V 38 H 0 Z"/><path fill="#c00" d="M 22,0 H 38 V 19 H 22 Z"/>)"
     R"(<path fill="#000" d="M 20,20 H 40 V 40 H 20 Z"/><path fill="#c00" d="M 41,22 H 60 V 38 H 41 Z"/>)"
     R"(<path fill="#000" d="M 22,41 H 38 V 60 H 22 Z"/><path fill="#00c" d="M 0,0 H 19 V 19 H 0 Z"/>)"
     R"(<path fill="#00c" d="M 41,0 H 60 V 19 H 41 Z"/><path fill="#00c" d="M 0,41 H 19 V 60 H 0 Z"/>)"
     R"(<path fill="#00c" d="M 41,41 H 60 V 60 H 41 Z"/></svg>)",
     0},
    // Lines drawn out from the edges of a square, one of its colour, one of another: a way in
    // running back along a line would slit the square.
    {"lines from a square's edges",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">)"
     R"(<path fill="#000" d="M 10,10 H 30 V 30 H 10 Z"/>)"
     R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 20,10 L 20,1"/>)"
     R"(<path fill="none" stroke="#c00" stroke-width="0.2" d="M 30,20 L 39,20"/>)"
     R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 16,30 L 5,39"/></svg>)",
     3},
    // A line on a field that turns back along itself: a way in back along its first piece runs on
    // its own line, and on the field all the same.
    {"a line turning back on a field",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="60mm" viewBox="0 0 100 60">)"
     R"(<path fill="#0a0" d="M 0,0 L 100,0 L 100,60 L 0,60 Z"/>)"
     R"(<path fill="none" stroke="#fff" stroke-width="0.2" d="M 50,30 L 70,30 L 30,30"/></svg>)",
     1},
    // A white square laid on a green field, and a round dot on the field beside it.
    {"shapes laid on a field",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="60mm" viewBox="0 0 100 60">)"
     R"(<path fill="#0a0" d="M 0,0 L 100,0 L 100,60 L 0,60 Z"/>)"
     R"(<path fill="#fff" d="M 30,10 L 70,10 L 70,50 L 30,50 Z"/>)"
     R"(<path fill="#fff" d="M 90,30 C 90,32.8 87.8,35 85,35 C 82.2,35 80,32.8 80,30 C 80,27.2 82.2,25 85,25 )"
     R"(C 87.8,25 90,27.2 90,30 Z"/></svg>)",
     0},
    // Two of a drawing's nested black shapes: a square whose start corner lies a quarter of a
    // millimetre from a smaller one's corner. With a knife offset the cutter cuts the straight way
    // in on to where the offset puts the square's start, past that corner. A dot far off keeps the
    // pair inside one of the 2 x 2 tiles.
    {"a corner beside the start",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 50 50">)"
     R"(<path fill="#000" d="M 19.436,17.206 15.818,20.870 12.664,17.206 15.818,13.882 Z"/>)"
     R"(<path fill="#000" d="M 12.780,17.419 3.487,12.867 8.039,3.575 17.331,8.126 Z"/>)"
     R"(<path fill="#000" d="M 42,42 H 46 V 46 H 42 Z"/></svg>)",
     0},
};

// Every way in is cut whole inside the tile that cuts it, starts outside every shape of the job,
// runs through none and keeps off their outlines; the job sends nothing below the cutter's origin
// and cuts every outline. One tile and 2 x 2, both rotations, knife offset 0 and 0.25, ways in of
// 2 and 5 mm.
TEST(CutCoverage, PerfectCutLeadInsKeepClearOfEveryShapeOfTheJob)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    for (const CrowdedDrawing& d : kCrowded) {
        SCOPED_TRACE(d.name);
        const std::string svg = dir + "/crowded.svg";
        ASSERT_TRUE(testenv::WriteFile(svg, d.svg));
        ForEachSetup({"2", "5"}, [&](const char* rotate, const char* offset, const char* length, int tiles) {
            const WaysIn w = CutWithWaysIn(svg, rotate, offset, length, tiles);
            // Each closed path gets its way in (along its own outline where nothing straight is
            // clear); an open path only where one is clear.
            EXPECT_GE(w.check.leadIns, w.paths - d.openPaths);
            ExpectWaysInClear(w);
            if (std::string(offset) == "0") {
                EXPECT_EQ(w.check.uncut, 0) << w.check.pieces << " pieces, the first at " << w.check.firstUncut.x
                                            << ", " << w.check.firstUncut.y << " mm";
            }
        });
    }
}

// A shape that is the whole drawing, cut in one tile and in four: its straight way in would start
// outside the drawing, where the tile ends; it runs along the shape's own outline instead, cut
// whole, and nothing reaches below the cutter's origin on the tiles' borders either.
TEST(CutCoverage, PerfectCutLeadInsAtTheDrawingsEdgeAreCutWhole)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    const std::string svg = dir + "/bowed-frame.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kBowedFrame));
    ForEachSetup({"2"}, [&](const char* rotate, const char* offset, const char* length, int tiles) {
        const WaysIn w = CutWithWaysIn(svg, rotate, offset, length, tiles, 5000);
        EXPECT_GE(w.check.leadIns, 2);
        ExpectWaysInClear(w);
        bool alongTheFrame = false;
        for (const cCut::LeadInRecord& l : w.log)
            alongTheFrame = alongTheFrame || (l.object == 0 && l.alongOutline);
        EXPECT_TRUE(alongTheFrame);
        if (std::string(offset) == "0") {
            EXPECT_EQ(w.check.uncut, 0);
        }
    });
}

// What a pass changes in the drawing's objects to choose the start points and ways in is given
// back: every object keeps its flags, and every node its place and its points.
TEST(CutCoverage, APerfectCutPassGivesBackEveryObjectAsItFoundIt)
{
    const std::string dir = testenv::MakeTempDir("orvane-leadin").ToStdString();
    const std::string svg = dir + "/shapes.svg";
    ASSERT_TRUE(testenv::WriteFile(svg, kPerfectCutShapes));
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        Fixture f(JobKeys({{"Rotate90", rotate}, {"UsePerfectCut", "1"}, {"PerfectCutLength", "2"}}));
        ASSERT_TRUE(f.doc->OpenFile(svg));
        auto snapshot = [&f] {
            std::vector<std::pair<uint64_t, std::vector<float>>> objects;
            for (PathObject* o = f.doc->GetObjects(); o; o = o->nextObject) {
                std::vector<float> points;
                for (const PathNode* n = o->firstNode; n;) {
                    points.insert(points.end(), {n->end[0], n->end[1], n->incoming[0], n->incoming[1],
                                                 n->outgoing[0], n->outgoing[1]});
                    n = n->next == o->firstNode ? nullptr : n->next;
                }
                objects.emplace_back(o->flags, points);
            }
            return objects;
        };
        const auto before = snapshot();
        for (int pass = 0; pass < 2; ++pass) {
            cCut cut(f.doc.get());
            cut.ProcessJob();
            Fixture::Output(cut);
            const auto after = snapshot();
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].first, before[i].first) << "flags of object " << i << " after pass " << pass;
                EXPECT_EQ(after[i].second, before[i].second) << "nodes of object " << i << " after pass " << pass;
            }
        }
    }
}

// Drawings of Debian's Inkscape with dashed lines (a pounced object's curves are cut through
// equal parameter steps, and so is its way in along its outline), markers and shapes on the
// tiles' borders (where the knife offset can take a path's start out of its tile): every way in
// lies where it should and is cut whole, in every setup.
TEST(CutCoverage, PerfectCutLeadInsOnInkscapesDrawings)
{
    const std::string examples = "/usr/share/inkscape/examples/";
    int drawings = 0;
    for (const char* name : {"glass.svg", "text-on-path.svg", "markers.svg"}) {
        const std::string svg = examples + name;
        if (!wxFileExists(svg))
            continue;
        ++drawings;
        SCOPED_TRACE(name);
        ForEachSetup({"2", "5"}, [&](const char* rotate, const char* offset, const char* length, int tiles) {
            const WaysIn w = CutWithWaysIn(svg, rotate, offset, length, tiles, 20000);
            EXPECT_GT(w.check.leadIns, 5);
            ExpectWaysInClear(w);
        });
    }
    if (drawings == 0)
        GTEST_SKIP() << "Debian's inkscape examples are not installed";
}

// Lines with no extent along the feed or across it, alone in their drawing or lying on the
// tiles' borders, and a point beside a shape: each line is cut whole and once, in one tile and in
// the tiles the program lays out, with the perfect cut and without, both rotations.
TEST(CutCoverage, LinesWithoutExtentAndLinesOnTileBordersAreCutOnce)
{
    const std::string dir = testenv::MakeTempDir("orvane-thin").ToStdString();
    struct Case {
        const char* name;
        const char* svg;
        double mm;          // the length of the drawing's outlines
        float tileSize;     // the program's tiles of this size; 0: one tile and 2 x 2 even tiles
        double mmInTiles;   // in 2 x 2 even tiles
    };
    auto lone = [](const char* d) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" )") +
               R"(viewBox="0 0 100 100"><path fill="none" stroke="#000" stroke-width="0.2" d=")" + d +
               R"("/></svg>)";
    };
    const std::string across = lone("M 10,50 L 60,50"), along = lone("M 50,10 L 50,60");
    const std::string onBorders =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">)"
        R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 0,0 H 40 V 40 H 0 Z"/>)"
        R"(<path fill="none" stroke="#c00" stroke-width="0.2" d="M 0,20 H 40"/>)"
        R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 20,0 V 40"/></svg>)";
    // A bar whose top edge lies on the border between the two rows of tiles: that edge is the bar's,
    // cut with it in the lower tiles and not again above.
    const std::string barOnBorder =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">)"
        R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 0,0 H 40 V 40 H 0 Z"/>)"
        R"(<path fill="#c00" d="M 5,20 H 35 V 30 H 5 Z"/></svg>)";
    const std::string point =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">)"
        R"(<path fill="#000" d="M 0,0 H 30 V 30 H 0 Z"/>)"
        R"(<path fill="none" stroke="#000" stroke-width="0.2" d="M 35,35 L 35,35"/></svg>)";
    const Case cases[] = {
        {"a lone line across", across.c_str(), 50, 1000, 0},
        {"a lone line across in two tiles", across.c_str(), 50, 30, 0},
        {"a lone line along", along.c_str(), 50, 1000, 0},
        {"a lone line along in two tiles", along.c_str(), 50, 30, 0},
        {"lines on the tiles' borders", onBorders.c_str(), 240, 0, 240},
        {"a bar on a tiles' border", barOnBorder.c_str(), 240, 0, 240},
        {"a point beside a square", point.c_str(), 120, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = dir + "/thin.svg";
        ASSERT_TRUE(testenv::WriteFile(svg, c.svg));
        ForEachSetup({"0", "2"}, [&](const char* rotate, const char* offset, const char* length, int tiles) {
            if (std::string(offset) != "0")
                return;   // a knife offset rounds the corners, so the outlines are no longer the cuts
            const WaysIn w = CutWithWaysIn(svg, rotate, offset, length, c.tileSize > 0 ? 1 : tiles, 0, c.tileSize);
            EXPECT_EQ(w.check.uncut, 0) << w.check.pieces << " pieces, the first at " << w.check.firstUncut.x << ", "
                                        << w.check.firstUncut.y << " mm";
            EXPECT_GT(w.check.points, 0);
            // Cut once in each tile: the outlines and at most a way in of 2 mm for each path.
            const double mm = c.tileSize > 0 || tiles == 1 ? c.mm : c.mmInTiles;
            EXPECT_GE(w.cutMm, mm - 0.1);
            EXPECT_LE(w.cutMm, mm + 0.1 + 2 * double(w.check.leadIns));
            ExpectWaysInClear(w);
        });
    }
}

} // namespace
