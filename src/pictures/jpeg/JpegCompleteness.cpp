#include "JpegCompleteness.h"

#include <algorithm>
#include <cstring>

namespace pictures {

void JpegCompletenessWalk::Marker(unsigned char code) {
    marker_ = code;
    if (code == 0xD9)
        state_ = State::Complete;
    else if (code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7))
        state_ = State::BeforeMarker; // markers without a length
    else
        state_ = State::LengthHigh;
}

void JpegCompletenessWalk::Feed(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const unsigned char* end = data + size;
    while (p < end && !Decided()) {
        switch (state_) {
        case State::StartOfImage: {
            const std::size_t n = std::min<std::size_t>(skip_, static_cast<std::size_t>(end - p));
            p += n;
            skip_ -= n;
            if (skip_ == 0)
                state_ = State::BeforeMarker;
            break;
        }
        case State::BeforeMarker: {
            // Stray bytes between segments, which libjpeg skips with a warning.
            const void* found = std::memchr(p, 0xFF, static_cast<std::size_t>(end - p));
            if (found == nullptr) {
                p = end;
                break;
            }
            p = static_cast<const unsigned char*>(found) + 1;
            state_ = State::MarkerFill;
            break;
        }
        case State::MarkerFill:
            if (*p != 0xFF)
                Marker(*p);
            ++p;
            break;
        case State::LengthHigh:
            length_ = std::size_t { *p++ } << 8;
            state_ = State::LengthLow;
            break;
        case State::LengthLow:
            length_ |= *p++;
            if (length_ < 2) {
                state_ = State::Broken;
                break;
            }
            length_ -= 2; // the length counts its own two bytes
            state_ = State::Payload;
            break;
        case State::Payload: {
            const std::size_t n = std::min<std::size_t>(length_, static_cast<std::size_t>(end - p));
            p += n;
            length_ -= n;
            break;
        }
        case State::Scan: {
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte), a restart marker,
            // more 0xFF fill, or the next marker.
            const void* found = std::memchr(p, 0xFF, static_cast<std::size_t>(end - p));
            if (found == nullptr) {
                p = end;
                break;
            }
            p = static_cast<const unsigned char*>(found) + 1;
            state_ = State::ScanFill;
            break;
        }
        case State::ScanFill: {
            const unsigned char next = *p++;
            if (next == 0xFF)
                break; // fill: the next byte decides
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                state_ = State::Scan;
            else
                Marker(next);
            break;
        }
        case State::Complete:
        case State::Broken:
            break;
        }
        // A segment's payload passed: a start of scan leads into its entropy-coded data.
        if (state_ == State::Payload && length_ == 0)
            state_ = marker_ == 0xDA ? State::Scan : State::BeforeMarker;
    }
}

bool JpegIsComplete(const unsigned char* data, std::size_t size) {
    JpegCompletenessWalk walk;
    walk.Feed(data, size);
    return walk.Complete();
}

} // namespace pictures
