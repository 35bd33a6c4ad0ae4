// Both sketch patterns over photograph-sized pictures through the window's fast views, with a
// yield that does nothing, next to a plain copy of the same pixel buffer. At the end each
// pattern's time is printed as a multiple of the copy's from the same run. "FirstRun" makes
// the grey levels afresh in every run; the plain names keep them, as later runs on the same
// picture do. Pattern 2 is also run with the window's cadence of event passes (one a
// millisecond, before each of which the engine writes out the columns it holds back) and with
// a pass at every step, where every column is written on its own.
#include "SketchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LargeBuffer.h"

namespace {

// A photograph-like picture: smooth colour gradients with noise on top.
platform::LargeBuffer<std::uint32_t> MakePhoto(int width, int height) {
    platform::LargeBuffer<std::uint32_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = static_cast<double>(x) / width;
            double v = static_cast<double>(y) / height;
            int r = static_cast<int>(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + noise(random);
            int g = static_cast<int>(128 + 90 * std::cos(4.0 * v - 3.0 * u)) + noise(random);
            int b = static_cast<int>(255 * u * v) + noise(random);
            pixels[static_cast<std::size_t>(y) * width + x]
                = platform::Rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    return pixels;
}

// The window as the engine sees it, with both fast views and an event loop with nothing to do.
class BenchServices : public sketch::SketchServices {
public:
    BenchServices(int width, int height)
        : width_(width)
        , height_(height)
        , source_(MakePhoto(width, height))
        , result_(source_.size(), platform::White) { }
    platform::Size SourceSize() override { return { width_, height_ }; }
    std::int32_t SourcePixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return -1;
        return static_cast<std::int32_t>(source_[static_cast<std::size_t>(y) * width_ + x]);
    }
    sketch::SourcePixels SourceBuffer() override { return { source_.data(), width_, height_, width_, 1 }; }
    void ClearResult() override { std::fill(result_.begin(), result_.end(), platform::White); }
    void SetResultPixel(int x, int y, platform::Color colour) override {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            result_[static_cast<std::size_t>(y) * width_ + x] = colour;
    }
    sketch::ResultPixels ResultBuffer() override { return { result_.data(), width_, height_, width_ }; }
    int EffectIndex() override { return effect_; }
    const int* EffectIndexValue() override { return &effect_; }
    void SetPercentCaption(const std::string& caption) override { benchmark::DoNotOptimize(caption.data()); }
    void SetProgressValue(int) override { }
    void SetProgressVisible(bool) override { }
    void SetStartEnabled(bool) override { }
    void SetCancelEnabled(bool) override { }
    void SetClearEnabled(bool) override { }
    // The yield does nothing, so it processes no events unless told to act as the window's,
    // which runs an event pass at most once a millisecond, or as one with a pass at every step.
    bool YieldProcessesEvents() override {
        switch (events_) {
        case Events::None:
            return false;
        case Events::EveryStep:
            return true;
        case Events::EveryMillisecond:
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPass_ < std::chrono::milliseconds(1))
            return false;
        lastPass_ = now;
        return true;
    }
    void Yield() override { }
    bool RunsUninterrupted() const override { return uninterrupted_; }
    int WorkerThreads() const override { return threads_; }
    // Runs as the command-line companion does, the result made whole on `threads` threads.
    void RunWhole(bool whole, int threads) {
        uninterrupted_ = whole;
        threads_ = threads;
    }
    enum class Events { None, EveryMillisecond, EveryStep };
    void SetEvents(Events events) { events_ = events; }

    const platform::LargeBuffer<std::uint32_t>& Source() const { return source_; }
    platform::LargeBuffer<std::uint32_t>& Result() { return result_; }

private:
    int width_;
    int height_;
    int effect_ = 20;
    bool uninterrupted_ = false;
    int threads_ = 1;
    Events events_ = Events::None;
    std::chrono::steady_clock::time_point lastPass_;
    // Stored as the window's panes store pictures.
    platform::LargeBuffer<std::uint32_t> source_;
    platform::LargeBuffer<std::uint32_t> result_;
};

BenchServices& Services(int width, int height) {
    static std::map<std::pair<int, int>, BenchServices*> made;
    auto& services = made[{ width, height }];
    if (!services)
        services = new BenchServices(width, height);
    return *services;
}

void Copy(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::copy(services.Source().begin(), services.Source().end(), services.Result().begin());
        benchmark::ClobberMemory();
    }
}

// Writing the same buffer column by column: what writing a row-major pane one column per step
// costs, which the engine avoids between event passes by holding columns back.
void ColumnOrderFill(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::uint32_t* out = services.Result().data();
    for (auto _ : state) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                out[static_cast<std::size_t>(y) * width + x] = platform::Black;
        benchmark::ClobberMemory();
    }
}

// A first run on a picture: the grey levels are made afresh each time.
void PatternOneFirstRun(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        sketch::SketchRunState run;
        sketch::SketchPattern1(services, run);
        benchmark::ClobberMemory();
    }
}

void PatternTwoFirstRun(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        sketch::SketchRunState run;
        sketch::SketchPattern2(services, run);
        benchmark::ClobberMemory();
    }
}

// Later runs on the same picture keep its grey levels.
void PatternOne(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    sketch::SketchRunState run;
    for (auto _ : state) {
        sketch::SketchPattern1(services, run);
        benchmark::ClobberMemory();
    }
}

void PatternTwo(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    sketch::SketchRunState run;
    for (auto _ : state) {
        sketch::SketchPattern2(services, run);
        benchmark::ClobberMemory();
    }
}

// Pattern 2 with the event passes of the window (one a millisecond) and with one at every step.
template <BenchServices::Events events> void PatternTwoWith(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    services.SetEvents(events);
    sketch::SketchRunState run;
    for (auto _ : state) {
        sketch::SketchPattern2(services, run);
        benchmark::ClobberMemory();
    }
    services.SetEvents(BenchServices::Events::None);
}
void PatternTwoWindowEvents(benchmark::State& state) {
    PatternTwoWith<BenchServices::Events::EveryMillisecond>(state);
}
void PatternTwoEventsEveryStep(benchmark::State& state) {
    PatternTwoWith<BenchServices::Events::EveryStep>(state);
}

// Without a window between the steps: the result made whole, row by row, on range(2) threads.
template <sketch::SketchResult (*Pattern)(sketch::SketchServices&, sketch::SketchRunState&)>
void Whole(benchmark::State& state) {
    BenchServices& services = Services(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    services.RunWhole(true, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        sketch::SketchRunState run;
        Pattern(services, run);
        benchmark::ClobberMemory();
    }
    services.RunWhole(false, 1);
}
void PatternOneWhole(benchmark::State& state) {
    Whole<sketch::SketchPattern1>(state);
}
void PatternTwoWhole(benchmark::State& state) {
    Whole<sketch::SketchPattern2>(state);
}

#define SKETCH_SIZES Args({ 5640, 3172 })->Args({ 4000, 3000 })->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK(Copy)->SKETCH_SIZES;
BENCHMARK(ColumnOrderFill)->SKETCH_SIZES;
BENCHMARK(PatternOneFirstRun)->SKETCH_SIZES;
BENCHMARK(PatternTwoFirstRun)->SKETCH_SIZES;
BENCHMARK(PatternOne)->SKETCH_SIZES;
BENCHMARK(PatternTwo)->SKETCH_SIZES;
BENCHMARK(PatternTwoWindowEvents)->SKETCH_SIZES;
BENCHMARK(PatternTwoEventsEveryStep)->SKETCH_SIZES;
#define WHOLE_SIZES                                                                                          \
    Args({ 5640, 3172, 1 })                                                                                  \
        ->Args({ 5640, 3172, 8 })                                                                            \
        ->Args({ 4000, 3000, 1 })                                                                            \
        ->Args({ 4000, 3000, 8 })                                                                            \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MinTime(1.0)                                                                                       \
        ->UseRealTime()
BENCHMARK(PatternOneWhole)->WHOLE_SIZES;
BENCHMARK(PatternTwoWhole)->WHOLE_SIZES;

// Keeps each benchmark's time per iteration so the multiples can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintMultiples() const {
        for (const char* size : { "5640/3172", "4000/3000" }) {
            auto copy = times_.find(std::string("Copy/") + size);
            if (copy == times_.end() || copy->second <= 0)
                continue;
            for (const char* pattern : { "ColumnOrderFill", "PatternOneFirstRun", "PatternTwoFirstRun",
                     "PatternOne", "PatternTwo", "PatternTwoWindowEvents", "PatternTwoEventsEveryStep" }) {
                auto found = times_.find(std::string(pattern) + "/" + size);
                if (found != times_.end())
                    std::printf("%s %s: %.1f ms, %.2f x the copy (%.1f ms)\n", pattern, size, found->second,
                        found->second / copy->second, copy->second);
            }
            for (const char* pattern : { "PatternOneWhole", "PatternTwoWhole" })
                for (const char* threads : { "1", "8" }) {
                    auto found
                        = times_.find(std::string(pattern) + "/" + size + "/" + threads + "/real_time");
                    if (found != times_.end())
                        std::printf("%s %s, %s threads: %.1f ms, %.2f x the copy (%.1f ms)\n", pattern, size,
                            threads, found->second, found->second / copy->second, copy->second);
                }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintMultiples();
    benchmark::Shutdown();
    return 0;
}
