// "Read cutter" in the shown main window, on a Roland GX-300 that answers on a serial line (a
// pseudo-terminal) or on the network (127.0.0.1) every way a cutter answers: with a line end (CR or
// CR LF), with the HP-GL terminator ";", with decimals, with a pause in the middle, or with its
// link ending part-way. The roll stored is what the whole answer gives, or nothing is stored and
// the user hears what came; "Rotate90" set and clear.
#include "CutterFrameTest.h"
#include "../unit/device/CutterPeer.h"
#include "LoopbackCutter.h"
#include "RealInput.h"
#include "RollFixture.h"
#include "dialogs/cut/dlgcut.h"

#include <wx/checkbox.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One way the cutter answers "OH;": in pieces with a pause between them, and its link ended after
// them or not (a network cutter closes the connection; a serial line hangs up, as when the cutter
// is switched off or its cable pulled). read: the answer gives the roll 584 mm by 1000 mm; else
// what the user is told contains said.
struct Answer {
    const char* name;
    std::vector<std::string> pieces;
    int pauseMs;
    bool linkEnds;
    bool read;
    const char* said;
};

const Answer kAnswers[] = {
    {"a line end", {"0,0,23360,40000\r"}, 0, false, true, ""},
    {"the terminator and a line end", {"0,0,23360,40000;\r"}, 0, false, true, ""},
    {"decimals", {"0,0,23360.0,40000.0\r"}, 0, false, true, ""},
    {"CR LF", {"0,0,23360,40000\r\n"}, 0, false, true, ""},
    {"the terminator alone", {"0,0,23360,40000;"}, 0, false, true, ""},
    {"a pause of 2.6 s in the middle", {"0,0,23360,400", "00\r"}, 2600, false, true, ""},
    {"the link ending in the middle", {"0,0,160000,244"}, 0, true, false, "broke off after \"0,0,160000,244\""},
    {"the end never coming", {"0,0,160000,244"}, 0, false, false, "broke off after \"0,0,160000,244\""},
};

struct ReadCase {
    bool network;
    bool rotate90;
};

class ReadCutterAnswers : public guitest::CutterFrameTest, public testing::WithParamInterface<ReadCase> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-300"},
                {"Rotate90", GetParam().rotate90 ? "1" : "0"}};
    }
};

TEST_P(ReadCutterAnswers, StoreWhatTheWholeAnswerGivesOrNothingAndSayWhatCame)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.name);
        std::string whole;
        for (const std::string& p : a.pieces)
            whole += p;
        std::unique_ptr<loopback::Listener> network;
        std::unique_ptr<plottertest::CutterPeer> serial;
        if (GetParam().network) {
            network = std::make_unique<loopback::Listener>(loopback::Listener::kReadAll, 300,
                                                           loopback::Listener::Replies{{"OH;", whole}});
            if (a.pieces.size() > 1)
                network->AnswerInPieces(a.pieces[0].size(), a.pauseMs);
            if (a.linkEnds)
                network->EndAfterAnswer();
            ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                                {"TcpPort", std::to_string(network->port)}}));
        } else {
            plottertest::CutterPeer::Answer answer{a.pieces, 0, a.pauseMs, a.linkEnds};
            serial = std::make_unique<plottertest::CutterPeer>(
                "OH;", std::vector<plottertest::CutterPeer::Answer>(5, answer));
            ASSERT_FALSE(serial->slave.empty());
            ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "1"}, {"PortName", serial->slave}}));
        }
        doc.rollSize[0] = 5000;
        doc.rollSize[1] = 600;
        doc.segmSize[0] = 1200;
        doc.segmSize[1] = 300;
        guitest::MessageRecorder told;
        guitest::ClickButton(frame, 10063);
        if (a.read) {
            EXPECT_TRUE(told.shown.empty()) << told.shown.front();
            EXPECT_FLOAT_EQ(doc.rollSize[0], 584);
            EXPECT_FLOAT_EQ(doc.rollSize[1], 1000);
        } else {
            ASSERT_EQ(told.shown.size(), 1u) << "the user is told";
            EXPECT_NE(told.shown[0].find(a.said), std::string::npos) << told.shown[0];
            EXPECT_FLOAT_EQ(doc.rollSize[0], 5000) << "nothing stored";
            EXPECT_FLOAT_EQ(doc.rollSize[1], 600);
            EXPECT_FLOAT_EQ(doc.segmSize[0], 1200);
            EXPECT_FLOAT_EQ(doc.segmSize[1], 300);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ReadCutterAnswers,
                         testing::Values(ReadCase{false, true}, ReadCase{false, false}, ReadCase{true, true},
                                         ReadCase{true, false}),
                         [](const testing::TestParamInfo<ReadCase>& i) {
                             return std::string(i.param.network ? "Network" : "Serial") +
                                    (i.param.rotate90 ? "Rotate90" : "");
                         });

// "Read cutter" on a Roland GX-24, which answers the media query on its serial line only: on the
// network and the file port the user is told, naming the port the cutter is on, and nothing goes
// out; on the serial line the query is asked and the answer read. Twice each, as a user tries again.
class ReadCutterGx24 : public guitest::CutterFrameTest {
protected:
    Keys ExtraKeys() const override { return {{"Manufacturer", "Roland"}, {"PlotterName", "Roland GX-24"}}; }
};

TEST_F(ReadCutterGx24, NamesThePortTheCutterIsOn)
{
    Open(guitest::Fixture("svg/stylesheet-classes.svg"));
    loopback::Listener network(loopback::Listener::kReadAll, 300, loopback::Listener::Replies{{"OH;", "0,0,23360,40000\r"}});
    const wxString file = home + "/cutter.hpgl";
    struct Link {
        const char* port;
        std::vector<std::pair<wxString, wxString>> keys;
    };
    const Link links[] = {
        {"TCP/IP-port", {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                         {"TcpPort", std::to_string(network.port)}}},
        {"file-port", {{"DeviceType", "6"}, {"PortName", file}}},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.port);
        ASSERT_TRUE(guitest::SetConfigKeys(link.keys));
        for (int time = 0; time < 2; ++time) {
            guitest::MessageRecorder told;
            guitest::ClickButton(frame, 10063);
            ASSERT_EQ(told.shown.size(), 1u) << "the user is told once";
            EXPECT_EQ(told.shown[0], "Polling vinylsize directly on the " + std::string(link.port) +
                                         " is not supported on this device.\n\nTo be able to read the vinyl-size, "
                                         "use the serial-port.");
            EXPECT_EQ(told.shown[0].find("USB"), std::string::npos) << told.shown[0];
        }
    }
    EXPECT_EQ(network.Settled(500).find("OH"), std::string::npos) << "nothing was asked";
    EXPECT_EQ(guitest::ReadBytes(file).find("OH"), std::string::npos);

    // On the serial line it is asked, and the roll read.
    plottertest::CutterPeer::Answer answer{{"0,0,23360,40000\r"}, 0, 0, false};
    plottertest::CutterPeer serial("OH;", std::vector<plottertest::CutterPeer::Answer>(5, answer));
    ASSERT_FALSE(serial.slave.empty());
    ASSERT_TRUE(guitest::SetConfigKeys({{"DeviceType", "1"}, {"PortName", serial.slave}}));
    for (int time = 0; time < 2; ++time) {
        doc.rollSize[0] = doc.rollSize[1] = 100;
        guitest::MessageRecorder told;
        guitest::ClickButton(frame, 10063);
        EXPECT_TRUE(told.shown.empty()) << told.shown.front();
        EXPECT_FLOAT_EQ(doc.rollSize[0], 584);
        EXPECT_FLOAT_EQ(doc.rollSize[1], 1000);
    }
}

// ---- the roll read, as a roll typed ----

using roll::Cutter;
using roll::Link;

// A cutter that answers the media query with the roll it holds, 5 m along the feed and 600 mm across.
class ReadRoll : public roll::Roll, public testing::WithParamInterface<Cutter> {
protected:
    Cutter TheCutter() const override { return GetParam(); }
    double RollAlong() const override { return 5000; }
    bool Rotated() const { return GetParam().rotate90; }
    // Read cutter from the side panel; what the user was told.
    std::vector<std::string> ReadTheCutter()
    {
        boxes.Take();
        guitest::ClickButton(frame, 10063);
        return boxes.Take();
    }
    int Across() const { return Rotated() ? 1 : 0; }
};

// With the weed frame on, the roll read lays out tiles that fit it with their frame (596 mm of a
// 600 mm roll, as the same roll typed into the side panel gives), and cutting them asks nothing:
// every cut, frame and knife included, lies on the roll.
TEST_P(ReadRoll, TheTilesOfARollReadFitItWithTheirWeedFrame)
{
    SetKeys({{"WeedFrame", "1"}});
    OpenSheet(1200, 599);
    doc->rollSize[Across()] = 300;
    const std::vector<std::string> said = ReadTheCutter();
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_FLOAT_EQ(doc->rollSize[Across()], 600);
    EXPECT_FLOAT_EQ(doc->segmSize[Across()], 600 - 2 * doc->weedFrameDistans) << "as the roll typed gives";
    Take();
    guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
    Menu(ID_CUT);
    Piece("the banner's tiles");
    EXPECT_EQ(boxes.mediaQuestions, 0) << (boxes.shown.empty() ? std::string() : boxes.shown.front());
    ASSERT_FALSE(model->pieces.empty());
    for (const media::Piece& p : model->pieces)
        EXPECT_LE(p.across1 / 40.0, 600 + 2 * 0.25 + 0.05) << p.what << ": the frame lies on the roll";
}

// A tile size typed and locked stays when the roll is read: the roll is taken, the tiles keep the
// size the user locked, and the lock stays ticked.
TEST_P(ReadRoll, ALockedTileSizeStaysWhenTheRollIsRead)
{
    OpenSheet(1200, 599);
    PanelShowsOffset(false);
    guitest::TypeInto(PanelField(Rotated() ? 10053 : 10054), "300", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc->segmSize[Across()], 300);
    auto* lock = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(10057, frame));
    ASSERT_NE(lock, nullptr);
    guitest::ClickOn(lock);
    guitest::Pump(3000, [&] { return doc->lockedTilesize != 0; });
    ASSERT_TRUE(doc->lockedTilesize);
    const float tile[2] = {doc->segmSize[0], doc->segmSize[1]};
    doc->rollSize[Across()] = 300;
    const std::vector<std::string> said = ReadTheCutter();
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_FLOAT_EQ(doc->rollSize[Across()], 600) << "the roll is taken";
    EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]) << "the locked tile size stays";
    EXPECT_FLOAT_EQ(doc->segmSize[1], tile[1]);
    EXPECT_TRUE(lock->GetValue());
    EXPECT_TRUE(doc->lockedTilesize);
}

INSTANTIATE_TEST_SUITE_P(
    Cutters, ReadRoll,
    testing::Values(Cutter{"GenericSerialRotate90", "Generic", "HP-GL cutter 600 mm", Link::kSerial, true},
                    Cutter{"GenericSerial", "Generic", "HP-GL cutter 600 mm", Link::kSerial, false},
                    Cutter{"RolandNetworkRotate90", "Roland", "Roland GX-300", Link::kNetwork, true},
                    Cutter{"RolandNetwork", "Roland", "Roland GX-300", Link::kNetwork, false}),
    [](const testing::TestParamInfo<Cutter>& i) { return std::string(i.param.name); });

}  // namespace
