/*
 * Follows a JPEG's markers from its third byte on, switching between two modes. Outside a scan it
 * hops from segment to segment by their stored lengths; after a start-of-scan header it searches
 * the entropy-coded data for the next real marker. Reaching an end-of-image marker gives true,
 * while running out of bytes in either mode, or a length below 2, gives false.
 */
#include "JpegCompleteness.h"

#include <cstring>

namespace platform {

bool JpegIsComplete(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const std::size_t n = size;
    std::size_t i = 2;
    bool inScan = false;
    for (;;) {
        if (inScan) {
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte), a restart
            // marker, more 0xFF fill, or the next marker.
            while (i + 1 < n) {
                // The search leaves out the last byte, so p[i + 1] below is always inside the
                // data.
                const void* found = std::memchr(p + i, 0xFF, n - 1 - i);
                if (found == nullptr) {
                    i = n;
                    break;
                }
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - p);
                const unsigned char next = p[i + 1];
                if (next == 0xFF) {
                    ++i;
                    continue;
                }
                // FF 00 and FF D0 to FF D7 belong to the scan and are stepped over. At any other
                // pair, such as FF D9, i stays on the 0xFF so that the marker code below reads it
                // again.
                if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                    break;
                i += 2;
            }
            if (i + 1 >= n)
                return false;
            inScan = false;
        }
        while (i < n && p[i] != 0xFF)
            ++i; // stray bytes between segments, which libjpeg skips with a warning
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const unsigned char marker = p[i++];
        if (marker == 0xD9)
            return true;
        // These markers stand alone: taking the next two bytes as a length would jump to a wrong
        // place.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        const std::size_t length = (static_cast<std::size_t>(p[i]) << 8) | p[i + 1];
        if (length < 2)
            return false;
        // The length counts its own two bytes, so 00 10 moves i by 16 from the first of them to
        // just past the segment.
        i += length;
        if (i > n)
            return false;
        if (marker == 0xDA)
            inScan = true;
    }
}

} // namespace platform
