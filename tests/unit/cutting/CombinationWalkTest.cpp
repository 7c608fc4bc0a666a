// A seeded random walk through what a user does to a sign with several colours: quarter turns,
// mirrors, turns to the least width and back to 0 degrees, recolouring, colour switches, "Fit
// area" (F8), deleting the marks (F7) and the weed lines (F6), weed lines in every mode, free marks
// switched on and off per colour combination, and tile edits. After every step the weed lines of
// the colours shown lie where they were drawn on the artwork, the marks are on or off as the user
// left them for those colours and no tile lies inside another; at the end every combination's weed
// lines are checked the same way, and each combination's cut equals the cut of a fresh copy of the
// sign with the same artwork, weed lines, marks and tiles.
#include "SignCombinations.h"
#include "workarea/ToolModes.h"

#include <map>
#include <random>
#include <set>

using namespace sign;

namespace {

using Combination = std::set<uint64_t>;   // the colour values shown

std::string Name(const Combination& c)
{
    std::ostringstream s;
    s << "{";
    for (uint64_t v : c)
        s << std::hex << v << " ";
    s << "}";
    return s.str();
}

// A free mark: on for every combination when it was placed with all colours shown, else for the
// combination shown alone; then switched per combination. A combination holding a colour that a
// recolouring added after the mark was placed finds the mark as it was for all colours together:
// not followed here unless the user switches the mark there.
struct MarkModel {
    PathObject* mark;
    Pt centre;                            // where it stood when the sign was opened
    std::vector<Pt> outline;              // its corners there
    bool onByDefault = true;
    std::map<Combination, bool> on;       // the combinations switched on or off
    std::set<uint64_t> newer;             // colours added after it was placed
    // 1 on, 0 off, -1 not followed.
    int State(const Combination& c) const
    {
        auto it = on.find(c);
        if (it != on.end())
            return it->second ? 1 : 0;
        for (uint64_t v : c)
            if (newer.count(v))
                return -1;
        return onByDefault ? 1 : 0;
    }
};

// Every tile has a width and a height, and shares area only with the tiles beside it in its row
// and with tiles of the rows right below and above, never lying inside one of them.
testing::AssertionResult TilesSound(const cSegments* seg)
{
    const int64_t n = seg->GetTileCount();
    std::vector<int> row(size_t(std::max<int64_t>(n, 0)), 0);
    const float(*r)[4] = seg->GetTileRects();
    for (int64_t i = 1; i < n; ++i)
        row[size_t(i)] = row[size_t(i - 1)] + (r[i][1] != r[i - 1][1] ? 1 : 0);
    for (int64_t i = 0; i < n; ++i) {
        if (!(r[i][2] - r[i][0] >= cSegments::kMinExtent && r[i][3] - r[i][1] >= cSegments::kMinExtent))
            return testing::AssertionFailure() << "tile " << i << " has no width or height";
        for (int64_t k = i + 1; k < n; ++k) {
            const bool shareX = std::min(r[i][2], r[k][2]) - std::max(r[i][0], r[k][0]) > cSegments::kMinExtent;
            const bool shareY = std::min(r[i][3], r[k][3]) - std::max(r[i][1], r[k][1]) > cSegments::kMinExtent;
            if (!shareX || !shareY)
                continue;
            if (row[size_t(k)] - row[size_t(i)] > 1 || (row[size_t(k)] == row[size_t(i)] && k - i > 1))
                return testing::AssertionFailure() << "tiles " << i << " and " << k << " are not neighbours but share area";
            auto within = [](float lo, float hi, float olo, float ohi) { return lo >= olo && hi <= ohi; };
            if ((within(r[i][0], r[i][2], r[k][0], r[k][2]) || within(r[k][0], r[k][2], r[i][0], r[i][2])) &&
                (within(r[i][1], r[i][3], r[k][1], r[k][3]) || within(r[k][1], r[k][3], r[i][1], r[i][3])))
                return testing::AssertionFailure() << "tile " << i << " and " << k << " lie one inside the other";
        }
    }
    return testing::AssertionSuccess();
}

std::string Describe(const MarkModel& m)
{
    std::ostringstream o;
    o << " default " << m.onByDefault << " on:";
    for (const auto& e : m.on)
        o << " " << Name(e.first) << "=" << e.second;
    o << " newer:";
    for (uint64_t v : m.newer)
        o << " " << std::hex << v;
    return o.str();
}

class Walk {
public:
    Walk(uint32_t seed, bool rotate90) : rng(seed), rotate90(rotate90), s(rotate90), d(*s.doc)
    {
        // Tiles of 60 x 30 mm typed in: 5 columns and 3 rows over the 280 x 80 mm of the sign.
        d.segmSize[0] = 60;
        d.segmSize[1] = 30;
        d.RefreshTileLayouts(1);
    }

    int64_t Pick(int64_t n) { return int64_t(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    Combination Shown() const
    {
        Combination c;
        for (int i = 0; i < d.GetColourCount(); ++i)
            if (d.GetColourEntry(i)->flags & 1)
                c.insert(d.GetColourEntry(i)->colour);
        return c;
    }
    std::vector<uint64_t> Colours() const
    {
        std::vector<uint64_t> v;
        for (int i = 0; i < d.GetColourCount(); ++i)
            v.push_back(d.GetColourEntry(i)->colour);
        return v;
    }
    int EntryOf(uint64_t colour) const
    {
        for (int i = 0; i < d.GetColourCount(); ++i)
            if (d.GetColourEntry(i)->colour == colour)
                return i;
        return -1;
    }
    void ShowOnly(const Combination& c) { ShowOnly(c, d); }
    // A point of the sheet around the drawing, in document units.
    Pt Somewhere()
    {
        const float* r = d.GetRange();
        const double w = r[2] - r[0], h = r[3] - r[1];
        return {r[0] - 0.1 * w + double(Pick(1000)) / 1000 * 1.2 * w, r[1] - 0.1 * h + double(Pick(1000)) / 1000 * 1.2 * h};
    }

    // ---- the steps ----
    void Step()
    {
        const int kind = int(Pick(22));
        std::ostringstream what;
        switch (kind) {
        case 0:
            what << "quarter turn";
            d.RotateQuarterCommand();
            break;
        case 1:
            what << "mirror";
            d.MirrorCommand();
            break;
        case 2:
            what << "back to 0 degrees";
            toolmodes::RotateBackToZero(&d);
            break;
        case 3: {
            const int variant = int(Pick(2));
            what << "least width, Rotate90 " << variant;
            toolmodes::AutoRotate(&d, variant);
            break;
        }
        case 4:
        case 5: {
            const std::vector<uint64_t> colours = Colours();
            const uint64_t c = colours[size_t(Pick(int64_t(colours.size())))];
            if (Chance(60)) {
                what << "only " << std::hex << c;
                ShowOnly({c});
            } else {
                Combination shown = Shown();
                if (shown.count(c) && shown.size() == 1)
                    break;
                what << "toggle " << std::hex << c;
                orvane::SwitchColours(d, EntryOf(c), 0, true, false);
            }
            break;
        }
        case 6:
            what << (Chance(50) ? "all colours" : "colour cycle");
            if (what.str() == "all colours")
                d.ResetColourSelection();
            else
                orvane::CycleColours(d, cycle);
            break;
        case 7:
            Recolour(what);
            break;
        case 8: {
            what << "F8";
            const float before[4] = {d.GetRange()[0], d.GetRange()[1], d.GetRange()[2], d.GetRange()[3]};
            const SignDoc::Tiles tiles = s.TileTable();
            d.ToggleFitArea();
            if (std::equal(before, before + 4, d.GetRange()))
                EXPECT_EQ(s.TileTable(), tiles) << "the area stayed: so do the tiles";
            break;
        }
        case 9:
            if (Pick(3) == 0) {
                what << "F7";
                d.DeleteAllMarks();
                marks.clear();
            } else {
                what << "F6";
                toolmodes::DeleteAllWeedLines(&d);
                lines[Shown()].clear();
            }
            break;
        case 10:
        case 11:
        case 12: {
            const int axis = int(Pick(2));
            const Pt p = Somewhere();
            const uint64_t modes[] = {0, M1_DETAILED, M1_INVERTED, M1_SHORT};
            const uint64_t mode = modes[Pick(4)];
            what << "weed line axis " << axis << " at " << p[axis == 0 ? 0 : 1] << " mode " << mode;
            std::set<PathObject*> old;
            for (PathObject* o = d.GetWeedLineList(); o; o = o->nextObject)
                old.insert(o);
            d.SetModeWord2(mode);
            d.GetWeedlines()->BuildWeedLines(axis, double(s.PixelX(p[0])), double(s.PixelY(p[1])), p[axis == 0 ? 0 : 1]);
            d.SetModeWord2(0);
            const Affine back = s.Placement().Inverse();
            Lines& mine = lines[Shown()];
            for (PathObject* o = d.GetWeedLineList(); o; o = o->nextObject)
                if (!old.count(o)) {
                    PathObject* one = o->nextObject;
                    o->nextObject = nullptr;
                    for (const Line& l : PathLines(o))
                        mine.push_back(back(l));
                    o->nextObject = one;
                }
            break;
        }
        case 13:
        case 14: {
            const Pt p = Somewhere();
            what << "mark at " << p[0] << "," << p[1];
            const bool all = int(Shown().size()) == d.GetColourCount();
            PathObject* m = s.Mark(p[0], p[1]);
            if (m) {
                const Affine back = s.Placement().Inverse();
                marks.push_back({m, back(SignDoc::Centre(m))});
                const PathNode* n = m->firstNode;
                do {
                    marks.back().outline.push_back(back(Pt{n->end[0], n->end[1]}));
                    n = n->next;
                } while (n && n != m->firstNode);
                marks.back().onByDefault = all;
                if (!all)
                    marks.back().on[Shown()] = true;
            }
            break;
        }
        case 15: {
            if (marks.empty())
                break;
            MarkModel& m = marks[size_t(Pick(int64_t(marks.size())))];
            what << "switch mark";
            std::vector<bool> on;
            for (const MarkModel& k : marks)
                on.push_back(s.MarkOn(k.mark));
            s.SwitchMark(m.mark);
            // Marks lying on each other: the first one under the pointer is the one switched.
            for (size_t i = 0; i < marks.size(); ++i)
                if (s.MarkOn(marks[i].mark) != on[i])
                    marks[i].on[Shown()] = !on[i];
            break;
        }
        case 16:
        case 17:
        case 20:
        case 21: {
            // A tile border dragged from the middle of a tile's right or top edge.
            const cSegments* seg = d.GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            // Mostly near the border, often with Shift (an overlap), now and then anywhere.
            const double w = r[2] - r[0], h = r[3] - r[1];
            Pt to = Somewhere();
            if (Chance(70))
                to = {r[2] + (double(Pick(200)) / 100 - 0.5) * w, r[3] + (double(Pick(200)) / 100 - 0.5) * h};
            const bool shift = Chance(50);
            const Lines before = PathLines(d.GetWeedLineList());
            if (Chance(50)) {
                what << "column drag " << r[2] << " -> " << to[0] << (shift ? " shift" : "");
                s.Drag(r[2], (r[1] + r[3]) / 2, to[0], (r[1] + r[3]) / 2, shift);
            } else {
                what << "row drag " << r[3] << " -> " << to[1] << (shift ? " shift" : "");
                s.Drag((r[0] + r[2]) / 2, r[3], (r[0] + r[2]) / 2, to[1], shift);
            }
            // A drag that starts on a weed line moves that line instead: the user draws it anew.
            if (!SameLines(PathLines(d.GetWeedLineList()), before, 1e-3)) {
                what << ", moving a weed line";
                lines[Shown()] = s.Placement().Inverse()(PathLines(d.GetWeedLineList()));
            }
            break;
        }
        case 18: {
            const cSegments* seg = d.GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            what << "tile on/off";
            s.SwitchTile((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
            break;
        }
        case 19: {
            // A border removed with the right button.
            const cSegments* seg = d.GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            const bool column = Chance(50);
            what << (column ? "right click on column border" : "right click on row border");
            d.SetModeWord1(M0_SELECT);
            const double x = column ? r[2] : (r[0] + r[2]) / 2, y = column ? (r[1] + r[3]) / 2 : r[3];
            const Lines before = PathLines(d.GetWeedLineList());
            s.Mouse(cWorkAreaGestures::Mouse::RightDown, x, y);
            s.Mouse(cWorkAreaGestures::Mouse::RightUp, x, y);
            // On a weed line the right button deletes it instead.
            const Lines after = PathLines(d.GetWeedLineList());
            if (after.size() != before.size()) {
                what << ", deleting a weed line";
                EXPECT_LT(after.size(), before.size());
                lines[Shown()] = s.Placement().Inverse()(after);
            }
            break;
        }
        }
        last = what.str();
        history += last + "\n";
    }

    // The shown objects of one colour (all of them, or the first) get a colour of their own.
    void Recolour(std::ostringstream& what)
    {
        const Combination shown = Shown();
        // Keys of more than 16 colours have no mark switches; stay below.
        if (d.GetColourCount() >= 14 || shown.empty())
            return;
        const uint64_t c = *std::next(shown.begin(), Pick(int64_t(shown.size())));
        const int count = Chance(50) ? 1000 : 1;
        const std::vector<uint64_t> before = Colours();
        s.frame.messages.clear();
        what << "recolour " << std::hex << c << (count == 1 ? " (one object)" : "");
        std::vector<int> changed;
        std::vector<uint64_t> was;
        for (PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject)
            was.push_back(o->fillColour);
        if (s.Recolour(c & 0xffffff, count) == 0)
            return;
        int i = 0;
        for (PathObject* o = d.GetObjects(); o && o->firstNode; o = o->nextObject, ++i)
            if (o->fillColour != was[size_t(i)])
                changed.push_back(i);
        recoloured.push_back(changed);
        const std::vector<uint64_t> after = Colours();
        std::set<uint64_t> gone(before.begin(), before.end()), fresh(after.begin(), after.end());
        for (uint64_t v : after)
            gone.erase(v);
        for (uint64_t v : before)
            fresh.erase(v);
        // The combination shown keeps its lines under its new colours; one with a colour gone
        // loses them (and the user is told when it had any).
        Combination now;
        for (uint64_t v : shown)
            if (!gone.count(v))
                now.insert(v);
        now.insert(fresh.begin(), fresh.end());
        EXPECT_EQ(Name(Shown()), Name(now)) << "a new colour is shown at once";
        std::map<Combination, Lines> kept;
        bool lost = false;
        for (auto& e : lines) {
            if (e.first == shown) {
                kept[now] = e.second;
                continue;
            }
            bool hasGone = false;
            for (uint64_t v : e.first)
                hasGone = hasGone || gone.count(v);
            if (hasGone || e.first == now)
                lost = lost || !e.second.empty();
            else
                kept[e.first] = e.second;
        }
        lines = kept;
        for (MarkModel& m : marks) {
            std::map<Combination, bool> on;
            for (const auto& k : m.on) {
                bool hasGone = false;
                for (uint64_t v : k.first)
                    hasGone = hasGone || gone.count(v);
                if (!hasGone && k.first != now && k.first != shown)
                    on[k.first] = k.second;
            }
            if (m.State(shown) >= 0)
                on[now] = m.State(shown) == 1;
            m.on = on;
            m.newer.insert(fresh.begin(), fresh.end());
        }
        if (lost)
            EXPECT_TRUE(s.Told("weed lines")) << "weed lines of a colour that is gone went without a word";
    }

    // ---- checks ----
    testing::AssertionResult LinesInPlace(const Combination& c) const
    {
        auto it = lines.find(c);
        const Lines want = it == lines.end() ? Lines{} : s.Placement()(it->second);
        return SameLines(PathLines(d.GetWeedLineList()), want, 0.02);
    }
    void Check(int step) const
    {
        const Combination c = Shown();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + last + ", shown " + Name(c));
        EXPECT_TRUE(LinesInPlace(c));
        for (const MarkModel& m : marks)
            if (m.State(c) >= 0)
                EXPECT_EQ(s.MarkOn(m.mark), m.State(c) == 1) << "mark at " << m.centre[0] << "," << m.centre[1] << Describe(m);
        EXPECT_TRUE(TilesSound(d.GetSegments()));
    }

    // A fresh copy of the sign drawn the same way: the same recolourings, the artwork placed where
    // it stands now, the same weed lines and marks for each combination.
    struct Fresh {
        SignDoc s;
        cDocument& d;
        explicit Fresh(bool rotate90) : s(rotate90), d(*s.doc) {}
    };
    void BuildFresh(Fresh& f)
    {
        cDocument& fd = f.d;
        for (const std::vector<int>& objects : recoloured) {
            fd.DeselectAll();
            int i = 0;
            for (PathObject* o = fd.GetObjects(); o && o->firstNode; o = o->nextObject, ++i)
                if (std::count(objects.begin(), objects.end(), i))
                    o->flags |= OBJ_SELECTED;
            fd.SetModeWord1(M0_SPECIAL);
            const float* r = fd.GetRange();
            f.s.Mouse(cWorkAreaGestures::Mouse::RightDown, r[0] - 50, r[1] - 50);
            f.s.Mouse(cWorkAreaGestures::Mouse::RightUp, r[0] - 50, r[1] - 50);
            fd.SetModeWord1(M0_SELECT);
        }
        ASSERT_EQ(f.s.doc->GetColourCount(), d.GetColourCount());
        for (int i = 0; i < d.GetColourCount(); ++i)
            ASSERT_EQ(fd.GetColourEntry(i)->colour, d.GetColourEntry(i)->colour) << i;
        // The artwork where it stands now.
        const Affine at = s.Placement();
        const double m[3][3] = {{at.m[0], at.m[3], 0}, {at.m[1], at.m[4], 0}, {at.m[2], at.m[5], 0}};
        fd.TransformObjects(fd.GetObjects(), m);
        fd.SetRotation(d.GetRotation());
        fd.scaleX = d.scaleX;
        fd.scaleY = d.scaleY;
        fd.RefreshAfterTransform();
        if (fd.GetFitArea() != d.GetFitArea())
            fd.ToggleFitArea();
        // The marks: the user's diamonds where they stand now.
        std::vector<PathObject*> freshMarks;
        for (const MarkModel& k : marks) {
            fd.AppendMarkObject();
            PathObject* mark = fd.GetCurrentObject();
            const Pt first = at(k.outline.back());
            fd.PathMoveTo(float(first[0]), float(first[1]));
            for (const Pt& p : k.outline) {
                const Pt q = at(p);
                fd.PathLineTo(float(q[0]), float(q[1]));
            }
            mark->kind = 1;
            fd.PathClose(0, 0);
            for (PathObject* e = fd.GetMarks(); e; e = e->nextObject)
                if (!e->firstNode) {
                    fd.DeleteMark(e);
                    break;
                }
            fd.SetCurrentObject(fd.GetObjects());
            freshMarks.push_back(mark);
        }
        fd.UpdateExtents(1);
        // Each combination's weed lines, drawn as the weed tool draws a line, and its marks off.
        // A fresh mark is on for every combination; it is switched off where the user's is off.
        for (const Combination& c : Combinations()) {
            ShowOnly(c);
            ShowOnly(c, fd);
            auto it = lines.find(c);
            if (it != lines.end())
                for (const Line& l : at(it->second)) {
                    fd.AppendWeedLineObject();
                    PathObject* w = fd.GetCurrentObject();
                    fd.PathMoveTo(float(l.a[0]), float(l.a[1]));
                    fd.PathLineTo(float(l.b[0]), float(l.b[1]));
                    w->flags |= OBJ_OPEN_PATH;
                    fd.PathClose(0, 0);
                    for (PathObject* e = fd.GetWeedLineList(); e; e = e->nextObject)
                        if (!e->firstNode) {
                            fd.DeleteWeedLine(e);
                            break;
                        }
                    fd.SetCurrentObject(fd.GetObjects());
                }
            for (size_t i = 0; i < marks.size(); ++i)
                if (!s.MarkOn(marks[i].mark) != !f.s.MarkOn(freshMarks[i]))
                    f.s.SwitchMark(freshMarks[i]);
        }
        fd.ResetColourSelection();
    }
    // Shows exactly these colours, with the colour bar's clicks.
    static void ShowOnly(const Combination& c, cDocument& doc)
    {
        bool first = true;
        for (uint64_t v : c) {
            int e = -1;
            for (int i = 0; i < doc.GetColourCount(); ++i)
                if (doc.GetColourEntry(i)->colour == v)
                    e = i;
            orvane::SwitchColours(doc, e, 0, !first, false);
            first = false;
        }
    }

    // Every combination the user gave weed lines or mark switches, each colour alone and all colours.
    std::set<Combination> Combinations() const
    {
        std::set<Combination> combos;
        for (const auto& e : lines)
            combos.insert(e.first);
        for (const MarkModel& k : marks)
            for (const auto& e : k.on)
                combos.insert(e.first);
        const std::vector<uint64_t> colours = Colours();
        for (uint64_t v : colours)
            combos.insert({v});
        combos.insert(Combination(colours.begin(), colours.end()));
        // Only combinations of colours the drawing has.
        for (auto it = combos.begin(); it != combos.end();)
            it = std::all_of(it->begin(), it->end(), [this](uint64_t v) { return EntryOf(v) >= 0; }) ? std::next(it)
                                                                                                     : combos.erase(it);
        return combos;
    }

    // Each of them:
    // its weed lines in place, and its cut that of the fresh copy with the same tiles.
    void CompareCuts()
    {
        Fresh f(rotate90);
        ASSERT_TRUE(f.s.opened);
        BuildFresh(f);
        for (const Combination& c : Combinations()) {
            SCOPED_TRACE("combination " + Name(c));
            ShowOnly(c);
            ASSERT_EQ(Name(Shown()), Name(c));
            EXPECT_TRUE(LinesInPlace(c));
            for (const MarkModel& m : marks)
                if (m.State(c) >= 0)
                    EXPECT_EQ(s.MarkOn(m.mark), m.State(c) == 1);
            EXPECT_TRUE(TilesSound(d.GetSegments()));
            ShowOnly(c, f.d);
            // The fresh copy is cut over the user's tiles.
            cSegments* mine = d.GetSegments();
            cSegments* theirs = f.d.GetSegments();
            theirs->SetTileCount(mine->GetTileCount());
            for (int64_t i = 0; i < mine->GetTileCount(); ++i) {
                std::copy(mine->GetTileRects()[i], mine->GetTileRects()[i] + 4, theirs->GetTileRects()[i]);
                theirs->GetTileFlags()[i] = mine->GetTileFlags()[i] & TILE_SKIP;
                mine->GetTileFlags()[i] &= TILE_SKIP;
            }
            theirs->SetRangeEnd(mine->GetRangeEnd()[0], mine->GetRangeEnd()[1]);
            EXPECT_TRUE(SameLines(PathLines(d.GetWeedLineList()), PathLines(f.d.GetWeedLineList()), 0.02)) << "fresh lines";
            EXPECT_TRUE(SameLines(Joined(s.Cut()), Joined(f.s.Cut()), 0.02))
                << "tiles " << s.TileTable() << "\nfresh " << f.s.TileTable() << "\nranges " << d.GetRange()[0] << " "
                << d.GetRange()[1] << " " << d.GetRange()[2] << " " << d.GetRange()[3] << " / " << f.d.GetRange()[0]
                << " " << f.d.GetRange()[1] << " " << f.d.GetRange()[2] << " " << f.d.GetRange()[3] << " selected "
                << d.CountSelected() << " " << f.d.CountSelected();
        }
    }

    std::mt19937 rng;
    bool rotate90;
    SignDoc s;
    cDocument& d;
    int64_t cycle = 0;
    std::map<Combination, Lines> lines;   // weed lines per combination, where they were drawn
    std::vector<MarkModel> marks;
    std::vector<std::vector<int>> recoloured;   // the objects of each recolouring, by place
    std::string last, history;
};

class CombinationWalk : public testing::TestWithParam<bool> {};

TEST_P(CombinationWalk, WeedLinesMarksAndTilesStayWithTheArtworkInEveryCombination)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Walk w(seed, GetParam());
        ASSERT_TRUE(w.s.opened);
        for (int step = 0; step < 250; ++step) {
            w.Step();
            w.Check(step);
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << "the steps:\n" << w.history;
                return;
            }
        }
        w.CompareCuts();
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "the steps:\n" << w.history;
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, CombinationWalk, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
