// Result columns held back as bits, a word per row, and written to the result view a block of
// columns at a time, row by row. Built with full optimisation: the row loops are meant to
// vectorise.
#include "SketchAccess.h"

#include <array>

namespace sketch::detail {

namespace {

constexpr std::array<std::uint32_t, ResultWriter::StageWidth> ColumnBits = [] {
    std::array<std::uint32_t, ResultWriter::StageWidth> bits {};
    for (int j = 0; j < ResultWriter::StageWidth; ++j)
        bits[j] = std::uint32_t { 1 } << j;
    return bits;
}();

// Rows [0, rows) of `columns` staged columns into the view's pixels from firstPixel on, every
// one inside the view. A full block has a fixed trip count, which the optimiser unrolls.
template <bool White> void WriteRow(std::uint32_t word, std::uint32_t* out, int columns) {
    if constexpr (White) {
        for (int j = 0; j < columns; ++j)
            out[j] = (word & ColumnBits[j]) != 0 ? platform::White : platform::Black;
    } else {
        if (word == 0)
            return;
        for (int j = 0; j < columns; ++j)
            out[j] = (word & ColumnBits[j]) != 0 ? platform::Black : out[j];
    }
}

template <bool White>
void WriteBlock(
    const std::uint32_t* words, int columns, int rows, std::uint32_t* firstPixel, std::ptrdiff_t stride) {
    if (columns == ResultWriter::StageWidth)
        for (int y = 0; y < rows; ++y)
            WriteRow<White>(words[y], firstPixel + y * stride, ResultWriter::StageWidth);
    else
        for (int y = 0; y < rows; ++y)
            WriteRow<White>(words[y], firstPixel + y * stride, columns);
}

} // namespace

StagedColumn ResultWriter::StageColumn(int x, int& rows, StagedMeaning meaning) {
    rows = std::min(rows, view_.Height);
    if (view_.Pixels == nullptr || x < 0 || x >= view_.Width || rows <= 0) {
        rows = 0;
        return {};
    }
    if (stagedColumns_ > 0 && (StageFull() || x != stagedFirstX_ + stagedColumns_ || meaning != meaning_))
        WriteStaged();
    if (stagedColumns_ == 0) {
        stagedFirstX_ = x;
        meaning_ = meaning;
        stage_.assign(static_cast<std::size_t>(view_.Height), 0);
    }
    // The stage has a word for each row of the view it was started for; the view holds still
    // while columns are staged, so this only guards against a broken promise.
    rows = std::min(rows, static_cast<int>(stage_.size()));
    stagedRows_[stagedColumns_] = rows;
    return { stage_.data(), ColumnBits[stagedColumns_++] };
}

void ResultWriter::WriteStaged() {
    if (stagedColumns_ == 0)
        return;
    const int columns = stagedColumns_;
    stagedColumns_ = 0;
    int common = stagedRows_[0];
    int most = stagedRows_[0];
    for (int j = 1; j < columns; ++j) {
        common = std::min(common, stagedRows_[j]);
        most = std::max(most, stagedRows_[j]);
    }
    const bool white = meaning_ == StagedMeaning::WhiteOrBlack;
    // The view the columns were staged for is the one still held: only a yield that processes
    // events may change it, and the stage is written before such a yield. Should the view
    // differ anyway, what falls outside it is dropped, as Set() drops it.
    int done = 0;
    if (view_.Pixels != nullptr)
        services_.ResultAboutToChange({ stagedFirstX_, 0, stagedFirstX_ + columns, most });
    if (view_.Pixels != nullptr && stagedFirstX_ >= 0 && stagedFirstX_ + columns <= view_.Width
        && common <= view_.Height) {
        std::uint32_t* first = view_.Pixels + stagedFirstX_;
        if (white)
            WriteBlock<true>(stage_.data(), columns, common, first, view_.Stride);
        else
            WriteBlock<false>(stage_.data(), columns, common, first, view_.Stride);
        done = common;
    }
    const bool wrote = wrote_;
    for (int j = 0; j < columns; ++j)
        for (int y = done; y < stagedRows_[j]; ++y) {
            const bool on = (stage_[static_cast<std::size_t>(y)] & ColumnBits[j]) != 0;
            if (white)
                Set(stagedFirstX_ + j, y, on ? platform::White : platform::Black);
            else if (on)
                Set(stagedFirstX_ + j, y, platform::Black);
        }
    wrote_ = wrote;
    AddChanged({ stagedFirstX_, 0, stagedFirstX_ + columns, most });
}

void ResultWriter::AddChanged(const platform::Rect& area) {
    if (changed_.Right <= changed_.Left) {
        changed_ = area;
        return;
    }
    changed_.Left = std::min(changed_.Left, area.Left);
    changed_.Top = std::min(changed_.Top, area.Top);
    changed_.Right = std::max(changed_.Right, area.Right);
    changed_.Bottom = std::max(changed_.Bottom, area.Bottom);
}

void ResultWriter::Flush() {
    WriteStaged();
    if (changed_.Right > changed_.Left) {
        services_.ResultChanged(changed_);
        changed_ = {};
    }
}

} // namespace sketch::detail
