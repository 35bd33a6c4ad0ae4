// "-" as INPUT reads the picture from standard input, its kind from its content; "-" as
// OUTPUT writes to standard output, of the kind --format names. The bytes are those a named
// file gets, and failures name the stream.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class StandardStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // One picture for each route: a JPEG decoded band by band, a bitmap loaded whole.
        WriteFileBytes(Path("photo.jpg").toStdString(), JpegOf(PhotoLike(211, 97)).toStdString());
        ASSERT_TRUE(pictures::WriteBmp24(Path("photo.bmp").toStdString(), TestPicture(47, 31)).Ok);
    }
    QString Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)); }

    QTemporaryDir dir_;
};

TEST_F(StandardStreams, GiveTheBytesOfNamedFiles) {
    for (const char* input : { "photo.jpg", "photo.bmp" }) {
        for (const char* kind : { "bmp", "png", "jpg" }) {
            SCOPED_TRACE(std::string(input) + " as " + kind);
            const QString named = Path(std::string("named.") + kind);
            ASSERT_EQ(RunProgram({ "--pattern", "2", Path(input), named }).ExitCode, 0);
            const std::string expected = ReadFileBytes(named.toStdString());
            ASSERT_FALSE(expected.empty());

            auto toPipe = RunProgram({ "--pattern", "2", "--format", kind, Path(input), "-" });
            EXPECT_EQ(toPipe.ExitCode, 0) << toPipe.Err.toStdString();
            EXPECT_TRUE(toPipe.OutBytes.toStdString() == expected) << "standard output";

            const QString fromPipe = Path(std::string("piped.") + kind);
            auto piped = RunProgram(
                { "--pattern", "2", "-", fromPipe }, QProcessEnvironment::systemEnvironment(), Path(input));
            EXPECT_EQ(piped.ExitCode, 0) << piped.Err.toStdString();
            EXPECT_TRUE(ReadFileBytes(fromPipe.toStdString()) == expected) << "standard input";

            auto both = RunProgram({ "--pattern", "2", "--format", kind, "-", "-" },
                QProcessEnvironment::systemEnvironment(), Path(input));
            EXPECT_TRUE(both.OutBytes.toStdString() == expected) << "both streams";
        }
    }
}

TEST_F(StandardStreams, FailuresNameTheStream) {
    auto noFormat = RunProgram({ Path("photo.jpg"), "-" });
    EXPECT_EQ(noFormat.ExitCode, 2);
    EXPECT_TRUE(noFormat.Err.contains("--format")) << noFormat.Err.toStdString();

    WriteFileBytes(Path("empty").toStdString(), "");
    auto empty
        = RunProgram({ "-", Path("out.bmp") }, QProcessEnvironment::systemEnvironment(), Path("empty"));
    EXPECT_EQ(empty.ExitCode, 1);
    EXPECT_EQ(empty.Err, "quillmarrow-sketch: standard input: The input is empty.\n");

    WriteFileBytes(Path("text").toStdString(), "not a picture");
    auto text
        = RunProgram({ "--format", "png", "-", "-" }, QProcessEnvironment::systemEnvironment(), Path("text"));
    EXPECT_EQ(text.ExitCode, 1);
    EXPECT_TRUE(text.Err.startsWith("quillmarrow-sketch: standard input: It is not a picture file"))
        << text.Err.toStdString();
    EXPECT_TRUE(text.OutBytes.isEmpty());
    EXPECT_FALSE(QFile::exists(Path("out.bmp")));
}

} // namespace
