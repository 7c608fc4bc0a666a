// Where the job lands on the media, in the shown main window: the preview (from the File menu and
// from the cut dialog) shows the job where the cut puts it, with the figures and the media text
// the cut tells, and after the feed dialog the next job never lands on the one before, whichever
// way the media was released and whether the cutter took the feed or had gone away.
#include "CutterFrameTest.h"
#include "HpglCommands.h"
#include "LoopbackCutter.h"
#include "RealInput.h"
#include "cutting/PreviewModel.h"
#include "cutting/cCut.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/cut/dlgcutstatus.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using guitest::Pump;

namespace {

// What an HP-GL cutter does with a stream: where it cuts along and across its media. The media
// coordinate along the feed runs from where the first job began; a page feed, or a cut-off (the
// media's new edge), makes the place the head stands along the feed the cutter's new origin. 40
// steps to the millimetre.
class MediaModel {
public:
    explicit MediaModel(bool rotate90) : along(rotate90 ? 0 : 1) {}
    struct Cuts {
        double from = 1e300, to = -1e300;   // mm along the media
        long count = 0;
        double firstAlong = 0, firstAcross = 0;   // the first cut's end, mm
    };
    // Runs a stream; the cuts it made.
    Cuts Run(const std::string& stream)
    {
        Cuts c;
        for (const guitest::HpglCommand& command : guitest::HpglCommands(stream)) {
            if (command.op == "PG" || command.op == "CO") {
                origin += head[along];
                head[along] = 0;
                continue;
            }
            if (command.op != "PU" && command.op != "PD")
                continue;
            const std::vector<long>& n = command.numbers;
            for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
                head[0] = n[i];
                head[1] = n[i + 1];
                if (command.op != "PD")
                    continue;
                const double a = (origin + head[along]) / 40.0, across = head[1 - along] / 40.0;
                if (c.count++ == 0) {
                    c.firstAlong = a;
                    c.firstAcross = across;
                }
                c.from = std::min(c.from, a);
                c.to = std::max(c.to, a);
            }
        }
        return c;
    }

private:
    int along;
    double origin = 0;
    long head[2] = {0, 0};
};

// Answers the message boxes (yes to a question) and keeps their texts; lets the cut dialog go
// straight to the cut, or runs steps in it; runs steps in the feed dialog.
class Windows : public wxModalDialogHook {
public:
    Windows() { Register(); }
    ~Windows() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            said.push_back(box->GetMessage().ToStdString());
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK;
        }
        if (auto* d = dynamic_cast<dlgcut*>(dialog)) {
            if (!inCutDialog)
                return ID_CUT_CUT;
            d->CallAfter([this, d] {
                Pump(200);
                inCutDialog(*d);
            });
            return wxID_NONE;
        }
        if (auto* d = dynamic_cast<dlgcutstatus*>(dialog)) {
            ++feedDialogs;
            d->CallAfter([this, d] {
                Pump(200);
                if (inFeedDialog)
                    inFeedDialog(*d);
                if (d->IsModal())
                    d->EndModal(0);
            });
            return wxID_NONE;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> said;
    std::function<void(dlgcut&)> inCutDialog;
    std::function<void(dlgcutstatus&)> inFeedDialog;
    int feedDialogs = 0;
};

void Press(wxWindow* dialog, int id)
{
    wxWindow* w = dialog->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->IsShown()) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// The number in a size text of the preview ("Job Length (X): 206.00 mm").
double Figure(wxWindow* preview, int id)
{
    auto* t = dynamic_cast<wxStaticText*>(preview->FindWindow(id));
    if (!t)
        return -1;
    const wxString label = t->GetLabel();
    double v = -1;
    label.AfterFirst(':').Trim(false).BeforeFirst(' ').ToCDouble(&v);
    return v;
}

// What a preview showed: its media text, where its first cut ends, the extent of its cuts along
// the feed, and the job's length it tells.
struct Shown {
    std::string text;
    double firstAlong = 0, firstAcross = 0, from = 1e300, to = -1e300, length = -1;
    long cuts = 0;
};

Shown ReadPreview(const std::vector<std::string>& said, std::size_t before, bool rotate90)
{
    Shown s;
    if (said.size() > before)
        s.text = said.back();
    auto* preview = dynamic_cast<dlg_Preview*>(wxWindow::FindWindowById(ID_PREVIEW_WINDOW));
    if (!preview)
        return s;
    const PreviewModel& m = preview->GetPoints();
    for (std::size_t i = 0; i < m.PointCount(); ++i) {
        if (!m.IsCut(i))
            continue;
        const double a = rotate90 ? m.X(i) : m.Y(i), across = rotate90 ? m.Y(i) : m.X(i);
        if (s.cuts++ == 0) {
            s.firstAlong = a;
            s.firstAcross = across;
        }
        s.from = std::min(s.from, a);
        s.to = std::max(s.to, a);
    }
    s.length = Figure(preview, rotate90 ? ID_PRV_IMAGELENGTH : ID_PRV_IMAGEWIDTH);
    return s;
}

// A cut's question holds the media text and asks on.
const std::string kAsk = "\n\nCut anyway?";

// The frame on the file port with a media offset stored 4990 mm along the feed of a 5 m roll and
// 30 mm across it: the job runs past the roll's end, so the cut asks first.
class PreviewIsTheCut : public guitest::CutterFrameTest, public testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    bool Rotated() const { return std::get<1>(GetParam()); }
    int Command() const { return std::get<0>(GetParam()); }
    Keys ExtraKeys() const override
    {
        const bool r = Rotated();
        return {{"Rotate90", r ? "1" : "0"}, {"RollSizeX", r ? "5000" : "600"}, {"RollSizeY", r ? "600" : "5000"},
                {"SegmSizeX", r ? "5000" : "600"}, {"SegmSizeY", r ? "600" : "5000"}, {"FolieOffsetX", "4990"},
                {"FolieOffsetY", "30"}, {"KnifeCompValue", "0"}, {"ShowFeedDialog", "0"}, {"NumCopies", "1"},
                {"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}};
    }
    // The cut the command makes: the cuts the cutter got.
    MediaModel::Cuts CutBytes()
    {
        const wxArrayString files = JobFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        MediaModel media(Rotated());
        return media.Run(guitest::ReadBytes(files[0]));
    }
    void Compare(const Shown& preview, const std::string& question, const MediaModel::Cuts& cut)
    {
        ASSERT_GT(preview.cuts, 0);
        ASSERT_GT(cut.count, 0);
        // The same words as the cut's question, which the job's place along the roll brings on.
        ASSERT_GE(question.size(), kAsk.size());
        EXPECT_EQ(preview.text + kAsk, question);
        EXPECT_NE(preview.text.find("from 4990.00 mm on"), std::string::npos) << preview.text;
        // Where the cut puts the job: past the stored offset along the feed, and across it for the
        // Cut command (a job of tiles starts at the roll's edge across).
        EXPECT_NEAR(preview.firstAlong, cut.firstAlong, 0.05);
        EXPECT_NEAR(preview.firstAcross, cut.firstAcross, 0.05);
        EXPECT_NEAR(preview.from, cut.from, 0.05);
        EXPECT_NEAR(preview.to, cut.to, 0.05);
        EXPECT_GE(cut.from, 4990 - 0.05);
    }
};

TEST_P(PreviewIsTheCut, FromTheFileMenu)
{
    if (Command() != ID_CUT)
        GTEST_SKIP() << "the menu previews the Cut command's job";
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    Windows windows;
    Menu(ID_PREVIEW);
    Pump(200, [] { return wxWindow::FindWindowById(ID_PREVIEW_WINDOW) != nullptr; });
    const Shown preview = ReadPreview(windows.said, 0, Rotated());
    ClosePreviewWindow();
    const std::size_t before = windows.said.size();
    Menu(ID_CUT);
    ASSERT_EQ(windows.said.size(), before + 1);
    Compare(preview, windows.said.back(), CutBytes());
    EXPECT_GT(preview.firstAcross, 30 - 0.05);
}

TEST_P(PreviewIsTheCut, FromTheCutDialog)
{
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    Windows windows;
    Shown preview;
    double length = -1;
    windows.inCutDialog = [&](dlgcut& d) {
        length = ReadLengthText(&doc, dynamic_cast<wxTextCtrl*>(d.FindWindow(ID_CUT_LENGTH)));
        const std::size_t before = windows.said.size();
        Press(&d, ID_CUT_PREVIEW);
        Pump(300, [] { return wxWindow::FindWindowById(ID_PREVIEW_WINDOW) != nullptr; });
        preview = ReadPreview(windows.said, before, Rotated());
        Press(&d, ID_CUT_CUT);
        if (d.IsModal())
            d.EndModal(ID_CUT_CLOSE);
    };
    Menu(Command());
    ASSERT_GE(windows.said.size(), 2u) << "the preview's text and the cut's question";
    Compare(preview, windows.said.back(), CutBytes());
    // One figure for the job's length in the dialog and in the preview.
    EXPECT_GT(length, 10);
    EXPECT_NEAR(preview.length, length, 0.005);
    if (Command() == ID_CUT)
        EXPECT_GT(preview.firstAcross, 30 - 0.05);
    else
        EXPECT_LT(preview.firstAcross, 30 - 0.05);
}

INSTANTIATE_TEST_SUITE_P(Commands, PreviewIsTheCut, testing::Combine(testing::Values(int(ID_CUT), 1416), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& i) {
                             return std::string(std::get<0>(i.param) == ID_CUT ? "Cut" : "CutTiles") +
                                    (std::get<1>(i.param) ? "Rotate90" : "NoRotate90");
                         });

// A resources folder whose "drivers.pkg" holds the program's definitions and one more
// manufacturer whose cutters cut the media off: one takes a new origin with its page feed, one has
// no page feed and keeps its origin.
class BundleWithCutOff {
public:
    BundleWithCutOff()
    {
        wxGetEnv("ORVANE_BUNDLE_DIR", &previous);
        std::string made = (wxFileName::GetTempDir() + "/orvane-bundle-XXXXXX").ToStdString();
        if (!mkdtemp(&made[0]))
            return;
        dir = wxString::FromUTF8(made.c_str());
        wxFileName::Mkdir(dir + "/Resources", 0700, wxPATH_MKDIR_FULL);
        const wxString real = wxString(ORVANE_TEST_RESOURCES);
        wxCopyFile(real + "/res.pkg", dir + "/Resources/res.pkg");
        wxFFileInputStream in(real + "/drivers.pkg");
        wxZipInputStream zin(in);
        wxFFileOutputStream out(dir + "/Resources/drivers.pkg");
        wxZipOutputStream zout(out);
        while (wxZipEntry* e = zin.GetNextEntry()) {
            zout.CopyEntry(e, zin);
        }
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Driver><Manufacturer>CutOff</Manufacturer><Config>"
            "<Language>HPGL</Language><CoordinateMode>ABS</CoordinateMode><XResolution>0.025</XResolution>"
            "<YResolution>0.025</YResolution><OptimizeDataStream>1</OptimizeDataStream><Rotate90>1</Rotate90>"
            "</Config><Commands><StartCmd>IN</StartCmd><EndCmd>PU;SP0</EndCmd><Initialise>SP1</Initialise>"
            "<Tool_Up>PU</Tool_Up><Tool_Down>PD</Tool_Down><PageFeed>PG</PageFeed><Cutoff_Tool>CO</Cutoff_Tool>"
            "<Delimiter>,</Delimiter><Terminator>;</Terminator></Commands><Models>"
            "<Plotter><Name>Takes a new origin</Name><MaxWidth>600</MaxWidth><MaxLength>25000</MaxLength></Plotter>"
            "<Plotter><Name>Keeps its origin</Name><MaxWidth>600</MaxWidth><MaxLength>25000</MaxLength>"
            "<Commands><PageFeed>-</PageFeed></Commands></Plotter></Models></Driver>\n";
        zout.PutNextEntry("CutOff.xml");
        zout.Write(xml.data(), xml.size());
        zout.Close();
        out.Close();
        wxSetEnv("ORVANE_BUNDLE_DIR", dir);
    }
    ~BundleWithCutOff()
    {
        wxSetEnv("ORVANE_BUNDLE_DIR", previous);
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    }

private:
    wxString previous, dir;
};

struct FeedCase {
    const char* manufacturer;
    const char* model;
    bool newOrigin;   // the cutter takes its new origin with a page feed
    int button;
    bool refused;     // the cutter refuses the connection once the job has arrived
    bool rotate90;
};

std::string CaseName(const FeedCase& c)
{
    std::string n = std::string(c.model) + "_" +
                    (c.button == ID_CUTSTATUS_ORIGINFEED ? "OriginFeed" : c.button == ID_CUTSTATUS_BACKFEED ? "BackFeed" : "CutOff") +
                    (c.refused ? "_Refused" : "_Answers") + (c.rotate90 ? "_Rotate90" : "_NoRotate90");
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

std::vector<FeedCase> FeedCases()
{
    std::vector<FeedCase> cases;
    const struct {
        const char *manufacturer, *model;
        bool newOrigin, cutOff;
    } cutters[] = {{"Generic", "HP-GL cutter 600 mm", true, false},
                   {"Roland", "Roland GX-24", false, false},
                   {"CutOff", "Takes a new origin", true, true},
                   {"CutOff", "Keeps its origin", false, true}};
    // Each path with "Rotate90" set for one kind of cutter on the line and clear for the other,
    // the other way round for the next path.
    int path = 0;
    for (const auto& c : cutters)
        for (int button : {int(ID_CUTSTATUS_ORIGINFEED), int(ID_CUTSTATUS_BACKFEED), int(ID_CUTSTATUS_CUTOFF)}) {
            if (button == ID_CUTSTATUS_CUTOFF && !c.cutOff)
                continue;
            for (bool refused : {false, true})
                cases.push_back({c.manufacturer, c.model, c.newOrigin, button, refused, (path + refused) % 2 == 0});
            ++path;
        }
    return cases;
}

// A network cutter with the feed dialog, the media rolled back 50 mm after going nowhere forward
// (further back than the job's end): two jobs one after the other through the Cut command. The
// second never lands on the first, on a cutter that answers all along and on one that refuses
// the connection once it has the first job (and is back for the second); a job the cutter took is
// not told as failed, and a feed that failed is said as such, once.
class FeedDialogPaths : public guitest::CutterFrameTest, public testing::WithParamInterface<FeedCase> {
protected:
    BundleWithCutOff bundle;
    loopback::Listener cutter{loopback::Listener::kReadAll};
    Keys ExtraKeys() const override
    {
        const FeedCase& c = GetParam();
        const bool r = c.rotate90;
        return {{"Rotate90", r ? "1" : "0"}, {"RollSizeX", r ? "5000" : "600"}, {"RollSizeY", r ? "600" : "5000"},
                {"SegmSizeX", r ? "5000" : "600"}, {"SegmSizeY", r ? "600" : "5000"}, {"FolieOffsetX", "0"},
                {"FolieOffsetY", "0"}, {"RollBackX", "0"}, {"RollBackY", "50"}, {"ShowFeedDialog", "1"},
                {"NumCopies", "1"}, {"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                {"TcpPort", std::to_string(cutter.port)}, {"Manufacturer", c.manufacturer},
                {"PlotterName", c.model}};
    }
};

TEST_P(FeedDialogPaths, TheNextJobNeverLandsOnTheLast)
{
    const FeedCase& c = GetParam();
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    Windows windows;
    bool buttonShown = false;
    windows.inFeedDialog = [&](dlgcutstatus& d) {
        if (c.refused) {
            // Once the cutter has the job, its last feed and the dialog's first move (two moves
            // after the last cut), it goes away.
            Pump(5000, [&] {
                const std::string got = cutter.SoFar();
                const std::size_t cut = got.rfind("PD");
                std::size_t moves = 0;
                for (std::size_t at = got.find("PU", cut); cut != std::string::npos && at != std::string::npos;
                     at = got.find("PU", at + 2))
                    ++moves;
                return moves >= 2 && got.back() == ';';
            });
            cutter.Close();
        }
        wxWindow* b = d.FindWindow(c.button);
        buttonShown = b && b->IsShown();
        Press(&d, c.button);
    };
    Menu(ID_CUT);
    EXPECT_EQ(windows.feedDialogs, 1);
    EXPECT_TRUE(buttonShown);
    if (c.refused) {
        ASSERT_EQ(windows.said.size(), 1u) << windows.said[0];
        EXPECT_NE(windows.said[0].find("failure during the feed after the cut"), std::string::npos) << windows.said[0];
        EXPECT_NE(windows.said[0].find("The job itself reached the cutter"), std::string::npos) << windows.said[0];
    } else {
        EXPECT_TRUE(windows.said.empty()) << windows.said[0];
    }
    // The first job and what the feed sent after it, as far as the cutter took it.
    const std::string first = c.refused ? cutter.Received() : cutter.WaitForTail("PU;SP0;", 3000);
    ASSERT_NE(first.find("PD"), std::string::npos);

    // The second job, to the cutter that is back, without the dialog.
    loopback::Listener back(loopback::Listener::kReadAll);
    ASSERT_TRUE(guitest::SetConfigKeys(
        {{"ShowFeedDialog", "0"}, {"TcpPort", wxString::Format("%d", c.refused ? back.port : cutter.port)}}));
    windows.said.clear();
    Menu(ID_CUT);
    EXPECT_TRUE(windows.said.empty()) << windows.said[0];
    const std::string all = c.refused ? back.Received() : cutter.Received();
    const std::string second = c.refused ? all : all.substr(first.size());
    ASSERT_NE(second.find("PD"), std::string::npos);

    MediaModel media(c.rotate90);
    const MediaModel::Cuts one = media.Run(first), two = media.Run(second);
    ASSERT_GT(one.count, 0);
    ASSERT_GT(two.count, 0);
    // The knife's offset reaches a quarter of a millimetre past each job's edge.
    EXPECT_GE(two.from, one.to - 0.5) << "the second job starts " << one.to - two.from << " mm inside the first";
}

INSTANTIATE_TEST_SUITE_P(Paths, FeedDialogPaths, testing::ValuesIn(FeedCases()),
                         [](const testing::TestParamInfo<FeedCase>& i) { return CaseName(i.param); });

// A cutter in relative coordinates cuts each job from where its head stands. Once the feed dialog
// has moved the head across to the offset it offered, the next jobs are asked nothing about a
// media offset; nor are they while an offset stays stored: a stored offset is no reason to ask
// "Cut anyway?" at every job.
class RelativeCutter : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Rotate90", "1"}, {"RollSizeX", "5000"}, {"RollSizeY", "600"}, {"SegmSizeX", "5000"},
                {"SegmSizeY", "600"}, {"FolieOffsetX", "0"}, {"FolieOffsetY", "0"}, {"RollBackX", "0"},
                {"RollBackY", "0"}, {"ShowFeedDialog", "1"}, {"NumCopies", "1"},
                {"PlotterName", "HP-GL cutter, relative coordinates"}};
    }
};

TEST_F(RelativeCutter, IsAskedNothingAboutAMediaOffset)
{
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    Windows windows;
    windows.inFeedDialog = [](dlgcutstatus& d) {
        Press(&d, ID_CUTSTATUS_TAKEOFFERED);
        Press(&d, ID_CUTSTATUS_ORIGINFEED);
    };
    for (int job = 0; job < 3; ++job) {
        SCOPED_TRACE("job " + std::to_string(job + 1));
        Menu(ID_CUT);
        EXPECT_TRUE(windows.said.empty()) << windows.said[0];
    }
    EXPECT_EQ(windows.feedDialogs, 3);
    // Every job's head went across to the next free offset, relative to where it stood.
    const wxArrayString files = JobFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const wxString& f : files)
        EXPECT_NE(guitest::ReadBytes(f).find("PR;PU0,"), std::string::npos) << f;

    ASSERT_TRUE(guitest::SetConfigKeys({{"FolieOffsetY", "30"}}));
    frame->LoadFrameSettings();
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE("with an offset stored, job " + std::to_string(job + 1));
        Menu(ID_CUT);
        EXPECT_TRUE(windows.said.empty()) << windows.said[0];
    }
    EXPECT_EQ(JobFiles().size(), 5u) << "every job was cut";
}

} // namespace
