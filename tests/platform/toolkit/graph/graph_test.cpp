// The graph control: plots kept as data, deletion, clipping, cursors, scaling, attributes and
// the coalescing of repaints.
#include "../../../../platform/toolkit/internal.h"
#include "../../../../platform/toolkit/toolkit.h"
#include "graphwidget.h"
#include "plottest.h"
#include "stripchart.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// A graph the size of a bar graph on the main panel, scaled like one: x over a CCD line of
// 1024 pixels, y from 0 to 1.
std::unique_ptr<TkGraph> barGraph() {
    // Each call below returns a fresh graph, so tests that change colours, sizes or axes never
    // affect one another.
    auto g = std::make_unique<TkGraph>();
    g->resize(520, 130);
    // Manual ranges fix the value-to-pixel mapping, so the expected positions in the tests do not
    // depend on what is plotted; autoscaling would move the axis ends to whole tick steps.
    g->setAxisScaling(VAL_XAXIS, VAL_MANUAL, 0.0, 1024.0);
    g->setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 1.0);
    return g;
}

// Pixel position of a value in a graph's plot area.
QPoint pixelOf(TkPlotBase &w, double x, double y) {
    // Reads back the ranges the graph actually uses, so the mapping follows any scaling the test
    // has set instead of assuming 0..1024 and 0..1.
    double x0, x1, y0, y1;
    w.axisScaling(VAL_XAXIS, nullptr, &x0, &x1);
    w.axisScaling(VAL_LEFT_YAXIS, nullptr, &y0, &y1);
    const QRect a = w.plotArea();
    // x runs from the left edge of the plot area to left plus width: with the bar graph's 0..1024
    // scale a value of 512 lands at left + width / 2.
    const tkaxis::AxisMap mx{x0, x1, double(a.left()), double(a.left() + a.width())};
    // The y map starts at the bottom edge, so larger values get smaller rows; on a 0..1 axis, 0.75
    // lies a quarter of the height below the top.
    const tkaxis::AxisMap my{y0, y1, double(a.top() + a.height()), double(a.top())};
    // floor picks the pixel whose square holds the position; a row of 57.5 becomes row 57, which a
    // filled rectangle or marker around that point covers.
    return {int(std::floor(mx.toPixel(x))), int(std::floor(my.toPixel(y)))};
}

} // namespace

TEST(Graph, PlotsReadBackAsData) {
    TkGraph g;
    const double x[] = {1.0, 512.0, 1016.0};
    const double y[] = {10.0, 200.0, 30.0};
    // The arguments after the count are plot style, point style, line style and colour; each is
    // read back separately below, so a swapped pair would show.
    const int xy = g.plotXY(x, y, 3, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED);
    const int rect = g.plotRectangle(300.0, 0.25, 500.0, 1.0, VAL_GRAY, VAL_GRAY);
    const int band = g.plotRectangle(502.0, 0.0, 532.0, 0.35, VAL_GREEN, VAL_TRANSPARENT);
    // Handles are positive, which keeps 0 and -1 free: deletePlot rejects 0 and takes -1 as every
    // plot, as the deletion test shows.
    ASSERT_GT(xy, 0);
    ASSERT_GT(rect, 0);
    ASSERT_GT(band, 0);
    EXPECT_NE(xy, rect);
    EXPECT_NE(rect, band);

    std::vector<TkPlotData> plots;
    // plots() lists the plots in the order they were made, and the indices below rely on that.
    g.plots(&plots);
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].handle, xy);
    EXPECT_EQ(plots[0].kind, TK_PLOT_XY);
    EXPECT_EQ(plots[0].x, std::vector<double>(x, x + 3));
    EXPECT_EQ(plots[0].y, std::vector<double>(y, y + 3));
    EXPECT_EQ(plots[0].color, VAL_RED);
    EXPECT_EQ(plots[0].plotStyle, VAL_FAT_LINE);
    EXPECT_EQ(plots[0].pointStyle, 10);
    EXPECT_EQ(plots[0].lineStyle, VAL_SOLID);

    // A rectangle keeps its corners in x1, y1, x2 and y2 rather than in the x and y vectors.
    EXPECT_EQ(plots[1].kind, TK_PLOT_RECT);
    EXPECT_EQ(plots[1].x1, 300.0);
    EXPECT_EQ(plots[1].y1, 0.25);
    EXPECT_EQ(plots[1].x2, 500.0);
    EXPECT_EQ(plots[1].y2, 1.0);
    EXPECT_EQ(plots[1].color, VAL_GRAY);
    EXPECT_EQ(plots[1].fillColor, VAL_GRAY);
    EXPECT_EQ(plots[2].color, VAL_GREEN);
    // A transparent fill is stored as given; transparency is refused only as the line colour of an
    // XY plot, as the next test shows.
    EXPECT_EQ(plots[2].fillColor, VAL_TRANSPARENT);
}

TEST(Graph, RejectsBadPlotArguments) {
    TkGraph g;
    const double v[] = {1.0, 2.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every call in the table runs while the array is built, one after another on the same graph,
    // so a rejected call that still stored a plot would show up in the count at the end.
    struct Case {
        const char *what;
        int rc;
    } cases[] = {
        {"no x", g.plotXY(nullptr, v, 2, VAL_THIN_LINE, 0, VAL_SOLID, VAL_RED)},
        {"no points", g.plotXY(v, v, 0, VAL_THIN_LINE, 0, VAL_SOLID, VAL_RED)},
        {"plot style", g.plotXY(v, v, 2, 9, 0, VAL_SOLID, VAL_RED)},
        {"point style", g.plotXY(v, v, 2, VAL_THIN_LINE, 25, VAL_SOLID, VAL_RED)},
        {"line style", g.plotXY(v, v, 2, VAL_THIN_LINE, 0, 7, VAL_RED)},
        {"transparent line", g.plotXY(v, v, 2, VAL_THIN_LINE, 0, VAL_SOLID, VAL_TRANSPARENT)},
        {"colour", g.plotXY(v, v, 2, VAL_THIN_LINE, 0, VAL_SOLID, -1)},
        {"NaN corner", g.plotRectangle(nan, 0, 1, 1, VAL_RED, VAL_RED)},
        {"infinite corner", g.plotRectangle(0, 0, inf, 1, VAL_RED, VAL_RED)},
        {"frame colour", g.plotRectangle(0, 0, 1, 1, 0x1000001, VAL_RED)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rc, TK_ERR_BAD_VALUE) << c.what;
    // None of the ten rejected calls may leave a plot behind.
    EXPECT_EQ(g.plotCount(), 0);
}

TEST(Graph, DeletesOnePlotOrAll) {
    TkGraph g;
    const int a = g.plotRectangle(0, 0, 1, 1, VAL_RED, VAL_RED);
    const int b = g.plotRectangle(1, 0, 2, 1, VAL_GREEN, VAL_GREEN);
    const int c = g.plotRectangle(2, 0, 3, 1, VAL_BLUE, VAL_BLUE);

    // Deleting the middle plot keeps the other two in their order, each with its own data.
    EXPECT_EQ(g.deletePlot(b, VAL_IMMEDIATE_DRAW), 0);
    std::vector<TkPlotData> plots;
    g.plots(&plots);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].handle, a);
    EXPECT_EQ(plots[1].handle, c);
    EXPECT_EQ(plots[1].color, VAL_BLUE); // the survivors keep their own data
    // A deleted handle stays invalid, and 0 is never a handle, so both give the same error.
    EXPECT_EQ(g.deletePlot(b, VAL_IMMEDIATE_DRAW), TK_ERR_BAD_PLOT);
    EXPECT_EQ(g.deletePlot(0, VAL_IMMEDIATE_DRAW), TK_ERR_BAD_PLOT);

    // -1 removes every plot; all three draw modes return 0 for it.
    EXPECT_EQ(g.deletePlot(-1, VAL_DELAYED_DRAW), 0);
    EXPECT_EQ(g.plotCount(), 0);
    EXPECT_EQ(g.deletePlot(-1, VAL_NO_DRAW), 0); // deleting nothing is fine

    // Plots made after a delete reuse the freed storage but never an old handle, and carry
    // nothing over from the plot whose storage they got.
    const double x[] = {5, 6};
    const int d = g.plotXY(x, x, 2, VAL_THIN_LINE, 0, VAL_SOLID, VAL_BLACK);
    const int e = g.plotRectangle(7, 0, 8, 1, VAL_GRAY, VAL_TRANSPARENT);
    // New handles keep climbing past the highest ever given, c, although a, b and c are all gone,
    // so a stale handle can never name a new plot.
    EXPECT_GT(d, c);
    EXPECT_GT(e, d);
    g.plots(&plots);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].x.size(), 2u);
    EXPECT_EQ(plots[1].kind, TK_PLOT_RECT);
    // The rectangle has empty x and y vectors even if it got the storage of a former XY plot.
    EXPECT_TRUE(plots[1].x.empty());
}

TEST(Graph, RectanglesKeepTheirDataButAreDrawnClipped) {
    auto g = barGraph();
    // A graph background unlike red, green and blue keeps the colour counts below from matching
    // the background.
    g->setGraphBgColor(QColor(0xF0, 0xF0, 0xF0));
    // Reaching past both ends of the line, as raw edge positions may.
    g->plotRectangle(-500.0, 0.25, 300.0, 1.0, VAL_RED, VAL_RED);
    g->plotRectangle(900.0, 0.0, 5000.0, 0.35, VAL_GREEN, VAL_GREEN);
    // Entirely outside the axis.
    g->plotRectangle(-900.0, 0.0, -600.0, 1.0, VAL_BLUE, VAL_BLUE);

    std::vector<TkPlotData> plots;
    g->plots(&plots);
    // The stored corners are the ones given, not cut to the 0..1024 axis; cutting happens only
    // when drawing.
    EXPECT_EQ(plots[0].x1, -500.0);
    EXPECT_EQ(plots[1].x2, 5000.0);

    const QImage img = render(*g);
    const QRect area = g->plotArea();
    // With false, countColour counts outside the rectangle, as the expected total in the
    // hidden-labels test shows: no red or green may spill over the labels and margins.
    EXPECT_EQ(countColour(img, area, VAL_RED, false), 0);
    EXPECT_EQ(countColour(img, area, VAL_GREEN, false), 0);
    // The blue rectangle lies at -900..-600, wholly left of the axis start at 0, so none of its
    // colour may appear anywhere.
    EXPECT_EQ(countColour(img, QRect(0, 0, img.width(), img.height()), VAL_BLUE), 0);

    // Inside the plot area they fill what they cover, up to the edge of the area.
    EXPECT_EQ(img.pixel(pixelOf(*g, 150, 0.6)) & 0xFFFFFF, QRgb(VAL_RED));
    // Red reaches from -500 to 300, so at height 0.6 it fills up to the very left column of the
    // plot area.
    EXPECT_EQ(img.pixel(area.left(), pixelOf(*g, 0, 0.6).y()) & 0xFFFFFF, QRgb(VAL_RED));
    // Green spans 900..5000 and 0..0.35, so it covers 1000 at 0.2 and the rightmost column of the
    // area.
    EXPECT_EQ(img.pixel(pixelOf(*g, 1000, 0.2)) & 0xFFFFFF, QRgb(VAL_GREEN));
    EXPECT_EQ(img.pixel(area.right(), pixelOf(*g, 0, 0.2).y()) & 0xFFFFFF, QRgb(VAL_GREEN));
    // 600 lies past red's right end at 300: cutting to the area must not stretch the rectangle.
    EXPECT_NE(img.pixel(pixelOf(*g, 600, 0.6)) & 0xFFFFFF, QRgb(VAL_RED));
}

TEST(Graph, LaterPlotsLieOnTopOfEarlierOnes) {
    auto g = barGraph();
    g->plotRectangle(1.0, 0.25, 1024.0, 1.0, VAL_RED, VAL_RED);
    g->plotRectangle(300.0, 0.25, 500.0, 1.0, VAL_GRAY, VAL_GRAY);
    g->plotRectangle(502.0, 0.0, 532.0, 0.35, VAL_GREEN, VAL_GREEN);
    const QImage img = render(*g);
    // 400 at 0.6 lies inside both red (1..1024, 0.25..1) and gray (300..500); gray was plotted
    // later, so it shows.
    EXPECT_EQ(img.pixel(pixelOf(*g, 400, 0.6)) & 0xFFFFFF, QRgb(VAL_GRAY));
    EXPECT_EQ(img.pixel(pixelOf(*g, 200, 0.6)) & 0xFFFFFF, QRgb(VAL_RED));
    // 517 at 0.3 is inside red and green (502..532, 0..0.35); green came last and lies on top.
    EXPECT_EQ(img.pixel(pixelOf(*g, 517, 0.3)) & 0xFFFFFF, QRgb(VAL_GREEN));
}

TEST(Graph, CursorsReadBackAndShowOnlyWithAMarker) {
    auto g = barGraph();
    int style = 0, colour = 0;
    // Before any change, cursor 2's marker reads back as a solid square.
    EXPECT_EQ(g->cursorAttribute(2, ATTR_CURSOR_POINT_STYLE, &style), 0);
    EXPECT_EQ(style, VAL_SOLID_SQUARE);

    EXPECT_EQ(g->setCursor(1, 700.0, 0.75), 0);
    EXPECT_EQ(g->setCursor(2, 512.0, 0.25), 0);
    // Style and colour are set on different cursors, and each reads back only on its own cursor.
    EXPECT_EQ(g->setCursorAttribute(2, ATTR_CURSOR_POINT_STYLE, VAL_NO_POINT), 0);
    EXPECT_EQ(g->setCursorAttribute(1, ATTR_CURSOR_COLOR, VAL_BLUE), 0);
    double x = 0, y = 0;
    EXPECT_EQ(g->cursor(1, &x, &y), 0);
    EXPECT_EQ(x, 700.0);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(g->cursor(2, &x, &y), 0);
    EXPECT_EQ(x, 512.0);
    EXPECT_EQ(y, 0.25);
    EXPECT_EQ(g->cursorAttribute(2, ATTR_CURSOR_POINT_STYLE, &style), 0);
    EXPECT_EQ(style, VAL_NO_POINT);
    EXPECT_EQ(g->cursorAttribute(1, ATTR_CURSOR_COLOR, &colour), 0);
    EXPECT_EQ(colour, VAL_BLUE);

    // Cursor 1 shows as a solid square of its colour at its position.
    g->setCursorAttribute(2, ATTR_CURSOR_COLOR, VAL_GREEN);
    QImage img = render(*g);
    // Blue is cursor 1's colour; it has a marker and stands at 700, 0.75.
    EXPECT_EQ(img.pixel(pixelOf(*g, 700, 0.75)) & 0xFFFFFF, QRgb(VAL_BLUE));
    // Cursor 2 has been given green but has no marker, so no green may appear in the plot area.
    EXPECT_EQ(countColour(img, g->plotArea(), VAL_GREEN), 0); // cursor 2 is hidden

    g->setCursorAttribute(2, ATTR_CURSOR_POINT_STYLE, VAL_SOLID_SQUARE);
    img = render(*g);
    // Giving cursor 2 its marker back makes it show in green at 512, 0.25.
    EXPECT_EQ(img.pixel(pixelOf(*g, 512, 0.25)) & 0xFFFFFF, QRgb(VAL_GREEN));

    // Bad cursor numbers, attributes and values.
    EXPECT_EQ(g->setCursor(0, 1, 1), TK_ERR_BAD_VALUE);
    // Only cursors 1 and 2 exist; 0 and 3 are refused as bad values, as is a NaN position.
    EXPECT_EQ(g->setCursor(3, 1, 1), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g->setCursor(1, std::nan(""), 1), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g->setCursorAttribute(1, ATTR_CURSOR_POINT_STYLE, 99), TK_ERR_BAD_VALUE);
    // Colours above 0xFFFFFF are refused.
    EXPECT_EQ(g->setCursorAttribute(1, ATTR_CURSOR_COLOR, 0x1000000), TK_ERR_BAD_VALUE);
    // A trace attribute on a cursor is an unknown attribute rather than a bad value, so the two
    // errors stay apart.
    EXPECT_EQ(g->setCursorAttribute(1, ATTR_TRACE_COLOR, VAL_RED), TK_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(g->cursorAttribute(1, ATTR_XNAME, &style), TK_ERR_BAD_ATTRIBUTE);
}

TEST(Graph, CursorNeverPlacedIsNotDrawn) {
    auto g = barGraph();
    // Colours are set but setCursor is never called, so the cursors have no position and must stay
    // off the picture.
    g->setCursorAttribute(1, ATTR_CURSOR_COLOR, VAL_BLUE);
    g->setCursorAttribute(2, ATTR_CURSOR_COLOR, VAL_BLUE);
    EXPECT_EQ(countNear(render(*g), g->plotArea(), VAL_BLUE, 60), 0);
}

TEST(Graph, AxisScaling) {
    TkGraph g;
    int mode = -1;
    double lo = 0, hi = 0;
    // Manual limits are kept exactly as given, a start of 1 included.
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 1.0, 2048.0), 0);
    EXPECT_EQ(g.axisScaling(VAL_XAXIS, &mode, &lo, &hi), 0);
    EXPECT_EQ(mode, VAL_MANUAL);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2048.0);

    // Left and right y-axes are scaled apart.
    EXPECT_EQ(g.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 1024.0), 0);
    // Each y-axis keeps its own range: setting the right one leaves the left at 0..1024.
    EXPECT_EQ(g.setAxisScaling(VAL_RIGHT_YAXIS, VAL_MANUAL, 0.0, 256.0), 0);
    g.axisScaling(VAL_LEFT_YAXIS, &mode, &lo, &hi);
    EXPECT_EQ(hi, 1024.0);
    g.axisScaling(VAL_RIGHT_YAXIS, &mode, &lo, &hi);
    EXPECT_EQ(hi, 256.0);

    // Autoscaling fits the plots, widened to whole tick steps.
    const double x[] = {3.0, 40.0, 97.0};
    const double y[] = {-0.2, 0.5, 0.9};
    // The plot's data spans 3..97 in x and -0.2..0.9 in y, which autoscaling must fit.
    g.plotXY(x, y, 3, VAL_THIN_LINE, 0, VAL_SOLID, VAL_RED);
    // In autoscale mode the range arguments are 0 and 0, which manual mode would refuse; the range
    // comes from the plots.
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, VAL_AUTOSCALE, 0, 0), 0);
    EXPECT_EQ(g.setAxisScaling(VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0), 0);
    g.axisScaling(VAL_XAXIS, &mode, &lo, &hi);
    EXPECT_EQ(mode, VAL_AUTOSCALE);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    // 3..97 widens to 0..100, the same range the axis arithmetic gives for this data.
    EXPECT_DOUBLE_EQ(hi, 100.0);
    g.axisScaling(VAL_LEFT_YAXIS, &mode, &lo, &hi);
    // For y only containment is checked, as the tick steps there may depend on the graph's height.
    EXPECT_LE(lo, -0.2);
    EXPECT_GE(hi, 0.9);

    // A manual range needs a finite minimum strictly below its maximum: equal, reversed and NaN
    // ends are all refused.
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 5.0, 5.0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 6.0, 5.0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 0.0, std::nan("")), TK_ERR_BAD_VALUE);
    // Axis 3 and mode 2 are outside the known axis and mode values.
    EXPECT_EQ(g.setAxisScaling(3, VAL_MANUAL, 0.0, 1.0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g.setAxisScaling(VAL_XAXIS, 2, 0.0, 1.0), TK_ERR_BAD_VALUE);
    EXPECT_EQ(g.axisScaling(-1, &mode, &lo, &hi), TK_ERR_BAD_VALUE);
    g.axisScaling(VAL_XAXIS, &mode, &lo, &hi);
    EXPECT_EQ(mode, VAL_AUTOSCALE); // a rejected call changes nothing
}

TEST(Graph, AttributesThroughTheSeam) {
    std::unique_ptr<QWidget> graph(tkCreatePlotWidget("TkGraph", nullptr));
    std::unique_ptr<QWidget> chart(tkCreatePlotWidget("TkStripChart", nullptr));
    ASSERT_TRUE(qobject_cast<TkGraph *>(graph.get()));
    ASSERT_TRUE(qobject_cast<TkStripChart *>(chart.get()));
    // The factory makes only the plot classes it knows; any other class name gives null.
    EXPECT_EQ(tkCreatePlotWidget("QPushButton", nullptr), nullptr);

    QWidget *g = graph.get();
    std::string text;
    double v = 0;
    // Text attributes come back as the very string that was set, brackets and slashes included.
    EXPECT_EQ(tkPlotSetAttributeText(g, ATTR_YNAME, "Meas.-Value / [mm]"), 0);
    EXPECT_EQ(tkPlotGetAttributeText(g, ATTR_YNAME, &text), 0);
    EXPECT_EQ(text, "Meas.-Value / [mm]");
    EXPECT_EQ(tkPlotSetAttributeText(g, ATTR_XNAME, "Pixel"), 0);
    EXPECT_EQ(tkPlotGetAttributeText(g, ATTR_XNAME, &text), 0);
    EXPECT_EQ(text, "Pixel");

    struct Case {
        int attribute;
        double value;
    } numeric[] = {{ATTR_YLABEL_PRECISION, 3},     {ATTR_XLABEL_PRECISION, 0},
                   {ATTR_GRAPH_BGCOLOR, 0xD0D4DA}, {ATTR_PLOT_BGCOLOR, 0xFFFFF0},
                   {ATTR_REFRESH_GRAPH, 0},        {ATTR_REFRESH_GRAPH, 1}};
    // Each numeric attribute must read back as written; refresh is switched off and then on again,
    // leaving it on.
    for (const Case &c : numeric) {
        EXPECT_EQ(tkPlotSetAttribute(g, c.attribute, c.value), 0) << c.attribute;
        EXPECT_EQ(tkPlotGetAttribute(g, c.attribute, &v), 0) << c.attribute;
        EXPECT_EQ(v, c.value) << c.attribute;
    }

    // Wrong values are refused; attributes of other controls are left to the core.
    Case badValues[] = {{ATTR_YLABEL_PRECISION, 16},
                        {ATTR_YLABEL_PRECISION, -2},
                        {ATTR_PLOT_BGCOLOR, 0x1000000},
                        {ATTR_GRAPH_BGCOLOR, -1},
                        {ATTR_XNAME, 1},
                        {ATTR_REFRESH_GRAPH, std::nan("")}};
    // Precision must lie between the accepted 0 and 3 and the refused 16 and -2, colours within
    // 0..0xFFFFFF, a name is no number and NaN is no refresh flag.
    for (const Case &c : badValues)
        EXPECT_EQ(tkPlotSetAttribute(g, c.attribute, c.value), TK_ERR_BAD_VALUE) << c.attribute;
    // A numeric attribute cannot be set through the text call.
    EXPECT_EQ(tkPlotSetAttributeText(g, ATTR_YLABEL_PRECISION, "3"), TK_ERR_BAD_VALUE);
    // Attributes of other controls give a bad-attribute error both ways, so the core can handle
    // them instead.
    for (int attribute : {ATTR_NUM_TRACES, ATTR_POINTS_PER_SCREEN, ATTR_TEXT_COLOR, ATTR_DIMMED}) {
        EXPECT_EQ(tkPlotSetAttribute(g, attribute, 1), TK_ERR_BAD_ATTRIBUTE) << attribute;
        EXPECT_EQ(tkPlotGetAttribute(g, attribute, &v), TK_ERR_BAD_ATTRIBUTE) << attribute;
    }
    EXPECT_EQ(tkPlotSetAttributeText(g, ATTR_LABEL_TEXT, "x"), TK_ERR_BAD_ATTRIBUTE);

    // Trace count and screen width belong to strip charts.
    EXPECT_EQ(tkPlotSetAttribute(chart.get(), ATTR_NUM_TRACES, 7), 0);
    EXPECT_EQ(tkPlotGetAttribute(chart.get(), ATTR_NUM_TRACES, &v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(tkPlotSetAttribute(chart.get(), ATTR_POINTS_PER_SCREEN, 101), 0);
    EXPECT_EQ(tkPlotGetAttribute(chart.get(), ATTR_POINTS_PER_SCREEN, &v), 0);
    EXPECT_EQ(v, 101);

    // A widget that is no graph has no graph attributes.
    QWidget plain;
    // A plain widget or a null pointer has no graph attributes.
    EXPECT_EQ(tkPlotSetAttribute(&plain, ATTR_YLABEL_PRECISION, 1), TK_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(tkPlotGetAttributeText(&plain, ATTR_YNAME, &text), TK_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(tkPlotSetAttribute(nullptr, ATTR_YLABEL_PRECISION, 1), TK_ERR_BAD_ATTRIBUTE);
}

// ---- repaint coalescing ------------------------------------------------------------------------

TEST(GraphPainting, BurstOfPlotCallsPaintsOnce) {
    auto g = barGraph();
    // Showing first lets the first paint happen before the baseline is taken.
    ASSERT_TRUE(showAndSettle(*g));
    const int before = g->paintCount();

    // A hundred measurement responses' worth of redraws without events in between.
    for (int response = 0; response < 100; ++response) {
        // Even immediate drawing does not paint during the call; the check after the loop relies
        // on that.
        g->deletePlot(-1, VAL_IMMEDIATE_DRAW);
        for (int i = 0; i < 6; ++i)
            g->plotRectangle(100.0 * i, 0.25, 100.0 * i + 50, 1.0, VAL_RED, VAL_RED);
        g->setCursor(1, response, 0.75);
        g->setCursor(2, 1000 - response, 0.25);
        // Toggling the marker every round changes the picture many times, yet only the final state
        // gets painted.
        g->setCursorAttribute(2, ATTR_CURSOR_POINT_STYLE,
                              response % 2 ? VAL_NO_POINT : VAL_SOLID_SQUARE);
    }
    EXPECT_EQ(g->paintCount(), before) << "plot calls must not paint by themselves";
    // Once events run, all hundred rounds of changes yield exactly one paint.
    runEventsFor(10 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), before + 1);
}

TEST(GraphPainting, RepaintsAtMostOncePerFrame) {
    auto g = barGraph();
    ASSERT_TRUE(showAndSettle(*g));
    const int before = g->paintCount();

    // The measurement cycle: a redraw, then events, then the next response, as fast as the
    // machine allows.
    QElapsedTimer clock;
    clock.start();
    int redraws = 0;
    // For 300 ms the loop redraws as fast as it can, running pending events after each round so
    // that a timer-driven repaint can happen between responses.
    while (clock.elapsed() < 300) {
        g->deletePlot(-1, VAL_IMMEDIATE_DRAW);
        g->plotRectangle(1.0, 0.25, 1024.0, 1.0, VAL_RED, VAL_RED);
        g->setCursor(1, redraws % 1024, 0.75);
        QCoreApplication::processEvents();
        ++redraws;
    }
    const qint64 elapsed = clock.elapsed();
    // Waits for the repaint still pending from the last round.
    runEventsFor(3 * TkPlotBase::kFrameMs);
    const int paints = g->paintCount() - before;
    EXPECT_GE(paints, 1);
    // One paint per frame of the time that passed, and one for the frame in progress.
    EXPECT_LE(paints, elapsed / TkPlotBase::kFrameMs + 2) << redraws << " redraws";
}

TEST(GraphPainting, WithoutAutomaticRefreshOnlyRefreshGraphPaints) {
    auto g = barGraph();
    ASSERT_TRUE(showAndSettle(*g));
    const int before = g->paintCount();

    // The video graph's pattern: rescale, delete, switch refresh off, plot twice, refresh.
    g->setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 1024.0);
    g->setAxisScaling(VAL_RIGHT_YAXIS, VAL_MANUAL, 0.0, 1024.0);
    g->deletePlot(-1, VAL_IMMEDIATE_DRAW);
    // From here on, plots change the data without painting.
    g->setPlotAttribute(ATTR_REFRESH_GRAPH, 0);
    double x[128], y[128];
    for (int i = 0; i < 128; ++i)
        x[i] = i * 8.0, y[i] = 500 + 400 * std::sin(i / 10.0);
    g->plotXY(x, y, 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED);
    g->plotXY(x, x, 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_DK_GREEN);
    runEventsFor(5 * TkPlotBase::kFrameMs);
    const int afterScaling = g->paintCount();
    // At most the one paint that the rescale left pending; the plots after the switch add none.
    EXPECT_LE(afterScaling, before + 1); // the rescale before refresh was switched off

    // A delayed-draw delete and a new plot still paint nothing while refresh is off.
    g->deletePlot(-1, VAL_DELAYED_DRAW);
    g->plotXY(x, y, 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED);
    runEventsFor(5 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), afterScaling);

    // refresh() paints exactly once, even with automatic refresh off.
    EXPECT_EQ(g->refresh(), 0);
    runEventsFor(5 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), afterScaling + 1);
}

// A cycle on a steady edge deletes and plots the same bars on every answer; the graph paints
// again only when the picture would change (the edge moves by a whole screen pixel or more),
// or when RefreshGraph asks for it.
TEST(GraphPainting, ReplottingTheSamePictureDoesNotRepaint) {
    auto g = barGraph();
    // Each redraw rebuilds the whole picture from scratch: the red bar, a gray bar starting at
    // edge and cursor 1 at edge.
    const auto redraw = [&g](double edge) {
        g->deletePlot(-1, VAL_DELAYED_DRAW);
        g->plotRectangle(1.0, 0.25, 1024.0, 1.0, VAL_RED, VAL_RED);
        g->plotRectangle(edge, 0.25, edge + 200.0, 1.0, 0xA0A0A0, 0xA0A0A0);
        g->setCursor(1, edge, 0.75);
    };
    // The first picture is plotted before showing, so the first paint already holds it.
    redraw(300.0);
    ASSERT_TRUE(showAndSettle(*g));
    runEventsFor(3 * TkPlotBase::kFrameMs);
    const int before = g->paintCount();
    // Plot-area pixels per axis unit; an area 512 pixels wide gives 0.5.
    const double pixelsPerUnit = g->plotArea().width() / 1024.0;
    // The second edge is a thousandth of a pixel from the first, so both rounds draw the same
    // picture.
    for (double sameScreenPixel : {300.0, 300.0 + 0.001 / pixelsPerUnit}) {
        redraw(sameScreenPixel);
        runEventsFor(3 * TkPlotBase::kFrameMs);
    }
    EXPECT_EQ(g->paintCount(), before);
    // Moving the edge by three screen pixels changes the picture and costs exactly one paint.
    redraw(300.0 + 3.0 / pixelsPerUnit);
    runEventsFor(3 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), before + 1);
    // refresh() paints although nothing changed since the last paint.
    EXPECT_EQ(g->refresh(), 0);
    runEventsFor(3 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), before + 2);
}

TEST(GraphPainting, UnchangedSettingsDoNotRepaint) {
    auto g = barGraph();
    g->setYName("Meas.-Value / [mm]");
    g->setCursor(1, 10, 0.75);
    ASSERT_TRUE(showAndSettle(*g));
    const int before = g->paintCount();
    // What every measurement response sets again without change.
    g->setAxisScaling(VAL_XAXIS, VAL_MANUAL, 0.0, 1024.0);
    g->setYName("Meas.-Value / [mm]");
    g->setCursor(1, 10, 0.75);
    g->setCursorAttribute(1, ATTR_CURSOR_POINT_STYLE, VAL_SOLID_SQUARE);
    g->setPlotAttribute(ATTR_REFRESH_GRAPH, 1);
    runEventsFor(5 * TkPlotBase::kFrameMs);
    EXPECT_EQ(g->paintCount(), before);
}

// ---- layout --------------------------------------------------------------------------------

TEST(GraphLayout, PlotAreaGrowsWithTheWidget) {
    TkGraph g;
    g.resize(300, 150);
    const QRect small = g.plotArea();
    g.resize(600, 400);
    const QRect large = g.plotArea();
    // The width grows by at least 280 of the 300 added pixels, since the y labels may take a
    // different width at the new height.
    EXPECT_GE(large.width() - small.width(), 280); // y labels may differ with the height
    // The height grows by all 250 added pixels.
    EXPECT_EQ(large.height() - small.height(), 250);
    EXPECT_TRUE(QRect(0, 0, 600, 400).contains(large));
}

TEST(GraphLayout, LabelsAndTitlesTakeTheRoomTheyNeed) {
    TkStripChart c;
    c.resize(500, 240);
    c.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 46.0, 54.0);
    c.setYLabelPrecision(0);
    const QRect plain = c.plotArea();
    // Widening the y labels moves the plot area's left edge right.
    c.setYLabelPrecision(3); // "46.000" is wider than "46"
    const QRect precise = c.plotArea();
    EXPECT_GT(precise.left(), plain.left());
    // A y name takes more room at the left.
    c.setYName("Meas.-Value / [mm]");
    EXPECT_GT(c.plotArea().left(), precise.left());
    // An x name takes room at the bottom; compared with the earlier area, which had none.
    c.setXName("Samples");
    EXPECT_LT(c.plotArea().bottom(), precise.bottom());
}

TEST(GraphLayout, HiddenAxisLabelsGiveTheRoomToThePlot) {
    auto g = barGraph();
    const QRect labelled = g->plotArea();
    // Hiding the y labels moves the plot area left, and hiding the x labels lets it reach further
    // down.
    g->setYAxisVisible(false);
    EXPECT_LT(g->plotArea().left(), labelled.left());
    g->setXAxisVisible(false);
    EXPECT_GT(g->plotArea().bottom(), labelled.bottom());
    // Without labels nothing but the plot area and its frame is drawn.
    g->setGraphBgColor(QColor(0xF0, 0xF0, 0xF0));
    const QImage img = render(*g);
    // One pixel around the plot area is left for its frame.
    const QRect framed = g->plotArea().adjusted(-1, -1, 1, 1);
    // Every pixel outside the framed area must be graph background, so nothing else is drawn
    // there.
    EXPECT_EQ(countColour(img, framed, 0xF0F0F0, false),
              img.width() * img.height() - framed.width() * framed.height());
}

TEST(GraphLayout, BackgroundColours) {
    auto g = barGraph();
    EXPECT_EQ(g->setPlotAttribute(ATTR_PLOT_BGCOLOR, 0xFFFFE0), 0);
    EXPECT_EQ(g->setPlotAttribute(ATTR_GRAPH_BGCOLOR, 0x203040), 0);
    const QImage img = render(*g);
    const QRect area = g->plotArea();
    // The centre of the plot area shows the plot background and pixel 1, 1 the graph background.
    EXPECT_EQ(img.pixel(area.center()) & 0xFFFFFF, 0xFFFFE0u);
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x203040u);
    // More than half of the plot area is plot background, not only its centre pixel.
    EXPECT_GT(countColour(img, area, 0xFFFFE0), area.width() * area.height() / 2);
}

// ---- the look ----------------------------------------------------------------------------------

// Renders a bar graph, a video graph and a history chart into one picture. The picture goes
// to $HX_GRAPH_RENDER_DIR when that is set (for a look by eye), else to a temporary folder.
TEST(GraphLook, RendersBarVideoAndHistoryGraphs) {
    // The temporary folder is removed when the test ends; a folder from the variable is kept.
    QTemporaryDir temp;
    const QString dir = qEnvironmentVariableIsSet("HX_GRAPH_RENDER_DIR")
                            ? qEnvironmentVariable("HX_GRAPH_RENDER_DIR")
                            : temp.path();

    auto bar = barGraph();
    bar->resize(560, 110);
    bar->setXName("MASTER [pixel]");
    bar->plotRectangle(1, 0.25, 1024, 1.0, VAL_RED, VAL_RED);
    bar->plotRectangle(300, 0.25, 500, 1.0, VAL_GRAY, VAL_GRAY);
    bar->plotRectangle(490, 0.0, 530, 0.35, VAL_GREEN, VAL_GREEN);
    bar->setCursor(1, 300, 0.75);
    bar->setCursor(2, 512, 0.25);

    TkGraph video;
    video.resize(560, 260);
    // The video graph shows a right y-axis scaled like the left one.
    video.setShowRightYAxis(true);
    video.setXName("Pixel");
    video.setYName("Intensity");
    video.setAxisScaling(VAL_XAXIS, VAL_MANUAL, 1.0, 1024.0);
    video.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 0.0, 256.0);
    video.setAxisScaling(VAL_RIGHT_YAXIS, VAL_MANUAL, 0.0, 256.0);
    double x[128], profile[128], threshold[128];
    for (int i = 0; i < 128; ++i) {
        // The 128 points are 8 units apart, from 0 to 1016.
        x[i] = i * 1024.0 / 128;
        // Points 41..74 (x 328..592) form a shadow whose profile drops to about 18, below the
        // threshold line at 110.
        const bool shadow = i > 40 && i < 75;
        profile[i] = shadow ? 18 + 4 * std::sin(i) : 200 + 20 * std::sin(i / 9.0);
        threshold[i] = 110;
    }
    video.plotXY(x, profile, 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_RED);
    video.plotXY(x, threshold, 128, VAL_FAT_LINE, 10, VAL_SOLID, VAL_DK_GREEN);

    TkStripChart chart;
    chart.resize(560, 260);
    chart.setNumTraces(5);
    chart.setPointsPerScreen(101);
    chart.setYName("Meas.-Value / [mm]");
    chart.setYLabelPrecision(3);
    chart.setAxisScaling(VAL_LEFT_YAXIS, VAL_MANUAL, 49.0, 51.0);
    const int colours[] = {VAL_BLACK, VAL_RED, VAL_RED, VAL_DK_GREEN, VAL_DK_GREEN};
    for (int t = 0; t < 5; ++t)
        chart.setTraceAttribute(t + 1, ATTR_TRACE_COLOR, colours[t]);
    // Trace 3 is hidden, so only four of the five traces are drawn.
    chart.setTraceAttribute(3, ATTR_TRACE_VISIBLE, 0);
    // 100 samples of 5 traces, interleaved: trace t of sample k sits at 5 * k + t.
    double history[500];
    for (int k = 0; k < 100; ++k) {
        const double val = 50.0 + 0.35 * std::sin(k / 8.0) + 0.05 * std::sin(k * 1.7);
        const double sample[] = {50.0, val, val, 50.5, 49.6};
        std::copy(sample, sample + 5, history + 5 * k);
    }
    chart.append(history, 500, 0, 0);

    // The sheet stacks the three renders: the bar graph at 10..120, the video graph at 130..390
    // and the chart at 400..660.
    QImage sheet(580, 660, QImage::Format_RGB32);
    sheet.fill(QColor(0xE8, 0xEA, 0xED));
    {
        // The painter lives in its own block so that it has finished with the sheet before the
        // sheet is saved.
        QPainter p(&sheet);
        p.drawImage(10, 10, render(*bar));
        p.drawImage(10, 130, render(video));
        p.drawImage(10, 400, render(chart));
    }
    const QString file = QDir(dir).filePath("graphs.png");
    ASSERT_TRUE(sheet.save(file));
    std::printf("rendered to %s\n", qPrintable(file));

    // Something of each graph is in the picture: the grey gap, the red profile, the limits.
    EXPECT_GT(countColour(render(*bar), bar->plotArea(), VAL_GRAY), 100);
    EXPECT_GT(countNear(render(video), video.plotArea(), VAL_RED, 40), 300);
    EXPECT_GT(countNear(render(chart), chart.plotArea(), VAL_DK_GREEN, 40), 300);
}
