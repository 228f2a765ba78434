// The history strip charts: the last 100 measurements as scrolling traces, either the
// evaluated value against its setpoint and limits in mm or both edge positions in pixels.
// The program keeps the history itself and hands the whole of it to the strip chart on every
// update; the chart is set up so that one screen holds one history.
#pragma once

#include <cstdint>

inline constexpr int HistorySamples = 100;
inline constexpr int HistoryTraces = 7;    // Setpoint, VAL, value by analog-output mode,
                                           // UpperLimit, LowerLimit (mm), MA-PIX, SL-PIX
inline constexpr int RecHistoryTraces = 4; // Setpoint, VAL, UpperLimit, LowerLimit (mm)
inline constexpr int HistoryValues = HistorySamples * HistoryTraces;
inline constexpr int RecHistoryValues = HistorySamples * RecHistoryTraces;
// One screen holds one history and the point before it.
inline constexpr int HistoryPointsPerScreen = HistorySamples + 1;

// Trace colours of the seven-trace charts, trace 1 first.
inline constexpr int HistoryTraceColours[HistoryTraces] = {0x000000, 0xFF0000, 0xFF0000, 0x008000,
                                                           0x008000, 0x008000, 0x0000FF};

inline constexpr const char HistoryTitleMm[] = "Meas.-Value / [mm]";
inline constexpr const char HistoryTitlePixel[] = "Meas.-Value / [pixel]";

// Samples interleaved by trace, oldest first; the newest sample sits at the end. Zero at start
// and never cleared, so a history continues across stops and across the two front ends.
extern double HistoryBuffer[HistoryValues];       // main chart and touch-screen Graph view
extern double RecHistoryBuffer[RecHistoryValues]; // touch-screen Recorder view

// Main panel, CHARTHistory: brings the limits up to date (UpdateToleranceLimits), scrolls the
// new sample into HistoryBuffer and plots it as the pixel chart or the mm chart that RINGgtype
// chooses, unzoomed (ChartMin..ChartMax) or zoomed around the setpoint as TOGGBTNZoom says.
void PlotHistoryChart();
// The same on the touch-screen Graph view, with its own graph-type ring and zoom toggle.
void PlotTSD_RAWGraph();
// Touch-screen Recorder view, CHARTRecorder: mm only, four traces from RecHistoryBuffer, its
// own zoom toggle. Replaces VAL by the held maximum or minimum when Analog-Out-Mode asks for
// it (as the bar graphs do) and shows the value with its tolerance colour.
void PlotTSD_RECGraph();

// Control callbacks shared by the main panel and the touch-screen Graph view
// (EVENT_VAL_CHANGED). The zoom toggle stores ZoomState and keeps both toggles alike; choosing
// the pixel chart switches both zoom toggles off without touching ZoomState.
int CC_TOGGBTNZoom(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int CC_RINGgtype(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
