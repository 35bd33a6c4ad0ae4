// Decoding a JPEG held in memory a band of rows at a time, for a caller that works on the
// rows while the rest is still being decoded and never holds the whole picture.
//
// It takes on only the files whose pixels it gives exactly as LoadPicture does: colour and
// grey JPEGs (by content) that libjpeg decodes with its default settings, within
// LoadPicture's size limits, complete, and stored upright (EXIF orientation 1). Anything else
// is left to LoadPicture, which gives its own verdict. Damage found while decoding is
// reported in LoadPicture's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class JpegBandReader {
public:
    // data must stay valid and unchanged for the reader's life.
    JpegBandReader(const unsigned char* data, std::size_t size);
    ~JpegBandReader();
    JpegBandReader(const JpegBandReader&) = delete;
    JpegBandReader& operator=(const JpegBandReader&) = delete;

    // Reads the headers and starts decoding. False when the file is not one this reader
    // takes on (see above); nothing else may be called then.
    bool Start();

    // After Start(): the picture's size in pixels.
    int Width() const;
    int Height() const;
    // The rows decoded so far.
    int RowsRead() const;

    // Decodes the next rows, up to count, into rows[0], rows[1], ...: each Width() pixels as
    // R, G, B and a filler byte, which is the surface's 0x00BBGGRR once the filler (the top
    // byte of each value) is cleared. Returns how many rows it decoded, 0 once all are, or -1
    // when the data is damaged (Message() says how; no more rows then).
    int ReadRows(std::uint32_t* const* rows, int count);
    // After the last row: reads the data to its end. False when that part is damaged.
    bool Finish();

    // The reason of the failure, as LoadPicture words it: one sentence with its full stop.
    const std::string& Message() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
