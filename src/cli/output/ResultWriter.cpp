#include "ResultWriter.h"

#include "pictures/BmpWriter.h"
#include "pictures/JpegWriter.h"
#include "pictures/PngWriter.h"

namespace cli {

std::unique_ptr<pictures::RowWriter> MakeResultWriter(
    OutputKind kind, int quality, int fd, bool positioned, int width, int height) {
    switch (kind) {
    case OutputKind::Jpeg: {
        // The window's JPEG save: the converter's defaults but for the quality.
        pictures::JpegSettings settings;
        settings.Quality = quality;
        return std::make_unique<pictures::JpegRowWriter>(fd, width, height, settings);
    }
    case OutputKind::Png:
        return std::make_unique<pictures::PngRowWriter>(
            fd, width, height, pictures::PngPixels::BlackAndWhite);
    case OutputKind::Bmp:
        break;
    }
    return std::make_unique<pictures::BmpRowWriter>(fd, positioned, width, height);
}

} // namespace cli
