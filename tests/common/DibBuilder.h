// Builds bitmaps byte by byte for the picture readers' tests: any header size, bit count,
// compression, masks, palette and stored pixel bytes, as a BMP file or as an icon's image.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testdib {

struct Rgb {
    std::uint8_t R, G, B;
};

struct Dib {
    std::uint32_t InfoSize = 40; // 12 writes an OS/2 1.x header
    std::int32_t Width = 1;
    std::int32_t Height = 1; // negative for rows stored from the top
    int BitCount = 24;
    std::uint32_t Compression = 0;
    std::uint32_t ColoursUsed = 0;
    std::uint32_t ImageBytes = 0;
    // Written from the header's 40th byte on: inside the longer headers, after a 40-byte one.
    std::vector<std::uint32_t> Masks;
    std::vector<Rgb> Palette; // 3 bytes an entry in OS/2 1.x headers, else 4
    std::string Pixels; // as stored
};

inline void Put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bitmap: header, the masks after a 40-byte one, palette, pixels.
inline std::string DibBytes(const Dib& d) {
    std::string b(d.InfoSize, '\0');
    Put32(b, 0, d.InfoSize);
    if (d.InfoSize == 12) {
        Put16(b, 4, static_cast<std::uint32_t>(d.Width));
        Put16(b, 6, static_cast<std::uint32_t>(d.Height));
        Put16(b, 8, 1);
        Put16(b, 10, static_cast<std::uint32_t>(d.BitCount));
    } else {
        Put32(b, 4, static_cast<std::uint32_t>(d.Width));
        Put32(b, 8, static_cast<std::uint32_t>(d.Height));
        Put16(b, 12, 1);
        Put16(b, 14, static_cast<std::uint32_t>(d.BitCount));
        if (d.InfoSize >= 20)
            Put32(b, 16, d.Compression);
        if (d.InfoSize >= 24)
            Put32(b, 20, d.ImageBytes);
        if (d.InfoSize >= 36)
            Put32(b, 32, d.ColoursUsed);
    }
    if (d.InfoSize == 40)
        b.resize(40 + 4 * d.Masks.size(), '\0');
    for (std::size_t i = 0; i < d.Masks.size() && 40 + 4 * i + 4 <= b.size(); ++i)
        Put32(b, 40 + 4 * i, d.Masks[i]);
    for (const Rgb& c : d.Palette) {
        b += static_cast<char>(c.B);
        b += static_cast<char>(c.G);
        b += static_cast<char>(c.R);
        if (d.InfoSize != 12)
            b += '\0';
    }
    return b + d.Pixels;
}

// A BMP file of the bitmap; pixelOffset replaces the true offset of the pixels when given.
inline std::string BmpFile(const Dib& d, std::optional<std::uint32_t> pixelOffset = std::nullopt) {
    const std::string dib = DibBytes(d);
    std::string file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(file, 10, pixelOffset.value_or(static_cast<std::uint32_t>(14 + dib.size() - d.Pixels.size())));
    return file + dib;
}

// Bytes from one stored row to the next, padded to 4.
inline std::size_t Stride(int width, int bits) {
    return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

inline std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A palette of distinct colours.
inline std::vector<Rgb> Palette(int count) {
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({ static_cast<std::uint8_t>(17 * i + 3), static_cast<std::uint8_t>(255 - 11 * i),
            static_cast<std::uint8_t>(101 * i + 40) });
    return palette;
}

// An icon file holding one image (a bitmap from DibBytes, or PNG bytes), its directory
// entry giving width x height.
inline std::string IconFile(const std::string& image, int width, int height, int bitCount) {
    std::string file(6 + 16, '\0');
    Put16(file, 2, 1);
    Put16(file, 4, 1);
    file[6] = static_cast<char>(width & 0xFF);
    file[7] = static_cast<char>(height & 0xFF);
    Put16(file, 6 + 4, 1);
    Put16(file, 6 + 6, static_cast<std::uint32_t>(bitCount));
    Put32(file, 6 + 8, static_cast<std::uint32_t>(image.size()));
    Put32(file, 6 + 12, 22);
    return file + image;
}

} // namespace testdib
