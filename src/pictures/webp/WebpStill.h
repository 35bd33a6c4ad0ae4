// A still WebP picture (lossy, lossless, with or without alpha) decoded by libwebp's incremental
// decoder as its source is read, in order, and handed on a few rows at a time as libwebp
// finishes them, made plain colours. Internal to the WebP reader.
//
// libwebp writes the whole picture into one buffer: the caller's surface when the whole picture
// is wanted (its rows are then made plain colours in place), or else room whose pages are given
// back as the rows are handed out, so that a lossy picture holds a few bands of pixels. A
// lossless picture also holds libwebp's own copy of the whole picture (4 bytes a pixel) and the
// file's bytes, which its decoder reads in place: the format lets a pixel repeat any pixel
// above.
#pragma once

#include "PlatformNames.h"

#include <webp/decode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pictures {

class ReleasableRows;
class Source;

class WebpStill {
public:
    struct Picture {
        int Width = 0;
        int Height = 0;
        bool Alpha = false;
        bool Lossless = false;
    };

    // The picture of source (which must outlive the decoder), whose first lead.size() bytes
    // the caller has read already (the header needed them); the rest is read from there on.
    WebpStill(Source& source, const Picture& picture, std::vector<unsigned char> lead, Color background);
    ~WebpStill();
    WebpStill(const WebpStill&) = delete;
    WebpStill& operator=(const WebpStill&) = delete;

    // Before the first ReadRows: libwebp writes into pixels (Width x Height, rows contiguous),
    // which the rows read are then. Reads the first bytes: false (Message()) when they already
    // show the picture damaged.
    bool WriteInto(std::uint32_t* pixels);

    // As Decoder::ReadRows; a shortage of memory in libwebp throws std::bad_alloc.
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const { return handedRows_; }
    // After the last row: libwebp's verdict on the rest of the picture's data.
    bool Finish();
    const std::string& Message() const { return message_; }

private:
    // Starts libwebp's decoder over pixels, or over room of its own when null.
    bool Start(std::uint32_t* pixels);
    // Hands libwebp the next bytes; false (failed) when there are none left or reading fails.
    bool Feed();
    int Fail(VP8StatusCode status);
    unsigned char* OutputRow(int y) const;

    Source& source_;
    const Picture picture_;
    const Color background_;
    std::vector<unsigned char> lead_; // the first bytes, read for the header
    std::unique_ptr<ReleasableRows> own_; // where libwebp writes when there is no surface
    unsigned char* output_ = nullptr; // R, G, B, A bytes
    WebPDecoderConfig config_ {};
    WebPIDecoder* decoder_ = nullptr;
    std::vector<unsigned char> data_; // lossless from a file: every byte so far, read in place
    std::vector<unsigned char> chunk_; // lossy from a file: the bytes being handed on, copied by libwebp
    std::uint64_t fed_ = 0; // bytes handed to libwebp
    VP8StatusCode status_ = VP8_STATUS_SUSPENDED;
    int decodedRows_ = 0;
    int handedRows_ = 0;
    bool failed_ = false;
    std::string message_;
};

} // namespace pictures
