// Live statistics of the evaluated value, fed by the measurement cycles.
//
// OnSample only adds to exact sums and a ring of the last N values: constant time, no
// allocation, so the cycle does not notice it. The figures are computed when a display asks
// for them (on its own clock), never per answer.
#pragma once

#include "feed.h"
#include "figures.h"

#include <cstdint>
#include <vector>

enum class StatWindow : int {
    LastN = 0,      // the last N answers
    SinceReset = 1, // since the last RESET or RUN start
};

struct StatSnapshot {
    StatFigures figures;
    StatLimits limits; // those of the latest answer
    Histogram histogram;
    std::uint64_t revision = 0; // changes whenever an answer or a reset came in
};

class LiveStats : public MeasurementConsumer {
  public:
    static constexpr std::size_t kDefaultWindow = 1000;
    static constexpr std::size_t kMaxWindow = 1000000;

    LiveStats();

    void OnSample(const MeasurementSample &sample) override;
    void OnEvent(const FeedEvent &event) override;

    // N of the last-N window, clamped to 2..kMaxWindow; a new N starts that window afresh.
    void SetWindowSize(std::size_t n);
    std::size_t WindowSize() const { return capacity_; }
    // Starts the since-RESET window afresh (RESET, RUN start).
    void ResetSince();

    StatSnapshot Snapshot(StatWindow window) const;
    std::uint64_t Revision() const { return revision_; }

  private:
    void addToRing(std::int32_t value, std::uint8_t outside);

    // The last N values as a ring, with the outside marks (bit 0 above, bit 1 below) they
    // were judged with, so removing one undoes exactly what adding it did.
    std::vector<std::int32_t> ring_;
    std::vector<std::uint8_t> outside_;
    std::size_t capacity_ = kDefaultWindow;
    std::size_t head_ = 0; // next slot to write
    std::size_t filled_ = 0;
    ExactSums ringSums_;
    std::uint64_t ringAbove_ = 0, ringBelow_ = 0;

    StatAccumulator since_;
    Histogram sinceHistogram_;

    StatLimits limits_;
    std::uint64_t revision_ = 0;
};

// The limits an answer was judged with.
StatLimits LimitsOf(const MeasurementSample &sample);
