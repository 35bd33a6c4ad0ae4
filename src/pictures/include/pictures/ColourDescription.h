// How a picture file describes the colours its numbers stand for, as its header gives it: an
// embedded ICC profile, or code points of ITU-T H.273 (HEIF's and AVIF's 'nclx', PNG's cICP,
// a JPEG XL colour encoding), or nothing. The loader converts the rows to sRGB from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pictures {

// What the decoder's rows hold before any conversion.
enum class StoredSamples {
    Rgb, // 0x00BBGGRR
    Grey, // R = G = B, the grey level
    // Four samples a pixel, C in the low byte, K in the high one, given only together with a
    // CMYK profile: with Adobe's convention (255 no ink, as CMYK JPEG files hold them), or as
    // ink amounts (0 no ink, as TIFF files hold them).
    AdobeCmyk,
    InkCmyk,
};

// H.273 code points for colour primaries and transfer characteristics (2: unspecified). The
// matrix and range are the decoder's business: its rows are R, G, B already.
struct CodedColours {
    int Primaries = 2;
    int Transfer = 2;
};

struct ColourDescription {
    StoredSamples Samples = StoredSamples::Rgb;
    std::shared_ptr<const std::vector<unsigned char>> Icc; // the profile's bytes, when there is one
    std::optional<CodedColours> Coded; // used when there is no profile

    bool Described() const { return Icc != nullptr || Coded.has_value(); }
};

// The colour space an ICC profile's header names ('RGB ', 'GRAY', 'CMYK', ...), as the four
// bytes big-endian; 0 when the bytes are too few to be a profile.
std::uint32_t IccColourSpace(const std::vector<unsigned char>& profile);
constexpr std::uint32_t IccCmykSpace = 0x434D594Bu; // 'CMYK'
constexpr std::uint32_t IccGreySpace = 0x47524159u; // 'GRAY'

} // namespace pictures
