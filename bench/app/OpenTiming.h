// What the window benchmarks share: a fresh window that opens a given file, waiting until it is
// idle, medians, and a console reporter that repeats chosen counters at the end.
#pragma once

#include "AnswerDialogs.h"
#include "Quillmarrow_m.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// A fresh window, loaded and shown, with nothing open yet; its open dialog answers path and its
// settings go to settingsFile.
struct FreshWindow {
    AnswerDialogs Dialogs;
    std::unique_ptr<app::Quillmarrow_m> Window;

    FreshWindow(const std::string& path, const std::string& settingsFile);
};

// Until the window is idle: what the open left to paint is painted now, not at the next tick.
void UntilIdle(app::Quillmarrow_m& window);

double Median(std::vector<double> values);
double MillisecondsSince(std::chrono::steady_clock::time_point start);

// Each iteration runs reference() (a library decoding path alone) and then a fresh window's
// open of path, one right after the other, so that both see the same machine; the time
// reported is the open's. Sets the counters <name>_ms, open_ms and open_x_<name> from the
// medians over the iterations, which a busy moment moves least. An open that does not give a
// picture width pixels wide ends the benchmark with an error.
void TimeOpenNextTo(benchmark::State& state, const std::string& name, const std::function<void()>& reference,
    const std::string& path, int width, const std::string& settingsFile);

// The whole file in one read, as the window reads it.
std::string ReadFile(const std::string& path);

// Prints each benchmark and, at the end, the counters named, one line each, for every run,
// with the run's label.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::string> counters)
        : counters_(std::move(counters)) { }
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<std::string> counters_;
    std::vector<std::string> summary_;
};

} // namespace bench
