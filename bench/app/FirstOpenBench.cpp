// The first open of a photograph in a fresh process, then its first pattern 1 run, in the real
// main window on the offscreen platform; next to `djpeg -bmp` writing the same file into
// /dev/shm, timed just before. Nothing big is allocated before: the open and the run find the
// kernel's free memory as the process found it, as when the program has just started (the
// window benchmarks that repeat an open in one process reuse memory the earlier opens freed).
// One iteration; scripts run it in fresh processes and take medians (compare-huge-pages.sh).
// Prints at the end djpeg_ms, open_ms, open_x_djpeg and run_ms, and the processor time of the
// open and of the run, in all and in the kernel.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_first_open PHOTO.jpg
//        (QUILLMARROW_BENCH_HUGE_PAGES picks how big buffers are advised: HugePageVariant.h)
#include "HugePageVariant.h"
#include "OpenTiming.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string& PhotoPath() {
    static std::string path;
    return path;
}

// `djpeg -bmp -outfile OUT PHOTO`, as a process of its own; its wall time in milliseconds, or
// a negative number when it could not run. The output stays until removed.
double TimeDjpeg(const std::string& photo, const std::string& out) {
    std::vector<std::string> arguments { "djpeg", "-bmp", "-outfile", out, photo };
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return bench::MillisecondsSince(start);
}

// The processor time this process has had, in the kernel and in all, in milliseconds: a busy
// machine moves it less than the wall time, and the kernel's share shows how much of a step
// went into making fresh memory ready.
struct ProcessorTime {
    double KernelMs = 0;
    double TotalMs = 0;
};

ProcessorTime ProcessorTimeNow() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return { ms(usage.ru_stime), ms(usage.ru_stime) + ms(usage.ru_utime) };
}

void BM_FirstOpenThenRun(benchmark::State& state) {
    QTemporaryDir settings;
    const std::string shm = "/dev/shm/quillmarrow-bench-" + std::to_string(getpid()) + ".bmp";
    for (auto _ : state) {
        const double djpeg = TimeDjpeg(PhotoPath(), shm);
        if (djpeg < 0) {
            state.SkipWithError("djpeg -bmp into /dev/shm did not run");
            break;
        }
        bench::FreshWindow fresh(PhotoPath(), settings.filePath("Quilmarrow.ini").toStdString());
        const ProcessorTime beforeOpen = ProcessorTimeNow();
        auto start = std::chrono::steady_clock::now();
        fresh.Window->F_Open_Click();
        bench::UntilIdle(*fresh.Window);
        const double open = bench::MillisecondsSince(start);
        const ProcessorTime afterOpen = ProcessorTimeNow();
        if (fresh.Window->P[0]->ScaleWidth() <= 0) {
            state.SkipWithError("the picture did not open");
            break;
        }
        start = std::chrono::steady_clock::now();
        fresh.Window->cmd_Start_Click();
        bench::UntilIdle(*fresh.Window);
        const double run = bench::MillisecondsSince(start);
        const ProcessorTime afterRun = ProcessorTimeNow();
        std::remove(shm.c_str());
        state.SetIterationTime(open / 1000.0);
        state.counters["djpeg_ms"] = djpeg;
        state.counters["open_ms"] = open;
        state.counters["run_ms"] = run;
        state.counters["open_x_djpeg"] = open / djpeg;
        state.counters["open_cpu_ms"] = afterOpen.TotalMs - beforeOpen.TotalMs;
        state.counters["open_sys_ms"] = afterOpen.KernelMs - beforeOpen.KernelMs;
        state.counters["run_cpu_ms"] = afterRun.TotalMs - afterOpen.TotalMs;
        state.counters["run_sys_ms"] = afterRun.KernelMs - afterOpen.KernelMs;
        state.SetLabel(bench::HugePageVariantName());
    }
    std::remove(shm.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::ApplyHugePageVariant();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_app_first_open [benchmark options] PHOTO.jpg\n");
        return 2;
    }
    PhotoPath() = argv[1];
    benchmark::RegisterBenchmark("FirstOpenThenRun", BM_FirstOpenThenRun)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    bench::RatioReporter reporter({ "djpeg_ms", "open_ms", "open_x_djpeg", "open_cpu_ms", "open_sys_ms",
        "run_ms", "run_cpu_ms", "run_sys_ms" });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
