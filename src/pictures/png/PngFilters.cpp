#include "PngFilters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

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

// A pixel's bytes, one to a 16-bit lane: the wide pixels' Average and Paeth predictors work on
// all of a pixel's bytes at once, which are independent of each other, where byte by byte
// each waits on the one before.
using Lanes = std::int16_t __attribute__((vector_size(16)));
using LaneBytes = std::uint8_t __attribute__((vector_size(8)));

// A pixel of N bytes at p, and of 8 bytes when Whole, which reads (or writes) the bytes of
// the next pixel too: one load or store of a word, where N bytes through memory would wait on
// each other.
template <std::size_t N, bool Whole> Lanes LoadPixel(const unsigned char* p) {
    LaneBytes bytes {};
    std::memcpy(&bytes, p, Whole ? sizeof bytes : N);
    return __builtin_convertvector(bytes, Lanes);
}

template <std::size_t N, bool Whole> void StorePixel(unsigned char* p, Lanes lanes) {
    const LaneBytes bytes = __builtin_convertvector(lanes, LaneBytes);
    std::memcpy(p, &bytes, Whole ? sizeof bytes : N);
}

Lanes Magnitude(Lanes v) {
    const Lanes negative = v < 0;
    return (v ^ negative) - negative;
}

// The Average and Paeth filters of a row of N-byte pixels (N of 6 or 8), a pixel at a time;
// the first pixel is done byte by byte by the caller. Pixels that end 8 bytes or more before
// the row's end are read and written as whole words: a word's spare bytes belong to the next
// pixel, which is written after.
template <std::size_t N>
void AverageWide(const unsigned char* in, const unsigned char* up, unsigned char* out, std::size_t bytes) {
    Lanes left = LoadPixel<N, false>(out);
    const auto step = [&](std::size_t i, auto whole) {
        constexpr bool Whole = decltype(whole)::value;
        left = (LoadPixel<N, Whole>(in + i) + ((left + LoadPixel<N, Whole>(up + i)) >> 1)) & 0xFF;
        StorePixel<N, Whole>(out + i, left);
    };
    std::size_t i = N;
    for (; i + 8 <= bytes; i += N)
        step(i, std::true_type {});
    for (; i < bytes; i += N)
        step(i, std::false_type {});
}

template <std::size_t N>
void PaethWide(const unsigned char* in, const unsigned char* up, unsigned char* out, std::size_t bytes) {
    Lanes left = LoadPixel<N, false>(out);
    Lanes upperLeft = LoadPixel<N, false>(up);
    const auto step = [&](std::size_t i, auto whole) {
        constexpr bool Whole = decltype(whole)::value;
        const Lanes above = LoadPixel<N, Whole>(up + i);
        const Lanes toLeft = Magnitude(above - upperLeft);
        const Lanes toAbove = Magnitude(left - upperLeft);
        const Lanes toUpperLeft = Magnitude(above - upperLeft + left - upperLeft);
        const Lanes takeLeft = ~((toLeft > toAbove) | (toLeft > toUpperLeft));
        const Lanes takeAbove = ~takeLeft & ~(toAbove > toUpperLeft);
        const Lanes predicted
            = (left & takeLeft) | (above & takeAbove) | (upperLeft & ~(takeLeft | takeAbove));
        left = (LoadPixel<N, Whole>(in + i) + predicted) & 0xFF;
        StorePixel<N, Whole>(out + i, left);
        upperLeft = above;
    };
    std::size_t i = N;
    for (; i + 8 <= bytes; i += N)
        step(i, std::true_type {});
    for (; i < bytes; i += N)
        step(i, std::false_type {});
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
        if constexpr (N >= 6) {
            AverageWide<N>(in, up, out, bytes);
            return true;
        }
        for (std::size_t i = N; i < bytes; ++i)
            out[i] = static_cast<unsigned char>(in[i] + ((out[i - N] + up[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < first; ++i)
            out[i] = static_cast<unsigned char>(in[i] + up[i]);
        if constexpr (N >= 6) {
            PaethWide<N>(in, up, out, bytes);
            return true;
        }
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
    case 6:
        return Unfilter<6>(filter, filtered, previous, out, rowBytes);
    case 8:
        return Unfilter<8>(filter, filtered, previous, out, rowBytes);
    default:
        return false;
    }
}

} // namespace pictures
