// The progress line never wraps: whatever the file's name, it stays within the terminal's
// width less one column, so each draw covers the last one whole and leaves no stale lines.
#include "ProgressLine.h"
#include "CliTestSupport.h"

#include "ChildProcess.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <pty.h>

namespace {

using namespace clitest;
using cli::CutToWidth;
using cli::DisplayWidth;

// The pieces a terminal shows of text: cut at carriage returns and new lines, with the
// erase-line sequence taken out.
std::vector<std::string> Drawn(std::string text) {
    for (std::size_t at; (at = text.find("\033[K")) != std::string::npos;)
        text.erase(at, 3);
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

TEST(TerminalWidth, TextIsCutAtItsStart) {
    const std::string japanese = "写真の名前.jpg"; // five wide characters, then four narrow
    EXPECT_EQ(DisplayWidth(japanese), 14);
    const struct {
        std::string Text;
        int Columns;
        std::string Expected;
    } cases[] = {
        { "photo.jpg", 9, "photo.jpg" },
        { "photos/2024/photo.jpg", 12, "...photo.jpg" },
        { japanese, 14, japanese },
        { japanese, 11, "...名前.jpg" },
        { japanese, 10, "...前.jpg" }, // a wide character never straddles the cut
        { "photo.jpg", 3, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text + " in " + std::to_string(c.Columns));
        const std::string cut = CutToWidth(c.Text, c.Columns);
        EXPECT_EQ(cut, c.Expected);
        EXPECT_LE(DisplayWidth(cut), c.Columns);
    }
}

TEST(TerminalWidth, EveryDrawFitsTheWidthGiven) {
    for (int columns : { 80, 40, 12, 5 }) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        {
            cli::ProgressLine progress(true, stream, [columns] { return columns; });
            for (int percent : { 0, 37, 100 })
                progress.Show(percent, 100, std::string(150, 'n') + ".jpg");
        }
        std::rewind(stream);
        std::string text;
        for (int c; (c = std::fgetc(stream)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(stream);
        EXPECT_TRUE(text.find("100%") != std::string::npos || columns < 8) << text;
        for (const std::string& piece : Drawn(text))
            EXPECT_LT(DisplayWidth(piece), columns) << piece;
    }
}

// Through a real terminal of 80 columns: the program asks the terminal for its width.
TEST(TerminalWidth, TheProgramOnAnEightyColumnTerminal) {
    QTemporaryDir dir;
    const std::string input = dir.filePath(QString(120, 'p') + ".jpg").toStdString();
    test_support::WriteFileBytes(input, JpegOf(PhotoLike(1200, 900)).toStdString());
    int master = -1;
    int slave = -1;
    winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    auto child = test_support::StartChild(
        { QUILLMARROW_SKETCH_PROGRAM, input, dir.filePath("out.bmp").toStdString() }, {}, slave);
    close(slave);
    ASSERT_GT(child.Pid, 0);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    const int status = test_support::WaitForChild(child.Pid);
    close(master);
    close(child.Output);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    ASSERT_NE(text.find('%'), std::string::npos) << "no progress was drawn: " << text;
    for (const std::string& piece : Drawn(text))
        EXPECT_LT(DisplayWidth(piece), 80) << piece;
}

} // namespace
