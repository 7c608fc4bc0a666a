// A seeded random walk through the cutter procedures a user runs between jobs: test cuts, the
// calibration rectangle, the jog, a cut with the feed dialog, the brand's contour cut, the
// three-mark contour cut, reading the media size and a media offset typed into the side panel, in
// the real window, on a serial cutter (a pseudo-terminal) and on network cutters (one that keeps
// its connections, one that closes them when idle), with "Rotate90" set and clear, for cutters
// that take a new origin with their page feed and for cutters that cannot.
//
// After every step a plain Cut of the drawing sends the cutter exactly what a Cut of a fresh
// program sends, a program started on the same drawing with nothing of the walk's but the stored
// media offset; and no cut of a job, a test pattern or the rectangle lies over earlier work on the
// media (contour cuts lie where their marks are: only later work is held to them).
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "MediaModel.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "dialogs/procedures/calibcutter.h"
#include "settings/cXmlStore.h"

#include <wx/dir.h>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Link { kSerial, kNetwork, kNetworkClosingIdle };

struct WalkCase {
    const char* name;
    const char* manufacturer;
    const char* model;
    Link link;
    bool rotate90;
    uint32_t seed;
};

// The roll: 20 m along the feed, 600 mm across; the sheet (200 x 160 mm) fits many times.
constexpr double kRollAlong = 20000, kRollAcross = 600;

class ProcedureWalk : public guitest::CutterFrameTest, public testing::WithParamInterface<WalkCase> {
protected:
    Keys CutterKeys() const
    {
        const WalkCase& c = GetParam();
        Keys keys = guitest::RollKeys(c.manufacturer, c.model, c.rotate90, kRollAlong, kRollAcross);
        keys.insert(keys.end(), {{"ShowFeedDialog", "0"},
                                 {"OptimizeData", "0"},
                                 {"LaserXOffset", "0"},
                                 {"LaserYOffset", "0"},
                                 {"LaserRegmarkSize", "10"}});
        return keys;
    }
    Keys ExtraKeys() const override
    {
        Keys keys = CutterKeys();
        keys.insert(keys.end(), {{"FolieOffsetX", "0"}, {"FolieOffsetY", "0"}});
        if (GetParam().link == Link::kSerial)
            keys.insert(keys.end(), {{"DeviceType", "1"}, {"PortName", serial.Slave()}});
        else
            keys.insert(keys.end(), {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                     {"TcpPort", std::to_string(network.port)}});
        return keys;
    }
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(kDrawing);
    }
    guitest::AssertsFailTheTest assertsFail;

    // What the cutter received since the last look.
    std::string Take()
    {
        // The port has written everything before it returns; a network cutter has taken it then.
        const std::string all = GetParam().link == Link::kSerial ? serial.Settle() : network.Settled();
        const std::string got = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return got;
    }
    // Reads what the cutter received as one piece of work on the media.
    std::string Piece(const std::string& what)
    {
        const std::string got = Take();
        model.Read(got, what);
        return got;
    }
    int FeedAxis() const { return GetParam().rotate90 ? 0 : 1; }
    // Millimetres from the cutter's current origin along the feed past every cut so far.
    double UsedAlong() const
    {
        double far = 0;
        for (const media::Piece& p : model.pieces)
            far = std::max(far, p.along1);
        return std::max(0.0, (far - model.Origin()) / 40.0);
    }
    std::string Stored(const char* key) { return guitest::ConfigKey(key).ToStdString(); }

    // ---- the steps ----
    void TestCuts()
    {
        const int count = 1 + int(rng() % 2);
        guitest::InModal<dlgcut> steps([&](dlgcut& d) {
            for (int i = 0; i < count; ++i)
                guitest::ClickButton(&d, ID_CUT_TESTCUT);
            guitest::ClickButton(&d, ID_CUT_CLOSE);
        });
        Menu(1416);
        EXPECT_EQ(steps.entered, 1);
        Piece("test cuts");
    }
    void CalibrationRectangle()
    {
        guitest::InModal<calibcutter> steps([&](calibcutter& d) {
            guitest::ClickButton(&d, ID_CALIB_CUT);
            guitest::ClickButton(&d, ID_CALIB_CANCEL);
        });
        // As the cutter dialog's calibration button runs it.
        frame->SaveFrameSettings();
        RunCalibrationDialog(&doc);
        frame->LoadFrameSettings();
        EXPECT_EQ(steps.entered, 1);
        Piece("the calibration rectangle");
    }
    // The head goes past the used media; OK stores it as the media offset.
    void JogPastTheWork()
    {
        const double x = std::ceil(UsedAlong()) + 5 + double(rng() % 40), y = double(rng() % 30);
        const long a = long(x * 40), b = long(y * 40);
        const std::string move = GetParam().rotate90 ? "PU" + std::to_string(a) + "," + std::to_string(b) + ";"
                                                     : "PU" + std::to_string(b) + "," + std::to_string(a) + ";";
        guitest::InModal<Jog> steps([&](Jog& d) {
            d.SetPosition(x, y);
            // The link may take the move a moment later (the jog's timer sends it then).
            guitest::Pump(20000, [&] {
                return (GetParam().link == Link::kSerial ? serial.SoFar() : network.SoFar()).find(move) !=
                       std::string::npos;
            });
            guitest::ClickButton(&d, ID_JOG_OK);
        });
        const int asked = answers.newMediaQuestions;
        guitest::ClickButton(frame, 10049);
        EXPECT_EQ(steps.entered, 1);
        Piece("the jog");
        ExpectPlaced(x, asked, "the jog's media offset");
    }
    // Where the user placed the next job is stored: as placed, or, when the place lies on media an
    // earlier job counts as used (its whole extent, a printed sheet's included) and the user
    // answered No to new media, past it.
    void ExpectPlaced(double x, int asked, const char* what)
    {
        if (answers.newMediaQuestions == asked) {
            EXPECT_EQ(Stored("FolieOffsetX"), cXmlStore::FormatDouble(x)) << what;
            return;
        }
        double stored = 0;
        wxString(Stored("FolieOffsetX")).ToCDouble(&stored);
        EXPECT_GT(stored, x) << what << ": asked, and past the earlier work";
    }
    void CutWithTheFeedDialog()
    {
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "1"}}));
        const int button = rng() % 2 ? ID_CUTSTATUS_CLOSE : ID_CUTSTATUS_ORIGINFEED;
        guitest::InModal<dlgcutstatus> steps([&](dlgcutstatus& d) { guitest::ClickButton(&d, button); });
        guitest::ModalRecorder<dlgcut> cut(2342, [](dlgcut*) { return std::string(); });
        Menu(1416);
        ASSERT_TRUE(guitest::SetConfigKeys({{"ShowFeedDialog", "0"}}));
        frame->LoadFrameSettings();
        EXPECT_EQ(steps.entered, 1);
        Piece("a cut with the feed dialog");
    }
    void BrandContourCut()
    {
        answers.marksFound = rng() % 4 != 0;
        Menu(1425);
        EXPECT_EQ(doc.contourCutRequest, 0);
        Piece(answers.marksFound ? "the brand contour cut" : "the brand contour cut, marks not found");
    }
    void ThreeMarkContourCut()
    {
        // The printed sheet lies on unused media; its marks are found in the cut job's axes.
        const double u = std::ceil(UsedAlong()) + 10 + double(rng() % 40);
        const bool r = GetParam().rotate90;
        const double marks[3][2] = {{r ? u + 5 : 30, r ? 40 : u + 5},
                                    {r ? u + 5 : 30, r ? 190 : u + 5 + 150},
                                    {r ? u + 5 + 190 : 220, r ? 40 : u + 5}};
        int step = 0;
        guitest::ModalRecorder<dlg_simplecontourcut> steps(1, [&](dlg_simplecontourcut* d) {
            d->SetPosition(marks[step][0], marks[step][1]);
            ++step;
            return std::string();
        });
        Menu(1419);
        EXPECT_EQ(step, 3);
        Piece("the three-mark contour cut");
    }
    void ReadCutter()
    {
        guitest::ClickButton(frame, 10063);
        Piece("reading the media size");
    }
    void TypedMediaOffset()
    {
        auto* radio = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(10056, frame));
        ASSERT_NE(radio, nullptr);
        radio->SetValue(true);
        wxCommandEvent pick(wxEVT_RADIOBUTTON, 10056);
        pick.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(pick);
        const double x = std::ceil(UsedAlong()) + 5 + double(rng() % 40);
        // The field of the cutter's axis along the feed: X with "Rotate90", Y without.
        const int id = GetParam().rotate90 ? 10054 : 10053;
        auto* field = PanelField(id);
        ASSERT_NE(field, nullptr);
        field->SetValue(wxString::Format("%ld", long(x)));
        const int asked = answers.newMediaQuestions;
        wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        Piece("the typed media offset");
        ExpectPlaced(x, asked, "the typed media offset");
    }

    // ---- the checks ----
    // A plain Cut here, and one of a fresh program on the same drawing with the stored media offset.
    void PlainCutEqualsAFreshProgramsCut(const std::string& after)
    {
        SCOPED_TRACE("after " + after);
        // Where the unused media begins, as it is stored.
        const Keys offset = {{"FolieOffsetX", Stored("FolieOffsetX")},
                             {"FolieOffsetY", Stored("FolieOffsetY")},
                             {"MediaClearAlong", Stored("MediaClearAlong")}};
        wxTEST_DIALOG(Menu(1416), wxExpectDismissableModal<dlgcut>(2342));
        const std::string cut = Piece("the plain cut after " + after);
        EXPECT_NE(cut.find("PD"), std::string::npos) << cut;
        EXPECT_EQ(cut, FreshCut(offset));
        EXPECT_EQ(model.Overlap({"the brand contour cut", "the three-mark contour cut"}), "");
    }
    std::string FreshCut(const Keys& offset)
    {
        std::string bytes;
        wxString home, data, tmp;
        wxGetEnv("HOME", &home);
        wxGetEnv("XDG_DATA_HOME", &data);
        wxGetEnv("TMPDIR", &tmp);
        {
            Keys keys = CutterKeys();
            keys.insert(keys.end(), offset.begin(), offset.end());
            const wxString fresh = guitest::CutterHome(keys);
            cDocument freshDoc;
            guitest::Program program(freshDoc);
            EXPECT_EQ(freshDoc.OpenFile(kDrawing), 1);
            program.frame->RefreshAll();
            wxTEST_DIALOG(program.Menu(1416), wxExpectDismissableModal<dlgcut>(2342));
            wxArrayString files;
            wxDir::GetAllFiles(fresh + "/jobs", &files);
            EXPECT_EQ(files.size(), 1u);
            for (const wxString& f : files)
                bytes += guitest::ReadBytes(f);
        }
        wxSetEnv("HOME", home);
        wxSetEnv("XDG_DATA_HOME", data);
        wxSetEnv("TMPDIR", tmp);
        return bytes;
    }

    const wxString kDrawing = guitest::Fixture("svg/three-marks.svg");
    ptycutter::AnsweringPty serial{roll::Answers(GetParam().rotate90, kRollAlong, kRollAcross)};
    loopback::Listener network{GetParam().link == Link::kNetworkClosingIdle ? loopback::Listener::kCloseIdle
                                                                           : loopback::Listener::kReadAll,
                               200, roll::Answers(GetParam().rotate90, kRollAlong, kRollAcross)};
    std::size_t seen = 0;
    media::Model model{GetParam().rotate90 ? 0 : 1};
    std::mt19937 rng{GetParam().seed};
    roll::Boxes answers;
};

TEST_P(ProcedureWalk, APlainCutStaysAFreshProgramsCutAndNothingLiesOverEarlierWork)
{
    PlainCutEqualsAFreshProgramsCut("opening the drawing");
    const bool brand = std::string(GetParam().manufacturer) != "Generic";
    const bool readsMedia = std::string(GetParam().manufacturer) == "Generic";
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Step> steps = {{"test cuts", [this] { TestCuts(); }},
                               {"the calibration rectangle", [this] { CalibrationRectangle(); }},
                               {"the jog", [this] { JogPastTheWork(); }},
                               {"a cut with the feed dialog", [this] { CutWithTheFeedDialog(); }},
                               {"the three-mark contour cut", [this] { ThreeMarkContourCut(); }},
                               {"a typed media offset", [this] { TypedMediaOffset(); }}};
    if (brand)
        steps.push_back({"the brand contour cut", [this] { BrandContourCut(); }});
    if (readsMedia)
        steps.push_back({"reading the media size", [this] { ReadCutter(); }});
    std::ostringstream walked;
    for (int i = 0; i < 7 && !HasFatalFailure(); ++i) {
        const Step& step = steps[rng() % steps.size()];
        walked << (i ? ", " : "") << step.name;
        SCOPED_TRACE("walk: " + walked.str());
        step.run();
        PlainCutEqualsAFreshProgramsCut(step.name);
    }
    // Nothing was said about a cutter that failed.
    for (const std::string& shown : answers.shown)
        EXPECT_EQ(shown.find("failure"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ProcedureWalk,
    testing::Values(WalkCase{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true, 11},
                    WalkCase{"GenericNetworkClosingIdle", "Generic", "HP-GL cutter 600 mm", Link::kNetworkClosingIdle,
                             false, 12},
                    WalkCase{"FoisonNetworkRotate90", "Foison", "Foison C24", Link::kNetwork, true, 13},
                    WalkCase{"FoisonSerial", "Foison", "Foison C24", Link::kSerial, false, 14},
                    WalkCase{"TenethSerial", "Teneth", "Teneth TN-720", Link::kSerial, false, 16},
                    WalkCase{"HelitinSerialRotate90", "Helitin", "Helitin 720", Link::kSerial, true, 18},
                    WalkCase{"TenethNetworkClosingIdle", "Teneth", "Teneth TN-720", Link::kNetworkClosingIdle, true,
                             15},
                    WalkCase{"SagaNetwork", "Saga", "Saga 720", Link::kNetwork, false, 17},
                    WalkCase{"CotekNetworkClosingIdle", "Cotek", "Cotek E-60", Link::kNetworkClosingIdle, false, 19}),
    [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

} // namespace
