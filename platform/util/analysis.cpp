#include "analysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int Shift(const double *input, int count, int places, double *output) {
    if (!input || !output || count < 0) return -1;
    // |places| as a 64-bit value: the magnitude of INT_MIN does not fit an int.
    const long long distance = std::llabs(static_cast<long long>(places));
    if (distance >= count) {
        std::fill(output, output + count, 0.0);
        return 0;
    }
    const int d = static_cast<int>(distance);
    const std::size_t kept = static_cast<std::size_t>(count - d) * sizeof(double);
    // memmove, because the arrays may overlap.
    if (places >= 0) {
        std::memmove(output + d, input, kept);
        std::fill(output, output + d, 0.0);
    } else {
        std::memmove(output, input + d, kept);
        std::fill(output + count - d, output + count, 0.0);
    }
    return 0;
}
