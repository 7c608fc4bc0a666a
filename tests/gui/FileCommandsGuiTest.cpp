// File > Open and File > Save as through the toolkit's file dialog as a user works it, a path typed
// and Enter, in the program as it starts: twice in a session, again after a restart that read the
// folder of the last file back from "config.xml", in a fresh home and in one with its settings.
// The dialogs start in the folder of the last file, no toolkit assertion stops the program, and no
// saved drawing is replaced without the user's yes, whether the name was typed with the ending or
// without it.
#include "ProgramSession.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace {

enum class Home { kFresh, kStored };

class FileCommands : public testing::TestWithParam<Home>, public guitest::ProgramSession {
protected:
    void SetUp() override
    {
        wxGetEnv("TMPDIR", &oldTmp);
        if (GetParam() == Home::kFresh) {
            data = guitest::FreshHome();
        } else {
            // A user of some weeks: a cutter chosen, the window placed, files opened before.
            data = guitest::CutterHome({{"RecFile1", "/nowhere/old.ov"}});
            // As the first start made it.
            wxFileName::Mkdir(data + "/Import", 0700, wxPATH_MKDIR_FULL);
        }
        // The user's own folder of drawings, beside the program's data folder.
        folder = wxFileName(data).GetPath() + "/drawings";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        jobs = folder + "/jobs";
        wxFileName::Mkdir(jobs, 0700, wxPATH_MKDIR_FULL);
        van = folder + "/van.svg";
        logo = folder + "/logo.pdf";
        ASSERT_TRUE(wxCopyFile(guitest::Fixture("svg/letters-colours.svg"), van));
        ASSERT_TRUE(wxCopyFile(guitest::Fixture("pdf/triangle.pdf"), logo));
    }
    void TearDown() override
    {
        End();
        wxSetEnv("TMPDIR", oldTmp);
    }
    // File > Quit; the program must end.
    void Quit(int answer = wxID_NO) { ASSERT_TRUE(ProgramSession::Quit(answer)) << "the program did not end"; }
    // An edit of the drawing: a quarter turn with Tab on the work area.
    void Turn()
    {
        ASSERT_TRUE(TurnOrMirror()) << "Tab did not turn the drawing";
        ASSERT_TRUE(doc->HasUnsavedEdits());
    }
    // The drawing a file holds, as a fresh program opens it: artwork count and size.
    static std::pair<long, std::pair<float, float>> Holds(const wxString& path)
    {
        cDocument d;
        d.InitDocument();
        long count = 0;
        if (d.OpenFile(path) == 1)
            for (PathObject* o = d.GetObjects(); o; o = o->nextObject)
                count += o->firstNode ? 1 : 0;
        const auto size = std::make_pair(d.size[0], d.size[1]);
        d.ExitDocument();
        return {count, size};
    }
    // A drawing of the user's saved as our own file.
    void SaveDrawing(const wxString& from, const wxString& to)
    {
        cDocument d;
        d.InitDocument();
        ASSERT_EQ(d.OpenFile(from), 1);
        ASSERT_TRUE(d.WriteDocument(to));
        d.ExitDocument();
    }

    wxString data, folder, jobs, van, logo, oldTmp;
};

// File > Open twice in one session, and once more after a restart that read the last file back
// from "config.xml": each dialog comes up in the folder of the file opened last, without the
// toolkit's assertion box, and opens what is typed.
TEST_P(FileCommands, OpenTwiceAndAfterARestart)
{
    Start();
    ASSERT_TRUE(OpenTyped(van));
    ASSERT_TRUE(OpenTyped(logo)) << doc->GetFileName();
    ASSERT_EQ(chooser.seen.size(), 2u);
    EXPECT_EQ(chooser.seen[1].folder, folder.utf8_string()) << "the second Open starts where the first file was";
    Quit();
    EXPECT_EQ(guitest::ConfigKey("RecentPath"), logo);

    Start();
    ASSERT_TRUE(OpenTyped(van));
    ASSERT_EQ(chooser.seen.size(), 3u);
    EXPECT_EQ(chooser.seen[2].folder, folder.utf8_string()) << "after a restart too";
    ASSERT_TRUE(OpenTyped(logo));
    Quit();
}

// The recent files as a shop uses them: the day's jobs opened one after the other, then a job
// already on the list opened again through File > Open (twice in the session) moves to the top,
// the ones above it down one place. The list is stored as it changes: a program that is killed
// keeps it for the next start, whose File menu lists it.
TEST_P(FileCommands, AFileOpenedAgainMovesToTheTopOfTheRecentFilesWhichAreStoredAtOnce)
{
    std::vector<wxString> day = {van, logo};
    for (const char* name : {"a.svg", "b.svg", "c.svg"}) {
        day.push_back(jobs + "/" + name);
        ASSERT_TRUE(wxCopyFile(van, day.back()));
    }
    auto stored = [] {
        std::vector<wxString> list;
        for (int i = 1; i <= 5; ++i)
            list.push_back(guitest::ConfigKey(wxString::Format("RecFile%d", i)));
        return list;
    };
    auto menu = [this] { return guitest::RecentFileEntries(frame); };
    Start();
    // The day's files (as File > Open leaves them once its dialog gave the path).
    for (const wxString& f : day)
        ASSERT_EQ(doc->OpenFile(f), 1) << f;
    const std::vector<wxString> opened = {day[4], day[3], day[2], day[1], day[0]};
    EXPECT_EQ(stored(), opened) << "stored as each file opened";

    // The van, fifth on the list, opened again: first, the others below it.
    ASSERT_TRUE(OpenTyped(van));
    const std::vector<wxString> vanFirst = {van, day[4], day[3], day[2], day[1]};
    EXPECT_EQ(stored(), vanFirst);
    EXPECT_EQ(menu(), vanFirst);
    // The logo, now the last one, the second time in the session.
    ASSERT_TRUE(OpenTyped(logo));
    const std::vector<wxString> logoFirst = {logo, van, day[4], day[3], day[2]};
    EXPECT_EQ(stored(), logoFirst);
    EXPECT_EQ(menu(), logoFirst);
    // The one on top opened again changes nothing.
    ASSERT_TRUE(OpenTyped(logo));
    EXPECT_EQ(stored(), logoFirst);

    // Killed: nothing is stored at its end. The next start lists the day's files.
    const std::string config = guitest::ReadBytes(data + "/config.xml");
    End();
    ASSERT_TRUE(wxFFile(data + "/config.xml", "wb").Write(config.data(), config.size()));
    Start();
    EXPECT_EQ(menu(), logoFirst);
    Quit();
    EXPECT_EQ(stored(), logoFirst);
}

// "Save as" onto a saved job: the program asks before it replaces it whether the name was typed
// with our ending (the dialog asks) or without it (the program adds the ending, and asks itself);
// Cancel keeps the job whole and the drawing under its name. Replace then writes the drawing there.
TEST_P(FileCommands, SaveAsOntoAnExistingJobAsksWithAndWithoutTheEnding)
{
    const wxString other = jobs + "/other.ov";
    SaveDrawing(logo, other);
    const std::string job = guitest::ReadBytes(other);
    const auto logoHeld = Holds(other);
    Start();
    ASSERT_TRUE(OpenTyped(van));
    const auto vanHeld = Holds(van);
    ASSERT_NE(vanHeld, logoHeld);

    // Typed without the ending: asked; Cancel brings the dialog back with the name, Escape there.
    boxes.replaceAnswer = wxID_CANCEL;
    SaveAs({{jobs + "/other"}, {""}});
    ASSERT_EQ(boxes.replaceQuestions.size(), 1u);
    EXPECT_NE(boxes.replaceQuestions[0].find("\"other.ov\" already exists"), std::string::npos)
        << boxes.replaceQuestions[0];
    ASSERT_EQ(chooser.seen.size(), 3u);
    EXPECT_EQ(chooser.seen[2].folder, jobs.utf8_string()) << "the dialog comes back where the name was typed";
    EXPECT_EQ(chooser.seen[2].name, "other.ov") << "the toolkit gives the name the ending of the filter";
    EXPECT_EQ(guitest::ReadBytes(other), job) << "the saved job is kept whole";
    EXPECT_EQ(doc->GetFileName(), van);
    EXPECT_TRUE(frame->GetTitle().EndsWith(van)) << frame->GetTitle();

    // Typed with the ending: the dialog asks; Cancel, then Escape.
    SaveAs({{other, wxID_CANCEL}});
    ASSERT_EQ(chooser.seen.size(), 4u);
    EXPECT_TRUE(chooser.seen[3].gtkAsked);
    EXPECT_EQ(boxes.replaceQuestions.size(), 1u) << "asked once, by the dialog";
    EXPECT_EQ(guitest::ReadBytes(other), job);
    EXPECT_EQ(doc->GetFileName(), van);

    // Replace, said to the program's question: the job holds the drawing now, as the title says.
    boxes.replaceAnswer = wxID_OK;
    SaveAs({{jobs + "/other"}});
    EXPECT_EQ(boxes.replaceQuestions.size(), 2u);
    EXPECT_EQ(doc->GetFileName(), other);
    EXPECT_TRUE(frame->GetTitle().EndsWith(other)) << frame->GetTitle();
    EXPECT_EQ(Holds(other), vanHeld);
    EXPECT_FALSE(wxFileExists(jobs + "/other")) << "nothing is written under the name without the ending";
    Quit();
    EXPECT_TRUE(std::none_of(boxes.said.begin(), boxes.said.end(),
                             [](const std::string& t) { return t.find("Save the changes") != std::string::npos; }));
}

// "Save as" onto new names twice in a row, a turn before each: no question, each file holds the
// drawing as it was then, the title names the last, and every dialog starts in a folder (the one of
// the drawing opened, then the one saved into), after a restart too.
TEST_P(FileCommands, SaveAsOntoNewNamesTwiceInARow)
{
    Start();
    ASSERT_TRUE(OpenTyped(van));
    Turn();
    SaveAs({{jobs + "/first"}});
    Turn();
    SaveAs({{jobs + "/second.ov"}});
    ASSERT_EQ(chooser.seen.size(), 3u);
    EXPECT_EQ(chooser.seen[1].folder, folder.utf8_string()) << "the first Save as starts where the drawing is";
    EXPECT_EQ(chooser.seen[2].folder, jobs.utf8_string()) << "the second where the first was saved";
    EXPECT_TRUE(boxes.replaceQuestions.empty());
    EXPECT_FALSE(chooser.seen[1].gtkAsked || chooser.seen[2].gtkAsked);
    EXPECT_EQ(doc->GetFileName(), jobs + "/second.ov");
    EXPECT_TRUE(frame->GetTitle().EndsWith(jobs + "/second.ov")) << frame->GetTitle();
    const auto first = Holds(jobs + "/first.ov"), second = Holds(jobs + "/second.ov");
    EXPECT_EQ(first.first, second.first);
    EXPECT_NEAR(first.second.first, second.second.second, 0.01) << "turned once more";
    EXPECT_NEAR(first.second.second, second.second.first, 0.01);
    EXPECT_FALSE(doc->HasUnsavedEdits());
    Quit(wxID_CANCEL);

    Start();
    ASSERT_TRUE(OpenTyped(jobs + "/first.ov"));
    EXPECT_EQ(chooser.seen[3].folder, jobs.utf8_string());
    Quit(wxID_CANCEL);
}

// The question about unsaved changes of a drawing read from another format: Save offers the
// drawing's own name with our ending in its folder. Taken, it is written there; the next time the
// dialog asks before it replaces that file, and Cancel there keeps the program and the drawing.
TEST_P(FileCommands, TheSaveQuestionOffersTheDrawingsOwnName)
{
    const wxString saved = folder + "/van.ov";
    Start();
    ASSERT_TRUE(OpenTyped(van));
    Turn();
    chooser.Add({"", 0, true});
    Quit(wxID_YES);
    ASSERT_EQ(chooser.seen.size(), 2u);
    EXPECT_EQ(chooser.seen[1].folder, folder.utf8_string());
    EXPECT_EQ(chooser.seen[1].name, "van.ov");
    ASSERT_TRUE(wxFileExists(saved));
    const auto turned = Holds(saved);
    EXPECT_NEAR(turned.second.first, Holds(van).second.second, 0.01);

    Start();
    ASSERT_TRUE(OpenTyped(van));
    Turn();
    Turn();
    // Cancel in the dialog's question, then Escape: the save did not happen, the program stays.
    chooser.Add({"", wxID_CANCEL, true});
    boxes.editsAnswer = wxID_YES;
    Menu(ID_QUIT);
    guitest::Pump(1000);
    ASSERT_EQ(chooser.seen.size(), 4u);
    EXPECT_TRUE(chooser.seen[3].gtkAsked);
    ASSERT_NE(guitest::TopWindowOf<cGui>(), nullptr) << "the program ended without saving";
    EXPECT_EQ(Holds(saved), turned);
    // Replace: written, and the program ends.
    chooser.Add({"", wxID_YES, true});
    Quit(wxID_YES);
    EXPECT_TRUE(chooser.seen[4].gtkAsked);
    const auto twice = Holds(saved), plain = Holds(van);
    EXPECT_EQ(twice.first, plain.first);
    EXPECT_NEAR(twice.second.first, plain.second.first, 0.01) << "turned twice: as the drawing file";
    EXPECT_NEAR(twice.second.second, plain.second.second, 0.01);
}

// A file kind picked in the open dialog is kept for the next one, and the import dialog (Shift with
// Import), which lists one kind only, starts on that one without the toolkit's assertion box.
TEST_P(FileCommands, AFileKindPickedInOpenLeavesTheImportDialogWhole)
{
    Start();
    guitest::ChooserStep eps{logo};
    eps.filter = 3;
    chooser.Add(eps);
    Menu(ID_OPEN);
    guitest::Pump(20000, [&] { return doc->GetFileName() == logo && !doc->IsOpening(); });
    ASSERT_EQ(chooser.seen.size(), 1u);
    ASSERT_GT(chooser.seen[0].filters, 3);
    ASSERT_EQ(doc->GetFileName(), logo);

    // Shift held on the work area, then the Import button.
    wxWindow* area = frame->GetWorkArea();
    guitest::PointAt(area);
    area->SetFocus();
    guitest::Pump(3000, [&] { return wxWindow::FindFocus() == area; });
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_SHIFT);
    guitest::Pump(200);
    chooser.Add({""});
    // Shift is let go once the button is clicked, while the dialog comes up.
    wxWindow* import = wxWindow::FindWindowById(10039, frame);
    const wxPoint on = import->ClientToScreen(wxPoint(import->GetClientSize().x / 2, import->GetClientSize().y / 2));
    sim.MouseMove(on);
    guitest::Pump(3000, [&] { return wxGetMousePosition() == on; });
    sim.MouseDown();
    sim.MouseUp();
    sim.KeyUp(WXK_SHIFT);
    guitest::Pump(3000, [&] { return chooser.seen.size() == 2; });
    guitest::Pump(300);
    ASSERT_EQ(chooser.seen.size(), 2u) << "no import dialog";
    EXPECT_EQ(chooser.seen[1].filters, 1);
    EXPECT_EQ(chooser.seen[1].folder, (data + "/Import").utf8_string());
    EXPECT_EQ(doc->GetFileName(), logo);
    Quit();
}

// A sticker sheet of red outlines with one blue sticker filled: saved as our own file and opened
// again, the work area shows the outlines red and the sticker blue, as before the save.
TEST_P(FileCommands, AReopenedDrawingShowsWhatItShowedBeforeTheSave)
{
    const wxString sheet = folder + "/stickers.svg";
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='200mm' viewBox='0 0 300 200'>";
    for (int i = 0; i < 6; ++i)
        svg += "<rect x='" + std::to_string(10 + (i % 3) * 95) + "' y='" + std::to_string(10 + (i / 3) * 95) +
               "' width='80' height='80' rx='10' fill='none' stroke='#ff0000' stroke-width='1'/>";
    svg += "<circle cx='150' cy='100' r='20' fill='#0000ff'/></svg>";
    ASSERT_TRUE(wxFFile(sheet, "wb").Write(svg));
    Start();
    ASSERT_TRUE(OpenTyped(sheet));
    frame->RefreshAll();
    // The share of the work area's pixels in pure red, pure blue and black.
    auto counts = [&] {
        const wxImage shot = guitest::WindowShot(frame->GetWorkArea());
        std::array<long, 3> n = {0, 0, 0};
        const unsigned char* p = shot.GetData();
        for (long i = 0; i < long(shot.GetWidth()) * shot.GetHeight(); ++i, p += 3) {
            n[0] += p[0] > 200 && p[1] < 60 && p[2] < 60;
            n[1] += p[0] < 60 && p[1] < 60 && p[2] > 200;
            n[2] += p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
        return n;
    };
    const auto before = counts();
    ASSERT_GT(before[0], 200) << "red outlines shown";
    ASSERT_GT(before[1], 200) << "the blue sticker shown";
    const wxString saved = folder + "/stickers.ov";
    SaveAs({{saved}});
    ASSERT_EQ(doc->GetFileName(), saved);
    ASSERT_TRUE(OpenTyped(logo));
    ASSERT_TRUE(OpenTyped(saved));
    frame->RefreshAll();
    const auto after = counts();
    EXPECT_NEAR(after[0], before[0], before[0] / 20) << "red outlines";
    EXPECT_NEAR(after[1], before[1], before[1] / 20) << "the blue sticker";
    EXPECT_NEAR(after[2], before[2], before[2] / 20 + 50) << "nothing turned black";
    Quit();
}

// Looking at one colour of a drawing changes nothing of it: the green colour clicked, then the blue
// one, then all shown again; then File > Open asks nothing, for a PDF of several colours
// (rsvg-convert's), its SVG and the drawing saved as our own file.
TEST_P(FileCommands, ShowingColoursAsksNothing)
{
    const wxString pdf = folder + "/logo2.pdf", saved = folder + "/logo2.ov";
    const pid_t convert = guitest::Spawn({"/usr/bin/rsvg-convert", "-f", "pdf", "-o", std::string(pdf.utf8_str()),
                                          std::string(van.utf8_str())});
    int status = -1;
    ASSERT_TRUE(guitest::WaitForExit(convert, 30000, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SaveDrawing(pdf, saved);
    Start();
    // The colour bar's button of the colour whose red, green or blue part (0, 1, 2) leads most.
    auto button = [&](int part) {
        int best = -1;
        long lead = -1;
        for (int i = 0; i < doc->GetColourCount(); ++i) {
            const uint64_t c = doc->GetColourEntry(i)->colour;
            const long p[3] = {long(c & 0xff), long((c >> 8) & 0xff), long((c >> 16) & 0xff)};
            const long l = p[part] - std::max(p[(part + 1) % 3], p[(part + 2) % 3]);
            if (l > lead) {
                lead = l;
                best = i;
            }
        }
        return ID_COLOUR_BUTTON + best;
    };
    const wxString drawings[] = {pdf, van, saved, logo};
    for (size_t k = 0; k + 1 < std::size(drawings); ++k) {
        SCOPED_TRACE(drawings[k].ToStdString());
        ASSERT_TRUE(OpenTyped(drawings[k]));
        ASSERT_GE(doc->GetColourCount(), 4);
        guitest::ClickColourBarTool(frame, button(1));
        ASSERT_EQ(doc->CountActiveColours(), 1) << "green alone";
        guitest::ClickColourBarTool(frame, button(2));
        EXPECT_EQ(doc->CountActiveColours(), 1) << "blue alone";
        EXPECT_FALSE(doc->HasUnsavedEdits());
        guitest::ClickColourBarTool(frame, ID_ALLCOLOURS);
        EXPECT_EQ(doc->CountActiveColours(), doc->GetColourCount()) << "all shown again";
        EXPECT_FALSE(doc->HasUnsavedEdits());
        ASSERT_TRUE(OpenTyped(drawings[k + 1])) << "the next drawing opened";
        EXPECT_TRUE(boxes.editQuestions.empty()) << boxes.editQuestions.front();
    }
    Quit();
    EXPECT_TRUE(boxes.editQuestions.empty());
}

// A job the user made read-only (chmod 444 in a folder that may be written): "Save as" onto it, typed
// with our ending or without it, and the question's Save of the drawing it holds, all ask once
// before they replace it (the program, not the toolkit's dialog as well) and say it is read-only.
// Cancel keeps it whole; Replace writes the drawing there and leaves it read-only.
TEST_P(FileCommands, AReadOnlyJobIsReplacedOnlyWithTheUsersYesAndStaysReadOnly)
{
    const wxString other = jobs + "/other.ov";
    SaveDrawing(logo, other);
    ASSERT_EQ(chmod(other.fn_str(), 0444), 0);
    const std::string job = guitest::ReadBytes(other);
    auto mode = [&] {
        struct stat st;
        return stat(other.fn_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    auto readOnlyAsked = [&](size_t n) {
        return boxes.replaceQuestions.size() == n && boxes.replaceQuestions.back().find("read-only") != std::string::npos;
    };
    Start();
    ASSERT_TRUE(OpenTyped(van));

    // Typed with the ending: the program asks, once (a question of the toolkit's dialog fails the
    // test); Cancel: the dialog comes back, and Escape leaves it.
    boxes.replaceAnswer = wxID_CANCEL;
    SaveAs({{other}, {""}});
    EXPECT_FALSE(chooser.seen[1].gtkAsked) << "asked twice";
    EXPECT_TRUE(readOnlyAsked(1)) << (boxes.replaceQuestions.empty() ? "" : boxes.replaceQuestions.back());
    EXPECT_EQ(guitest::ReadBytes(other), job) << "the read-only job is kept whole";
    EXPECT_EQ(doc->GetFileName(), van);

    // Typed without it: the program asks, Replace.
    boxes.replaceAnswer = wxID_OK;
    SaveAs({{jobs + "/other"}});
    EXPECT_TRUE(readOnlyAsked(2));
    EXPECT_FALSE(chooser.seen[3].gtkAsked);
    EXPECT_EQ(doc->GetFileName(), other);
    EXPECT_EQ(Holds(other), Holds(van));
    EXPECT_EQ(mode(), 0444u) << "it stays read-only";

    // The question's Save writes the drawing's own file, read-only: asked; Cancel keeps the program,
    // Replace saves and the program ends.
    Turn();
    const std::string saved = guitest::ReadBytes(other);
    boxes.replaceAnswer = wxID_CANCEL;
    boxes.editsAnswer = wxID_YES;
    Menu(ID_QUIT);
    guitest::Pump(1000);
    ASSERT_NE(guitest::TopWindowOf<cGui>(), nullptr) << "the program ended though nothing was saved";
    EXPECT_TRUE(readOnlyAsked(3));
    EXPECT_EQ(guitest::ReadBytes(other), saved);
    boxes.replaceAnswer = wxID_OK;
    Quit(wxID_YES);
    EXPECT_TRUE(readOnlyAsked(4));
    EXPECT_NE(guitest::ReadBytes(other), saved) << "the turn is saved";
    EXPECT_EQ(mode(), 0444u);
}

// A job another program replaced since it was opened (a shell moved another job onto its name):
// the question's Save asks before it writes over it, saying so, the first time and the second;
// Cancel keeps the other job whole and the program open, Replace writes the drawing there.
TEST_P(FileCommands, ASaveAsksBeforeItWritesOverAJobReplacedSinceItWasOpened)
{
    if (GetParam() == Home::kStored)
        GTEST_SKIP() << "the stored settings change nothing of a save";
    const wxString job = jobs + "/x.ov", other = jobs + "/other.ov";
    SaveDrawing(van, job);
    SaveDrawing(logo, other);
    auto changedAsked = [&](size_t n) {
        return boxes.replaceQuestions.size() == n &&
               boxes.replaceQuestions.back().find("changed by another program") != std::string::npos &&
               boxes.replaceQuestions.back().find("read-only") == std::string::npos;
    };
    Start();
    ASSERT_TRUE(OpenTyped(job));
    Turn();
    const auto turned = [&] {
        // What the turned van holds, saved aside by the program itself.
        const auto held = Holds(job);
        return std::make_pair(held.first, std::make_pair(held.second.second, held.second.first));
    }();
    ASSERT_EQ(rename(other.fn_str(), job.fn_str()), 0);
    const std::string replaced = guitest::ReadBytes(job);

    boxes.replaceAnswer = wxID_CANCEL;
    boxes.editsAnswer = wxID_YES;
    Menu(ID_QUIT);
    guitest::Pump(1000);
    ASSERT_NE(guitest::TopWindowOf<cGui>(), nullptr) << "the program ended though nothing was saved";
    EXPECT_TRUE(changedAsked(1)) << (boxes.replaceQuestions.empty() ? "not asked" : boxes.replaceQuestions.back());
    EXPECT_EQ(guitest::ReadBytes(job), replaced) << "the other program's job is kept whole";
    // The second time, through File > Open of another drawing: asked again.
    boxes.editsAnswer = wxID_YES;
    Open({logo});
    EXPECT_TRUE(changedAsked(2));
    EXPECT_EQ(guitest::ReadBytes(job), replaced);
    EXPECT_EQ(doc->GetFileName(), job) << "the drawing stays open";
    // Replace: written, and the program ends.
    boxes.replaceAnswer = wxID_OK;
    ASSERT_TRUE(ProgramSession::Quit(wxID_YES)) << "the program did not end";
    EXPECT_TRUE(changedAsked(3));
    const auto held = Holds(job);
    EXPECT_EQ(held.first, turned.first);
    EXPECT_NEAR(held.second.first, turned.second.first, 0.01) << "the turned van is saved";
    EXPECT_NEAR(held.second.second, turned.second.second, 0.01);

    // Saved by this program and not touched since: the next save asks nothing.
    Start();
    ASSERT_TRUE(OpenTyped(job));
    Turn();
    Quit(wxID_YES);
    EXPECT_EQ(boxes.replaceQuestions.size(), 3u);
    EXPECT_NEAR(Holds(job).second.first, Holds(van).second.first, 0.01) << "turned back";
}

// A job opened through a symbolic link: its saves write the file the link names, twice in a
// session, and the link stays a link.
TEST_P(FileCommands, ASaveThroughASymbolicLinkWritesItsTarget)
{
    if (GetParam() == Home::kStored)
        GTEST_SKIP() << "the stored settings change nothing of a save";
    const wxString target = jobs + "/target.ov", link = folder + "/link.ov";
    SaveDrawing(van, target);
    ASSERT_EQ(symlink("jobs/target.ov", link.fn_str()), 0);
    auto isLink = [&] {
        struct stat st;
        return lstat(link.fn_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    const auto plain = Holds(target);
    Start();
    ASSERT_TRUE(OpenTyped(link));
    Turn();
    boxes.editsAnswer = wxID_YES;
    Open({logo});
    ASSERT_EQ(doc->GetFileName(), logo);
    EXPECT_TRUE(isLink()) << "the link was replaced by a file";
    EXPECT_NEAR(Holds(target).second.first, plain.second.second, 0.01) << "the target holds the turned van";
    EXPECT_TRUE(boxes.replaceQuestions.empty());

    ASSERT_TRUE(OpenTyped(link));
    Turn();
    Quit(wxID_YES);
    EXPECT_TRUE(isLink());
    EXPECT_NEAR(Holds(target).second.first, plain.second.first, 0.01) << "turned back, in the target";
    EXPECT_TRUE(boxes.replaceQuestions.empty());
    EXPECT_FALSE(wxFileExists(link + ".saving"));
}

INSTANTIATE_TEST_SUITE_P(Homes, FileCommands, testing::Values(Home::kFresh, Home::kStored),
                         [](const testing::TestParamInfo<Home>& i) {
                             return i.param == Home::kFresh ? "FreshHome" : "StoredConfig";
                         });

}  // namespace
