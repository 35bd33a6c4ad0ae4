#include "ReductionRules.h"

#include "Numbers.h"

#include <cstdint>

namespace platform {

int ReducedSide(int side, int percent) {
    // Whole numbers below 2^53 multiply exactly in double; an int times at most 100 stays far
    // below that, so the rounding is exact and the quotient fits back into an int.
    const double product = RoundHalfEven(static_cast<double>(side) * percent);
    return static_cast<int>(static_cast<std::int64_t>(product) / 100);
}

int SampledIndex(int index, int destinationLength, int sourceLength) {
    // (2 index + 1) < 2^32 and sourceLength < 2^31, so the product stays below 2^63.
    return static_cast<int>((2 * static_cast<std::int64_t>(index) + 1) * sourceLength
        / (2 * static_cast<std::int64_t>(destinationLength)));
}

} // namespace platform
