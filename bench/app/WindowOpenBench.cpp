// Opening a photograph in the real main window on the offscreen platform, through F_Open_Click
// with a test dialog, from the click until the window is idle again with both panes painted;
// next to libjpeg decoding the same file alone, in the same run, into a band of rows that is
// thrown away (what `djpeg -outfile /dev/null` does). Each iteration times the decoder and then
// the open, and the figures are medians, so that a busy machine moves both alike. Each open is
// the first of a fresh window, as when the program has just started. The photographs are made here:
// photo-like 5640 x 3172 (17.9 MP) and 10000 x 10000 (100 MP) pictures written as baseline JPEGs, and the
// same files turned progressive without loss. At the end each open is printed as a multiple of the decoder's
// time, and the peak memory of a fresh 100 MP open followed by one pattern 1 run as a multiple of the
// picture's 32-bit size.
//
// The largest picture the window opens, 32767 x 32767 (1.07 gigapixels), is measured apart: its
// open against libjpeg decoding it into a fresh buffer of the picture's size (the window must
// hold the picture, and fresh memory is costly on these machines: a floor that writes nothing
// would hide that cost), the longest time the window's thread went without waiting for events
// during the open (a timer asks every 10 ms; the desktop offers to end a window that does not
// answer for a few seconds), and the peak memory after the open and one run. It needs about
// 10 GB of memory; `--benchmark_filter=-Gigapixel` leaves it out.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_open
//        (QUILLMARROW_BENCH_HUGE_PAGES picks how big buffers are advised: HugePageVariant.h)
#include "HugePageVariant.h"
#include "OpenTiming.h"
#include "PhotoJpeg.h"
#include "Quillmarrow_m.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Photo {
    const char* Name;
    int Width;
    int Height;
    bool Progressive;
    std::string Path;
};

std::vector<Photo>& Photos() {
    static std::vector<Photo> photos = {
        { "baseline_17.9MP", 5640, 3172, false, {} },
        { "progressive_17.9MP", 5640, 3172, true, {} },
        { "baseline_100MP", 10000, 10000, false, {} },
        { "progressive_100MP", 10000, 10000, true, {} },
        { "baseline_gigapixel", 32767, 32767, false, {} },
    };
    return photos;
}

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string Settings() {
    return Folder().filePath("Quilmarrow.ini").toStdString();
}

void MakePhotos() {
    for (Photo& photo : Photos()) {
        const std::string stem = std::string(photo.Name);
        photo.Path = Folder().filePath(QString::fromStdString(stem + ".jpg")).toStdString();
    }
    // The gigapixel picture is written only when its benchmark runs.
    for (Photo& photo : Photos())
        if (!photo.Progressive && photo.Width < 32767)
            bench::WriteBaseline(photo.Path, photo.Width, photo.Height);
    for (Photo& photo : Photos())
        if (photo.Progressive)
            for (const Photo& baseline : Photos())
                if (!baseline.Progressive && baseline.Width == photo.Width && baseline.Height == photo.Height)
                    bench::WriteProgressive(baseline.Path, photo.Path);
}

// The decoder alone: the file read into memory, then every row decoded by libjpeg, with the
// window's settings (R, G, B, X bytes; default DCT and upsampling), into one band of rows.
void DecodeAlone(const std::string& path) {
    const std::string data = bench::ReadFile(path);
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = bench::ExitOnJpegError;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    constexpr int Band = 16;
    std::vector<unsigned char> band(static_cast<std::size_t>(info.output_width) * 4 * Band);
    JSAMPROW rows[Band];
    for (int i = 0; i < Band; ++i)
        rows[i] = band.data() + static_cast<std::size_t>(i) * info.output_width * 4;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, Band);
    benchmark::DoNotOptimize(band.data());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// The decoder alone, as above, but into a fresh buffer of the picture's size, every row stored
// in its place.
void DecodeIntoFreshBuffer(const std::string& path) {
    const std::string data = bench::ReadFile(path);
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = bench::ExitOnJpegError;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    std::unique_ptr<unsigned char[]> picture(new unsigned char[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    benchmark::DoNotOptimize(picture.get());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// The longest stretch, in milliseconds, that the window's thread spent without handling a timer
// that asks every 10 ms, while it is watched.
class AnswerWatch {
public:
    AnswerWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
    }
    void Start() {
        last_ = std::chrono::steady_clock::now();
        longest_ = 0;
        timer_.start(10);
    }
    // The longest gap, counting the one still open now.
    double Stop() {
        timer_.stop();
        return std::max(longest_,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - last_).count());
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double longest_ = 0;
};

// The decoder alone and then the window's open of the same file, in each iteration.
void BM_OpenNextToDecoder(benchmark::State& state, const Photo* photo) {
    bench::TimeOpenNextTo(
        state, "decoder", [photo] { DecodeAlone(photo->Path); }, photo->Path, photo->Width, Settings());
}

// The process's peak resident memory in bytes since it was last reset, from /proc.
std::int64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// Starts the peak over from what is resident now; false where the kernel does not allow it.
bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// Peak memory of a fresh 100 MP open and one pattern 1 run, as a multiple of the picture's
// 32-bit size. Timed once: it is the memory that counts.
void BM_PeakMemoryOpenAndRun(benchmark::State& state, const Photo* photo) {
    double ratio = 0;
    for (auto _ : state) {
        const bool reset = ResetPeakResident();
        bench::FreshWindow fresh(photo->Path, Settings());
        fresh.Window->F_Open_Click();
        bench::UntilIdle(*fresh.Window);
        const std::int64_t afterOpen = PeakResidentBytes();
        fresh.Window->cmd_Start_Click();
        bench::UntilIdle(*fresh.Window);
        const std::int64_t peak = PeakResidentBytes();
        const double picture = 4.0 * photo->Width * photo->Height;
        ratio = static_cast<double>(peak) / picture;
        state.counters["open_peak_MB"] = static_cast<double>(afterOpen) / (1 << 20);
        state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
        state.counters["peak_x_picture"] = ratio;
        if (!reset)
            state.SetLabel("peak since the process began (no reset)");
    }
}

// The gigapixel picture: the decoder into a fresh buffer, then the open with the answer watch,
// then one pattern 1 run, with the peak memory after it. One iteration: each takes seconds.
void BM_GigapixelOpen(benchmark::State& state, const Photo* photo) {
    if (!QFile::exists(QString::fromStdString(photo->Path)))
        bench::WriteBaseline(photo->Path, photo->Width, photo->Height);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DecodeIntoFreshBuffer(photo->Path);
        const double decoder = bench::MillisecondsSince(start);

        const bool reset = ResetPeakResident();
        bench::FreshWindow fresh(photo->Path, Settings());
        AnswerWatch watch;
        watch.Start();
        start = std::chrono::steady_clock::now();
        fresh.Window->F_Open_Click();
        bench::UntilIdle(*fresh.Window);
        const double open = bench::MillisecondsSince(start);
        const double longestGap = watch.Stop();
        state.SetIterationTime(open / 1000.0);
        if (fresh.Window->P[0]->ScaleWidth() != photo->Width) {
            state.SkipWithError("the picture did not open at its size");
            break;
        }
        fresh.Window->cmd_Start_Click();
        bench::UntilIdle(*fresh.Window);
        const std::int64_t peak = PeakResidentBytes();
        state.counters["decoder_fresh_ms"] = decoder;
        state.counters["open_ms"] = open;
        state.counters["open_x_decoder"] = open / decoder;
        state.counters["longest_gap_ms"] = longestGap;
        state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
        state.counters["peak_x_picture"] = static_cast<double>(peak) / (4.0 * photo->Width * photo->Height);
        if (!reset)
            state.SetLabel("peak since the process began (no reset)");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::ApplyHugePageVariant();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    MakePhotos();
    // The memory first, while nothing else has grown the process.
    benchmark::RegisterBenchmark("PeakMemoryOpenAndRun/baseline_100MP", BM_PeakMemoryOpenAndRun, &Photos()[2])
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const Photo& photo : Photos())
        if (photo.Width < 32767)
            benchmark::RegisterBenchmark(
                (std::string("OpenNextToDecoder/") + photo.Name).c_str(), BM_OpenNextToDecoder, &photo)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(8.0)
                ->UseManualTime();
    benchmark::RegisterBenchmark("GigapixelOpen/baseline_32767x32767", BM_GigapixelOpen, &Photos()[4])
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    bench::RatioReporter reporter({ "open_x_decoder", "peak_x_picture", "longest_gap_ms" });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
