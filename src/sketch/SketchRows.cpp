#include "SketchRows.h"

#include "Color.h"
#include "SketchEngine.h"

#include <algorithm>
#include <cstdlib>

namespace sketch {

namespace {

// A marked pixel turns black; the rest keep what they hold or, when Replace, the background.
template <bool Below, bool Replace>
void MarkRowAs(const std::int16_t* here, const std::int16_t* below, int width, int columns, int effect,
    std::uint32_t background, std::uint32_t* out) {
    const int paired = std::min(columns, width - 1);
    for (int x = 0; x < paired; ++x) {
        bool mark = std::abs(here[x] - here[x + 1]) > effect;
        if constexpr (Below)
            mark = mark || std::abs(here[x] - below[x]) > effect;
        out[x] = mark ? platform::Black : Replace ? background : out[x];
    }
    for (int x = std::max(paired, 0); x < columns; ++x) {
        bool mark = false;
        if constexpr (Below)
            mark = std::abs(here[x] - below[x]) > effect;
        out[x] = mark ? platform::Black : Replace ? background : out[x];
    }
}

// The grey levels of the low three bytes; the returned top bytes tell whether any value was not
// a plain colour.
std::uint32_t GreyLevelsOfLowBytes(const std::uint32_t* values, int width, std::int16_t* levels) {
    std::uint32_t topBytes = 0;
    for (int x = 0; x < width; ++x) {
        topBytes |= values[x];
        levels[x] = static_cast<std::int16_t>(PlainColourGrey(values[x]));
    }
    return topBytes >> 24;
}

} // namespace

// A row holding any value that is not a plain colour is done again by the general rule.
void GreyRow(const std::uint32_t* colours, int width, std::int16_t* levels) {
    if (GreyLevelsOfLowBytes(colours, width, levels) != 0)
        for (int x = 0; x < width; ++x)
            levels[x] = PixelLuminance(static_cast<std::int32_t>(colours[x]));
}

void GreyRowOfColours(const std::uint32_t* values, int width, std::int16_t* levels) {
    GreyLevelsOfLowBytes(values, width, levels);
}

int EdgeEffect(int effect) {
    return std::clamp(effect, -1, 511);
}

int LevelThreshold(int effect) {
    return static_cast<int>(std::clamp<long long>(111LL - effect, -256, 255));
}

void MarkRow(const std::int16_t* here, const std::int16_t* below, int width, int columns, int effect,
    bool replace, std::uint32_t background, std::uint32_t* out) {
    if (below != nullptr && replace)
        MarkRowAs<true, true>(here, below, width, columns, effect, background, out);
    else if (below != nullptr)
        MarkRowAs<true, false>(here, below, width, columns, effect, background, out);
    else if (replace)
        MarkRowAs<false, true>(here, nullptr, width, columns, effect, background, out);
    else
        MarkRowAs<false, false>(here, nullptr, width, columns, effect, background, out);
}

void ThresholdRow(const std::int16_t* levels, int columns, int threshold, std::uint32_t* out) {
    for (int x = 0; x < columns; ++x)
        out[x] = levels[x] > threshold ? platform::White : platform::Black;
}

} // namespace sketch
