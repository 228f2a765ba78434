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
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qint64 kFrameMs = tk::kFrameMs;
// A repaint that comes this much early on its frame still counts as on time: the ticks it
// waits for are met a little late by the event loop, never early.
constexpr qint64 kFrameSlackMs = 10;
long g_framesPainted = 0;

QElapsedTimer &frameClock() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock;
}

class PaintThrottle : public QObject {
  public:
    explicit PaintThrottle(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *object, QEvent *event) override {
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
        holdUntilFrameEnds(window, wait);
        return true;
    }

  private:
    void holdUntilFrameEnds(QWidget *window, qint64 wait) {
        if (held_.contains(window)) return;
        held_.insert(window, true);
        QPointer<QWidget> guard(window);
        QTimer::singleShot(static_cast<int>(wait), Qt::PreciseTimer, this, [this, guard, window] {
            held_.remove(window);
            if (guard) // Qt posts no new request while one is outstanding, so repost ours
                QCoreApplication::postEvent(guard, new QEvent(QEvent::UpdateRequest),
                                            Qt::LowEventPriority);
            else
                lastPaint_.remove(window);
        });
    }

    QHash<QWidget *, qint64> lastPaint_;
    QHash<QWidget *, bool> held_;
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
