// File > Preview in the window for a cutter that takes relative steps: the preview shows the job as
// the absolute model's preview of the same drawing shows it, point for point, not the steps.
#include "CutterFrameTest.h"
#include "dialogs/DialogIds.h"
#include "dialogs/cut/dlg_Preview.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
    bool cut;
    double x, y;
};

class RelativePreview : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return guitest::RollKeys("Generic", "HP-GL cutter 600 mm", GetParam(), 5000, 600);
    }
    // The cutter model chosen for the next job, as the cutter dialog stores it.
    void UseModel(const char* model)
    {
        cXmlStore st;
        ASSERT_TRUE(st.OpenConfigForUpdate());
        st.SetValue("PlotterName", model);
        st.SaveConfig();
    }
    std::vector<Shown> Preview()
    {
        Menu(ID_PREVIEW);
        guitest::Pump(3000, [] { return guitest::TopWindowOf<dlg_Preview>() != nullptr; });
        auto* preview = guitest::TopWindowOf<dlg_Preview>();
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return {};
        guitest::Pump(300);
        const PreviewModel& m = preview->GetPoints();
        std::vector<Shown> shown;
        for (size_t i = 0; i < m.PointCount(); ++i)
            shown.push_back({m.IsCut(i), m.X(i), m.Y(i)});
        preview->Close();
        guitest::Pump(3000, [] { return guitest::TopWindowOf<dlg_Preview>() == nullptr; });
        return shown;
    }
};

TEST_P(RelativePreview, ShowsTheJobAsTheAbsoluteModelDoes)
{
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    UseModel("HP-GL cutter 600 mm");
    const std::vector<Shown> absolute = Preview();
    UseModel("HP-GL cutter, relative coordinates");
    const std::vector<Shown> relative = Preview();
    ASSERT_GT(absolute.size(), 10u);
    ASSERT_EQ(relative.size(), absolute.size());
    double reach = 0;
    for (size_t i = 0; i < absolute.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(relative[i].cut, absolute[i].cut);
        // The two ways of sending may round a point to steps a step apart.
        EXPECT_NEAR(relative[i].x, absolute[i].x, 0.026);
        EXPECT_NEAR(relative[i].y, absolute[i].y, 0.026);
        reach = std::max({reach, relative[i].x, relative[i].y});
    }
    EXPECT_GT(reach, 20.0) << "the preview spans the drawing, not one step";
}

INSTANTIATE_TEST_SUITE_P(Rotations, RelativePreview, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

}  // namespace
