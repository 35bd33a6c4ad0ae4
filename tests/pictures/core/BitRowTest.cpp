// A row packed one bit per pixel holds exactly what the plain loop packs, for every width up
// to a few vector steps and its tail.
#include "BitRow.h"

#include "Color.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(BitRow, PacksAsThePlainLoopAtEveryWidth) {
    std::mt19937 random(3);
    for (int width = 1; width <= 70; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        std::vector<std::uint32_t> colours(static_cast<std::size_t>(width));
        for (auto& colour : colours)
            colour = random() % 2 != 0 ? platform::White : platform::Black;
        std::vector<unsigned char> expected((static_cast<std::size_t>(width) + 7) / 8, 0);
        for (int x = 0; x < width; ++x)
            if (colours[static_cast<std::size_t>(x)] == platform::White)
                expected[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80u >> (x % 8));
        std::vector<unsigned char> packed(expected.size() + 1, 0xA5); // one byte more, untouched
        pictures::PackWhiteBits(colours.data(), width, packed.data());
        EXPECT_EQ(std::vector<unsigned char>(packed.begin(), packed.end() - 1), expected);
        EXPECT_EQ(packed.back(), 0xA5);
    }
}

} // namespace
