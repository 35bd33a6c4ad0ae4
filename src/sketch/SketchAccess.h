// The engine's own access to the panes and the steps both patterns share. Internal to the
// engine.
//
// Source and result are reached through the windows' fast views when offered, else pixel by
// pixel through the services. Both are asked for afresh after every yield, so a pane resized or
// replaced meanwhile is never read or written out of its bounds.
#pragma once

#include "SketchEngine.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace sketch::detail {

class SourceReader {
public:
    explicit SourceReader(SketchServices& services)
        : services_(services) { }

    // Takes the source view again; call at the start and after every yield.
    void Refresh();

    // The colour at (x, y); -1 outside.
    std::int32_t Pixel(int x, int y) const {
        if (view_.Pixels == nullptr)
            return services_.SourcePixel(x, y);
        if (x < 0 || y < 0 || x >= view_.Width || y >= view_.Height)
            return -1;
        return static_cast<std::int32_t>(view_.Pixels[y * view_.Stride + x]);
    }

    // Grey levels of column x, top to bottom, and how many there are; null when the source offers
    // no view or x is outside it (then use Pixel()).
    const std::uint8_t* LuminanceColumn(int x, int& rows);

    // Row y of the source's pixels and its width; null as for LuminanceColumn.
    const std::uint32_t* Row(int y, int& width) const;

private:
    SketchServices& services_;
    SourcePixels view_;
    // Grey levels of the viewed source, column by column, made when a column pass first needs
    // them and kept while the view stays the same picture.
    std::vector<std::uint8_t> columns_;
    bool columnsValid_ = false;
    SourcePixels columnsOf_;
};

class ResultWriter {
public:
    explicit ResultWriter(SketchServices& services)
        : services_(services) { }

    // Takes the result view again; call at the start and after every yield.
    void Refresh() { view_ = services_.ResultBuffer(); }

    void Set(int x, int y, platform::Color colour) {
        if (view_.Pixels == nullptr) {
            services_.SetResultPixel(x, y, colour);
            return;
        }
        if (x < 0 || y < 0 || x >= view_.Width || y >= view_.Height)
            return;
        view_.Pixels[y * view_.Stride + x] = colour;
        Touch(x, y);
    }

    // Reports what was written through the view since the last report.
    void Flush();

private:
    void Touch(int x, int y) {
        if (changed_.Right <= changed_.Left) {
            changed_ = { x, y, x + 1, y + 1 };
            return;
        }
        changed_.Left = std::min(changed_.Left, x);
        changed_.Top = std::min(changed_.Top, y);
        changed_.Right = std::max(changed_.Right, x + 1);
        changed_.Bottom = std::max(changed_.Bottom, y + 1);
    }

    SketchServices& services_;
    ResultPixels view_;
    platform::Rect changed_;
};

// A checked dimension: the value when it fits the scan coordinates, else empty. A negative size
// counts as 0.
std::optional<int> ScanDimension(int value);

SketchResult TooLargeResult();

// The common start: buttons, progress bar, cleared result, progress figures.
void CommonStart(SketchServices& services, SketchRunState& state, std::int32_t progressTotal);

// One outer step's bookkeeping: report the writes, count, show the percentage, yield, take the
// views again. Returns false when the run is to end because of a cancel.
bool OuterStep(SketchServices& services, SketchRunState& state, SourceReader& source, ResultWriter& result);

} // namespace sketch::detail
