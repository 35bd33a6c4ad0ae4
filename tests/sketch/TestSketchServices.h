// A stand-in for the window behind the sketch engine: two in-memory panes, a settable effect
// index, and a log of every call the engine makes. Resizing a pane reallocates its pixels, so
// a view the engine kept past a yield would be caught by the address sanitizer.
#pragma once

#include "SketchServices.h"

#include <functional>
#include <string>
#include <vector>

namespace sketch::test {

class TestSketchServices : public SketchServices {
public:
    // Which fast views the pane offers.
    bool OfferSourceBuffer = false;
    bool OfferResultBuffer = false;
    // Whether the effect index is offered as a variable (then EffectReads stays 0).
    bool OfferEffectValue = false;

    // What RunsUninterrupted() and WorkerThreads() answer.
    bool Uninterrupted = false;
    int Threads = 1;
    // The result is the source itself (ResultReplacesSource()): the result view is the source's
    // and ClearResult() leaves it alone.
    bool ReplaceSource = false;

    int Effect = 10;
    // Called at every EffectIndex() read, before the value is returned (may change Effect).
    std::function<void(long readIndex)> OnEffectRead;
    // Called inside Yield() with the 1-based step number, only in yields that process events.
    std::function<void(int step)> OnYield;
    // Which yields process events, by 1-based step; all of them when empty.
    std::function<bool(int step)> ProcessesEvents;
    // Log of the calls, one text per call (pixel reads and writes are not logged).
    std::vector<std::string> Log;
    long EffectReads = 0;
    int Yields = 0;
    platform::Color Background = platform::White;

    std::vector<std::uint32_t> Source;
    int SourceWidth = 0;
    int SourceHeight = 0;
    std::uint64_t SourceGeneration = 1;

    std::vector<std::uint32_t> Result;
    int ResultWidth = 0;
    int ResultHeight = 0;

    // Sets the source from rows of grey levels (each an RGB grey).
    void SetGreySource(const std::vector<std::vector<int>>& rows) {
        std::vector<std::uint32_t> pixels;
        for (const auto& row : rows)
            for (int g : row)
                pixels.push_back(platform::Rgb(g, g, g));
        SetSource(static_cast<int>(rows.empty() ? 0 : rows[0].size()), static_cast<int>(rows.size()), pixels);
    }
    void SetSource(int width, int height, const std::vector<std::uint32_t>& pixels) {
        // Always a new allocation, the old one freed: a view kept past a yield reads freed memory.
        std::vector<std::uint32_t>(pixels.begin(), pixels.end()).swap(Source);
        SourceWidth = width;
        SourceHeight = height;
        ++SourceGeneration;
    }
    void ResizeResult(int width, int height) {
        std::vector<std::uint32_t>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Background)
            .swap(Result);
        ResultWidth = width;
        ResultHeight = height;
    }
    // Both panes the same size, the result cleared.
    void MatchResultToSource() { ResizeResult(SourceWidth, SourceHeight); }

    std::uint32_t ResultAt(int x, int y) const {
        return Result[static_cast<std::size_t>(y) * ResultWidth + x];
    }
    // The result as rows of characters: '.' background, '#' black, 'o' white, '?' anything else.
    std::vector<std::string> ResultPicture() const {
        std::vector<std::string> rows;
        for (int y = 0; y < ResultHeight; ++y) {
            std::string row;
            for (int x = 0; x < ResultWidth; ++x) {
                std::uint32_t c = ResultAt(x, y);
                row += c == Background ? '.' : c == platform::Black ? '#' : c == platform::White ? 'o' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Log entries other than the progress bookkeeping.
    std::vector<std::string> Steps(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : Log)
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry.substr(prefix.size()));
        return found;
    }

    platform::Size SourceSize() override { return { SourceWidth, SourceHeight }; }
    std::int32_t SourcePixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= SourceWidth || y >= SourceHeight)
            return -1;
        return static_cast<std::int32_t>(Source[static_cast<std::size_t>(y) * SourceWidth + x]);
    }
    SourcePixels SourceBuffer() override {
        if (!OfferSourceBuffer || Source.empty())
            return {};
        return { Source.data(), SourceWidth, SourceHeight, SourceWidth, SourceGeneration };
    }
    void ClearResult() override {
        Log.push_back("ClearResult");
        if (!ReplaceSource)
            std::fill(Result.begin(), Result.end(), Background);
    }
    void SetResultPixel(int x, int y, platform::Color colour) override {
        if (x < 0 || y < 0 || x >= ResultWidth || y >= ResultHeight)
            return;
        Result[static_cast<std::size_t>(y) * ResultWidth + x] = colour;
    }
    ResultPixels ResultBuffer() override {
        if (ReplaceSource)
            return { Source.data(), SourceWidth, SourceHeight, SourceWidth };
        if (!OfferResultBuffer || Result.empty())
            return {};
        return { Result.data(), ResultWidth, ResultHeight, ResultWidth };
    }
    void ResultChanged(const platform::Rect& area) override { Changed.push_back(area); }
    std::vector<platform::Rect> Changed;

    const int* EffectIndexValue() override { return OfferEffectValue ? &Effect : nullptr; }
    int EffectIndex() override {
        if (OnEffectRead)
            OnEffectRead(EffectReads);
        ++EffectReads;
        return Effect;
    }
    void SetPercentCaption(const std::string& caption) override { Log.push_back("Caption:" + caption); }
    void SetProgressValue(int value) override { Log.push_back("Value:" + std::to_string(value)); }
    void SetProgressVisible(bool visible) override { Log.push_back(visible ? "Bar:shown" : "Bar:hidden"); }
    void SetStartEnabled(bool enabled) override {
        Log.push_back(std::string("Start:") + (enabled ? "on" : "off"));
    }
    void SetCancelEnabled(bool enabled) override {
        Log.push_back(std::string("Cancel:") + (enabled ? "on" : "off"));
    }
    void SetClearEnabled(bool enabled) override {
        Log.push_back(std::string("Clear:") + (enabled ? "on" : "off"));
    }
    bool RunsUninterrupted() const override { return Uninterrupted; }
    int WorkerThreads() const override { return Threads; }
    bool ResultReplacesSource() const override { return ReplaceSource; }
    platform::Color ResultBackground() const override { return Background; }
    bool YieldProcessesEvents() override {
        asked_ = true;
        answer_ = !ProcessesEvents || ProcessesEvents(Yields + 1);
        return answer_;
    }
    void Yield() override {
        Log.push_back("Yield");
        ++Yields;
        // A yield the engine was told is quiet keeps to that.
        const bool processes = asked_ ? answer_ : !ProcessesEvents || ProcessesEvents(Yields);
        asked_ = false;
        if (processes && OnYield)
            OnYield(Yields);
    }

private:
    bool asked_ = false;
    bool answer_ = true;
};

} // namespace sketch::test
