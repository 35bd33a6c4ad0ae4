/*
 * Times a window's open of a picture against a reference decode and condenses the samples into
 * medians and a ratio. Each iteration runs the reference, builds a new window with the clock
 * stopped, then times the click until the panes are painted. The reporter collects chosen counters
 * as runs are reported and prints them together at the end.
 */
#include "OpenTiming.h"

#include "HugePageVariant.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace bench {

FreshWindow::FreshWindow(const std::string& path, const std::string& settingsFile) {
    Dialogs.Path = path;
    app::Quillmarrow_m_Options options;
    // The window is given the address of this object's own member, so a FreshWindow must stay
    // where it was built. Dialogs is declared before Window and therefore outlives it on
    // destruction.
    options.Dialogs = &Dialogs;
    options.SettingsFile = settingsFile;
    options.LoadPicture = HugePageLoader();
    options.ScreenTwips = platform::Size { 1280 * 15, 1024 * 15 };
    Window = std::make_unique<app::Quillmarrow_m>(std::move(options));
    Window->Form_Load();
    Window->show();
    QCoreApplication::processEvents();
}

void UntilIdle(app::Quillmarrow_m& window) {
    window.P[0]->FlushRepaint();
    window.P[1]->FlushRepaint();
    QCoreApplication::processEvents();
}

// Takes a copy, so sorting leaves the caller's samples in order. 4, 1, 3, 2 gives (2 + 3) / 2 =
// 2.5, and no samples give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void TimeOpenNextTo(benchmark::State& state, const std::string& name, const std::function<void()>& reference,
    const std::string& path, int width, const std::string& settingsFile) {
    std::vector<double> alone;
    std::vector<double> open;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        reference();
        alone.push_back(MillisecondsSince(start));

        auto fresh = std::make_unique<FreshWindow>(path, settingsFile);
        // The clock restarts here to keep building and showing the window out of the open's time.
        start = std::chrono::steady_clock::now();
        fresh->Window->F_Open_Click();
        UntilIdle(*fresh->Window);
        open.push_back(MillisecondsSince(start));
        // Manual time is in seconds, and it counts only if the benchmark was registered with
        // UseManualTime.
        state.SetIterationTime(open.back() / 1000.0);
        // Checked after the clock has been read, so the check adds nothing to the sample.
        if (fresh->Window->P[0]->ScaleWidth() != width) {
            state.SkipWithError("the picture did not open at its size");
            break;
        }
    }
    const double aloneMedian = Median(alone);
    const double openMedian = Median(open);
    state.counters[name + "_ms"] = aloneMedian;
    state.counters["open_ms"] = openMedian;
    // A zero median, as with no samples, gives a ratio of 0 instead of a division by zero.
    state.counters["open_x_" + name] = aloneMedian > 0 ? openMedian / aloneMedian : 0;
}

std::string ReadFile(const std::string& path) {
    // Opening at the end makes tellg the file's size, so the string is allocated once.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        for (const std::string& counter : counters_)
            if (const auto found = run.counters.find(counter); found != run.counters.end()) {
                char value[32];
                std::snprintf(value, sizeof value, "%.2f", static_cast<double>(found->second));
                // Kept until Finalize because the library reports runs in batches. A line reads
                // like "name: open_x_decoder 1.37 (label)".
                summary_.push_back(run.benchmark_name() + ": " + counter + " " + value
                    + (run.report_label.empty() ? "" : " (" + run.report_label + ")"));
            }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const std::string& line : summary_)
        std::printf("%s\n", line.c_str());
}

} // namespace bench
