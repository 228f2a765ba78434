// Where the light edges are on both CCD lines at a given moment.
//
// An object's shadow lies across each line; its centre swings slowly around the middle of the
// line and its width breathes a little, both as sine waves. Periods, amplitudes and phases come
// from the seed only, so one seed always gives the same motion and a test can predict values.
#pragma once

#include "simoptions.h"

#include <array>
#include <cstdint>

namespace hxsim {

struct LineEdges {
    double first = 0;  // pixel position of the falling edge (start of the shadow)
    double second = 0; // pixel position of the rising edge (end of the shadow)
};

class EdgeMotion {
  public:
    EdgeMotion(std::uint64_t seed, int pixels);

    // Edges of a line at time t (seconds), always 1 <= first < second <= pixels.
    LineEdges at(Sensor sensor, double t) const;

    // Deterministic noise in [-1, 1] for a point of a line at a time slot.
    double noise(Sensor sensor, int point, std::int64_t slot) const;

  private:
    struct Wave {
        double centreAmplitude, centrePeriod, centrePhase;
        double width, widthAmplitude, widthPeriod, widthPhase;
    };
    std::uint64_t seed_;
    int pixels_;
    std::array<Wave, 2> waves_{};
};

// splitmix64: a tiny generator whose sequence is the same on every platform, unlike the
// standard distributions.
std::uint64_t mixBits(std::uint64_t value);

} // namespace hxsim
