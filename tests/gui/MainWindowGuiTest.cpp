// The main window in a real frame: panes and bars, the side panel's fields, the colour bar, the
// shortcut keys, dropped files, the controls read by id, maximising, and the window's place.
#include "GuiTestUtil.h"
#include "document/cDocument.h"
#include "frame/ColorToolBar.h"
#include "frame/cGui.h"
#include "device/cPort.h"
#include "settings/cXmlStore.h"
#include "workarea/ovWorkArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/aui/aui.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>

#include <memory>
#include <set>
#include <thread>

namespace {

wxString Fixture(const char* name) { return wxString(ORVANE_TEST_FIXTURES) + "/" + name; }

// The program's main window on the document, with a cutter configured and the five-colour sign
// opened.
struct MainWindow {
    wxString data = guitest::FreshHome();
    std::unique_ptr<cDocument> doc = std::make_unique<cDocument>();
    cGui* frame = nullptr;
    // Toolkit messages go to the test's output, not into message boxes.
    wxLogStderr log;
    wxLog* previousLog = wxLog::SetActiveTarget(&log);

    explicit MainWindow(const char* file = "gui/colours.svg", const std::string& extra = "")
    {
        wxFileName::Mkdir(data, 0700, wxPATH_MKDIR_FULL);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneConfig>\n"
                          "  <Manufacturer>Roland</Manufacturer>\n  <PlotterName>Roland GX-24</PlotterName>\n"
                          "  <PortName>" + (data + "/out.bin").ToStdString() + "</PortName>\n"
                          "  <DeviceType>6</DeviceType>\n  <Language>English</Language>\n"
                          "  <MetricsType>0</MetricsType>\n  <SegmSizeX>600</SegmSizeX>\n"
                          "  <SegmSizeY>5000</SegmSizeY>\n  <RollSizeX>600</RollSizeX>\n  <RollSizeY>5000</RollSizeY>\n" +
                          extra + "</OrvaneConfig>\n";
        wxFFile(data + "/config.xml", "wb").Write(xml.data(), xml.size());
        doc->SetFrameFactory([](cDocument* d) -> cMainFrameLink* {
            return new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN, d);
        });
        doc->InitDocument();
        frame = dynamic_cast<cGui*>(doc->GetMainFrame());
        if (!frame)
            return;
        frame->SetSize(30, 30, 1300, 850);
        frame->Show();
        frame->Raise();
        guitest::Pump(300);
        if (file)
            doc->OpenFile(Fixture(file));
        guitest::Pump(300);
    }
    ~MainWindow()
    {
        if (wxWindow::FindWindowById(ID_MAINFRAME) == frame && frame) {
            frame->Close(true);
            guitest::Pump(200, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
        }
        doc->ExitDocument();
        wxLog::SetActiveTarget(previousLog);
    }
    template <class T> T* Find(int id) { return dynamic_cast<T*>(wxWindow::FindWindowById(id)); }
    std::set<int> Active()
    {
        std::set<int> a;
        for (int i = 0; i < doc->GetColourCount(); ++i)
            if (doc->GetColourEntry(i)->flags & 1)
                a.insert(i);
        return a;
    }
    // Clicks the middle of a tool of a tool bar.
    void ClickTool(wxAuiToolBar* bar, int id, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        wxRect r = bar->GetToolRect(id);
        sim.MouseMove(bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
        guitest::Pump(50);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        if (modifiers & wxMOD_SHIFT)
            sim.KeyUp(WXK_SHIFT);
        guitest::Pump(300);
    }
    void Type(int id, const char* text, bool enter)
    {
        wxTextCtrl* t = Find<wxTextCtrl>(id);
        t->SetFocus();
        t->SelectAll();
        guitest::Pump(50);
        wxUIActionSimulator sim;
        sim.Text(text);
        if (enter)
            sim.Char(WXK_RETURN);
        guitest::Pump(300);
    }
    void Key(int key, int modifiers = wxMOD_NONE)
    {
        frame->GetWorkArea()->SetFocus();
        guitest::Pump(50);
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        guitest::Pump(200);
    }
};

TEST(MainWindow, PanesBarsTitleStatusAndMenus)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    for (int id : {ID_MAINTOOLBAR, ID_STATUSBAR, ID_TOOLSBAR, ID_SIDEPANEL, ID_CONTEXTBAR, ID_COLOURBAR, ID_WORKAREA})
        EXPECT_TRUE(wxWindow::FindWindowById(id)) << id;
    for (const char* pane : {"top", "float", "main", "color", "panel", "workarea"})
        EXPECT_TRUE(w.frame->GetAuiManager()->GetPane(pane).IsOk()) << pane;
    EXPECT_EQ(w.frame->GetTitle(), "Orvane Tessaline 1 - " + Fixture("gui/colours.svg"));
    EXPECT_EQ(w.Find<wxStatusBar>(ID_STATUSBAR)->GetStatusText(0),
              "Roland - Roland GX-24 @ " + w.data + "/out.bin");

    wxMenuBar* bar = w.frame->GetMenuBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_TRUE(bar->FindItem(1421)) << "the GX-24 offers the Roland contour cut";
    EXPECT_FALSE(bar->FindItem(1422));
    wxMenuItem* recent = bar->FindItem(ID_RECENT1);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->GetItemLabelText(), "1 " + Fixture("gui/colours.svg"));

    // The five colours of the sign, all active; the tools bar shows the select tool.
    ColorToolBar* colours = w.frame->GetColorToolBar();
    EXPECT_EQ(w.doc->GetColourCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(colours->FindTool(ID_COLOUR_BUTTON + i)) << i;
        EXPECT_TRUE(colours->GetToolToggled(ID_COLOUR_BUTTON + i)) << i;
    }
    EXPECT_FALSE(colours->FindTool(ID_COLOUR_BUTTON + 5));
    EXPECT_FALSE(colours->FindTool(ID_COLOUR_UP));
    EXPECT_TRUE(w.frame->GetToolsToolBar()->GetToolToggled(ID_TOOL_SELECT));

    // The side panel shows the sign's size in millimetres.
    EXPECT_EQ(w.Find<wxTextCtrl>(10035)->GetValue(), "280.00");
    EXPECT_EQ(w.Find<wxTextCtrl>(10034)->GetValue(), "100.00");
    EXPECT_EQ(w.Find<wxWindow>(10033)->GetLabel(), w.doc->GetText(1));
    EXPECT_TRUE(w.Find<wxRadioButton>(10036)->GetValue());
}

TEST(MainWindow, TypedWidthChangesTheSizeAndTheUnitButtonSwitchesToInch)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    w.Type(10035, "140,5", true);
    EXPECT_FLOAT_EQ(w.doc->size[0], 140.5f);
    EXPECT_EQ(w.Find<wxTextCtrl>(10035)->GetValue(), "140.50");

    // Typing in the height with proportional resizing on fills the width as the user types.
    w.doc->SetProportional(1);
    w.Type(10034, "50", false);
    double expect = 50 * w.doc->GetAspectRatio();
    EXPECT_NEAR(w.frame->ReadLengthField(nullptr, 10035), expect, 0.01);
    // A program's own write never moves the partner field.
    wxString width = w.Find<wxTextCtrl>(10035)->GetValue();
    w.frame->GetWorkArea()->SetFocus();
    guitest::Pump(50);
    w.frame->WriteLengthField(nullptr, 10034, 10);
    EXPECT_EQ(w.Find<wxTextCtrl>(10035)->GetValue(), width);

    wxCommandEvent units(wxEVT_BUTTON, ID_UNITS);
    for (int i = 0; i < 2; ++i)
        w.frame->GetEventHandler()->ProcessEvent(units);
    EXPECT_EQ(w.doc->GetUnit(), 2);
    EXPECT_EQ(w.doc->decimals, 4);
    EXPECT_EQ(w.Find<wxWindow>(ID_UNITS)->GetLabel(), "inch");
    EXPECT_EQ(w.Find<wxTextCtrl>(10060)->GetValue(), "196.8504");
    w.frame->GetEventHandler()->ProcessEvent(units);
    EXPECT_EQ(w.Find<wxWindow>(ID_UNITS)->GetLabel(), "mm");
}

TEST(MainWindow, ColourButtonsChooseTheColoursToCut)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    ColorToolBar* bar = w.frame->GetColorToolBar();
    w.frame->shiftHeld = w.frame->controlHeld = 0;
    w.ClickTool(bar, ID_COLOUR_BUTTON + 2);
    EXPECT_EQ(w.Active(), std::set<int>{2});
    EXPECT_EQ(w.doc->sizeIsColourSize, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetToolToggled(ID_COLOUR_BUTTON + i), i == 2) << i;
    EXPECT_EQ(w.Find<wxWindow>(10033)->GetLabel(), w.doc->GetText(2));

    // With Shift held another colour is added, and taken away again.
    w.frame->shiftHeld = 1;
    w.ClickTool(bar, ID_COLOUR_BUTTON + 4);
    EXPECT_EQ(w.Active(), (std::set<int>{2, 4}));
    w.frame->shiftHeld = 1;
    w.ClickTool(bar, ID_COLOUR_BUTTON + 4);
    EXPECT_EQ(w.Active(), std::set<int>{2});

    w.ClickTool(bar, ID_ALLCOLOURS);
    EXPECT_EQ(w.Active().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(bar->GetToolToggled(ID_COLOUR_BUTTON + i)) << i;
}

TEST(MainWindow, ShortcutKeysSelectToolModes)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    w.Key('W');
    EXPECT_EQ(w.frame->GetToolMode(), 1);
    EXPECT_TRUE(w.frame->GetToolsToolBar()->GetToolToggled(ID_TOOL_SELECT + 1));
    w.Key('R');
    EXPECT_EQ(w.frame->GetToolMode(), 3);
    EXPECT_EQ(w.doc->GetModeWord1(), 0x2u);
    w.Key('Q', wxMOD_SHIFT);
    EXPECT_EQ(w.frame->GetToolMode(), 0);
    // Space walks through tiles, marks and weed lines.
    std::vector<int> modes;
    for (int i = 0; i < 4; ++i) {
        w.Key(' ');
        modes.push_back(w.frame->GetToolMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 5, 4, 1}));
    // F9 switches the outline view, and the colour bar's tool follows.
    uint8_t wire = w.frame->GetWireframe();
    w.Key(WXK_F9);
    EXPECT_NE(w.frame->GetWireframe(), wire);
    EXPECT_EQ(w.frame->GetColorToolBar()->GetToolToggled(ID_SHOWFILL), w.frame->GetWireframe() == 0);
    // Control+Space steps through the colours.
    w.Key(' ', wxMOD_CONTROL);
    EXPECT_EQ(w.Active(), std::set<int>{0});
    w.Key(' ', wxMOD_CONTROL);
    EXPECT_EQ(w.Active(), std::set<int>{1});
    // TAB turns the artwork a quarter.
    double before = w.doc->GetRotation();
    w.frame->shiftHeld = w.frame->controlHeld = 0;
    w.Key(WXK_TAB);
    EXPECT_NE(w.doc->GetRotation(), before);
    // Keys typed in a side-panel field stay there.
    w.Type(10035, "q", false);
    EXPECT_EQ(w.frame->GetToolMode(), 1);
}

TEST(MainWindow, MenuBarRebuiltFromItsOwnHandler)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    wxMenuBar* before = w.frame->GetMenuBar();
    ASSERT_TRUE(before->FindItem(ID_RECENT1));
    int calls = 0;
    w.frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) {
        ++calls;
        // A handler that changes the cutter or the language rebuilds the bar, maybe twice.
        w.frame->BuildMenuBar();
        w.frame->BuildMenuBar();
        // The bar whose item is being handled is still whole.
        EXPECT_EQ(before->GetMenuCount(), 5u);
        EXPECT_TRUE(before->FindItem(ID_RECENT1));
    }, ID_RECENT1);
    EXPECT_TRUE(w.frame->ProcessCommand(ID_RECENT1));
    EXPECT_EQ(calls, 1);
    guitest::Pump(100);
    EXPECT_NE(w.frame->GetMenuBar(), before);
    EXPECT_TRUE(w.frame->GetMenuBar()->FindItem(ID_RECENT1));
}

TEST(MainWindow, NoDrawingNoShortcuts)
{
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    w.doc->ClearDocument();
    ASSERT_FALSE(w.doc->IsLoaded());
    w.Key('R');
    w.Key(WXK_F9);
    EXPECT_EQ(w.frame->GetToolMode(), 0);
}

TEST(MainWindow, DroppedFilesOpenTheFirst)
{
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(w.frame->GetWorkArea()->GetDropTarget());
    ASSERT_TRUE(target);
    wxArrayString names;
    names.Add(Fixture("gui/colours.svg"));
    names.Add(Fixture("svg/editor-layers.svg"));
    EXPECT_TRUE(target->OnDropFiles(5, 5, names));
    EXPECT_EQ(w.doc->GetFileName(), Fixture("gui/colours.svg"));
    wxArrayString missing;
    missing.Add(w.data + "/no such file.svg");
    EXPECT_TRUE(target->OnDropFiles(5, 5, missing));
    EXPECT_EQ(w.doc->GetFileName(), Fixture("gui/colours.svg"));
}

TEST(MainWindow, ControlsByIdAndTheirNeutralValues)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    cGui& g = *w.frame;
    const int none = 29999;
    EXPECT_EQ(g.ReadLengthField(nullptr, none), 0.0);
    EXPECT_EQ(g.ReadLengthSpin(nullptr, none), 0.0);
    EXPECT_EQ(g.GetFieldInt(nullptr, none), 0);
    EXPECT_EQ(g.GetSpinValueById(nullptr, none), 0);
    EXPECT_FALSE(g.GetCheckById(nullptr, none));
    EXPECT_EQ(g.GetFieldCString(nullptr, none), "");
    g.WriteLengthField(nullptr, none, 1);
    g.SetFieldInt(nullptr, none, 1);
    g.EnableById(nullptr, none, false);
    g.SetLabelById(nullptr, none, "x");

    // Each program write raises the field's text event once.
    int events = 0;
    wxTextCtrl* f = w.Find<wxTextCtrl>(10053);
    f->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) { ++events; e.Skip(); });
    g.WriteLengthField(nullptr, 10053, 12.345);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(f->GetValue(), "12.35");
    g.SetFieldText(nullptr, 10053, "42abc");
    EXPECT_EQ(g.GetFieldInt(nullptr, 10053), 42);
    g.SetFieldCString(nullptr, 10053, std::string(600, 'k').c_str());
    std::string first = g.GetFieldCString(nullptr, 10053);
    g.SetFieldText(nullptr, 10053, "second");
    EXPECT_EQ(first.size(), 600u) << "the caller's copy stays";
    EXPECT_EQ(g.GetFieldCString(nullptr, 10053), "second");

    // A spin length outside the control's range leaves it as it is; one read back untouched is the
    // length written, not its rounded picture.
    wxSpinCtrlDouble* spin = g.CreateSpinCtrlDouble(g.GetSidePanel(), 29990, 0, 100, 0.01);
    EXPECT_GE(spin->GetSize().x, 95);
    EXPECT_GE(spin->GetSize().x, spin->GetBestSize().x) << "both buttons show";
    g.WriteLengthSpin(nullptr, 29990, 12.345);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 12.35);
    EXPECT_EQ(spin->GetTextValue(), "12.35");
    g.WriteLengthSpin(nullptr, 29990, 500);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 12.35);
    EXPECT_DOUBLE_EQ(g.ReadLengthSpin(nullptr, 29990), 12.345);
    spin->SetValue(7.25);
    EXPECT_DOUBLE_EQ(g.ReadLengthSpin(nullptr, 29990), 7.25);
    spin->Destroy();

    EXPECT_EQ(cGui::StoreDialogPosition(), w.Find<wxWindow>(10032)->GetScreenPosition());
}

TEST(MainWindow, MaximiseAndRestoreKeepThePanelAndColourBar)
{
    MainWindow w;
    ASSERT_TRUE(w.frame);
    w.frame->Maximize(true);
    guitest::Pump(500);
    w.frame->Maximize(false);
    w.frame->SetSize(30, 30, 1000, 700);
    guitest::Pump(500);
    EXPECT_TRUE(w.frame->GetSidePanel()->IsShownOnScreen());
    EXPECT_TRUE(w.Find<wxTextCtrl>(10035)->IsEnabled());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(w.frame->GetColorToolBar()->FindTool(ID_COLOUR_BUTTON + i)) << i;
    w.Type(10035, "200", true);
    EXPECT_FLOAT_EQ(w.doc->size[0], 200.0f);
}

TEST(MainWindow, ManyColoursScrollInsideTheTable)
{
    // 40 colours in a bar with room for fewer: the buttons page through the table.
    wxString dir = guitest::FreshHome();
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    wxString svg = dir + "/many.svg";
    {
        wxString s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"10mm\" viewBox=\"0 0 400 10\">";
    for (int i = 0; i < 40; ++i)
        s += wxString::Format("<rect x=\"%d\" y=\"0\" width=\"8\" height=\"8\" fill=\"#%02x%02x80\"/>", i * 10, i * 6, 255 - i * 6);
    s += "</svg>";
    wxFFile(svg, "wb").Write(s);
    }
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    w.frame->SetSize(30, 30, 1000, 600);
    guitest::Pump(300);
    w.doc->OpenFile(svg);
    guitest::Pump(300);
    ColorToolBar* bar = w.frame->GetColorToolBar();
    int rows = w.doc->colourRows;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 40);
    EXPECT_TRUE(bar->FindTool(ID_COLOUR_UP));
    EXPECT_TRUE(bar->FindTool(ID_COLOUR_DOWN));
    EXPECT_TRUE(bar->FindTool(ID_COLOUR_BUTTON + rows - 1));
    EXPECT_FALSE(bar->FindTool(ID_COLOUR_BUTTON + rows));
    wxCommandEvent down(wxEVT_MENU, ID_COLOUR_DOWN);
    for (int i = 0; i < 60; ++i)
        bar->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(w.frame->colorBarFirstRow, 40 - rows);
    // A plain click on the last button makes the last colour the only one.
    w.frame->shiftHeld = w.frame->controlHeld = 0;
    w.ClickTool(bar, ID_COLOUR_BUTTON + rows - 1);
    EXPECT_EQ(w.Active(), std::set<int>{39});
}

// Writes a drawing into the window's data folder and opens it: the work area that shows it.
ovWorkArea* OpenInWindow(MainWindow& w, const wxString& name, const wxString& text)
{
    const wxString file = w.data + "/" + name;
    wxFFile(file, "wb").Write(text);
    EXPECT_EQ(w.doc->OpenFile(file), 1);
    guitest::Pump(500);
    return dynamic_cast<ovWorkArea*>(w.frame->GetWorkArea());
}

// The work area painted afresh, as its window shows it.
wxImage ShownPixels(wxWindow* area)
{
    area->Refresh();
    area->Update();
    guitest::Pump(300);
    const wxSize size = area->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxClientDC dc(area);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    return shot.ConvertToImage();
}

// The work area as the window shows it: a drawing with a hole, overlapping fills, an outline, a
// selection, several colours and some thousand small dots is painted as filling every object
// through the toolkit's own paths, one at a time, paints it (up to the smoothing of edge pixels),
// and painted afresh whenever the view, the drawing or its colours change.
TEST(MainWindow, WorkAreaPaintsEveryObjectAsTheToolkitFillsIt)
{
    wxString s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120mm\" height=\"80mm\" viewBox=\"0 0 120 80\">"
                 "<path fill=\"#d02020\" fill-rule=\"evenodd\" d=\"M5 5H70V60H5Z M20 20H50V45H20Z\"/>"
                 "<circle cx=\"60\" cy=\"50\" r=\"18\" fill=\"#20a040\"/>"
                 "<ellipse cx=\"90\" cy=\"30\" rx=\"22\" ry=\"12\" fill=\"#2040c0\"/>"
                 "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"0.5\" d=\"M10 70C40 50 80 90 110 70\"/>";
    const char* dots[3] = {"#f0c000", "#8020a0", "#00a0a0"};
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 45; ++j)
            s += wxString::Format("<circle cx=\"%.1f\" cy=\"%.2f\" r=\"0.45\" fill=\"%s\"/>", 1.5 + i * 2.0,
                                  1.5 + j * 1.7, dots[(i + j) % 3]);
    s += "<path fill=\"#ff8000\" d=\"M80 50C100 40 115 55 110 75L85 75Z\"/></svg>";
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    ovWorkArea* area = OpenInWindow(w, "picture.svg", s);
    ASSERT_TRUE(area);
    cDocument& doc = *w.doc;

    // The green disc is selected with the selection tool: a click on it.
    w.ClickTool(w.frame->GetToolsToolBar(), ID_TOOL_SELECT + 6);
    PathObject* disc = nullptr;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode && (o->fillColour & 0xFFFFFF) == 0x40A020)
            disc = o;
    ASSERT_TRUE(disc);
    const float cx = (disc->bbox[0] + disc->bbox[2]) / 2, cy = (disc->bbox[1] + disc->bbox[3]) / 2;
    wxUIActionSimulator sim;
    sim.MouseMove(area->ClientToScreen(
        wxPoint(int(doc.DocToDeviceX(cx)), int(area->FlipY(double(int64_t(doc.DocToDeviceY(cy))))))));
    guitest::Pump(100);
    sim.MouseClick();
    guitest::Pump(300);
    ASSERT_TRUE(disc->flags & OBJ_SELECTED);

    // The window's pixels against the same document filled the slow way: how far they differ,
    // and the picture on screen.
    struct Difference {
        int most = 0;      // the largest difference of a colour channel
        long pixels = 0;   // pixels that differ at all
        long over16 = 0;   // pixels that differ by more than 16 levels
    };
    auto compare = [&](wxImage* shown) {
        const wxImage got = ShownPixels(area);
        const wxSize size = got.GetSize();
        cWorkAreaPainter slow(&doc, &area->gestures);
        slow.wireframe = area->painter.wireframe;
        slow.fillThroughToolkit = true;
        wxBitmap reference(size.x, size.y, 24);
        {
            wxMemoryDC mem(reference);
            slow.Paint(mem, size.x, size.y);
        }
        EXPECT_EQ(slow.objectsBanded, 0);
        const wxImage want = reference.ConvertToImage();
        Difference d;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const int most = std::max({std::abs(got.GetRed(x, y) - want.GetRed(x, y)),
                                           std::abs(got.GetGreen(x, y) - want.GetGreen(x, y)),
                                           std::abs(got.GetBlue(x, y) - want.GetBlue(x, y))});
                d.most = std::max(d.most, most);
                d.pixels += most != 0;
                d.over16 += most > 16;
            }
        if (shown)
            *shown = got;
        return d;
    };
    // The plain fills are our own scan conversion: an edge pixel may count a little more or less
    // of itself covered than cairo does; no object, colour or hole may differ.
    auto close = [](const Difference& d) {
        EXPECT_LE(d.most, 32);
        EXPECT_LE(d.over16, 20);
    };
    wxImage got;
    close(compare(&got));
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(area->painter.objectsBanded, 2000) << "the dots are filled in bands side by side";
    }
    EXPECT_GT(area->painter.objectsDrawn, 2700);
    const wxSize size = got.GetSize();
    // Something of each colour is on screen.
    for (const wxColour& c : {wxColour(0xd0, 0x20, 0x20), wxColour(0x20, 0xa0, 0x40), wxColour(0x20, 0x40, 0xc0),
                              wxColour(0xf0, 0xc0, 0x00), wxColour(0xff, 0x80, 0x00)}) {
        bool seen = false;
        for (int y = 0; y < size.y && !seen; ++y)
            for (int x = 0; x < size.x && !seen; ++x)
                seen = got.GetRed(x, y) == c.Red() && got.GetGreen(x, y) == c.Green() && got.GetBlue(x, y) == c.Blue();
        EXPECT_TRUE(seen) << c.GetAsString(wxC2S_HTML_SYNTAX);
    }

    // Whatever changes is painted afresh, never the picture kept from before: the view changed,
    // the drawing turned a quarter, the selection gone, the outline view, new colours.
    auto differs = [](const wxImage& a, const wxImage& b) {
        long n = 0;
        for (long i = 0; i < long(a.GetWidth()) * a.GetHeight() * 3; ++i)
            n += a.GetData()[i] != b.GetData()[i];
        return n;
    };
    const double ppu = doc.pixelsPerUnit[0];
    // F2 and a band drawn over the upper left of the drawing: zoomed in.
    w.Key(WXK_F2);
    sim.MouseMove(area->ClientToScreen(wxPoint(size.x / 10, size.y / 10)));
    guitest::Pump(100);
    sim.MouseDown();
    guitest::Pump(50);
    for (int i = 1; i <= 5; ++i) {
        sim.MouseMove(area->ClientToScreen(wxPoint(size.x / 10 + i * size.x / 20, size.y / 10 + i * size.y / 20)));
        guitest::Pump(30);
    }
    sim.MouseUp();
    guitest::Pump(300);
    ASSERT_GT(doc.pixelsPerUnit[0], ppu * 1.2) << "zoomed in";
    wxImage zoomed;
    close(compare(&zoomed));
    EXPECT_GT(differs(zoomed, got), 10000) << "the new view is on screen";

    w.ClickTool(w.frame->GetToolsToolBar(), ID_TOOL_SELECT + 6);
    w.frame->shiftHeld = w.frame->controlHeld = 0;
    w.Key(WXK_TAB);
    wxImage turned;
    close(compare(&turned));
    EXPECT_NE(turned.GetData()[0], 0);
    EXPECT_GT(differs(turned, zoomed), 10000) << "the turned drawing is on screen";
    w.doc->DeselectAll();
    close(compare(nullptr));
    // The outline view fills nothing: the same pixels.
    w.Key(WXK_F9);
    EXPECT_EQ(compare(nullptr).pixels, 0);
    w.Key(WXK_F9);

    // Everything selected and given a new colour through the colour dialog: the drawing is shown
    // in outlines of its new colours.
    class NewColour : public wxExpectModalBase<wxColourDialog, NewColour> {
    protected:
        int OnInvoked(wxColourDialog* dlg) const override
        {
            dlg->GetColourData().SetColour(wxColour(0x60, 0x00, 0xe0));
            return wxID_OK;
        }
    };
    wxImage filled;
    close(compare(&filled));
    w.ClickTool(w.frame->GetContextToolBar(), ID_CONTEXT_FIRST + 1);
    ASSERT_TRUE(disc->flags & OBJ_SELECTED);
    const uint64_t colourBefore = disc->fillColour;
    wxTEST_DIALOG(w.ClickTool(w.frame->GetContextToolBar(), ID_CONTEXT_FIRST + 4), NewColour());
    ASSERT_TRUE(doc.IsRecoloured());
    EXPECT_NE(disc->fillColour, colourBefore);
    wxImage recoloured;
    EXPECT_EQ(compare(&recoloured).pixels, 0);
    EXPECT_GT(differs(recoloured, filled), 10000) << "the recoloured drawing is on screen";
}

// "Change colour" turns the work area to the outline view, which a recoloured drawing keeps: the
// fill button shows it released, as its pixels show it, also after a click on it or F9.
TEST(MainWindow, ChangeColourReleasesTheFillButton)
{
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    ovWorkArea* area = OpenInWindow(w, "two.svg",
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"30mm\" "
                                    "viewBox=\"0 0 60 30\"><rect x=\"2\" y=\"2\" width=\"25\" height=\"25\" "
                                    "fill=\"#d02020\"/><circle cx=\"45\" cy=\"15\" r=\"12\" fill=\"#2040c0\"/></svg>");
    ASSERT_TRUE(area);
    ColorToolBar* colours = w.frame->GetColorToolBar();
    ASSERT_EQ(w.frame->GetWireframe(), 0);
    ASSERT_TRUE(colours->GetToolToggled(ID_SHOWFILL));
    auto button = [&] {
        colours->Refresh();
        colours->Update();
        guitest::Pump(200);
        const wxRect r = colours->GetToolRect(ID_SHOWFILL);
        wxBitmap shot(r.width, r.height, 24);
        {
            wxClientDC dc(colours);
            wxMemoryDC mem(shot);
            mem.Blit(0, 0, r.width, r.height, &dc, r.x, r.y);
        }
        return shot.ConvertToImage();
    };
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
    };
    const wxImage pressed = button();
    w.Key(WXK_F9);
    ASSERT_EQ(w.frame->GetWireframe(), 1);
    const wxImage released = button();
    ASSERT_FALSE(same(pressed, released)) << "the button's two states look different";
    w.Key(WXK_F9);
    ASSERT_EQ(w.frame->GetWireframe(), 0);

    class NewColour : public wxExpectModalBase<wxColourDialog, NewColour> {
    protected:
        int OnInvoked(wxColourDialog* dlg) const override
        {
            dlg->GetColourData().SetColour(wxColour(0x60, 0x00, 0xe0));
            return wxID_OK;
        }
    };
    w.ClickTool(w.frame->GetToolsToolBar(), ID_TOOL_SELECT + 6);
    w.ClickTool(w.frame->GetContextToolBar(), ID_CONTEXT_FIRST + 1);
    ASSERT_GT(w.doc->CountSelected(), 0);
    wxTEST_DIALOG(w.ClickTool(w.frame->GetContextToolBar(), ID_CONTEXT_FIRST + 4), NewColour());
    ASSERT_TRUE(w.doc->IsRecoloured());
    auto shows = [&](const char* step) {
        area->Refresh();
        area->Update();
        guitest::Pump(200);
        EXPECT_TRUE(area->painter.wireframe) << step << ": outlines on screen";
        EXPECT_NE(w.frame->GetWireframe(), 0) << step;
        EXPECT_FALSE(colours->GetToolToggled(ID_SHOWFILL)) << step << ": the button shows the outline view";
    };
    shows("Change colour");
    EXPECT_TRUE(same(button(), released)) << "the button is drawn released";

    // The recoloured drawing stays in outlines: neither the button nor F9 leaves it shown pressed.
    w.ClickTool(colours, ID_SHOWFILL);
    shows("a click on the button");
    w.Key(WXK_F9);
    w.Key(WXK_F9);
    shows("F9 twice");
    w.Key(WXK_F9);
    shows("F9 once more");
}

// A drawing of many dots, each smaller than a pixel at the view that shows the whole drawing (a
// far corner makes it large): the field of dots is tinted in their colour, as the toolkit fills
// each of them, not left blank.
TEST(MainWindow, DotsSmallerThanAPixelShowInTheWorkArea)
{
    wxString s = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 2400 1500\n%%EndComments\n";
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const double x = 10 + i * 2.0, y = 10 + j * 2.0;
            // Two blues taking turns: each dot an object of its own.
            s += wxString::Format("%s setrgbcolor newpath %.1f %.1f moveto %.2f %.2f %.2f %.2f %.1f %.1f "
                                  "curveto %.1f %.1f lineto closepath fill\n",
                                  (i + j) % 2 ? "0.1 0.2 0.8" : "0.2 0.1 0.9", x, y, x + 0.2, y - 0.3, x + 0.6,
                                  y - 0.3, x + 0.8, y, x + 0.4, y + 0.7);
        }
    s += "0 0 0 setrgbcolor newpath 2380 1480 moveto 2390 1480 lineto 2390 1490 lineto closepath fill\n";
    s += "showpage\n%%EOF\n";
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    ovWorkArea* area = OpenInWindow(w, "dots.eps", s);
    ASSERT_TRUE(area);
    cDocument& doc = *w.doc;
    const wxImage got = ShownPixels(area);
    float field[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    int dots = 0;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode && (o->fillColour & 0xFFFFFF) != 0) {
            ++dots;
            EXPECT_LT((o->bbox[2] - o->bbox[0]) * doc.pixelsPerUnit[0], 1.0) << "a dot smaller than a pixel";
            EXPECT_LT((o->bbox[3] - o->bbox[1]) * doc.pixelsPerUnit[1], 1.0) << "a dot smaller than a pixel";
            for (int i = 0; i < 2; ++i) {
                field[i] = std::min(field[i], o->bbox[i]);
                field[i + 2] = std::max(field[i + 2], o->bbox[i + 2]);
            }
        }
    ASSERT_EQ(dots, 10000);

    const int x0 = int(doc.DocToDeviceX(field[0])), x1 = int(doc.DocToDeviceX(field[2]));
    const int y0 = int(area->FlipY(double(int64_t(doc.DocToDeviceY(field[3]))))),
              y1 = int(area->FlipY(double(int64_t(doc.DocToDeviceY(field[1])))));
    long tinted = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(got.GetHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(got.GetWidth(), x1); ++x, ++all)
            tinted += got.GetBlue(x, y) > got.GetRed(x, y) + 8;
    EXPECT_GT(all, 1000);
    // Each dot lands on whole pixels as the toolkit places it: a dot may take a pixel or none.
    EXPECT_GT(tinted, all / 4) << "the dots show";
}

}  // namespace

namespace {

// A job (on its own thread) that took a USB device: the status line names it after the port,
// for the port the frame shows only.
TEST(MainWindow, StatusLineNamesTheUsbDeviceAJobTook)
{
    MainWindow w(nullptr);
    ASSERT_TRUE(w.frame);
    const wxString port = w.data + "/out.bin";
    wxStatusBar* status = w.Find<wxStatusBar>(ID_STATUSBAR);
    std::thread job([&] { cPort::NoteUsbDevice(port, "USB device 1234:0043, one of 2 that fit"); });
    job.join();
    guitest::Pump(300);
    EXPECT_EQ(status->GetStatusText(0), "Roland - Roland GX-24 @ " + port + " - USB device 1234:0043, one of 2 that fit");
    std::thread other([] { cPort::NoteUsbDevice("another cutter", "USB device 9999:0001"); });
    other.join();
    guitest::Pump(300);
    EXPECT_EQ(status->GetStatusText(0), "Roland - Roland GX-24 @ " + port);
}

}
