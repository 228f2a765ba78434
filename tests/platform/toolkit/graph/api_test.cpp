// The graph calls of the toolkit on graphs and strip charts loaded from a form, used the way
// the measurement display uses them.
#include "TkGraphTestPanels.h"
#include "graphdata.h"
#include "internal.h"
#include "plottest.h"
#include "toolkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test loads GRAPHPANEL fresh and discards it afterwards, so plots, traces and attributes set
// in one test never carry into the next.
class GraphPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        panel = LoadPanel(0, TkGraphTestPanelsFile, GRAPHPANEL);
        ASSERT_GT(panel, 0);
    }
    void TearDown() override { DiscardPanel(panel); }

    int panel = 0;
    // Short names for the form's controls: a bar graph, a video graph, a strip chart, and a text
    // message that is not a graph.
    static constexpr int bar = GRAPHPANEL_GRAPHBar;
    static constexpr int video = GRAPHPANEL_GRAPHVideo;
    static constexpr int chart = GRAPHPANEL_CHARTHistory;
    static constexpr int text = GRAPHPANEL_TEXTNote;
};

} // namespace

// The settings from the form must arrive in the widgets. These are the bar graph's manual 0..1 y
// scale and x name, the video graph's plot background, and the chart's trace count, points per
// screen and trace colours. Traces are numbered from 1.
TEST_F(GraphPanel, FormSettingsReachTheWidgets) {
    int mode = -1;
    double lo = 0, hi = 0;
    ASSERT_EQ(GetAxisScalingMode(panel, bar, VAL_LEFT_YAXIS, &mode, &lo, &hi), 0);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
    std::string name;
    EXPECT_EQ(GetCtrlAttribute(panel, bar, ATTR_XNAME, &name), 0);
    EXPECT_EQ(name, "MASTER");

    int value = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, video, ATTR_PLOT_BGCOLOR, &value), 0);
    EXPECT_EQ(value, 0xFFFFF0);
    EXPECT_EQ(GetCtrlAttribute(panel, chart, ATTR_NUM_TRACES, &value), 0);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(GetCtrlAttribute(panel, chart, ATTR_POINTS_PER_SCREEN, &value), 0);
    EXPECT_EQ(value, 101);
    const int colours[] = {VAL_BLACK, VAL_RED, VAL_DK_GREEN, VAL_DK_GREEN};
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(GetTraceAttribute(panel, chart, t, ATTR_TRACE_COLOR, &value), 0);
        EXPECT_EQ(value, colours[t - 1]) << "trace " << t;
    }
}

TEST_F(GraphPanel, BarGraphRedrawReadsBackAsPlotsAndCursors) {
    // One redraw of a bar graph with two edges and the tolerance window, as on every response.
    ASSERT_EQ(SetAxisScalingMode(panel, bar, VAL_XAXIS, VAL_MANUAL, 0.0, 1024.0), 0);
    ASSERT_EQ(DeleteGraphPlot(panel, bar, -1, VAL_IMMEDIATE_DRAW), 0);
    ASSERT_EQ(SetGraphCursor(panel, bar, 1, 300.0, 0.75), 0);
    // Each PlotRectangle returns a handle larger than the one before, and GetGraphPlots lists the
    // plots in the order they were drawn.
    const int red = PlotRectangle(panel, bar, 1.0, 0.25, 1024.0, 1.0, VAL_RED, VAL_RED);
    const int grey = PlotRectangle(panel, bar, 300.0, 0.25, 500.0, 1.0, VAL_GRAY, VAL_GRAY);
    ASSERT_EQ(SetCursorAttribute(panel, bar, 2, ATTR_CURSOR_POINT_STYLE, VAL_SOLID_SQUARE), 0);
    const int band = PlotRectangle(panel, bar, 502.0, 0.0, 532.0, 0.35, VAL_GREEN, VAL_GREEN);
    ASSERT_EQ(SetGraphCursor(panel, bar, 2, 512.0, 0.25), 0);
    EXPECT_GT(red, 0);
    EXPECT_GT(grey, red);
    EXPECT_GT(band, grey);

    std::vector<TkPlotData> plots;
    // GetGraphPlots returns the number of plots and fills the vector. Cursors are not counted, so
    // three rectangles give 3.
    ASSERT_EQ(GetGraphPlots(panel, bar, &plots), 3);
    EXPECT_EQ(plots[1].handle, grey);
    EXPECT_EQ(plots[1].kind, TK_PLOT_RECT);
    EXPECT_EQ(plots[1].x1, 300.0);
    EXPECT_EQ(plots[1].x2, 500.0);
    EXPECT_EQ(plots[2].fillColor, VAL_GREEN);

    double x = 0, y = 0;
    int style = 0;
    EXPECT_EQ(GetGraphCursor(panel, bar, 2, &x, &y), 0);
    EXPECT_EQ(x, 512.0);
    EXPECT_EQ(y, 0.25);
    EXPECT_EQ(GetCursorAttribute(panel, bar, 2, ATTR_CURSOR_POINT_STYLE, &style), 0);
    EXPECT_EQ(style, VAL_SOLID_SQUARE);

    // The next redraw starts from nothing.
    ASSERT_EQ(DeleteGraphPlot(panel, bar, grey, VAL_NO_DRAW), 0);
    EXPECT_EQ(GetGraphPlots(panel, bar, &plots), 2);
    // Deleting the same handle again gives TK_ERR_BAD_PLOT, while -1 deletes every remaining plot.
    EXPECT_EQ(DeleteGraphPlot(panel, bar, grey, VAL_NO_DRAW), TK_ERR_BAD_PLOT);
    ASSERT_EQ(DeleteGraphPlot(panel, bar, -1, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_EQ(GetGraphPlots(panel, bar, &plots), 0);
}

TEST_F(GraphPanel, VideoGraphAppearsInOneRepaint) {
    // The panel is shown and the widget settled first, so the paint count measures only the frames
    // that follow.
    ASSERT_EQ(DisplayPanel(panel), 0);
    auto *w = qobject_cast<TkPlotBase *>(tkControlWidget(panel, video));
    ASSERT_TRUE(w);
    ASSERT_TRUE(showAndSettle(*w));

    std::vector<double> x(128), profile(128), threshold(128, 120.0);
    for (int i = 0; i < 128; ++i) {
        x[i] = i * 2048.0 / 128;
        profile[i] = 128 + 100 * std::sin(i / 12.0);
    }
    ASSERT_EQ(SetAxisScalingMode(panel, video, VAL_XAXIS, VAL_MANUAL, 1.0, 2048.0), 0);
    // Waiting three frames lets the x-scale change finish painting before the count is taken.
    runEventsFor(3 * TkPlotBase::kFrameMs);
    const int before = GetGraphPaintCount(panel, video);

    ASSERT_EQ(SetAxisScalingMode(panel, video, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 256.0), 0);
    ASSERT_EQ(SetAxisScalingMode(panel, video, VAL_RIGHT_YAXIS, VAL_MANUAL, 0.0, 256.0), 0);
    ASSERT_EQ(DeleteGraphPlot(panel, video, -1, VAL_IMMEDIATE_DRAW), 0);
    // With ATTR_REFRESH_GRAPH at 0, the scale changes, the delete and both plots only collect.
    // RefreshGraph then draws them, and within five frames exactly one more paint must have
    // happened.
    ASSERT_EQ(SetCtrlAttribute(panel, video, ATTR_REFRESH_GRAPH, 0), 0);
    EXPECT_GT(
        PlotXY(panel, video, x.data(), profile.data(), 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED),
        0);
    EXPECT_GT(PlotXY(panel, video, x.data(), threshold.data(), 128, VAL_FAT_LINE, 10, VAL_SOLID,
                     VAL_DK_GREEN),
              0);
    ASSERT_EQ(RefreshGraph(panel, video), 0);
    runEventsFor(5 * TkPlotBase::kFrameMs);
    EXPECT_EQ(GetGraphPaintCount(panel, video), before + 1);

    int refresh = -1;
    // RefreshGraph does not switch automatic refresh back on; the attribute still reads 0.
    EXPECT_EQ(GetCtrlAttribute(panel, video, ATTR_REFRESH_GRAPH, &refresh), 0);
    EXPECT_EQ(refresh, 0);
    std::vector<TkPlotData> plots;
    ASSERT_EQ(GetGraphPlots(panel, video, &plots), 2);
    EXPECT_EQ(plots[0].x[127], 2032.0); // point 127 of a 2048-pixel line
    EXPECT_EQ(plots[1].color, VAL_DK_GREEN);
    EXPECT_EQ(plots[1].plotStyle, VAL_FAT_LINE);
}

TEST_F(GraphPanel, HistoryChartTakesTheWholeHistory) {
    // The pixel chart: seven traces, only the two pixel traces shown.
    ASSERT_EQ(SetCtrlAttribute(panel, chart, ATTR_NUM_TRACES, 7), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, chart, ATTR_POINTS_PER_SCREEN, 101), 0);
    for (int t = 1; t <= 7; ++t)
        ASSERT_EQ(SetTraceAttribute(panel, chart, t, ATTR_TRACE_VISIBLE, t >= 6), 0);
    ASSERT_EQ(SetTraceAttribute(panel, chart, 7, ATTR_TRACE_COLOR, VAL_BLUE), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, chart, ATTR_YLABEL_PRECISION, 0), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, chart, ATTR_YNAME, "Meas.-Value / [pixel]"), 0);
    ASSERT_EQ(SetAxisScalingMode(panel, chart, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 2048.0), 0);

    // The history is interleaved: point k of trace t sits at index 7 * k + (t - 1), so 700 values
    // give 100 points for each of seven traces. Only traces 6 and 7 (indexes 5 and 6) get non-zero
    // values.
    std::vector<double> history(700, 0.0);
    for (int k = 0; k < 100; ++k) {
        history[7 * k + 5] = 1000 + k; // MA-PIX
        history[7 * k + 6] = 900 - k;  // SL-PIX
    }
    ASSERT_EQ(PlotStripChart(panel, chart, history.data(), 700, 0, 0, VAL_DOUBLE), 0);

    std::vector<TkTraceData> traces;
    ASSERT_EQ(GetStripChartTraces(panel, chart, &traces), 7);
    // traces[5].values[99] is history[7 * 99 + 5] = 1000 + 99 = 1099, and traces[6].values[0] is
    // history[6] = 900.
    EXPECT_EQ(traces[5].values.size(), 100u);
    EXPECT_EQ(traces[5].values[99], 1099.0);
    EXPECT_EQ(traces[6].values[0], 900.0);
    EXPECT_EQ(traces[6].color, VAL_BLUE);
    EXPECT_EQ(traces[0].visible, 0);
    EXPECT_EQ(traces[6].visible, 1);
    std::string title;
    EXPECT_EQ(GetCtrlAttribute(panel, chart, ATTR_YNAME, &title), 0);
    EXPECT_EQ(title, "Meas.-Value / [pixel]");

    // Other data types are not what the caller handed over.
    EXPECT_EQ(PlotStripChart(panel, chart, history.data(), 700, 0, 0, VAL_INTEGER),
              TK_ERR_BAD_VALUE);
    // Deleting all plots of a strip chart empties it.
    EXPECT_EQ(DeleteGraphPlot(panel, chart, -1, VAL_IMMEDIATE_DRAW), 0);
    // Deleting all plots keeps the seven traces but empties their values. ClearStripChart does the
    // same after the chart has been plotted again.
    ASSERT_EQ(GetStripChartTraces(panel, chart, &traces), 7);
    EXPECT_TRUE(traces[0].values.empty());
    ASSERT_EQ(PlotStripChart(panel, chart, history.data(), 700, 0, 0, VAL_DOUBLE), 0);
    EXPECT_EQ(ClearStripChart(panel, chart), 0);
    ASSERT_EQ(GetStripChartTraces(panel, chart, &traces), 7);
    EXPECT_TRUE(traces[6].values.empty());
}

TEST_F(GraphPanel, CallsOnTheWrongKindOfControlAreRefused) {
    // A call on the wrong kind of control is refused with TK_ERR_BAD_CONTROL. A handle the chart
    // does not have gives TK_ERR_BAD_PLOT, and a null output pointer gives TK_ERR_BAD_VALUE.
    const double v[] = {1.0, 2.0};
    int value = 0;
    double d = 0;
    std::vector<TkPlotData> plots;
    std::vector<TkTraceData> traces;
    EXPECT_EQ(PlotXY(panel, chart, v, v, 2, VAL_THIN_LINE, 0, VAL_SOLID, VAL_RED),
              TK_ERR_BAD_CONTROL);
    EXPECT_EQ(PlotRectangle(panel, text, 0, 0, 1, 1, VAL_RED, VAL_RED), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(PlotStripChart(panel, bar, v, 2, 0, 0, VAL_DOUBLE), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(ClearStripChart(panel, video), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(SetGraphCursor(panel, chart, 1, 0, 0), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(SetTraceAttribute(panel, bar, 1, ATTR_TRACE_VISIBLE, 0), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(DeleteGraphPlot(panel, text, -1, VAL_IMMEDIATE_DRAW), TK_ERR_BAD_CONTROL);
    // Deleting from a strip chart is allowed, but 5 is not one of its plots, so the handle is
    // refused rather than the control.
    EXPECT_EQ(DeleteGraphPlot(panel, chart, 5, VAL_IMMEDIATE_DRAW), TK_ERR_BAD_PLOT);
    EXPECT_EQ(SetAxisScalingMode(panel, text, VAL_XAXIS, VAL_MANUAL, 0, 1), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(RefreshGraph(panel, text), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(GetGraphPaintCount(panel, text), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(GetGraphPlots(panel, chart, &plots), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(GetStripChartTraces(panel, bar, &traces), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(GetCursorAttribute(panel, bar, 1, ATTR_CURSOR_COLOR, nullptr), TK_ERR_BAD_VALUE);
    // Graph attributes on a control that is no graph go to the core, which does not know them.
    EXPECT_LT(SetCtrlAttribute(panel, text, ATTR_NUM_TRACES, 7), 0);
    EXPECT_LT(GetCtrlAttribute(panel, text, ATTR_YLABEL_PRECISION, &d), 0);
    // Bad panels and controls.
    EXPECT_LT(PlotRectangle(panel + 1000, bar, 0, 0, 1, 1, VAL_RED, VAL_RED), 0);
    EXPECT_LT(RefreshGraph(panel, 9999), 0);
    EXPECT_LT(GetTraceAttribute(-1, chart, 1, ATTR_TRACE_COLOR, &value), 0);
}
