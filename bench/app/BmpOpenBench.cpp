// Opening a big BMP in the real main window: the benchmarks' photo-like 10000 x 10000 (100 MP)
// picture written as a 24-bit bitmap (300 MB) and a 17.9 MP one, each open next to reading the
// same file whole into fresh memory, the floor of any decoder that reads every byte. BMP is read
// by our own decoder, so there is no library to compare with: the ratio shows how far the open is
// from that floor, and the open's time is what is compared before and after a change.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_bmp [--benchmark_filter=...]
#include "OpenTiming.h"
#include "PhotoRows.h"
#include "pictures/BmpWriter.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

struct Bitmap {
    const char* Name;
    int Width;
    int Height;
    std::string Path;
};

std::vector<Bitmap>& Bitmaps() {
    static std::vector<Bitmap> bitmaps = {
        { "24bit_17.9MP", 5640, 3172, {} },
        { "24bit_100MP", 10000, 10000, {} },
    };
    return bitmaps;
}

// Each bitmap is written when its benchmark first runs, so that a filter skips the writing.
void EnsureWritten(Bitmap& bitmap) {
    if (!bitmap.Path.empty())
        return;
    platform::Surface surface(bitmap.Width, bitmap.Height);
    bench::PhotoRows rows(bitmap.Width, bitmap.Height);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(bitmap.Width) * 3);
    for (int y = 0; y < bitmap.Height; ++y) {
        rows.Next(rgb.data());
        std::uint32_t* out = surface.Bits() + static_cast<std::size_t>(y) * bitmap.Width;
        for (int x = 0; x < bitmap.Width; ++x)
            out[x] = platform::Rgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
    }
    bitmap.Path = Folder().filePath(QString(bitmap.Name) + ".bmp").toStdString();
    if (!pictures::WriteBmp24(bitmap.Path, surface).Ok) {
        std::fprintf(stderr, "error: cannot write %s\n", bitmap.Path.c_str());
        std::exit(1);
    }
}

void BM_OpenNextToReading(benchmark::State& state, Bitmap* bitmap) {
    EnsureWritten(*bitmap);
    const std::string settings = Folder().filePath("Quilmarrow.ini").toStdString();
    bench::TimeOpenNextTo(
        state, "read", [bitmap] { benchmark::DoNotOptimize(bench::ReadFile(bitmap->Path)); }, bitmap->Path,
        bitmap->Width, settings);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (Bitmap& bitmap : Bitmaps())
        benchmark::RegisterBenchmark(
            (std::string("OpenNextToReading/") + bitmap.Name).c_str(), BM_OpenNextToReading, &bitmap)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(5.0)
            ->UseManualTime();
    bench::RatioReporter reporter({ "open_ms", "open_x_read" });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
