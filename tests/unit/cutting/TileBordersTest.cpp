// Shapes and registration marks at the borders of tiles, opened through the importer, sized and
// tiled as typed into the side panel, cut through the file port and read back from the steps sent:
// each is cut once and whole, by the tiles it lies in, and nothing of it is cut anywhere else.
#include "SignCombinations.h"
#include "cutting/CutCheck.h"
#include "window/PanelModel.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using cutcheck::Line;
using cutcheck::Pt;
using sign::SignDoc;

// Every cut the cutter received, in document units, with the tile whose entry sent it.
struct TileCut {
    Line line;
    int64_t tile;
};

class EntryOfCut : public cPreviewSink {
public:
    explicit EntryOfCut(const std::vector<cCut::EntryRecord>& entries) : entries(entries) {}
    void AddMove(double, double) override {}
    void AddCut(double, double) override { tiles.push_back(entries.empty() ? -1 : entries.back().tile); }
    const std::vector<cCut::EntryRecord>& entries;
    std::vector<int64_t> tiles;
};

std::vector<TileCut> CutByTile(cDocument* doc)
{
    std::vector<cCut::EntryRecord> entries;
    EntryOfCut entryOf(entries);
    cCut cut(doc);
    cutcheck::cCutReader reader(cut, &entryOf);
    cut.outputTap = &reader;
    cut.entryLog = &entries;
    cut.ProcessJob();
    EXPECT_FALSE(cut.GetDevice()->HasCommError());
    EXPECT_FALSE(cutjob::Fixture::Output(cut).empty());
    std::vector<TileCut> out;
    for (size_t i = 0; i < reader.lines.size() && i < entryOf.tiles.size(); ++i)
        out.push_back({reader.lines[i], entryOf.tiles[i]});
    return out;
}

// The outline of a path as the drawing holds it, straight pieces and curves finely divided.
std::vector<Pt> Outline(const PathObject* o)
{
    std::vector<Pt> pts;
    const PathNode* first = o->firstNode;
    if (!first)
        return pts;
    const PathNode* n = first;
    do {
        const PathNode* p = n->prev ? n->prev : n;
        const double x0 = p->end[0], y0 = p->end[1];
        for (int k = 0; k <= 64; ++k) {
            const double t = k / 64.0, u = 1 - t;
            if (n->flags & NODE_STRAIGHT)
                pts.push_back({x0 + (n->end[0] - x0) * t, y0 + (n->end[1] - y0) * t});
            else
                pts.push_back({u * u * u * x0 + 3 * u * u * t * p->outgoing[0] + 3 * u * t * t * n->incoming[0] +
                                   t * t * t * n->end[0],
                               u * u * u * y0 + 3 * u * u * t * p->outgoing[1] + 3 * u * t * t * n->incoming[1] +
                                   t * t * t * n->end[1]});
        }
        n = n->next;
    } while (n && n != first);
    return pts;
}

double SegmentDistance(const Pt& p, const Pt& a, const Pt& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToOutline(const Pt& p, const std::vector<Pt>& outline)
{
    double best = 1e300;
    for (size_t i = 1; i < outline.size(); ++i)
        best = std::min(best, SegmentDistance(p, outline[i - 1], outline[i]));
    return best;
}

bool BoxInTile(const float box[4], const float* t, float tol)
{
    return box[0] >= t[0] - tol && box[1] >= t[1] - tol && box[2] <= t[2] + tol && box[3] <= t[3] + tol;
}

// The outlines of the drawing's shapes, in list order.
std::vector<std::vector<Pt>> Outlines(const cDocument& doc)
{
    std::vector<std::vector<Pt>> all;
    for (const PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        all.push_back(Outline(o));
    return all;
}

// The shapes whose outlines a cut runs along: every point of it within 0.6 mm of the outline (the
// knife offset's run past a corner included). It is the nearest one's when that is nearer than the
// others by 0.1 mm; a piece where two shapes meet may be either's.
struct CutAlong {
    std::vector<int> shapes;
    int shape = -1;
};
CutAlong ShapesOfCut(const Line& l, const std::vector<std::vector<Pt>>& outlines, double mm)
{
    CutAlong r;
    double nearest = 1e300, second = 1e300;
    for (size_t i = 0; i < outlines.size(); ++i) {
        double d = 0;
        for (int k = 0; k <= 4; ++k)
            d = std::max(d, DistanceToOutline({l.a.x + (l.b.x - l.a.x) * k / 4, l.a.y + (l.b.y - l.a.y) * k / 4},
                                              outlines[i]));
        if (d > 0.6 * mm)
            continue;
        r.shapes.push_back(int(i));
        if (d < nearest) {
            second = nearest;
            nearest = d;
            r.shape = int(i);
        } else {
            second = std::min(second, d);
        }
    }
    if (second - nearest < 0.1 * mm)
        r.shape = -1;
    return r;
}

// Shape `index` of the drawing checked against the cut: the cuts that run along its outline come
// only from the tile it lies in, when it lies in one, and every point of its outline lies within
// 0.3 mm of one of them.
testing::AssertionResult CutOnceAndWhole(const cDocument& doc, const PathObject* o, int index,
                                         const std::vector<std::vector<Pt>>& outlines,
                                         const std::vector<TileCut>& cuts, const char* what)
{
    const double mm = doc.GetScaleX();
    const cSegments* seg = doc.GetSegments();
    std::set<int64_t> homes;
    for (int64_t i = 0; i < seg->GetTileCount(); ++i)
        if (BoxInTile(o->bbox, seg->GetTileRects()[i], float(0.001 * mm)))
            homes.insert(i);
    const std::vector<Pt>& outline = outlines[size_t(index)];
    std::vector<Line> along;
    std::set<int64_t> from;
    std::ostringstream strays;
    for (const TileCut& c : cuts) {
        const CutAlong on = ShapesOfCut(c.line, outlines, mm);
        if (std::find(on.shapes.begin(), on.shapes.end(), index) == on.shapes.end() ||
            (on.shape != index && on.shape != -1))
            continue;
        if (homes.size() != 1 || c.tile == *homes.begin())
            along.push_back(c.line);
        if (on.shape != index)
            continue;
        from.insert(c.tile);
        if (homes.size() == 1 && c.tile != *homes.begin())
            strays << " (" << c.line.a.x / mm << ", " << c.line.a.y / mm << ")-(" << c.line.b.x / mm << ", "
                   << c.line.b.y / mm << ") mm in tile " << c.tile << ";";
    }
    if (!strays.str().empty())
        return testing::AssertionFailure() << what << ", which lies in tile " << *homes.begin() << ", is also cut"
                                           << strays.str();
    for (const Pt& p : outline) {
        bool covered = false;
        for (const Line& l : along)
            covered = covered || SegmentDistance(p, l.a, l.b) <= 0.3 * mm;
        if (!covered)
            return testing::AssertionFailure() << what << " is not cut whole: nothing at (" << p.x / mm << ", "
                                               << p.y / mm << ") mm";
    }
    if (homes.empty() && from.size() < 2)
        return testing::AssertionFailure() << what << " crosses a border and is cut by " << from.size() << " tile";
    return testing::AssertionSuccess() << what << " cut by " << from.size() << " tile(s)";
}

std::string WriteSvg(const std::string& name, const std::string& text)
{
    const std::string path = testenv::MakeTempDir("orvane-borders").ToStdString() + "/" + name;
    EXPECT_TRUE(testenv::WriteFile(path, text));
    return path;
}

// The day's logo: a 40 mm square, a circle of radius 20 and a triangle on a 100 x 50 mm page.
const char* const kLogo =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)"
    R"(<rect x="5" y="5" width="40" height="40" fill="#ff0000"/>)"
    R"(<circle cx="75" cy="25" r="20" fill="#0000ff"/>)"
    R"(<path d="M50 10 L60 40 L40 40 Z" fill="#000000"/></svg>)";

// A 200 x 200 mm sign for tiles of 100 x 100 mm: circles and squares touching the two inner
// borders exactly from either side, two circles across them, and a small square in two corners
// that hold the drawing's size.
const char* const kBorders =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="200mm" viewBox="0 0 200 200">)"
    R"(<rect x="0" y="0" width="6" height="6" fill="#000"/><rect x="194" y="194" width="6" height="6" fill="#000"/>)"
    R"(<circle cx="120" cy="50" r="20" fill="#00f"/><circle cx="80" cy="150" r="20" fill="#00f"/>)"
    R"(<circle cx="150" cy="120" r="20" fill="#00f"/><circle cx="40" cy="80" r="20" fill="#00f"/>)"
    R"(<rect x="75" y="20" width="25" height="20" fill="#f00"/><rect x="160" y="60" width="20" height="40" fill="#f00"/>)"
    R"(<circle cx="100" cy="185" r="10" fill="#0f0"/><circle cx="12" cy="100" r="10" fill="#0f0"/></svg>)";

struct BorderCase {
    const char* name;
    const char* svg;
    double width;      // typed into the width field, mm
    float tile[2];     // typed into the tile fields, mm
    size_t tiles;      // the tiles they make
};

// A shape that touches a tile border exactly (the day's logo at 180 mm: the circle spans 100 to 180
// mm, tiles of 100 mm) is cut once, whole, in the tile it lies in: the neighbour whose entry the
// knife offset widens cuts no sliver of it. Shapes across a border are still cut by both tiles.
TEST(TileBorders, AShapeTouchingATileBorderIsCutOnceWholeInItsTile)
{
    const BorderCase cases[] = {
        {"logo at 180 mm", kLogo, 180, {100, 100}, 2},
        {"circles and squares on the borders", kBorders, 200, {100, 100}, 4},
    };
    for (const BorderCase& c : cases)
        for (bool rotate90 : {true, false})
            for (const char* knife : {"0.25", "0"}) {
                SCOPED_TRACE(std::string(c.name) + ", Rotate90 " + (rotate90 ? "1" : "0") + ", knife offset " + knife);
                SignDoc s(rotate90, WriteSvg("drawing.svg", c.svg));
                ASSERT_TRUE(s.opened);
                porttest::WriteConfig(cutjob::JobKeys({{"Rotate90", rotate90 ? "1" : "0"}, {"KnifeCompValue", knife}}));
                cDocument* d = s.doc;
                d->SetSizeAndTiles(c.width, orvane::SizePartner(*d, false, c.width));
                d->EnterTileSize(c.tile[0], c.tile[1]);
                ASSERT_EQ(d->GetSegments()->GetTileCount(), int64_t(c.tiles));
                const std::vector<TileCut> cuts = CutByTile(d);
                const std::vector<std::vector<Pt>> outlines = Outlines(*d);
                int n = 0;
                for (const PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject, ++n)
                    EXPECT_TRUE(CutOnceAndWhole(*d, o, n, outlines, cuts, ("shape " + std::to_string(n)).c_str()));
                EXPECT_GE(n, 3);
            }
}

} // namespace

namespace {

// "Cut without them?" answered Yes for a registration mark hanging over the drawing's lower edge
// (placed with the free mark tool between the square and the circle): the mark is left out whole,
// not cut as the pieces the tiles hold of it. A mark snapped into the upper right corner, inside
// the tiles, is cut whole; so is every shape of the drawing.
TEST(TileBorders, AMarkOutsideTheTilesIsLeftOutWhole)
{
    for (bool rotate90 : {true, false})
        for (const char* knife : {"0.25", "0"}) {
            SCOPED_TRACE(std::string("Rotate90 ") + (rotate90 ? "1" : "0") + ", knife offset " + knife);
            SignDoc s(rotate90, WriteSvg("logo.svg", kLogo));
            ASSERT_TRUE(s.opened);
            porttest::WriteConfig(cutjob::JobKeys({{"Rotate90", rotate90 ? "1" : "0"}, {"KnifeCompValue", knife}}));
            cDocument* d = s.doc;
            const double mm = d->GetScaleX();
            const float* r = d->GetRange();
            const PathObject* square = d->GetObjects();
            const PathObject* circle = square->nextObject;
            ASSERT_TRUE(circle && circle->firstNode);
            const PathObject* outside = s.Mark((square->bbox[2] + circle->bbox[0]) / 2, r[1] - 1 * mm);
            ASSERT_TRUE(outside);
            d->SetModeWord2(0);   // the snapping mark tool, at the upper right corner
            d->GetRegMarks()->AddMarkAt(s.PixelX(r[2] - 2 * mm), s.PixelY(r[3] - 2 * mm));
            const PathObject* corner = outside->nextObject;
            ASSERT_TRUE(corner && corner->firstNode);
            ASSERT_LT(outside->bbox[1], r[1]) << "the mark hangs over the lower edge";
            ASSERT_GT(outside->bbox[3], r[1]);
            ASSERT_EQ(d->GetRegMarks()->CountMarksOutsideTiles(), 1) << "the Cut command asks about one mark";

            const std::vector<TileCut> cuts = CutByTile(d);
            std::vector<std::vector<Pt>> outlines = Outlines(*d);
            const int outsideIndex = int(outlines.size()), cornerIndex = outsideIndex + 1;
            outlines.push_back(Outline(outside));
            outlines.push_back(Outline(corner));
            std::ostringstream pieces;
            for (const TileCut& c : cuts)
                if (ShapesOfCut(c.line, outlines, mm).shape == outsideIndex)
                    pieces << " (" << c.line.a.x / mm << ", " << c.line.a.y / mm << ")-(" << c.line.b.x / mm << ", "
                           << c.line.b.y / mm << ") mm;";
            EXPECT_EQ(pieces.str(), "") << "pieces of the mark outside the tiles are cut";
            EXPECT_TRUE(CutOnceAndWhole(*d, corner, cornerIndex, outlines, cuts, "the mark in the corner"));
            int n = 0;
            for (const PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject, ++n)
                EXPECT_TRUE(CutOnceAndWhole(*d, o, n, outlines, cuts, ("shape " + std::to_string(n)).c_str()));
        }
}

} // namespace
