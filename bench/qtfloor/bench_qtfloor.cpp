// A bare Qt Widgets window of the main panel's size with one label whose short text a timer
// changes 25 times a second: one small repaint per frame and nothing else. Nothing of the
// program takes part (no toolkit, no panels, no link), so its CPU share is the least that
// any window painting 25 frames a second costs on this machine and display.
//
//   bench_qtfloor [--seconds S] [-platform xcb|offscreen]
//
// Prints the share of one core, CPU per frame and sleeps per frame (voluntary context
// switches of the whole process, the X event thread included).
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Usage {
    double cpu = 0.0;
    long sleeps = 0;
};

Usage Now() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return {static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6,
            ru.ru_nvcsw};
}

double SecondsFrom(int argc, char **argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) return std::atof(argv[i + 1]);
    return 8.0;
}

} // namespace

int main(int argc, char **argv) {
    const double seconds = SecondsFrom(argc, argv);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(777, 534);
    QLabel label(&window);
    label.setGeometry(10, 500, 765, 20);
    window.show();

    // The first second settles the window (exposures, the window manager); then the count.
    constexpr int kFrameMs = 40;
    const int warmUp = 1000 / kFrameMs;
    const int counted = static_cast<int>(seconds * 1000.0 / kFrameMs);
    static const char *const kTexts[] = {"Frame ->", "Frame -->", "Frame <--", "Frame <-"};
    int frame = 0;
    Usage start;
    QElapsedTimer wall;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        label.setText(QString::fromLatin1(kTexts[frame % 4]));
        ++frame;
        if (frame == warmUp) {
            start = Now();
            wall.start();
        } else if (frame == warmUp + counted) {
            const Usage end = Now();
            const double elapsed = wall.elapsed() / 1000.0;
            const double cpu = end.cpu - start.cpu;
            std::printf("bench_qtfloor (%s): %d frames in %.2f s: %.2f%% of a core, %.0f us and "
                        "%.2f sleeps per frame\n",
                        qPrintable(QGuiApplication::platformName()), counted, elapsed,
                        100.0 * cpu / elapsed, 1e6 * cpu / counted,
                        static_cast<double>(end.sleeps - start.sleeps) / counted);
            app.quit();
        }
    });
    tick.start(kFrameMs);
    return app.exec();
}
