/*
 * Hands rows of 32-bit colours to writer_, with black swapped for the ink, and turns each
 * JpegResult into a bool; Start must succeed before WriteRow, and Finish comes last.
 */
#include "pictures/JpegWriter.h"

#include <algorithm>

namespace pictures {

JpegRowWriter::JpegRowWriter(int fd, int width, int height, const JpegSettings& settings, platform::Color ink)
    : fd_(fd)
    , width_(width)
    , height_(height)
    , settings_(settings)
    , ink_(ink) {
    // WriteRow takes an empty inked_ to mean no swap. The clamp keeps a negative width from
    // becoming a huge size; Start then reports it as TooLarge.
    if (ink != platform::Black)
        inked_.resize(static_cast<std::size_t>(std::max(width, 0)));
}

bool JpegRowWriter::Check(JpegResult result) {
    switch (result) {
    case JpegResult::Ok:
        return true;
    case JpegResult::Write:
        return FailWriting(writer_.WriteError());
    case JpegResult::TooLarge:
        return Fail("The picture is too large for a JPEG file (at most 65500 pixels on a side).");
    case JpegResult::Encode:
        break;
    }
    return Fail("The JPEG encoder failed.");
}

bool JpegRowWriter::Start() {
    return Check(writer_.Start(fd_, width_, height_, JpegPixelOrder::Rgbx, settings_));
}

bool JpegRowWriter::WriteRow(const std::uint32_t* colours) {
    if (!inked_.empty()) {
        // Only exact matches change, and in a copy, so the caller's row stays as it was.
        std::transform(colours, colours + width_, inked_.begin(),
            [ink = ink_](std::uint32_t c) { return c == platform::Black ? ink : c; });
        colours = inked_.data();
    }
    return Check(writer_.WriteRow(reinterpret_cast<const unsigned char*>(colours)));
}

bool JpegRowWriter::Finish() {
    return Check(writer_.Finish());
}

} // namespace pictures
