// What the picture fuzz targets check of every picture the loader gives: the loader's promise,
// whatever the input.
#pragma once

#include "pictures/Load.h"

namespace fuzz {

// Success: no message, a picture of 1 to MaxPictureSide pixels a side whose every pixel is a
// plain colour (nothing in the top byte). Failure: a message and an empty picture.
void CheckLoadedPicture(const pictures::PictureResult& result);

} // namespace fuzz
