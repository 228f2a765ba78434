/*
 * Base of the graph widgets. It holds the axis scales, the names, the label precision and the
 * colours, lays out the plot area from font metrics and tick labels, and keeps the frame, axes and
 * titles in a pixmap that is rebuilt only when the Layout changes or is invalidated. Each change
 * goes through lookChanged (the background must be rebuilt) or dataChanged (only the data moved)
 * to scheduleRepaint, which starts one single-shot timer aligned to the toolkit's frame clock.
 * When it fires, frameDue chooses between a full update, an update of the plot area only, or
 * nothing. paintEvent draws the pixmap, then the subclass's paintData clipped to the plot area,
 * then the frame.
 */
#include "plotwidget.h"

#include "../core.h"
#include "../toolkit.h"
#include "tkcolor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Spacing of the axes, in pixels.
constexpr int kPad = 6;      // outer margin
constexpr int kTickLen = 4;  // tick marks outside the frame
constexpr int kLabelGap = 3; // between tick mark, label and title

// Axis ids in this range are used directly as indexes into scales_.
bool validAxis(int axis) {
    return axis >= VAL_XAXIS && axis <= VAL_RIGHT_YAXIS;
}

// Attribute values arrive as doubles; integral attributes must hold a whole number.
bool toInt(double v, int *out) {
    // Rejects non-finite values and anything outside the int range; other values are rounded to
    // the nearest integer, so 2.6 becomes 3.
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
    *out = static_cast<int>(std::lround(v));
    return true;
}

} // namespace

// Only the size and the three ranges are compared. Font, names, precision and colours are not part
// of Layout; a change to any of them goes through lookChanged, which clears backgroundValid_
// instead.
bool TkPlotBase::Layout::operator==(const Layout &o) const {
    return size == o.size && xMin == o.xMin && xMax == o.xMax && yMin == o.yMin && yMax == o.yMax &&
           ryMin == o.ryMin && ryMax == o.ryMax;
}

TkPlotBase::TkPlotBase(QWidget *parent) : QWidget(parent) {
    // The whole widget is painted every time; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot, so each start gives one frame; the precise timer keeps it close to the frame
    // boundary.
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &TkPlotBase::frameDue);
    // Both y-axes start with a maximum of 10.
    scales_[VAL_LEFT_YAXIS].max = 10.0;
    scales_[VAL_RIGHT_YAXIS].max = 10.0;
}

// ---- toolkit operations ------------------------------------------------------------------

int TkPlotBase::setAxisScaling(int axis, int mode, double min, double max) {
    if (!validAxis(axis) || (mode != VAL_MANUAL && mode != VAL_AUTOSCALE)) return TK_ERR_BAD_VALUE;
    Scale &s = scales_[axis];
    if (mode == VAL_AUTOSCALE) {
        // Asking for autoscaling again when it is already on costs nothing.
        if (s.mode == VAL_AUTOSCALE) return 0;
        s.mode = VAL_AUTOSCALE;
    } else {
        // A manual range must be finite with min strictly below max; for example, 5..5 is refused.
        if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) return TK_ERR_BAD_VALUE;
        // The measurement cycle sets the same scaling on every response; that must stay free.
        if (s.mode == VAL_MANUAL && s.min == min && s.max == max) return 0;
        s = {VAL_MANUAL, min, max};
    }
    // The axes and labels change, so the background has to be rebuilt.
    lookChanged();
    return 0;
}

// Reports the range in effect. For an autoscaled axis that is computed from the data, not the
// stored min and max.
int TkPlotBase::axisScaling(int axis, int *mode, double *min, double *max) const {
    if (!validAxis(axis)) return TK_ERR_BAD_VALUE;
    double lo = 0.0, hi = 0.0;
    effectiveRange(axis, &lo, &hi);
    if (mode) *mode = scales_[axis].mode;
    if (min) *min = lo;
    if (max) *max = hi;
    return 0;
}

int TkPlotBase::refresh() {
    // Makes frameDue do a full update without any comparison. The repaint still waits for the
    // frame timer, skips a hidden widget, and does not depend on auto refresh.
    forceRepaint_ = true;
    scheduleRepaint();
    return 0;
}

int TkPlotBase::setPlotAttribute(int attr, double value) {
    int v = 0;
    switch (attr) {
    case ATTR_XNAME:
    case ATTR_YNAME:
        return TK_ERR_BAD_VALUE; // text attributes
    case ATTR_XLABEL_PRECISION:
    case ATTR_YLABEL_PRECISION:
        // Precision may be kAutoPrecision or any number of digits up to 15.
        if (!toInt(value, &v) || v < kAutoPrecision || v > 15) return TK_ERR_BAD_VALUE;
        attr == ATTR_XLABEL_PRECISION ? setXLabelPrecision(v) : setYLabelPrecision(v);
        return 0;
    case ATTR_GRAPH_BGCOLOR:
    case ATTR_PLOT_BGCOLOR:
        if (!toInt(value, &v) || !tkIsRgb(v)) return TK_ERR_BAD_VALUE;
        attr == ATTR_GRAPH_BGCOLOR ? setGraphBgColor(tkColor(v)) : setPlotBgColor(tkColor(v));
        return 0;
    case ATTR_REFRESH_GRAPH:
        if (!toInt(value, &v)) return TK_ERR_BAD_VALUE;
        setAutoRefresh(v != 0);
        return 0;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

// Names are text, so asking for them here gives TK_ERR_BAD_VALUE. `value` is written without a
// check and must not be null.
int TkPlotBase::plotAttribute(int attr, double *value) const {
    switch (attr) {
    case ATTR_XLABEL_PRECISION:
        *value = xPrecision_;
        return 0;
    case ATTR_YLABEL_PRECISION:
        *value = yPrecision_;
        return 0;
    case ATTR_GRAPH_BGCOLOR:
        *value = tkRgb(graphBg_);
        return 0;
    case ATTR_PLOT_BGCOLOR:
        *value = tkRgb(plotBg_);
        return 0;
    case ATTR_REFRESH_GRAPH:
        *value = autoRefresh_ ? 1 : 0;
        return 0;
    case ATTR_XNAME:
    case ATTR_YNAME:
        return TK_ERR_BAD_VALUE;
    default:
        return TK_ERR_BAD_ATTRIBUTE;
    }
}

int TkPlotBase::setPlotAttributeText(int attr, const std::string &value) {
    if (attr == ATTR_XNAME) {
        setXName(QString::fromStdString(value));
        return 0;
    }
    if (attr == ATTR_YNAME) {
        setYName(QString::fromStdString(value));
        return 0;
    }
    // Reading the attribute as a number tells a known numeric attribute (wrong type) apart from an
    // unknown one.
    double dummy = 0;
    // A numeric graph attribute given as text is a wrong value, not an unknown attribute.
    return plotAttribute(attr, &dummy) == 0 ? TK_ERR_BAD_VALUE : TK_ERR_BAD_ATTRIBUTE;
}

int TkPlotBase::plotAttributeText(int attr, std::string *value) const {
    if (attr == ATTR_XNAME) {
        *value = xName_.toStdString();
        return 0;
    }
    if (attr == ATTR_YNAME) {
        *value = yName_.toStdString();
        return 0;
    }
    double dummy = 0;
    return plotAttribute(attr, &dummy) == 0 ? TK_ERR_BAD_VALUE : TK_ERR_BAD_ATTRIBUTE;
}

// ---- properties --------------------------------------------------------------------------

void TkPlotBase::setXName(const QString &name) {
    if (name == xName_) return;
    xName_ = name;
    lookChanged();
}

void TkPlotBase::setYName(const QString &name) {
    if (name == yName_) return;
    yName_ = name;
    lookChanged();
}

void TkPlotBase::setXLabelPrecision(int digits) {
    if (digits == xPrecision_) return;
    // The early return compares the digits before clamping; the stored value is kept within
    // kAutoPrecision..15.
    xPrecision_ = std::clamp(digits, kAutoPrecision, 15);
    lookChanged();
}

void TkPlotBase::setYLabelPrecision(int digits) {
    if (digits == yPrecision_) return;
    yPrecision_ = std::clamp(digits, kAutoPrecision, 15);
    lookChanged();
}

void TkPlotBase::setGraphBgColor(const QColor &c) {
    if (c == graphBg_) return;
    graphBg_ = c;
    lookChanged();
}

void TkPlotBase::setPlotBgColor(const QColor &c) {
    if (c == plotBg_) return;
    plotBg_ = c;
    lookChanged();
}

void TkPlotBase::setGridColor(const QColor &c) {
    if (c == grid_) return;
    grid_ = c;
    lookChanged();
}

void TkPlotBase::setShowGrid(bool on) {
    if (on == showGrid_) return;
    showGrid_ = on;
    lookChanged();
}

void TkPlotBase::setShowRightYAxis(bool on) {
    if (on == showRightAxis_) return;
    showRightAxis_ = on;
    lookChanged();
}

void TkPlotBase::setXAxisVisible(bool on) {
    if (on == xAxisVisible_) return;
    xAxisVisible_ = on;
    lookChanged();
}

void TkPlotBase::setYAxisVisible(bool on) {
    if (on == yAxisVisible_) return;
    yAxisVisible_ = on;
    lookChanged();
}

// Only the repaint policy changes, so the background stays valid. Turning it off does not stop a
// timer that is already running.
void TkPlotBase::setAutoRefresh(bool on) {
    if (on == autoRefresh_) return;
    autoRefresh_ = on;
    // Switching it back on shows what was plotted meanwhile.
    if (on) scheduleRepaint();
}

// Unlike setAxisScaling, this always invalidates the background, even when the mode does not
// change.
void TkPlotBase::setXAutoscale(bool on) {
    scales_[VAL_XAXIS].mode = on ? VAL_AUTOSCALE : VAL_MANUAL;
    lookChanged();
}

void TkPlotBase::setYAutoscale(bool on) {
    // A form's y-axis setting covers both y-axes; the application may split them later.
    scales_[VAL_LEFT_YAXIS].mode = on ? VAL_AUTOSCALE : VAL_MANUAL;
    scales_[VAL_RIGHT_YAXIS].mode = scales_[VAL_LEFT_YAXIS].mode;
    lookChanged();
}

void TkPlotBase::setXAxisMin(double v) {
    // Form setters store values without checks; effectiveRange copes with a range that is inverted
    // or empty.
    scales_[VAL_XAXIS].min = v;
    lookChanged();
}

void TkPlotBase::setXAxisMax(double v) {
    scales_[VAL_XAXIS].max = v;
    lookChanged();
}

void TkPlotBase::setYAxisMin(double v) {
    scales_[VAL_LEFT_YAXIS].min = scales_[VAL_RIGHT_YAXIS].min = v;
    lookChanged();
}

void TkPlotBase::setYAxisMax(double v) {
    scales_[VAL_LEFT_YAXIS].max = scales_[VAL_RIGHT_YAXIS].max = v;
    lookChanged();
}

// ---- repaint throttle ----------------------------------------------------------------------

void TkPlotBase::dataChanged() {
    // With auto refresh off, changes wait for refresh() or for auto refresh to be turned back on.
    if (autoRefresh_) scheduleRepaint();
}

void TkPlotBase::lookChanged() {
    // Clearing backgroundValid_ makes the next frame a full update with a rebuilt pixmap.
    backgroundValid_ = false;
    dataChanged();
}

// Three outcomes. A forced repaint, an invalid background or a changed layout (for example an
// autoscaled range that moved) repaints everything. An unchanged layout with a changed scene
// repaints only the plot rectangle. An unchanged layout and scene repaint nothing.
void TkPlotBase::frameDue() {
    const bool forced = forceRepaint_;
    forceRepaint_ = false;
    if (!forced && backgroundValid_) {
        const Layout l = computeLayout();
        if (l == backgroundLayout_) {
            // This also refreshes sceneNow_; paintEvent will record paintedScene_ when the update
            // is painted.
            if (!dataLooksChanged(xMap(l), yMap(l))) return;
            // Only the data moved, and it is drawn clipped to the plot area: axes, titles and
            // the frame's outer edges stay as they are on the screen.
            update(l.plot);
            return;
        }
    }
    update();
}

void TkPlotBase::scheduleRepaint() {
    // A hidden graph is painted anyway when it is shown.
    if (!isVisible() || frameTimer_.isActive()) return;
    // On the toolkit's frame clock, with the windows and the other graphs: one wake-up a frame.
    static_assert(kFrameMs == tk::kFrameMs);
    // The single-shot timer fires after the delay that tk::msToNextFrame() returns.
    frameTimer_.start(tk::msToNextFrame());
}

// ---- layout --------------------------------------------------------------------------------

bool TkPlotBase::fixedXRange(double *, double *) const {
    // No fixed range by default; an override that returns true sets the x range regardless of the
    // scale's settings.
    return false;
}

// Manual example: min 5 and max 5 give 5..6. An autoscaled axis takes its data extent through
// tkaxis::autoscaleRange. Both y-axes read dataRangeY.
void TkPlotBase::effectiveRange(int axis, double *min, double *max) const {
    if (axis == VAL_XAXIS && fixedXRange(min, max)) return;
    const Scale &s = scales_[axis];
    if (s.mode == VAL_MANUAL) {
        *min = s.min;
        *max = s.max > s.min ? s.max : s.min + 1.0; // a form may leave them inverted
        return;
    }
    // Nothing is plotted against the right y-axis, so autoscaled it follows the left one.
    double lo = 1.0, hi = 0.0;
    const bool any = axis == VAL_XAXIS ? dataRangeX(&lo, &hi) : dataRangeY(&lo, &hi);
    // dataRangeX and dataRangeY leave the range infinite when there is no data; resetting it means
    // autoscaleRange gets the pair 1, 0 rather than infinities.
    if (!any) lo = 1.0, hi = 0.0;
    tkaxis::autoscaleRange(lo, hi, 8, min, max);
}

// With automatic precision the digits come from the ticks themselves; otherwise the fixed
// precision applies.
QString TkPlotBase::tickText(double v, int precision, const tkaxis::Ticks &t) const {
    return QString::fromStdString(
        tkaxis::formatTick(v, precision == kAutoPrecision ? t.precision : precision));
}

// When the inputs match the cached background layout, the cached one is returned without measuring
// any text. frameDue relies on this cheap path on every frame.
TkPlotBase::Layout TkPlotBase::computeLayout() const {
    Layout l;
    l.size = size();
    effectiveRange(VAL_XAXIS, &l.xMin, &l.xMax);
    effectiveRange(VAL_LEFT_YAXIS, &l.yMin, &l.yMax);
    effectiveRange(VAL_RIGHT_YAXIS, &l.ryMin, &l.ryMax);
    if (backgroundValid_ && l == backgroundLayout_) return backgroundLayout_;

    const QFontMetrics fm(font());
    const int lineH = fm.height();
    // A fixed precision of p digits forbids a tick step finer than 10^-p, so that labels do not
    // repeat; precision 2 gives a minimum step of 0.01.
    const auto minStep = [](int precision) {
        return precision == kAutoPrecision ? 0.0 : std::pow(10.0, -precision);
    };
    const auto widest = [&](const tkaxis::Ticks &t, int precision) {
        int w = 0;
        for (int i = 0; i < t.count; ++i)
            w = std::max(w, fm.horizontalAdvance(tickText(t.value(i), precision, t)));
        return w;
    };

    const int top = lineH / 2 + kPad;
    // The x name (a legend, perhaps) gets its row only where the plot keeps two lines' height:
    // a flat bar graph keeps its bars rather than a legend over them.
    const int axisBottom = xAxisVisible_ ? kTickLen + kLabelGap + lineH + kPad / 2 : kPad;
    // Example with lineH 16: top = 8 + 6 = 14 and axisBottom = 4 + 3 + 16 + 3 = 26. A 200-pixel
    // widget leaves 200 - 14 - 26 - 19 = 141 ≥ 32, so the name is shown.
    l.showXName = !xName_.isEmpty() &&
                  l.size.height() - top - axisBottom - (lineH + kLabelGap) >= 2 * lineH;
    const int bottom = axisBottom + (l.showXName ? lineH + kLabelGap : 0);
    const int plotH = std::max(1, l.size.height() - top - bottom);
    // Y ticks get at least two lines' height between them.
    const int yFit = tkaxis::ticksThatFit(plotH, lineH * 2.0);
    l.yTicks = tkaxis::niceTicks(l.yMin, l.yMax, yFit, minStep(yPrecision_));
    const int left = kPad + (yName_.isEmpty() ? 0 : lineH + kLabelGap) +
                     (yAxisVisible_ ? widest(l.yTicks, yPrecision_) + kLabelGap + kTickLen : 0);

    // Room for half of the last x label, which is centred on the right end.
    int right = kPad + (xAxisVisible_ ? fm.horizontalAdvance(QLatin1Char('0')) * 2 : 0);
    if (showRightAxis_ && yAxisVisible_) {
        l.ryTicks = tkaxis::niceTicks(l.ryMin, l.ryMax, yFit, minStep(yPrecision_));
        // An assignment, not an addition: the right axis's tick marks and labels take the place of
        // the room kept for the last x label.
        right = kTickLen + kLabelGap + widest(l.ryTicks, yPrecision_) + kPad;
    }
    const int plotW = std::max(1, l.size.width() - left - right);
    l.plot = QRect(left, top, plotW, plotH);

    // Fewer x ticks until their labels no longer touch.
    int xFit = tkaxis::ticksThatFit(plotW, fm.horizontalAdvance(QStringLiteral("00000")));
    for (;;) {
        l.xTicks = tkaxis::niceTicks(l.xMin, l.xMax, xFit, minStep(xPrecision_));
        // The spacing is the pixel distance between neighbouring ticks. The loop stops when fewer
        // than 3 ticks remain, or when the widest label plus one line height fits in that spacing;
        // otherwise it asks for one tick fewer.
        const double spacing = l.xTicks.step * plotW / (l.xMax - l.xMin);
        if (l.xTicks.count < 3 || widest(l.xTicks, xPrecision_) + lineH <= spacing) break;
        xFit = l.xTicks.count - 1;
    }
    return l;
}

// ---- painting ------------------------------------------------------------------------------

void TkPlotBase::rebuildBackground(const Layout &l) {
    // The pixmap has the device's pixel count, so it stays sharp at high DPI; it is drawn back at
    // logical size.
    const qreal dpr = devicePixelRatioF();
    background_ = QPixmap(l.size * dpr);
    background_.setDevicePixelRatio(dpr);
    background_.fill(graphBg_);
    QPainter p(&background_);
    // A painter on a pixmap starts with the program's font; the layout measured the labels in
    // the graph's own, which forms often make smaller.
    p.setFont(font());
    p.fillRect(l.plot, plotBg_);
    paintXAxis(p, l);
    paintYAxis(p, l, false);
    if (showRightAxis_ && yAxisVisible_) paintYAxis(p, l, true);
    paintTitles(p, l);
    // The layout is recorded only after drawing, and computeLayout's cache and frameDue compare
    // against it.
    backgroundLayout_ = l;
    backgroundValid_ = true;
}

void TkPlotBase::paintXAxis(QPainter &p, const Layout &l) const {
    const tkaxis::AxisMap map{l.xMin, l.xMax, double(l.plot.left()),
                              double(l.plot.left() + l.plot.width())};
    const QFontMetrics fm(font());
    // QRect::bottom() is the last row inside the plot, so +1 is the first row below it, where the
    // ticks start.
    const int labelTop = l.plot.bottom() + 1 + kTickLen + kLabelGap;
    for (int i = 0; i < l.xTicks.count; ++i) {
        const double v = l.xTicks.value(i);
        const int x = static_cast<int>(std::lround(map.toPixel(v)));
        // Grid lines on the plot's first and last columns are skipped, since the frame covers
        // those edges.
        if (showGrid_ && x > l.plot.left() && x < l.plot.right()) {
            p.setPen(grid_);
            p.drawLine(x, l.plot.top(), x, l.plot.bottom());
        }
        if (!xAxisVisible_) continue;
        p.setPen(frame_);
        p.drawLine(x, l.plot.bottom() + 1, x, l.plot.bottom() + kTickLen);
        const QString text = tickText(v, xPrecision_, l.xTicks);
        const int w = fm.horizontalAdvance(text);
        p.setPen(label_);
        // The label box is centred on the tick and is two pixels wider than the text.
        p.drawText(QRect(x - w / 2 - 1, labelTop, w + 2, fm.height()), Qt::AlignCenter, text);
    }
}

void TkPlotBase::paintYAxis(QPainter &p, const Layout &l, bool right) const {
    const tkaxis::Ticks &ticks = right ? l.ryTicks : l.yTicks;
    // Pixels run from the plot's bottom to its top, so larger values are drawn higher.
    const tkaxis::AxisMap map{right ? l.ryMin : l.yMin, right ? l.ryMax : l.yMax,
                              double(l.plot.top() + l.plot.height()), double(l.plot.top())};
    const QFontMetrics fm(font());
    // `edge` is the column just outside the plot, where the frame lies; `dir` points the ticks
    // away from the plot.
    const int edge = right ? l.plot.right() + 1 : l.plot.left() - 1;
    const int dir = right ? 1 : -1;
    for (int i = 0; i < ticks.count; ++i) {
        const double v = ticks.value(i);
        const int y = static_cast<int>(std::lround(map.toPixel(v)));
        // Only the left axis draws grid lines, so the right axis never adds a second grid.
        if (showGrid_ && !right && y > l.plot.top() && y < l.plot.bottom()) {
            p.setPen(grid_);
            p.drawLine(l.plot.left(), y, l.plot.right(), y);
        }
        if (!yAxisVisible_) continue;
        p.setPen(frame_);
        p.drawLine(edge, y, edge + dir * (kTickLen - 1), y);
        const QString text = tickText(v, yPrecision_, ticks);
        const int w = fm.horizontalAdvance(text);
        const int x = right ? edge + kTickLen + kLabelGap : edge - kTickLen - kLabelGap - w;
        p.setPen(label_);
        p.drawText(QRect(x, y - fm.height() / 2, w + 1, fm.height()),
                   Qt::AlignVCenter | (right ? Qt::AlignLeft : Qt::AlignRight), text);
    }
}

// An axis name may be a legend: "[#RRGGBB]" in it is drawn as a small square of that colour,
// the words after it saying what the colour means. Too long for the room, it is drawn as text
// without the squares, cut at the end.
void TkPlotBase::paintNameWithSwatches(QPainter &p, const QRect &room, const QString &name) {
    // Example: "A [#102030] B" gives the text "A ", one swatch, and the text " B". A static object
    // compiles the pattern once.
    static const QRegularExpression swatch(QStringLiteral("\\[#([0-9A-Fa-f]{6})\\]"));
    const QFontMetrics fm(p.font());
    // Each swatch is a square three quarters of the ascent on a side, followed by 3 pixels of
    // space.
    const int side = fm.ascent() * 3 / 4;
    struct Part {
        QString text;
        QColor colour; // invalid: text only
    };
    std::vector<Part> parts;
    int width = 0, at = 0;
    for (auto it = swatch.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        parts.push_back({name.mid(at, m.capturedStart() - at), QColor()});
        parts.push_back({QString(), QColor(QLatin1Char('#') + m.captured(1))});
        at = m.capturedEnd();
    }
    parts.push_back({name.mid(at), QColor()});
    for (const Part &part : parts)
        width += part.colour.isValid() ? side + 3 : fm.horizontalAdvance(part.text);
    // When it does not fit, the swatch codes are removed, runs of whitespace are collapsed, and
    // the text is cut with an ellipsis.
    if (width > room.width()) {
        QString plain = name;
        plain.remove(swatch);
        p.drawText(room, Qt::AlignCenter, fm.elidedText(plain.simplified(), Qt::ElideRight,
                                                        room.width()));
        return;
    }
    // Parts are laid out from the left edge of the centred total width.
    int x = room.left() + (room.width() - width) / 2;
    for (const Part &part : parts) {
        if (part.colour.isValid()) {
            const QRect square(x, room.top() + (room.height() - side) / 2, side, side);
            p.fillRect(square, part.colour);
            p.drawRect(square.adjusted(0, 0, -1, -1));
            x += side + 3;
        } else {
            p.drawText(QRect(x, room.top(), room.width(), room.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, part.text);
            x += fm.horizontalAdvance(part.text);
        }
    }
}

// The painter keeps the demibold font afterwards; rebuildBackground calls this last, so nothing
// else is drawn with it.
void TkPlotBase::paintTitles(QPainter &p, const Layout &l) const {
    QFont titleFont = font();
    titleFont.setWeight(QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(label_.darker(130));
    const QFontMetrics fm(titleFont);
    if (l.showXName) {
        const int y = l.size.height() - kPad / 2 - fm.height();
        paintNameWithSwatches(p, QRect(l.plot.left(), y, l.plot.width(), fm.height()), xName_);
    }
    if (!yName_.isEmpty()) {
        // Rotated to read bottom to top along the left edge, centred on the plot area.
        p.save();
        // Moving the origin to the left margin at the plot's bottom and rotating -90° makes the
        // text's x run upward along the plot's height.
        p.translate(kPad, l.plot.top() + l.plot.height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, l.plot.height(), fm.height()), Qt::AlignCenter,
                   fm.elidedText(yName_, Qt::ElideRight, l.plot.height()));
        p.restore();
    }
}

void TkPlotBase::paintEvent(QPaintEvent *) {
    // A widget with no area is not painted and not counted.
    if (width() <= 0 || height() <= 0) return;
    ++paintCount_;
    const Layout l = computeLayout();
    // The pixmap is also rebuilt when the device pixel ratio changes, for example when the window
    // moves to another screen.
    if (!backgroundValid_ || !(l == backgroundLayout_) ||
        background_.devicePixelRatio() != devicePixelRatioF())
        rebuildBackground(l);

    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.save();
    p.setClipRect(l.plot);
    paintData(p, xMap(l), yMap(l));
    p.restore();
    // The frame goes on top so that data reaching the edge does not eat it.
    p.setPen(frame_);
    p.setBrush(Qt::NoBrush);
    // With a 1-pixel pen this rectangle lies on the pixels just outside the plot on every side,
    // the same columns where the y tick marks begin.
    p.drawRect(l.plot.adjusted(-1, -1, 0, 0));
}

// The pixel range ends one past right(), so xMax maps to the plot's outer edge.
tkaxis::AxisMap TkPlotBase::xMap(const Layout &l) {
    return {l.xMin, l.xMax, double(l.plot.left()), double(l.plot.left() + l.plot.width())};
}

// Same bottom-up mapping as paintYAxis, so data and left-axis ticks line up.
tkaxis::AxisMap TkPlotBase::yMap(const Layout &l) {
    return {l.yMin, l.yMax, double(l.plot.top() + l.plot.height()), double(l.plot.top())};
}

void TkPlotBase::resizeEvent(QResizeEvent *event) {
    // A new size means a new layout and a new pixmap size.
    backgroundValid_ = false;
    QWidget::resizeEvent(event);
}

void TkPlotBase::changeEvent(QEvent *event) {
    // Labels were measured and drawn with the font and palette, so a change to either invalidates
    // the background.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        lookChanged();
    QWidget::changeEvent(event);
}
