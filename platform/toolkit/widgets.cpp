// Timer control and binary switch.
#include "widgets.h"

#include "core.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// A hidden 1 × 1 widget wraps a precise QTimer whose timeouts go to tick(), and every change to
// its interval or enabled state restarts it through restart(). TkSwitch is a checkable button that
// paints itself as a rounded track with a round knob. TkDoubleSpinBox shows shown_ decimals while
// it may store more. createCustomWidget builds these three classes by name for a form.
TkTimer::TkTimer(QWidget *parent) : QWidget(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TkTimer::tick);
    setFixedSize(1, 1);
    hide();
    restart();
}

void TkTimer::setInterval(double seconds) {
    interval_ = seconds;
    restart();
}

void TkTimer::setTimerEnabled(bool on) {
    enabled_ = on;
    restart();
}

void TkTimer::restart() {
    timer_.stop();
    // The timer runs only when it is enabled and its interval is positive. Seconds are rounded to
    // whole milliseconds with a floor of 1, so 0.0004 s runs every 1 ms.
    if (enabled_ && interval_ > 0)
        timer_.start(std::max(1, static_cast<int>(std::lround(interval_ * 1000.0))));
}

TkSwitch::TkSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize TkSwitch::sizeHint() const {
    return {44, 22};
}

void TkSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const QPalette &pal = palette();
    const QColor on = isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    p.setPen(pal.color(QPalette::Dark));
    p.setBrush(isChecked() ? on : pal.color(QPalette::Button));
    p.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    // With the 44 × 22 size hint the track is 42 × 20 and the knob is 16, kept 2 px inside the
    // track's right end when checked and its left end when not.
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(pal.color(QPalette::Base));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}

void TkDoubleSpinBox::setShownDecimals(int decimals) {
    const QSignalBlocker block(this);
    shown_ = std::max(0, decimals);
    // Stored decimals are raised so the text never shows more digits than the value keeps.
    if (shown_ > this->decimals()) setDecimals(shown_);
    setSuffix(suffix()); // re-formats the text; the value stays as it is
}

void TkDoubleSpinBox::adoptFormDecimals() {
    const QSignalBlocker block(this);
    shown_ = decimals();
    const double v = value();
    // QDoubleSpinBox rounds its value to its decimals, so the value read before the change is set
    // again afterwards.
    setDecimals(std::max(StoredDecimals, shown_));
    setValue(v);
    setSuffix(suffix());
}

QString TkDoubleSpinBox::textFromValue(double value) const {
    QString text = locale().toString(value, 'f', shown_);
    if (!isGroupSeparatorShown()) text.remove(locale().groupSeparator());
    return text;
}

namespace tk {

QWidget *createCustomWidget(const QString &className, QWidget *parent) {
    if (className == QLatin1String("TkTimer")) return new TkTimer(parent);
    if (className == QLatin1String("TkSwitch")) return new TkSwitch(parent);
    if (className == QLatin1String("QDoubleSpinBox")) return new TkDoubleSpinBox(parent);
    // Other class names return null.
    return nullptr;
}

} // namespace tk
