// A sign maker's day on one roll, as a seeded walk in the real window: jobs from the tool bar's Cut,
// File > Cut and "Cut tiles…" (with and without the feed dialog and each of its buttons, in steps,
// with tiles, with copies), test cuts, the calibration rectangle, the laser calibration, the jog
// left with OK, Escape and its close box, a media offset typed into the side panel, a tile size
// typed there, a job cancelled while it goes out, a link that fails while a job goes out, the
// brand's contour cut, quitting and starting again, and new media when the roll runs out. Cutters
// on a pseudo-terminal, on the network and on the file port; Roland GX-24, Foison and a generic
// HP-GL cutter that feeds pages; "Rotate90" set and clear.
//
// The walk reads every cut the cutter received into one media, restarts included, and after every
// step checks: no cut lies over an earlier one, nothing lies past the roll, and the stored media
// offset is where the unused media begins (nothing lies beside and behind it, and at the roll's
// edge it is no further than the work, the user's own placing or a stopped job's whole extent).
//
// ORVANE_ROLL_WALK_STEPS sets the steps of each walk (20 by default) and ORVANE_ROLL_WALK_SEED
// shifts every walk's seed; scripts/roll-walk runs the walk long. ORVANE_ROLL_DEBUG prints what
// the cutter received at each step.
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <atomic>
#include <string>
#include <thread>

namespace {

using roll::Cutter;
using roll::Link;

struct WalkCase {
    Cutter cutter;
    uint32_t seed;
};

int EnvNumber(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string Mm(double v) { return wxString::FromCDouble(v, 2).ToStdString(); }

// Presses a button that ends the dialog; a dialog it left open is ended, so the walk goes on.
void End(wxDialog& d, int id)
{
    guitest::ClickButton(&d, id);
    if (d.IsModal())
        d.EndModal(0);
}

class RollWalk : public roll::Roll, public testing::WithParamInterface<WalkCase> {
protected:
    Cutter TheCutter() const override { return GetParam().cutter; }
    wxString Drawing() const override { return guitest::Fixture("svg/three-marks.svg"); }
    double RollAlong() const override { return 30000; }

    int Pick(int n) { return int(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    bool Brand() const { return std::string(GetParam().cutter.manufacturer) == "Foison"; }
    // Millimetres along the media from its start.
    double OnTheMedia(double fromOrigin) const { return model->Origin() / 40.0 + fromOrigin; }
    double Width() const
    {
        return std::string(GetParam().cutter.model) == "Roland GX-24" ? std::min(kAcross, 584.0) : kAcross;
    }

    // A command from the menu, or from the tool bar (which runs it once the click is over).
    void Command(int id, bool toolBar)
    {
        wxAuiToolBar* bar = nullptr;
        if (toolBar)
            for (wxWindow* w : frame->GetChildren())
                if (auto* b = dynamic_cast<wxAuiToolBar*>(w); b && b->FindTool(id))
                    bar = b;
        if (!bar) {
            Menu(id);
            return;
        }
        bool ran = false;
        frame->CallAfter([&ran] { ran = true; });
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(bar);
        frame->GetEventHandler()->ProcessEvent(e);
        // The command runs after the click: once the event queued behind it has run, it is over.
        guitest::Pump(60000, [&] { return ran; });
        guitest::Pump(50);
    }

    // ---- the steps ----
    std::string Job()
    {
        const int command = Pick(3);
        const bool feed = Chance(35);
        const bool steps = Chance(25);
        const int copies = Chance(25) ? 2 + Pick(2) : 1;
        EXPECT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", feed ? "1" : "0"}}));
        std::string what = command == 0 ? "Cut from the tool bar" : command == 1 ? "File > Cut" : "Cut tiles";
        what += ", " + std::to_string(copies) + (copies > 1 ? " copies" : " copy");
        if (steps)
            what += ", in steps";
        // Where the job starts: tiles at the roll's edge, past all work; a job at the offset there.
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        const double start = OnTheMedia(command == 2 && across > 0 ? std::max(along, Stored("MediaClearAlong")) : along);
        double length = 0;
        guitest::InModal<dlgcut> cut([&](dlgcut& d) {
            // The length of media the job feeds, as the dialog estimates it: the feed past its last
            // cut to the end of its last tile is the job's too.
            length = d.DryRunLength(copies);
            if (auto* spin = dynamic_cast<wxSpinCtrl*>(d.FindWindow(ID_CUT_COPIES)))
                spin->SetValue(copies);
            if (auto* box = dynamic_cast<wxCheckBox*>(d.FindWindow(ID_CUT_STEPBYSTEP)))
                box->SetValue(steps);
            if (auto* length = dynamic_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_CUT_STEPLENGTH)))
                length->SetValue(orvane::FormatLength(50 + Pick(60), doc->GetUnit(), doc->decimals));
            End(d, ID_CUT_CUT);
        });
        const int button = Pick(6);
        static const char* const buttons[] = {"the next free offset, set origin here and feed",
                                              "set origin here and feed",
                                              "roll back and feed",
                                              "close",
                                              "Escape",
                                              "the current offset, roll back and feed"};
        guitest::InModal<dlgcutstatus> status([&](dlgcutstatus& d) {
            switch (button) {
            case 0:
                guitest::ClickButton(&d, ID_CUTSTATUS_TAKEOFFERED);
                guitest::ClickButton(&d, ID_CUTSTATUS_ORIGINFEED);
                break;
            case 1: guitest::ClickButton(&d, ID_CUTSTATUS_ORIGINFEED); break;
            case 2: guitest::ClickButton(&d, ID_CUTSTATUS_BACKFEED); break;
            case 3: guitest::ClickButton(&d, ID_CUTSTATUS_CLOSE); break;
            case 4:
                guitest::PointAt(&d);
                guitest::PressKey(WXK_ESCAPE);
                break;
            default:
                guitest::ClickButton(&d, ID_CUTSTATUS_TAKECURRENT);
                guitest::ClickButton(&d, ID_CUTSTATUS_BACKFEED);
                break;
            }
            guitest::Pump(2000, [&] { return !d.IsModal(); });
            if (d.IsModal())
                d.EndModal(0);
        });
        const int questions = boxes.mediaQuestions;
        Command(command == 2 ? 1416 : ID_CUT, command == 0);
        EXPECT_EQ(cut.entered, 1) << what;
        if (status.entered)
            what += ", the feed dialog: " + std::string(buttons[button]);
        Piece(what);
        if (boxes.mediaQuestions == questions)
            placed = std::max(placed, start + length + 2);
        return what;
    }
    std::string TestCuts()
    {
        const int count = 1 + Pick(2);
        guitest::InModal<dlgcut> cut([&](dlgcut& d) {
            for (int i = 0; i < count; ++i)
                guitest::ClickButton(&d, ID_CUT_TESTCUT);
            End(d, ID_CUT_CLOSE);
        });
        Menu(Chance(50) ? ID_CUT : 1416);
        EXPECT_EQ(cut.entered, 1);
        Piece("test cuts");
        return std::to_string(count) + " test cuts";
    }
    std::string Rectangle()
    {
        guitest::InModal<calibcutter> steps([&](calibcutter& d) {
            guitest::ClickButton(&d, ID_CALIB_CUT);
            End(d, ID_CALIB_CANCEL);
        });
        frame->SaveFrameSettings();
        RunCalibrationDialog(doc.get());
        frame->LoadFrameSettings();
        EXPECT_EQ(steps.entered, 1);
        Piece("the calibration rectangle");
        return "the calibration rectangle";
    }
    std::string Laser()
    {
        const double x = 18 + Pick(5), y = 28 + Pick(5);
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(x, y);
            End(d, ID_JOG_OK);
        });
        Menu(1420);
        EXPECT_EQ(jog.entered, 1);
        Piece("the laser cross");
        return "the laser calibration";
    }
    // The head goes past the used media; OK stores it, Escape and the close box store nothing.
    std::string JogStep()
    {
        const int way = Pick(3);
        const double x = std::ceil(UsedAlong()) + 5 + Pick(40), y = Pick(3) == 0 ? 0 : Pick(60);
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(x, y);
            if (way == 0) {
                End(d, ID_JOG_OK);
                return;
            }
            roll::Leave(d, way == 1);
        });
        guitest::ClickButton(frame, 10049);
        EXPECT_EQ(jog.entered, 1);
        Piece("the jog");
        if (way == 0) {
            EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), x) << "the jog's OK stores the head's place";
            EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), y);
            placed = OnTheMedia(x);
            return "the jog to " + Mm(x) + " x " + Mm(y) + ", OK";
        }
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along) << "leaving the jog stores nothing";
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
        return way == 1 ? "the jog, left with Escape" : "the jog, left with its close box";
    }
    void TilesOverTheRoll()
    {
        if (doc->segmSize[0] >= doc->rollSize[0] && doc->segmSize[1] >= doc->rollSize[1])
            return;
        TypeTiles(RollAlong(), kAcross);
    }
    void TypeTiles(double along, double across)
    {
        PanelShowsOffset(false);
        const bool r = GetParam().cutter.rotate90;
        for (auto [id, value] : {std::pair{10054, r ? along : across}, std::pair{10053, r ? across : along}}) {
            wxTextCtrl* field = PanelField(id);
            ASSERT_NE(field, nullptr);
            field->SetValue(orvane::FormatLength(value, doc->GetUnit(), doc->decimals));
            wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
            enter.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(enter);
        }
    }
    std::string TypedOffset()
    {
        // An offset is held to the tile: the user lays the tiles over the roll first.
        TilesOverTheRoll();
        const double x = std::ceil(UsedAlong()) + 5 + Pick(40), y = Chance(50) ? 0 : Pick(100);
        TypeOffset(x, y);
        Piece("the typed offset");
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), x) << "the typed media offset";
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), y);
        placed = OnTheMedia(x);
        return "the media offset " + Mm(x) + " x " + Mm(y) + " typed";
    }
    std::string TileSize()
    {
        const double along = Chance(60) ? 60 + Pick(80) : RollAlong();
        TypeTiles(along, kAcross);
        return "tiles " + Mm(along) + " mm along";
    }
    // A big job stopped while it goes out: with Cancel, or by its link.
    std::string Stopped(bool cancel)
    {
        EXPECT_TRUE(guitest::SetConfigKeys({{"NumCopies", "25"}, {"ShowFeedDialog", "0"}}));
        const JobStop stop = StopAJob(cancel, 2000, Chance(50) ? ID_CUT : 1416);
        const bool stopped = stop.stopped;
        const std::string what = cancel ? "a job cancelled while it went out" : "a job whose link failed";
        const std::string got = Piece(what);
        // A job stopped once the cutter had cuts of it says where the next job starts.
        if (stopped && got.find("PD") != std::string::npos && stop.said.size() == 1 &&
            (stop.said[0].find("You have cancelled") != std::string::npos ||
             stop.said[0].find("Can't communicate") != std::string::npos)) {
            EXPECT_NE(stop.said[0].find(NextStartSaid()), std::string::npos) << stop.said[0];
        }
        // The stopped job's media counts as used to its whole extent, past what the cutter got.
        if (stopped)
            placed = std::max(placed, OnTheMedia(Stored("FolieOffsetX")));
        return what;
    }
    std::string BrandContourCut()
    {
        Menu(1425);
        EXPECT_EQ(doc->contourCutRequest, 0);
        Piece("the brand contour cut");
        // The printed sheet reaches past the cuts of its drawing: its marks lie at its edges.
        placed = std::max(placed, OnTheMedia(Stored("FolieOffsetX")));
        return "the brand contour cut";
    }
    std::string RestartStep()
    {
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        Restart();
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along) << "the offset survives the restart";
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
        PanelShowsOffset(true);
        EXPECT_EQ(AlongField()->GetValue(),
                  orvane::FormatLength(Stored("FolieOffsetX"), doc->GetUnit(), doc->decimals))
            << "the panel shows the stored offset from the start";
        PanelShowsOffset(false);
        return "quit and started again";
    }
    std::string NewMedia()
    {
        model = std::make_unique<media::Model>(GetParam().cutter.rotate90 ? 0 : 1);
        TilesOverTheRoll();
        TypeOffset(0, 0);
        Take();
        placed = 0;
        return "new media loaded, the offset set to 0";
    }

    // ---- the checks ----
    void Check(std::size_t before)
    {
        EXPECT_EQ(model->Overlap({"the brand contour cut"}), "");
        for (std::size_t i = before; i < model->pieces.size(); ++i) {
            const media::Piece& p = model->pieces[i];
            EXPECT_LE(p.along1 / 40.0, RollAlong() + 0.5) << p.what << " runs past the roll's end";
            EXPECT_GE(p.across0 / 40.0, -1.0) << p.what << " lies past the roll's edge";
            EXPECT_LE(p.across1 / 40.0, Width() + 1.0) << p.what << " lies past the roll's far edge";
        }
        EXPECT_EQ(OverStoredOffset(), "");
        // At the roll's edge the unused media begins right after the work (its cuts, or the feeds
        // of a job past its last cut), the user's placing or a stopped job's whole extent.
        if (Stored("FolieOffsetY") == 0) {
            const double work = std::max({UsedTo(), model->FarthestHead(), model->Origin()}) / 40.0;
            const double bound = std::max(work, placed) + 2 + 0.5;
            EXPECT_LE(OnTheMedia(Stored("FolieOffsetX")), bound) << "the stored offset leaves unused media behind";
        }
    }

    std::mt19937 rng;
    double placed = 0;   // mm along the media: the user's placing, a job's feed or a stopped job's whole extent
};

TEST_P(RollWalk, NoCutLandsOnEarlierWorkAndTheOffsetIsWhereTheUnusedMediaBegins)
{
    rng.seed(GetParam().seed + uint32_t(EnvNumber("ORVANE_ROLL_WALK_SEED", 0)));
    const int count = EnvNumber("ORVANE_ROLL_WALK_STEPS", 20);
    const bool stops = GetParam().cutter.link != Link::kFile;
    std::string done;
    bool refused = false;
    for (int step = 0; step < count && !HasFailure(); ++step) {
        const std::size_t before = model->pieces.size();
        const int questions = boxes.mediaQuestions;
        std::string what;
        const int roll = Pick(100);
        if (refused || UsedTo() / 40.0 > RollAlong() * 0.85)
            what = NewMedia();
        else if (roll < 34)
            what = Job();
        else if (roll < 41)
            what = TestCuts();
        else if (roll < 45)
            what = Rectangle();
        else if (roll < 49)
            what = Laser();
        else if (roll < 58)
            what = JogStep();
        else if (roll < 64)
            what = TypedOffset();
        else if (roll < 70)
            what = TileSize();
        else if (roll < 76)
            what = Stopped(true);
        else if (roll < 81 && stops)
            what = Stopped(false);
        else if (roll < 87 && Brand())
            what = BrandContourCut();
        else if (roll < 93)
            what = RestartStep();
        else
            what = Job();
        refused = boxes.mediaQuestions > questions;
        done += "\n  " + std::to_string(step) + ": " + what;
        SCOPED_TRACE("the walk:" + done);
        Check(before);
        for (const std::string& s : boxes.Take())
            EXPECT_EQ(s.find("failure"), std::string::npos) << what << ": " << s;
    }
}

std::vector<WalkCase> Walks()
{
    std::vector<WalkCase> cases;
    const struct {
        const char* name;
        const char* manufacturer;
        const char* model;
    } models[] = {{"Roland", "Roland", "Roland GX-24"}, {"Foison", "Foison", "Foison C24"},
                  {"Generic", "Generic", "HP-GL cutter 600 mm"}};
    const struct {
        const char* name;
        Link link;
    } links[] = {{"Serial", Link::kSerial}, {"Network", Link::kNetwork}, {"File", Link::kFile}};
    static std::deque<std::string> names;
    uint32_t seed = 54001;
    for (const auto& m : models)
        for (const auto& l : links)
            for (bool rotate90 : {true, false}) {
                names.push_back(std::string(m.name) + l.name + (rotate90 ? "Rotate90" : ""));
                cases.push_back({{names.back().c_str(), m.manufacturer, m.model, l.link, rotate90}, seed++});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Walks, RollWalk, testing::ValuesIn(Walks()),
                         [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.cutter.name); });

} // namespace
