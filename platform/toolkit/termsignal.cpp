// Termination signals as window closes: the signal handler only writes a byte into a pipe; the
// event loop reads it and asks every shown window to close, so the application shuts down
// through its usual close path (settings written, port closed) on the user-interface thread.
#include "toolkit.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int signo) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void closeShownWindows() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) w->close();
}

} // namespace

int CloseWindowsOnTermination() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return TK_ERR_NOT_INITIALISED;
    if (g_pipe[0] >= 0) return 0;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return TK_ERR_NOT_INITIALISED;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        unsigned char bytes[16];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        closeShownWindows();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes with its first signal: if the orderly close hangs, the next one kills.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signo, &action, nullptr);
    return 0;
}
