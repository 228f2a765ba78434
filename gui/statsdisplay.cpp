/*
 * Writes ten statistics figures as text into a panel's controls and draws a histogram as
 * rectangles, with vertical lines for the limits and the setpoint; FiguresLine packs the main
 * figures into one line. The statistics page and the recording window both use it with their own
 * control sets.
 */
#include "statsdisplay.h"

#include "toolkit.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBarColour = 0x5B8DB8;
constexpr int kBarFrame = 0x2F5F8A;
constexpr int kLimitColour = 0xFF0000;    // as the tolerance lamps
constexpr int kSetpointColour = 0x008000; // in tolerance

void verticalLine(int panel, int graph, double xMm, double top, int colour) {
    const double x[2] = {xMm, xMm}, y[2] = {0.0, top};
    PlotXY(panel, graph, x, y, 2, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, colour);
}

} // namespace

void ShowFigures(int panel, const FigureControls &c, const StatFigures &f) {
    const std::uint64_t n = f.n;
    // N shows "0" when there are no values; the formatting helpers receive n for the other lengths
    // and shares.
    const std::string texts[10] = {
        n ? std::to_string(n) : std::string("0"),
        FigureMm(f.mean, n),
        FigureMm(f.sigma, n),
        FigureMm(f.min, n),
        FigureMm(f.max, n),
        FigureMm(static_cast<double>(f.range), n),
        FigureIndex(f.cp),
        FigureIndex(f.cpk),
        FigurePercent(f.shareAbove, n),
        FigurePercent(f.shareBelow, n),
    };
    for (int i = 0; i < 10; ++i)
        SetCtrlVal(panel, c.ids[i], texts[i]);
}

void PlotHistogram(int panel, int graph, const Histogram &h, const StatLimits &limits) {
    DeleteGraphPlot(panel, graph, -1, VAL_NO_DRAW);
    // Starting at 1 keeps the y axis above zero height when every bin is empty; 10% headroom
    // follows, e.g. a highest bin of 40 gives a top of 44.
    std::uint64_t highest = 1;
    for (std::uint64_t count : h.bins)
        highest = std::max(highest, count);
    const double top = static_cast<double>(highest) * 1.1;
    SetAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, top);
    for (std::size_t i = 0; i < h.bins.size(); ++i) {
        // Empty bins get no rectangle.
        if (h.bins[i] == 0) continue;
        // Bin i starts at low + width * i µm. Example: low 49900, width 20, bin 3 spans
        // 49.96..49.98 mm.
        const double left = (h.low + h.width * static_cast<double>(i)) / 1000.0;
        PlotRectangle(panel, graph, left, 0.0, left + h.width / 1000.0,
                      static_cast<double>(h.bins[i]), kBarFrame, kBarColour);
    }
    if (limits.hasUpper) verticalLine(panel, graph, limits.upper / 1000.0, top, kLimitColour);
    if (limits.hasLower) verticalLine(panel, graph, limits.lower / 1000.0, top, kLimitColour);
    if (limits.hasSetpoint)
        verticalLine(panel, graph, limits.setpoint / 1000.0, top, kSetpointColour);
    // The x-axis spans the bins even when they are empty.
    const double from = h.low / 1000.0, to = (h.low + h.width * h.bins.size()) / 1000.0;
    // With no bins or zero width the x axis keeps its present scaling.
    if (to > from) SetAxisScalingMode(panel, graph, VAL_XAXIS, VAL_MANUAL, from, to);
    RefreshGraph(panel, graph);
}

std::string FiguresLine(const StatFigures &f) {
    if (f.n == 0) return "STATISTICS: no values yet";
    std::string line = "N " + std::to_string(f.n) + "   MEAN " + FigureMm(f.mean, f.n) +
                       " mm   SIGMA " + FigureMm(f.sigma, f.n) + " mm";
    const std::string cpk = FigureIndex(f.cpk);
    // A Cpk that does not exist shows as "-".
    line += "   CPK " + (cpk.empty() ? std::string("-") : cpk);
    line += "   OUT+ " + FigurePercent(f.shareAbove, f.n) + " %   OUT- " +
            FigurePercent(f.shareBelow, f.n) + " %";
    return line;
}
