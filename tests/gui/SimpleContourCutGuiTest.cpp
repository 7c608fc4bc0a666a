// The manual three-mark contour cut on a real drawing: the laser goes on and off, the drawing is
// cut from the first mark, and the user gets back the size, turn and not-cut flags they had;
// implausible marks are refused before anything is cut.
#include "CutterFrameTest.h"
#include "JogToMark.h"
#include "LoopbackCutter.h"
#include "device/cPort.h"
#include "device/cPlotter.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "document/Records.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using marksetup::MarkPoint;

// Accepts a jog-to-mark step where it starts.
class AcceptStep : public wxExpectModalBase<dlg_simplecontourcut> {
protected:
    int OnInvoked(dlg_simplecontourcut*) const override { return 1; }
};

class SimpleContourCut : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        // The drawing is small: marks of 2 mm.
        return {{"LaserXOffset", "5"}, {"LaserYOffset", "-3"}, {"LaserRegmarkSize", "2"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    }
    std::string AllJobs()
    {
        std::string all;
        for (const wxString& f : JobFiles())
            all += guitest::ReadBytes(f) + "\n--\n";
        return all;
    }
    // A procedure with its waits shortened, a laser command, and the jog answered by marks.
    std::unique_ptr<cSimpleContourCut> Procedure(std::function<bool(int, MarkPoint, MarkPoint*)> jog)
    {
        auto p = std::make_unique<cSimpleContourCut>(&doc);
        p->wait = [](int) {};
        p->tell = [this](const wxString& text) { told = text; };
        p->GetPlotter()->enableLaser = "LASER";
        p->jogToMark = std::move(jog);
        return p;
    }
    wxString told;
};

TEST_F(SimpleContourCut, CutsFromTheFirstMarkAndGivesTheDrawingBack)
{
    // One object the user keeps out of the cut.
    PathObject* own = doc.GetObjects();
    ASSERT_NE(own, nullptr);
    own->flags |= OBJ_NOT_CUT;
    const float size[2] = {doc.size[0], doc.size[1]};
    const double rotation = doc.GetRotation();
    std::vector<MarkPoint> starts;
    // Marks accepted where each jog starts, the one along the longer side 1 mm off: a small turn.
    const bool tall = size[1] >= size[0];
    auto p = Procedure([&](int n, MarkPoint start, MarkPoint* mark) {
        starts.push_back(start);
        *mark = n == 1 ? MarkPoint{20, 30} : start;
        if (n == 2 && tall)
            mark->x += 1;
        if (n == 3 && !tall)
            mark->y += 1;
        return true;
    });
    p->Run();
    ASSERT_EQ(starts.size(), 3u);
    const double m = p->laserRegmarkSize;
    EXPECT_FLOAT_EQ(starts[1].y, float(30 + size[1] - 2 * m));
    EXPECT_FLOAT_EQ(starts[2].x, float(20 + size[0] - 2 * m));
    EXPECT_FLOAT_EQ(p->distance12, float(size[1] - m));
    EXPECT_NEAR(std::fabs(p->skew.angle), std::atan(1.0 / (tall ? p->distance12 : p->distance13)) * 180 / M_PI, 1e-4);
    // The cut starts at the first mark seen by the knife.
    EXPECT_NEAR(p->targetX, 5 + 20 - m / 2 + p->skew.correctionX, 1e-4);
    EXPECT_NEAR(p->targetY, -3 + 30 - m / 2 + p->skew.correctionY, 1e-4);
    const std::string jobsSent = AllJobs();
    EXPECT_NE(jobsSent.find("LASER1"), std::string::npos) << jobsSent;
    EXPECT_NE(jobsSent.find("LASER0"), std::string::npos) << jobsSent;
    EXPECT_LT(jobsSent.find("LASER1"), jobsSent.find("LASER0"));
    EXPECT_NE(jobsSent.find("PD"), std::string::npos);
    // Back as it was.
    EXPECT_NEAR(doc.size[0], size[0], 1e-3);
    EXPECT_NEAR(doc.size[1], size[1], 1e-3);
    EXPECT_NEAR(doc.GetRotation(), rotation, 1e-9);
    EXPECT_TRUE(own->flags & OBJ_NOT_CUT);
    for (PathObject* o = own->nextObject; o && o->firstNode; o = o->nextObject)
        EXPECT_FALSE(o->flags & OBJ_NOT_CUT);
}

TEST_F(SimpleContourCut, ImplausibleMarksAndCancelCutNothing)
{
    const float size[2] = {doc.size[0], doc.size[1]};
    struct Case { const char* name; MarkPoint marks[3]; int cancelAt; bool refused; } cases[] = {
        {"same place", {{20, 30}, {20, 30}, {150, 30}}, 0, true},
        {"mirrored", {{20, 30}, {20, -200}, {150, 30}}, 0, true},
        {"in a line", {{20, 30}, {60, 70}, {100, 110}}, 0, true},
        {"cancelled at mark 2", {{20, 30}, {0, 0}, {0, 0}}, 2, false},
    };
    for (const auto& c : cases) {
        told.clear();
        auto p = Procedure([&](int n, MarkPoint, MarkPoint* mark) {
            *mark = c.marks[n - 1];
            return n != c.cancelAt;
        });
        p->Run();
        EXPECT_EQ(!told.empty(), c.refused) << c.name;
        const std::string jobsSent = AllJobs();
        EXPECT_EQ(jobsSent.find("PD"), std::string::npos) << c.name;
        // The laser is switched off again.
        EXPECT_NE(jobsSent.find("LASER0"), std::string::npos) << c.name;
        EXPECT_EQ(doc.size[0], size[0]) << c.name;
        EXPECT_EQ(doc.size[1], size[1]) << c.name;
        wxArrayString files;
        wxDir::GetAllFiles(jobs, &files);
        for (const wxString& f : files)
            wxRemoveFile(f);
    }
}

TEST_F(SimpleContourCut, TheFrameCommandRunsThreeJogStepsAndKeepsTheTileSizes)
{
    const float segm[2] = {doc.segmSize[0], doc.segmSize[1]};
    const float roll[2] = {doc.rollSize[0], doc.rollSize[1]};
    // Each step accepted where it starts.
    wxTEST_DIALOG(
        {
            wxCommandEvent e(wxEVT_MENU, 1419);
            e.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(e);
        },
        AcceptStep(), AcceptStep(), AcceptStep());
    EXPECT_NE(AllJobs().find("PD"), std::string::npos);
    EXPECT_EQ(doc.segmSize[0], segm[0]);
    EXPECT_EQ(doc.segmSize[1], segm[1]);
    EXPECT_EQ(doc.rollSize[0], roll[0]);
    EXPECT_EQ(doc.rollSize[1], roll[1]);
}

} // namespace

namespace {

// Every text a dialog shows in its static texts, joined, its lines as they wrap joined too.
std::string StaticTexts(wxWindow* w)
{
    std::string all;
    for (wxWindow* c : w->GetChildren()) {
        if (auto* t = dynamic_cast<wxStaticText*>(c))
            all += t->GetLabel().ToStdString() + " ";
        all += StaticTexts(c);
    }
    std::replace(all.begin(), all.end(), '\n', ' ');
    return all;
}

// Reads the first step's texts and leaves it with its close box: the procedure ends there.
class ReadFirstStep : public wxExpectModalBase<dlg_simplecontourcut> {
public:
    explicit ReadFirstStep(std::string* texts) : texts(texts) {}

protected:
    int OnInvoked(dlg_simplecontourcut* d) const override
    {
        *texts = StaticTexts(d);
        return 0;
    }
    std::string* texts;
};

// The packaged cutter has no laser switch: its Cut menu offers the contour cut with the laser all
// the same, with the laser calibration, and the first step tells the user to switch the laser
// pointer on at the cutter. A cutter whose definition switches it needs no such word.
TEST_F(SimpleContourCut, TheLaserCutIsOfferedAndTheFirstStepSaysToSwitchTheLaserOn)
{
    const std::string note = "Switch the cutter's laser pointer on at the cutter";
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->FindItem(1419), nullptr);
    EXPECT_NE(bar->FindItem(1420), nullptr);
    std::string texts;
    wxTEST_DIALOG(
        {
            wxCommandEvent e(wxEVT_MENU, 1419);
            e.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(e);
        },
        ReadFirstStep(&texts));
    EXPECT_NE(texts.find(note), std::string::npos) << texts;
    EXPECT_NE(texts.find("first registration mark"), std::string::npos) << texts;
    EXPECT_EQ(AllJobs().find("PD"), std::string::npos) << "nothing cut";

    // With a laser switch, and in the later steps, the step says nothing of it.
    cSimpleContourCut procedure(&doc);
    for (const bool laser : {true, false})
        for (int step = 1; step <= 3; ++step) {
            if (!laser && step == 1)
                continue;
            procedure.GetPlotter()->enableLaser = laser ? "LASER" : "";
            auto* d = new dlg_simplecontourcut(frame, -1, procedure.GetStepText(step), wxDefaultPosition,
                                               wxDefaultSize, wxCAPTION, &doc, procedure.GetPlotter(), &procedure,
                                               step);
            EXPECT_EQ(StaticTexts(d).find(note), std::string::npos) << step;
            d->Destroy();
            guitest::Pump(50);
        }
}

TEST_F(SimpleContourCut, JogToMarkOptionsAreStoredAtOnce)
{
    cSimpleContourCut procedure(&doc);
    auto* d = new dlg_simplecontourcut(frame, -1, procedure.GetStepText(1), wxDefaultPosition, wxDefaultSize,
                                       wxCAPTION, &doc, procedure.GetPlotter(), &procedure, 1);
    for (int id : {3911, 3912}) {
        auto* box = dynamic_cast<wxCheckBox*>(d->FindWindow(id));
        ASSERT_NE(box, nullptr) << id;
        box->SetValue(true);
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetInt(1);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
    }
    cXmlStore st;
    ASSERT_TRUE(st.LoadFile(cXmlStore::GetConfigPath()));
    EXPECT_EQ(st.GetValue("ForceMove"), "1");
    EXPECT_EQ(st.GetValue("CloseCommunication"), "1");
    d->Destroy();
    guitest::Pump(50);
}

} // namespace

// ---- the marks and the cut in the cut job's axes, with "Rotate90" set and clear ----

namespace {

// The pairs of every command with the prefix in the bytes.
std::vector<std::pair<long, long>> Points(const std::string& bytes, const std::string& prefix)
{
    std::vector<std::pair<long, long>> points;
    for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        size_t p = at + prefix.size();
        while (p < bytes.size() && bytes[p] != ';') {
            char* end = nullptr;
            long a = std::strtol(bytes.c_str() + p, &end, 10);
            if (*end != ',')
                break;
            long b = std::strtol(end + 1, &end, 10);
            points.push_back({a, b});
            p = size_t(end - bytes.c_str());
            if (bytes[p] == ',')
                ++p;
        }
    }
    return points;
}

class ThreeMarkSheet : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Rotate90", GetParam() ? "1" : "0"}, {"LaserXOffset", "0"}, {"LaserYOffset", "0"},
                {"LaserRegmarkSize", "10"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/three-marks.svg"));
    }
};

// The sheet lies with the centre of mark 1 at (30, 40) mm of the device (first axis, second axis),
// mark 2 150 mm further along the second axis, mark 3 190 mm further along the first. The circle
// (60..140 by 40..120 mm from the sheet's corner) must be cut where it is printed: 85..165 mm on
// the first axis and 75..155 mm on the second, whatever "Rotate90" says.
TEST_P(ThreeMarkSheet, TheCutLandsOnThePrintedCircle)
{
    ASSERT_NEAR(doc.size[0], 200, 0.01);
    ASSERT_NEAR(doc.size[1], 160, 0.01);
    auto p = std::make_unique<cSimpleContourCut>(&doc);
    p->wait = [](int) {};
    p->GetPlotter()->enableLaser = "LA";
    wxTEST_DIALOG(p->Run(), JogToMark(30, 40), JogToMark(30, 190), JogToMark(220, 40));
    EXPECT_FLOAT_EQ(p->distance12, 160);
    EXPECT_FLOAT_EQ(p->distance13, 200);
    std::string procedure, cut;
    for (const wxString& f : JobFiles()) {
        const std::string bytes = guitest::ReadBytes(f);
        (bytes.find("LA1;") != std::string::npos ? procedure : cut) += bytes;
    }
    // Each mark as the head was sent to it: first axis first.
    for (const char* move : {"PU1200,1600;", "PU1200,7600;", "PU8800,1600;"})
        EXPECT_NE(procedure.find(move), std::string::npos) << move << " in " << procedure;
    const auto points = Points(cut, "PD");
    ASSERT_FALSE(points.empty()) << cut;
    long x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
    for (const auto& pt : points) {
        x0 = std::min(x0, pt.first);
        x1 = std::max(x1, pt.first);
        y0 = std::min(y0, pt.second);
        y1 = std::max(y1, pt.second);
    }
    // 40 steps per mm; the knife offset and the flattening stay within a millimetre.
    EXPECT_NEAR(x0, 85 * 40, 40) << cut;
    EXPECT_NEAR(x1, 165 * 40, 40);
    EXPECT_NEAR(y0, 75 * 40, 40);
    EXPECT_NEAR(y1, 155 * 40, 40);
}

// Mark 3 typed as 2200 instead of 220: the marks would stretch the 200 mm sheet to 2190 mm. The
// user is asked first; No cuts nothing and gives the laser and the drawing back, Yes cuts as
// measured. Without "Rotate90" the stretched sheet lies across the 600 mm roll: the question about
// a job that reaches past the roll follows, answered Yes as well.
TEST_P(ThreeMarkSheet, MarksFarFromTheArtworksAskBeforeCutting)
{
    for (int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "Yes" : "No");
        for (const wxString& f : JobFiles())
            wxRemoveFile(f);
        auto p = std::make_unique<cSimpleContourCut>(&doc);
        p->wait = [](int) {};
        p->GetPlotter()->enableLaser = "LA";
        if (answer == wxYES && !GetParam()) {
            wxTEST_DIALOG(p->Run(), JogToMark(30, 40), JogToMark(30, 190), JogToMark(2200, 40),
                          wxExpectModal<wxMessageDialog>(wxYES).Describe("the marks are far from the artwork's"),
                          wxExpectModal<wxMessageDialog>(wxYES).Describe("the job reaches past the roll"));
        } else {
            wxTEST_DIALOG(p->Run(), JogToMark(30, 40), JogToMark(30, 190), JogToMark(2200, 40),
                          wxExpectModal<wxMessageDialog>(answer).Describe("the marks are far from the artwork's"));
        }
        std::string all;
        for (const wxString& f : JobFiles())
            all += guitest::ReadBytes(f);
        EXPECT_EQ(all.find("PD") != std::string::npos, answer == wxYES) << all;
        EXPECT_NE(all.find("LA0;"), std::string::npos) << "the laser is switched off";
        EXPECT_NEAR(doc.size[0], 200, 0.01);
        EXPECT_NEAR(doc.size[1], 160, 0.01);
    }
}

// A step takes positions on the user's roll, as the jog dialog does: 5 m along the feed and 600
// mm across, not the roll of its own that the cut pass uses afterwards.
TEST_P(ThreeMarkSheet, AStepKeepsTheHeadOnTheRoll)
{
    doc.rollSize[0] = GetParam() ? 5000 : 600;
    doc.rollSize[1] = GetParam() ? 600 : 5000;
    auto p = std::make_unique<cSimpleContourCut>(&doc);
    p->wait = [](int) {};
    p->GetPlotter()->enableLaser = "LA";
    double limits[2] = {0, 0};
    wxTEST_DIALOG(p->Run(), guitest::Steps<dlg_simplecontourcut>([&](dlg_simplecontourcut* d) {
                      limits[0] = d->PositionLimit(0);
                      limits[1] = d->PositionLimit(1);
                  }));
    // The marks' axes are the cut job's: x along the feed with "Rotate90", across without.
    EXPECT_EQ(limits[0], GetParam() ? 5000.0 : 600.0);
    EXPECT_EQ(limits[1], GetParam() ? 600.0 : 5000.0);
    EXPECT_EQ(doc.rollSize[0], GetParam() ? 5000.0f : 600.0f) << "the roll is given back";
}

INSTANTIATE_TEST_SUITE_P(Rotations, ThreeMarkSheet, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace

// ---- the jog-to-mark step's own controls and keys ----

namespace {

class JogToMarkStep : public guitest::CutterFrameTest {
protected:
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/three-marks.svg"));
        procedure = std::make_unique<cSimpleContourCut>(&doc);
        cPlotter* p = procedure->GetPlotter();
        p->initialise = "INIT";
        p->BeginJob();
        output = p->GetPort()->GetTempPath();
    }
    void TearDown() override
    {
        procedure.reset();
        CutterFrameTest::TearDown();
    }
    std::unique_ptr<dlg_simplecontourcut> Step(int n)
    {
        dlg_simplecontourcut::jogStepMode = 0;
        return std::make_unique<dlg_simplecontourcut>(frame, -1, procedure->GetStepText(n), wxDefaultPosition,
                                                      wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, &doc,
                                                      procedure->GetPlotter(), procedure.get(), n);
    }
    std::string Sent() const { return guitest::ReadBytes(output); }
    static void Press(int key)
    {
        wxUIActionSimulator sim;
        sim.Char(key);
        guitest::Pump(80);
    }

    std::unique_ptr<cSimpleContourCut> procedure;
    wxString output;
};

TEST_F(JogToMarkStep, HasItsOwnControls)
{
    auto d = Step(2);
    for (int id : {ID_SIMPLECUT_UP, ID_SIMPLECUT_LEFT, ID_SIMPLECUT_RIGHT, ID_SIMPLECUT_DOWN, ID_SIMPLECUT_ORIGIN})
        EXPECT_NE(dynamic_cast<MyCCBitmapButton*>(d->FindWindow(id)), nullptr) << id;
    for (int id : {ID_SIMPLECUT_X, ID_SIMPLECUT_Y})
        EXPECT_NE(dynamic_cast<MyCCTextCtrl*>(d->FindWindow(id)), nullptr) << id;
    EXPECT_NE(d->FindWindow(ID_SIMPLECUT_PICTURE), nullptr);
    EXPECT_NE(d->FindWindow(ID_SIMPLECUT_ACCEPT), nullptr);
    // None of the jog dialog's.
    for (int id = ID_JOG_INFO; id <= ID_JOG_OK; ++id)
        EXPECT_EQ(d->FindWindow(id), nullptr) << id;
    EXPECT_EQ(dlg_simplecontourcut::Current(), d.get());
    d.reset();
    EXPECT_EQ(dlg_simplecontourcut::Current(), nullptr);
}

// Enter and the keypad's Enter, 1 and End accept the mark; Escape cancels like the close box.
TEST_F(JogToMarkStep, AcceptAndCancelKeys)
{
    const struct { int key; int result; } cases[] = {
        {WXK_RETURN, 1}, {WXK_NUMPAD_ENTER, 1}, {WXK_NUMPAD1, 1}, {WXK_NUMPAD_END, 1}, {WXK_ESCAPE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto d = Step(1);
        wxWindow* x = d->FindWindow(ID_SIMPLECUT_X);
        int r = guitest::RunModal(*d, [&] {
            x->SetFocus();
            guitest::Pump(80);
            if (c.key == WXK_NUMPAD1 || c.key == WXK_NUMPAD_END || c.key == WXK_NUMPAD_ENTER) {
                // The keypad as the field receives it, whatever the keyboard's Num Lock says.
                wxKeyEvent down(wxEVT_KEY_DOWN);
                down.m_keyCode = c.key;
                down.SetEventObject(x);
                x->GetEventHandler()->ProcessEvent(down);
            } else {
                Press(c.key);
            }
            guitest::Pump(50);
            if (d->IsModal())
                d->EndModal(-1);
        });
        EXPECT_EQ(r, c.result);
    }
}

// Opening a step sends no initialisation (the laser stays on); a ticked option acts on the very
// next move of the same step.
TEST_F(JogToMarkStep, OptionsActOnTheNextMoveAndNoInitialisation)
{
    auto d = Step(1);
    auto* box = dynamic_cast<wxCheckBox*>(d->FindWindow(ID_SIMPLECUT_FORCEMOVE));
    ASSERT_NE(box, nullptr);
    wxWindow* x = d->FindWindow(ID_SIMPLECUT_X);
    int r = guitest::RunModal(*d, [&] {
        box->SetValue(true);
        wxCommandEvent e(wxEVT_CHECKBOX, ID_SIMPLECUT_FORCEMOVE);
        e.SetInt(1);
        e.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(e);
        x->SetFocus();
        guitest::Pump(80);
        Press(WXK_UP);
        Press(WXK_RETURN);
    });
    EXPECT_EQ(r, 1);
    d.reset();
    const std::string sent = Sent();
    EXPECT_EQ(sent.find("INIT"), std::string::npos) << sent;
    // Up: the first axis; the forced stroke 1 mm along the second.
    EXPECT_NE(sent.find("PU400,0;PD400,40;PU400,0;"), std::string::npos) << sent;
    EXPECT_EQ(guitest::ConfigKey("ForceMove"), "1");
}

// The step's arrows hold as the jog dialog's do: a quick click, two quick presses and a press
// released outside move the head a little and stop; Escape ends the step while an arrow is held.
TEST_F(JogToMarkStep, ArrowsMoveOnlyWhileHeld)
{
    auto d = Step(1);
    auto* up = static_cast<JogArrowButton*>(d->FindWindow(ID_SIMPLECUT_UP));
    auto* right = static_cast<JogArrowButton*>(d->FindWindow(ID_SIMPLECUT_RIGHT));
    wxUIActionSimulator sim;
    auto pointAt = [&](wxWindow* w) {
        sim.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
        guitest::Pump(50);
    };
    auto still = [&](const char* what) {
        guitest::Pump(2000, [&] { return !up->IsHeld() && !right->IsHeld(); });
        EXPECT_FALSE(up->IsHeld() || right->IsHeld()) << what;
        guitest::Pump(100);
        const double x = d->GetJogX(), y = d->GetJogY();
        guitest::Pump(300);
        EXPECT_EQ(d->GetJogX(), x) << what;
        EXPECT_EQ(d->GetJogY(), y) << what;
    };
    int r = guitest::RunModal(*d, [&] {
        pointAt(up);
        sim.MouseDown();
        sim.MouseUp();
        still("an instant click");
        sim.MouseDown();
        guitest::Pump(100);
        sim.MouseUp();
        guitest::Pump(150);
        sim.MouseDown();
        guitest::Pump(100);
        sim.MouseUp();
        still("two quick presses");
        pointAt(right);
        sim.MouseDown();
        guitest::Pump(100);
        pointAt(d->FindWindow(ID_SIMPLECUT_PICTURE));
        sim.MouseUp();
        still("a press released outside");
        EXPECT_LT(d->GetJogX() + d->GetJogY(), 2.0);
        pointAt(up);
        sim.MouseDown();
        guitest::Pump(200);
        sim.Char(WXK_ESCAPE);
        guitest::Pump(2000, [&] { return !d->IsModal(); });
        sim.MouseUp();
        if (d->IsModal()) {
            ADD_FAILURE() << "Escape did not end the step";
            d->EndModal(-1);
        }
    });
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(up->IsHeld());
}

} // namespace

// ---- the procedure on a network cutter ----

namespace {

class ThreeMarkOverTcp : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        return {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                {"TcpPort", std::to_string(listener.port)}, {"LaserRegmarkSize", "10"}};
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(guitest::Fixture("svg/three-marks.svg"));
    }
    loopback::Listener listener{loopback::Listener::kReadAll};
};

// Class of a step that looks at what the cutter got while the step is open, then cancels.
class WatchStep : public wxExpectModalBase<dlg_simplecontourcut, WatchStep> {
public:
    WatchStep(loopback::Listener* cutter, std::string* atOpen, std::string* afterMove)
        : cutter(cutter), atOpen(atOpen), afterMove(afterMove)
    {
    }

protected:
    int OnInvoked(dlg_simplecontourcut* d) const override
    {
        *atOpen = cutter->WaitForTail("PU0,0;");
        d->SetPosition(30, 40);
        // The link takes a move at most every 200 ms; the step's timer sends it then.
        guitest::Pump(400);
        *afterMove = cutter->WaitForTail("PU1200,1600;");
        return 0;
    }

private:
    loopback::Listener* cutter;
    std::string *atOpen, *afterMove;
};

TEST_F(ThreeMarkOverTcp, TheLaserAndEachMoveReachTheCutterWhileTheUserJogs)
{
    auto p = std::make_unique<cSimpleContourCut>(&doc);
    p->wait = [](int) {};
    p->GetPlotter()->enableLaser = "LA";
    std::string atOpen, afterMove;
    wxTEST_DIALOG(p->Run(), WatchStep(&listener, &atOpen, &afterMove));
    p.reset();
    EXPECT_NE(atOpen.find("LA1;"), std::string::npos) << "the laser is on before the user looks for the mark: "
                                                       << atOpen;
    EXPECT_EQ(afterMove.substr(afterMove.size() - 12), "PU1200,1600;");
    const std::string all = listener.Received();
    EXPECT_NE(all.find("PU0,0;LA0;"), std::string::npos) << all;
    EXPECT_EQ(all.find("PD"), std::string::npos) << "cancelled: nothing is cut";
}

TEST_F(ThreeMarkOverTcp, ACutterThatNeverAcceptsIsSaidAndNothingChanges)
{
    loopback::Listener stalled(loopback::Listener::kNeverAccept);
    ASSERT_TRUE(guitest::SetConfigKeys({{"TcpPort", wxString::Format("%d", stalled.port)}}));
    const float size[2] = {doc.size[0], doc.size[1]};
    auto p = std::make_unique<cSimpleContourCut>(&doc);
    p->wait = [](int) {};
    // The user's wait is 5 s; the test's connection gives up sooner.
    p->GetPlotter()->GetPort()->SetStallTimeout(300);
    int failures = 0;
    p->tellFailure = [&failures] { ++failures; };
    {
        // No step opens: the hook fails on any dialog shown.
        wxTestingModalHook hook(__FILE__, __LINE__, __WXFUNCTION__);
        p->Run();
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(doc.size[0], size[0]);
    EXPECT_EQ(doc.size[1], size[1]);
    EXPECT_EQ(listener.connections, 0);
}

} // namespace
