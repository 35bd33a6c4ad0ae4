// Whether a JPEG file's data reaches its end, judged on its marker structure alone.
#pragma once

#include <cstddef>

namespace pictures {

// libjpeg decodes a JPEG cut short without failing, filling the rest with grey. A file is
// complete when the marker structure can be followed from the start of the first scan to an
// end-of-image marker. The walk takes the file's bytes in order, in pieces of any size, so
// that a file read as a stream is judged exactly as one held whole.
class JpegCompletenessWalk {
public:
    // The next bytes of the file, from its first byte (the start-of-image marker) on.
    void Feed(const unsigned char* data, std::size_t size);
    // Whether the verdict is in: the end-of-image marker was reached, or the structure broke.
    // Bytes fed after that change nothing.
    bool Decided() const { return state_ == State::Complete || state_ == State::Broken; }
    // After the last byte: whether the file is complete.
    bool Complete() const { return state_ == State::Complete; }

private:
    enum class State {
        StartOfImage,
        BeforeMarker,
        MarkerFill,
        LengthHigh,
        LengthLow,
        Payload,
        Scan,
        ScanFill,
        Complete,
        Broken
    };

    void Marker(unsigned char code);

    State state_ = State::StartOfImage;
    std::size_t skip_ = 2; // bytes of the start-of-image marker still to pass
    unsigned char marker_ = 0;
    std::size_t length_ = 0;
};

// The walk over a whole file held in data.
bool JpegIsComplete(const unsigned char* data, std::size_t size);

} // namespace pictures
