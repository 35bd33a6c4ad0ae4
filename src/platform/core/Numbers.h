// Integer and rounding rules shared by every part of the program.
//
// Wherever a real number becomes an integer it goes to the nearest integer with halves to
// the even neighbour, unless the caller asks for floor or truncation. Conversions into a
// fixed width are checked: a value that does not fit is an error the caller can skip, the
// way a "run every step, skip a failing one" handler skips a failing statement.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Nearest integer, halves to even, kept as a floating value (NaN and infinities pass through).
double RoundHalfEven(double value);
float RoundHalfEven(float value);

// Halves-to-even rounding into a checked width: empty when the value is not finite or the
// rounded value lies outside the target range.
std::optional<std::int16_t> ToInt16(double value);
std::optional<std::int32_t> ToInt32(double value);
std::optional<std::int64_t> ToInt64(double value);

// An integer into a checked width: empty when it does not fit.
std::optional<std::int16_t> CheckedInt16(std::int64_t value);
std::optional<std::int32_t> CheckedInt32(std::int64_t value);

// Two's-complement wrap into a fixed width, for packed message parameters and the like.
constexpr std::int16_t WrapInt16(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu));
}
constexpr std::int32_t WrapInt32(std::int64_t value) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
}

// dividend / divisor to the nearest integer, halves to the even one (divisor > 0): the
// rounding rule for whole numbers, such as an average of pixel values.
constexpr std::uint64_t DivideHalfEven(std::uint64_t dividend, std::uint64_t divisor) {
    const std::uint64_t quotient = dividend / divisor;
    const std::uint64_t twice = 2 * (dividend % divisor);
    return quotient + ((twice > divisor || (twice == divisor && (quotient & 1) != 0)) ? 1 : 0);
}

// DivideHalfEven by one divisor n (1 to 4095) for many dividends from 0 to 255 * n, as an
// average of 8-bit values: a multiply by a reciprocal in place of each division. The
// reciprocal's error stays below 1 / n for such dividends, so the quotient is exact.
class HalfEvenDivider {
public:
    static constexpr std::uint32_t Largest = 4095;

    explicit constexpr HalfEvenDivider(std::uint32_t n = 1)
        : n_(n)
        , reciprocal_((std::uint64_t { 1 } << 32) / n + 1) { }

    constexpr std::uint32_t operator()(std::uint32_t dividend) const {
        const auto quotient = static_cast<std::uint32_t>((dividend * reciprocal_) >> 32);
        const std::uint32_t twice = 2 * (dividend - quotient * n_);
        return quotient + ((twice > n_ || (twice == n_ && (quotient & 1) != 0)) ? 1 : 0);
    }

private:
    std::uint32_t n_;
    std::uint64_t reciprocal_;
};

// Integer division truncating toward zero; empty on a zero divisor or on overflow (MIN / -1).
std::optional<std::int64_t> TruncDiv(std::int64_t dividend, std::int64_t divisor);
// Remainder with the dividend's sign (the partner of TruncDiv); empty on a zero divisor.
std::optional<std::int64_t> TruncMod(std::int64_t dividend, std::int64_t divisor);

} // namespace platform
