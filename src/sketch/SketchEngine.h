// The sketch engine: the grey-level routine and the two sketch patterns that turn P(0) into a
// drawing in P(1), one column (and in pattern 1 also one row) per outer step, yielding to the
// event loop at every step.
#pragma once

#include "SketchServices.h"

#include "LargeBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sketch {

// Scan coordinates are 16-bit: a source wider or taller than this is refused.
inline constexpr int MaxSketchDimension = 32767;

// The source's grey levels for a block of neighbouring columns and a block of rows, made from
// the window's source view when a step first needs them and kept while the view shows the same
// picture (same pixels, size, stride and Generation). A picture of up to WholePixels pixels
// has them made whole, once, and kept between runs (two bytes a pixel); a bigger one has them
// made BlockColumns columns and one row at a time, so that the levels take a few hundred
// kilobytes however big the picture is. Only the engine reads or writes them.
struct GreyColumns {
    // The largest picture made whole, and the block width of bigger ones (tests lower both to
    // reach the blocks with small pictures).
    std::int64_t WholePixels = 32'000'000;
    int BlockColumns = 128;
    // Levels of the columns [FirstColumn, FirstColumn + Columns) of Of, column x's Of.Height
    // levels starting at Levels[(x - FirstColumn) * Of.Height]; Columns is 0 when none are made.
    platform::UnfilledLargeBuffer<std::uint8_t> Levels;
    int FirstColumn = 0;
    int Columns = 0;
    // Levels of the rows [FirstRow, FirstRow + Rows) of Of, row y's Of.Width levels starting at
    // RowLevels[(y - FirstRow) * Of.Width]; Rows is 0 when none are made.
    platform::UnfilledLargeBuffer<std::uint8_t> RowLevels;
    int FirstRow = 0;
    int Rows = 0;
    // False when the block holds values whose grey level lies outside 0..255; then its levels
    // are not made, and the engine reads its pixels one by one.
    bool ColumnsUsable = true;
    bool RowsUsable = true;
    SourcePixels Of;
};

// The run variables the window keeps between runs. The window clears CancelRequested before a
// run and sets it to cancel; the engine sets the rest afresh at every run.
struct SketchRunState {
    bool CancelRequested = false;
    std::int32_t ProgressCount = 0;
    std::int32_t ProgressTotal = 0;
    // Scan coordinates and the two grey levels last compared.
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t A = 0;
    std::int16_t B = 0;
    // Pattern 2's colour to set.
    std::uint32_t Colour = 0;
    GreyColumns Grey;
};

enum class SketchOutcome {
    Finished,
    Cancelled,
    // The source is larger than MaxSketchDimension in one direction: refused before any work,
    // or, when it grew that large during a yield, the run ended there, keeping what was drawn.
    TooLarge,
};

struct SketchResult {
    SketchOutcome Outcome = SketchOutcome::Finished;
    // Empty unless Outcome is TooLarge; then a sentence to show the user.
    std::string Message;
};

// Grey level of a colour value: (R + G + B) / 3 rounded to nearest, the channels taken with
// truncating division and a remainder of the dividend's sign. 0..255 for colour >= 0; 0 for
// -1 (the value read outside an image).
constexpr std::int16_t PixelLuminance(std::int32_t colour) {
    std::int32_t r = colour % 256;
    std::int32_t g = (colour / 256) % 256;
    std::int32_t b = (colour / 65536) % 256;
    std::int32_t sum = r + g + b;
    // A third of a whole number is never an exact half, so nearest needs no tie rule.
    return static_cast<std::int16_t>(sum >= 0 ? (sum + 1) / 3 : -((1 - sum) / 3));
}

// PixelLuminance of the low three bytes of value (a plain colour, or a decoder's R, G, B and
// filler byte), in a form that vectorises: (sum + 1) / 3 equals ((sum + 1) * 21846) >> 16 for
// sums up to 765.
constexpr std::uint32_t PlainColourGrey(std::uint32_t value) {
    const std::uint32_t sum = (value & 0xFFu) + ((value >> 8) & 0xFFu) + ((value >> 16) & 0xFFu);
    return ((sum + 1) * 21846u) >> 16;
}

// lblPercent's caption for a percentage: a blank (a minus sign when negative), the digits, "%".
std::string PercentCaption(int percent);

// Pattern 1: black where a pixel's grey level differs from the one below it (column pass) or to
// its right (row pass) by more than the effect index.
SketchResult SketchPattern1(SketchServices& services, SketchRunState& state);
// Pattern 2: white where the grey level is above 111 minus the effect index, else black; the
// bottom row is left at the background.
SketchResult SketchPattern2(SketchServices& services, SketchRunState& state);

} // namespace sketch
