#include "axismath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tkaxis {

double Ticks::value(int i) const {
    const double v = first + i * step;
    // Sums of steps leave crumbs such as 1e-17 where a tick should be exactly zero.
    return std::fabs(v) < step * 1e-9 ? 0.0 : v;
}

double niceStep(double rawStep) {
    if (!(rawStep > 0.0) || !std::isfinite(rawStep)) return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    const double fraction = rawStep / magnitude;
    // A little tolerance so that a raw step of exactly 2 or 5 (up to rounding) stays one.
    const double eps = 1e-9;
    if (fraction <= 1.0 + eps) return magnitude;
    if (fraction <= 2.0 + eps) return 2.0 * magnitude;
    if (fraction <= 5.0 + eps) return 5.0 * magnitude;
    return 10.0 * magnitude;
}

Ticks niceTicks(double min, double max, int maxTicks, double minStep) {
    Ticks t;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max)) return t;
    maxTicks = std::max(maxTicks, 2);
    // Start from the finest step that could fit and let it grow until the ticks do; ticks
    // need not sit on the range's ends, so a range may hold a tick more than its intervals.
    double step = niceStep((max - min) / maxTicks);
    if (minStep > 0.0 && step < minStep) step = niceStep(minStep);
    for (;;) {
        const double firstIndex = std::ceil(min / step - 1e-9);
        const double lastIndex = std::floor(max / step + 1e-9);
        const double count = lastIndex - firstIndex + 1;
        if (count <= maxTicks) {
            t.first = firstIndex * step;
            t.step = step;
            t.count = static_cast<int>(std::max(count, 0.0));
            t.precision = precisionForStep(step);
            return t;
        }
        step = niceStep(step * 1.5);
    }
}

int ticksThatFit(double lengthPx, double spacingPx) {
    if (!(spacingPx > 0.0) || !(lengthPx > 0.0)) return 2;
    return std::max(2, static_cast<int>(lengthPx / spacingPx) + 1);
}

int precisionForStep(double step) {
    if (!(step > 0.0) || !std::isfinite(step)) return 0;
    // Steps are 1, 2 or 5 times a power of ten, so the power alone decides the digits.
    const int digits = static_cast<int>(-std::floor(std::log10(step) + 1e-9));
    return std::clamp(digits, 0, 15);
}

void autoscaleRange(double dataMin, double dataMax, int maxTicks, double *outMin, double *outMax) {
    if (!(dataMax >= dataMin) || !std::isfinite(dataMin) || !std::isfinite(dataMax)) {
        *outMin = 0.0;
        *outMax = 1.0;
        return;
    }
    if (dataMax == dataMin) {
        const double half = dataMin == 0.0 ? 1.0 : std::fabs(dataMin) * 0.1;
        dataMin -= half;
        dataMax += half;
    }
    maxTicks = std::max(maxTicks, 2);
    double step = niceStep((dataMax - dataMin) / (maxTicks - 1));
    for (;;) {
        const double lo = std::floor(dataMin / step + 1e-9) * step;
        const double hi = std::ceil(dataMax / step - 1e-9) * step;
        if ((hi - lo) / step <= maxTicks - 1 + 1e-9) {
            *outMin = lo;
            *outMax = hi;
            return;
        }
        step = niceStep(step * 1.5);
    }
}

std::string formatTick(double value, int precision) {
    precision = std::clamp(precision, 0, 15);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    // "-0.00" is what printf makes of tiny negatives; an axis label should read "0.00".
    const char *p = text[0] == '-' ? text + 1 : text;
    bool allZero = true;
    for (const char *q = p; *q; ++q)
        if (*q != '0' && *q != '.') allZero = false;
    return allZero ? std::string(p) : std::string(text);
}

double AxisMap::toPixel(double v) const {
    const double span = v1 - v0;
    if (span == 0.0) return p0;
    return p0 + (v - v0) * (p1 - p0) / span;
}

double AxisMap::toValue(double p) const {
    const double span = p1 - p0;
    if (span == 0.0) return v0;
    return v0 + (p - p0) * (v1 - v0) / span;
}

double AxisMap::toPixelClamped(double v, double margin) const {
    const double lo = std::min(p0, p1) - margin;
    const double hi = std::max(p0, p1) + margin;
    if (std::isnan(v)) return lo;
    return std::clamp(toPixel(v), lo, hi);
}

} // namespace tkaxis
