// Icons, the help book and the progress dialog on a real display.
#include "GuiTestUtil.h"
#include "ConfigKeys.h"
#include "document/cDocument.h"
#include "fileio/cProgress.h"
#include "frame/cGui.h"
#include "cutting/cRegMarks.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using testenv::KeyOrder;

namespace {

// What start-up registers: "#zip:" locations and PNG images.
class Handlers : public testing::Environment {
public:
    // Runs before the first test. The file system keeps a list of handlers and takes ownership of
    // what is added, so the static flag stops a repeated set-up from adding a second archive
    // handler; for PNG the image class can be asked instead.
    void SetUp() override
    {
        static bool done = false;
        if (!done)
            wxFileSystem::AddHandler(new wxArchiveFSHandler());
        done = true;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler());
    }
};
// Registered while the program's globals are initialised, which is before the tests run. The test
// framework owns the object and deletes it.
testing::Environment* const handlers = testing::AddGlobalTestEnvironment(new Handlers);

using Members = std::vector<std::pair<wxString, std::string>>;

// Makes a plain image of the given size as PNG bytes. The tests tell members apart by their size
// alone, so the colour does not matter.
std::string Png(int w, int h)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler());
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), 200, 30, 30);
    wxMemoryOutputStream out;
    img.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    // The stream's content is copied out, into a string already sized to hold exactly that many
    // bytes.
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// A bundle folder whose "Resources/res.pkg" holds the members; the real one comes back after.
class ScopedBundle {
public:
    explicit ScopedBundle(const Members& members)
    {
        // The old value is read first, because the destructor has to put it back.
        wxGetEnv("ORVANE_BUNDLE_DIR", &previous);
        // mkdtemp replaces the six X in place, so it needs a writable buffer; the name it returns
        // is unique to this run.
        std::string tmpl = (wxFileName::GetTempDir() + "/orvane-gui-bundle-XXXXXX").ToStdString();
        dir = mkdtemp(&tmpl[0]);
        wxMkdir(dir + "/Resources");
        wxFFileOutputStream file(dir + "/Resources/res.pkg", "wb");
        wxZipOutputStream zip(file);
        for (const auto& m : members) {
            // Each entry has to be opened before its bytes are written; opening the next one ends
            // the one before.
            zip.PutNextEntry(m.first);
            zip.Write(m.second.data(), m.second.size());
        }
        // Closing the zip writes its directory of entries, without which the package cannot be
        // read, so it comes before the file is closed.
        zip.Close();
        file.Close();
        wxSetEnv("ORVANE_BUNDLE_DIR", dir);
    }
    ~ScopedBundle()
    {
        // The variable is turned back before the folder goes, so it does not name a deleted
        // folder.
        wxSetEnv("ORVANE_BUNDLE_DIR", previous);
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    }
    wxString Path() const { return dir; }

private:
    wxString previous, dir;
};

// The bundle is the folder above the resources: "/x/Resources" gives "/x".
wxString RealBundle() { return wxString(ORVANE_TEST_RESOURCES).BeforeLast('/'); }

TEST(ResourceBitmap, MemberPathTable)
{
    // The two arrow.png differ in size, 48 against 16, so the size shows which one was loaded. The
    // 5 by 5 knife.png at the top of the package must not be picked: an empty folder name means
    // "gfx/", where the knife is 20 by 30.
    ScopedBundle bundle({{"gfx/knife.png", Png(20, 30)},
                         {"gfx/arrow.png", Png(48, 48)},
                         {"gfx/zoombar/zoomin.png", Png(24, 24)},
                         {"gfx/measurebar/arrow.png", Png(16, 16)},
                         {"gfx/broken.png", "not a png"},
                         {"knife.png", Png(5, 5)}});
    auto doc = std::make_unique<cDocument>();
    // A width of 0 marks a row that must give an invalid bitmap. There is no fallback either way:
    // a name is not searched for in sub-folders, nor a sub-folder's missing name in "gfx/".
    struct { const char* folder; const char* name; int w, h; } rows[] = {
        {"", "knife.png", 20, 30},
        {"", "arrow.png", 48, 48},
        {"zoombar", "zoomin.png", 24, 24},
        {"measurebar", "arrow.png", 16, 16},
        {"", "zoomin.png", 0, 0},          // lies in a sub-folder only
        {"zoombar", "knife.png", 0, 0},
        {"", "missing.png", 0, 0},
        {"nobar", "arrow.png", 0, 0},
        {"", "broken.png", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto& r : rows) {
        wxBitmap b = doc->LoadResourceBitmap(r.folder, r.name);
        if (r.w == 0) {
            EXPECT_FALSE(b.IsOk()) << r.folder << "/" << r.name;
            continue;
        }
        // The size of an invalid bitmap may not be asked for, so the test stops here if loading
        // failed.
        ASSERT_TRUE(b.IsOk()) << r.folder << "/" << r.name;
        EXPECT_EQ(b.GetWidth(), r.w) << r.folder << "/" << r.name;
        EXPECT_EQ(b.GetHeight(), r.h) << r.folder << "/" << r.name;
    }
}

TEST(ResourceBitmap, NoPackageGivesTheNullBitmap)
{
    wxString previous;
    wxGetEnv("ORVANE_BUNDLE_DIR", &previous);
    wxSetEnv("ORVANE_BUNDLE_DIR", "/nonexistent/bundle");
    auto doc = std::make_unique<cDocument>();
    // An expectation, not an assertion: the test goes on after a failure and the variable is still
    // restored for the tests that follow.
    EXPECT_FALSE(doc->LoadResourceBitmap("", "knife.png").IsOk());
    wxSetEnv("ORVANE_BUNDLE_DIR", previous);
}

TEST(ResourceBitmap, ShippedKnifeLoads)
{
    auto doc = std::make_unique<cDocument>();
    wxBitmap b = doc->LoadResourceBitmap("", "knife.png");
    ASSERT_TRUE(b.IsOk());
    // Least sizes and not exact ones, so the shipped picture may be redrawn larger without
    // touching the test.
    EXPECT_GE(b.GetWidth(), 16);
    EXPECT_GE(b.GetHeight(), 29);
}

// A document with a frame but without the rest of the start-up.
struct FrameFixture {
    std::unique_ptr<cDocument> doc = std::make_unique<cDocument>();
    cGui* frame = nullptr;
    // The order counts: the frame reads its settings while it is constructed, so the fresh home
    // and the bundle path must be in place by then. The short pump lets the window appear.
    explicit FrameFixture(const wxString& bundle = RealBundle())
    {
        guitest::FreshHome();
        doc->bundlePath = bundle;
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(600, 400),
                         wxDEFAULT_FRAME_STYLE, doc.get());
        frame->Show();
        guitest::Pump(50);
    }
    ~FrameFixture()
    {
        // Destroying a top-level window only queues it for deletion; the pump lets that happen
        // while the document still exists. After that the document's pointer to the frame is
        // cleared, before the document itself goes.
        frame->Destroy();
        guitest::Pump(50);
        doc->SetMainFrame(nullptr);
    }
};

TEST(HelpBook, LanguageTable)
{
    FrameFixture f;
    // A name without a book and a name with a path in it both end at the English book, so a
    // language setting cannot lead the lookup to another folder.
    struct { const char* language; const char* book; } rows[] = {
        {"English", "help/English_mac.htb"},
        {"Klingon", "help/English_mac.htb"},       // no book of its own
        {"../English", "help/English_mac.htb"},    // not a language name
        {"", "help/English_mac.htb"},
    };
    for (const auto& r : rows) {
        f.doc->language = r.language;
        f.doc->LoadHelp();
        // The location is compared by its end only: the part before "#zip:" depends on where the
        // bundle lies.
        EXPECT_TRUE(f.frame->GetHelpBook().EndsWith(wxString("#zip:") + r.book)) << r.language << ": " << f.frame->GetHelpBook();
        EXPECT_EQ(f.doc->language, r.language) << "the help book never changes the language";
    }
}

TEST(HelpBook, ShowOpensTheContentsOrATopic)
{
    FrameFixture f;
    f.doc->language = "English";
    wxHtmlHelpFrame* first = nullptr;
    // Contents, then a topic, then the contents again: the second and third calls find the help
    // already open.
    for (const char* topic : {"", "Tiles", ""}) {
        f.doc->ShowHelp(topic);
        guitest::Pump(200);
        wxHtmlHelpController* help = f.frame->GetHelpController();
        ASSERT_TRUE(help);
        wxHtmlHelpFrame* window = help->GetFrame();
        ASSERT_TRUE(window) << "topic '" << topic << "'";
        EXPECT_TRUE(window->IsShown());
        ASSERT_TRUE(window->GetHelpWindow());
        // More than one entry shows that the book was really read, and not just an empty help
        // window opened.
        EXPECT_GT(window->GetHelpWindow()->GetData()->GetContentsArray().size(), 1u) << "the book's pages are there";
        // Asking again while the help is open shows it in the window already open (a new controller
        // would free the book under the open window while that still draws from it).
        if (!first)
            first = window;
        EXPECT_EQ(window, first) << "topic '" << topic << "'";
    }
}

TEST(HelpBook, AnotherLanguageClosesTheOpenHelpAndShowsItsOwnBook)
{
    FrameFixture f;
    f.doc->language = "English";
    f.doc->ShowHelp("");
    guitest::Pump(200);
    wxHtmlHelpController* before = f.frame->GetHelpController();
    ASSERT_TRUE(before && before->GetFrame());
    // Both languages lead to the same book, so it is the change of language, not of book, that has
    // to replace the controller.
    f.doc->language = "Klingon";   // no book of its own: English again, from a new controller
    f.doc->LoadHelp();
    guitest::Pump(300);            // the old window goes, then its controller; the window must not draw from freed data
    f.doc->ShowHelp("Tiles");
    guitest::Pump(200);
    wxHtmlHelpController* help = f.frame->GetHelpController();
    ASSERT_TRUE(help && help->GetFrame());
    EXPECT_TRUE(help->GetFrame()->IsShown());
    int shown = 0;
    // Top-level windows stay in this list until they are really deleted, so only those still shown
    // are counted.
    for (wxWindow* w : wxTopLevelWindows)
        if (wxDynamicCast(w, wxHtmlHelpFrame) && w->IsShown())
            ++shown;
    EXPECT_EQ(shown, 1) << "one help window, the new language's";
}

TEST(HelpBook, MissingBooksGiveAnEmptyController)
{
    // The package can be read but holds no help book. It is declared before the frame, so it is
    // removed after the frame has gone.
    ScopedBundle bundle({{"gfx/knife.png", Png(20, 30)}});
    FrameFixture f(bundle.Path());
    f.doc->language = "English";
    f.doc->LoadHelp();
    EXPECT_TRUE(f.frame->GetHelpBook().empty());
    // A controller exists even without a book, so code that asks the frame for it need not handle
    // a null pointer in this case.
    EXPECT_TRUE(f.frame->GetHelpController());
}

// The progress style word is kept apart from the window style.
struct ProgressPeek : wxGenericProgressDialog {
    static int Style(const wxGenericProgressDialog* d)
    {
        // The getter is protected, so its address can only be taken through a derived class. The
        // pointer still has the base class's type, which allows calling it on a dialog that is no
        // ProgressPeek.
        int (wxGenericProgressDialog::*get)() const = &ProgressPeek::GetPDStyle;
        return (d->*get)();
    }
};

// ---- the frame's keys ----

void WriteConfig(const wxString& dataDir, const std::string& children)
{
    // Creates missing parent folders too, readable by the owner alone.
    wxFileName::Mkdir(dataDir, 0700, wxPATH_MKDIR_FULL);
    wxFFileOutputStream out(dataDir + "/config.xml", "wb");
    // The children go in as they are, unescaped and unchecked, so a test can also write a damaged
    // file this way.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneConfig>\n" + children + "</OrvaneConfig>\n";
    out.Write(xml.data(), xml.size());
}

// Reads the file anew on each call, so it reports what was stored on disk and not what a document
// still holds in memory. A file that cannot be loaded gives "<missing>", which none of the
// expected values equals.
std::string ValueIn(const wxString& path, const char* key)
{
    cXmlStore st;
    wxString v = "<missing>";
    if (st.LoadFile(path))
        st.GetString(key, &v);
    return v.ToStdString(wxConvUTF8);
}

// Unlike the plain frame fixture, this one writes config.xml first and gives the document
// registration marks, so a test can see what the frame loads on construction. The members are
// initialised in the order written: the fresh home is there before the document is made.
struct FrameSettingsFixture {
    wxString dataDir = guitest::FreshHome();
    std::unique_ptr<cDocument> doc = std::make_unique<cDocument>();
    cGui* frame = nullptr;
    explicit FrameSettingsFixture(const std::string& children)
    {
        WriteConfig(dataDir, children);
        doc->bundlePath = RealBundle();
        doc->regMarks = new cRegMarks(doc.get());
        // A size that no test's file holds, set before the frame loads: 7 afterwards means the key
        // was missing, any other value means it was read.
        doc->regMarks->SetMarkSize(7.0);
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(600, 400),
                         wxDEFAULT_FRAME_STYLE, doc.get());
    }
    ~FrameSettingsFixture()
    {
        frame->Destroy();
        guitest::Pump(30);
        doc->SetMainFrame(nullptr);
        // The fixture made the marks and frees them, but only after the frame is gone. The pointer
        // is cleared so that the document, destroyed last, holds no freed object.
        delete doc->regMarks;
        doc->regMarks = nullptr;
    }
    wxString Config() const { return dataDir + "/config.xml"; }
};

TEST(FrameSettings, LoadFillsTheFrameAndTheDocument)
{
    // The values are chosen to tell the keys apart. One offset is negative and one has a decimal
    // comma, which must read as 4.5. XPos is larger than 32 bits.
    FrameSettingsFixture f("<Rotate90>1</Rotate90><LayoutPerspective>layout2|dock_size(5,0,0)=22|</LayoutPerspective>"
                           "<LockedTilesize>1</LockedTilesize><UseSignModules>1</UseSignModules>"
                           "<FolieOffsetX>1.5</FolieOffsetX><FolieOffsetY>2.5</FolieOffsetY>"
                           "<LaserXOffset>-3.25</LaserXOffset><LaserYOffset>4,5</LaserYOffset>"
                           "<PlotterName>CE6000</PlotterName><Manufacturer>Graphtec</Manufacturer>"
                           "<PortName>/dev/ttyUSB0</PortName><showWireframe>1</showWireframe>"
                           "<XPos>8589934597</XPos><YPos>-10</YPos><XSize>800</XSize><YSize>600</YSize>"
                           "<PassMarkSize>12.5</PassMarkSize>");
    cGui& g = *f.frame;
    EXPECT_EQ(g.rotate90, 1);
    EXPECT_EQ(g.layoutPerspective, "layout2|dock_size(5,0,0)=22|");
    EXPECT_EQ(f.doc->lockedTilesize, 1);
    EXPECT_EQ(f.doc->useSignModules, 1);
    EXPECT_DOUBLE_EQ(g.folieOffsetX, 1.5);
    EXPECT_DOUBLE_EQ(g.folieOffsetY, 2.5);
    EXPECT_DOUBLE_EQ(g.laserXOffset, -3.25);
    EXPECT_DOUBLE_EQ(g.laserYOffset, 4.5);
    EXPECT_EQ(g.plotterName, "CE6000");
    EXPECT_EQ(g.manufacturer, "Graphtec");
    EXPECT_EQ(g.portName, "/dev/ttyUSB0");
    EXPECT_EQ(g.showWireframe, 1);
    EXPECT_EQ(g.xPos, 8589934597ll);
    // 8589934597 is two times 2^32 plus 5. The field keeps the full number, while the window
    // position takes the low 32 bits, 5.
    EXPECT_EQ(g.GetSavedPosition(), wxPoint(5, -10)) << "the low 32 bits";
    EXPECT_EQ(g.GetSavedSize(), wxSize(800, 600));
    // The 7.0 set by the fixture has been replaced by the file's value.
    EXPECT_DOUBLE_EQ(f.doc->regMarks->GetMarkSize(), 12.5);
    // Without a driver definition: the defaults of a cutter.
    EXPECT_EQ(g.cutterSupported, 1);
    EXPECT_EQ(g.mediaSizeReadable, 0);
    EXPECT_DOUBLE_EQ(g.cutterMaxWidth, 600.0);
    EXPECT_DOUBLE_EQ(g.cutterMaxLength, 25000.0);
}

TEST(FrameSettings, MissingMarkSizeLeavesTheMarks)
{
    FrameSettingsFixture f("<XPos>3</XPos>");
    // Without the key the marks keep the size they had; they are not set to zero or to a default.
    EXPECT_DOUBLE_EQ(f.doc->regMarks->GetMarkSize(), 7.0);
}

// The frame writes its keys; where the unused media begins is not among them (the frame only shows
// it, and jobs move it meanwhile), and it survives the exit.
TEST(FrameSettings, SaveWritesItsKeysInOrderAndTheExitKeepsTheMediaOffset)
{
    FrameSettingsFixture f("<FolieOffsetX>3</FolieOffsetX><FolieOffsetY>4</FolieOffsetY>");
    cGui& g = *f.frame;
    EXPECT_DOUBLE_EQ(g.folieOffsetX, 3.0);
    EXPECT_DOUBLE_EQ(g.folieOffsetY, 4.0);
    g.layoutPerspective = "p";
    g.showWireframe = 1;
    // A copy the frame shows, older than what a job stored meanwhile.
    g.folieOffsetX = 5.0;
    g.folieOffsetY = 6.0;
    g.xPos = 10; g.yPos = 20; g.xSize = 640; g.ySize = 480;
    // The maker and the laser offset are loaded by the frame but not saved by it, so these changes
    // must not reach the file.
    g.manufacturer = "NotWritten";
    g.laserXOffset = 9.0;
    f.doc->regMarks->SetMarkSize(11.0);
    g.SaveFrameSettings();
    // New keys go in front, so the frame's keys lead in reverse order; the port keys that the
    // limits query wrote back stand behind them.
    std::vector<std::string> order = KeyOrder(f.Config());
    const std::vector<std::string> expected = {"PassMarkSize", "YSize", "XSize", "YPos", "XPos", "showWireframe",
                                               "LayoutPerspective"};
    // Stops the test if there are fewer keys than expected, since the next line builds a range of
    // that length from the start.
    ASSERT_GE(order.size(), expected.size());
    // PassMarkSize is first because it was written last. Only the leading keys are compared, so
    // others may follow.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + expected.size()), expected);
    for (const char* never : {"Manufacturer", "PlotterName", "LaserXOffset", "LaserYOffset", "Rotate90"})
        EXPECT_EQ(std::count(order.begin(), order.end(), never), 0) << never;
    // The file's text is still the 3 from the start: the frame's own 5 was not written.
    EXPECT_EQ(ValueIn(f.Config(), "FolieOffsetX"), "3");
    // The mark size is written with six decimals, the window size as a whole number.
    EXPECT_EQ(ValueIn(f.Config(), "PassMarkSize"), "11.000000");
    EXPECT_EQ(ValueIn(f.Config(), "XSize"), "640");
    // Exit: the document saves after the frame.
    f.doc->SaveSettings();
    EXPECT_EQ(ValueIn(f.Config(), "FolieOffsetX"), "3");
    EXPECT_EQ(ValueIn(f.Config(), "FolieOffsetY"), "4");
    EXPECT_EQ(ValueIn(f.Config(), "XSize"), "640");
}

TEST(FrameSettings, FirstStartCreatesTheFileAndAMissingFileIsNotCreatedBySaving)
{
    // The fresh home has no config.xml, so constructing the frame has to create it.
    wxString dataDir = guitest::FreshHome();
    auto doc = std::make_unique<cDocument>();
    doc->bundlePath = RealBundle();
    cGui* frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(600, 400),
                           wxDEFAULT_FRAME_STYLE, doc.get());
    EXPECT_TRUE(wxFileExists(dataDir + "/config.xml")) << "created from the defaults";
    EXPECT_GT(frame->GetSavedSize().x, 0) << "the shipped defaults give a usable size";
    // With the file gone, saving must do nothing: only a start creates the file from the defaults.
    wxRemoveFile(dataDir + "/config.xml");
    frame->SaveFrameSettings();
    EXPECT_FALSE(wxFileExists(dataDir + "/config.xml"));
    frame->Destroy();
    guitest::Pump(30);
    doc->SetMainFrame(nullptr);
}

// ---- a damaged config.xml at start-up ----

// Dialog expectations that fail the test instead of raising an assertion box.
class FailingHook : public wxTestingModalHook {
public:
    // Passes the place of the expectation on, so a failure can be traced to the line that set it
    // up.
    FailingHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func) {}

protected:
    // Records a failure and goes on, so the test still reaches its clean-up; the inherited version
    // would raise an assertion instead.
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.ToStdString(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
// wxTEST_DIALOG creates its hook from this name, so each use below this line reports through
// FailingHook.
#define wxTEST_DIALOG_HOOK_CLASS FailingHook

// Answers a message box and keeps its text and title for the test to check. OnInvoked is const, so
// it hands them out through pointers, whose strings must live until the dialog has been answered.
class MessageSeen : public wxExpectModalBase<wxMessageDialog, MessageSeen> {
public:
    explicit MessageSeen(wxString* text, wxString* caption) : text(text), caption(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *text = dlg->GetMessage();
        *caption = dlg->GetTitle();
        // Becomes the result of the modal call, as if the user had pressed OK; the box itself is
        // not shown.
        return wxID_OK;
    }
    wxString* text;
    wxString* caption;
};

TEST(SettingsRepair, StartUpTellsTheUserOnce)
{
    wxString data = guitest::FreshHome();
    // The Language element is never closed, so the end tag that WriteConfig adds does not match,
    // and the line after appends a broken tag behind it. The file cannot be read as XML.
    WriteConfig(data, "<Language>Engl");
    wxFFileOutputStream(data + "/config.xml", "ab").Write("<broken", 7);
    wxString previous;
    // Called before start-up and its answer ignored, so that a notice from an earlier test is not
    // taken for this one's.
    cXmlStore::TakeRepairNotice(&previous);

    auto doc = std::make_unique<cDocument>();
    // InitDocument builds the main window through this function, which lets the test follow the
    // same path as a real start with a small frame.
    doc->SetFrameFactory([](cDocument* d) -> cMainFrameLink* {
        return new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(600, 400),
                        wxDEFAULT_FRAME_STYLE, d);
    });
    wxString text, caption;
    // Start-up must show one message box, no more and no less: a missing one and an unexpected one
    // are both reported as failures.
    wxTEST_DIALOG(doc->InitDocument(), MessageSeen(&text, &caption));
    EXPECT_NE(text.Find(data + "/config.xml.bad"), wxNOT_FOUND) << text;
    EXPECT_EQ(caption, "Orvane");
    EXPECT_TRUE(wxFileExists(data + "/config.xml.bad"));
    // The damaged text had only "Engl", so the full word shows that the value comes from the new
    // file.
    EXPECT_EQ(ValueIn(data + "/config.xml", "Language"), "English") << "recreated from the defaults";

    cGui* frame = dynamic_cast<cGui*>(doc->GetMainFrame());
    ASSERT_TRUE(frame);
    {
        // A hook with no expectations: a dialog opened in this block counts as a failure, so
        // loading the settings again must not repeat the message.
        FailingHook none(__FILE__, __LINE__, "");
        frame->LoadFrameSettings();
        doc->LoadSettings();
        none.CheckUnmetExpectations();
    }
    frame->Destroy();
    guitest::Pump(50);
    // Changed only now, so the 2 can reach the file only through the save on exit, into the
    // recreated config.xml.
    doc->metricsType = 2;
    doc->ExitDocument();
    EXPECT_EQ(ValueIn(data + "/config.xml", "MetricsType"), "2") << "changes after the repair are kept";
}

// Counts the progress dialogs the user can see. A closed one stays in the list until it is really
// deleted, so those already being deleted are skipped. The style is written only if a dialog is
// found, and with several it is the last one's.
int OpenProgressDialogs(long* style = nullptr)
{
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxGenericProgressDialog*>(w))
            if (!d->IsBeingDeleted() && d->IsShown()) {
                ++n;
                if (style)
                    *style = ProgressPeek::Style(d);
            }
    return n;
}

TEST(ProgressDialog, StylesRestartAndDeletion)
{
    FrameFixture f;
    {
        cProgress p(f.doc.get());
        // Never ended by the test: leaving the block has to close the dialog, which is checked
        // after it.
        p.Start("Reading", "file.ov", 100);
        long style = 0;
        EXPECT_EQ(OpenProgressDialogs(&style), 1);
        long plain = wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
                     wxPD_REMAINING_TIME | wxPD_SMOOTH;
        // The low eight bits hold the wxPD flags, those for cancelling and skipping included, so
        // equality also shows that a plain dialog offers neither.
        EXPECT_EQ(style & 0xFF, plain);
        // Both values lie outside 0 to 100 and must not trip the dialog, which does not accept
        // values above its maximum.
        p.Update(-5);
        p.Update(150);
        p.StartCancellable("Cutting", "", 10);
        EXPECT_EQ(OpenProgressDialogs(&style), 1) << "the first dialog is closed by the restart";
        EXPECT_EQ(style & 0xFF, plain | wxPD_CAN_ABORT);
        // Nobody pressed Cancel, so the answer is false.
        EXPECT_FALSE(p.UpdateCheckCancel(5));
    }
    guitest::Pump(50);
    EXPECT_EQ(OpenProgressDialogs(), 0) << "deleted without End";

    // While the document is marked busy, Start must not open a dialog at all.
    f.doc->SetBusy(true);
    {
        cProgress p(f.doc.get());
        p.Start("Reading", "", 100);
        EXPECT_EQ(OpenProgressDialogs(), 0);
    }
    f.doc->SetBusy(false);
}

}  // namespace
