// "-" as INPUT reads the picture from standard input, its kind from its content; "-" as
// OUTPUT writes to standard output, of the kind --format names. The bytes are those a named
// file gets, and failures name the stream.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Each test runs the built program as a child process and checks its exit status, its error text
// and the bytes it wrote. SetUp makes fresh input pictures in a temporary directory for every
// test, and Path places outputs beside them, so both go when the fixture does. RunProgram's last
// argument names the file fed to standard input. The terminal test forks by hand instead, because
// it needs a pseudo-terminal as the program's output.
class StandardStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // One picture for each route: a JPEG decoded band by band, a bitmap loaded whole.
        WriteFileBytes(Path("photo.jpg").toStdString(), JpegOf(PhotoLike(211, 97)).toStdString());
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // input.
        ASSERT_TRUE(pictures::WriteBmp24(Path("photo.bmp").toStdString(), TestPicture(47, 31)).Ok);
    }
    QString Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)); }

    QTemporaryDir dir_;
};

TEST_F(StandardStreams, GiveTheBytesOfNamedFiles) {
    for (const char* input : { "photo.jpg", "photo.bmp" }) {
        for (const char* kind : { "bmp", "png", "jpg", "svg", "pdf" }) {
            SCOPED_TRACE(std::string(input) + " as " + kind);
            const QString named = Path(std::string("named.") + kind);
            ASSERT_EQ(RunProgram({ "--pattern", "2", Path(input), named }).ExitCode, 0);
            const std::string expected = ReadFileBytes(named.toStdString());
            // Without this check, two empty outputs would compare equal and pass.
            ASSERT_FALSE(expected.empty());

            auto toPipe = RunProgram({ "--pattern", "2", "--format", kind, Path(input), "-" });
            EXPECT_EQ(toPipe.ExitCode, 0) << toPipe.Err.toStdString();
            // Comparing inside EXPECT_TRUE keeps binary data out of the failure message.
            EXPECT_TRUE(toPipe.OutBytes.toStdString() == expected) << "standard output";

            const QString fromPipe = Path(std::string("piped.") + kind);
            // No --format here: the output's extension gives the kind, as in the named run.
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
    // Status 2 marks a command line that is refused; input that cannot be read gives 1, as below.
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

TEST_F(StandardStreams, NoFileIsWrittenToATerminal) {
    // The refusal covers SVG too, although it is text a terminal could show.
    for (const char* kind : { "bmp", "svg" }) {
        SCOPED_TRACE(kind);
        int master = -1;
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const std::string input = Path("photo.bmp").toStdString();
        const pid_t child = fork();
        if (child == 0) {
            dup2(slave, STDOUT_FILENO);
            // Errors go to the same terminal, so the parent reads the message from master.
            dup2(slave, STDERR_FILENO);
            execl(QUILLMARROW_SKETCH_PROGRAM, QUILLMARROW_SKETCH_PROGRAM, "--format", kind, input.c_str(),
                "-", static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit skips the test runner's exit handlers, and 127
            // fails the status check.
            _exit(127);
        }
        // While the parent held this end open, the read loop would never see the child's end.
        close(slave);
        std::string text;
        char buffer[4096];
        // Once the last slave descriptor closes, Linux fails the read with EIO, so -1 is a normal
        // end here. Reading before waitpid keeps the child from blocking on a full terminal
        // buffer.
        for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        close(master);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << text;
        // The terminal's output processing turns each "\n" into "\r\n".
        EXPECT_EQ(text,
            "quillmarrow-sketch: standard output is a terminal: redirect it to a file or a pipe, or name an "
            "OUTPUT file\r\nTry 'quillmarrow-sketch --help'.\r\n");
    }
}

} // namespace
