// Small HEIF and AVIF files for the tests, made in memory: single pictures by libheif's own
// encoders (x265, aom), and what libheif 1.15 cannot write itself assembled box by box from
// pictures those encoders coded: grids of tiles as phones write them, rotation and mirror
// properties, sizes claimed in the header. And libheif's own plain decode of a file, to check a
// reader against. Failures are reported as GoogleTest failures and give empty results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace heiftest {

enum class Codec { Hevc, Av1 };

// Interleaved samples: Channels per pixel (3: R, G, B; 4: R, G, B, A), each of Bits bits
// (8, 10 or 12), rows top-down.
struct Samples {
    int Width = 0;
    int Height = 0;
    int Bits = 8;
    int Channels = 3;
    std::vector<std::uint16_t> Values;

    std::uint16_t At(int x, int y, int channel) const {
        return Values[(static_cast<std::size_t>(y) * Width + x) * Channels + channel];
    }
};

// A photograph-like picture: smooth areas, edges and noise, with a ramp of transparency from
// fully transparent on the left to opaque on the right when alpha is asked for.
Samples PhotoLike(int width, int height, int bits, bool alpha, unsigned seed = 1);

// The part of samples at (x, y) of width x height; parts past the edge repeat the edge.
Samples Crop(const Samples& samples, int x, int y, int width, int height);

// The file libheif writes for samples as one picture (with its alpha as an auxiliary picture,
// marked premultiplied when asked), at a middling quality.
std::string Encode(const Samples& samples, Codec codec, bool premultiplied = false);

// One coded picture without alpha, as an encoder made it: the properties that describe it (the
// codec's configuration, its size, a crop when the coded size is larger) and its data.
struct CodedPicture {
    int Width = 0; // as shown, after any crop
    int Height = 0;
    std::vector<std::string> Properties; // whole boxes, in the order they apply
    std::string Data;
};
CodedPicture Code(const Samples& samples, Codec codec);

// The picture with its size property claiming width x height instead.
CodedPicture ClaimingSize(CodedPicture picture, std::uint32_t width, std::uint32_t height);

// A transform property: a rotation by quarter turns anticlockwise; a mirror, whose axis 0
// exchanges top and bottom and 1 left and right (EXIF orientations 4 and 2).
std::string Irot(int quarterTurns);
std::string Imir(int axis);

// How WriteHeif lays the pictures out.
struct Layout {
    Codec Kind = Codec::Hevc;
    // 0: no grid, the one picture is the primary image. Otherwise a grid of Columns x Rows
    // pictures, left to right then top-down, cropped to Width x Height.
    int Columns = 0;
    int Rows = 0;
    int Width = 0;
    int Height = 0;
    // Transforms of the primary image, after its own properties, in the order they apply.
    std::vector<std::string> Transforms;
};

// A whole file ('ftyp', 'meta' and 'mdat') holding the pictures as the layout says.
std::string WriteHeif(const std::vector<CodedPicture>& pictures, const Layout& layout);

// libheif's plain decode of the primary image with libheif's own decoders (in a process of its
// own, heif_reference_decode), as a viewer shows it (turned, mirrored and cropped): 8-bit
// R, G, B(, A) for an 8-bit picture, and samples of the picture's own bits for a deeper one.
// Alpha is as stored: premultiplied is set when the file says so.
struct Decoded {
    Samples Pixels;
    bool Premultiplied = false;
};
Decoded LibheifDecode(const std::string& file);

// What libheif's own decoders made of a file, in that process of their own, with its options
// (--decoder ID, --strict, --no-thread-room: see HeifReferenceDecode.cpp): whether it ended by
// itself (rather than by its alarm, or a crash), the picture when it gave one, and everything
// the codecs printed on standard error meanwhile.
struct LibheifRun {
    bool Ended = false;
    bool Gave = false;
    Decoded Picture;
    std::string Printed;
};
LibheifRun RunLibheif(const std::string& file, const std::vector<std::string>& options = {});

} // namespace heiftest
