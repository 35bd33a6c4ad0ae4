// The companion never writes over one of its inputs: an output that is an input (the same
// name, another spelling, a hard or symbolic link, the file standard input reads) fails that
// input with one line naming both, the input keeps every byte, and the other inputs are still
// processed. Inputs that would share an output name keep their extensions in it, and a file
// given twice is sketched once.
#include "CliTestSupport.h"

#include "FileBytes.h"
#include "OutputNames.h"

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

    // An output that is another input: a.jpg's a.bmp is the input link.bmp, a link to it.
    ASSERT_TRUE(pictures::WriteBmp24(Path("a.bmp"), TestPicture(12, 7)).Ok);
    ASSERT_EQ(symlink("a.bmp", Path("link.bmp").c_str()), 0);
    const std::string bitmap = ReadFileBytes(Path("a.bmp"));
    auto other = RunProgram(
        { "--out-dir", ".", "a.jpg", "link.bmp" }, QProcessEnvironment::systemEnvironment(), {}, Photos());
    EXPECT_EQ(other.ExitCode, 1);
    EXPECT_TRUE(other.Err.contains("quillmarrow-sketch: a.jpg: Its output ./a.bmp is the input link.bmp"))
        << other.Err.toStdString();
    EXPECT_TRUE(ReadFileBytes(Path("a.bmp")) == bitmap);
}

TEST(OutputNames, InputsThatWouldShareANameKeepTheirExtensions) {
    // Names of no file: a repeat is known by its path alone here.
    const struct {
        std::vector<std::string> Inputs;
        std::vector<std::string> Outputs; // "=N": a repeat of input N; "!...": refused so
    } cases[] = {
        { { "IMG_1234.HEIC", "IMG_1234.JPG", "IMG_5678.JPG" },
            { "o/IMG_1234.HEIC.bmp", "o/IMG_1234.JPG.bmp", "o/IMG_5678.bmp" } },
        { { "a/x.jpg", "b/x.jpg" }, { "o/x.bmp", "!Its output o/x.bmp is already the output of a/x.jpg." } },
        { { "x.jpg", "x.png", "x.jpg.gif" },
            { "o/x.jpg.bmp", "o/x.png.bmp", "!Its output o/x.jpg.bmp is already the output of x.jpg." } },
        { { "p.jpg", "./p.jpg", "p.gif", "q/../p.jpg" }, { "o/p.jpg.bmp", "=0", "o/p.gif.bmp", "=0" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Inputs.front());
        const auto plan = cli::PlanOutputs(c.Inputs, cli::InputSet(c.Inputs), "o", cli::OutputKind::Bmp);
        ASSERT_EQ(plan.size(), c.Outputs.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const std::string& expected = c.Outputs[i];
            if (expected[0] == '=')
                EXPECT_EQ(plan[i].RepeatOf, std::optional<std::size_t>(std::stoul(expected.substr(1)))) << i;
            else if (expected[0] == '!')
                EXPECT_EQ(plan[i].Refusal, expected.substr(1)) << i;
            else
                EXPECT_TRUE(plan[i].Path == expected && plan[i].Refusal.empty() && !plan[i].RepeatOf)
                    << i << ": " << plan[i].Path << " " << plan[i].Refusal;
        }
    }
}

TEST_F(InputClash, BothPicturesOfAPhoneAreWrittenAndARepeatOnce) {
    // A phone's IMG_1234.HEIC beside its IMG_1234.JPG (a bitmap and a JPEG here), and the JPEG
    // once more through a hard link: a line says so, and the run has not failed.
    ASSERT_TRUE(pictures::WriteBmp24(Path("IMG_1234.HEIC"), TestPicture(12, 7)).Ok);
    ASSERT_EQ(link(Path("a.jpg").c_str(), Path("IMG_1234.JPG").c_str()), 0);
    ASSERT_EQ(link(Path("a.jpg").c_str(), Path("again.jpg").c_str()), 0);
    auto run = RunProgram({ "--out-dir", "../out", "IMG_1234.HEIC", "IMG_1234.JPG", "again.jpg" },
        QProcessEnvironment::systemEnvironment(), {}, Photos());
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, "quillmarrow-sketch: again.jpg: It is given more than once; it is sketched once.\n");
    EXPECT_EQ(Entries(dir_.filePath("out")), (QStringList { "IMG_1234.HEIC.bmp", "IMG_1234.JPG.bmp" }));
}

} // namespace
