/*
 * Produces deterministic edge motion and noise. The constructor draws each line's wave parameters
 * from the seed once. at() evaluates the two sines at a time, and noise() hashes seed, slot, point
 * and sensor through mixBits, so equal inputs always give equal values.
 */
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hxsim {

std::uint64_t mixBits(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

namespace {

// Uniform in [lo, hi) from the k-th draw of a seed.
double draw(std::uint64_t seed, int k, double lo, double hi) {
    // The hash keeps its top 53 bits, and dividing by 2^53 gives a unit value in [0, 1).
    const double unit =
        static_cast<double>(mixBits(seed * 131 + static_cast<std::uint64_t>(k)) >> 11) /
        9007199254740992.0;
    return lo + (hi - lo) * unit;
}

} // namespace

EdgeMotion::EdgeMotion(std::uint64_t seed, int pixels) : seed_(seed), pixels_(pixels) {
    const double p = pixels;
    for (int line = 0; line < 2; ++line) {
        const int k = 10 * line;
        waves_[line] = Wave{draw(seed, k + 0, 0.12, 0.22) * p,
                            draw(seed, k + 1, 8.0, 14.0),
                            draw(seed, k + 2, 0.0, 2 * std::numbers::pi),
                            draw(seed, k + 3, 0.15, 0.25) * p,
                            draw(seed, k + 4, 0.02, 0.05) * p,
                            draw(seed, k + 5, 3.0, 6.0),
                            draw(seed, k + 6, 0.0, 2 * std::numbers::pi)};
    }
}

LineEdges EdgeMotion::at(Sensor sensor, double t) const {
    const Wave &w = waves_[static_cast<int>(sensor)];
    const double twoPi = 2 * std::numbers::pi;
    const double centre =
        pixels_ / 2.0 + w.centreAmplitude * std::sin(twoPi * t / w.centrePeriod + w.centrePhase);
    const double width =
        w.width + w.widthAmplitude * std::sin(twoPi * t / w.widthPeriod + w.widthPhase);
    const double top = pixels_;
    LineEdges edges;
    // Clamping first to [1, pixels - 1] and second to at least first + 1 keeps the header's
    // ordering even when the width sine goes negative or the shadow runs past an end.
    edges.first = std::clamp(centre - width / 2, 1.0, top - 1);
    edges.second = std::clamp(centre + width / 2, edges.first + 1, top);
    return edges;
}

double EdgeMotion::noise(Sensor sensor, int point, std::int64_t slot) const {
    const std::uint64_t key = seed_ ^ (static_cast<std::uint64_t>(slot) << 20) ^
                              (static_cast<std::uint64_t>(point) << 2) ^
                              static_cast<std::uint64_t>(sensor);
    // 53 hash bits over 2^52 give [0, 2), and subtracting one shifts that to [-1, 1).
    return static_cast<double>(mixBits(key) >> 11) / 4503599627370496.0 - 1.0;
}

} // namespace hxsim
