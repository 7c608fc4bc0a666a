// Registration marks placed beside the drawing and the Cut command: the user is asked before a cut
// that would leave them out, No sends nothing, and with "Fit area" on they are cut with the drawing.
#include "CutterFrameTest.h"
#include "cutting/cRegMarks.h"
#include "dialogs/cut/dlgcut.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include "RealInput.h"

namespace {

class MarksOutside : public guitest::CutterFrameTest {
protected:
    // Tool-down moves in the job files written so far, and how many files.
    size_t Cuts(const std::string& bytes)
    {
        size_t n = 0;
        for (size_t at = bytes.find("PD"); at != std::string::npos; at = bytes.find("PD", at + 2))
            ++n;
        return n;
    }
    // The job file the last cut wrote (the one not seen before).
    std::string NewestJob()
    {
        std::string bytes;
        for (const wxString& f : JobFiles())
            if (seen.Index(f) == wxNOT_FOUND) {
                seen.Add(f);
                bytes = guitest::ReadBytes(f);
            }
        return bytes;
    }
    wxArrayString seen;
};

TEST_F(MarksOutside, TheCutAsksBeforeLeavingOutMarksBesideTheDrawing)
{
    Open(guitest::Fixture("gui/colours.svg"));
    // A cut without marks, to compare with.
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
    ASSERT_EQ(JobFiles().size(), 1u);
    const size_t plain = Cuts(NewestJob());
    ASSERT_GT(plain, 0u);

    // A free mark well right of the drawing.
    const float* r = doc.GetRange();
    doc.SetModeWord2(0x2000);
    doc.GetRegMarks()->AddMarkAt(int64_t(doc.DocToDeviceX(r[2] + (r[2] - r[0]) * 0.2)),
                                 int64_t(doc.DocToDeviceY((r[1] + r[3]) / 2)));
    doc.SetModeWord2(0);
    ASSERT_EQ(doc.GetRegMarks()->CountMarksOutsideTiles(), 1);

    // No: nothing is sent, and the cut dialog does not open.
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(JobFiles().size(), 1u);
    // Yes: the drawing is cut without the mark.
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectModal<wxMessageDialog>(wxYES), wxExpectDismissableModal<dlgcut>(2342));
    ASSERT_EQ(JobFiles().size(), 2u);
    EXPECT_EQ(Cuts(NewestJob()), plain);

    // With "Fit area" on the tiles take the mark in: no question, and the mark is cut too.
    doc.ToggleFitArea();
    ASSERT_EQ(doc.GetRegMarks()->CountMarksOutsideTiles(), 0);
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
    ASSERT_EQ(JobFiles().size(), 3u);
    EXPECT_GT(Cuts(NewestJob()), plain);
}

// With "Fit area" on, a mark placed beside the drawing with the snapping mark tool (a click of the
// marks tool) is taken into the tiles: the cut asks nothing and cuts it.
TEST_F(MarksOutside, WithTheFitAreaASnappedMarkBesideTheDrawingIsCut)
{
    Open(guitest::Fixture("gui/colours.svg"));
    doc.ToggleFitArea();
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
    const size_t plain = Cuts(NewestJob());
    frame->SelectToolMode(5);
    guitest::Pump(100);
    ASSERT_EQ(doc.GetModeWord2() & 0x2000, 0u) << "the snapping mark tool";
    wxWindow* area = frame->GetWorkArea();
    // Zoomed out, so that the work area shows room beside the drawing.
    const wxSize size = area->GetClientSize();
    const int64_t band[4] = {-size.x, -size.y, 2 * size.x, 2 * size.y};
    doc.PushView();
    ASSERT_TRUE(doc.ZoomToRect(band));
    frame->RefreshAll();
    guitest::Pump(100);
    const float* r = doc.GetRange();
    const double x = r[2] + (r[2] - r[0]) * 0.25, y = (r[1] + r[3]) / 2;
    const int h = area->GetClientSize().y;
    guitest::ClickOn(area, wxPoint(int(doc.DocToDeviceX(x)), h - 1 - int(doc.DocToDeviceY(y))));
    guitest::Pump(200);
    ASSERT_NE(doc.GetMarks(), nullptr);
    EXPECT_EQ(doc.GetRegMarks()->CountMarksOutsideTiles(), 0);
    wxTEST_DIALOG(Menu(ID_CUT), wxExpectDismissableModal<dlgcut>(2342));
    EXPECT_GE(Cuts(NewestJob()), plain + 4);
}

}  // namespace

namespace {

// With "Fit area" on, a mark beside the drawing widens the area to cut but not the size in the
// side panel, which is the drawing's own; F7 on the work area deletes the marks, and the area to
// cut is the drawing's again at once, not the area with the marks until the next F8.
TEST_F(MarksOutside, F7MeasuresTheDrawingWithoutTheMarks)
{
    Open(guitest::Fixture("gui/colours.svg"));
    doc.ToggleFitArea();
    frame->RefreshPanel();
    auto* width = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(10035, frame));
    ASSERT_NE(width, nullptr);
    const wxString plain = width->GetValue();
    const float* r = doc.GetRange();
    const float own = r[2] - r[0];
    doc.SetModeWord2(0x2000);
    doc.GetRegMarks()->AddMarkAt(int64_t(doc.DocToDeviceX(r[2] + (r[2] - r[0]) * 0.2)),
                                 int64_t(doc.DocToDeviceY((r[1] + r[3]) / 2)));
    doc.SetModeWord2(0);
    frame->RefreshPanel();
    const float widened = doc.GetRange()[2] - doc.GetRange()[0];
    ASSERT_GT(widened, own) << "the mark widens the area to cut with the fit area on";
    EXPECT_EQ(width->GetValue(), plain) << "the side panel shows the drawing's own size";

    wxWindow* area = frame->GetWorkArea();
    guitest::ClickOn(area, wxPoint(5, 5));
    area->SetFocus();
    guitest::Pump(50);
    wxUIActionSimulator sim;
    sim.Char(WXK_F7);
    guitest::Pump(200);
    EXPECT_EQ(doc.GetMarks(), nullptr);
    EXPECT_FLOAT_EQ(doc.GetRange()[2] - doc.GetRange()[0], own) << "the area to cut is the drawing's again";
    EXPECT_EQ(width->GetValue(), plain);
}

}  // namespace
