// Common base of the graph and strip-chart controls: axes with their scaling, titles and tick
// labels, colours, the cached axes picture and the repaint throttle.
//
// Plot calls change data and ask for a repaint through dataChanged(); the repaint is posted
// at most once per screen frame, never done inside the call. The background with grid, axes
// and labels is painted into a pixmap that is rebuilt only when size, scales or look change.
#pragma once

#include "axismath.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class TkPlotBase : public QWidget {
    Q_OBJECT
    // Properties that panel forms may set; the application uses the toolkit calls instead.
    Q_PROPERTY(QString xName READ xName WRITE setXName)
    Q_PROPERTY(QString yName READ yName WRITE setYName)
    Q_PROPERTY(int xLabelPrecision READ xLabelPrecision WRITE setXLabelPrecision)
    Q_PROPERTY(int yLabelPrecision READ yLabelPrecision WRITE setYLabelPrecision)
    Q_PROPERTY(QColor graphBgColor READ graphBgColor WRITE setGraphBgColor)
    Q_PROPERTY(QColor plotBgColor READ plotBgColor WRITE setPlotBgColor)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(bool showGrid READ showGrid WRITE setShowGrid)
    Q_PROPERTY(bool showRightYAxis READ showRightYAxis WRITE setShowRightYAxis)
    // Tick marks and labels of an axis; a compact bar graph may do without those of its y-axis.
    Q_PROPERTY(bool xAxisVisible READ xAxisVisible WRITE setXAxisVisible)
    Q_PROPERTY(bool yAxisVisible READ yAxisVisible WRITE setYAxisVisible)
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh)
    Q_PROPERTY(bool xAutoscale READ xAutoscale WRITE setXAutoscale)
    Q_PROPERTY(bool yAutoscale READ yAutoscale WRITE setYAutoscale)
    Q_PROPERTY(double xAxisMin READ xAxisMin WRITE setXAxisMin)
    Q_PROPERTY(double xAxisMax READ xAxisMax WRITE setXAxisMax)
    Q_PROPERTY(double yAxisMin READ yAxisMin WRITE setYAxisMin)
    Q_PROPERTY(double yAxisMax READ yAxisMax WRITE setYAxisMax)
    // The x-axis follows the mouse: the wheel zooms about the pointer, a drag pans, a double
    // click shows all the data again. Each change gives the control EVENT_VAL_CHANGED; the
    // application reads the new range with GetAxisScalingMode.
    Q_PROPERTY(bool zoomPan READ zoomPan WRITE setZoomPan)

  public:
    // Shortest time between two paints of one graph: one display frame of the toolkit
    // (tk::kFrameMs), 25 a second.
    static constexpr int kFrameMs = 40;
    // Label precision that follows the tick step.
    static constexpr int kAutoPrecision = -1;

    explicit TkPlotBase(QWidget *parent = nullptr);

    // ---- toolkit operations (status codes of toolkit.h) ---------------------------------
    int setAxisScaling(int axis, int mode, double min, double max);
    int axisScaling(int axis, int *mode, double *min, double *max) const;
    // Asks for a repaint now (coalesced); the RefreshGraph operation.
    int refresh();
    // Graph attributes of toolkit.h; TK_ERR_BAD_ATTRIBUTE for others.
    virtual int setPlotAttribute(int attr, double value);
    virtual int plotAttribute(int attr, double *value) const;
    int setPlotAttributeText(int attr, const std::string &value);
    int plotAttributeText(int attr, std::string *value) const;

    // Number of paints so far; tests use it to check that repaints are coalesced.
    int paintCount() const { return paintCount_; }
    // Where the data is drawn, in widget coordinates, for the current size and scales.
    QRect plotArea() const { return computeLayout().plot; }

    // ---- properties ------------------------------------------------------------------------
    QString xName() const { return xName_; }
    void setXName(const QString &name);
    QString yName() const { return yName_; }
    void setYName(const QString &name);
    int xLabelPrecision() const { return xPrecision_; }
    void setXLabelPrecision(int digits);
    int yLabelPrecision() const { return yPrecision_; }
    void setYLabelPrecision(int digits);
    QColor graphBgColor() const { return graphBg_; }
    void setGraphBgColor(const QColor &c);
    QColor plotBgColor() const { return plotBg_; }
    void setPlotBgColor(const QColor &c);
    QColor gridColor() const { return grid_; }
    void setGridColor(const QColor &c);
    bool showGrid() const { return showGrid_; }
    void setShowGrid(bool on);
    bool showRightYAxis() const { return showRightAxis_; }
    void setShowRightYAxis(bool on);
    bool xAxisVisible() const { return xAxisVisible_; }
    void setXAxisVisible(bool on);
    bool yAxisVisible() const { return yAxisVisible_; }
    void setYAxisVisible(bool on);
    bool autoRefresh() const { return autoRefresh_; }
    void setAutoRefresh(bool on);
    bool xAutoscale() const { return scales_[0].mode != 0; }
    void setXAutoscale(bool on);
    bool yAutoscale() const { return scales_[1].mode != 0; }
    void setYAutoscale(bool on);
    double xAxisMin() const { return scales_[0].min; }
    void setXAxisMin(double v);
    double xAxisMax() const { return scales_[0].max; }
    void setXAxisMax(double v);
    double yAxisMin() const { return scales_[1].min; }
    void setYAxisMin(double v);
    double yAxisMax() const { return scales_[1].max; }
    void setYAxisMax(double v);

    bool zoomPan() const { return zoomPan_; }
    void setZoomPan(bool on) { zoomPan_ = on; }
    // The zoom and pan steps the mouse takes, for tests and keys: zoom the x-axis by `factor`
    // (below 1 zooms in) about the value at widget x position `atPx`; pan by `dxPx` pixels
    // (positive moves the data right); show all. Each returns whether the view changed.
    bool zoomXAt(double factor, int atPx);
    bool panXBy(int dxPx);
    bool showAllX();

    QSize sizeHint() const override { return {320, 200}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

  protected:
    // Data changed: repaint soon when automatic refresh is on.
    void dataChanged();
    // Look or axes changed: the cached background must be rebuilt.
    void lookChanged();

    // Range of the data for autoscaling; false when there is nothing to fit.
    virtual bool dataRangeX(double *min, double *max) const = 0;
    virtual bool dataRangeY(double *min, double *max) const = 0;
    // A strip chart's x-axis is its screen of points, not a scalable axis.
    virtual bool fixedXRange(double *min, double *max) const;
    // Draws the data; the painter is clipped to the plot area.
    virtual void paintData(QPainter &p, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) = 0;
    // Whether paintData would now draw something else than at the last paint. A graph whose
    // plots were deleted and plotted again the same (a measurement cycle on a steady edge)
    // need not be painted again; the default assumes every data change shows.
    virtual bool dataLooksChanged(const tkaxis::AxisMap &, const tkaxis::AxisMap &) const {
        return true;
    }

    void paintEvent(QPaintEvent *event) override;
    static void paintNameWithSwatches(QPainter &p, const QRect &room, const QString &name);
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    struct Scale {
        int mode = 1; // VAL_AUTOSCALE or VAL_MANUAL
        double min = 0.0;
        double max = 10.0;
    };
    // Everything the background picture depends on apart from the look.
    struct Layout {
        QSize size;
        double xMin = 0, xMax = 1, yMin = 0, yMax = 1, ryMin = 0, ryMax = 1;
        QRect plot;
        tkaxis::Ticks xTicks, yTicks, ryTicks;
        bool showXName = false; // the x name has its row under the axis
        bool operator==(const Layout &o) const;
    };

    void effectiveRange(int axis, double *min, double *max) const;
    // Shows x from min to max, kept inside the data; all of it switches back to autoscale.
    bool setViewX(double min, double max);
    void viewChanged();
    Layout computeLayout() const;
    void rebuildBackground(const Layout &layout);
    void paintXAxis(QPainter &p, const Layout &l) const;
    void paintYAxis(QPainter &p, const Layout &l, bool right) const;
    void paintTitles(QPainter &p, const Layout &l) const;
    QString tickText(double v, int precision, const tkaxis::Ticks &t) const;
    void scheduleRepaint();
    void frameDue();
    // Pixel maps of the data's axes for a layout.
    static tkaxis::AxisMap xMap(const Layout &l);
    static tkaxis::AxisMap yMap(const Layout &l);

    Scale scales_[3]; // VAL_XAXIS, VAL_LEFT_YAXIS, VAL_RIGHT_YAXIS
    QString xName_, yName_;
    int xPrecision_ = kAutoPrecision;
    int yPrecision_ = kAutoPrecision;
    QColor graphBg_{0xF2, 0xF3, 0xF5};
    QColor plotBg_{0xFF, 0xFF, 0xFF};
    QColor grid_{0xE2, 0xE5, 0xE9};
    QColor frame_{0x8E, 0x95, 0x9E};
    QColor label_{0x3A, 0x3F, 0x47};
    bool showGrid_ = true;
    bool showRightAxis_ = false;
    bool xAxisVisible_ = true;
    bool yAxisVisible_ = true;
    bool autoRefresh_ = true;

    QPixmap background_;
    Layout backgroundLayout_;
    bool backgroundValid_ = false;

    bool forceRepaint_ = false; // RefreshGraph asked for this frame's paint

    bool zoomPan_ = false;
    bool dragging_ = false;
    int dragLastPx_ = 0;

    QTimer frameTimer_;
    int paintCount_ = 0;
};
