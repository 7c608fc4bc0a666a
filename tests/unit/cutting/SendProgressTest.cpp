// What the cut's progress dialog shows while a job goes out: the part taken and the time left.
#include "cutting/SendProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sample {
    uint64_t taken;
    int64_t ms;
};

struct ProgressCase {
    const char* name;
    uint64_t total;
    std::vector<Sample> samples;
    int steps;
    const char* text;
};

class SendProgressCases : public testing::TestWithParam<ProgressCase> {};

TEST_P(SendProgressCases, ShowsThePartTakenAndTheTimeLeft)
{
    cSendProgress p;
    for (const Sample& s : GetParam().samples)
        p.Update(s.taken, GetParam().total, s.ms);
    EXPECT_EQ(p.Steps(), GetParam().steps);
    EXPECT_EQ(p.Text(), GetParam().text);
}

constexpr uint64_t kKB = 1024, kMB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Transfers, SendProgressCases,
    testing::Values(
        // 23 KB taken in 2 s of a 109.4 KB job: 86.4 KB at 11.5 KB/s.
        ProgressCase{"Kilobytes", uint64_t(109.4 * kKB), {{0, 5000}, {23 * kKB, 7000}}, 210,
                     "Sending the job to the cutter: 23.00 of 109.40 KB, about 8 s left"},
        // The pace starts with the transfer, not with the job: 1 MB a minute, 3.5 MB to go.
        ProgressCase{"MinutesFromTheTransfersStart", 4 * kMB + kMB / 2, {{0, 300000}, {kMB, 360000}}, 222,
                     "Sending the job to the cutter: 1.00 of 4.50 MB, about 3 min 30 s left"},
        ProgressCase{"Hours", 100 * kMB, {{0, 0}, {kMB, 60000}}, 10,
                     "Sending the job to the cutter: 1.00 of 100.00 MB, about 1 h 39 min left"},
        // Less than a second of sending says no time yet; nothing taken neither.
        ProgressCase{"TooEarly", 100 * kKB, {{0, 0}, {50 * kKB, 900}}, 500,
                     "Sending the job to the cutter: 50.00 of 100.00 KB"},
        ProgressCase{"NothingTakenYet", 100 * kKB, {{0, 0}, {0, 4000}}, 0,
                     "Sending the job to the cutter: 0.00 of 100.00 KB"},
        ProgressCase{"AllTaken", 100 * kKB, {{0, 0}, {100 * kKB, 4000}}, 1000,
                     "Sending the job to the cutter: 100.00 of 100.00 KB"}),
    [](const testing::TestParamInfo<ProgressCase>& i) { return std::string(i.param.name); });

// A new transfer (another total) measures its own pace.
TEST(SendProgress, ANewTransferStartsItsOwnPace)
{
    cSendProgress p;
    p.Update(0, 10 * kKB, 0);
    p.Update(10 * kKB, 10 * kKB, 100);
    p.Update(0, 100 * kKB, 60000);
    p.Update(10 * kKB, 100 * kKB, 62000);
    EXPECT_EQ(p.SecondsLeft(), 18);
}

}  // namespace
