// A raster with the drawing state of a device context, and the drawing operations the
// controls and panes use, each exact to the pixel.
//
// Pixels are 32-bit 0x00BBGGRR values, rows top-down, no padding (stride = width). A
// monochrome surface holds only Black (bit 0) and White (bit 1). Every operation clips to
// the surface; coordinates outside draw nothing and never fail. Rectangles are half-open.
#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "LargeBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An 8x8 one-bit pattern: row r is Rows[r], leftmost pixel in the most significant bit.
// Filling with it maps 0 bits to the surface's text colour and 1 bits to its background
// colour; the pattern is aligned to the surface origin (pixel (x, y) uses row y & 7, bit x & 7).
struct PatternBrush {
    std::array<std::uint8_t, 8> Rows {};
};

enum class StretchMode { BlackOnWhite = 1, WhiteOnBlack = 2, ColorOnColor = 3, Halftone = 4 };
enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// 3D edge kinds and flags, with the desktop platform's numbers.
enum EdgeFlags : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, // 5
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER, // 10
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, // 6
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER, // 9
};
enum BorderFlags : unsigned {
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// Scroll-arrow frame control: direction in the low bits plus state flags.
enum ScrollArrowFlags : unsigned {
    DFCS_SCROLLUP = 0,
    DFCS_SCROLLDOWN = 1,
    DFCS_SCROLLLEFT = 2,
    DFCS_SCROLLRIGHT = 3,
    DFCS_INACTIVE = 0x100,
    DFCS_PUSHED = 0x200,
    DFCS_FLAT = 0x4000,
};

// Text drawing flags (a subset of the desktop platform's, with its numbers). DT_LEFT is the
// absence of DT_CENTER and DT_RIGHT.
enum TextFlags : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, bool monochrome = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsMonochrome() const { return monochrome_; }
    Rect Bounds() const { return { 0, 0, width_, height_ }; }

    // Resizes to width x height (negative counts as 0); content is cleared to fill.
    void Resize(int width, int height, Color fill = White);
    // Resizes keeping the overlapping top-left content; new pixels take fill.
    void ResizeKeep(int width, int height, Color fill = White);
    // Resizes to width x height (negative counts as 0) without writing the pixels: their
    // values are undefined until drawn. For a surface that is drawn whole before it is read,
    // where filling a big one first would cost as much as drawing it.
    void ResizeUnfilled(int width, int height);

    // Raw pixel memory: Width() * Height() values, rows top-down.
    std::uint32_t* Bits() { return pixels_.data(); }
    const std::uint32_t* Bits() const { return pixels_.data(); }

    // Drawing state.
    Color TextColor() const { return textColor_; }
    Color SetTextColor(Color c); // returns the previous colour
    Color BkColor() const { return bkColor_; }
    Color SetBkColor(Color c); // returns the previous colour
    BackgroundMode BkMode() const { return bkMode_; }
    void SetBkMode(BackgroundMode mode) { bkMode_ = mode; }
    StretchMode GetStretchMode() const { return stretchMode_; }
    void SetStretchMode(StretchMode mode) { stretchMode_ = mode; }
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font) { font_ = font; }

    // The pixel at (x, y) as a colour value, or -1 outside the surface.
    std::int64_t GetPixel(int x, int y) const;
    // Sets one pixel; outside the surface nothing happens. On a monochrome surface any
    // colour but Black stores White.
    void SetPixel(int x, int y, Color c);

    // Fills the whole surface.
    void Clear(Color c);
    void FillRect(const Rect& r, Color c);
    void FillRect(const Rect& r, const PatternBrush& brush);
    // One-pixel outline just inside r: columns Left and Right-1, rows Top and Bottom-1.
    void FrameRect(const Rect& r, Color c);
    // Inverts every pixel of r (XOR 0xFFFFFF).
    void InvertRect(const Rect& r);

    // Pen lines one pixel wide; LineTo draws from the current position towards (x, y) with
    // the end point itself not drawn, then makes (x, y) the current position.
    void MoveTo(int x, int y);
    void LineTo(int x, int y, Color pen);
    Point CurrentPosition() const { return position_; }

    // 3D edges in the system's 3D colours. edge: EdgeFlags; flags: BorderFlags.
    // Rings, outside in, each one pixel wide on the sides named in flags:
    //   raised outer: top-left 3D light, bottom-right dark shadow
    //   raised inner: top-left highlight, bottom-right shadow
    //   sunken outer: top-left shadow, bottom-right highlight
    //   sunken inner: top-left dark shadow, bottom-right 3D light
    // BF_SOFT swaps the top-left colours between the rings (raised: outer highlight, inner 3D
    // light; sunken: outer dark shadow, inner shadow). Within a ring the top and left lines
    // are drawn first, then the bottom line over the full width and the right line over the
    // full height, so the bottom-right colour owns the top-right and bottom-left corners.
    // After each ring the rectangle shrinks by one on the sides drawn. A ring whose raised
    // and sunken bits are both set, or neither, takes no pixel; an inner ring alone is drawn
    // at the outermost position. BF_FLAT draws the outer ring in shadow and the inner ring in
    // button face on all sides; BF_MONO draws the outer ring in window frame and the inner
    // ring in window colour. BF_MIDDLE fills what is left inside with button face (window
    // colour with BF_MONO). Returns the rectangle inside the rings when BF_ADJUST is set,
    // else r unchanged.
    Rect DrawEdge(Rect r, unsigned edge, unsigned flags);

    // The classic scroll-arrow button (DrawFrameControl with DFC_SCROLL) filling r.
    // Direction DFCS_SCROLLUP..RIGHT in the low two bits. Face in button face; border
    // EDGE_RAISED on all sides, or a one-pixel shadow frame with DFCS_PUSHED or DFCS_FLAT.
    // The glyph is a solid triangle in button text colour (black): with s = min(width,
    // height), its depth is t = (s - 4) / 3 (truncated) and its base 2t - 1, so a 16 x 16
    // box gets a 7-wide, 4-deep arrow; boxes under 7 pixels get no glyph. The triangle's
    // bounding box sits at left + (width - boxWidth) / 2, top + (height - boxHeight) / 2
    // (truncated), moved one pixel right and down with DFCS_PUSHED. DFCS_INACTIVE draws
    // the glyph in shadow over a highlight copy one pixel right and down.
    void DrawScrollArrow(const Rect& r, unsigned flags);

    // Block copy of w x h pixels from src (sx, sy) to this surface at (x, y), SRCCOPY, with
    // the platform's rules for monochrome: colour to monochrome gives 1 (White) where the
    // source pixel equals the source's background colour, else 0; monochrome to colour gives
    // this surface's background colour for 1 bits and its text colour for 0 bits. src may be
    // this surface: an overlapping copy reads the pixels as they were before it.
    void BitBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy);

    // Stretch copy of the source rectangle (sx, sy, sw, sh) onto (x, y, w, h) with the
    // current stretch mode. Only ColorOnColor's point sampling is exact: destination column
    // i takes source column sx + SampledIndex(i, w, sw) (ReductionRules.h), rows alike; no
    // blending. A zero or negative size draws nothing. Other modes sample the same way. src
    // may be this surface, as for BitBlt.
    void StretchBlt(int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh);

    // One-to-one copy of a bottom-up 32-bit device-independent pixel buffer (the first
    // buffer row is the bottom row of the image) of w x h, each value 0x00RRGGBB, placed
    // with its top-left corner at (x, y).
    void SetBitsBottomUp(int x, int y, int w, int h, const std::uint32_t* bottomUpRgb);

    // One line of text in the current font and text colour, drawn with QPainter on this
    // surface's memory without antialiasing. Horizontal placement: DT_LEFT (default),
    // DT_CENTER or DT_RIGHT within r; with DT_SINGLELINE, DT_VCENTER centres the line
    // vertically, otherwise the line sits at the top. Centring truncates (Left + (width -
    // textWidth) / 2). Unless DT_NOCLIP, everything drawn is clipped to r. Unless
    // DT_NOPREFIX, '&' is not drawn and marks the next character, and the first character so
    // marked (the access key) is underlined; "&&" draws one '&'; a trailing '&' draws
    // nothing. Opaque background mode fills the line's box with the background colour first;
    // transparent mode draws glyphs only. UTF-8 text. With DT_CALCRECT nothing is drawn.
    void DrawText(const std::string& text, const Rect& r, unsigned flags);

    // The box DrawText fills for the line: its width the text's advance, its height the
    // font's line height, placed in r by the same flags.
    Rect MeasureText(const std::string& text, const Rect& r, unsigned flags) const;

    // The dotted focus rectangle: the one-pixel outline of r with every pixel where
    // (x + y) is even inverted.
    void DrawFocusRect(const Rect& r);

private:
    int width_ = 0;
    int height_ = 0;
    bool monochrome_ = false;
    // Filled only where an operation says so: see ResizeUnfilled.
    UnfilledLargeBuffer<std::uint32_t> pixels_;
    Color textColor_ = Black;
    Color bkColor_ = White;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
    StretchMode stretchMode_ = StretchMode::BlackOnWhite;
    Font font_;
    Point position_;

    std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
};

} // namespace platform
