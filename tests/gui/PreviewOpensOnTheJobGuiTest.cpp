// File > Preview opens on the job: at the zoom the preview was left at, the job's cuts lie in the
// part of the canvas the user sees, and they are painted there, also when earlier jobs have used
// the roll up to far along it. "Rotate90" set and clear, a short and a long roll.
#include "CutterFrameTest.h"
#include "dialogs/DialogIds.h"
#include "dialogs/cut/PreviewCanvas.h"
#include "dialogs/cut/dlg_Preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Case {
    const char* name;
    bool rotate90;
    double rollAlong;
    const char* zoomMode;   // as the preview was left
    double along;           // where the unused media begins: earlier jobs lie before it
};

class PreviewOpensOnTheJob : public guitest::CutterFrameTest, public testing::WithParamInterface<Case> {
protected:
    Keys ExtraKeys() const override
    {
        Keys k = guitest::RollKeys("Generic", "HP-GL cutter 600 mm", GetParam().rotate90, GetParam().rollAlong, 600);
        k.push_back({"preZoomMode", GetParam().zoomMode});
        k.push_back({"preXsize", "800"});
        k.push_back({"preYsize", "600"});
        const std::string along = std::to_string(long(GetParam().along));
        for (const char* key : {"FolieOffsetX", "MediaClearAlong", "MediaWorkAlong"})
            k.push_back({key, along});
        return k;
    }
};

TEST_P(PreviewOpensOnTheJob, TheJobsCutsAreInViewAndPainted)
{
    Open(guitest::Fixture("eps/cairo/shapes.svg"));
    Menu(ID_PREVIEW);
    guitest::Pump(3000, [] { return guitest::TopWindowOf<dlg_Preview>() != nullptr; });
    auto* preview = guitest::TopWindowOf<dlg_Preview>();
    ASSERT_NE(preview, nullptr);
    PreviewCanvas* canvas = preview->GetCanvas();
    const PreviewModel& m = preview->GetPoints();
    ASSERT_GT(m.PointCount(), 2u);

    // Where the canvas draws the job's cuts, as its paint does, against the part of it in view, and
    // the dark pixels of the job's lines there on the screen. Measured once the window shows them
    // (a window still being mapped or resized under load shows nothing yet).
    struct Seen {
        int cuts = 0, inView = 0, dark = 0;
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        wxSize client;
        double zoom = 0;
    };
    auto look = [&] {
        Seen s;
        const wxImage shot = guitest::WindowShot(canvas);
        s.zoom = canvas->GetZoom();
        const double h = double(PreviewDrawHeight(canvas->GetVirtualSize().y, s.zoom));
        const wxPoint view = canvas->GetViewStart();
        s.client = canvas->GetClientSize();
        for (std::size_t i = 1; i < m.PointCount(); ++i) {
            if (!m.IsCut(i))
                continue;
            ++s.cuts;
            const double px = m.X(i) * s.zoom - view.x, py = (h - m.Y(i)) * s.zoom - view.y;
            s.x0 = std::min(s.x0, px), s.y0 = std::min(s.y0, py), s.x1 = std::max(s.x1, px), s.y1 = std::max(s.y1, py);
            if (px >= 0 && py >= 0 && px < s.client.x && py < s.client.y)
                ++s.inView;
        }
        if (s.inView == s.cuts && s.client.x == shot.GetWidth() && s.client.y == shot.GetHeight())
            for (int y = std::max(0, int(s.y0) - 2); y <= std::min(shot.GetHeight() - 1, int(s.y1) + 2); ++y)
                for (int x = std::max(0, int(s.x0) - 2); x <= std::min(shot.GetWidth() - 1, int(s.x1) + 2); ++x)
                    if (shot.GetRed(x, y) < 60 && shot.GetGreen(x, y) < 60 && shot.GetBlue(x, y) < 60)
                        ++s.dark;
        return s;
    };
    // Windows of the program left from earlier steps may lie over it on the screen.
    preview->Raise();
    Seen seen = look();
    guitest::Pump(10000, [&] {
        preview->Raise();
        return (seen = look()).dark >= 10;
    });
    ASSERT_GT(seen.client.x, 100);
    ASSERT_GT(seen.client.y, 100);
    EXPECT_EQ(seen.inView, seen.cuts) << "the job lies at pixels " << seen.x0 << ".." << seen.x1 << " x " << seen.y0
                                      << ".." << seen.y1 << " of a view of " << seen.client.x << " x "
                                      << seen.client.y << " at zoom " << seen.zoom;
    EXPECT_GE(seen.dark, 10) << "the job's lines are painted at pixels " << seen.x0 << ".." << seen.x1 << " x "
                             << seen.y0 << ".." << seen.y1;
    preview->Close();
    guitest::Pump(200);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, PreviewOpensOnTheJob,
    testing::Values(Case{"Rotate90At25Percent", true, 5000, "0", 0}, Case{"NoRotate90At25Percent", false, 5000, "0", 0},
                    Case{"Rotate90FarAlongAt25Percent", true, 5000, "0", 3000},
                    Case{"NoRotate90FarAlongAt25Percent", false, 5000, "0", 3000},
                    Case{"NoRotate90LongRollFarAlongAt25Percent", false, 25000, "0", 20000},
                    Case{"Rotate90FarAlongAt100Percent", true, 5000, "3", 1000},
                    Case{"NoRotate90FarAlongAt100Percent", false, 5000, "3", 1000},
                    Case{"Rotate90FarAlongFitToJobLength", true, 5000, "15", 3000},
                    Case{"NoRotate90FarAlongFitToJobWidth", false, 5000, "14", 3000},
                    Case{"NoRotate90FarAlongFitToMediaWidth", false, 5000, "12", 3000}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
