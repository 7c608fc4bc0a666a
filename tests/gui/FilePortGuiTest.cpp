// The file port as the program runs it in the shown main window (no reader of its temporary files): a port named by a path from the home folder ("~/cutter.plt") gets each job there, and
// head moves (a typed media offset, the jog's OK) leave the last job in it; a relative name or an
// empty one writes nowhere the user could find, so the Cut says why and no media counts as used.
// "Rotate90" set and clear.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "device/cPort.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/Jog.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/radiobut.h>

#include <string>
#include <vector>

namespace {

class FilePort : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        const bool r = GetParam();
        return {{"Rotate90", r ? "1" : "0"}, {"RollSizeX", r ? "5000" : "600"}, {"RollSizeY", r ? "600" : "5000"},
                {"SegmSizeX", r ? "5000" : "600"}, {"SegmSizeY", r ? "600" : "5000"}, {"FolieOffsetX", "0"},
                {"FolieOffsetY", "0"}, {"ShowFeedDialog", "0"}, {"PortName", "~/cutter.plt"}};
    }
    void SetUp() override
    {
        guitest::CutterFrameTest::SetUp();
        // The program as a user runs it: nobody reads its port files after the port is gone, nor
        // from a temporary folder.
        cPort::KeepFiles(false);
        cPort::UseTemporaryFiles(false);
        wxGetEnv("HOME", &userHome);
    }
    void TearDown() override
    {
        cPort::KeepFiles(true);
        cPort::UseTemporaryFiles(true);
        guitest::CutterFrameTest::TearDown();
    }
    // File > Cut, the dialog answered with its Cut button; what the user was told.
    std::vector<std::string> Cut()
    {
        guitest::MessageRecorder told;
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        Menu(ID_CUT);
        return told.shown;
    }
    void Port(const std::string& name)
    {
        ASSERT_TRUE(guitest::SetConfigKeys({{"PortName", name}}));
        frame->LoadFrameSettings();
    }
    std::string Named() { return guitest::ReadBytes(userHome + "/cutter.plt"); }
    double Stored(const char* key)
    {
        double v = 0;
        guitest::ConfigKey(key).ToCDouble(&v);
        return v;
    }
    wxString userHome;
};

// A port named from the home folder ("~/cutter.plt") gets the job there.
TEST_P(FilePort, AJobGoesToAFileNamedFromTheHomeFolder)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const std::vector<std::string> said = Cut();
    EXPECT_TRUE(said.empty()) << said.front();
    const std::string job = Named();
    EXPECT_NE(job.find("PD"), std::string::npos) << "the job is in ~/cutter.plt: [" << job << "]";
    // The cutter fed a page past the job: its origin moved on.
    EXPECT_GT(Stored("MediaFedAlong"), 0) << "the job used media";
}

// A port named by its full path: a media offset typed into the side panel, then the jog moved and
// left with OK, send their head moves, and the file keeps the last job.
TEST_P(FilePort, HeadMovesLeaveTheLastJobInTheFile)
{
    Port(std::string((userHome + "/cutter.plt").utf8_str()));
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const std::vector<std::string> said = Cut();
    EXPECT_TRUE(said.empty()) << said.front();
    const std::string job = Named();
    ASSERT_NE(job.find("PD"), std::string::npos) << "[" << job << "]";
    const double along = Stored("FolieOffsetX");

    auto* offsetMode = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(10056, frame));
    ASSERT_NE(offsetMode, nullptr);
    offsetMode->SetValue(true);
    wxCommandEvent pick(wxEVT_RADIOBUTTON, 10056);
    pick.SetEventObject(offsetMode);
    offsetMode->GetEventHandler()->ProcessEvent(pick);
    guitest::TypeInto(PanelField(GetParam() ? 10054 : 10053), wxString::FromCDouble(along + 40, 2).utf8_str(),
                      WXK_RETURN);
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along + 40);
    EXPECT_EQ(Named(), job) << "a typed offset leaves the last job in the file";
    {
        guitest::InModal<Jog> jog([&](Jog& d) {
            d.SetPosition(along + 80, 10);
            guitest::ClickToEnd(d, ID_JOG_OK);
        });
        guitest::ClickButton(frame, 10049);
        ASSERT_EQ(jog.entered, 1);
    }
    EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), along + 80);
    EXPECT_EQ(Named(), job) << "the jog's OK leaves the last job in the file";
}

TEST_P(FilePort, APortThatNamesNoFileSaysWhyAndUsesNoMedia)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    const struct {
        const char* name;
        const char* said;
    } ports[] = {{"cutter.plt", "cutter.plt"}, {"", "No port is chosen"}};
    for (const auto& p : ports) {
        SCOPED_TRACE(std::string("PortName \"") + p.name + "\"");
        Port(p.name);
        const std::vector<std::string> said = Cut();
        ASSERT_EQ(said.size(), 1u) << "the Cut says why nothing was cut";
        EXPECT_NE(said[0].find(p.said), std::string::npos) << said[0];
        EXPECT_DOUBLE_EQ(Stored("FolieOffsetX"), 0) << "no media counts as used";
        EXPECT_DOUBLE_EQ(Stored("MediaWorkAlong"), 0);
        EXPECT_FALSE(wxFileExists(userHome + "/cutter.plt"));
        EXPECT_FALSE(wxFileExists("cutter.plt")) << "nothing in the folder the program runs in";
        wxArrayString left;
        wxDir::GetAllFiles(jobs, &left);
        EXPECT_TRUE(left.empty()) << left[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, FilePort, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
