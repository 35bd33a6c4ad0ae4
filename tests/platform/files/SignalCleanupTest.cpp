// Ended by SIGINT, SIGTERM or SIGHUP, a process leaves none of its registered temporary
// files, and ends by that signal as it would have without the clean-up.
#include "ChildProcess.h"
#include "EndingSignals.h"

#include "SignalCleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class SignalCleanup : public ::testing::TestWithParam<test_support::SignalCase> { };

TEST_P(SignalCleanup, RemovesTheFilesAndEndsByTheSignal) {
    const test_support::SignalCase c = GetParam();
    QTemporaryDir dir;
    const std::string temp = dir.filePath("tmp").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp)));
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
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.Signal) << "a shell reports " << 128 + c.Signal;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bitmap)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(beside)));
}

// Threads create files and move them into place while the signal arrives, on another thread:
// none of their temporary files stays, and none of them fails because of the clean-up.
TEST_P(SignalCleanup, ThreadsMakingFilesMeanwhileLeaveNoneAndFailNot) {
    const test_support::SignalCase c = GetParam();
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QTemporaryDir dir;
        auto child = test_support::StartChild(
            { QUILLMARROW_SIGNAL_HOLDER, dir.filePath("out").toStdString(), "churn" });
        ASSERT_GT(child.Pid, 0);
        ASSERT_EQ(test_support::ReadLine(child.Output), "ready");
        usleep(run * 300);
        ASSERT_EQ(kill(child.Pid, c.Signal), 0);
        const int status = test_support::WaitForChild(child.Pid);
        std::string failures;
        for (std::string line; !(line = test_support::ReadLine(child.Output)).empty();)
            failures += line + "\n";
        close(child.Output);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << "status " << status;
        EXPECT_EQ(failures, "");
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.filter(".tmp").isEmpty()) << left.join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCleanup, test_support::EndingSignals, test_support::SignalCaseName);

TEST(SignalCleanupIgnored, ASignalTheProcessIgnoresStaysIgnored) {
    QTemporaryDir dir;
    auto child = test_support::StartChild(
        { QUILLMARROW_SIGNAL_HOLDER, dir.filePath("out.jpg").toStdString(), "ignore-hup" },
        { "TMPDIR=" + dir.path().toStdString() });
    ASSERT_GT(child.Pid, 0);
    test_support::ReadLine(child.Output);
    const std::string beside = test_support::ReadLine(child.Output);
    close(child.Output);
    ASSERT_FALSE(beside.empty());
    ASSERT_EQ(kill(child.Pid, SIGHUP), 0);
    // Still there to take the next signal, files and all.
    usleep(100 * 1000);
    EXPECT_EQ(waitpid(child.Pid, nullptr, WNOHANG), 0) << "SIGHUP ended a process that ignores it";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(beside)));
    ASSERT_EQ(kill(child.Pid, SIGTERM), 0);
    const int status = test_support::WaitForChild(child.Pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(beside)));
}

// Inside a program that handles SIGTERM itself, as the converter library runs: the scope's
// handler removes its files, then the program's handler runs, and the program goes on making
// files.
TEST(SignalCleanupScopeTest, RemovesItsFilesThenHandsTheSignalToTheProgram) {
    QTemporaryDir dir;
    auto child
        = test_support::StartChild({ QUILLMARROW_SIGNAL_HOLDER, dir.filePath("out").toStdString(), "scope" });
    ASSERT_GT(child.Pid, 0);
    const std::string first = test_support::ReadLine(child.Output);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(first))) << first;
    ASSERT_EQ(kill(child.Pid, SIGTERM), 0);
    EXPECT_EQ(test_support::ReadLine(child.Output), "handled");
    const std::string second = test_support::ReadLine(child.Output);
    close(child.Output);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
    EXPECT_TRUE(second.starts_with(dir.filePath(".quillmarrow-").toStdString())) << second;
    const int status = test_support::WaitForChild(child.Pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Registered paths of one length, each one letter repeated, so that a path read while
// another is written over it shows as a mix of letters.
constexpr const char* ChurnPrefix = "/nonexistent/quillmarrow-churn/";
constexpr std::size_t ChurnLetters = 3000;
std::atomic<long> wholePaths { 0 };
std::atomic<long> mixedPaths { 0 };

void CheckWhole(const char* path) {
    const std::size_t prefix = std::strlen(ChurnPrefix);
    if (std::strncmp(path, ChurnPrefix, prefix) != 0)
        return; // registered by something else in this process
    const char* letters = path + prefix;
    const bool whole = std::strlen(letters) == ChurnLetters
        && std::all_of(letters, letters + ChurnLetters, [&](char c) { return c == letters[0]; });
    ++(whole ? wholePaths : mixedPaths);
}

// Threads register and unregister their paths over the same few slots while a handler's sweep
// runs beside them, as a signal may arrive on any thread: it sees registered paths whole, or
// not at all.
TEST(SignalCleanupRegistry, TheSweepNeverSeesAPathBeingWritten) {
    constexpr int Writers = 3;
    constexpr int Sweeps = 3000;
    std::atomic<int> sweeps { 0 };
    std::vector<std::thread> writers;
    for (int t = 0; t < Writers; ++t)
        writers.emplace_back([t, &sweeps] {
            const std::string paths[]
                = { ChurnPrefix + std::string(ChurnLetters, static_cast<char>('a' + 2 * t)),
                      ChurnPrefix + std::string(ChurnLetters, static_cast<char>('b' + 2 * t)) };
            for (int i = 0; sweeps.load() < Sweeps; ++i) {
                platform::SignalRemovedPath registered(paths[i % 2]);
                std::this_thread::yield(); // registered for a moment, as a file being written is
            }
        });
    for (; sweeps.load() < Sweeps; ++sweeps)
        platform::ForEachRegisteredPath(CheckWhole);
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(mixedPaths.load(), 0) << "paths seen in part: " << mixedPaths.load() << " of "
                                    << mixedPaths.load() + wholePaths.load();
    EXPECT_GT(wholePaths.load(), 0) << "the sweep never met a registered path";
}

} // namespace
