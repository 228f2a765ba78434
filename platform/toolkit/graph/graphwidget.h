// The graph control ("TkGraph" in the forms): XY plots and rectangles against an x-axis and a
// left y-axis, and two cursors.
#pragma once

#include "graphdata.h"
#include "plotwidget.h"

#include <QPointF>

#include <vector>

class TkGraph : public TkPlotBase {
    Q_OBJECT

  public:
    static constexpr int kCursorCount = 2;

    explicit TkGraph(QWidget *parent = nullptr);

    // Toolkit operations; plot calls return the new plot's handle (> 0) or a TK_ERR_* code.
    int plotXY(const double *x, const double *y, int count, int plotStyle, int pointStyle,
               int lineStyle, int color);
    int plotRectangle(double x1, double y1, double x2, double y2, int frameColor, int fillColor);
    int deletePlot(int handle, int refresh); // handle -1: all plots
    int setCursor(int cursor, double x, double y);
    int cursor(int cursor, double *x, double *y) const;
    int setCursorAttribute(int cursor, int attr, int value);
    int cursorAttribute(int cursor, int attr, int *value) const;

    void plots(std::vector<TkPlotData> *out) const { *out = plots_; }
    int plotCount() const { return static_cast<int>(plots_.size()); }

  protected:
    bool dataRangeX(double *min, double *max) const override;
    bool dataRangeY(double *min, double *max) const override;
    void paintData(QPainter &p, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) override;
    bool dataLooksChanged(const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) const override;

  private:
    struct Cursor {
        double x = 0.0, y = 0.0;
        int pointStyle = 13; // VAL_SOLID_SQUARE
        int color = 0;
        bool placed = false; // a cursor shows once the application has put it somewhere
    };

    TkPlotData &newPlot(int kind);
    // What the plots and cursors put on screen, as numbers: pixel edges of rectangles and
    // cursors, the points of XY plots, colours and styles. Equal scenes paint alike.
    void describeScene(const tkaxis::AxisMap &x, const tkaxis::AxisMap &y,
                       std::vector<double> *out) const;
    void paintRectangle(QPainter &p, const TkPlotData &r, const tkaxis::AxisMap &x,
                        const tkaxis::AxisMap &y);
    void paintXY(QPainter &p, const TkPlotData &d, const tkaxis::AxisMap &x,
                 const tkaxis::AxisMap &y);
    // A long series in x order as at most four points per pixel column (first, lowest,
    // highest, last): what a line through all of them would show, at the cost of the columns.
    void reduceSeries(const TkPlotData &d, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y);
    void paintCursor(QPainter &p, const Cursor &c, const tkaxis::AxisMap &x,
                     const tkaxis::AxisMap &y);

    std::vector<TkPlotData> plots_;
    // Deleted plots keep their point buffers for the next plots, so that the measurement
    // cycle's delete-and-replot on every response does not allocate.
    std::vector<TkPlotData> spare_;
    Cursor cursors_[kCursorCount];
    int nextHandle_ = 1;
    std::vector<QPointF> scratch_;         // polyline of the XY plot being painted
    std::vector<double> paintedScene_;     // describeScene at the last paint
    mutable std::vector<double> sceneNow_; // describeScene when a frame is due
};
