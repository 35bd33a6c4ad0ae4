// A pattern 1 run over a 5640 x 3172 (17.9 MP) and a 10000 x 10000 (100 MP) photograph in the
// real main window on the offscreen platform, from the Start click to the finished state, with
// the live percentage, progress bar and result pane; next to the engine alone over the same
// pane memory with a yield that does nothing. Every run after the first finds its memory made
// (the result pane's, the grey levels), so these are the runs alone. The window's time is
// printed as a multiple of the engine's, and the peak memory of the process once the window's
// runs are done.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app
//        (QUILLMARROW_BENCH_HUGE_PAGES picks how big buffers are advised: HugePageVariant.h)
#include "AnswerDialogs.h"
#include "HugePageVariant.h"
#include "PhotoJpeg.h"
#include "Quillmarrow_m.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int PhotoWidth = 5640;
constexpr int PhotoHeight = 3172;
constexpr int LargeSide = 10000;

// A photograph-like JPEG: smooth colour gradients with noise on top.
std::string MakePhotoFile(const QTemporaryDir& dir) {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            const double u = static_cast<double>(x) / PhotoWidth;
            const double v = static_cast<double>(y) / PhotoHeight;
            const int r = static_cast<int>(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + noise(random);
            const int g = static_cast<int>(128 + 90 * std::cos(4.0 * v - 3.0 * u)) + noise(random);
            const int b = static_cast<int>(255 * u * v) + noise(random);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    const std::string path = dir.filePath("photo.jpg").toStdString();
    image.save(QString::fromStdString(path), "JPEG", 90);
    return path;
}

struct Setup {
    QTemporaryDir Dir;
    bench::AnswerDialogs Dialogs;
    std::unique_ptr<app::Quillmarrow_m> Window;
};

// The window with the 17.9 MP photograph open (large false), or the 100 MP one, made on first use.
std::unique_ptr<Setup>& Shared(bool large) {
    static std::unique_ptr<Setup> setups[2];
    std::unique_ptr<Setup>& setup = setups[large ? 1 : 0];
    if (!setup) {
        setup = std::make_unique<Setup>();
        Setup& s = *setup;
        if (large) {
            s.Dialogs.Path = s.Dir.filePath("large.jpg").toStdString();
            bench::WriteBaseline(s.Dialogs.Path, LargeSide, LargeSide);
        } else {
            s.Dialogs.Path = MakePhotoFile(s.Dir);
        }
        app::Quillmarrow_m_Options options;
        options.Dialogs = &s.Dialogs;
        options.SettingsFile = s.Dir.filePath("Quilmarrow.ini").toStdString();
        options.LoadPicture = bench::HugePageLoader();
        options.ScreenTwips = platform::Size { 1280 * 15, 1024 * 15 };
        s.Window = std::make_unique<app::Quillmarrow_m>(std::move(options));
        s.Window->Form_Load();
        s.Window->show();
        s.Window->F_Open_Click();
        QCoreApplication::processEvents();
    }
    return setup;
}

// The window: Start click to finished state.
void BM_WindowPatternOne(benchmark::State& state, bool large) {
    app::Quillmarrow_m& w = *Shared(large)->Window;
    for (auto _ : state) {
        w.cmd_Start_Click();
        QCoreApplication::processEvents();
    }
    state.counters["pixels"] = static_cast<double>(w.P[0]->ScaleWidth()) * w.P[0]->ScaleHeight();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetLabel(bench::HugePageVariantName());
}

// The engine alone over the same panes' memory: fast views, a yield that does nothing.
class QuietServices : public sketch::SketchServices {
public:
    QuietServices(const platform::Surface& source, platform::Surface& result)
        : source_(source)
        , result_(result) { }
    platform::Size SourceSize() override { return { source_.Width(), source_.Height() }; }
    std::int32_t SourcePixel(int x, int y) override {
        return static_cast<std::int32_t>(source_.GetPixel(x, y));
    }
    sketch::SourcePixels SourceBuffer() override {
        return { source_.Bits(), source_.Width(), source_.Height(), source_.Width(), 1 };
    }
    void ClearResult() override { result_.Clear(platform::White); }
    void SetResultPixel(int x, int y, platform::Color colour) override { result_.SetPixel(x, y, colour); }
    sketch::ResultPixels ResultBuffer() override {
        return { result_.Bits(), result_.Width(), result_.Height(), result_.Width() };
    }
    int EffectIndex() override { return effect_; }
    const int* EffectIndexValue() override { return &effect_; }
    void SetPercentCaption(const std::string&) override { }
    void SetProgressValue(int) override { }
    void SetProgressVisible(bool) override { }
    void SetStartEnabled(bool) override { }
    void SetCancelEnabled(bool) override { }
    void SetClearEnabled(bool) override { }
    // The yield does nothing, so it processes no events.
    bool YieldProcessesEvents() override { return false; }
    void Yield() override { }

private:
    const platform::Surface& source_;
    platform::Surface& result_;
    int effect_ = 10;
};

void BM_EnginePatternOne(benchmark::State& state, bool large) {
    app::Quillmarrow_m& w = *Shared(large)->Window;
    QuietServices services(w.P[0]->Image(), w.P[1]->EditImage());
    sketch::SketchRunState run;
    for (auto _ : state)
        sketch::SketchPattern1(services, run);
}

// Prints each benchmark and, at the end, the window's time as a multiple of the engine's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : { "17.9MP", "100MP" }) {
            const auto window = times_.find(std::string("WindowPatternOne/") + size + "/min_time:3.000");
            const auto engine = times_.find(std::string("EnginePatternOne/") + size + "/min_time:3.000");
            if (window != times_.end() && engine != times_.end() && engine->second > 0)
                std::printf("%s: window run / engine alone: %.2f\n", size, window->second / engine->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::ApplyHugePageVariant();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const bool large : { false, true }) {
        const std::string size = large ? "100MP" : "17.9MP";
        benchmark::RegisterBenchmark(("WindowPatternOne/" + size).c_str(), BM_WindowPatternOne, large)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
        benchmark::RegisterBenchmark(("EnginePatternOne/" + size).c_str(), BM_EnginePatternOne, large)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Shared(false).reset();
    Shared(true).reset();
    return 0;
}
