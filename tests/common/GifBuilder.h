// Builds GIF files for the picture readers' tests: frames of palette indexes, with a local colour
// table, a transparent index or interlaced rows when asked. The image data is LZW of the
// plainest kind: every index a code of its own, and a clear code often enough that the code
// width never grows, which every decoder reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testgif {

struct Rgb {
    std::uint8_t R, G, B;
};

struct Frame {
    int Left = 0;
    int Top = 0;
    int Width = 1;
    int Height = 1;
    std::vector<std::uint8_t> Indexes; // Width x Height, top row first
    std::vector<Rgb> LocalColours; // none: the global table
    int Transparent = -1;
    bool Interlaced = false;
};

inline void Put16(std::string& b, int v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

// Bits of a colour table holding count colours (its size field is bits - 1).
inline int TableBits(std::size_t count) {
    int bits = 1;
    while ((std::size_t { 1 } << bits) < count)
        ++bits;
    return bits;
}

inline void PutTable(std::string& b, const std::vector<Rgb>& colours) {
    const std::size_t size = std::size_t { 1 } << TableBits(colours.size());
    for (std::size_t i = 0; i < size; ++i) {
        const Rgb c = i < colours.size() ? colours[i] : Rgb { 0, 0, 0 };
        b += static_cast<char>(c.R);
        b += static_cast<char>(c.G);
        b += static_cast<char>(c.B);
    }
}

inline std::string ImageData(const std::vector<std::uint8_t>& indexes) {
    int minimum = 2;
    for (std::uint8_t i : indexes)
        while (i >= (1 << minimum))
            ++minimum;
    const int clear = 1 << minimum;
    const int width = minimum + 1;
    std::string packed;
    std::uint32_t accumulator = 0;
    int filled = 0;
    auto putCode = [&](int code) {
        accumulator |= static_cast<std::uint32_t>(code) << filled;
        filled += width;
        while (filled >= 8) {
            packed += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            filled -= 8;
        }
    };
    // After a clear code a decoder widens its codes at the (2^minimum - 1)th code; stay below.
    const std::size_t perClear = static_cast<std::size_t>(clear) - 2;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i % perClear == 0)
            putCode(clear);
        putCode(indexes[i]);
    }
    putCode(clear + 1);
    if (filled > 0)
        packed += static_cast<char>(accumulator & 0xFF);
    std::string data(1, static_cast<char>(minimum));
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        data += static_cast<char>(block.size());
        data += block;
    }
    return data + '\0';
}

inline std::string GifFile(int screenWidth, int screenHeight, const std::vector<Rgb>& globalColours,
    const std::vector<Frame>& frames) {
    std::string b = "GIF89a";
    Put16(b, screenWidth);
    Put16(b, screenHeight);
    b += static_cast<char>(globalColours.empty() ? 0 : 0x80 | 0x70 | (TableBits(globalColours.size()) - 1));
    b += '\0'; // background colour index
    b += '\0'; // aspect ratio
    if (!globalColours.empty())
        PutTable(b, globalColours);
    for (const Frame& f : frames) {
        if (f.Transparent >= 0) {
            b += std::string("\x21\xF9\x04\x01\x00\x00", 6);
            b += static_cast<char>(f.Transparent);
            b += '\0';
        }
        b += ',';
        Put16(b, f.Left);
        Put16(b, f.Top);
        Put16(b, f.Width);
        Put16(b, f.Height);
        b += static_cast<char>((f.LocalColours.empty() ? 0 : 0x80 | (TableBits(f.LocalColours.size()) - 1))
            | (f.Interlaced ? 0x40 : 0));
        if (!f.LocalColours.empty())
            PutTable(b, f.LocalColours);
        std::vector<std::uint8_t> stored;
        if (f.Interlaced) {
            const int start[] = { 0, 4, 2, 1 };
            const int step[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.Height; y += step[pass])
                    stored.insert(
                        stored.end(), f.Indexes.begin() + y * f.Width, f.Indexes.begin() + (y + 1) * f.Width);
        } else {
            stored = f.Indexes;
        }
        b += ImageData(stored);
    }
    return b + ';';
}

// A palette of distinct colours.
inline std::vector<Rgb> Colours(int count) {
    std::vector<Rgb> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({ static_cast<std::uint8_t>(29 * i + 5), static_cast<std::uint8_t>(250 - 7 * i),
            static_cast<std::uint8_t>(83 * i + 20) });
    return colours;
}

} // namespace testgif
