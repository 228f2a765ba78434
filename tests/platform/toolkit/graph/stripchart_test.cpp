// The strip-chart control: whole histories handed over on every update, interleaved traces,
// scrolling, trace colours and visibility, and clipping.
#include "../../../../platform/toolkit/toolkit.h"
#include "plottest.h"
#include "stripchart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QScreen>

#include <cmath>
#include <vector>

namespace {

constexpr int kTraces = 7;
constexpr int kSamples = 100;

// The application's history: 100 samples of 7 traces, oldest first, shifted by one sample
// per update. Trace t of sample number n holds n * 10 + t, so every value tells where it
// came from.
struct History {
    std::vector<double> values = std::vector<double>(kTraces * kSamples, 0.0);
    int next = 1; // number of the next sample

    void update() {
        std::copy(values.begin() + kTraces, values.end(), values.begin());
        for (int t = 0; t < kTraces; ++t)
            values[(kSamples - 1) * kTraces + t] = next * 10 + t;
        ++next;
    }
};

std::vector<TkTraceData> tracesOf(const TkStripChart &c) {
    std::vector<TkTraceData> out;
    c.traces(&out);
    return out;
}

} // namespace

TEST(StripChart, ScrollsAWholeHistoryPerUpdate) {
    TkStripChart chart;
    chart.setNumTraces(kTraces);
    chart.setPointsPerScreen(101);
    History h;

    h.update();
    ASSERT_EQ(chart.append(h.values.data(), 700, 0, 0), 0);
    std::vector<TkTraceData> traces = tracesOf(chart);
    ASSERT_EQ(traces.size(), 7u);
    for (int t = 0; t < kTraces; ++t) {
        ASSERT_EQ(traces[t].values.size(), 100u);
        EXPECT_EQ(traces[t].values[98], 0.0); // the start of the history is still zero
        EXPECT_EQ(traces[t].values[99], 10.0 + t) << "trace " << t + 1;
    }

    // 150 updates later the screen holds the last sample of the previous history and the
    // whole current one, newest at the right end.
    for (int i = 0; i < 150; ++i) {
        h.update();
        ASSERT_EQ(chart.append(h.values.data(), 700, 0, 0), 0);
    }
    traces = tracesOf(chart);
    const int newest = h.next - 1;
    for (int t = 0; t < kTraces; ++t) {
        ASSERT_EQ(traces[t].values.size(), 101u);
        EXPECT_EQ(traces[t].values[100], newest * 10 + t);
        EXPECT_EQ(traces[t].values[1], (newest - 99) * 10 + t);
        EXPECT_EQ(traces[t].values[0], (newest - 1) * 10 + t); // from the previous update
    }
}

TEST(StripChart, StartAndSkipPickInterleavedValues) {
    TkStripChart chart;
    chart.setNumTraces(2);
    chart.setPointsPerScreen(10);
    // Element 0 is skipped by start; every second element is skipped by skip = 1.
    const double values[] = {-1, 1, -1, 2, -1, 3, -1, 4, -1, 5};
    ASSERT_EQ(chart.append(values, 4, 1, 1), 0);
    std::vector<TkTraceData> traces = tracesOf(chart);
    EXPECT_EQ(traces[0].values, (std::vector<double>{1, 3}));
    EXPECT_EQ(traces[1].values, (std::vector<double>{2, 4}));

    // An incomplete last point is left out: 3 values are one point of 2 traces.
    const double more[] = {7, 8, 9};
    ASSERT_EQ(chart.append(more, 3, 0, 0), 0);
    traces = tracesOf(chart);
    EXPECT_EQ(traces[0].values, (std::vector<double>{1, 3, 7}));
    EXPECT_EQ(traces[1].values, (std::vector<double>{2, 4, 8}));

    EXPECT_EQ(chart.append(nullptr, 2, 0, 0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.append(more, -1, 0, 0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.append(more, 2, -1, 0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.append(more, 2, 0, -1), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.append(more, 0, 0, 0), 0);
    EXPECT_EQ(tracesOf(chart)[0].values.size(), 3u);

    EXPECT_EQ(chart.clear(), 0);
    EXPECT_TRUE(tracesOf(chart)[0].values.empty());
}

TEST(StripChart, ChangingTracesOrScreenWidthStartsAfresh) {
    TkStripChart chart;
    chart.setNumTraces(kTraces);
    chart.setPointsPerScreen(101);
    History h;
    h.update();
    chart.append(h.values.data(), 700, 0, 0);

    // The application sets both on every update; the same values keep the data.
    EXPECT_EQ(chart.setPlotAttribute(ATTR_NUM_TRACES, 7), 0);
    EXPECT_EQ(chart.setPlotAttribute(ATTR_POINTS_PER_SCREEN, 101), 0);
    EXPECT_EQ(tracesOf(chart)[0].values.size(), 100u);

    EXPECT_EQ(chart.setPlotAttribute(ATTR_NUM_TRACES, 4), 0);
    std::vector<TkTraceData> traces = tracesOf(chart);
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_TRUE(traces[0].values.empty());

    chart.append(h.values.data(), 400, 0, 0);
    EXPECT_EQ(chart.setPlotAttribute(ATTR_POINTS_PER_SCREEN, 50), 0);
    EXPECT_TRUE(tracesOf(chart)[0].values.empty());

    EXPECT_EQ(chart.setPlotAttribute(ATTR_NUM_TRACES, 0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.setPlotAttribute(ATTR_NUM_TRACES, 33), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.setPlotAttribute(ATTR_POINTS_PER_SCREEN, 1), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.numTraces(), 4);
    EXPECT_EQ(chart.pointsPerScreen(), 50);
}

TEST(StripChart, TraceColourAndVisibility) {
    TkStripChart chart;
    chart.resize(500, 240);
    chart.setNumTraces(kTraces);
    chart.setPointsPerScreen(101);
    chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 10.0);
    // Two flat traces at different heights in colours nothing else uses.
    std::vector<double> history(700, 0.0);
    for (int k = 0; k < 100; ++k) {
        history[7 * k + 5] = 3.0;
        history[7 * k + 6] = 7.0;
    }
    chart.append(history.data(), 700, 0, 0);
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(chart.setTraceAttribute(t, ATTR_TRACE_VISIBLE, 0), 0);
    EXPECT_EQ(chart.setTraceAttribute(6, ATTR_TRACE_COLOR, 0x00A000), 0);
    EXPECT_EQ(chart.setTraceAttribute(7, ATTR_TRACE_COLOR, VAL_BLUE), 0);

    int value = -1;
    EXPECT_EQ(chart.traceAttribute(7, ATTR_TRACE_COLOR, &value), 0);
    EXPECT_EQ(value, VAL_BLUE);
    EXPECT_EQ(chart.traceAttribute(1, ATTR_TRACE_VISIBLE, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(chart.traceAttribute(6, ATTR_TRACE_VISIBLE, &value), 0);
    EXPECT_EQ(value, 1);
    const std::vector<TkTraceData> traces = tracesOf(chart);
    EXPECT_EQ(traces[6].color, VAL_BLUE);
    EXPECT_EQ(traces[0].visible, 0);
    EXPECT_EQ(traces[5].visible, 1);

    QImage img = render(chart);
    const QRect area = chart.plotArea();
    EXPECT_GT(countNear(img, area, VAL_BLUE, 50), 200);
    EXPECT_GT(countNear(img, area, 0x00A000, 50), 200);

    chart.setTraceAttribute(7, ATTR_TRACE_VISIBLE, 0);
    img = render(chart);
    EXPECT_EQ(countNear(img, area, VAL_BLUE, 50), 0);
    EXPECT_GT(countNear(img, area, 0x00A000, 50), 200);

    EXPECT_EQ(chart.setTraceAttribute(0, ATTR_TRACE_COLOR, VAL_RED), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.setTraceAttribute(8, ATTR_TRACE_COLOR, VAL_RED), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.setTraceAttribute(1, ATTR_TRACE_COLOR, 0x1000000), TK_ERR_BAD_VALUE);
    EXPECT_EQ(chart.setTraceAttribute(1, ATTR_CURSOR_COLOR, VAL_RED), TK_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(chart.traceAttribute(8, ATTR_TRACE_VISIBLE, &value), TK_ERR_BAD_VALUE);
}

TEST(StripChart, ValuesOffTheAxisAreClippedToThePlotArea) {
    TkStripChart chart;
    chart.resize(400, 200);
    chart.setNumTraces(1);
    chart.setPointsPerScreen(101);
    chart.setTraceAttribute(1, ATTR_TRACE_COLOR, VAL_BLUE);
    chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 46.0, 54.0);
    // A value that jumps far above and below the zoomed axis, and one that is not a number.
    std::vector<double> values(100);
    for (int i = 0; i < 100; ++i)
        values[i] = i % 20 < 10 ? 50.0 : (i % 2 ? 1e9 : -1e9);
    values[55] = std::nan("");
    chart.append(values.data(), 100, 0, 0);

    const QImage img = render(chart);
    const QRect area = chart.plotArea();
    EXPECT_GT(countNear(img, area, VAL_BLUE, 60), 100);
    EXPECT_EQ(countNear(img, area, VAL_BLUE, 60, false), 0);
    double lo = 0, hi = 0;
    chart.axisScaling(VAL_LEFT_YAXIS, nullptr, &lo, &hi);
    EXPECT_EQ(lo, 46.0);
    EXPECT_EQ(hi, 54.0);
}

// The labels are measured and drawn in the chart's own font, which forms often make smaller
// than the program's: the chart looks the same whatever the program's font is (a label drawn in
// the program's larger font is cut where the chart made room for the smaller one).
TEST(StripChart, AxisLabelsAreDrawnInTheChartsOwnFont) {
    const QFont programFont = QApplication::font();
    const auto draw = [](int programPoints) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), programPoints));
        TkStripChart chart;
        chart.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        chart.resize(299, 250);
        chart.setNumTraces(1);
        chart.setYLabelPrecision(3);
        chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, -10.0, 10.0);
        return render(chart);
    };
    const QImage alike = draw(7);
    const QImage larger = draw(12);
    QApplication::setFont(programFont);
    EXPECT_TRUE(alike == larger);
}

TEST(StripChart, AutoscaleFitsTheVisibleTraces) {
    TkStripChart chart;
    chart.setNumTraces(2);
    chart.setPointsPerScreen(20);
    const double values[] = {1.0, 500.0, 3.0, 900.0, 2.0, 700.0};
    chart.append(values, 6, 0, 0);
    chart.setTraceAttribute(2, ATTR_TRACE_VISIBLE, 0);
    double lo = 0, hi = 0;
    int mode = -1;
    chart.axisScaling(VAL_LEFT_YAXIS, &mode, &lo, &hi);
    EXPECT_EQ(mode, VAL_AUTOSCALE);
    EXPECT_LE(lo, 1.0);
    EXPECT_GE(hi, 3.0);
    EXPECT_LT(hi, 10.0); // the hidden pixel trace does not stretch the axis

    // The x-axis is the screen of points, whatever is asked of it.
    chart.axisScaling(VAL_XAXIS, nullptr, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 19.0);
}

TEST(StripChartPainting, HistoryUpdatesPaintAtMostOncePerFrame) {
    TkStripChart chart;
    chart.resize(500, 240);
    chart.setNumTraces(kTraces);
    chart.setPointsPerScreen(101);
    ASSERT_TRUE(showAndSettle(chart));
    const int before = chart.paintCount();
    History h;
    for (int i = 0; i < 200; ++i) {
        h.update();
        chart.append(h.values.data(), 700, 0, 0);
    }
    EXPECT_EQ(chart.paintCount(), before);
    runEventsFor(10 * TkPlotBase::kFrameMs);
    EXPECT_EQ(chart.paintCount(), before + 1);
}

// A frame in which only the data moved repaints the plot area alone; what is on the screen
// afterwards must be what a whole repaint would show, also when autoscaling moves the axes and
// with values far off the axis.
TEST(StripChartPainting, ScreenMatchesAWholeRepaintAfterEveryFrame) {
    TkStripChart chart;
    chart.resize(360, 180);
    chart.setNumTraces(2);
    chart.setPointsPerScreen(40);
    ASSERT_TRUE(showAndSettle(chart));
    for (bool autoscale : {false, true}) {
        SCOPED_TRACE(autoscale);
        if (autoscale)
            chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0.0, 0.0);
        else
            chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, -10.0, 10.0);
        for (int i = 0; i < 30; ++i) {
            const double wave = 8.0 * std::sin(i * 0.7);
            const double pair[2] = {i % 9 == 4 ? 1e9 : wave, autoscale ? i * 3.0 : -wave};
            chart.append(pair, 2, 0, 0);
            runEventsFor(2 * TkPlotBase::kFrameMs);
            const QImage shown = chart.screen()->grabWindow(chart.winId()).toImage();
            ASSERT_EQ(shown.convertToFormat(QImage::Format_RGB32), render(chart)) << "frame " << i;
        }
    }
}
