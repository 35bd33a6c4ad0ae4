/*
 * Pins down integer and rounding arithmetic at its edges: halves go to the even neighbour,
 * whatever does not fit or divides by zero comes back as nullopt, and wrapping keeps only the low
 * bits. The checks form a chain. RoundHalfEven is held to literal values first, then serves as the
 * reference for DivideHalfEven, which in turn is the reference for HalfEvenDivider, so a rounding
 * error can show up in several tests at once.
 */
#include "Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double In;
        double Out;
    };
    const Case cases[] = { { 2.5, 2 }, { 3.5, 4 }, { -3.5, -4 }, { 0.5, 0 }, { -0.5, -0.0 }, { 1.5, 2 },
        { -2.5, -2 }, { 2.4999, 2 }, { 2.5001, 3 }, { -0.2, -0.0 }, { 1e15 + 0.5, 1e15 }, { 7, 7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        // EXPECT_EQ compares with ==, for which 0.0 and -0.0 are equal, so the sign of a zero
        // result is not checked.
        EXPECT_EQ(RoundHalfEven(c.In), c.Out);
        EXPECT_EQ(RoundHalfEven(static_cast<float>(c.In)), static_cast<float>(c.Out));
    }
    // NaN is unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

TEST(Rounding, CheckedWidthsRefuseWhatDoesNotFit) {
    // The range is checked after rounding: 32767.4 lies above the largest 16-bit value but rounds
    // back to it.
    EXPECT_EQ(ToInt16(32767.4), 32767);
    EXPECT_EQ(ToInt16(32767.5), std::nullopt); // rounds to 32768
    EXPECT_EQ(ToInt16(-32768.5), -32768); // even neighbour stays inside
    EXPECT_EQ(ToInt16(-32769), std::nullopt);
    EXPECT_EQ(ToInt16(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
    EXPECT_EQ(ToInt32(2147483648.0), std::nullopt);
    EXPECT_EQ(ToInt64(std::nan("")), std::nullopt);
    EXPECT_EQ(CheckedInt16(40000), std::nullopt);
    EXPECT_EQ(CheckedInt16(-32768), -32768);
    EXPECT_EQ(CheckedInt32(1LL << 31), std::nullopt);
}

TEST(IntegerDivision, TruncatesTowardZeroAndRefusesZero) {
    EXPECT_EQ(TruncDiv(7, 2), 3);
    EXPECT_EQ(TruncDiv(-7, 2), -3);
    EXPECT_EQ(TruncDiv(7, -2), -3);
    EXPECT_EQ(TruncDiv(1, 0), std::nullopt);
    // The quotient would be 2^63, one more than a 64-bit signed integer holds, and the plain
    // division would be undefined.
    EXPECT_EQ(TruncDiv(std::numeric_limits<std::int64_t>::min(), -1), std::nullopt);
    // The remainder takes the sign of the dividend, so this is -7 and not 249.
    EXPECT_EQ(TruncMod(-7, 256), -7);
    EXPECT_EQ(TruncMod(-1, 256), -1);
    EXPECT_EQ(TruncMod(5, 0), std::nullopt);
}

TEST(IntegerDivision, HalfEvenQuotientAgreesWithRoundingTheRealOne) {
    for (std::uint64_t divisor = 1; divisor <= 64; ++divisor)
        for (std::uint64_t dividend = 0; dividend <= 64 * 255; ++dividend)
            ASSERT_EQ(DivideHalfEven(dividend, divisor),
                static_cast<std::uint64_t>(RoundHalfEven(static_cast<double>(dividend) / divisor)))
                << dividend << " / " << divisor;
    // Being evaluated at compile time, this also requires DivideHalfEven to stay constexpr.
    static_assert(DivideHalfEven(5, 2) == 2 && DivideHalfEven(7, 2) == 4 && DivideHalfEven(2, 4) == 0);
}

TEST(IntegerDivision, FixedDivisorAgreesWithTheQuotientForEveryAverage) {
    // Every dividend of an average of 8-bit values for the small divisors, and the edges of
    // each quotient's range (the halves, the largest sum) for every divisor.
    for (std::uint32_t n = 1; n <= HalfEvenDivider::Largest; ++n) {
        const HalfEvenDivider divide(n);
        if (n <= 256) {
            for (std::uint32_t sum = 0; sum <= 255 * n; ++sum)
                ASSERT_EQ(divide(sum), DivideHalfEven(sum, n)) << sum << " / " << n;
            continue;
        }
        // For n = 257 and q = 1 the sums are 257, 385, 386 and 513. 385 / 257 is just under 1.5
        // and gives 1, while 386 / 257 is just over and gives 2. For an even n the two middle sums
        // coincide on the exact half.
        for (std::uint32_t q = 0; q <= 255; ++q)
            for (std::uint32_t sum : { q * n, q * n + n / 2, q * n + (n + 1) / 2, q * n + n - 1 }) {
                // At q = 255 only q * n itself is within the largest possible sum; the other three
                // are passed over.
                if (sum <= 255 * n) {
                    ASSERT_EQ(divide(sum), DivideHalfEven(sum, n)) << sum << " / " << n;
                }
            }
    }
}

TEST(FixedWidthWrap, KeepsTheLowBitsAsTwosComplement) {
    // 65535 - 65536 = -1.
    EXPECT_EQ(WrapInt16(0xFFFF), -1);
    EXPECT_EQ(WrapInt16(32768), -32768);
    EXPECT_EQ(WrapInt16(-1), -1);
    EXPECT_EQ(WrapInt32(0x1'0000'0005LL), 5);
    EXPECT_EQ(WrapInt32(0xFFFF'FFFFLL), -1);
}
