// The default batch keeps the jobs running at once within its memory budget, estimated for
// each picture from its header: a JPEG decoded band by band counts for little, a picture
// loaded whole for its pixels.
#include "BandReading.h"
#include "CliTestSupport.h"
#include "JobFootprint.h"
#include "MemoryGate.h"
#include "pictures/Source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <malloc.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator, in place of malloc's (whose figures then stay empty).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace clitest;
using cli::MemoryGate;
using cli::OutputKind;

TEST(MemAvailable, ReadFromMeminfo) {
    EXPECT_EQ(cli::MemAvailableIn("MemTotal:       16314372 kB\nMemFree:         1000 kB\n"
                                  "MemAvailable:    4000000 kB\nBuffers:  10 kB\n"),
        std::uint64_t { 4000000 } * 1024);
    EXPECT_FALSE(cli::MemAvailableIn("MemTotal: 16314372 kB\n"));
    EXPECT_FALSE(cli::MemAvailableIn("MemAvailable: lots\n"));
    EXPECT_TRUE(cli::MemAvailable()) << "this system's /proc/meminfo";
}

// Waits, ten seconds at most, until `count` jobs wait at the gate.
bool WaitersReach(const MemoryGate& gate, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gate.Waiting() != count)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

TEST(MemoryGateTest, JobsThatDoNotFitWaitForThoseRunning) {
    MemoryGate gate(1000);
    // Two jobs of 400 run; six more of 400 queue behind them, and stay inside once in.
    gate.Acquire(400);
    gate.Acquire(400);
    std::latch finish(1);
    std::atomic<int> ran { 0 };
    std::vector<std::thread> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.emplace_back([&] {
            gate.Acquire(400);
            finish.wait();
            gate.Release(400);
            ++ran;
        });
    ASSERT_TRUE(WaitersReach(gate, 6)) << gate.Waiting() << " waiting";
    // Each job that ends lets one more in: 800 held, never 1200.
    gate.Release(400);
    ASSERT_TRUE(WaitersReach(gate, 5)) << gate.Waiting() << " waiting";
    gate.Release(400);
    ASSERT_TRUE(WaitersReach(gate, 4)) << gate.Waiting() << " waiting";
    EXPECT_EQ(gate.Peak(), 800u);
    finish.count_down();
    for (auto& job : jobs)
        job.join();
    EXPECT_EQ(ran, 6);
    EXPECT_EQ(gate.Peak(), 800u);
}

TEST(MemoryGateTest, AJobBiggerThanTheBudgetRunsAlone) {
    MemoryGate small(100);
    small.Acquire(500); // nothing else held: it does not wait
    std::thread second([&] {
        small.Acquire(500);
        small.Release(500);
    });
    ASSERT_TRUE(WaitersReach(small, 1));
    small.Release(500);
    second.join();
    EXPECT_EQ(small.Peak(), 500u);

    MemoryGate unlimited(std::nullopt);
    unlimited.Acquire(5000);
    unlimited.Acquire(5000); // does not wait
    EXPECT_EQ(unlimited.Peak(), 10000u);
}

// A real JPEG's headers (Qt's writer, libjpeg underneath), its frame claiming width x height.
std::string JpegClaiming(int width, int height, bool progressive) {
    std::string data = JpegOf(PhotoLike(64, 48), progressive).toStdString();
    const std::size_t frame = data.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame == std::string::npos)
        return data;
    data[frame + 5] = static_cast<char>(height >> 8);
    data[frame + 6] = static_cast<char>(height & 0xFF);
    data[frame + 7] = static_cast<char>(width >> 8);
    data[frame + 8] = static_cast<char>(width & 0xFF);
    return data;
}

// What a job's footprint knows of the picture whose file holds data.
std::optional<cli::JobPicture> PictureOf(const std::string& data) {
    const auto header
        = pictures::ReadPictureHeader(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (!header)
        return std::nullopt;
    return cli::JobPictureOf(*header);
}

TEST(JobFootprintTest, FromThePicturesHeader) {
    const cli::SketchSettings settings;
    const std::uint64_t pixels = 5640ull * 3172; // a 17.9 megapixel photograph
    const std::uint64_t file = 5 << 20;

    const auto baseline = PictureOf(JpegClaiming(5640, 3172, false));
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->Width, 5640);
    EXPECT_EQ(baseline->Height, 3172);
    EXPECT_TRUE(baseline->Streams);
    EXPECT_LT(cli::JobFootprint(baseline, file, settings, OutputOf(OutputKind::Bmp)), 32u << 20);

    // A progressive one keeps its coefficients, 2 bytes each, 1.5 of them a pixel at 4:2:0.
    const auto progressive = PictureOf(JpegClaiming(5640, 3172, true));
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->Width, 5640);
    EXPECT_GE(progressive->DecoderBytes, pixels * 3);

    // Loaded whole: the picture as a surface and beside it Qt's image.
    QTemporaryDir dir;
    const std::string path = dir.filePath("photo.bmp").toStdString();
    ASSERT_TRUE(pictures::WriteBmp24(path, TestPicture(300, 200)).Ok);
    pictures::Source bitmap = pictures::Source::OpenFile(path);
    const auto whole = pictures::ReadPictureHeader(bitmap);
    ASSERT_TRUE(whole);
    EXPECT_GE(
        cli::JobFootprint(cli::JobPictureOf(*whole), bitmap.HeldBytes(), settings, OutputOf(OutputKind::Bmp)),
        8u * 300 * 200);

    // Unreadable headers count as sixteen times and more the file's size.
    EXPECT_FALSE(PictureOf("\xFF\xD8\xFF\xE0 cut"));
    EXPECT_FALSE(PictureOf(JpegClaiming(5640, 3172, false).substr(0, 300)));
    EXPECT_GE(cli::JobFootprint(std::nullopt, file, settings, OutputOf(OutputKind::Bmp)), 16 * file);

    // Fifteen such photographs at the default on a 2-core machine with 4 GB: the two jobs
    // running at once hold far less than half of it.
    EXPECT_LT(2 * cli::JobFootprint(progressive, file, settings, OutputOf(OutputKind::Jpeg)),
        std::uint64_t { 2 } << 30);
}

// What the heap holds now, by the allocator in use.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// What the header says the decoder holds for the whole picture is what libjpeg takes, less
// only its tables and row buffers.
TEST(JobFootprintTest, TheDecoderHoldsWhatTheHeaderSays) {
    for (bool progressive : { false, true }) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string jpeg = JpegOf(PhotoLike(1200, 900), progressive).toStdString();
        const auto header = PictureOf(jpeg);
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->Streams);
        auto stream
            = pictures::Source::FromMemory(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        std::vector<std::uint32_t> row(1200);
        std::uint32_t* rows[] = { row.data() };
        const std::size_t before = HeapInUse();
        // A progressive picture is decoded whole before its first row.
        const auto reader = picturetest::StartBandReader(stream, platform::White, pictures::PictureLimits {});
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->ReadRows(rows, 1), 1);
        const std::size_t held = HeapInUse() - before;
        EXPECT_LE(header->DecoderBytes, held);
        EXPECT_GE(header->DecoderBytes + (1 << 20), held);
        EXPECT_EQ(header->DecoderBytes > 0, progressive);
    }
}

} // namespace
