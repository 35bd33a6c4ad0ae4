#include "ColourConversion.h"

#include "CmykConversion.h"
#include "ColourProfiles.h"

#include <lcms2.h>

namespace pictures {

namespace {

// The profile's colour space that the stored samples need.
cmsColorSpaceSignature SpaceOf(StoredSamples samples) {
    switch (samples) {
    case StoredSamples::Grey:
        return cmsSigGrayData;
    case StoredSamples::AdobeCmyk:
    case StoredSamples::InkCmyk:
        return cmsSigCmykData;
    case StoredSamples::Rgb:
        break;
    }
    return cmsSigRgbData;
}

// lcms2's reading of the rows' words: R, G, B or C, M, Y, K bytes in memory order (Adobe's
// CMYK inverted), the fourth byte skipped for RGB.
cmsUInt32Number InputFormat(StoredSamples samples) {
    switch (samples) {
    case StoredSamples::AdobeCmyk:
        return TYPE_CMYK_8_REV;
    case StoredSamples::InkCmyk:
        return TYPE_CMYK_8;
    case StoredSamples::Grey:
        return TYPE_GRAY_8;
    case StoredSamples::Rgb:
        break;
    }
    return TYPE_RGBA_8;
}

// Without lcms2's cache of the last pixel, the transform holds no state that a conversion
// changes, so several threads may convert rows with it at once; the colours are the same.
constexpr cmsUInt32Number Flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

} // namespace

ColourConversion::ColourConversion(const ColourDescription& colour, bool managed) {
    const bool cmyk = colour.Samples == StoredSamples::AdobeCmyk || colour.Samples == StoredSamples::InkCmyk;
    if (cmyk)
        way_ = colour.Samples == StoredSamples::AdobeCmyk ? Way::AdobeFormula : Way::InkFormula;
    if (!managed || !colour.Described())
        return;
    const Profile profile = DescribedProfile(colour);
    if (!profile || cmsGetColorSpace(profile.get()) != SpaceOf(colour.Samples))
        return;
    if (!cmyk && IsSrgbLike(profile.get()))
        return;
    const Profile srgb = SrgbProfile();
    const bool grey = colour.Samples == StoredSamples::Grey;
    cmsHTRANSFORM transform = cmsCreateTransformTHR(nullptr, profile.get(), InputFormat(colour.Samples),
        srgb.get(), grey ? TYPE_RGB_8 : TYPE_RGBA_8, INTENT_PERCEPTUAL, Flags);
    if (transform == nullptr)
        return;
    if (grey) {
        // 256 levels are all there is: a table of their colours.
        unsigned char levels[256];
        unsigned char colours[256 * 3];
        for (int level = 0; level < 256; ++level)
            levels[level] = static_cast<unsigned char>(level);
        cmsDoTransform(transform, levels, colours, 256);
        cmsDeleteTransform(transform);
        for (int level = 0; level < 256; ++level)
            grey_[level] = Rgb(colours[3 * level], colours[3 * level + 1], colours[3 * level + 2]);
        way_ = Way::GreyTable;
        return;
    }
    transform_ = transform;
    clearFourthByte_ = cmyk;
    way_ = Way::Transform;
}

ColourConversion::~ColourConversion() {
    if (transform_ != nullptr)
        cmsDeleteTransform(transform_);
}

void ColourConversion::Apply(std::uint32_t* row, std::size_t count) const {
    switch (way_) {
    case Way::None:
        return;
    case Way::Transform:
        // In place: every pixel is read before its own word is written, both four bytes.
        cmsDoTransform(transform_, row, row, static_cast<cmsUInt32Number>(count));
        if (clearFourthByte_)
            for (std::size_t x = 0; x < count; ++x)
                row[x] &= 0x00FFFFFFu;
        return;
    case Way::GreyTable:
        for (std::size_t x = 0; x < count; ++x)
            row[x] = grey_[row[x] & 0xFF];
        return;
    case Way::AdobeFormula:
    case Way::InkFormula: {
        const bool adobe = way_ == Way::AdobeFormula;
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint32_t s = row[x];
            const int c = static_cast<int>(s & 0xFF);
            const int m = static_cast<int>((s >> 8) & 0xFF);
            const int y = static_cast<int>((s >> 16) & 0xFF);
            const int k = static_cast<int>(s >> 24);
            row[x] = adobe ? RgbOfAdobeCmyk(c, m, y, k) : RgbOfInks(c, m, y, k);
        }
        return;
    }
    }
}

} // namespace pictures
