/*
 * Rounds floating values with halves to even, narrows numbers into fixed-width integers and
 * divides integers, giving an empty optional where the result would not fit or is undefined. The
 * conversions from double call RoundHalfEven first and test the range afterwards, so the limits
 * apply to the rounded value. The functions keep no state and can be called in any order.
 */
#include "Numbers.h"

#include <cmath>
#include <limits>

namespace platform {

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    // nearbyint honours the current rounding mode, which is round-to-nearest-even by default;
    // compute it explicitly so a changed mode elsewhere cannot alter the result.
    double floorValue = std::floor(value);
    double diff = value - floorValue;
    if (diff > 0.5)
        return floorValue + 1.0;
    if (diff < 0.5)
        return floorValue;
    // Just an exact half gets here, and the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and
    // -2.5 has the odd floor -3, so it becomes -2.
    return std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
}

float RoundHalfEven(float value) {
    if (!std::isfinite(value))
        return value;
    float floorValue = std::floor(value);
    float diff = value - floorValue;
    if (diff > 0.5f)
        return floorValue + 1.0f;
    if (diff < 0.5f)
        return floorValue;
    return std::fmod(floorValue, 2.0f) == 0.0f ? floorValue : floorValue + 1.0f;
}

namespace {
template <typename T> std::optional<T> RoundInto(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    double rounded = RoundHalfEven(value);
    // The limits of a 16- or 32-bit T are exact in double: 32767.4 fits int16 as 32767, while
    // 32767.5 rounds to 32768 and gives empty. The 64-bit maximum is not exact, hence the separate
    // ToInt64.
    if (rounded < static_cast<double>(std::numeric_limits<T>::min())
        || rounded > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(rounded);
}
} // namespace

std::optional<std::int16_t> ToInt16(double value) {
    return RoundInto<std::int16_t>(value);
}
std::optional<std::int32_t> ToInt32(double value) {
    return RoundInto<std::int32_t>(value);
}

std::optional<std::int64_t> ToInt64(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    double rounded = RoundHalfEven(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::int16_t> CheckedInt16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::optional<std::int32_t> CheckedInt32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> TruncDiv(std::int64_t dividend, std::int64_t divisor) {
    if (divisor == 0 || (dividend == std::numeric_limits<std::int64_t>::min() && divisor == -1))
        return std::nullopt;
    return dividend / divisor;
}

std::optional<std::int64_t> TruncMod(std::int64_t dividend, std::int64_t divisor) {
    if (divisor == 0)
        return std::nullopt;
    // The remainder is 0 for every dividend here; answering directly avoids evaluating the minimum
    // % -1, which overflows.
    if (divisor == -1)
        return 0;
    return dividend % divisor;
}

} // namespace platform
