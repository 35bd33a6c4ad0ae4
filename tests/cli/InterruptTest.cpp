// Interrupted with Ctrl-C, a hang-up or a kill while it writes, the companion leaves no
// partial output and no temporary file anywhere, and ends by that signal (a shell reports
// 130, 129 or 143). A batch signalled at any moment, with its jobs creating and moving files
// on other threads meanwhile, leaves none either, and says nothing about its jobs.
#include "CliTestSupport.h"

#include "ChildProcess.h"
#include "EndingSignals.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>

namespace {

using namespace clitest;

class Interrupted : public ::testing::TestWithParam<test_support::SignalCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        // Big enough that the run goes on well after its output file is begun.
        test_support::WriteFileBytes(Big(), JpegOf(PhotoLike(4000, 3000)).toStdString());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Big() { return dir_->filePath("big.jpg").toStdString(); }

    static QTemporaryDir* dir_;
};

QTemporaryDir* Interrupted::dir_ = nullptr;

TEST_P(Interrupted, LeavesNothingBehind) {
    const test_support::SignalCase c = GetParam();
    QTemporaryDir work;
    ASSERT_TRUE(QDir(work.path()).mkdir("out"));
    ASSERT_TRUE(QDir(work.path()).mkdir("tmp"));
    const std::string out = work.filePath("out").toStdString();
    // Told the moment a file appears in the output folder.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);

    auto child
        = test_support::StartChild({ QUILLMARROW_SKETCH_PROGRAM, "--pattern", "1", Big(), out + "/x.jpg" },
            { "TMPDIR=" + work.filePath("tmp").toStdString() });
    ASSERT_GT(child.Pid, 0);
    pollfd ready { watch, POLLIN, 0 };
    ASSERT_EQ(poll(&ready, 1, 30000), 1) << "no output file was begun";
    ASSERT_EQ(kill(child.Pid, c.Signal), 0);
    const int status = test_support::WaitForChild(child.Pid);
    close(child.Output);
    close(watch);

    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself before the signal, status "
                                     << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.Signal);
    EXPECT_TRUE(Entries(QString::fromStdString(out)).isEmpty())
        << Entries(QString::fromStdString(out)).join(' ').toStdString();
    EXPECT_TRUE(Entries(work.filePath("tmp")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, test_support::EndingSignals, test_support::SignalCaseName);

// Runs of a batch, each signalled at its own moment; QUILLMARROW_INTERRUPT_RUNS sets how many
// (a thousand find what a few dozen may miss).
int InterruptedRuns() {
    const char* runs = std::getenv("QUILLMARROW_INTERRUPT_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 45;
}

TEST(InterruptedBatch, LeavesNoTemporaryFileAndNoFailureAtAnyMoment) {
    // Many small pictures on four jobs: files are begun and moved into place all the time.
    constexpr int Pictures = 48;
    QTemporaryDir dir;
    const std::string errors = dir.filePath("errors").toStdString();
    const std::string out = dir.filePath("out").toStdString();
    std::vector<std::string> arguments { QUILLMARROW_SKETCH_PROGRAM, "--jobs", "4", "--out-dir", out,
        "--format", "" };
    for (int i = 0; i < Pictures; ++i) {
        const std::string name = dir.filePath(QString("p%1.jpg").arg(i)).toStdString();
        test_support::WriteFileBytes(name, JpegOf(PhotoLike(160 + i, 120)).toStdString());
        arguments.push_back(name);
    }
    // Starts a batch into an empty output folder, its standard error into `errors`.
    auto start = [&](const char* format) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        arguments[6] = format;
        const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        auto child = test_support::StartChild(arguments, {}, errorFd);
        close(errorFd);
        close(child.Output);
        return child.Pid;
    };

    // The moments to signal at are spread over the time a whole batch takes.
    const auto begun = std::chrono::steady_clock::now();
    const pid_t timed = start("bmp");
    ASSERT_GT(timed, 0);
    const int timedStatus = test_support::WaitForChild(timed);
    const auto whole = std::chrono::steady_clock::now() - begun;
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0)
        << test_support::ReadFileBytes(errors);
    ASSERT_EQ(Entries(QString::fromStdString(out)).size(), Pictures);

    const int runs = InterruptedRuns();
    const char* formats[] = { "bmp", "png", "jpg" };
    const int endings[] = { SIGTERM, SIGHUP, SIGINT };
    int leftovers = 0;
    int signalled = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const pid_t pid = start(formats[run % 3]);
        ASSERT_GT(pid, 0);
        // Every moment of the batch in turn, from its start to its end.
        std::this_thread::sleep_for(whole * ((run * 0.618034) - static_cast<int>(run * 0.618034)));
        const int signalNumber = endings[run / 3 % 3];
        kill(pid, signalNumber);
        const int status = test_support::WaitForChild(pid);
        const QStringList entries = Entries(QString::fromStdString(out));
        const QStringList temporary = entries.filter(".tmp");
        leftovers += temporary.isEmpty() ? 0 : 1;
        EXPECT_TRUE(temporary.isEmpty()) << temporary.join(' ').toStdString();
        EXPECT_EQ(test_support::ReadFileBytes(errors), "");
        if (WIFSIGNALED(status)) {
            ++signalled;
            EXPECT_EQ(WTERMSIG(status), signalNumber);
        } else {
            // The batch ended before the signal came: all of it.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(entries.size(), Pictures);
        }
    }
    EXPECT_EQ(leftovers, 0) << "runs that left a temporary file, of " << runs;
    EXPECT_GT(signalled, runs / 2) << "most runs should end by the signal";
}

} // namespace
