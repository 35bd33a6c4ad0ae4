// A drawing as the sketch engine makes it from the benchmarks' photo-like picture (PhotoRows):
// pattern 1 (edges) or 2 (threshold) at an effect index, one row at a time through the engine's
// row kernels. The same bits for the same arguments every time.
#pragma once

#include "pictures/InkBitmap.h"

namespace bench {

pictures::InkBitmap SketchDrawing(int width, int height, int pattern, int effect);

} // namespace bench
