/*
 * Draws a bitmap from the generated photo: each row becomes grey levels, a kernel turns those into
 * colours, and the bitmap takes them, with two rows of levels held at a time.
 */
#include "SketchDrawing.h"

#include "PhotoRows.h"
#include "SketchRows.h"

#include "Color.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace bench {

pictures::InkBitmap SketchDrawing(int width, int height, int pattern, int effect) {
    pictures::InkBitmap drawing = pictures::InkBitmap::Create(width, height).value();
    PhotoRows photo(width, height);
    std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(width));
    std::vector<std::uint32_t> colours(width);
    std::vector<std::int16_t> here(width), below(width);
    std::vector<std::uint32_t> out(width);
    auto nextLevels = [&](std::vector<std::int16_t>& levels) {
        photo.Next(rgb.data());
        for (int x = 0; x < width; ++x)
            colours[x] = platform::Rgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
        sketch::GreyRow(colours.data(), width, levels.data());
    };
    // Row 0 is read ahead, so pass y reads row y + 1: at height 3 the passes read row 1, row 2 and
    // none.
    nextLevels(here);
    for (int y = 0; y < height; ++y) {
        const bool last = y + 1 == height;
        if (!last)
            nextLevels(below);
        if (pattern == 1)
            sketch::MarkRow(here.data(), last ? nullptr : below.data(), width, width,
                sketch::EdgeEffect(effect), true, platform::White, out.data());
        else
            sketch::ThresholdRow(here.data(), width, sketch::LevelThreshold(effect), out.data());
        drawing.SetRowFromColors(y, out.data());
        // The row below becomes the current one, and the old buffer is overwritten by the next
        // read.
        std::swap(here, below);
    }
    return drawing;
}

} // namespace bench
