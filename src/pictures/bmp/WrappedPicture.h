// The JPEG or PNG picture a bitmap wraps (compression BI_JPEG or BI_PNG), read by its kind's
// decoder from a part of the BMP file: from the pixel offset, for as long as the header says or
// to the file's end. Its failures are the bitmap's, in the words of DibVerdict. Internal to the
// picture code.
#pragma once

#include "Decoder.h"
#include "DibHeader.h"
#include "pictures/Source.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pictures {

class WrappedPicture {
public:
    WrappedPicture(Source& source, PictureKind kind, Color background);

    // Reads the header of the picture at [at, at + size) of the source and matches its size
    // with the bitmap's.
    DibVerdict Open(std::uint64_t at, std::uint64_t size, const DibHeader& bitmap);
    // Its header, once open.
    const PictureHeader& Header() const { return header_; }
    // What its decoder holds, and the part's own first bytes when the file is not in memory.
    std::uint64_t DecoderBytes() const;

    void GatherInto(Surface& surface) { decoder_->GatherInto(surface); }
    // As Decoder::ReadRows; verdict says why on -1.
    int ReadRows(std::uint32_t* const* rows, int count, DibVerdict& verdict);
    DibVerdict Finish();

private:
    // The decoder's failure as the bitmap's: its data ends early, or the picture is damaged.
    DibVerdict Failure() const;

    Source& source_;
    const PictureKind kind_;
    const Color background_;
    std::optional<Source> part_;
    std::unique_ptr<Decoder> decoder_;
    PictureHeader header_;
};

} // namespace pictures
