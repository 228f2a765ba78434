// Every panel of both front ends loaded offscreen; the shared state back at its start values
// before each test, and read-back helpers for what the drawing routines left in the controls.
#pragma once

#include "graphdata.h"
#include "gui.h"
#include "panels.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace drawtest {

// Holds a cursor's (x, y) or an axis range's (min, max).
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point &) const = default;
};

// A rectangle as the drawing routines hand it over: x range and the colour of frame and fill
// (every rectangle here is filled with its frame colour).
struct Rect {
    // x1 and x2 are kept in the order the plot gives them. There is no y, since Rects already
    // selects by y range.
    double x1 = 0, x2 = 0;
    int colour = 0;
    bool operator==(const Rect &) const = default;
};

// Used by gtest in failure messages. The colour is printed in hex and the stream is switched back
// to decimal so that later output is not affected.
inline std::ostream &operator<<(std::ostream &os, const Rect &r) {
    return os << "[" << r.x1 << ".." << r.x2 << " #" << std::hex << r.colour << std::dec << "]";
}
inline std::ostream &operator<<(std::ostream &os, const Point &p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

// A negative return from GetGraphPlots fails the current test, and the vector is returned as it
// stands.
inline std::vector<TkPlotData> Plots(int panel, int graph) {
    std::vector<TkPlotData> plots;
    EXPECT_GE(GetGraphPlots(panel, graph, &plots), 0);
    return plots;
}

// The rectangles of a graph whose y range is [y1, y2], in drawing order.
inline std::vector<Rect> Rects(int panel, int graph, double y1, double y2) {
    // Plots are selected by exact equality of y1 and y2, so the y values must match the drawing
    // routines' values exactly. Each rectangle's fill colour must equal its frame colour.
    std::vector<Rect> rects;
    for (const TkPlotData &p : Plots(panel, graph)) {
        if (p.kind != TK_PLOT_RECT || p.y1 != y1 || p.y2 != y2) continue;
        EXPECT_EQ(p.fillColor, p.color);
        rects.push_back({p.x1, p.x2, p.color});
    }
    return rects;
}
// The rectangles whose y range is 0.25..1.0.
inline std::vector<Rect> EdgeRects(int panel, int graph) {
    return Rects(panel, graph, 0.25, 1.0);
}
// The rectangles whose y range is 0.0..0.35.
inline std::vector<Rect> Bands(int panel, int graph) {
    return Rects(panel, graph, 0.0, 0.35);
}

// The cursor's position is read into the Point's x and y.
inline Point Cursor(int panel, int graph, int cursor) {
    Point p;
    GetGraphCursor(panel, graph, cursor, &p.x, &p.y);
    return p;
}
inline int CursorStyle(int panel, int graph, int cursor) {
    // Stays -1 if the attribute cannot be read.
    int style = -1;
    GetCursorAttribute(panel, graph, cursor, ATTR_CURSOR_POINT_STYLE, &style);
    return style;
}

// Returns (min, max) and fails the test unless the axis is manually scaled.
inline Point Axis(int panel, int control, int axis) {
    Point range;
    int mode = -1;
    GetAxisScalingMode(panel, control, axis, &mode, &range.x, &range.y);
    EXPECT_EQ(mode, VAL_MANUAL);
    return range;
}

// Value and IntValue read the control as a double or an int. A failed read fails the test and
// returns 0.
inline double Value(int panel, int control) {
    double value = 0;
    EXPECT_GE(GetCtrlVal(panel, control, &value), 0);
    return value;
}
inline int IntValue(int panel, int control) {
    int value = 0;
    EXPECT_GE(GetCtrlVal(panel, control, &value), 0);
    return value;
}
inline int Attr(int panel, int control, int attribute) {
    int value = 0;
    EXPECT_GE(GetCtrlAttribute(panel, control, attribute, &value), 0);
    return value;
}

// Every test starts from the same shared globals and panels: defaults restored, histories zeroed,
// graph type 1, zoom off, the Num view selected, strip charts cleared and all bar-graph plots
// deleted.
class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetParameterDefaults();
        ResetSensorIdentity();
        ResetMeasurementRecord();
        TsdMode = 0;
        ZoomState = 0;
        // The histories are zeroed so that tests can tell which rows a draw has written.
        std::fill(std::begin(HistoryBuffer), std::end(HistoryBuffer), 0.0);
        std::fill(std::begin(RecHistoryBuffer), std::end(RecHistoryBuffer), 0.0);
        SetCtrlVal(MainPanel, PANEL_RINGgtype, 1);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_RINGgtype, 1);
        SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, 0);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, 0);
        SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TOGGBTNRecZoom, 0);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 1);
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Recorder, 0);
        ClearStripChart(MainPanel, PANEL_CHARTHistory);
        ClearStripChart(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory);
        ClearStripChart(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder);
        // Plot handle -1 deletes every plot, and VAL_NO_DRAW skips the redraw, so each test starts
        // with empty bar graphs.
        for (int graph : {PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave})
            DeleteGraphPlot(MainPanel, graph, -1, VAL_NO_DRAW);
        for (int graph : {TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave})
            DeleteGraphPlot(TsdPanel, graph, -1, VAL_NO_DRAW);
    }

    // References to the shared globals, so writes through rec and para0 change the program's own
    // state.
    MeasurementRecordData &rec = MeasurementRecord;
    Para0Record &para0 = ParameterSet.PARA0;
};

} // namespace drawtest
