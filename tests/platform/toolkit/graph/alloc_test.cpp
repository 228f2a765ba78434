// The plot calls of the measurement cycle run up to a few hundred times a second; once a
// graph has seen one redraw, repeating it must not allocate. Counted with a replaced global
// operator new (this test program only).
#include "../../../../platform/toolkit/toolkit.h"
#include "graphwidget.h"
#include "stripchart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
long g_allocations = 0;
bool g_counting = false;
} // namespace

void *operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Allocations made by `work` repeated `times` times.
template <class F> long allocationsOf(int times, F work) {
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < times; ++i)
        work(i);
    g_counting = false;
    return g_allocations;
}

} // namespace

TEST(GraphAllocations, BarGraphRedrawReusesItsStorage) {
    TkGraph g;
    const auto redraw = [&g](int i) {
        g.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 0.0, 1024.0);
        g.deletePlot(-1, VAL_IMMEDIATE_DRAW);
        g.setCursor(1, 100 + i % 50, 0.75);
        for (int r = 0; r < 6; ++r)
            g.plotRectangle(r * 100.0, 0.25, r * 100.0 + 40 + i % 7, 1.0, VAL_RED, VAL_RED);
        g.setCursorAttribute(2, ATTR_CURSOR_POINT_STYLE, i % 2 ? VAL_NO_POINT : VAL_SOLID_SQUARE);
        g.setCursor(2, 512 - i % 30, 0.25);
    };
    allocationsOf(3, redraw); // the first redraws size the storage
    EXPECT_EQ(allocationsOf(200, redraw), 0);
    EXPECT_EQ(g.plotCount(), 6);
}

TEST(GraphAllocations, VideoGraphReplotReusesItsPointBuffers) {
    TkGraph g;
    std::vector<double> x(128), y(128);
    for (int i = 0; i < 128; ++i)
        x[i] = i * 8.0, y[i] = i;
    const auto replot = [&](int) {
        g.deletePlot(-1, VAL_IMMEDIATE_DRAW);
        g.setPlotAttribute(ATTR_REFRESH_GRAPH, 0);
        g.plotXY(x.data(), y.data(), 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED);
        g.plotXY(x.data(), y.data(), 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_DK_GREEN);
        g.refresh();
        g.setPlotAttribute(ATTR_REFRESH_GRAPH, 1);
    };
    allocationsOf(3, replot);
    EXPECT_EQ(allocationsOf(100, replot), 0);
}

TEST(GraphAllocations, HistoryUpdateCopiesIntoTheRing) {
    TkStripChart c;
    std::vector<double> history(700, 1.0);
    const auto update = [&](int i) {
        history[693] = i;
        c.setNumTraces(7);
        c.setPointsPerScreen(101);
        for (int t = 1; t <= 7; ++t) {
            c.setTraceAttribute(t, ATTR_TRACE_VISIBLE, t >= 6);
            c.setTraceAttribute(t, ATTR_TRACE_COLOR, t == 7 ? VAL_BLUE : VAL_DK_GREEN);
        }
        c.setYLabelPrecision(0);
        c.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 2048.0);
        c.append(history.data(), 700, 0, 0);
    };
    allocationsOf(2, update);
    EXPECT_EQ(allocationsOf(300, update), 0);

    // The counter does see allocations: reading the traces back builds vectors.
    std::vector<TkTraceData> traces;
    EXPECT_GT(allocationsOf(1, [&](int) { c.traces(&traces); }), 0);
}
