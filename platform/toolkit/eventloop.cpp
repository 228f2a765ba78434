// Run-time start and the event loop.
//
// Long operations run inside a callback and keep the panels alive by calling
// ProcessSystemEvents in their wait loops; those calls nest inside each other and inside
// RunUserInterface. A wait must not spin: when nothing is pending we block in the event
// dispatcher until an event arrives (socket notifier, input, timer), with one precise wake-up
// timer per nesting level as the upper bound.
#include "core.h"

#include "utility.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How long ProcessSystemEvents sleeps at most when nothing happens.
constexpr int kIdleWakeMs = 5;

int g_pumpDepth = 0;
std::vector<QTimer *> g_wakeTimers; // one per nesting level of the pump
std::vector<QEventLoop *> g_loops;  // running RunUserInterface loops, innermost last
bool g_quitPending = false;
int g_quitCode = 0;

QTimer *wakeTimer(int depth) {
    while (static_cast<int>(g_wakeTimers.size()) <= depth) {
        auto *t = new QTimer(QCoreApplication::instance()); // lives as long as the app
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        g_wakeTimers.push_back(t);
    }
    return g_wakeTimers[static_cast<std::size_t>(depth)];
}

// Runs what is pending; if nothing was, blocks for at most `waitMs` (0: not at all). A waiting
// pass is one pass of the dispatcher, which handles what is ready without blocking and sleeps
// only when nothing is: a separate look first would cost one more poll per call.
int pump(int waitMs) {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!qApp || !dispatcher) return TK_ERR_NOT_INITIALISED;
    QTimer *wake = wakeTimer(g_pumpDepth);
    ++g_pumpDepth;
    if (waitMs > 0) {
        wake->start(waitMs);
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake->stop();
    } else {
        dispatcher->processEvents(QEventLoop::AllEvents);
    }
    --g_pumpDepth;
    return 0;
}

void applyLook(QApplication *app) {
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    app->setQuitOnLastWindowClosed(false); // closing a panel is the application's decision
}

} // namespace

namespace tk {
int pumpDepth() {
    return g_pumpDepth;
}

bool toolkitReady() {
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}
} // namespace tk

int InitToolkit(int *argc, char **argv) {
    static int fallbackArgc = 1;
    static char fallbackName[] = "hx-ms-scope";
    static char *fallbackArgv[] = {fallbackName, nullptr};
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app && QCoreApplication::instance())
        return TK_ERR_NOT_INITIALISED; // a non-GUI application object is in the way
    if (!app) {
        // QApplication keeps references to argc/argv for its whole life.
        int *useArgc = (argc && argv) ? argc : &fallbackArgc;
        char **useArgv = (argc && argv) ? argv : fallbackArgv;
        app = new QApplication(*useArgc, useArgv);
    }
    applyLook(app);
    tk::installPaintThrottle(app);
    tk::installPictureKey(app);
    tk::installShortcutKeys(app);
    tk::installAccessibility();
    return 0;
}

void SetToolkitDesktopName(const char *desktopId) {
    QGuiApplication::setDesktopFileName(tk::qs(desktopId));
}

int RunUserInterface() {
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    if (g_quitPending) { // QuitUserInterface came before the loop started
        g_quitPending = false;
        return g_quitCode;
    }
    QEventLoop loop;
    g_loops.push_back(&loop);
    const int code = loop.exec();
    g_loops.pop_back();
    g_quitPending = false;
    return code;
}

int QuitUserInterface(int returnCode) {
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    g_quitCode = returnCode;
    if (g_loops.empty())
        g_quitPending = true;
    else
        g_loops.back()->exit(returnCode); // returns once the running callbacks have returned
    return 0;
}

int ProcessSystemEvents() {
    return pump(kIdleWakeMs);
}

int ProcessSystemEventsUntil(double deadline) {
    const double remaining = deadline - Timer();
    // Callers loop around this anyway, so a far deadline is cut to an hour per call.
    const double ms = std::min(std::ceil(remaining * 1000.0), 3600.0 * 1000.0);
    const int waitMs = ms > 0 ? static_cast<int>(ms) : 0;
    return pump(waitMs);
}
