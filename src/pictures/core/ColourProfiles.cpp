#include "ColourProfiles.h"

#include <cmath>
#include <optional>

namespace pictures {

namespace {

struct Primaries {
    cmsCIExyY Red, Green, Blue, White;
};

constexpr cmsCIExyY D65 { 0.3127, 0.3290, 1.0 };
constexpr cmsCIExyY IlluminantC { 0.310, 0.316, 1.0 };
constexpr cmsCIExyY DciWhite { 0.314, 0.351, 1.0 };

// H.273's colour primaries; unspecified ones are taken as BT.709's, which are sRGB's.
std::optional<Primaries> PrimariesOf(int code) {
    auto xy = [](double x, double y) { return cmsCIExyY { x, y, 1.0 }; };
    switch (code) {
    case 1: // BT.709, sRGB
    case 2: // unspecified
        return Primaries { xy(0.640, 0.330), xy(0.300, 0.600), xy(0.150, 0.060), D65 };
    case 4: // BT.470 System M
        return Primaries { xy(0.67, 0.33), xy(0.21, 0.71), xy(0.14, 0.08), IlluminantC };
    case 5: // BT.470 System B, G; BT.601 625 lines
        return Primaries { xy(0.64, 0.33), xy(0.29, 0.60), xy(0.15, 0.06), D65 };
    case 6: // BT.601 525 lines, SMPTE 170M
    case 7: // SMPTE 240M
        return Primaries { xy(0.630, 0.340), xy(0.310, 0.595), xy(0.155, 0.070), D65 };
    case 8: // generic film
        return Primaries { xy(0.681, 0.319), xy(0.243, 0.692), xy(0.145, 0.049), IlluminantC };
    case 9: // BT.2020, BT.2100
        return Primaries { xy(0.708, 0.292), xy(0.170, 0.797), xy(0.131, 0.046), D65 };
    case 11: // SMPTE RP 431-2, DCI-P3
        return Primaries { xy(0.680, 0.320), xy(0.265, 0.690), xy(0.150, 0.060), DciWhite };
    case 12: // SMPTE EG 432-1, Display P3
        return Primaries { xy(0.680, 0.320), xy(0.265, 0.690), xy(0.150, 0.060), D65 };
    case 22: // EBU Tech. 3213-E
        return Primaries { xy(0.630, 0.340), xy(0.295, 0.605), xy(0.155, 0.077), D65 };
    default:
        return std::nullopt;
    }
}

struct CurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// H.273's transfer characteristics as the curve from the coded value to linear light (the
// inverse of the reference transfer, for SDR ones); unspecified is taken as sRGB's.
Curve CurveOf(int code) {
    switch (code) {
    case 1: // BT.709
    case 6: // BT.601, SMPTE 170M
    case 14: // BT.2020 10-bit
    case 15: { // BT.2020 12-bit
        // Y = ((X + 0.099) / 1.099)^(1 / 0.45) from X = 0.081 on, X / 4.5 below.
        const double parameters[] = { 1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081 };
        return Curve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
    }
    case 4: // gamma 2.2
        return Curve(cmsBuildGamma(nullptr, 2.2));
    case 5: // gamma 2.8
        return Curve(cmsBuildGamma(nullptr, 2.8));
    case 8: // linear
        return Curve(cmsBuildGamma(nullptr, 1.0));
    case 2: // unspecified
    case 13: { // sRGB
        const double parameters[] = { 2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045 };
        return Curve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
    }
    default:
        return nullptr;
    }
}

Profile CodedProfile(const CodedColours& coded) {
    const std::optional<Primaries> primaries = PrimariesOf(coded.Primaries);
    const Curve curve = CurveOf(coded.Transfer);
    if (!primaries || !curve)
        return nullptr;
    const cmsCIExyYTRIPLE triple { primaries->Red, primaries->Green, primaries->Blue };
    cmsToneCurve* curves[3] = { curve.get(), curve.get(), curve.get() };
    return Profile(cmsCreateRGBProfileTHR(nullptr, &primaries->White, &triple, curves));
}

// sRGB's coded value of linear light y.
double SrgbFromLinear(double y) {
    return y <= 0.0031308 ? y * 12.92 : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
}

// Whether curve, read as sRGB's, moves no 8-bit value by half a level or more.
bool IsSrgbCurve(const cmsToneCurve* curve) {
    if (curve == nullptr)
        return false;
    for (int level = 0; level < 256; ++level) {
        const double y = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(level / 255.0));
        if (std::abs(SrgbFromLinear(std::max(0.0, y)) * 255 - level) >= 0.5)
            return false;
    }
    return true;
}

bool HasTables(cmsHPROFILE profile) {
    for (cmsTagSignature tag :
        { cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag })
        if (cmsIsTag(profile, tag))
            return true;
    return false;
}

bool NearXyz(const void* tag, const cmsCIEXYZ& expected) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(tag);
    constexpr double Tolerance = 0.002;
    return xyz != nullptr && std::abs(xyz->X - expected.X) <= Tolerance
        && std::abs(xyz->Y - expected.Y) <= Tolerance && std::abs(xyz->Z - expected.Z) <= Tolerance;
}

} // namespace

Profile DescribedProfile(const ColourDescription& colour) {
    if (colour.Icc != nullptr)
        return colour.Icc->empty() ? nullptr
                                   : Profile(cmsOpenProfileFromMemTHR(nullptr, colour.Icc->data(),
                                       static_cast<cmsUInt32Number>(colour.Icc->size())));
    if (colour.Coded)
        return CodedProfile(*colour.Coded);
    return nullptr;
}

Profile SrgbProfile() {
    return Profile(cmsCreate_sRGBProfileTHR(nullptr));
}

bool IsSrgbLike(cmsHPROFILE profile) {
    if (HasTables(profile))
        return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    if (space == cmsSigGrayData)
        return IsSrgbCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag)));
    if (space != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    // sRGB's colorants in the D50 connection space, as lcms2's own sRGB has them.
    static const struct Colorants {
        cmsCIEXYZ Red, Green, Blue;
    } srgb = [] {
        const Profile reference = SrgbProfile();
        return Colorants { *static_cast<const cmsCIEXYZ*>(cmsReadTag(reference.get(), cmsSigRedColorantTag)),
            *static_cast<const cmsCIEXYZ*>(cmsReadTag(reference.get(), cmsSigGreenColorantTag)),
            *static_cast<const cmsCIEXYZ*>(cmsReadTag(reference.get(), cmsSigBlueColorantTag)) };
    }();
    return NearXyz(cmsReadTag(profile, cmsSigRedColorantTag), srgb.Red)
        && NearXyz(cmsReadTag(profile, cmsSigGreenColorantTag), srgb.Green)
        && NearXyz(cmsReadTag(profile, cmsSigBlueColorantTag), srgb.Blue)
        && IsSrgbCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigRedTRCTag)))
        && IsSrgbCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGreenTRCTag)))
        && IsSrgbCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigBlueTRCTag)));
}

} // namespace pictures
