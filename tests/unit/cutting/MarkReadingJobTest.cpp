// A cutter that reads the printed marks back (Teneth) on a serial line and on the network: the
// skew it reports turns the job being cut, never the drawing, so the same reading gives the same
// job every time and the drawing keeps its place, size, turn and tiles.
#include "../device/CutterPeer.h"
#include "CutJobSupport.h"
#include "LoopbackCutter.h"
#include "cutting/cRegMarks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cutjob;

namespace {

// The first mark 10 mm along and across, the fourth 2 mm further along 70 mm across: a sheet
// printed 1.64 degrees askew.
const char* const kMarks = "P1:400,400;P2:4400,400;P3:4400,3200;P4:480,3200;OVER;";

// Everything of the drawing a plain cut reads, as numbers to compare.
std::vector<double> DrawingFacts(const cDocument& d)
{
    std::vector<double> v = {d.size[0],          d.size[1],          d.range[0],         d.range[1],
                             d.range[2],         d.range[3],         d.scaleX,           d.scaleY,
                             d.GetRotation(),    double(d.GetFitArea()), d.fileRange[0], d.fileRange[2]};
    for (PathObject* o = d.GetObjects(); o; o = o->nextObject) {
        v.insert(v.end(), {o->bbox[0], o->bbox[1], o->bbox[2], o->bbox[3], double(o->flags)});
        if (PathNode* n = o->firstNode)
            do {
                v.insert(v.end(), {n->end[0], n->end[1]});
                n = n->next;
            } while (n && n != o->firstNode);
    }
    const cSegments* s = d.GetSegments();
    for (int64_t i = 0; i < s->GetTileCount(); ++i)
        v.insert(v.end(), s->GetTileRects()[i], s->GetTileRects()[i] + 4);
    return v;
}

struct LinkCase {
    const char* name;
    bool network;
    bool rotate90;
};

class TenethJob : public testing::TestWithParam<LinkCase> {};

TEST_P(TenethJob, TheSkewTurnsOnlyTheJob)
{
    const LinkCase& c = GetParam();
    plottertest::CutterPeer serial("GP;", std::vector<plottertest::CutterPeer::Answer>(3, {{kMarks}}));
    loopback::Listener network(loopback::Listener::kReadAll, 0, {{"GP;", kMarks}});
    Keys link = c.network ? Keys{{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                 {"TcpPort", std::to_string(network.port)}}
                          : Keys{{"DeviceType", "1"}, {"PortName", serial.slave}};
    link.push_back({"Manufacturer", "Teneth"});
    link.push_back({"PlotterName", "Teneth TN-720"});
    link.push_back({"Rotate90", c.rotate90 ? "1" : "0"});
    Fixture f(JobKeys(link));
    CutFrame frame;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    // Printed marks in the corners of a 100 x 70 mm sheet, a 50 x 30 mm square to cut.
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 5, 5);
    shapes::Rect(*f.doc, 95, 0, 100, 5);
    shapes::Rect(*f.doc, 0, 65, 5, 70);
    shapes::Rect(*f.doc, 95, 65, 100, 70);
    shapes::Rect(*f.doc, 25, 20, 75, 50);
    f.Finish();
    const std::vector<double> before = DrawingFacts(*f.doc);

    std::vector<std::string> jobs;
    std::size_t seen = 0;
    for (int reading = 0; reading < 3; ++reading) {
        SCOPED_TRACE(reading);
        f.doc->contourCutRequest = 1;
        {
            cCut cut(f.doc.get());
            cut.ProcessJob();
            EXPECT_FALSE(cut.GetDevice()->HasCommError());
        }
        // The reading came back over either link: no failure was said.
        EXPECT_TRUE(frame.messages.empty()) << frame.messages.front();
        EXPECT_EQ(DrawingFacts(*f.doc), before) << "the drawing is given back as it was";
        const std::string all = c.network ? network.Settled() : serial.Received();
        jobs.push_back(all.substr(seen));
        seen = all.size();
        EXPECT_NE(jobs.back().find("GP;"), std::string::npos) << jobs.back();
        EXPECT_NE(jobs.back().find("PD"), std::string::npos) << jobs.back();
    }
    EXPECT_EQ(jobs[1], jobs[0]);
    EXPECT_EQ(jobs[2], jobs[0]);
    // Turning back to 0 degrees afterwards leaves artwork that was never turned as it is.
    EXPECT_EQ(f.doc->GetRotation(), 0.0);
    f.doc->SetMainFrame(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, TenethJob,
                         testing::Values(LinkCase{"SerialRotate90", false, true}, LinkCase{"Serial", false, false},
                                         LinkCase{"NetworkRotate90", true, true}, LinkCase{"Network", true, false}),
                         [](const testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

} // namespace
