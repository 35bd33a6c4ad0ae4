// Under an address-space limit (prlimit --as, ulimit -v), a job that cannot get its memory
// fails alone, with one line that says so and what it needs; the other jobs of the batch are
// written whole, nothing is left behind, and nothing waits forever for a thread that could
// not be started.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;

constexpr std::uint64_t MB = 1'000'000;

// A 1-bit BMP, small as a file and large once decoded.
std::string MonochromeBmp(int width, int height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
    std::string bmp(62, '\0');
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 62 + pixels, 4);
    put(10, 62, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(34, pixels, 4);
    put(46, 2, 4);
    put(58, 0x00FFFFFF, 4); // palette: black, white
    std::string row(stride, '\x5a');
    bmp.reserve(bmp.size() + pixels);
    for (int y = 0; y < height; ++y)
        bmp += row;
    return bmp;
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit lets it start";
#endif
        for (const char* name : { "small-1.bmp", "small-2.bmp" }) {
            ASSERT_TRUE(pictures::WriteBmp24(Path(name).toStdString(), TestPicture(300, 200)).Ok);
            small_ << Path(name);
        }
        // Each small output as a run without a limit writes it.
        ASSERT_EQ(RunProgram(QStringList { "--out-dir", Path("expected") } + small_).ExitCode, 0);
    }

    QString Path(const QString& name) const {
        return dir_.filePath(name);
    }

    // Runs big and the small pictures within limit; big alone fails, for lack of memory.
    // neededMB: the least the message may say big needs.
    void ExpectOnlyBigFails(
        std::uint64_t limit, const QStringList& options, const QString& big, std::uint64_t neededMB = 385) {
        SCOPED_TRACE(std::to_string(limit / MB) + " MB " + options.join(' ').toStdString());
        const QString out = Path("out");
        QDir(out).removeRecursively();
        const LimitedRun run = RunWithin(limit, options + QStringList { "--out-dir", out, big } + small_);
        ASSERT_TRUE(run.Finished) << "still running after a minute";
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        const QRegularExpression line("^quillmarrow-sketch: " + QRegularExpression::escape(big)
            + R"(: There is not enough memory to open it \(it needs about (\d+) MB(; \d+ MB are available)?\)\.\n$)");
        const auto match = line.match(QString::fromStdString(run.Err));
        ASSERT_TRUE(match.hasMatch()) << run.Err;
        EXPECT_GE(match.captured(1).toULongLong(), neededMB);
        EXPECT_EQ(Entries(out), QStringList({ "small-1.bmp", "small-2.bmp" }));
        for (const char* name : { "/small-1.bmp", "/small-2.bmp" })
            EXPECT_TRUE(ReadFileBytes((out + name).toStdString())
                == ReadFileBytes((Path("expected") + name).toStdString()))
                << name;
    }

    QTemporaryDir dir_;
    QStringList small_;
};

TEST_F(OutOfMemory, AJobFailsAloneAndTheBatchGoesOn) {
    // 96 million pixels: 384 MB as the picture alone, from a file of 12 MB whose rows are read a
    // band at a time (only its first megabyte is held whole), which needs at least 385 MB in all.
    const QString tall = Path("tall.bmp");
    test_support::WriteFileBytes(tall.toStdString(), MonochromeBmp(3000, 32000));
    for (std::uint64_t limit : { 250 * MB, 350 * MB, 450 * MB }) {
        ExpectOnlyBigFails(limit, { "--jobs", "2" }, tall);
        ExpectOnlyBigFails(limit, {}, tall);
    }
}

// A limit where the picture would run out of memory in the loader's hands, were its need not
// counted from its header first.
TEST_F(OutOfMemory, TheLoaderRunsOutAsAJobDoes) {
    // 34 million pixels in a file of 101 MB: the file fits, the picture of 135 MB does not.
    const QString wide = Path("wide.bmp");
    ASSERT_TRUE(pictures::WriteBmp24(wide.toStdString(), TestPicture(5800, 5800)).Ok);
    // The picture and the file's first megabyte, its rows being read from the file a band at a
    // time rather than held whole: 135 MB at least.
    ExpectOnlyBigFails(300 * MB, { "--jobs", "2" }, wide, 135);
}

// Qt splits a big conversion over its thread pool and waits for every piece; the companion
// makes the pool's thread ready at its start, so that the pool never has to start one later,
// when a limit may leave no room for it.
TEST_F(OutOfMemory, QtConvertsWithoutStartingAThread) {
    QProcess helper;
    helper.start(QUILLMARROW_QT_CONVERSION_HELPER, { "ready" });
    const bool finished = helper.waitForFinished(30000);
    if (!finished)
        helper.kill();
    helper.waitForFinished();
    ASSERT_TRUE(finished) << "the conversion waits for a thread that was never started";
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(helper.readAllStandardOutput(), "converted\n");
}

} // namespace
