// Showing the parameter set. Values that come from the sensor or a file are validated before
// they are shown; the inputs are filled by the page unit, the modes by the mode unit.
#include "paramdisplay.h"

#include "measurement.h"
#include "modes.h"
#include "panels.h"
#include "parameterset.h"
#include "parampages.h"
#include "sensoridentity.h"
#include "toolkit.h"

namespace {

constexpr int kIdleLineColour = 0xA0A0A0; // the bar graphs' empty CCD line
constexpr int kTsdNumValueNeutralColour = 0x484848;
constexpr int kTsdStatusNeutralColour = 0xF0F0F0;

// An empty CCD line on both bar graphs of `panel`.
void drawIdleBars(int panel, int masterGraph, int slaveGraph) {
    const double lastPixel = Sensor.PixelCount - 1.0;
    for (int graph : {masterGraph, slaveGraph})
        PlotRectangle(panel, graph, 0.0, 0.0, lastPixel, 1.0, kIdleLineColour, kIdleLineColour);
}

// The charts and graphs take the ranges of the new set; the touch screen has no video graph
// in front while its parameters are shown.
void showGraphs() {
    if (TsdMode == 0) {
        SetAxisScalingMode(MainPanel, PANEL_CHARTHistory, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0,
                           static_cast<double>(ChartMax));
        const VideoGraphLink &video = VideoGraphs();
        if (video.plotVideoGraph) {
            if (ParameterSet.PARA1.VideoThdMode == 0) video.plotVideoGraph(SENSOR_MASTER, 0);
            if (ParameterSet.PARA2.VideoThdMode == 0) video.plotVideoGraph(SENSOR_SLAVE, 0);
        }
        drawIdleBars(MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave);
        return;
    }
    SetAxisScalingMode(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0,
                       static_cast<double>(ChartMax));
    drawIdleBars(TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave);
}

} // namespace

void ShowParameterSet() {
    InstallModeHooks();
    ValidateParameterSet(Sensor.PixelCount);
    const Para0Record &para0 = ParameterSet.PARA0;

    WriteParameterInputs();
    ShowSetpointMode(FROM_SHOW, false);
    ShowCalibrationFields();
    ShowThresholdMode(SENSOR_MASTER, FROM_SHOW);
    ShowThresholdMode(SENSOR_SLAVE, FROM_SHOW);
    DimToleranceInputs(ToleranceInputsDimmedByParameters(para0.HardwareMode));
    ShowModeIndicator(IND_POLARITY, FROM_SHOW, para0.Polarity);
    ShowEvalModeRow(para0.EvalMode, TEACH_COLUMNS);
    ApplyEvalMode(para0.EvalMode);
    UpdateToleranceLimits(para0.EvalMode);
    showGraphs();
}

void RefreshParameterDisplay() {
    InstallModeHooks();
    const Para0Record &para0 = ParameterSet.PARA0;

    ShowThresholdMode(SENSOR_MASTER, FROM_REFRESH);
    ShowThresholdMode(SENSOR_SLAVE, FROM_REFRESH);
    ShowSetpointMode(FROM_REFRESH, true);
    DimToleranceInputs(ToleranceInputsDimmedByParameters(para0.HardwareMode));
    ShowModeIndicator(IND_POLARITY, FROM_REFRESH, para0.Polarity);
    ShowEvalModeRow(para0.EvalMode, ALL_COLUMNS);
    SetCtrlAttribute(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR,
                     kTsdNumValueNeutralColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, kTsdStatusNeutralColour);
}
