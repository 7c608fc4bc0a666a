// The second half of a sign maker's day in the shown main window: the drawing sized, cut with copies
// and in steps to a network cutter, one that closes idle connections, one that stalls in the middle
// of a job and one that drops the connection (a clear message, nothing reported as done, the media
// the job was to use counted once), then the job saved as ".ov" through the real file chooser,
// saved again over an existing job, the program quit with unsaved changes (Cancel, Don't save,
// Save), started again, the job reopened and cut: the cutter gets what it got the first time.
#include "FileChooser.h"
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using roll::Cutter;
using roll::Link;

// The question about unsaved changes, answered as the test says; every other dialog is left to the
// other hooks.
class EditsQuestion : public wxModalDialogHook {
public:
    EditsQuestion() { Register(); }
    ~EditsQuestion() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box || box->GetMessage().Find("Save the changes to") == wxNOT_FOUND)
            return wxID_NONE;
        asked.push_back(box->GetMessage().ToStdString());
        return answer;
    }
    void Exit(wxDialog*) override {}
    int answer = wxID_CANCEL;
    std::vector<std::string> asked;
};

// What a cutter's bytes command, without the numbers: the same drawing cut at another place gives
// the same commands.
std::string Commands(const std::string& bytes)
{
    std::string c;
    for (char ch : bytes)
        if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '-' && ch != '.')
            c += ch;
    return c;
}

class Afternoon : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    double RollAlong() const override { return 50000; }

    // File > Cut (or "Cut tiles…"), the cut dialog answered with its Cut button; the bytes.
    std::string Cut(const std::string& what, int command = ID_CUT)
    {
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(command);
        EXPECT_EQ(cut.shown.size(), 1u) << what;
        return Piece(what);
    }
    void ExpectOneRoll()
    {
        EXPECT_EQ(model->Overlap(), "");
        EXPECT_EQ(OverStoredOffset(), "");
    }
    // A width entered in the side panel's width field, as the user sizes the drawing.
    void TypeWidth(double width)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(10035, frame));
        ASSERT_NE(field, nullptr);
        field->SetValue(wxString::FromCDouble(width, 2));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, 10035);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        guitest::Pump(100);
    }
    bool FrameGone() const { return guitest::TopWindowOf<cGui>() == nullptr; }
    // Quit from the menu, the question about unsaved changes answered so; true once the program ended.
    bool QuitAnswering(int answer)
    {
        edits.answer = answer;
        Menu(ID_QUIT);
        guitest::Pump(5000, [&] { return FrameGone(); });
        if (!FrameGone())
            return false;
        frame = nullptr;
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
        doc.reset();
        return true;
    }
    // A job that goes wrong on the network: the cutter given takes the job; the message shown.
    std::vector<std::string> CutGoingWrong(const std::string& what)
    {
        boxes.Take();
        Cut(what);
        return boxes.Take();
    }

    EditsQuestion edits;
};

// Copies, steps, a cutter that closes idle connections, one that stalls for good in the middle of a
// job and one that resets it: what went out is told, nothing failed is reported as done, and the
// next job starts past everything the failed ones were to use.
TEST_P(Afternoon, NetworkTroubleIsToldAndTheMediaCountedOnce)
{
    if (GetParam().link != Link::kNetwork)
        GTEST_SKIP() << "a network cutter's day";
    TypeWidth(doc->size[0] * 0.5);
    boxes.Take();
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "3"}}));
    Cut("three copies");
    EXPECT_EQ(boxes.Take(), std::vector<std::string>()) << "three copies";
    ExpectOneRoll();
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "1"}, {"StepbyStepCutting", "1"}, {"StepByStepLength", "40"}}));
    Cut("a job in steps");
    EXPECT_EQ(boxes.Take(), std::vector<std::string>()) << "steps";
    ExpectOneRoll();
    ASSERT_TRUE(guitest::SetConfigKeys({{"StepbyStepCutting", "0"}}));

    // Between two jobs the cutter closes the connection the first left idle.
    loopback::Listener& idle = NewNetworkCutter(loopback::Listener::kCloseIdle, 200);
    const std::string first = Cut("a job to a cutter that closes idle connections");
    EXPECT_TRUE(idle.WaitForEnded(1));
    const std::string second = Cut("the next job to it");
    EXPECT_EQ(boxes.Take(), std::vector<std::string>()) << "jobs to a cutter that closes idle connections";
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(Commands(second), Commands(first)) << "the second job went out whole";
    ExpectOneRoll();

    // Long jobs: a cutter that stops taking bytes for good, one that resets the connection.
    ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "40"}}));
    for (const auto mode : {loopback::Listener::kFillsUp, loopback::Listener::kResetAfter}) {
        const bool stalls = mode == loopback::Listener::kFillsUp;
        SCOPED_TRACE(stalls ? "a cutter that stalls" : "a cutter that resets the connection");
        NewNetworkCutter(mode, 3000);
        const std::vector<std::string> said = CutGoingWrong(stalls ? "the job that stalled" : "the job reset");
        ASSERT_EQ(said.size(), 1u) << "one message, not silence and not a report of success";
        EXPECT_NE(said[0].find("Can't communicate"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(NextStartSaid()), std::string::npos) << said[0];
        EXPECT_EQ(OverStoredOffset(), "");
        NewNetworkCutter(loopback::Listener::kReadAll);
        ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "1"}}));
        Cut("the job after it");
        EXPECT_EQ(boxes.Take(), std::vector<std::string>());
        ExpectOneRoll();
        ASSERT_TRUE(guitest::SetConfigKeys({{"NumCopies", "40"}}));
    }
}

// The job saved as ".ov", saved again over an existing job, the program quit with unsaved changes
// and started again: the job reopened cuts what the first cut sent.
TEST_P(Afternoon, TheSavedJobCutsTheSameAfterARestart)
{
    const double width = std::round(doc->size[0] * 0.6);
    TypeWidth(width);
    ASSERT_NEAR(doc->size[0], width, 0.01);
    const std::string firstCut = Cut("the first cut");
    ASSERT_FALSE(firstCut.empty());
    const media::Piece firstPiece = model->pieces.back();

    const wxString job = home + "/shop-sign.ov", older = home + "/yesterday.ov";
    {
        cDocument other;
        other.InitDocument();
        ASSERT_EQ(other.OpenFile(guitest::Fixture("gui/colours.svg")), 1);
        ASSERT_TRUE(other.WriteDocument(older));
        other.ExitDocument();
    }
    const std::string olderBytes = guitest::ReadBytes(older);
    {
        guitest::FileChooserUser chooser;
        chooser.Add(guitest::ChooserStep{job});
        Menu(ID_SAVEAS);
        ASSERT_EQ(chooser.seen.size(), 1u);
        EXPECT_TRUE(wxFileExists(job));
        // Save as over the job of yesterday: the user says to replace it.
        chooser.Add(guitest::ChooserStep{older, wxID_YES});
        Menu(ID_SAVEAS);
        ASSERT_EQ(chooser.seen.size(), 2u);
    }
    EXPECT_NE(guitest::ReadBytes(older), olderBytes) << "replaced";
    EXPECT_EQ(doc->GetFileName(), older);
    EXPECT_FALSE(doc->HasUnsavedEdits());

    // A change, then Quit: Cancel keeps the window and the change; Don't save ends the program and
    // leaves the file as saved.
    const std::string saved = guitest::ReadBytes(older);
    TypeWidth(width + 20);
    ASSERT_FALSE(QuitAnswering(wxID_CANCEL));
    EXPECT_EQ(edits.asked.size(), 1u);
    EXPECT_NEAR(doc->size[0], width + 20, 0.01);
    ASSERT_TRUE(QuitAnswering(wxID_NO));
    EXPECT_EQ(edits.asked.size(), 2u);
    EXPECT_EQ(guitest::ReadBytes(older), saved);

    // The next start: the job opened through the file chooser and cut.
    Start();
    {
        guitest::FileChooserUser chooser;
        chooser.Add(guitest::ChooserStep{older});
        Menu(ID_OPEN);
        ASSERT_EQ(chooser.seen.size(), 1u);
    }
    // The file chosen opens once the command has ended.
    guitest::Pump(10000, [&] { return doc->GetFileName() == older; });
    ASSERT_EQ(doc->GetFileName(), older);
    EXPECT_NEAR(doc->size[0], width, 0.01);
    const std::string again = Cut("the job reopened");
    const media::Piece againPiece = model->pieces.back();
    EXPECT_EQ(Commands(again), Commands(firstCut));
    EXPECT_NEAR(againPiece.along1 - againPiece.along0, firstPiece.along1 - firstPiece.along0, 1);
    EXPECT_NEAR(againPiece.across1 - againPiece.across0, firstPiece.across1 - firstPiece.across0, 1);
    ExpectOneRoll();

    // Save on Quit writes the change where the title says; the next start opens it with the change.
    TypeWidth(width + 30);
    ASSERT_TRUE(QuitAnswering(wxID_YES));
    EXPECT_EQ(edits.asked.size(), 3u);
    cDocument check;
    check.InitDocument();
    ASSERT_EQ(check.OpenFile(older), 1);
    EXPECT_NEAR(check.size[0], width + 30, 0.01);
    check.ExitDocument();
    Start();
}

// A banner wider than the roll after a test cut and a typed media offset: File > Cut cuts it in
// tiles of the roll's width, every one on the roll and none over earlier work; "Cut tiles…" cuts
// the banner as one piece and asks before it goes past the roll, and cuts nothing on No.
TEST_P(Afternoon, ABannerWiderThanTheRollIsCutInTilesOnTheRoll)
{
    OpenSheet(300, RollAcross() * 1.5);
    guitest::InModal<dlgcut> testCut([&](dlgcut& d) {
        guitest::ClickButton(&d, ID_CUT_TESTCUT);
        guitest::ClickToEnd(d, ID_CUT_CLOSE);
    });
    Menu(ID_CUT);
    ASSERT_EQ(testCut.entered, 1);
    Piece("a test cut");
    TypeOffset(Stored("FolieOffsetX") + 30, 0);
    boxes.Take();
    Cut("the banner's tiles");
    EXPECT_EQ(boxes.Take(), std::vector<std::string>());
    ASSERT_EQ(model->pieces.size(), 2u);
    for (const media::Piece& p : model->pieces)
        EXPECT_LE(p.across1 / 40.0, RollAcross() + 0.5) << p.what << " runs off the roll";
    ExpectOneRoll();
    const double offset = Stored("FolieOffsetX");
    Cut("nothing: the banner in one piece", 1416);
    const std::vector<std::string> said = boxes.Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Cut anyway?"), std::string::npos) << said[0];
    EXPECT_EQ(model->pieces.size(), 2u) << "nothing cut on No";
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), offset);
    Cut("the job after the banner");
    ExpectOneRoll();
}

// Save, answered to Quit on a drawing imported from SVG, asks for a name for our own file and
// leaves the SVG as it was; the name offered is the drawing's own with our ending, beside it.
TEST_P(Afternoon, SaveOnQuitKeepsAnImportedDrawingsFile)
{
    if (GetParam().link != Link::kFile)
        GTEST_SKIP() << "one cutter is enough for the file commands";
    OpenSheet(200, 300);
    const wxString svg = doc->GetFileName();
    const std::string before = guitest::ReadBytes(svg);
    TypeWidth(doc->size[0] * 0.5);
    guitest::FileChooserUser chooser;
    chooser.Add(guitest::ChooserStep{"", 0, true});
    ASSERT_TRUE(QuitAnswering(wxID_YES));
    ASSERT_EQ(chooser.seen.size(), 1u);
    EXPECT_TRUE(chooser.seen[0].save);
    const wxFileName from(svg);
    EXPECT_EQ(chooser.seen[0].name, (from.GetName() + ".ov").utf8_string());
    EXPECT_EQ(guitest::ReadBytes(svg), before) << "the SVG is left alone";
    const wxString ov = from.GetPathWithSep() + from.GetName() + ".ov";
    ASSERT_TRUE(wxFileExists(ov));
    cDocument check;
    check.InitDocument();
    ASSERT_EQ(check.OpenFile(ov), 1);
    EXPECT_NEAR(check.size[0], 150, 0.01);
    check.ExitDocument();
    Start();
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, Afternoon,
    testing::Values(Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", Link::kNetwork, false},
                    Cutter{"FoisonNetworkRotate90", "Foison", "Foison C24", Link::kNetwork, true},
                    Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", Link::kSerial, true},
                    Cutter{"RolandNamedFile", "Roland", "Roland GX-24", Link::kFile, false, true}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

} // namespace
