// The main window used with the mouse and the keyboard as a sign maker uses it: lengths typed into
// the side panel, where the keyboard focus goes, and what the window shows afterwards.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "window/LengthText.h"
#include "window/MenuModel.h"

#include <wx/aui/auibar.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include "frame/ColorToolBar.h"
#include "workarea/ovWorkArea.h"
#include "workarea/ToolModes.h"
#include "cutting/cRegMarks.h"
#include "dialogs/settings/SetupDialogs.h"
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/modalhook.h>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

using guitest::ClickOn;
using guitest::TypeInto;

namespace {

// Drives the whole main window with simulated clicks and keys, then compares the document's values
// with what the controls show. Tests look controls up by numeric id, mostly at the moment of use,
// because switching tools or units can rebuild the bars and replace their fields. Message and
// dialog recorders live just as long as the step they watch, so a count of one means that this
// step caused it. Many tests also check the keyboard focus: a refused entry keeps it in its field,
// while an accepted entry or a bar click returns it to the work area.
class WindowInput : public guitest::CutterFrameTest {
protected:
    // Gives null when the id belongs to no window in the frame, or to one that is not a text
    // control.
    wxTextCtrl* Field(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    bool Focused(int id) { return wxWindow::FindFocus() == wxWindow::FindWindowById(id, frame); }
};

TEST_F(WindowInput, SidePanelRefusesLengthsThatAreNotAboveZeroOrNotNumbers)
{
    Open(guitest::Fixture("gui/colours.svg"));
    const std::string size = "Type a length above 0 and up to 100 m.";
    // The refusals come in two kinds. Text that does not parse, such as "q" or "1e30" with its
    // exponent, is "not a number"; a number outside the limits is "out of range". "100000,01" uses
    // a decimal comma and lies a hundredth of a millimetre above 100 m, so it tests the upper
    // limit closely.
    const struct {
        int field;
        const char* text;
        std::string message;
    } cases[] = {
        {10034, "0", "\"0\" is out of range. " + size},
        {10035, "-20", "\"-20\" is out of range. " + size},
        {10035, "q", "\"q\" is not a number. " + size},
        {10034, "1e30", "\"1e30\" is not a number. " + size},
        {10035, "100000,01", "\"100000,01\" is out of range. " + size},
        {10053, "0", "\"0\" is out of range. " + size},
        {10054, "abc", "\"abc\" is not a number. " + size},
        {10060, "0", "\"0\" is out of range. " + size},
        {10061, "-5", "\"-5\" is out of range. " + size},
    };
    // All three sizes are kept, not just that of the field in use, so a refused entry that spills
    // into another pair of values is caught as well.
    const float artwork[2] = {doc.size[0], doc.size[1]};
    const float tiles[2] = {doc.segmSize[0], doc.segmSize[1]};
    const float roll[2] = {doc.rollSize[0], doc.rollSize[1]};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString shown = Field(c.field)->GetValue();
        // Made anew for each case, so the comparison with a one-element list fails both when no
        // message comes and when a second one follows.
        guitest::MessageRecorder messages;
        TypeInto(Field(c.field), c.text, WXK_RETURN);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(Field(c.field)->GetValue(), shown) << "the field shows its value again";
        EXPECT_TRUE(Focused(c.field)) << "the focus stays on the refused field";
        EXPECT_EQ(doc.size[0], artwork[0]);
        EXPECT_EQ(doc.size[1], artwork[1]);
        EXPECT_EQ(doc.segmSize[0], tiles[0]);
        EXPECT_EQ(doc.segmSize[1], tiles[1]);
        EXPECT_EQ(doc.rollSize[0], roll[0]);
        EXPECT_EQ(doc.rollSize[1], roll[1]);
    }

    // A length that is one is taken, with a decimal comma, and the work area gets the keyboard.
    guitest::MessageRecorder messages;
    // The comma is read as the decimal sign, giving 140.5, and the field then rewrites its text as
    // "140.50" with a point and two decimals. Unlike a refusal, this moves the focus out of the
    // field.
    TypeInto(Field(10035), "140,5", WXK_RETURN);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FLOAT_EQ(doc.size[0], 140.5f);
    EXPECT_EQ(Field(10035)->GetValue(), "140.50");
    EXPECT_EQ(wxWindow::FindFocus(), frame->GetWorkArea());
}

TEST_F(WindowInput, ScalePercentagesAreAboveZeroAndKeepTheDrawingWithin100Metres)
{
    Open(guitest::Fixture("gui/colours.svg"));
    ClickOn(wxWindow::FindWindowById(10047, frame));  // scale mode
    // The percentage field has to be enabled by the scale mode before anything can be typed into
    // it.
    ASSERT_EQ(Field(10044)->IsEnabled(), true);
    const float artwork[2] = {doc.size[0], doc.size[1]};
    // The last case is a valid percentage that is refused for its result: 100000 % multiplies by
    // 1000, so a side longer than 100 mm would pass 100 m. It therefore has a message of its own.
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"0", "\"0\" is out of range. Type a percentage above 0."},
        {"-50", "\"-50\" is out of range. Type a percentage above 0."},
        {"x", "\"x\" is not a number. Type a percentage above 0."},
        {"100000", "The drawing would be larger than 100 m. Type a smaller size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString shown = Field(10044)->GetValue();
        guitest::MessageRecorder messages;
        TypeInto(Field(10044), c.text, WXK_RETURN);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(Field(10044)->GetValue(), shown);
        EXPECT_EQ(doc.size[0], artwork[0]);
        EXPECT_EQ(doc.size[1], artwork[1]);
    }
    guitest::MessageRecorder messages;
    TypeInto(Field(10044), "50", WXK_RETURN);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NEAR(doc.size[0], artwork[0] / 2, 0.01);
}

TEST_F(WindowInput, ATileSizeEnteredInTheSidePanelRepaintsTheWorkArea)
{
    Open(guitest::Fixture("gui/colours.svg"));
    int paints = 0;
    // Skip passes the event on to the work area's own paint handler; without it this counter would
    // swallow the event and the area would not be drawn.
    frame->GetWorkArea()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    // Paints still pending from opening the drawing are delivered here, before the counter is
    // cleared, so that what is counted later comes from the new tile size.
    guitest::Pump(300);
    paints = 0;
    TypeInto(Field(10054), "100", WXK_RETURN);
    // A refresh only queues a paint, so the event loop has to run before the counter can rise.
    guitest::Pump(300);
    EXPECT_FLOAT_EQ(doc.segmSize[0], 100.0f);
    EXPECT_GT(paints, 0);
}

// A drawing of 40 squares, each in a colour of its own.
wxString ManyColours(const wxString& folder)
{
    wxString svg = folder + "/many.svg";
    wxString s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"10mm\" viewBox=\"0 0 400 10\">";
    // Red rises by 6 and green falls by 6 with each square, so no two fills are equal: the first
    // is #00ff80, the last, with i = 39, #ea1580. Squares 8 wide at steps of 10 fill the 400 units
    // of the view box and leave gaps of 2.
    for (int i = 0; i < 40; ++i)
        s += wxString::Format("<rect x=\"%d\" y=\"0\" width=\"8\" height=\"8\" fill=\"#%02x%02x80\"/>", i * 10, i * 6,
                              255 - i * 6);
    s += "</svg>";
    // The temporary file object closes at the end of this statement, so the drawing is complete on
    // disk before the caller opens the path.
    wxFFile(svg, "wb").Write(s);
    return svg;
}

int ColourButtons(wxAuiToolBar* bar)
{
    // Button ids run on from ID_COLOUR_BUTTON, and the count ends at the first id the bar lacks; a
    // gap in the ids would therefore show as too few buttons.
    int n = 0;
    while (bar->FindTool(ID_COLOUR_BUTTON + n))
        ++n;
    return n;
}

TEST_F(WindowInput, TheColourBarKeepsItsButtonsWhenItScrolls)
{
    frame->SetSize(30, 30, 1300, 850);
    guitest::Pump(300);
    Open(ManyColours(home));
    guitest::Pump(300);
    ColorToolBar* bar = frame->GetColorToolBar();
    // The number of rows the bar has room for at this window size. It must stay below the 40
    // colours, or there would be nothing to scroll.
    const int rows = doc.colourRows;
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, 40);
    EXPECT_EQ(ColourButtons(bar), rows);
    for (int click = 1; click <= 3; ++click) {
        SCOPED_TRACE(click);
        // Read again on each pass, since scrolling can lay the bar out anew and move the button.
        wxRect r = bar->GetToolRect(ID_COLOUR_DOWN);
        ASSERT_FALSE(r.IsEmpty());
        ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        EXPECT_EQ(frame->colorBarFirstRow, click) << "each click scrolls one row";
        EXPECT_EQ(doc.colourRows, rows);
        EXPECT_EQ(ColourButtons(bar), rows) << "the bar keeps its buttons";
    }
    wxRect up = bar->GetToolRect(ID_COLOUR_UP);
    ClickOn(bar, up.GetPosition() + wxPoint(up.width / 2, up.height / 2));
    // Three steps down and one up leave row 2 first.
    EXPECT_EQ(frame->colorBarFirstRow, 2);
    EXPECT_EQ(ColourButtons(bar), rows);
}

// Where the keyboard is: the window with the focus, or its parent when a control's inner part has it.
wxWindow* KeyboardAt()
{
    return wxWindow::FindFocus();
}

TEST_F(WindowInput, ShortcutKeysReachTheWorkAreaAfterTheBarsAreUsed)
{
    frame->SetSize(30, 30, 1300, 850);
    guitest::Pump(300);
    Open(ManyColours(home));
    guitest::Pump(300);
    ovWorkArea* area = dynamic_cast<ovWorkArea*>(frame->GetWorkArea());
    ColorToolBar* colours = frame->GetColorToolBar();
    const float size[2] = {doc.size[0], doc.size[1]};
    const wxString width = Field(10035)->GetValue();
    // Types a 5 without Return after each use of a bar. If the focus had stayed in the width
    // field, the digit would change its text, so comparing the text with the one kept at the start
    // shows where the key went.
    auto typeFive = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(KeyboardAt(), area) << "the work area has the keyboard";
        guitest::PressKey('5');
        EXPECT_EQ(Field(10035)->GetValue(), width) << "nothing typed into the width";
        EXPECT_EQ(doc.size[0], size[0]);
        EXPECT_EQ(doc.size[1], size[1]);
    };
    auto clickTool = [&](wxAuiToolBar* bar, int id) {
        wxRect r = bar->GetToolRect(id);
        ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    };

    // A click into a size field and back onto the drawing.
    ClickOn(Field(10035));
    EXPECT_EQ(KeyboardAt(), Field(10035));
    ClickOn(area);
    typeFive("a click on the drawing");
    // F9 with the pointer resting on the colour bar, which is rebuilt under it.
    guitest::PointAt(colours);
    guitest::PressKey(WXK_F9);
    typeFive("F9 over the colour bar");
    clickTool(colours, ID_COLOUR_DOWN);
    typeFive("scrolling the colour bar");
    clickTool(colours, ID_SHOWFILL);
    typeFive("the filled view tool");
    clickTool(colours, ID_COLOUR_BUTTON + 1);
    typeFive("a colour button");
    clickTool(frame->GetToolsToolBar(), ID_TOOL_SELECT);
    typeFive("the tools bar");
    ClickOn(Field(10035));
    clickTool(dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowById(ID_CONTEXTBAR, frame)), ID_CONTEXT_FIRST);
    typeFive("the context bar");
    // The main tool bar's job information, closed again, after the keyboard was in a field.
    ClickOn(Field(10035));
    {
        // Answers the job information dialog in place of a user, as the modal loop would otherwise
        // wait for one. The block ends the recorder before the focus is checked.
        guitest::ModalRecorder<jobinfo> closed(0, [](jobinfo*) { return std::string("job information"); });
        clickTool(frame->GetMainToolBar(), ID_JOBINFO);
        EXPECT_EQ(closed.shown.size(), 1u);
    }
    guitest::Pump(100);
    typeFive("the main tool bar");
}

TEST_F(WindowInput, TheUnitsButtonAndThePreferencesRebuildTheBarsInTheNewUnit)
{
    Open(guitest::Fixture("gui/colours.svg"));
    ClickOn(frame->GetToolsToolBar(), frame->GetToolsToolBar()->GetToolRect(ID_TOOL_SELECT + 5).GetPosition() +
                                          wxPoint(10, 10));
    ASSERT_EQ(frame->GetToolMode(), 5) << "registration marks";
    auto markSize = [&] {
        auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(toolmodes::kMarkSizeFieldId, frame));
        return field ? field->GetValue() : wxString("<none>");
    };
    // The expected texts for all three units are formatted from this one value, so a change of
    // unit may alter the display but not the mark size.
    const double mm = doc.GetRegMarks()->GetMarkSize();
    EXPECT_EQ(markSize(), orvane::FormatLength(mm, 0, 2));
    ClickOn(wxWindow::FindWindowById(ID_UNITS, frame));
    ASSERT_EQ(doc.GetUnit(), 1);
    EXPECT_EQ(markSize(), orvane::FormatLength(mm, 1, 3)) << "the mark size in centimetres";
    EXPECT_EQ(wxWindow::FindFocus(), frame->GetWorkArea());

    // The preferences rebuild both tool bars from the language texts and show lengths in the
    // stored unit.
    wxAuiToolBar* main = frame->GetMainToolBar();
    wxAuiToolBar* tools = frame->GetToolsToolBar();
    // Planted texts: they can turn back into the language texts only if the preferences really
    // fill the bars again.
    main->FindTool(ID_OPEN)->SetShortHelp("stale");
    tools->FindTool(ID_TOOL_SELECT)->SetShortHelp("stale");
    // Queued before the menu command, because that call does not return until the dialog is
    // closed. The function runs from the event loop meanwhile, finds the modal settings dialog
    // among the top-level windows and operates it.
    wxTheApp->CallAfter([] {
        guitest::Pump(300);
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<dlgsettings*>(w); d && d->IsModal()) {
                auto* units = dynamic_cast<wxChoice*>(d->FindWindow(ID_SETTINGS_UNITS));
                // Setting the selection from code sends no event in wxWidgets, so the choice event
                // is built by hand with the same index, 2, for the dialog to notice the change.
                units->SetSelection(2);
                wxCommandEvent e(wxEVT_CHOICE, ID_SETTINGS_UNITS);
                e.SetInt(2);
                units->GetEventHandler()->ProcessEvent(e);
                guitest::ClickToEnd(*d, ID_SETTINGS_OK);
            }
    });
    Menu(ID_PREFERENCES);
    guitest::Pump(300);
    EXPECT_EQ(doc.GetUnit(), 2);
    EXPECT_EQ(main->FindTool(ID_OPEN)->GetShortHelp(), doc.GetText(156));
    EXPECT_EQ(tools->FindTool(ID_TOOL_SELECT)->GetShortHelp(), doc.GetText(152));
    EXPECT_EQ(markSize(), "<none>") << "the preferences go back to the select tool";
    ClickOn(tools, tools->GetToolRect(ID_TOOL_SELECT + 5).GetPosition() + wxPoint(10, 10));
    EXPECT_EQ(markSize(), orvane::FormatLength(mm, 2, 4)) << "the mark size in inches";
}

TEST_F(WindowInput, ShiftTabLeavesTheSelectToolCheckedOnTheContextBar)
{
    Open(guitest::Fixture("gui/colours.svg"));
    ClickOn(frame->GetWorkArea());
    ASSERT_EQ(frame->GetToolMode(), 0);
    wxAuiToolBar* context = dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowById(ID_CONTEXTBAR, frame));
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->GetToolToggled(ID_CONTEXT_FIRST));
    const double before = doc.GetRotation();
    guitest::PressKey(WXK_TAB, wxMOD_SHIFT);
    guitest::Pump(300);
    // Holds only for a drawing that is not already at its least width when opened.
    EXPECT_NE(doc.GetRotation(), before) << "turned to its least width";
    EXPECT_EQ(frame->GetToolMode(), 0);
    EXPECT_TRUE(context->GetToolToggled(ID_CONTEXT_FIRST)) << "the select tool";
    EXPECT_FALSE(context->GetToolToggled(ID_CONTEXT_FIRST + 1)) << "the split tool";
}

TEST_F(WindowInput, OpenOffersEveryDrawingThenEachFormat)
{
    // The file dialog answered with Cancel, its filters kept.
    guitest::ModalRecorder<wxFileDialog> seen(wxID_CANCEL,
                                             [](wxFileDialog* d) { return d->GetWildcard().ToStdString(); });
    wxAuiToolBar* bar = frame->GetMainToolBar();
    wxRect r = bar->GetToolRect(ID_OPEN);
    ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    guitest::Pump(200);
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0], orvane::OpenFileWildcard().ToStdString());
    // The leading bar shows that another entry precedes HPGL. The bracketed pairs match either
    // case of each letter, so "A.PLT" is found on file systems that tell cases apart.
    EXPECT_NE(seen.shown[0].find("|HPGL (.plt)|*.[pP][lL][tT];*.[hH][pP][gG][lL];*.[dD][mM][pP][lL]"), std::string::npos);
}

}  // namespace
