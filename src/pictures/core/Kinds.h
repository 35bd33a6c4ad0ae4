// Each kind's reader, defined in its own folder and listed by the registry (Registry.cpp).
// Internal to the picture library.
#pragma once

#include "Decoder.h"

namespace pictures {

const KindReader& BmpKind();
const KindReader& GifKind();
const KindReader& HeifKind(); // HEIF and AVIF alike
const KindReader& IconKind();
const KindReader& JpegKind();
const KindReader& JxlKind();
const KindReader& PngKind();
const KindReader& TiffKind();
const KindReader& WebpKind();

} // namespace pictures
