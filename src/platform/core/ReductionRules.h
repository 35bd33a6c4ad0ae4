// The two rules of a point-sampled shrink, shared by the window's display reduction, the
// companion's and the surfaces' stretch, so that all three pick the same pixels.
#pragma once

namespace platform {

// One side of a picture reduced to percent: side x percent to the nearest whole number (halves
// to even), integer-divided by 100 (toward zero). 1001 at 33 gives 330; 5 at 10 gives 0.
// For 0 <= percent <= 100 this never overflows and the result lies between 0 and side.
int ReducedSide(int side, int percent);

// The source pixel (row or column) that pixel `index` of a point-sampled stretch shows:
// the one under the destination pixel's centre, floor((2 index + 1) sourceLength /
// (2 destinationLength)). For 0 <= index < destinationLength and sourceLength > 0 it lies in
// 0 .. sourceLength - 1, without overflow for any such ints.
int SampledIndex(int index, int destinationLength, int sourceLength);

} // namespace platform
