// An animation's first frame as a viewer shows it at the start: the frame where its offsets put
// it, on a canvas that is transparent elsewhere. libwebp's demuxer finds the frame in the whole
// file, held in memory. Internal to the WebP reader.
#pragma once

#include "PlatformNames.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictures {

struct WebpFrame {
    const unsigned char* Bytes = nullptr; // the frame's bitstream, inside the file's bytes
    std::size_t Size = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Finds the first frame of the animation in data (the whole file, which must outlive the frame)
// on a canvas of canvasWidth x canvasHeight, as its header gives them. False with message when
// the file's chunks are damaged or cut short, or the frame is missing or does not fit.
bool FindFirstWebpFrame(const unsigned char* data, std::size_t size, int canvasWidth, int canvasHeight,
    WebpFrame& frame, std::string& message);

// Draws frame onto canvas (its size, contiguous rows): plain colours, transparency blended over
// background, the background around it. False with message when libwebp fails; a shortage of
// memory throws std::bad_alloc.
bool DrawWebpFrame(const WebpFrame& frame, Color background, Surface& canvas, std::string& message);

} // namespace pictures
