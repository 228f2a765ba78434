/*
 * Computes summary figures and histograms from whole-µm values. StatAccumulator gathers count,
 * extremes and limit breaches one value at a time; MakeFigures turns that into mean, sigma, Cp and
 * Cpk. MakeHistogramLayout sets up the bins and Histogram::Add sorts values into them, while the
 * Figure functions make display text.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void StatAccumulator::Add(std::int32_t value, const StatLimits &limits) {
    // The first value sets both extremes, so the zero defaults never take part in min or max.
    if (sums.Count() == 0) {
        min = max = value;
    } else {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    sums.Add(value);
    // The comparisons are strict, so a value equal to a limit counts as inside.
    if (limits.hasUpper && value > limits.upper) ++above;
    if (limits.hasLower && value < limits.lower) ++below;
}

StatFigures MakeFigures(const StatAccumulator &acc, const StatLimits &limits) {
    StatFigures f;
    f.n = acc.sums.Count();
    // An empty set returns all zeros with Cp and Cpk empty, so no share divides by zero.
    if (f.n == 0) return f;
    f.mean = static_cast<double>(acc.sums.Mean());
    f.sigma = static_cast<double>(acc.sums.Sigma());
    f.min = acc.min;
    f.max = acc.max;
    // Widened to 64 bits because the gap between two int32 values can exceed the int32 range.
    f.range = static_cast<std::int64_t>(acc.max) - acc.min;
    f.above = acc.above;
    f.below = acc.below;
    f.shareAbove = static_cast<double>(acc.above) / static_cast<double>(f.n);
    f.shareBelow = static_cast<double>(acc.below) / static_cast<double>(f.n);
    // Example: upper 1050, lower 950, mean 1010 and sigma 10 give Cp 100/60 = 1.67 and Cpk min(40,
    // 60)/30 = 1.33. A mean outside the limits makes Cpk negative.
    if (f.sigma > 0.0 && limits.hasUpper && limits.hasLower) {
        const long double sigma = acc.sums.Sigma();
        const long double mean = acc.sums.Mean();
        f.cp = static_cast<double>((static_cast<long double>(limits.upper) - limits.lower) /
                                   (6.0L * sigma));
        const long double toUpper = limits.upper - mean;
        const long double toLower = mean - limits.lower;
        f.cpk = static_cast<double>(std::min(toUpper, toLower) / (3.0L * sigma));
    }
    return f;
}

StatFigures FiguresOf(const std::int32_t *values, std::size_t count, const StatLimits &limits) {
    StatAccumulator acc;
    for (std::size_t i = 0; i < count; ++i)
        acc.Add(values[i], limits);
    return MakeFigures(acc, limits);
}

std::string FigureMm(double um, std::uint64_t n) {
    if (n == 0) return {};
    char text[48];
    // Four decimals: 1234 µm gives "1.2340".
    std::snprintf(text, sizeof text, "%.4f", um / 1000.0);
    return text;
}

std::string FigureIndex(const std::optional<double> &value) {
    if (!value || !std::isfinite(*value)) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}

std::string FigurePercent(double share, std::uint64_t n) {
    if (n == 0) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", share * 100.0);
    return text;
}

void Histogram::Add(std::int32_t value) {
    if (bins.empty()) return;
    // Example: low 940, width 3 and value 952 give place 4.0 and bin 4. Anything below low lands
    // in bin 0, and anything past the end lands in the last bin.
    const double place = (value - low) / width;
    const long last = static_cast<long>(bins.size()) - 1;
    const long at = place < 0 ? 0 : std::min(last, static_cast<long>(place));
    ++bins[static_cast<std::size_t>(at)];
}

Histogram MakeHistogramLayout(std::int32_t min, std::int32_t max, const StatLimits &limits,
                              int binCount) {
    double lo = min, hi = max;
    if (limits.hasUpper)
        lo = std::min(lo, double(limits.upper)), hi = std::max(hi, double(limits.upper));
    if (limits.hasLower)
        lo = std::min(lo, double(limits.lower)), hi = std::max(hi, double(limits.lower));
    if (limits.hasSetpoint)
        lo = std::min(lo, double(limits.setpoint)), hi = std::max(hi, double(limits.setpoint));
    // A margin of a tenth on each side keeps the limit lines off the frame.
    const double margin = std::max(1.0, (hi - lo) * 0.1);
    lo -= margin;
    hi += margin;
    Histogram h;
    binCount = std::max(1, binCount);
    // Whole µm per bin at least: the values are whole µm, finer bins would leave gaps.
    h.width = std::max(1.0, std::ceil((hi - lo) / binCount));
    h.low = std::floor(lo);
    h.bins.assign(static_cast<std::size_t>(binCount), 0);
    return h;
}

Histogram HistogramOf(const std::int32_t *values, std::size_t count, const StatLimits &limits,
                      int binCount) {
    // With no values, the result is an all-zero layout around the setpoint, and the values pointer
    // is never read.
    if (count == 0) return MakeHistogramLayout(limits.setpoint, limits.setpoint, limits, binCount);
    auto [mn, mx] = std::minmax_element(values, values + count);
    Histogram h = MakeHistogramLayout(*mn, *mx, limits, binCount);
    for (std::size_t i = 0; i < count; ++i)
        h.Add(values[i]);
    return h;
}
