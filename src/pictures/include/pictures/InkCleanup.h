// Clean-up filters on the 1-bit drawing, run after the pattern and before the trace or any
// output, in this order: Despeckle, then Thicken. Both change the bitmap in place; with 0 they
// leave it exactly as it is. Both take linear time (a few tenths of a second on 100 MP).
#pragma once

#include "pictures/InkBitmap.h"

namespace pictures {

// Black specks (8-connected groups of ink pixels) of at most area pixels become paper. False,
// with the bitmap unchanged, when the working memory (one more plane of the bitmap's size, and
// 8 bytes for each pixel a speck may have) cannot be had.
bool Despeckle(InkBitmap& bitmap, int area);

// Each ink pixel grows by pixels in every direction, a square of side 2 * pixels + 1 (a
// Chebyshev distance of at most pixels from an ink pixel turns a pixel to ink). Needs no memory.
void Thicken(InkBitmap& bitmap, int pixels);

} // namespace pictures
