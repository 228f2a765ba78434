// Exact running sums of integer µm values, with removal.
//
// Values are held as their difference from a reference (the first value after Clear), summed
// in 128-bit integers: adding and removing are exact, so a sliding window never drifts, and
// the variance is computed from exact sums instead of a long chain of rounded updates. 10^8
// values of 50 mm ± 1 µm keep every digit.
#pragma once

#include <cstdint>

class ExactSums {
  public:
    void Add(std::int32_t value);
    void Remove(std::int32_t value); // a value that was added before
    void Clear();

    std::uint64_t Count() const { return count_; }
    // Mean in µm; 0 when empty.
    long double Mean() const;
    // Sample standard deviation (n - 1) in µm; 0 with fewer than two values.
    long double Sigma() const;

  private:
    __int128 sum_ = 0;   // of (value - reference)
    __int128 sumSq_ = 0; // of (value - reference)^2
    std::uint64_t count_ = 0;
    std::int64_t reference_ = 0;
    bool hasReference_ = false;
};
