// A seeded random walk through what a user does to a sign with several colours: quarter turns,
// mirrors, turns to the least width and back to 0 degrees, recolouring, colour switches, "Fit
// area" (F8), deleting the marks (F7) and the weed lines (F6), weed lines in every mode, free marks
// switched on and off per colour combination, and tile edits. After every step the weed lines of
// the colours shown lie where they were drawn on the artwork, the marks are on or off as the user
// left them for those colours and no tile lies inside another. Every few steps the drawing goes
// through "Save as" and is opened again, in the same program or in a new one, and every
// combination, with "Fit area" as it is and switched, must then cut byte for byte as a second copy
// of the sign that went through the same steps without being saved. At the end every combination's
// weed lines are checked the same way, and each combination's cut equals the cut of a fresh copy of
// the sign with the same artwork, weed lines, marks and tiles.
#include "SignCombinations.h"
#include "workarea/ToolModes.h"

#include <functional>
#include <map>
#include <memory>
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
    size_t index = 0;                     // its place in the mark list
    Pt centre = {0, 0};                   // where it stood when the sign was opened
    std::vector<Pt> outline{};            // its corners there
    bool onByDefault = true;
    std::map<Combination, bool> on{};     // the combinations switched on or off
    std::set<uint64_t> newer{};           // colours added after it was placed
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

// The mark at a place of the mark list (the marks with nodes).
PathObject* MarkAt(const SignDoc& s, size_t index)
{
    size_t i = 0;
    for (PathObject* m = s.doc->GetMarks(); m; m = m->nextObject)
        if (m->firstNode && i++ == index)
            return m;
    return nullptr;
}

// The entries of the colour table of these colours.
std::vector<int> EntriesOf(const cDocument& d, const Combination& c)
{
    std::vector<int> v;
    for (uint64_t colour : c)
        for (int i = 0; i < d.GetColourCount(); ++i)
            if (d.GetColourEntry(i)->colour == colour)
                v.push_back(i);
    return v;
}

class Walk {
public:
    Walk(uint32_t seed, bool rotate90)
        : rng(seed), rotate90(rotate90), user(std::make_unique<SignDoc>(rotate90)), twin(rotate90)
    {
        s = user.get();
        d = s->doc;
        // Tiles of 60 x 30 mm typed in: 5 columns and 3 rows over the 280 x 80 mm of the sign.
        for (SignDoc* x : {s, &twin}) {
            x->doc->segmSize[0] = 60;
            x->doc->segmSize[1] = 30;
            x->doc->RefreshTileLayouts(1);
        }
    }

    int64_t Pick(int64_t n) { return int64_t(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    Combination Shown() const
    {
        Combination c;
        for (int i = 0; i < d->GetColourCount(); ++i)
            if (d->GetColourEntry(i)->flags & 1)
                c.insert(d->GetColourEntry(i)->colour);
        return c;
    }
    std::vector<uint64_t> Colours() const
    {
        std::vector<uint64_t> v;
        for (int i = 0; i < d->GetColourCount(); ++i)
            v.push_back(d->GetColourEntry(i)->colour);
        return v;
    }
    int EntryOf(uint64_t colour) const
    {
        for (int i = 0; i < d->GetColourCount(); ++i)
            if (d->GetColourEntry(i)->colour == colour)
                return i;
        return -1;
    }
    void ShowOnly(const Combination& c) { ShowOnly(c, *d); }
    // A point of the sheet around the drawing, in document units.
    Pt Somewhere()
    {
        const float* r = d->GetRange();
        const double w = r[2] - r[0], h = r[3] - r[1];
        return {r[0] - 0.1 * w + double(Pick(1000)) / 1000 * 1.2 * w, r[1] - 0.1 * h + double(Pick(1000)) / 1000 * 1.2 * h};
    }
    // The same step on the user's sign and on the twin: the user's first.
    void OnBoth(const std::function<void(SignDoc&)>& step)
    {
        step(*s);
        step(twin);
    }

    // ---- the steps ----
    void Step()
    {
        const int kind = int(Pick(22));
        std::ostringstream what;
        switch (kind) {
        case 0:
            what << "quarter turn";
            OnBoth([](SignDoc& x) { x.doc->RotateQuarterCommand(); });
            break;
        case 1:
            what << "mirror";
            OnBoth([](SignDoc& x) { x.doc->MirrorCommand(); });
            break;
        case 2:
            what << "back to 0 degrees";
            OnBoth([](SignDoc& x) { toolmodes::RotateBackToZero(x.doc); });
            break;
        case 3: {
            const int variant = int(Pick(2));
            what << "least width, Rotate90 " << variant;
            OnBoth([variant](SignDoc& x) { toolmodes::AutoRotate(x.doc, variant); });
            break;
        }
        case 4:
        case 5: {
            const std::vector<uint64_t> colours = Colours();
            const int e = int(Pick(int64_t(colours.size())));
            const uint64_t c = colours[size_t(e)];
            if (Chance(60)) {
                what << "only " << std::hex << c;
                OnBoth([e](SignDoc& x) { x.ShowEntries({e}); });
            } else {
                Combination shown = Shown();
                if (shown.count(c) && shown.size() == 1)
                    break;
                what << "toggle " << std::hex << c;
                OnBoth([e](SignDoc& x) { orvane::SwitchColours(*x.doc, e, 0, true, false); });
            }
            break;
        }
        case 6:
            if (Chance(50)) {
                what << "all colours";
                OnBoth([](SignDoc& x) { x.doc->ResetColourSelection(); });
            } else {
                what << "colour cycle";
                const int64_t at = cycle;
                OnBoth([this, at](SignDoc& x) {
                    cycle = at;
                    orvane::CycleColours(*x.doc, cycle);
                });
            }
            break;
        case 7:
            Recolour(what);
            break;
        case 8: {
            what << "F8";
            const float before[4] = {d->GetRange()[0], d->GetRange()[1], d->GetRange()[2], d->GetRange()[3]};
            const SignDoc::Tiles tiles = s->TileTable();
            OnBoth([](SignDoc& x) { x.doc->ToggleFitArea(); });
            if (std::equal(before, before + 4, d->GetRange())) {
                EXPECT_EQ(s->TileTable(), tiles) << "the area stayed: so do the tiles";
            }
            break;
        }
        case 9:
            if (Pick(3) == 0) {
                what << "F7";
                OnBoth([](SignDoc& x) { x.doc->DeleteAllMarks(); });
                marks.clear();
            } else {
                what << "F6";
                OnBoth([](SignDoc& x) { toolmodes::DeleteAllWeedLines(x.doc); });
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
            for (PathObject* o = d->GetWeedLineList(); o; o = o->nextObject)
                old.insert(o);
            OnBoth([&](SignDoc& x) {
                x.doc->SetModeWord2(mode);
                x.doc->GetWeedlines()->BuildWeedLines(axis, double(x.PixelX(p[0])), double(x.PixelY(p[1])),
                                                      p[axis == 0 ? 0 : 1]);
                x.doc->SetModeWord2(0);
            });
            const Affine back = s->Placement().Inverse();
            Lines& mine = lines[Shown()];
            for (PathObject* o = d->GetWeedLineList(); o; o = o->nextObject)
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
            const bool all = int(Shown().size()) == d->GetColourCount();
            PathObject* m = nullptr;
            OnBoth([&](SignDoc& x) {
                PathObject* placed = x.Mark(p[0], p[1]);
                if (&x == s)
                    m = placed;
            });
            if (m) {
                const Affine back = s->Placement().Inverse();
                MarkModel model;
                size_t i = 0;
                while (MarkAt(*s, i) != m)
                    ++i;
                model.index = i;
                model.centre = back(SignDoc::Centre(m));
                const PathNode* n = m->firstNode;
                do {
                    model.outline.push_back(back(Pt{n->end[0], n->end[1]}));
                    n = n->next;
                } while (n && n != m->firstNode);
                model.onByDefault = all;
                if (!all)
                    model.on[Shown()] = true;
                marks.push_back(model);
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
                on.push_back(s->MarkOn(MarkAt(*s, k.index)));
            const size_t index = m.index;
            OnBoth([index](SignDoc& x) { x.SwitchMark(MarkAt(x, index)); });
            // Marks lying on each other: the first one under the pointer is the one switched.
            for (size_t i = 0; i < marks.size(); ++i)
                if (s->MarkOn(MarkAt(*s, marks[i].index)) != on[i])
                    marks[i].on[Shown()] = !on[i];
            break;
        }
        case 16:
        case 17:
        case 20:
        case 21: {
            // A tile border dragged from the middle of a tile's right or top edge.
            const cSegments* seg = d->GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            // Mostly near the border, often with Shift (an overlap), now and then anywhere.
            const double w = r[2] - r[0], h = r[3] - r[1];
            Pt to = Somewhere();
            if (Chance(70))
                to = {r[2] + (double(Pick(200)) / 100 - 0.5) * w, r[3] + (double(Pick(200)) / 100 - 0.5) * h};
            const bool shift = Chance(50);
            const Lines before = PathLines(d->GetWeedLineList());
            const float t[4] = {r[0], r[1], r[2], r[3]};
            if (Chance(50)) {
                what << "column drag " << t[2] << " -> " << to[0] << (shift ? " shift" : "");
                OnBoth([&](SignDoc& x) { x.Drag(t[2], (t[1] + t[3]) / 2, to[0], (t[1] + t[3]) / 2, shift); });
            } else {
                what << "row drag " << t[3] << " -> " << to[1] << (shift ? " shift" : "");
                OnBoth([&](SignDoc& x) { x.Drag((t[0] + t[2]) / 2, t[3], (t[0] + t[2]) / 2, to[1], shift); });
            }
            // A drag that starts on a weed line moves that line instead: the user draws it anew.
            if (!SameLines(PathLines(d->GetWeedLineList()), before, 1e-3)) {
                what << ", moving a weed line";
                lines[Shown()] = s->Placement().Inverse()(PathLines(d->GetWeedLineList()));
            }
            break;
        }
        case 18: {
            const cSegments* seg = d->GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            what << "tile on/off";
            const Pt at = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
            OnBoth([at](SignDoc& x) { x.SwitchTile(at[0], at[1]); });
            break;
        }
        case 19: {
            // A border removed with the right button.
            const cSegments* seg = d->GetSegments();
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            const bool column = Chance(50);
            what << (column ? "right click on column border" : "right click on row border");
            const double x = column ? r[2] : (r[0] + r[2]) / 2, y = column ? (r[1] + r[3]) / 2 : r[3];
            const Lines before = PathLines(d->GetWeedLineList());
            std::vector<bool> on;
            for (const MarkModel& k : marks)
                on.push_back(s->MarkOn(MarkAt(*s, k.index)));
            OnBoth([x, y](SignDoc& u) {
                u.doc->SetModeWord1(M0_SELECT);
                u.Mouse(cWorkAreaGestures::Mouse::RightDown, x, y);
                u.Mouse(cWorkAreaGestures::Mouse::RightUp, x, y);
            });
            // On a mark the right button switches it too.
            for (size_t i = 0; i < marks.size(); ++i)
                if (s->MarkOn(MarkAt(*s, marks[i].index)) != on[i]) {
                    what << ", switching a mark";
                    marks[i].on[Shown()] = !on[i];
                }
            // On a weed line the right button deletes it instead.
            const Lines after = PathLines(d->GetWeedLineList());
            if (after.size() != before.size()) {
                what << ", deleting a weed line";
                EXPECT_LT(after.size(), before.size());
                lines[Shown()] = s->Placement().Inverse()(after);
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
        if (d->GetColourCount() >= 14 || shown.empty())
            return;
        const uint64_t c = *std::next(shown.begin(), Pick(int64_t(shown.size())));
        const int entry = EntryOf(c);
        const int count = Chance(50) ? 1000 : 1;
        const std::vector<uint64_t> before = Colours();
        s->frame.messages.clear();
        what << "recolour " << std::hex << c << (count == 1 ? " (one object)" : "");
        std::vector<int> changed;
        std::vector<uint64_t> was;
        for (PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject)
            was.push_back(o->fillColour);
        int selected = 0;
        OnBoth([&](SignDoc& x) {
            const int n = x.Recolour(x.doc->GetColourEntry(entry)->colour & 0xffffff, count);
            if (&x == s)
                selected = n;
        });
        if (selected == 0)
            return;
        int i = 0;
        for (PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject, ++i)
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
        if (lost) {
            EXPECT_TRUE(s->Told("weed lines")) << "weed lines of a colour that is gone went without a word";
        }
    }

    // ---- saving and opening again ----
    // "Save as", then "Open" of the file: in the same program, or in a new one (whose colour bar,
    // work area and settings start afresh; the colour cycle is the user's).
    void SaveAndOpen(bool newProgram)
    {
        const wxString path = testenv::MakeTempDir("orvane-walk") + "/walk.ov";
        ASSERT_TRUE(s->SaveAs(path));
        if (newProgram) {
            auto reopened = std::make_unique<SignDoc>(rotate90, path);
            ASSERT_TRUE(reopened->opened);
            std::copy(s->start, s->start + 3, reopened->start);
            user = std::move(reopened);
            s = user.get();
            d = s->doc;
        } else {
            ASSERT_EQ(d->OpenFile(path), 1);
        }
        last = newProgram ? "saved and opened in a new program" : "saved and opened again";
        history += last + "\n";
    }

    // The user's sign against the twin: what is shown, the tiles and tile size, the weed lines.
    testing::AssertionResult SameAsTwin() const
    {
        const cDocument& t = *twin.doc;
        if (s->ShownEntries() != twin.ShownEntries())
            return testing::AssertionFailure() << "other colours shown";
        if (d->GetFitArea() != t.GetFitArea())
            return testing::AssertionFailure() << "fit area " << int(d->GetFitArea()) << " against " << int(t.GetFitArea());
        if (!(s->TileTable() == twin.TileTable())) {
            auto r = [](const cDocument& x) {
                std::ostringstream o;
                o.precision(10);
                o << " range " << x.GetRange()[0] << " " << x.GetRange()[1] << " " << x.GetRange()[2] << " "
                  << x.GetRange()[3] << " size " << x.size[0] << " x " << x.size[1] << " scale " << x.scaleX << " "
                  << x.scaleY << " tile size " << x.segmSize[0] << " x " << x.segmSize[1];
                return o.str();
            };
            return testing::AssertionFailure() << "tiles " << s->TileTable() << r(*d) << "\nagainst " << twin.TileTable()
                                               << r(t);
        }
        if (d->segmSize[0] != t.segmSize[0] || d->segmSize[1] != t.segmSize[1])
            return testing::AssertionFailure() << "tile size " << d->segmSize[0] << " x " << d->segmSize[1] << " against "
                                               << t.segmSize[0] << " x " << t.segmSize[1];
        if (d->GetScaleX() != t.GetScaleX() || d->GetScaleY() != t.GetScaleY())
            return testing::AssertionFailure() << "scale " << d->GetScaleX() << " against " << t.GetScaleX();
        return SameLines(PathLines(d->GetWeedLineList()), PathLines(t.GetWeedLineList()), 0);
    }
    // Every combination, with the fit area as it is and switched: the same bytes to the cutter as
    // the twin sends.
    void CompareWithTwin()
    {
        for (int fit = 0; fit < 2; ++fit) {
            for (const Combination& c : Combinations()) {
                SCOPED_TRACE("combination " + Name(c) + (fit ? " after F8" : ""));
                const std::vector<int> entries = EntriesOf(*d, c);
                OnBoth([&](SignDoc& x) { x.ShowEntries(entries); });
                EXPECT_TRUE(SameAsTwin());
                EXPECT_EQ(s->CutBytes(), twin.CutBytes());
            }
            OnBoth([](SignDoc& x) { x.doc->ToggleFitArea(); });
        }
    }

    // ---- checks ----
    testing::AssertionResult LinesInPlace(const Combination& c) const
    {
        auto it = lines.find(c);
        const Lines want = it == lines.end() ? Lines{} : s->Placement()(it->second);
        return SameLines(PathLines(d->GetWeedLineList()), want, 0.02);
    }
    void Check(int step) const
    {
        const Combination c = Shown();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + last + ", shown " + Name(c));
        EXPECT_TRUE(LinesInPlace(c));
        for (const MarkModel& m : marks)
            if (m.State(c) >= 0) {
                EXPECT_EQ(s->MarkOn(MarkAt(*s, m.index)), m.State(c) == 1)
                    << "mark at " << m.centre[0] << "," << m.centre[1] << Describe(m);
            }
        EXPECT_TRUE(TilesSound(d->GetSegments()));
        EXPECT_TRUE(TilesCoverTheArea());
        EXPECT_TRUE(SameAsTwin());
    }
    // The tiles shown cover the colours' area: no strip of it left out, none of them beside it.
    testing::AssertionResult TilesCoverTheArea() const
    {
        float t[4];
        d->GetSegments()->TilesExtent(t);
        const float* r = d->GetRange();
        for (int i = 0; i < 4; ++i)
            if (std::fabs(t[i] - r[i]) > 1e-3f)
                return testing::AssertionFailure() << "tiles " << t[0] << " " << t[1] << " " << t[2] << " " << t[3]
                                                   << " over the area " << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
        return testing::AssertionSuccess();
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
        ASSERT_EQ(f.s.doc->GetColourCount(), d->GetColourCount());
        // The recolourings of a new program may have taken other colours than the fresh copy's:
        // the combinations are compared by their places in the colour table.
        // The artwork where it stands now.
        const Affine at = s->Placement();
        const double m[3][3] = {{at.m[0], at.m[3], 0}, {at.m[1], at.m[4], 0}, {at.m[2], at.m[5], 0}};
        fd.TransformObjects(fd.GetObjects(), m);
        fd.SetRotation(d->GetRotation());
        fd.scaleX = d->scaleX;
        fd.scaleY = d->scaleY;
        fd.RefreshAfterTransform();
        if (fd.GetFitArea() != d->GetFitArea())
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
            const std::vector<int> entries = EntriesOf(*d, c);
            s->ShowEntries(entries);
            f.s.ShowEntries(entries);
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
                if (!s->MarkOn(MarkAt(*s, marks[i].index)) != !f.s.MarkOn(freshMarks[i]))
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
                if (m.State(c) >= 0) {
                    EXPECT_EQ(s->MarkOn(MarkAt(*s, m.index)), m.State(c) == 1);
                }
            EXPECT_TRUE(TilesSound(d->GetSegments()));
            f.s.ShowEntries(EntriesOf(*d, c));
            // The fresh copy is cut over the user's tiles: it checks the artwork, the weed lines and
            // the marks; the twin checks the tiles.
            cSegments* mine = d->GetSegments();
            cSegments* theirs = f.d.GetSegments();
            theirs->SetTileCount(mine->GetTileCount());
            for (int64_t i = 0; i < mine->GetTileCount(); ++i) {
                std::copy(mine->GetTileRects()[i], mine->GetTileRects()[i] + 4, theirs->GetTileRects()[i]);
                theirs->GetTileFlags()[i] = mine->GetTileFlags()[i] & TILE_SKIP;
                mine->GetTileFlags()[i] &= TILE_SKIP;
            }
            theirs->SetRangeEnd(mine->GetRangeEnd()[0], mine->GetRangeEnd()[1]);
            EXPECT_TRUE(SameLines(PathLines(d->GetWeedLineList()), PathLines(f.d.GetWeedLineList()), 0.02)) << "fresh lines";
            EXPECT_TRUE(SameLines(Joined(s->Cut()), Joined(f.s.Cut()), 0.02))
                << "tiles " << s->TileTable() << "\nfresh " << f.s.TileTable() << "\nranges " << d->GetRange()[0] << " "
                << d->GetRange()[1] << " " << d->GetRange()[2] << " " << d->GetRange()[3] << " / " << f.d.GetRange()[0]
                << " " << f.d.GetRange()[1] << " " << f.d.GetRange()[2] << " " << f.d.GetRange()[3] << " selected "
                << d->CountSelected() << " " << f.d.CountSelected();
        }
    }

    std::mt19937 rng;
    bool rotate90;
    std::unique_ptr<SignDoc> user;
    SignDoc twin;
    SignDoc* s = nullptr;
    cDocument* d = nullptr;
    int64_t cycle = 0;
    std::map<Combination, Lines> lines;   // weed lines per combination, where they were drawn
    std::vector<MarkModel> marks;
    std::vector<std::vector<int>> recoloured;   // the objects of each recolouring, by place
    std::string last, history;
};

class CombinationWalk : public testing::TestWithParam<bool> {};

TEST_P(CombinationWalk, WeedLinesMarksAndTilesStayWithTheArtworkInEveryCombination)
{
    // Saved and opened again every so many steps, in the same program and in a new one by turns.
    constexpr int kReopenEvery = 25;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Walk w(seed, GetParam());
        ASSERT_TRUE(w.s->opened && w.twin.opened);
        for (int step = 0; step < 250; ++step) {
            w.Step();
            w.Check(step);
            if (step % kReopenEvery == kReopenEvery - 1) {
                w.SaveAndOpen((step / kReopenEvery) % 2 == 1);
                SCOPED_TRACE("step " + std::to_string(step) + ": " + w.last);
                EXPECT_TRUE(w.SameAsTwin()) << "as it was opened";
                w.CompareWithTwin();
                w.Check(step);
            }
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
