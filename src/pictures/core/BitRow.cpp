#include "BitRow.h"

#include "Color.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictures {

namespace {

unsigned char PackedByte(const std::uint32_t* colours, int count) {
    unsigned value = 0;
    for (int k = 0; k < count; ++k)
        value |= (colours[k] == platform::White ? 0x80u : 0u) >> k;
    return static_cast<unsigned char>(value);
}

} // namespace

void PackWhiteBits(const std::uint32_t* colours, int width, unsigned char* bits) {
    int x = 0;
#if defined(__SSE2__)
    // Four colours compared at once give four bits, lowest pixel lowest; a PNG wants the
    // first pixel in the top bit, hence the reversal. Several times the plain loop's speed,
    // which took a fifth of a PNG job.
    static constexpr unsigned char Reversed[16] = { 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15 };
    const __m128i white = _mm_set1_epi32(static_cast<int>(platform::White));
    for (; x + 8 <= width; x += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + x));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + x + 4));
        const int high = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(first, white)));
        const int low = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(second, white)));
        bits[x / 8] = static_cast<unsigned char>(Reversed[high] << 4 | Reversed[low]);
    }
#endif
    for (; x + 8 <= width; x += 8)
        bits[x / 8] = PackedByte(colours + x, 8);
    if (x < width)
        bits[x / 8] = PackedByte(colours + x, width - x);
}

} // namespace pictures
