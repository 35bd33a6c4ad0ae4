// The converter's JPEG encoding, on its own: rows of B, G, R pixels in, a baseline JPEG out
// through a file descriptor, written strictly in order (a pipe will do). ConvertBMPtoJPG feeds
// it a bitmap file's rows; a program that has the rows in memory feeds them itself and gets
// the very bytes the converter would make from a bitmap of the same rows.
//
// Built as a static library that the converter and other programs link; it needs libjpeg
// and nothing else.
#pragma once

#include "ConvertBMPtoJPG.h"

#include <cstdint>
#include <memory>

namespace quilmarrow {

enum class PixelOrder { Bgr, Bgrx }; // bytes per pixel in a row: B, G, R (and one ignored)

// What ConvertBMPtoJPG's -1 arguments stand for, and every other JPEG writer's defaults.
inline constexpr int DefaultSubsampling = 2; // 4:2:0
inline constexpr int DefaultQuality = 90; // the window's
inline constexpr bool DefaultOptimise = true;

struct JpegSettings {
    // TurboJPEG's numbering: 0 4:4:4, 1 4:2:2, 2 4:2:0, 3 grey, 4 4:4:0, 5 4:1:1.
    int Subsampling = DefaultSubsampling;
    int Quality = DefaultQuality; // 1 to 100
    bool Optimise = DefaultOptimise; // optimised Huffman tables, else the standard ones
};

// The settings for ConvertBMPtoJPG's three numeric arguments (-1 = the default each), or
// QM_ERR_ARGUMENT when one is outside the values its header lists.
int JpegSettingsFor(
    std::int32_t subsampling, std::int32_t quality, std::int32_t huffman, JpegSettings& settings);

class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Starts a width x height picture (1 to 65500 each) written to fd. Returns QM_OK, or
    // QM_ERR_TOO_LARGE, QM_ERR_ENCODE, QM_ERR_WRITE. fd stays the caller's to close.
    int Start(int fd, int width, int height, PixelOrder order, const JpegSettings& settings);
    // The next row, top row first: width pixels in the order given to Start(). Returns QM_OK
    // or QM_ERR_ENCODE, QM_ERR_WRITE; after a failure every call fails.
    int WriteRow(const unsigned char* row);
    // After the last row: writes the rest of the stream. Returns as WriteRow().
    int Finish();
    // After a QM_ERR_WRITE: errno of the failing write.
    int WriteError() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace quilmarrow
