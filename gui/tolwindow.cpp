// The tolerance window on the bar graphs of both front ends.
#include "tolwindow.h"

#include "measurement.h"
#include "panels.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <algorithm>

namespace {

// The two bar graphs a window is drawn into.
struct BarGraphs {
    int panel;
    int master;
    int slave;
};

constexpr double TargetCursorY = 0.25;    // cursor 2 at a teach position or WIDTH target
constexpr double DeviationCursorY = 0.75; // cursor 2 at a CENTER/DIFF deviation

void showTarget(int panel, int graph, bool shown) {
    SetCursorAttribute(panel, graph, 2, ATTR_CURSOR_POINT_STYLE,
                       shown ? VAL_SOLID_SQUARE : VAL_NO_POINT);
}

void band(int panel, int graph, double x1, double x2) {
    PlotRectangle(panel, graph, x1, 0.0, x2, TolWindowTop, TolWindowColour, TolWindowColour);
}

// A band around a position on a line of `pixels`: its start is kept off the negative axis and
// its end off the far side. A start beyond the end (mirrored or very wide windows) is drawn as
// given; the graph clips what lies outside.
void clampedBand(int panel, int graph, int pixels, int x1, int x2) {
    if (x1 < 0) x1 = 1;
    if (x2 > pixels - 1) x2 = pixels;
    band(panel, graph, x1, x2);
}

// SLAVE and MASTER mode: the window around the one sensor's teach position. With
// Measurement-Mode 1 the upper tolerance points toward smaller pixel numbers.
void aroundTeachPosition(int panel, int shownGraph, int hiddenGraph, int teach, int up, int lo,
                         int pixels) {
    showTarget(panel, hiddenGraph, false);
    showTarget(panel, shownGraph, true);
    if (ParameterSet.PARA0.MeasurementMode == 1)
        clampedBand(panel, shownGraph, pixels, teach + lo, teach - up);
    else
        clampedBand(panel, shownGraph, pixels, teach - lo, teach + up);
    SetGraphCursor(panel, shownGraph, 2, teach, TargetCursorY);
}

// WIDTH mode: the difference between the taught and the current sum of both positions is
// split evenly between the two lines; each line's target gets the mirrored window.
void widthTargets(const BarGraphs &g, int masterPos, int slavePos, int up, int lo, int pixels) {
    const int tm = ParameterSet.PARA1.TeachValuePix;
    const int ts = ParameterSet.PARA2.TeachValuePix;
    if (MeasurementRecord.MAE == 0 || MeasurementRecord.SLE == 0) {
        // No width without edges on both lines: windows around the teach positions, the
        // target cursors stay as they were.
        clampedBand(g.panel, g.master, pixels, tm - up, tm + lo);
        clampedBand(g.panel, g.slave, pixels, ts - up, ts + lo);
        return;
    }
    showTarget(g.panel, g.master, true);
    showTarget(g.panel, g.slave, true);
    const int half = ((tm + ts) - (masterPos + slavePos)) / 2; // truncated toward zero
    const int targetMaster = masterPos + half;
    const int targetSlave = slavePos + half;
    clampedBand(g.panel, g.master, pixels, targetMaster - up, targetMaster + lo);
    SetGraphCursor(g.panel, g.master, 2, targetMaster, TargetCursorY);
    clampedBand(g.panel, g.slave, pixels, targetSlave - up, targetSlave + lo);
    SetGraphCursor(g.panel, g.slave, 2, targetSlave, TargetCursorY);
}

// CENTER and DIFF mode: VAL-PIX counts from 0 to 2 x PixelCount with PixelCount meaning no
// deviation. A deviation upward shows on the MASTER line, downward on the SLAVE line, both
// measured from the start of the line against a band from its start.
void deviation(const BarGraphs &g, int up, int lo, int pixels) {
    std::uint16_t &valPix = MeasurementRecord.VALPIX;
    if (valPix > pixels) {
        showTarget(g.panel, g.master, true);
        showTarget(g.panel, g.slave, false);
        if (valPix > 2 * pixels - 1)
            valPix = static_cast<std::uint16_t>(std::min(2 * pixels, 0xFFFF));
        SetGraphCursor(g.panel, g.master, 2, valPix - pixels, DeviationCursorY);
    } else if (valPix < pixels) {
        showTarget(g.panel, g.master, false);
        showTarget(g.panel, g.slave, true);
        SetGraphCursor(g.panel, g.slave, 2, pixels - valPix, DeviationCursorY);
    } else {
        showTarget(g.panel, g.master, false);
        showTarget(g.panel, g.slave, false);
    }
    band(g.panel, g.master, 1.0, up);
    band(g.panel, g.slave, 1.0, lo);
}

void drawWindow(const BarGraphs &g, std::uint16_t evalMode, int masterPos, int slavePos, int up,
                int lo) {
    const int pixels = Sensor.PixelCount;
    switch (evalMode) {
    case 0: // SLAVE
        aroundTeachPosition(g.panel, g.slave, g.master, ParameterSet.PARA2.TeachValuePix, up, lo,
                            pixels);
        break;
    case 1: // MASTER
        aroundTeachPosition(g.panel, g.master, g.slave, ParameterSet.PARA1.TeachValuePix, up, lo,
                            pixels);
        break;
    case 2: // WIDTH
        widthTargets(g, masterPos, slavePos, up, lo, pixels);
        break;
    case 3: // CENTER
    case 4: // DIFF
        deviation(g, up, lo, pixels);
        break;
    default:
        break;
    }
}

} // namespace

void PlotTolWindow(std::uint16_t evalMode, std::uint16_t masterPos, std::uint16_t slavePos,
                   std::uint16_t tolUp, std::uint16_t tolLo) {
    drawWindow({MainPanel, PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave}, evalMode, masterPos,
               slavePos, tolUp, tolLo);
}

void PlotTSD_TOLWindow(std::uint16_t evalMode, std::uint16_t masterPos, std::uint16_t slavePos,
                       std::uint16_t tolUp, std::uint16_t tolLo) {
    drawWindow({TsdPanel, TSDPANEL_GRAPHBarMaster, TSDPANEL_GRAPHBarSlave}, evalMode, masterPos,
               slavePos, tolUp, tolLo);
}
