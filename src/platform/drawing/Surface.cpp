/*
 * Draws fills, outlines, lines and inversions straight into a row-by-row pixel buffer. Row does no
 * bounds check, so each drawing operation clips to Bounds or tests its coordinates before it
 * writes. The drawing calls cut colours to 24 bits, and on a monochrome surface store anything but
 * Black as White. The resize methods change the buffer and its dimensions together, because the
 * width is also the stride. Pattern fills take their colours from the text and background state,
 * and MoveTo and LineTo share the current position.
 */
#include "Surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

Surface::Surface(int width, int height, bool monochrome)
    : monochrome_(monochrome) {
    Resize(width, height, White);
}

void Surface::Resize(int width, int height, Color fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, monochrome_ && fill != Black ? White : fill);
}

void Surface::ResizeKeep(int width, int height, Color fill) {
    const int newWidth = std::max(width, 0);
    const int newHeight = std::max(height, 0);
    const Color value = monochrome_ && fill != Black ? White : fill;
    // Each pixel of the new buffer is written once: the kept part copied, the rest filled.
    UnfilledLargeBuffer<std::uint32_t> next;
    next.resize(static_cast<std::size_t>(newWidth) * newHeight);
    const int copyWidth = std::min(width_, newWidth);
    // With no columns to keep, the row loop is skipped and the last fill covers the whole buffer.
    // Growing 4 x 3 to 6 x 5 copies 4 and fills 2 pixels in each of three rows, then fills the
    // remaining 12.
    const int copyHeight = copyWidth > 0 ? std::min(height_, newHeight) : 0;
    for (int y = 0; y < copyHeight; ++y) {
        std::uint32_t* row = next.data() + static_cast<std::size_t>(y) * newWidth;
        std::memcpy(row, Row(y), sizeof(std::uint32_t) * copyWidth);
        std::fill(row + copyWidth, row + newWidth, value);
    }
    std::fill(
        next.data() + static_cast<std::size_t>(copyHeight) * newWidth, next.data() + next.size(), value);
    // The members change only now, since Row(y) in the loop above needs the old width as its
    // stride.
    pixels_ = std::move(next);
    width_ = newWidth;
    height_ = newHeight;
}

void Surface::ResizeUnfilled(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    if (count > pixels_.capacity()) {
        // A fresh buffer: growing the old one would copy pixels that are not wanted.
        UnfilledLargeBuffer<std::uint32_t> next;
        next.resize(count);
        pixels_ = std::move(next);
    } else {
        // Within the capacity nothing is reallocated, and the allocator leaves added elements
        // unwritten. Old values stay in memory but fall at other coordinates if the width changed.
        pixels_.resize(count);
    }
}

Color Surface::SetTextColor(Color c) {
    Color previous = textColor_;
    textColor_ = c & 0xFFFFFFu;
    return previous;
}

Color Surface::SetBkColor(Color c) {
    Color previous = bkColor_;
    bkColor_ = c & 0xFFFFFFu;
    return previous;
}

std::int64_t Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return -1;
    // The unsigned 32-bit value widens without a sign, so no stored pixel can be mistaken for -1.
    return Row(y)[x];
}

void Surface::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    c &= 0xFFFFFFu;
    Row(y)[x] = monochrome_ && c != Black ? White : c;
}

void Surface::Clear(Color c) {
    FillRect(Bounds(), c);
}

void Surface::FillRect(const Rect& r, Color c) {
    Rect clip = r.Intersected(Bounds());
    if (clip.IsEmpty())
        return;
    c &= 0xFFFFFFu;
    if (monochrome_ && c != Black)
        c = White;
    for (int y = clip.Top; y < clip.Bottom; ++y)
        std::fill(Row(y) + clip.Left, Row(y) + clip.Right, c);
}

void Surface::FillRect(const Rect& r, const PatternBrush& brush) {
    // No empty test is needed: an empty intersection comes back as all zeros and neither loop
    // runs.
    Rect clip = r.Intersected(Bounds());
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        std::uint8_t bits = brush.Rows[y & 7];
        std::uint32_t* row = Row(y);
        for (int x = clip.Left; x < clip.Right; ++x) {
            // The leftmost pixel is the top bit, so x = 10 gives x & 7 = 2 and reads bit 5.
            bool one = (bits >> (7 - (x & 7))) & 1;
            Color c = one ? bkColor_ : textColor_;
            row[x] = monochrome_ && c != Black ? White : c;
        }
    }
}

void Surface::FrameRect(const Rect& r, Color c) {
    if (r.IsEmpty())
        return;
    // The four strips overlap at the corners, which is harmless because they store the same
    // colour. Each strip is clipped by itself, so a side outside the surface disappears instead of
    // moving to the border.
    FillRect({ r.Left, r.Top, r.Right, r.Top + 1 }, c);
    FillRect({ r.Left, r.Bottom - 1, r.Right, r.Bottom }, c);
    FillRect({ r.Left, r.Top, r.Left + 1, r.Bottom }, c);
    FillRect({ r.Right - 1, r.Top, r.Right, r.Bottom }, c);
}

void Surface::InvertRect(const Rect& r) {
    Rect clip = r.Intersected(Bounds());
    for (int y = clip.Top; y < clip.Bottom; ++y)
        for (int x = clip.Left; x < clip.Right; ++x)
            Row(y)[x] ^= 0xFFFFFFu;
}

void Surface::MoveTo(int x, int y) {
    position_ = { x, y };
}

void Surface::LineTo(int x, int y, Color pen) {
    // Bresenham from the current position; the end point is not drawn.
    int x0 = position_.X;
    int y0 = position_.Y;
    int dx = std::abs(x - x0);
    int dy = -std::abs(y - y0);
    int sx = x0 < x ? 1 : -1;
    int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, pen);
        // Both tests use this one copy of the error, so a single pass can step in x and y
        // together. From (0, 0) to (3, 1) err starts at 2 and the pixels drawn are (0, 0), (1, 0)
        // and (2, 1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    position_ = { x, y };
}

void Surface::DrawFocusRect(const Rect& r) {
    if (r.IsEmpty())
        return;
    auto invert = [&](int x, int y) {
        if (((x + y) & 1) == 0 && x >= 0 && y >= 0 && x < width_ && y < height_)
            Row(y)[x] ^= 0xFFFFFFu;
    };
    for (int x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        // A rectangle one row high has the same top and bottom line; inverting it twice would
        // restore the pixels. The column test below does the same for a width of one.
        if (r.Bottom - 1 != r.Top)
            invert(x, r.Bottom - 1);
    }
    // The corner rows are left out because the horizontal pass has already inverted them.
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 != r.Left)
            invert(r.Right - 1, y);
    }
}

} // namespace platform
