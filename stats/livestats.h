// Live statistics of the evaluated value (and of the MASTER and SLAVE values), fed by the
// measurement cycles.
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

// Which value of the answers.
enum class StatSeries : int {
    Value = 0,  // VAL, judged against the tolerance window (every measurement answer)
    Master = 1, // MA (answers that carry it: 18 and 19); no limits
    Slave = 2,  // SL, likewise
};

struct StatSnapshot {
    StatFigures figures;
    StatLimits limits; // those of the latest answer (none for MASTER and SLAVE)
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

    StatSnapshot Snapshot(StatWindow window, StatSeries series = StatSeries::Value) const;
    std::uint64_t Revision() const { return revision_; }

  private:
    // Both windows of one series.
    struct Windows {
        // The last N values as a ring, with the outside marks (bit 0 above, bit 1 below) they
        // were judged with, so removing one undoes exactly what adding it did.
        std::vector<std::int32_t> ring;
        std::vector<std::uint8_t> outside;
        std::size_t head = 0; // next slot to write
        std::size_t filled = 0;
        ExactSums ringSums;
        std::uint64_t ringAbove = 0, ringBelow = 0;
        StatAccumulator since;
        Histogram sinceHistogram;

        void setCapacity(std::size_t n);
        void resetSince();
        void add(std::int32_t value, const StatLimits &limits);
        StatSnapshot snapshot(StatWindow window, const StatLimits &limits) const;
    };

    Windows series_[3];
    std::size_t capacity_ = kDefaultWindow;
    StatLimits limits_;
    std::uint64_t revision_ = 0;
};

// The limits an answer was judged with.
StatLimits LimitsOf(const MeasurementSample &sample);
