// The sketch engine over random picture sizes, with the panes resized, refilled or replaced,
// the effect index moved and the run cancelled at random yields; or, in the other half of the
// inputs, a run with quiet yields against the same run made uninterrupted (on several threads
// for a large picture), which must give the same pixels, scan variables and progress count.
// Yields are announced as processing events or not (the input decides; the quiet run's never
// do), and one announced as processing none changes nothing.
//
// The fake window below gives each pane a fresh allocation whenever it changes, so a view
// the engine kept across a yield is a use after free that the address sanitizer reports.
// Checks that every pixel written through the result's view is reported (inside an area
// reported before the next yield or the end of the run), that a run ends as cancelled only
// when asked to, and that a refused run says why.
#include "FuzzCheck.h"
#include "SketchEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Usually small panes; rarely one side at the engine's limit or just past it (a run over
// such a pane takes that many steps, so it must stay rare to keep the fuzzer quick).
int PaneSide(FuzzedDataProvider& input, bool allowLimit) {
    const int pick = input.ConsumeIntegralInRange<int>(0, 63);
    if (pick == 0 && allowLimit)
        return sketch::MaxSketchDimension + input.ConsumeIntegralInRange<int>(0, 1);
    if (pick == 0)
        return sketch::MaxSketchDimension + 1;
    if (pick == 1)
        return 0;
    return input.ConsumeIntegralInRange<int>(1, 40);
}

enum class RunMode {
    Interrupted, // the input drives what happens at each yield
    Quiet, // yields change nothing
    Uninterrupted, // RunsUninterrupted(): no yields expected
};

class FuzzPanes final : public sketch::SketchServices {
public:
    // maxSide: the usual largest side of a pane made at the start.
    FuzzPanes(FuzzedDataProvider& input, sketch::SketchRunState& state, RunMode mode, int maxSide)
        : input_(input)
        , state_(state)
        , mode_(mode) {
        offerSource_ = input_.ConsumeBool();
        offerResult_ = input_.ConsumeBool();
        offerEffectValue_ = input_.ConsumeBool();
        effect_ = input_.ConsumeIntegralInRange<int>(-300, 300);
        int width = PaneSide(input_, true);
        int height = width > 40 ? 1 : PaneSide(input_, true);
        if (height > 40 && width > 1)
            height = 1;
        if (maxSide > 40 && width <= 40 && height <= 40 && input_.ConsumeIntegralInRange<int>(0, 15) == 0) {
            width = input_.ConsumeIntegralInRange<int>(1, maxSide);
            height = input_.ConsumeIntegralInRange<int>(1, maxSide);
        }
        NewSource(width, height);
        if (input_.ConsumeBool())
            NewResult(sourceWidth_, sourceHeight_);
        else
            NewResult(input_.ConsumeIntegralInRange<int>(0, 40), input_.ConsumeIntegralInRange<int>(0, 40));
        if (mode_ == RunMode::Uninterrupted)
            threads_ = input_.ConsumeIntegralInRange<int>(1, 4);
    }

    const std::vector<std::uint32_t>& Result() const { return result_; }

    bool CancelAsked() const { return cancelAsked_; }

    platform::Size SourceSize() override { return { sourceWidth_, sourceHeight_ }; }
    std::int32_t SourcePixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= sourceWidth_ || y >= sourceHeight_)
            return -1;
        return static_cast<std::int32_t>(source_[static_cast<std::size_t>(y) * sourceWidth_ + x]);
    }
    sketch::SourcePixels SourceBuffer() override {
        if (!offerSource_ || source_.empty())
            return {};
        return { source_.data(), sourceWidth_, sourceHeight_, sourceWidth_, generation_ };
    }
    void ClearResult() override {
        std::fill(result_.begin(), result_.end(), platform::White);
        std::fill(reported_.begin(), reported_.end(), platform::White);
    }
    void SetResultPixel(int x, int y, platform::Color colour) override {
        if (x < 0 || y < 0 || x >= resultWidth_ || y >= resultHeight_)
            return;
        result_[static_cast<std::size_t>(y) * resultWidth_ + x] = colour;
        reported_[static_cast<std::size_t>(y) * resultWidth_ + x] = colour;
    }
    sketch::ResultPixels ResultBuffer() override {
        if (!offerResult_ || result_.empty())
            return {};
        return { result_.data(), resultWidth_, resultHeight_, resultWidth_ };
    }
    void ResultChanged(const platform::Rect& area) override { CheckReported(&area); }

    // Every pixel that differs from what was last reported lies inside area (no pixel at all
    // when area is null), after which the result counts as reported.
    void CheckReported(const platform::Rect* area) {
        if (result_.size() > MaxCheckedPixels)
            return; // reported_ is not kept up to date for such a result
        if (result_.empty()
            || std::memcmp(result_.data(), reported_.data(), result_.size() * sizeof result_[0]) == 0)
            return;
        for (int y = 0; y < resultHeight_; ++y)
            for (int x = 0; x < resultWidth_; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * resultWidth_ + x;
                if (result_[i] == reported_[i])
                    continue;
                FUZZ_CHECK(area != nullptr);
                FUZZ_CHECK(x >= area->Left && x < area->Right && y >= area->Top && y < area->Bottom);
                reported_[i] = result_[i];
            }
    }
    int EffectIndex() override { return effect_; }
    const int* EffectIndexValue() override { return offerEffectValue_ ? &effect_ : nullptr; }
    bool RunsUninterrupted() const override { return mode_ == RunMode::Uninterrupted; }
    int WorkerThreads() const override { return threads_; }
    void SetPercentCaption(const std::string& caption) override { FUZZ_CHECK(!caption.empty()); }
    void SetProgressValue(int) override { }
    void SetProgressVisible(bool) override { }
    void SetStartEnabled(bool) override { }
    void SetCancelEnabled(bool) override { }
    void SetClearEnabled(bool) override { }

    bool YieldProcessesEvents() override {
        switch (mode_) {
        case RunMode::Interrupted:
            announcedQuiet_ = input_.remaining_bytes() > 0 && input_.ConsumeBool();
            break;
        case RunMode::Quiet:
            announcedQuiet_ = true;
            break;
        case RunMode::Uninterrupted:
            announcedQuiet_ = false;
            break;
        }
        return !announcedQuiet_;
    }

    void Yield() override {
        const bool quiet = announcedQuiet_;
        announcedQuiet_ = false;
        // Only a yield that processes events lets the window look at the result.
        if (quiet)
            return;
        CheckReported(nullptr);
        if (mode_ != RunMode::Interrupted || input_.remaining_bytes() == 0)
            return;
        switch (input_.ConsumeIntegralInRange<int>(0, 11)) {
        case 0: {
            const int width = PaneSide(input_, false);
            NewSource(width, width > 40 ? 1 : input_.ConsumeIntegralInRange<int>(0, 40));
            break;
        }
        case 1:
            NewSource(sourceWidth_, sourceHeight_); // same size, new picture
            break;
        case 2:
            NewResult(input_.ConsumeIntegralInRange<int>(0, 40), input_.ConsumeIntegralInRange<int>(0, 40));
            break;
        case 3:
            NewResult(sourceWidth_, sourceHeight_);
            break;
        case 4:
            effect_ = input_.ConsumeIntegralInRange<int>(-300, 300);
            break;
        case 5:
            if (input_.ConsumeIntegralInRange<int>(0, 3) == 0) {
                state_.CancelRequested = true;
                cancelAsked_ = true;
            }
            break;
        case 6:
            offerSource_ = !offerSource_;
            break;
        case 7:
            offerResult_ = !offerResult_;
            break;
        default:
            break; // most yields change nothing
        }
    }

private:
    void NewSource(int width, int height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The first pixels from the input, the rest a pattern, so that a large pane does not
        // use up the input the yields read.
        std::uint32_t seed = input_.ConsumeIntegral<std::uint32_t>();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            pixels[i] = (i < 64 ? input_.ConsumeIntegral<std::uint32_t>() : seed >> 8) & 0x00FFFFFFu;
        }
        source_.swap(pixels); // the old pixels are freed now
        sourceWidth_ = width;
        sourceHeight_ = height;
        ++generation_;
    }
    void NewResult(int width, int height) {
        std::vector<std::uint32_t> pixels(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), platform::White);
        reported_ = pixels;
        result_.swap(pixels);
        resultWidth_ = width;
        resultHeight_ = height;
    }

    FuzzedDataProvider& input_;
    sketch::SketchRunState& state_;
    bool offerSource_ = false;
    bool offerResult_ = false;
    RunMode mode_;
    bool offerEffectValue_ = false;
    int threads_ = 1;
    bool cancelAsked_ = false;
    bool announcedQuiet_ = false;
    int effect_ = 10;
    std::vector<std::uint32_t> source_;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<std::uint32_t> result_;
    // The result as of the last report: what the window would show.
    std::vector<std::uint32_t> reported_;
    // Larger results (a side at the limit) are not compared, to keep a run quick.
    static constexpr std::size_t MaxCheckedPixels = 4096;
    int resultWidth_ = 0;
    int resultHeight_ = 0;
};

sketch::SketchResult Run(bool patternOne, FuzzPanes& panes, sketch::SketchRunState& state) {
    const sketch::SketchResult result
        = patternOne ? sketch::SketchPattern1(panes, state) : sketch::SketchPattern2(panes, state);
    panes.CheckReported(nullptr);
    switch (result.Outcome) {
    case sketch::SketchOutcome::Finished:
        FUZZ_CHECK(result.Message.empty());
        break;
    case sketch::SketchOutcome::Cancelled:
        FUZZ_CHECK(panes.CancelAsked());
        FUZZ_CHECK(result.Message.empty());
        break;
    case sketch::SketchOutcome::TooLarge:
        FUZZ_CHECK(!result.Message.empty());
        break;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool patternOne = input.ConsumeBool();
    const bool compare = input.ConsumeBool();
    if (!compare) {
        sketch::SketchRunState state;
        FuzzPanes panes(input, state, RunMode::Interrupted, 40);
        Run(patternOne, panes, state);
        return 0;
    }

    // The same setup twice (the same bytes read the same way), run both ways.
    constexpr int LargeSide = 900; // big enough for several threads
    sketch::SketchRunState stepState;
    FuzzPanes stepPanes(input, stepState, RunMode::Quiet, LargeSide);
    const sketch::SketchResult stepResult = Run(patternOne, stepPanes, stepState);

    FuzzedDataProvider again(data, size);
    again.ConsumeBool();
    again.ConsumeBool();
    sketch::SketchRunState wholeState;
    FuzzPanes wholePanes(again, wholeState, RunMode::Uninterrupted, LargeSide);
    const sketch::SketchResult wholeResult = Run(patternOne, wholePanes, wholeState);

    FUZZ_CHECK(wholeResult.Outcome == stepResult.Outcome);
    FUZZ_CHECK(wholePanes.Result() == stepPanes.Result());
    FUZZ_CHECK(wholeState.X == stepState.X && wholeState.Y == stepState.Y);
    FUZZ_CHECK(wholeState.A == stepState.A && wholeState.B == stepState.B);
    FUZZ_CHECK(wholeState.Colour == stepState.Colour);
    FUZZ_CHECK(wholeState.ProgressCount == stepState.ProgressCount);
    FUZZ_CHECK(wholeState.ProgressTotal == stepState.ProgressTotal);
    return 0;
}
