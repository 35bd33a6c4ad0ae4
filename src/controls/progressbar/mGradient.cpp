#include "mGradient.h"

#include <algorithm>
#include <vector>

namespace controls {

namespace {

struct Channels {
    std::int64_t Red;
    std::int64_t Green;
    std::int64_t Blue;
};

Channels Split(platform::Color c) {
    c &= 0xFFFFFFu;
    return { platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c) };
}

// One ramp entry as a device-independent pixel, 0x00RRGGBB (blue in the low byte).
std::uint32_t Entry(const Channels& c1, const Channels& c2, std::int64_t i, std::int64_t count) {
    auto channel = [&](std::int64_t a, std::int64_t b) -> std::uint32_t {
        if (count == 0)
            return static_cast<std::uint32_t>(a / 2 + b / 2);
        // C++ integer division truncates toward zero, as the ramp wants.
        return static_cast<std::uint32_t>(a + (b - a) * i / count);
    };
    return (channel(c1.Red, c2.Red) << 16) | (channel(c1.Green, c2.Green) << 8) | channel(c1.Blue, c2.Blue);
}

} // namespace

void GradientFill(platform::Surface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
    std::int32_t height, platform::Color colour1, platform::Color colour2, std::int32_t direction) {
    if (width < 1 || height < 1)
        return;

    // Only the part that lands on the surface is built, so a huge rectangle costs no more
    // memory than the surface itself. Pixel (c, r) keeps the indexes of the full rectangle.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t { x } + width, surface.Width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t { y } + height, surface.Height());
    if (right <= left || bottom <= top)
        return;
    const int clipWidth = static_cast<int>(right - left);
    const int clipHeight = static_cast<int>(bottom - top);
    const std::int64_t c0 = left - x; // first visible column of the rectangle
    const std::int64_t r0 = top - y; // first visible row

    std::int64_t n = 0;
    if (direction == 0)
        n = width;
    else if (direction == 1)
        n = height;
    else
        n = std::int64_t { width } + height - 1;
    const std::int64_t count = n - 1;

    const Channels a = Split(colour1);
    const Channels b = Split(colour2);

    // The ramp entries the visible part uses: index = column, row, r + c or (h - 1 - r) + c.
    std::int64_t firstIndex = 0;
    std::int64_t lastIndex = -1;
    switch (direction) {
    case 0:
        firstIndex = c0;
        lastIndex = c0 + clipWidth - 1;
        break;
    case 1:
        firstIndex = r0;
        lastIndex = r0 + clipHeight - 1;
        break;
    case 2:
        firstIndex = r0 + c0;
        lastIndex = r0 + clipHeight - 1 + c0 + clipWidth - 1;
        break;
    case 3:
        firstIndex = (height - 1 - (r0 + clipHeight - 1)) + c0;
        lastIndex = (height - 1 - r0) + c0 + clipWidth - 1;
        break;
    default:
        break;
    }
    std::vector<std::uint32_t> ramp;
    if (lastIndex >= firstIndex) {
        ramp.resize(static_cast<std::size_t>(lastIndex - firstIndex + 1));
        for (std::size_t k = 0; k < ramp.size(); ++k)
            ramp[k] = Entry(a, b, firstIndex + static_cast<std::int64_t>(k), count);
    }
    auto at = [&](std::int64_t index) { return ramp[static_cast<std::size_t>(index - firstIndex)]; };

    // The buffer is stored bottom-up: its first row is the lowest visible row on screen.
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(clipWidth) * clipHeight, 0u);
    for (int row = 0; row < clipHeight; ++row) {
        const std::int64_t r = r0 + row;
        std::uint32_t* out = buffer.data() + static_cast<std::size_t>(clipHeight - 1 - row) * clipWidth;
        for (int col = 0; col < clipWidth; ++col) {
            const std::int64_t c = c0 + col;
            switch (direction) {
            case 0:
                out[col] = at(c);
                break;
            case 1:
                out[col] = at(r);
                break;
            case 2:
                out[col] = at(r + c);
                break;
            case 3:
                out[col] = at((height - 1 - r) + c);
                break;
            default:
                break;
            }
        }
    }
    surface.SetBitsBottomUp(
        static_cast<int>(left), static_cast<int>(top), clipWidth, clipHeight, buffer.data());
}

} // namespace controls
