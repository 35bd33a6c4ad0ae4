// Each kind's reader, defined in its own folder and listed by the registry (Registry.cpp).
// Internal to the picture library.
#pragma once

#include "Decoder.h"

namespace pictures {

const KindReader& JpegKind();

} // namespace pictures
