// Drawings from other programs cut with the generic HP-GL cutter, and the stream read back by
// the program's own HP-GL reader and by hp2xx: the same size and the same number of paths.
#include "CutJobSupport.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <cstdio>
#include <regex>

using cutjob::Fixture;
using cutjob::JobKeys;

namespace {

struct Drawing {
    long paths = 0;
    double size[2] = {0, 0};
};

// Paths and the millimetre size of their boxes, as the document holds them after opening.
Drawing Measure(cDocument& doc)
{
    Drawing d;
    float r[4] = {0, 0, 0, 0};
    for (PathObject* o = doc.GetObjects(); o && o->firstNode; o = o->nextObject) {
        if (d.paths++ == 0)
            std::copy(o->bbox, o->bbox + 4, r);
        r[0] = std::min(r[0], o->bbox[0]);
        r[1] = std::min(r[1], o->bbox[1]);
        r[2] = std::max(r[2], o->bbox[2]);
        r[3] = std::max(r[3], o->bbox[3]);
    }
    d.size[0] = (r[2] - r[0]) / doc.GetScaleX();
    d.size[1] = (r[3] - r[1]) / doc.GetScaleY();
    return d;
}

// hp2xx's coordinate range of the first page, in millimetres (40 plotter units each).
bool Hp2xxSize(const std::string& plt, double size[2])
{
    std::string eps = plt + ".eps";
    std::string cmdVerbose = "hp2xx -m eps -P 1:1 -f '" + eps + "' '" + plt + "' 2>&1";
    FILE* p = popen(cmdVerbose.c_str(), "r");
    if (!p)
        return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    std::smatch m;
    std::regex range(R"(Coordinate range: \(([-0-9.e+]+), ([-0-9.e+]+)\) \.\.\. \(([-0-9.e+]+), ([-0-9.e+]+)\))");
    if (!std::regex_search(text, m, range))
        return false;
    size[0] = (std::stod(m[3]) - std::stod(m[1])) / 40.0;
    size[1] = (std::stod(m[4]) - std::stod(m[2])) / 40.0;
    wxRemoveFile(eps);
    wxRemoveFile(plt + ".1.eps");
    return true;
}

class CutEndToEnd : public testing::TestWithParam<const char*> {};

TEST_P(CutEndToEnd, TheCutStreamReadsBackAsTheDrawing)
{
    Fixture f(JobKeys({{"KnifeCompValue", "0"}, {"PathOverlap", "0"}}));
    ASSERT_TRUE(f.doc->OpenFile(testenv::Fixture(GetParam())));
    const Drawing source = Measure(*f.doc);
    ASSERT_GT(source.paths, 1);

    std::string plt = (testenv::MakeTempDir("orvane-e2e") + "/job.plt").ToStdString();
    {
        cCut cut(f.doc.get());
        cut.ProcessJob();
        ASSERT_FALSE(cut.GetDevice()->HasCommError());
        ASSERT_TRUE(testenv::WriteFile(plt, Fixture::Output(cut)));
    }

    cDocument back;
    back.InitDocument();
    ASSERT_TRUE(back.OpenFile(plt));
    const Drawing read = Measure(back);
    back.ExitDocument();
    EXPECT_EQ(read.paths, source.paths);
    // One plotter unit is 0.025 mm; curves are flattened to within 0.05 document units.
    EXPECT_NEAR(read.size[0], source.size[0], 0.06);
    EXPECT_NEAR(read.size[1], source.size[1], 0.06);

    double hp[2];
    if (!wxFileExists("/usr/bin/hp2xx") && !wxFileExists("/usr/local/bin/hp2xx"))
        GTEST_SKIP() << "hp2xx is not installed";
    ASSERT_TRUE(Hp2xxSize(plt, hp));
    EXPECT_NEAR(hp[0], source.size[0], 0.06);
    EXPECT_NEAR(hp[1], source.size[1], 0.06);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CutEndToEnd,
                         testing::Values("eps/cairo/shapes.svg", "eps/cairo/shapes-inkscape.eps",
                                         "svg/stylesheet-classes.svg"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             std::string s = i.param;
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return s;
                         });

} // namespace
