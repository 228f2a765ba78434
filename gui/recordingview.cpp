/*
 * Loads a recording file into module state (the recording, its path and the limits) and shows it
 * on the statistics view panel: MASTER, SLAVE and VALUE traces over sample number or time, limit
 * and setpoint lines, figures and a histogram. OpenRecordingView reads the file, derives the
 * limits, then draws limits, chart and statistics in that order. The callbacks redraw only the
 * part that a switch, the scope ring, a zoom or pan, or an edited limit affects. ShownRowRange
 * turns the chart's manual x range back into row indices, so the statistics can cover just the
 * part in view. Both exports offer a file beside the opened one.
 */
#include "recordingview.h"

#include "csvexport.h"
#include "measurement.h"
#include "panels.h"
#include "parameterset.h"
#include "statsdisplay.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The limit red and setpoint green are the same values the histogram uses for its lines.
constexpr int kValueColour = 0x1F4FBF;
constexpr int kMasterColour = 0xC05000;
constexpr int kSlaveColour = 0x008080;
constexpr int kLimitColour = 0xFF0000;
constexpr int kSetpointColour = 0x008000;
constexpr int kProblemColour = 0xC80000;
constexpr int kDoneColour = 0x006000;

// ShowFigures writes its i-th text into ids[i], so this order must stay N, MEAN, SIGMA, MIN, MAX,
// RANGE, CP, CPK, OUT+, OUT-.
const FigureControls viewFigures = {{
    STATSVIEWPANEL_TEXTViewN,
    STATSVIEWPANEL_TEXTViewMean,
    STATSVIEWPANEL_TEXTViewSigma,
    STATSVIEWPANEL_TEXTViewMin,
    STATSVIEWPANEL_TEXTViewMax,
    STATSVIEWPANEL_TEXTViewRange,
    STATSVIEWPANEL_TEXTViewCp,
    STATSVIEWPANEL_TEXTViewCpk,
    STATSVIEWPANEL_TEXTViewOutAbove,
    STATSVIEWPANEL_TEXTViewOutBelow,
}};

// State of the one opened recording; g_path stays empty until a file was opened, which the export
// callbacks test, and g_limits is replaced whenever the operator commits a limit field.
Recording g_recording;
std::string g_path;
StatLimits g_limits;

// One text field carries both read problems (red) and export results (green); each call replaces
// the text and its colour.
void message(const std::string &text, int colour) {
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_TEXTViewProblem, text);
    SetCtrlAttribute(StatsViewPanel, STATSVIEWPANEL_TEXTViewProblem, ATTR_TEXT_COLOR, colour);
}

// x of row i: the sample number from 1, or the seconds since the start.
double xOf(std::size_t i) {
    // Example: increment 0.5 s, row 4 lies at 2.0 s; without a time axis row 4 lies at sample 5.
    return g_recording.HasTimeAxis() ? static_cast<double>(i) * g_recording.header.increment
                                     : static_cast<double>(i + 1);
}

// Limits for the file: the tolerances of the tolerance window around the file's setpoint
// (the present setpoint when the file has none). The window is brought up to date first, as
// the history chart does before it draws: before the first RUN it has not been computed.
StatLimits limitsForFile() {
    UpdateToleranceLimits(ParameterSet.PARA0.EvalMode);
    StatLimits l;
    // A header setpoint of 0 counts as absent.
    const std::int32_t setpoint =
        g_recording.header.setpoint != 0 ? g_recording.header.setpoint : Setpoint;
    l.setpoint = setpoint;
    l.hasSetpoint = true;
    l.hasUpper = UpperLimit != Setpoint;
    l.hasLower = LowerLimit != Setpoint;
    // The tolerances are taken as offsets from the present setpoint and moved onto the file's
    // setpoint, in 64 bits and then clamped. Example: Setpoint 50000, UpperLimit 50100, file
    // setpoint 20000 gives upper 20100. A zero tolerance clears hasUpper or hasLower, so no line
    // is drawn for it.
    l.upper = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t(setpoint) + (std::int64_t(UpperLimit) - Setpoint), INT32_MIN, INT32_MAX));
    l.lower = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t(setpoint) - (std::int64_t(Setpoint) - LowerLimit), INT32_MIN, INT32_MAX));
    return l;
}

void showLimits() {
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_NUMViewSetpoint, g_limits.setpoint / 1000.0);
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_NUMViewUpper, g_limits.upper / 1000.0);
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_NUMViewLower, g_limits.lower / 1000.0);
}

// mm typed by the operator become µm by truncation toward zero.
std::int32_t umOf(int control) {
    double mm = 0.0;
    GetCtrlVal(StatsViewPanel, control, &mm);
    // The 1e-7 nudge away from zero keeps a product that lands just below a whole µm in binary
    // from losing that µm on truncation; clamping before the cast keeps out-of-range input inside
    // int32.
    const double um = std::trunc(mm * 1000.0 + (mm >= 0 ? 1e-7 : -1e-7));
    return static_cast<std::int32_t>(std::clamp(um, double(INT32_MIN), double(INT32_MAX)));
}

void plotTrace(const std::vector<std::int32_t> &column, int colour) {
    const std::size_t n = column.size();
    if (n == 0) return;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = xOf(i);
        y[i] = column[i] / 1000.0;
    }
    PlotXY(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, x.data(), y.data(), static_cast<int>(n),
           VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, colour);
}

void horizontalLine(std::int32_t um, int colour) {
    const std::size_t n = g_recording.rows.Rows();
    // The line spans from the x of the first row to the x of the last; plotChart draws lines only
    // when rows exist.
    const double x[2] = {xOf(0), xOf(n ? n - 1 : 0)}, y[2] = {um / 1000.0, um / 1000.0};
    PlotXY(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, x, y, 2, VAL_THIN_LINE, VAL_NO_POINT,
           VAL_SOLID, colour);
}

int switchOn(int control) {
    int on = 0;
    GetCtrlVal(StatsViewPanel, control, &on);
    return on;
}

void plotChart() {
    const int chart = STATSVIEWPANEL_GRAPHViewChart;
    // Every plot is removed without redrawing, and RefreshGraph draws everything once at the end.
    DeleteGraphPlot(StatsViewPanel, chart, -1, VAL_NO_DRAW);
    const RecordingColumns &r = g_recording.rows;
    if (switchOn(STATSVIEWPANEL_BINSWViewMaster)) plotTrace(r.ma, kMasterColour);
    if (switchOn(STATSVIEWPANEL_BINSWViewSlave)) plotTrace(r.sl, kSlaveColour);
    if (switchOn(STATSVIEWPANEL_BINSWViewValue)) plotTrace(r.val, kValueColour);
    // Limit and setpoint lines need a row span, so an empty recording shows no lines.
    if (r.Rows() > 0) {
        if (g_limits.hasUpper) horizontalLine(g_limits.upper, kLimitColour);
        if (g_limits.hasLower) horizontalLine(g_limits.lower, kLimitColour);
        horizontalLine(g_limits.setpoint, kSetpointColour);
    }
    RefreshGraph(StatsViewPanel, chart);
}

void showStatistics() {
    int scope = 0;
    GetCtrlIndex(StatsViewPanel, STATSVIEWPANEL_RINGViewScope, &scope);
    std::size_t first = 0, count = g_recording.rows.Rows();
    // Scope index 1 means the part the chart shows; any other index means the whole file.
    if (scope == 1) ShownRowRange(&first, &count);
    // count may be 0; the figures and the histogram then receive no values.
    const std::int32_t *values = g_recording.rows.val.data() + first;
    ShowFigures(StatsViewPanel, viewFigures, FiguresOf(values, count, g_limits));
    PlotHistogram(StatsViewPanel, STATSVIEWPANEL_GRAPHViewHistogram,
                  HistogramOf(values, count, g_limits), g_limits);
}

std::string xTitle() {
    if (!g_recording.HasTimeAxis()) return "sample";
    return "time [s] from " + g_recording.header.date + " " + g_recording.header.time;
}

// Strips the folder (only '/' separates) and the last extension; a name whose only dot is at its
// start stays whole. Example: "/data/RUN.1.dat" gives "RUN.1".
std::string baseName(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A file to write, chosen by the operator; an existing one only after a confirmation.
bool chooseOutput(const char *pattern, const std::string &offered, const char *title,
                  std::string *path) {
    // Keeps the trailing slash; without a slash npos + 1 is 0, giving an empty folder and the
    // project directory instead.
    std::string folder = g_path.substr(0, g_path.find_last_of('/') + 1);
    if (folder.empty()) GetProjectDir(&folder);
    const int chosen = FileSelectPopup(folder.c_str(), offered.c_str(), pattern, title,
                                       VAL_SAVE_BUTTON, 0, 1, 1, 1, path);
    // 0 or less means cancelled or failed. An existing file is written only when the confirmation
    // returns 1.
    if (chosen <= 0 || path->empty()) return false;
    return chosen != VAL_EXISTING_FILE_SELECTED ||
           ConfirmPopup("ATTENTION!", "Output-File already exist! - Overwrite ?") == 1;
}

} // namespace

const Recording &OpenedRecording() {
    return g_recording;
}

void ShownRowRange(std::size_t *first, std::size_t *count) {
    const std::size_t rows = g_recording.rows.Rows();
    int mode = VAL_AUTOSCALE;
    double lo = 0.0, hi = 0.0;
    GetAxisScalingMode(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, VAL_XAXIS, &mode, &lo, &hi);
    // In autoscale the chart shows every row.
    if (mode != VAL_MANUAL || rows == 0) {
        *first = 0;
        *count = rows;
        return;
    }
    // Row i lies at xOf(i): i = x - 1 for sample numbers, x / increment for times.
    const bool timed = g_recording.HasTimeAxis();
    const double step = timed ? g_recording.header.increment : 1.0, origin = timed ? 0.0 : 1.0;
    // a is the first row at or after lo and b the last at or before hi; the 1e-9 lets an edge
    // sitting exactly on a row count it despite rounding. Example, sample numbers, x 2.5..7.2: a =
    // 2, b = 6, so rows 2..6 (count 5).
    const double a = std::ceil((lo - origin) / step - 1e-9),
                 b = std::floor((hi - origin) / step + 1e-9);
    const double last = static_cast<double>(rows - 1);
    // Clamping alone would leave one row when the whole range lies before the first row or after
    // the last; the b >= 0 and a <= last tests give count 0 then.
    const double from = std::clamp(a, 0.0, last), to = std::clamp(b, 0.0, last);
    *first = static_cast<std::size_t>(from);
    *count = to >= from && b >= 0 && a <= last ? static_cast<std::size_t>(to - from) + 1 : 0;
}

int OpenRecordingView(const std::string &path) {
    // The path is stored before reading, so the exports have a name even when the read failed; the
    // display proceeds whatever rc says.
    g_path = path;
    const int rc = ReadRecording(path, &g_recording);
    // Limits follow the read because they use the header's setpoint.
    g_limits = limitsForFile();
    const std::size_t rows = g_recording.rows.Rows();
    std::string title = path + "   ·   " + std::to_string(rows) + " rows";
    if (g_recording.HasTimeAxis())
        title += "   ·   start " + g_recording.header.date + " " + g_recording.header.time;
    SetCtrlVal(StatsViewPanel, STATSVIEWPANEL_TEXTViewFile, title);
    message(g_recording.problem, kProblemColour);
    SetCtrlAttribute(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, ATTR_XNAME, xTitle().c_str());
    // Back to autoscale so a zoom on the previous file neither carries over nor narrows the new
    // file's statistics.
    SetAxisScalingMode(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, VAL_XAXIS, VAL_AUTOSCALE, 0,
                       0);
    showLimits();
    plotChart();
    showStatistics();
    int shown = 0;
    GetPanelAttribute(StatsViewPanel, ATTR_PANEL_VISIBLE, &shown);
    // Centred only when the panel is not yet visible; an open window stays where the operator put
    // it.
    if (!shown) SetPanelPos(StatsViewPanel, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
    DisplayPanel(StatsViewPanel);
    return rc;
}

void CloseRecordingView() {
    HidePanel(StatsViewPanel);
    DeleteGraphPlot(StatsViewPanel, STATSVIEWPANEL_GRAPHViewChart, -1, VAL_NO_DRAW);
    DeleteGraphPlot(StatsViewPanel, STATSVIEWPANEL_GRAPHViewHistogram, -1, VAL_NO_DRAW);
    Recording none;
    std::swap(g_recording, none); // gives the columns' memory back
}

// ---- callbacks ---------------------------------------------------------------------------

int CC_BTNOpenRecording(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The dialog opens in the folder of the recorder's file box, or "." when that path has no
    // slash.
    std::string shownPath, folder = ".";
    GetCtrlVal(RecorderPanel, RECORDERPANEL_TBOXRecFile, &shownPath);
    const std::size_t slash = shownPath.find_last_of('/');
    if (slash != std::string::npos) folder = shownPath.substr(0, slash);
    std::string path;
    const int chosen = FileSelectPopup(folder.c_str(), "RECORD.DAT", "*.dat", "Open recording",
                                       VAL_LOAD_BUTTON, 0, 0, 1, 0, &path);
    // Only an existing file is opened; a read problem is shown in the window, so the return code
    // is not needed here.
    if (chosen == VAL_EXISTING_FILE_SELECTED && !path.empty()) OpenRecordingView(path);
    return 0;
}

int CC_STATSVIEWPANEL(int, int event, void *, int, int) {
    if (event == EVENT_CLOSE) CloseRecordingView();
    return 0;
}

int CC_BTNViewClose(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) CloseRecordingView();
    return 0;
}

int CC_GRAPHViewChart(int, int, int event, void *, int, int) {
    // A zoom or pan changes the rows in view, so the statistics are recomputed.
    if (event == EVENT_VAL_CHANGED) showStatistics();
    return 0;
}

int CC_RINGViewScope(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) showStatistics();
    return 0;
}

int CC_BINSWViewTrace(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) plotChart();
    return 0;
}

int CC_NUMViewLimit(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Every commit rereads all three fields. A limit equal to the setpoint counts as absent, so
    // its line is not drawn.
    g_limits.setpoint = umOf(STATSVIEWPANEL_NUMViewSetpoint);
    g_limits.upper = umOf(STATSVIEWPANEL_NUMViewUpper);
    g_limits.lower = umOf(STATSVIEWPANEL_NUMViewLower);
    g_limits.hasUpper = g_limits.upper != g_limits.setpoint;
    g_limits.hasLower = g_limits.lower != g_limits.setpoint;
    plotChart();
    showStatistics();
    return 0;
}

int CC_BTNViewExportCsv(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || g_path.empty()) return 0;
    std::string path, why;
    if (!chooseOutput("*.csv", baseName(g_path) + ".csv", "Export recording as CSV", &path))
        return 0;
    // ExportRecordingCsv returns 0 on success; otherwise its reason is shown in red.
    if (ExportRecordingCsv(g_recording, path, &why) == 0)
        message("CSV written: " + path, kDoneColour);
    else
        message(why, kProblemColour);
    return 0;
}

int CC_BTNViewExportPng(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT || g_path.empty()) return 0;
    std::string path;
    if (!chooseOutput("*.png", baseName(g_path) + ".png", "Save chart and histogram as PNG", &path))
        return 0;
    // A result of 1 counts as success.
    if (SavePanelPicture(StatsViewPanel, path) == 1)
        message("Picture written: " + path, kDoneColour);
    else
        message("cannot write the picture " + path, kProblemColour);
    return 0;
}
