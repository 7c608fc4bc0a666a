// Cutting what the user selected: a shape picked with a real click in the selection tool and cut
// through the cut dialog reaches the file port as the plain cut sends it, one closed outline with
// its knife-offset corners, not as loose edges that stop short of every corner.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "dialogs/cut/dlgcut.h"
#include "workarea/ovWorkArea.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>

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

class SelectionCut : public guitest::CutterFrameTest {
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
    // A real click at the middle of an object's box in the work area.
    void ClickObject(const PathObject* o)
    {
        auto* area = dynamic_cast<ovWorkArea*>(frame->GetWorkArea());
        ASSERT_NE(area, nullptr);
        const double x = (o->bbox[0] + o->bbox[2]) / 2, y = (o->bbox[1] + o->bbox[3]) / 2;
        const int64_t px = int64_t(doc.DocToDeviceX(x));
        const int64_t row = area->FlipY(int64_t(doc.DocToDeviceY(y)));
        ClickOn(area, wxPoint(int(px), int(row)));
        Pump(200);
    }
};

TEST_F(SelectionCut, ASelectedShapeIsCutAsOneClosedOutlineWithItsCorners)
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

} // namespace
