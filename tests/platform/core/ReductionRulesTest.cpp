/*
 * Checks the integer scaling rules against slow but plain models of the same definition. KeptShare
 * and PixelUnderCentre search for the answer by counting upward, and nested loops compare them
 * with ReducedSide and SampledIndex over all small sizes. Tables of worked values then cover
 * lengths up to the largest int, where a 32-bit product would overflow.
 */
#include "ReductionRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using platform::ReducedSide;
using platform::SampledIndex;

namespace {

// The share of whole pixels kept: the largest r with 100 r <= side x percent.
int KeptShare(int side, int percent) {
    // Side 5 at 33 percent gives 165, which admits r = 1 (100) but not r = 2 (200). The products
    // are 64-bit so that they cannot overflow.
    int r = 0;
    while (100LL * (r + 1) <= static_cast<long long>(side) * percent)
        ++r;
    return r;
}

// The source pixel under the centre of destination pixel index. In units of 1 / (2 dest)
// source pixels the centre sits at (2 index + 1) src, and source pixel s spans
// [2 s dest, 2 (s + 1) dest).
int PixelUnderCentre(int index, int dest, int src) {
    // For index 0 of 2 from 5 the centre is 5. Source pixel 0 ends at 4 and pixel 1 at 8, so the
    // result is 1.
    const long long centre = (2LL * index + 1) * src;
    for (int s = 0; s < src; ++s)
        if (centre < 2LL * (s + 1) * dest)
            return s;
    // Reached only when the centre lies past the last source pixel, which an index below dest
    // cannot cause.
    return -1;
}

} // namespace

TEST(ReductionRule, ReducedSideKeepsTheWholeShare) {
    for (int side = 0; side <= 400; ++side)
        for (int percent = 10; percent <= 100; ++percent)
            ASSERT_EQ(ReducedSide(side, percent), KeptShare(side, percent))
                << side << " at " << percent << "%";
}

TEST(ReductionRule, ReducedSideAtTheLargestSides) {
    constexpr int intMax = std::numeric_limits<int>::max();
    struct Case {
        int Side, Percent, Reduced;
    };
    // 1001 x 33 is 33033, so 330 whole pixels are kept.
    const Case cases[] = { { 1001, 33, 330 }, { 667, 33, 220 }, { 5, 10, 0 }, { 32767, 100, 32767 },
        { 32767, 10, 3276 }, { 32767, 33, 10813 }, { 32767, 99, 32439 }, { intMax, 100, intMax },
        { intMax, 10, intMax / 10 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Side) + " at " + std::to_string(c.Percent));
        EXPECT_EQ(ReducedSide(c.Side, c.Percent), c.Reduced);
    }
}

TEST(ReductionRule, SampledIndexIsThePixelUnderTheCentre) {
    for (int dest = 1; dest <= 64; ++dest)
        for (int src = 1; src <= 64; ++src)
            for (int i = 0; i < dest; ++i)
                ASSERT_EQ(SampledIndex(i, dest, src), PixelUnderCentre(i, dest, src))
                    << "pixel " << i << " of " << dest << " from " << src;
}

TEST(ReductionRule, SampledIndexStaysInsideAtTheLargestLengths) {
    constexpr int intMax = std::numeric_limits<int>::max();
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(SampledIndex(i, 32767, 32767), i);
    struct Case {
        int Index, Dest, Src, Sampled;
    };
    const Case cases[] = { { 0, 1, 32767, 16383 }, { 32766, 32767, 1, 0 }, { 32766, 32767, 32766, 32765 },
        { 3275, 3276, 32767, 32761 }, { 0, 32767, 32767, 0 }, { intMax - 1, intMax, intMax, intMax - 1 },
        { intMax - 1, intMax, 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.Index) + " of " + std::to_string(c.Dest) + " from " + std::to_string(c.Src));
        EXPECT_EQ(SampledIndex(c.Index, c.Dest, c.Src), c.Sampled);
    }
}
