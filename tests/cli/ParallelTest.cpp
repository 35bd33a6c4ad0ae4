// GNU parallel spreads a batch over machines with the command line the README shows; run
// here on this machine alone (-S :), each output equals a direct run's, a failing file
// counts in parallel's exit status, and the inputs stay as they were.
#include "CliTestSupport.h"

#include "FileBytes.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

TEST(GnuParallel, TheReadmesCommandOnThisMachine) {
    const QString parallel = QStandardPaths::findExecutable("parallel");
    if (parallel.isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed (Debian's package parallel)";
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    const QStringList pictures { "plasma.jpg", "grey.jpg", "cmyk.jpg" };
    for (const QString& name : pictures)
        ASSERT_TRUE(QFile::copy(QString(QUILLMARROW_TEST_DATA) + "/pictures/" + name, shared + "/" + name));
    WriteFileBytes((shared + "/damaged.jpg").toStdString(), "\xFF\xD8\xFF\xE0 not really a JPEG");
    std::map<QString, std::string> inputs;
    for (const QString& name : QDir(shared).entryList(QDir::Files))
        inputs[name] = ReadFileBytes((shared + "/" + name).toStdString());

    // The program as installed on a host: found on the PATH. parallel keeps its state in HOME.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        "PATH", QFileInfo(QUILLMARROW_SKETCH_PROGRAM).absolutePath() + ":" + environment.value("PATH"));
    environment.insert("HOME", dir.filePath("home"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(shared);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(parallel,
        QStringList { "-S", ":", "--transferfile", "{}", "--return", "{.}.bmp", "--cleanup",
            "quillmarrow-sketch", "{}", "{.}.bmp", ":::" }
            + pictures + QStringList { "damaged.jpg" });
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1) << "one job failed: " << process.readAllStandardError().toStdString();

    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QString base = QFileInfo(name).completeBaseName();
        const QString direct = dir.filePath(base + "-direct.bmp");
        ASSERT_EQ(RunProgram({ shared + "/" + name, direct }).ExitCode, 0);
        const std::string expected = ReadFileBytes(direct.toStdString());
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(ReadFileBytes((shared + "/" + base + ".bmp").toStdString()) == expected);
    }
    EXPECT_FALSE(QFile::exists(shared + "/damaged.bmp"));
    for (const auto& [name, bytes] : inputs)
        EXPECT_TRUE(ReadFileBytes((shared + "/" + name).toStdString()) == bytes) << name.toStdString();
}

} // namespace
