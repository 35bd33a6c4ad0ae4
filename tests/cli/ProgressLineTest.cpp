// The progress line never wraps: whatever the file's name, it stays within the terminal's
// width less one column, so each draw covers the last one whole and leaves no stale lines. And
// a file name reaches the terminal only as characters that print, never as controls.
#include "ProgressLine.h"
#include "CliTestSupport.h"
#include "TerminalText.h"

#include "ChildProcess.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <pty.h>

namespace {

using namespace clitest;
using cli::CutToWidth;
using cli::DisplayWidth;
using cli::PrintableText;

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

// What a progress line wrote to its stream, made by draw, on a terminal of `columns` columns
// (or, with enabled false, to a stream that is no terminal).
std::string Written(bool enabled, int columns, const std::function<void(cli::ProgressLine&)>& draw) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr)
        return "(no temporary file)";
    {
        cli::ProgressLine progress(enabled, stream, [columns] { return columns; });
        draw(progress);
    }
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    return text;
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

TEST(TerminalWidth, WideWhereATerminalMayShowItWide) {
    const struct {
        const char* Text;
        int Width;
    } cases[] = {
        { "a", 1 }, { "\xEF\xBD\xB1", 1 }, // ｱ, half-width katakana
        { "\xE5\x86\x99", 2 }, // 写
        { "\xF0\x9F\x98\x80", 2 }, // 😀, an emoji past U+1F64F
        { "\xF0\x9F\xA5\xB0", 2 }, // 🥰, U+1F970
        { "\xF0\x9F\xAB\xB8", 2 }, // U+1FAF8, newer than some tables
        { "\xE2\x98\x95", 2 }, // ☕, U+2615
        { "\xE2\x9C\x82", 2 }, // ✂, U+2702, a dingbat
        { "\xC3\xA9", 2 }, // é: ambiguous, wide on a terminal set for East Asian text
        { "\xF0\xA0\x80\x80", 2 }, // U+20000, plane 2
        { "\xFF", 2 }, // no UTF-8: shown as U+FFFD, ambiguous
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DisplayWidth(c.Text), c.Width);
    }
}

// A file name's bytes reach the terminal only where they print as themselves.
TEST(TerminalText, ControlsAndStrayBytesShowAsQuestionMarks) {
    const struct {
        std::string Name;
        std::string Shown;
    } cases[] = {
        { "photo.jpg", "photo.jpg" },
        { "two\nlines.jpg", "two?lines.jpg" },
        { "\033[2J\033]0;title\007.jpg", "?[2J?]0;title?.jpg" },
        { std::string("nul\0tab\t.jpg", 12), "nul?tab?.jpg" },
        { "del\x7F.jpg", "del?.jpg" },
        { "csi\xC2\x9B"
          "31m.jpg",
            "csi?31m.jpg" }, // U+009B, a C1 control
        { "raw\x9B"
          "31m.jpg",
            "raw?31m.jpg" }, // a lone byte an 8-bit terminal reads as CSI
        { "caf\xE9.jpg", "caf?.jpg" }, // Latin-1, no UTF-8
        { "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", "?????????" }, // overlong, surrogate, past U+10FFFF
        { "\xE5\x86\x99\xE5", "\xE5\x86\x99?" }, // a sequence cut short
        { "caf\xC3\xA9 \xF0\x9F\x98\x80.jpg", "caf\xC3\xA9 \xF0\x9F\x98\x80.jpg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PrintableText(c.Name), c.Shown);
    }
}

TEST(TerminalWidth, EveryDrawFitsTheWidthGiven) {
    const std::string labels[] = {
        std::string(150, 'n') + ".jpg",
        "\xF0\x9F\x8C\x85\xE2\x98\x80" + std::string(60, 'e') + "\xF0\x9F\x98\x80.jpg", // 🌅☀...😀
        "stale\nline\033[1A\033[2K\r.jpg",
    };
    for (const std::string& label : labels)
        for (int columns : { 80, 40, 12, 5 }) {
            SCOPED_TRACE(label + " in " + std::to_string(columns) + " columns");
            const std::string text = Written(true, columns, [&](cli::ProgressLine& progress) {
                for (int percent : { 0, 37, 100 })
                    progress.Show(percent, 100, label);
            });
            EXPECT_TRUE(text.find("100%") != std::string::npos || columns < 8) << text;
            // Only the bar's own carriage returns and erase-line sequences move the cursor.
            std::string plain = text;
            for (std::size_t at; (at = plain.find("\r\033[K")) != std::string::npos;)
                plain.erase(at, 4);
            EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [](char c) { return c >= 0 && c < 0x20; }))
                << plain;
            for (const std::string& piece : Drawn(text))
                EXPECT_LT(DisplayWidth(piece), columns) << piece;
        }
}

// On a terminal, a failure line names its file as the bar does; elsewhere (a log) byte for byte.
TEST(TerminalText, FailureLinesOnATerminalOnly) {
    const std::string line = "quillmarrow-sketch: a\033[2Jb.jpg: The file is damaged.";
    for (bool terminal : { true, false }) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        EXPECT_EQ(Written(terminal, 80, [&](cli::ProgressLine& progress) { progress.Print(line); }),
            (terminal ? "quillmarrow-sketch: a?[2Jb.jpg: The file is damaged." : line) + "\n");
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
