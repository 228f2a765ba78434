// The video graphs: the intensity profile of each CCD line with the threshold the electronics
// find its edges against. One graph per sensor on the main panel (GRAPHVideoMaster,
// GRAPHVideoSlave) and on the touch-screen Video view; the drawing routines draw into the
// graph of the front end in use.
#pragma once

#include "sensoridentity.h"

#include <cstdint>

// Look of the curves: thick solid lines, the profile red, the threshold dark green.
inline constexpr int VideoProfileColour = 0xFF0000;
inline constexpr int VideoThresholdColour = 0x008000;
// The legend under the video graphs (their x name), in the colours above.
inline constexpr const char VideoLegend[] = "[#FF0000] intensity  [#008000] threshold";
inline constexpr const char VideoLegendWords[] = "Red: the intensity profile. Green: the threshold.";

// Help texts of the main-panel graphs (right click), placed at graph left + gap and graph
// top + VideoGraphHelpDrop.
inline constexpr int VideoGraphHelpGapMaster = 40;
inline constexpr int VideoGraphHelpGapSlave = 60;
inline constexpr int VideoGraphHelpDrop = 30;
inline constexpr const char VideoGraphHelpMaster[] =
    "VIDEO-GRAPH-MASTER:\nVisualizes the actual video signal\nof the MASTER-sensor. The video\n"
    "signal represents the analog-value\nof each pixel over the CCD-line.\nBecause of the "
    "limited baudrate via\nthe serial RS232 interface, the\nvideo graph is refreshed slowly !";
inline constexpr const char VideoGraphHelpSlave[] =
    "VIDEO-GRAPH-SLAVE:\nVisualizes the actual video signal\nof the SLAVE-sensor. The video\n"
    "signal represents the analog-value\nof each pixel over the CCD-line.\nBecause of the "
    "limited baudrate via\nthe serial RS232 interface, the\nvideo graph is refreshed slowly !";

// Panel and control of a sensor's video graph on the front end in use (TsdMode).
struct VideoGraphTarget {
    int panel;
    int control;
};
VideoGraphTarget VideoGraphOf(SensorSide sensor);

// Replaces everything in the graph by the profile (red) and the threshold array (dark green),
// 128 points each against the x positions, with both y-axes from 0 to VideoFullScale; the
// graph is redrawn once, with both curves together. The x-axis is left as it is.
void PlotVideoGraphMaster(const std::uint16_t *profile, const std::uint16_t *threshold,
                          const double *xPositions);
void PlotVideoGraphSlave(const std::uint16_t *profile, const std::uint16_t *threshold,
                         const double *xPositions);

// Right click on a main-panel graph toggles its help text beside it; other events do nothing.
int CC_GRAPHVideoMaster(int panel, int control, int event, void *callbackData, int eventData1,
                        int eventData2);
int CC_GRAPHVideoSlave(int panel, int control, int event, void *callbackData, int eventData1,
                       int eventData2);
