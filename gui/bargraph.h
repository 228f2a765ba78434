// The measurement bar graphs: one graph per CCD line showing where the line is covered, a
// cursor at the edge and the tolerance window, redrawn after every decoded measurement
// response together with the numeric displays of the measurement and their tolerance colours.
#pragma once

#include <cstdint>

// Colours of the edge rectangles: the covered part of a line, and the span between the first
// and the second edge laid over it.
inline constexpr int BarCoveredColour = 0xFF0000;
inline constexpr int BarSpanColour = 0xA0A0A0;
// The legend under the bars (their x name): what the colours above and TolWindowColour mean.
inline constexpr const char BarLegend[] =
    "[#FF0000] covered  [#A0A0A0] between the edges  [#00FF00] tolerance window";
// The same in words, the bars' tooltip: a bar graph too flat for its legend row has this.
inline constexpr const char BarLegendWords[] =
    "Red: the covered part of the line. Grey: between the two edges. Green: the tolerance window.";
// The same, short enough for the touch-screen status line, where a tap on a bar puts it: the
// touch strip has no room for a legend, and a touch screen shows no tooltips.
inline constexpr const char BarLegendLine[] =
    "Bars: red = covered, grey = between the edges, green = tolerance window";

// The edge positions of the last redraw clamped to 1..PixelCount (cursor 1 of each graph);
// the tolerance window works from them. Shared by both front ends.
extern std::uint16_t MasterCursorPos;
extern std::uint16_t SlaveCursorPos;

// Main panel: fills the measurement displays and the threshold sliders of the sensor pages,
// shows the tolerance state (VAL is first replaced by the held maximum or minimum when
// Analog-Out-Mode asks for it), recomputes the pixel tolerances and redraws both bar graphs
// with the tolerance window. Reads the reference values as they stand: the history chart,
// which runs first, has just brought them up to date.
void PlotVideoBarGraph();

// Touch-screen panel: the same bar graphs on TSDPANEL; fills the displays of the view that is
// shown (Num, Recorder, or the graph strip with the Graph and Calibrate views), colours the
// value displays of every view and lights the tolerance lamps.
void PlotTSD_VIDEOBarGraph();
