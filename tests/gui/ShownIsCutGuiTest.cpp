// What the windows show is what the cutter gets: sizes typed into the side panel, the preferences'
// OK, and the small dialogs around the cut, used with real clicks and keys on shown windows and
// checked against the bytes the file port receives.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "dialogs/cut/PreviewCanvas.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/calibcutter.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/settings/dlgplotter.h"
#include "window/LengthText.h"
#include "window/MenuModel.h"
#include "workarea/ToolModes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/filedlg.h>
#include <wx/bookctrl.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using guitest::ClickOn;
using guitest::Pump;
using guitest::TypeInto;

namespace {

using guitest::CutExtent;
using guitest::TopWindowOf;

class ShownIsCut : public guitest::CutterFrameTest {
protected:
    wxTextCtrl* Field(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    // The texts of the side panel's eight length fields.
    std::vector<std::string> PanelTexts()
    {
        std::vector<std::string> t;
        for (int id : {10034, 10035, 10044, 10045, 10053, 10054, 10060, 10061})
            t.push_back(Field(id)->GetValue().ToStdString());
        return t;
    }
    void ClickTool(wxAuiToolBar* bar, int id)
    {
        const wxRect r = bar->GetToolRect(id);
        ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    // The preferences opened with their tool and closed with a click on OK, nothing changed.
    void PreferencesOk()
    {
        guitest::InModal<dlgsettings> ok([](dlgsettings& d) { guitest::ClickToEnd(d, ID_SETTINGS_OK); });
        ClickTool(frame->GetMainToolBar(), ID_PREFERENCES);
        Pump(400, [&] { return ok.entered && !TopWindowOf<dlgsettings>(); });
        Pump(200);
        EXPECT_EQ(ok.entered, 1) << "the preferences opened";
    }
    void ClearJobs()
    {
        for (const wxString& f : JobFiles())
            wxRemoveFile(f);
    }
    // The cut tool clicked and the cut dialog answered with Cut; the bytes the cutter got. The
    // length the cut dialog showed goes to shownLength.
    std::string CutWithTool(double* shownLength = nullptr)
    {
        ClearJobs();
        double length = -1;
        guitest::ModalRecorder<dlgcut> dialogs(ID_CUT_CUT, [&length](dlgcut* d) {
            length = d->GetCurrentLength();
            return std::string();
        });
        ClickTool(frame->GetToolsToolBar(), ID_CUT);
        Pump(3000, [&] { return !dialogs.shown.empty() && JobFiles().size() == 1; });
        Pump(200);
        if (shownLength)
            *shownLength = length;
        wxArrayString files = JobFiles();
        if (files.size() != 1)
            return "<" + std::to_string(files.size()) + " job files>";
        return guitest::ReadBytes(files[0]);
    }
};

// ---- the preferences' OK ----

TEST_F(ShownIsCut, PreferencesOkKeepsTheSizesTheTilesAndTheCut)
{
    Open(guitest::Fixture("gui/colours.svg"));
    TypeInto(Field(10035), "100", WXK_RETURN);
    TypeInto(Field(10053), "20", WXK_RETURN);
    // The tile size locked, then the media narrowed: the tiles stay 20 mm.
    ClickOn(wxWindow::FindWindowById(10057, frame), wxPoint(8, 8));
    ASSERT_EQ(doc.lockedTilesize, 1);
    TypeInto(Field(10060), "450", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.segmSize[1], 20);
    ASSERT_FLOAT_EQ(doc.rollSize[1], 450);
    const std::vector<std::string> shown = PanelTexts();
    const auto tiles = Tiles();
    ASSERT_GT(tiles.size(), 1u);
    const std::string before = CutWithTool();
    ASSERT_NE(before.find("PD"), std::string::npos) << before;
    const float segm[2] = {doc.segmSize[0], doc.segmSize[1]}, roll[2] = {doc.rollSize[0], doc.rollSize[1]};

    PreferencesOk();
    EXPECT_EQ(PanelTexts(), shown) << "the panel shows the sizes in use";
    EXPECT_EQ(doc.segmSize[0], segm[0]);
    EXPECT_EQ(doc.segmSize[1], segm[1]);
    EXPECT_EQ(doc.rollSize[0], roll[0]);
    EXPECT_EQ(doc.rollSize[1], roll[1]);
    EXPECT_EQ(doc.lockedTilesize, 1) << "the lock stays";
    EXPECT_TRUE(frame->GetCheckById(nullptr, 10057));
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_EQ(CutWithTool(), before) << "the same cut";
}

class ShownIsCutRoland : public ShownIsCut {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}, {"Rotate90", "0"},
                {"PortName", "cutter.out"}};
    }
};

// With "Rotate90" clear the first axis runs across the roll: the media of the model picked is 737 mm
// across before and after the preferences, and a sign wider than that is cut in tiles that fit.
TEST_F(ShownIsCutRoland, AModelPickedWithoutRotationKeepsItsWidthThroughThePreferences)
{
    Open(guitest::Fixture("gui/colours.svg"));
    guitest::ModalRecorder<wxMessageDialog> questions(wxID_NO, [](wxMessageDialog* m) {
        return m->GetMessage().ToStdString();
    });
    bool picked = false;
    guitest::InModal<dlgplotter> pick([&picked](dlgplotter& d) {
        // The model list opened with the mouse; the next model taken with the keyboard.
        ClickOn(d.FindWindow(ID_PLOTTER_MODEL));
        guitest::PressKey(WXK_DOWN);
        guitest::PressKey(WXK_RETURN);
        Pump(200);
        // The model brings its own rotation; the user sets it back to none.
        wxWindow* rotation = d.FindWindow(ID_PLOTTER_ROTATION);
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(d.FindWindow(ID_PLOTTER_BOOK)))
            book->SetSelection(size_t(book->FindPage(rotation->GetParent())));
        Pump(200);
        ClickOn(rotation);
        guitest::PressKey(WXK_UP);
        guitest::PressKey(WXK_RETURN);
        Pump(200);
        picked = true;
        guitest::ClickToEnd(d, ID_PLOTTER_OK);
    });
    ClickOn(wxWindow::FindWindowById(10059, frame));
    Pump(500, [&] { return picked && !TopWindowOf<dlgplotter>(); });
    Pump(300);
    ASSERT_TRUE(picked);
    ASSERT_EQ(frame->plotterName, "Roland GX-300");
    ASSERT_EQ(frame->rotate90, 0);
    EXPECT_EQ(guitest::ConfigKey("PortName"), "cutter.out") << "the port the list does not offer stays chosen";
    EXPECT_EQ(guitest::ConfigKey("DeviceType"), "6");
    EXPECT_FLOAT_EQ(doc.rollSize[0], 737) << "across the roll";
    EXPECT_FLOAT_EQ(doc.rollSize[1], 25000);
    const std::vector<std::string> shown = PanelTexts();
    EXPECT_EQ(Field(10061)->GetValue(), "737.00");

    PreferencesOk();
    EXPECT_FLOAT_EQ(doc.rollSize[0], 737);
    EXPECT_FLOAT_EQ(doc.rollSize[1], 25000);
    EXPECT_EQ(PanelTexts(), shown);

    // A sign 999 mm wide, cut: nothing lies beyond the 737 mm across the cutter.
    TypeInto(Field(10035), "999", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.size[0], 999);
    const std::string job = CutWithTool();
    ASSERT_NE(job.find("PD"), std::string::npos) << job << (questions.shown.empty() ? "" : questions.shown.back());
    const std::vector<double> e = CutExtent(job);
    EXPECT_LE(e[2], 737 + 1) << "the cuts across the roll";
    EXPECT_GE(e[2], 737 - 300) << "the sign fills the width";
}

// ---- sizes typed without Enter ----

// A width typed in inches and left without Enter: the cut takes it (the cut dialog's length, the
// bytes and the panel agree), a click elsewhere in the window takes it too, and text that is no
// size is refused before anything is cut.
TEST_F(ShownIsCut, ASizeTypedWithoutEnterIsTakenBeforeACommandAndWhenTheFieldIsLeft)
{
    Open(guitest::Fixture("gui/colours.svg"));
    ClickOn(wxWindow::FindWindowById(ID_UNITS, frame));
    ClickOn(wxWindow::FindWindowById(ID_UNITS, frame));
    ASSERT_EQ(doc.GetUnit(), 2);
    const wxString heightBefore = Field(10034)->GetValue();
    TypeInto(Field(10035), "5");
    ASSERT_NE(Field(10034)->GetValue(), heightBefore) << "the height follows the typing";
    double shownLength = 0;
    const std::string job = CutWithTool(&shownLength);
    EXPECT_FLOAT_EQ(doc.size[0], 127.0f);
    EXPECT_EQ(Field(10035)->GetValue(), "5.0000");
    EXPECT_EQ(Field(10034)->GetValue(), orvane::FormatLength(doc.size[1], 2, 4));
    const std::vector<double> e = CutExtent(job);
    EXPECT_NEAR(e[2] - e[0], 127, 1.5) << "the bytes cut the width typed";
    EXPECT_NEAR(shownLength, 127, 5) << "the cut dialog's length";

    // Typed, then a click on the drawing.
    TypeInto(Field(10035), "4");
    ClickOn(frame->GetWorkArea());
    Pump(200);
    EXPECT_FLOAT_EQ(doc.size[0], 101.6f);
    EXPECT_EQ(Field(10035)->GetValue(), "4.0000");
    EXPECT_EQ(Field(10034)->GetValue(), orvane::FormatLength(doc.size[1], 2, 4));

    // A tile size typed, then the cut.
    TypeInto(Field(10054), "2");
    const std::string tiled = CutWithTool();
    EXPECT_FLOAT_EQ(doc.segmSize[0], 50.8f);
    EXPECT_EQ(Field(10054)->GetValue(), "2.0000");
    EXPECT_EQ(Tiles().size(), 2u) << "the drawing is tiled at the size typed";
    EXPECT_NE(tiled.find("PD"), std::string::npos);

    // Text that is no size: refused, nothing cut, the size in use shown again.
    {
        guitest::MessageRecorder messages;
        TypeInto(Field(10035), "abc");
        EXPECT_EQ(CutWithTool(), "<0 job files>");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find("abc"), std::string::npos) << messages.shown[0];
        EXPECT_FLOAT_EQ(doc.size[0], 101.6f);
        EXPECT_EQ(Field(10035)->GetValue(), "4.0000");
    }
}

// ---- the calibration in inch ----

// OK without touching anything stores the measured lengths as they were; the fields show the whole
// number; a length typed with a comma is read in the unit shown.
TEST(ShownIsCutCalibration, UntouchedLengthsAreStoredUnchangedAndShownWhole)
{
    guitest::WriteConfigKeys("<DeviceType>6</DeviceType><Manufacturer>Generic</Manufacturer>"
                             "<PlotterName>HP-GL cutter 600 mm</PlotterName><MetricsType>2</MetricsType>"
                             "<CalibrationXratio>500</CalibrationXratio><CalibrationYratio>301.5</CalibrationYratio>");
    cDocument doc;
    doc.InitDocument();
    ASSERT_EQ(doc.decimals, 4);
    std::vector<std::string> shown;
    bool whole = true;
    {
        guitest::InModal<calibcutter> ok([&](calibcutter& d) {
            for (int id : {ID_CALIB_WIDTH, ID_CALIB_LENGTH}) {
                auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(id));
                shown.push_back(field->GetValue().ToStdString());
                whole = whole && guitest::ShowsWholeText(field);
            }
            guitest::ClickToEnd(d, ID_CALIB_OK);
        });
        EXPECT_EQ(RunCalibrationDialog(&doc), 1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"11.8701", "19.6850"}));
    EXPECT_TRUE(whole) << "the fields show their whole text";
    EXPECT_EQ(guitest::ConfigKey("CalibrationXratio"), "500.000000");
    EXPECT_EQ(guitest::ConfigKey("CalibrationYratio"), "301.500000");

    {
        guitest::InModal<calibcutter> typed([&](calibcutter& d) {
            TypeInto(d.FindWindow(ID_CALIB_WIDTH), "11,9");
            guitest::ClickToEnd(d, ID_CALIB_OK);
        });
        EXPECT_EQ(RunCalibrationDialog(&doc), 1);
    }
    EXPECT_EQ(guitest::ConfigKey("CalibrationYratio"), "302.260000");
    EXPECT_EQ(guitest::ConfigKey("CalibrationXratio"), "500.000000");
    doc.ExitDocument();
}

// ---- File > Open ----

// What a filter of the shown file dialog lets through, asked of the toolkit's own filter: the names
// of files that each filter shows.
std::vector<std::vector<std::string>> ShownByEachFilter(wxFileDialog& d, const std::vector<std::string>& names)
{
    struct FilterInfo {
        int contains;
        const char* filename;
        const char* uri;
        const char* displayName;
        const char* mimeType;
    };
    auto sym = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    auto list = reinterpret_cast<void* (*)(void*)>(sym("gtk_file_chooser_list_filters"));
    auto pass = reinterpret_cast<int (*)(void*, const FilterInfo*)>(sym("gtk_file_filter_filter"));
    auto next = [](void* node) { return static_cast<void**>(node)[1]; };
    auto data = [](void* node) { return static_cast<void**>(node)[0]; };
    auto freeList = reinterpret_cast<void (*)(void*)>(sym("g_slist_free"));
    std::vector<std::vector<std::string>> shown;
    if (!list || !pass || !freeList || !d.GetHandle()) {
        ADD_FAILURE() << "no file chooser";
        return shown;
    }
    void* filters = list(d.GetHandle());
    for (void* n = filters; n; n = next(n)) {
        shown.emplace_back();
        for (const std::string& name : names) {
            FilterInfo info = {1 << 2, nullptr, nullptr, name.c_str(), nullptr};  // the display name
            if (pass(data(n), &info))
                shown.back().push_back(name);
        }
    }
    freeList(filters);
    return shown;
}

// Endings are compared without case: "UPPER.EPS" and "SIGN.SVG" show under every drawing and under
// their own format, as "lower.eps" does; a text file does not.
TEST_F(ShownIsCut, OpenShowsDrawingsWhateverTheCaseOfTheirEnding)
{
    const std::vector<std::string> names = {"UPPER.EPS", "SIGN.SVG", "Logo.Ai", "PLAN.PLT", "Job.OV", "lower.eps",
                                            "notes.txt"};
    std::vector<std::vector<std::string>> shown;
    bool looked = false;
    // The toolkit's file dialog passes the modal hook twice; it is looked at once.
    guitest::InModal<wxFileDialog> look([&](wxFileDialog& d) {
        if (looked)
            return;
        looked = true;
        shown = ShownByEachFilter(d, names);
        // Cancel, as the dialog's own button answers.
        if (auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
            respond(d.GetHandle(), -6);
    });
    ClickTool(frame->GetMainToolBar(), ID_OPEN);
    Pump(500, [&] { return looked && !TopWindowOf<wxFileDialog>(); });
    ASSERT_TRUE(looked);
    ASSERT_EQ(shown.size(), 7u) << "every drawing, then each format";
    EXPECT_EQ(shown[0], (std::vector<std::string>{"UPPER.EPS", "SIGN.SVG", "Logo.Ai", "PLAN.PLT", "Job.OV",
                                                  "lower.eps"}));
    EXPECT_EQ(shown[1], std::vector<std::string>{"Job.OV"});
    EXPECT_EQ(shown[2], std::vector<std::string>{"Logo.Ai"});
    EXPECT_EQ(shown[3], (std::vector<std::string>{"UPPER.EPS", "lower.eps"}));
    EXPECT_EQ(shown[4], std::vector<std::string>{"SIGN.SVG"});
    EXPECT_EQ(shown[6], std::vector<std::string>{"PLAN.PLT"});
}

// ---- small things the windows showed wrong ----

TEST_F(ShownIsCut, PreferencesOkLeavesTheToolBarsTheirSize)
{
    const wxSize main = frame->GetMainToolBar()->GetSize(), tools = frame->GetToolsToolBar()->GetSize();
    const wxRect open = frame->GetMainToolBar()->GetToolRect(ID_OPEN);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        PreferencesOk();
        EXPECT_EQ(frame->GetMainToolBar()->GetSize(), main);
        EXPECT_EQ(frame->GetToolsToolBar()->GetSize(), tools);
        EXPECT_EQ(frame->GetMainToolBar()->GetToolRect(ID_OPEN), open);
    }
}

// The mark size of the registration-mark tools, in inch: all four decimals can be seen.
TEST_F(ShownIsCut, TheMarkSizeShowsItsWholeNumber)
{
    Open(guitest::Fixture("gui/colours.svg"));
    ClickOn(wxWindow::FindWindowById(ID_UNITS, frame));
    ClickOn(wxWindow::FindWindowById(ID_UNITS, frame));
    ASSERT_EQ(doc.GetUnit(), 2);
    ClickTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 5);
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(toolmodes::kMarkSizeFieldId, frame));
    ASSERT_TRUE(field);
    Pump(200);
    EXPECT_EQ(field->GetValue(), orvane::FormatLength(doc.GetRegMarks()->GetMarkSize(), 2, 4));
    EXPECT_EQ(field->GetValue().length(), 6u) << "four decimals";
    EXPECT_TRUE(guitest::ShowsWholeText(field)) << field->GetValue();
}

// Close with a value the dialog refuses: the dialog closes at once, says nothing and stores
// nothing; the head still leaves the test cut made before.
TEST_F(ShownIsCut, TheCutDialogClosesWithoutAWordAndStoresNothingWhenAValueIsRefused)
{
    Open(guitest::Fixture("gui/colours.svg"));
    const wxString spacing = guitest::ConfigKey("TileDistance"), copies = guitest::ConfigKey("NumCopies");
    guitest::MessageRecorder messages;
    bool closed = false;
    size_t testCutJobs = 0;
    guitest::InModal<dlgcut> close([&](dlgcut& d) {
        ClickOn(d.FindWindow(ID_CUT_TESTCUT));
        Pump(1000, [&] { return !JobFiles().empty(); });
        testCutJobs = JobFiles().size();
        TypeInto(d.FindWindow(ID_CUT_TILEDISTANCE), "abc");
        ClickOn(d.FindWindow(ID_CUT_CLOSE));
        closed = !d.IsModal();
        if (d.IsModal())
            d.EndModal(ID_CUT_CLOSE);
    });
    ClickTool(frame->GetToolsToolBar(), ID_CUT);
    Pump(500, [&] { return close.entered && !TopWindowOf<dlgcut>(); });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(guitest::ConfigKey("TileDistance"), spacing);
    EXPECT_EQ(guitest::ConfigKey("NumCopies"), copies);
    // The test cut, then the way past it; nothing else.
    ASSERT_EQ(testCutJobs, 1u);
    wxArrayString jobs = JobFiles();
    ASSERT_EQ(jobs.size(), 2u);
    jobs.Sort();
    std::string past;
    for (const wxString& j : jobs)
        if (guitest::ReadBytes(j).find("PD") == std::string::npos)
            past = guitest::ReadBytes(j);
    // Past the pattern by the spacing in use and the pattern's 24 mm, on the first axis.
    double mm = 0;
    ASSERT_TRUE(spacing.ToCDouble(&mm));
    EXPECT_EQ(past, "IN;PU" + std::to_string(std::lround((mm + 24) * 40)) + ",0;PG;PU;SP0;");
}

// A page of the preferences is chosen with a click on its entry: the picture, the name, or the room
// between them.
TEST_F(ShownIsCut, APreferencesPageOpensWithAClickAnywhereOnItsEntry)
{
    std::vector<int> pages;
    guitest::InModal<dlgsettings> look([&](dlgsettings& d) {
        auto* book = dynamic_cast<wxListbook*>(d.FindWindow(ID_SETTINGS_BOOK));
        wxListView* list = book->GetListView();
        // The middle of the part of an entry that the list itself takes as its picture or its name.
        auto partOf = [list](long item, int part) {
            wxRect r;
            for (int y = 0; y < list->GetClientSize().y; ++y)
                for (int x = 0; x < list->GetClientSize().x; ++x) {
                    int flags = 0;
                    if (list->HitTest(wxPoint(x, y), flags) == item && (flags & part))
                        r.Union(wxRect(x, y, 1, 1));
                }
            return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
        };
        auto click = [&](wxPoint at) {
            ClickOn(list, at);
            Pump(200);
            pages.push_back(book->GetSelection());
        };
        // The middle of each entry: beside the picture of the wide "Language and units".
        for (long item : {1L, 2L, 0L}) {
            wxRect bounds;
            list->GetItemRect(item, bounds);
            click(bounds.GetPosition() + wxPoint(bounds.width / 2, bounds.height / 2));
        }
        click(partOf(1, wxLIST_HITTEST_ONITEMICON));
        click(partOf(2, wxLIST_HITTEST_ONITEMLABEL));
        guitest::ClickToEnd(d, ID_SETTINGS_CANCEL);
    });
    ClickTool(frame->GetMainToolBar(), ID_PREFERENCES);
    Pump(500, [&] { return look.entered && !TopWindowOf<dlgsettings>(); });
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 1, 2}));
}

// ---- windows that close ----

// The preview opened from the cut dialog closes with its close box (the message the window manager
// sends for it), with Escape, and under a window manager with Alt+F4; the cut dialog stays open.
TEST_F(ShownIsCut, ThePreviewOfTheCutDialogClosesWithItsCloseBoxEscapeAndAltF4)
{
    Open(guitest::Fixture("gui/colours.svg"));
    struct Way {
        const char* name;
        std::function<void(dlg_Preview*)> close;
    };
    std::vector<Way> ways = {
        {"close box", [](dlg_Preview* p) { EXPECT_TRUE(guitest::AskToClose(p)); }},
        {"Escape",
         [](dlg_Preview* p) {
             ClickOn(p->GetCanvas());
             guitest::PressKey(WXK_ESCAPE);
         }},
    };
    if (guitest::WindowManagerRunning())
        ways.push_back({"Alt+F4", [](dlg_Preview* p) {
                            ClickOn(p->GetCanvas());
                            guitest::PressKey(WXK_F4, wxMOD_ALT);
                        }});
    std::vector<std::string> stayed, dialogGone;
    guitest::InModal<dlgcut> run([&](dlgcut& d) {
        for (const Way& w : ways) {
            ClickOn(d.FindWindow(ID_CUT_PREVIEW));
            auto preview = [] { return dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW)); };
            Pump(2000, [&] { return preview() && preview()->IsShown(); });
            if (!preview()) {
                stayed.push_back(std::string(w.name) + ": no preview");
                continue;
            }
            Pump(300);
            w.close(preview());
            Pump(1500, [&] { return !preview(); });
            if (preview()) {
                stayed.push_back(w.name);
                preview()->Close();
                Pump(300);
            }
            if (!d.IsModal()) {
                dialogGone.push_back(w.name);
                return;
            }
        }
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    ClickTool(frame->GetToolsToolBar(), ID_CUT);
    Pump(500, [&] { return run.entered && !TopWindowOf<dlgcut>(); });
    EXPECT_EQ(run.entered, 1);
    EXPECT_TRUE(stayed.empty()) << "still open after: " << testing::PrintToString(stayed);
    EXPECT_TRUE(dialogGone.empty()) << "the cut dialog closed with the preview: " << testing::PrintToString(dialogGone);
    EXPECT_EQ(wxWindow::FindWindowById(ID_PREVIEW_WINDOW), nullptr);
}

}  // namespace
