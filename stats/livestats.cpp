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

LiveStats::LiveStats() {
    SetWindowSize(kDefaultWindow);
}

void LiveStats::SetWindowSize(std::size_t n) {
    capacity_ = std::clamp<std::size_t>(n, 2, kMaxWindow);
    ring_.assign(capacity_, 0);
    outside_.assign(capacity_, 0);
    head_ = filled_ = 0;
    ringSums_.Clear();
    ringAbove_ = ringBelow_ = 0;
    ++revision_;
}

void LiveStats::ResetSince() {
    since_.Clear();
    sinceHistogram_ = Histogram{};
    ++revision_;
}

void LiveStats::addToRing(std::int32_t value, std::uint8_t outside) {
    if (filled_ == capacity_) {
        ringSums_.Remove(ring_[head_]);
        ringAbove_ -= outside_[head_] & 1u;
        ringBelow_ -= (outside_[head_] >> 1) & 1u;
    } else {
        ++filled_;
    }
    ring_[head_] = value;
    outside_[head_] = outside;
    ringSums_.Add(value);
    ringAbove_ += outside & 1u;
    ringBelow_ += (outside >> 1) & 1u;
    head_ = (head_ + 1) % capacity_;
}

void LiveStats::OnSample(const MeasurementSample &sample) {
    if (sample.responseCode != 8 && sample.responseCode != 18 && sample.responseCode != 19)
        return;
    limits_ = LimitsOf(sample);
    const std::int32_t value = sample.record.VAL;
    const std::uint8_t outside =
        static_cast<std::uint8_t>((limits_.hasUpper && value > limits_.upper ? 1u : 0u) |
                                  (limits_.hasLower && value < limits_.lower ? 2u : 0u));
    addToRing(value, outside);
    if (since_.sums.Count() == 0) sinceHistogram_ = MakeHistogramLayout(value, value, limits_);
    since_.Add(value, limits_);
    sinceHistogram_.Add(value);
    ++revision_;
}

void LiveStats::OnEvent(const FeedEvent &event) {
    const bool runStart = event.kind == FeedEventKind::CycleStarted &&
                          (event.number == 0 || event.number == 1);
    if (runStart || event.kind == FeedEventKind::StatisticsReset) ResetSince();
}

StatSnapshot LiveStats::Snapshot(StatWindow window) const {
    StatSnapshot s;
    s.limits = limits_;
    s.revision = revision_;
    if (window == StatWindow::SinceReset) {
        s.figures = MakeFigures(since_, limits_);
        s.histogram = sinceHistogram_;
        if (s.histogram.bins.empty()) s.histogram = HistogramOf(nullptr, 0, limits_);
        return s;
    }
    // The ring in time order, oldest first.
    std::vector<std::int32_t> values;
    values.reserve(filled_);
    const std::size_t start = filled_ == capacity_ ? head_ : 0;
    for (std::size_t i = 0; i < filled_; ++i)
        values.push_back(ring_[(start + i) % capacity_]);
    StatAccumulator acc;
    acc.sums = ringSums_;
    acc.above = ringAbove_;
    acc.below = ringBelow_;
    if (!values.empty()) {
        auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        acc.min = *mn;
        acc.max = *mx;
    }
    s.figures = MakeFigures(acc, limits_);
    s.histogram = HistogramOf(values.data(), values.size(), limits_);
    return s;
}
