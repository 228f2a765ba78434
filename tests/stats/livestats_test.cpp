// The live consumer: both windows, the events that restart them, limits as fed.
#include "livestats.h"

#include <gtest/gtest.h>

namespace {

// Answer code 18 is the default. The limits are 1000 +10/-10, so 1011 and above count as above and
// 989 and below as below.
MeasurementSample sample(std::int32_t val, std::uint16_t code = 18) {
    MeasurementSample s;
    s.responseCode = code;
    s.record.VAL = val;
    s.setpoint = 1000;
    s.upperLimit = 1010;
    s.lowerLimit = 990;
    s.hasUpperLimit = s.hasLowerLimit = true;
    return s;
}

TEST(LiveStats, LastNWindowSlidesAndSinceWindowRestartsOnResetAndRun) {
    LiveStats stats;
    stats.SetWindowSize(3);
    // With a window of 3, only 1001, 1002 and 1003 remain in it: mean 1002.
    for (std::int32_t v : {980, 1000, 1020, 1001, 1002, 1003})
        stats.OnSample(sample(v));
    StatSnapshot last = stats.Snapshot(StatWindow::LastN);
    EXPECT_EQ(last.figures.n, 3u);
    EXPECT_DOUBLE_EQ(last.figures.mean, 1002.0);
    EXPECT_EQ(last.figures.min, 1001);
    EXPECT_EQ(last.figures.max, 1003);
    EXPECT_EQ(last.figures.above, 0u); // 1020 has left the window
    StatSnapshot since = stats.Snapshot(StatWindow::SinceReset);
    // Since the last reset all six samples count: 1020 is above 1010 and 980 is below 990.
    EXPECT_EQ(since.figures.n, 6u);
    EXPECT_EQ(since.figures.above, 1u);
    EXPECT_EQ(since.figures.below, 1u);
    EXPECT_EQ(since.limits.upper, 1010);

    FeedEvent reset;
    reset.kind = FeedEventKind::StatisticsReset;
    // A statistics reset empties only the since-reset window; the last-N window keeps its three
    // values.
    stats.OnEvent(reset);
    EXPECT_EQ(stats.Snapshot(StatWindow::SinceReset).figures.n, 0u);
    EXPECT_EQ(stats.Snapshot(StatWindow::LastN).figures.n, 3u);

    // Answer code 8 is counted for VAL.
    stats.OnSample(sample(1005, 8));
    stats.OnSample(sample(1005, 0)); // no measurement response: not counted
    EXPECT_EQ(stats.Snapshot(StatWindow::SinceReset).figures.n, 1u);
    FeedEvent video;
    video.kind = FeedEventKind::CycleStarted;
    video.number = 2; // VIDEO is no RUN start
    stats.OnEvent(video);
    EXPECT_EQ(stats.Snapshot(StatWindow::SinceReset).figures.n, 1u);
    FeedEvent run = video;
    run.number = 1;
    // CycleStarted with number 1 is a RUN start and restarts the since-reset window.
    stats.OnEvent(run);
    EXPECT_EQ(stats.Snapshot(StatWindow::SinceReset).figures.n, 0u);
}

TEST(LiveStats, WindowSizeIsClampedAndHistogramCountsTheWindow) {
    LiveStats stats;
    EXPECT_EQ(stats.WindowSize(), 1000u);
    // A size of 0 is raised to 2, and a size above the maximum is lowered to kMaxWindow.
    stats.SetWindowSize(0);
    EXPECT_EQ(stats.WindowSize(), 2u);
    stats.SetWindowSize(5000000);
    EXPECT_EQ(stats.WindowSize(), LiveStats::kMaxWindow);
    stats.SetWindowSize(10);
    for (int i = 0; i < 25; ++i)
        stats.OnSample(sample(990 + i));
    const StatSnapshot s = stats.Snapshot(StatWindow::LastN);
    std::uint64_t total = 0;
    for (auto b : s.histogram.bins)
        total += b;
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(s.figures.min, 1005);
    EXPECT_EQ(s.figures.max, 1014);
    EXPECT_EQ(s.figures.above, 4u); // 1011..1014
}

} // namespace

namespace {

TEST(LiveStats, MasterAndSlaveFromTheAnswersThatCarryThemWithoutLimits) {
    LiveStats stats;
    for (int i = 0; i < 6; ++i) {
        // Odd i gives answer code 18, even i gives 8.
        MeasurementSample s = sample(1000 + i, i % 2 ? 18 : 8);
        s.record.MA = 4000 + i;
        s.record.SL = 6000 - i;
        stats.OnSample(s);
    }
    // Answers 18 came at i = 1, 3, 5.
    const StatSnapshot ma = stats.Snapshot(StatWindow::SinceReset, StatSeries::Master);
    EXPECT_EQ(ma.figures.n, 3u);
    // Only code 18 answers count for MA: 4001, 4003 and 4005, with mean 4003.
    EXPECT_DOUBLE_EQ(ma.figures.mean, 4003.0);
    // The master series carries no limits, so there is no Cp and nothing above or below.
    EXPECT_FALSE(ma.figures.cp);
    EXPECT_EQ(ma.figures.above + ma.figures.below, 0u);
    const StatSnapshot sl = stats.Snapshot(StatWindow::LastN, StatSeries::Slave);
    // The slave values from code 18 answers are 5999, 5997 and 5995. The default window of 1000
    // holds them all.
    EXPECT_EQ(sl.figures.min, 5995);
    EXPECT_EQ(sl.figures.max, 5999);
    // VAL still counts all six answers, since code 8 counts for it.
    EXPECT_EQ(stats.Snapshot(StatWindow::LastN).figures.n, 6u);
}

} // namespace
