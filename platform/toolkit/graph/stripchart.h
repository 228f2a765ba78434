// The strip-chart control ("TkStripChart" in the forms): N traces that scroll from right to
// left, one screen holding ATTR_POINTS_PER_SCREEN points per trace.
//
// Only the points on screen are kept, in one ring buffer of pointsPerScreen x traces values,
// so that handing the chart a whole history on every update costs a copy and nothing more.
#pragma once

#include "graphdata.h"
#include "plotwidget.h"

#include <QPointF>

#include <vector>

class TkStripChart : public TkPlotBase {
    Q_OBJECT
    Q_PROPERTY(int numTraces READ numTraces WRITE setNumTraces)
    Q_PROPERTY(int pointsPerScreen READ pointsPerScreen WRITE setPointsPerScreen)
    // Trace colours as a list such as "#000000,#FF0000,0x008000" (trace 1 first).
    Q_PROPERTY(QString traceColors READ traceColors WRITE setTraceColors)

  public:
    static constexpr int kMaxTraces = 32;
    static constexpr int kMinPointsPerScreen = 2;
    static constexpr int kMaxPointsPerScreen = 100000;

    explicit TkStripChart(QWidget *parent = nullptr);

    // Appends values interleaved by trace: values[start], values[start + skip + 1], ... are
    // taken, `count` of them, and every group of numTraces of them is one point (trace 1
    // first). A trailing incomplete group is ignored. Returns 0 or a TK_ERR_* code.
    int append(const double *values, int count, int start, int skip);
    int clear();
    int setTraceAttribute(int trace, int attr, int value);
    int traceAttribute(int trace, int attr, int *value) const;

    void traces(std::vector<TkTraceData> *out) const;
    int numTraces() const { return traces_; }
    void setNumTraces(int n);
    int pointsPerScreen() const { return perScreen_; }
    void setPointsPerScreen(int n);
    QString traceColors() const;
    void setTraceColors(const QString &list);

    int setPlotAttribute(int attr, double value) override;
    int plotAttribute(int attr, double *value) const override;

  protected:
    bool fixedXRange(double *min, double *max) const override;
    bool dataRangeX(double *min, double *max) const override;
    bool dataRangeY(double *min, double *max) const override;
    void paintData(QPainter &p, const tkaxis::AxisMap &x, const tkaxis::AxisMap &y) override;

  private:
    // Value of trace t (0-based) at screen position i (0 = oldest point on screen).
    double at(int i, int t) const;
    void resetBuffer();

    int traces_ = 1;
    int perScreen_ = 100;
    std::vector<double> ring_; // point-major: ring_[slot * traces_ + t]
    int head_ = 0;             // slot the next point goes to
    int filled_ = 0;           // points on screen, up to perScreen_
    std::vector<int> colors_;
    std::vector<char> visible_;
    std::vector<QPointF> scratch_; // polyline of the trace being painted
};
