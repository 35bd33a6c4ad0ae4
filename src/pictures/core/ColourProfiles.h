// The profiles behind a colour description, as lcms2 opens them: an embedded ICC profile, or one
// made from H.273 code points; and whether a profile is sRGB by what it holds. Internal to the
// picture library.
#pragma once

#include "pictures/ColourDescription.h"

#include <lcms2.h>

#include <memory>

namespace pictures {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The profile the description gives: its ICC profile, else one made from its code points; null
// when lcms2 cannot read the profile, or the code points name primaries or a transfer that are
// not converted here (XYZ, the HDR transfers PQ and HLG, and others no file uses for pictures).
Profile DescribedProfile(const ColourDescription& colour);

// lcms2's sRGB.
Profile SrgbProfile();

// Whether an RGB or grey profile gives sRGB's colours within a small tolerance: a matrix and
// curves (no tables), the colorants sRGB's within 0.002 in XYZ, and every curve within half an
// 8-bit level of sRGB's at every 8-bit value. Names and descriptions are not looked at.
bool IsSrgbLike(cmsHPROFILE profile);

} // namespace pictures
