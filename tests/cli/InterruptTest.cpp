// Interrupted with Ctrl-C, a hang-up or a kill while it writes, the companion leaves no
// partial output and no temporary file anywhere, and ends by that signal (a shell reports
// 130, 129 or 143).
#include "CliTestSupport.h"

#include "ChildProcess.h"
#include "EndingSignals.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>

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

} // namespace
