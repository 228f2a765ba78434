/*
 * Keeps the graph's plots (XY lines and rectangles) and its two cursors, and paints them inside
 * the plot area that TkPlotBase lays out. Each plot call checks its arguments, takes a plot record
 * from newPlot (reusing a deleted one when there is one), stamps a fresh handle and calls
 * dataChanged to ask for a repaint. Autoscaling reads the data extents through dataRangeX and
 * dataRangeY. paintData first stores a numeric description of the scene in paintedScene_ and then
 * draws it; dataLooksChanged builds the same description into sceneNow_ and compares the two, so a
 * frame whose pixels would not change can be skipped. XY plots that count as a series are drawn
 * through reduceSeries, one column of pixels at a time.
 */
#include "graphwidget.h"

#include "../toolkit.h"
#include "plotpaint.h"
#include "tkcolor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Accepted point styles run from 0 up to VAL_NO_POINT, so the no-point style is the highest one
// that plotXY and the cursors allow.
constexpr int kMaxPointStyle = VAL_NO_POINT;
// Line styles 0 to 4 match what tkPenStyle maps: solid, then the four dash patterns.
constexpr int kMaxLineStyle = 4;
// Deleted plots kept for reuse; more than a redraw's worth would only hoard memory.
constexpr std::size_t kMaxSparePlots = 32;
// Pixels beyond the plot area that painted coordinates are limited to (the painter clips).
constexpr double kClampMargin = 8.0;

// Pen widths of thin and fat line plots, in pixels.
constexpr double kThinLine = 1.0;
constexpr double kFatLine = 3.0;
// Marker sizes in pixels, passed as `size` to tkDrawMarker. A cursor's marker is drawn larger than
// a plot's.
constexpr double kCursorMarker = 7.0;
constexpr double kPlotMarker = 5.0;
// A line plot longer than this is a series: it is drawn column by column and told apart from
// another one by its handle, not point by point.
constexpr std::size_t kSeriesPoints = 8192;

// A plot is a series only when its x never decreases, it has more than 8192 points and it is drawn
// as a line. Scatter and connected-point plots need a marker at every point, so they are never
// reduced. For example, 10000 ascending points drawn with VAL_THIN_LINE form a series; the same
// points drawn with VAL_SCATTER do not.
bool isSeries(const TkPlotData &d) {
    return d.xAscending && d.x.size() > kSeriesPoints && d.plotStyle != VAL_SCATTER &&
           d.plotStyle != VAL_CONNECTED_POINTS;
}

// Used for both the frame and the fill of a rectangle, so either one may be VAL_TRANSPARENT.
bool validFill(int rgb) {
    return tkIsRgb(rgb) || rgb == VAL_TRANSPARENT;
}

// Where a rectangle plot lands, in whole pixels. A rectangle never gets thinner than one
// pixel, so that a zero-wide band still shows where it is.
QRectF rectanglePixels(const TkPlotData &r, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) {
    // Taking the min and max lets the corners come in any order. On y the larger value gives the
    // top edge, because yMap runs from the plot's bottom pixel up to its top. Example: x1 = x2 =
    // 2, mapping to pixel 150, gives left 150 and right max(150, 151) = 151, which is a band one
    // pixel wide.
    const double left = std::round(x.toPixelClamped(std::min(r.x1, r.x2), kClampMargin));
    double right = std::round(x.toPixelClamped(std::max(r.x1, r.x2), kClampMargin));
    const double top = std::round(y.toPixelClamped(std::max(r.y1, r.y2), kClampMargin));
    double bottom = std::round(y.toPixelClamped(std::min(r.y1, r.y2), kClampMargin));
    right = std::max(right, left + 1.0);
    bottom = std::max(bottom, top + 1.0);
    return {left, top, right - left, bottom - top};
}

// The x is rounded to a whole pixel and then moved to that pixel's centre, so the cursor's
// unantialiased 1-pixel line falls on exactly one column. describeScene uses the same value, so
// the scene it records matches what is painted.
double cursorPixelX(double cx, const tkaxis::AxisMap &x) {
    return std::round(x.toPixelClamped(cx, kClampMargin)) + 0.5;
}

// Widens [*min, *max] by v when v is finite.
void include(double v, double *min, double *max) {
    // NaN and infinite values are skipped, so they never widen the range.
    if (!std::isfinite(v)) return;
    *min = std::min(*min, v);
    *max = std::max(*max, v);
}

} // namespace

// Cursor 1 is near-black and cursor 2 is blue; every other cursor field keeps its default, so
// neither cursor shows until setCursor places it.
TkGraph::TkGraph(QWidget *parent) : TkPlotBase(parent) {
    cursors_[0].color = 0x1A1A1A;
    cursors_[1].color = 0x1F4FBF;
}

// A spare plot still holds its point vectors; clear() empties them but keeps their capacity, so
// assigning new points later does not allocate. The returned reference points into plots_ and is
// only valid until plots_ grows again.
TkPlotData &TkGraph::newPlot(int kind) {
    if (spare_.empty()) {
        plots_.emplace_back();
    } else {
        plots_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    TkPlotData &d = plots_.back();
    d.handle = nextHandle_;
    // Handles stay positive; after two thousand million plots they start again at 1.
    nextHandle_ = nextHandle_ == std::numeric_limits<int>::max() ? 1 : nextHandle_ + 1;
    d.kind = kind;
    d.x.clear();
    d.y.clear();
    return d;
}

// Returns the new plot's handle or TK_ERR_BAD_VALUE. Non-finite values are accepted; they become
// gaps in the line.
int TkGraph::plotXY(const double *x, const double *y, int count, int plotStyle, int pointStyle,
                    int lineStyle, int color) {
    if (!x || !y || count < 1) return TK_ERR_BAD_VALUE;
    if (plotStyle < VAL_THIN_LINE || plotStyle > VAL_CONNECTED_POINTS) return TK_ERR_BAD_VALUE;
    if (pointStyle < 0 || pointStyle > kMaxPointStyle) return TK_ERR_BAD_VALUE;
    if (lineStyle < 0 || lineStyle > kMaxLineStyle || !tkIsRgb(color)) return TK_ERR_BAD_VALUE;
    // Every check comes before newPlot, so a rejected call leaves plots_, spare_ and the handle
    // counter untouched.
    TkPlotData &d = newPlot(TK_PLOT_XY);
    d.x.assign(x, x + count);
    d.y.assign(y, y + count);
    // Zeroed because a reused record may have been a rectangle.
    d.x1 = d.y1 = d.x2 = d.y2 = 0.0;
    d.color = color;
    d.fillColor = VAL_TRANSPARENT;
    d.plotStyle = plotStyle;
    d.pointStyle = pointStyle;
    d.lineStyle = lineStyle;
    // Computed once here and read later by isSeries. Equal neighbouring x values still count as
    // ascending.
    d.xAscending = std::is_sorted(d.x.begin(), d.x.end());
    dataChanged();
    return d.handle;
}

int TkGraph::plotRectangle(double x1, double y1, double x2, double y2, int frameColor,
                           int fillColor) {
    // A rectangle with a non-finite corner cannot be placed on the axes, so it is refused.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return TK_ERR_BAD_VALUE;
    if (!validFill(frameColor) || !validFill(fillColor)) return TK_ERR_BAD_VALUE;
    TkPlotData &d = newPlot(TK_PLOT_RECT);
    d.x1 = x1;
    d.y1 = y1;
    d.x2 = x2;
    d.y2 = y2;
    d.color = frameColor;
    d.fillColor = fillColor;
    // Zeroed because describeScene writes these fields for every plot; leftover styles from a
    // reused XY record would make identical rectangles describe differently.
    d.plotStyle = d.pointStyle = d.lineStyle = 0;
    dataChanged();
    return d.handle;
}

// Handle -1 deletes every plot. At most kMaxSparePlots records are kept for reuse and the rest are
// freed. An unknown handle returns TK_ERR_BAD_PLOT and does not repaint.
int TkGraph::deletePlot(int handle, int refresh) {
    if (handle == -1) {
        for (TkPlotData &d : plots_)
            if (spare_.size() < kMaxSparePlots) spare_.push_back(std::move(d));
        plots_.clear();
    } else {
        const auto it = std::find_if(plots_.begin(), plots_.end(),
                                     [handle](const TkPlotData &d) { return d.handle == handle; });
        if (it == plots_.end()) return TK_ERR_BAD_PLOT;
        if (spare_.size() < kMaxSparePlots) spare_.push_back(std::move(*it));
        // The record is moved into spare_ before the erase, because the erase invalidates `it`.
        plots_.erase(it);
    }
    // VAL_IMMEDIATE_DRAW forces a full repaint at the next frame; VAL_NO_DRAW schedules nothing;
    // any other value repaints only when auto refresh is on.
    if (refresh == VAL_IMMEDIATE_DRAW)
        this->refresh();
    else if (refresh != VAL_NO_DRAW)
        dataChanged();
    return 0;
}

// Cursors are numbered 1 and 2. Setting a placed cursor to the position it already has returns 0
// and schedules no repaint.
int TkGraph::setCursor(int cursor, double x, double y) {
    if (cursor < 1 || cursor > kCursorCount || !std::isfinite(x) || !std::isfinite(y))
        return TK_ERR_BAD_VALUE;
    Cursor &c = cursors_[cursor - 1];
    if (c.placed && c.x == x && c.y == y) return 0;
    c.x = x;
    c.y = y;
    c.placed = true;
    dataChanged();
    return 0;
}

// Returns the stored position even for a cursor that was never placed, which is (0, 0). Null
// output pointers are skipped.
int TkGraph::cursor(int cursor, double *x, double *y) const {
    if (cursor < 1 || cursor > kCursorCount) return TK_ERR_BAD_VALUE;
    if (x) *x = cursors_[cursor - 1].x;
    if (y) *y = cursors_[cursor - 1].y;
    return 0;
}

// The cursor number is checked before the attribute, so a bad cursor reports TK_ERR_BAD_VALUE even
// with an unknown attribute. `field` points at whichever member the checked value goes into.
int TkGraph::setCursorAttribute(int cursor, int attr, int value) {
    if (cursor < 1 || cursor > kCursorCount) return TK_ERR_BAD_VALUE;
    Cursor &c = cursors_[cursor - 1];
    int *field = nullptr;
    if (attr == ATTR_CURSOR_POINT_STYLE) {
        if (value < 0 || value > kMaxPointStyle) return TK_ERR_BAD_VALUE;
        field = &c.pointStyle;
    } else if (attr == ATTR_CURSOR_COLOR) {
        if (!tkIsRgb(value)) return TK_ERR_BAD_VALUE;
        field = &c.color;
    } else {
        return TK_ERR_BAD_ATTRIBUTE;
    }
    if (*field == value) return 0;
    *field = value;
    dataChanged();
    return 0;
}

// `value` is written without a check, so it must point to an int.
int TkGraph::cursorAttribute(int cursor, int attr, int *value) const {
    if (cursor < 1 || cursor > kCursorCount) return TK_ERR_BAD_VALUE;
    const Cursor &c = cursors_[cursor - 1];
    if (attr == ATTR_CURSOR_POINT_STYLE)
        *value = c.pointStyle;
    else if (attr == ATTR_CURSOR_COLOR)
        *value = c.color;
    else
        return TK_ERR_BAD_ATTRIBUTE;
    return 0;
}

// ---- autoscaling -------------------------------------------------------------------------

bool TkGraph::dataRangeX(double *min, double *max) const {
    *min = std::numeric_limits<double>::infinity();
    *max = -*min;
    // Starting from min = +inf and max = -inf, the range stays inverted unless a finite value
    // turns up. Rectangle corners count as well as points.
    for (const TkPlotData &d : plots_) {
        if (d.kind == TK_PLOT_RECT) {
            include(d.x1, min, max);
            include(d.x2, min, max);
        }
        // A series is sorted, so its two ends are its extremes and reading them costs O(1). If
        // either end is not finite, the ends say nothing about the range and the loop below scans
        // every x instead.
        if (isSeries(d) && std::isfinite(d.x.front()) && std::isfinite(d.x.back())) {
            include(d.x.front(), min, max); // in x order: the ends are the extremes
            include(d.x.back(), min, max);
            continue;
        }
        for (double v : d.x)
            include(v, min, max);
    }
    // False when no finite x exists, including when there are no plots at all.
    return *min <= *max;
}

bool TkGraph::dataRangeY(double *min, double *max) const {
    *min = std::numeric_limits<double>::infinity();
    *max = -*min;
    // y values are not sorted, so every one of them is scanned, even for a series.
    for (const TkPlotData &d : plots_) {
        if (d.kind == TK_PLOT_RECT) {
            include(d.y1, min, max);
            include(d.y2, min, max);
        }
        for (double v : d.y)
            include(v, min, max);
    }
    return *min <= *max;
}

// ---- painting ------------------------------------------------------------------------------

void TkGraph::describeScene(const tkaxis::AxisMap &x, const tkaxis::AxisMap &y,
                            std::vector<double> *out) const {
    // For each plot it writes the kind, the colours and the styles. A rectangle adds its pixel
    // rectangle, so a change smaller than a pixel does not count. An XY plot adds its point count
    // and then either its handle (for a series) or all of its raw x and y values.
    out->clear();
    for (const TkPlotData &d : plots_) {
        out->insert(out->end(), {double(d.kind), double(d.color), double(d.fillColor),
                                 double(d.plotStyle), double(d.pointStyle), double(d.lineStyle)});
        if (d.kind == TK_PLOT_RECT) {
            const QRectF r = rectanglePixels(d, x, y);
            out->insert(out->end(), {r.left(), r.top(), r.width(), r.height()});
            continue;
        }
        out->push_back(double(d.x.size()));
        // Comparing a series by its handle avoids comparing more than 8192 values on every frame.
        // A series therefore counts as changed only through its point count or its handle.
        if (isSeries(d)) { // a new series always comes with a new handle
            out->push_back(double(d.handle));
            continue;
        }
        out->insert(out->end(), d.x.begin(), d.x.end());
        out->insert(out->end(), d.y.begin(), d.y.end());
    }
    for (const Cursor &c : cursors_) {
        // A placed cursor whose style is VAL_NO_POINT describes itself as hidden, the same test
        // paintData uses.
        const bool shown = c.placed && c.pointStyle != VAL_NO_POINT;
        out->push_back(shown ? 1.0 : 0.0);
        if (shown)
            out->insert(out->end(), {double(c.pointStyle), double(c.color), cursorPixelX(c.x, x),
                                     y.toPixelClamped(c.y, kClampMargin)});
    }
}

// Const but fills the mutable sceneNow_, which lets its buffer be reused from frame to frame. True
// when the next paint would differ from the last one.
bool TkGraph::dataLooksChanged(const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) const {
    describeScene(x, y, &sceneNow_);
    return sceneNow_ != paintedScene_;
}

// The scene is recorded before drawing, so the next dataLooksChanged compares against exactly what
// these maps produce. Plots are drawn in list order, later ones on top, and the cursors come last,
// above every plot.
void TkGraph::paintData(QPainter &p, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) {
    describeScene(x, y, &paintedScene_);
    for (const TkPlotData &d : plots_) {
        if (d.kind == TK_PLOT_RECT)
            paintRectangle(p, d, x, y);
        else
            paintXY(p, d, x, y);
    }
    for (const Cursor &c : cursors_)
        if (c.placed && c.pointStyle != VAL_NO_POINT) paintCursor(p, c, x, y);
}

void TkGraph::paintRectangle(QPainter &p, const TkPlotData &r, const tkaxis::AxisMap &x,
                             const tkaxis::AxisMap &y) {
    // Whole pixels keep the edges crisp.
    const QRectF area = rectanglePixels(r, x, y);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (r.fillColor != VAL_TRANSPARENT) p.fillRect(area, tkColor(r.fillColor));
    // The frame is skipped when it is transparent or has the fill's colour, since it would not be
    // seen.
    if (r.color != VAL_TRANSPARENT && r.color != r.fillColor) {
        p.setPen(QPen(tkColor(r.color), 1.0));
        p.setBrush(Qt::NoBrush);
        // With a 1-pixel pen centred half a pixel inside, the frame covers the outermost rows and
        // columns of `area` and stays within it.
        p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Builds scratch_ in pixel coordinates. A series goes through reduceSeries; any other plot gives
// one point per sample, with a NaN point where x or y is not finite, which tkDrawBrokenPolyline
// treats as a gap.
void TkGraph::paintXY(QPainter &p, const TkPlotData &d, const tkaxis::AxisMap &x,
                      const tkaxis::AxisMap &y) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    scratch_.clear();
    if (isSeries(d)) reduceSeries(d, x, y);
    // The `!isSeries(d)` test keeps this loop from running after reduceSeries has filled scratch_.
    for (std::size_t i = 0; !isSeries(d) && i < d.x.size(); ++i) {
        if (std::isfinite(d.x[i]) && std::isfinite(d.y[i]))
            scratch_.emplace_back(x.toPixelClamped(d.x[i], kClampMargin),
                                  y.toPixelClamped(d.y[i], kClampMargin));
        else
            scratch_.emplace_back(nan, nan);
    }
    tkSnapFlatRuns(scratch_);
    const QColor color = tkColor(d.color);
    p.setRenderHint(QPainter::Antialiasing, true);
    // VAL_SCATTER draws markers only; VAL_CONNECTED_POINTS draws both lines and markers; every
    // other style draws lines only.
    if (d.plotStyle != VAL_SCATTER) {
        QPen pen(color, d.plotStyle == VAL_FAT_LINE ? kFatLine : kThinLine);
        pen.setStyle(tkPenStyle(d.lineStyle));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        tkDrawBrokenPolyline(p, scratch_);
    }
    if (d.plotStyle == VAL_SCATTER || d.plotStyle == VAL_CONNECTED_POINTS) {
        // NaN gap points get no marker.
        for (const QPointF &pt : scratch_)
            if (std::isfinite(pt.x())) tkDrawMarker(p, pt, d.pointStyle, color, kPlotMarker);
    }
}

void TkGraph::reduceSeries(const TkPlotData &d, const tkaxis::AxisMap &x,
                           const tkaxis::AxisMap &y) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // lo and hi are put in order so that the searches below work whichever way the map's values
    // run.
    const double lo = std::min(x.v0, x.v1), hi = std::max(x.v0, x.v1);
    // One point either side of the view, so the line runs on to the frame.
    auto first = std::lower_bound(d.x.begin(), d.x.end(), lo);
    auto last = std::upper_bound(d.x.begin(), d.x.end(), hi);
    // Example: x = 0..99 with the view at 10.5..20.5. lower_bound finds 11 and steps back to 10;
    // upper_bound finds 21 and steps on to 22. Points 10 to 21 are drawn.
    if (first != d.x.begin()) --first;
    if (last != d.x.end()) ++last;
    const std::size_t begin = std::size_t(first - d.x.begin()),
                      end = std::size_t(last - d.x.begin());
    bool open = false;
    double column = 0, firstY = 0, minY = 0, maxY = 0, lastY = 0;
    // Writes the open column as four points at the column's centre: first, lowest, highest and
    // last y. Does nothing when no column is open.
    auto flush = [&] {
        if (!open) return;
        const double px = column + 0.5;
        for (double v : {firstY, minY, maxY, lastY})
            scratch_.emplace_back(px, y.toPixelClamped(v, kClampMargin));
        open = false;
    };
    // Example: consecutive points in column 100 with y 3, 1, 5, 2 give four points at x 100.5 with
    // y 3, 1, 5 and 2. The first and last connect to the neighbouring columns, and the vertical
    // stroke covers the whole spread.
    for (std::size_t i = begin; i < end; ++i) {
        const double yv = d.y[i];
        // A non-finite point closes the current column and leaves a gap, so the line is not drawn
        // across it.
        if (!std::isfinite(d.x[i]) || !std::isfinite(yv)) {
            flush();
            scratch_.emplace_back(nan, nan);
            continue;
        }
        // Points beyond the clamp margin all land in one column just outside the plot area, where
        // the painter clips them.
        const double col = std::floor(x.toPixelClamped(d.x[i], kClampMargin));
        if (open && col == column) {
            minY = std::min(minY, yv);
            maxY = std::max(maxY, yv);
            lastY = yv;
            continue;
        }
        flush();
        open = true;
        column = col;
        firstY = minY = maxY = lastY = yv;
    }
    // Writes out the last column.
    flush();
}

// The full-height line is drawn without antialiasing on the column's centre, so it is exactly one
// pixel wide. Alpha 170 of 255 lets the data show through it. The marker is drawn antialiased, at
// the cursor's y.
void TkGraph::paintCursor(QPainter &p, const Cursor &c, const tkaxis::AxisMap &x,
                          const tkaxis::AxisMap &y) {
    const QColor color = tkColor(c.color);
    const double px = cursorPixelX(c.x, x);
    const double py = y.toPixelClamped(c.y, kClampMargin);
    // A thin line over the whole height tells the position even where the marker is covered.
    p.setRenderHint(QPainter::Antialiasing, false);
    QColor line = color;
    line.setAlpha(170);
    p.setPen(QPen(line, 1.0));
    p.drawLine(QPointF(px, std::min(y.p0, y.p1)), QPointF(px, std::max(y.p0, y.p1)));
    p.setRenderHint(QPainter::Antialiasing, true);
    tkDrawMarker(p, QPointF(px, py), c.pointStyle, color, kCursorMarker);
}
