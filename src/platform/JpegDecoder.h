// Decoding a JPEG held in memory with libjpeg straight into a Surface's rows (0x00BBGGRR),
// with libjpeg's default decoding (accurate integer IDCT, smooth upsampling): the pixels
// Qt's JPEG reader gives, without its intermediate image and conversions. Internal to the
// picture loader.
#pragma once

#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class JpegDecoder {
public:
    // data must stay valid and unchanged for the decoder's life.
    JpegDecoder(const unsigned char* data, std::size_t size);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the headers up to the first scan; false when they are damaged (see Message()).
    bool ReadHeader();
    // After ReadHeader(): the picture's size in pixels.
    int Width() const;
    int Height() const;
    // After ReadHeader(): whether Decode() handles the picture's colour space (colour and
    // grey); others (CMYK) are left to another reader.
    bool Handles() const;

    // Sizes surface to the picture and decodes into it. False when the data is damaged or
    // ends early (libjpeg would fill the rest with grey), leaving surface empty.
    bool Decode(Surface& surface);

    // The reason of the last failure, one sentence without a full stop.
    const std::string& Message() const;

private:
    // Decodes every row into pixels (Width() x Height()); false on damage.
    bool DecodeRows(std::uint32_t* pixels);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
