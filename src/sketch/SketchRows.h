// The two patterns one result row at a time, for callers that see the source row by row and
// write each result row once: the window-free runs over a whole picture, and pictures
// sketched while they are decoded. Each row gets the values the column-by-column run gives
// it. Built with full optimisation: the loops are meant to vectorise.
#pragma once

#include <cstdint>

namespace sketch {

// PixelLuminance of each of width colour values.
void GreyRow(const std::uint32_t* colours, int width, std::int16_t* levels);
// The same for values whose low three bytes are the colour and whose top byte is to be
// ignored (a decoder's R, G, B and filler byte): PixelLuminance(value & 0x00FFFFFF).
void GreyRowOfColours(const std::uint32_t* values, int width, std::int16_t* levels);

// The effect index as MarkRow compares with it: differences lie in 0..510, so an effect
// outside -1..511 marks as -1 or 511 does.
int EdgeEffect(int effect);
// 111 - effect as ThresholdRow compares with it: levels lie in -255..255, so a threshold
// outside -256..255 decides as those ends do.
int LevelThreshold(int effect);

// Pattern 1's marks for one result row of `columns` pixels (columns <= width): pixel x turns
// black when its grey level differs by more than effect (from EdgeEffect) from its right-hand
// neighbour's (for x + 1 < width) or, when below is not null, from the level below it. The
// other pixels keep out[x], or are set to background when replace.
void MarkRow(const std::int16_t* here, const std::int16_t* below, int width, int columns, int effect,
    bool replace, std::uint32_t background, std::uint32_t* out);

// Pattern 2's colours for one row: white where the level is above threshold (from
// LevelThreshold), black elsewhere.
void ThresholdRow(const std::int16_t* levels, int columns, int threshold, std::uint32_t* out);

} // namespace sketch
