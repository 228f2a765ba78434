// Read-back of what graphs and strip charts hold, for tests and diagnostics. The application
// draws through toolkit.h; this header lets a test see the plots as data instead of pixels.
#pragma once

#include <vector>

enum { TK_PLOT_XY = 1, TK_PLOT_RECT = 2 };

// One plot of a graph, as it was handed to PlotXY or PlotRectangle.
struct TkPlotData {
    int handle = 0;
    int kind = 0;                          // TK_PLOT_XY or TK_PLOT_RECT
    std::vector<double> x, y;              // XY plots: the points
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // rectangles: the corners as given (not clipped)
    int color = 0;                         // line colour, or a rectangle's frame colour
    int fillColor = 0;                     // rectangles: fill colour (VAL_TRANSPARENT = none)
    int plotStyle = 0;                     // XY plots: VAL_THIN_LINE, VAL_FAT_LINE, ...
    int pointStyle = 0;                    // XY plots
    int lineStyle = 0;                     // XY plots
    bool xAscending = false;               // XY plots: x never decreases (a time series)
};

// One trace of a strip chart: the points now on screen, oldest first.
struct TkTraceData {
    int color = 0;
    int visible = 1;
    std::vector<double> values;
};

// Plots of a graph in drawing order. Returns their number, or a negative TK_ERR_* code.
int GetGraphPlots(int panel, int control, std::vector<TkPlotData> *out);
// Traces of a strip chart, trace 1 first. Returns their number, or a negative TK_ERR_* code.
int GetStripChartTraces(int panel, int control, std::vector<TkTraceData> *out);
// How often a graph or strip chart has been painted. Negative TK_ERR_* code on failure.
int GetGraphPaintCount(int panel, int control);
