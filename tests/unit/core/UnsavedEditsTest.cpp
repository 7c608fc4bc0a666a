// A drawing that differs from what was opened or last saved is not dropped without a question:
// opening another file asks Save / Don't save / Cancel, and only then (a change undone, the
// selection, the view and a cut leave nothing to ask about). Save writes where the title says;
// "Save as" names the drawing after its new file.
#include "cFakeFrame.h"
#include "cutting/cCut.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"
#include "TestEnv.h"
#include "window/ColourBarModel.h"
#include "../device/PortTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

const char kSquaresEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 100\n%%EndComments\n"
    "0 0 0 1 k\n0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nf\n"
    "200 0 m\n300 0 l\n300 100 l\n200 100 l\n200 0 l\nf\n%%EOF\n";
const char kOtherEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 50\n%%EndComments\n"
    "0 0 0 1 k\n0 0 m\n50 0 l\n50 50 l\n0 0 l\nf\n%%EOF\n";

class UnsavedEdits : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        porttest::WriteConfig({{"DeviceType", "6"}, {"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"},
                               {"NumCopies", "1"}, {"ShowFeedDialog", "0"}});
        doc = std::make_unique<cDocument>();
        doc->SetFrameFactory([this](cDocument*) { return &frame; });
        doc->InitDocument();
        dir = testenv::MakeTempDir("orvane-edits");
        squares = dir + "/squares.eps";
        other = dir + "/other.eps";
        testenv::WriteFile(squares.ToStdString(), kSquaresEps);
        testenv::WriteFile(other.ToStdString(), kOtherEps);
        // The drawing as the user keeps it: opened, saved as our own file, opened again.
        ASSERT_EQ(doc->OpenFile(squares), 1);
        frame.dialogAnswer = dir + "/van.ov";
        ASSERT_TRUE(doc->SaveAs());
        ASSERT_EQ(doc->OpenFile(dir + "/van.ov"), 1);
        frame.questions.clear();
        frame.calls.clear();
    }
    void TearDown() override
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }
    // Opening another file: whether it was asked about, and whether it opened.
    bool OpensOtherAsking(cMainFrameLink::EditsAnswer answer, bool* asked)
    {
        frame.editsAnswer = answer;
        frame.questions.clear();
        const int opened = doc->OpenFile(other);
        *asked = !frame.questions.empty();
        return opened == 1;
    }
    void AddWeedLine()
    {
        const float* r = doc->GetRange();
        ASSERT_GT(doc->GetWeedlines()->BuildWeedLines(0, 0, 0, (r[0] + r[2]) / 2), 0);
    }
    std::unique_ptr<cDocument> doc;
    cFakeFrame frame;
    wxString dir, squares, other;
};

// What is no edit: opening, the selection, zoom and the view, a preview and a cut, a change undone.
TEST_F(UnsavedEdits, NothingIsAskedWhenTheDrawingIsAsItWasOpened)
{
    EXPECT_FALSE(doc->HasUnsavedEdits());
    doc->SelectAll();
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the selection";
    doc->DeselectAll();
    const int64_t view[4] = {10, 10, 200, 150};
    doc->ZoomToRect(view);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "zoom";
    {
        cCut preview(doc.get());
        preview.GetDevice()->StopOutput();
        preview.ProcessJob();
    }
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "a preview";
    {
        cCut cut(doc.get());
        cut.ProcessJob();
        EXPECT_FALSE(cut.GetDevice()->HasCommError());
    }
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "a cut";
    const float w = doc->size[0], h = doc->size[1];
    doc->SetSize(1000, h * 1000 / w);
    EXPECT_TRUE(doc->HasUnsavedEdits()) << "a typed width";
    doc->SetSize(w, h);
    EXPECT_FALSE(doc->HasUnsavedEdits()) << "the width typed back";
    bool asked = true;
    EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kCancel, &asked));
    EXPECT_FALSE(asked);
}

// An edit: Cancel keeps the drawing (and its name), Don't save drops it, Save writes it to the file
// the title names before the other file opens.
TEST_F(UnsavedEdits, OpeningAnotherFileAsksAndDoesWhatTheUserSays)
{
    const std::string saved = testenv::ReadFile((dir + "/van.ov").ToStdString());
    AddWeedLine();
    ASSERT_TRUE(doc->HasUnsavedEdits());
    bool asked = false;

    EXPECT_FALSE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kCancel, &asked));
    EXPECT_TRUE(asked);
    EXPECT_EQ(frame.questions, std::vector<std::string>{"save edits: van.ov"});
    EXPECT_EQ(doc->GetFileName(), dir + "/van.ov");
    EXPECT_NE(doc->GetWeedLineList(), nullptr);
    EXPECT_TRUE(doc->HasUnsavedEdits());

    EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kSave, &asked));
    EXPECT_TRUE(asked);
    EXPECT_EQ(doc->GetFileName(), other);
    EXPECT_NE(testenv::ReadFile((dir + "/van.ov").ToStdString()), saved) << "written where the title said";
    // The file holds the edit: opened again, nothing differs from it.
    ASSERT_EQ(doc->OpenFile(dir + "/van.ov"), 1);
    EXPECT_NE(doc->GetWeedLineList(), nullptr);
    EXPECT_FALSE(doc->HasUnsavedEdits());

    doc->SetSize(doc->size[0] * 2, doc->size[1] * 2);
    const std::string withWeedLine = testenv::ReadFile((dir + "/van.ov").ToStdString());
    EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kDontSave, &asked));
    EXPECT_TRUE(asked);
    EXPECT_EQ(doc->GetFileName(), other);
    EXPECT_EQ(testenv::ReadFile((dir + "/van.ov").ToStdString()), withWeedLine) << "Don't save writes nothing";
}

// A drawing read from another format has no file of ours yet: Save asks where, and a save dialog
// left with Cancel keeps the drawing.
TEST_F(UnsavedEdits, SavingADrawingOfAnotherFormatAsksForAName)
{
    ASSERT_EQ(doc->OpenFile(squares), 1);
    AddWeedLine();
    frame.dialogs.clear();
    frame.dialogAnswer = "";
    bool asked = false;
    EXPECT_FALSE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kSave, &asked));
    EXPECT_TRUE(asked);
    ASSERT_EQ(frame.dialogs.size(), 1u);
    EXPECT_EQ(frame.dialogs[0].rfind("save ", 0), 0u);
    EXPECT_EQ(doc->GetFileName(), squares);
    EXPECT_EQ(testenv::ReadFile(squares.ToStdString()), kSquaresEps);

    frame.dialogAnswer = dir + "/sticker";
    EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kSave, &asked));
    EXPECT_TRUE(wxFileExists(dir + "/sticker.ov"));
    EXPECT_EQ(doc->GetFileName(), other);
}

// "Save as" names the drawing after the file it wrote: the title, the next Save and the recent
// files all follow it.
TEST_F(UnsavedEdits, SaveAsNamesTheDrawingAfterItsNewFile)
{
    ASSERT_EQ(doc->OpenFile(squares), 1);
    AddWeedLine();
    frame.calls.clear();
    frame.dialogAnswer = dir + "/copy.ov";
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(doc->GetFileName(), dir + "/copy.ov");
    EXPECT_EQ(doc->recFile[0], dir + "/copy.ov");
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "UpdateTitle"), frame.calls.end());
    EXPECT_FALSE(doc->HasUnsavedEdits());
    // A save with no ending gets ours.
    frame.dialogAnswer = dir + "/plain";
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(doc->GetFileName(), dir + "/plain.ov");
    EXPECT_EQ(doc->recFile[0], dir + "/plain.ov");
    EXPECT_EQ(doc->recFile[1], dir + "/copy.ov");
    // Save writes there without a dialog.
    doc->SetSize(doc->size[0] / 2, doc->size[1] / 2);
    frame.dialogs.clear();
    const std::string before = testenv::ReadFile((dir + "/plain.ov").ToStdString());
    ASSERT_TRUE(doc->SaveDrawing());
    EXPECT_TRUE(frame.dialogs.empty());
    EXPECT_NE(testenv::ReadFile((dir + "/plain.ov").ToStdString()), before);
    EXPECT_FALSE(doc->HasUnsavedEdits());
}

// A drawing changed and changed back is the drawing saved: four quarter turns, two mirrors, both
// in turn and more than once; the numbers come back within a float's step, and nothing is asked.
// One turn or one mirror more is an edit.
TEST_F(UnsavedEdits, TurnsAndMirrorsUndoneAreNoEdit)
{
    for (const std::string fixture : {"svg/letters-colours.svg", "eps/cairo/art-nouveau-P3.eps", "svg/summa-sheet.svg",
                                      "eps/cairo/flow-go.eps"}) {
        SCOPED_TRACE(fixture);
        const wxString saved = dir + "/turned.ov";
        ASSERT_EQ(doc->OpenFile(testenv::Fixture(fixture)), 1);
        frame.dialogAnswer = saved;
        ASSERT_TRUE(doc->SaveAs());
        ASSERT_EQ(doc->OpenFile(saved), 1);
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 4; ++i) {
                doc->RotateQuarterCommand();
                EXPECT_EQ(doc->HasUnsavedEdits(), i < 3) << "turn " << i + 1;
            }
            doc->MirrorCommand();
            EXPECT_TRUE(doc->HasUnsavedEdits());
            doc->MirrorCommand();
            EXPECT_FALSE(doc->HasUnsavedEdits()) << "mirrored back, round " << round;
            doc->MirrorCommand();
            doc->RotateQuarterCommand();
            doc->RotateQuarterCommand();
            doc->MirrorCommand();
            EXPECT_TRUE(doc->HasUnsavedEdits()) << "turned half";
            doc->RotateQuarterCommand();
            doc->RotateQuarterCommand();
            EXPECT_FALSE(doc->HasUnsavedEdits()) << "turned and mirrored back, round " << round;
        }
        bool asked = true;
        EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kCancel, &asked));
        EXPECT_FALSE(asked);
    }
}

// Showing colours only changes what is looked at (and cut): one colour, another added with Shift,
// the colours cycled, all of them again. A drawing as saved stays as saved through any of it, and
// one with a change keeps it.
TEST_F(UnsavedEdits, ShowingColoursIsNoEdit)
{
    const wxString saved = dir + "/colours.ov";
    ASSERT_EQ(doc->OpenFile(testenv::Fixture("svg/letters-colours.svg")), 1);
    ASSERT_GE(doc->GetColourCount(), 4);
    frame.dialogAnswer = saved;
    ASSERT_TRUE(doc->SaveAs());
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "opened again" : "as saved");
        if (reopened)
            ASSERT_EQ(doc->OpenFile(saved), 1);
        const struct {
            const char* what;
            std::function<void()> click;
        } views[] = {
            {"one colour", [&] { orvane::SwitchColours(*doc, 2, 0, false, false); }},
            {"another added", [&] { orvane::SwitchColours(*doc, 1, 0, true, false); }},
            {"the next in the cycle", [&] {
                 int64_t index = 0;
                 orvane::CycleColours(*doc, index);
                 orvane::CycleColours(*doc, index);
             }},
            {"the last alone", [&] { orvane::SwitchColours(*doc, doc->GetColourCount() - 1, 0, false, false); }},
            {"all colours", [&] { doc->ShowAllColours(); }},
        };
        for (const auto& v : views) {
            v.click();
            EXPECT_FALSE(doc->HasUnsavedEdits()) << v.what;
        }
        bool asked = true;
        EXPECT_TRUE(OpensOtherAsking(cMainFrameLink::EditsAnswer::kCancel, &asked));
        EXPECT_FALSE(asked);
    }
    // A change stays a change whatever is shown.
    ASSERT_EQ(doc->OpenFile(saved), 1);
    AddWeedLine();
    orvane::SwitchColours(*doc, 2, 0, false, false);
    EXPECT_TRUE(doc->HasUnsavedEdits());
    doc->ShowAllColours();
    EXPECT_TRUE(doc->HasUnsavedEdits());
}

// A job the user made read-only (chmod 444 in a folder that may be written): the question's Save
// asks before it replaces it and says so; Cancel there saves nothing and keeps the drawing, Replace
// writes it and leaves it read-only. A job that may be written is saved without a word.
TEST_F(UnsavedEdits, SavingOverAReadOnlyJobAsksAndKeepsItReadOnly)
{
    const wxString job = dir + "/van.ov";
    const std::string before = testenv::ReadFile(job.ToStdString());
    ASSERT_EQ(chmod(job.fn_str(), 0444), 0);
    AddWeedLine();
    frame.editsAnswer = cMainFrameLink::EditsAnswer::kSave;
    frame.replaceAnswer = false;
    frame.questions.clear();
    EXPECT_FALSE(doc->ConfirmDropEdits()) << "Cancel in the box: no save, the drawing stays";
    EXPECT_EQ(frame.questions, (std::vector<std::string>{"save edits: van.ov", "replace read-only: " + job.ToStdString()}));
    EXPECT_EQ(testenv::ReadFile(job.ToStdString()), before);
    EXPECT_TRUE(doc->HasUnsavedEdits());

    frame.replaceAnswer = true;
    frame.questions.clear();
    EXPECT_TRUE(doc->ConfirmDropEdits());
    EXPECT_EQ(frame.questions.size(), 2u);
    EXPECT_NE(testenv::ReadFile(job.ToStdString()), before) << "replaced";
    EXPECT_FALSE(doc->HasUnsavedEdits());
    struct stat st;
    ASSERT_EQ(stat(job.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "still read-only";

    // Writable again (with a mode of the user's own): saved without a question, the mode kept.
    ASSERT_EQ(chmod(job.fn_str(), 0640), 0);
    doc->SetSize(doc->size[0] * 2, doc->size[1] * 2);
    frame.questions.clear();
    EXPECT_TRUE(doc->ConfirmDropEdits());
    EXPECT_EQ(frame.questions, std::vector<std::string>{"save edits: van.ov"});
    ASSERT_EQ(stat(job.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
