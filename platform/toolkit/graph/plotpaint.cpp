/*
 * Painting helpers: markers for point styles, polylines broken at NaN points, snapping of
 * horizontal runs onto pixel centres, and the mapping from toolkit line styles to Qt pen styles.
 * The graph's paintXY calls them in the order snap, polyline, markers.
 */
#include "plotpaint.h"

#include "../toolkit.h"

#include <QPainter>

#include <cmath>
#include <limits>

void tkDrawMarker(QPainter &p, QPointF at, int pointStyle, const QColor &color, double size) {
    if (pointStyle == VAL_NO_POINT) return;
    const double h = size / 2.0;
    // Saved and restored so that the marker's pen and brush do not change the caller's painter.
    p.save();
    switch (pointStyle) {
    case VAL_SOLID_SQUARE:
        p.setPen(QPen(color.darker(140), 1.0));
        p.setBrush(color);
        p.drawRect(QRectF(at.x() - h, at.y() - h, size, size));
        break;
    case VAL_SIMPLE_DOT:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The dot has a fixed radius of 1.5 pixels whatever `size` is.
        p.drawEllipse(at, 1.5, 1.5);
        break;
    default:
        // Every other style is shown as a small cross, which reads on any background.
        p.setPen(QPen(color, 1.2));
        p.drawLine(QPointF(at.x() - h, at.y()), QPointF(at.x() + h, at.y()));
        p.drawLine(QPointF(at.x(), at.y() - h), QPointF(at.x(), at.y() + h));
        break;
    }
    p.restore();
}

// Walks over runs of finite points. A lone finite point between gaps is drawn with drawPoint;
// longer runs are drawn as one polyline each.
void tkDrawBrokenPolyline(QPainter &p, const std::vector<QPointF> &points) {
    std::size_t begin = 0;
    const std::size_t n = points.size();
    while (begin < n) {
        while (begin < n && !(std::isfinite(points[begin].x()) && std::isfinite(points[begin].y())))
            ++begin;
        std::size_t end = begin;
        while (end < n && std::isfinite(points[end].x()) && std::isfinite(points[end].y()))
            ++end;
        if (end - begin == 1)
            p.drawPoint(points[begin]);
        else if (end > begin)
            p.drawPolyline(points.data() + begin, static_cast<int>(end - begin));
        begin = end;
    }
}

void tkSnapFlatRuns(std::vector<QPointF> &points) {
    const std::size_t n = points.size();
    // `previous` holds the y before snapping, so snapping one point does not change how the next
    // one is judged. NaN never compares equal, so gap points are never snapped.
    double previous = std::numeric_limits<double>::quiet_NaN(); // y before snapping
    for (std::size_t i = 0; i < n; ++i) {
        const double y = points[i].y();
        // Example: y values 10.3, 10.3, 12.7 give 10.5, 10.5, 12.7. The first point matches the
        // next one, the second matches the previous one, and the third matches neither.
        const bool flat = y == previous || (i + 1 < n && y == points[i + 1].y());
        previous = y;
        if (flat) points[i].setY(std::floor(y) + 0.5);
    }
}

// Styles 1 to 4 are the dash patterns; 0 and any other value give a solid line.
Qt::PenStyle tkPenStyle(int lineStyle) {
    switch (lineStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}
