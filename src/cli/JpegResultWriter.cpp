/*
 * Feeds a result to the JPEG encoder row by row, repacking the colours to three bytes per pixel in
 * one buffer that the next row overwrites. Start comes first, then the rows, then Finish. Status
 * codes from the encoder pass through Check, which turns them into true, or into false with a
 * message kept for the caller.
 */
#include "JpegResultWriter.h"

#include "pictures/BmpWriter.h"

namespace cli {

JpegResultWriter::JpegResultWriter(int fd, int width, int height, int quality)
    : fd_(fd)
    , width_(width)
    , height_(height)
    , quality_(quality)
    , row_(static_cast<std::size_t>(width) * 3) { }

bool JpegResultWriter::Check(int code) {
    switch (code) {
    case QM_OK:
        return true;
    case QM_ERR_WRITE:
        return FailWriting(encoder_.WriteError());
    case QM_ERR_TOO_LARGE:
        return Fail("The picture is too large for a JPEG file (at most 65500 pixels on a side).");
    case QM_ERR_ARGUMENT:
        return Fail("The JPEG quality must be from 1 to 100.");
    default:
        return Fail("The JPEG encoder failed.");
    }
}

bool JpegResultWriter::Start() {
    // The window's call: the converter's defaults for subsampling and Huffman tables.
    quilmarrow::JpegSettings settings;
    // Refused settings, such as a quality out of range, end here, before the encoder is given the
    // file.
    if (!Check(quilmarrow::JpegSettingsFor(-1, quality_, -1, settings)))
        return false;
    return Check(encoder_.Start(fd_, width_, height_, quilmarrow::PixelOrder::Bgr, settings));
}

bool JpegResultWriter::WriteRow(const std::uint32_t* colours) {
    pictures::PackBgrRow(colours, width_, row_.data());
    return Check(encoder_.WriteRow(row_.data()));
}

bool JpegResultWriter::Finish() {
    return Check(encoder_.Finish());
}

} // namespace cli
