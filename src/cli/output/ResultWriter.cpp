/*
 * Maps a raster kind to its row writer, passing on the descriptor, the size and the parts of the
 * style that kind uses.
 */
#include "ResultWriter.h"

#include "pictures/BmpWriter.h"
#include "pictures/JpegWriter.h"
#include "pictures/PngWriter.h"

#include <cassert>

namespace cli {

std::unique_ptr<pictures::RowWriter> MakeResultWriter(
    const OutputSpec& output, int fd, bool positioned, int width, int height) {
    // Vector kinds need the whole drawing, so callers must send them through DrawingWriter
    // instead.
    assert(!IsVector(output.Kind));
    const pictures::DrawingStyle& style = output.Drawing.Style;
    switch (output.Kind) {
    case OutputKind::Jpeg: {
        // The window's JPEG save: the converter's defaults but for the quality and resolution.
        pictures::JpegSettings settings;
        settings.Quality = output.Quality;
        // One resolution serves both axes.
        settings.DpiX = settings.DpiY = style.Dpi;
        return std::make_unique<pictures::JpegRowWriter>(fd, width, height, settings, style.Ink);
    }
    case OutputKind::Png:
        return std::make_unique<pictures::PngRowWriter>(
            fd, width, height, pictures::PngPixels::BlackAndWhite, style);
    // Listing the kinds without a default lets compilers warn when a new one is not handled here.
    case OutputKind::Bmp:
    case OutputKind::Svg:
    case OutputKind::Pdf:
        break;
    }
    // Only BMP is told whether fd is positioned.
    return std::make_unique<pictures::BmpRowWriter>(fd, positioned, width, height, style);
}

} // namespace cli
