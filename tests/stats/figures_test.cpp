// The figures against values worked out here independently, and the edge cases.
#include "figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

StatLimits limits(std::int32_t setpoint, std::int32_t up, std::int32_t down) {
    StatLimits l;
    l.setpoint = setpoint;
    l.upper = setpoint + up;
    l.lower = setpoint - down;
    l.hasUpper = l.hasLower = l.hasSetpoint = true;
    return l;
}

// Ten values around 50 mm; mean 50001.0, deviations -5,-3,-2,-1,0,0,1,2,3,5 -> sum of squares
// 78, sample variance 78/9, sigma 2.94392...; limits 50000 +6/-4: Cp = 10/(6 sigma),
// Cpk = min(50006-50001, 50001-49996)/(3 sigma) = 5/(3 sigma); above 50006: none; below
// 49996: 49996 is on the limit (inside), none... plus two values put outside on purpose.
TEST(StatFigures, FixedSetAgainstHandComputedValues) {
    const std::vector<std::int32_t> v = {49996, 49998, 49999, 50000, 50001,
                                         50001, 50002, 50003, 50004, 50006};
    const StatLimits l = limits(50000, 6, 4);
    const StatFigures f = FiguresOf(v.data(), v.size(), l);
    const double sigma = std::sqrt(78.0 / 9.0);
    EXPECT_EQ(f.n, 10u);
    EXPECT_DOUBLE_EQ(f.mean, 50001.0);
    EXPECT_NEAR(f.sigma, sigma, 1e-12);
    EXPECT_EQ(f.min, 49996);
    EXPECT_EQ(f.max, 50006);
    EXPECT_EQ(f.range, 10);
    ASSERT_TRUE(f.cp && f.cpk);
    EXPECT_NEAR(*f.cp, 10.0 / (6.0 * sigma), 1e-12);
    EXPECT_NEAR(*f.cpk, 5.0 / (3.0 * sigma), 1e-12);
    EXPECT_EQ(f.above, 0u); // a value on a limit is inside
    EXPECT_EQ(f.below, 0u);

    // Limits 50000 +3/-1: above 50003 are 50004, 50006; below 49999 are 49996, 49998.
    const StatFigures g = FiguresOf(v.data(), v.size(), limits(50000, 3, 1));
    EXPECT_EQ(g.above, 2u);
    EXPECT_EQ(g.below, 2u);
    EXPECT_DOUBLE_EQ(g.shareAbove, 0.2);
    EXPECT_DOUBLE_EQ(g.shareBelow, 0.2);
    EXPECT_NEAR(*g.cpk, 2.0 / (3 * sigma), 1e-12); // 2 µm to either limit
    EXPECT_EQ(FigureMm(f.mean, f.n), "50.0010");
    EXPECT_EQ(FigurePercent(g.shareAbove, g.n), "20.00");
}

TEST(StatFigures, EdgeCasesLeaveCpEmptyNeverInfiniteOrNaN) {
    struct Case {
        const char *name;
        std::vector<std::int32_t> values;
        bool upper, lower;
    } cases[] = {
        {"empty", {}, true, true},
        {"one value", {50000}, true, true},
        {"sigma 0", {50000, 50000, 50000}, true, true},
        {"no upper limit", {49999, 50000, 50001}, false, true},
        {"no lower limit", {49999, 50000, 50001}, true, false},
    };
    for (const Case &c : cases) {
        StatLimits l = limits(50000, 5, 5);
        l.hasUpper = c.upper;
        l.hasLower = c.lower;
        const StatFigures f = FiguresOf(c.values.data(), c.values.size(), l);
        EXPECT_FALSE(f.cp) << c.name;
        EXPECT_FALSE(f.cpk) << c.name;
        EXPECT_EQ(FigureIndex(f.cp), "") << c.name;
        EXPECT_TRUE(std::isfinite(f.mean) && std::isfinite(f.sigma)) << c.name;
        if (c.values.empty()) {
            EXPECT_EQ(FigureMm(f.mean, f.n), "") << c.name;
        }
    }
    const std::vector<std::int32_t> one = {-7};
    const StatFigures f = FiguresOf(one.data(), 1, limits(0, 5, 5));
    EXPECT_EQ(f.n, 1u);
    EXPECT_EQ(f.mean, -7.0);
    EXPECT_EQ(f.sigma, 0.0);
    EXPECT_EQ(f.range, 0);
    EXPECT_EQ(f.below, 1u);
}

// 10^8 values of 50 mm ± 1 µm: mean and sigma keep every digit. The naive double sums lose
// the sigma entirely at this size (5e4^2 * 1e8 = 2.5e17 > 2^53).
TEST(StatFigures, HugeCountKeepsPrecision) {
    StatAccumulator acc;
    const StatLimits l = limits(50000, 1, 1);
    const std::uint64_t n = 100000000;
    for (std::uint64_t i = 0; i < n; ++i)
        acc.Add(i % 2 ? 50001 : 49999, l);
    const StatFigures f = MakeFigures(acc, l);
    EXPECT_EQ(f.n, n);
    EXPECT_DOUBLE_EQ(f.mean, 50000.0);
    // Population variance 1, sample variance n/(n-1).
    EXPECT_NEAR(f.sigma, std::sqrt(double(n) / double(n - 1)), 1e-12);
    ASSERT_TRUE(f.cp);
    EXPECT_NEAR(*f.cp, 2.0 / (6.0 * f.sigma), 1e-12);
}

TEST(StatFigures, SlidingRemovalIsExact) {
    ExactSums sums;
    for (int i = 0; i < 1000000; ++i)
        sums.Add(2000000000 - (i % 3));
    for (int i = 0; i < 1000000 - 2; ++i)
        sums.Remove(2000000000 - (i % 3));
    // Left: the values of i = 999998 and 999999: 2000000000 - 2 and 2000000000 - 0.
    EXPECT_EQ(sums.Count(), 2u);
    EXPECT_EQ(sums.Mean(), 1999999999.0L);
    EXPECT_NEAR(static_cast<double>(sums.Sigma()), std::sqrt(2.0), 1e-12);
}

TEST(StatFigures, HistogramCoversLimitsAndCountsEveryValue) {
    const std::vector<std::int32_t> v = {49990, 50000, 50000, 50010, 80000, -5};
    const StatLimits l = limits(50000, 20, 20);
    const Histogram h = HistogramOf(v.data(), v.size(), l, 40);
    std::uint64_t total = 0;
    for (auto b : h.bins)
        total += b;
    EXPECT_EQ(total, v.size());
    EXPECT_LE(h.low, l.lower);
    EXPECT_GE(h.low + h.width * h.bins.size(), l.upper);
}

} // namespace
