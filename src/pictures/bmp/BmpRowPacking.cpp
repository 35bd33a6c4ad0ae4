// PackBgrRow, the inner loop of every bitmap written. Built with full optimisation and, on
// x86-64, also for SSSE3, whose byte shuffles put three bytes per pixel in place at a time;
// the processor picks the version it runs when the program starts.
#include "pictures/BmpWriter.h"

namespace pictures {

#if defined(__x86_64__) && (!defined(__clang__) || __clang_major__ >= 14)
__attribute__((target_clones("default", "ssse3")))
#endif
void PackBgrRow(const std::uint32_t* colours, int width, unsigned char* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t c = colours[x];
        out[3 * x] = static_cast<unsigned char>(c >> 16); // blue
        out[3 * x + 1] = static_cast<unsigned char>(c >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(c); // red
    }
}

} // namespace pictures
