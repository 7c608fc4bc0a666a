// A seeded random walk through what a user does to a sign with several colours: quarter turns,
// mirrors, turns to the least width and back to 0 degrees, recolouring (into a colour of its own,
// or with the colour dialog into one the sign has), colour switches, "Fit area" (F8), deleting the
// marks (F7) and the weed lines (F6), weed lines in every mode, free marks switched on and off per
// colour combination, tile edits, the sign's size and scale typed with whatever colours are shown,
// the drawing turned on the cutter in the Cutter dialog or another model chosen there, its OK
// pressed with nothing changed, tile sizes typed into the side panel (small ones too, that only
// some colours take), and the program quit or killed and started again on the settings as they are
// on disk, with the drawing file ("orvane walk.ov") or with none and the file opened, or with the
// cutter turned the other way meanwhile. The weed-line tool draws a line or says why it drew none.
// After every step every combination is shown in turn: its weed lines lie where they were drawn on
// the artwork, its marks are on or off as the user left them, its tiles cover its colours' area and
// none is larger than its tile size, unless they are the tiles the user left, and that tile size is
// one the user typed (turned with the media) or a new model gave; a combination's tiles the user
// edited are as the user left them unless the user was told at that step that they were laid out
// anew; showing a combination says nothing. Every few steps the drawing goes through "Save as" and
// is opened again, in the same program or in a new one, and every combination, with "Fit area" as
// it is and switched, must then cut byte for byte as a second copy of the sign that went through
// the same steps without being saved. At the end each combination's cut equals the cut of a fresh
// copy of the sign with the same artwork, weed lines, marks and tiles; tiles larger than their tile
// size were said at the step, or the click of the colour bar, that laid them out. The same walk
// runs on a drawing of more than 64 colours and on the sign framed by a band. Every run draws a new
// seed and prints it; ORVANE_COMBINATION_WALK_SEED gives one back, and scripts/combination-walk
// runs the walk on many new ones.
//
// The steps of printed work walk too: registration marks placed beside the drawing, "Fit area", a
// size typed with whatever colours are shown, the colours shown one by one. After every step the
// drawing is the size the user last gave it: its scale changes only with a size or a scale typed
// (and then to what was typed, measured on the artwork), and the side panel shows what the artwork
// measures, never the area with the marks beside it.
#include "SignCombinations.h"
#include "VinylCheck.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"
#include "window/PanelModel.h"
#include "workarea/ToolModes.h"

#include <wx/utils.h>

#include <functional>
#include <map>
#include <memory>
#include <cstdio>
#include <random>
#include <set>

using namespace sign;

namespace {

using Combination = std::set<uint64_t>;   // the colour values shown

// A step of the walk's cutter (40 to the millimetre), and a float's rounding.
constexpr double kStep = 1.0 / 40 + 1e-3;
// How far the user's scale, a product of many sizes in floats, may lie from one size given once.
constexpr double kScaleRounding = 4e-6;

// A cut without the pieces that stand alone and are shorter than two steps: the knife put down and
// lifted again within the two steps the copies may lie apart (a line ending a float's rounding past
// a tile's edge in one copy and before it in the other, or a curve grazing a tile's edge from
// inside in one copy and from outside in the other) cuts nothing.
Lines WithoutNicks(const Lines& cut)
{
    Lines out;
    for (size_t i = 0; i < cut.size(); ++i) {
        const Line& l = cut[i];
        const bool joined = (i > 0 && cut[i - 1].b == l.a) || (i + 1 < cut.size() && cut[i + 1].a == l.b);
        if (joined || std::hypot(l.b[0] - l.a[0], l.b[1] - l.a[1]) >= 2 * kStep)
            out.push_back(l);
    }
    return out;
}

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
    // Colours that had no switch of the mark (past the 16th) before a recolouring moved them to a
    // place that has one: a combination holding one finds the mark on, as it was shown before.
    std::set<uint64_t> onWith{};
    // Not followed here either: combinations shown when a recolouring took their switch along to
    // the colours shown after it (they find the mark as it is for all colours together), and those
    // that a switch not followed was taken to.
    std::set<Combination> handedOn{};
    // 1 on, 0 off, -1 not followed.
    int State(const Combination& c) const
    {
        auto it = on.find(c);
        if (it != on.end())
            return it->second ? 1 : 0;
        if (handedOn.count(c))
            return -1;
        for (uint64_t v : c)
            if (onWith.count(v))
                return 1;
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

// Tiles as the user left them, in the artwork's coordinates where it stood when the sign was
// opened: each tile's corners, in order, and whether it is switched off.
struct TileModel {
    std::vector<std::array<double, 5>> tiles;   // x0, y0, x1, y1, off
    bool operator==(const TileModel& o) const { return Same(o, 5); }
    bool SameRects(const TileModel& o) const { return Same(o, 4); }
    // The same tiles within 0.01, the first `fields` of each (with or without "off"), in any order:
    // tiles of one row whose edges a float's rounding sets on either side of a hundredth may sort
    // in another order in each.
    bool Same(const TileModel& o, int fields) const
    {
        if (tiles.size() != o.tiles.size())
            return false;
        auto near = [fields](const std::array<double, 5>& a, const std::array<double, 5>& b) {
            for (int k = 0; k < fields; ++k)
                if (std::fabs(a[size_t(k)] - b[size_t(k)]) > 0.01)
                    return false;
            return true;
        };
        bool inOrder = true;
        for (size_t i = 0; i < tiles.size() && inOrder; ++i)
            inOrder = near(tiles[i], o.tiles[i]);
        if (inOrder)
            return true;
        std::vector<bool> used(o.tiles.size(), false);
        for (const auto& t : tiles) {
            size_t k = 0;
            while (k < o.tiles.size() && (used[k] || !near(t, o.tiles[k])))
                ++k;
            if (k == o.tiles.size())
                return false;
            used[k] = true;
        }
        return true;
    }
    friend std::ostream& operator<<(std::ostream& out, const TileModel& m)
    {
        for (const auto& t : m.tiles)
            out << "[" << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << (t[4] != 0 ? " off" : "") << "] ";
        return out;
    }
};

std::string Describe(const MarkModel& m)
{
    std::ostringstream o;
    o << " default " << m.onByDefault << " on:";
    for (const auto& e : m.on)
        o << " " << Name(e.first) << "=" << e.second;
    o << " newer:";
    for (uint64_t v : m.newer)
        o << " " << std::hex << v;
    o << " on with:";
    for (uint64_t v : m.onWith)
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

// The sign with 66 squares below it, each in a colour of its own: 70 colours, of which the last
// six have no key (a combination holding one keeps no weed lines, marks or tile edits of its own).
wxString SignOfManyColours()
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    std::ostringstream squares;
    for (int i = 0; i < 66; ++i) {
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", 11 + i * 3, 190 - i * 2, (i * 37 + 5) % 256);
        squares << "<rect x='" << 10 + (i % 22) * 13 << "' y='" << 100 + (i / 22) * 13
                << "' width='10' height='10' fill='" << fill << "'/>";
    }
    svg.replace(svg.find("</svg>"), 6, squares.str() + "</svg>");
    const std::string from = "height=\"100mm\" viewBox=\"0 0 300 100\"";
    svg.replace(svg.find(from), from.size(), "height=\"145mm\" viewBox=\"0 0 300 145\"");
    const wxString path = testenv::MakeTempDir("orvane-walk") + "/many.svg";
    testenv::WriteFile(path.ToStdString(), svg);
    return path;
}

// The sign with a band framing it, in a colour of its own (drawn last, so the sign's own objects
// keep their places).
wxString FramedSign()
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    svg.replace(svg.find("</svg>"), 6,
                "<path fill='#6030a0' fill-rule='evenodd' d='M2 2 H298 V98 H2 Z M5 5 V95 H295 V5 Z'/></svg>");
    const wxString path = testenv::MakeTempDir("orvane-walk") + "/framed.svg";
    testenv::WriteFile(path.ToStdString(), svg);
    return path;
}

// The sign drawn as cut files are: every shape an outline only, in its colour.
std::string OutlinedSignText()
{
    std::string svg = testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    for (size_t at = svg.find("fill=\""); at != std::string::npos; at = svg.find("fill=\"", at + 1)) {
        const size_t end = svg.find('"', at + 6);
        const std::string colour = svg.substr(at + 6, end - at - 6);
        const std::string outline = "fill=\"none\" stroke=\"" + colour + "\"";
        svg.replace(at, end + 1 - at, outline);
        at += outline.size() - 1;
    }
    return svg;
}

// The sign, filled or outlined, with a frame around it drawn last (so the sign's own objects keep
// their places).
wxString SignFramedBy(const std::string& frame, bool outlined, const char* name)
{
    std::string svg = outlined ? OutlinedSignText() : testenv::ReadFile(testenv::Fixture("svg/letters-colours.svg"));
    svg.replace(svg.find("</svg>"), 6, frame + "</svg>");
    const wxString path = testenv::MakeTempDir("orvane-walk") + "/" + name;
    testenv::WriteFile(path.ToStdString(), svg);
    return path;
}

// The weed-line flags of the tool's modes and direction.
constexpr uint64_t kLineModes = 0x400000 | 0x800000 | 0x1000000 | 0x2000000 | 0x4000000;

// What the program opens when it is started without a file.
wxString StartDocument()
{
    wxString bundle;
    wxGetEnv("ORVANE_BUNDLE_DIR", &bundle);
    return bundle + "/Resources/ov.ai";
}

class Walk {
public:
    Walk(uint32_t seed, bool rotate90, const wxString& drawing = testenv::Fixture("svg/letters-colours.svg"))
        : rng(seed), rotate90(rotate90), drawing(drawing), user(std::make_unique<SignDoc>(rotate90, drawing)),
          twin(rotate90, drawing), dir(testenv::MakeTempDir("orvane-walk"))
    {
        s = user.get();
        d = s->doc;
        // The drawing's own shapes, as it opened, for the weed lines drawn on it.
        shapes = vinyl::ShapesOfSvg(testenv::ReadFile(drawing.ToStdString()), *d);
        EXPECT_FALSE(shapes.empty()) << "the drawing's elements match the objects it opened into";
        // Tiles of 60 x 30 mm typed in: 5 columns and 3 rows over the 280 x 80 mm of the sign. The
        // side panel stores the tile size as it is typed.
        OnBoth([](SignDoc& x) { x.doc->EnterTileSize(60, 30); });
        typedSizes.insert({60, 30});
        NoteScaleGiven("as opened");
    }

    // One of n; no choice at all (0) is no step.
    int64_t Pick(int64_t n) { return n > 0 ? int64_t(rng() % uint32_t(n)) : 0; }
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

    // A combination holding a colour past the 16th has no bit in a mark's switches: every mark is
    // on there, and switching changes nothing.
    bool NoMarkBit(const Combination& c) const
    {
        return std::any_of(c.begin(), c.end(), [this](uint64_t v) { return EntryOf(v) >= 16; });
    }
    int MarkState(const MarkModel& m, const Combination& c) const { return NoMarkBit(c) ? 1 : m.State(c); }

    // The tiles shown, as TileModel keeps them.
    TileModel Observed() const
    {
        TileModel m;
        const Affine back = s->Placement().Inverse();
        const cSegments* seg = d->GetSegments();
        for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
            const float* r = seg->GetTileRects()[i];
            std::array<double, 5> t = {1e300, 1e300, -1e300, -1e300, (seg->GetTileFlags()[i] & TILE_SKIP) ? 1.0 : 0.0};
            for (const Pt& corner : {Pt{r[0], r[1]}, Pt{r[2], r[1]}, Pt{r[2], r[3]}, Pt{r[0], r[3]}}) {
                const Pt a = back(corner);
                t[0] = std::min(t[0], a[0]);
                t[1] = std::min(t[1], a[1]);
                t[2] = std::max(t[2], a[0]);
                t[3] = std::max(t[3], a[1]);
            }
            m.tiles.push_back(t);
        }
        std::sort(m.tiles.begin(), m.tiles.end(), [](const auto& x, const auto& y) {
            return std::make_pair(std::lround(x[1] * 100), std::lround(x[0] * 100)) <
                   std::make_pair(std::lround(y[1] * 100), std::lround(y[0] * 100));
        });
        return m;
    }
    // After a step that may have edited the tiles shown: what the user left, unless it is what a
    // tiling of the colours gives (no edit then).
    void NoteTileEdit(const TileModel& before)
    {
        const TileModel now = Observed();
        if (now == before)
            return;
        if (d->GetSegments()->IsFreshTiling())
            edits.erase(Shown());
        else
            edits[Shown()] = now;
    }
    // A step told the user that tiles were laid out anew, or refused to keep them.
    bool TilesTold() const { return s->Told("laid out anew") || s->Told("more than 64 colours"); }

    // What a message line says of tiles larger than the tile size: the colours it names (another
    // combination's), the colours shown (it names none), or nothing of the kind.
    enum class Oversize { None, Shown, Named };
    static Oversize OversizeLine(const std::string& line)
    {
        if (line.find("The colours #") != std::string::npos &&
            (line.find("would need more than") != std::string::npos || line.find("need more than the tile table's") != std::string::npos))
            return Oversize::Named;
        if (line.find("needs more tiles than the") != std::string::npos ||
            line.find("tiles stay larger than the tile size") != std::string::npos)
            return Oversize::Shown;
        return Oversize::None;
    }
    static std::vector<std::string> MessageLines(const std::string& message)
    {
        std::vector<std::string> out;
        std::istringstream in(message);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // The colours a line names ("#rrggbb"), as the colour table holds them (with their kind).
    Combination NamedColours(const std::string& line) const
    {
        Combination c;
        const size_t end = line.find(" need");
        for (size_t at = line.find('#'); at != std::string::npos && at < end; at = line.find('#', at + 1)) {
            const unsigned long rgb = std::stoul(line.substr(at + 1, 6), nullptr, 16);
            const uint64_t word = ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
            for (uint64_t v : Colours())
                if ((v & 0xffffff) == word)
                    c.insert(v);
        }
        return c;
    }
    // After a step: the tiles it said are larger than the tile size. Those of the colours shown are
    // seen now; another combination's when it is shown next.
    void NoteOversizeSaid()
    {
        stepMessages.clear();
        for (const std::string& m : s->frame.messages)
            stepMessages += m + "\n";
        for (const std::string& m : s->frame.messages)
            for (const std::string& l : MessageLines(m))
                switch (OversizeLine(l)) {
                case Oversize::Shown:
                    oversizeTold[Shown()] = Observed();
                    break;
                case Oversize::Named:
                    saidOversize.insert(NamedColours(l));
                    break;
                case Oversize::None:
                    break;
                }
    }
    // One click of the colour bar in a check, on the user's sign and the twin: it says nothing,
    // unless it laid the colours shown out in tiles larger than their tile size, which it says.
    void CheckedClick(int entry, bool shift)
    {
        OnBoth([](SignDoc& x) { x.frame.messages.clear(); });
        OnBoth([&](SignDoc& x) { orvane::SwitchColours(*x.doc, entry, 0, shift, false); });
        bool said = false;
        for (const std::string& m : s->frame.messages)
            for (const std::string& l : MessageLines(m)) {
                EXPECT_EQ(OversizeLine(l), Oversize::Shown) << "showing the colours said: " << m;
                said = true;
            }
        if (said) {
            EXPECT_FALSE(TilesFit(*d)) << "showing the colours said their tiles are too large: " << s->frame.messages.front();
            oversizeTold[Shown()] = Observed();
        }
        OnBoth([](SignDoc& x) { x.frame.messages.clear(); });
        CheckOversizeKnown();
    }
    // Tiles of the colours shown larger than their tile size (the table full, or the drawing one
    // tile), and not the user's, were said at the step that laid them out: this one, or the one
    // that left them so.
    void CheckOversizeKnown()
    {
        const Combination c = Shown();
        if (edits.count(c))
            return;
        if (TilesFit(*d)) {
            oversizeTold.erase(c);
            return;
        }
        auto known = oversizeTold.find(c);
        // Switching a tile on or off changes no tile's size. What a step said of a combination not
        // shown holds until it is shown.
        EXPECT_TRUE(saidOversize.erase(c) || (known != oversizeTold.end() && known->second.SameRects(Observed())))
            << "tiles larger than the tile size without a word: " << TilesFit(*d).message()
            << "\nthe step said: " << stepMessages << "\nnow " << Observed() << "\ntold "
            << (known != oversizeTold.end() ? known->second : TileModel());
        oversizeTold[c] = Observed();
    }

    // ---- the drawing's size ----
    // The artwork's extent in document units: every object of it, or those of the colours shown.
    std::array<double, 4> ArtworkExtent(bool shownOnly) const
    {
        std::array<double, 4> e = {1e300, 1e300, -1e300, -1e300};
        for (const PathObject* o = d->GetObjects(); o; o = o->nextObject) {
            if (!o->firstNode || (shownOnly && !(o->flags & OBJ_ENABLED)))
                continue;
            e[0] = std::min(e[0], double(o->bbox[0]));
            e[1] = std::min(e[1], double(o->bbox[1]));
            e[2] = std::max(e[2], double(o->bbox[2]));
            e[3] = std::max(e[3], double(o->bbox[3]));
        }
        return e;
    }
    // What the artwork measures in millimetres at the scale the cut uses.
    std::array<double, 2> Measured(bool shownOnly) const
    {
        const std::array<double, 4> e = ArtworkExtent(shownOnly);
        return {(e[2] - e[0]) / d->GetScaleX(), (e[3] - e[1]) / d->GetScaleY()};
    }
    // The panel's size fields measure the colours shown when they show the colour size under the
    // fit area; else the whole drawing.
    bool PanelMeasuresColours() const { return d->sizeIsColourSize && d->GetFitArea(); }
    // What the side panel's size fields show, in millimetres.
    std::array<double, 2> PanelSize() const
    {
        const std::map<int, wxString> t = orvane::PanelFieldTexts(*d, orvane::PanelFrameState());
        auto read = [&](int id) {
            auto it = t.find(id);
            return it == t.end() ? -1.0 : orvane::ReadLengthText(it->second, d->GetUnit(), d->decimals);
        };
        return {read(orvane::PANEL_WIDTH), read(orvane::PANEL_HEIGHT)};
    }
    // The scale the user gave the drawing last, and how.
    void NoteScaleGiven(const std::string& how)
    {
        scaleGiven[0] = d->GetScaleX();
        scaleGiven[1] = d->GetScaleY();
        scaleHow = how;
    }
    // The drawing is the size the user last gave it, and the panel shows what it measures.
    void CheckDrawingSize(const std::string& when)
    {
        SCOPED_TRACE(when);
        auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); };
        EXPECT_TRUE(same(d->GetScaleX(), scaleGiven[0]) && same(d->GetScaleY(), scaleGiven[1]))
            << "the drawing's scale changed without a size typed: " << d->GetScaleX() << " x " << d->GetScaleY()
            << " against " << scaleGiven[0] << " x " << scaleGiven[1] << " given " << scaleHow;
        const std::array<double, 2> want = Measured(PanelMeasuresColours()), shown = PanelSize();
        // The panel rounds to its decimals.
        const double near = 0.006 * orvane::UnitFactor(d->GetUnit());
        EXPECT_NEAR(shown[0], want[0], near) << "width shown " << (PanelMeasuresColours() ? "(colours)" : "(drawing)");
        EXPECT_NEAR(shown[1], want[1], near) << "height shown " << (PanelMeasuresColours() ? "(colours)" : "(drawing)");
    }
    // A point beside the drawing, past one of its edges: where a print shop puts its marks.
    Pt Beside()
    {
        const std::array<double, 4> e = ArtworkExtent(false);
        const double w = e[2] - e[0], h = e[3] - e[1];
        const double away = 0.05 + double(Pick(250)) / 1000, along = double(Pick(1000)) / 1000;
        switch (Pick(4)) {
        case 0: return {e[2] + away * w, e[1] + along * h};
        case 1: return {e[0] - away * w, e[1] + along * h};
        case 2: return {e[0] + along * w, e[3] + away * h};
        default: return {e[0] + along * w, e[1] - away * h};
        }
    }
    // A free mark placed where the user clicks, followed in the mark model.
    void PlaceMark(const Pt& p, std::ostringstream& what)
    {
        what << "mark at " << p[0] << "," << p[1];
        const bool all = int(Shown().size()) == d->GetColourCount();
        PathObject* m = nullptr;
        size_t before = 0;
        while (MarkAt(*s, before))
            ++before;
        OnBoth([&](SignDoc& x) {
            PathObject* placed = x.Mark(p[0], p[1]);
            if (&x == s)
                m = placed;
        });
        // A click on a mark there places none.
        if (!MarkAt(*s, before))
            m = nullptr;
        if (!m)
            return;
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
        // Colours past the 16th have no switch of their own: the mark is on for them all.
        model.onByDefault = all || NoMarkBit(Shown());
        if (!all)
            model.on[Shown()] = true;
        marks.push_back(model);
    }

    // ---- the steps ----
    void Step()
    {
        OnBoth([](SignDoc& x) { x.frame.messages.clear(); });
        droppedEdits = restarted = false;
        const TileModel tilesBefore = Observed();
        const int kind = int(Pick(32));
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
            // Drawn as the weed-line tool draws it: where it draws nothing on the drawing, it says why.
            OnBoth([&](SignDoc& x) {
                x.doc->SetModeWord2(mode);
                x.doc->GetWeedlines()->DrawWeedLine(axis, double(x.PixelX(p[0])), double(x.PixelY(p[1])),
                                                    p[axis == 0 ? 0 : 1]);
                x.doc->SetModeWord2(0);
            });
            {
                size_t added = 0;
                for (PathObject* o = d->GetWeedLineList(); o; o = o->nextObject)
                    added += o->firstNode && !old.count(o) ? 1 : 0;
                if (added == 0 && d->GetWeedlines()->whyNone != cWeedlines::NoLine::Outside) {
                    EXPECT_FALSE(s->frame.messages.empty()) << "the weed-line tool drew nothing and said nothing";
                }
            }
            const Affine back = s->Placement().Inverse();
            Lines& mine = lines[Shown()];
            for (PathObject* o = d->GetWeedLineList(); o; o = o->nextObject)
                if (!old.count(o)) {
                    PathObject* one = o->nextObject;
                    o->nextObject = nullptr;
                    for (const Line& l : PathLines(o)) {
                        mine.push_back(back(l));
                        // No cut of a weed line enters a shape's vinyl, filled or outlined (inverted
                        // lines are asked to run inside the shapes).
                        if (mode != M1_INVERTED)
                            CheckOutOfTheVinyl(back(l), what.str());
                    }
                    o->nextObject = one;
                }
            break;
        }
        case 13:
        case 14:
            PlaceMark(Somewhere(), what);
            break;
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
            if (seg->GetTileCount() < 1)
                break;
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
            NoteTileEdit(tilesBefore);
            break;
        }
        case 18: {
            const cSegments* seg = d->GetSegments();
            if (seg->GetTileCount() < 1)
                break;
            const float* r = seg->GetTileRects()[Pick(seg->GetTileCount())];
            what << "tile on/off";
            const Pt at = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
            OnBoth([at](SignDoc& x) { x.SwitchTile(at[0], at[1]); });
            NoteTileEdit(tilesBefore);
            break;
        }
        case 19: {
            // A border removed with the right button.
            const cSegments* seg = d->GetSegments();
            if (seg->GetTileCount() < 1)
                break;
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
            NoteTileEdit(tilesBefore);
            break;
        }
        case 22:
        case 23: {
            // The sign's size, or its scale, typed with the colours shown (one colour alone, often):
            // between half and four times the sign's own size. The size is typed over what the side
            // panel shows.
            const std::array<double, 2> shown = PanelSize();
            const double factors[] = {0.5, 0.8, 1.25, 2.0};
            double f = factors[Pick(4)];
            // Kept by the whole drawing's width, not the colours shown: one small colour typed
            // larger again and again would grow the sign a kilometre long, past any roll.
            const double fileWidth = double(d->fileRange[2] - d->fileRange[0]) * 25.4 / 72;
            const double wholeWidth = fileWidth * d->GetScalePercent()[0] / 100;
            auto keeps = [wholeWidth](double g) { return wholeWidth * g >= 140 && wholeWidth * g <= 1120; };
            if (!keeps(f))
                f = 1 / f;
            if (!keeps(f))
                f = wholeWidth > 1120 ? 0.5 : 2.0;
            if (kind == 22) {
                what << "sign size times " << f;
                // Typed into the width field: with the proportions kept the height follows as the
                // side panel has it follow.
                const double w = shown[0] * f;
                const double h = d->GetProportional() ? orvane::SizePartner(*d, false, w) : shown[1] * f;
                const bool colours = PanelMeasuresColours();
                OnBoth([w, h](SignDoc& x) { x.doc->SetSizeAndTiles(w, h); });
                // What was typed is what the artwork (or the colours the panel measured) measures now.
                EXPECT_NEAR(Measured(colours)[0], w, 0.01) << what.str() << (colours ? ", colours shown" : "");
                NoteScaleGiven(what.str());
            } else {
                // The scale gives the whole drawing's size from the file's own: kept between the
                // same bounds.
                auto inBounds = [fileWidth](double p) { return fileWidth * p / 100 >= 140 && fileWidth * p / 100 <= 1120; };
                double p = std::round(d->GetScalePercent()[0] * f);
                if (!inBounds(p))
                    p = std::round(d->GetScalePercent()[0] / f);
                if (!inBounds(p))
                    p = std::round(100 * 400 / std::max(fileWidth, 1.0));
                what << "scale " << p << " %";
                OnBoth([p](SignDoc& x) {
                    x.doc->ScaleDrawing([&x, p] {
                        x.doc->scaleFactorX = x.doc->scaleFactorY = float(p);
                        x.doc->SetScalePercent();
                    });
                });
                EXPECT_NEAR(Measured(false)[0], fileWidth * p / 100, 0.01) << what.str();
                NoteScaleGiven(what.str());
            }
            break;
        }
        case 24: {
            // The drawing turned on the cutter: the Cutter dialog stores "Rotate90" with the roll and
            // tile sizes in its axes, and the media and every combination's tiles follow.
            // Its OK with nothing changed stores what it shows, and nothing follows.
            // Or another model is chosen there, with a cutting width of its own: where no tile size
            // is locked, every combination takes the new media's tile size.
            if (Chance(25)) {
                static const double widths[] = {300, 630, 1300};
                const double width = widths[Pick(3)], length = 50000;
                const bool r = rotate90;
                what << "Cutter dialog: another model, " << width << " mm wide, Rotate90 " << r;
                const cDocument::MediaSizes m = d->MediaForCutter(true, length, width, r, r);
                {
                    cXmlStore st;
                    ASSERT_TRUE(st.OpenConfigForUpdate());
                    d->WriteMediaSizes(st, m);
                    st.SaveConfig();
                }
                OnBoth([&](SignDoc& x) { x.doc->FollowCutter(true, length, width, r, r); });
                typedSizes.insert({m.tile[0], m.tile[1]});
                break;
            }
            const bool turn = Chance(60);
            const bool from = rotate90, to = turn ? !rotate90 : rotate90;
            what << (turn ? "Cutter dialog: Rotate90 " : "Cutter dialog: OK with nothing changed, Rotate90 ") << to;
            {
                cXmlStore st;
                ASSERT_TRUE(st.OpenConfigForUpdate());
                st.SetInt("Rotate90", to ? 1 : 0);
                d->WriteMediaSizes(st, d->MediaForCutter(false, 0, 0, from, to));
                st.SaveConfig();
            }
            if (turn) {
                OnBoth([from, to](SignDoc& x) { x.doc->FollowCutter(false, 0, 0, from, to); });
                std::set<std::array<float, 2>> turned;
                for (const auto& t : typedSizes)
                    turned.insert({t[1], t[0]});
                typedSizes = turned;
            }
            rotate90 = to;
            break;
        }
        case 25:
        case 26: {
            if (Chance(70))
                break;
            const bool withFile = Chance(50);
            what << (kind == 25 ? "quit" : "killed") << " and started again"
                 << (withFile ? " with the drawing" : ", the drawing then opened");
            Restart(kind == 26, withFile);
            restarted = true;
            break;
        }
        case 27:
            RecolourIntoExisting(what);
            break;
        case 28:
            TypeTileSize(what);
            break;
        case 29: {
            if (Chance(50))
                break;
            // Saved, and opened by a program whose cutter is set the other way round.
            const bool from = rotate90, to = !rotate90;
            what << "saved with Rotate90 " << from << ", opened with Rotate90 " << to;
            RestartTurned(from, to);
            // The twin, never saved, has its cutter turned in the session.
            twin.doc->FollowCutter(false, 0, 0, from, to);
            std::set<std::array<float, 2>> turned;
            for (const auto& t : typedSizes)
                turned.insert({t[1], t[0]});
            typedSizes = turned;
            rotate90 = to;
            restarted = true;
            break;
        }
        case 30:
            // Printed work: a registration mark beside the drawing.
            PlaceMark(Beside(), what);
            break;
        case 31: {
            // Each colour shown alone in turn, as a shop checks its print, then all again; the
            // drawing keeps its size all along.
            what << "colours one by one";
            const int n = std::min(d->GetColourCount(), 6);
            for (int e = 0; e < n; ++e) {
                OnBoth([e](SignDoc& x) { x.ShowEntries({e}); });
                CheckDrawingSize("colour " + std::to_string(e) + " shown alone");
            }
            OnBoth([](SignDoc& x) { x.doc->ResetColourSelection(); });
            break;
        }
        }
        last = what.str();
        history += last + "\n";
        told = TilesTold();
        NoteOversizeSaid();
    }

    // A tile size typed into the side panel's two fields, with the colours shown. The panel refuses
    // a size whose tiles the table cannot hold, and one for colours without a key of their own.
    void TypeTileSize(std::ostringstream& what)
    {
        // Small sizes too: taken for a colour or two alone, too small for other colours shown later.
        static const std::array<float, 2> sizes[] = {{40, 30}, {60, 30}, {45, 60}, {90, 45}, {150, 80}, {313, 298},
                                                     {8, 8}, {12, 6}};
        const std::array<float, 2> t = sizes[Pick(8)];
        what << "tile size " << t[0] << " x " << t[1] << " typed";
        if (!d->ActiveCombinationHasKey() || !d->GetSegments()->TileSizeRefusal(t[0], t[1], nullptr).empty()) {
            what << " and refused";
            return;
        }
        const TileModel before = Observed();
        OnBoth([t](SignDoc& x) { x.doc->EnterTileSize(t[0], t[1]); });
        typedSizes.insert(t);
        // Edited tiles laid out anew were said.
        if (edits.count(Shown()) && !(Observed() == edits[Shown()])) {
            EXPECT_TRUE(s->Told("laid out anew")) << "edited tiles went without a word";
            edits.erase(Shown());
        }
        NoteTileEdit(before);
    }

    // "Save as", then the program ends (quit, or killed: no settings stored at its end) and a new
    // one starts on the settings as they are on disk: as "orvane walk.ov", or with no file (the
    // start document) and the drawing then opened.
    void Restart(bool kill, bool withFile = true)
    {
        const wxString path = dir + "/walk.ov";
        ASSERT_TRUE(s->SaveAs(path));
        const wxString config = cXmlStore::GetConfigPath();
        const std::string kept = testenv::ReadFile(config.ToStdString());
        Pt start[3];
        std::copy(s->start, s->start + 3, start);
        user.reset();
        if (kill)
            testenv::WriteFile(config.ToStdString(), kept);
        user = std::make_unique<SignDoc>(cutjob::Fixture::OnDisk{},
                                         withFile ? path : StartDocument());
        s = user.get();
        d = s->doc;
        ASSERT_TRUE(s->opened);
        if (!withFile)
            ASSERT_EQ(d->OpenFile(path), 1);
        std::copy(start, start + 3, s->start);
    }

    // "Save as", the program quits, the cutter is turned in another program's Cutter dialog (which
    // stores "Rotate90", the roll and the tile size in its axes), and a program starts again with
    // the drawing.
    void RestartTurned(bool from, bool to)
    {
        const wxString path = dir + "/walk.ov";
        ASSERT_TRUE(s->SaveAs(path));
        const cDocument::MediaSizes media = d->MediaForCutter(false, 0, 0, from, to);
        Pt start[3];
        std::copy(s->start, s->start + 3, start);
        user.reset();
        {
            cXmlStore st;
            ASSERT_TRUE(st.OpenConfigForUpdate());
            st.SetInt("Rotate90", to ? 1 : 0);
            twin.doc->WriteMediaSizes(st, media);
            st.SaveConfig();
        }
        user = std::make_unique<SignDoc>(cutjob::Fixture::OnDisk{}, path);
        s = user.get();
        d = s->doc;
        ASSERT_TRUE(s->opened);
        std::copy(start, start + 3, s->start);
    }

    // The shown objects of one colour given another colour the sign has, with the colour dialog,
    // while "Fit area" is off: the two become one colour, shown.
    void RecolourIntoExisting(std::ostringstream& what)
    {
        const Combination shown = Shown();
        // A colour joining one earlier in the table moves the colours between on: past the 64th,
        // one would lose its key. Drawings of so many colours are not recoloured here.
        if (d->GetFitArea() || shown.empty() || d->GetColourCount() > 64)
            return;
        const uint64_t c = *std::next(shown.begin(), Pick(int64_t(shown.size())));
        std::vector<uint64_t> targets;
        for (int i = 0; i < d->GetColourCount(); ++i) {
            const ColourEntry* e = d->GetColourEntry(i);
            if (e->colour != c && !(e->flags & 8) && ((e->colour >> 24) & 0xff) == COLOUR_GIVEN)
                targets.push_back(e->colour);
        }
        if (targets.empty())
            return;
        const uint64_t to = targets[size_t(Pick(int64_t(targets.size())))];
        std::vector<int> objects;
        int i = 0;
        for (PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject, ++i)
            if ((o->flags & OBJ_ENABLED) && (DrawnColour(o) & ~(uint64_t(1) << 27)) == c)
                objects.push_back(i);
        if (objects.empty())
            return;
        what << "recolour " << std::hex << c << " into " << to << " with the colour dialog";
        const std::vector<uint64_t> before = Colours();
        OnBoth([&](SignDoc& x) { RecolourObjects(*x.doc, x.frame, objects, to); });
        recoloured.push_back({objects, to});
        FollowRecolouring(shown, before, !shown.count(to));
    }
    static void RecolourObjects(cDocument& doc, cFakeFrame& frame, const std::vector<int>& objects, uint64_t to)
    {
        doc.DeselectAll();
        int i = 0;
        for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject, ++i)
            if (std::count(objects.begin(), objects.end(), i))
                o->flags |= OBJ_SELECTED;
        frame.colourChosen = true;
        frame.colour = uint32_t(to & 0xffffff);
        doc.RecolourSelection();
        frame.colourChosen = false;
    }

    // The shown objects of one colour (all of them, or the first) get a colour of their own.
    void Recolour(std::ostringstream& what)
    {
        const Combination shown = Shown();
        if (shown.empty())
            return;
        const uint64_t c = *std::next(shown.begin(), Pick(int64_t(shown.size())));
        const int entry = EntryOf(c);
        const int count = Chance(50) ? 1000 : 1;
        const std::vector<uint64_t> before = Colours();
        what << "recolour " << std::hex << c << (count == 1 ? " (one object)" : "");
        std::vector<int> changed;
        // Both colour words: an outline recoloured again keeps its fill word.
        std::vector<std::pair<uint64_t, uint64_t>> was;
        for (PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject)
            was.push_back({o->fillColour, o->strokeColour});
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
            if (std::make_pair(o->fillColour, o->strokeColour) != was[size_t(i)])
                changed.push_back(i);
        recoloured.push_back({changed, 0});
        FollowRecolouring(shown, before);
    }

    // What the user made follows a recolouring: the combination shown keeps its weed lines, marks
    // and tiles under the colours it shows now (where another combination had those colours, its
    // lines join them; its tiles go, and the user is told); one with a colour gone loses them, and
    // the user is told.
    // joined: objects of another colour are shown now besides those shown before, so the tiles
    // made for the ones before are not theirs.
    void FollowRecolouring(const Combination& shown, const std::vector<uint64_t>& before, bool joined = false)
    {
        const std::vector<uint64_t> after = Colours();
        std::set<uint64_t> gone(before.begin(), before.end()), fresh(after.begin(), after.end());
        for (uint64_t v : after)
            gone.erase(v);
        for (uint64_t v : before)
            fresh.erase(v);
        const Combination now = Shown();
        Combination expected;
        for (uint64_t v : shown)
            if (!gone.count(v))
                expected.insert(v);
        expected.insert(fresh.begin(), fresh.end());
        for (uint64_t v : expected)
            EXPECT_TRUE(now.count(v)) << "a colour of the objects shown is shown at once: " << std::hex << v;
        auto hasGone = [&gone](const Combination& k) {
            return std::any_of(k.begin(), k.end(), [&gone](uint64_t v) { return gone.count(v) > 0; });
        };
        // Of a drawing of more than 64 colours, all colours together are named by every key bit:
        // with none of them gone they are all colours after the recolouring too, the new ones
        // among them.
        const Combination allBefore(before.begin(), before.end()), allAfter(after.begin(), after.end());
        auto renamed = [&](const Combination& k) {
            return before.size() > 64 && k == allBefore && !hasGone(k) ? allAfter : k;
        };
        std::map<Combination, Lines> kept;
        bool lost = false;
        // Colours shown now that have no key of their own (one past the 64th among them) keep no
        // weed lines: those of the colours shown before stay with those colours, and go with a
        // colour gone.
        const bool nowKeyed = d->ActiveCombinationHasKey();
        for (auto& e : lines) {
            if (nowKeyed && (e.first == shown || (e.first == now && !hasGone(e.first)))) {
                Lines& to = kept[now];
                to.insert(to.end(), e.second.begin(), e.second.end());
                continue;
            }
            if (hasGone(e.first))
                lost = lost || !e.second.empty();
            else
                kept[renamed(e.first)] = e.second;
        }
        lines = kept;
        // A combination holding a colour past the 16th had no switch of the mark and showed it on;
        // it keeps showing it on wherever its colours stand now.
        std::set<uint64_t> noSwitch;
        for (size_t i = 16; i < before.size(); ++i)
            noSwitch.insert(before[i]);
        auto hadNoSwitch = [&noSwitch](const Combination& k) {
            return std::any_of(k.begin(), k.end(), [&noSwitch](uint64_t v) { return noSwitch.count(v) > 0; });
        };
        for (MarkModel& m : marks) {
            std::map<Combination, bool> on;
            for (const auto& k : m.on)
                if (!hasGone(k.first) && k.first != now && k.first != shown && !hadNoSwitch(k.first))
                    on[k.first] = k.second;
            const int was = hadNoSwitch(shown) ? 1 : m.State(shown);
            for (uint64_t v : noSwitch)
                if (!gone.count(v))
                    m.onWith.insert(v);
            for (uint64_t v : gone)
                m.onWith.erase(v);
            if (shown != now && !hasGone(shown))
                m.handedOn.insert(shown);
            if (was >= 0) {
                on[now] = was == 1;
                m.handedOn.erase(now);
            } else {
                m.handedOn.insert(now);
            }
            m.on = on;
            m.newer.insert(fresh.begin(), fresh.end());
        }
        // Tile edits: the shown ones go with the colours shown; another combination's edits for
        // what is shown now, or for a colour gone, went (which the step must have said). Where the
        // colours shown now have no key of their own, the colours shown before keep theirs too
        // (laid out anew for their area when it changed, which the step says).
        std::map<Combination, TileModel> moved;
        for (auto& e : edits) {
            if (e.first == shown) {
                if (joined) {
                    droppedEdits = true;
                } else {
                    moved[now] = e.second;
                    if (!nowKeyed && !hasGone(shown) && shown != now)
                        moved[shown] = e.second;
                }
                continue;
            }
            if (hasGone(e.first) || e.first == now)
                droppedEdits = true;
            else if (!moved.count(renamed(e.first)))
                moved[renamed(e.first)] = e.second;
        }
        edits = moved;
        // What the user was told of tiles too large goes with the tiles. Where the colours shown
        // joined another colour, what was said of that colour's tiles still holds for the tiles
        // shown now while they are the very tiles it was said of (the check compares them).
        std::map<Combination, TileModel> toldMoved;
        for (auto& e : oversizeTold) {
            if (e.first == shown) {
                if (!joined)
                    toldMoved[now] = e.second;
                if (!joined && !nowKeyed && !hasGone(shown) && shown != now)
                    toldMoved[shown] = e.second;
            } else if (joined && e.first == now && !hasGone(e.first)) {
                toldMoved[now] = e.second;
            } else if (!hasGone(e.first) && e.first != now && !toldMoved.count(renamed(e.first))) {
                toldMoved[renamed(e.first)] = e.second;
            }
        }
        oversizeTold = toldMoved;
        if (lost) {
            EXPECT_TRUE(s->Told("weed lines")) << "weed lines of a colour that is gone went without a word";
        }
    }

    // ---- saving and opening again ----
    // "Save as", then "Open" of the file: in the same program, or in a new one (whose colour bar,
    // work area and settings start afresh; the colour cycle is the user's).
    void SaveAndOpen(bool newProgram)
    {
        if (newProgram) {
            Restart(false);
        } else {
            const wxString path = dir + "/walk.ov";
            ASSERT_TRUE(s->SaveAs(path));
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
    // A weed line, where it stood when the drawing was opened, against the vinyl of the shapes
    // whose colours are shown.
    void CheckOutOfTheVinyl(const Line& l, const std::string& step) const
    {
        std::vector<const PathObject*> objects;
        for (const PathObject* o = d->GetObjects(); o && o->firstNode; o = o->nextObject)
            objects.push_back(o);
        vinyl::Shown shown;
        for (const PathObject* o : objects)
            shown.push_back((o->flags & OBJ_ENABLED) != 0);
        const double unit = 72.0 / 25.4;   // a millimetre of the drawing as it opened
        const std::string where = vinyl::EntersVinyl(shapes, shown, {l.a[0], l.a[1]}, {l.b[0], l.b[1]}, 0.25 * unit, 0.02 * unit);
        EXPECT_TRUE(where.empty()) << step << ": " << where;
    }
    testing::AssertionResult LinesInPlace(const Combination& c) const
    {
        auto it = lines.find(c);
        const Lines want = it == lines.end() ? Lines{} : s->Placement()(it->second);
        return SameLines(PathLines(d->GetWeedLineList()), want, 0.02);
    }
    void Check(int step)
    {
        const Combination c = Shown();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + last + ", shown " + Name(c));
        CheckDrawingSize("after the step");
        EXPECT_TRUE(LinesInPlace(c));
        for (const MarkModel& m : marks)
            if (MarkState(m, c) >= 0) {
                EXPECT_EQ(s->MarkOn(MarkAt(*s, m.index)), MarkState(m, c) == 1)
                    << "mark at " << m.centre[0] << "," << m.centre[1] << Describe(m);
            }
        EXPECT_TRUE(TilesSound(d->GetSegments())) << s->TileTable() << " size " << d->size[0] << " x " << d->size[1]
                                                  << " tile " << d->segmSize[0] << " x " << d->segmSize[1];
        EXPECT_TRUE(TilesCoverTheArea());
        EXPECT_TRUE(SameAsTwin());
        if (droppedEdits) {
            EXPECT_TRUE(told) << "tiles another combination's user had edited went without a word";
        }
        CheckEveryCombination(step);
    }
    // Every combination shown in turn, on the user's sign and the twin, and the colours shown before
    // again: nothing is said, each one's weed lines and marks are as the user left them, its tiles
    // are the ones the user left, or else cover its area at its tile size. Edited tiles that are no
    // longer there must have been said at the step.
    void CheckEveryCombination(int step)
    {
        const std::vector<int> before = s->ShownEntries();
        std::set<Combination> combos = Combinations();
        combos.insert(Shown());
        for (const Combination& c : combos) {
            SCOPED_TRACE("step " + std::to_string(step) + ": " + last + ", then " + Name(c) + " shown");
            const std::vector<int> entries = EntriesOf(*d, c);
            for (size_t k = 0; k < entries.size(); ++k)
                CheckedClick(entries[k], k > 0);
            ASSERT_EQ(Name(Shown()), Name(c));
            CheckDrawingSize("shown");
            EXPECT_TRUE(LinesInPlace(c));
            for (const MarkModel& m : marks)
                if (MarkState(m, c) >= 0) {
                    EXPECT_EQ(s->MarkOn(MarkAt(*s, m.index)), MarkState(m, c) == 1)
                        << "mark at " << m.centre[0] << "," << m.centre[1] << Describe(m);
                }
            EXPECT_TRUE(TilesSound(d->GetSegments()));
            auto it = edits.find(c);
            if (it != edits.end() && !(Observed() == it->second)) {
                EXPECT_TRUE(told) << "edited tiles changed without a word: " << Observed() << "\nleft "
                                  << it->second;
                edits.erase(it);
            } else if (it != edits.end() && d->GetSegments()->IsFreshTiling()) {
                // The tiles the user left are what a tiling of the colours gives now (a smaller
                // sign made the tiles merged into one its only tile): no edit is left to lose.
                edits.erase(it);
            }
            if (!edits.count(c)) {
                EXPECT_TRUE(TilesCoverTheArea());
                CheckOversizeKnown();
                EXPECT_TRUE(typedSizes.count({d->segmSize[0], d->segmSize[1]}))
                    << "tiles of " << d->segmSize[0] << " x " << d->segmSize[1] << " mm: no size the user typed";
                // Nobody switched off a tile of these colours as they are.
                const SignDoc::Tiles t = s->TileTable();
                EXPECT_EQ(std::count(t.flags.begin(), t.flags.end(), 0), int64_t(t.flags.size())) << t;
            }
            EXPECT_TRUE(SameAsTwin());
            if (testing::Test::HasFailure())
                break;
        }
        for (size_t k = 0; k < before.size(); ++k)
            CheckedClick(before[k], k > 0);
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
        Fresh(bool rotate90, const wxString& drawing) : s(rotate90, drawing), d(*s.doc) {}
    };
    void BuildFresh(Fresh& f)
    {
        cDocument& fd = f.d;
        for (const auto& [objects, to] : recoloured) {
            if (to != 0) {
                RecolourObjects(fd, f.s.frame, objects, to);
                continue;
            }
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
        // The media as the user's cutter has it now.
        std::copy(d->rollSize, d->rollSize + 2, fd.rollSize);
        std::copy(d->segmSize, d->segmSize + 2, fd.segmSize);
        std::copy(d->typedTileSize, d->typedTileSize + 2, fd.typedTileSize);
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
            // Switched mark by mark: a click would find the first of marks that lie on each other.
            for (size_t i = 0; i < marks.size(); ++i)
                if (!s->MarkOn(MarkAt(*s, marks[i].index)) != !f.s.MarkOn(freshMarks[i])) {
                    cRegMarks::SetActiveForKey(freshMarks[i], fd.GetActiveColourKey(), s->MarkOn(MarkAt(*s, marks[i].index)));
                    fd.GetRegMarks()->SetOffFlag(freshMarks[i]);
                }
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
        for (const auto& e : edits)
            combos.insert(e.first);
        // Each colour alone; of a drawing of many colours the sign's, a few between and those
        // without a key.
        const std::vector<uint64_t> colours = Colours();
        for (size_t i = 0; i < colours.size(); ++i)
            if (colours.size() <= 16 || i < 4 || i % 29 == 0 || i >= 64)
                combos.insert({colours[i]});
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
        Fresh f(rotate90, drawing);
        ASSERT_TRUE(f.s.opened);
        BuildFresh(f);
        for (const Combination& c : Combinations()) {
            SCOPED_TRACE("combination " + Name(c));
            ShowOnly(c);
            ASSERT_EQ(Name(Shown()), Name(c));
            EXPECT_TRUE(LinesInPlace(c));
            for (const MarkModel& m : marks)
                if (MarkState(m, c) >= 0) {
                    EXPECT_EQ(s->MarkOn(MarkAt(*s, m.index)), MarkState(m, c) == 1);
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
            // The tiles with their tile size: the cut stacks them on the media by it.
            std::copy(d->segmSize, d->segmSize + 2, f.d.segmSize);
            EXPECT_TRUE(SameLines(PathLines(d->GetWeedLineList()), PathLines(f.d.GetWeedLineList()), 0.02)) << "fresh lines";
            // Each line drawn in the tool's mode the user drew it in (detailed, inverted, short).
            for (PathObject* w = f.d.GetWeedLineList(); w; w = w->nextObject)
                for (const PathObject* u = d->GetWeedLineList(); u; u = u->nextObject)
                    if (u->firstNode && std::fabs(u->bbox[0] - w->bbox[0]) < 0.02 && std::fabs(u->bbox[1] - w->bbox[1]) < 0.02 &&
                        std::fabs(u->bbox[2] - w->bbox[2]) < 0.02 && std::fabs(u->bbox[3] - w->bbox[3]) < 0.02) {
                        w->flags = (w->flags & ~kLineModes) | (u->flags & kLineModes);
                        break;
                    }
            // Within a step of the cutter: the copy's artwork went through one transform, the user's
            // through many, so a straight edge drawn as a curve may lie a float's rounding off its
            // line in one and on it in the other; the flattening then keeps a point in its middle
            // in one only, and where the edge crosses into a tile the cut point is held on the
            // tile's edge within a step, off the line by as much; a line ending on a tile's edge
            // may leave a nick in the tile beyond in one copy only. Each copy's point may be held a
            // step off to its own side of the edge: two steps apart at most. The user's scale is
            // the product of every size the walk gave, the copy's one size: a float's rounding in
            // it, a few parts in a million, moves each tile along the media by as many parts of
            // its distance from the origin (0.07 mm at 30 m, past some hundred tiles).
            EXPECT_TRUE(SameCut(WithoutNicks(s->Cut()), WithoutNicks(f.s.Cut()), 2 * kStep, kScaleRounding))
                << "tiles " << s->TileTable() << "\nfresh " << f.s.TileTable() << "\nranges " << d->GetRange()[0] << " "
                << d->GetRange()[1] << " " << d->GetRange()[2] << " " << d->GetRange()[3] << " / " << f.d.GetRange()[0]
                << " " << f.d.GetRange()[1] << " " << f.d.GetRange()[2] << " " << f.d.GetRange()[3] << " selected "
                << d->CountSelected() << " " << f.d.CountSelected() << "\nmarks " << MarksSaid(*s) << "\nfresh marks "
                << MarksSaid(f.s) << "\nlines " << LinesSaid(*s) << "\nfresh lines " << LinesSaid(f.s)
                << "\npieces " << SameLines(Joined(s->Cut()), Joined(f.s.Cut()), 2 * kStep).message();
        }
    }

    static std::string MarksSaid(SignDoc& x)
    {
        std::ostringstream o;
        for (PathObject* m = x.doc->GetMarks(); m; m = m->nextObject)
            o << "[" << m->bbox[0] << " " << m->bbox[1] << " " << m->bbox[2] << " " << m->bbox[3] << (m->firstNode ? "" : " empty")
              << (x.MarkOn(m) ? " on" : " off") << " flags " << std::hex << m->flags << std::dec << " kind " << int(m->kind) << "] ";
        return o.str();
    }

    static std::string LinesSaid(SignDoc& x)
    {
        std::ostringstream o;
        for (PathObject* m = x.doc->GetWeedLineList(); m; m = m->nextObject)
            o << "[" << m->bbox[0] << " " << m->bbox[1] << " " << m->bbox[2] << " " << m->bbox[3] << (m->firstNode ? "" : " empty")
              << " flags " << std::hex << m->flags << std::dec << " kind " << int(m->kind) << "] ";
        return o.str();
    }

    std::mt19937 rng;
    bool rotate90;
    wxString drawing;
    std::vector<vinyl::Shape> shapes;   // the drawing's own, as it opened
    std::unique_ptr<SignDoc> user;
    SignDoc twin;
    SignDoc* s = nullptr;
    cDocument* d = nullptr;
    int64_t cycle = 0;
    std::map<Combination, Lines> lines;   // weed lines per combination, where they were drawn
    std::vector<MarkModel> marks;
    // The objects of each recolouring, by place, and the colour the dialog gave them (0: one of
    // their own).
    std::vector<std::pair<std::vector<int>, uint64_t>> recoloured;
    std::map<Combination, TileModel> edits;   // tiles as the user left them, per combination
    std::set<std::array<float, 2>> typedSizes;   // the tile sizes typed, in the media's axes now
    bool told = false;            // the last step said tiles were laid out anew (or refused them)
    // Tiles larger than the tile size the user was told of, per combination; and the combinations
    // not shown that a step said it left so, until they are shown.
    std::map<Combination, TileModel> oversizeTold;
    std::set<Combination> saidOversize;
    std::string stepMessages;   // what the last step said
    bool droppedEdits = false;    // the last step dropped another combination's edited tiles
    bool restarted = false;       // the last step started the program again
    double scaleGiven[2] = {0, 0};  // the scale the user last gave the drawing
    std::string scaleHow;           // and how
    wxString dir;
    std::string last, history;
};

// Saved and opened again every so many steps, in the same program and in a new one by turns.
void RunWalk(uint32_t seed, bool rotate90, int steps, const wxString& drawing)
{
    constexpr int kReopenEvery = 25;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Walk w(seed, rotate90, drawing);
    ASSERT_TRUE(w.s->opened && w.twin.opened);
    for (int step = 0; step < steps; ++step) {
        w.Step();
        if (w.restarted) {
            SCOPED_TRACE("step " + std::to_string(step) + ": " + w.last);
            EXPECT_TRUE(w.SameAsTwin()) << "as it was opened";
            w.CompareWithTwin();
            w.told = w.TilesTold();
            w.NoteOversizeSaid();
        }
        w.Check(step);
        if (step % kReopenEvery == kReopenEvery - 1) {
            w.SaveAndOpen((step / kReopenEvery) % 2 == 1);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + w.last);
            EXPECT_TRUE(w.SameAsTwin()) << "as it was opened";
            // Switching "Fit area" there is a step of the user's too, which may say that tiles went.
            w.CompareWithTwin();
            w.told = w.TilesTold();
            w.NoteOversizeSaid();
            // What the step dropped was checked with the step.
            w.droppedEdits = false;
            w.Check(step);
        }
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "the steps:\n" << w.history;
            return;
        }
    }
    w.CompareCuts();
    if (testing::Test::HasFailure())
        ADD_FAILURE() << "the steps:\n" << w.history;
}

// The seed of this run: ORVANE_COMBINATION_WALK_SEED when it is given, else a new one for every
// run. Each walk of a test takes the next seed.
uint32_t RunSeed()
{
    static const uint32_t seed = [] {
        wxString given;
        unsigned long v = 0;
        const uint32_t s = wxGetEnv("ORVANE_COMBINATION_WALK_SEED", &given) && given.ToULong(&v) ? uint32_t(v)
                                                                                                  : std::random_device()();
        std::printf("combination walk seed %u (ORVANE_COMBINATION_WALK_SEED=%u gives it back)\n", s, s);
        std::fflush(stdout);
        return s;
    }();
    return seed;
}

class CombinationWalk : public testing::TestWithParam<bool> {};

TEST_P(CombinationWalk, WeedLinesMarksAndTilesStayWithTheArtworkInEveryCombination)
{
    for (uint32_t k = 0; k < 6; ++k) {
        RunWalk(RunSeed() + k, GetParam(), 250, testenv::Fixture("svg/letters-colours.svg"));
        if (testing::Test::HasFailure())
            return;
    }
}

TEST_P(CombinationWalk, ADrawingOfMoreThan64ColoursKeepsWhatItCanAndRefusesTheRestWhenAsked)
{
    const wxString drawing = SignOfManyColours();
    for (uint32_t k = 6; k < 8; ++k) {
        RunWalk(RunSeed() + k, GetParam(), 120, drawing);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST_P(CombinationWalk, AFramedSignKeepsItsWeedLinesInsideTheFrame)
{
    const wxString drawing = FramedSign();
    for (uint32_t k = 8; k < 10; ++k) {
        RunWalk(RunSeed() + k, GetParam(), 150, drawing);
        if (testing::Test::HasFailure())
            return;
    }
}

// Weed lines on the sign drawn as outlines, and on signs in a frame: a single outline in the
// letters' colour around outlined letters, a band in the letters' colour, a panel behind them.
TEST_P(CombinationWalk, OutlinedAndFramedSignsKeepTheirWeedLinesOutOfTheVinyl)
{
    const wxString drawings[] = {
        SignFramedBy("", true, "outlined.svg"),
        SignFramedBy("<rect fill='none' stroke='#000000' x='3' y='3' width='294' height='94'/>", true, "outlined-framed.svg"),
        SignFramedBy("<path fill='#000000' fill-rule='evenodd' d='M2 2 H298 V98 H2 Z M5 5 V95 H295 V5 Z'/>", false,
                     "band.svg"),
        SignFramedBy("<rect fill='#f0e020' x='3' y='3' width='294' height='94'/>", false, "panel.svg"),
    };
    for (uint32_t k = 0; k < 4; ++k) {
        RunWalk(RunSeed() + 10 + k, GetParam(), 100, drawings[k]);
        if (testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, CombinationWalk, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

} // namespace
