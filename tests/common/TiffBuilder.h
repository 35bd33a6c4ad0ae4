// TIFF files for tests, written by libtiff in memory from known samples, and small edits of a
// written file's first directory. A test that includes this links libtiff-4.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

namespace test_support {

// One page. Samples are given per pixel, rows top-down, raw values of Bits bits.
struct TiffPage {
    int Width = 7;
    int Height = 5;
    int Bits = 8;
    int Samples = 3;
    std::uint16_t Photometric = PHOTOMETRIC_RGB;
    std::uint16_t Compression = COMPRESSION_NONE;
    bool Separate = false; // one plane per sample
    int RowsPerStrip = 0; // 0: libtiff's choice
    int TileWidth = 0; // tiled when set (multiples of 16)
    int TileHeight = 0;
    std::vector<std::uint16_t> ExtraSamples; // written when not empty
    int Orientation = 0; // written when not 0
    int Predictor = 0; // written when not 0 (LZW, deflate)
    bool ReversedBits = false; // FillOrder 2
    std::uint32_t Group3Options = 0;
    bool JpegFromRgb = false; // JPEG over YCbCr, converted from RGB samples by libtiff
    std::vector<std::uint16_t> Colormap; // red, green then blue, 1 << Bits entries each
    std::vector<std::uint16_t> Values; // Width * Height * Samples
};

namespace tiff_builder_detail {

struct Memory {
    std::string Bytes;
    std::uint64_t At = 0;
};

inline tmsize_t Read(thandle_t h, void* out, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const std::uint64_t n
        = m->At >= m->Bytes.size() ? 0 : std::min<std::uint64_t>(size, m->Bytes.size() - m->At);
    std::memcpy(out, m->Bytes.data() + m->At, n);
    m->At += n;
    return static_cast<tmsize_t>(n);
}
inline tmsize_t Write(thandle_t h, void* in, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    if (m->Bytes.size() < m->At + size)
        m->Bytes.resize(m->At + size);
    std::memcpy(m->Bytes.data() + m->At, in, static_cast<std::size_t>(size));
    m->At += size;
    return size;
}
inline toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    m->At = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->At + offset : m->Bytes.size() + offset;
    return m->At;
}
inline int Close(thandle_t) {
    return 0;
}
inline toff_t Size(thandle_t h) {
    return static_cast<Memory*>(h)->Bytes.size();
}
inline int Map(thandle_t, void**, toff_t*) {
    return 0;
}
inline void Unmap(thandle_t, void*, toff_t) { }

// count samples from values, every stride-th from first, packed as the page stores them: bytes,
// 16-bit words in the machine's order (libtiff swaps them for the file), or bits from the most
// significant on.
inline std::vector<unsigned char> Pack(
    const TiffPage& page, const std::uint16_t* values, int count, int stride) {
    std::vector<unsigned char> out;
    if (page.Bits == 8) {
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<unsigned char>(values[i * stride]));
    } else if (page.Bits == 16) {
        out.resize(2 * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            std::memcpy(out.data() + 2 * i, &values[i * stride], 2);
    } else {
        out.assign((static_cast<std::size_t>(count) * page.Bits + 7) / 8, 0);
        for (int i = 0; i < count; ++i)
            for (int b = 0; b < page.Bits; ++b)
                if ((values[i * stride] >> (page.Bits - 1 - b)) & 1) {
                    const std::size_t bit = static_cast<std::size_t>(i) * page.Bits + b;
                    out[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
                }
    }
    return out;
}

inline bool WritePage(TIFF* tiff, const TiffPage& page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.Bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.Samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, page.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.Compression);
    if (page.JpegFromRgb) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.Photometric);
    }
    if (page.Compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
    if (!page.ExtraSamples.empty())
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(page.ExtraSamples.size()),
            page.ExtraSamples.data());
    if (page.Orientation != 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, page.Orientation);
    if (page.Predictor != 0)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, page.Predictor);
    if (page.ReversedBits)
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    if (page.Group3Options != 0)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, page.Group3Options);
    if (!page.Colormap.empty()) {
        const std::size_t n = std::size_t { 1 } << page.Bits;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, page.Colormap.data(), page.Colormap.data() + n,
            page.Colormap.data() + 2 * n);
    }
    const int planes = page.Separate ? page.Samples : 1;
    const int perPixel = page.Separate ? 1 : page.Samples;
    if (page.TileWidth != 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.TileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.TileHeight);
        std::vector<std::uint16_t> tile(
            static_cast<std::size_t>(page.TileWidth) * page.TileHeight * perPixel);
        for (int plane = 0; plane < planes; ++plane)
            for (int ty = 0; ty < page.Height; ty += page.TileHeight)
                for (int tx = 0; tx < page.Width; tx += page.TileWidth) {
                    // Past the picture's edge the tile repeats its last column and row.
                    for (int y = ty; y < ty + page.TileHeight; ++y)
                        for (int x = tx; x < tx + page.TileWidth; ++x)
                            for (int s = 0; s < perPixel; ++s) {
                                const std::size_t pixel
                                    = static_cast<std::size_t>(std::min(y, page.Height - 1)) * page.Width
                                    + std::min(x, page.Width - 1);
                                tile[((y - ty) * page.TileWidth + (x - tx)) * perPixel + s]
                                    = page.Values[pixel * page.Samples + (page.Separate ? plane : s)];
                            }
                    std::vector<unsigned char> bytes;
                    for (int r = 0; r < page.TileHeight; ++r) {
                        const auto row = Pack(page,
                            tile.data() + static_cast<std::size_t>(r) * page.TileWidth * perPixel,
                            page.TileWidth * perPixel, 1);
                        bytes.insert(bytes.end(), row.begin(), row.end());
                    }
                    if (TIFFWriteTile(tiff, bytes.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) < 0)
                        return false;
                }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
            page.RowsPerStrip != 0 ? page.RowsPerStrip : TIFFDefaultStripSize(tiff, 0));
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < page.Height; ++y) {
                const std::uint16_t* first
                    = page.Values.data() + static_cast<std::size_t>(y) * page.Width * page.Samples;
                auto row = page.Separate ? Pack(page, first + plane, page.Width, page.Samples)
                                         : Pack(page, first, page.Width * page.Samples, 1);
                if (TIFFWriteScanline(
                        tiff, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane))
                    < 0)
                    return false;
            }
    }
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace tiff_builder_detail

// The file holding pages, in that order; libtiff puts each page's directory after its data.
// bigTiff writes BigTIFF, with 8-byte offsets. Empty when libtiff refuses a page.
inline std::string WriteTiff(
    const std::vector<TiffPage>& pages, bool bigEndian = false, bool bigTiff = false) {
    using namespace tiff_builder_detail;
    Memory memory;
    const std::string mode = std::string("w") + (bigEndian ? "b" : "l") + (bigTiff ? "8" : "");
    TIFF* tiff = TIFFClientOpen("test", mode.c_str(), &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    if (tiff == nullptr)
        return {};
    bool written = true;
    for (const TiffPage& page : pages)
        written = written && WritePage(tiff, page);
    TIFFClose(tiff);
    return written ? memory.Bytes : std::string();
}

inline std::string WriteTiff(const TiffPage& page, bool bigEndian = false, bool bigTiff = false) {
    return WriteTiff(std::vector<TiffPage> { page }, bigEndian, bigTiff);
}

namespace tiff_builder_detail {

// Where value index of tag lies in the first directory of a little-endian file, and its size
// (a SHORT or LONG entry, its values in place or elsewhere); 0 when the tag is not there.
inline std::size_t EntryValue(const std::string& file, std::uint16_t tag, std::uint32_t index, int& size) {
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at]))
            | static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t directory = u32(4);
    const std::uint32_t entries = u16(directory);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (u16(entry) != tag)
            continue;
        size = u16(entry + 2) == 3 ? 2 : 4;
        const std::uint32_t count = u32(entry + 4);
        if (index >= count)
            return 0;
        const std::size_t values = static_cast<std::size_t>(count) * size <= 4 ? entry + 8 : u32(entry + 8);
        return values + static_cast<std::size_t>(index) * size;
    }
    return 0;
}

} // namespace tiff_builder_detail

// Value index of tag in the first directory of a little-endian file; 0 when it is not there.
inline std::uint32_t TiffEntry(const std::string& file, std::uint16_t tag, std::uint32_t index) {
    int size = 0;
    const std::size_t at = tiff_builder_detail::EntryValue(file, tag, index, size);
    std::uint32_t value = 0;
    for (int i = 0; at != 0 && i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + i])) << (8 * i);
    return value;
}

// Sets value index of tag in the first directory of a little-endian file; false when the tag
// is not there.
inline bool PatchTiffEntry(std::string& file, std::uint16_t tag, std::uint32_t index, std::uint32_t value) {
    int size = 0;
    const std::size_t at = tiff_builder_detail::EntryValue(file, tag, index, size);
    for (int i = 0; at != 0 && i < size; ++i)
        file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return at != 0;
}

} // namespace test_support
