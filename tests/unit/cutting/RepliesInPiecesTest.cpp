// Cutters answer in pieces: the media size that Read cutter asks for and the marks a Teneth cutter
// reads back arrive split after any byte, with the cutter pausing up to a second between the
// pieces, on a network cutter's connection and on a serial line. What is stored and cut is what the
// answer in one piece gives. Each run draws its pauses from a new seed, printed; ORVANE_PIECES_SEED
// gives one back.
#include "../device/CutterPeer.h"
#include "CutJobSupport.h"
#include "LoopbackCutter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using cutjob::CutFrame;
using cutjob::Fixture;
using cutjob::JobKeys;
using cutjob::Keys;

namespace {

uint32_t DrawSeed(const char* test)
{
    const char* given = std::getenv("ORVANE_PIECES_SEED");
    const uint32_t seed = given ? uint32_t(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << test << ": seed " << seed << " (ORVANE_PIECES_SEED=" << seed << " runs it again)" << std::endl;
    return seed;
}

// One way the cutter answers: in one piece (split at its length), or split after `at` bytes with a
// pause before the rest.
struct Split {
    std::size_t at;
    int pauseMs;
};

// Every split of the answer, each with a pause of up to a second, and the answer whole first.
std::vector<Split> EverySplit(std::size_t length, std::mt19937& rng)
{
    std::vector<Split> splits = {{length, 0}};
    for (std::size_t at = 1; at < length; ++at)
        splits.push_back({at, int(rng() % 1001)});
    return splits;
}

struct Link {
    const char* name;
    bool network;
};
const Link kLinks[] = {{"network", true}, {"serial", false}};

// A cutter on either link that answers the question with the answer, split as asked, as often as it
// is asked (on a serial line up to `times` times). With linkEnds its link ends after the answer: the
// network cutter closes its side of the connection, the serial line hangs up.
struct AnsweringCutter {
    AnsweringCutter(bool network, const std::string& question, const std::string& answer, Split split, int times = 1,
                    bool linkEnds = false)
        : listener(loopback::Listener::kReadAll, 0, {{question, answer}}),
          peer(question, std::vector<plottertest::CutterPeer::Answer>(
                             std::size_t(times),
                             {split.at < answer.size()
                                  ? std::vector<std::string>{answer.substr(0, split.at), answer.substr(split.at)}
                                  : std::vector<std::string>{answer},
                              0, split.pauseMs, linkEnds})),
          network(network)
    {
        listener.AnswerInPieces(split.at, split.pauseMs);
        if (linkEnds)
            listener.EndAfterAnswer();
    }
    Keys Port() const
    {
        if (network)
            return {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                    {"TcpPort", std::to_string(listener.port)}};
        return {{"DeviceType", "1"}, {"PortName", peer.slave}};
    }
    loopback::Listener listener;
    plottertest::CutterPeer peer;
    bool network;
};

Keys With(Keys keys, const Keys& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// ---- Read cutter ----

struct MediaRead {
    bool read = false;
    float roll[2] = {0, 0};
    std::string asked;
};

// A cutter whose media size Read cutter asks for, and its answer for a roll 600 mm across and 5 m
// along the feed.
struct MediaFamily {
    const char* manufacturer;
    const char* model;
    std::string answer;
    bool network;  // the program asks it over TCP/IP too
};

// The command's own steps: the cutter (a Roland GX-300 unless said) asked for its media.
MediaRead ReadMedia(const AnsweringCutter& cutter, const char* manufacturer = "Roland",
                    const char* model = "Roland GX-300")
{
    Fixture f(JobKeys(With(cutter.Port(), {{"Manufacturer", manufacturer}, {"PlotterName", model}})));
    f.doc->rollSize[0] = 11;
    f.doc->rollSize[1] = 22;
    MediaRead r;
    {
        cPlotter device(f.doc.get());
        device.LoadDriverDefinition(manufacturer, model);
        device.UseUserWaits();
        device.BeginJob();
        r.read = device.PollMediaSize();
        device.FinishJob();
    }
    r.roll[0] = f.doc->rollSize[0];
    r.roll[1] = f.doc->rollSize[1];
    return r;
}

TEST(RepliesInPieces, ReadCutterStoresWhatTheWholeAnswerGives)
{
    std::mt19937 rng(DrawSeed("ReadCutter"));
    // A line end closes the HP-GL answer, the "%" after its fields a Mutoh Ultima's (which the
    // program asks on a serial line only).
    const MediaFamily families[] = {{"Roland", "Roland GX-300", "0,0,24000,200000\r", true},
                                    {"Mutoh", "Mutoh Ultima SC-1000", "%3 1 24000 200000 7%\r", false}};
    for (const Link& link : kLinks) {
        // Every split is read to the answer's end on the connection it came on.
        for (const MediaFamily& family : families) {
            if (link.network && !family.network)
                continue;
            for (const Split& s : EverySplit(family.answer.size(), rng)) {
                SCOPED_TRACE(std::string(link.name) + ", " + family.model + ": split after " + std::to_string(s.at) +
                             " bytes, pause " + std::to_string(s.pauseMs) + " ms");
                AnsweringCutter cutter(link.network, "OH;", family.answer, s);
                const MediaRead r = ReadMedia(cutter, family.manufacturer, family.model);
                EXPECT_TRUE(r.read);
                EXPECT_FLOAT_EQ(r.roll[0], 600);
                EXPECT_FLOAT_EQ(r.roll[1], 5000);
                // Asked once: the answer was read whole on the connection it came on.
                if (link.network)
                    EXPECT_EQ(cutjob::Count(cutter.listener.Settled(), "OH;"), 1u);
                else
                    EXPECT_EQ(cutter.peer.Queries(), 1);
            }
        }
        // An answer whose end never comes (no line end, no ";") may be any part of a size: nothing
        // is stored, however it came.
        for (int i = 0; i < 3; ++i) {
            const std::string bare = "0,0,24000,200000";
            const Split s{1 + rng() % (bare.size() - 1), int(rng() % 1001)};
            SCOPED_TRACE(std::string(link.name) + ", no end: split after " + std::to_string(s.at) + " bytes, pause " +
                         std::to_string(s.pauseMs) + " ms");
            AnsweringCutter cutter(link.network, "OH;", bare, s);
            const MediaRead r = ReadMedia(cutter);
            EXPECT_FALSE(r.read);
            EXPECT_FLOAT_EQ(r.roll[0], 11);
            EXPECT_FLOAT_EQ(r.roll[1], 22);
        }
    }
}

// A cutter that pauses longer than a moment in the middle of its answer (2.6 s), or answers with
// the HP-GL terminator, decimals or CR LF: what is stored is what the whole answer gives. One
// whose link ends in the middle of it stores nothing.
TEST(RepliesInPieces, ReadCutterWaitsOutAPauseAndRefusesAnAnswerCutShort)
{
    const struct {
        const char* name;
        std::string answer;
        Split split;
        bool linkEnds;
        bool read;
    } cases[] = {
        {"a pause of 2.6 s", "0,0,24000,200000\r", {9, 2600}, false, true},
        {"the terminator", "0,0,24000,200000;", {100, 0}, false, true},
        {"decimals", "0,0,24000.0,200000.0\r", {100, 0}, false, true},
        {"CR LF", "0,0,24000,200000\r\n", {100, 0}, false, true},
        {"the link ending", "0,0,24000,2000", {100, 0}, true, false},
    };
    for (const Link& link : kLinks)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(link.name) + ", " + c.name);
            AnsweringCutter cutter(link.network, "OH;", c.answer, c.split, 1, c.linkEnds);
            const MediaRead r = ReadMedia(cutter);
            EXPECT_EQ(r.read, c.read);
            EXPECT_FLOAT_EQ(r.roll[0], c.read ? 600 : 11);
            EXPECT_FLOAT_EQ(r.roll[1], c.read ? 5000 : 22);
        }
}

// Answers that give no usable size store nothing: the roll stays as it was and the reply is kept
// for the message.
TEST(RepliesInPieces, AnAnswerWithoutAUsableSizeStoresNothing)
{
    const char* const answers[] = {"0,0,24000\r",      "0,0,24000,0\r",       "0,0,0,200000\r",  "0,0,24000,-5\r",
                                   "0,0,k24,200000\r", "a,b,c,d\r",           ",,,\r",           "\r"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        // Every try gets the same answer.
        AnsweringCutter cutter(false, "OH;", answer, {std::string(answer).size(), 0}, 5);
        const MediaRead r = ReadMedia(cutter);
        EXPECT_FALSE(r.read);
        EXPECT_FLOAT_EQ(r.roll[0], 11);
        EXPECT_FLOAT_EQ(r.roll[1], 22);
    }
}

// ---- the marks a Teneth cutter reads back ----

// The job a Teneth cutter gets for a sheet with printed marks, its reading answered as the cutter
// answers it; empty when the job failed.
std::string TenethJob(const AnsweringCutter& cutter, std::vector<std::string>* messages)
{
    Fixture f(JobKeys(With(cutter.Port(), {{"Manufacturer", "Teneth"}, {"PlotterName", "Teneth TN-720"}})));
    CutFrame frame;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    f.MarkedSheet();
    f.doc->contourCutRequest = 1;
    bool failed;
    {
        cCut cut(f.doc.get());
        cut.ProcessJob();
        failed = cut.GetDevice()->HasCommError();
    }
    *messages = frame.messages;
    if (failed)
        return std::string();
    return cutter.network ? const_cast<loopback::Listener&>(cutter.listener).Settled()
                          : const_cast<plottertest::CutterPeer&>(cutter.peer).Received();
}

TEST(RepliesInPieces, TenethCutsWhatTheWholeReadingGives)
{
    std::mt19937 rng(DrawSeed("Teneth"));
    // A sheet printed 1.64 degrees askew.
    const std::string answer = "P1:400,400;P2:4400,400;P3:4400,3200;P4:480,3200;OVER;";
    for (const Link& link : kLinks) {
        std::string whole;
        for (const Split& s : EverySplit(answer.size(), rng)) {
            SCOPED_TRACE(std::string(link.name) + ": split after " + std::to_string(s.at) + " bytes, pause " +
                         std::to_string(s.pauseMs) + " ms");
            AnsweringCutter cutter(link.network, "GP;", answer, s);
            std::vector<std::string> messages;
            const std::string job = TenethJob(cutter, &messages);
            EXPECT_TRUE(messages.empty()) << messages.front();
            ASSERT_NE(job.find("GP;"), std::string::npos) << job;
            ASSERT_NE(job.find("PD"), std::string::npos) << job;
            if (whole.empty())
                whole = job;
            EXPECT_EQ(job, whole) << "the reading in pieces turns and places the job as the whole reading does";
        }
    }
}

// The Teneth reading as cutters answer it: with decimals, with CR LF after it, with a pause of
// 2.6 s in the middle: the job turned and placed as the whole reading gives it. A reading whose
// link ends in the middle (or whose end never comes) cuts nothing, and the user hears what came.
TEST(RepliesInPieces, TenethWaitsOutAPauseAndRefusesAReadingCutShort)
{
    const std::string answer = "P1:400,400;P2:4400,400;P3:4400,3200;P4:480,3200;OVER;";
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.name);
        std::vector<std::string> messages;
        std::string whole;
        {
            AnsweringCutter cutter(link.network, "GP;", answer, {answer.size(), 0});
            whole = TenethJob(cutter, &messages);
            ASSERT_NE(whole.find("PD"), std::string::npos) << whole;
        }
        const struct {
            const char* name;
            std::string answer;
            Split split;
        } same[] = {
            {"decimals", "P1:400.0,400.0;P2:4400.0,400.0;P3:4400.0,3200.0;P4:480.0,3200.0;OVER;", {1000, 0}},
            {"CR", answer + "\r", {1000, 0}},
            {"CR LF", answer + "\r\n", {1000, 0}},
            {"a pause of 2.6 s", answer, {30, 2600}},
        };
        for (const auto& c : same) {
            SCOPED_TRACE(c.name);
            AnsweringCutter cutter(link.network, "GP;", c.answer, c.split);
            const std::string job = TenethJob(cutter, &messages);
            EXPECT_TRUE(messages.empty()) << messages.front();
            EXPECT_EQ(job, whole) << "the reading turns and places the job as the whole reading does";
        }
        // Cut short after the fourth mark's first number (the numbers there would turn the job), its
        // link ending there or its end never coming.
        const std::string cut = "P1:400,400;P2:4400,400;P3:4400,3200;P4:480,32";
        for (const bool linkEnds : {true, false}) {
            SCOPED_TRACE(linkEnds ? "the link ending" : "the end never coming");
            AnsweringCutter cutter(link.network, "GP;", cut, {1000, 0}, 1, linkEnds);
            const std::string job = TenethJob(cutter, &messages);
            EXPECT_EQ(job.find("PD"), std::string::npos) << "nothing is cut: " << job;
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("Detection failed."), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(cut), std::string::npos) << "the user hears what came: " << messages[0];
        }
    }
}

} // namespace
