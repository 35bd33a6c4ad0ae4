/*
 * Checks the grey level of a colour number against a slow, plain reference: over all 24-bit
 * colours, on chosen values and on a sample of negative ones. The grey is the mean of three
 * base-256 digits, rounded to a whole number. A third of a whole number never ends in exactly one
 * half, so the tie rule never matters.
 */
#include "Numbers.h"
#include "SketchEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using sketch::PixelLuminance;

namespace {

// The rule written out plainly: channels by truncating division and a remainder of the
// dividend's sign, then the nearest whole number to their mean.
int ReferenceLuminance(std::int32_t c) {
    // Negative input gives negative digits: -257 yields -1, -1 and 0, whose mean of about -0.67
    // rounds to -1.
    std::int64_t r = *platform::TruncMod(c, 256);
    std::int64_t g = *platform::TruncMod(*platform::TruncDiv(c, 256), 256);
    std::int64_t b = *platform::TruncMod(*platform::TruncDiv(c, 65536), 256);
    return static_cast<int>(platform::RoundHalfEven(static_cast<double>(r + g + b) / 3.0));
}

} // namespace

TEST(GreyLevel, MatchesTheReferenceForEveryColour) {
    int mismatches = 0;
    for (std::int32_t c = 0; c < (1 << 24); ++c) {
        const int expected = ReferenceLuminance(c);
        // The vectorising form the fast paths use, also with a filler byte above the colour.
        const auto plain = static_cast<std::uint32_t>(c);
        // The filler byte must not change the result. The count goes up only on a mismatch, and
        // just the first four are reported, so a broken formula does not flood the output.
        if ((PixelLuminance(c) != expected || static_cast<int>(sketch::PlainColourGrey(plain)) != expected
                || static_cast<int>(sketch::PlainColourGrey(plain | 0xFF000000u)) != expected)
            && ++mismatches < 5)
            ADD_FAILURE() << "colour " << c;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GreyLevel, KnownValues) {
    EXPECT_EQ(PixelLuminance(0), 0);
    EXPECT_EQ(PixelLuminance(1), 0);
    EXPECT_EQ(PixelLuminance(2), 1);
    EXPECT_EQ(PixelLuminance(0xFFFFFF), 255);
    EXPECT_EQ(PixelLuminance(platform::Rgb(100, 120, 140)), 120);
    // One third below zero rounds to 0.
    EXPECT_EQ(PixelLuminance(-1), 0);
}

TEST(GreyLevel, NegativeAndHighBitValuesFollowTheSameRule) {
    const std::int32_t samples[] = { -1, -2, -255, -256, -257, -65536, -16777216, -16777217,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0x01000000,
        0x7F123456, static_cast<std::int32_t>(0x80000005u) };
    for (std::int32_t c : samples) {
        SCOPED_TRACE(c);
        EXPECT_EQ(PixelLuminance(c), ReferenceLuminance(c));
    }
    // The 64-bit counter cannot overflow, and the odd step takes the lowest byte through all its
    // values.
    for (std::int64_t c = std::numeric_limits<std::int32_t>::min(); c < 0; c += 9973) {
        if (PixelLuminance(static_cast<std::int32_t>(c))
            != ReferenceLuminance(static_cast<std::int32_t>(c))) {
            ADD_FAILURE() << "colour " << c;
            break;
        }
    }
}
