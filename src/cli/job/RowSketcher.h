// The sketch of a picture that arrives row by row, top row first: the window's reduction
// (point sampling of rows and columns) and pattern, one row at a time, each finished result
// row handed to a writer as soon as it is known. Pattern 1 needs the row below a row, so a
// result row follows one source row late. Holds a few rows, whatever the picture's size.
#pragma once

#include "CliOptions.h"
#include "Geometry.h"
#include "ResultWriter.h"

#include <cstdint>
#include <vector>

namespace cli {

class RowSketcher {
public:
    // A width x height picture (both at least 1, as a decoder gives them).
    RowSketcher(int width, int height, const SketchSettings& settings, pictures::RowWriter& writer);

    // The result's size: the reduced size of the picture. Nothing is written when it is
    // empty.
    platform::Size ResultSize() const { return result_; }

    // The next source row: width pixels whose low three bytes are the colour (0x00BBGGRR once
    // the top byte is cleared; the top byte is ignored). False when the writer failed.
    bool Push(const std::uint32_t* row);
    // After the last source row: writes the last result row. False when the writer failed.
    bool Finish();

private:
    bool Emit(const std::int16_t* here, const std::int16_t* below, int y);

    int width_;
    int height_;
    SketchSettings settings_;
    pictures::RowWriter& writer_;
    platform::Size result_;
    std::vector<int> columns_; // source column of each result column
    int sourceRow_ = 0; // the next source row to arrive
    int resultRow_ = 0; // the next result row to sample
    std::vector<std::uint32_t> colours_; // the sampled row, then the result row
    std::vector<std::int16_t> levels_[2];
    int held_ = -1; // index into levels_ of the row waiting for the one below (pattern 1)
};

} // namespace cli
