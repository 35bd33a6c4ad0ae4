/*
 * Turns source rows into sketched result rows as they arrive. Push drops the rows the reduction
 * skips, converts the others to grey levels and passes them to Emit, which writes one result row.
 * Pattern 1 compares a row with the next, so two level buffers take turns and Finish must be
 * called after the last Push to write the row still held.
 */
#include "RowSketcher.h"

#include "Color.h"
#include "DisplayReduction.h"
#include "ReductionRules.h"
#include "SketchRows.h"

#include <algorithm>

namespace cli {

RowSketcher::RowSketcher(int width, int height, const SketchSettings& settings, pictures::RowWriter& writer)
    : width_(width)
    , height_(height)
    , settings_(settings)
    , writer_(writer)
    , result_(ReducedSize(width, height, settings.Reduce)) {
    columns_.resize(static_cast<std::size_t>(std::max(result_.Width, 0)));
    for (int i = 0; i < result_.Width; ++i)
        columns_[i] = platform::SampledIndex(i, result_.Width, width);
    colours_.resize(columns_.size());
    for (auto& levels : levels_)
        levels.resize(columns_.size());
}

bool RowSketcher::Push(const std::uint32_t* row) {
    const int y = sourceRow_++;
    // The height is tested first, so SampledIndex is not asked about an empty result.
    if (resultRow_ >= result_.Height || result_.Width == 0
        || y != platform::SampledIndex(resultRow_, result_.Height, height_))
        return true;
    const int at = resultRow_++;
    // The buffer not held: overwriting the held one would lose the row still to be compared.
    const int slot = held_ == 0 ? 1 : 0;
    if (result_.Width == width_) {
        sketch::GreyRowOfColours(row, result_.Width, levels_[slot].data());
    } else {
        for (int i = 0; i < result_.Width; ++i)
            colours_[i] = row[columns_[i]];
        sketch::GreyRowOfColours(colours_.data(), result_.Width, levels_[slot].data());
    }
    if (settings_.Pattern == 2)
        return Emit(levels_[slot].data(), nullptr, at);
    // Pattern 1: this row completes the one above it, and waits for its own row below.
    const int above = held_;
    held_ = slot;
    // With three result rows, the first sampled row writes nothing, the second writes row 0, the
    // third row 1, and Finish writes row 2.
    return above < 0 || Emit(levels_[above].data(), levels_[slot].data(), at - 1);
}

bool RowSketcher::Finish() {
    // When no row was sampled, held_ is still -1 and nothing is written.
    if (settings_.Pattern == 1 && held_ >= 0) {
        const int last = held_;
        held_ = -1;
        return Emit(levels_[last].data(), nullptr, result_.Height - 1);
    }
    return true;
}

// The result overwrites colours_, whose sampled pixels are no longer needed once their grey levels
// are in levels_.
bool RowSketcher::Emit(const std::int16_t* here, const std::int16_t* below, int y) {
    const int width = result_.Width;
    if (settings_.Pattern == 2) {
        // The bottom row is never compared and keeps the background.
        if (y == result_.Height - 1)
            std::fill(colours_.begin(), colours_.end(), platform::White);
        else
            sketch::ThresholdRow(here, width, sketch::LevelThreshold(settings_.Effect), colours_.data());
    } else {
        sketch::MarkRow(here, below, width, width, sketch::EdgeEffect(settings_.Effect), true,
            platform::White, colours_.data());
    }
    return writer_.WriteRow(colours_.data());
}

} // namespace cli
