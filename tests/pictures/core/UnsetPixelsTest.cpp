// Every pixel of a decoded picture comes from the file or is the background, never from what the
// memory held before: each reader decodes into a surface poisoned first with one pattern and then
// another, and gets the loader's pixels both times. (The companion's tests run the whole program
// with the allocator poisoning fresh memory.)
#include "Decoder.h"
#include "DibBuilder.h"
#include "GifBuilder.h"
#include "QtReference.h"
#include "SkippedPixelFixtures.h"
#include "pictures/Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using picturetest::SamePixels;

// The kind's decoding of bytes into a surface of the header's size filled with poison first, as
// the loader gathers a whole picture; or, without a surface to gather in, row by row into a row
// poisoned afresh each time, as a caller that reads the rows in order does.
platform::Surface DecodedOverPoison(const std::string& bytes, platform::Color poison, bool gather) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    pictures::Source source = pictures::Source::FromMemory(data, bytes.size());
    pictures::PictureHeader header;
    header.Kind = pictures::RecognisePictureKind(data, bytes.size());
    const std::unique_ptr<pictures::Decoder> decoder
        = pictures::ReaderFor(header.Kind)->Open(source, platform::White);
    EXPECT_TRUE(decoder->ReadHeader(header)) << decoder->Message();
    platform::Surface surface(header.Width, header.Height);
    surface.Clear(poison);
    if (gather)
        decoder->GatherInto(surface);
    std::vector<std::uint32_t> own(static_cast<std::size_t>(header.Width));
    for (int y = 0; y < header.Height; ++y) {
        std::uint32_t* row = surface.Bits() + static_cast<std::size_t>(y) * header.Width;
        if (!gather) {
            std::fill(own.begin(), own.end(), poison);
            row = own.data();
        }
        EXPECT_EQ(decoder->ReadRows(&row, 1), 1) << decoder->Message();
        if (!gather)
            std::copy(own.begin(), own.end(), surface.Bits() + static_cast<std::size_t>(y) * header.Width);
    }
    EXPECT_TRUE(decoder->Finish()) << decoder->Message();
    return surface;
}

std::vector<testfixtures::SkippedPixels> Files() {
    std::vector<testfixtures::SkippedPixels> files = testfixtures::SkippedPixelFiles();
    testgif::Frame small;
    small.Left = 3;
    small.Top = 2;
    small.Width = 2;
    small.Height = 2;
    small.Indexes = { 0, 1, 1, 0 };
    small.Transparent = 1;
    files.push_back(
        { "GIF frame smaller than its screen", testgif::GifFile(7, 5, testgif::Colours(2), { small }), {} });
    testdib::Dib icon;
    icon.Width = 5;
    icon.Height = 6;
    icon.BitCount = 4;
    icon.Palette = testdib::Palette(16);
    icon.Pixels = testdib::RandomBytes(4 * 3, 1) + std::string(4 * 3, '\x55');
    files.push_back({ "icon with a mask", testdib::IconFile(testdib::DibBytes(icon), 5, 3, 4), {} });
    testdib::Dib shortPalette;
    shortPalette.InfoSize = 12;
    shortPalette.Width = 5;
    shortPalette.Height = 2;
    shortPalette.BitCount = 8;
    shortPalette.Palette = testdib::Palette(3);
    shortPalette.Pixels = testdib::RandomBytes(16, 2);
    files.push_back({ "OS/2 bitmap with 3 colours", testdib::BmpFile(shortPalette), {} });
    return files;
}

TEST(UnsetPixels, NoPixelKeepsWhatTheMemoryHeld) {
    for (const testfixtures::SkippedPixels& file : Files()) {
        SCOPED_TRACE(file.Name);
        const pictures::PictureResult loaded = picturetest::Load(file.Bytes);
        if (!loaded.Ok())
            continue; // refused whatever the memory held: no surface comes back
        for (const bool gather : { true, false })
            for (const platform::Color poison : { 0x00A5A5A5u, 0x005A5A5Au })
                EXPECT_TRUE(SamePixels(DecodedOverPoison(file.Bytes, poison, gather), loaded.Image))
                    << std::hex << poison << (gather ? ", gathered" : ", row by row");
    }
}

TEST(UnsetPixels, CutFilesAreRefused) {
    for (const testfixtures::SkippedPixels& file : testfixtures::SkippedPixelFiles()) {
        SCOPED_TRACE(file.Name);
        EXPECT_EQ(picturetest::Load(file.Bytes).Ok(), !file.Rows.empty());
    }
}

} // namespace
