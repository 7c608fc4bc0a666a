// A real lettering drawing cut over 2 x 2 panels: the four command streams, read back by the
// plot-file importer, give the drawing again within the flattening tolerance, with every piece
// of outline cut once across the seams.
#include "CutGeometrySupport.h"
#include "../import/PltTestSupport.h"
#include "import/cPltImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <vector>

namespace {

struct P {
    double x, y;
};
struct Seg {
    P a, b;
};

double DistanceToSeg(const P& p, const Seg& s)
{
    double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, k = dx * dx + dy * dy;
    double t = k > 0 ? std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / k, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// Segments bucketed by cells of 1 mm: the nearest segment within `reach` of a point.
class SegmentGrid {
public:
    SegmentGrid(const std::vector<Seg>& s, double reach) : segs(s), reach(reach)
    {
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const Seg& g = segs[i];
            long x0 = Cell(std::min(g.a.x, g.b.x) - reach), x1 = Cell(std::max(g.a.x, g.b.x) + reach);
            long y0 = Cell(std::min(g.a.y, g.b.y) - reach), y1 = Cell(std::max(g.a.y, g.b.y) + reach);
            for (long x = x0; x <= x1; ++x)
                for (long y = y0; y <= y1; ++y)
                    cells[{x, y}].push_back(i);
        }
    }
    // The distance to the nearest segment, or `reach` when none is nearer.
    double Nearest(const P& p) const
    {
        double best = reach;
        auto it = cells.find({Cell(p.x), Cell(p.y)});
        if (it != cells.end())
            for (std::size_t i : it->second)
                best = std::min(best, DistanceToSeg(p, segs[i]));
        return best;
    }

private:
    static long Cell(double v) { return long(std::floor(v)); }
    const std::vector<Seg>& segs;
    double reach;
    std::map<std::pair<long, long>, std::vector<std::size_t>> cells;
};

double Length(const std::vector<Seg>& segs)
{
    double l = 0;
    for (const Seg& s : segs)
        l += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    return l;
}

// The drawing's outlines in millimetres, each curve finely sampled.
std::vector<Seg> Outlines(cDocument& doc, double scale)
{
    std::vector<Seg> out;
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject) {
        PathNode* n = o->firstNode;
        do {
            const PathNode* p = n->prev;
            P last{p->end[0] / scale, p->end[1] / scale};
            const int steps = (n->flags & NODE_STRAIGHT) ? 1 : 64;
            for (int i = 1; i <= steps; ++i) {
                double t = double(i) / steps, u = 1 - t;
                double x = u * u * u * p->end[0] + 3 * u * u * t * p->outgoing[0] + 3 * u * t * t * n->incoming[0] +
                           t * t * t * n->end[0];
                double y = u * u * u * p->end[1] + 3 * u * u * t * p->outgoing[1] + 3 * u * t * t * n->incoming[1] +
                           t * t * t * n->end[1];
                if (n->flags & NODE_STRAIGHT) {
                    x = n->end[0];
                    y = n->end[1];
                }
                P q{x / scale, y / scale};
                out.push_back({last, q});
                last = q;
            }
            n = n->next;
        } while (n && n != o->firstNode);
    }
    return out;
}

} // namespace

TEST(CutReadback, LetteringOverFourPanels)
{
    cuttest::CutRig rig;
    ASSERT_EQ(rig.doc->OpenFile(testenv::Fixture("eps/cairo/art-nouveau-P3.eps")), 1);
    const double scale = rig.doc->GetScaleX();
    ASSERT_GT(scale, 0);
    rig.doc->SetScaleY(scale);
    long objects = 0;
    for (PathObject* o = rig.doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        o->flags |= OBJ_ENABLED;
        ++objects;
    }
    ASSERT_GT(objects, 10);
    std::vector<Seg> original = Outlines(*rig.doc, scale);

    // Panels meeting in the middle of the drawing; device millimetres from the document's zero,
    // so the four streams share one frame.
    const float* r = rig.doc->GetRange();
    const float mx = (r[0] + r[2]) / 2, my = (r[1] + r[3]) / 2;
    float panels[4][4] = {{r[0], r[1], mx, my}, {mx, r[1], r[2], my}, {r[0], my, mx, r[3]}, {mx, my, r[2], r[3]}};
    rig.cut->mmPerUnitX = rig.cut->mmPerUnitY = 1.0 / scale;
    std::vector<Seg> cut;
    for (auto& panel : panels) {
        std::copy(panel, panel + 4, rig.cut->currentTile);
        rig.cut->SetLastDirection(-123.0);
        std::string bytes = rig.Bytes([&](cCut& c) { c.CutTile(rig.doc->GetObjects(), objects, panel, 0, -1); });
        cDocument back;
        cPltImport imp(&back);
        imp.SetScale(40.0);
        ASSERT_TRUE(imp.ImportBytes(bytes));
        for (const plttest::Drawn& d : plttest::Objects(back))
            for (std::size_t i = 1; i < d.points.size(); ++i) {
                // Points of the plot-file reader back to millimetres.
                const double mm = 25.4 / 72.0;
                cut.push_back({{d.points[i - 1].x * mm, d.points[i - 1].y * mm}, {d.points[i].x * mm, d.points[i].y * mm}});
            }
    }
    ASSERT_GT(cut.size(), original.size() / 64);

    // Everything cut lies on the drawing, and every part of the drawing was cut: within the
    // flattening tolerance (0.05 document units) and one device step (0.025 mm).
    const double tol = 0.05 / scale * 3 + 0.025;
    SegmentGrid originalGrid(original, 1.0), cutGrid(cut, 1.0);
    double worstOff = 0, worstMissed = 0;
    for (const Seg& s : cut)
        for (double t : {0.0, 0.5, 1.0}) {
            P p{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
            worstOff = std::max(worstOff, originalGrid.Nearest(p));
        }
    for (const Seg& s : original)
        worstMissed = std::max(worstMissed, cutGrid.Nearest(s.b));
    EXPECT_LT(worstOff, tol);
    EXPECT_LT(worstMissed, tol);
    // Nothing is cut twice at the seams: the lengths agree.
    EXPECT_NEAR(Length(cut), Length(original), Length(original) * 0.002);
}

// Lettering cut with the knife offset: the knife only ever moves on (no turn back over a short
// leg that the drawing itself, cut without the offset, does not have), no cut goes nowhere, and
// the cut keeps to the outline within the offset.
TEST(CutReadback, KnifeOffsetOnLetteringOnlyMovesOn)
{
    cuttest::CutRig rig;
    ASSERT_EQ(rig.doc->OpenFile(testenv::Fixture("eps/cairo/art-nouveau-P3.eps")), 1);
    const double scale = rig.doc->GetScaleX();
    rig.doc->SetScaleY(scale);
    long objects = 0;
    for (PathObject* o = rig.doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        o->flags |= OBJ_ENABLED;
        ++objects;
    }
    std::vector<Seg> original = Outlines(*rig.doc, scale);
    const float* r = rig.doc->GetRange();
    float all[4] = {r[0] - 10, r[1] - 10, r[2] + 10, r[3] + 10};
    std::copy(all, all + 4, rig.cut->currentTile);
    rig.cut->mmPerUnitX = rig.cut->mmPerUnitY = 1.0 / scale;
    auto cut = [&](double offset) {
        rig.cut->KnifeCompValue = offset;
        rig.cut->SetLastDirection(-123.0);
        return rig.Bytes([&](cCut& c) { c.CutTile(rig.doc->GetObjects(), objects, all, 0, -1); });
    };
    const std::string plain = cut(0), offset = cut(0.25);
    cuttest::KnifeWalk without = cuttest::WalkKnife(plain), with = cuttest::WalkKnife(offset);
    EXPECT_EQ(without.zeroCuts, 0);
    EXPECT_EQ(with.zeroCuts, 0);
    long newReversals = 0;
    for (const auto& p : with.reversals) {
        bool known = false;
        for (const auto& q : without.reversals)
            known = known || std::hypot(p.first - q.first, p.second - q.second) <= 1.0;
        newReversals += !known;
    }
    EXPECT_EQ(newReversals, 0) << with.reversals.size() << " reversals with the offset, " << without.reversals.size()
                               << " without";

    std::vector<Seg> cutSegs;
    P at{0, 0};
    std::regex cmd("(PU|PD)(-?[0-9]+),(-?[0-9]+)");
    for (auto it = std::sregex_iterator(offset.begin(), offset.end(), cmd); it != std::sregex_iterator(); ++it) {
        P p{std::stol((*it)[2]) / 40.0, std::stol((*it)[3]) / 40.0};
        if ((*it)[1] == "PD")
            cutSegs.push_back({at, p});
        at = p;
    }
    ASSERT_GT(cutSegs.size(), original.size() / 64);
    // Within the offset, the flattening tolerance and a device step of the outline, and the
    // outline within the offset of the cut.
    const double tol = 0.25 + 0.05 / scale * 3 + 0.025;
    SegmentGrid originalGrid(original, 1.0), cutGrid(cutSegs, 1.0);
    double worstOff = 0, worstMissed = 0;
    for (const Seg& s : cutSegs)
        worstOff = std::max(worstOff, originalGrid.Nearest(s.b));
    for (const Seg& s : original)
        worstMissed = std::max(worstMissed, cutGrid.Nearest(s.b));
    EXPECT_LT(worstOff, tol + 0.05);
    EXPECT_LT(worstMissed, tol);
}

// Objects whose box (grown by what knife offset, weed-frame push and lead-in can add) misses the
// entry are passed over without walking them: cutting them would have sent nothing, nor changed
// the tool state or the last direction.
TEST(CutReadback, ObjectsPassedOverWouldCutNothing)
{
    cuttest::CutRig rig;
    ASSERT_EQ(rig.doc->OpenFile(testenv::Fixture("eps/cairo/art-nouveau-P3.eps")), 1);
    const double scale = rig.doc->GetScaleX();
    rig.doc->SetScaleY(scale);
    std::vector<PathObject*> objects;
    for (PathObject* o = rig.doc->GetObjects(); o && o->firstNode; o = o->nextObject) {
        o->flags |= OBJ_ENABLED;
        objects.push_back(o);
    }
    rig.cut->mmPerUnitX = rig.cut->mmPerUnitY = 1.0 / scale;
    rig.cut->KnifeCompValue = 1;
    rig.cut->WeedFrame = true;
    rig.cut->tempWeedFrameDistans = 3;
    rig.cut->UsePerfectCut = true;
    rig.cut->PerfectCutLength = 2;
    rig.cut->PathOverlap = 5;
    rig.cut->NumLaps = 2;
    const float* r = rig.doc->GetRange();
    const float w = (r[2] - r[0]) / 4, h = (r[3] - r[1]) / 4;
    long passedOver = 0;
    for (int i = 0; i < 16; ++i) {
        float panel[4] = {r[0] + w * (i % 4), r[1] + h * (i / 4), r[0] + w * (i % 4 + 1), r[1] + h * (i / 4 + 1)};
        std::copy(panel, panel + 4, rig.cut->currentTile);
        std::copy(panel, panel + 4, rig.cut->tileRects[0]);
        rig.cut->SetLastDirection(10.0);
        std::string out = rig.Run([&](cCut& c) {
            for (PathObject* o : objects)
                if (c.OutsideEntry(o, panel)) {
                    ++passedOver;
                    c.currentObject = o;
                    c.CutObject(o, panel, 0);
                }
        });
        EXPECT_EQ(out, "") << "panel " << i;
        EXPECT_TRUE(rig.cut->penUp);
        EXPECT_EQ(rig.cut->LastDirection(), 10.0);
    }
    EXPECT_GT(passedOver, long(objects.size()) * 4);
}
