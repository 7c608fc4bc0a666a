// A sign opened through the SVG importer (black letters, red squares, a blue disc, a green
// triangle) with the helpers the tests of colour combinations share: switching colours as the
// colour bar does, weed lines drawn with the weed tool's builder, free marks, and the cut a pass
// sends, as lines in device millimetres.
#pragma once

#include "CutJobSupport.h"
#include "cutting/cRegMarks.h"
#include "cutting/cWeedlines.h"
#include "document/ModeWords.h"
#include "window/ColourBarModel.h"
#include "workarea/cWorkAreaGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sign {

// The sign's colours as the colour table holds them.
constexpr uint64_t kBlack = 0x000000, kRed = 0x2020e0, kBlue = 0xe04020, kGreen = 0x40a020;

using Pt = std::array<double, 2>;
struct Line {
    Pt a, b;
};
using Lines = std::vector<Line>;

inline std::string Describe(const Lines& v)
{
    std::ostringstream s;
    for (const Line& l : v)
        s << "(" << l.a[0] << "," << l.a[1] << " - " << l.b[0] << "," << l.b[1] << ") ";
    return s.str();
}

// Same lines, in any order and either direction, within tol. A failure names the lines of each
// side that the other lacks.
inline testing::AssertionResult SameLines(const Lines& a, const Lines& b, double tol)
{
    auto near = [tol](const Pt& p, const Pt& q) { return std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol; };
    std::vector<bool> used(b.size(), false);
    Lines onlyA;
    for (const Line& l : a) {
        bool found = false;
        for (size_t k = 0; k < b.size() && !found; ++k) {
            if (used[k])
                continue;
            const Line& m = b[k];
            if ((near(l.a, m.a) && near(l.b, m.b)) || (near(l.a, m.b) && near(l.b, m.a)))
                used[k] = found = true;
        }
        if (!found)
            onlyA.push_back(l);
    }
    Lines onlyB;
    for (size_t k = 0; k < b.size(); ++k)
        if (!used[k])
            onlyB.push_back(b[k]);
    if (onlyA.empty() && onlyB.empty())
        return testing::AssertionSuccess();
    auto first = [](Lines v) {
        if (v.size() > 12)
            v.resize(12);
        return Describe(v);
    };
    return testing::AssertionFailure() << a.size() << " lines against " << b.size() << "; only in the first "
                                       << onlyA.size() << ": " << first(onlyA) << "\n  only in the second "
                                       << onlyB.size() << ": " << first(onlyB);
}

// A cut with every run of pieces that go on in the same direction joined into one line: a straight
// edge cut in one move or in two is the same cut (the point between them a float's rounding of a
// clip off the line, or on it).
inline Lines Joined(const Lines& cut)
{
    Lines out;
    for (const Line& l : cut) {
        if (!out.empty()) {
            Line& p = out.back();
            const double ax = p.b[0] - p.a[0], ay = p.b[1] - p.a[1], bx = l.b[0] - l.a[0], by = l.b[1] - l.a[1];
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            // How far the point between the two lies off the line through their ends.
            const double cx = l.b[0] - p.a[0], cy = l.b[1] - p.a[1], lc = std::hypot(cx, cy);
            const double off = lc > 0 ? std::fabs(ax * cy - ay * cx) / lc : la;
            if (p.b == l.a && la > 0 && lb > 0 && (std::fabs(ax * by - ay * bx) <= 1e-4 * la * lb || off <= 0.005) &&
                ax * bx + ay * by > 0) {
                p.b = l.b;
                continue;
            }
        }
        out.push_back(l);
    }
    return out;
}

inline double Length(const Lines& v);

// The same cut, whatever points its curves were flattened at: every piece of each lies within tol of
// the other (its ends and its middle), and the two are as long within tol and a ten-thousandth.
// With perMm, a point may lie that much more off for each millimetre it lies from the origin.
inline testing::AssertionResult SameCut(const Lines& a, const Lines& b, double tol, double perMm = 0)
{
    auto distance = [](const Pt& p, const Line& l) {
        const double dx = l.b[0] - l.a[0], dy = l.b[1] - l.a[1], len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p[0] - l.a[0]) * dx + (p[1] - l.a[1]) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p[0] - (l.a[0] + t * dx), p[1] - (l.a[1] + t * dy));
    };
    auto outside = [&](const Lines& from, const Lines& in) {
        for (const Line& l : from)
            for (double t : {0.0, 0.5, 1.0}) {
                const Pt p = {l.a[0] + t * (l.b[0] - l.a[0]), l.a[1] + t * (l.b[1] - l.a[1])};
                bool near = false;
                const double within = tol + perMm * std::max(std::fabs(p[0]), std::fabs(p[1]));
                for (size_t k = 0; k < in.size() && !near; ++k)
                    near = distance(p, in[k]) <= within;
                if (!near)
                    return std::optional<Pt>(p);
            }
        return std::optional<Pt>();
    };
    if (auto p = outside(a, b))
        return testing::AssertionFailure() << "the first cuts at " << (*p)[0] << "," << (*p)[1] << ", the second not";
    if (auto p = outside(b, a))
        return testing::AssertionFailure() << "the second cuts at " << (*p)[0] << "," << (*p)[1] << ", the first not";
    const double la = Length(a), lb = Length(b);
    if (std::fabs(la - lb) > tol + 1e-4 * std::max(la, lb))
        return testing::AssertionFailure() << "the first cuts " << la << " mm, the second " << lb << " mm";
    return testing::AssertionSuccess();
}

inline double Length(const Lines& v)
{
    double s = 0;
    for (const Line& l : v)
        s += std::hypot(l.b[0] - l.a[0], l.b[1] - l.a[1]);
    return s;
}

// Every straight piece of a list of open paths (weed lines), in document units.
inline Lines PathLines(const PathObject* list)
{
    Lines v;
    for (const PathObject* o = list; o; o = o->nextObject) {
        const PathNode* first = o->firstNode;
        if (!first)
            continue;
        for (const PathNode* n = first->next; n && n != first; n = n->next)
            v.push_back({{n->prev->end[0], n->prev->end[1]}, {n->end[0], n->end[1]}});
    }
    return v;
}

// Records what a pass cuts: each tool-down move from the last position.
class CutTap : public cPreviewSink {
public:
    void AddMove(double x, double y) override { at = {x, y}; }
    void AddCut(double x, double y) override
    {
        lines.push_back({at, {x, y}});
        at = {x, y};
    }
    Pt at = {0, 0};
    Lines lines;
};

// An affine map of the plane, fitted to three point pairs.
struct Affine {
    double m[6] = {1, 0, 0, 0, 1, 0};   // x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5
    Pt operator()(const Pt& p) const { return {m[0] * p[0] + m[1] * p[1] + m[2], m[3] * p[0] + m[4] * p[1] + m[5]}; }
    Line operator()(const Line& l) const { return {(*this)(l.a), (*this)(l.b)}; }
    Lines operator()(const Lines& v) const
    {
        Lines out;
        for (const Line& l : v)
            out.push_back((*this)(l));
        return out;
    }
    static Affine Fit(const Pt from[3], const Pt to[3])
    {
        // Solve for each output axis: [x y 1] * (a b c) = value.
        const double x1 = from[0][0], y1 = from[0][1], x2 = from[1][0], y2 = from[1][1], x3 = from[2][0], y3 = from[2][1];
        const double det = x1 * (y2 - y3) - y1 * (x2 - x3) + (x2 * y3 - x3 * y2);
        Affine a;
        for (int axis = 0; axis < 2; ++axis) {
            const double v1 = to[0][axis], v2 = to[1][axis], v3 = to[2][axis];
            const double A = (v1 * (y2 - y3) - y1 * (v2 - v3) + (v2 * y3 - v3 * y2)) / det;
            const double B = (x1 * (v2 - v3) - v1 * (x2 - x3) + (x2 * v3 - x3 * v2)) / det;
            const double C = (x1 * (y2 * v3 - y3 * v2) - y1 * (x2 * v3 - x3 * v2) + v1 * (x2 * y3 - x3 * y2)) / det;
            a.m[axis * 3] = A;
            a.m[axis * 3 + 1] = B;
            a.m[axis * 3 + 2] = C;
        }
        return a;
    }
    Affine Inverse() const
    {
        const double det = m[0] * m[4] - m[1] * m[3];
        Affine r;
        r.m[0] = m[4] / det;
        r.m[1] = -m[1] / det;
        r.m[3] = -m[3] / det;
        r.m[4] = m[0] / det;
        r.m[2] = -(r.m[0] * m[2] + r.m[1] * m[5]);
        r.m[5] = -(r.m[3] * m[2] + r.m[4] * m[5]);
        return r;
    }
};

// The tiles shown cover the colours' area (no strip of it left out, none of them beside it) and
// none is larger than the tile size along either axis.
inline testing::AssertionResult TilesFit(const cDocument& d)
{
    const cSegments* seg = d.GetSegments();
    float t[4];
    seg->TilesExtent(t);
    const float* r = d.GetRange();
    for (int i = 0; i < 4; ++i)
        if (std::fabs(t[i] - r[i]) > 1e-3f)
            return testing::AssertionFailure() << "tiles " << t[0] << " " << t[1] << " " << t[2] << " " << t[3]
                                               << " over the area " << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    for (int32_t i = 0; i < int32_t(seg->GetTileCount()); ++i)
        if (seg->IsColumnTooWide(i) || seg->IsRowTooHigh(i)) {
            const float* k = seg->GetTileRects()[i];
            return testing::AssertionFailure() << "tile " << i << " is " << (k[2] - k[0]) / d.GetScaleX() << " x "
                                               << (k[3] - k[1]) / d.GetScaleY() << " mm for tiles of " << d.segmSize[0]
                                               << " x " << d.segmSize[1] << " mm";
        }
    return testing::AssertionSuccess();
}

// The colour an object is drawn and cut in: its fill, or its outline's where it has no fill.
inline uint64_t DrawnColour(const PathObject* o)
{
    return ((o->fillColour >> 24) & 8) ? o->strokeColour : o->fillColour;
}

class SignDoc {
public:
    static constexpr int64_t kAreaHeight = 601;   // the fake frame's work area
    // The sign opened in a program of its own, or another drawing file.
    explicit SignDoc(bool rotate90 = false, const wxString& drawing = testenv::Fixture("svg/letters-colours.svg"))
        : f(cutjob::JobKeys({{"Rotate90", rotate90 ? "1" : "0"}}))
    {
        doc = f.doc.get();
        doc->SetMainFrame(&frame);
        gestures.SetClientSize(frame.viewRect[2], kAreaHeight);
        opened = doc->OpenFile(drawing) == 1;
        for (int i = 0; i < 3; ++i)
            start[i] = Centre(Anchor(i));
    }
    // The program started again on the settings as they are on disk, opening a drawing file.
    SignDoc(cutjob::Fixture::OnDisk onDisk, const wxString& drawing) : f(onDisk)
    {
        doc = f.doc.get();
        doc->SetMainFrame(&frame);
        gestures.SetClientSize(frame.viewRect[2], kAreaHeight);
        opened = doc->OpenFile(drawing) == 1;
        for (int i = 0; i < 3; ++i)
            start[i] = Centre(Anchor(i));
    }
    ~SignDoc() { doc->SetMainFrame(nullptr); }

    int Entry(uint64_t colour) const
    {
        for (int i = 0; i < doc->GetColourCount(); ++i)
            if ((doc->GetColourEntry(i)->colour & 0xffffff) == colour)
                return i;
        return -1;
    }
    // A plain click on the colour's button: that colour alone.
    void Only(uint64_t colour) { orvane::SwitchColours(*doc, Entry(colour), 0, false, false); }
    // Shift-click: the colour added or taken away.
    void Toggle(uint64_t colour) { orvane::SwitchColours(*doc, Entry(colour), 0, true, false); }
    // The colour bar's "all colours" tool.
    void All() { doc->ResetColourSelection(); }

    // A weed line at s across the artwork (axis 0 vertical, 1 horizontal), in the tool's mode.
    void Weed(int axis, double s, uint64_t mode = 0)
    {
        doc->SetModeWord2(mode);
        doc->GetWeedlines()->BuildWeedLines(axis, 0, 0, s);
        doc->SetModeWord2(0);
    }
    // A free mark (the diamond) centred on a document point; the last mark of the list.
    PathObject* Mark(double x, double y)
    {
        doc->SetModeWord2(M1_FREE_MARK);
        doc->GetRegMarks()->AddMarkAt(PixelX(x), PixelY(y));
        doc->SetModeWord2(0);
        PathObject* last = nullptr;
        for (PathObject* m = doc->GetMarks(); m; m = m->nextObject)
            if (m->firstNode)
                last = m;
        return last;
    }
    // A click of the mark-switch tool on a mark: off for the active colours, or on again.
    void SwitchMark(const PathObject* m)
    {
        doc->GetRegMarks()->ToggleMarkAtPoint(PixelX((m->bbox[0] + m->bbox[2]) / 2), PixelY((m->bbox[1] + m->bbox[3]) / 2));
    }
    bool MarkOn(const PathObject* m) const { return !doc->GetRegMarks()->InActiveColor(m); }

    // Selects the shown objects of a colour (the first `count` of them) with a selection frame
    // around them and gives them a colour of their own with the right button of the special tool.
    // Returns how many were selected.
    int Recolour(uint64_t colour, int count = 1000)
    {
        float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
        int n = 0;
        for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject)
            if ((o->flags & OBJ_ENABLED) && (DrawnColour(o) & 0xffffff) == colour && n < count) {
                box[0] = std::min(box[0], o->bbox[0] - 0.5f);
                box[1] = std::min(box[1], o->bbox[1] - 0.5f);
                box[2] = std::max(box[2], o->bbox[2] + 0.5f);
                box[3] = std::max(box[3], o->bbox[3] + 0.5f);
                ++n;
            }
        doc->DeselectAll();
        doc->SelectInRect(doc->GetObjects(), box, 1);
        n = int(doc->CountSelected());
        doc->SetModeWord1(M0_SPECIAL);
        doc->SetModeWord2(0x40080);
        // The right press deletes a weed line under the pointer: the click is made beside them.
        // Where every place tried lies on a weed line, the user would not press there: nothing is
        // recoloured.
        Pt at = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
        for (int k = 0; k < 400 && NearWeedLine(at); ++k)
            at = {box[0] + (box[2] - box[0]) * (k % 20 + 0.5) / 20, box[1] + (box[3] - box[1]) * (k / 20 + 0.5) / 20};
        if (NearWeedLine(at)) {
            doc->DeselectAll();
            doc->SetModeWord1(M0_SELECT);
            doc->SetModeWord2(0);
            return 0;
        }
        Mouse(cWorkAreaGestures::Mouse::RightDown, at[0], at[1]);
        Mouse(cWorkAreaGestures::Mouse::RightUp, at[0], at[1]);
        doc->SetModeWord1(M0_SELECT);
        doc->SetModeWord2(0);
        return n;
    }
    // A weed line runs within 5 pixels of the point, across or along (where the right press of the
    // work area finds one).
    bool NearWeedLine(const Pt& p) const
    {
        for (const PathObject* o = doc->GetWeedLineList(); o; o = o->nextObject) {
            const PathNode* n = o->firstNode;
            if (!n || !n->next)
                continue;
            const int axis = n->end[0] != n->next->end[0] ? 1 : 0;
            const double px = axis ? doc->DocToDeviceY(p[1]) : doc->DocToDeviceX(p[0]);
            const double lx = axis ? doc->DocToDeviceY(n->end[1]) : doc->DocToDeviceX(n->end[0]);
            if (std::fabs(px - lx) <= 5)
                return true;
        }
        return false;
    }
    // The work area's mouse at a document point: y is counted downward in the window.
    void Mouse(cWorkAreaGestures::Mouse kind, double x, double y)
    {
        gestures.HandleMouse(kind, PixelX(x), kAreaHeight - 1 - PixelY(y));
    }
    // A drag with the select tool from one document point to another (a tile border, when it
    // starts on one).
    void Drag(double x0, double y0, double x1, double y1, bool shift = false)
    {
        doc->SetModeWord1(M0_SELECT);
        doc->SetModeWord2(0);
        gestures.shiftHeld = shift;
        Mouse(cWorkAreaGestures::Mouse::LeftDown, x0, y0);
        Mouse(cWorkAreaGestures::Mouse::Motion, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(cWorkAreaGestures::Mouse::Motion, x1, y1);
        Mouse(cWorkAreaGestures::Mouse::LeftUp, x1, y1);
        gestures.shiftHeld = false;
    }
    // A click of the tile on/off tool.
    void SwitchTile(double x, double y)
    {
        doc->SetModeWord1(M0_TILE_ONOFF);
        doc->SetModeWord2(0);
        Mouse(cWorkAreaGestures::Mouse::LeftDown, x, y);
        Mouse(cWorkAreaGestures::Mouse::LeftUp, x, y);
        doc->SetModeWord1(M0_SELECT);
    }
    struct Tiles {
        std::vector<std::array<float, 4>> rects;
        std::vector<int32_t> flags;
        bool operator==(const Tiles& o) const { return rects == o.rects && flags == o.flags; }
        friend std::ostream& operator<<(std::ostream& out, const Tiles& t)
        {
            for (size_t i = 0; i < t.rects.size(); ++i)
                out << "[" << t.rects[i][0] << " " << t.rects[i][1] << " " << t.rects[i][2] << " " << t.rects[i][3]
                    << (t.flags[i] ? " off" : "") << "] ";
            return out;
        }
    };
    Tiles TileTable() const
    {
        Tiles t;
        const cSegments* seg = doc->GetSegments();
        for (int64_t i = 0; i < seg->GetTileCount(); ++i) {
            const float* r = seg->GetTileRects()[i];
            t.rects.push_back({r[0], r[1], r[2], r[3]});
            t.flags.push_back(seg->GetTileFlags()[i] & TILE_SKIP);   // what the user switched
        }
        return t;
    }

    // The colour the objects of the old colour have now (the first of them).
    uint64_t ColourOf(const PathObject* o) const { return o->fillColour & 0xffffff; }
    bool Told(const char* words) const
    {
        for (const std::string& m : frame.messages)
            if (m.find(words) != std::string::npos)
                return true;
        return false;
    }
    int64_t PixelX(double x) const { return int64_t(std::lround(doc->DocToDeviceX(x))); }
    int64_t PixelY(double y) const { return int64_t(std::lround(doc->DocToDeviceY(y))); }

    // What a pass of the cut job cuts with the active colours.
    Lines Cut()
    {
        CutTap tap;
        cCut cut(doc);
        cut.outputTap = &tap;
        cut.ProcessJob();
        EXPECT_FALSE(cut.GetDevice()->HasCommError());
        cutjob::Fixture::Output(cut);
        return tap.lines;
    }

    // The bytes a pass of the cut job sends to the cutter with the active colours.
    std::string CutBytes()
    {
        cCut cut(doc);
        cut.ProcessJob();
        EXPECT_FALSE(cut.GetDevice()->HasCommError());
        return cutjob::Fixture::Output(cut);
    }
    // "Save as" with the file dialog answered by the path.
    bool SaveAs(const wxString& path)
    {
        frame.dialogAnswer = path;
        return doc->SaveAs();
    }
    // Shows exactly the colours of these entries of the colour table, with the colour bar's clicks.
    void ShowEntries(const std::vector<int>& entries)
    {
        bool first = true;
        for (int e : entries) {
            orvane::SwitchColours(*doc, e, 0, !first, false);
            first = false;
        }
    }
    // The entries of the colour table shown.
    std::vector<int> ShownEntries() const
    {
        std::vector<int> v;
        for (int i = 0; i < doc->GetColourCount(); ++i)
            if (doc->GetColourEntry(i)->flags & 1)
                v.push_back(i);
        return v;
    }

    // Three artwork objects whose box centres show where the drawing stands: the H and the two
    // red squares.
    PathObject* Anchor(int i) const
    {
        int n = 0;
        for (PathObject* o = doc->GetObjects(); o && o->firstNode; o = o->nextObject)
            if (n++ == (i == 0 ? 0 : i + 3))
                return o;
        return nullptr;
    }
    static Pt Centre(const PathObject* o)
    {
        return o ? Pt{(double(o->bbox[0]) + o->bbox[2]) / 2, (double(o->bbox[1]) + o->bbox[3]) / 2} : Pt{0, 0};
    }
    // The map from where the drawing stood when opened to where it stands now.
    Affine Placement() const
    {
        Pt now[3];
        for (int i = 0; i < 3; ++i)
            now[i] = Centre(Anchor(i));
        return Affine::Fit(start, now);
    }

    cutjob::Fixture f;
    cFakeFrame frame;
    cDocument* doc = nullptr;
    cWorkAreaGestures gestures{f.doc.get()};
    bool opened = false;
    Pt start[3];
};

} // namespace sign
