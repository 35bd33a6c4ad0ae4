// What the companion's tests share: the sketch written out plainly to compare against, test
// pictures, and running the program.
#pragma once

#include "SketchJob.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <sys/resource.h>

namespace clitest {

using platform::Surface;

// The sketch as the two patterns define it, written out plainly, to compare the whole
// pipeline against.
inline int Grey(std::int64_t colour) {
    const auto c = static_cast<platform::Color>(colour);
    return (platform::RedOf(c) + platform::GreenOf(c) + platform::BlueOf(c) + 1) / 3;
}

inline Surface ReferenceSketch(const Surface& source, int pattern, int effect) {
    const int w = source.Width();
    const int h = source.Height();
    Surface out(w, h);
    out.Clear(platform::White);
    if (pattern == 1) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y + 1 < h; ++y)
                if (std::abs(Grey(source.GetPixel(x, y)) - Grey(source.GetPixel(x, y + 1))) > effect)
                    out.SetPixel(x, y, platform::Black);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x + 1 < w; ++x)
                if (std::abs(Grey(source.GetPixel(x, y)) - Grey(source.GetPixel(x + 1, y))) > effect)
                    out.SetPixel(x, y, platform::Black);
    } else {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y + 1 < h; ++y)
                out.SetPixel(
                    x, y, Grey(source.GetPixel(x, y)) > 111 - effect ? platform::White : platform::Black);
    }
    return out;
}

// Point sampling of the whole picture into the reduced size, as a plain loop.
inline Surface ReferenceReduction(const Surface& full, int percent) {
    if (percent == 100)
        return full;
    const int w = full.Width() * percent / 100;
    const int h = full.Height() * percent / 100;
    Surface out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.SetPixel(i, j,
                static_cast<platform::Color>(full.GetPixel(
                    (2 * i + 1) * full.Width() / (2 * w), (2 * j + 1) * full.Height() / (2 * h))));
    return out;
}

// Smooth areas with edges and noise, so both patterns give a mixed result.
inline Surface TestPicture(int width, int height) {
    std::mt19937 random(7);
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int base = ((x / 6 + y / 5) % 3) * 70 + static_cast<int>(random() % 24);
            s.SetPixel(x, y, platform::Rgb(base, (base + x) & 0xFF, (base + 2 * y) & 0xFF));
        }
    return s;
}

// An output of that kind with every other setting at its default.
inline cli::OutputSpec OutputOf(cli::OutputKind kind, const std::string& path = {}) {
    cli::OutputSpec output;
    output.Path = path;
    output.Kind = kind;
    return output;
}

inline cli::JobRequest Job(const std::string& input, const std::string& output, cli::OutputKind kind,
    const cli::SketchSettings& settings = {}) {
    cli::JobRequest request;
    request.Input = input;
    request.Output = OutputOf(kind, output);
    request.Settings = settings;
    return request;
}

inline bool SamePixels(const Surface& a, const Surface& b) {
    return a.Width() == b.Width() && a.Height() == b.Height()
        && std::equal(a.Bits(), a.Bits() + static_cast<std::size_t>(a.Width()) * a.Height(), b.Bits());
}

inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct Run {
    int ExitCode;
    QString Out;
    QString Err;
    QByteArray OutBytes;
};

// A JPEG of the picture, as Qt's writer makes it (libjpeg underneath).
inline QByteArray JpegOf(const QImage& image, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A photograph-like picture: smooth areas, edges and noise.
inline QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int base = (x / 37 + y / 23) % 4 * 60 + static_cast<int>(random() % 40);
            row[x] = qRgb(base, (base + x / 9) & 0xFF, (base + y / 5) & 0xFF);
        }
    }
    return image;
}

// The program run to its end; standard input from inputFile and the working folder when given.
inline Run RunProgram(const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& inputFile = {}, const QString& workingFolder = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QUILLMARROW_SKETCH_PROGRAM, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
        QString::fromUtf8(process.readAllStandardError()), out };
}

struct LimitedRun {
    bool Finished = false;
    int ExitCode = -1;
    std::string Err;
};

// The program run with its address space limited to `limit` bytes, for a minute at most.
inline LimitedRun RunWithin(
    std::uint64_t limit, const QStringList& arguments, const QString& workingFolder = {}) {
    QProcess process;
    process.setChildProcessModifier([limit] {
        const struct rlimit space { limit, limit };
        setrlimit(RLIMIT_AS, &space);
    });
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QUILLMARROW_SKETCH_PROGRAM, arguments);
    LimitedRun run;
    run.Finished = process.waitForFinished(60000);
    if (!run.Finished)
        process.kill();
    process.waitForFinished();
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace clitest
