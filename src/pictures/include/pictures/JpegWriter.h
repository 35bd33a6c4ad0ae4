// Writing a JPEG file: rows of pixels in, a baseline JPEG out through a file descriptor,
// written strictly in order (a pipe will do). The converter library (ConvertBMPtoJPG) feeds it
// a bitmap file's rows; a program that has the rows in memory feeds them itself and gets the
// very bytes the converter would make from a bitmap of the same rows.
//
// JpegWriter is built as a library of its own that needs libjpeg and nothing else, so that the
// converter links it alone; JpegRowWriter, the RowWriter of a picture's colours, is the picture
// library's.
#pragma once

#include "pictures/DrawingStyle.h"
#include "pictures/RowWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pictures {

// Bytes per pixel in a row: B, G, R; B, G, R and one ignored; or R, G, B and one ignored (a
// colour 0x00BBGGRR as it lies in memory).
enum class JpegPixelOrder { Bgr, Bgrx, Rgbx };

// What the converter's -1 arguments stand for, and every other JPEG writer's defaults.
inline constexpr int JpegDefaultSubsampling = 2; // 4:2:0
inline constexpr int JpegDefaultQuality = 90; // the window's
inline constexpr bool JpegDefaultOptimise = true;

struct JpegSettings {
    // TurboJPEG's numbering: 0 4:4:4, 1 4:2:2, 2 4:2:0, 3 grey, 4 4:4:0, 5 4:1:1.
    int Subsampling = JpegDefaultSubsampling;
    int Quality = JpegDefaultQuality; // 1 to 100
    bool Optimise = JpegDefaultOptimise; // optimised Huffman tables, else the standard ones
    // The JFIF density in dots per inch across and down, 1 to MaxDpi; 0 in either: no
    // resolution, only the aspect ratio 1:1 (libjpeg's own default).
    int DpiX = DefaultDpi;
    int DpiY = DefaultDpi;
};

// The settings for the converter's three numeric arguments (-1 = the default each), at the
// default density; false when one is outside the values ConvertBMPtoJPG.h lists.
bool JpegSettingsFor(
    std::int32_t subsampling, std::int32_t quality, std::int32_t huffman, JpegSettings& settings);

enum class JpegResult {
    Ok,
    TooLarge, // a side of 0 or over 65500
    Encode, // libjpeg failed
    Write, // the file could not be written (WriteError() says why)
};

class JpegWriter {
public:
    JpegWriter();
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // Starts a width x height picture (1 to 65500 each) written to fd, which stays the caller's.
    JpegResult Start(int fd, int width, int height, JpegPixelOrder order, const JpegSettings& settings);
    // The next row, top row first: width pixels in the order given to Start(). After a failure
    // every call fails.
    JpegResult WriteRow(const unsigned char* row);
    // After the last row: writes the rest of the stream.
    JpegResult Finish();
    // After a JpegResult::Write: errno of the failing write.
    int WriteError() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A picture's colours written by JpegWriter with the settings given: the bytes the converter
// makes from a bitmap of the same colours and resolution. Black is written as ink.
class JpegRowWriter final : public RowWriter {
public:
    JpegRowWriter(
        int fd, int width, int height, const JpegSettings& settings, platform::Color ink = platform::Black);

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

private:
    bool Check(JpegResult result);

    int fd_;
    int width_;
    int height_;
    JpegSettings settings_;
    platform::Color ink_;
    std::vector<std::uint32_t> inked_; // a row with Black turned into the ink, when that is not Black
    JpegWriter writer_;
};

} // namespace pictures
