// The platform layer's names that the picture code uses as its own. Internal to the picture
// library.
#pragma once

#include "Color.h"
#include "FileResult.h"
#include "Surface.h"

namespace pictures {

using platform::Black;
using platform::BlueOf;
using platform::Color;
using platform::FileFailure;
using platform::FileResult;
using platform::GreenOf;
using platform::RedOf;
using platform::Rgb;
using platform::Surface;
using platform::White;

} // namespace pictures
