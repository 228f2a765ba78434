// Drawing the video graphs of both front ends, and their help texts.
#include "videograph.h"

#include "frontend.h"
#include "panels.h"
#include "toolkit.h"

namespace {

// Copies the 16-bit samples into doubles because PlotXY plots double arrays; values and x must
// each hold at least VideoPointCount entries.
void plotCurve(const VideoGraphTarget &g, const std::uint16_t *values, const double *x,
               int colour) {
    double y[VideoPointCount];
    for (int i = 0; i < VideoPointCount; ++i)
        y[i] = values[i];
    PlotXY(g.panel, g.control, x, y, VideoPointCount, VAL_FAT_LINE, VAL_SIMPLE_DOT, VAL_SOLID,
           colour);
}

void plotVideoGraph(SensorSide sensor, const std::uint16_t *profile, const std::uint16_t *threshold,
                    const double *x) {
    // The target is looked up on each call, so if the front end changes between two frames, the
    // next frame goes to the other front end's graph.
    const VideoGraphTarget g = VideoGraphOf(sensor);
    const double top = Sensor.VideoFullScale;
    // Manual scaling fixes both y-axes at 0..VideoFullScale, so a weak profile is not stretched to
    // fill the graph.
    SetAxisScalingMode(g.panel, g.control, VAL_RIGHT_YAXIS, VAL_MANUAL, 0.0, top);
    SetAxisScalingMode(g.panel, g.control, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, top);
    // Plot handle -1 removes every plot; VAL_NO_DRAW keeps the emptied graph from being drawn
    // before the new curves are in.
    DeleteGraphPlot(g.panel, g.control, -1, VAL_NO_DRAW);
    // Both curves appear together: a half-drawn graph would show the new profile against the
    // old threshold for a frame.
    SetCtrlAttribute(g.panel, g.control, ATTR_REFRESH_GRAPH, 0);
    plotCurve(g, profile, x, VideoProfileColour);
    plotCurve(g, threshold, x, VideoThresholdColour);
    // With automatic refresh switched off, this is the one redraw that shows both curves.
    RefreshGraph(g.panel, g.control);
}

// The help message sits inside the graph, offset from its top-left corner.
void toggleGraphHelp(int graph, int gap, const char *text) {
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(MainPanel, graph, &top, &left, &height, &width);
    // The horizontal offset passed is gap minus the graph's width: a 400-wide graph with gap 40
    // passes -360.
    ToggleHelpText(MainPanel, PANEL_TEXTGraphHelp, MainPanel, graph, gap - width,
                   -VideoGraphHelpDrop, text);
}

} // namespace

VideoGraphTarget VideoGraphOf(SensorSide sensor) {
    const bool master = sensor == SENSOR_MASTER;
    if (TsdMode == 1)
        return {TsdVideoPanel,
                master ? TSDVIDEOPANEL_GRAPHVideoMaster : TSDVIDEOPANEL_GRAPHVideoSlave};
    return {MainPanel, master ? PANEL_GRAPHVideoMaster : PANEL_GRAPHVideoSlave};
}

void PlotVideoGraphMaster(const std::uint16_t *profile, const std::uint16_t *threshold,
                          const double *xPositions) {
    plotVideoGraph(SENSOR_MASTER, profile, threshold, xPositions);
}

void PlotVideoGraphSlave(const std::uint16_t *profile, const std::uint16_t *threshold,
                         const double *xPositions) {
    plotVideoGraph(SENSOR_SLAVE, profile, threshold, xPositions);
}

int CC_GRAPHVideoMaster(int, int, int event, void *, int, int) {
    // toggleGraphHelp places the text on MainPanel, so these callbacks serve only the main panel's
    // graphs.
    if (event == EVENT_RIGHT_CLICK)
        toggleGraphHelp(PANEL_GRAPHVideoMaster, VideoGraphHelpGapMaster, VideoGraphHelpMaster);
    return 0;
}

int CC_GRAPHVideoSlave(int, int, int event, void *, int, int) {
    if (event == EVENT_RIGHT_CLICK)
        toggleGraphHelp(PANEL_GRAPHVideoSlave, VideoGraphHelpGapSlave, VideoGraphHelpSlave);
    return 0;
}
