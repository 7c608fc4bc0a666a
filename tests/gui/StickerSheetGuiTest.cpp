// Printed work as a shop does it every day: a sticker sheet sized in the side panel, registration
// marks placed beside it with the mark tool, "Fit area" on, one colour shown and then all again,
// and File > Cut on the file port. The side panel shows the drawing's own size all along, a field
// nobody typed into is never entered, and every sticker is cut at the size the user gave it, with
// "Rotate90" set and clear; saved and opened again, it keeps that size.
#include "CutterFrameTest.h"
#include "FileChooser.h"
#include "RealInput.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/ffile.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using guitest::ClickOn;
using guitest::Pump;
using guitest::TypeInto;

// The sheet as the print program exported it: six round stickers of 30 mm (blue print) in contours
// of 35 mm (red), on a sheet of 75 x 110 mm. The user sizes it to 150 mm wide: 60 mm stickers.
std::string StickerSheetSvg()
{
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='75mm' height='110mm' viewBox='0 0 75 110'>";
    for (double cx : {17.5, 57.5})
        for (double cy : {17.5, 55.0, 92.5}) {
            svg << "<circle cx='" << cx << "' cy='" << cy << "' r='15' fill='#0000ff'/>";
            svg << "<circle cx='" << cx << "' cy='" << cy << "' r='17.5' fill='none' stroke='#ff0000' stroke-width='0.2'/>";
        }
    svg << "</svg>";
    return svg.str();
}

// The pieces the cutter cuts: each run of pen-down moves from one pen-up, as its width and height
// in millimetres (40 steps to the millimetre).
std::vector<std::pair<double, double>> CutPieces(const std::string& job)
{
    std::vector<std::pair<double, double>> pieces;
    double box[4] = {0, 0, 0, 0};
    bool open = false;
    long at[2] = {0, 0};
    auto close = [&] {
        if (open)
            pieces.push_back({(box[2] - box[0]) / 40.0, (box[3] - box[1]) / 40.0});
        open = false;
    };
    auto add = [&](long x, long y) {
        if (!open) {
            box[0] = box[2] = double(at[0]);
            box[1] = box[3] = double(at[1]);
            open = true;
        }
        box[0] = std::min(box[0], double(x));
        box[1] = std::min(box[1], double(y));
        box[2] = std::max(box[2], double(x));
        box[3] = std::max(box[3], double(y));
    };
    for (const guitest::HpglCommand& c : guitest::HpglCommands(job)) {
        if (c.op == "PU") {
            close();
            if (c.numbers.size() >= 2) {
                at[0] = c.numbers[c.numbers.size() - 2];
                at[1] = c.numbers.back();
            }
        } else if (c.op == "PD") {
            for (size_t i = 0; i + 1 < c.numbers.size(); i += 2) {
                add(c.numbers[i], c.numbers[i + 1]);
                at[0] = c.numbers[i];
                at[1] = c.numbers[i + 1];
            }
        }
    }
    close();
    return pieces;
}

// How many pieces are round and of this diameter, within a tenth of a millimetre (the flattening
// of the circle and the knife's overshoot stay well within it).
size_t RoundPieces(const std::vector<std::pair<double, double>>& pieces, double diameter)
{
    return size_t(std::count_if(pieces.begin(), pieces.end(), [diameter](const auto& p) {
        return std::fabs(p.first - diameter) < 0.1 && std::fabs(p.second - diameter) < 0.1;
    }));
}

std::string Sizes(const std::vector<std::pair<double, double>>& pieces)
{
    std::ostringstream s;
    for (const auto& p : pieces)
        s << p.first << " x " << p.second << "; ";
    return s.str();
}

class StickerSheet : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return guitest::RollKeys("Generic", "HP-GL cutter 600 mm", GetParam(), 5000, 600);
    }
    wxTextCtrl* Width() { return PanelField(10035); }
    wxTextCtrl* Height() { return PanelField(10034); }
    // What the side panel's size fields show, in millimetres.
    double Shown(wxTextCtrl* field)
    {
        double v = 0;
        field->GetValue().ToCDouble(&v);
        return v;
    }
    void OpenSheet()
    {
        const wxString sheet = home + "/stickers.svg";
        ASSERT_TRUE(wxFFile(sheet, "wb").Write(StickerSheetSvg()));
        Open(sheet);
        ASSERT_NEAR(Shown(Width()), 75, 0.01);
        ASSERT_NEAR(Shown(Height()), 110, 0.01);
    }
    // Enter in a size field, nothing typed.
    void EnterUntyped(wxTextCtrl* field)
    {
        ClickOn(field, wxPoint(12, field->GetClientSize().y / 2));
        guitest::PressKey(WXK_RETURN);
        Pump(200);
    }
    // The printed work on a sheet the panel shows w x h mm: registration marks placed beside it,
    // "Fit area" on, the blue print shown alone, then all colours. The panel shows the drawing's own
    // size throughout (the print alone its own).
    void PrintedWork(double w, double h);
    // A click of the marks tool beside the drawing: right of it, a quarter of its width away, at
    // this share of its height.
    void MarkBeside(double up)
    {
        wxWindow* area = frame->GetWorkArea();
        const float* r = doc.GetRange();
        const double x = r[2] + (r[2] - r[0]) * 0.25, y = r[1] + (r[3] - r[1]) * up;
        const int h = area->GetClientSize().y;
        ClickOn(area, wxPoint(int(doc.DocToDeviceX(x)), h - 1 - int(doc.DocToDeviceY(y))));
        Pump(200);
    }
};

void StickerSheet::PrintedWork(double w, double h)
{
    // Marks beside the drawing with the free mark tool (the marks tool, then its free-mark tool on
    // the context tool bar), the view zoomed out to show room there.
    frame->SelectToolMode(5);
    Pump(100);
    wxAuiToolBar* context = frame->GetContextToolBar();
    ASSERT_NE(context, nullptr);
    const wxRect free = context->GetToolRect(ID_CONTEXT_FIRST + 1);
    ClickOn(context, free.GetPosition() + wxPoint(free.width / 2, free.height / 2));
    Pump(1000, [&] { return (doc.GetModeWord2() & 0x2000) != 0; });
    ASSERT_NE(doc.GetModeWord2() & 0x2000, 0u) << "the free mark tool";
    wxWindow* area = frame->GetWorkArea();
    const wxSize client = area->GetClientSize();
    const int64_t band[4] = {-client.x, -client.y, 2 * client.x, 2 * client.y};
    doc.PushView();
    ASSERT_TRUE(doc.ZoomToRect(band));
    frame->RefreshAll();
    Pump(100);
    MarkBeside(0.1);
    MarkBeside(0.9);
    ASSERT_NE(doc.GetMarks(), nullptr) << "the marks tool placed no mark";
    frame->SelectToolMode(0);
    Pump(100);

    // "Fit area" on (F8 on the work area), the blue print shown alone, then all colours.
    Key(WXK_F8);
    ASSERT_TRUE(doc.GetFitArea());
    ASSERT_GT(doc.GetRange()[2] - doc.GetRange()[0], 1.2f * (doc.fileRange[2] - doc.fileRange[0]))
        << "the area to cut takes the marks in" << [&] {
               std::ostringstream o;
               for (PathObject* m = doc.GetMarks(); m; m = m->nextObject)
                   o << " [" << m->bbox[0] << " " << m->bbox[1] << " " << m->bbox[2] << " " << m->bbox[3] << "]";
               o << " range " << doc.GetRange()[0] << " " << doc.GetRange()[1] << " " << doc.GetRange()[2] << " " << doc.GetRange()[3];
               return o.str();
           }();
    EXPECT_NEAR(Shown(Width()), w, 0.01) << "the drawing's own size, not the area with the marks";
    EXPECT_NEAR(Shown(Height()), h, 0.01);
    const int blue = Entry(0xff0000);   // the colour table holds blue as 0xBBGGRR
    ASSERT_GE(blue, 0);
    ClickTool(ID_COLOUR_BUTTON + blue);
    ASSERT_EQ(doc.CountActiveColours(), 1);
    // The print alone measures 70 x 105 of the sheet's 75 x 110: its own extent, not the marks
    // beside it.
    EXPECT_NEAR(Shown(Width()), w * 70 / 75, 0.01) << "the colour shown, without the marks";
    EXPECT_NEAR(Shown(Height()), h * 105 / 110, 0.01);
    ClickTool(ID_ALLCOLOURS);
    ASSERT_EQ(doc.CountActiveColours(), doc.GetColourCount());
    EXPECT_NEAR(Shown(Width()), w, 0.01) << "the drawing's own size, not the area with the marks";
    EXPECT_NEAR(Shown(Height()), h, 0.01);
}


TEST_P(StickerSheet, KeepsTheSizeTheUserGaveItWhicheverColoursAreShown)
{
    OpenSheet();

    // The sign size typed: 150 mm wide, the height follows.
    TypeInto(Width(), "150", WXK_RETURN);
    Pump(3000, [&] { return std::fabs(Shown(Height()) - 220) < 0.01; });
    ASSERT_NEAR(Shown(Height()), 220, 0.01);
    PrintedWork(150, 220);
    if (HasFatalFailure())
        return;

    // File > Cut: the stickers are cut 60 mm, their contours 70 mm.
    const std::vector<std::pair<double, double>> pieces = CutPieces(CutJob());
    EXPECT_EQ(RoundPieces(pieces, 60), 6u) << Sizes(pieces);
    EXPECT_EQ(RoundPieces(pieces, 70), 6u) << Sizes(pieces);

    // Enter in the width field, nothing typed: nothing changes, and the next cut is the same.
    EnterUntyped(Width());
    EXPECT_NEAR(Shown(Width()), 150, 0.01);
    EXPECT_NEAR(Shown(Height()), 220, 0.01);
    const std::vector<std::pair<double, double>> again = CutPieces(CutJob());
    EXPECT_EQ(RoundPieces(again, 60), 6u) << Sizes(again);
    EXPECT_EQ(RoundPieces(again, 70), 6u) << Sizes(again);
    EXPECT_NEAR(doc.GetScalePercent()[0], 200, 0.01) << "the scale of the drawing, not of the area with the marks";

    // A size typed with the marks beside and the fit area on is the drawing's: twice as wide.
    TypeInto(Width(), "300", WXK_RETURN);
    Pump(3000, [&] { return std::fabs(Shown(Height()) - 440) < 0.01; });
    EXPECT_NEAR(Shown(Width()), 300, 0.01);
    EXPECT_NEAR(Shown(Height()), 440, 0.01);
    const std::vector<std::pair<double, double>> larger = CutPieces(CutJob());
    EXPECT_EQ(RoundPieces(larger, 120), 6u) << Sizes(larger);
    EXPECT_EQ(RoundPieces(larger, 140), 6u) << Sizes(larger);

    // Saved as a job and opened again through the file chooser: the sheet is the size last given,
    // shown and cut so.
    const wxString job = home + "/stickers.ov";
    {
        guitest::FileChooserUser chooser;
        chooser.Add(guitest::ChooserStep{job});
        Menu(ID_SAVEAS);
        ASSERT_EQ(chooser.seen.size(), 1u);
        ASSERT_TRUE(wxFileExists(job));
        chooser.Add(guitest::ChooserStep{job});
        Menu(ID_OPEN);
        ASSERT_EQ(chooser.seen.size(), 2u);
    }
    Pump(10000, [&] { return doc.GetFileName() == job; });
    ASSERT_EQ(doc.GetFileName(), job);
    frame->RefreshAll();
    Pump(100);
    EXPECT_NEAR(Shown(Width()), 300, 0.01);
    EXPECT_NEAR(Shown(Height()), 440, 0.01);
    const std::vector<std::pair<double, double>> reopened = CutPieces(CutJob());
    EXPECT_EQ(RoundPieces(reopened, 120), 6u) << Sizes(reopened);
    EXPECT_EQ(RoundPieces(reopened, 140), 6u) << Sizes(reopened);
}

// Nothing typed at all: the sheet keeps the size it came with through the same printed work, and
// Enter in either size field, nothing typed, scales nothing.
TEST_P(StickerSheet, KeepsItsOwnSizeWithNothingTyped)
{
    OpenSheet();
    PrintedWork(75, 110);
    if (HasFatalFailure())
        return;
    for (wxTextCtrl* field : {Width(), Height()}) {
        EnterUntyped(field);
        EXPECT_NEAR(Shown(Width()), 75, 0.01);
        EXPECT_NEAR(Shown(Height()), 110, 0.01);
    }
    EXPECT_NEAR(doc.GetScalePercent()[0], 100, 0.01);
    const std::vector<std::pair<double, double>> pieces = CutPieces(CutJob());
    EXPECT_EQ(RoundPieces(pieces, 30), 6u) << Sizes(pieces);
    EXPECT_EQ(RoundPieces(pieces, 35), 6u) << Sizes(pieces);
}

INSTANTIATE_TEST_SUITE_P(Rotate90, StickerSheet, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
