// The contour-cut dialogs of the mark-reading cutters in a real window: each opens from its
// frame command on a drawing, Cut sends the set-up, the job and (Roland) the reset through the
// file port, and typed values are checked before anything goes out.
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "PtyCutter.h"
#include "cutting/MarkSetups.h"
#include "device/cPlotter.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/MarkDialogs.h"
#include "document/Records.h"
#include "document/cDocument.h"
#include "frame/cGui.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace {


using guitest::Fixture;
using guitest::Steps;

void Press(wxWindow* dlg, int id, wxEventType type = wxEVT_BUTTON)
{
    wxCommandEvent e(type, id);
    e.SetEventObject(dlg->FindWindow(id));
    dlg->GetEventHandler()->ProcessEvent(e);
}

void Type(wxWindow* dlg, int id, const wxString& text)
{
    auto* t = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
    ASSERT_NE(t, nullptr) << id;
    t->ChangeValue(text);
}

wxString Field(wxWindow* dlg, int id)
{
    auto* t = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
    return t ? t->GetValue() : wxString("<none>");
}

class MarkDialogs : public guitest::CutterFrameTest {
protected:
    void SetUp() override
    {
        CutterFrameTest::SetUp();
        Open(Fixture("svg/stylesheet-classes.svg"));
    }
    // The job files the file port wrote, oldest first, and removed.
    std::vector<std::string> TakeJobs()
    {
        wxArrayString files = JobFiles();
        std::vector<std::pair<std::pair<long, long>, std::string>> found;
        for (const wxString& f : files) {
            struct stat st {};
            stat(f.fn_str(), &st);
            found.push_back({{long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec)}, guitest::ReadBytes(f)});
            wxRemoveFile(f);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> out;
        for (auto& f : found)
            out.push_back(f.second);
        return out;
    }
};

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The bounds of the tool-down points of a job, in steps: x0, x1 (first axis), y0, y1.
std::array<long, 4> CutBounds(const std::string& job)
{
    std::array<long, 4> b = {LONG_MAX, LONG_MIN, LONG_MAX, LONG_MIN};
    for (size_t at = job.find("PD"); at != std::string::npos; at = job.find("PD", at + 1)) {
        const char* p = job.c_str() + at + 2;
        while (*p && *p != ';') {
            char* end = nullptr;
            long a = std::strtol(p, &end, 10);
            if (*end != ',')
                break;
            long c = std::strtol(end + 1, &end, 10);
            b[0] = std::min(b[0], a);
            b[1] = std::max(b[1], a);
            b[2] = std::min(b[2], c);
            b[3] = std::max(b[3], c);
            p = *end == ',' ? end + 1 : end;
        }
    }
    return b;
}


// How many of the files hold part.
int Count(const std::vector<std::string>& files, const std::string& part)
{
    return int(std::count_if(files.begin(), files.end(), [&](const std::string& f) { return Has(f, part); }));
}

TEST_F(MarkDialogs, RolandSendsSetupJobAndResetInThreeJobs)
{
    int shown = -1;
    wxTEST_DIALOG(Menu(1421), Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                      // The document's size less 10 mm matches no preset: W and L are open.
                      EXPECT_TRUE(d->FindWindow(ID_ROLAND_W)->IsEnabled());
                      // A3 Landscape fills W and L and closes them.
                      auto* choice = dynamic_cast<wxChoice*>(d->FindWindow(ID_ROLAND_PAPER));
                      choice->SetSelection(3);
                      wxCommandEvent pick(wxEVT_CHOICE, ID_ROLAND_PAPER);
                      pick.SetInt(3);
                      pick.SetEventObject(choice);
                      choice->GetEventHandler()->ProcessEvent(pick);
                      EXPECT_EQ(Field(d, ID_ROLAND_W), "380.00");
                      EXPECT_FALSE(d->FindWindow(ID_ROLAND_W)->IsEnabled());
                      Type(d, ID_ROLAND_BASEX, "10");
                      Type(d, ID_ROLAND_BASEY, "20");
                      Press(d, ID_ROLAND_CUT);
                      Press(d, ID_ROLAND_CUT);
                      shown = d->GetCounter();
                      EXPECT_EQ(Field(d, ID_ROLAND_COUNTER), "2");
                      Press(d, ID_ROLAND_RESET);
                      EXPECT_EQ(Field(d, ID_ROLAND_COUNTER), "0");
                  }));
    EXPECT_EQ(shown, 2);
    std::vector<std::string> files = TakeJobs();
    // Per cut three device jobs: the set-up, the cut, the reset.
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(Count(files, "\x1B" "E\x1B%0B\x1B%-12345X@PJL RESET \n@PJL DO CROPMARK 400,800,15200,8200 \n"
                           "@PJL ENTER LANGUAGE = CAMMGL3 \n"),
              2);
    EXPECT_EQ(Count(files, "PD"), 2);
    EXPECT_EQ(Count(files, "\x1B%-12345X@PJL RESET \n@PJL ENTER LANGUAGE = RESET \n"), 2);
}

TEST_F(MarkDialogs, BadValuesKeepTheDialogOpenAndSendNothing)
{
    struct Case { int menu; int field; const char* text; int cut; } cases[] = {
        {1421, ID_ROLAND_W, "abc", ID_ROLAND_CUT},       {1421, ID_ROLAND_BASEX, "x1", ID_ROLAND_CUT},
        // Past 100 m, where no media reaches, on either side of the origin.
        {1421, ID_ROLAND_W, "2539999974.6", ID_ROLAND_CUT}, {1421, ID_ROLAND_L, "100000.01", ID_ROLAND_CUT},
        {1421, ID_ROLAND_BASEY, "-100000.01", ID_ROLAND_CUT},
        {1422, ID_GRAPHTEC_DISTX, "100000.01", ID_GRAPHTEC_CUT},
        {1422, ID_GRAPHTEC_LENGTH, "0", ID_GRAPHTEC_CUT}, {1422, ID_GRAPHTEC_DISTX, "1x", ID_GRAPHTEC_CUT},
        {1423, ID_GCC_LENGTH, "", ID_GCC_CUT},           {1424, ID_SUMMA_SIZEX, "-2", ID_SUMMA_CUT},
        {1424, ID_SUMMA_MARKERS, "0", ID_SUMMA_CUT},
    };
    for (const auto& c : cases) {
        wxWindow* focused = nullptr;
        auto steps = [&](wxDialog* d) {
            if (c.menu == 1421) {
                // Open W and L for typing.
                d->FindWindow(ID_ROLAND_W)->Enable();
                d->FindWindow(ID_ROLAND_L)->Enable();
            }
            d->Show();
            guitest::Pump(50);
            Type(d, c.field, c.text);
            Press(d, c.cut);
            guitest::Pump(50);
            focused = wxWindow::FindFocus();
            EXPECT_EQ(focused, d->FindWindow(c.field)) << c.field;
        };
        auto message = wxExpectModal<wxMessageDialog>(wxOK);
        switch (c.menu) {
        case 1421: wxTEST_DIALOG(Menu(c.menu), Steps<dlg_rolandgx24>(steps), message); break;
        case 1422: wxTEST_DIALOG(Menu(c.menu), Steps<dlg_graphtec>(steps), message); break;
        case 1423: wxTEST_DIALOG(Menu(c.menu), Steps<dlg_gcc>(steps), message); break;
        default: wxTEST_DIALOG(Menu(c.menu), Steps<dlg_summa>(steps), message); break;
        }
        EXPECT_TRUE(TakeJobs().empty()) << c.field << " " << c.text;
    }
    EXPECT_EQ(guitest::ConfigKey("GR_NumCuts"), "0");
}

TEST_F(MarkDialogs, GraphtecSendsItsSetupAndCountsTheCut)
{
    wxTEST_DIALOG(Menu(1422), Steps<dlg_graphtec>([&](dlg_graphtec* d) {
                      Type(d, ID_GRAPHTEC_DISTX, "20");
                      Type(d, ID_GRAPHTEC_DISTY, "15");
                      Press(d, ID_GRAPHTEC_CUT);
                      EXPECT_EQ(Field(d, ID_GRAPHTEC_COUNTER), "1");
                  }));
    std::vector<std::string> files = TakeJobs();
    ASSERT_EQ(files.size(), 2u);
    // TB50 carries 0 with the frame's "Rotate90", 1 without; the packaged defaults have a 1 x 1 array.
    const std::string tb50 = FrameRotate90(&doc) ? "TB50,0" : "TB50,1";
    EXPECT_EQ(Count(files, "TB99\3" + tb50 + "\3TB57,1,1\3TB59,0,0\3TB52,1\3TB51,400\3TB55,1\3TB123,800,600,\3\3TB99\3"
                           "TC24,1\3TC21,0\3"),
              1)
        << files[0] << "\n" << files[1];
    EXPECT_EQ(Count(files, "PD"), 1);
    EXPECT_EQ(guitest::ConfigKey("GR_NumCuts"), "1");
    EXPECT_EQ(guitest::ConfigKey("GR_NrOfPoints"), "1");
    // Reset and Cancel store nothing; the next opening shows the stored count.
    wxTEST_DIALOG(Menu(1422), Steps<dlg_graphtec>([&](dlg_graphtec* d) {
                      EXPECT_EQ(Field(d, ID_GRAPHTEC_COUNTER), "1");
                      Press(d, ID_GRAPHTEC_RESET);
                  }));
    EXPECT_EQ(guitest::ConfigKey("GR_NumCuts"), "1");
}

TEST_F(MarkDialogs, GccMarkDistancesComeFromTheArtwork)
{
    double x = 0, y = 0;
    ArtworkMarkDistances(&doc, &x, &y);
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    wxTEST_DIALOG(Menu(1423), Steps<dlg_gcc>([&](dlg_gcc* d) {
                      EXPECT_FALSE(d->FindWindow(ID_GCC_XSTEP)->IsEnabled());
                      Type(d, ID_GCC_LENGTH, "5");
                      Press(d, ID_GCC_SEGMENTAL, wxEVT_CHECKBOX);
                      EXPECT_TRUE(d->FindWindow(ID_GCC_XSTEP)->IsEnabled());
                      Type(d, ID_GCC_XSTEP, "2.5");
                      Type(d, ID_GCC_YSTEP, "1");
                      Press(d, ID_GCC_CUT);
                  }));
    std::vector<std::string> files = TakeJobs();
    ASSERT_EQ(files.size(), 2u);
    marksetup::GccValues v;
    v.markLength = 5;
    v.distX = x;
    v.distY = y;
    v.segmental = true;
    v.stepX = 2.5;
    v.stepY = 1;
    const std::string setup = marksetup::GccSetup(v, 40, 40);
    EXPECT_EQ(Count(files, setup), 1);
    EXPECT_FALSE(Has(setup, ".D1;0;0:"));
    EXPECT_EQ(Count(files, "PD"), 1);
}

TEST_F(MarkDialogs, SummaSendsTheMarkersInsideTheJobWithItsOwnEnd)
{
    Open(Fixture("svg/summa-sheet.svg"));
    int counter = -1;
    wxTEST_DIALOG(Menu(1424), Steps<dlg_summa>([&](dlg_summa* d) {
                      Type(d, ID_SUMMA_SIZEX, "3");
                      Type(d, ID_SUMMA_SIZEY, "3");
                      Type(d, ID_SUMMA_MARKERS, "2");
                      Press(d, ID_SUMMA_CUT);
                      counter = wxAtoi(Field(d, ID_SUMMA_COUNTER));
                  }));
    EXPECT_EQ(counter, 1);
    std::vector<std::string> files = TakeJobs();
    ASSERT_EQ(files.size(), 1u);
    const std::string& job = files[0];
    const size_t setup = job.find(";:ECN \x1B;@:\r\nSET MARKER_X_DIS=");
    ASSERT_NE(setup, std::string::npos) << job;
    EXPECT_TRUE(Has(job, "SET MARKER_X_SIZE=120.\r\nSET MARKER_Y_SIZE=120.\r\nSET MARKER_X_N=2.\r\nLOAD_MARKERS.\r\n"
                         "END.\r\n"));
    // The job ends with the marker job's own end command, not the driver's.
    const size_t end = job.rfind("e @ ");
    ASSERT_NE(end, std::string::npos) << job;
    EXPECT_GT(end, setup);
    EXPECT_LE(job.size() - end, 6u) << job;
}

TEST_F(MarkDialogs, ADeviceFailureIsShownAndNotCounted)
{
    // A cutter on the network that does not answer: nothing listens on port 1 of this machine.
    ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "8"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", "1"}}));
    wxTEST_DIALOG(Menu(1421), Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                      Press(d, ID_ROLAND_CUT);
                      EXPECT_EQ(Field(d, ID_ROLAND_COUNTER), "0");
                  }),
                  wxExpectModal<wxMessageDialog>(wxOK));
    wxTEST_DIALOG(Menu(1422), Steps<dlg_graphtec>([&](dlg_graphtec* d) {
                      Press(d, ID_GRAPHTEC_CUT);
                      EXPECT_EQ(Field(d, ID_GRAPHTEC_COUNTER), "0");
                  }),
                  wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(guitest::ConfigKey("GR_NumCuts"), "0");
    // A cutter that never accepts: the set-up gives up and the message comes once.
    loopback::Listener stalled(loopback::Listener::kNeverAccept);
    ASSERT_TRUE(guitest::SetConfigKeys({{"TcpPort", wxString::Format("%d", stalled.port)}}));
    wxTEST_DIALOG(Menu(1421), Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                      Press(d, ID_ROLAND_CUT);
                      EXPECT_EQ(Field(d, ID_ROLAND_COUNTER), "0");
                  }),
                  wxExpectModal<wxMessageDialog>(wxOK));
}

} // namespace

namespace {

TEST_F(MarkDialogs, SummaMeasuresThePrintedMarkersAndKeepsThemOutOfTheCut)
{
    ASSERT_EQ(doc.OpenFile(Fixture("svg/summa-sheet.svg")), 1);
    frame->RefreshAll();
    marksetup::SummaMarkers found;
    std::string markers;
    wxTEST_DIALOG(Menu(1424), Steps<dlg_summa>([&](dlg_summa* d) {
                      found = d->GetMarkers();
                      markers = std::string(Field(d, ID_SUMMA_MARKERS).utf8_str());
                      Press(d, ID_SUMMA_CUT);
                  }));
    EXPECT_NEAR(found.sizeX, 3.0, 0.05);
    EXPECT_NEAR(found.sizeY, 3.0, 0.05);
    EXPECT_NEAR(found.extentX, 101.5, 0.1);
    EXPECT_EQ(markers, "3");
    std::vector<std::string> files = TakeJobs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Has(files[0], "SET MARKER_X_N=3.\r\n")) << files[0];
    // The six markers are printed, not cut: only the circle is, 60 mm across.
    const std::array<long, 4> b = CutBounds(files[0]);
    EXPECT_NEAR(b[1] - b[0], 2400, 40) << files[0];
    EXPECT_NEAR(b[3] - b[2], 2400, 40);
    // Closed after the cut, the drawing has its markers back for any later cut.
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        EXPECT_FALSE(o->flags & OBJ_NOT_CUT);
}

TEST_F(MarkDialogs, SummaClosedWithoutACutGivesTheDrawingBack)
{
    // The plain test drawing has no markers: what the dialog takes for them must come back.
    PathObject* own = doc.GetObjects();
    ASSERT_NE(own, nullptr);
    own->flags |= OBJ_NOT_CUT;
    int notCutInside = -1;
    wxTEST_DIALOG(Menu(1424), Steps<dlg_summa>([&](dlg_summa*) {
                      notCutInside = 0;
                      for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
                          notCutInside += (o->flags & OBJ_NOT_CUT) ? 1 : 0;
                  }));
    EXPECT_GT(notCutInside, 1);
    int notCut = 0;
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        notCut += (o->flags & OBJ_NOT_CUT) ? 1 : 0;
    EXPECT_EQ(notCut, 1) << "only the user's own choice stays";
    EXPECT_TRUE(own->flags & OBJ_NOT_CUT);
    EXPECT_TRUE(TakeJobs().empty());
}

} // namespace

// ---- the mark distances are the cut job's extent on each axis, with "Rotate90" set and clear ----

namespace {

std::string JobWith(const std::vector<std::string>& files, const std::string& part)
{
    for (const auto& f : files)
        if (Has(f, part))
            return f;
    return std::string();
}

class MarkDistances : public MarkDialogs, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override { return {{"Rotate90", GetParam() ? "1" : "0"}}; }
    void SetUp() override
    {
        MarkDialogs::SetUp();
        // 200 x 160 mm with marks in three corners.
        Open(Fixture("svg/three-marks.svg"));
    }
};

TEST_P(MarkDistances, GraphtecAndGccSendTheJobsExtent)
{
    ASSERT_EQ(FrameRotate90(&doc), GetParam());
    wxTEST_DIALOG(Menu(1422), Steps<dlg_graphtec>([&](dlg_graphtec* d) {
                      EXPECT_EQ(Field(d, ID_GRAPHTEC_DISTX), "200.00");
                      EXPECT_EQ(Field(d, ID_GRAPHTEC_DISTY), "160.00");
                      Press(d, ID_GRAPHTEC_CUT);
                  }));
    std::vector<std::string> files = TakeJobs();
    EXPECT_EQ(Count(files, "TB123,8000,6400,"), 1);
    std::array<long, 4> b = CutBounds(JobWith(files, "PD"));
    EXPECT_NEAR(b[1] - b[0], 8000, 40) << "first axis";
    EXPECT_NEAR(b[3] - b[2], 6400, 40) << "second axis";

    wxTEST_DIALOG(Menu(1423), Steps<dlg_gcc>([&](dlg_gcc* d) {
                      Type(d, ID_GCC_LENGTH, "5");
                      Press(d, ID_GCC_CUT);
                  }));
    files = TakeJobs();
    EXPECT_EQ(Count(files, "\x1B.D1;8000;6400:"), 1);
    b = CutBounds(JobWith(files, "PD"));
    EXPECT_NEAR(b[1] - b[0], 8000, 40);
    EXPECT_NEAR(b[3] - b[2], 6400, 40);
}

TEST_P(MarkDistances, SummaSendsWholeSteps)
{
    ASSERT_EQ(doc.OpenFile(Fixture("svg/summa-sheet.svg")), 1);
    frame->RefreshAll();
    wxTEST_DIALOG(Menu(1424), Steps<dlg_summa>([&](dlg_summa* d) { Press(d, ID_SUMMA_CUT); }));
    std::vector<std::string> files = TakeJobs();
    ASSERT_EQ(files.size(), 1u);
    // From the first marker's left edge to the second's right edge less one marker: 98.5 mm.
    EXPECT_TRUE(Has(files[0], "SET MARKER_X_DIS=3940.\r\nSET MARKER_Y_DIS=3880.\r\n")) << files[0];
}

INSTANTIATE_TEST_SUITE_P(Rotations, MarkDistances, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

// A base below zero lies before the cutter's origin: asked about, and sent with its sign once the
// user lets it go.
TEST_F(MarkDialogs, RolandSendsABaseBelowZero)
{
    wxTEST_DIALOG(Menu(1421),
                  Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                      Type(d, ID_ROLAND_BASEX, "-5");
                      Type(d, ID_ROLAND_BASEY, "-2.5");
                      Press(d, ID_ROLAND_CUT);
                      EXPECT_EQ(Field(d, ID_ROLAND_COUNTER), "1");
                  }),
                  wxExpectModal<wxMessageDialog>(wxYES));
    std::vector<std::string> files = TakeJobs();
    EXPECT_EQ(Count(files, "@PJL DO CROPMARK -200,-100,"), 1);
}

// A drawing without printed markers: the dialog says so, sends nothing, counts nothing, and gives
// every object back when it closes.
TEST_F(MarkDialogs, SummaRefusesADrawingWithoutMarkers)
{
    std::string counter;
    wxTEST_DIALOG(Menu(1424), Steps<dlg_summa>([&](dlg_summa* d) {
                      Press(d, ID_SUMMA_CUT);
                      counter = std::string(Field(d, ID_SUMMA_COUNTER).utf8_str());
                  }),
                  wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(counter, "0");
    EXPECT_TRUE(TakeJobs().empty());
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
        EXPECT_FALSE(o->flags & OBJ_NOT_CUT);
}

// A serial Roland on a pseudo-terminal, clicked six times in a row: every set-up, cut and reset
// reaches the cutter, and the counter counts the sheets that did.
TEST_F(MarkDialogs, RolandClickedSixTimesOnASerialLineSendsEverything)
{
    ptycutter::Pty cutter;
    ASSERT_FALSE(cutter.slave.empty());
    ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "1"}, {"PortName", cutter.slave}}));
    std::atomic<bool> done{false};
    std::string got;
    std::thread reader([&] {
        while (!done)
            got += cutter.Read(50);
        got += cutter.Read(300);
    });
    std::string counter;
    wxTEST_DIALOG(Menu(1421), Steps<dlg_rolandgx24>([&](dlg_rolandgx24* d) {
                      for (int i = 0; i < 6; ++i)
                          Press(d, ID_ROLAND_CUT);
                      counter = std::string(Field(d, ID_ROLAND_COUNTER).utf8_str());
                  }));
    done = true;
    reader.join();
    EXPECT_EQ(counter, "6");
    auto count = [&got](const std::string& part) {
        int n = 0;
        for (size_t at = got.find(part); at != std::string::npos; at = got.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("@PJL DO CROPMARK"), 6);
    EXPECT_EQ(count("@PJL ENTER LANGUAGE = RESET"), 6);
    // Each of the 18 device jobs ends with the driver's end sequence.
    EXPECT_EQ(count("SP0;"), 18);
}

} // namespace

// ---- cutters that search the printed marks themselves, from their contour-cut command ----

namespace {

// The shipped definitions of every brand with a mark reading of its own offer the contour cut
// under their manufacturer's name.
class BrandContourCutMenu : public guitest::CutterFrameTest,
                            public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    Keys ExtraKeys() const override { return {{"Manufacturer", GetParam().first}, {"PlotterName", GetParam().second}}; }
};

TEST_P(BrandContourCutMenu, OffersTheContourCut)
{
    wxMenuItem* item = frame->GetMenuBar()->FindItem(1425);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), wxString(GetParam().first) + " Contour cut");
}

INSTANTIATE_TEST_SUITE_P(Brands, BrandContourCutMenu,
                         testing::Values(std::make_pair("Foison", "Foison C24"), std::make_pair("Haiwojia", "Haiwojia 720"),
                                         std::make_pair("Cotek", "Cotek E-60"), std::make_pair("Teneth", "Teneth TN-720"),
                                         std::make_pair("Helitin", "Helitin 720")),
                         [](const testing::TestParamInfo<std::pair<const char*, const char*>>& i) {
                             return std::string(i.param.first);
                         });

// The user answers the cutter's question; what the cutter had received by then is kept.
class AnswerMarks : public wxExpectModalBase<wxMessageDialog, AnswerMarks> {
public:
    AnswerMarks(std::function<std::string()> received, std::string* seen) : received(received), seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* d) const override
    {
        EXPECT_TRUE(d->GetMessage().Contains("Is the marks detected properly?")) << d->GetMessage();
        *seen = received();
        return wxID_YES;
    }

private:
    std::function<std::string()> received;
    std::string* seen;
};

// A Foison C24 on the network, "Rotate90" set and clear: its contour-cut command sends the mark
// search, which is at the cutter when the user is asked whether the marks were found; then the
// drawing is cut. The definition has no laser switch, so none is sent.
class FoisonContourCut : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Manufacturer", "Foison"}, {"PlotterName", "Foison C24"}, {"DeviceType", "8"},
                {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", std::to_string(cutter.port)},
                {"Rotate90", GetParam() ? "1" : "0"}};
    }
    loopback::Listener cutter{loopback::Listener::kReadAll};
};

TEST_P(FoisonContourCut, TheMarkSearchReachesTheCutterBeforeTheQuestion)
{
    Open(Fixture("svg/three-marks.svg"));
    std::string atQuestion;
    wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                  AnswerMarks([this] { return cutter.WaitForTail("CT1;", 2000); }, &atQuestion));
    EXPECT_EQ(atQuestion, "IN;TB25,8000,6400;CT1;");
    const std::string all = cutter.Received();
    EXPECT_EQ(all.rfind(atQuestion, 0), 0u);
    EXPECT_NE(all.find("PD"), std::string::npos) << all;
}

// The contour cut asks for the cutter's mark search for itself alone: the next Cut sends what a
// Cut before it sent, without the search or its question, and cuts the whole drawing (the shapes on
// the drawing's corners, which the search took for printed marks, too).
TEST_P(FoisonContourCut, TheNextCutIsAPlainCut)
{
    Open(Fixture("svg/three-marks.svg"));
    // Each plain cut is compared from the cutter's origin: where the unused media begins is the
    // one thing a job may leave behind.
    auto fromTheOrigin = [this] {
        ASSERT_TRUE(guitest::SetConfigKeys({{"FolieOffsetX", "0"}}));
        frame->LoadFrameSettings();
    };
    wxTEST_DIALOG(Menu(1416), wxExpectDismissableModal<dlgcut>(2342));
    const std::string before = cutter.Settled();
    ASSERT_NE(before.find("PD"), std::string::npos) << before;
    ASSERT_EQ(before.find("TB25"), std::string::npos) << before;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "marks found" : "marks not found");
        const std::size_t start = cutter.SoFar().size();
        auto answer = wxExpectModal<wxMessageDialog>(yes ? wxID_YES : wxID_NO).Describe("the mark question");
        if (yes) {
            wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                          answer);
        } else {
            // A No is the user's, not a failure of the link: only the cutter's reset is asked for.
            wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                          answer, guitest::ExpectMessage("Click the reset-button on the cutter."));
        }
        EXPECT_EQ(doc.contourCutRequest, 0);
        EXPECT_NE(cutter.Settled().find("TB25", start), std::string::npos);
        const std::size_t plain = cutter.Settled().size();
        fromTheOrigin();
        wxTEST_DIALOG(Menu(1416), wxExpectDismissableModal<dlgcut>(2342));
        EXPECT_EQ(cutter.Settled().substr(plain), before);
    }
}

// The window while the question is up and once the contour cut is over: the work area painted
// when the question's box uncovered it, and as it stands afterwards beside a fresh repaint.
class RepaintAndRefuse : public wxExpectModalBase<wxMessageDialog, RepaintAndRefuse> {
public:
    explicit RepaintAndRefuse(wxWindow* area) : area(area) {}

protected:
    int OnInvoked(wxMessageDialog*) const override
    {
        guitest::WindowShot(area);
        return wxID_NO;
    }

private:
    wxWindow* area;
};

// A refused reading leaves the window as it draws the drawing: the shapes the reading took for
// printed marks are not left dotted, nor is the work area left empty.
TEST_P(FoisonContourCut, ARefusedReadingLeavesTheWindowDrawn)
{
    Open(Fixture("svg/three-marks.svg"));
    wxWindow* area = frame->GetWorkArea();
    wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                  RepaintAndRefuse(area), guitest::ExpectMessage("Click the reset-button on the cutter."));
    const wxImage left = guitest::WindowShot(area, false);
    const wxImage fresh = guitest::WindowShot(area);
    ASSERT_EQ(left.GetSize(), fresh.GetSize());
    EXPECT_EQ(memcmp(left.GetData(), fresh.GetData(), size_t(left.GetWidth()) * left.GetHeight() * 3), 0)
        << "the work area is not drawn as the drawing is";
}

// A cutter that cannot be reached is not asked about marks: the user is told, and nothing is cut.
TEST_P(FoisonContourCut, ACutterThatCannotBeReachedIsSaid)
{
    Open(Fixture("svg/three-marks.svg"));
    cutter.Close();
    wxTEST_DIALOG(Menu(1425), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the contour cut's note"),
                  guitest::ExpectMessage("Can't communicate with the chosen device"));
    EXPECT_EQ(cutter.SoFar(), "");
}

INSTANTIATE_TEST_SUITE_P(Rotations, FoisonContourCut, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
