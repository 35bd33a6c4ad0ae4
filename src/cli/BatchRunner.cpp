/*
 * Converts the files of one parsed command line and turns the outcomes into an exit status.
 * Without an output folder, the single input runs on the calling thread with every core for its
 * sketch. With one, output paths are worked out and clashes found before any job starts; then a
 * group of threads, the caller among them, draws input indices from a shared counter. By then the
 * lists of outputs and clashes are only read, so they need no lock.
 */
#include "BatchRunner.h"

#include "ProgressLine.h"
#include "SketchJob.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace cli {

namespace {

constexpr const char* ProgramName = "quillmarrow-sketch";

std::string FailureLine(const std::string& file, const std::string& reason) {
    return std::string(ProgramName) + ": " + file + ": " + reason;
}

} // namespace

// A dot counts only after the last slash and not at the name's start: with folder out and Bmp,
// in/a.b.gif gives out/a.b.bmp and .hidden gives out/.hidden.bmp.
std::string OutputPathFor(const std::string& input, const std::string& outDir, OutputKind kind) {
    const std::size_t slash = input.find_last_of('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string folder = outDir;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name + (kind == OutputKind::Jpeg ? ".jpg" : ".bmp");
}

int RunBatch(
    const CliOptions& options, platform::ConverterLibrary& converter, std::FILE* errors, bool showProgress) {
    ProgressLine progress(showProgress, errors);

    // hardware_concurrency() may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (options.OutDir.empty()) {
        // One file: its sketch may use every core.
        const std::string& input = options.Inputs.front();
        JobResult result = RunSketchJob(
            input, options.Output, options.Kind, options.Settings, converter,
            [&](int percent) { progress.Show(percent, 100, input); }, static_cast<int>(cores));
        progress.Finish();
        if (!result.Ok) {
            progress.Print(FailureLine(input, result.Message));
            return ExitFailure;
        }
        return ExitSuccess;
    }

    std::error_code error;
    std::filesystem::create_directories(options.OutDir, error);
    // What stands at the path now decides, since create_directories also returns false for a
    // folder that was already there.
    if (!std::filesystem::is_directory(options.OutDir)) {
        progress.Print(FailureLine(options.OutDir,
            "The output folder cannot be created" + (error ? ": " + error.message() : std::string()) + "."));
        return ExitFailure;
    }

    // Two inputs with the same name (a.jpg and a.gif) would write the same output; the later
    // ones fail rather than overwrite the first one's result.
    const std::size_t count = options.Inputs.size();
    std::vector<std::string> outputs(count);
    std::vector<std::string> clashes(count);
    std::map<std::string, std::size_t> firstUse;
    for (std::size_t i = 0; i < count; ++i) {
        outputs[i] = OutputPathFor(options.Inputs[i], options.OutDir, options.Kind);
        // emplace leaves an existing entry alone, so place leads to the first input with this
        // output. An empty clash text marks an input that may run.
        auto [place, inserted] = firstUse.emplace(outputs[i], i);
        if (!inserted)
            clashes[i] = "Its output " + outputs[i] + " is already the output of "
                + options.Inputs[place->second] + ".";
    }

    // With no --jobs, 8 cores and 3 files, this gives 3 jobs of 8 / 3 = 2 threads each.
    const std::size_t jobs = std::min<std::size_t>(options.Jobs > 0 ? options.Jobs : cores, count);
    // Cores the jobs leave idle are shared out among each job's sketch.
    const int threadsPerJob
        = static_cast<int>(std::max<std::size_t>(1, cores / std::max<std::size_t>(jobs, 1)));
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::size_t> done { 0 };
    std::atomic<bool> anyFailed { false };
    progress.Show(0, static_cast<long long>(count), "0/" + std::to_string(count));
    auto worker = [&] {
        // The atomic increment hands each index to one thread only; a thread stops at its first
        // index past the end.
        for (std::size_t i = next++; i < count; i = next++) {
            JobResult result;
            if (!clashes[i].empty())
                result = { false, clashes[i] };
            else
                result = RunSketchJob(options.Inputs[i], outputs[i], options.Kind, options.Settings,
                    converter, {}, threadsPerJob);
            if (!result.Ok) {
                anyFailed = true;
                progress.Print(FailureLine(options.Inputs[i], result.Message));
            }
            // The incremented value itself is kept, as reading done again could give another
            // thread's count.
            const std::size_t finished = ++done;
            progress.Show(static_cast<long long>(finished), static_cast<long long>(count),
                std::to_string(finished) + "/" + std::to_string(count));
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is a worker too.
    for (std::size_t t = 1; t < jobs; ++t)
        threads.emplace_back(worker);
    worker();
    // The threads use this function's locals by reference, so they must end before it returns.
    for (auto& thread : threads)
        thread.join();
    progress.Finish();
    return anyFailed ? ExitFailure : ExitSuccess;
}

} // namespace cli
