// Every job and every procedure that cuts starts where the unused media begins and leaves its work
// behind for the next: a cutter that takes a new origin with its page feed, and one that cannot
// (absolute coordinates, no page feed), which keeps the next job past the finished work through
// the stored media offset. A serial cutter on a pseudo-terminal and a network cutter, "Rotate90"
// set and clear.
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "MediaModel.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/calibcutter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Cutter {
    const char* name;
    const char* manufacturer;
    const char* model;
    bool network;
    bool rotate90;
};

class UnusedMedia : public guitest::CutterFrameTest, public testing::WithParamInterface<Cutter> {
protected:
    Keys ExtraKeys() const override
    {
        const Cutter& c = GetParam();
        // A roll 5 m long and 600 mm wide, in the axes "Rotate90" gives the roll size.
        const char* along = "5000";
        const char* across = "600";
        Keys keys = {{"Manufacturer", c.manufacturer}, {"PlotterName", c.model}, {"Rotate90", c.rotate90 ? "1" : "0"},
                     {"RollSizeX", c.rotate90 ? along : across}, {"RollSizeY", c.rotate90 ? across : along},
                     {"SegmSizeX", c.rotate90 ? along : across}, {"SegmSizeY", c.rotate90 ? across : along},
                     {"FolieOffsetX", "0"}, {"FolieOffsetY", "0"}, {"ShowFeedDialog", "0"}, {"OptimizeData", "0"}};
        if (c.network)
            keys.insert(keys.end(), {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                     {"TcpPort", std::to_string(network.port)}});
        else
            keys.insert(keys.end(), {{"DeviceType", "1"}, {"PortName", pty.slave}});
        return keys;
    }
    // What the cutter received since the last look: the given number of jobs, each ended by the
    // definition's end command.
    std::string Take(int jobs = 1)
    {
        const std::string end = "PU;SP0;";
        auto ended = [&](const std::string& got) {
            int n = 0;
            for (std::size_t at = got.find(end); at != std::string::npos; at = got.find(end, at + 1))
                ++n;
            return n >= jobs && got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0;
        };
        if (!GetParam().network) {
            std::string got;
            for (int tries = 0; tries < 100 && !ended(got); ++tries)
                got += pty.ReadUntil(end);
            return got;
        }
        // A network cutter has every job before the program goes on.
        const std::string got = network.Settled().substr(seen);
        seen += got.size();
        EXPECT_TRUE(ended(got)) << got;
        return got;
    }
    void Cut(const char* what)
    {
        wxTEST_DIALOG(Menu(1416), wxExpectDismissableModal<dlgcut>(2342));
        model.Read(Take(), what);
    }

    ptycutter::Pty pty;
    loopback::Listener network{loopback::Listener::kReadAll};
    std::size_t seen = 0;
    media::Model model{GetParam().rotate90 ? 0 : 1};
};

TEST_P(UnusedMedia, NoCutLiesOverEarlierWork)
{
    Open(guitest::Fixture("gui/colours.svg"));
    // Two test cuts, then the job from the cut dialog.
    std::string patterns;
    guitest::InModal<dlgcut> testCuts([&](dlgcut& d) {
        for (int i = 0; i < 2; ++i) {
            guitest::ClickButton(&d, ID_CUT_TESTCUT);
            patterns += Take();
        }
        guitest::ClickButton(&d, ID_CUT_CUT);
    });
    Menu(1416);
    ASSERT_EQ(testCuts.entered, 1);
    model.Read(patterns, "the test patterns");
    // The way past the patterns, then the job.
    model.Read(Take(2), "the job after the test cuts");
    Cut("the second job");
    // The calibration rectangle, then a job.
    guitest::InModal<calibcutter> rectangle([&](calibcutter& d) {
        guitest::ClickButton(&d, ID_CALIB_CUT);
        guitest::ClickButton(&d, ID_CALIB_CANCEL);
    });
    RunCalibrationDialog(&doc);
    frame->LoadFrameSettings();
    model.Read(Take(), "the calibration rectangle");
    Cut("the job after the rectangle");
    ASSERT_EQ(model.pieces.size(), 5u);
    EXPECT_EQ(model.Overlap(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, UnusedMedia,
    testing::Values(Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", false, true},
                    Cutter{"GenericNetwork", "Generic", "HP-GL cutter 600 mm", true, false},
                    Cutter{"RolandSerialRotate90", "Roland", "Roland GX-24", false, true},
                    Cutter{"RolandSerial", "Roland", "Roland GX-24", false, false},
                    Cutter{"FoisonNetworkRotate90", "Foison", "Foison C24", true, true},
                    Cutter{"FoisonNetwork", "Foison", "Foison C24", true, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

} // namespace
