// WebP files read as a stream a band of rows at a time, through libwebp's incremental decoder.
// Internal to the picture code.
#pragma once

#include "LegacyBands.h"
#include "PlatformNames.h"
#include "pictures/Header.h"

#include <memory>

namespace pictures {

// A started band reader for a still WebP file stored upright (its EXIF chunk, wherever it is,
// read first), giving the loader's very pixels; empty when the file is another kind of WebP,
// is shorter than its RIFF header says (the loader refuses it), or starting failed.
//
// libwebp writes the picture into one buffer of its whole size; that buffer's pages are given
// back as the rows are handed out, so a lossy picture holds a few bands of pixels. A lossless
// one also holds libwebp's own copy of the whole picture (4 bytes a pixel) and the file's
// bytes, which its decoder reads in place: the format lets a pixel repeat any pixel above.
std::unique_ptr<BandReader> StartWebpBands(Source& stream, const PictureHeader& header, Color background);

} // namespace pictures
