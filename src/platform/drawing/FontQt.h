// The QFont that draws a platform Font: the resolved family, the pixel size at 96 dpi, and
// no antialiasing so that text rasterises the same way on every run.
#pragma once

#include "Font.h"

#include <QFont>

namespace platform {

QFont ToQFont(const Font& font);

} // namespace platform
