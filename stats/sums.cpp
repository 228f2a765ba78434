/*
 * Adds and removes integer values as 128-bit sums of their differences from a reference. Mean adds
 * the reference back to the mean difference. Sigma computes n·Σd² − (Σd)² exactly when it fits,
 * and falls back to long double when it does not.
 */
#include "sums.h"

#include <cmath>

void ExactSums::Add(std::int32_t value) {
    // The reference is the first value after construction or Clear; Remove never resets it, and
    // the differences stay exact either way.
    if (!hasReference_) {
        reference_ = value;
        hasReference_ = true;
    }
    const __int128 d = static_cast<std::int64_t>(value) - reference_;
    sum_ += d;
    sumSq_ += d * d;
    ++count_;
}

void ExactSums::Remove(std::int32_t value) {
    // Removing from an empty set is ignored.
    if (count_ == 0) return;
    const __int128 d = static_cast<std::int64_t>(value) - reference_;
    sum_ -= d;
    sumSq_ -= d * d;
    --count_;
}

void ExactSums::Clear() {
    *this = ExactSums{};
}

long double ExactSums::Mean() const {
    // Example: 50000 and 50002 give reference 50000 and sum 2, so the mean is 50000 + 2/2 = 50001.
    if (count_ == 0) return 0.0L;
    return static_cast<long double>(reference_) +
           static_cast<long double>(sum_) / static_cast<long double>(count_);
}

long double ExactSums::Sigma() const {
    if (count_ < 2) return 0.0L;
    const __int128 n = count_;
    // n * sumSq - sum^2 is exact while it fits; only counts and spreads far beyond any
    // recording (10^12 values a full 2^31 µm apart) fall back to long double.
    __int128 nSq = 0, sumSquared = 0;
    if (!__builtin_mul_overflow(n, sumSq_, &nSq) &&
        !__builtin_mul_overflow(sum_, sum_, &sumSquared)) {
        const __int128 numerator = nSq - sumSquared;
        // Example with those values: 2·4 − 2² = 4 and 4 / (2·1) = 2, so sigma is √2. A numerator
        // of 0 means all values are equal.
        if (numerator <= 0) return 0.0L;
        const long double var =
            static_cast<long double>(numerator) / (static_cast<long double>(n) * (count_ - 1));
        return std::sqrt(var);
    }
    const long double mean = static_cast<long double>(sum_) / count_;
    const long double ss = static_cast<long double>(sumSq_) - mean * static_cast<long double>(sum_);
    return ss <= 0 ? 0.0L : std::sqrt(ss / (count_ - 1));
}
