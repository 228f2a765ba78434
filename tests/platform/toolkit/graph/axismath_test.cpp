// Axis arithmetic: nice tick steps, autoscale ranges, labels and the value/pixel mapping.
#include "axismath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tkaxis;

TEST(AxisMath, NiceStepRoundsUpToOneTwoOrFive) {
    struct Case {
        double raw, nice;
    } cases[] = {{0.7, 1.0},   {1.0, 1.0},     {1.2, 2.0},       {2.0, 2.0},
                 {2.1, 5.0},   {5.0, 5.0},     {5.1, 10.0},      {0.013, 0.02},
                 {1234, 2000}, {204.8, 500.0}, {0.1 + 0.2, 0.5}, {1e-7, 1e-7}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(niceStep(c.raw), c.nice) << c.raw;
    // Nonsense input still gives a usable step.
    EXPECT_DOUBLE_EQ(niceStep(0.0), 1.0);
    EXPECT_DOUBLE_EQ(niceStep(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(AxisMath, NiceTicksCoverTheRangeWithinTheLimit) {
    struct Case {
        double min, max;
        int maxTicks;
        double minStep;
        double first, step;
        int count, precision;
    } cases[] = {
        {0, 1024, 6, 0, 0, 200, 6, 0}, // CCD line of 1024 pixels: 0..1000
        {0, 2048, 8, 0, 0, 500, 5, 0}, // 2048 pixels with room for 8 labels
        {0, 1, 6, 0, 0, 0.2, 6, 1},    // bar graph y-axis
        {48, 52, 5, 0, 48, 1, 5, 0},   // zoomed mm chart
        {-0.35, 0.35, 8, 0, -0.3, 0.1, 7, 1},
        {49.99, 50.01, 6, 0.1, 50.0, 0.1, 1, 1}, // one digit fixed: no repeated labels
        {0, 100, 2, 0, 0, 100, 2, 0},
        {1.0, 1024.0, 6, 0, 200, 200, 5, 0}, // video x-axis from pixel 1
    };
    for (const Case &c : cases) {
        const Ticks t = niceTicks(c.min, c.max, c.maxTicks, c.minStep);
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " max " << c.maxTicks);
        EXPECT_NEAR(t.first, c.first, 1e-9);
        EXPECT_NEAR(t.step, c.step, 1e-12);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.precision, c.precision);
        EXPECT_LE(t.count, std::max(c.maxTicks, 2));
        for (int i = 0; i < t.count; ++i) {
            EXPECT_GE(t.value(i), c.min - 1e-9);
            EXPECT_LE(t.value(i), c.max + 1e-9);
        }
    }
    // The tick at zero is exactly zero, not a crumb of summed steps.
    EXPECT_EQ(niceTicks(-0.35, 0.35, 8).value(3), 0.0);
}

TEST(AxisMath, NiceTicksOfUnusableRangesAreEmpty) {
    EXPECT_EQ(niceTicks(5, 5, 6).count, 0);
    EXPECT_EQ(niceTicks(6, 5, 6).count, 0);
    EXPECT_EQ(niceTicks(0, std::numeric_limits<double>::infinity(), 6).count, 0);
    EXPECT_EQ(niceTicks(std::numeric_limits<double>::quiet_NaN(), 1, 6).count, 0);
}

TEST(AxisMath, TicksThatFitFollowTheAxisLength) {
    EXPECT_EQ(ticksThatFit(400, 40), 11);
    EXPECT_EQ(ticksThatFit(30, 40), 2); // never fewer than the two ends
    EXPECT_EQ(ticksThatFit(0, 40), 2);
}

TEST(AxisMath, AutoscaleWidensToWholeSteps) {
    struct Case {
        double dataMin, dataMax;
        double min, max;
    } cases[] = {
        {3, 97, 0, 100},
        {0, 1023, 0, 1200}, // step 200 with 8 ticks at most
        {-0.2, 0.9, -0.2, 1.0},
        {1, 0, 0, 1}, // no data
    };
    for (const Case &c : cases) {
        double lo = 0, hi = 0;
        autoscaleRange(c.dataMin, c.dataMax, 8, &lo, &hi);
        EXPECT_NEAR(lo, c.min, 1e-9) << c.dataMin << ".." << c.dataMax;
        EXPECT_NEAR(hi, c.max, 1e-9) << c.dataMin << ".." << c.dataMax;
    }
    // Constant data gets a range around its value instead of an empty one.
    for (double v : {0.0, 5.0, -250.0}) {
        double lo = 0, hi = 0;
        autoscaleRange(v, v, 8, &lo, &hi);
        EXPECT_LT(lo, v);
        EXPECT_GT(hi, v);
    }
}

TEST(AxisMath, TickLabels) {
    struct Case {
        double v;
        int precision;
        const char *text;
    } cases[] = {
        {1024, 0, "1024"}, {0.35, 3, "0.350"},  {-1.26, 1, "-1.3"}, {-0.0001, 2, "0.00"},
        {-0.0, 0, "0"},    {52.0, 3, "52.000"}, {0.2, -3, "0"},     {1.5, 40, "1.500000000000000"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatTick(c.v, c.precision), c.text) << c.v;
}

TEST(AxisMath, MappingBetweenValuesAndPixels) {
    const AxisMap x{0, 1024, 50, 562};
    EXPECT_DOUBLE_EQ(x.toPixel(0), 50);
    EXPECT_DOUBLE_EQ(x.toPixel(512), 306);
    EXPECT_DOUBLE_EQ(x.toPixel(1024), 562);
    EXPECT_DOUBLE_EQ(x.toValue(306), 512);

    // y grows upwards: p0 is the bottom edge.
    const AxisMap y{0, 1, 200, 10};
    EXPECT_DOUBLE_EQ(y.toPixel(0.75), 57.5);
    EXPECT_DOUBLE_EQ(y.toValue(57.5), 0.75);

    // Far-off values are held just outside the axis so the painter never sees huge numbers.
    EXPECT_DOUBLE_EQ(x.toPixelClamped(1e300, 8), 570);
    EXPECT_DOUBLE_EQ(x.toPixelClamped(-1e300, 8), 42);
    EXPECT_DOUBLE_EQ(y.toPixelClamped(1e300, 8), 2);
    EXPECT_DOUBLE_EQ(x.toPixelClamped(std::numeric_limits<double>::quiet_NaN(), 8), 42);
    EXPECT_DOUBLE_EQ(x.toPixelClamped(100, 8), x.toPixel(100));

    // A degenerate axis maps everything to its start rather than dividing by zero.
    const AxisMap flat{3, 3, 10, 90};
    EXPECT_DOUBLE_EQ(flat.toPixel(7), 10);
}
