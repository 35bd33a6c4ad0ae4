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
#include <map>
#include <new>
#include <system_error>
#include <thread>

namespace cli {

namespace {

constexpr const char* ProgramName = "quillmarrow-sketch";

std::string FailureLine(const std::string& file, const std::string& reason) {
    return std::string(ProgramName) + ": " + file + ": " + reason;
}

// The reason an input fails when its output is input `clash` of the run.
std::string ClashReason(
    const std::string& output, std::size_t self, std::size_t clash, const std::vector<std::string>& inputs) {
    const std::string what = clash == self ? "this input itself" : "the input " + inputs[clash];
    return "Its output " + output + " is " + what + "; nothing is written over an input.";
}

} // namespace

std::string OutputPathFor(const std::string& input, const std::string& outDir, OutputKind kind) {
    const std::size_t slash = input.find_last_of('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string folder = outDir;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name + ExtensionOf(kind);
}

int RunBatch(const CliOptions& options, std::FILE* errors, bool showProgress) {
    ProgressLine progress(showProgress, errors);
    const unsigned cores = static_cast<unsigned>(platform::UsableCpus());

    if (options.OutDir.empty()) {
        // One file: its sketch may use every core.
        const std::string& input = options.Inputs.front();
        if (auto clash = InputSet(options.Inputs).Clash(options.Output)) {
            progress.Print(
                FailureLine(FileLabel(input, false), ClashReason(options.Output, 0, *clash, options.Inputs)));
            return ExitFailure;
        }
        const std::string label = FileLabel(input, false);
        JobRequest request { input, { options.Output, options.Kind, options.Quality }, options.Settings,
            [&](int percent) { progress.Show(percent, 100, label); }, static_cast<int>(cores), true, {} };
        request.ManageColour = options.ManageColour;
        const JobResult result = RunSketchJob(request);
        progress.Finish();
        if (!result.Ok) {
            progress.Print(FailureLine(result.File, result.Message));
            return ExitFailure;
        }
        return ExitSuccess;
    }

    std::error_code error;
    std::filesystem::create_directories(options.OutDir, error);
    if (!std::filesystem::is_directory(options.OutDir)) {
        progress.Print(FailureLine(options.OutDir,
            "The output folder cannot be created" + (error ? ": " + error.message() : std::string()) + "."));
        return ExitFailure;
    }

    // Two inputs with the same name (a.jpg and a.gif) would write the same output; the later
    // ones fail rather than overwrite the first one's result. No output may be an input.
    const std::size_t count = options.Inputs.size();
    const InputSet inputs(options.Inputs);
    std::vector<std::string> outputs(count);
    std::vector<std::string> clashes(count);
    std::map<std::string, std::size_t> firstUse;
    for (std::size_t i = 0; i < count; ++i) {
        outputs[i] = OutputPathFor(options.Inputs[i], options.OutDir, options.Kind);
        auto [place, inserted] = firstUse.emplace(outputs[i], i);
        if (!inserted)
            clashes[i] = "Its output " + outputs[i] + " is already the output of "
                + options.Inputs[place->second] + ".";
        else if (auto input = inputs.Clash(outputs[i]))
            clashes[i] = ClashReason(outputs[i], i, *input, options.Inputs);
    }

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
            if (!clashes[i].empty()) {
                result = { false, options.Inputs[i], clashes[i] };
            } else {
                JobRequest request { options.Inputs[i], { outputs[i], options.Kind, options.Quality },
                    options.Settings, {}, threadsPerJob, true, {} };
                request.ManageColour = options.ManageColour;
                std::uint64_t admitted = 0;
                if (budget)
                    request.Admit = [&](std::uint64_t footprint) {
                        admitted = footprint;
                        gate.Acquire(footprint);
                    };
                result = RunSketchJob(request);
                if (admitted != 0)
                    gate.Release(admitted);
            }
            if (!result.Ok) {
                anyFailed = true;
                progress.Print(FailureLine(result.File, result.Message));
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
