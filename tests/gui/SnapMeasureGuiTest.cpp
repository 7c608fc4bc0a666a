// Sizing a drawing by one of its shapes: the measure tool snapped to a shape with a real click
// shows the shape's own size, not the size of the pixels around it, and a size typed over it gives
// the cutter that shape at exactly the typed size.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "dialogs/cut/dlgcut.h"
#include "workarea/ovWorkArea.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using guitest::ClickOn;
using guitest::Pump;

class SnapMeasure : public guitest::CutterFrameTest {
protected:
    void ClickTool(wxAuiToolBar* bar, int id)
    {
        const wxRect r = bar->GetToolRect(id);
        ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    std::string CutWithTool()
    {
        for (const wxString& f : JobFiles())
            wxRemoveFile(f);
        guitest::ModalRecorder<dlgcut> dialogs(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        ClickTool(frame->GetToolsToolBar(), ID_CUT);
        Pump(5000, [&] { return !dialogs.shown.empty() && JobFiles().size() == 1; });
        Pump(200);
        const wxArrayString files = JobFiles();
        return files.size() == 1 ? guitest::ReadBytes(files[0]) : std::string();
    }
    PathObject* Filled(uint32_t rgb)
    {
        const uint64_t word = ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
        for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
            if ((o->fillColour & 0xffffff) == word)
                return o;
        return nullptr;
    }
    // A real click on an object in the work area: inside its box, just off its left edge's middle.
    void ClickObject(const PathObject* o)
    {
        auto* area = dynamic_cast<ovWorkArea*>(frame->GetWorkArea());
        ASSERT_NE(area, nullptr);
        const double x = o->bbox[0] + (o->bbox[2] - o->bbox[0]) / 4, y = (o->bbox[1] + o->bbox[3]) / 2;
        const int64_t px = int64_t(doc.DocToDeviceX(x));
        const int64_t row = area->FlipY(int64_t(doc.DocToDeviceY(y)));
        ClickOn(area, wxPoint(int(px), int(row)));
        Pump(200);
    }
    std::string FieldText(int id)
    {
        auto* t = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame));
        return t ? t->GetValue().ToStdString() : std::string("<no field>");
    }
};

// The cut's extent in millimetres of the one tool-down run that holds at least `points` points and
// whose extent is nearest to (a, b) in either order.
std::pair<double, double> RunNear(const std::string& job, double a, double b)
{
    std::pair<double, double> best{-1, -1};
    double bestGap = 1e18;
    std::vector<std::pair<long, long>> run;
    auto close = [&] {
        if (run.size() < 4)
            return;
        long x0 = run[0].first, x1 = x0, y0 = run[0].second, y1 = y0;
        for (const auto& p : run) {
            x0 = std::min(x0, p.first), x1 = std::max(x1, p.first);
            y0 = std::min(y0, p.second), y1 = std::max(y1, p.second);
        }
        const double w = (x1 - x0) / 40.0, h = (y1 - y0) / 40.0;
        const double gap = std::min(std::hypot(w - a, h - b), std::hypot(w - b, h - a));
        if (gap < bestGap) {
            bestGap = gap;
            best = {std::min(w, h), std::max(w, h)};
        }
    };
    std::pair<long, long> at{0, 0};
    bool down = false;
    for (const guitest::HpglCommand& c : guitest::HpglCommands(job)) {
        if (c.op == "PU") {
            if (down)
                close();
            down = false;
            if (c.numbers.size() >= 2)
                at = {c.numbers[c.numbers.size() - 2], c.numbers.back()};
        } else if (c.op == "PD") {
            if (!down)
                run = {at};
            down = true;
            for (size_t i = 0; i + 1 < c.numbers.size(); i += 2)
                run.push_back({c.numbers[i], c.numbers[i + 1]});
        }
    }
    if (down)
        close();
    return best;
}

TEST_F(SnapMeasure, AShapeMeasuredWithAClickShowsItsOwnSizeAndATypedSizeCutsExactly)
{
    Open(guitest::Fixture("gui/colours.svg"));
    Pump(300);
    PathObject* yellow = Filled(0xf4c20d);  // a rectangle 65 mm wide and 45 mm high
    ASSERT_NE(yellow, nullptr);

    ClickTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 3);
    Pump(200);
    ClickObject(yellow);
    ASSERT_TRUE(yellow->flags & OBJ_SELECTED) << "the click snapped to the rectangle";
    EXPECT_EQ(FieldText(10044), "45.00");
    EXPECT_EQ(FieldText(10045), "65.00");

    // 50 mm typed over its height: the drawing grows so that the rectangle is 50 mm high.
    guitest::TypeInto(wxWindow::FindWindowById(10044, frame), "50", WXK_RETURN);
    Pump(300);
    const std::string job = CutWithTool();
    ASSERT_FALSE(job.empty());
    // The knife offset (0.25 mm) turns each corner that far beyond the outline.
    const std::pair<double, double> cut = RunNear(job, 50.5, 50 * 65.0 / 45 + 0.5);
    EXPECT_NEAR(cut.first, 50.5, 0.05) << "the rectangle's height as cut";
    EXPECT_NEAR(cut.second, 50 * 65.0 / 45 + 0.5, 0.05) << "its width, in proportion";
}

} // namespace
