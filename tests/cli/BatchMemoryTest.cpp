// The default batch keeps the jobs running at once within its memory budget, estimated for
// each picture from its header: a JPEG decoded band by band counts for little, a picture
// loaded whole for its pixels.
#include "CliTestSupport.h"
#include "MemoryGate.h"
#include "PictureFootprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// Jobs of the given sizes run at once on as many threads; the most held at any moment.
std::uint64_t PeakHeld(MemoryGate& gate, const std::vector<std::uint64_t>& jobs) {
    std::vector<std::thread> threads;
    for (std::uint64_t bytes : jobs)
        threads.emplace_back([&gate, bytes] {
            gate.Acquire(bytes);
            std::this_thread::yield();
            gate.Release(bytes);
        });
    for (auto& thread : threads)
        thread.join();
    return gate.Peak();
}

TEST(MemoryGateTest, HoldsTheRunningJobsWithinTheBudget) {
    MemoryGate gate(1000);
    EXPECT_LE(PeakHeld(gate, std::vector<std::uint64_t>(8, 400)), 1000u);
    // A job bigger than the budget still runs, alone.
    MemoryGate small(100);
    EXPECT_EQ(PeakHeld(small, { 500, 500, 500 }), 500u);
    MemoryGate unlimited(std::nullopt);
    unlimited.Acquire(5000);
    unlimited.Acquire(5000); // does not wait
    EXPECT_EQ(unlimited.Peak(), 10000u);
}

// The frame header of a JPEG claiming width x height, three components at 4:2:0.
std::string JpegClaiming(int width, int height, bool progressive) {
    std::string data = "\xFF\xD8";
    data += std::string("\xFF") + (progressive ? '\xC2' : '\xC0');
    data += std::string("\x00\x11\x08", 3);
    data += static_cast<char>(height >> 8);
    data += static_cast<char>(height & 0xFF);
    data += static_cast<char>(width >> 8);
    data += static_cast<char>(width & 0xFF);
    data += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return data;
}

TEST(JobFootprintTest, FromThePicturesHeader) {
    const cli::SketchSettings settings;
    const std::uint64_t pixels = 5640ull * 3172; // a 17.9 megapixel photograph
    const std::uint64_t file = 5 << 20;

    const auto baseline = cli::ReadPictureHeader(JpegClaiming(5640, 3172, false));
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->Width, 5640);
    EXPECT_EQ(baseline->Height, 3172);
    EXPECT_TRUE(baseline->Streams);
    EXPECT_LT(cli::JobFootprint(baseline, file, settings, OutputKind::Bmp), 32u << 20);

    // A progressive one keeps its coefficients, 2 bytes each, 1.5 of them a pixel at 4:2:0.
    const auto progressive = cli::ReadPictureHeader(JpegClaiming(5640, 3172, true));
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->DecoderBytes, pixels * 3);

    // Loaded whole: the picture as a surface and beside it Qt's image.
    QTemporaryDir dir;
    const std::string path = dir.filePath("photo.bmp").toStdString();
    ASSERT_TRUE(platform::WriteBmp24(path, TestPicture(300, 200)).Ok);
    EXPECT_GE(cli::JobFootprintOf(path, settings, OutputKind::Bmp), 8u * 300 * 200);

    // Unreadable headers count as sixteen times and more the file's size.
    EXPECT_FALSE(cli::ReadPictureHeader("\xFF\xD8\xFF\xE0 cut"));
    EXPECT_GE(cli::JobFootprint(std::nullopt, file, settings, OutputKind::Bmp), 16 * file);

    // Fifteen such photographs at the default on a 2-core machine with 4 GB: the two jobs
    // running at once hold far less than half of it.
    EXPECT_LT(
        2 * cli::JobFootprint(progressive, file, settings, OutputKind::Jpeg), std::uint64_t { 2 } << 30);
}

} // namespace
