// The figures every statistics view shows, computed from a set of integer µm values and the
// tolerance limits that apply to them.
#pragma once

#include "sums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Limits in µm. A missing limit leaves Cp and Cpk empty and counts nothing outside it.
struct StatLimits {
    std::int32_t setpoint = 0;
    std::int32_t upper = 0;
    std::int32_t lower = 0;
    bool hasUpper = false;
    bool hasLower = false;
    bool hasSetpoint = false;
    bool operator==(const StatLimits &) const = default;
};

struct StatFigures {
    std::uint64_t n = 0;
    double mean = 0.0;  // µm
    double sigma = 0.0; // µm, sample standard deviation
    std::int32_t min = 0, max = 0;
    std::int64_t range = 0;    // µm, max - min
    std::optional<double> cp;  // empty when sigma is 0 or a limit is missing
    std::optional<double> cpk; // likewise
    std::uint64_t above = 0;   // values > upper limit
    std::uint64_t below = 0;   // values < lower limit
    double shareAbove = 0.0;   // 0..1 of n; 0 when empty
    double shareBelow = 0.0;
};

// A count, exact sums and the extremes: everything the figures need but the limits.
struct StatAccumulator {
    ExactSums sums;
    std::int32_t min = 0, max = 0;
    std::uint64_t above = 0, below = 0;

    void Add(std::int32_t value, const StatLimits &limits);
    void Clear() { *this = StatAccumulator{}; }
};

// Figures from an accumulator, Cp and Cpk against `limits`.
StatFigures MakeFigures(const StatAccumulator &acc, const StatLimits &limits);
// Figures of a series of values (the part of a recording that is shown, a whole file).
StatFigures FiguresOf(const std::int32_t *values, std::size_t count, const StatLimits &limits);

// Text of a figure as the displays show it: µm values in mm with three decimals, Cp/Cpk with
// two, shares in percent with two; an empty optional or an empty set gives "".
std::string FigureMm(double um, std::uint64_t n);
std::string FigureIndex(const std::optional<double> &value);
std::string FigurePercent(double share, std::uint64_t n);

// A histogram: equal bins from `low` (µm) of `width` µm; values below or above land in the
// first or last bin, so nothing is dropped.
struct Histogram {
    double low = 0.0;
    double width = 1.0;
    std::vector<std::uint64_t> bins;

    void Add(std::int32_t value);
};
// Bins that cover the values' extremes, both limits and the setpoint with a margin.
Histogram MakeHistogramLayout(std::int32_t min, std::int32_t max, const StatLimits &limits,
                              int binCount = 40);
Histogram HistogramOf(const std::int32_t *values, std::size_t count, const StatLimits &limits,
                      int binCount = 40);
