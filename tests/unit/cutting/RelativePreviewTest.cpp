// The cut preview of a cutter that takes relative steps shows the job where its knife goes: the
// same outlines as the absolute model's preview of the same drawing, in both axes of the roll. And what the relative cutter receives, added up step by step,
// lands on the points the preview shows.
#include "CutJobSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

using cutjob::Fixture;
using cutjob::JobKeys;

namespace {

using Points = std::vector<cutjob::RecordingPreview::Point>;

void Drawing(Fixture& f)
{
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 40, 30);
    shapes::Rect(*f.doc, 10, 8, 25, 20);   // a hole
    shapes::Path(*f.doc, 60, 5, {shapes::L(95, 12), shapes::L(80, 45),
                                 shapes::C(70, 50, 62, 40, 60, 5)});
    f.Finish();
}

struct Pass {
    Points preview;
    std::string sent;
};

Pass PassOf(const char* model, const char* rotate)
{
    Fixture f(JobKeys({{"PlotterName", model}, {"Rotate90", rotate}}));
    Drawing(f);
    Pass p;
    {
        cCut cut(f.doc.get());
        cutjob::RecordingPreview preview;
        cut.SetPreviewSink(&preview);
        cut.OpenPreview();
        p.preview = preview.points;
    }
    {
        cCut cut(f.doc.get());
        EXPECT_TRUE(cut.Cut());
        p.sent = Fixture::Output(cut);
    }
    return p;
}

// The head's positions of a stream of relative pen moves (PU/PD with steps, PR switching to them).
Points AddedUp(const std::string& bytes)
{
    Points v;
    double x = 0, y = 0;
    std::regex cmd("(PU|PD)(-?[0-9]+),(-?[0-9]+)((,-?[0-9]+,-?[0-9]+)*)");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cmd); it != std::sregex_iterator(); ++it) {
        const char kind = (*it)[1] == "PU" ? 'M' : 'C';
        std::vector<long> n = {std::stol((*it)[2]), std::stol((*it)[3])};
        const std::string rest = (*it)[4];
        std::regex num("-?[0-9]+");
        for (auto r = std::sregex_iterator(rest.begin(), rest.end(), num); r != std::sregex_iterator(); ++r)
            n.push_back(std::stol(r->str()));
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            x += n[i] / 40.0;
            y += n[i + 1] / 40.0;
            v.push_back({kind, x, y});
        }
    }
    return v;
}

TEST(RelativePreview, ShowsTheSameJobAsTheAbsoluteModel)
{
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        const Pass absolute = PassOf("HP-GL cutter 600 mm", rotate);
        const Pass relative = PassOf("HP-GL cutter, relative coordinates", rotate);
        ASSERT_GT(absolute.preview.size(), 10u);
        ASSERT_EQ(relative.preview.size(), absolute.preview.size());
        double reach = 0;
        for (size_t i = 0; i < absolute.preview.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(relative.preview[i].kind, absolute.preview[i].kind);
            // Truncation to whole steps may differ by a step between the two ways of sending.
            EXPECT_NEAR(relative.preview[i].x, absolute.preview[i].x, 0.026);
            EXPECT_NEAR(relative.preview[i].y, absolute.preview[i].y, 0.026);
            reach = std::max({reach, relative.preview[i].x, relative.preview[i].y});
        }
        EXPECT_GT(reach, 90.0) << "the preview spans the drawing, not the last step";
    }
}

TEST(RelativePreview, WhatTheCutterAddsUpIsWhatThePreviewShows)
{
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        const Pass relative = PassOf("HP-GL cutter, relative coordinates", rotate);
        ASSERT_NE(relative.sent.find("PR"), std::string::npos);
        const Points sent = AddedUp(relative.sent);
        Points cuts, shown;
        for (const auto& p : sent)
            if (p.kind == 'C')
                cuts.push_back(p);
        for (const auto& p : relative.preview)
            if (p.kind == 'C')
                shown.push_back(p);
        ASSERT_GT(shown.size(), 10u);
        ASSERT_EQ(cuts.size(), shown.size());
        for (size_t i = 0; i < cuts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(shown[i].x, cuts[i].x, 0.026);
            EXPECT_NEAR(shown[i].y, cuts[i].y, 0.026);
        }
    }
}

} // namespace
