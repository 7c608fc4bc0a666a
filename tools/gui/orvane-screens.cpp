// Draws pictures of the program's windows: orvane-screens OUTDIR [FILE]. Started by
// scripts/screens on a private X display with a private HOME; see there for how to add a window.
//
// Each entry of kShots prepares what it wants to show and names the window to take: the main
// frame, a dialog shown without its modal loop, or any other top-level window. A picture is the
// window's area of the screen, saved as OUTDIR/<name>.png; one that is a single colour counts as
// empty and makes the run fail.
#include "app/OrvaneApp.h"
#include "frame/ColorToolBar.h"
#include "frame/cGui.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/MarkDialogs.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "dialogs/settings/dlgplotter.h"
#include "settings/cXmlStore.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/calibcutter.h"
#include "document/ModeWords.h"
#include "workarea/ovWorkArea.h"

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/uiaction.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>

wxIMPLEMENT_APP_NO_MAIN(OrvaneApp);

namespace {

struct Shots {
    wxString outDir;
    cGui* frame = nullptr;
    cDocument* doc = nullptr;
    int failures = 0;

    // Runs the event loop for a while so that windows are laid out and painted.
    void Pump(int ms = 400)
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxStopWatch sw;
        while (sw.Time() < ms) {
            if (loop)
                while (loop->Pending())
                    loop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxMilliSleep(10);
        }
    }

    // A command as a tool bar or menu would send it.
    void Command(wxWindow* source, wxEventType type, int id)
    {
        wxCommandEvent e(type, id);
        e.SetEventObject(source);
        source->GetEventHandler()->ProcessEvent(e);
    }

    // Saves the window's area of the screen as OUTDIR/<name>.png.
    void Take(const wxString& name, wxWindow* window)
    {
        if (!window) {
            fprintf(stderr, "screens: %s: no window\n", (const char*)name.utf8_str());
            ++failures;
            return;
        }
        window->Raise();
        window->Refresh();
        window->Update();
        Pump(500);
        wxImage img = Grab(window->GetScreenRect());
        wxString path = outDir + "/" + name + ".png";
        bool saved = img.IsOk() && img.SaveFile(path, wxBITMAP_TYPE_PNG);
        if (!saved || IsEmpty(img)) {
            fprintf(stderr, "screens: %s: %s\n", (const char*)name.utf8_str(), saved ? "empty picture" : "not saved");
            ++failures;
            return;
        }
        printf("%s\n", (const char*)path.utf8_str());
    }

    // The screen's pixels inside the rectangle, read from the X server as it shows them.
    static wxImage Grab(wxRect r)
    {
        Display* x = XOpenDisplay(nullptr);
        if (!x)
            return wxImage();
        Window root = DefaultRootWindow(x);
        XWindowAttributes a;
        XGetWindowAttributes(x, root, &a);
        r.Intersect(wxRect(0, 0, a.width, a.height));
        wxImage img;
        if (r.width > 0 && r.height > 0) {
            if (XImage* xi = XGetImage(x, root, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap)) {
                img.Create(r.width, r.height);
                for (int y = 0; y < r.height; ++y)
                    for (int xx = 0; xx < r.width; ++xx) {
                        unsigned long p = XGetPixel(xi, xx, y);
                        img.SetRGB(xx, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
                    }
                XDestroyImage(xi);
            }
        }
        XCloseDisplay(x);
        return img;
    }

    static bool IsEmpty(const wxImage& img)
    {
        if (img.GetWidth() < 2 || img.GetHeight() < 2)
            return true;
        const unsigned char* p = img.GetData();
        size_t n = size_t(img.GetWidth()) * img.GetHeight() * 3;
        for (size_t i = 3; i < n; ++i)
            if (p[i] != p[i % 3])
                return false;
        return true;
    }
};

// A dialog shown without its modal loop at the place the frame's commands open it, taken, closed.
template <class Dialog, class... Rest>
void ShowDialog(Shots& s, const char* name, const wxString& caption, Rest... rest)
{
    auto* d = new Dialog(s.frame, -1, caption, StoreDialogPosition(), wxDefaultSize, wxCAPTION, rest...);
    d->Show();
    s.Pump(300);
    s.Take(name, d);
    d->Destroy();
    s.Pump(100);
}

// The pictures, in order. Add a window by adding an entry: prepare, then Take.
const std::pair<const char*, std::function<void(Shots&)>> kShots[] = {
    {"main", [](Shots& s) { s.Take("main", s.frame); }},
    {"main-one-colour",
     [](Shots& s) {
         // A plain click on the second colour button: only that colour is cut.
         if (ColorToolBar* bar = s.frame->GetColorToolBar()) {
             bar->ToggleTool(ID_COLOUR_BUTTON + 1, true);
             s.Command(bar, wxEVT_MENU, ID_COLOUR_BUTTON + 1);
         }
         s.Take("main-one-colour", s.frame);
         s.Command(s.frame->GetColorToolBar(), wxEVT_MENU, ID_ALLCOLOURS);
     }},
    {"main-inch",
     [](Shots& s) {
         // The units button goes millimetre, centimetre, inch.
         while (s.doc->GetUnit() != 2)
             s.Command(s.frame, wxEVT_BUTTON, ID_UNITS);
         s.Take("main-inch", s.frame);
         while (s.doc->GetUnit() != 0)
             s.Command(s.frame, wxEVT_BUTTON, ID_UNITS);
     }},
    {"cut-preview",
     [](Shots& s) {
         // The drawing's job as a preview pass hands it over, played part of the way.
         {
             cCut job(s.doc);
             job.SetPreviewParent(s.frame);
             job.OpenPreview();
         }
         auto* preview = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW));
         if (preview) {
             preview->SetSize(900, 700);
             preview->SetZoom(kZoomFitJobLength);
             s.Command(preview, wxEVT_BUTTON, ID_PRV_PLAY);
             s.Pump(1500);
         }
         // Taken while it plays: stopping goes back to the start of the job.
         s.Take("cut-preview", preview);
         if (preview)
             s.Command(preview, wxEVT_BUTTON, ID_PRV_STOP);
         ClosePreviewWindow();
         s.Pump(100);
     }},
    {"workarea-modes",
     [](Shots& s) {
         // The main window in each tool mode with its context bar; the measure mode with a
         // measured frame and its handles, the special mode with every object selected.
         auto* area = dynamic_cast<ovWorkArea*>(s.frame->GetWorkArea());
         for (int m = 0; m < 7; ++m) {
             s.frame->SelectToolMode(m);
             if (area && m == 3) {
                 wxSize c = area->GetClientSize();
                 const int64_t band[4] = {c.x / 4, c.y / 4, c.x * 3 / 4, c.y * 3 / 4};
                 std::copy(band, band + 4, s.doc->rubberBand);
                 s.doc->modeWord1 |= M0_SELECTION_SHOWN;
                 area->gestures.UpdateRubberBand(0, 0);
                 area->gestures.UpdateSelectionHandles(0);
             }
             if (m == 6)
                 s.doc->SelectAll();
             area->Refresh();
             s.Pump(300);
             s.Take(wxString::Format("workarea-mode%d", m), s.frame);
         }
         s.doc->DeselectAll();
         s.frame->SelectToolMode(0);
     }},
    {"tiles-not-cut",
     [](Shots& s) {
         // The tiles tool on a drawing split into tiles: tile 1 switched off, tile 2 locked (as a
         // stored drawing may bring it); both are crossed out, as neither is cut.
         cSegments* tiles = s.doc->GetSegments();
         const float keep[2] = {s.doc->segmSize[0], s.doc->segmSize[1]};
         s.doc->segmSize[0] = s.doc->size[0] / 2.5f;
         s.doc->segmSize[1] = s.doc->size[1] / 1.5f;
         tiles->RedrawTiles();
         s.frame->SelectToolMode(1);
         if (tiles->GetTileCount() > 2) {
             tiles->GetTileFlags()[1] = TILE_NOT_CUT;
             tiles->GetTileFlags()[2] = TILE_LOCKED;
         }
         s.frame->GetWorkArea()->Refresh();
         s.Pump(300);
         s.Take("tiles-not-cut", s.frame);
         s.doc->segmSize[0] = keep[0];
         s.doc->segmSize[1] = keep[1];
         tiles->RedrawTiles();
         s.frame->SelectToolMode(0);
     }},
    {"tiling-dialog", [](Shots& s) { ShowDialog<dlgsegment>(s, "tiling-dialog", s.doc->GetText(254), s.doc); }},
    {"size-scale-dialog", [](Shots& s) {
         // The program opens it only on a measured size: draw it as a user sees it after measuring
         // the whole drawing.
         const float keep[2] = {s.doc->measuredSize[0], s.doc->measuredSize[1]};
         s.doc->measuredSize[0] = s.doc->size[0];
         s.doc->measuredSize[1] = s.doc->size[1];
         ShowDialog<dlgmetric>(s, "size-scale-dialog", s.doc->GetText(253), s.doc);
         s.doc->measuredSize[0] = keep[0];
         s.doc->measuredSize[1] = keep[1];
     }},
    {"sign-size-dialog", [](Shots& s) { ShowDialog<dlgsignsize>(s, "sign-size-dialog", s.doc->GetText(252), s.doc); }},
    {"job-info-dialog", [](Shots& s) { ShowDialog<jobinfo>(s, "job-info-dialog", s.doc->GetText(277), s.doc); }},
    {"preferences-dialog", [](Shots& s) { ShowDialog<dlgsettings>(s, "preferences-dialog", s.doc->GetText(251), s.doc); }},
    {"tcp-dialog", [](Shots& s) { ShowDialog<dlgtcp>(s, "tcp-dialog", "TCP/IP"); }},
    {"about-dialog", [](Shots& s) { ShowDialog<dlgabout>(s, "about-dialog", s.doc->GetText(54), s.doc); }},
    {"cut-dialog", [](Shots& s) { ShowDialog<dlgcut>(s, "cut-dialog", s.doc->GetText(16), s.doc); }},
    {"cut-dialog-advanced",
     [](Shots& s) {
         // The second page, with most of the spin fields, and no tool tip over them.
         wxUIActionSimulator().MouseMove(0, 0);
         auto* d = new dlgcut(s.frame, -1, s.doc->GetText(16), StoreDialogPosition(), wxDefaultSize, wxCAPTION, s.doc);
         if (auto* book = dynamic_cast<wxBookCtrlBase*>(d->FindWindow(ID_CUT_NOTEBOOK)))
             book->SetSelection(1);
         d->Show();
         s.Pump(300);
         s.Take("cut-dialog-advanced", d);
         d->Destroy();
         s.Pump(100);
     }},
    {"roland-dialog", [](Shots& s) { ShowDialog<dlg_rolandgx24>(s, "roland-dialog", "Crop-mark Locations", s.doc); }},
    {"graphtec-dialog", [](Shots& s) { ShowDialog<dlg_graphtec>(s, "graphtec-dialog", "Graphtec Contour-Cut", s.doc); }},
    {"gcc-dialog", [](Shots& s) { ShowDialog<dlg_gcc>(s, "gcc-dialog", "GCC Contour-Cut", s.doc); }},
    {"summa-dialog", [](Shots& s) { ShowDialog<dlg_summa>(s, "summa-dialog", "Summa Contour cut", s.doc); }},
    {"jog-to-mark-dialog",
     [](Shots& s) {
         cSimpleContourCut procedure(s.doc);
         ShowDialog<dlg_simplecontourcut>(s, "jog-to-mark-dialog", procedure.GetStepText(2), s.doc,
                                          procedure.GetPlotter(), &procedure, 2);
     }},
    {"jog-to-mark-first-step",
     [](Shots& s) {
         // The packaged cutter cannot switch a laser: the first step says to switch it on at the cutter.
         cSimpleContourCut procedure(s.doc);
         ShowDialog<dlg_simplecontourcut>(s, "jog-to-mark-first-step", procedure.GetStepText(1), s.doc,
                                          procedure.GetPlotter(), &procedure, 1);
     }},
    {"feed-dialog",
     [](Shots& s) {
         cPlotter device(s.doc);
         device.LoadDriverDefinition(s.frame->manufacturer, s.frame->plotterName);
         // As after a cut: the job is still open while the dialog moves the media.
         device.BeginJob();
         auto* d = new dlgcutstatus(s.frame, -1, s.doc->GetText(259), StoreDialogPosition(), wxDefaultSize,
                                    wxCAPTION | wxSYSTEM_MENU, &device, s.doc, MediaUse{0, 300, 0, 248}, 250.0);
         d->Show();
         s.Pump(300);
         s.Take("feed-dialog", d);
         d->Destroy();
         s.Pump(100);
     }},
    {"cutter-dialog", [](Shots& s) { ShowDialog<dlgplotter>(s, "cutter-dialog", s.doc->GetText(255), s.doc); }},
    {"cutter-dialog-port-dropped",
     [](Shots& s) {
         // The cutter was on a serial line the port list does not offer: another manufacturer drops
         // it, and the note under the port says which one.
         cXmlStore st;
         const wxString config = cXmlStore::GetConfigPath();
         if (!st.LoadFile(config))
             return;
         const wxString name = st.GetValue("PortName"), type = st.GetValue("DeviceType");
         st.SetString("PortName", "/dev/ttyUSB7");
         st.SetString("DeviceType", "1");
         st.Save(config);
         auto* d = new dlgplotter(s.frame, -1, s.doc->GetText(255), StoreDialogPosition(), wxDefaultSize, wxCAPTION,
                                  s.doc);
         d->Show();
         s.Pump(300);
         if (auto* makers = dynamic_cast<wxChoice*>(d->FindWindow(ID_PLOTTER_MANUFACTURER))) {
             makers->SetStringSelection("Graphtec");
             s.Command(makers, wxEVT_CHOICE, ID_PLOTTER_MANUFACTURER);
         }
         s.Pump(300);
         s.Take("cutter-dialog-port-dropped", d);
         d->Destroy();
         s.Pump(100);
         st.SetString("PortName", name);
         st.SetString("DeviceType", type);
         st.Save(config);
     }},
    {"calibration-dialog",
     [](Shots& s) { ShowDialog<calibcutter>(s, "calibration-dialog", s.doc->GetText(356), s.doc); }},
    {"jog-dialog",
     [](Shots& s) { ShowDialog<Jog>(s, "jog-dialog", "Jog", s.doc, true, static_cast<cPlotter*>(nullptr)); }},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: orvane-screens OUTDIR [FILE]\n");
        return 2;
    }
    Shots s;
    s.outDir = wxFileName::DirName(argv[1]).GetPath();
    int n = argc > 2 ? 2 : 1;
    char* args[] = {argv[0], argc > 2 ? argv[2] : nullptr, nullptr};
    if (!wxEntryStart(n, args))
        return 1;
    int rc = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        OrvaneApp& app = wxGetApp();
        if (!app.CallOnInit()) {
            fprintf(stderr, "screens: the program did not start\n");
            wxEntryCleanup();
            return 1;
        }
        s.doc = app.GetDocument();
        s.frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
        if (!s.doc || !s.frame) {
            fprintf(stderr, "screens: no main window\n");
            rc = 1;
        } else {
            s.Pump(1000);
            for (const auto& shot : kShots)
                shot.second(s);
            s.frame->Close(true);
            s.Pump(300);
        }
        app.OnExit();
    }
    wxEntryCleanup();
    return rc != 0 ? rc : (s.failures ? 1 : 0);
}
