// The history strip charts of both front ends and the callbacks of their zoom toggle and
// graph-type ring.
#include "historychart.h"

#include "analysis.h"
#include "measurement.h"
#include "panels.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <algorithm>

double HistoryBuffer[HistoryValues] = {};
double RecHistoryBuffer[RecHistoryValues] = {};

namespace {

// A chart and the controls that choose what it shows; graphType 0 means the chart has no
// graph-type ring and always shows mm.
struct ChartControls {
    int panel;
    int chart;
    int graphType;
    int zoom;
};

// The y-range of the zoomed chart in µm.
struct ZoomRange {
    double bottom;
    double top;
};

int ctrlInt(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

// The value of trace 3: what the analog output follows, without touching VAL.
std::int32_t analogOutValue() {
    const MeasurementRecordData &r = MeasurementRecord;
    switch (ParameterSet.PARA0.AnalogOutMode) {
    case 1:
        return r.VALMAX;
    case 2:
    case 3:
        return r.VALMIN;
    default:
        return r.VAL;
    }
}

// Zoom around the setpoint, scaled by the wider of the two tolerances T: S +- 2T while VAL lies
// within that, else S +- 4T, widened by one more T on the side where VAL lies beyond even that.
// Taken in 64-bit µm: S + 4T overflows 32 bits for large setpoints or tolerances.
ZoomRange zoomRangeUm(std::int32_t val) {
    const std::int64_t s = Setpoint;
    const std::int64_t t = std::max(UpperToleranceUm(), LowerToleranceUm());
    std::int64_t top = s + 2 * t;
    std::int64_t bottom = s - 2 * t;
    if (val > top || val < bottom) {
        top = s + 4 * t;
        bottom = s - 4 * t;
        if (top < val) top += t;
        if (val < bottom) bottom -= t;
    }
    ZoomRange range{static_cast<double>(bottom), static_cast<double>(top)};
    if (range.top <= range.bottom) range.top = range.bottom + 1.0; // zero tolerances
    return range;
}

// The newest sample goes to the end of the history; the oldest one drops out at the front.
void scrollIn(double *history, int values, const double *sample, int traces) {
    Shift(history, values, -traces, history);
    std::copy(sample, sample + traces, history + values - traces);
}

void setYAxis(const ChartControls &c, double bottom, double top) {
    SetAxisScalingMode(c.panel, c.chart, VAL_LEFT_YAXIS, VAL_MANUAL, bottom, top);
}

// The mm axis: ChartMin..ChartMax in whole mm, or the zoom range around the setpoint. An
// unzoomed range that has collapsed (no measuring range known) is opened to one mm.
void setMmAxis(const ChartControls &c, const ZoomRange &zoom) {
    if (ctrlInt(c.panel, c.zoom) == 0)
        setYAxis(c, ChartMin, std::max<double>(ChartMax, ChartMin + 1.0));
    else
        setYAxis(c, zoom.bottom / 1000.0, zoom.top / 1000.0);
}

void setTitleAndPrecision(const ChartControls &c, const char *title, int precision) {
    SetCtrlAttribute(c.panel, c.chart, ATTR_YLABEL_PRECISION, precision);
    SetCtrlAttribute(c.panel, c.chart, ATTR_YNAME, title);
}

// The seven-trace set-up, complete on every update, so that a change of graph type or zoom
// shows at the next sample: either the five mm traces or the two pixel traces.
void configureHistoryChart(const ChartControls &c, bool pixelChart, const ZoomRange &zoom) {
    SetCtrlAttribute(c.panel, c.chart, ATTR_NUM_TRACES, HistoryTraces);
    SetCtrlAttribute(c.panel, c.chart, ATTR_POINTS_PER_SCREEN, HistoryPointsPerScreen);
    for (int trace = 1; trace <= HistoryTraces; ++trace) {
        const bool pixelTrace = trace >= 6;
        SetTraceAttribute(c.panel, c.chart, trace, ATTR_TRACE_VISIBLE,
                          pixelTrace == pixelChart ? 1 : 0);
        SetTraceAttribute(c.panel, c.chart, trace, ATTR_TRACE_COLOR,
                          HistoryTraceColours[trace - 1]);
    }
    if (pixelChart) {
        setTitleAndPrecision(c, HistoryTitlePixel, 0);
        setYAxis(c, 0.0, std::max<int>(Sensor.PixelCount, 1));
    } else {
        setTitleAndPrecision(c, HistoryTitleMm, MmDigits);
        setMmAxis(c, zoom);
    }
}

// PlotHistoryChart and PlotTSD_RAWGraph: the shared seven-trace history on either chart.
void plotHistory(const ChartControls &c) {
    const MeasurementRecordData &r = MeasurementRecord;
    UpdateToleranceLimits(ParameterSet.PARA0.EvalMode);
    const std::int32_t trace3 = analogOutValue();
    const ZoomRange zoom = zoomRangeUm(r.VAL);

    const double sample[HistoryTraces] = {UmToMm(Setpoint),
                                          UmToMm(r.VAL),
                                          UmToMm(trace3),
                                          UmToMm(UpperLimit),
                                          UmToMm(LowerLimit),
                                          static_cast<double>(r.MAPIX),
                                          static_cast<double>(r.SLPIX)};
    scrollIn(HistoryBuffer, HistoryValues, sample, HistoryTraces);

    configureHistoryChart(c, ctrlInt(c.panel, c.graphType) == 0, zoom);
    PlotStripChart(c.panel, c.chart, HistoryBuffer, HistoryValues, 0, 0, VAL_DOUBLE);
}

void setBothZoomToggles(int value) {
    SetCtrlVal(MainPanel, PANEL_TOGGBTNZoom, value);
    SetCtrlVal(TsdGraphPanel, TSDGRAPHPANEL_TOGGBTNZoom, value);
}

// The control of the front end in use: the touch-screen one while TSDPANEL is in front.
int frontEndValue(int mainControl, int tsdControl) {
    return TsdMode == 1 ? ctrlInt(TsdGraphPanel, tsdControl) : ctrlInt(MainPanel, mainControl);
}

} // namespace

void PlotHistoryChart() {
    plotHistory({MainPanel, PANEL_CHARTHistory, PANEL_RINGgtype, PANEL_TOGGBTNZoom});
}

void PlotTSD_RAWGraph() {
    plotHistory({TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, TSDGRAPHPANEL_RINGgtype,
                 TSDGRAPHPANEL_TOGGBTNZoom});
}

void PlotTSD_RECGraph() {
    const ChartControls c{TsdRecorderPanel, TSDRECORDERPANEL_CHARTRecorder, 0,
                          TSDRECORDERPANEL_TOGGBTNRecZoom};
    // The recorder judges what the analog output follows, as the bar graphs do.
    const std::int32_t val = ApplyDisplayedValue(ParameterSet.PARA0.AnalogOutMode);
    UpdateToleranceLimits(ParameterSet.PARA0.EvalMode);
    const ZoomRange zoom = zoomRangeUm(val);

    SetCtrlVal(c.panel, TSDRECORDERPANEL_NDISPmmValue, UmToMm(val));
    SetCtrlAttribute(c.panel, TSDRECORDERPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR, ToleranceColour());

    const double sample[RecHistoryTraces] = {UmToMm(Setpoint), UmToMm(val), UmToMm(UpperLimit),
                                             UmToMm(LowerLimit)};
    scrollIn(RecHistoryBuffer, RecHistoryValues, sample, RecHistoryTraces);

    // Trace count, colours and visibility are those of the chart in the form.
    setTitleAndPrecision(c, HistoryTitleMm, MmDigits);
    SetCtrlAttribute(c.panel, c.chart, ATTR_POINTS_PER_SCREEN, HistoryPointsPerScreen);
    setMmAxis(c, zoom);
    PlotStripChart(c.panel, c.chart, RecHistoryBuffer, RecHistoryValues, 0, 0, VAL_DOUBLE);
}

int CC_TOGGBTNZoom(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    ZoomState = frontEndValue(PANEL_TOGGBTNZoom, TSDGRAPHPANEL_TOGGBTNZoom) != 0 ? 1 : 0;
    setBothZoomToggles(ZoomState);
    return 0;
}

int CC_RINGgtype(int, int, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    // The zoom belongs to the mm chart; ZoomState keeps the operator's last zoom choice.
    if (frontEndValue(PANEL_RINGgtype, TSDGRAPHPANEL_RINGgtype) == 0) setBothZoomToggles(0);
    return 0;
}
