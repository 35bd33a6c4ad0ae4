// HEIF and AVIF pictures through the companion: the window's picture, sketched, and nothing of
// the codecs on the terminal; a damaged file fails with the window's reason and leaves nothing.
#include "CliTestSupport.h"
#include "SketchJob.h"
#include "pictures/Load.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace clitest;

std::string Fixture(const char* name) {
    return std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name;
}

TEST(HeifJob, CompanionGivesTheWindowsPictureSketched) {
    QTemporaryDir dir;
    for (const char* name : { "grid.heic", "grid.avif" }) {
        SCOPED_TRACE(name);
        const auto window = pictures::LoadPicture(Fixture(name), platform::White);
        ASSERT_TRUE(window.Ok()) << window.Message;
        // The reduction to 70 comes before the sketch, with pattern 2 and effect 40. The job and
        // the program below get the same three numbers.
        const Surface expected = ReferenceSketch(ReferenceReduction(window.Image, 70), 2, 40);

        // A bitmap keeps each pixel exactly, so the results can be compared without a tolerance.
        const std::string out = dir.filePath("job.bmp").toStdString();
        // The job runs first inside this process, where its message and route can be seen, and
        // then through the program with its options parsed.
        const auto job = cli::RunSketchJob(Job(Fixture(name), out, cli::OutputKind::Bmp, { 2, 40, 70 }));
        ASSERT_TRUE(job.Ok) << job.Message;
        EXPECT_EQ(job.Route, cli::SketchRoute::WholePicture);
        EXPECT_TRUE(SamePixels(pictures::LoadPicture(out).Image, expected));

        const QString program = dir.filePath("program.bmp");
        const auto run = RunProgram({ "--pattern", "2", "--effect", "40", "--reduce", "70",
            QString::fromStdString(Fixture(name)), program });
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // A run that succeeds could still let a codec write to the terminal, so the exit code
        // alone is not enough.
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        EXPECT_TRUE(SamePixels(pictures::LoadPicture(program.toStdString()).Image, expected));
    }
}

TEST(HeifJob, DamagedFileFailsWithTheWindowsReasonAndLeavesNothing) {
    QTemporaryDir dir;
    QFile whole(QString::fromStdString(Fixture("grid.heic")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir.filePath("cut.heic");
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.left(bytes.size() / 2));
    // Closing writes out what is still buffered; the loader and the program open the file by its
    // name next.
    file.close();

    const auto window = pictures::LoadPicture(cut.toStdString(), platform::White);
    ASSERT_FALSE(window.Ok());
    // The fixed text makes sure that the cut is noticed as missing data; the program's line is
    // then built from the same message.
    EXPECT_EQ(window.Message, "The HEIF file is incomplete or damaged: its data ends early.");
    const auto run = RunProgram({ cut, dir.filePath("out.bmp") });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "quillmarrow-sketch: " + cut + ": " + QString::fromStdString(window.Message) + "\n");
    // Neither out.bmp nor a temporary file may stay beside the input.
    EXPECT_EQ(Entries(dir.path()), QStringList { "cut.heic" });
}

} // namespace
