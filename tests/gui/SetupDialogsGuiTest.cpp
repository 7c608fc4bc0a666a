// The tiling, size-and-scale, sign-size, job-information, preferences, TCP/IP and about dialogs
// in real windows.
#include "GuiTestUtil.h"
#include "RealInput.h"
#include "cutting/cSegments.h"
#include "dialogs/settings/SetupDialogs.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <fstream>
#include <vector>

namespace {



// Sends the window the event a click would cause and returns once its handlers have run. It leaves
// the state of a check box alone: SetValue() sends no event in wxWidgets, so a test sets the box
// first and calls Click() afterwards if the dialog is to react. The assertion leaves only this
// function when the id is unknown; the calling test goes on.
void Click(wxWindow* dialog, int id)
{
    wxWindow* w = dialog->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    // Handlers are bound by event type, so a check box must get wxEVT_CHECKBOX; a button event
    // would pass its handler by.
    wxCommandEvent e(dynamic_cast<wxCheckBox*>(w) ? wxEVT_CHECKBOX : wxEVT_BUTTON, id);
    e.SetEventObject(w);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        e.SetInt(c->GetValue());
    w->GetEventHandler()->ProcessEvent(e);
}

// The id must belong to a text control of the dialog. For anything else the cast gives null, and
// the callers use the result without asking.
wxTextCtrl* Field(wxWindow* dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); }

// Types into a field as a user does: the field's text event fires.
void Type(wxWindow* dialog, int id, const wxString& text) { Field(dialog, id)->SetValue(text); }

using guitest::RunModal;

// Gives each test its own document with known settings and a 300 x 200 mm rectangle in a single
// tile, so the expected numbers below can be worked out by hand.
class SetupDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // Values chosen for the checks below: 25.4 mm is exactly one inch, and 240 has the bit
        // worth 2 clear, so setting that bit gives 242.
        guitest::WriteConfigKeys("<OverlapX>0</OverlapX><OverlapY>0</OverlapY><UseMountingFrame>0</UseMountingFrame>"
                    "<TcpIp>10.0.0.5</TcpIp><TcpPort>9100</TcpPort><MetricsType>0</MetricsType>"
                    "<LaserXOffset>25.4</LaserXOffset><ImportFlag>240</ImportFlag>");
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        // An artwork of 300 x 200 mm, one unit per millimetre.
        doc->ResetCurrentObject();
        doc->NewObject();
        doc->SetObjects(doc->GetCurrentObject());
        doc->PathMoveTo(0, 0);
        for (auto [x, y] : {std::pair{300.f, 0.f}, std::pair{300.f, 200.f}, std::pair{0.f, 200.f}, std::pair{0.f, 0.f}})
            doc->PathLineTo(x, y);
        doc->PathClose(MakeColourWord(0, 0, 0, COLOUR_GIVEN), MakeColourWord(0, 0, 0, COLOUR_GIVEN));
        doc->BuildColourTable(0);
        const float r[4] = {0, 0, 300, 200};
        doc->SetRange(r);
        // The file range is kept in points, 72 to the inch: 300 mm becomes about 850.4 and 200 mm
        // about 566.9.
        for (int i = 0; i < 4; ++i)
            doc->fileRange[i] = r[i] * 72.0f / 25.4f;
        // Size, range and a scale of 1 agree with each other; the scaling tests rely on this
        // start.
        doc->size[0] = 300, doc->size[1] = 200;
        doc->SetScaleX(1), doc->SetScaleY(1);
        // A tile of 1000 x 1000 mm is larger than the drawing, so ComputeTiles() makes one tile.
        // It comes last because it needs the drawing's size and the tile size.
        doc->segmSize[0] = doc->segmSize[1] = 1000;
        doc->GetSegments()->ComputeTiles();
    }
    void TearDown() override { doc->ExitDocument(); }
    std::unique_ptr<cDocument> doc;
};

TEST_F(SetupDialogs, TilingOkRebuildsTheTilesAndStoresTheKeys)
{
    ASSERT_EQ(doc->GetSegments()->GetTileCount(), 1);
    dlgsegment d(nullptr, -1, "Tiles", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    EXPECT_EQ(Field(&d, ID_SEGMENT_WIDTH)->GetValue(), "1000.00");
    int r = RunModal(d, [&] {
        Type(&d, ID_SEGMENT_WIDTH, "100");
        Type(&d, ID_SEGMENT_OVERLAPX, "5");
        // The horizontal overlap is copied into the vertical one, formatted with two decimals. The
        // copy goes one way: typing 3 below leaves the horizontal field at 5, so a user can still
        // set two different overlaps.
        EXPECT_EQ(Field(&d, ID_SEGMENT_OVERLAPY)->GetValue(), "5.00");
        Type(&d, ID_SEGMENT_OVERLAPY, "3");
        // The field typed into keeps the raw text "5"; it is not reformatted to "5.00" under the
        // user's hands.
        EXPECT_EQ(Field(&d, ID_SEGMENT_OVERLAPX)->GetValue(), "5");
        // No event follows this SetValue(), so the frame setting checked below can only come from
        // OK reading the box itself.
        static_cast<wxCheckBox*>(d.FindWindow(ID_SEGMENT_MOUNTING))->SetValue(true);
        Click(&d, ID_SEGMENT_OK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(doc->segmSize[0], 100.0f);
    // At 100 mm a tile, the 300 mm width alone needs at least three columns; the exact count
    // depends on the overlaps and is left open.
    EXPECT_GT(doc->GetSegments()->GetTileCount(), 1);
    EXPECT_EQ(doc->useMountingFrame, 1);
    EXPECT_EQ(guitest::ConfigKey("OverlapX"), "5.000000");
    EXPECT_EQ(guitest::ConfigKey("OverlapY"), "3.000000");
    EXPECT_EQ(guitest::ConfigKey("UseMountingFrame"), "1");
}

TEST_F(SetupDialogs, TilingCancelGivesEverythingBack)
{
    const int64_t tiles = doc->GetSegments()->GetTileCount();
    dlgsegment d(nullptr, -1, "Tiles", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        Type(&d, ID_SEGMENT_WIDTH, "100");
        auto* box = static_cast<wxCheckBox*>(d.FindWindow(ID_SEGMENT_MOUNTING));
        box->SetValue(true);
        // Unlike the OK test, this one sends the box's event too, so whatever the dialog does at
        // once on a click has to be taken back by Cancel.
        Click(&d, ID_SEGMENT_MOUNTING);
        Click(&d, ID_SEGMENT_CANCEL);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(doc->useMountingFrame, 0);
    EXPECT_EQ(doc->segmSize[0], 1000.0f);
    EXPECT_EQ(doc->GetSegments()->GetTileCount(), tiles);
    EXPECT_EQ(guitest::ConfigKey("UseMountingFrame"), "0");
}

TEST_F(SetupDialogs, TilingRefusesATileWidthOfZero)
{
    dlgsegment d(nullptr, -1, "Tiles", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    bool stayedOpen = false;
    RunModal(d, [&] {
        Type(&d, ID_SEGMENT_WIDTH, "0");
        // The refusal opens a message box inside the running dialog. wxTEST_DIALOG answers it with
        // OK, as it would otherwise wait for a user, and fails the test if no box comes.
        wxTEST_DIALOG(Click(&d, ID_SEGMENT_OK), wxExpectModal<wxMessageDialog>(wxOK));
        // Read inside the callback, because after RunModal() the dialog is no longer modal in any
        // case. Cancel is then needed to end the loop.
        stayedOpen = d.IsModal();
        Click(&d, ID_SEGMENT_CANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(doc->segmSize[0], 1000.0f);
}

// A tile size whose tiles the tile table cannot hold for the drawing is refused with the smallest
// size that fits; the dialog stays open and the tiles stay as they were.
TEST_F(SetupDialogs, TilingRefusesATileSizeTheTableCannotHold)
{
    cSegments* seg = doc->GetSegments();
    doc->segmSize[0] = doc->segmSize[1] = 100;
    seg->ComputeTiles();
    // 300 / 100 gives 3 columns and 200 / 100 gives 2 rows, so 6 tiles.
    ASSERT_EQ(seg->GetTileCount(), 6);
    // Copies the rectangles as one flat run of 24 floats, four to a tile. It has to be a copy: the
    // comparison at the end would otherwise set the table against itself.
    const std::vector<float> tiles(&seg->GetTileRects()[0][0], &seg->GetTileRects()[0][0] + 4 * 6);
    dlgsegment d(nullptr, -1, "Tiles", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    // Must exist before the dialog runs, since it collects the messages shown meanwhile; their
    // texts are compared once the dialog is closed.
    guitest::MessageRecorder messages;
    bool stayedOpen = false;
    int r = RunModal(d, [&] {
        guitest::Pump(300);
        // 300 x 200 tiles of 1 mm; 39 x 26 of 7.7 mm fit, 40 x 27 of 7.6 mm do not.
        guitest::TypeInto(d.FindWindow(ID_SEGMENT_WIDTH), "1");
        guitest::TypeInto(d.FindWindow(ID_SEGMENT_HEIGHT), "1");
        guitest::ClickOn(d.FindWindow(ID_SEGMENT_OK));
        stayedOpen = d.IsModal();
        guitest::ClickToEnd(d, ID_SEGMENT_CANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The limit follows from whole columns and rows: 39 x 26 is 1014 tiles, within 1024, while 40
    // x 27 is 1080. The size is given in steps of a tenth of a millimetre.
    EXPECT_EQ(messages.shown[0],
              "A tile size of 1.00 x 1.00 mm needs more tiles than the 1024 the tile table holds for this drawing. "
              "The smallest tile size for this drawing is 7.70 x 7.70 mm.");
    EXPECT_EQ(doc->segmSize[0], 100.0f);
    EXPECT_EQ(doc->segmSize[1], 100.0f);
    ASSERT_EQ(seg->GetTileCount(), 6);
    EXPECT_EQ(std::vector<float>(&seg->GetTileRects()[0][0], &seg->GetTileRects()[0][0] + 4 * 6), tiles);
}

TEST_F(SetupDialogs, SizeAndScaleCouplesTheEntriesAndScalesTheArtwork)
{
    // The selection measures 80 x 40 mm, other proportions than the 300 x 200 mm drawing, so a
    // mix-up of the two would show in the results.
    doc->measuredSize[0] = 80, doc->measuredSize[1] = 40;
    doc->SetModeWord1(0x800);
    dlgmetric d(nullptr, -1, "Size", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    EXPECT_EQ(Field(&d, ID_METRIC_SELPERCENT)->GetValue(), "100.0");
    int r = RunModal(d, [&] {
        // The percentage refers to the selection: half of 80 x 40 is 40 x 20.
        Type(&d, ID_METRIC_SELPERCENT, "50");
        EXPECT_EQ(Field(&d, ID_METRIC_NEWWIDTH)->GetValue(), "40.00");
        EXPECT_EQ(Field(&d, ID_METRIC_NEWHEIGHT)->GetValue(), "20.00");
        EXPECT_EQ(Field(&d, ID_METRIC_SELPERCENT)->GetValue(), "50");
        // The new width is measured against the original 80, not the 40 shown just before: 60 / 80
        // is 75 %, and 75 % of 40 gives the height 30.
        Type(&d, ID_METRIC_NEWWIDTH, "60");
        EXPECT_EQ(Field(&d, ID_METRIC_NEWHEIGHT)->GetValue(), "30.00");
        EXPECT_EQ(Field(&d, ID_METRIC_SELPERCENT)->GetValue(), "75.0");
        Click(&d, ID_METRIC_OK);
    });
    EXPECT_EQ(r, 1);
    // The selection's factor applies to the whole drawing: 300 x 0.75 is 225 and 200 x 0.75 is
    // 150.
    EXPECT_FLOAT_EQ(doc->size[0], 225);
    EXPECT_FLOAT_EQ(doc->size[1], 150);
    EXPECT_FLOAT_EQ(doc->measuredSize[0], 60);
}

TEST_F(SetupDialogs, SizeAndScaleOpensOnlyWithASelection)
{
    // A measured width of 0 counts as no selection. The answer -1 keeps "not opened" apart from 0
    // for Cancel and 1 for OK.
    doc->measuredSize[0] = 0;
    EXPECT_EQ(RunSizeScaleDialog(doc.get()), -1);
}

TEST_F(SetupDialogs, SignSizeKeepsProportionsAndCancelLeavesTheDocument)
{
    doc->SetProportional(1);
    {
        dlgsignsize d(nullptr, -1, "Sign", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        int r = RunModal(d, [&] {
            // The drawing is 3 to 2, so a width of 150 gives a height of 100; in the second dialog
            // a height of 50 gives a width of 75.
            Type(&d, ID_SIGN_WIDTH, "150");
            EXPECT_EQ(Field(&d, ID_SIGN_HEIGHT)->GetValue(), "100.00");
            Click(&d, ID_SIGN_CANCEL);
        });
        EXPECT_EQ(r, 0);
        EXPECT_EQ(doc->size[0], 300.0f);
    }
    dlgsignsize d(nullptr, -1, "Sign", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        Type(&d, ID_SIGN_HEIGHT, "50");
        EXPECT_EQ(Field(&d, ID_SIGN_WIDTH)->GetValue(), "75.00");
        Click(&d, ID_SIGN_OK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(doc->size[0], 75);
    EXPECT_FLOAT_EQ(doc->size[1], 50);
    // An infinite or undefined scale, as a division by zero would give, fails here even when the
    // sizes are right.
    EXPECT_TRUE(std::isfinite(doc->GetScaleX()));
}

TEST_F(SetupDialogs, JobInformationNumbersJobsAndStoresTheTexts)
{
    doc->SetJobNumber(41);
    {
        jobinfo d(nullptr, -1, "Job", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        // The number is counted up when the dialog is constructed, before it is shown, and the
        // document has it at once. Cancel does not give it back: the next dialog has 43.
        EXPECT_EQ(Field(&d, ID_JOB_NUMBER)->GetValue(), "42");
        EXPECT_EQ(doc->GetJobNumber(), 42);
        RunModal(d, [&] {
            Type(&d, ID_JOB_TEXT2, "typed");
            Click(&d, ID_JOB_CANCEL);
        });
        EXPECT_EQ(doc->GetJobInfo2(), "");
    }
    jobinfo d(nullptr, -1, "Job", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    EXPECT_EQ(Field(&d, ID_JOB_NUMBER)->GetValue(), "43");
    int r = RunModal(d, [&] {
        Type(&d, ID_JOB_TEXT2, "second row");
        Type(&d, ID_JOB_TEXT1, "third row");
        Click(&d, ID_JOB_PRINT);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(doc->GetJobInfo2(), "second row");
    EXPECT_EQ(doc->GetJobInfo1(), "third row");
    // After Print the next dialog shows 43 again, whereas after Cancel it moved on from 42 to 43.
    jobinfo again(nullptr, -1, "Job", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    EXPECT_EQ(Field(&again, ID_JOB_NUMBER)->GetValue(), "43");
}

TEST_F(SetupDialogs, PreferencesShowLengthsInTheChosenUnitAndCancelMeansCancel)
{
    {
        dlgsettings d(nullptr, -1, "Preferences", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
        auto* laser = static_cast<wxSpinCtrlDouble*>(d.FindWindow(ID_SETTINGS_LASERX));
        EXPECT_DOUBLE_EQ(laser->GetValue(), 25.4);
        auto* units = static_cast<wxChoice*>(d.FindWindow(ID_SETTINGS_UNITS));
        EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(ID_SETTINGS_LANGUAGE))->GetCount(), 1u);
        int r = RunModal(d, [&] {
            units->SetSelection(2);
            // SetSelection() sends no event, so the choice event is sent by hand to make the
            // dialog convert its lengths.
            wxCommandEvent e(wxEVT_CHOICE, ID_SETTINGS_UNITS);
            e.SetInt(2);
            units->GetEventHandler()->ProcessEvent(e);
            // The same length in the new unit: 25.4 mm is 1 inch. Only the display changes; the
            // document's unit stays 0 until OK.
            EXPECT_DOUBLE_EQ(laser->GetValue(), 1.0);
            Click(&d, ID_SETTINGS_CANCEL);
        });
        EXPECT_EQ(r, 0);
        EXPECT_EQ(doc->GetUnit(), 0);
        EXPECT_EQ(guitest::ConfigKey("MetricsType"), "0");
    }
    dlgsettings d(nullptr, -1, "Preferences", wxPoint(0, 0), wxDefaultSize, wxCAPTION, doc.get());
    int r = RunModal(d, [&] {
        auto* units = static_cast<wxChoice*>(d.FindWindow(ID_SETTINGS_UNITS));
        units->SetSelection(2);
        wxCommandEvent e(wxEVT_CHOICE, ID_SETTINGS_UNITS);
        e.SetInt(2);
        units->GetEventHandler()->ProcessEvent(e);
        static_cast<wxCheckBox*>(d.FindWindow(ID_SETTINGS_MIRROR))->SetValue(true);
        Click(&d, ID_SETTINGS_OK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(guitest::ConfigKey("MetricsType"), "2");
    // The laser offset is stored in millimetres whatever unit is shown: the field read 1.0 when OK
    // was pressed, and the key still holds 25.4.
    EXPECT_DOUBLE_EQ(cXmlStore::ParseDouble(guitest::ConfigKey("LaserXOffset")), 25.4);
    EXPECT_EQ(guitest::ConfigKey("ImportFlag"), "242");     // the other bits kept
}

TEST_F(SetupDialogs, TcpAddressIsCheckedBeforeItIsStored)
{
    dlgtcp d(nullptr, -1, "TCP/IP", wxDefaultPosition, wxDefaultSize, wxCAPTION);
    EXPECT_EQ(Field(&d, ID_TCP_ADDRESS)->GetValue(), "10.0.0.5");
    bool stayedOpen = false;
    wxWindow* focus = nullptr;
    int r = RunModal(d, [&] {
        // Each part of an IPv4 address goes up to 255, so 300 makes it invalid although it has the
        // right form.
        Type(&d, ID_TCP_ADDRESS, "10.0.0.300");
        wxTEST_DIALOG(Click(&d, ID_TCP_OK), wxExpectModal<wxMessageDialog>(wxOK));
        stayedOpen = d.IsModal();
        // Taken while the dialog is open, as closing it moves the focus. The refused field should
        // have it, ready for a correction.
        focus = wxWindow::FindFocus();
        Type(&d, ID_TCP_ADDRESS, "192.168.7.9");
        // The address is good now, so this refusal can only come from the port: the highest TCP
        // port is 65535.
        Type(&d, ID_TCP_PORT, "70000");
        wxTEST_DIALOG(Click(&d, ID_TCP_OK), wxExpectModal<wxMessageDialog>(wxOK));
        Type(&d, ID_TCP_PORT, "9101");
        Click(&d, ID_TCP_OK);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(focus, d.FindWindow(ID_TCP_ADDRESS));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(guitest::ConfigKey("TcpIp"), "192.168.7.9");
    EXPECT_EQ(guitest::ConfigKey("TcpPort"), "9101");
}

TEST_F(SetupDialogs, AboutShowsTheBuildAndItsDate)
{
    dlgabout d(nullptr, -1, "About", wxDefaultPosition, wxDefaultSize, wxCAPTION, doc.get());
    auto* build = d.FindWindow(ID_ABOUT_BUILD);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->GetLabel(), "Build: 1.96.8 MAC");
    // Only the beginning is compared, because the compile date after it changes from build to
    // build.
    EXPECT_TRUE(dlgabout::BuildMessage().StartsWith("Orvane Tessaline 1!\n\nCompiled: "));
    int r = RunModal(d, [&] {
        // The build label is no button, so a mouse release is handed to it directly. The box it
        // opens must leave the dialog running.
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetId(ID_ABOUT_BUILD);
        up.SetEventObject(build);
        wxTEST_DIALOG(build->GetEventHandler()->ProcessEvent(up), wxExpectModal<wxMessageDialog>(wxOK));
        EXPECT_TRUE(d.IsModal());
        Click(&d, ID_ABOUT_OK);
    });
    EXPECT_EQ(r, 1);
}

// The frame's commands open the dialogs and act on what they return.
class AcceptTiling : public wxExpectModalBase<dlgsegment, AcceptTiling> {
protected:
    // Stands in for the user: the dialog is not shown, this runs instead, and its result becomes
    // that of ShowModal(). As OK is never clicked, the tiles have to be applied by hand.
    int OnInvoked(dlgsegment* d) const override
    {
        Field(d, ID_SEGMENT_WIDTH)->SetValue("200");
        d->ApplyTiles();
        return 1;
    }
};

TEST_F(SetupDialogs, CommandsOpenTheirDialogs)
{
    // Starts at a value that neither OK nor Cancel gives, so a command that returned nothing new
    // would be noticed.
    int r = -1;
    wxTEST_DIALOG(r = RunTilingDialog(doc.get()), AcceptTiling());
    EXPECT_EQ(r, 1);
    EXPECT_EQ(doc->segmSize[0], 200.0f);
    wxTEST_DIALOG(r = RunJobInfoDialog(doc.get()), wxExpectDismissableModal<jobinfo>(0));
    EXPECT_EQ(r, 0);
    wxTEST_DIALOG(r = RunAboutDialog(doc.get()), wxExpectDismissableModal<dlgabout>(1));
    EXPECT_EQ(r, 1);
    wxTEST_DIALOG(r = RunTcpDialog(doc.get()), wxExpectDismissableModal<dlgtcp>(0));
    EXPECT_EQ(r, 0);
    wxTEST_DIALOG(r = RunSignSizeDialog(doc.get()), wxExpectDismissableModal<dlgsignsize>(0));
    EXPECT_EQ(r, 0);
    wxTEST_DIALOG(r = RunPreferencesDialog(doc.get()), wxExpectDismissableModal<dlgsettings>(0));
    EXPECT_EQ(r, 0);
}

// Typed with the keyboard and taken with a click: sizes that are not above 0, not numbers or
// beyond 100 m are refused with a message, and the dialog stays open.
struct Refusal {
    int field;
    const char* text;
    std::string message;
};

// Runs the dialog: types each case and clicks OK, expecting it refused with its message (the dialog
// stays open, the field has the focus), types the field's text back; then types what is taken and
// clicks OK. Answers the modal result.
template <class D>
int RefuseThenTake(D& d, int ok, const std::vector<Refusal>& cases,
                   const std::vector<std::pair<int, const char*>>& taken)
{
    guitest::MessageRecorder messages;
    std::vector<std::string> expected;
    int r = RunModal(d, [&] {
        guitest::Pump(200);
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.text);
            // The field's text is put back after each refusal, so that a case has just one wrong
            // entry and its message cannot come from an earlier one.
            const wxString before = Field(&d, c.field)->GetValue();
            guitest::TypeInto(d.FindWindow(c.field), c.text);
            guitest::ClickOn(d.FindWindow(ok));
            expected.push_back(c.message);
            // Once the dialog has closed there is nothing left to type into, so the remaining
            // cases and the final click are skipped.
            if (!d.IsModal()) {
                ADD_FAILURE() << "the dialog took it";
                return;
            }
            EXPECT_EQ(wxWindow::FindFocus(), d.FindWindow(c.field));
            guitest::TypeInto(d.FindWindow(c.field), before.utf8_str());
        }
        for (const auto& [field, text] : taken)
            guitest::TypeInto(d.FindWindow(field), text);
        guitest::ClickToEnd(d, ok);
    });
    // Compares the whole list in order, so a missing, doubled or additional message fails, one at
    // the final accepted click included.
    EXPECT_EQ(messages.shown, expected);
    return r;
}

const std::string kSize = "Type a length above 0 and up to 100 m.";

TEST_F(SetupDialogs, TilingRefusesTileSizesAndOverlapsThatAreNotLengths)
{
    // An exponent is refused as not a number rather than as too large. The comma is read as a
    // decimal sign: "100000,5" is 100000.5 mm, just beyond 100 m. Overlaps have their own message
    // because 0 is allowed there.
    const std::vector<Refusal> cases = {
        {ID_SEGMENT_WIDTH, "1e30", "\"1e30\" is not a number. " + kSize},
        {ID_SEGMENT_WIDTH, "100000,5", "\"100000,5\" is out of range. " + kSize},
        {ID_SEGMENT_WIDTH, "0", "\"0\" is out of range. " + kSize},
        {ID_SEGMENT_WIDTH, "-5", "\"-5\" is out of range. " + kSize},
        {ID_SEGMENT_HEIGHT, "abc", "\"abc\" is not a number. " + kSize},
        {ID_SEGMENT_OVERLAPY, "x", "\"x\" is not a number. Type a length from 0 up to 100 m."},
        {ID_SEGMENT_OVERLAPY, "-1", "\"-1\" is out of range. Type a length from 0 up to 100 m."},
    };
    dlgsegment d(nullptr, -1, "Tiles", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    int r = RefuseThenTake(d, ID_SEGMENT_OK, cases, {{ID_SEGMENT_WIDTH, "250,5"}, {ID_SEGMENT_OVERLAPY, "2"}});
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(doc->segmSize[0], 250.5f);
    // The height was refused as "abc" and typed back, so it must come out as it was.
    EXPECT_FLOAT_EQ(doc->segmSize[1], 1000.0f);
    EXPECT_FLOAT_EQ(doc->overlapY, 2.0f);
}

TEST_F(SetupDialogs, SizeAndScaleRefusesSizesAndPercentagesThatAreNotAbove0OrBeyond100Metres)
{
    doc->measuredSize[0] = 80, doc->measuredSize[1] = 40;
    doc->SetModeWord1(0x800);
    const std::vector<Refusal> cases = {
        {ID_METRIC_NEWWIDTH, "-50", "\"-50\" is out of range. " + kSize},
        {ID_METRIC_NEWWIDTH, "1e30", "\"1e30\" is not a number. " + kSize},
        {ID_METRIC_NEWHEIGHT, "0", "\"0\" is out of range. " + kSize},
        {ID_METRIC_SELPERCENT, "abc", "\"abc\" is not a number. Type a percentage above 0."},
        {ID_METRIC_NATPERCENT, "-3", "\"-3\" is out of range. Type a percentage above 0."},
        // 80 mm of a 300 mm drawing made 30 m wide: the drawing would be 112.5 m.
        {ID_METRIC_NEWWIDTH, "30000", "The drawing would be larger than 100 m. Type a smaller size."},
    };
    dlgmetric d(nullptr, -1, "Size", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    int r = RefuseThenTake(d, ID_METRIC_OK, cases, {{ID_METRIC_NEWWIDTH, "139,45"}});
    EXPECT_EQ(r, 1);
    EXPECT_NEAR(doc->measuredSize[0], 139.45, 1e-4);
    // The factor is 139.45 / 80, about 1.743, which makes the drawing about 522.94 x 348.63 mm.
    // The tolerance allows for float rounding.
    EXPECT_NEAR(doc->size[0], 300 * 139.45 / 80, 1e-3);
    EXPECT_NEAR(doc->size[1], 200 * 139.45 / 80, 1e-3);
}

TEST_F(SetupDialogs, SignSizeRefusesSizesThatAreNotLengths)
{
    const std::vector<Refusal> cases = {
        {ID_SIGN_WIDTH, "0", "\"0\" is out of range. " + kSize},
        {ID_SIGN_WIDTH, "abc", "\"abc\" is not a number. " + kSize},
        {ID_SIGN_HEIGHT, "200000", "\"200000\" is out of range. " + kSize},
        {ID_SIGN_HEIGHT, "1e30", "\"1e30\" is not a number. " + kSize},
    };
    dlgsignsize d(nullptr, -1, "Sign", wxPoint(40, 40), wxDefaultSize, wxCAPTION, doc.get());
    // Proportions are not switched on here, so the two entries stand alone: coupled, a height of
    // 80 would have changed the width to 120.
    int r = RefuseThenTake(d, ID_SIGN_OK, cases, {{ID_SIGN_WIDTH, "150,5"}, {ID_SIGN_HEIGHT, "80"}});
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(doc->size[0], 150.5f);
    EXPECT_FLOAT_EQ(doc->size[1], 80.0f);
}

} // namespace
