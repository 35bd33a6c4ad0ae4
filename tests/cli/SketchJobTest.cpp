/*
 * Checks the sketch job from both ends: called in process through cli::RunSketchJob, and run as
 * the built program with its exit code, messages and output files. Expected pictures come from the
 * reference functions of the test support, so a bitmap can be compared pixel for pixel, while a
 * JPEG is held to a mean error. The fixture tests share one pattern: a fresh folder holding one
 * bitmap, a run, then a look at the result and often at the whole folder, where a stray file would
 * show. The last test needs no files and checks only how output paths are formed.
 */
#include "SketchJob.h"
#include "BatchRunner.h"
#include "CliTestSupport.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace clitest;
using platform::Surface;

// GoogleTest builds a new fixture object for each test, so the folder starts with photo.bmp alone
// and goes away with the object. The tests that compare a full folder listing rely on this.
class SketchJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = dir_.filePath("photo.bmp").toStdString();
        // A row of 47 pixels takes 141 bytes, which BMP pads to 144, so row padding is exercised
        // too.
        ASSERT_TRUE(pictures::WriteBmp24(input_, TestPicture(47, 31)).Ok);
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

    QTemporaryDir dir_;
    std::string input_;
};

struct SettingsCase {
    int Pattern, Effect, Reduce;
};

// The parameter comes through WithParamInterface because SketchJobTest already derives from Test;
// TestWithParam would bring in a second Test base.
class SketchMatchesTheEngine : public SketchJobTest, public ::testing::WithParamInterface<SettingsCase> { };

TEST_P(SketchMatchesTheEngine, BmpOutputIsTheReferenceSketch) {
    const SettingsCase c = GetParam();
    // The reference reduces first and sketches the smaller picture. Sketching first would give
    // other pixels, so the job has to keep this order.
    const Surface expected
        = ReferenceSketch(ReferenceReduction(TestPicture(47, 31), c.Reduce), c.Pattern, c.Effect);

    // In process, through the job...
    auto result = cli::RunSketchJob(
        Job(input_, Path("job.bmp"), cli::OutputKind::Bmp, { c.Pattern, c.Effect, c.Reduce }));
    ASSERT_TRUE(result.Ok) << result.Message;
    auto job = pictures::LoadPicture(Path("job.bmp"));
    ASSERT_TRUE(job.Ok()) << job.Message;
    EXPECT_TRUE(SamePixels(job.Image, expected));

    // ...and through the program.
    auto run = RunProgram({ "--pattern", QString::number(c.Pattern), "--effect", QString::number(c.Effect),
        "--reduce", QString::number(c.Reduce), QString::fromStdString(input_),
        QString::fromStdString(Path("cli.bmp")) });
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // A successful run must say nothing on standard error, so progress output in this captured
    // stream would fail here.
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    auto program = pictures::LoadPicture(Path("cli.bmp"));
    ASSERT_TRUE(program.Ok()) << program.Message;
    EXPECT_TRUE(SamePixels(program.Image, expected));
}

// Reductions of 33 and 70 do not divide 47 by 31 evenly (47 * 33 / 100 is 15.51), so rounding has
// to agree with the reference as well.
INSTANTIATE_TEST_SUITE_P(Settings, SketchMatchesTheEngine,
    ::testing::Values(SettingsCase { 1, 10, 100 }, SettingsCase { 2, 50, 100 }, SettingsCase { 1, 5, 33 },
        SettingsCase { 2, 111, 70 }, SettingsCase { 2, 1, 100 }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must be
        // unique: the third case becomes Pattern1Effect5Reduce33.
        return "Pattern" + std::to_string(info.param.Pattern) + "Effect" + std::to_string(info.param.Effect)
            + "Reduce" + std::to_string(info.param.Reduce);
    });

TEST_F(SketchJobTest, JpegOutputIsCloseToTheSketch) {
    const Surface expected = ReferenceSketch(TestPicture(47, 31), 2, 60);
    // The upper-case extension must select JPEG just as .jpg does, since no --format is given.
    auto run = RunProgram({ "--pattern", "2", "--effect", "60", QString::fromStdString(input_),
        QString::fromStdString(Path("out.JPG")) });
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QImage image(QString::fromStdString(Path("out.JPG")), "JPEG");
    // A file that fails to load gives a null image of size 0 by 0, so this also stops the test
    // before pixels are read.
    ASSERT_EQ(image.size(), QSize(47, 31));
    long long totalError = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 47; ++x)
            totalError += std::abs(qGray(image.pixel(x, y)) - Grey(expected.GetPixel(x, y)));
    // JPEG is lossy, so only the average counts. The division drops the remainder: with 1457
    // pixels, a total error up to 17483 gives 11 and passes, and 17484 gives 12 and fails.
    EXPECT_LT(totalError / (47 * 31), 12) << "mean grey error";
    EXPECT_EQ(Entries(dir_.path()), (QStringList { "out.JPG", "photo.bmp" }));
}

TEST_F(SketchJobTest, JpegOutputUsesNoTemporaryFolderAndAFailureLeavesNothing) {
    QTemporaryDir temp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    auto written = cli::RunSketchJob(Job(input_, Path("out.jpg"), cli::OutputKind::Jpeg));
    auto failed = cli::RunSketchJob(Job(input_, Path("nowhere/out.jpg"), cli::OutputKind::Jpeg));
    // The job runs in this process, so the variable must be put back for later tests. A null value
    // means it was unset, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    EXPECT_TRUE(written.Ok) << written.Message;
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.File, Path("nowhere/out.jpg")) << "the failure names the output";
    EXPECT_EQ(Entries(dir_.path()), (QStringList { "out.jpg", "photo.bmp" }));
    EXPECT_TRUE(Entries(temp.path()).isEmpty()) << "no temporary bitmap is made";
}

// Ten percent of 5 pixels is half a pixel a side, so nothing is left to sketch. The job must
// report that and create no output.
TEST_F(SketchJobTest, EmptyReductionIsAFailure) {
    ASSERT_TRUE(pictures::WriteBmp24(Path("tiny.bmp"), TestPicture(5, 5)).Ok);
    auto result
        = cli::RunSketchJob(Job(Path("tiny.bmp"), Path("out.bmp"), cli::OutputKind::Bmp, { 1, 10, 10 }));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(QFile::exists(dir_.filePath("out.bmp")));
}

TEST_F(SketchJobTest, ExitCodesAndMessages) {
    auto help = RunProgram({ "--help" });
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("Usage:"));
    auto version = RunProgram({ "--version" });
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_TRUE(version.Out.startsWith("quillmarrow-sketch "));
    EXPECT_TRUE(version.Out.contains("\nLicense GPLv3+: GNU GPL version 3 or later"))
        << version.Out.toStdString();

    // Usage errors end with 2, failed jobs with 1. The cases are no arguments, a pattern out of
    // range, an unknown option and an output extension that is not supported.
    for (const QStringList& usage : { QStringList {}, QStringList { "--pattern", "3", "a.bmp", "b.bmp" },
             QStringList { "---", "a.jpg", "b.bmp" },
             QStringList { QString::fromStdString(input_), QString::fromStdString(Path("out.tif")) } }) {
        SCOPED_TRACE(usage.join(' ').toStdString());
        auto run = RunProgram(usage);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.startsWith("quillmarrow-sketch: ")) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("--help"));
    }

    const QString missing = dir_.filePath("missing.jpg");
    auto run = RunProgram({ missing, QString::fromStdString(Path("out.bmp")) });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "quillmarrow-sketch: " + missing + ": The file does not exist.\n");
    EXPECT_FALSE(QFile::exists(dir_.filePath("out.bmp")));

    auto unwritable = RunProgram({ QString::fromStdString(input_), dir_.filePath("no-folder/out.bmp") });
    EXPECT_EQ(unwritable.ExitCode, 1);
    EXPECT_TRUE(unwritable.Err.contains("No such file or directory")) << unwritable.Err.toStdString();
    EXPECT_TRUE(unwritable.Err.startsWith("quillmarrow-sketch: " + dir_.filePath("no-folder/out.bmp") + ": "))
        << "a failure to create the output names the output";
}

// Two of the four inputs succeed. The damaged file fails by itself, and sub/photo.bmp fails
// because its output name is already taken by the first input.
TEST_F(SketchJobTest, OutDirWritesEachInputAndReportsEachFailure) {
    ASSERT_TRUE(pictures::WriteBmp24(Path("second.bmp"), TestPicture(20, 9)).Ok);
    QFile damaged(dir_.filePath("damaged.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\xFF\xD8\xFF\xE0 not really a JPEG");
    damaged.close();
    QDir(dir_.path()).mkdir("sub");
    ASSERT_TRUE(pictures::WriteBmp24(Path("sub/photo.bmp"), TestPicture(8, 8)).Ok);

    const QString out = dir_.filePath("out");
    auto run = RunProgram({ "--jobs", "2", "--pattern", "2", "--out-dir", out, QString::fromStdString(input_),
        dir_.filePath("damaged.jpg"), QString::fromStdString(Path("second.bmp")),
        dir_.filePath("sub/photo.bmp") });
    EXPECT_EQ(run.ExitCode, 1);
    const QStringList lines = run.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.Err.toStdString();
    // With two jobs at once, the order of the failure lines is not something to rely on, so each
    // is searched for in the whole text.
    EXPECT_TRUE(run.Err.contains("quillmarrow-sketch: " + dir_.filePath("damaged.jpg") + ": "));
    EXPECT_TRUE(run.Err.contains("quillmarrow-sketch: " + dir_.filePath("sub/photo.bmp") + ": "))
        << "a second input of the same name does not overwrite the first one's output";
    EXPECT_EQ(Entries(out), (QStringList { "photo.bmp", "second.bmp" }));

    auto photo = pictures::LoadPicture((out + "/photo.bmp").toStdString());
    ASSERT_TRUE(photo.Ok());
    // Only --pattern was given, so effect 10 and full size are the program's defaults. The 47 by
    // 31 size also proves that the 8 by 8 namesake did not win.
    EXPECT_TRUE(SamePixels(photo.Image, ReferenceSketch(TestPicture(47, 31), 2, 10)));

    auto jpegs
        = RunProgram({ "--format", "jpg", "--out-dir", out, QString::fromStdString(Path("second.bmp")) });
    EXPECT_EQ(jpegs.ExitCode, 0) << jpegs.Err.toStdString();
    EXPECT_EQ(QImage(out + "/second.jpg", "JPEG").size(), QSize(20, 9));
}

// Only the last extension is replaced, a trailing slash on the folder is not doubled, and a
// leading dot belongs to the name: .hidden becomes .hidden.bmp.
TEST(OutputNames, FolderPlusNameWithoutExtension) {
    EXPECT_EQ(cli::OutputPathFor("/photos/cat.JPG", "out", cli::OutputKind::Bmp), "out/cat.bmp");
    EXPECT_EQ(cli::OutputPathFor("cat.tar.gif", "out/", cli::OutputKind::Jpeg), "out/cat.tar.jpg");
    EXPECT_EQ(cli::OutputPathFor("noext", "/o", cli::OutputKind::Bmp), "/o/noext.bmp");
    EXPECT_EQ(cli::OutputPathFor("dir/.hidden", "o", cli::OutputKind::Bmp), "o/.hidden.bmp");
}

} // namespace
