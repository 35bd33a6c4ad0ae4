// Ended by SIGINT, SIGTERM or SIGHUP, a process leaves none of its registered temporary
// files, and ends by that signal as it would have without the clean-up.
#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

struct SignalCase {
    int Signal;
    const char* Name;
};

class SignalCleanup : public ::testing::TestWithParam<SignalCase> { };

// The child prints the paths of two files it holds. Reading both lines before sending the signal
// makes sure it has got that far.
TEST_P(SignalCleanup, RemovesTheFilesAndEndsByTheSignal) {
    const SignalCase c = GetParam();
    QTemporaryDir dir;
    const std::string temp = dir.filePath("tmp").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
    // TMPDIR points to a subfolder of this test, so the prefix check below shows that the child
    // follows it.
    auto child = test_support::StartChild(
        { QUILLMARROW_SIGNAL_HOLDER, dir.filePath("out.jpg").toStdString() }, { "TMPDIR=" + temp });
    ASSERT_GT(child.Pid, 0);
    const std::string bitmap = test_support::ReadLine(child.Output);
    const std::string beside = test_support::ReadLine(child.Output);
    close(child.Output);
    ASSERT_FALSE(beside.empty()) << "the holder did not start";
    EXPECT_TRUE(bitmap.starts_with(temp + "/quillmarrow-")) << bitmap;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(bitmap)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(beside)));

    ASSERT_EQ(kill(child.Pid, c.Signal), 0);
    const int status = test_support::WaitForChild(child.Pid);
    // Tells a death by signal from a normal exit: a child that cleaned up and called exit(130)
    // after SIGINT would look alike in a shell but fails here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.Signal) << "a shell reports " << 128 + c.Signal;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bitmap)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(beside)));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCleanup,
    ::testing::Values(SignalCase { SIGINT, "Interrupt" }, SignalCase { SIGTERM, "Terminate" },
        SignalCase { SIGHUP, "HangUp" }),
    [](const auto& info) { return std::string(info.param.Name); });

// A process may be started with SIGHUP ignored, as nohup does, and installing a clean-up handler
// must not undo that.
TEST(SignalCleanupIgnored, ASignalTheProcessIgnoresStaysIgnored) {
    QTemporaryDir dir;
    auto child = test_support::StartChild(
        { QUILLMARROW_SIGNAL_HOLDER, dir.filePath("out.jpg").toStdString(), "ignore-hup" },
        { "TMPDIR=" + dir.path().toStdString() });
    ASSERT_GT(child.Pid, 0);
    // This line is read only to get to the second path.
    test_support::ReadLine(child.Output);
    const std::string beside = test_support::ReadLine(child.Output);
    close(child.Output);
    ASSERT_FALSE(beside.empty());
    ASSERT_EQ(kill(child.Pid, SIGHUP), 0);
    // Still there to take the next signal, files and all.
    usleep(100 * 1000);
    // With WNOHANG, 0 means the child is still running. Without the pause it could also mean that
    // the signal had not acted yet.
    EXPECT_EQ(waitpid(child.Pid, nullptr, WNOHANG), 0) << "SIGHUP ended a process that ignores it";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(beside)));
    // Shows that clean-up still works for the other signals, and ends the child.
    ASSERT_EQ(kill(child.Pid, SIGTERM), 0);
    const int status = test_support::WaitForChild(child.Pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(beside)));
}

} // namespace
