// Helpers of the graph tests: showing a widget until it has painted, letting events run for a
// while, and looking at the rendered pixels.
#pragma once

#include "plotwidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>

// Runs events for `ms` milliseconds.
inline void runEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows the widget and waits (up to 5 s) for its first paint, then for a frame more, so that
// a test starts from a quiet, painted widget.
inline bool showAndSettle(TkPlotBase &w) {
    w.show();
    QElapsedTimer t;
    t.start();
    while (w.paintCount() == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    runEventsFor(3 * TkPlotBase::kFrameMs);
    return w.paintCount() > 0;
}

inline QImage render(QWidget &w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of exactly colour rgb (0xRRGGBB) inside `area`, or outside it when inside is false.
inline int countColour(const QImage &img, const QRect &area, int rgb, bool inside = true) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (area.contains(x, y) == inside && (img.pixel(x, y) & 0xFFFFFF) == QRgb(rgb)) ++n;
    return n;
}

// Pixels close to colour rgb (each channel within `tolerance`), for antialiased lines.
inline int countNear(const QImage &img, const QRect &area, int rgb, int tolerance,
                     bool inside = true) {
    const QColor want(QRgb(0xFF000000u | rgb));
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (area.contains(x, y) != inside) continue;
            const QColor c(img.pixel(x, y));
            if (std::abs(c.red() - want.red()) <= tolerance &&
                std::abs(c.green() - want.green()) <= tolerance &&
                std::abs(c.blue() - want.blue()) <= tolerance)
                ++n;
        }
    return n;
}
