// The drawing routines the cycles call after each decoded answer. They belong to the display
// unit (gui.h); declared here only until that header is in the tree.
#pragma once

#include "measurement.h"

void PlotVideoBarGraph();
void PlotTSD_VIDEOBarGraph();
void PlotHistoryChart();
void PlotTSD_RAWGraph();
void PlotTSD_RECGraph();
