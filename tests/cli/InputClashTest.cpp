// The companion never writes over one of its inputs: an output that is an input (the same
// name, another spelling, a hard or symbolic link, the file standard input reads) fails that
// input with one line naming both, the input keeps every byte, and the other inputs are still
// processed.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class InputClash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkdir("photos"));
        for (const char* name : { "a.jpg", "c.jpg" })
            WriteFileBytes(Path(name), JpegOf(PhotoLike(40, 30)).toStdString());
        ASSERT_TRUE(pictures::WriteBmp24(Path("b.bmp"), TestPicture(20, 9)).Ok);
        for (const char* name : { "a.jpg", "b.bmp", "c.jpg" })
            before_[name] = ReadFileBytes(Path(name));
    }
    // A file in the photos folder.
    std::string Path(const std::string& name) const { return Photos().toStdString() + "/" + name; }
    QString Photos() const { return dir_.filePath("photos"); }
    void ExpectInputsKept() const {
        for (const auto& [name, bytes] : before_)
            EXPECT_TRUE(ReadFileBytes(Path(name)) == bytes) << name << " was changed";
    }

    QTemporaryDir dir_;
    std::map<std::string, std::string> before_;
};

TEST_F(InputClash, OneFileWhoseOutputIsItsInput) {
    ASSERT_EQ(link(Path("b.bmp").c_str(), Path("hard.bmp").c_str()), 0);
    ASSERT_EQ(symlink("b.bmp", Path("soft.bmp").c_str()), 0);
    const struct {
        const char* What;
        QString Input;
        QString Output;
        QString StandardInput;
    } cases[] = {
        { "the same name", "b.bmp", "b.bmp", {} },
        { "another spelling", "b.bmp", "./../photos/./b.bmp", {} },
        { "a hard link", "b.bmp", "hard.bmp", {} },
        { "a symbolic link", "b.bmp", "soft.bmp", {} },
        { "standard input's file", "-", "b.bmp", QString::fromStdString(Path("b.bmp")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto run = RunProgram(
            { c.Input, c.Output }, QProcessEnvironment::systemEnvironment(), c.StandardInput, Photos());
        EXPECT_EQ(run.ExitCode, 1);
        const QStringList lines = run.Err.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.Err.toStdString();
        const QString inputName = c.Input == "-" ? "standard input" : c.Input;
        EXPECT_TRUE(lines[0].startsWith("quillmarrow-sketch: " + inputName + ": ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.Output)) << lines[0].toStdString();
        ExpectInputsKept();
        EXPECT_EQ(Entries(Photos()), (QStringList { "a.jpg", "b.bmp", "c.jpg", "hard.bmp", "soft.bmp" }));
    }
}

TEST_F(InputClash, OutDirIntoTheInputsFolder) {
    // cd photos; quillmarrow-sketch --out-dir . --format jpg *.jpg b.bmp
    auto run = RunProgram({ "--out-dir", ".", "--format", "jpg", "a.jpg", "b.bmp", "c.jpg" },
        QProcessEnvironment::systemEnvironment(), {}, Photos());
    EXPECT_EQ(run.ExitCode, 1);
    const QStringList lines = run.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.Err.toStdString();
    EXPECT_TRUE(
        lines.filter("quillmarrow-sketch: a.jpg: ").size() == 1 && lines.filter("./a.jpg").size() == 1)
        << run.Err.toStdString();
    EXPECT_TRUE(lines.filter("quillmarrow-sketch: c.jpg: ").size() == 1) << run.Err.toStdString();
    ExpectInputsKept();
    // The other input is still processed.
    EXPECT_EQ(Entries(Photos()), (QStringList { "a.jpg", "b.bmp", "b.jpg", "c.jpg" }));

    // An output that is another input: a.jpg's a.bmp is the input a.bmp.
    ASSERT_TRUE(pictures::WriteBmp24(Path("a.bmp"), TestPicture(12, 7)).Ok);
    const std::string bitmap = ReadFileBytes(Path("a.bmp"));
    auto other = RunProgram(
        { "--out-dir", ".", "a.jpg", "a.bmp" }, QProcessEnvironment::systemEnvironment(), {}, Photos());
    EXPECT_EQ(other.ExitCode, 1);
    EXPECT_TRUE(other.Err.contains("quillmarrow-sketch: a.jpg: Its output ./a.bmp is the input a.bmp"))
        << other.Err.toStdString();
    EXPECT_TRUE(ReadFileBytes(Path("a.bmp")) == bitmap);
}

} // namespace
