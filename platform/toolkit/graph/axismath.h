// Axis arithmetic of graphs and strip charts, kept free of painting so that it can be tested
// without a screen: "nice" tick steps, autoscale ranges, tick label text and the mapping
// between axis values and pixel positions.
#pragma once

#include <string>

namespace tkaxis {

// Ticks of one axis: tick i (0 <= i < count) lies at value(i). No list is built, so a paint
// never allocates for its ticks.
struct Ticks {
    double first = 0.0;
    double step = 1.0;
    int count = 0;
    int precision = 0; // digits after the point that tell neighbouring ticks apart

    double value(int i) const;
};

// The smallest step of the form {1, 2, 5} x 10^k that is >= rawStep (rawStep > 0).
double niceStep(double rawStep);

// Ticks inside [min, max] spaced by a nice step, at most maxTicks of them (at least 2 are
// aimed for). The step is never below minStep (labels with a fixed number of digits must not
// repeat). A degenerate or inverted range gives no ticks.
Ticks niceTicks(double min, double max, int maxTicks, double minStep = 0.0);

// How many ticks fit on an axis `lengthPx` long when labels need `spacingPx` each.
int ticksThatFit(double lengthPx, double spacingPx);

// Digits after the point needed to print multiples of `step` without losing a tick.
int precisionForStep(double step);

// Range that autoscaling shows for data from dataMin to dataMax: widened to whole tick steps
// so that the frame lies on ticks. Constant data gets a small range around its value; no
// data (min > max) gives 0..1.
void autoscaleRange(double dataMin, double dataMax, int maxTicks, double *outMin, double *outMax);

// Label text of a tick value with `precision` digits after the point; never prints "-0".
std::string formatTick(double value, int precision);

// Linear mapping of the axis range [v0, v1] onto the pixel positions [p0, p1]. For a y-axis
// p0 is the bottom edge and p1 the top edge, so values grow upwards.
struct AxisMap {
    double v0 = 0.0, v1 = 1.0;
    double p0 = 0.0, p1 = 1.0;

    double toPixel(double v) const;
    double toValue(double p) const;
    // toPixel limited to a band `margin` pixels beyond the axis ends, so that values far off
    // the axis stay harmless for the painter (it clips them anyway).
    double toPixelClamped(double v, double margin) const;
};

} // namespace tkaxis
