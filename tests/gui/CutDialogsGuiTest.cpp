// The cut dialog, the cut preview and the after-cut feed dialog in real windows.
#include "GuiTestUtil.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "cutting/PreviewModel.h"
#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/cut/PreviewCanvas.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "document/cDocument.h"
#include "document/cMainFrameLink.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/toolbar.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// A fresh user folder whose "config.xml" sends to the file port with the Generic driver.
wxString WriteCutterConfig(const std::string& extra = "")
{
    wxString dir = guitest::FreshHome();
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    std::ofstream(std::string((dir + "/config.xml").utf8_str()))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><DeviceType>6</DeviceType><Rotate90>1</Rotate90>"
           "<Manufacturer>Generic</Manufacturer><PlotterName>HP-GL cutter 600 mm</PlotterName>"
           "<NumCopies>7</NumCopies><TileDistance>2.5</TileDistance><NumLaps>2</NumLaps>"
        << extra << "</Config>\n";
    return dir;
}


void Click(wxWindow* dialog, int id)
{
    wxWindow* w = dialog->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

template <class T>
T* Find(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// Every control with a fixed id lies in the window's own block.
void ExpectIdsInBlock(wxWindow* w, const char* block, std::set<int> allowed = {})
{
    const DialogIdBlock* b = FindDialogIdBlock(block);
    ASSERT_NE(b, nullptr);
    for (wxWindow* c : w->GetChildren()) {
        int id = c->GetId();
        if (id > 0 && id < 10000 && !allowed.count(id) && id != wxID_STATIC) {
            EXPECT_TRUE(id >= b->first && id <= b->last) << block << " holds id " << id;
        }
        ExpectIdsInBlock(c, block, allowed);
    }
}

TEST(DialogIds, BlocksDoNotOverlapAndStayClearOfTheFrame)
{
    const auto& blocks = kDialogIdBlocks;
    for (size_t i = 0; i < std::size(blocks); ++i) {
        EXPECT_EQ(blocks[i].last - blocks[i].first, 99);
        for (size_t j = i + 1; j < std::size(blocks); ++j)
            EXPECT_TRUE(blocks[i].last < blocks[j].first || blocks[j].last < blocks[i].first);
        EXPECT_TRUE(blocks[i].last < wxID_LOWEST || blocks[i].first > wxID_HIGHEST);
        EXPECT_TRUE(blocks[i].last < 10000 || blocks[i].first > 13831);
    }
    EXPECT_EQ(FindDialogIdBlock("dlgcut")->first, 2300);
    EXPECT_EQ(FindDialogIdBlock("nothing"), nullptr);
    // Without side panel the dialogs open at the top left corner.
    EXPECT_EQ(StoreDialogPosition(), wxPoint(0, 0));
}

TEST(CutDialog, OpensWithOneCopyStoresOnCutAndEscapeStoresOneCopy)
{
    WriteCutterConfig("<tempWeedFrameDistans>9</tempWeedFrameDistans><WeedFrameDistans>5</WeedFrameDistans>"
                      "<CutPage>1</CutPage>");
    cDocument doc;
    int result = -1;
    {
        dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        ExpectIdsInBlock(&dialog, "dlgcut");
        auto* copies = Find<wxSpinCtrl>(&dialog, ID_CUT_COPIES);
        ASSERT_NE(copies, nullptr);
        EXPECT_EQ(copies->GetValue(), 1);
        EXPECT_EQ(Find<wxTextCtrl>(&dialog, ID_CUT_LENGTH)->GetValue(), "0.00");
        // The Generic driver has no cut-off command: the box is off and disabled.
        EXPECT_FALSE(dialog.FindWindow(ID_CUT_CUTPAGE)->IsEnabled());
        EXPECT_EQ(Find<wxTextCtrl>(&dialog, ID_CUT_WEEDMAX)->GetValue(), "5.00");

        // Typing a number runs one estimate when typing pauses, not one per key.
        int before = dialog.GetDryRuns();
        for (int v : {1, 10, 100, 1000, 10000, 100000}) {
            copies->SetValue(v);
            wxCommandEvent e(wxEVT_TEXT, ID_CUT_COPIES);
            copies->GetEventHandler()->ProcessEvent(e);
        }
        EXPECT_EQ(dialog.GetDryRuns(), before);
        guitest::Pump(2000, [&] { return dialog.GetDryRuns() > before; });
        EXPECT_GT(dialog.GetDryRuns(), before);
        EXPECT_LT(dialog.GetDryRuns() - before, 40);

        copies->SetValue(3);
        dialog.CallAfter([&] { Click(&dialog, ID_CUT_CUT); });
        result = dialog.ShowModal();
    }
    EXPECT_EQ(result, ID_CUT_CUT);
    EXPECT_EQ(guitest::ConfigKey("NumCopies"), "3");
    EXPECT_EQ(guitest::ConfigKey("CutPage"), "0");
    EXPECT_EQ(guitest::ConfigKey("tempWeedFrameDistans"), "5.000000");
    EXPECT_EQ(guitest::ConfigKey("TileDistance"), "2.500000");

    {
        dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        Find<wxSpinCtrl>(&dialog, ID_CUT_COPIES)->SetValue(4);
        dialog.CallAfter([&] {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            dialog.GetEventHandler()->ProcessEvent(key);
        });
        result = dialog.ShowModal();
    }
    EXPECT_EQ(result, ID_CUT_CLOSE);
    EXPECT_EQ(guitest::ConfigKey("NumCopies"), "1");
}

// A serial cutter whose buffer is full: the test cut gives up within the wait a user is given (5 s,
// not a job's 30 s) with the cutter-failure message. A test cut that failed was not made: closing
// the dialog afterwards sends no move past it and waits for nothing.
TEST(CutDialog, ATestCutOnAStalledLineGivesUpWithinAUsersWait)
{
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    guitest::WriteConfigKeys("<DeviceType>1</DeviceType><PortName>" + cutter.slave +
                             "</PortName><Rotate90>1</Rotate90><Manufacturer>Generic</Manufacturer>"
                             "<PlotterName>HP-GL cutter 600 mm</PlotterName>");
    cDocument doc;
    long waited = -1, closing = -1;
    guitest::MessageRecorder messages;
    {
        dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        dialog.CallAfter([&] {
            ASSERT_TRUE(cutter.Clog());
            wxStopWatch clock;
            Click(&dialog, ID_CUT_TESTCUT);
            waited = clock.Time();
            // The cutter takes what it holds again.
            cutter.Unclog();
            clock.Start();
            Click(&dialog, ID_CUT_CLOSE);
            closing = clock.Time();
        });
        dialog.ShowModal();
    }
    EXPECT_LT(waited, 10000);
    EXPECT_LT(closing, 10000);
    ASSERT_EQ(messages.shown.size(), 1u) << "one message, for the test cut";
    EXPECT_NE(messages.shown[0].find("failure during the test cut"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(cutter.Read(), "") << "no move past a test cut that was not made";
}

TEST(CutDialog, ASpacingAbove100mmKeepsTheDialogOpen)
{
    WriteCutterConfig();
    cDocument doc;
    dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
    auto* spacing = Find<wxSpinCtrlDouble>(&dialog, ID_CUT_TILEDISTANCE);
    int result = -1;
    bool stayedOpen = false;
    dialog.CallAfter([&] {
        spacing->SetRange(0, 200);
        spacing->SetValue(100.5);
        Click(&dialog, ID_CUT_CUT);
        stayedOpen = dialog.IsModal();
        dialog.EndModal(ID_CUT_CLOSE);
    });
    result = dialog.ShowModal();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, ID_CUT_CLOSE);
    EXPECT_EQ(guitest::ConfigKey("TileDistance"), "2.5");
}

TEST(CutDialog, ACutWhoseSettingsCannotBeStoredDoesNotGoOn)
{
    wxString dir = WriteCutterConfig();
    cDocument doc;
    dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
    wxMkdir(dir + "/config.xml.tmp");
    bool stayedOpen = false;
    dialog.CallAfter([&] {
        wxTEST_DIALOG(Click(&dialog, ID_CUT_CUT), wxExpectModal<wxMessageDialog>(wxOK));
        stayedOpen = dialog.IsModal();
        dialog.EndModal(ID_CUT_CLOSE);
    });
    dialog.ShowModal();
    wxRmdir(dir + "/config.xml.tmp");
    EXPECT_TRUE(stayedOpen);
}

// The frame's hand-over of the cut job's windows, as the main frame makes it.
class PreviewFrameLink : public cMainFrameLink {
public:
    cPreviewSink* CreatePreview(wxWindow* parent, double lengthY, double lengthX) override
    {
        return CreatePreviewWindow(doc, parent, lengthY, lengthX);
    }
    void ShowPreview(cPreviewSink* preview) override { ShowPreviewWindow(preview); }
    cDocument* doc = nullptr;
};

// The document with a cairo drawing of five shapes on media of 600 x 5000 mm, handing its previews
// over as the main frame does. The caller ends with doc.SetMainFrame(nullptr) and doc.ExitDocument().
bool OpenShapes(cDocument& doc, PreviewFrameLink& link)
{
    doc.InitDocument();
    link.doc = &doc;
    doc.SetMainFrame(&link);
    if (!doc.OpenFile(std::string(ORVANE_TEST_FIXTURES) + "/eps/cairo/shapes.svg"))
        return false;
    doc.rollSize[0] = doc.segmSize[0] = 600;
    doc.rollSize[1] = doc.segmSize[1] = 5000;
    return true;
}

TEST(CutDialog, PreviewStoresTheSettingsAndOpensOnePreviewThatTheDialogClosesWithIt)
{
    WriteCutterConfig();
    cDocument doc;
    PreviewFrameLink link;
    link.doc = &doc;
    doc.SetMainFrame(&link);
    doc.rollSize[0] = 600;
    doc.rollSize[1] = 1000;
    {
        dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        Find<wxSpinCtrl>(&dialog, ID_CUT_COPIES)->SetValue(2);
        Click(&dialog, ID_CUT_PREVIEW);
        auto* first = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsShown());
        EXPECT_EQ(first->GetMediaSizeX(), 600);
        EXPECT_EQ(first->GetMediaSizeY(), 1000);
        EXPECT_EQ(guitest::ConfigKey("NumCopies"), "2");
        Click(&dialog, ID_CUT_PREVIEW);
        guitest::Pump(100);
        int previews = 0;
        for (wxWindow* w : wxTopLevelWindows)
            previews += dynamic_cast<dlg_Preview*>(w) && !w->IsBeingDeleted();
        EXPECT_EQ(previews, 1);
    }
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr);
    doc.SetMainFrame(nullptr);
}

// The bytes a cut job wrote through the file port.
std::string JobBytes(cCut& cut)
{
    wxString path = cut.GetDevice()->GetPort()->GetTempPath();
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    in.close();
    wxRemoveFile(path);
    return s.str();
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(CutDialog, ADrawingsEstimatesFollowTheCopiesAndCutStoresWhatTheJobCuts)
{
    // The program's own defaults, with the cutter's output into a file.
    guitest::FreshHome();
    {
        cXmlStore st;
        bool defaults = st.OpenConfig();
        ASSERT_TRUE(defaults);
        st.CloseConfig(defaults, true);
        ASSERT_TRUE(st.OpenConfigForUpdate());
        for (auto kv : {std::make_pair("DeviceType", "6"), {"Manufacturer", "Generic"},
                        {"PlotterName", "HP-GL cutter 600 mm"}, {"Rotate90", "0"}, {"StackTiles", "0"},
                        {"TileDistance", "2.5"}, {"ShowFeedDialog", "0"}})
            st.SetValue(kv.first, kv.second);
        st.SaveConfig();
    }
    cDocument doc;
    PreviewFrameLink link;
    ASSERT_TRUE(OpenShapes(doc, link));
    std::string one;
    {
        cCut cut(&doc);
        cut.ProcessJob();
        one = JobBytes(cut);
    }
    ASSERT_GT(CountOf(one, "PD"), 0u);

    int result = -1;
    double length1 = 0, length3 = 0;
    wxString fitted;
    {
        dlgcut dialog(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc);
        length1 = ReadLengthText(&doc, Find<wxTextCtrl>(&dialog, ID_CUT_LENGTH));
        fitted = Find<wxTextCtrl>(&dialog, ID_CUT_FITTED)->GetValue();
        auto* copies = Find<wxSpinCtrl>(&dialog, ID_CUT_COPIES);
        copies->SetValue(3);
        wxCommandEvent e(wxEVT_TEXT, ID_CUT_COPIES);
        copies->GetEventHandler()->ProcessEvent(e);
        guitest::Pump(2000, [&] { return dialog.GetCurrentLength() > length1 + 1; });
        length3 = ReadLengthText(&doc, Find<wxTextCtrl>(&dialog, ID_CUT_LENGTH));

        // The preview plays the same job to its end and covers the drawing.
        Click(&dialog, ID_CUT_PREVIEW);
        auto* preview = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW));
        ASSERT_NE(preview, nullptr);
        const PreviewModel& m = preview->GetPoints();
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (size_t k = 1; k < m.PointCount(); ++k)
            if (m.IsCut(k))
                for (size_t i : {k - 1, k}) {
                    x0 = std::min(x0, m.X(i));
                    x1 = std::max(x1, m.X(i));
                    y0 = std::min(y0, m.Y(i));
                    y1 = std::max(y1, m.Y(i));
                }
        // Three copies of the drawing's size one after the other along the media, 2.5 mm apart.
        EXPECT_NEAR(x1 - x0, doc.size[0], 0.1);
        EXPECT_NEAR(y1 - y0, 3 * doc.size[1] + 2 * 2.5, 0.1);
        wxCommandEvent fast(wxEVT_CHOICE, ID_PRV_SPEED);
        fast.SetInt(2);
        preview->GetEventHandler()->ProcessEvent(fast);
        Click(preview, ID_PRV_PLAY);
        guitest::Pump(20000, [&] { return !preview->IsPlaying(); });
        EXPECT_EQ(preview->GetFrameIndex(), preview->GetLastFrameIndex());

        dialog.CallAfter([&] { Click(&dialog, ID_CUT_CUT); });
        result = dialog.ShowModal();
    }
    EXPECT_EQ(result, ID_CUT_CUT);
    EXPECT_EQ(fitted, "1");
    EXPECT_GT(length1, 0);
    EXPECT_NEAR(length3, 3 * length1 + 2 * 2.5, 0.05) << "three copies, two spacings of 2.5 mm";
    {
        cCut cut(&doc);
        cut.ProcessJob();
        EXPECT_EQ(CountOf(JobBytes(cut), "PD"), 3 * CountOf(one, "PD"));
    }
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
}

// "Cut tiles..." estimates the job it will cut: each colour its own tile, one after the other.
TEST(CutDialog, ASegmentJobOpensWithTheSegmentJobsLength)
{
    WriteCutterConfig("<ShowFeedDialog>0</ShowFeedDialog><StackTiles>0</StackTiles>");
    cDocument doc;
    doc.InitDocument();
    PreviewFrameLink link;
    link.doc = &doc;
    doc.SetMainFrame(&link);
    ASSERT_TRUE(doc.OpenFile(std::string(ORVANE_TEST_FIXTURES) + "/eps/cairo/shapes.svg"));
    doc.rollSize[0] = doc.segmSize[0] = 600;
    doc.rollSize[1] = doc.segmSize[1] = 5000;
    double plain = 0, segments = 0;
    // One copy, as the dialog opens.
    {
        cCut cut(&doc);
        cut.SetNumCopies(1);
        plain = cut.GetCutLength();
    }
    {
        cCut cut(&doc);
        cut.SetNumCopies(1);
        cut.SetSegmentJob();
        segments = cut.GetCutLength();
    }
    ASSERT_GT(segments, plain + 10) << "the drawing has several colours";
    double shown = -1;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<dlgcut*>(w)) {
                shown = ReadLengthText(&doc, Find<wxTextCtrl>(d, ID_CUT_LENGTH));
                Click(d, ID_CUT_CLOSE);
            }
    });
    RunCutDialog(&doc, "Cut tiles", true);
    EXPECT_NEAR(shown, segments, 0.01);
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
}

// A 120 x 80 mm rectangle, cut after a move to its corner, as a cut job hands it over.
void FeedRectangle(cPreviewSink& sink)
{
    sink.AddMove(10, 10);
    sink.AddCut(130, 10);
    sink.AddCut(130, 90);
    sink.AddCut(10, 90);
    sink.AddCut(10, 10);
}

wxImage Snapshot(wxWindow* w)
{
    wxClientDC dc(w);
    wxSize s = w->GetClientSize();
    wxBitmap bmp(s);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, s.x, s.y, &dc, 0, 0);
    mem.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
}

TEST(CutPreview, OpenedFromTheCutDialogItHasItsTitleAndAnswersTheMouse)
{
    WriteCutterConfig();
    cDocument doc;
    PreviewFrameLink link;
    ASSERT_TRUE(OpenShapes(doc, link));
    // The program's cut dialog belongs to the main window.
    auto* owner = new wxFrame(nullptr, wxID_ANY, "Orvane", wxPoint(20, 20), wxSize(900, 700));
    owner->Show();
    guitest::Pump(200);
    {
        dlgcut dialog(owner, -1, "Cut", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
        wxString title;
        int64_t frames = 0;
        bool played = false, stopped = false, directionsTicked = false, zoomed = false;
        dialog.CallAfter([&] {
            guitest::Pump(300);
            guitest::ClickOn(dialog.FindWindow(ID_CUT_PREVIEW));
            guitest::Pump(500);
            auto* preview = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW));
            if (preview) {
                title = preview->GetTitle();
                frames = preview->GetLastFrameIndex();
                auto* directions = Find<wxCheckBox>(preview, ID_PRV_DIRECTIONS);
                const bool wasTicked = directions->GetValue();
                guitest::ClickOn(directions, wxPoint(8, directions->GetSize().y / 2));
                guitest::Pump(500, [&] { return directions->GetValue() != wasTicked; });
                directionsTicked = directions->GetValue() != wasTicked;
                // Zoom in, the first tool of the preview's tool bar.
                wxToolBar* bar = preview->GetToolBar();
                const int64_t zoomBefore = preview->GetZoomMode();
                guitest::ClickOn(bar, wxPoint(bar->GetToolBitmapSize().x / 2 + 6, bar->GetClientSize().y / 2));
                guitest::Pump(500, [&] { return preview->GetZoomMode() != zoomBefore; });
                zoomed = preview->GetZoomMode() != zoomBefore;
                guitest::ClickOn(preview->FindWindow(ID_PRV_PLAY));
                guitest::Pump(500, [&] { return preview->IsPlaying(); });
                played = preview->IsPlaying();
                guitest::ClickOn(preview->FindWindow(ID_PRV_STOP));
                guitest::Pump(500, [&] { return !preview->IsPlaying(); });
                stopped = !preview->IsPlaying() && preview->GetFrameIndex() < preview->GetLastFrameIndex();
            }
            dialog.EndModal(ID_CUT_CLOSE);
        });
        dialog.ShowModal();
        EXPECT_EQ(title, "Cut preview");
        EXPECT_GT(frames, 100) << "the drawing's job is in the preview";
        EXPECT_TRUE(directionsTicked) << "a click on the preview's check box";
        EXPECT_TRUE(zoomed) << "a click on Zoom in";
        EXPECT_TRUE(played) << "a click on Play";
        EXPECT_TRUE(stopped) << "a click on Stop before the end";
    }
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr);
    owner->Destroy();
    guitest::Pump(100);
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
}

TEST(CutPreview, PlaysToTheEndAndDrawsTheJobWhereItIs)
{
    WriteCutterConfig("<preZoomMode>3</preZoomMode><preXsize>700</preXsize><preYsize>500</preYsize>");
    cDocument doc;
    auto* preview = new dlg_Preview(nullptr, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, &doc);
    EXPECT_EQ(preview->GetId(), ID_PREVIEW_WINDOW);
    ExpectIdsInBlock(preview, "dlg_Preview", {ID_PRV_CANVAS});
    preview->SetMediaSize(200, 300);
    FeedRectangle(*preview);
    preview->UpdateInfoTexts();
    preview->Show();
    guitest::Pump(300);
    EXPECT_EQ(Find<wxStaticText>(preview, ID_PRV_IMAGELENGTH)->GetLabel(), "Job Length (X): 130.00 mm");
    EXPECT_EQ(Find<wxStaticText>(preview, ID_PRV_IMAGEWIDTH)->GetLabel(), "Job Width (Y): 90.00 mm");
    EXPECT_EQ(preview->GetCanvas()->GetZoom(), 1.0);
    const int64_t last = preview->GetLastFrameIndex();
    // Five segments longer than 5 mm, 40 frames each at normal speed.
    EXPECT_EQ(last, 200);

    Click(preview, ID_PRV_PLAY);
    EXPECT_TRUE(preview->IsPlaying());
    guitest::Pump(10000, [&] { return !preview->IsPlaying(); });
    EXPECT_FALSE(preview->IsPlaying());
    EXPECT_EQ(preview->GetFrameIndex(), last);
    guitest::Pump(200);
    EXPECT_EQ(preview->GetPositionText()->GetLabel(), "Position: 10.00 , 10.00");

    // The finished job is green, on the rectangle's edges at 1 pixel per millimetre.
    PreviewCanvas* canvas = preview->GetCanvas();
    canvas->Refresh();
    canvas->Update();
    wxImage img = Snapshot(canvas);
    wxPoint view = canvas->GetViewStart();
    auto green = [&](int x, int y) {
        int px = x - view.x, py = y - view.y;
        return px >= 0 && py >= 0 && px < img.GetWidth() && py < img.GetHeight() && img.GetGreen(px, py) > 200 &&
               img.GetRed(px, py) < 60 && img.GetBlue(px, py) < 60;
    };
    int h = int(canvas->GetVirtualSize().y / 1.0) - 1;
    EXPECT_TRUE(green(70, h - 10)) << "bottom edge";
    EXPECT_TRUE(green(70, h - 90)) << "top edge";
    EXPECT_TRUE(green(130, h - 50)) << "right edge";
    EXPECT_FALSE(green(70, h - 50)) << "inside";

    // Dragging moves the content with the mouse; a lost capture ends the drag.
    preview->SetZoom(7);
    guitest::Pump(100);
    canvas->Scroll(300, canvas->GetViewStart().y);
    wxPoint start = canvas->GetViewStart();
    auto mouse = [&](wxEventType type, int x, int y, bool left) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.m_leftDown = left;
        e.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(e);
    };
    mouse(wxEVT_LEFT_DOWN, 100, 50, true);
    mouse(wxEVT_MOTION, 150, 50, true);
    EXPECT_EQ(canvas->GetViewStart().x, start.x - 50);
    EXPECT_TRUE(canvas->IsDragging());
    wxMouseCaptureLostEvent lost(canvas->GetId());
    canvas->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(canvas->IsDragging());
    if (canvas->HasCapture())
        canvas->ReleaseMouse();

    // Closing stops the timer, empties the job and stores the window's keys.
    Click(preview, ID_PRV_PLAY);
    preview->Close();
    guitest::Pump(200);
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr);
    EXPECT_EQ(guitest::ConfigKey("preZoomMode"), "7");
}

TEST(CutPreview, AnEmptyJobAndAMediaOfSizeZero)
{
    WriteCutterConfig("<preZoomMode>12</preZoomMode>");
    cDocument doc;
    auto* preview = new dlg_Preview(nullptr, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, &doc);
    preview->SetMediaSize(0, 0);
    preview->UpdateInfoTexts();
    preview->Show();
    guitest::Pump(200);
    EXPECT_EQ(preview->GetLastFrameIndex(), 1);
    double zoom = preview->GetCanvas()->GetZoom();
    EXPECT_TRUE(zoom > 0 && std::isfinite(zoom));
    Click(preview, ID_PRV_PLAY);
    guitest::Pump(2000, [&] { return !preview->IsPlaying(); });
    EXPECT_EQ(preview->GetFrameIndex(), 1);
    // A second preview replaces the first.
    auto* second = new dlg_Preview(nullptr, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, &doc);
    (void)second;
    ClosePreviewWindow();
    ClosePreviewWindow();
    guitest::Pump(100);
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr);
}

// Every control inside w that is shown has at least the room it asks for.
void ExpectControlsWhole(wxWindow* w)
{
    for (wxWindow* c : w->GetChildren()) {
        if (!c->IsShown() || c->IsTopLevel())
            continue;
        if (dynamic_cast<wxControl*>(c) && !dynamic_cast<wxToolBar*>(c)) {
            EXPECT_GE(c->GetSize().x, c->GetBestSize().x) << c->GetClassInfo()->GetClassName() << " " << c->GetLabel();
            EXPECT_GE(c->GetSize().y, c->GetBestSize().y) << c->GetClassInfo()->GetClassName() << " " << c->GetLabel();
        }
        ExpectControlsWhole(c);
    }
}

TEST(CutPreview, ASmallStoredSizeStillGivesEveryControlItsRoom)
{
    for (const char* size : {"<preXsize>300</preXsize><preYsize>200</preYsize>", ""}) {
        SCOPED_TRACE(size);
        WriteCutterConfig(size);
        cDocument doc;
        auto* preview = new dlg_Preview(nullptr, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, &doc);
        FeedRectangle(*preview);
        preview->SetMediaSize(600, 1000);
        preview->UpdateInfoTexts();
        preview->Show();
        guitest::Pump(300);
        ExpectControlsWhole(preview);
        // Made smaller by the user, the window still keeps its controls whole.
        preview->SetSize(200, 150);
        guitest::Pump(300);
        ExpectControlsWhole(preview);
        preview->Close();
        guitest::Pump(100);
    }
}

std::string PortBytes(cPlotter& p)
{
    wxString path = p.GetPort()->GetTempPath();
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A finished job as the cut hands it to the feed dialog: along the media from its start to its end
// (with the gap after it), across from its start over its width.
MediaUse FinishedJob(double alongStart, double alongEnd, double acrossStart, double width)
{
    return {alongStart, alongEnd, acrossStart, acrossStart + width};
}

TEST(FeedDialog, OpensWithTheKeyboardInTheOffsetField)
{
    WriteCutterConfig("<FolieOffsetY>10</FolieOffsetY>");
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    device.BeginJob();
    wxWindow* focused = nullptr;
    wxString typed;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(40, 40), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(0, 0, 10, 200), 200.0);
        dialog.CallAfter([&] {
            guitest::Pump(300);
            focused = wxWindow::FindFocus();
            // Typed straight away, the number replaces the offset shown.
            guitest::PointAt(&dialog);
            wxUIActionSimulator sim;
            sim.Text("25");
            guitest::Pump(100);
            typed = Find<wxTextCtrl>(&dialog, ID_CUTSTATUS_OFFSET)->GetValue();
            dialog.EndModal(ID_CUTSTATUS_CLOSE);
        });
        dialog.ShowModal();
        EXPECT_EQ(focused, dialog.FindWindow(ID_CUTSTATUS_OFFSET));
    }
    EXPECT_EQ(typed, "25");
    device.FinishJob();
}

TEST(FeedDialog, MovesOnlyOnAConfirmedValueAndStoresTheOffset)
{
    WriteCutterConfig("<RollBackX>110</RollBackX><RollBackY>90</RollBackY><FolieOffsetY>10</FolieOffsetY>"
                      "<FolieOffsetX>3</FolieOffsetX>");
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    device.BeginJob();
    std::string afterOpen, afterTyping, afterEnter;
    int result = -1;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(3, 3, 10, 200), 200.0);
        ExpectIdsInBlock(&dialog, "dlgcutstatus");
        EXPECT_EQ(Find<wxTextCtrl>(&dialog, ID_CUTSTATUS_OFFERED)->GetValue(), "210.00");
        EXPECT_FALSE(dialog.FindWindow(ID_CUTSTATUS_CUTOFF)->IsShown());
        auto* offset = Find<wxTextCtrl>(&dialog, ID_CUTSTATUS_OFFSET);
        dialog.CallAfter([&] {
            afterOpen = PortBytes(device);
            offset->SetValue("2");
            offset->SetValue("25");
            afterTyping = PortBytes(device);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_CUTSTATUS_OFFSET);
            enter.SetEventObject(offset);
            offset->GetEventHandler()->ProcessEvent(enter);
            afterEnter = PortBytes(device);
            Click(&dialog, ID_CUTSTATUS_BACKFEED);
        });
        result = dialog.ShowModal();
    }
    device.FinishJob();
    std::string bytes = PortBytes(device);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(afterTyping, afterOpen);
    EXPECT_NE(afterEnter, afterOpen);
    // Forward by RollBackX to offset 10 mm (once, at opening), to 25 mm when confirmed, back by
    // RollBackY, origin there, page feed, across to 25 mm.
    EXPECT_NE(bytes.find("PU4400,400;PU4400,1000;PU800,0;PG;PU0,1000;"), std::string::npos) << bytes;
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "25.000000");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "0.000000");

    // Escape releases the media like the close button: origin here, page feed, result 0.
    cPlotter second(&doc);
    second.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    second.BeginJob();
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &second,
                            &doc, FinishedJob(0, 0, 25, 0), 0.0);
        dialog.CallAfter([&] {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            dialog.GetEventHandler()->ProcessEvent(key);
        });
        result = dialog.ShowModal();
    }
    second.FinishJob();
    EXPECT_EQ(result, 0);
    bytes = PortBytes(second);
    // Forward to the offset the job was cut at, then the page feed from the new origin.
    EXPECT_NE(bytes.find("PU4400,1000;PG;"), std::string::npos) << bytes;
}

// A network cutter: every move of the feed dialog reaches the cutter while the dialog is open, and
// a cutter that has gone away is said once: it took no new origin, so the next job is stored to
// start behind the finished one (which began 3 mm along the media and fed 300 mm), at the offset
// across that was chosen.
class FeedDialogMovesOverTcp : public testing::TestWithParam<bool> {
protected:
    void Configure(int port)
    {
        guitest::WriteConfigKeys(
            "<DeviceType>8</DeviceType><PortName>TCPIP</PortName><TcpIp>127.0.0.1</TcpIp><TcpPort>" +
            std::to_string(port) + "</TcpPort><Rotate90>" + (GetParam() ? "1" : "0") +
            "</Rotate90><Manufacturer>Generic</Manufacturer><PlotterName>HP-GL cutter 600 mm</PlotterName>"
            "<RollBackX>110</RollBackX><RollBackY>90</RollBackY><FolieOffsetX>3</FolieOffsetX>"
            "<FolieOffsetY>10</FolieOffsetY>");
    }
    // The move forward by RollBackX to 25 mm across.
    std::string Forward25() const { return GetParam() ? "PU4400,1000;" : "PU1000,4400;"; }
};

TEST_P(FeedDialogMovesOverTcp, EachMoveArrivesWhileTheDialogIsOpen)
{
    loopback::Listener cutter(loopback::Listener::kCloseIdle, 200);
    Configure(cutter.port);
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    device.BeginJob();
    device.SendNow();
    std::string confirmed;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(3, 3, 10, 200), 200.0);
        auto* offset = Find<wxTextCtrl>(&dialog, ID_CUTSTATUS_OFFSET);
        dialog.CallAfter([&] {
            guitest::Pump(400);   // longer than the cutter keeps an idle connection
            offset->ChangeValue("25");
            wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_CUTSTATUS_OFFSET);
            enter.SetEventObject(offset);
            offset->GetEventHandler()->ProcessEvent(enter);
            confirmed = cutter.WaitForTail(Forward25(), 2000);
            Click(&dialog, ID_CUTSTATUS_BACKFEED);
        });
        EXPECT_EQ(dialog.ShowModal(), 1);
    }
    device.FinishJob();
    EXPECT_FALSE(device.HasCommError());
    EXPECT_TRUE(confirmed.size() > Forward25().size() &&
                confirmed.compare(confirmed.size() - Forward25().size(), std::string::npos, Forward25()) == 0)
        << confirmed;
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "25.000000");
}

TEST_P(FeedDialogMovesOverTcp, ACutterGoneIsSaidAndTheNextJobStartsBehindTheFinishedOne)
{
    loopback::Listener cutter(loopback::Listener::kReadAll);
    Configure(cutter.port);
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    device.BeginJob();
    device.SendNow();
    EXPECT_EQ(cutter.WaitForTail("IN;"), "IN;");
    cutter.Close();
    guitest::MessageRecorder messages;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(3, 303, 10, 200), 200.0);
        dialog.CallAfter([&] { Click(&dialog, ID_CUTSTATUS_BACKFEED); });
        dialog.ShowModal();
    }
    device.FinishJob();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("failure during the feed after the cut"), std::string::npos) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("The next job starts behind it"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "303.000000");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "10.000000");
}

INSTANTIATE_TEST_SUITE_P(Rotations, FeedDialogMovesOverTcp, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// The offset typed into the feed dialog moves the head across the media: text that is not a length
// from 0 up to 100 m is refused with a message before anything is sent, the field shows the offset
// taken before, and that offset is what the next job gets when the dialog is closed.
TEST(FeedDialog, RefusesAnOffsetThatIsNotALengthBeforeTheHeadMoves)
{
    WriteCutterConfig("<RollBackX>110</RollBackX><RollBackY>90</RollBackY><FolieOffsetY>10</FolieOffsetY>");
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    device.BeginJob();
    guitest::MessageRecorder messages;
    const std::string rule = "Type a length from 0 up to 100 m.";
    std::vector<std::string> expected;
    std::vector<std::string> shownAfter;
    std::string opened, afterRefusals;
    bool stayedOpen = false, fieldFocused = false;
    int result = -1;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(40, 40), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(0, 0, 10, 200), 200.0);
        auto* offset = Find<wxTextCtrl>(&dialog, ID_CUTSTATUS_OFFSET);
        dialog.CallAfter([&] {
            guitest::Pump(300);
            opened = PortBytes(device);
            for (const char* typed : {"abc", "1e9", "-5", "100000,5"}) {
                guitest::TypeInto(offset, typed, WXK_RETURN);
                shownAfter.push_back(offset->GetValue().ToStdString());
            }
            // A release button with a broken offset sends nothing and leaves the dialog open.
            guitest::TypeInto(offset, "12x");
            guitest::ClickOn(dialog.FindWindow(ID_CUTSTATUS_BACKFEED));
            stayedOpen = dialog.IsModal();
            fieldFocused = wxWindow::FindFocus() == offset;
            afterRefusals = PortBytes(device);
            // Closed with Escape while the field holds text that is no length.
            guitest::TypeInto(offset, "q");
            guitest::PressKey(WXK_ESCAPE);
            if (dialog.IsModal())
                dialog.EndModal(7);
        });
        result = dialog.ShowModal();
    }
    device.FinishJob();
    expected = {"\"abc\" is not a number. " + rule, "\"1e9\" is not a number. " + rule,
                "\"-5\" is out of range. " + rule, "\"100000,5\" is out of range. " + rule,
                "\"12x\" is not a number. " + rule};
    EXPECT_EQ(messages.shown, expected);
    EXPECT_EQ(shownAfter, (std::vector<std::string>(4, "10.00"))) << "the offset taken before shows again";
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(fieldFocused);
    EXPECT_EQ(afterRefusals, opened) << "nothing was sent for the refused offsets";
    EXPECT_EQ(result, 0) << "Escape releases the media";
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), std::string("10.000000"));
}

// In inch the offsets show rounded (10.3 mm as 0.4055): left as shown, or copied from the offered
// offset with its button, an offset is stored as it was; a typed one with a decimal comma is read.
TEST(FeedDialog, OffsetsInInchAreStoredAsTheyWereUnlessTyped)
{
    const struct {
        const char* typed;
        int copy;
        const char* stored;
    } cases[] = {
        {"", 0, "10.300000"},
        {"0,5", 0, "12.700000"},
        {"", ID_CUTSTATUS_TAKEOFFERED, "210.300000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteCutterConfig("<MetricsType>2</MetricsType><FolieOffsetY>10.3</FolieOffsetY>");
        cDocument doc;
        doc.LoadSettings();
        ASSERT_EQ(doc.GetUnit(), 2);
        cPlotter device(&doc);
        device.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
        device.BeginJob();
        {
            dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(40, 40), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU,
                                &device, &doc, FinishedJob(0, 0, 10.3, 200), 200.0);
            dialog.CallAfter([&] {
                guitest::Pump(300);
                if (*c.typed)
                    guitest::TypeInto(dialog.FindWindow(ID_CUTSTATUS_OFFSET), c.typed, WXK_RETURN);
                if (c.copy)
                    guitest::ClickOn(dialog.FindWindow(c.copy));
                guitest::ClickOn(dialog.FindWindow(ID_CUTSTATUS_ORIGINFEED));
                if (dialog.IsModal())
                    dialog.EndModal(7);
            });
            EXPECT_EQ(dialog.ShowModal(), 1);
        }
        device.FinishJob();
        EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), std::string(c.stored));
    }
}

// A Roland cutter takes no new origin (absolute coordinates, no page feed): after a job that ended
// 2 m along the media, rolling back moves the head back by RollBackY only, and the next job is
// stored to start where the finished one ends, at the offset across.
TEST(FeedDialog, ACutterWithoutAPageFeedKeepsTheNextJobBehindTheFinishedOne)
{
    WriteCutterConfig("<RollBackX>110</RollBackX><RollBackY>90</RollBackY><FolieOffsetY>10</FolieOffsetY>"
                      "<FolieOffsetX>0</FolieOffsetX>");
    cDocument doc;
    cPlotter device(&doc);
    device.LoadDriverDefinition("Roland", "Roland GX-24");
    device.BeginJob();
    device.AdvanceOrigin(false, 2000 * device.stepsPerMm[0]);
    int result = -1;
    {
        dlgcutstatus dialog(nullptr, -1, "Feed", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, &device,
                            &doc, FinishedJob(0, 2000, 10, 200), 200.0);
        dialog.CallAfter([&] { Click(&dialog, ID_CUTSTATUS_BACKFEED); });
        result = dialog.ShowModal();
    }
    device.FinishJob();
    EXPECT_EQ(result, 1);
    std::string bytes = PortBytes(device);
    // Forward by RollBackX to 2110 mm, back by RollBackY to 2020 mm, across to the offset there.
    EXPECT_NE(bytes.find("PU84400,400;PU80800,0;PU80800,400;"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("PU0,"), std::string::npos) << bytes;
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetX"), "2000.000000");
    EXPECT_EQ(guitest::ConfigKey("FolieOffsetY"), "10.000000");
}

}  // namespace
