// The save walk: a sign maker's drawings opened, changed (quarter turns, mirrors, a new colour, weed
// lines, a width typed and typed back), saved under new names and over old ones (typed with our
// ending and without it), opened again, the program quit with each answer and started again, each
// command now and then done twice, in the real window with the real file dialog. After every step:
// the question about unsaved changes comes exactly when the drawing differs from what was opened or
// last saved (what the walk itself keeps track of: the turns and mirrors since, and the changes no
// step undoes), the title names the file the drawing came from or went to, and every file saved
// holds the drawing as it was when it was saved. Files are handed over by second starts of the
// program at random steps (a drawing, a job saved, a file that cannot be opened), while the question
// about unsaved changes, the file dialog or the box that asks before a job is replaced stands, or
// between steps: every file handed over opens once the save and its questions are over, or the
// user is told why it did not, and the second start is told the file was taken.
//
// The walk draws a new seed at every run and prints it; ORVANE_SAVE_WALK_SEED gives one back,
// ORVANE_SAVE_WALK_STEPS sets the steps of a walk (14 by default), ORVANE_SAVE_WALK_WALKS how many
// walks one run makes (1 by default). scripts/save-walk runs it long.
#include "ProgramSession.h"

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <random>
#include <string>
#include <vector>

namespace {

uint32_t EnvNumber(const char* name, uint32_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

// What the window shows of a drawing, taken by the walk itself: the artwork's colour words and
// outlines, the weed lines and the size.
struct Look {
    std::vector<uint64_t> words;
    std::vector<float> points;
    float size[2] = {0, 0};
    float scale = 1;

    // Equal within a float's step or two of the drawing's size.
    bool Same(const Look& o, std::string* why) const
    {
        if (words != o.words) {
            *why = "colours, flags or nodes differ";
            return false;
        }
        if (points.size() != o.points.size()) {
            *why = "outlines differ";
            return false;
        }
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i] - o.points[i]) > 1e-5f * std::max(scale, 1.0f)) {
                *why = "a point at " + std::to_string(i) + " is " + std::to_string(points[i]) + ", not " +
                       std::to_string(o.points[i]);
                return false;
            }
        if (std::fabs(size[0] - o.size[0]) > 0.01f || std::fabs(size[1] - o.size[1]) > 0.01f) {
            *why = "the size is " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", not " +
                   std::to_string(o.size[0]) + " x " + std::to_string(o.size[1]);
            return false;
        }
        return true;
    }
};

void LookAtList(const PathObject* list, Look* look, bool colours)
{
    for (const PathObject* o = list; o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        if (colours) {
            look->words.push_back(o->fillColour);
            look->words.push_back(o->strokeColour);
        }
        uint64_t nodes = 0;
        for (const PathNode* n = o->firstNode; n;) {
            ++nodes;
            look->points.push_back(n->end[0]);
            look->points.push_back(n->end[1]);
            look->scale = std::max({look->scale, std::fabs(n->end[0]), std::fabs(n->end[1])});
            n = n->next;
            if (n == o->firstNode)
                break;
        }
        look->words.push_back(nodes);
    }
}

Look LookAt(const cDocument& d)
{
    Look look;
    LookAtList(d.GetObjects(), &look, true);
    look.words.push_back(0xFFFF);
    LookAtList(d.GetWeedLineList(), &look, false);
    look.size[0] = d.size[0];
    look.size[1] = d.size[1];
    return look;
}

// What a file holds, as a program started afresh opens it.
Look LookInFile(const wxString& path, bool* opened)
{
    cDocument d;
    d.InitDocument();
    *opened = d.OpenFile(path) == 1;
    Look look = LookAt(d);
    d.ExitDocument();
    return look;
}

// Quarter turns and mirrors since the drawing was opened or saved: the plane's symmetries of the
// square, a turn r (quarters) after a mirror m; and the angle the drawing stands at, which the file
// keeps and "turn back to 0 degrees" starts from: the quarter turns made, which a mirror leaves as
// they are. A mirror, a turn, a mirror and a turn bring the artwork back, but at half a turn more.
struct Orientation {
    int r = 0;
    bool m = false;
    int angle = 0;
    void Turn()
    {
        r = (r + 1) % 4;
        angle = (angle + 1) % 4;
    }
    void Mirror()
    {
        r = (4 - r) % 4;
        m = !m;
    }
    bool None() const { return r == 0 && !m && angle == 0; }
};

// The colour dialog answered with a colour the drawing does not have.
class NewColour : public wxModalDialogHook {
public:
    NewColour() { Register(); }
    ~NewColour() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* d = dynamic_cast<wxColourDialog*>(dialog);
        if (!d)
            return wxID_NONE;
        d->GetColourData().SetColour(colour);
        ++shown;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    wxColour colour;
    int shown = 0;
};

class SaveWalk : public testing::Test, public guitest::ProgramSession {
protected:
    void SetUp() override
    {
        wxGetEnv("TMPDIR", &oldTmp);
        data = guitest::FreshHome();
        folder = wxFileName(data).GetPath() + "/drawings";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        for (const auto& f : {std::make_pair("van.svg", "svg/letters-colours.svg"), std::make_pair("logo.pdf", "pdf/triangle.pdf"),
                              std::make_pair("shapes.eps", "eps/cairo/shapes-inkscape.eps")}) {
            drawings.push_back(folder + "/" + f.first);
            ASSERT_TRUE(wxCopyFile(guitest::Fixture(f.second), drawings.back()));
        }
        // A sheet of red outline stickers with one blue sticker filled.
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='200mm' viewBox='0 0 300 200'>";
        for (int i = 0; i < 6; ++i)
            svg += "<rect x='" + std::to_string(10 + (i % 3) * 95) + "' y='" + std::to_string(10 + (i / 3) * 95) +
                   "' width='80' height='80' rx='10' fill='none' stroke='#ff0000'/>";
        svg += "<circle cx='150' cy='100' r='20' fill='#0000ff'/></svg>";
        drawings.push_back(folder + "/stickers.svg");
        ASSERT_TRUE(wxFFile(drawings.back(), "wb").Write(svg));
        // Files handed over that cannot be opened: a plot file that draws nothing, one that is gone.
        unreadable = {folder + "/empty.plt", folder + "/gone.svg"};
        ASSERT_TRUE(wxFFile(unreadable[0], "wb").Write(wxString("IN;SP1;PU0,0;")));
    }
    void TearDown() override
    {
        End();
        wxSetEnv("TMPDIR", oldTmp);
    }

    int Pick(int n) { return int(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    bool Differs() const { return edited || widthTyped || turned.None() == false; }
    // The drawing is what the file holds now.
    void Reference()
    {
        turned = Orientation();
        edited = widthTyped = false;
        referenceWidth = doc->size[0];
        title = doc->GetFileName();
    }
    wxString Startup() const { return doc->GetBundlePath() + "/Resources/ov.ai"; }
    // A file saved now must hold the drawing as it was.
    void Saved(const wxString& path, const Look& look)
    {
        bool opened = false;
        const Look held = LookInFile(path, &opened);
        std::string why;
        EXPECT_TRUE(opened) << path.ToStdString() << " does not open";
        EXPECT_TRUE(held.Same(look, &why)) << path.ToStdString() << " does not hold the drawing saved: " << why;
        files[path] = look;
    }

    // The question about unsaved changes, if the walk expects it, answered at random. Returns the
    // answer, 0 when none is expected.
    int AnswerFor(bool expected)
    {
        if (!expected)
            return 0;
        const int roll = Pick(10);
        boxes.editsAnswer = roll < 4 ? wxID_YES : roll < 8 ? wxID_NO : wxID_CANCEL;
        return boxes.editsAnswer;
    }
    // "Save" in the question: the drawing's own file, or for a drawing of another format the
    // dialog's offer (its name with our ending beside it), replaced if it is there.
    wxString SaveTarget() const
    {
        if (title.Lower().EndsWith(".ov"))
            return title;
        const wxFileName f(title);
        return f.GetPath() + "/" + f.GetName() + ".ov";
    }
    void PrepareSaveInQuestion(int answer, bool handOverInDialog = false)
    {
        if (answer != wxID_YES || title.Lower().EndsWith(".ov"))
            return;
        guitest::ChooserStep accept{"", wxFileExists(SaveTarget()) ? wxID_YES : 0, true};
        if (handOverInDialog)
            accept.meanwhile = [this] { HandOverNow(); };
        chooser.Add(accept);
    }

    // ---- files handed over ----
    // A file for a second start to hand over: a drawing of the user's, a job saved, or one that
    // cannot be opened.
    void ArmHandOver()
    {
        HandOver h;
        const int roll = Pick(10);
        if (roll < 3) {
            h.good = false;
            h.file = unreadable[size_t(Pick(int(unreadable.size())))];
        } else if (roll < 5 && !files.empty()) {
            auto it = files.begin();
            std::advance(it, Pick(int(files.size())));
            h.file = it->first;
        } else {
            h.file = drawings[size_t(Pick(int(drawings.size())))];
        }
        handOver = h;
    }
    // The second start of the program with the file, while something stands: it ends once the
    // running program has taken the file (or said it did not).
    void HandOverNow()
    {
        if (!handOver || handOver->done)
            return;
        handOver->said = boxes.said.size();
        const pid_t second = guitest::Spawn({ORVANE_BIN, handOver->file.utf8_string()});
        int status = -1;
        const bool ended = second > 0 && guitest::WaitForExit(second, 20000, &status);
        if (!ended)
            guitest::Kill(second);
        handOver->done = true;
        handOver->taken = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The drawing on screen now is the one a step opened or saved, or the file handed over after it.
    bool ShowsStepOrHanded(const wxString& stepFile) const
    {
        const wxString now = doc->GetFileName();
        return now == stepFile || (handOver && handOver->done && handOver->good && now == handOver->file);
    }
    // Once the step is over: the file handed over opens, or the user is told why it did not.
    std::string ResolveHandOver()
    {
        if (!handOver)
            return std::string();
        const HandOver h = *handOver;
        handOver.reset();
        if (!h.done)
            return std::string();
        std::string what = ", " + wxFileName(h.file).GetFullName().ToStdString() + " handed over";
        EXPECT_TRUE(h.taken) << what << ": the second start was told the file was taken";
        if (!h.taken)
            return what + ", not taken";
        if (h.good) {
            guitest::Pump(30000, [&] { return doc->GetFileName() == h.file && !doc->IsOpening(); });
            EXPECT_EQ(doc->GetFileName().utf8_string(), h.file.utf8_string()) << what << ": it opens once the step is over";
            Reference();
            std::string why;
            if (files.count(h.file)) {
                EXPECT_TRUE(LookAt(*doc).Same(files[h.file], &why)) << h.file.ToStdString() << " opened otherwise: "
                                                                    << why;
            }
            return what + ", opened";
        }
        auto told = [&] {
            for (size_t i = std::min(h.said, boxes.said.size()); i < boxes.said.size(); ++i)
                if (boxes.said[i].find("No objects could be found") != std::string::npos ||
                    boxes.said[i].find("cannot be opened") != std::string::npos)
                    return true;
            return false;
        };
        guitest::Pump(30000, told);
        EXPECT_TRUE(told()) << what << ": the user is told why it did not open";
        return what + ", not opened, the user told why";
    }
    // After a question answered Save: the file holds the drawing as it was.
    void CheckSaveInQuestion(int answer, const Look& look)
    {
        if (answer == wxID_YES)
            Saved(SaveTarget(), look);
    }
    void CheckQuestion(size_t before, bool expected, const std::string& what)
    {
        const size_t asked = boxes.editQuestions.size() - before;
        EXPECT_EQ(asked, expected ? 1u : 0u) << what << (expected ? ": the question did not come, though the drawing "
                                                                    "differs"
                                                                  : ": the question came, though the drawing is as "
                                                                    "opened or saved");
    }

    std::string OpenStep(const wxString& path)
    {
        const bool differs = Differs();
        const int answer = AnswerFor(differs);
        const Look look = LookAt(*doc);
        const size_t before = boxes.editQuestions.size();
        // A file handed over while the open dialog, the question or the save dialog stands (not
        // when the question is answered Cancel: the drawing would still be changed for it).
        const int hand = answer != wxID_CANCEL && Chance(30) ? 1 + Pick(3) : 0;
        if (hand)
            ArmHandOver();
        // The open dialog first; the question comes once a file was chosen, and its Save may
        // bring the save dialog.
        guitest::ChooserStep open{path, 0, false, -1, folder};
        if (hand == 1 || (hand && !differs))
            open.meanwhile = [this] { HandOverNow(); };
        chooser.Add(open);
        if (hand == 2 && differs)
            boxes.whileShown = [this] { HandOverNow(); };
        PrepareSaveInQuestion(answer, hand == 3 && differs);
        Menu(ID_OPEN);
        guitest::Pump(300);
        guitest::Pump(20000, [&] { return !doc->IsOpening(); });
        guitest::Pump(100);
        boxes.whileShown = nullptr;
        CheckQuestion(before, differs, "open");
        CheckSaveInQuestion(answer, look);
        std::string what = "open " + wxFileName(path).GetFullName().ToStdString();
        if (answer == wxID_CANCEL) {
            EXPECT_EQ(doc->GetFileName(), title) << "Cancel kept the drawing";
            return what + ", Cancel";
        }
        EXPECT_TRUE(ShowsStepOrHanded(path)) << doc->GetFileName().utf8_string();
        Reference();
        // A drawing of ours opens as it was saved.
        if (path.Lower().EndsWith(".ov") && files.count(path) && doc->GetFileName() == path) {
            std::string why;
            EXPECT_TRUE(LookAt(*doc).Same(files[path], &why)) << path.ToStdString() << " opened otherwise: " << why;
        }
        return what + (answer == wxID_YES ? ", Save" : answer == wxID_NO ? ", Don't save" : "") + ResolveHandOver();
    }

    std::string SaveAsStep()
    {
        const wxString name = "job" + std::to_string(1 + Pick(3));
        const bool ending = Chance(50);
        const wxString target = folder + "/" + name + ".ov";
        const bool there = wxFileExists(target);
        std::string what = "save as " + name.ToStdString() + (ending ? ".ov" : "") + (there ? " (there)" : "");
        const Look look = LookAt(*doc);
        const bool replace = Chance(60);
        const size_t questions = boxes.replaceQuestions.size();
        // A file handed over while the save dialog or the program's box stands, when the drawing is
        // saved (else it would still be changed for the file handed over).
        const bool hand = (!there || replace) && Chance(35);
        if (hand)
            ArmHandOver();
        const bool handInBox = hand && there && !ending && Chance(50);
        if (handInBox)
            boxes.whileShown = [this] { HandOverNow(); };
        if (there && ending) {
            guitest::ChooserStep step{folder + "/" + name + ".ov", replace ? wxID_YES : wxID_CANCEL, false, -1, folder};
            if (hand)
                step.meanwhile = [this] { HandOverNow(); };
            SaveAs({step});
        } else {
            boxes.replaceAnswer = replace ? wxID_OK : wxID_CANCEL;
            std::vector<guitest::ChooserStep> steps = {{folder + "/" + name + (ending ? ".ov" : ""), 0, false, -1, folder}};
            if (hand && !handInBox)
                steps[0].meanwhile = [this] { HandOverNow(); };
            if (there && !replace)
                steps.push_back({""});
            SaveAs(steps);
            EXPECT_EQ(boxes.replaceQuestions.size() - questions, there ? 1u : 0u)
                << "the program asks before it replaces a file, and only then";
        }
        boxes.whileShown = nullptr;
        if (there && !replace) {
            EXPECT_EQ(doc->GetFileName(), title) << "nothing saved, the title stays";
            std::string why;
            EXPECT_TRUE(LookInFile(target, &opened).Same(files[target], &why)) << "the job kept whole: " << why;
            return what + ", not replaced";
        }
        EXPECT_FALSE(wxFileExists(folder + "/" + name)) << "written without our ending";
        EXPECT_TRUE(ShowsStepOrHanded(target)) << doc->GetFileName().utf8_string();
        Saved(target, look);
        Reference();
        return what + ResolveHandOver();
    }

    std::string QuitStep()
    {
        const bool differs = Differs();
        const int answer = AnswerFor(differs);
        // A file handed over while the question or the save dialog its Save brings stands: the
        // program stays for it.
        if (differs && answer != wxID_CANCEL && Chance(50))
            return QuitWithHandOver(answer);
        PrepareSaveInQuestion(answer);
        const Look look = LookAt(*doc);
        const wxString was = title;
        const std::string kept = wxFileExists(title) && title != Startup() ? guitest::ReadBytes(title) : std::string();
        const size_t before = boxes.editQuestions.size();
        const bool ended = Quit(answer ? answer : wxID_NO);
        CheckQuestion(before, differs, "quit");
        CheckSaveInQuestion(answer, look);
        if (answer == wxID_CANCEL) {
            EXPECT_FALSE(ended) << "Cancel ended the program";
            return "quit, Cancel";
        }
        EXPECT_TRUE(ended) << "the program did not end";
        if (!ended)
            return "quit";
        if (answer == wxID_NO && !kept.empty())
            EXPECT_EQ(guitest::ReadBytes(was), kept) << "Don't save wrote the file";
        // Started again: the start document, then the file the title named, in the folder the
        // open dialog comes up in.
        Start();
        Reference();
        EXPECT_EQ(title, Startup());
        std::string what = std::string("quit") + (answer == wxID_YES ? ", Save" : answer == wxID_NO ? ", Don't save" : "") +
                           ", start again";
        const wxString last = answer == wxID_YES && !was.Lower().EndsWith(".ov") ? SaveTarget(was) : was;
        if (last != Startup() && wxFileExists(last)) {
            what += ", " + OpenStep(last);
            EXPECT_EQ(chooser.seen.back().folder, folder.utf8_string()) << "the open dialog after a restart";
        }
        return what;
    }
    std::string QuitWithHandOver(int answer)
    {
        ArmHandOver();
        const bool inDialog = answer == wxID_YES && !title.Lower().EndsWith(".ov") && Chance(50);
        PrepareSaveInQuestion(answer, inDialog);
        if (!inDialog)
            boxes.whileShown = [this] { HandOverNow(); };
        const Look look = LookAt(*doc);
        const wxString saved = SaveTarget();
        const size_t before = boxes.editQuestions.size();
        boxes.editsAnswer = answer;
        Menu(ID_QUIT);
        boxes.whileShown = nullptr;
        CheckQuestion(before, true, "quit");
        CheckSaveInQuestion(answer, look);
        std::string what = std::string("quit, ") + (answer == wxID_YES ? "Save" : "Don't save");
        EXPECT_NE(guitest::TopWindowOf<cGui>(), nullptr) << what << ": the program ended with a file handed over";
        if (!guitest::TopWindowOf<cGui>()) {
            handOver.reset();
            return what;
        }
        if (answer == wxID_YES) {
            // Saved: the drawing is that file now.
            EXPECT_TRUE(ShowsStepOrHanded(saved)) << doc->GetFileName().utf8_string();
            turned = Orientation();
            edited = widthTyped = false;
            referenceWidth = doc->size[0];
            title = saved;
        }
        // Given up ("Don't save"), the changes stay on screen until a file opens in their place: one
        // that cannot be opened leaves them, still to be asked about.
        return what + ResolveHandOver();
    }
    wxString SaveTarget(const wxString& of) const
    {
        const wxFileName f(of);
        return f.GetPath() + "/" + f.GetName() + ".ov";
    }

    std::string TurnStep(bool mirror)
    {
        EXPECT_TRUE(TurnOrMirror(mirror ? wxMOD_CONTROL : wxMOD_NONE)) << "the key did nothing";
        if (mirror)
            turned.Mirror();
        else
            turned.Turn();
        return mirror ? "mirror" : "turn";
    }

    // Every object given a colour the drawing does not have, through the colour dialog.
    std::string RecolourStep()
    {
        NewColour colour;
        for (;;) {
            colour.colour = wxColour((unsigned char)Pick(256), (unsigned char)Pick(256), (unsigned char)Pick(256));
            bool taken = false;
            for (int i = 0; i < doc->GetColourCount(); ++i)
                taken = taken || (doc->GetColourEntry(i)->colour & 0xffffff) ==
                                     (uint64_t(colour.colour.Red()) | uint64_t(colour.colour.Green()) << 8 |
                                      uint64_t(colour.colour.Blue()) << 16);
            if (!taken)
                break;
        }
        const Look before = LookAt(*doc);
        // The special tools: everything selected (the tool selects all and none in turn), then
        // the colour tool.
        Menu(ID_TOOL_SELECT + 6);
        for (int i = 0; i < 2 && doc->CountSelected() == 0; ++i)
            Menu(ID_CONTEXT_FIRST + 1);
        EXPECT_GT(doc->CountSelected(), 0);
        Menu(ID_CONTEXT_FIRST + 4);
        Menu(ID_TOOL_SELECT);
        guitest::Pump(200);
        std::string why;
        const bool changed = !LookAt(*doc).Same(before, &why);
        edited = edited || changed;
        return "recolour" + std::string(colour.shown ? "" : " (no dialog)") + (changed ? "" : ", nothing changed");
    }

    // Weed lines laid out by the program, or all of them deleted.
    std::string WeedStep()
    {
        const bool lay = Chance(70);
        const Look before = LookAt(*doc);
        Menu(ID_TOOL_SELECT + 4);
        Menu(ID_CONTEXT_FIRST + (lay ? 6 : 5));
        Menu(ID_TOOL_SELECT);
        guitest::Pump(200);
        std::string why;
        const bool changed = !LookAt(*doc).Same(before, &why);
        edited = edited || changed;
        return std::string(lay ? "weed lines" : "weed lines deleted") + (changed ? "" : ", nothing changed");
    }

    // A width typed in the side panel; back to the one saved when that is the only change.
    std::string WidthStep()
    {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(10035, frame));
        EXPECT_NE(field, nullptr);
        if (!field)
            return "width";
        const bool back = widthTyped && !edited && turned.None() && Chance(60);
        const double width = back ? referenceWidth : double(referenceWidth) * (1.2 + 0.1 * Pick(5));
        const std::string text = wxString::FromCDouble(width, 2).ToStdString();
        guitest::TypeInto(field, text.c_str(), WXK_RETURN);
        guitest::Pump(3000, [&] { return std::fabs(doc->size[0] - width) < 0.01; });
        EXPECT_NEAR(doc->size[0], width, 0.01) << "the width typed";
        // The field takes hundredths of a millimetre: a saved width with more digits (a PDF's
        // points) typed back as the field shows it is another width, by a few thousandths.
        const bool exactly = back && float(std::strtod(text.c_str(), nullptr)) == referenceWidth;
        widthTyped = !exactly;
        return (exactly ? "width back " : back ? "width back as shown, another by thousandths " : "width ") + text;
    }

    std::string Step(int kind)
    {
        switch (kind) {
        case 0:
            return OpenStep(drawings[size_t(Pick(int(drawings.size())))]);
        case 1: {
            // One of the jobs saved, or the drawing the title names.
            std::vector<wxString> ours;
            for (const auto& f : files)
                ours.push_back(f.first);
            if (ours.empty() || title == Startup())
                return OpenStep(drawings[size_t(Pick(int(drawings.size())))]);
            return OpenStep(Chance(50) && title != Startup() ? title : ours[size_t(Pick(int(ours.size())))]);
        }
        case 2:
            return TurnStep(false);
        case 3:
            return TurnStep(true);
        case 4:
            return RecolourStep();
        case 5:
            return WeedStep();
        case 6:
            return WidthStep();
        case 7:
            return SaveAsStep();
        case 9:
            return HandOverStep();
        default:
            return QuitStep();
        }
    }
    // A file handed over between the user's steps: with nothing to ask about, it opens at once, or
    // the user is told why it did not.
    std::string HandOverStep()
    {
        if (Differs())
            return TurnStep(Chance(50));
        ArmHandOver();
        HandOverNow();
        return "a second start" + ResolveHandOver();
    }
    int Kind()
    {
        if (title == Startup())
            return Chance(70) ? 0 : 1;
        static const int weights[] = {10, 10, 16, 12, 6, 6, 8, 14, 8, 6};
        int roll = Pick(96);
        for (int k = 0; k < 10; ++k) {
            if (roll < weights[k])
                return k;
            roll -= weights[k];
        }
        return 2;
    }

    void Walk(uint32_t seed, int steps)
    {
        rng.seed(seed);
        std::string done = "save walk, seed " + std::to_string(seed) + " (ORVANE_SAVE_WALK_SEED=" + std::to_string(seed) +
                           " walks it again):";
        Start();
        Reference();
        int last = -1;
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            // Every command now and then twice in a row.
            const int kind = last >= 0 && Chance(15) ? last : Kind();
            last = kind;
            std::string what;
            {
                SCOPED_TRACE(done + "\n  " + std::to_string(step) + ": the step that failed");
                what = Step(kind);
            }
            done += "\n  " + std::to_string(step) + ": " + what;
            std::printf("  %d: %s\n", step, what.c_str());
            if (!frame)
                break;
            SCOPED_TRACE(done);
            EXPECT_EQ(doc->HasUnsavedEdits(), Differs()) << "the drawing " << (Differs() ? "differs" : "does not differ")
                                                         << " from the one opened or saved";
            EXPECT_EQ(doc->GetFileName(), title);
            if (title != Startup()) {
                EXPECT_TRUE(frame->GetTitle().EndsWith(title)) << frame->GetTitle();
            }
        }
        if (!HasFailure() && frame) {
            SCOPED_TRACE(done);
            // The last Quit, answered Don't save.
            const size_t before = boxes.editQuestions.size();
            boxes.editsAnswer = wxID_NO;
            EXPECT_TRUE(Quit(wxID_NO));
            CheckQuestion(before, Differs(), "the last quit");
        }
        End();
    }

    struct HandOver {
        wxString file;
        bool good = true;
        bool done = false;    // the second start ran
        bool taken = false;   // and was told the file was taken
        size_t said = 0;      // the messages shown before it
    };
    std::optional<HandOver> handOver;
    std::mt19937 rng;
    wxString data, folder, oldTmp, title;
    std::vector<wxString> drawings, unreadable;
    // What each file saved holds.
    std::map<wxString, Look> files;
    Orientation turned;
    bool edited = false, widthTyped = false, opened = false;
    float referenceWidth = 0;
};

TEST_F(SaveWalk, TheQuestionComesExactlyWhenTheDrawingDiffersAndEveryFileHoldsWhatItsTitleSaid)
{
    const uint32_t given = EnvNumber("ORVANE_SAVE_WALK_SEED", 0);
    const uint32_t walks = given ? 1 : EnvNumber("ORVANE_SAVE_WALK_WALKS", 1);
    const int steps = int(EnvNumber("ORVANE_SAVE_WALK_STEPS", 14));
    std::random_device fresh;
    for (uint32_t i = 0; i < walks && !HasFailure(); ++i) {
        const uint32_t seed = given ? given : fresh();
        std::printf("save walk: seed %u (ORVANE_SAVE_WALK_SEED=%u walks it again)\n", seed, seed);
        std::fflush(stdout);
        files.clear();
        Walk(seed, steps);
        // The next walk starts on a home of its own.
        for (const auto& d : drawings)
            wxRemoveFile(d);
        drawings.clear();
        TearDown();
        SetUp();
    }
}

}  // namespace
