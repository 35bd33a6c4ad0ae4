#include "BatchRunner.h"

#include "AddressSpace.h"
#include "InputClash.h"
#include "MemoryGate.h"
#include "ProgressLine.h"
#include "SketchJob.h"
#include "UsableCpus.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

namespace cli {

namespace {

constexpr const char* ProgramName = "quillmarrow-sketch";

// "quillmarrow-sketch: FILE: text", a failure's line or a note about a file.
std::string FileLine(const std::string& file, const std::string& reason) {
    return std::string(ProgramName) + ": " + file + ": " + reason;
}

} // namespace

int RunBatch(const CliOptions& options, std::FILE* errors, bool showProgress) {
    ProgressLine progress(showProgress, errors);
    const unsigned cores = static_cast<unsigned>(platform::UsableCpus());

    if (options.OutDir.empty()) {
        // One file: its sketch may use every core.
        const std::string& input = options.Inputs.front();
        if (auto clash = InputSet(options.Inputs).Clash(options.Output)) {
            progress.Print(
                FileLine(FileLabel(input, false), ClashReason(options.Output, 0, *clash, options.Inputs)));
            return ExitFailure;
        }
        const std::string label = FileLabel(input, false);
        JobRequest request { input, { options.Output, options.Kind, options.Quality, options.Drawing },
            options.Settings, [&](int percent) { progress.Show(percent, 100, label); },
            static_cast<int>(cores), true, {} };
        request.ManageColour = options.ManageColour;
        const JobResult result = RunSketchJob(request);
        progress.Finish();
        if (!result.Ok) {
            progress.Print(FileLine(result.File, result.Message));
            return ExitFailure;
        }
        return ExitSuccess;
    }

    std::error_code error;
    std::filesystem::create_directories(options.OutDir, error);
    if (!std::filesystem::is_directory(options.OutDir)) {
        progress.Print(FileLine(options.OutDir,
            "The output folder cannot be created" + (error ? ": " + error.message() : std::string()) + "."));
        return ExitFailure;
    }

    const std::size_t count = options.Inputs.size();
    const std::vector<PlannedOutput> plan
        = PlanOutputs(options.Inputs, InputSet(options.Inputs), options.OutDir, options.Kind);

    const std::size_t jobs = std::min<std::size_t>(options.Jobs > 0 ? options.Jobs : cores, count);
    // Cores the jobs leave idle are shared out among each job's sketch.
    const int threadsPerJob
        = static_cast<int>(std::max<std::size_t>(1, cores / std::max<std::size_t>(jobs, 1)));
    // By default, half of what is available now: room for the page cache the outputs fill,
    // and for the rest of the machine. Under an address-space limit, half of what is left of
    // it: each job's threads map stacks and heaps beside what it holds.
    std::optional<std::uint64_t> budget;
    if (options.Jobs == 0) {
        if (auto available = MemAvailable())
            budget = *available / 2;
        if (auto left = AddressSpaceLeft())
            budget = std::min(budget.value_or(*left), *left / 2);
    }
    MemoryGate gate(budget);

    std::atomic<std::size_t> next { 0 };
    std::atomic<std::size_t> done { 0 };
    std::atomic<bool> anyFailed { false };
    progress.Show(0, static_cast<long long>(count), "0/" + std::to_string(count));
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            JobResult result;
            if (plan[i].RepeatOf) {
                progress.Print(
                    FileLine(options.Inputs[i], "It is given more than once; it is sketched once."));
            } else if (!plan[i].Refusal.empty()) {
                result = { false, options.Inputs[i], plan[i].Refusal };
            } else {
                JobRequest request { options.Inputs[i],
                    { plan[i].Path, options.Kind, options.Quality, options.Drawing }, options.Settings, {},
                    threadsPerJob, true, {} };
                request.ManageColour = options.ManageColour;
                std::uint64_t admitted = 0;
                // A second call (before a trace) replaces what the job holds. Nothing is held
                // while it waits, so two jobs never wait for each other.
                if (budget)
                    request.Admit = [&](std::uint64_t footprint) {
                        if (admitted != 0)
                            gate.Release(admitted);
                        admitted = 0;
                        gate.Acquire(footprint);
                        admitted = footprint;
                    };
                result = RunSketchJob(request);
                if (admitted != 0)
                    gate.Release(admitted);
            }
            if (!result.Ok) {
                anyFailed = true;
                progress.Print(FileLine(result.File, result.Message));
            }
            const std::size_t finished = ++done;
            progress.Show(static_cast<long long>(finished), static_cast<long long>(count),
                std::to_string(finished) + "/" + std::to_string(count));
        }
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(jobs); // no growing, which could fail with threads already running
        for (std::size_t t = 1; t < jobs; ++t)
            threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // No more threads to be had: those running share the files.
    } catch (const std::bad_alloc&) { }
    worker();
    for (auto& thread : threads)
        thread.join();
    progress.Finish();
    return anyFailed ? ExitFailure : ExitSuccess;
}

} // namespace cli
