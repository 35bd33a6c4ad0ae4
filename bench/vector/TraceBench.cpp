// The trace and SVG write of the library against the potrace command, on sketches of the
// photo-like picture: each iteration traces the drawing and writes its SVG (the library's call,
// timed), then runs `potrace -s` with the same settings on the same bitmap saved as PBM. The
// counters give, from the same run:
//   ratio        the library's time over the command's (target: at most 1.2)
//   potrace_s    the command's time
//   estimate_MB  the memory estimate (EstimateTraceBytes, the finer one)
//   peak_MB      the trace's measured peak (its child process, beyond what it shared)
//   potrace_MB   the command's peak resident memory
//   estimate/peak  how far the estimate stays above the measured peak (must stay above 1)
#include "SketchDrawing.h"

#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string WorkFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/quillmarrow-trace-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

void WritePbm(const pictures::InkBitmap& drawing, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "P4\n%d %d\n", drawing.Width(), drawing.Height());
    std::vector<unsigned char> bytes((drawing.Width() + 7) / 8);
    for (int y = 0; y < drawing.Height(); ++y) {
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            const pictures::InkBitmap::Word word = drawing.Row(y)[b / sizeof(pictures::InkBitmap::Word)];
            bytes[b] = static_cast<unsigned char>(word >> (8 * (sizeof word - 1 - b % sizeof word)));
        }
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

// Runs the command; its wall time in seconds and its peak resident memory in bytes.
std::pair<double, double> RunCommand(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return { 0, 0 };
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { seconds, static_cast<double>(usage.ru_maxrss) * 1024 };
}

void TraceAgainstPotrace(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int pattern = static_cast<int>(state.range(2));
    const int effect = static_cast<int>(state.range(3));
    const int turdSize = static_cast<int>(state.range(4));
    const pictures::InkBitmap drawing = bench::SketchDrawing(width, height, pattern, effect);
    const std::string pbm = WorkFolder() + "/drawing.pbm";
    const std::string ours = WorkFolder() + "/ours.svg";
    const std::string theirs = WorkFolder() + "/potrace.svg";
    WritePbm(drawing, pbm);
    pictures::TraceParameters parameters;
    parameters.TurdSize = turdSize;
    const pictures::PageLayout page = pictures::LayOutPage(width, height, { 300, pictures::Paper::None, 0 });

    double oursTotal = 0, theirsTotal = 0, estimate = 0, peak = 0, theirPeak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pictures::TraceResult result = pictures::Trace(drawing, parameters);
        if (result.Outcome != pictures::TraceOutcome::Traced) {
            state.SkipWithError(result.Message.c_str());
            return;
        }
        const platform::FileResult written = pictures::WriteSvg(ours, result.Drawing, page, {});
        if (!written.Ok) {
            state.SkipWithError(written.Message.c_str());
            return;
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        oursTotal += seconds;
        estimate = static_cast<double>(pictures::EstimateTraceBytes(drawing, parameters));
        peak = static_cast<double>(result.PeakBytes);
        const auto [commandSeconds, commandPeak] = RunCommand(
            { "potrace", "-s", "-t", std::to_string(turdSize), "-a", "1", "-O", "0.2", "-o", theirs, pbm });
        if (commandSeconds == 0) {
            state.SkipWithError("the potrace command could not be run");
            return;
        }
        theirsTotal += commandSeconds;
        theirPeak = commandPeak;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = oursTotal / theirsTotal;
    state.counters["potrace_s"] = theirsTotal / runs;
    state.counters["estimate_MB"] = estimate / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["potrace_MB"] = theirPeak / 1e6;
    state.counters["estimate/peak"] = peak > 0 ? estimate / peak : 0;
    std::remove(pbm.c_str());
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
}

} // namespace

// width, height, pattern, effect, turdsize. The 12 MP pattern 1 at effect 3 is the dense case.
BENCHMARK(TraceAgainstPotrace)
    ->ArgNames({ "w", "h", "pattern", "effect", "turd" })
    ->Args({ 1600, 1000, 1, 10, 2 })
    ->Args({ 1600, 1000, 2, 10, 2 })
    ->Args({ 4000, 3000, 1, 3, 2 })
    ->Args({ 4000, 3000, 1, 3, 10 })
    ->Args({ 4000, 3000, 1, 10, 2 })
    ->Args({ 4000, 3000, 2, 0, 2 })
    ->Args({ 4000, 3000, 2, 0, 0 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
