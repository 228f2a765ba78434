/*
 * Keeps only the points on screen, in a ring buffer of traces_ × perScreen_ values stored point by
 * point. append() writes each point at head_ and wraps, with filled_ growing up to perScreen_, so
 * the newest point overwrites the oldest. at() turns a screen position (0 = oldest) into a ring
 * slot, and traces(), autoscaling and painting all read through it. Changing the trace count or
 * the points per screen discards the buffer and calls lookChanged(); data changes call
 * dataChanged().
 */
#include "stripchart.h"

#include "../toolkit.h"
#include "plotpaint.h"
#include "tkcolor.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Colours of traces the application has not coloured: distinct, and calm on white.
constexpr int kDefaultColors[] = {0xC0392B, 0x1F5FAF, 0x2E8B3D, 0xE08A1E,
                                  0x7D4BA8, 0x8C564B, 0x1797A8, 0x5A5F66};
// Margin passed to y.toPixelClamped for every finite value a trace paints.
constexpr double kClampMargin = 8.0;

// Rejects NaN, infinities and anything outside the int range before rounding, so lround always
// fits; 3.6 gives 4.
bool toInt(double v, int *out) {
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
    *out = static_cast<int>(std::lround(v));
    return true;
}

} // namespace

// With 8 default colours, trace 9 starts the cycle again with the first one.
TkStripChart::TkStripChart(QWidget *parent) : TkPlotBase(parent) {
    // Colour and visibility are kept for every possible trace, so that a form may give the
    // colours before or after the number of traces.
    colors_.resize(kMaxTraces);
    visible_.assign(kMaxTraces, 1);
    for (int t = 0; t < kMaxTraces; ++t)
        colors_[t] = kDefaultColors[t % std::size(kDefaultColors)];
    resetBuffer();
}

// Drops every stored point. scratch_ is reserved for one screen so painting a trace does not
// reallocate.
void TkStripChart::resetBuffer() {
    ring_.assign(static_cast<std::size_t>(traces_) * perScreen_, 0.0);
    head_ = 0;
    filled_ = 0;
    scratch_.reserve(perScreen_);
}

// Example: traces_ = 2, count = 7, start = 0, skip = 1 gives 3 points, and the seventh value is
// dropped. Trace 2 of point 1 comes from values[(1*2+1)*2] = values[6]. values must hold every
// index this formula reaches.
int TkStripChart::append(const double *values, int count, int start, int skip) {
    if (!values || count < 0 || start < 0 || skip < 0) return TK_ERR_BAD_VALUE;
    // Index arithmetic is done in long long so large counts and skips do not overflow int.
    const long long stride = static_cast<long long>(skip) + 1;
    const int points = count / traces_;
    // Points that would scroll off the screen within this very call are never stored.
    const int first = std::max(0, points - perScreen_);
    for (int pt = first; pt < points; ++pt) {
        double *slot = ring_.data() + static_cast<std::size_t>(head_) * traces_;
        for (int t = 0; t < traces_; ++t)
            slot[t] = values[start + (static_cast<long long>(pt) * traces_ + t) * stride];
        head_ = head_ + 1 == perScreen_ ? 0 : head_ + 1;
        // Once the screen is full this stays at perScreen_, and each new point replaces the
        // oldest.
        filled_ = std::min(filled_ + 1, perScreen_);
    }
    // A call with no complete point asks for no repaint.
    if (points > 0) dataChanged();
    return 0;
}

// The stored values stay, but filled_ = 0 makes at() and painting see none of them.
int TkStripChart::clear() {
    head_ = 0;
    filled_ = 0;
    dataChanged();
    return 0;
}

// Requires 0 <= i < filled_, so one correction either way is enough. Example: perScreen_ 100,
// head_ 5, full: i = 0 gives slot -95 + 100 = 5, and i = 99 gives slot 4.
double TkStripChart::at(int i, int t) const {
    int slot = head_ - filled_ + i;
    if (slot < 0) slot += perScreen_;
    if (slot >= perScreen_) slot -= perScreen_;
    return ring_[static_cast<std::size_t>(slot) * traces_ + t];
}

int TkStripChart::setTraceAttribute(int trace, int attr, int value) {
    if (trace < 1 || trace > traces_) return TK_ERR_BAD_VALUE;
    const int t = trace - 1;
    // Colour changes only repaint. Setting the value already held returns 0 without any repaint.
    if (attr == ATTR_TRACE_COLOR) {
        if (!tkIsRgb(value)) return TK_ERR_BAD_VALUE;
        if (colors_[t] == value) return 0;
        colors_[t] = value;
    } else if (attr == ATTR_TRACE_VISIBLE) {
        const char on = value != 0;
        if (visible_[t] == on) return 0;
        visible_[t] = on;
        // What autoscaling fits depends on which traces show.
        lookChanged();
        return 0;
    } else {
        return TK_ERR_BAD_ATTRIBUTE;
    }
    dataChanged();
    return 0;
}

int TkStripChart::traceAttribute(int trace, int attr, int *value) const {
    if (trace < 1 || trace > traces_) return TK_ERR_BAD_VALUE;
    if (attr == ATTR_TRACE_COLOR)
        *value = colors_[trace - 1];
    else if (attr == ATTR_TRACE_VISIBLE)
        *value = visible_[trace - 1];
    else
        return TK_ERR_BAD_ATTRIBUTE;
    return 0;
}

void TkStripChart::traces(std::vector<TkTraceData> *out) const {
    out->assign(traces_, TkTraceData{});
    for (int t = 0; t < traces_; ++t) {
        TkTraceData &d = (*out)[t];
        d.color = colors_[t];
        d.visible = visible_[t];
        d.values.resize(filled_);
        for (int i = 0; i < filled_; ++i)
            d.values[i] = at(i, t);
    }
}

// Any real change discards every stored point. Colours and visibility are kept because they exist
// for all kMaxTraces.
void TkStripChart::setNumTraces(int n) {
    n = std::clamp(n, 1, kMaxTraces);
    if (n == traces_) return;
    traces_ = n;
    resetBuffer();
    lookChanged();
}

void TkStripChart::setPointsPerScreen(int n) {
    n = std::clamp(n, kMinPointsPerScreen, kMaxPointsPerScreen);
    if (n == perScreen_) return;
    perScreen_ = n;
    resetBuffer();
    lookChanged();
}

QString TkStripChart::traceColors() const {
    QStringList list;
    for (int t = 0; t < traces_; ++t)
        list << tkColor(colors_[t]).name(QColor::HexRgb);
    return list.join(QLatin1Char(','));
}

// Items may be separated by commas, semicolons or whitespace. An unparsable item leaves its
// trace's colour as it was, and items past kMaxTraces are ignored.
void TkStripChart::setTraceColors(const QString &text) {
    const QStringList items =
        text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (int t = 0; t < std::min<int>(items.size(), kMaxTraces); ++t) {
        QString item = items[t];
        if (item.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
            item = QLatin1Char('#') + item.mid(2);
        const QColor c = QColor::fromString(item);
        if (c.isValid()) colors_[t] = tkRgb(c);
    }
    dataChanged();
}

int TkStripChart::setPlotAttribute(int attr, double value) {
    int v = 0;
    if (attr == ATTR_NUM_TRACES) {
        // Checked here so that a bad value returns an error instead of being silently clamped by
        // setNumTraces.
        if (!toInt(value, &v) || v < 1 || v > kMaxTraces) return TK_ERR_BAD_VALUE;
        setNumTraces(v);
        return 0;
    }
    if (attr == ATTR_POINTS_PER_SCREEN) {
        if (!toInt(value, &v) || v < kMinPointsPerScreen || v > kMaxPointsPerScreen)
            return TK_ERR_BAD_VALUE;
        setPointsPerScreen(v);
        return 0;
    }
    return TkPlotBase::setPlotAttribute(attr, value);
}

int TkStripChart::plotAttribute(int attr, double *value) const {
    if (attr == ATTR_NUM_TRACES) {
        *value = traces_;
        return 0;
    }
    if (attr == ATTR_POINTS_PER_SCREEN) {
        *value = perScreen_;
        return 0;
    }
    return TkPlotBase::plotAttribute(attr, value);
}

// ---- axes ----------------------------------------------------------------------------------

bool TkStripChart::fixedXRange(double *min, double *max) const {
    // The x-axis counts the points of one screen; it does not move while the data scrolls.
    *min = 0.0;
    *max = perScreen_ - 1;
    return true;
}

bool TkStripChart::dataRangeX(double *min, double *max) const {
    return fixedXRange(min, max);
}

// Hidden traces and non-finite values are skipped. With nothing left, min stays +inf and the
// result is false.
bool TkStripChart::dataRangeY(double *min, double *max) const {
    *min = std::numeric_limits<double>::infinity();
    *max = -*min;
    for (int t = 0; t < traces_; ++t) {
        if (!visible_[t]) continue;
        for (int i = 0; i < filled_; ++i) {
            const double v = at(i, t);
            if (!std::isfinite(v)) continue;
            *min = std::min(*min, v);
            *max = std::max(*max, v);
        }
    }
    return *min <= *max;
}

void TkStripChart::paintData(QPainter &p, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int t = 0; t < traces_; ++t) {
        if (!visible_[t]) continue;
        scratch_.clear();
        for (int i = 0; i < filled_; ++i) {
            const double v = at(i, t);
            if (std::isfinite(v))
                scratch_.emplace_back(x.toPixel(i), y.toPixelClamped(v, kClampMargin));
            else
                scratch_.emplace_back(nan, nan);
        }
        tkSnapFlatRuns(scratch_);
        // A one-pixel cosmetic pen takes the painter's line rasteriser, which draws the
        // antialiased trace directly; a wider pen would be stroked into an outline with joins
        // and filled, several times the cost for a trace that repaints every frame.
        QPen pen(tkColor(colors_[t]), 1.0);
        pen.setCosmetic(true);
        p.setPen(pen);
        tkDrawBrokenPolyline(p, scratch_);
    }
}
