// Block copies between surfaces: one to one, point-sampled stretch, and bottom-up pixel buffers.
#include "Surface.h"

#include "ReductionRules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

// Only pixels that lie inside both surfaces are written; the rest of the w by h block is left
// alone. When the kinds differ, the monochrome side decides the mapping: into monochrome, source
// pixels equal to the source's bkColor_ become White and all others Black; out of it, this
// surface's textColor_ and bkColor_ stand in for Black and the rest.
void Surface::BitBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    // A copy within one surface reads a snapshot, so overlapping moves do not smear.
    if (&src == this) {
        // The snapshot has another address, so the nested call cannot come back here.
        const Surface snapshot = *this;
        BitBlt(x, y, w, h, snapshot, sx, sy);
        return;
    }
    if (monochrome_ == src.monochrome_) {
        // Same kind: clip once and copy whole rows.
        int left = std::max({ 0, x, x - sx });
        // The last term is the column where the source runs out: x = 10, sx = 4 and a source 20
        // wide stop the copy at 26, however large w is.
        int right = std::min({ width_, x + w, x + (src.width_ - sx) });
        int top = std::max({ 0, y, y - sy });
        int bottom = std::min({ height_, y + h, y + (src.height_ - sy) });
        // A zero or negative w or h also ends here, before the width is cast to an unsigned size.
        if (left >= right || top >= bottom)
            return;
        for (int dy = top; dy < bottom; ++dy)
            std::memcpy(Row(dy) + left, src.Row(dy - y + sy) + (left - x + sx),
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        return;
    }
    for (int row = 0; row < h; ++row) {
        int dy = y + row;
        int syy = sy + row;
        if (dy < 0 || dy >= height_ || syy < 0 || syy >= src.height_)
            continue;
        for (int col = 0; col < w; ++col) {
            int dx = x + col;
            int sxx = sx + col;
            if (dx < 0 || dx >= width_ || sxx < 0 || sxx >= src.width_)
                continue;
            std::uint32_t value = src.Row(syy)[sxx];
            if (monochrome_ && !src.monochrome_)
                value = value == src.bkColor_ ? White : Black;
            else if (!monochrome_ && src.monochrome_)
                value = value != Black ? bkColor_ : textColor_;
            Row(dy)[dx] = value;
        }
    }
}

void Surface::StretchBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    if (&src == this) {
        const Surface snapshot = *this;
        StretchBlt(x, y, w, h, snapshot, sx, sy, sw, sh);
        return;
    }
    // The column mapping is the same for every row, so it is worked out once. Entries are indexed
    // by unclipped offset and may point outside the source; the inner loop checks them.
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i)
        columns[i] = sx + SampledIndex(i, w, sw);
    for (int j = 0; j < h; ++j) {
        int dy = y + j;
        if (dy < 0 || dy >= height_)
            continue;
        int syy = sy + SampledIndex(j, h, sh);
        if (syy < 0 || syy >= src.height_)
            continue;
        const std::uint32_t* srcRow = src.Row(syy);
        std::uint32_t* dstRow = Row(dy);
        for (int i = 0; i < w; ++i) {
            int dx = x + i;
            int sxx = columns[i];
            if (dx < 0 || dx >= width_ || sxx < 0 || sxx >= src.width_)
                continue;
            std::uint32_t value = srcRow[sxx];
            if (monochrome_ && !src.monochrome_)
                value = value == src.bkColor_ ? White : Black;
            else if (!monochrome_ && src.monochrome_)
                value = value != Black ? bkColor_ : textColor_;
            dstRow[dx] = value;
        }
    }
}

void Surface::SetBitsBottomUp(int x, int y, int w, int h, const std::uint32_t* bottomUpRgb) {
    if (!bottomUpRgb || w <= 0 || h <= 0)
        return;
    for (int row = 0; row < h; ++row) {
        int dy = y + row;
        if (dy < 0 || dy >= height_)
            continue;
        // Rows are packed without padding and the last one stored is the top: with h = 3, row 0
        // reads from 2 * w.
        const std::uint32_t* srcRow = bottomUpRgb + static_cast<std::size_t>(h - 1 - row) * w;
        for (int col = 0; col < w; ++col) {
            int dx = x + col;
            if (dx < 0 || dx >= width_)
                continue;
            std::uint32_t v = srcRow[col];
            // 0x00RRGGBB (blue in the low byte) to 0x00BBGGRR.
            Color c = ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
            // Monochrome here means anything but pure Black turns White, with no comparison to
            // bkColor_ as in the block copies.
            Row(dy)[dx] = monochrome_ && c != Black ? White : c;
        }
    }
}

} // namespace platform
