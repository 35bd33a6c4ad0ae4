#include "PngFilters.h"

#include <cstdlib>
#include <cstring>

namespace pictures {

namespace {

// The neighbour among left, above and upper left nearest to left + above - upper left, in
// that order when two are as near.
inline int Paeth(int left, int above, int upperLeft) {
    const int p = left + above - upperLeft;
    const int toLeft = std::abs(p - left);
    const int toAbove = std::abs(p - above);
    const int toUpperLeft = std::abs(p - upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft)
        return left;
    return toAbove <= toUpperLeft ? above : upperLeft;
}

// Written for each pixel size, so that the inner loops know their stride. The first pixel
// has nothing to its left: zeros stand there.
template <std::size_t N>
bool Unfilter(
    int filter, const unsigned char* in, const unsigned char* up, unsigned char* out, std::size_t bytes) {
    const std::size_t first = bytes < N ? bytes : N;
    switch (filter) {
    case 0:
        std::memcpy(out, in, bytes);
        return true;
    case 1:
        std::memcpy(out, in, first);
        for (std::size_t i = N; i < bytes; ++i)
            out[i] = static_cast<unsigned char>(in[i] + out[i - N]);
        return true;
    case 2:
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<unsigned char>(in[i] + up[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < first; ++i)
            out[i] = static_cast<unsigned char>(in[i] + (up[i] >> 1));
        for (std::size_t i = N; i < bytes; ++i)
            out[i] = static_cast<unsigned char>(in[i] + ((out[i - N] + up[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < first; ++i)
            out[i] = static_cast<unsigned char>(in[i] + up[i]);
        for (std::size_t i = N; i < bytes; ++i)
            out[i] = static_cast<unsigned char>(in[i] + Paeth(out[i - N], up[i], up[i - N]));
        return true;
    default:
        return false;
    }
}

} // namespace

bool UnfilterPngRow(int filter, const unsigned char* filtered, const unsigned char* previous,
    unsigned char* out, std::size_t rowBytes, std::size_t pixelBytes) {
    switch (pixelBytes) {
    case 1:
        return Unfilter<1>(filter, filtered, previous, out, rowBytes);
    case 2:
        return Unfilter<2>(filter, filtered, previous, out, rowBytes);
    case 3:
        return Unfilter<3>(filter, filtered, previous, out, rowBytes);
    case 4:
        return Unfilter<4>(filter, filtered, previous, out, rowBytes);
    default:
        return false;
    }
}

} // namespace pictures
