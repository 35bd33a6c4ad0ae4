// A batch says one whole line for each input that fails, and nothing more: none of the
// libraries' own complaints about a damaged file reach standard error, and lines of jobs that
// fail at the same moment are never cut into one another.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace clitest;

class FailureLines : public ::testing::Test {
protected:
    void SetUp() override {
        // Damaged pictures of every kind the loader takes, each cut in two ways; the cut icons
        // are those that make Qt's icon reader complain.
        const char* sources[] = { "app/logo.ico", "pictures/icon-16-then-32.ico", "app/coffee-30x20.gif",
            "fuzz/chelsea-64.bmp", "pictures/tiny.bmp", "app/astronaut-64.jpg", "pictures/cmyk.jpg" };
        for (const char* source : sources) {
            const std::string bytes
                = test_support::ReadFileBytes(std::string(QUILLMARROW_TEST_DATA) + "/" + source);
            ASSERT_GT(bytes.size(), 80u) << source;
            const std::string name = QFileInfo(source).fileName().toStdString();
            for (std::size_t kept : { bytes.size() / 2, std::size_t { 40 } })
                for (int copy = 0; copy < 2; ++copy)
                    Add("damaged-" + std::to_string(kept) + "-" + std::to_string(copy) + "-" + name,
                        bytes.substr(0, kept), true);
        }
        for (int i = 0; i < 4; ++i)
            Add("good-" + std::to_string(i) + ".jpg", JpegOf(PhotoLike(90 + i, 60)).toStdString(), false);
    }

    void Add(const std::string& name, const std::string& bytes, bool damaged) {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        test_support::WriteFileBytes(path, bytes);
        inputs_ << QString::fromStdString(path);
        if (damaged)
            damaged_.push_back(path);
    }

    // Runs the batch and checks its standard error line by line.
    void ExpectOneLineEach(const QStringList& options) {
        const QString out = dir_.filePath("out");
        auto run = RunProgram(options + QStringList { "--out-dir", out } + inputs_);
        EXPECT_EQ(run.ExitCode, 1);
        const std::string errors = run.Err.toStdString();
        ASSERT_TRUE(errors.ends_with('\n')) << errors;
        std::map<std::string, int> lines;
        for (const QString& line : run.Err.split('\n', Qt::SkipEmptyParts)) {
            const std::string text = line.toStdString();
            EXPECT_TRUE(text.starts_with("quillmarrow-sketch: ") && text.ends_with('.')) << text;
            const std::string rest = text.substr(std::min(text.size(), std::size_t { 20 }));
            const std::size_t colon = rest.find(": ");
            ++lines[rest.substr(0, colon)];
            EXPECT_EQ(rest.find("quillmarrow-sketch", colon), std::string::npos)
                << "two lines in one: " << text;
        }
        for (const std::string& path : damaged_)
            EXPECT_EQ(lines[path], 1) << path;
        EXPECT_EQ(lines.size(), damaged_.size()) << errors;
        EXPECT_EQ(Entries(out).size(), inputs_.size() - static_cast<int>(damaged_.size()));
    }

    QTemporaryDir dir_;
    QStringList inputs_;
    std::vector<std::string> damaged_;
};

TEST_F(FailureLines, OneWholeLineForEachDamagedInput) {
    ExpectOneLineEach({ "--jobs", "4" });
}

// A PNG whose palette holds five bytes, which libpng refuses with a message of its own. The
// default batch estimates each input's memory from its header; Qt's PNG reader, which reads it
// today, leaves libpng's errors to libpng's own printer, past any Qt message handler. Enable
// once the headers are read by the picture library's own readers.
TEST_F(FailureLines, DISABLED_NothingFromTheHeaderReadingOfADefaultBatch) {
    const std::string badPalette(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
        "\x08\x03\x00\x00\x00\x9e\x2f\x6e\x4c\x00\x00\x00\x05\x50\x4c\x54\x45\x00\x00\x00\x00\x00\x62\x66"
        "\xd4\x01\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\xc0\x04\x00\x00\x14\x00\x01\x7d\xfe\x1e"
        "\xee\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        85);
    for (int copy = 0; copy < 3; ++copy)
        Add("palette-" + std::to_string(copy) + ".png", badPalette, true);
    ExpectOneLineEach({});
}

} // namespace
