// Zoom and pan of a graph's x-axis with the mouse, and a long series drawn column by column.
#include "graphwidget.h"
#include "plottest.h"

#include "../../../../platform/toolkit/toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct View {
    int mode = -1;
    double min = 0, max = 0;
};
View viewOf(TkGraph &g) {
    View v;
    g.axisScaling(VAL_XAXIS, &v.mode, &v.min, &v.max);
    return v;
}

// A series over x = 1..n, y = x mod 7.
std::unique_ptr<TkGraph> seriesGraph(int n) {
    auto g = std::make_unique<TkGraph>();
    g->resize(600, 300);
    g->setZoomPan(true);
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i)
        x[i] = i + 1, y[i] = i % 7;
    g->plotXY(x.data(), y.data(), n, VAL_THIN_LINE, VAL_NO_POINT, VAL_SOLID, 0x0000FF);
    return g;
}

int centrePx(TkGraph &g) {
    return g.plotArea().left() + g.plotArea().width() / 2;
}

void wheel(TkGraph &g, int px, int notches) {
    const QPointF at(px, g.height() / 2);
    QWheelEvent ev(at, g.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&g, &ev);
}

void mouse(TkGraph &g, QEvent::Type type, int px, Qt::MouseButtons buttons) {
    const QPointF at(px, g.height() / 2);
    QMouseEvent ev(type, at, g.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&g, &ev);
}

TEST(GraphZoomPan, WheelZoomsAboutThePointerDragPansDoubleClickShowsAll) {
    auto g = seriesGraph(1000);
    ASSERT_TRUE(showAndSettle(*g));
    EXPECT_EQ(viewOf(*g).mode, VAL_AUTOSCALE);

    // Two notches in about the middle: 0.64 of the data's span, still centred on it.
    wheel(*g, centrePx(*g), 2);
    View v = viewOf(*g);
    EXPECT_EQ(v.mode, VAL_MANUAL);
    EXPECT_NEAR(v.max - v.min, 999.0 * 0.64, 1.0);
    const double mid = (v.min + v.max) / 2;
    EXPECT_NEAR(mid, 500.5, 999.0 * 0.04); // the autoscaled frame is a little wider than the data

    // A drag to the right by 100 px shows earlier samples, by 100 px worth of x.
    const double perPx = (v.max - v.min) / g->plotArea().width();
    mouse(*g, QEvent::MouseButtonPress, 300, Qt::LeftButton);
    mouse(*g, QEvent::MouseMove, 400, Qt::LeftButton);
    mouse(*g, QEvent::MouseButtonRelease, 400, Qt::NoButton);
    View panned = viewOf(*g);
    EXPECT_NEAR(panned.min, v.min - 100 * perPx, perPx);
    EXPECT_NEAR(panned.max - panned.min, v.max - v.min, 1e-9);

    // Panning never leaves the data: far to the right stops at the first sample.
    EXPECT_TRUE(g->panXBy(100000));
    EXPECT_DOUBLE_EQ(viewOf(*g).min, 1.0);
    EXPECT_FALSE(g->panXBy(100)); // already there: no change, no event

    // Zooming in stops at a few samples; zooming out past the data shows all of it.
    for (int i = 0; i < 60; ++i)
        wheel(*g, centrePx(*g), 1);
    v = viewOf(*g);
    EXPECT_GE(v.max - v.min, 4.0 - 1e-9);
    wheel(*g, centrePx(*g), -100);
    EXPECT_EQ(viewOf(*g).mode, VAL_AUTOSCALE);

    wheel(*g, centrePx(*g), 3);
    ASSERT_EQ(viewOf(*g).mode, VAL_MANUAL);
    mouse(*g, QEvent::MouseButtonDblClick, 300, Qt::LeftButton);
    EXPECT_EQ(viewOf(*g).mode, VAL_AUTOSCALE);
}

TEST(GraphZoomPan, OffUnlessTheFormAsksForIt) {
    auto g = seriesGraph(100);
    g->setZoomPan(false);
    ASSERT_TRUE(showAndSettle(*g));
    wheel(*g, centrePx(*g), 2);
    EXPECT_EQ(viewOf(*g).mode, VAL_AUTOSCALE);
}

// A million points are drawn as a few per pixel column: the paint stays short and still shows
// the full height of the data in every column.
TEST(GraphZoomPan, LongSeriesPaintsByColumns) {
    auto g = seriesGraph(1000000);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(showAndSettle(*g));
    const QImage img = render(*g);
    EXPECT_LT(t.elapsed(), 20000); // a point-by-point antialiased line would take minutes
    // Every column of the plot area holds values 0..6, so the line covers the area's middle
    // rows in most columns.
    const QRect a = g->plotArea();
    int covered = 0;
    for (int x = a.left() + 2; x < a.right() - 2; ++x) {
        bool blue = false;
        for (int y = a.top(); y < a.bottom() && !blue; ++y)
            blue = (img.pixel(x, y) & 0xFF) > 0xC0 && ((img.pixel(x, y) >> 16) & 0xFF) < 0x80;
        covered += blue;
    }
    EXPECT_GT(covered, (a.width() - 4) * 9 / 10);
    // Zoomed to a few samples, the same plot draws them point by point again.
    EXPECT_TRUE(g->zoomXAt(0.00001, centrePx(*g)));
    runEventsFor(3 * TkPlotBase::kFrameMs);
}

} // namespace
