/*
 * Makes a 1-bit image of the result and paints it as one page, on a printer or into a PDF file.
 * The image is built in bands, with cancel read before each band and once after the last; from
 * then on the page is handed over and cancel is not read again. File output goes to a unique file
 * beside the target, which takes the target's name only after painting has ended without error.
 */
#include "ResultPrint.h"

#include "ResultFiles.h"
#include "UniqueFile.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace app {

namespace {

constexpr int BandRows = 256;

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

} // namespace

// At 600 dpi a 3000 x 1500 picture doubles to 6000 x 3000; on a 4800 x 6600 page the width limits
// it to 0.8, giving 4800 x 2400 at (0, 2100). Neither side of picture may be 0, as both divide.
QRectF PrintedRect(QSize picture, QSizeF page, double resolution) {
    const double scale = resolution / TracedDpi;
    double width = picture.width() * scale;
    double height = picture.height() * scale;
    const double fit = std::min({ 1.0, page.width() / width, page.height() / height });
    width *= fit;
    height *= fit;
    return { (page.width() - width) / 2, (page.height() - height) / 2, width, height };
}

platform::FileResult PrintResultOn(QPrinter& printer, const platform::Surface& result,
    const std::atomic<bool>* cancel, std::atomic<bool>* handedOver, std::atomic<int>* done, int steps) {
    const int width = result.Width();
    const int height = result.Height();
    if (width <= 0 || height <= 0)
        return { false, 0, "The result is empty (0 pixels): there is nothing to print." };
    // The picture as one bit a pixel, black and white, a band at a time (the surface's colours
    // are R, G, B, X in memory).
    QImage picture(width, height, QImage::Format_Mono);
    if (picture.isNull())
        return { false, ENOMEM, "There is not enough memory to print it." };
    for (int top = 0; top < height; top += BandRows) {
        if (Cancelled(cancel))
            return { false, ECANCELED, "The print was cancelled." };
        const int rows = std::min(BandRows, height - top);
        // Wraps the surface's own rows without copying them, so result must stay alive and
        // unchanged while the bands are read.
        const QImage band(
            reinterpret_cast<const uchar*>(result.Bits() + static_cast<std::size_t>(top) * width), width,
            rows, static_cast<qsizetype>(width) * 4, QImage::Format_RGBX8888);
        // Each pixel goes to black or white by threshold; a dither pattern would break up the
        // drawing's lines.
        const QImage mono = band.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
        if (mono.isNull())
            return { false, ENOMEM, "There is not enough memory to print it." };
        // A mono bit is only an index into the colour table, so the copied rows need the table
        // they were made with.
        if (top == 0)
            picture.setColorTable(mono.colorTable());
        // Both images are Format_Mono and equally wide, so their rows have the same length,
        // padding included.
        for (int y = 0; y < rows; ++y)
            std::copy_n(mono.constScanLine(y), mono.bytesPerLine(), picture.scanLine(top + y));
        // The image is nine tenths of the work: 256 of 1000 rows with 1000 steps gives 230. The
        // product is taken in long long, as int could overflow.
        if (done != nullptr)
            *done = static_cast<int>(static_cast<long long>(top + rows) * steps * 9 / 10 / height);
    }
    if (Cancelled(cancel))
        return { false, ECANCELED, "The print was cancelled." };

    // A PDF file is written out of sight and moved into place once whole.
    std::optional<platform::UniqueFile> file;
    const QString target = printer.outputFileName();
    if (!target.isEmpty()) {
        file.emplace(platform::UniqueFile::Beside(target.toStdString()));
        if (!file->Valid())
            return platform::FileFailure(file->Error(), "The file cannot be created");
        // The printer now writes to the unique file; target keeps the chosen name for the move.
        printer.setOutputFileName(QString::fromStdString(file->Path()));
    }
    if (handedOver != nullptr)
        *handedOver = true;
    QPainter painter;
    if (!painter.begin(&printer))
        return { false, 0, target.isEmpty() ? "The printer cannot be used." : "The file cannot be written." };
    // Only the size is used below: the painter's origin is already the printable area's corner.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    painter.drawImage(PrintedRect(picture.size(), page.size(), printer.resolution()), picture);
    // Ended explicitly, so that the file is complete before it is moved and a late failure is
    // still reported.
    if (!painter.end())
        return { false, 0,
            target.isEmpty() ? "The printer did not take the page." : "The file cannot be written." };
    if (file && !file->MoveTo(target.toStdString()))
        return platform::FileFailure(file->Error(), "The file cannot be replaced");
    if (done != nullptr)
        *done = steps;
    return {};
}

} // namespace app
