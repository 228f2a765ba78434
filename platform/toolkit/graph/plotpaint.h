// Small painting helpers shared by graphs and strip charts.
#pragma once

#include <QColor>
#include <QPointF>

#include <vector>

class QPainter;

// Draws the marker of a toolkit point style centred on `at`; VAL_NO_POINT draws nothing.
void tkDrawMarker(QPainter &p, QPointF at, int pointStyle, const QColor &color, double size);

// Draws a polyline through `points`, leaving gaps where a point is not finite (x or y NaN).
void tkDrawBrokenPolyline(QPainter &p, const std::vector<QPointF> &points);

// Moves the points of horizontal runs (equal y one after another) onto pixel centres, so that
// flat lines such as limits and thresholds cover whole pixel rows instead of smearing over
// two. Sloped stretches keep their exact positions and stay smooth.
void tkSnapFlatRuns(std::vector<QPointF> &points);

// Qt pen style for a toolkit line style (VAL_SOLID = 0, then dash, dot, dash-dot, dash-dot-dot).
Qt::PenStyle tkPenStyle(int lineStyle);
