#include "document/cDocument.h"
#include "cutting/cSegments.h"
#include "fileio/cOpenRequests.h"
#include "settings/cXmlStore.h"
#include "cFakeFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace {

const char kSquareEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n%%EndComments\n"
    "0 0 0 1 k\n0 0 m\n144 0 l\n144 72 l\n0 72 l\n0 0 l\nf\n%%EOF\n";

const char kSquarePlot[] = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;";
const char kSquareSvg[] = "<svg width='100' height='100'><rect width='50' height='50'/></svg>";
const char kSquareDxf[] =
    "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n10\n"
    " 20\n0\n  0\nVERTEX\n 10\n10\n 20\n10\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";

class Opening : public testing::Test {
protected:
    void SetUp() override
    {
        data = testenv::UseFreshHome();
        doc = std::make_unique<cDocument>();
        doc->SetFrameFactory([this](cDocument*) { return &frame; });
        doc->InitDocument();
        dir = testenv::MakeTempDir("orvane-open");
    }
    void TearDown() override
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
    wxString Write(const wxString& name, const std::string& content)
    {
        wxString path = dir + "/" + name;
        testenv::WriteFile(path.ToStdString(), content);
        return path;
    }
    std::unique_ptr<cDocument> doc;
    cFakeFrame frame;
    wxString data, dir;
};

// A frame whose event-loop turns deliver open requests, the way a second start of the program
// reaches the running one while a reader shows its progress.
class YieldingFrame : public cFakeFrame {
public:
    void RunEventLoopOnce() override
    {
        ++turns;
        if (onTurn)
            onTurn();
    }
    std::function<void()> onTurn;
    int turns = 0;
};

long CountObjects(const cDocument& d)
{
    long n = 0;
    for (PathObject* o = d.GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            ++n;
    return n;
}

TEST(OpenRequests, ARequestDuringAnImportWaitsForItsEnd)
{
    wxString home = testenv::UseFreshHome();
    wxString dir = testenv::MakeTempDir("orvane-requests");
    const std::string one = dir.ToStdString() + "/one.eps", three = dir.ToStdString() + "/three.plt";
    testenv::WriteFile(one, kSquareEps);
    testenv::WriteFile(three, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU1000,0;PD1400,0,1400,400,1000,0;"
                              "PU2000,0;PD2400,0,2400,400,2000,0;SP0;");
    YieldingFrame frame;
    auto doc = std::make_unique<cDocument>();
    doc->SetFrameFactory([&](cDocument*) { return &frame; });
    doc->InitDocument();
    cOpenRequests requests(doc.get());
    int raised = 0;
    std::vector<wxString> seenDuringImport;
    bool asked = false;
    frame.onTurn = [&] {
        if (!asked) {
            asked = true;
            requests.Add(three);
        }
        // What the program does on every turn of its event loop.
        requests.Run([&] { ++raised; });
        seenDuringImport.push_back(doc->fileName);
    };
    requests.Add(one);
    EXPECT_FALSE(requests.Run([&] { ++raised; }));
    frame.onTurn = nullptr;

    EXPECT_GT(frame.turns, 0) << "the import yields to the event loop";
    for (const wxString& name : seenDuringImport)
        EXPECT_TRUE(name.empty() || name.EndsWith("one.eps") || name.EndsWith("three.plt")) << name;
    // The first file was read alone, then the request that came during it.
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(doc->fileName.EndsWith("three.plt"));
    EXPECT_EQ(doc->lastImporter, "plt");
    EXPECT_EQ(CountObjects(*doc), 3);
    EXPECT_FALSE(doc->IsOpening());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_FALSE(requests.HasPending());

    // While the document is busy (a cut job) requests wait; "N" only raises the window.
    doc->SetBusy(true);
    requests.Add(one);
    requests.Add("N");
    EXPECT_TRUE(requests.Run());
    EXPECT_TRUE(doc->fileName.EndsWith("three.plt"));
    doc->SetBusy(false);
    EXPECT_FALSE(requests.Run([&] { ++raised; }));
    EXPECT_TRUE(doc->fileName.EndsWith("one.eps"));
    EXPECT_EQ(CountObjects(*doc), 1);
    EXPECT_EQ(raised, 4);
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
    (void)home;
}

// A handed-over file that cannot be opened is named to the user with the reason; the drawing
// stays, and the requests behind it still run.
TEST_F(Opening, AHandedOverFileThatCannotBeOpenedIsNamedWithTheReason)
{
    wxString good = Write("good.eps", kSquareEps);
    ASSERT_EQ(doc->OpenFile(good), 1);
    wxString fifo = dir + "/pipe.eps";
    ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
    struct Case {
        wxString path;
        const char* reason;
    } cases[] = {
        {dir + "/missing.svg", "No such file or directory."},
        {dir, "It is a folder, not a file."},
        {fifo, "It is not a regular file."},
        {dir + "/missing/inside.eps", "No such file or directory."},
    };
    cOpenRequests requests(doc.get());
    for (const Case& c : cases)
        requests.Add(c.path);
    requests.Add(good);
    frame.messages.clear();
    EXPECT_FALSE(requests.Run());
    ASSERT_EQ(frame.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(frame.messages[i],
                  ("Orvane: The file cannot be opened:\n" + cases[i].path + "\n\n" + cases[i].reason).ToStdString());
    EXPECT_EQ(doc->GetFileName(), good);
    EXPECT_EQ(CountObjects(*doc), 1);
    EXPECT_EQ(CannotOpenReason(good), "");
}

// A frame whose dialogs take a turn of the event loop while they stand, as the question about
// unsaved changes and the save dialog do.
class AskingFrame : public YieldingFrame {
public:
    EditsAnswer AskSaveEdits(const wxString& name) override
    {
        RunEventLoopOnce();
        return YieldingFrame::AskSaveEdits(name);
    }
    wxString FileDialog(bool save, const wxString& folder, const wxString& file, const wxString& wildcard,
                        int* filterIndex) override
    {
        RunEventLoopOnce();
        return YieldingFrame::FileDialog(save, folder, file, wildcard, filterIndex);
    }
};

// A file handed over while the drawing is saved (the question about unsaved changes answered Save,
// Save as): it waits until the save is over, the file holds the drawing saved, and then it opens.
TEST(OpenRequests, ARequestDuringASaveWaitsForItsEnd)
{
    testenv::UseFreshHome();
    const wxString dir = testenv::MakeTempDir("orvane-save-requests");
    const std::string one = dir.ToStdString() + "/one.eps", three = dir.ToStdString() + "/three.plt";
    testenv::WriteFile(one, kSquareEps);
    testenv::WriteFile(three, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU1000,0;PD1400,0,1400,400,1000,0;"
                              "PU2000,0;PD2400,0,2400,400,2000,0;SP0;");
    for (const bool question : {true, false}) {
        SCOPED_TRACE(question ? "the question's Save" : "Save as");
        AskingFrame frame;
        auto doc = std::make_unique<cDocument>();
        doc->SetFrameFactory([&](cDocument*) { return &frame; });
        doc->InitDocument();
        const wxString saved = dir + (question ? "/one.ov" : "/copy.ov");
        if (question) {
            ASSERT_EQ(doc->OpenFile(one), 1);
            frame.dialogAnswer = saved;
            ASSERT_TRUE(doc->SaveAs());
        }
        ASSERT_EQ(doc->OpenFile(question ? saved : wxString(one)), 1);
        doc->SetSize(500, 250);
        ASSERT_TRUE(doc->HasUnsavedEdits());
        cOpenRequests requests(doc.get());
        std::vector<wxString> names;
        frame.onTurn = [&] {
            if (!requests.HasPending() && names.empty())
                requests.Add(three);
            requests.Run();
            names.push_back(doc->fileName);
        };
        frame.editsAnswer = cMainFrameLink::EditsAnswer::kSave;
        frame.dialogAnswer = saved;
        if (question)
            EXPECT_TRUE(doc->ConfirmDropEdits());
        else
            EXPECT_TRUE(doc->SaveAs());
        frame.onTurn = nullptr;
        EXPECT_GT(frame.turns, 1) << "the question or dialog and the writer yield to the event loop";
        for (const wxString& name : names)
            EXPECT_FALSE(name.EndsWith("three.plt")) << "the file handed over opened inside the save";
        EXPECT_TRUE(requests.HasPending());
        EXPECT_FALSE(doc->IsSaving());
        {
            cDocument held;
            held.InitDocument();
            ASSERT_EQ(held.OpenFile(saved), 1);
            EXPECT_EQ(CountObjects(held), 1) << "the file holds the drawing saved";
            EXPECT_NEAR(held.size[0], 500, 0.01);
            held.ExitDocument();
        }
        // Over: the file handed over opens, with nothing more to ask.
        frame.questions.clear();
        EXPECT_FALSE(requests.Run());
        EXPECT_TRUE(doc->fileName.EndsWith("three.plt"));
        EXPECT_EQ(CountObjects(*doc), 3);
        EXPECT_TRUE(frame.questions.empty());
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
}

TEST(OpenRequests, OpenFileRefusesToRunInsideAnotherOpen)
{
    testenv::UseFreshHome();
    wxString dir = testenv::MakeTempDir("orvane-reenter");
    const std::string one = dir.ToStdString() + "/one.eps", two = dir.ToStdString() + "/two.eps";
    testenv::WriteFile(one, kSquareEps);
    testenv::WriteFile(two, kSquareEps);
    YieldingFrame frame;
    auto doc = std::make_unique<cDocument>();
    doc->SetFrameFactory([&](cDocument*) { return &frame; });
    doc->InitDocument();
    std::vector<int> nested;
    frame.onTurn = [&] { nested.push_back(doc->OpenFile(two)); };
    EXPECT_EQ(doc->OpenFile(one), 1);
    frame.onTurn = nullptr;
    ASSERT_FALSE(nested.empty());
    for (int r : nested)
        EXPECT_EQ(r, 0);
    EXPECT_TRUE(doc->fileName.EndsWith("one.eps"));
    EXPECT_EQ(CountObjects(*doc), 1);
    doc->SetMainFrame(nullptr);
    doc->ExitDocument();
}

TEST_F(Opening, DefaultViewerGetsTheFileNameAsOneArgument)
{
    // A viewer that records its arguments, one per line, registered for a private ending.
    wxString record = dir + "/arguments.txt";
    wxString viewer = Write("viewer.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                            record.ToStdString() + "'; done\n");
    chmod(viewer.fn_str(), 0700);
    wxFileTypeInfo type("application/x-orvane-viewer-test");
    type.SetOpenCommand(viewer + " --open %s");
    type.SetDescription("viewer test");
    type.AddExtension("orvtest");
    wxTheMimeTypesManager->AddFallback(type);
    // A folder with dots (the ending is the file's) and a name a shell would run as two commands.
    ASSERT_TRUE(wxMkdir(dir + "/v1.2.folder"));
    wxString nasty = dir + "/v1.2.folder/a b'; touch \"" + dir + "/pwned\"; echo '.orvtest";
    testenv::WriteFile(nasty.ToStdString(), "x");
    doc->OpenWithDefaultApp(nasty);
    std::string got;
    for (int i = 0; i < 100 && got.find('\n', got.find('\n') + 1) == std::string::npos; ++i) {
        wxMilliSleep(50);
        got = wxFileExists(record) ? testenv::ReadFile(record.ToStdString()) : "";
    }
    EXPECT_EQ(got, "--open\n" + nasty.ToStdString() + "\n");
    EXPECT_FALSE(wxFileExists(dir + "/pwned"));
}

TEST_F(Opening, DispatchesByEndingWithoutCase)
{
    struct Case {
        const char* name;
        const char* importer;
    };
    const Case cases[] = {
        {"a.eps", "eps"}, {"b.ps", "eps"}, {"c.ai", "eps"}, {"d.PDF", "eps"}, {"data.txt", "eps"},
        {"noending", "eps"}, {"plot.plt", "plt"}, {"plot.HPGL", "plt"}, {"cut.dmpl", "plt"},
        {"pic.svg", "svg"}, {"pic.SVG", "svg"}, {"outline.dxf", "contour"}, {"OUTLINE.DXF", "contour"},
    };
    for (const Case& c : cases) {
        std::string importer = c.importer;
        wxString path = Write(c.name, importer == "plt" ? kSquarePlot : importer == "svg" ? kSquareSvg
                                      : importer == "contour" ? kSquareDxf : kSquareEps);
        EXPECT_EQ(doc->OpenFile(path), 1) << c.name;
        EXPECT_EQ(doc->lastImporter, c.importer) << c.name;
        EXPECT_EQ(doc->GetFileName(), path) << c.name;
    }
    // An EPS file of another program saved with our ending has no data block: it opens as EPS.
    wxString ov = Write("drawing.OV", kSquareEps);
    EXPECT_EQ(doc->OpenFile(ov), 1);
    EXPECT_EQ(doc->lastImporter, "eps");
    ASSERT_NE(doc->GetObjects(), nullptr);
    EXPECT_NE(doc->GetObjects()->firstNode, nullptr);
}

TEST_F(Opening, MissingFileLeavesTheDocument)
{
    wxString path = Write("a.eps", kSquareEps);
    ASSERT_EQ(doc->OpenFile(path), 1);
    PathObject* before = doc->GetObjects();
    EXPECT_EQ(doc->OpenFile(dir + "/missing.eps"), 0);
    EXPECT_EQ(doc->OpenFile(""), 0);
    EXPECT_EQ(doc->GetFileName(), path);
    EXPECT_EQ(doc->GetObjects(), before);
    EXPECT_EQ(doc->GetNextObjectNumber(), 0u);
}

// A file that gives nothing to cut (an empty plot file, one of pen-up moves only, a DXF file
// without outlines, an SVG drawing that is only too large) says so and leaves the open drawing and
// its name as they were, also when it is handed over while that drawing is open.
TEST_F(Opening, AFileThatGivesNothingLeavesTheDrawingAndItsName)
{
    wxString path = Write("a.eps", kSquareEps);
    ASSERT_EQ(doc->OpenFile(path), 1);
    PathObject* before = doc->GetObjects();
    const float size[2] = {doc->size[0], doc->size[1]};
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    } cases[] = {
        {"empty.plt", "", "Message: No objects could be found."},
        {"pen-up.hpgl", "IN;SP1;PU100,100;PU2000,2000;SP0;", "Message: No objects could be found."},
        {"empty.dxf", "", "Message: No objects could be found."},
        {"no-outlines.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", "Message: No objects could be found."},
        {"two-km.svg", "<svg width='100' height='100'><rect width='7600000' height='10'/></svg>",
         "Message: The drawing spans more than 100 m"},
        {"empty.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n%%EOF\n", "Message: No objects could be found."},
        // Our own ending on a file that is no drawing, or on an empty one.
        {"junk.ov", "one line of text\n", "Message: No objects could be found."},
        {"empty.ov", "", "Message: No objects could be found."},
        // One pen-down point where the pen stands: a drawing of no size, nothing a cutter can cut.
        {"point.plt", "IN;SP1;PU100,100;PD100,100;", "Message: No objects could be found."},
        {"dots.hpgl", "IN;SP1;PU100,100;PD100,100;PU300,300;PD300,300;", "Message: No objects could be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.messages.clear();
        frame.calls.clear();
        EXPECT_EQ(doc->OpenFile(Write(c.name, c.content)), 0);
        EXPECT_EQ(doc->GetFileName(), path);
        EXPECT_EQ(doc->GetObjects(), before);
        EXPECT_EQ(CountObjects(*doc), 1);
        EXPECT_FLOAT_EQ(doc->size[0], size[0]);
        EXPECT_FLOAT_EQ(doc->size[1], size[1]);
        EXPECT_EQ(doc->recFile[0], path);
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_EQ(frame.messages[0].rfind(c.message, 0), 0u) << frame.messages[0];
        EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "UpdateTitle"), 0);
    }
    // A plot file that draws replaces the drawing.
    wxString plot = Write("square.plt", "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
    EXPECT_EQ(doc->OpenFile(plot), 1);
    EXPECT_EQ(doc->GetFileName(), plot);
    EXPECT_EQ(CountObjects(*doc), 1);
    EXPECT_NEAR(doc->size[0], 10.0, 0.01);
}

TEST_F(Opening, PathsAreNormalised)
{
    wxString path = Write("a.eps", kSquareEps);
    wxMkdir(dir + "/sub");
    EXPECT_EQ(doc->OpenFile(dir + "/sub/../a.eps"), 1);
    EXPECT_EQ(doc->GetFileName(), path);
}

TEST_F(Opening, NormaliseSizesFromPointsAndLockedScale)
{
    wxString path = Write("a.eps", kSquareEps);
    ASSERT_EQ(doc->OpenFile(path), 1);
    EXPECT_NEAR(doc->size[0], 50.8, 1e-3);
    EXPECT_NEAR(doc->size[1], 25.4, 1e-3);
    EXPECT_NEAR(doc->GetScaleX(), 72.0 / 25.4, 1e-6);
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(doc->recFile[0], path);

    doc->useLockedScale = 1;
    doc->scaleFactorX = 50;
    ASSERT_EQ(doc->OpenFile(path), 1);
    EXPECT_NEAR(doc->size[0], 25.4, 1e-3);
    EXPECT_NEAR(doc->size[1], 12.7, 1e-3);

    // A locked scale of 0 % would divide by zero: the plain size stays.
    doc->scaleFactorX = 0;
    ASSERT_EQ(doc->OpenFile(path), 1);
    EXPECT_TRUE(std::isfinite(doc->GetScaleX()));
    EXPECT_TRUE(std::isfinite(doc->GetScaleY()));
    EXPECT_GT(doc->GetScaleX(), 0);
}

TEST_F(Opening, ImportOptionsTurnAndMirror)
{
    // A right triangle 144 wide and 72 high, its right angle at the origin.
    wxString path = Write("tri.eps",
        "%!PS-Adobe-3.0 EPSF-3.0\n0 0 0 1 k\n0 0 m\n144 0 l\n0 72 l\n0 0 l\nf\n%%EOF\n");
    doc->SetMainFrame(nullptr);
    ASSERT_EQ(doc->OpenFile(path), 1);
    PathObject* plain = doc->GetObjects();
    float w = plain->bbox[2] - plain->bbox[0], h = plain->bbox[3] - plain->bbox[1];
    EXPECT_FLOAT_EQ(w, 144);
    EXPECT_FLOAT_EQ(h, 72);

    doc->importFlag = 1;
    ASSERT_EQ(doc->OpenFile(path), 1);
    PathObject* turned = doc->GetObjects();
    EXPECT_NEAR(turned->bbox[2] - turned->bbox[0], 72, 1e-3);
    EXPECT_NEAR(turned->bbox[3] - turned->bbox[1], 144, 1e-3);

    // Mirrored: the right angle moves to the other side of the box.
    doc->importFlag = 2;
    ASSERT_EQ(doc->OpenFile(path), 1);
    PathObject* mirrored = doc->GetObjects();
    const PathNode* n = mirrored->firstNode;
    bool cornerRight = false;
    for (long i = 0; i < CountObjectNodes(mirrored); ++i, n = n->next)
        if (std::fabs(n->end[0] - mirrored->bbox[2]) < 1e-3 && std::fabs(n->end[1] - mirrored->bbox[1]) < 1e-3) {
            // the corner on the right edge at the bottom must also carry the 72-high side
            for (const PathNode* m = mirrored->firstNode->next;; m = m->next) {
                if (std::fabs(m->end[0] - mirrored->bbox[2]) < 1e-3 && std::fabs(m->end[1] - mirrored->bbox[3]) < 1e-3)
                    cornerRight = true;
                if (m == mirrored->firstNode)
                    break;
            }
        }
    EXPECT_TRUE(cornerRight);
    doc->importFlag = 0;
}

TEST_F(Opening, SingleLineKeepsAFiniteScale)
{
    wxString path = Write("line.eps",
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 0\n0 0 0 1 K\n0 0 m\n100 0 l\nS\n%%EOF\n");
    ASSERT_EQ(doc->OpenFile(path), 1);
    ASSERT_NE(doc->GetObjects(), nullptr);
    EXPECT_TRUE(std::isfinite(doc->GetScaleX()));
    EXPECT_TRUE(std::isfinite(doc->GetScaleY()));
    EXPECT_NE(doc->GetScaleY(), 0.0);
}

// Appends a node-less object with a fill word and box, enough for compound marking.
PathObject* Obj(cDocument& doc, PathObject** head, uint64_t fill, float x0, float x1)
{
    doc.AppendObjectTo(head);
    PathObject* o = doc.GetCurrentObject();
    o->fillColour = fill;
    o->bbox[0] = x0; o->bbox[1] = 0; o->bbox[2] = x1; o->bbox[3] = 10;
    return o;
}

TEST_F(Opening, CompoundMarking)
{
    PathObject* head = nullptr;
    const uint64_t red = MakeColourWord(255, 0, 0, 2), blue = MakeColourWord(0, 0, 255, 2);
    PathObject* a = Obj(*doc, &head, red, 0, 10);
    PathObject* b = Obj(*doc, &head, red, 1, 9);
    PathObject* c = Obj(*doc, &head, red, 2, 8);
    PathObject* d = Obj(*doc, &head, blue, 0, 10);
    PathObject* e = Obj(*doc, &head, blue, 0, 10);   // same box as d: stops d's group
    doc->SetObjects(head);
    doc->MarkCompoundPaths();
    EXPECT_TRUE(a->flags & OBJ_COMPOUND);
    EXPECT_TRUE(b->flags & OBJ_COMPOUND);
    EXPECT_FALSE(c->flags & OBJ_COMPOUND);
    EXPECT_FALSE(d->flags & OBJ_COMPOUND);
    EXPECT_FALSE(e->flags & OBJ_COMPOUND);
    doc->ClearDocument();
}

TEST_F(Opening, RecentFiles)
{
    for (int i = 1; i <= 6; ++i) {
        doc->fileName = wxString::Format("/f%d.eps", i);
        doc->AddRecentFile();
    }
    EXPECT_EQ(doc->recFile[0], "/f6.eps");
    EXPECT_EQ(doc->recFile[4], "/f2.eps");
    // The file that is already first leaves the list as it is.
    doc->fileName = "/f6.eps";
    doc->AddRecentFile();
    EXPECT_EQ(doc->recFile[1], "/f5.eps");
    // One further down moves to the top; those above it move down one place, those below stay.
    doc->fileName = "/f4.eps";
    doc->AddRecentFile();
    const wxString moved[5] = {"/f4.eps", "/f6.eps", "/f5.eps", "/f3.eps", "/f2.eps"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc->recFile[i], moved[i]) << i;
    // The last one too.
    doc->fileName = "/f2.eps";
    doc->AddRecentFile();
    const wxString last[5] = {"/f2.eps", "/f4.eps", "/f6.eps", "/f5.eps", "/f3.eps"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc->recFile[i], last[i]) << i;
    // Stored as it changed, not only at the end of the program.
    cXmlStore st;
    const bool defaults = st.OpenConfig();
    for (int i = 0; i < 5; ++i) {
        wxString stored;
        st.GetString(wxString::Format("RecFile%d", i + 1), &stored);
        EXPECT_EQ(stored, last[i]) << i;
    }
    st.CloseConfig(defaults, false);
}

TEST_F(Opening, OpenDialogRemembersItsFolderAndFilter)
{
    doc->constantOpenFilePath = dir;
    frame.dialogAnswer = dir + "/x.eps";
    frame.dialogFilter = 3;
    EXPECT_EQ(doc->OpenFileDialog("*.eps"), dir + "/x.eps");
    EXPECT_EQ(doc->recentPath, dir + "/x.eps");
    frame.dialogAnswer = "";
    EXPECT_EQ(doc->OpenFileDialog("*.eps"), "");
    EXPECT_EQ(doc->recentPath, dir);   // the fixed folder wins before the dialog
}

void Touch(const wxString& path, time_t t)
{
    struct utimbuf u{t, t};
    utime(path.fn_str(), &u);
}

TEST_F(Opening, FindNewestFile)
{
    EXPECT_EQ(FindNewestFile(dir + "/none"), "");
    EXPECT_EQ(FindNewestFile(dir), "");
    Touch(Write("old.eps", "x"), 1000000);
    Touch(Write(".hidden.eps", "x"), 3000000);
    wxMkdir(dir + "/newer-folder");
    Touch(dir + "/newer-folder", 4000000);
    Touch(Write("new.eps", "x"), 2000000);
    EXPECT_EQ(FindNewestFile(dir), "new.eps");
    // Equal times: the first listed file stays.
    Touch(Write("same.eps", "x"), 2000000);
    wxDir d(dir);
    wxString first;
    wxString name;
    for (bool more = d.GetFirst(&name, wxString(), wxDIR_FILES); more; more = d.GetNext(&name))
        if (name == "new.eps" || name == "same.eps") { first = name; break; }
    EXPECT_EQ(FindNewestFile(dir), first);
}

class HotFolder : public Opening {};

TEST_F(HotFolder, EmptyImportFolderSaysSo)
{
    doc->OpenOrImport(false, false);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], "#343");
}

TEST_F(HotFolder, ReadyMapMovesOnlyAfterACopy)
{
    wxString import = data + "/Import/sign.eps";
    testenv::WriteFile(import.ToStdString(), kSquareEps);
    doc->useReadyMap = 1;
    doc->OpenOrImport(false, false);
    EXPECT_EQ(doc->GetFileName(), import);
    EXPECT_FALSE(wxFileExists(import));
    EXPECT_TRUE(wxFileExists(data + "/Ready/sign.eps"));
    EXPECT_EQ(testenv::ReadFile((data + "/Ready/sign.eps").ToStdString()), kSquareEps);

    // "Ready" unusable: the file stays in the hot folder.
    testenv::WriteFile(import.ToStdString(), kSquareEps);
    wxFileName::Rmdir(data + "/Ready", wxPATH_RMDIR_RECURSIVE);
    testenv::WriteFile((data + "/Ready").ToStdString(), "not a folder");
    doc->OpenOrImport(false, false);
    EXPECT_TRUE(wxFileExists(import));
    EXPECT_EQ(testenv::ReadFile(import.ToStdString()), kSquareEps);
}

TEST_F(HotFolder, WithoutReadyMapTheFileStays)
{
    wxString import = data + "/Import/sign.eps";
    testenv::WriteFile(import.ToStdString(), kSquareEps);
    doc->OpenOrImport(false, false);
    EXPECT_EQ(doc->GetFileName(), import);
    EXPECT_TRUE(wxFileExists(import));
}

TEST_F(HotFolder, DialogsOpenInImportOrReady)
{
    frame.dialogAnswer = "";
    doc->OpenOrImport(true, false);
    doc->OpenOrImport(true, true);
    ASSERT_EQ(frame.dialogs.size(), 2u);
    EXPECT_EQ(frame.dialogs[0].rfind("open " + (data + "/Import").ToStdString(), 0), 0u);
    EXPECT_EQ(frame.dialogs[1].rfind("open " + (data + "/Ready").ToStdString(), 0), 0u);
    EXPECT_EQ(doc->constantOpenFilePath, "");
    // Only the second flag with no default folder does nothing.
    doc->OpenOrImport(false, true);
    EXPECT_TRUE(frame.messages.empty());
}

}
