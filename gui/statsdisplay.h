// Showing statistics figures and a histogram on a panel: shared by the STATS page and the
// window of an opened recording.
#pragma once

#include "figures.h"

#include <string>

// The ten figure displays of a panel, in the order N, MEAN, SIGMA, MIN, MAX, RANGE, CP, CPK,
// OUT+, OUT-.
struct FigureControls {
    int ids[10];
};

// Writes the figures as text: lengths in mm, Cp and Cpk bare, shares in percent; figures that
// do not exist (no values, sigma 0, a limit missing) stay empty.
void ShowFigures(int panel, const FigureControls &controls, const StatFigures &figures);
// Draws the histogram as bars, with the limits (red) and the setpoint (green) across it.
void PlotHistogram(int panel, int graph, const Histogram &histogram, const StatLimits &limits);
// One line of the main figures: "N 1000  MEAN 50.0012 mm  SIGMA ...".
std::string FiguresLine(const StatFigures &figures);
