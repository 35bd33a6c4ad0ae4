/*
 * Checks that removing a file counts as done when the file is already gone, and that WriteAll
 * delivers every byte. The hard case runs a writer thread into a pipe while the reader keeps
 * sending it signals. The simpler one mixes writes at an offset with writes in order on a plain
 * file and reads the result back.
 */
#include "FileResult.h"
#include "WriteAll.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An ASSERT cannot stand here, because it returns without a value and this function must
    // return one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(RemoveFileTest, RemovesAndToleratesAMissingFile) {
    QTemporaryDir dir;
    QFile file(dir.filePath("x"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(platform::RemoveFile(dir.filePath("x").toStdString()).Ok);
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(platform::RemoveFile(dir.filePath("x").toStdString()).Ok);
}

// Does nothing, but it has to be installed: the default action of SIGUSR1 would end the process.
void Interrupt(int) { }

// Through a pipe, a write is cut short or interrupted whenever a signal arrives meanwhile: the
// writer carries on until every byte is through, in order.
TEST(WholeWrites, SignalsAndShortWritesLoseNothing) {
    struct sigaction action { };
    action.sa_handler = Interrupt; // no SA_RESTART: the write returns early
    sigemptyset(&action.sa_mask);
    struct sigaction previous { };
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // 4 MiB is far more than a pipe holds by default, so the writer has to block again and again.
    std::string data(4 << 20, '\0');
    // i * 7 alone repeats every 256 bytes, which would hide a lost block of that size. Adding i /
    // 251 shifts the pattern.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    std::atomic<bool> ok { false };
    std::atomic<bool> done { false };
    std::thread writer([&] {
        ok = platform::WriteAll(fds[1], data.data(), data.size());
        // Closing this end is what makes the reader get 0 and leave its loop.
        close(fds[1]);
        done = true;
    });
    std::string read;
    char buffer[8192];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        ASSERT_GT(got, 0);
        read.append(buffer, static_cast<std::size_t>(got));
        // The thread may end just after this test, but its handle stays valid until the join.
        if (!done)
            pthread_kill(writer.native_handle(), SIGUSR1);
    }
    writer.join();
    close(fds[0]);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(read == data) << read.size() << " of " << data.size() << " bytes, or out of order";
}

// A write at an offset leaves the file's position where it was, for the writes in order.
TEST(WholeWrites, AtAnOffsetOrInOrder) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("f").toStdString();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // "tail" lands on bytes 6 to 9 while the position stays at 0, so "head" fills 0 to 3 and ".."
    // fills 4 and 5.
    EXPECT_TRUE(platform::WriteAll(fd, "tail", 4, 6));
    EXPECT_TRUE(platform::WriteAll(fd, "head", 4));
    EXPECT_TRUE(platform::WriteAll(fd, "..", 2));
    close(fd);
    EXPECT_EQ(ReadAll(QString::fromStdString(path)), QByteArray("head..tail"));
    // Cleared first, so that EBADF can only come from the call below.
    errno = 0;
    EXPECT_FALSE(platform::WriteAll(-1, "x", 1));
    EXPECT_EQ(errno, EBADF);
}

} // namespace
