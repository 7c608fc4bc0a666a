// The procedures that cut on the media (test cuts, the calibration rectangle, the laser cross) on a
// network cutter that refuses the connection: not a byte left, so no media counts as used and the
// next job starts where it would have. The same procedures on a cutter that takes them do count.
#include "../device/PlotterTestSupport.h"
#include "LoopbackCutter.h"
#include "cutting/CutDialogRules.h"
#include "cutting/UnusedMedia.h"
#include "device/Calibration.h"
#include "device/LaserCalibration.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

const char* const kMediaKeys[] = {"FolieOffsetX", "FolieOffsetY", "MediaClearAlong", "MediaFedAlong",
                                  "MediaWorkAlong", "MediaWorkAcross"};

std::map<std::string, double> StoredMedia()
{
    std::map<std::string, double> m;
    for (const char* k : kMediaKeys) {
        double v = -1;
        plottertest::ReadConfigKey(k).ToCDouble(&v);
        m[k] = v;
    }
    return m;
}

// A network cutter at port with "Rotate90" as given; 40 mm of the roll used by an earlier job.
void NetworkCutter(int port, bool rotate90)
{
    plottertest::WriteConfig({{"PortName", "TCPIP"}, {"DeviceType", "8"}, {"TcpIp", "127.0.0.1"},
                              {"TcpPort", std::to_string(port)}, {"Rotate90", rotate90 ? "1" : "0"},
                              {"TileDistance", "2"}, {"FolieOffsetX", "40"}, {"FolieOffsetY", "0"},
                              {"MediaClearAlong", "40"}, {"MediaFedAlong", "0"}, {"MediaWorkAlong", "40"},
                              {"MediaWorkAcross", "300"}});
}

void HpglCutter(cPlotter& p, bool pageFeed)
{
    p.ResetDriverDefaults();
    p.pageFeed = pageFeed ? "PG" : "";
}

struct Procedure {
    const char* name;
    std::function<void(cPlotter&)> run;
};

const Procedure kProcedures[] = {
    {"test cuts",
     [](cPlotter& p) {
         CutSettings s;
         s.tileDistance = 2;
         TestCutPlace place;
         RunTestCut(p, &place, s, 0, 100);
         LeaveTestCuts(p, &place, s.tileDistance);
     }},
    {"calibration rectangle",
     [](cPlotter& p) { calibration::CutRectangle(p, 100, 50, 20); }},
    {"laser cross",
     [](cPlotter& p) {
         LaserCalibrationSteps steps;
         steps.jog = [](cPlotter&) { return std::make_pair(22.5, 31.0); };
         RunLaserCalibration(nullptr, p, 0, 0, steps);
     }},
};

TEST(ProceduresOnARefusedConnection, GiveTheirMediaBack)
{
    for (const Procedure& procedure : kProcedures) {
        for (const bool rotate90 : {true, false}) {
            for (const bool pageFeed : {true, false}) {
                SCOPED_TRACE(testing::Message() << procedure.name << (rotate90 ? ", Rotate90" : ", no Rotate90")
                                                << (pageFeed ? ", page feed" : ""));
                loopback::Listener cutter(loopback::Listener::kReadAll);
                cutter.Close();
                NetworkCutter(cutter.port, rotate90);
                UnusedMedia::NewSession();
                const auto before = StoredMedia();
                {
                    cPlotter p(nullptr);
                    HpglCutter(p, pageFeed);
                    procedure.run(p);
                    EXPECT_TRUE(p.HasCommError());
                }
                const auto after = StoredMedia();
                for (const char* k : kMediaKeys)
                    EXPECT_DOUBLE_EQ(after.at(k), before.at(k)) << k;
            }
        }
    }
}

// The same procedures on a cutter that takes them: what they cut is counted, so the check above
// is not met by counting nothing at all.
TEST(ProceduresOnARefusedConnection, CountTheirMediaWhenTheCutterTakesThem)
{
    for (const Procedure& procedure : kProcedures) {
        for (const bool rotate90 : {true, false}) {
            SCOPED_TRACE(testing::Message() << procedure.name << (rotate90 ? ", Rotate90" : ", no Rotate90"));
            loopback::Listener cutter(loopback::Listener::kReadAll);
            NetworkCutter(cutter.port, rotate90);
            UnusedMedia::NewSession();
            {
                cPlotter p(nullptr);
                HpglCutter(p, false);
                procedure.run(p);
                EXPECT_FALSE(p.HasCommError());
            }
            EXPECT_FALSE(cutter.Settled().empty());
            EXPECT_GT(UnusedMedia::Stored().EdgeAlong(), 40);
        }
    }
}

}  // namespace
