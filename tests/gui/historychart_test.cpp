// The history strip charts: bounds, trace set-up, the scrolling history and what the strip
// chart received, and the zoom and graph-type callbacks.
#include "drawfixture.h"
#include "internal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <limits>

using namespace drawtest;

namespace {

// A failed read fails the test and returns whatever the vector holds.
std::vector<TkTraceData> Traces(int panel, int chart) {
    std::vector<TkTraceData> traces;
    EXPECT_GE(GetStripChartTraces(panel, chart, &traces), 0);
    return traces;
}

// The chart's y-axis name.
std::string Title(int panel, int chart) {
    std::string title;
    GetCtrlAttribute(panel, chart, ATTR_YNAME, &title);
    return title;
}

// Every test here starts with hardware mode 0 and setpoint 50000 µm.
class HistoryChart : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        para0.HardwareMode = 0;
        para0.umSetpoint = 50000;
    }
    void tolerances(std::uint32_t up, std::uint32_t lo) {
        para0.umUpperTolerance = up;
        para0.umLowerTolerance = lo;
    }
};

// y-axis bounds in mm by graph type, zoom and where VAL lies against the setpoint S = 50 mm.
TEST_F(HistoryChart, AxisBoundsByGraphTypeAndZoom) {
    // In zoomed mm charts, T is the wider tolerance. VAL within S ± 2T gives S ± 2T, VAL within S
    // ± 4T gives S ± 4T, and beyond that the side VAL lies on moves to S ± 5T. For example, U =
    // 2000 with VAL 59000 gives 42..60, not 42..59. With no tolerance the span is 0.001 mm. The
    // 32-bit case needs wider arithmetic: -2000000000 - 4 × 1500000000 µm gives -8e6 mm.
    struct Case {
        const char *name;
        int graphType, zoom;
        std::int32_t setpoint;
        std::uint32_t up, lo;
        std::int32_t val;
        Point axis;
    } cases[] = {
        // Unzoomed: ChartMin..ChartMax, MASTER mode absolute: 0 .. (10000 + 1000) / 1000.
        {"unzoomed", 1, 0, 50000, 1000, 1000, 70000, {0, 11}},
        // Equal tolerances: the lower one (L >= U) scales.
        {"within 2T", 1, 1, 50000, 1000, 1000, 50500, {48, 52}},
        {"at 2T", 1, 1, 50000, 1000, 1000, 52000, {48, 52}},
        {"beyond 2T", 1, 1, 50000, 1000, 1000, 53000, {46, 54}},
        {"beyond 4T above", 1, 1, 50000, 1000, 1000, 55000, {46, 55}},
        {"beyond 4T below", 1, 1, 50000, 1000, 1000, 45000, {45, 54}},
        {"lower wider", 1, 1, 50000, 500, 2000, 55000, {42, 58}},
        // The upper tolerance wider: the same rule, one more tolerance beyond S +- 4U.
        {"upper wider within 2U", 1, 1, 50000, 2000, 500, 53000, {46, 54}},
        {"upper wider beyond 2U", 1, 1, 50000, 2000, 500, 55000, {42, 58}},
        {"upper wider beyond 4U above", 1, 1, 50000, 2000, 500, 59000, {42, 60}},
        {"upper wider beyond 4U below", 1, 1, 50000, 2000, 500, 41000, {40, 58}},
        {"no tolerance", 1, 1, 50000, 0, 0, 50000, {50, 50.001}},
        {"no tolerance, VAL off", 1, 1, 50000, 0, 0, 51000, {50, 50.001}},
        // S + 4U and S - 4U far outside 32 bits.
        {"beyond 32 bits", 1, 1, -2000000000, 1500000000, 1000, 1100000000, {-8e6, 4e6}},
        // The pixel chart ignores the zoom.
        {"pixels", 0, 0, 50000, 1000, 1000, 50000, {0, 2048}},
        {"pixels zoomed", 0, 1, 50000, 1000, 1000, 50000, {0, 2048}},
    };
    // The pixel chart's bounds are 0..pixel count.
    Sensor.PixelCount = 2048;
    for (const Case &c : cases) {
        SetCtrlVal(MainPanel, PANEL_RINGgtype, c.graphType);
        SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, c.zoom);
        // The setpoint field is unsigned; the expected bounds show the negative setpoint read back
        // as negative.
        para0.umSetpoint = static_cast<std::uint32_t>(c.setpoint);
        tolerances(c.up, c.lo);
        rec.VAL = c.val;
        PlotHistoryChart();
        const Point axis = Axis(MainPanel, PANEL_CHARTHistory, VAL_LEFT_YAXIS);
        EXPECT_DOUBLE_EQ(axis.x, c.axis.x) << c.name;
        EXPECT_DOUBLE_EQ(axis.y, c.axis.y) << c.name;
    }
}

// Graph type 0 shows only traces 5 and 6 with precision 0 and the pixel title. Types 1 and 2 show
// traces 0 to 4 with MmDigits precision and the mm title. The trace count, the points per screen
// and the colours stay the same for every type, and each front end is driven through its own ring
// and draw routine.
TEST_F(HistoryChart, GraphTypeChoosesTracesTitleAndPrecision) {
    struct Case {
        int graphType;
        const char *title;
        int precision;
        std::vector<int> visible;
    } cases[] = {
        {0, "Meas.-Value / [pixel]", 0, {0, 0, 0, 0, 0, 1, 1}},
        {1, "Meas.-Value / [mm]", 3, {1, 1, 1, 1, 1, 0, 0}},
        {2, "Meas.-Value / [mm]", 3, {1, 1, 1, 1, 1, 0, 0}},
    };
    MmDigits = 3;
    const std::vector<int> colours(std::begin(HistoryTraceColours), std::end(HistoryTraceColours));
    for (auto [panel, ring, chart, draw] :
         {std::tuple{MainPanel, PANEL_RINGgtype, PANEL_CHARTHistory, &PlotHistoryChart},
          std::tuple{TsdGraphPanel, TSDGRAPHPANEL_RINGgtype, TSDGRAPHPANEL_CHARTHistory,
                     &PlotTSD_RAWGraph}}) {
        for (const Case &c : cases) {
            SetCtrlVal(panel, ring, c.graphType);
            draw();
            SCOPED_TRACE(testing::Message() << "panel " << panel << " type " << c.graphType);
            EXPECT_EQ(Title(panel, chart), c.title);
            EXPECT_EQ(Attr(panel, chart, ATTR_YLABEL_PRECISION), c.precision);
            EXPECT_EQ(Attr(panel, chart, ATTR_NUM_TRACES), HistoryTraces);
            EXPECT_EQ(Attr(panel, chart, ATTR_POINTS_PER_SCREEN), HistoryPointsPerScreen);
            std::vector<int> visible, colour;
            for (const TkTraceData &t : Traces(panel, chart)) {
                visible.push_back(t.visible);
                colour.push_back(t.color);
            }
            EXPECT_EQ(visible, c.visible);
            EXPECT_EQ(colour, colours);
        }
    }
}

// The history is HistorySamples rows of HistoryTraces values, with row k, trace t at k ×
// HistoryTraces + t and the newest row last. After 101 draws the newest row holds setpoint 50.0,
// VAL 50.101, VALMAX 60.0 (mode 1), S + U 51.0, S − L 48.0 and the pixels 11 and 22. Row 0 holds
// the sample from k = 2.
TEST_F(HistoryChart, NewestSampleEndsTheHistoryAndTheChartGetsTheWholeHistory) {
    tolerances(1000, 2000);
    rec.MAPIX = 11;
    rec.SLPIX = 22;
    rec.VALMAX = 60000;
    para0.AnalogOutMode = 1;
    for (int k = 1; k <= HistorySamples + 1; ++k) {
        rec.VAL = 50000 + k;
        PlotHistoryChart();
    }
    // Sample k = 101 at the end, k = 100 before it; k = 1 has dropped out, k = 2 is oldest.
    const double newest[HistoryTraces] = {50.0, 50.101, 60.0, 51.0, 48.0, 11, 22};
    for (int t = 0; t < HistoryTraces; ++t)
        EXPECT_DOUBLE_EQ(HistoryBuffer[693 + t], newest[t]) << t;
    EXPECT_DOUBLE_EQ(HistoryBuffer[686 + 1], 50.1);
    EXPECT_DOUBLE_EQ(HistoryBuffer[1], 50.002);
    EXPECT_EQ(rec.VAL, 50101); // trace 3 does not touch VAL

    // The chart holds one screen: the last history and the point before it.
    const std::vector<TkTraceData> traces = Traces(MainPanel, PANEL_CHARTHistory);
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(HistoryTraces));
    for (int t = 0; t < HistoryTraces; ++t) {
        // values[k + 1] matches history row k, so values[0] is the point before the oldest row.
        ASSERT_EQ(traces[t].values.size(), static_cast<std::size_t>(HistoryPointsPerScreen));
        for (int k = 0; k < HistorySamples; ++k)
            EXPECT_DOUBLE_EQ(traces[t].values[k + 1], HistoryBuffer[k * HistoryTraces + t]);
    }
}

// After two draws only the last two history rows hold data. Everything before them stays 0, and
// the chart scrolls in from zero.
TEST_F(HistoryChart, FirstUpdatesScrollInFromZero) {
    rec.VAL = 50500;
    PlotHistoryChart();
    PlotHistoryChart();
    const std::vector<TkTraceData> traces = Traces(MainPanel, PANEL_CHARTHistory);
    ASSERT_EQ(traces[1].values.size(), static_cast<std::size_t>(HistoryPointsPerScreen));
    EXPECT_EQ(traces[1].values[97], 0.0);
    EXPECT_EQ(traces[1].values[99], 50.5);
    EXPECT_EQ(traces[1].values[100], 50.5);
    EXPECT_TRUE(std::all_of(HistoryBuffer, HistoryBuffer + 686, [](double v) { return v == 0; }));
}

// Trace index 2 shows VALMAX in mode 1, VALMIN in modes 2 and 3, and VAL in all other modes. Trace
// 1 always shows VAL, and rec.VAL itself is never changed here.
TEST_F(HistoryChart, TraceThreeFollowsTheAnalogOutputMode) {
    struct Case {
        std::uint16_t mode;
        double trace3;
    } cases[] = {{0, 50.0}, {1, 51.0}, {2, 49.0}, {3, 49.0}, {4, 50.0}, {65535, 50.0}};
    rec.VAL = 50000;
    rec.VALMAX = 51000;
    rec.VALMIN = 49000;
    for (const Case &c : cases) {
        para0.AnalogOutMode = c.mode;
        PlotHistoryChart();
        EXPECT_DOUBLE_EQ(HistoryBuffer[695], c.trace3) << c.mode;
        EXPECT_DOUBLE_EQ(HistoryBuffer[694], 50.0) << c.mode;
        EXPECT_EQ(rec.VAL, 50000);
    }
}

// Both draw routines push into the same HistoryBuffer. The main panel's 50.1 is shifted back a row
// (index 687) when the touch-screen draw adds 50.2 (index 694). Each chart takes its bounds from
// its own ring and zoom toggle: the touch-screen pixel chart spans 0..1024 while the main mm chart
// spans 0..11.
TEST_F(HistoryChart, TouchScreenGraphSharesTheHistoryAndUsesItsOwnControls) {
    Sensor.PixelCount = 1024;
    SetCtrlVal(MainPanel, PANEL_RINGgtype, 1);
    SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_RINGgtype, 0);
    rec.VAL = 50100;
    PlotHistoryChart();
    rec.VAL = 50200;
    PlotTSD_RAWGraph();
    EXPECT_DOUBLE_EQ(HistoryBuffer[687], 50.1);
    EXPECT_DOUBLE_EQ(HistoryBuffer[694], 50.2);
    EXPECT_EQ(Axis(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, VAL_LEFT_YAXIS), (Point{0, 1024}));
    EXPECT_EQ(Axis(MainPanel, PANEL_CHARTHistory, VAL_LEFT_YAXIS), (Point{0, 11}));

    SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_RINGgtype, 1);
    SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, 1);
    PlotTSD_RAWGraph();
    EXPECT_EQ(Axis(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, VAL_LEFT_YAXIS), (Point{48, 52}));
    const std::vector<TkTraceData> traces = Traces(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory);
    EXPECT_EQ(traces[1].values.back(), 50.2);
}

// The recorder shares the bar graph's choice: mode 1 shows VALMAX and mode 2 shows VALMIN, writes
// it into rec.VAL, and colours it against 49000..51000. Its rows of four values are setpoint,
// shown value, S + U and S − L, with the newest row starting at index 396. Zoomed with VAL 53000,
// beyond 2T but within 4T, it scales to 46..54.
TEST_F(HistoryChart, RecorderChartJudgesTheAnalogOutputValueWithFourTraces) {
    struct Case {
        std::uint16_t mode;
        std::int32_t val;
        std::int32_t shown;
        int colour;
    } cases[] = {
        {0, 50500, 50500, 0x008000},
        {1, 50500, 53000, 0xFF0000},
        {2, 50500, 47000, 0xFF0000},
        {3, 50500, 50500, 0x008000}, // only the bar graph's modes 1 and 2 replace VAL
    };
    tolerances(1000, 1000);
    MmDigits = 2;
    rec.VALMAX = 53000;
    rec.VALMIN = 47000;
    for (const Case &c : cases) {
        para0.AnalogOutMode = c.mode;
        rec.VAL = c.val;
        PlotTSD_RECGraph();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EXPECT_EQ(rec.VAL, c.shown);
        EXPECT_DOUBLE_EQ(Value(TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue), c.shown / 1e3);
        EXPECT_EQ(Attr(TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR),
                  c.colour);
        const double newest[RecHistoryTraces] = {50.0, c.shown / 1e3, 51.0, 49.0};
        for (int t = 0; t < RecHistoryTraces; ++t)
            EXPECT_DOUBLE_EQ(RecHistoryBuffer[396 + t], newest[t]);
    }
    // Row 98's value trace still holds mode 2's 47.0, one row behind the last case.
    EXPECT_DOUBLE_EQ(RecHistoryBuffer[393], 47.0); // the sample before
    const std::vector<TkTraceData> traces =
        Traces(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder);
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(traces[1].values.back(), 50.5);
    EXPECT_EQ(Title(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder), "Meas.-Value / [mm]");
    EXPECT_EQ(Attr(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder, ATTR_YLABEL_PRECISION), 2);
    EXPECT_EQ(Axis(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder, VAL_LEFT_YAXIS),
              (Point{0, 11}));
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TOGGBTNRecZoom, 1);
    rec.VAL = 53000;
    para0.AnalogOutMode = 0;
    PlotTSD_RECGraph();
    EXPECT_EQ(Axis(TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder, VAL_LEFT_YAXIS),
              (Point{46, 54}));
    // The seven-trace history is not touched.
    EXPECT_TRUE(std::all_of(std::begin(HistoryBuffer), std::end(HistoryBuffer),
                            [](double v) { return v == 0; }));
}

// ---- callbacks -----------------------------------------------------------------------------

struct ZoomPair {
    int main, tsd;
};
// Reads the zoom toggles of the main panel and the touch-screen graph panel.
ZoomPair Zooms() {
    return {IntValue(MainPanel, PANEL_TOGGBTNZoom),
            IntValue(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom)};
}

// The callback takes the toggle of the front end selected by TsdMode, ignoring the other front
// end's toggle. It copies that value into ZoomState and into both toggles. For example, TsdMode 1
// with the touch-screen toggle at 1 and the main toggle at 0 sets all three to 1.
TEST_F(HistoryChart, ZoomToggleOfTheFrontEndInUseSetsZoomStateAndBothToggles) {
    struct Case {
        int tsdMode, mainValue, tsdValue, expected;
    } cases[] = {{0, 1, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}};
    for (const Case &c : cases) {
        TsdMode = c.tsdMode;
        SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, c.mainValue);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, c.tsdValue);
        // -1 is a value the callback never writes here, so a missing write would show.
        ZoomState = -1;
        const int panel = c.tsdMode ? TsdGraphPanel : MainPanel;
        const int control = c.tsdMode ? TSDGRAPHPANEL_TOGGBTNZoom : PANEL_TOGGBTNZoom;
        CC_TOGGBTNZoom(panel, control, EVENT_VAL_CHANGED, nullptr, 0, 0);
        SCOPED_TRACE(testing::Message() << "TsdMode " << c.tsdMode);
        EXPECT_EQ(ZoomState, c.expected);
        EXPECT_EQ(Zooms().main, c.expected);
        EXPECT_EQ(Zooms().tsd, c.expected);
    }
    ZoomState = 0;
    SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, 1);
    CC_TOGGBTNZoom(MainPanel, PANEL_TOGGBTNZoom, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(ZoomState, 0); // only value changes count
}

// If the ring of the front end in use selects graph type 0, both zoom toggles are switched off.
// Otherwise both stay on. ZoomState stays 1 in every case.
TEST_F(HistoryChart, PixelChartSwitchesBothZoomTogglesOffButKeepsZoomState) {
    struct Case {
        int tsdMode, mainType, tsdType;
        int zoomAfter;
    } cases[] = {{0, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 0}, {1, 0, 1, 1}};
    for (const Case &c : cases) {
        TsdMode = c.tsdMode;
        ZoomState = 1;
        SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, 1);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, 1);
        SetCtrlVal(MainPanel, PANEL_RINGgtype, c.mainType);
        SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_RINGgtype, c.tsdType);
        CC_RINGgtype(c.tsdMode ? TsdGraphPanel : MainPanel,
                     c.tsdMode ? TSDGRAPHPANEL_RINGgtype : PANEL_RINGgtype, EVENT_VAL_CHANGED,
                     nullptr, 0, 0);
        SCOPED_TRACE(testing::Message() << "TsdMode " << c.tsdMode);
        EXPECT_EQ(Zooms().main, c.zoomAfter);
        EXPECT_EQ(Zooms().tsd, c.zoomAfter);
        EXPECT_EQ(ZoomState, 1);
    }
}

// The forms wire both controls of both front ends to the callbacks: an operator's click goes
// all the way to ZoomState and the other front end's toggle.
TEST_F(HistoryChart, OperatorClicksReachTheCallbacksThroughTheForms) {
    // Several rounds of event processing, so that the signals queued by the click or index change
    // reach the callbacks.
    const auto pump = [] {
        for (int i = 0; i < 5; ++i)
            ProcessSystemEvents();
    };
    TsdMode = 0;
    // The main toggle starts off from SetUp, so one click turns it on, and with it ZoomState and
    // the touch-screen toggle.
    QTest::mouseClick(static_cast<QAbstractButton *>(tkControlWidget(MainPanel, PANEL_TOGGBTNZoom)),
                      Qt::LeftButton);
    pump();
    EXPECT_EQ(ZoomState, 1);
    EXPECT_EQ(Zooms().tsd, 1);

    TsdMode = 1;
    // With TsdMode 1, switching the touch-screen ring to type 0 turns both zoom toggles off but
    // leaves ZoomState at 1.
    static_cast<QComboBox *>(tkControlWidget(TsdGraphPanel, TSDGRAPHPANEL_RINGgtype))
        ->setCurrentIndex(0);
    pump();
    EXPECT_EQ(Zooms().main, 0);
    EXPECT_EQ(Zooms().tsd, 0);
    EXPECT_EQ(ZoomState, 1);
}

} // namespace
