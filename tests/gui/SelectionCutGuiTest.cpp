// One shape of a drawing picked with a real click. Cut on its own from the selection tool, it reaches
// the file port as the plain cut sends it: one closed outline with its knife-offset corners, not
// loose edges that stop short of every corner. Measured with the measure tool snapped to it, it shows
// its own size, not the size of the pixels around it, and a size typed over that gives the cutter
// the shape at exactly the typed size.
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

// One tool-down run of an HP-GL job: the point the tool went down at and every point cut after it,
// in device steps.
using ToolRun = std::vector<std::pair<long, long>>;

std::vector<ToolRun> CutRuns(const std::string& job)
{
    std::vector<ToolRun> runs;
    std::pair<long, long> at{0, 0};
    bool down = false;
    for (const guitest::HpglCommand& c : guitest::HpglCommands(job)) {
        if (c.op == "PU") {
            down = false;
            if (c.numbers.size() >= 2)
                at = {c.numbers[c.numbers.size() - 2], c.numbers.back()};
        } else if (c.op == "PD") {
            if (!down)
                runs.push_back({at});
            down = true;
            for (size_t i = 0; i + 1 < c.numbers.size(); i += 2) {
                at = {c.numbers[i], c.numbers[i + 1]};
                runs.back().push_back(at);
            }
        }
    }
    return runs;
}

// Width and height of a run in device steps.
std::pair<long, long> Size(const ToolRun& r)
{
    long x0 = r[0].first, x1 = x0, y0 = r[0].second, y1 = y0;
    for (const auto& p : r) {
        x0 = std::min(x0, p.first);
        x1 = std::max(x1, p.first);
        y0 = std::min(y0, p.second);
        y1 = std::max(y1, p.second);
    }
    return {x1 - x0, y1 - y0};
}

class PickedShape : public guitest::CutterFrameTest {
protected:
    void ClickTool(wxAuiToolBar* bar, int id)
    {
        const wxRect r = bar->GetToolRect(id);
        ClickOn(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    }
    // The cut tool clicked and the cut dialog answered with Cut: the bytes the cutter got.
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
    // The first object of the drawing filled in this colour (RGB as written in the file).
    PathObject* Filled(uint32_t rgb)
    {
        const uint64_t word = ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
        for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject)
            if ((o->fillColour & 0xffffff) == word)
                return o;
        return nullptr;
    }
    // A real click on an object in the work area, inside its box a quarter of its width from the left.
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

// The extent in millimetres, shorter side first, of the tool-down run of a job whose extent is
// nearest to a by b (either way round).
std::pair<double, double> RunNear(const std::string& job, double a, double b)
{
    std::pair<double, double> best{-1, -1};
    double bestGap = 1e18;
    for (const ToolRun& r : CutRuns(job)) {
        if (r.size() < 4)
            continue;
        const double w = Size(r).first / 40.0, h = Size(r).second / 40.0;
        const double gap = std::min(std::hypot(w - a, h - b), std::hypot(w - b, h - a));
        if (gap < bestGap) {
            bestGap = gap;
            best = {std::min(w, h), std::max(w, h)};
        }
    }
    return best;
}

TEST_F(PickedShape, ASelectedShapeIsCutAsOneClosedOutlineWithItsCorners)
{
    Open(guitest::Fixture("gui/colours.svg"));
    Pump(300);
    PathObject* yellow = Filled(0xf4c20d);
    ASSERT_NE(yellow, nullptr);

    // The plain cut: the rectangle is one closed run, its corners turned with the knife offset.
    const std::vector<ToolRun> plain = CutRuns(CutWithTool());
    const ToolRun* whole = nullptr;
    for (const ToolRun& r : plain) {
        const auto [a, b] = Size(r);
        const long shorter = std::min(a, b), longer = std::max(a, b);
        if (shorter >= 45 * 40 && shorter <= 46 * 40 && longer >= 65 * 40 && longer <= 66 * 40)
            whole = &r;
    }
    ASSERT_NE(whole, nullptr) << "the rectangle in the plain cut";

    // The same rectangle picked in the selection tool with a click, then cut.
    ClickTool(frame->GetToolsToolBar(), ID_TOOL_SELECT + 6);
    Pump(200);
    ClickObject(yellow);
    ASSERT_TRUE(yellow->flags & OBJ_SELECTED) << "the click selected the rectangle";
    const std::vector<ToolRun> picked = CutRuns(CutWithTool());
    ASSERT_EQ(picked.size(), 1u) << "one tool-down run: the outline is not cut in pieces";
    EXPECT_EQ(picked[0].front(), picked[0].back()) << "the outline closes";
    EXPECT_EQ(picked[0].size(), whole->size()) << "every knife-offset corner is cut";
    EXPECT_EQ(Size(picked[0]), Size(*whole));
}


TEST_F(PickedShape, AShapeMeasuredWithAClickShowsItsOwnSizeAndATypedSizeCutsExactly)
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
