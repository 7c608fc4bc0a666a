// A shown main frame on the packaged defaults, with the Generic cutter on the file port: every job
// the cutter gets lands as a file in a private folder (jobs), where a test reads it back.
#pragma once
#include "GuiTestUtil.h"
#include "HpglCommands.h"
#include "cutting/cSegments.h"
#include "dialogs/cut/dlgcut.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "RealInput.h"
#include "frame/ColorToolBar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/testing.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

inline wxString Fixture(const char* name) { return wxString(ORVANE_TEST_FIXTURES) + "/" + name; }

// The extent of the cuts (pen-down moves) of an HP-GL job in millimetres, 40 steps to the mm, by
// device axis: {min first, min second, max first, max second}; all 0 without a cut.
inline std::vector<double> CutExtent(const std::string& job)
{
    std::vector<double> e = {1e18, 1e18, -1e18, -1e18};
    bool any = false;
    for (const HpglCommand& c : HpglCommands(job)) {
        if (c.op != "PD")
            continue;
        for (size_t i = 0; i + 1 < c.numbers.size(); i += 2) {
            const double x = double(c.numbers[i]) / 40.0, y = double(c.numbers[i + 1]) / 40.0;
            e[0] = std::min(e[0], x);
            e[1] = std::min(e[1], y);
            e[2] = std::max(e[2], x);
            e[3] = std::max(e[3], y);
            any = true;
        }
    }
    return any ? e : std::vector<double>{0, 0, 0, 0};
}

// The shown top-level window of kind T; null without one.
template <class T>
T* TopWindowOf()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown())
            return t;
    return nullptr;
}

// What a window shows on the screen: as it stands, or once it has painted itself again.
inline wxImage WindowShot(wxWindow* w, bool repaint = true)
{
    if (repaint) {
        w->Refresh();
        w->Update();
    }
    Pump(100);
    wxClientDC dc(w);
    const wxSize s = w->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, s.x, s.y, &dc, 0, 0);
    mem.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
}

inline std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// A cutter model on a roll: the roll and the tile as large as it, in the cutter's axes ("Rotate90"
// set: X along the feed). Millimetres along the feed and across it.
inline Keys RollKeys(const char* manufacturer, const char* model, bool rotate90, double along, double across)
{
    const std::string a = std::to_string(long(along)), b = std::to_string(long(across));
    return {{"Manufacturer", manufacturer},
            {"PlotterName", model},
            {"Rotate90", rotate90 ? "1" : "0"},
            {"RollSizeX", rotate90 ? a : b},
            {"RollSizeY", rotate90 ? b : a},
            {"SegmSizeX", rotate90 ? a : b},
            {"SegmSizeY", rotate90 ? b : a}};
}

// A fresh HOME whose "config.xml" is the packaged defaults with the Generic cutter on the file port
// and these keys on top; its folder "jobs" becomes the temporary folder, where the file port writes
// every job. Returns the user data folder.
inline wxString CutterHome(const Keys& extra)
{
    wxString home = FreshHome();
    wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL);
    std::string config = ReadBytes(wxString(ORVANE_TEST_FIXTURES) + "/../../resources/res/default_config.xml");
    auto set = [&config](const std::string& key, const std::string& value) {
        size_t a = config.find("<" + key + ">"), b = config.find("</" + key + ">");
        if (a != std::string::npos && b != std::string::npos)
            config.replace(a + key.size() + 2, b - a - key.size() - 2, value);
    };
    set("DeviceType", "6");
    set("Manufacturer", "Generic");
    set("PlotterName", "HP-GL cutter 600 mm");
    for (const auto& k : extra)
        set(k.first, k.second);
    std::ofstream(std::string((home + "/config.xml").utf8_str())) << config;
    wxFileName::Mkdir(home + "/jobs", 0700, wxPATH_MKDIR_FULL);
    wxSetEnv("TMPDIR", home + "/jobs");
    return home;
}

// A shown main frame on a document: the program as the user starts it. The document is ended with
// the frame.
struct Program {
    explicit Program(cDocument& d) : doc(d)
    {
        doc.InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                         wxDEFAULT_FRAME_STYLE, &doc);
        frame->Show();
        Pump(200);
    }
    // Started as "orvane FILE" starts it: the frame is built, the file (or, when none is named, the
    // start document) opened while the document is marked busy, and only then is the window shown.
    struct StartDocument {
        wxString path;
    };
    Program(cDocument& d, const StartDocument& start) : doc(d)
    {
        doc.InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                         wxDEFAULT_FRAME_STYLE, &doc);
        doc.SetBusy(true);
        opened = doc.OpenFile(start.path.empty() ? doc.GetBundlePath() + "/Resources/ov.ai" : start.path) == 1;
        doc.SetBusy(false);
        frame->Show();
        frame->UpdateTitle();
        Pump(200);
    }
    ~Program()
    {
        frame->Destroy();
        Pump(100);
        doc.SetMainFrame(nullptr);
        doc.ExitDocument();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    }
    cDocument& doc;
    cGui* frame = nullptr;
    bool opened = false;
};

// A real click on a tool of a frame's colour bar.
inline void ClickColourBarTool(cGui* frame, int id)
{
    wxAuiToolBar* bar = frame->GetColorToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->FindTool(id)) << id;
    wxUIActionSimulator sim;
    const wxRect r = bar->GetToolRect(id);
    const wxPoint target = bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    sim.MouseMove(target);
    Pump(3000, [&] { return wxGetMousePosition() == target; });
    sim.MouseClick();
    Pump(300);
}

class CutterFrameTest : public testing::Test {
protected:
    using Keys = guitest::Keys;
    // Keys set on top of the defaults before the frame starts.
    virtual Keys ExtraKeys() const { return {}; }

    void SetUp() override
    {
        wxGetEnv("TMPDIR", &oldTmp);
        home = CutterHome(ExtraKeys());
        jobs = home + "/jobs";
        program = std::make_unique<Program>(doc);
        frame = program->frame;
    }
    void TearDown() override
    {
        wxSetEnv("TMPDIR", oldTmp);
        program.reset();
    }
    void Open(const wxString& path)
    {
        ASSERT_EQ(doc.OpenFile(path), 1) << path;
        frame->RefreshAll();
    }
    void Menu(int id) { program->Menu(id); }
    // A text field of the frame (the side panel's), by id.
    wxTextCtrl* PanelField(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    // The tile rectangles of the tile table, in its order.
    std::vector<std::vector<float>> Tiles()
    {
        std::vector<std::vector<float>> t;
        cSegments* s = doc.GetSegments();
        for (int64_t i = 0; i < s->GetTileCount(); ++i) {
            const float* r = s->GetTileRects()[i];
            t.push_back({r[0], r[1], r[2], r[3]});
        }
        return t;
    }
    // A click on a tool of the colour bar.
    void ClickTool(int id) { ClickColourBarTool(frame, id); }
    // A key pressed on the work area.
    void Key(int key)
    {
        wxWindow* area = frame->GetWorkArea();
        PointAt(area);
        area->SetFocus();
        Pump(3000, [&] { return wxWindow::FindFocus() == area; });
        wxUIActionSimulator sim;
        sim.Char(key);
        Pump(300);
    }
    // The colour table's entry of a colour (RGB), -1 when the drawing has none.
    int Entry(uint64_t colour)
    {
        for (int i = 0; i < doc.GetColourCount(); ++i)
            if ((doc.GetColourEntry(i)->colour & 0xffffff) == colour)
                return i;
        return -1;
    }
    // The job files the file port has written so far.
    wxArrayString JobFiles() const
    {
        wxArrayString files;
        wxDir::GetAllFiles(jobs, &files);
        return files;
    }
    // File > Cut, the cut dialog answered with Cut (any other dialog fails the test): the bytes of
    // the job file it wrote, empty when it wrote none. The job files before it are removed.
    std::string CutJob()
    {
        for (const wxString& f : JobFiles())
            wxRemoveFile(f);
        wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
        Pump(3000, [&] { return JobFiles().size() == 1; });
        const wxArrayString files = JobFiles();
        return files.size() == 1 ? ReadBytes(files[0]) : std::string();
    }

    cDocument doc;
    std::unique_ptr<Program> program;
    cGui* frame = nullptr;
    wxString home, jobs, oldTmp;
};

} // namespace guitest
