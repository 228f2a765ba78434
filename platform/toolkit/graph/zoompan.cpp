// Zoom and pan of the x-axis with the mouse, for graphs whose form sets zoomPan: the wheel
// zooms about the value under the pointer, a left drag pans, a double click shows all the
// data again. The view never leaves the data, and zooming stops at a few data units.
#include "plotwidget.h"

#include "../core.h"
#include "../toolkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One wheel notch (120 units) shows this share of the range.
constexpr double kZoomPerNotch = 0.8;
// The narrowest view, in x units: a few samples stay visible.
constexpr double kMinSpan = 4.0;

} // namespace

bool TkPlotBase::setViewX(double min, double max) {
    double lo = 0.0, hi = 0.0;
    if (!dataRangeX(&lo, &hi) || !(hi > lo)) return false;
    const double span = std::clamp(max - min, std::min(kMinSpan, hi - lo), hi - lo);
    if (span >= hi - lo) return showAllX();
    min = std::clamp(min, lo, hi - span);
    max = min + span;
    const Scale &now = scales_[VAL_XAXIS];
    if (now.mode == VAL_MANUAL && now.min == min && now.max == max) return false;
    setAxisScaling(VAL_XAXIS, VAL_MANUAL, min, max);
    viewChanged();
    return true;
}

bool TkPlotBase::zoomXAt(double factor, int atPx) {
    double fixedMin = 0, fixedMax = 0;
    if (fixedXRange(&fixedMin, &fixedMax) || !(factor > 0.0)) return false;
    const tkaxis::AxisMap x = xMap(computeLayout());
    double min = x.v0, max = x.v1;
    double lo = 0.0, hi = 0.0;
    if (scales_[VAL_XAXIS].mode != VAL_MANUAL && dataRangeX(&lo, &hi)) min = lo, max = hi;
    const double at = std::clamp(x.toValue(atPx), min, max);
    return setViewX(at - (at - min) * factor, at + (max - at) * factor);
}

bool TkPlotBase::panXBy(int dxPx) {
    if (scales_[VAL_XAXIS].mode != VAL_MANUAL || dxPx == 0) return false;
    const tkaxis::AxisMap x = xMap(computeLayout());
    const double perPx = (x.v1 - x.v0) / std::max(1.0, x.p1 - x.p0);
    const double shift = -dxPx * perPx;
    return setViewX(x.v0 + shift, x.v1 + shift);
}

bool TkPlotBase::showAllX() {
    if (scales_[VAL_XAXIS].mode == VAL_AUTOSCALE) return false;
    setAxisScaling(VAL_XAXIS, VAL_AUTOSCALE, 0.0, 0.0);
    viewChanged();
    return true;
}

// One event however many steps the pointer took before the application looked; the control's
// event filter clears the mark before it tells the application.
void TkPlotBase::viewChanged() {
    if (property("tk_view_pending").toBool()) return;
    setProperty("tk_view_pending", true);
    QCoreApplication::postEvent(this,
                                new QEvent(static_cast<QEvent::Type>(tk::kGraphViewChangedEvent)));
}

void TkPlotBase::wheelEvent(QWheelEvent *event) {
    if (!zoomPan_) return QWidget::wheelEvent(event);
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) zoomXAt(std::pow(kZoomPerNotch, notches), int(event->position().x()));
    event->accept();
}

void TkPlotBase::mousePressEvent(QMouseEvent *event) {
    if (!zoomPan_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    dragLastPx_ = int(event->position().x());
    event->accept();
}

void TkPlotBase::mouseMoveEvent(QMouseEvent *event) {
    if (!zoomPan_ || !dragging_) return QWidget::mouseMoveEvent(event);
    const int px = int(event->position().x());
    panXBy(px - dragLastPx_);
    dragLastPx_ = px;
    event->accept();
}

void TkPlotBase::mouseReleaseEvent(QMouseEvent *event) {
    if (!zoomPan_) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    event->accept();
}

void TkPlotBase::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!zoomPan_) return QWidget::mouseDoubleClickEvent(event);
    dragging_ = false;
    showAllX();
    event->accept();
}
