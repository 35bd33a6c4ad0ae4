// Small PNG files written by libpng for tests, from samples given exactly: any bit depth and
// colour type, a palette and tRNS transparency, interlacing, and eXIf chunks before or after
// the image data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

namespace testpng {

struct PngPicture {
    int Width = 1;
    int Height = 1;
    int BitDepth = 8;
    int ColorType = PNG_COLOR_TYPE_RGB;
    bool Interlaced = false;
    // Width * Height * Channels() samples, rows top-down, each below 2^BitDepth; a palette
    // picture's samples are its indexes.
    std::vector<std::uint16_t> Samples;
    std::vector<png_color> Palette;
    std::vector<std::uint8_t> PaletteAlpha; // tRNS of a palette picture
    std::optional<png_color_16> Transparent; // tRNS of a grey or RGB picture
    std::string ExifBefore; // eXIf data before the image data, when not empty
    std::string ExifAfter; // and after it
    // The most image data in one IDAT chunk: small values give many chunks.
    std::size_t IdatBytes = 8192;
    int Filters = 0; // the row filters libpng may choose from (PNG_FILTER_*); 0: its default

    int Channels() const {
        switch (ColorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
        }
    }
    std::uint16_t Sample(int x, int y, int channel) const {
        return Samples[(static_cast<std::size_t>(y) * Width + x) * Channels() + channel];
    }
};

namespace detail {

inline void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
inline void Flush(png_structp) { }
// libpng refusing what a test asks it to write is the test's own mistake.
[[noreturn]] inline void Fail(png_structp, png_const_charp message) {
    std::fprintf(stderr, "libpng cannot write the test's PNG: %s\n", message);
    std::abort();
}
inline void Warn(png_structp, png_const_charp) { }

} // namespace detail

// The file's bytes.
inline std::string WritePng(const PngPicture& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::Fail, detail::Warn);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    png_set_write_fn(png, &out, detail::Append, detail::Flush);
    png_set_compression_buffer_size(png, p.IdatBytes);
    if (p.Filters != 0)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, p.Filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.Width), static_cast<png_uint_32>(p.Height), p.BitDepth,
        p.ColorType, p.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!p.Palette.empty())
        png_set_PLTE(png, info, p.Palette.data(), static_cast<int>(p.Palette.size()));
    if (!p.PaletteAlpha.empty())
        png_set_tRNS(png, info, p.PaletteAlpha.data(), static_cast<int>(p.PaletteAlpha.size()), nullptr);
    if (p.Transparent) {
        png_color_16 colour = *p.Transparent;
        png_set_tRNS(png, info, nullptr, 1, &colour);
    }
    if (!p.ExifBefore.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(p.ExifBefore.size()),
            reinterpret_cast<png_bytep>(const_cast<char*>(p.ExifBefore.data())));
    if (!p.ExifAfter.empty())
        png_set_eXIf_1(png, endInfo, static_cast<png_uint_32>(p.ExifAfter.size()),
            reinterpret_cast<png_bytep>(const_cast<char*>(p.ExifAfter.data())));
    png_write_info(png, info);
    if (p.BitDepth < 8)
        png_set_packing(png); // one sample a byte below
    const int channels = p.Channels();
    const std::size_t rowBytes = static_cast<std::size_t>(p.Width) * channels * (p.BitDepth == 16 ? 2 : 1);
    std::vector<std::vector<png_byte>> rows(
        static_cast<std::size_t>(p.Height), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            for (int c = 0; c < channels; ++c) {
                const std::uint16_t v = p.Sample(x, y, c);
                const std::size_t i = static_cast<std::size_t>(x) * channels + c;
                if (p.BitDepth == 16) {
                    rows[y][2 * i] = static_cast<png_byte>(v >> 8);
                    rows[y][2 * i + 1] = static_cast<png_byte>(v & 0xFF);
                } else {
                    rows[y][i] = static_cast<png_byte>(v);
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, endInfo);
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace testpng
