// The manual three-mark contour cut on a real drawing: the laser goes on and off, the drawing is
// cut from the first mark, and the user gets back the size, turn and not-cut flags they had;
// implausible marks are refused before anything is cut.
#include "CutterFrameTest.h"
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
#include <wx/testing.h>
#include <wx/utils.h>

#include <cmath>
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
