// A sign maker's day on one roll, as a seeded walk in the real window: jobs from the tool bar's Cut,
// File > Cut and "Cut tiles…" (with and without the feed dialog and each of its buttons, in steps,
// with tiles, with copies), test cuts, the calibration rectangle, the laser calibration, test
// patterns, rectangles and crosses at the roll's end, the jog left with OK (with a move, onto
// earlier work, or none), Enter, Escape and its close box, a media offset typed into the side panel
// every way a user types it (one field, both, 0 in one or both, past the roll, in inch, with a
// comma), a tile size typed there, a job cancelled while it goes out, a link that fails while a job
// goes out, the program killed while a job goes out and started again, "config.xml" that cannot be
// written for a while, the brand's contour cut, quitting and starting again, and new media when the
// roll runs out. Cutters on a pseudo-terminal, on the network and on the file port (temporary files,
// and for the cutter that feeds pages a file named by its full path, read after each job); Roland
// GX-24, Foison and a generic HP-GL cutter that feeds pages; "Rotate90" set and clear.
//
// The walk reads every cut the cutter received into one media, restarts included, and after every
// step checks: no cut lies over an earlier one, nothing lies past the roll, the stored media offset
// is where the unused media begins (nothing lies beside and behind it, and at the roll's edge it is
// no further than the work, the user's own placing or a stopped job's whole extent), a cutter that
// feeds pages has its origin where the program counts it, a typed value
// is stored as typed unless the user was told or asked, and the user hears once a session that the
// offset could not be stored.
//
// Every run draws a seed and prints it; ORVANE_ROLL_WALK_SEED gives one back, which reproduces the
// run. ORVANE_ROLL_WALK_STEPS sets the steps of each walk (20 by default); scripts/roll-walk runs
// the walk long. ORVANE_ROLL_DEBUG prints what the cutter received at each step.
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "window/LengthText.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    double across = 600;   // the roll's width, mm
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
    double RollAcross() const override { return GetParam().across; }

    int Pick(int n) { return int(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    bool Brand() const { return std::string(GetParam().cutter.manufacturer) == "Foison"; }
    // Millimetres along the media from its start.
    double OnTheMedia(double fromOrigin) const { return model->Origin() / 40.0 + fromOrigin; }
    double Width() const
    {
        return std::string(GetParam().cutter.model) == "Roland GX-24" ? std::min(RollAcross(), 584.0) : RollAcross();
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
        // "End after job" is offered where the feed dialog does not follow the job.
        const bool endAfter = !feed && Chance(steps ? 60 : 30);
        // The Cut dialog's Feed first: the media forward by the job's length and back.
        const bool feedFirst = Chance(15);
        SetKeys({{"ShowFeedDialog", feed ? "1" : "0"}});
        std::string what = command == 0 ? "Cut from the tool bar" : command == 1 ? "File > Cut" : "Cut tiles";
        what += ", " + std::to_string(copies) + (copies > 1 ? " copies" : " copy");
        if (steps)
            what += ", in steps";
        if (endAfter)
            what += ", End after job";
        if (feedFirst)
            what += ", the Feed button first";
        const std::size_t piecesBefore = model->pieces.size();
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
            const int stepLength = 50 + Pick(60);
            if (auto* length = dynamic_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_CUT_STEPLENGTH)); length && steps)
                length->SetValue(orvane::FormatLength(stepLength, doc->GetUnit(), doc->decimals));
            if (auto* end = dynamic_cast<wxChoice*>(d.FindWindow(ID_CUT_ENDPOSITION)); end && !feed)
                end->SetSelection(endAfter ? 1 : 0);
            if (feedFirst) {
                guitest::ClickButton(&d, ID_CUT_FEED);
                // The cutter gets the feed as the click ends.
                TakeFromLink();
            }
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
        const int usedUp = boxes.usedUpQuestions;
        Command(command == 2 ? 1416 : ID_CUT, command == 0);
        // A roll the program counts as used up is asked about before the dialog; No cuts nothing.
        const bool askedUsedUp = boxes.usedUpQuestions > usedUp;
        EXPECT_EQ(cut.entered, askedUsedUp ? 0 : 1) << what;
        if (status.entered)
            what += ", the feed dialog: " + std::string(buttons[button]);
        Piece(what);
        // "End after job" leaves the head at the job's end, past it.
        if (endAfter && !status.entered && model->pieces.size() > piecesBefore) {
            EXPECT_GE(model->HeadAlong(), model->pieces.back().along1 - 0.5 * 40)
                << what << ": the head ends " << (model->pieces.back().along1 - model->HeadAlong()) / 40.0
                << " mm back from the job's end";
        }
        // A dialog whose settings could not be stored cuts nothing.
        const bool stored = std::none_of(boxes.shown.begin(), boxes.shown.end(), [](const std::string& t) {
            return t.find("The settings could not be stored") != std::string::npos;
        });
        if (boxes.mediaQuestions == questions && !askedUsedUp && stored)
            placed = std::max(placed, start + length + 2);
        return what;
    }
    std::string TestCuts()
    {
        const int count = 1 + Pick(2);
        guitest::InModal<dlgcut> cut([&](dlgcut& d) {
            // The cutter gets each pattern as its click ends (a named file is replaced by the next).
            for (int i = 0; i < count; ++i) {
                guitest::ClickButton(&d, ID_CUT_TESTCUT);
                TakeFromLink();
            }
            End(d, ID_CUT_CLOSE);
        });
        const int usedUp = boxes.usedUpQuestions;
        Menu(Chance(50) ? ID_CUT : 1416);
        EXPECT_EQ(cut.entered, boxes.usedUpQuestions > usedUp ? 0 : 1);
        Piece("test cuts");
        return std::to_string(count) + " test cuts";
    }
    std::string Rectangle()
    {
        guitest::InModal<calibcutter> steps([&](calibcutter& d) {
            guitest::ClickButton(&d, ID_CALIB_CUT);
            End(d, ID_CALIB_CANCEL);
        });
        // As the cutter dialog's calibration button runs it: the frame takes its settings again
        // and the window is refreshed.
        frame->SaveFrameSettings();
        RunCalibrationDialog(doc.get());
        frame->LoadFrameSettings();
        frame->RefreshAll();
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
        const int questions = boxes.mediaQuestions + boxes.usedUpQuestions;
        Menu(1420);
        // A cross that would pass the roll's end is asked about first; No cuts nothing to measure.
        const bool refused = boxes.mediaQuestions + boxes.usedUpQuestions > questions;
        EXPECT_EQ(jog.entered, refused ? 0 : 1);
        Piece("the laser cross");
        if (refused)
            return "the laser calibration, asked about the roll's end, No";
        return "the laser calibration";
    }
    // The head goes past the used media, or onto it; OK stores it (past earlier work when the user
    // answers No to new media), Escape, the close box, and OK or Enter without a move store
    // nothing.
    std::string JogStep()
    {
        static const char* const ways[] = {"OK",          "Escape", "its close box", "OK without a move",
                                           "Enter without a move", "OK onto earlier work"};
        int way = Pick(6);
        const double used = UsedAlong();
        if (way == 5 && used < 2)
            way = 0;
        const double x = way == 5 ? 1 + Pick(int(used) - 1) : std::ceil(used) + 5 + Pick(40);
        const double y = Pick(3) == 0 ? 0 : Pick(60);
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        const int asked = boxes.newMediaQuestions;
        guitest::InModal<Jog> jog([&](Jog& d) {
            switch (way) {
            case 1:
            case 2: d.SetPosition(x, y); roll::Leave(d, way == 1); return;
            case 3: break;
            case 4:
                guitest::ClickOn(d.FindWindow(ID_JOG_X));
                guitest::PressKey(WXK_RETURN);
                guitest::Pump(2000, [&] { return !d.IsModal(); });
                if (d.IsModal())
                    d.EndModal(0);
                return;
            default: d.SetPosition(x, y); break;
            }
            End(d, ID_JOG_OK);
        });
        guitest::ClickButton(frame, 10049);
        EXPECT_EQ(jog.entered, 1);
        Piece("the jog");
        const std::string what = std::string("the jog") + (way == 0 || way == 5 ? " to " + Mm(x) + " x " + Mm(y) : "") +
                                 ", " + ways[way];
        if (way == 0 || way == 5) {
            if (boxes.newMediaQuestions == asked) {
                EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), x) << "the jog's OK stores the head's place";
            } else {
                EXPECT_GE(Stored("FolieOffsetX"), x) << "asked, No: past the earlier work";
            }
            EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), y);
            placed = OnTheMedia(Stored("FolieOffsetX"));
            return what;
        }
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along) << what << ": the jog stores nothing";
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
        EXPECT_EQ(boxes.newMediaQuestions, asked) << what << ": nothing to ask: "
                                                  << (boxes.shown.empty() ? std::string() : boxes.shown.back());
        return what;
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
    // The display unit the side panel shows (0 mm, 1 cm, 2 inch), with the units button.
    void UseUnit(int unit)
    {
        for (int i = 0; i < 3 && doc->GetUnit() != unit; ++i)
            guitest::ClickButton(frame, 10072);
        EXPECT_EQ(doc->GetUnit(), unit);
    }
    // A media offset typed into the side panel's fields as the user types it: one field, both, 0 in
    // one or both, past the roll, in inch, with a comma; Enter. Stored as typed, unless it lies past
    // the roll (refused, and said) or over earlier work (asked; No puts it past the work).
    std::string TypedOffset()
    {
        static const char* const ways[] = {"both fields",   "the field along alone", "the field across alone",
                                           "0 across alone", "0 in both fields",      "past the roll's end",
                                           "past the roll's far edge", "in inch",     "with a comma"};
        const int way = Pick(9);
        const double along = Stored("FolieOffsetX"), across = Stored("FolieOffsetY");
        const double used = UsedAlong();
        // Mostly past the used media, at times onto it.
        double x = used < 2 || Chance(75) ? std::ceil(used) + 5 + Pick(40) : 1 + Pick(int(used) - 1);
        double y = Chance(50) ? 0 : Pick(100);
        bool typeAlong = true, typeAcross = true, past = false;
        switch (way) {
        case 1: typeAcross = false; y = across; break;
        case 2: typeAlong = false; x = along; break;
        case 3: typeAlong = false; x = along; y = 0; break;
        case 4: x = y = 0; break;
        case 5: x = RollAlong() + 1 + Pick(2000); past = true; break;
        case 6: y = RollAcross() + 1 + Pick(200); past = true; break;
        default: break;
        }
        UseUnit(way == 7 ? 2 : 0);
        auto text = [&](double mm) {
            std::string t = orvane::FormatLength(mm, doc->GetUnit(), doc->decimals).ToStdString();
            if (way == 8)
                std::replace(t.begin(), t.end(), '.', ',');
            return t;
        };
        // What the typed text is in millimetres, to the display decimals.
        auto typed = [&](double mm) { return std::round(mm / orvane::UnitFactor(doc->GetUnit()) * std::pow(10, doc->decimals)) /
                                             std::pow(10, doc->decimals) * orvane::UnitFactor(doc->GetUnit()); };
        if (typeAlong)
            x = typed(x);
        if (typeAcross)
            y = typed(y);
        PanelShowsOffset(true);
        boxes.Take();
        const int asked = boxes.newMediaQuestions;
        if (typeAlong)
            guitest::TypeInto(AlongField(), text(x).c_str(), typeAcross ? 0 : WXK_RETURN);
        if (typeAcross)
            guitest::TypeInto(AcrossField(), text(y).c_str(), WXK_RETURN);
        Piece("the typed offset");
        const std::vector<std::string> said = boxes.shown;
        const std::string what = "the media offset " + Mm(x) + " x " + Mm(y) + " typed, " + ways[way];
        if (past) {
            EXPECT_EQ(said.size(), 1u) << what;
            if (!said.empty()) {
                EXPECT_NE(said.back().find("past the roll"), std::string::npos) << said.back();
            }
            EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along) << "refused: the offset stays";
            EXPECT_DOUBLE_EQ(Stored("FolieOffsetY"), across);
        } else {
            EXPECT_NEAR(Stored("FolieOffsetY"), y, 0.005) << what;
            if (boxes.newMediaQuestions == asked) {
                EXPECT_NEAR(Stored("FolieOffsetX"), x, 0.005) << what << ": stored as typed, nothing asked";
            } else {
                EXPECT_GE(Stored("FolieOffsetX"), x - 0.005) << what << ": asked, No: past the earlier work";
            }
            placed = OnTheMedia(Stored("FolieOffsetX"));
        }
        UseUnit(0);
        return what;
    }
    // An offset typed a few millimetres before the roll's end, then a test cut, the calibration
    // rectangle or the laser cross there: each asks before it goes past the roll, and No cuts nothing.
    std::string AtTheRollsEnd()
    {
        const double end = RollAlong() - model->Origin() / 40.0;
        const double typed = std::floor(end) - 4 - Pick(8);
        boxes.Take();
        const int placingAsked = boxes.newMediaQuestions;
        TypeOffset(typed, 0);
        placed = OnTheMedia(Stored("FolieOffsetX"));
        const int questions = boxes.mediaQuestions + boxes.usedUpQuestions;
        const int which = Pick(3);
        // The program counts each page feed from past the gap jobs keep, so it may count the last
        // millimetres of the roll as used: an offset there is refused, and the user is told.
        if (Stored("FolieOffsetX") != typed && boxes.newMediaQuestions == placingAsked) {
            const std::vector<std::string> said = boxes.Take();
            EXPECT_EQ(said.size(), 1u) << "the offset " << Mm(typed) << " was not taken, and nothing said";
            if (!said.empty()) {
                EXPECT_NE(said[0].find("past the roll's end"), std::string::npos) << said[0];
            }
            return "the media offset " + Mm(typed) + " typed at the roll's end, refused";
        }
        switch (which) {
        case 0: TestCuts(); break;
        case 1: Rectangle(); break;
        default: {
            guitest::InModal<Jog> jog([&](Jog& d) { End(d, ID_JOG_OK); });
            Menu(1420);
            EXPECT_EQ(jog.entered, 0) << "no cross cut, nothing to measure";
            Piece("the laser cross at the roll's end");
            break;
        }
        }
        EXPECT_GT(boxes.mediaQuestions + boxes.usedUpQuestions, questions) << "asked before going past the roll's end";
        return std::string(which == 0 ? "test cuts" : which == 1 ? "the calibration rectangle" : "the laser cross") +
               " at the roll's end, " + Mm(Stored("FolieOffsetX")) + " mm along";
    }
    // The program killed while a job goes out, and started again.
    std::string Killed()
    {
        SetKeys({{"NumCopies", "25"}, {"ShowFeedDialog", "0"}});
        const bool reached = KillWhileAJobGoesOut(1500 + Pick(3000));
        Piece("a job whose program was killed");
        Start();
        // The killed job counts as used to its whole extent.
        placed = std::max(placed, OnTheMedia(Stored("FolieOffsetX")));
        return reached ? "the program killed while a job went out, started again"
                       : "the program started for a job that never got out, killed, started again";
    }
    // The program killed (a crash, a power cut) while the Cut dialog is open after its test cuts,
    // and started again: the patterns count as used.
    std::string KilledAfterTestCuts()
    {
        // The named file of the file port holds the last job of the program killed: one pattern.
        const int count = GetParam().cutter.namedFile ? 1 : 1 + Pick(2);
        const bool made = KillWithTheCutDialogOpen(count);
        Piece("test cuts, the program killed with the Cut dialog open");
        Start();
        placed = std::max(placed, OnTheMedia(Stored("FolieOffsetX")));
        return made ? std::to_string(count) + " test cuts, the program killed with the Cut dialog open, started again"
                    : "the program started for test cuts that never got out, killed, started again";
    }
    // Read cutter, with the weed frame on or off and the tile size locked or not: the roll is the
    // one the cutter holds; a locked tile size stays, else the tiles fit what the cutter cuts with
    // their frame. The lock is let go again afterwards, as the user does.
    std::string ReadRoll()
    {
        wxWindow* button = wxWindow::FindWindowById(10063, frame);
        if (!button || !button->IsEnabled())
            return Job();
        const bool weedFrame = Chance(50), lock = Chance(35);
        SetKeys({{"WeedFrame", weedFrame ? "1" : "0"}});
        auto* lockBox = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(10057, frame));
        if (!lockBox)
            return Job();
        auto setLock = [&](bool on) {
            if (lockBox->GetValue() == on)
                return;
            lockBox->SetValue(on);
            wxCommandEvent tick(wxEVT_CHECKBOX, 10057);
            tick.SetEventObject(lockBox);
            tick.SetInt(on ? 1 : 0);
            lockBox->GetEventHandler()->ProcessEvent(tick);
        };
        setLock(lock);
        EXPECT_EQ(doc->lockedTilesize != 0, lock);
        const float tile[2] = {doc->segmSize[0], doc->segmSize[1]}, roll[2] = {doc->rollSize[0], doc->rollSize[1]};
        const std::size_t shownBefore = boxes.shown.size();
        guitest::ClickButton(frame, 10063);
        Piece("Read cutter");
        const int across = GetParam().cutter.rotate90 ? 1 : 0;
        std::string what = std::string("the roll read, the weed frame ") + (weedFrame ? "on" : "off") +
                           (lock ? ", the tile size locked" : "");
        // A model that cannot be asked on this link, or an answer that gives no size, is said and
        // changes nothing.
        const bool unasked = std::any_of(boxes.shown.begin() + long(shownBefore), boxes.shown.end(), [](const std::string& t) {
            return t.find("not supported") != std::string::npos || t.find("media size") != std::string::npos;
        });
        if (unasked) {
            EXPECT_FLOAT_EQ(doc->rollSize[0], roll[0]) << what;
            EXPECT_FLOAT_EQ(doc->rollSize[1], roll[1]) << what;
            EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]) << what;
            EXPECT_FLOAT_EQ(doc->segmSize[1], tile[1]) << what;
            what += ", no size read";
        } else if (lock) {
            EXPECT_FLOAT_EQ(doc->rollSize[across], float(RollAcross())) << what;
            EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]) << what << ": the locked tile size stays";
            EXPECT_FLOAT_EQ(doc->segmSize[1], tile[1]) << what;
            EXPECT_TRUE(lockBox->GetValue()) << what;
        } else {
            EXPECT_FLOAT_EQ(doc->rollSize[across], float(RollAcross())) << what;
            EXPECT_LE(doc->segmSize[across], Width() - 2 * doc->weedFrameDistans + 0.05)
                << what << ": the tiles fit what the cutter cuts with their frame";
        }
        setLock(false);
        return what;
    }
    // "config.xml" cannot be written (a full disk, a read-only home) from now on, or can again.
    std::string Unwritable(bool on)
    {
        BlockConfig(on);
        return on ? "\"config.xml\" cannot be written from now on" : "\"config.xml\" can be written again";
    }
    std::string TileSize()
    {
        const double along = Chance(60) ? 60 + Pick(80) : RollAlong();
        TypeTiles(along, RollAcross());
        return "tiles " + Mm(along) + " mm along";
    }
    // A big job stopped while it goes out: with Cancel, or by its link.
    std::string Stopped(bool cancel)
    {
        SetKeys({{"NumCopies", "25"}, {"ShowFeedDialog", "0"}});
        const std::size_t before = model->pieces.size();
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
        // The stopped job's media counts as used to its whole extent, past what the cutter got: from
        // its first cut the cutter got, the length the Cut dialog gave the whole job. (The stored
        // offset does not show it while a place beside earlier work lasts.)
        if (stopped) {
            const bool cuts = model->pieces.size() > before && model->pieces.back().what == what;
            placed = std::max(placed, cuts ? model->pieces.back().along0 / 40.0 + stop.length + 2
                                           : OnTheMedia(Stored("FolieOffsetX")));
            if (std::getenv("ORVANE_ROLL_DEBUG"))
                std::fprintf(stderr, "    the stopped job was to cut %.2f mm of media\n", stop.length);
        }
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
        // The offset set to 0, and Yes to whether new media is loaded.
        boxes.newMedia = true;
        TypeOffset(0, 0);
        boxes.newMedia = false;
        Take();
        placed = 0;
        return "new media loaded, the offset set to 0";
    }

    // ---- the checks ----
    // asked: a question about the roll's end came in the step; farthest: how far the head had gone
    // along the media before it, head: where it stood then (steps).
    void Check(std::size_t before, bool asked, double farthest, std::pair<double, double> head, const std::string& what)
    {
        EXPECT_EQ(model->Overlap({"the brand contour cut"}), "");
        // Nothing past the roll's end without a question, head moves and feeds included (the page
        // feed after a job goes past the gap jobs keep).
        if (!asked && model->FarthestHead() > farthest) {
            EXPECT_LE(model->FarthestHead() / 40.0, RollAlong() + 2 + 0.5) << "the head went past the roll's end";
        }
        // Where the step moved the head, it is left over no earlier work (only the user's own jog and
        // the marks' place put it anywhere).
        const bool moved = head != std::pair<double, double>{model->HeadAlong(), model->HeadAcross()};
        if (moved && what.compare(0, 7, "the jog") != 0 && what.compare(0, 21, "the brand contour cut") != 0) {
            EXPECT_EQ(model->PieceUnderTheHead(before), "") << "the head is left over earlier work";
        }
        for (std::size_t i = before; i < model->pieces.size(); ++i) {
            const media::Piece& p = model->pieces[i];
            EXPECT_LE(p.along1 / 40.0, RollAlong() + 0.5) << p.what << " runs past the roll's end";
            EXPECT_GE(p.across0 / 40.0, -1.0) << p.what << " lies past the roll's edge";
            EXPECT_LE(p.across1 / 40.0, Width() + 1.0) << p.what << " lies past the roll's far edge";
        }
        EXPECT_EQ(OverStoredOffset(), "");
        // A cutter that feeds pages has its origin where the program counts it: the next job starts
        // where it is counted to start, past the work and the gap jobs keep.
        if (std::string(GetParam().cutter.manufacturer) == "Generic") {
            EXPECT_NEAR(Stored("MediaFedAlong"), model->Origin() / 40.0, 0.05)
                << "the page feeds took the cutter's origin elsewhere than the program counts it";
        }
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

// The seed of this run: ORVANE_ROLL_WALK_SEED when it is given, else a new one for every run.
uint32_t RunSeed()
{
    static const uint32_t seed = [] {
        const char* given = std::getenv("ORVANE_ROLL_WALK_SEED");
        const uint32_t s = given && *given ? uint32_t(std::strtoul(given, nullptr, 10)) : std::random_device()();
        std::printf("roll walk: seed %u (ORVANE_ROLL_WALK_SEED=%u runs it again)\n", s, s);
        return s;
    }();
    return seed;
}

TEST_P(RollWalk, NoCutLandsOnEarlierWorkAndTheOffsetIsWhereTheUnusedMediaBegins)
{
    const uint32_t seed = RunSeed() + GetParam().seed;
    rng.seed(seed);
    RecordProperty("seed", std::to_string(RunSeed()));
    const int count = EnvNumber("ORVANE_ROLL_WALK_STEPS", 20);
    const bool stops = GetParam().cutter.link != Link::kFile;
    std::string done = " (ORVANE_ROLL_WALK_SEED=" + std::to_string(RunSeed()) + ")";
    bool refused = false;
    // Messages that where the unused media begins could not be stored, this session.
    int notStoredTold = 0;
    for (int step = 0; step < count && !HasFailure(); ++step) {
        SCOPED_TRACE("the walk:" + done + "\n  " + std::to_string(step) + ": the step that failed");
        const std::size_t before = model->pieces.size();
        const double farthest = model->FarthestHead();
        const std::pair<double, double> head{model->HeadAlong(), model->HeadAcross()};
        const int questions = boxes.mediaQuestions + boxes.usedUpQuestions;
        std::string what;
        const int roll = Pick(100);
        // A program started again loses what its session kept when "config.xml" cannot be
        // written (the user was told): the walk starts again only once the file can be written.
        const bool restarts = !configBlocked;
        if (refused || UsedTo() / 40.0 > RollAlong() * 0.85)
            what = NewMedia();
        else if (roll < 28)
            what = Job();
        else if (roll < 33)
            what = TestCuts();
        else if (roll < 36)
            what = Rectangle();
        else if (roll < 39)
            what = Laser();
        else if (roll < 47)
            what = JogStep();
        else if (roll < 56)
            what = TypedOffset();
        else if (roll < 60)
            what = TileSize();
        else if (roll < 63)
            what = AtTheRollsEnd();
        else if (roll < 68)
            what = Stopped(true);
        else if (roll < 72 && stops)
            what = Stopped(false);
        else if (roll < 77 && Brand())
            what = BrandContourCut();
        else if (roll < 82 && restarts)
            what = RestartStep();
        else if (roll < 85 && stops && restarts)
            what = Killed();
        else if (roll < 89)
            what = Unwritable(!configBlocked);
        else if (roll < 91 && restarts)
            what = KilledAfterTestCuts();
        else if (roll < 94)
            what = ReadRoll();
        else
            what = Job();
        if (what.compare(0, 4, "quit") == 0 || what.find("the program") != std::string::npos)
            notStoredTold = 0;
        refused = boxes.mediaQuestions + boxes.usedUpQuestions > questions;
        done += "\n  " + std::to_string(step) + ": " + what;
        SCOPED_TRACE("after step " + std::to_string(step) + ": " + what);
        // New media starts the media read anew.
        const bool fresh = what.compare(0, 9, "new media") == 0;
        Check(fresh ? 0 : before, refused, fresh ? 0 : farthest, head, what);
        for (const std::string& s : boxes.Take()) {
            EXPECT_EQ(s.find("failure"), std::string::npos) << what << ": " << s;
            notStoredTold += s.find("Where the unused media begins could not be stored") != std::string::npos;
        }
        EXPECT_LE(notStoredTold, 1) << "told once a session that the offset could not be stored";
    }
    if (configBlocked)
        BlockConfig(false);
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
                // The cutter that feeds pages on the file port writes the file named by its full path,
                // as a user sets it.
                const bool named = l.link == Link::kFile && std::string(m.name) == "Generic";
                cases.push_back({{names.back().c_str(), m.manufacturer, m.model, l.link, rotate90, named}, seed++});
            }
    // A narrow roll (250 mm) without "Rotate90": test patterns stack across it up to its edge.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& m = models[i];
        const auto& l = links[(i + 1) % 3];
        names.push_back(std::string(m.name) + l.name + "Narrow");
        cases.push_back({{names.back().c_str(), m.manufacturer, m.model, l.link, false}, seed++, 250});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Walks, RollWalk, testing::ValuesIn(Walks()),
                         [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.cutter.name); });

} // namespace
