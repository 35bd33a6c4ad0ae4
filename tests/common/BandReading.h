// Reading a picture's rows in order, as the companion does, for tests that compare those rows
// and verdicts with the whole picture's.
#pragma once

#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <memory>

namespace picturetest {

// The reader of source's picture when its rows can be read in order without the whole picture
// (PictureReader::Streams); null when it does not open, or opens only whole.
inline std::unique_ptr<pictures::PictureReader> StartBandReader(
    pictures::Source& source, platform::Color background, const pictures::PictureLimits& limits) {
    pictures::PictureResult failure;
    std::unique_ptr<pictures::PictureReader> reader
        = pictures::PictureReader::Open(source, background, limits, failure);
    if (!reader || !reader->Streams())
        return nullptr;
    return reader;
}

} // namespace picturetest
