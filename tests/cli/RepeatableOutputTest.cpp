// The companion writes the same file for the same picture however the allocator fills fresh
// memory: each picture that skips pixels is sketched twice, with glibc filling every fresh
// allocation with another byte (its per-thread cache off, so that none escapes the filling).
// The bytes are 0x05, a palette index of the bitmaps, and 0xEE, past their palettes.
#include "CliTestSupport.h"
#include "SkippedPixelFixtures.h"

#include <QFile>
#include <QTemporaryDir>

namespace clitest {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RepeatableOutput, SameFileWhateverFreshMemoryHeld) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int index = 0;
    for (const testfixtures::SkippedPixels& file : testfixtures::SkippedPixelFiles()) {
        SCOPED_TRACE(file.Name);
        const QString input = dir.filePath(QString("in%1.pic").arg(index++));
        QFile in(input);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(file.Bytes.data(), static_cast<qint64>(file.Bytes.size()));
        in.close();
        std::vector<clitest::Run> runs;
        std::vector<QByteArray> outputs;
        for (const char* fill : { "250", "17" }) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("MALLOC_PERTURB_", fill);
            environment.insert("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
            const QString output = input + "." + fill + ".bmp";
            runs.push_back(RunProgram({ "--pattern", "1", "--effect", "1", input, output }, environment));
            outputs.push_back(ReadAll(output));
        }
        EXPECT_EQ(runs[0].ExitCode, file.Rows.empty() ? 1 : 0) << runs[0].Err.toStdString();
        EXPECT_EQ(runs[1].ExitCode, runs[0].ExitCode);
        EXPECT_EQ(runs[1].Err.section(':', 2), runs[0].Err.section(':', 2)) << "the same reason";
        EXPECT_EQ(outputs[0].isEmpty(), file.Rows.empty());
        EXPECT_TRUE(outputs[0] == outputs[1]) << "the same bytes";
    }
}

} // namespace
} // namespace clitest
