// A run over a 100-megapixel photograph (12000 x 8400) in the real main window on the offscreen
// platform, from the Start click to the finished state with the result pane showing the whole
// sketch, at 100 % and at the zoom that fits the picture into the viewport (全体を表示) of a
// 2560 x 1600 screen; both patterns. At that zoom every column and row the run draws is in view
// and is shown area-averaged as it is drawn. The fitting run's time is printed as a multiple of
// the run at 100 %, whose target is 1 at most. Also the cost of making the whole fitted view
// afresh (the whole picture averaged, on the window's thread and a few more), which a run never
// pays on a repaint.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_zoom
#include "AnswerDialogs.h"
#include "Quillmarrow_m.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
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

constexpr int PhotoWidth = 12000;
constexpr int PhotoHeight = 8400;

// Photograph-like pixels: smooth colour gradients with noise on top.
platform::Surface MakePhoto() {
    platform::Surface photo;
    photo.ResizeUnfilled(PhotoWidth, PhotoHeight);
    std::minstd_rand random(12345);
    for (int y = 0; y < PhotoHeight; ++y) {
        std::uint32_t* line = photo.Bits() + static_cast<std::size_t>(y) * PhotoWidth;
        const double v = static_cast<double>(y) / PhotoHeight;
        for (int x = 0; x < PhotoWidth; ++x) {
            const double u = static_cast<double>(x) / PhotoWidth;
            const int noise = static_cast<int>(random() % 25) - 12;
            const int r = static_cast<int>(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + noise;
            const int g = static_cast<int>(128 + 90 * std::cos(4.0 * v - 3.0 * u)) + noise;
            const int b = static_cast<int>(255 * u * v) + noise;
            line[x] = platform::Rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return photo;
}

struct Setup {
    QTemporaryDir Dir;
    bench::AnswerDialogs Dialogs;
    std::unique_ptr<app::Quillmarrow_m> Window;
};

Setup& Shared() {
    static Setup setup = [] {
        Setup s;
        s.Dialogs.Path = s.Dir.filePath("photo.jpg").toStdString();
        app::Quillmarrow_m_Options options;
        options.Dialogs = &s.Dialogs;
        options.SettingsFile = s.Dir.filePath("Quilmarrow.ini").toStdString();
        options.ScreenTwips = platform::Size { 2560 * 15, 1600 * 15 };
        options.LoadPicture = [](const std::string&) {
            pictures::PictureResult result;
            result.Image = MakePhoto();
            return result;
        };
        s.Window = std::make_unique<app::Quillmarrow_m>(std::move(options));
        s.Window->Form_Load();
        s.Window->show();
        s.Window->F_Open_Click();
        QCoreApplication::processEvents();
        return s;
    }();
    return setup;
}

// Start click to the finished state, the result pane's last repaint included; arguments: the
// pattern (1, 2), and 1 for the fitting zoom, 0 for 100 %.
void BM_ZoomedRun(benchmark::State& state) {
    app::Quillmarrow_m& w = *Shared().Window;
    w.Opt[state.range(0) == 1 ? 0 : 1]->setChecked(true);
    if (state.range(1) == 1)
        w.V_Fit_Click();
    else
        w.V_ActualSize_Click();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.cmd_Start_Click();
        // Until the result pane shows the finished sketch: the zoomed view makes what the run
        // drew on a thread of its own, and shows it once made.
        do
            QCoreApplication::processEvents();
        while (!w.P[1]->ViewSettled());
    }
    state.counters["zoom_percent"] = 100.0 * w.ViewZoomFactor();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The whole fitted view of the source pane made afresh: every pixel of the picture read.
void BM_FitWholeView(benchmark::State& state) {
    app::Quillmarrow_m& w = *Shared().Window;
    w.V_Fit_Click();
    w.P[0]->repaint();
    for (auto _ : state) {
        w.P[0]->ImageChanged({ 0, 0, PhotoWidth, PhotoHeight });
        w.P[0]->SettleView();
    }
}

BENCHMARK(BM_ZoomedRun)
    ->ArgNames({ "pattern", "fit" })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Args({ 2, 0 })
    ->Args({ 2, 1 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);
BENCHMARK(BM_FitWholeView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints each benchmark and, at the end, each pattern's fitting run as a multiple of its run at
// 100 %.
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
        for (int pattern : { 1, 2 }) {
            const std::string name = "BM_ZoomedRun/pattern:" + std::to_string(pattern);
            const auto actual = times_.find(name + "/fit:0/min_time:5.000");
            const auto fit = times_.find(name + "/fit:1/min_time:5.000");
            if (actual != times_.end() && fit != times_.end() && actual->second > 0)
                std::printf("pattern %d: run at the fitting zoom / run at 100 %%: %.3f\n", pattern,
                    fit->second / actual->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Shared().Window.reset();
    return 0;
}
