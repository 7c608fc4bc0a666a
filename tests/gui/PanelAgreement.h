// A shown main frame whose cutter (a Roland or a Generic model, with "Rotate90" set or clear) listens
// on 127.0.0.1, with a sign open; and the checks that the side panel, the tiles on the work area, the
// cut the cutter receives and the stored settings agree. The cut is compared with the cut of a fresh
// program that is given only what the panel shows, as a user would type it in.
#pragma once
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "RealInput.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/settings/dlgplotter.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "settings/cXmlStore.h"
#include "window/LengthText.h"
#include "window/PanelModel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace agree {

using guitest::Fixture;

struct Cutter {
    const char* manufacturer;
    const char* model;
    int rotate90;
    double maxWidth;    // across the roll
};
constexpr double kMaxLength = 25000;

inline std::string Name(const Cutter& c)
{
    std::string n = std::string(c.manufacturer) + "_" + c.model + "_Rotate90_" + std::to_string(c.rotate90);
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// The stored settings, key by key.
using Stored = std::map<std::string, std::string>;

inline Stored ReadStored()
{
    Stored keys;
    wxXmlDocument xml;
    wxLogNull quiet;
    if (!xml.Load(cXmlStore::GetConfigPath()) || !xml.GetRoot())
        return keys;
    for (wxXmlNode* n = xml.GetRoot()->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE)
            keys[n->GetName().ToStdString()] = n->GetNodeContent().Trim().Trim(false).ToStdString();
    return keys;
}

// The keys whose values differ; numbers written with other digits but the same value are the same.
inline std::set<std::string> Changed(const Stored& before, const Stored& after)
{
    auto same = [](const std::string& a, const std::string& b) {
        if (a == b)
            return true;
        char *ea = nullptr, *eb = nullptr;
        const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
        return !a.empty() && !b.empty() && *ea == 0 && *eb == 0 && std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
    };
    std::set<std::string> keys;
    for (const auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || !same(it->second, v))
            keys.insert(k);
    }
    for (const auto& [k, v] : before)
        if (!after.count(k))
            keys.insert(k);
    return keys;
}

inline std::string Join(const std::set<std::string>& s)
{
    std::string out;
    for (const std::string& k : s)
        out += (out.empty() ? "" : " ") + k;
    return out;
}

// Every job the cutter received ends with the driver's end command.
inline size_t Jobs(const std::string& bytes)
{
    size_t n = 0;
    for (size_t at = bytes.find("SP0;"); at != std::string::npos; at = bytes.find("SP0;", at + 1))
        ++n;
    return n;
}

// Two HP-GL jobs are the same cut: the same commands with the same numbers of coordinates, each
// within two device steps (a drawing's height that follows its width in proportion is kept apart
// from its scale, which can move a point by a step); an empty text when they are, else where they part.
inline std::string SameCut(const std::string& a, const std::string& b)
{
    const std::vector<guitest::HpglCommand> x = guitest::HpglCommands(a), y = guitest::HpglCommands(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        bool same = i < x.size() && i < y.size() && x[i].op == y[i].op && x[i].numbers.size() == y[i].numbers.size();
        for (size_t k = 0; same && k < x[i].numbers.size(); ++k)
            same = std::labs(x[i].numbers[k] - y[i].numbers[k]) <= 2;
        if (!same) {
            auto show = [](const std::vector<guitest::HpglCommand>& c, size_t at) {
                if (at >= c.size())
                    return std::string("<end>");
                std::string s = c[at].op;
                for (long n : c[at].numbers)
                    s += " " + std::to_string(n);
                return s;
            };
            return "command " + std::to_string(i) + ": \"" + show(x, i) + "\" and \"" + show(y, i) + "\"";
        }
    }
    return std::string();
}

// The tile rectangles of a table, in its order.
inline std::vector<std::vector<float>> TilesOf(cSegments* s)
{
    std::vector<std::vector<float>> t;
    for (int64_t i = 0; s && i < s->GetTileCount(); ++i) {
        const float* r = s->GetTileRects()[i];
        t.push_back({r[0], r[1], r[2], r[3]});
    }
    return t;
}

inline testing::AssertionResult SameTiles(const std::vector<std::vector<float>>& a,
                                          const std::vector<std::vector<float>>& b, float near)
{
    auto show = [](const std::vector<std::vector<float>>& t) {
        std::ostringstream o;
        for (const auto& r : t)
            o << "[" << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << "] ";
        return o.str();
    };
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        for (int k = 0; k < 4; ++k)
            same = same && std::fabs(a[i][size_t(k)] - b[i][size_t(k)]) <= near;
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "window: " << a.size() << " tiles " << show(a) << "\nfresh:  " << b.size()
                                       << " tiles " << show(b);
}

// Picks an entry of a choice as a user does: the list opened with a click, the arrow keys, Enter.
inline void Choose(wxChoice* choice, int index)
{
    ASSERT_NE(choice, nullptr);
    const int from = choice->GetSelection();
    guitest::ClickOn(choice);
    guitest::Pump(150);
    for (int i = from; i < index; ++i)
        guitest::PressKey(WXK_DOWN);
    for (int i = from; i > index; --i)
        guitest::PressKey(WXK_UP);
    guitest::PressKey(WXK_RETURN);
    guitest::Pump(3000, [&] { return choice->GetSelection() == index; });
    EXPECT_EQ(choice->GetSelection(), index) << "the entry picked";
}

// A choice of a dialog, its page of a book opened first.
inline wxChoice* ChoiceIn(wxWindow* dialog, int id)
{
    wxChoice* c = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
    for (wxWindow* w = c; w && w != dialog; w = w->GetParent())
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(w->GetParent())) {
            const int page = book->FindPage(w);
            if (page != wxNOT_FOUND && book->GetSelection() != page)
                book->SetSelection(size_t(page));
        }
    guitest::Pump(150);
    return c;
}

class PanelAgreement : public testing::Test {
protected:
    // Opens a dialog of kind D with a click on the window `opener` (a button of the panel, or a
    // tool when tool is not 0); act works in it and ends it. False when it did not open.
    template <class D>
    bool InDialog(wxWindow* opener, int tool, std::function<void(D&)> act)
    {
        bool done = false;
        guitest::InModal<D> run([&](D& d) {
            act(d);
            if (d.IsModal())
                d.EndModal(0);
            done = true;
        });
        if (tool)
            ClickTool(static_cast<wxAuiToolBar*>(opener), tool);
        else
            guitest::ClickOn(opener);
        guitest::Pump(8000, [&] { return done && !guitest::TopWindowOf<D>(); });
        guitest::Pump(250);
        return done;
    }
    // The cutter dialog from the panel's Cutter button.
    void CutterDialog(std::function<void(dlgplotter&)> act)
    {
        ASSERT_TRUE(InDialog<dlgplotter>(Window(10059), 0, act)) << "the cutter dialog opened";
    }
    void PickModel(dlgplotter& d, const wxString& model)
    {
        wxChoice* c = ChoiceIn(&d, ID_PLOTTER_MODEL);
        Choose(c, c->FindString(model));
    }
    void PickRotation(dlgplotter& d, int rotate90) { Choose(ChoiceIn(&d, ID_PLOTTER_ROTATION), rotate90); }

    // Starts the program on the packaged defaults with this cutter on the listener and the media
    // of the model, and opens the sign.
    void Start(const Cutter& c, const std::vector<std::pair<std::string, std::string>>& extra = {})
    {
        cutterModel = c;
        home = guitest::FreshHome();
        wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL);
        std::ifstream in(std::string(ORVANE_TEST_FIXTURES) + "/../../resources/res/default_config.xml");
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto set = [&config](const std::string& key, const std::string& value) {
            size_t a = config.find("<" + key + ">"), b = config.find("</" + key + ">");
            ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << key;
            config.replace(a + key.size() + 2, b - a - key.size() - 2, value);
        };
        const double across = c.maxWidth, along = kMaxLength;
        const std::string x = std::to_string(c.rotate90 ? along : across), y = std::to_string(c.rotate90 ? across : along);
        for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
                 {"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                 {"TcpPort", std::to_string(cutter.port)}, {"Manufacturer", c.manufacturer}, {"PlotterName", c.model},
                 {"Rotate90", std::to_string(c.rotate90)}, {"RollSizeX", x}, {"RollSizeY", y}, {"SegmSizeX", x},
                 {"SegmSizeY", y}, {"ShowFeedDialog", "0"}})
            set(k, v);
        for (const auto& [k, v] : extra)
            set(k, v);
        std::ofstream(std::string((home + "/config.xml").utf8_str())) << config;
        doc.InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxPoint(0, 0), wxSize(1100, 720), wxDEFAULT_FRAME_STYLE,
                         &doc);
        frame->Show();
        guitest::Pump(300);
        ASSERT_EQ(doc.OpenFile(Fixture("gui/colours.svg")), 1);
        frame->RefreshAll();
        guitest::Pump(200);
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            guitest::Pump(100);
        }
        doc.SetMainFrame(nullptr);
        doc.ExitDocument();
    }

    wxTextCtrl* Field(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    wxWindow* Window(int id) { return wxWindow::FindWindowById(id, frame); }
    void ClickTool(wxAuiToolBar* bar, int id)
    {
        const wxRect r = bar->GetToolRect(id);
        guitest::ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    // A command of the menu bar, as the toolkit hands it to the frame.
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
        guitest::Pump(100);
    }
    // Moves the pointer off the side panel and the work area, onto the tools bar.
    void Settle() { guitest::Pump(150); }

    // ---- what the panel shows ----

    std::string Shown(int id) { return Field(id) ? Field(id)->GetValue().ToStdString() : "<no field>"; }

    orvane::PanelFrameState FrameState() const
    {
        orvane::PanelFrameState s;
        s.folieOffsetX = frame->folieOffsetX;
        s.folieOffsetY = frame->folieOffsetY;
        s.rotate90 = frame->rotate90;
        s.jogAllowed = frame->cutterSupported;
        s.mediaSizeReadable = frame->mediaSizeReadable;
        return s;
    }

    // Every length field shows the value in use, the units button and the stored unit are the
    // unit in use, and the lock box, the lock in use and the stored lock are the same.
    testing::AssertionResult PanelShowsTheValuesInUse()
    {
        std::ostringstream bad;
        const std::map<int, wxString> want = orvane::PanelFieldTexts(doc, FrameState());
        for (const auto& [id, text] : want)
            if (Field(id) && Field(id)->GetValue() != text)
                bad << " field " << id << " shows \"" << Field(id)->GetValue() << "\" for \"" << text << "\";";
        // The size shown is the size cut, to the last digit shown (a height that follows the width
        // in proportion may lie a little off its scale).
        const std::array<double, 2> cut = CutSize();
        const double digit = orvane::UnitFactor(doc.GetUnit()) * std::pow(10.0, -doc.decimals);
        if (!doc.sizeIsColourSize)
            for (int axis = 0; axis < 2; ++axis) {
                const int id = axis == 0 ? 10035 : 10034;
                const double shown = orvane::ReadLengthText(Field(id)->GetValue(), doc.GetUnit(), doc.decimals);
                if (std::fabs(shown - cut[size_t(axis)]) > digit)
                    bad << " field " << id << " shows " << Field(id)->GetValue() << " for a cut of " << cut[size_t(axis)]
                        << " mm;";
            }
        if (Window(ID_UNITS)->GetLabel() != doc.GetUnitName())
            bad << " the units button says " << Window(ID_UNITS)->GetLabel() << " in " << doc.GetUnitName() << ";";
        if (guitest::ConfigKey("MetricsType") != wxString::Format("%d", doc.GetUnit()))
            bad << " stored unit " << guitest::ConfigKey("MetricsType") << " while showing " << doc.GetUnit() << ";";
        const bool box = static_cast<wxCheckBox*>(Window(10057))->GetValue();
        if (box != (doc.lockedTilesize != 0))
            bad << " the lock box " << box << " with the lock " << int(doc.lockedTilesize) << ";";
        if (guitest::ConfigKey("LockedTilesize") != (doc.lockedTilesize ? "1" : "0"))
            bad << " stored lock " << guitest::ConfigKey("LockedTilesize") << ";";
        if (bad.str().empty())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << bad.str();
    }

    // ---- a fresh program given what the panel shows ----

    // The size the drawing is cut at: its extent over its scale.
    std::array<double, 2> CutSize() const
    {
        const float* r = doc.GetRange();
        return {(r[2] - r[0]) / doc.GetScaleX(), (r[3] - r[1]) / doc.GetScaleY()};
    }

    // The sign opened anew and given what the panel shows: the size it is cut at, the tile size,
    // media and lock (the values behind the panel's texts, which PanelShowsTheValuesInUse holds to
    // them: typing the rounded texts would move a cut on a tile's edge by a step); the tiles made
    // with "Create tiles"; the objects selected on the work area. Nothing else of the window's
    // state reaches it.
    std::unique_ptr<cDocument> FreshProgram()
    {
        auto fresh = std::make_unique<cDocument>();
        fresh->InitDocument();
        EXPECT_EQ(fresh->OpenFile(Fixture("gui/colours.svg")), 1);
        fresh->rollSize[0] = doc.rollSize[0];
        fresh->rollSize[1] = doc.rollSize[1];
        fresh->lockedTilesize = static_cast<wxCheckBox*>(Window(10057))->GetValue() ? 1 : 0;
        fresh->segmSize[0] = doc.segmSize[0];
        fresh->segmSize[1] = doc.segmSize[1];
        const std::array<double, 2> cut = CutSize();
        fresh->SetSize(cut[0], cut[1]);
        fresh->GetSegments()->RedrawTiles();
        // A job with a selection cuts only what is selected.
        for (PathObject *a = doc.GetObjects(), *b = fresh->GetObjects(); a && b; a = a->nextObject, b = b->nextObject)
            b->flags = (b->flags & ~uint64_t(OBJ_SELECTED)) | (a->flags & OBJ_SELECTED);
        return fresh;
    }

    testing::AssertionResult TilesAreAFreshProgramsTiles()
    {
        std::unique_ptr<cDocument> fresh = FreshProgram();
        // To a twentieth of a millimetre, as the heights that follow the width in proportion do.
        const float near = float(0.05 * std::max(doc.GetScaleX(), doc.GetScaleY()));
        testing::AssertionResult r = SameTiles(TilesOf(doc.GetSegments()), TilesOf(fresh->GetSegments()), near);
        fresh->ExitDocument();
        return r;
    }

    // ---- what the work area shows ----

    wxImage WorkAreaShot() { return guitest::WindowShot(frame->GetWorkArea()); }
    // The tile borders the work area draws across a band near the bottom of the sign (where no
    // blue shape lies): the window columns of each blue line, left to right.
    std::vector<int> TileLinesShown()
    {
        const wxImage img = WorkAreaShot();
        const float* r = doc.GetRange();
        auto rowOf = [&](double y) { return int(frame->FlipY(int64_t(doc.DocToDeviceY(y)))); };
        // A row in the lower third of the sign, away from the tiles' horizontal borders.
        std::vector<int> borders;
        for (const auto& t : TilesOf(doc.GetSegments()))
            for (float y : {t[1], t[3]})
                borders.push_back(rowOf(y));
        int row = rowOf(r[1] + 0.08 * (r[3] - r[1]));
        for (double f = 0.04; f < 0.36; f += 0.02) {
            const int candidate = rowOf(r[1] + f * (r[3] - r[1]));
            if (std::all_of(borders.begin(), borders.end(), [&](int b) { return std::abs(b - candidate) > 9; })) {
                row = candidate;
                break;
            }
        }
        std::vector<int> lines;
        for (int x = 0; x < img.GetWidth(); ++x) {
            bool blue = false;
            for (int y = std::max(0, row - 6); y <= std::min(img.GetHeight() - 1, row + 6) && !blue; ++y)
                blue = img.GetBlue(x, y) > 150 && img.GetRed(x, y) < 120 && img.GetGreen(x, y) < 120;
            if (blue && (lines.empty() || x > lines.back() + 2))
                lines.push_back(x);
            else if (blue)
                lines.back() = x;
        }
        return lines;
    }
    // The window columns where the tile table's vertical borders lie, as the painter places them.
    std::vector<int> TileBorderColumns()
    {
        std::set<int64_t> xs;
        for (const auto& t : TilesOf(doc.GetSegments()))
            for (float x : {t[0], t[2]})
                xs.insert(int64_t(std::lround(doc.DocToDeviceX(x))));
        std::vector<int> cols;
        for (int64_t x : xs)
            if (cols.empty() || x > cols.back() + 3)
                cols.push_back(int(x));
        return cols;
    }
    testing::AssertionResult WorkAreaShowsTheTiles()
    {
        const std::vector<int> shown = TileLinesShown(), want = TileBorderColumns();
        bool same = shown.size() == want.size();
        for (size_t i = 0; same && i < shown.size(); ++i)
            same = std::abs(shown[i] - want[i]) <= 3;
        if (same)
            return testing::AssertionSuccess();
        std::ostringstream o;
        o << "lines drawn at";
        for (int x : shown)
            o << " " << x;
        o << ", borders at";
        for (int x : want)
            o << " " << x;
        return testing::AssertionFailure() << o.str();
    }

    // ---- the cut ----

    // Waits for the cutter to have received this many jobs; the bytes after the first `from`.
    std::string Received(size_t jobs, size_t from)
    {
        std::string got;
        guitest::Pump(8000, [&] {
            got = cutter.SoFar();
            return Jobs(got) >= jobs;
        });
        return got.size() > from ? got.substr(from) : std::string();
    }
    // The cut tool clicked and the cut dialog answered with Cut: the bytes the cutter received.
    std::string CutInWindow()
    {
        const std::string before = cutter.Settled();
        guitest::ModalRecorder<dlgcut> dialogs(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        ClickTool(frame->GetToolsToolBar(), ID_CUT);
        std::string job = Received(Jobs(before) + 1, before.size());
        EXPECT_EQ(dialogs.shown.size(), 1u) << "the cut dialog";
        guitest::Pump(100);
        return job;
    }
    // The same cut from the fresh program.
    std::string CutInFreshProgram()
    {
        const std::string before = cutter.Settled();
        std::unique_ptr<cDocument> fresh = FreshProgram();
        double offset[2] = {0, 0};
        guitest::ConfigKey("FolieOffsetX").ToCDouble(&offset[0]);
        guitest::ConfigKey("FolieOffsetY").ToCDouble(&offset[1]);
        {
            cCut cut(fresh.get());
            cut.SetRollBack(offset[0], offset[1]);
            EXPECT_TRUE(cut.Cut());
        }
        fresh->ExitDocument();
        return Received(Jobs(before) + 1, before.size());
    }
    // The window's cut is the fresh program's, and no cut lies across the roll beyond its width.
    testing::AssertionResult CutIsAFreshProgramsCut()
    {
        // A job leaves behind where the unused media begins, and what its page feed used of the roll;
        // both cuts start where the window's did, on the roll as it was.
        const wxString along = guitest::ConfigKey("FolieOffsetX"), fed = guitest::ConfigKey("MediaFedAlong");
        auto mediaAsBefore = [&] {
            EXPECT_TRUE(guitest::SetConfigKeys({{"FolieOffsetX", along}, {"MediaFedAlong", fed}}));
            frame->LoadFrameSettings();
        };
        const std::string shown = CutInWindow();
        mediaAsBefore();
        const std::string fresh = CutInFreshProgram();
        mediaAsBefore();
        if (shown.find("PD") == std::string::npos)
            return testing::AssertionFailure() << "nothing cut: " << shown;
        const std::string differ = SameCut(shown, fresh);
        if (!differ.empty())
            return testing::AssertionFailure() << differ << "\nthe window cut\n" << shown.substr(0, 400)
                                               << "\nthe fresh program cut\n" << fresh.substr(0, 400);
        const std::vector<double> e = guitest::CutExtent(shown);
        const int acrossAxis = frame->rotate90 ? 1 : 0;
        const double across = e[2 + acrossAxis] - e[acrossAxis];
        const double room = doc.rollSize[frame->rotate90 ? 1 : 0];
        if (across > room + 1)
            return testing::AssertionFailure() << "cut " << across << " mm across a roll of " << room << " mm";
        return testing::AssertionSuccess();
    }

    // Everything agrees.
    void ExpectAgreement(const std::string& after)
    {
        EXPECT_TRUE(PanelShowsTheValuesInUse()) << after;
        EXPECT_TRUE(TilesAreAFreshProgramsTiles()) << after;
        EXPECT_TRUE(WorkAreaShowsTheTiles()) << after;
        EXPECT_TRUE(CutIsAFreshProgramsCut()) << after;
    }

    loopback::Listener cutter{loopback::Listener::kReadAll};
    Cutter cutterModel{};
    cDocument doc;
    cGui* frame = nullptr;
    wxString home;
};

}  // namespace agree
