// The settings dialogs and the side panel used as a sign maker uses them, with a cutter on
// 127.0.0.1: after each dialog the panel, the tiles on the work area, the cut and the stored
// settings agree; units, typed values, the jog dialog, the menu, the preview and the Tab key.
#include "PanelAgreement.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/settings/dlgplotter.h"
#include "fileio/cOpenRequests.h"
#include "window/LengthText.h"
#include "workarea/ToolModes.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

using agree::Cutter;
using guitest::ClickOn;
using guitest::PressKey;
using guitest::Pump;
using guitest::TypeInto;

namespace {

const Cutter kRolandGx300{"Roland", "Roland GX-300", 0, 737};
const Cutter kGeneric600{"Generic", "HP-GL cutter 600 mm", 1, 600};

using PanelAgreementGui = agree::PanelAgreement;

// ---- the cutter dialog ----

// A sign in four tiles; another model picked, then the rotation changed: each time the tiles
// on the work area and the cut follow the media the panel shows.
TEST_F(PanelAgreementGui, ACutterModelOrRotationRebuildsTheTilesAndTheCut)
{
    Start(kRolandGx300);
    TypeInto(Field(10054), "80", WXK_RETURN);
    ASSERT_EQ(agree::TilesOf(doc.GetSegments()).size(), 4u) << "280 mm across in tiles of 80";
    ExpectAgreement("tiles of 80 mm");

    CutterDialog([&](dlgplotter& d) {
        PickModel(d, "Roland GX-24");
        // The model brings its own rotation; the user keeps the one the cutter has.
        PickRotation(d, 0);
        guitest::ClickToEnd(d, ID_PLOTTER_OK);
    });
    ASSERT_EQ(frame->plotterName, "Roland GX-24");
    ASSERT_EQ(frame->rotate90, 0);
    EXPECT_EQ(Field(10061)->GetValue(), "584.00") << "the roll across";
    EXPECT_EQ(Field(10054)->GetValue(), "580.00") << "the tile follows the roll, room for the weed frame kept";
    EXPECT_EQ(agree::TilesOf(doc.GetSegments()).size(), 1u) << "the sign fits one tile";
    EXPECT_EQ(TileLinesShown().size(), 2u) << "only the two sides of the one tile are drawn";
    ExpectAgreement("another model");

    // A smaller tile along the feed, then the cutter turned.
    TypeInto(Field(10053), "40", WXK_RETURN);
    ASSERT_EQ(agree::TilesOf(doc.GetSegments()).size(), 3u);
    CutterDialog([&](dlgplotter& d) {
        PickRotation(d, 1);
        guitest::ClickToEnd(d, ID_PLOTTER_OK);
    });
    ASSERT_EQ(frame->rotate90, 1);
    EXPECT_FLOAT_EQ(doc.rollSize[1], 584) << "the same roll, now on the second axis";
    EXPECT_FLOAT_EQ(doc.segmSize[0], 40) << "the tile keeps its length along the feed";
    ExpectAgreement("the cutter turned");
}

// Another model picked and the dialog left through "Calibrate": the model's media is taken as
// with OK.
TEST_F(PanelAgreementGui, AModelPickedBeforeCalibratingBringsItsMedia)
{
    Start({"Roland", "Roland GX-24", 0, 584});
    int calibrations = 0;
    guitest::InModal<calibcutter> cancel([&](calibcutter& c) {
        ++calibrations;
        guitest::ClickToEnd(c, ID_CALIB_CANCEL);
    });
    CutterDialog([&](dlgplotter& d) {
        PickModel(d, "Roland GX-400");
        PickRotation(d, 0);
        ClickOn(d.FindWindow(ID_PLOTTER_CALIBRATE));
        Pump(3000, [&] { return calibrations == 1 && !guitest::TopWindowOf<calibcutter>(); });
        if (d.IsModal())
            d.EndModal(0);
    });
    EXPECT_EQ(calibrations, 1);
    ASSERT_EQ(frame->plotterName, "Roland GX-400");
    EXPECT_TRUE(static_cast<wxStatusBar*>(Window(ID_STATUSBAR))->GetStatusText(0).Contains("GX-400"));
    EXPECT_FLOAT_EQ(doc.rollSize[0], 1000) << "the new model's roll across";
    EXPECT_EQ(Field(10061)->GetValue(), "1000.00");
    ExpectAgreement("another model and the calibration");
}

// ---- the tiling dialog ----

// The lock set in the panel is the lock the tiling dialog shows; OK untouched keeps it, so a new
// roll size leaves the tile size; the dialog's box clears it again.
TEST_F(PanelAgreementGui, TheTilingDialogShowsAndKeepsThePanelsLock)
{
    Start(kGeneric600);
    TypeInto(Field(10053), "150", WXK_RETURN);
    ClickOn(Window(10057), wxPoint(8, 8));
    ASSERT_EQ(doc.lockedTilesize, 1);
    EXPECT_EQ(guitest::ConfigKey("LockedTilesize"), "1") << "the lock is stored as set";
    const agree::Stored before = agree::ReadStored();

    bool shownLocked = false;
    auto tiling = [&](std::function<void(dlgsegment&)> act) {
        guitest::InModal<dlgsegment> run([&](dlgsegment& d) { act(d); });
        ClickOn(Window(10051));
        Pump(3000, [&] { return run.entered && !guitest::TopWindowOf<dlgsegment>(); });
        Pump(200);
        ASSERT_EQ(run.entered, 1);
    };
    tiling([&](dlgsegment& d) {
        shownLocked = static_cast<wxCheckBox*>(d.FindWindow(ID_SEGMENT_LOCKED))->GetValue();
        guitest::ClickToEnd(d, ID_SEGMENT_OK);
    });
    EXPECT_TRUE(shownLocked) << "the dialog shows the panel's lock";
    EXPECT_EQ(doc.lockedTilesize, 1) << "OK untouched keeps it";
    EXPECT_EQ(agree::Join(agree::Changed(before, agree::ReadStored())), "") << "nothing stored changed";
    TypeInto(Field(10060), "500", WXK_RETURN);
    EXPECT_FLOAT_EQ(doc.rollSize[1], 500);
    EXPECT_FLOAT_EQ(doc.segmSize[1], 150) << "the locked tile size stays";
    ExpectAgreement("a new roll under the lock");

    tiling([&](dlgsegment& d) {
        ClickOn(d.FindWindow(ID_SEGMENT_LOCKED), wxPoint(8, 8));
        guitest::ClickToEnd(d, ID_SEGMENT_OK);
    });
    EXPECT_EQ(doc.lockedTilesize, 0);
    EXPECT_FALSE(static_cast<wxCheckBox*>(Window(10057))->GetValue());
    EXPECT_EQ(guitest::ConfigKey("LockedTilesize"), "0");
    ExpectAgreement("the lock cleared in the dialog");
}

// The tiling dialog names its columns by the media: the length along the feed and the width
// across, on the axes the cutter picture shows; a length typed there splits the sign along the
// feed.
class TilingColumns : public PanelAgreementGui, public testing::WithParamInterface<Cutter> {};

TEST_P(TilingColumns, TheLengthColumnSplitsAlongTheFeed)
{
    Start(GetParam());
    const bool rotate = GetParam().rotate90 != 0;
    wxString headingOver[2];
    guitest::InModal<dlgsegment> run([&](dlgsegment& d) {
        // The heading above each field column.
        for (int axis = 0; axis < 2; ++axis) {
            wxWindow* field = d.FindWindow(axis == 0 ? ID_SEGMENT_WIDTH : ID_SEGMENT_HEIGHT);
            const wxRect f = field->GetScreenRect();
            for (wxWindow* w : field->GetParent()->GetChildren())
                if (auto* t = dynamic_cast<wxStaticText*>(w)) {
                    const wxRect r = t->GetScreenRect();
                    if (r.GetBottom() <= f.GetTop() && r.GetBottom() > f.GetTop() - 40 && r.GetRight() > f.GetLeft() &&
                        r.GetLeft() < f.GetRight())
                        headingOver[axis] = t->GetLabel();
                }
        }
        // Along the feed lies X with the cutter turned, Y without.
        TypeInto(d.FindWindow(rotate ? ID_SEGMENT_WIDTH : ID_SEGMENT_HEIGHT), rotate ? "100" : "40");
        guitest::ClickToEnd(d, ID_SEGMENT_OK);
    });
    ClickOn(Window(10051));
    Pump(3000, [&] { return run.entered && !guitest::TopWindowOf<dlgsegment>(); });
    Pump(200);
    ASSERT_EQ(run.entered, 1);
    EXPECT_EQ(headingOver[0], rotate ? "Length (X)" : "Width (X)");
    EXPECT_EQ(headingOver[1], rotate ? "Width (Y)" : "Length (Y)");
    // The panel names its roll fields the same way: the X field (10061) is the length with the
    // cutter turned.
    EXPECT_TRUE(Window(10061)->GetToolTipText().StartsWith(rotate ? "Length" : "Width")) << Window(10061)->GetToolTipText();
    EXPECT_TRUE(Window(10060)->GetToolTipText().StartsWith(rotate ? "Width" : "Length")) << Window(10060)->GetToolTipText();
    // The sign (280 x 100 mm) is split along the feed only.
    const auto tiles = agree::TilesOf(doc.GetSegments());
    EXPECT_EQ(tiles.size(), 3u);
    for (const auto& t : tiles) {
        const double along = rotate ? (t[2] - t[0]) / doc.GetScaleX() : (t[3] - t[1]) / doc.GetScaleY();
        const double across = rotate ? (t[3] - t[1]) / doc.GetScaleY() : (t[2] - t[0]) / doc.GetScaleX();
        EXPECT_LE(along, (rotate ? 100 : 40) + 0.01);
        EXPECT_NEAR(across, rotate ? 100 : 280, 0.5) << "not split across the roll";
    }
    ExpectAgreement("a tile length typed in the tiling dialog");
}

INSTANTIATE_TEST_SUITE_P(BothRotations, TilingColumns, testing::Values(kRolandGx300, kGeneric600),
                         [](const testing::TestParamInfo<Cutter>& i) { return agree::Name(i.param); });

// ---- units ----

// Units switched with the panel's button are stored and are the preferences' unit: the dialog
// says inch, shows its lengths in inch, keeps them on OK untouched and reads what is typed in inch.
TEST_F(PanelAgreementGui, ThePanelsUnitIsThePreferencesUnit)
{
    Start(kGeneric600);
    ClickOn(Window(ID_UNITS));
    EXPECT_EQ(guitest::ConfigKey("MetricsType"), "1");
    ClickOn(Window(ID_UNITS));
    ASSERT_EQ(doc.GetUnit(), 2);
    EXPECT_EQ(guitest::ConfigKey("MetricsType"), "2") << "the unit the button chose is stored";

    auto preferences = [&](std::function<void(dlgsettings&)> act) {
        guitest::InModal<dlgsettings> run([&](dlgsettings& d) { act(d); });
        ClickTool(frame->GetMainToolBar(), ID_PREFERENCES);
        Pump(3000, [&] { return run.entered && !guitest::TopWindowOf<dlgsettings>(); });
        Pump(300);
        ASSERT_EQ(run.entered, 1);
    };
    const agree::Stored before = agree::ReadStored();
    int unitShown = -1;
    wxString markShown;
    preferences([&](dlgsettings& d) {
        unitShown = static_cast<wxChoice*>(d.FindWindow(ID_SETTINGS_UNITS))->GetSelection();
        markShown = static_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_SETTINGS_LASERMARK))->GetTextValue();
        guitest::ClickToEnd(d, ID_SETTINGS_OK);
    });
    EXPECT_EQ(unitShown, 2) << "the dialog's unit is the window's";
    EXPECT_EQ(markShown, "0.3937");
    EXPECT_EQ(doc.GetUnit(), 2) << "OK untouched keeps the unit";
    EXPECT_EQ(Window(ID_UNITS)->GetLabel(), "inch");
    EXPECT_EQ(agree::Join(agree::Changed(before, agree::ReadStored())), "") << "nothing stored changed";

    preferences([&](dlgsettings& d) {
        TypeInto(d.FindWindow(ID_SETTINGS_LASERMARK), "0.5", WXK_TAB);
        guitest::ClickToEnd(d, ID_SETTINGS_OK);
    });
    EXPECT_EQ(guitest::ConfigKey("LaserRegmarkSize"), "12.700000") << "0.5 inch";
    EXPECT_TRUE(PanelShowsTheValuesInUse());
}

// ---- sizes typed without Enter ----

// A measured width typed and left by a click on the work area scales the sign before the click
// does anything else (Control+A measures the whole sign without a selection frame).
TEST_F(PanelAgreementGui, AMeasureTypedAndLeftByAClickOnTheDrawingIsTaken)
{
    Start(kGeneric600);
    frame->SelectToolMode(3);
    Pump(100);
    // Everything measured: Control+A on the drawing.
    wxWindow* area = frame->GetWorkArea();
    guitest::PointAt(area);
    area->SetFocus();
    PressKey('A', wxMOD_CONTROL);
    Pump(3000, [&] { return std::fabs(doc.measuredSize[0] - 280) < 0.5; });
    ASSERT_NEAR(doc.measuredSize[0], 280, 0.5) << "the sign measured";
    const float width = doc.size[0];

    guitest::MessageRecorder messages;
    TypeInto(Field(10045), "140");
    ClickOn(area, wxPoint(area->GetClientSize().x - 20, area->GetClientSize().y - 20));
    Pump(3000, [&] { return std::fabs(doc.size[0] - width / 2) < 0.5; });
    EXPECT_NEAR(doc.size[0], width / 2, 0.5) << "the sign scaled by the measure typed";
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_TRUE(PanelShowsTheValuesInUse());
    EXPECT_TRUE(TilesAreAFreshProgramsTiles());
}

// Tab goes on from a pair to the next field that takes typing and takes what was typed as it
// leaves the pair; past the last field the keyboard is the work area's.
TEST_F(PanelAgreementGui, TabLeavesAPairAndTakesWhatWasTyped)
{
    Start(kGeneric600);
    // The id of the window with the keyboard once it has gone to `expected` (or the wait is over).
    auto focused = [](int expected) {
        auto id = [] { return wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0; };
        Pump(3000, [&] { return id() == expected; });
        return id();
    };
    TypeInto(Field(10034), "50", WXK_TAB);
    EXPECT_EQ(focused(10035), 10035) << "the partner first";
    EXPECT_FLOAT_EQ(doc.size[1], 100) << "not taken within the pair";
    PressKey(WXK_TAB);
    EXPECT_EQ(focused(10053), 10053) << "nothing measured: on to the tile size";
    EXPECT_FLOAT_EQ(doc.size[1], 50) << "taken when the pair is left";
    EXPECT_FLOAT_EQ(doc.size[0], 140) << "in proportion";
    wxUIActionSimulator sim;
    sim.Text("40");
    Pump(3000, [&] {
        auto* typed = dynamic_cast<wxTextEntry*>(Window(10053));
        return typed && typed->GetValue().Contains("40");
    });
    PressKey(WXK_TAB);
    PressKey(WXK_TAB);
    EXPECT_EQ(focused(10060), 10060);
    EXPECT_FLOAT_EQ(doc.segmSize[1], 40);
    PressKey(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(focused(10054), 10054) << "Shift+Tab goes back";
    PressKey(WXK_TAB);
    PressKey(WXK_TAB);
    PressKey(WXK_TAB);
    EXPECT_EQ(focused(ID_WORKAREA), ID_WORKAREA) << "past the last field";
    ExpectAgreement("sizes typed and left by Tab");
}

// ---- the jog dialog ----

// Escape closes the jog dialog (a typed position first gets its field back), and the arrows and
// fields are named by the axes of the cutter picture: "X+" moves the head along the device's
// first axis, where the picture shows X.
class JogLabels : public PanelAgreementGui, public testing::WithParamInterface<Cutter> {};

TEST_P(JogLabels, EscapeClosesAndTheArrowsAreNamedAsThePicture)
{
    Start(GetParam());
    wxString upLabel, xFieldText;
    bool stayedWhileTyping = false, closedByEscape = false;
    std::string moves;
    guitest::InModal<Jog> run([&](Jog& d) {
        wxWindow* up = d.FindWindow(ID_JOG_UP);
        const wxRect u = up->GetScreenRect();
        wxWindow* xLabel = nullptr;
        for (wxWindow* w : up->GetParent()->GetChildren())
            if (auto* t = dynamic_cast<wxStaticText*>(w)) {
                const wxRect r = t->GetScreenRect();
                if (r.GetBottom() <= u.GetTop() + 2 && std::abs(r.GetX() + r.width / 2 - (u.GetX() + u.width / 2)) < 6)
                    upLabel = t->GetLabel();
                if (t->GetLabel() == "X:")
                    xLabel = t;
            }
        const size_t before = cutter.SoFar().size();
        ClickOn(d.FindWindow(ID_JOG_Y));
        PressKey(WXK_UP);
        Pump(2000, [&] { return cutter.SoFar().size() > before; });
        moves = cutter.SoFar().substr(before);
        // The field on the row of the "X:" label.
        if (xLabel)
            for (int id : {ID_JOG_X, ID_JOG_Y}) {
                wxWindow* f = d.FindWindow(id);
                if (std::abs(f->GetScreenRect().GetY() + f->GetSize().y / 2 -
                             (xLabel->GetScreenRect().GetY() + xLabel->GetSize().y / 2)) < 8)
                    xFieldText = static_cast<wxTextCtrl*>(f)->GetValue();
            }
        TypeInto(d.FindWindow(ID_JOG_X), "5");
        PressKey(WXK_ESCAPE);
        stayedWhileTyping = d.IsModal();
        PressKey(WXK_ESCAPE);
        Pump(3000, [&] { return !d.IsModal(); });
        closedByEscape = !d.IsModal();
        if (d.IsModal())
            d.EndModal(0);
    });
    ClickOn(Window(10049));
    Pump(4000, [&] { return run.entered && !guitest::TopWindowOf<Jog>(); });
    Pump(200);
    ASSERT_EQ(run.entered, 1);
    EXPECT_TRUE(stayedWhileTyping) << "Escape in a typed field gives the field back its position";
    EXPECT_TRUE(closedByEscape) << "a second Escape closes the dialog";
    EXPECT_EQ(upLabel, "X+");
    EXPECT_EQ(xFieldText, "10.00") << "the up arrow moved the field labelled X";
    // The move the cutter got: along its first axis, 10 mm (400 steps).
    const size_t pu = moves.rfind("PU");
    ASSERT_NE(pu, std::string::npos) << moves;
    const double first = std::strtod(moves.c_str() + pu + 2, nullptr);
    EXPECT_DOUBLE_EQ(first, 400) << moves;
}

INSTANTIATE_TEST_SUITE_P(BothRotations, JogLabels, testing::Values(kRolandGx300, kGeneric600),
                         [](const testing::TestParamInfo<Cutter>& i) { return agree::Name(i.param); });

// ---- the menu and the preview ----

TEST_F(PanelAgreementGui, TheSettingsMenuHoldsOnePreferencesItem)
{
    Start(kGeneric600);
    wxMenu* settings = frame->GetMenuBar()->GetMenu(3);
    std::set<wxString> labels;
    for (wxMenuItem* item : settings->GetMenuItems()) {
        EXPECT_NE(item->GetId(), wxID_PREFERENCES);
        EXPECT_TRUE(labels.insert(item->GetItemLabelText().BeforeFirst('.')).second) << item->GetItemLabelText();
    }
}

// The preview of the open drawing closes when a second start hands over another drawing: it
// never shows a job of a drawing that is not open.
TEST_F(PanelAgreementGui, ThePreviewFollowsTheOpenDrawing)
{
    Start(kGeneric600);
    Menu(ID_PREVIEW);
    Pump(500, [] { return guitest::TopWindowOf<dlg_Preview>() != nullptr; });
    ASSERT_NE(guitest::TopWindowOf<dlg_Preview>(), nullptr);

    const wxString other = home + "/other.eps";
    {
        wxFFile f(other, "wb");
        f.Write(wxString("%!PS-Adobe-3.0 EPSF-3.0\n0 0 0 1 k\n0 0 m\n100 0 l\n100 50 l\n0 0 l\nf\n"));
    }
    cOpenRequests handedOver(&doc);
    handedOver.Add(other);
    handedOver.Run();
    Pump(3000, [] { return wxWindow::FindWindowById(ID_PREVIEW_WINDOW) == nullptr; });
    EXPECT_TRUE(doc.GetFileName().EndsWith("other.eps"));
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr) << "no preview of the drawing closed";
}

// After a job cut with the Cut tool the keyboard is the work area's again: Control+A measures
// the sign in the measure tool.
TEST_F(PanelAgreementGui, TheShortcutKeysWorkAfterACutWithTheCutTool)
{
    Start(kGeneric600);
    ASSERT_NE(CutInWindow().find("PD"), std::string::npos);
    frame->SelectToolMode(3);
    Pump(100);
    wxWindow* area = frame->GetWorkArea();
    ClickOn(area, wxPoint(area->GetClientSize().x - 12, area->GetClientSize().y - 12));
    PressKey('A', wxMOD_CONTROL);
    Pump(3000, [&] { return std::fabs(doc.measuredSize[0] - 280) < 0.5; });
    EXPECT_NEAR(doc.measuredSize[0], 280, 0.5) << "the keys reach the work area";
}

}  // namespace
