// One repaint per display frame for every window.
//
// A measurement cycle changes the status line and the numeric displays on every answer, up
// to 160 times a second, and pumps the event loop in between; Qt would repaint the window on
// every pass. Here a window's repaint request is held back until a frame (tk::kFrameMs) has
// passed since its last repaint; the held request is posted again when the frame is over, and
// the widgets' dirty regions wait for it. The graphs throttle themselves the same way.
#include "core.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr qint64 kFrameMs = tk::kFrameMs;
// A repaint that comes this much early on its frame still counts as on time: the ticks it
// waits for are met a little late by the event loop, never early.
constexpr qint64 kFrameSlackMs = 10;
long g_framesPainted = 0;
long long g_pixelsPainted = 0;

// What one paint event covers, for the benchmarks' cost figures.
long long areaOf(const QRegion &region) {
    long long area = 0;
    for (const QRect &r : region)
        area += static_cast<long long>(r.width()) * r.height();
    return area;
}

QElapsedTimer &frameClock() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock;
}

class PaintThrottle : public QObject {
  public:
    explicit PaintThrottle(QObject *parent) : QObject(parent) {
        // One timer for all held windows, kept for the program's life: a one-shot timer made
        // per held repaint is deleted through a posted event, one more wake-up per frame.
        tick_.setSingleShot(true);
        tick_.setTimerType(Qt::PreciseTimer);
        connect(&tick_, &QTimer::timeout, this, [this] { releaseDue(); });
    }

    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType())
            g_pixelsPainted += areaOf(static_cast<QPaintEvent *>(event)->region());
        if (event->type() != QEvent::UpdateRequest) return false;
        auto *window = qobject_cast<QWidget *>(object);
        if (!window || !window->isWindow()) return false;
        const qint64 now = frameClock().elapsed();
        auto known = lastPaint_.find(window);
        if (known == lastPaint_.end() || now - *known >= kFrameMs - kFrameSlackMs) {
            lastPaint_.insert(window, now);
            ++g_framesPainted;
            return false; // paint now
        }
        qint64 wait = tk::msToNextFrame();
        if (now + wait - *known < kFrameMs - kFrameSlackMs) wait += kFrameMs;
        holdUntilFrameEnds(window, now + wait);
        return true;
    }

  private:
    struct Held {
        QPointer<QWidget> guard;
        qint64 due = 0; // on the frame clock
    };

    void holdUntilFrameEnds(QWidget *window, qint64 due) {
        if (held_.contains(window)) return;
        held_.insert(window, Held{window, due});
        armTick();
    }

    void armTick() {
        if (held_.isEmpty()) return;
        qint64 earliest = held_.cbegin()->due;
        for (const Held &h : held_)
            earliest = std::min(earliest, h.due);
        const qint64 wait = std::max<qint64>(0, earliest - frameClock().elapsed());
        if (!tick_.isActive() || tick_.remainingTime() > wait) tick_.start(static_cast<int>(wait));
    }

    void releaseDue() {
        const qint64 now = frameClock().elapsed();
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            QWidget *window = it.key();
            QPointer<QWidget> guard = it->guard;
            it = held_.erase(it);
            if (guard) // Qt posts no new request while one is outstanding, so repost ours
                QCoreApplication::postEvent(guard, new QEvent(QEvent::UpdateRequest),
                                            Qt::LowEventPriority);
            else
                lastPaint_.remove(window);
        }
        armTick();
    }

    QHash<QWidget *, qint64> lastPaint_;
    QHash<QWidget *, Held> held_;
    QTimer tick_;
};

} // namespace

namespace tk {

int msToNextFrame() {
    return static_cast<int>(kFrameMs - frameClock().elapsed() % kFrameMs);
}

void installPaintThrottle(QApplication *app) {
    static PaintThrottle *throttle = nullptr;
    if (throttle) return;
    throttle = new PaintThrottle(app);
    app->installEventFilter(throttle);
}

} // namespace tk

long GetWindowFramesPainted() {
    return g_framesPainted;
}

long long GetWidgetPixelsPainted() {
    return g_pixelsPainted;
}
