/*
 * Shrinks a picture by a percentage: the size is worked out one side at a time, then a surface of
 * that size is filled by point sampling.
 */
#include "DisplayReduction.h"

#include "Numbers.h"

namespace cli {

namespace {

int ReducedSide(int side, int percent) {
    const double product = platform::RoundHalfEven(static_cast<double>(side) * percent);
    return static_cast<int>(static_cast<long long>(product) / 100);
}

} // namespace

platform::Size ReducedSize(int width, int height, int percent) {
    return { ReducedSide(width, percent), ReducedSide(height, percent) };
}

int SampledIndex(int index, int reduced, int full) {
    // 2LL makes the products 64-bit, so large sides do not overflow int. For 5 rows reduced to 2,
    // index 0 gives 5 / 4 = 1 and index 1 gives 15 / 4 = 3.
    return static_cast<int>((2LL * index + 1) * full / (2LL * reduced));
}

platform::Surface ReduceForDisplay(const platform::Surface& full, int percent, platform::Color background) {
    if (percent == 100)
        return full;
    const platform::Size size = ReducedSize(full.Width(), full.Height(), percent);
    platform::Surface reduced(size.Width, size.Height);
    reduced.Clear(background);
    reduced.SetStretchMode(platform::StretchMode::ColorOnColor);
    reduced.StretchBlt(0, 0, size.Width, size.Height, full, 0, 0, full.Width(), full.Height());
    return reduced;
}

} // namespace cli
