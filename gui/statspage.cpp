/*
 * Shows the live statistics either on the STATS page or on the touch screen's line, depending on
 * TsdMode and on which panel is visible. g_shown remembers the revision, window, series and place
 * last drawn, so the timer's ticks redraw only when one of them changes. The window and series
 * rings and the window size field force a redraw. With neither panel visible nothing is drawn, and
 * the next tick after one becomes visible catches up.
 */
#include "statspage.h"

#include "panels.h"
#include "statsdisplay.h"
#include "toolkit.h"

namespace {

const FigureControls pageFigures = {{
    STATSPANEL_TEXTStatN,
    STATSPANEL_TEXTStatMean,
    STATSPANEL_TEXTStatSigma,
    STATSPANEL_TEXTStatMin,
    STATSPANEL_TEXTStatMax,
    STATSPANEL_TEXTStatRange,
    STATSPANEL_TEXTStatCp,
    STATSPANEL_TEXTStatCpk,
    STATSPANEL_TEXTStatOutAbove,
    STATSPANEL_TEXTStatOutBelow,
}};

struct Shown {
    // Values no real state has, so the first call always draws.
    std::uint64_t revision = ~0ull;
    int window = -1;
    int series = -1;
    int where = -1; // 0 page, 1 touch line
};
Shown g_shown;

int shownPanel(int panel) {
    int visible = 0;
    // A handle of 0 or less, or an attribute query that fails, counts as not shown.
    return panel > 0 && GetPanelAttribute(panel, ATTR_PANEL_VISIBLE, &visible) >= 0 && visible;
}

StatWindow chosenWindow() {
    int index = 0;
    GetCtrlIndex(StatsPanel, STATSPANEL_RINGStatWindow, &index);
    // Ring index 1 is the window since reset; any other index is the last-N window.
    return index == 1 ? StatWindow::SinceReset : StatWindow::LastN;
}

// The page's choice; the touch line always shows the evaluated value.
StatSeries chosenSeries(int where) {
    int index = 0;
    if (where == 0) GetCtrlIndex(StatsPanel, STATSPANEL_RINGStatSeries, &index);
    // The touch line leaves index at 0 and so gets Value; on the page 1 is MASTER, 2 SLAVE,
    // anything else VALUE.
    return index == 1 ? StatSeries::Master : index == 2 ? StatSeries::Slave : StatSeries::Value;
}

} // namespace

LiveStats &ProcessStatistics() {
    static LiveStats stats;
    return stats;
}

void RefreshStatsDisplays(int force) {
    // TsdMode 1 uses only the touch line, any other mode only the page; each counts only while its
    // panel is visible.
    const int where =
        TsdMode == 1 ? (shownPanel(TsdNumPanel) ? 1 : -1) : (shownPanel(StatsPanel) ? 0 : -1);
    if (where < 0) return; // nothing in view: the figures wait until they are
    const LiveStats &stats = ProcessStatistics();
    const StatWindow window = chosenWindow();
    const StatSeries series = chosenSeries(where);
    if (!force && g_shown.revision == stats.Revision() && g_shown.window == int(window) &&
        g_shown.series == int(series) && g_shown.where == where)
        return;
    const StatSnapshot s = stats.Snapshot(window, series);
    if (where == 0) {
        ShowFigures(StatsPanel, pageFigures, s.figures);
        PlotHistogram(StatsPanel, STATSPANEL_GRAPHStatHistogram, s.histogram, s.limits);
    } else {
        SetCtrlVal(TsdNumPanel, TSDNUMPANEL_TEXTStatLine, FiguresLine(s.figures));
    }
    // The snapshot's own revision is stored, so the next comparison is against what was actually
    // drawn.
    g_shown = {s.revision, int(window), int(series), where};
}

int CC_TIMERStatDisplay(int, int, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK) RefreshStatsDisplays(0);
    return 0;
}

int CC_RINGStatWindow(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) RefreshStatsDisplays(1);
    return 0;
}

int CC_RINGStatSeries(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) RefreshStatsDisplays(1);
    return 0;
}

int CC_NUMStatWindowSize(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int n = 0;
    GetCtrlVal(StatsPanel, STATSPANEL_NUMStatWindowSize, &n);
    // Zero or negative input becomes 0, and the field is then written back with the size the
    // statistics now hold.
    ProcessStatistics().SetWindowSize(static_cast<std::size_t>(n > 0 ? n : 0));
    SetCtrlVal(StatsPanel, STATSPANEL_NUMStatWindowSize,
               static_cast<int>(ProcessStatistics().WindowSize()));
    RefreshStatsDisplays(1);
    return 0;
}
