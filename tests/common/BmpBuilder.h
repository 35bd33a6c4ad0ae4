// Builds bitmap files byte by byte for the converter's tests, including damaged ones.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testbmp {

// Turns a Layout and a pixel function into the bytes of a BMP file, held in memory until Save
// writes them out. Build sizes the whole buffer first, then fills header fields and rows at
// computed offsets, little-endian. A caller can alter the returned bytes before saving them.
struct Rgb {
    std::uint8_t R, G, B;
};

struct Layout {
    int Width = 4;
    int Height = 3;
    int BitCount = 24;
    std::uint32_t Compression = 0;
    std::uint32_t InfoSize = 40;
    bool TopDown = false;
    bool Masks = false; // three standard masks after a 40-byte header
};

// The buffer must already reach past the last byte written; nothing here grows it.
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// pixel(x, y) with y = 0 the top row.
inline std::vector<std::uint8_t> Build(const Layout& s, const std::function<Rgb(int, int)>& pixel) {
    // BitCount must be 24 or 32: each pixel gets three colour bytes, and a fourth only at 32.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(s.BitCount) / 8;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15, so the stride is 16.
    const std::size_t stride = (s.Width * bytesPerPixel + 3) / 4 * 4;
    const std::size_t offset = 14 + s.InfoSize + (s.Masks ? 12 : 0);
    std::vector<std::uint8_t> b(offset + stride * s.Height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, s.InfoSize);
    Put32(b, 18, static_cast<std::uint32_t>(s.Width));
    Put32(b, 22, static_cast<std::uint32_t>(s.TopDown ? -s.Height : s.Height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(s.BitCount));
    Put32(b, 30, s.Compression);
    // Offset 54 is just after a 40-byte header but inside one of 52 or more, so both share these
    // positions.
    if (s.Masks || s.InfoSize >= 52) {
        Put32(b, 54, 0x00FF0000u);
        Put32(b, 58, 0x0000FF00u);
        Put32(b, 62, 0x000000FFu);
    }
    for (int y = 0; y < s.Height; ++y) {
        // Bottom-up files hold the last row first: with Height 3, y = 0 goes to stored row 2.
        const int stored = s.TopDown ? y : s.Height - 1 - y;
        for (int x = 0; x < s.Width; ++x) {
            Rgb c = pixel(x, y);
            std::size_t at = offset + stored * stride + x * bytesPerPixel;
            b[at] = c.B;
            b[at + 1] = c.G;
            b[at + 2] = c.R;
            if (bytesPerPixel == 4)
                b[at + 3] = 0x5A; // the fourth byte must be ignored
        }
    }
    return b;
}

inline void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testbmp
