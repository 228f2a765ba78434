// The measurement bar graphs and measurement displays of both front ends.
#include "bargraph.h"

#include "measurement.h"
#include "panels.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "tolwindow.h"
#include "toolkit.h"

#include <algorithm>
#include <string>

std::uint16_t MasterCursorPos = 1;
std::uint16_t SlaveCursorPos = 1;

namespace {

using TolWindowFn = void (*)(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                             std::uint16_t);

// The two bar graphs of a front end and the tolerance window drawn into them.
struct BarGraphs {
    int panel;
    int master;
    int slave;
    TolWindowFn window;
};

// The edge rectangles span the upper part of the 0..1 y-axis, above the tolerance window;
// cursor 1 sits inside them.
constexpr double EdgeBottom = 0.25;
constexpr double EdgeTop = 1.0;
constexpr double EdgeCursorY = 0.75;

// Tolerance lamps of a touch-screen view.
struct Lamps {
    int panel;
    int above;
    int in;
    int below;
};

void setMm(int panel, int control, std::int64_t um) {
    SetCtrlVal(panel, control, UmToMm(um));
}

void setPixels(int panel, int control, std::uint16_t pixels) {
    SetCtrlVal(panel, control, static_cast<int>(pixels));
}

void setBackground(int panel, int control, int colour) {
    SetCtrlAttribute(panel, control, ATTR_TEXT_BGCOLOR, colour);
}

// The video threshold the sensor works with: the fixed one in static mode, else the dynamic.
int videoThreshold(const SensorParaRecord &p) {
    return p.VideoThdMode == 0 ? p.VideoThdFix : p.VideoThdAuto;
}

// The last pixel of a CCD line. A sensor that reports no pixels still gets a line of one
// pixel, so that the axis keeps a positive length and the clamps below stay ordered.
int lineEnd() {
    return std::max<int>(Sensor.PixelCount, 1);
}

std::uint16_t clampToLine(std::uint16_t position) {
    return static_cast<std::uint16_t>(std::clamp<int>(position, 1, lineEnd()));
}

void rectangle(int panel, int graph, double x1, double x2, int colour) {
    PlotRectangle(panel, graph, x1, EdgeBottom, x2, EdgeTop, colour, colour);
}

// What the edge count says of a line: no edge and a position of 0 means the whole line is
// covered; one edge covers from the edge to the end; two or more edges cover the line with
// the span between the first two edges left open (grey).
void edgeRectangles(int panel, int graph, std::uint16_t edges, std::uint16_t position,
                    std::uint16_t width) {
    const int end = lineEnd();
    if (edges == 0) {
        if (position == 0) rectangle(panel, graph, 1, end, BarCoveredColour);
    } else if (edges == 1) {
        rectangle(panel, graph, position, end, BarCoveredColour);
    } else {
        rectangle(panel, graph, 1, end, BarCoveredColour);
        rectangle(panel, graph, position, position + width, BarSpanColour);
    }
}

// The part both front ends share: pixel tolerances, cursor positions, both graphs redrawn
// from scratch, then the tolerance window on top.
void redrawLines(const BarGraphs &g) {
    const MeasurementRecordData &r = MeasurementRecord;
    const std::uint16_t evalMode = ParameterSet.PARA0.EvalMode;
    UpdatePixelTolerances(evalMode);
    MasterCursorPos = clampToLine(r.MAPIX);
    SlaveCursorPos = clampToLine(r.SLPIX);

    for (int graph : {g.master, g.slave})
        SetAxisScalingMode(g.panel, graph, VAL_XAXIS, VAL_MANUAL, 0.0, lineEnd());
    for (int graph : {g.master, g.slave})
        DeleteGraphPlot(g.panel, graph, -1, VAL_DELAYED_DRAW);
    SetGraphCursor(g.panel, g.master, 1, MasterCursorPos, EdgeCursorY);
    SetGraphCursor(g.panel, g.slave, 1, SlaveCursorPos, EdgeCursorY);
    // The rectangles use the raw positions; the graph clips what lies beyond the line.
    edgeRectangles(g.panel, g.master, r.MAE, r.MAPIX, r.MAWPIX);
    edgeRectangles(g.panel, g.slave, r.SLE, r.SLPIX, r.SLWPIX);
    g.window(evalMode, MasterCursorPos, SlaveCursorPos, TolUpPix, TolLoPix);
}

// ---- main panel ----------------------------------------------------------------------------

void fillMainDisplays() {
    const MeasurementRecordData &r = MeasurementRecord;
    setPixels(MainPanel, PANEL_NDISPpixSlave, r.SLPIX);
    setPixels(MainPanel, PANEL_NDISPpixMaster, r.MAPIX);
    setPixels(MainPanel, PANEL_NDISPpixValue, r.VALPIX);
    setMm(MainPanel, PANEL_NDISPmmValue, ApplyDisplayedValue(ParameterSet.PARA0.AnalogOutMode));
    setMm(MainPanel, PANEL_NDISPmmMaster, r.MA);
    setMm(MainPanel, PANEL_NDISPmmSlave, r.SL);
    setMm(MainPanel, PANEL_NDISPmmUpperTol, UpperToleranceUm());
    setMm(MainPanel, PANEL_NDISPmmLowerTol, LowerToleranceUm());
    setMm(MainPanel, PANEL_NDISPmmMax, r.VALMAX);
    setMm(MainPanel, PANEL_NDISPmmMin, r.VALMIN);
    SetCtrlVal(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A, videoThreshold(ParameterSet.PARA1));
    SetCtrlVal(Para2Panel, PARA2PANEL_SLIDEVideoTHD_B, videoThreshold(ParameterSet.PARA2));
}

// ---- touch-screen panel --------------------------------------------------------------------

void fillNumView(std::int32_t shown) {
    const MeasurementRecordData &r = MeasurementRecord;
    const Para0Record &p = ParameterSet.PARA0;
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, shown);
    // The operator's settings, not the limits derived from them.
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, static_cast<std::int32_t>(p.umSetpoint));
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus, p.umUpperTolerance);
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus, p.umLowerTolerance);
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmMax, r.VALMAX);
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmMin, r.VALMIN);
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmMaster, r.MA);
    setMm(TsdNumPanel, TSDNUMPANEL_NDISPmmSlave, r.SL);
}

// The value strip under the Graph, Video and Calibrate views, and the views it goes with.
void fillGraphStrip(std::int32_t shown) {
    const MeasurementRecordData &r = MeasurementRecord;
    const Para0Record &p = ParameterSet.PARA0;
    setMm(TsdValuePanel, TSDVALUEPANEL_NDISPmmMaster, r.MA);
    setMm(TsdValuePanel, TSDVALUEPANEL_NDISPmmSlave, r.SL);
    setMm(TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, shown);
    setPixels(TsdValuePanel, TSDVALUEPANEL_NDISPpixSlave, r.SLPIX);
    setPixels(TsdValuePanel, TSDVALUEPANEL_NDISPpixMaster, r.MAPIX);
    setPixels(TsdValuePanel, TSDVALUEPANEL_NDISPpixValue, r.VALPIX);
    setMm(OffsetPanel, OFFSETPANEL_NUMOffsetMaster, r.MA);
    setMm(OffsetPanel, OFFSETPANEL_NUMOffsetSlave, r.SL);
    setMm(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmSetpoint, static_cast<std::int32_t>(p.umSetpoint));
    setMm(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolPlus, p.umUpperTolerance);
    setMm(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmTolMinus, p.umLowerTolerance);
    setMm(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax, r.VALMAX);
    setMm(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMin, r.VALMIN);
    SetCtrlVal(TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A, videoThreshold(ParameterSet.PARA1));
    SetCtrlVal(TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B, videoThreshold(ParameterSet.PARA2));
}

// Every value display of the touch screen carries the tolerance colour, whichever view shows,
// so that switching views never shows a stale colour.
void colourTsdValueDisplays(int colour) {
    setBackground(TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, colour);
    setBackground(TsdValuePanel, TSDVALUEPANEL_NDISPpixValue, colour);
    setBackground(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, colour);
    setBackground(TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, colour);
}

// The tolerance state in words in the caption of a value display, beside the colour, for
// whoever does not tell the red from the green. Set only when the state changes: the caption
// is laid out anew with every text.
struct WordedValue {
    int *panel;
    int control;
    int shown; // the state the caption shows; TOL_WORDS_NONE before the first value
};
constexpr int TOL_WORDS_NONE = 99;
WordedValue g_worded[] = {{&MainPanel, PANEL_NDISPmmValue, TOL_WORDS_NONE},
                          {&TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, TOL_WORDS_NONE},
                          {&TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, TOL_WORDS_NONE}};

void wordValue(int *panel, int control, ToleranceState state) {
    for (WordedValue &v : g_worded) {
        if (v.panel != panel || v.control != control || v.shown == state) continue;
        v.shown = state;
        std::string caption = ValueCaption;
        caption += "  ";
        caption += ToleranceWords(state);
        SetCtrlAttribute(*panel, control, ATTR_LABEL_TEXT, caption.c_str());
    }
}

void lightLamps(const Lamps &l, ToleranceState state) {
    SetCtrlVal(l.panel, l.above, state == TOL_ABOVE ? 1 : 0);
    SetCtrlVal(l.panel, l.in, state == TOL_IN ? 1 : 0);
    SetCtrlVal(l.panel, l.below, state == TOL_BELOW ? 1 : 0);
}

int toggleOn(int control) {
    int on = 0;
    GetCtrlVal(TsdPanel, control, &on);
    return on;
}

} // namespace

void PlotVideoBarGraph() {
    fillMainDisplays();
    const int colour = ToleranceColour();
    wordValue(&MainPanel, PANEL_NDISPmmValue, CurrentToleranceState());
    setBackground(MainPanel, PANEL_NDISPmmValue, colour);
    setBackground(MainPanel, PANEL_NDISPpixValue, colour);
    redrawLines({MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave, PlotTolWindow});
}

void PlotTSD_VIDEOBarGraph() {
    const int numView = toggleOn(TSDPANEL_TTOGG_Num);
    const int recorderView = toggleOn(TSDPANEL_TTOGG_Recorder);
    const std::int32_t shown = ApplyDisplayedValue(ParameterSet.PARA0.AnalogOutMode);
    if (numView)
        fillNumView(shown);
    else if (recorderView)
        setMm(TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, shown);
    else
        fillGraphStrip(shown);

    colourTsdValueDisplays(ToleranceColour());
    wordValue(&TsdValuePanel, TSDVALUEPANEL_NDISPmmValue, CurrentToleranceState());
    wordValue(&TsdRecorderPanel, TSDRECORDERPANEL_NDISPmmValue, CurrentToleranceState());
    const Lamps numLamps{TsdNumPanel, TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn,
                         TSDNUMPANEL_LEDTolBelow};
    const Lamps graphLamps{TsdGraphPanel, TSDGRAPHPANEL_LEDTolAbove, TSDGRAPHPANEL_LEDTolIn,
                           TSDGRAPHPANEL_LEDTolBelow};
    lightLamps(numView ? numLamps : graphLamps, CurrentToleranceState());
    redrawLines({TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave, PlotTSD_TOLWindow});
}
