// Graph and strip-chart operations of the toolkit interface: each finds the control's widget
// through the core and hands the call to it.
#include "../internal.h"
#include "../toolkit.h"
#include "graphdata.h"
#include "graphwidget.h"
#include "stripchart.h"

namespace {

// The control as widget class W; *status says why not when it is not one.
template <class W> W *controlAs(int panel, int control, int *status) {
    // A control that does not exist yields a null widget, and qobject_cast of null is null, so a
    // missing control and one of another class both report TK_ERR_BAD_CONTROL.
    QWidget *w = tkControlWidget(panel, control);
    W *typed = qobject_cast<W *>(w);
    *status = typed ? 0 : TK_ERR_BAD_CONTROL;
    return typed;
}

} // namespace

// The graph's own return value is passed through; the error code comes back only when the control
// is no graph.
int PlotXY(int panel, int control, const double *x, const double *y, int count, int plotStyle,
           int pointStyle, int lineStyle, int color) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    return g ? g->plotXY(x, y, count, plotStyle, pointStyle, lineStyle, color) : rc;
}

int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2,
                  int frameColor, int fillColor) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    return g ? g->plotRectangle(x1, y1, x2, y2, frameColor, fillColor) : rc;
}

int PlotStripChart(int panel, int control, const double *values, int count, int start, int skip,
                   int dataType) {
    int rc = 0;
    TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc);
    // The control is checked before the type tag, so a wrong control reports TK_ERR_BAD_CONTROL
    // even if dataType is also wrong.
    if (!c) return rc;
    // The interface passes doubles; another type tag means the caller's data is something else.
    if (dataType != VAL_DOUBLE) return TK_ERR_BAD_VALUE;
    return c->append(values, count, start, skip);
}

int ClearStripChart(int panel, int control) {
    int rc = 0;
    TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc);
    return c ? c->clear() : rc;
}

int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh) {
    int rc = 0;
    // The graph is tried first; a control of neither class ends with rc set by the second lookup,
    // which is TK_ERR_BAD_CONTROL.
    if (TkGraph *g = controlAs<TkGraph>(panel, control, &rc))
        return g->deletePlot(plotHandle, refresh);
    // On a strip chart "all plots" are its traces' points.
    if (TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc))
        return plotHandle == -1 ? c->clear() : TK_ERR_BAD_PLOT;
    return rc;
}

int RefreshGraph(int panel, int control) {
    int rc = 0;
    // Any widget that casts to TkPlotBase is accepted here, so one entry point serves whatever
    // classes derive from it.
    TkPlotBase *p = controlAs<TkPlotBase>(panel, control, &rc);
    return p ? p->refresh() : rc;
}

// The arguments go to the widget unchecked; any checking of axis, mode or range is the widget's.
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max) {
    int rc = 0;
    TkPlotBase *p = controlAs<TkPlotBase>(panel, control, &rc);
    return p ? p->setAxisScaling(axis, mode, min, max) : rc;
}

int GetAxisScalingMode(int panel, int control, int axis, int *mode, double *min, double *max) {
    int rc = 0;
    TkPlotBase *p = controlAs<TkPlotBase>(panel, control, &rc);
    return p ? p->axisScaling(axis, mode, min, max) : rc;
}

int SetGraphCursor(int panel, int control, int cursor, double x, double y) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    return g ? g->setCursor(cursor, x, y) : rc;
}

int GetGraphCursor(int panel, int control, int cursor, double *x, double *y) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    return g ? g->cursor(cursor, x, y) : rc;
}

int SetCursorAttribute(int panel, int control, int cursor, int attribute, int value) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    return g ? g->setCursorAttribute(cursor, attribute, value) : rc;
}

int GetCursorAttribute(int panel, int control, int cursor, int attribute, int *value) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    // A null value pointer fails with TK_ERR_BAD_VALUE before the graph is asked, but only after
    // the control itself has been found.
    if (!g) return rc;
    return value ? g->cursorAttribute(cursor, attribute, value) : TK_ERR_BAD_VALUE;
}

int SetTraceAttribute(int panel, int control, int trace, int attribute, int value) {
    int rc = 0;
    TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc);
    return c ? c->setTraceAttribute(trace, attribute, value) : rc;
}

int GetTraceAttribute(int panel, int control, int trace, int attribute, int *value) {
    int rc = 0;
    TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc);
    // As for cursors: a bad control is reported before a null value pointer.
    if (!c) return rc;
    return value ? c->traceAttribute(trace, attribute, value) : TK_ERR_BAD_VALUE;
}

// ---- read-back -----------------------------------------------------------------------------

int GetGraphPlots(int panel, int control, std::vector<TkPlotData> *out) {
    int rc = 0;
    TkGraph *g = controlAs<TkGraph>(panel, control, &rc);
    if (!g) return rc;
    // On success the result is the number of entries in out after plots() runs, not 0, so a graph
    // with no plots returns 0.
    if (!out) return TK_ERR_BAD_VALUE;
    g->plots(out);
    return static_cast<int>(out->size());
}

int GetStripChartTraces(int panel, int control, std::vector<TkTraceData> *out) {
    int rc = 0;
    TkStripChart *c = controlAs<TkStripChart>(panel, control, &rc);
    if (!c) return rc;
    // As above, a null vector is refused only once the control is known to be a strip chart; the
    // trace count is returned on success.
    if (!out) return TK_ERR_BAD_VALUE;
    c->traces(out);
    return static_cast<int>(out->size());
}

int GetGraphPaintCount(int panel, int control) {
    int rc = 0;
    // The paint count comes from the widget, so either plot class can be asked how often it has
    // painted.
    TkPlotBase *p = controlAs<TkPlotBase>(panel, control, &rc);
    return p ? p->paintCount() : rc;
}
