/*
 * Keeps running statistics for three series (VAL, MA and SL) fed by measurement samples. Each
 * Windows holds a fixed-size ring of recent values with running sums, plus a since-reset
 * accumulator with its own histogram. Snapshot turns either one into figures and a histogram, and
 * every change bumps revision_, which each snapshot carries.
 */
#include "livestats.h"

#include <algorithm>

StatLimits LimitsOf(const MeasurementSample &sample) {
    StatLimits l;
    l.setpoint = sample.setpoint;
    l.upper = sample.upperLimit;
    l.lower = sample.lowerLimit;
    l.hasUpper = sample.hasUpperLimit;
    l.hasLower = sample.hasLowerLimit;
    l.hasSetpoint = true;
    return l;
}

// ---- one series --------------------------------------------------------------------------

void LiveStats::Windows::setCapacity(std::size_t n) {
    // This empties the ring and its counts but keeps the since-reset figures.
    ring.assign(n, 0);
    outside.assign(n, 0);
    head = filled = 0;
    ringSums.Clear();
    ringAbove = ringBelow = 0;
}

void LiveStats::Windows::resetSince() {
    since.Clear();
    sinceHistogram = Histogram{};
}

void LiveStats::Windows::add(std::int32_t value, const StatLimits &limits) {
    // Bit 0 marks above and bit 1 marks below, judged by the limits at this moment and stored.
    // Dropping the value later then takes back exactly what it added, even after the limits
    // change.
    const std::uint8_t mark =
        static_cast<std::uint8_t>((limits.hasUpper && value > limits.upper ? 1u : 0u) |
                                  (limits.hasLower && value < limits.lower ? 2u : 0u));
    // Once the ring is full, head points at the oldest value, which leaves the sums before it is
    // overwritten.
    if (filled == ring.size()) {
        ringSums.Remove(ring[head]);
        ringAbove -= outside[head] & 1u;
        ringBelow -= (outside[head] >> 1) & 1u;
    } else {
        ++filled;
    }
    ring[head] = value;
    outside[head] = mark;
    ringSums.Add(value);
    ringAbove += mark & 1u;
    ringBelow += (mark >> 1) & 1u;
    // The modulo needs a non-empty ring; SetWindowSize, the only caller of setCapacity here, keeps
    // it at 2 or more.
    head = (head + 1) % ring.size();

    // The first value after a reset, with the limits then in force, fixes the since-reset layout.
    // Later values beyond that layout collect in the end bins.
    if (since.sums.Count() == 0) sinceHistogram = MakeHistogramLayout(value, value, limits);
    since.Add(value, limits);
    sinceHistogram.Add(value);
}

StatSnapshot LiveStats::Windows::snapshot(StatWindow window, const StatLimits &limits) const {
    StatSnapshot s;
    s.limits = limits;
    if (window == StatWindow::SinceReset) {
        s.figures = MakeFigures(since, limits);
        s.histogram = sinceHistogram;
        if (s.histogram.bins.empty()) s.histogram = HistogramOf(nullptr, 0, limits);
        return s;
    }
    // The ring in time order, oldest first.
    std::vector<std::int32_t> values;
    values.reserve(filled);
    // Example: with capacity 4, six values leave head at 2, so the oldest value is ring[2],
    // followed by 3, 0 and 1.
    const std::size_t start = filled == ring.size() ? head : 0;
    for (std::size_t i = 0; i < filled; ++i)
        values.push_back(ring[(start + i) % ring.size()]);
    StatAccumulator acc;
    acc.sums = ringSums;
    acc.above = ringAbove;
    acc.below = ringBelow;
    // Running sums cannot give the extremes after removals, so min and max come from scanning the
    // ring.
    if (!values.empty()) {
        auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        acc.min = *mn;
        acc.max = *mx;
    }
    s.figures = MakeFigures(acc, limits);
    s.histogram = HistogramOf(values.data(), values.size(), limits);
    return s;
}

// ---- the consumer ------------------------------------------------------------------------

LiveStats::LiveStats() {
    SetWindowSize(kDefaultWindow);
}

void LiveStats::SetWindowSize(std::size_t n) {
    // Sizes below 2 become 2, and every ring restarts empty.
    capacity_ = std::clamp<std::size_t>(n, 2, kMaxWindow);
    for (Windows &w : series_)
        w.setCapacity(capacity_);
    ++revision_;
}

void LiveStats::ResetSince() {
    for (Windows &w : series_)
        w.resetSince();
    ++revision_;
}

void LiveStats::OnSample(const MeasurementSample &sample) {
    const std::uint16_t code = sample.responseCode;
    if (code != 8 && code != 18 && code != 19) return;
    limits_ = LimitsOf(sample);
    series_[0].add(sample.record.VAL, limits_);
    // Response 8 carries no MASTER or SLAVE value in µm; the record holds the last ones.
    if (code != 8) {
        // MA and SL get no limits, so their above and below counts stay zero and their Cp and Cpk
        // stay empty.
        series_[1].add(sample.record.MA, StatLimits{});
        series_[2].add(sample.record.SL, StatLimits{});
    }
    ++revision_;
}

void LiveStats::OnEvent(const FeedEvent &event) {
    const bool runStart =
        event.kind == FeedEventKind::CycleStarted && (event.number == 0 || event.number == 1);
    if (runStart || event.kind == FeedEventKind::StatisticsReset) ResetSince();
}

StatSnapshot LiveStats::Snapshot(StatWindow window, StatSeries series) const {
    // An out-of-range series falls to VAL or SL, and only VAL is judged against the limits.
    const int which = std::clamp(static_cast<int>(series), 0, 2);
    StatSnapshot s = series_[which].snapshot(window, which == 0 ? limits_ : StatLimits{});
    s.revision = revision_;
    return s;
}
