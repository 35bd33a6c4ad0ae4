/*
 * Hands out a bitmap's rows top to bottom, whichever way they are stored. ReadRows converts
 * straight from the source's memory when there is some; otherwise it goes through band_, which
 * ReadBand refills when next_ passes its end. A failed read is final: later calls return -1 too.
 */
#include "DibBandRows.h"

#include "pictures/Source.h"

#include <algorithm>
#include <utility>

namespace pictures {

namespace {

// A band of about this many bytes: few reads, and little held beside the picture.
constexpr std::uint64_t BandBytes = std::uint64_t { 1 } << 20;

std::int64_t BandRowsOf(const DibHeader& header) {
    // At least one row, however wide, and no more than the picture has.
    return std::clamp<std::int64_t>(
        static_cast<std::int64_t>(BandBytes / DibStride(header)), 1, header.Height);
}

} // namespace

DibBandRows::DibBandRows(
    Source& source, const DibHeader& header, std::uint64_t pixelsAt, DibRowConverter converter)
    : source_(source)
    , header_(header)
    , pixelsAt_(pixelsAt)
    , converter_(std::move(converter))
    , stride_(DibStride(header))
    , bandRows_(BandRowsOf(header)) { }

std::uint64_t DibBandRows::HeldBytes(const Source& source, const DibHeader& header) {
    return source.Bytes() != nullptr ? 0 : static_cast<std::uint64_t>(BandRowsOf(header)) * DibStride(header);
}

// In a bottom-up picture of 10 rows with bands of 4, the band at row 4 holds stored rows 5 down to
// 2, so reading starts at stored row 2.
bool DibBandRows::ReadBand(std::int64_t y) {
    bandFirst_ = y;
    bandCount_ = std::min(bandRows_, header_.Height - y);
    // The band's rows lie one after the other in the file, in either order; the last of them
    // needs no padding.
    const std::uint64_t first = std::min(StoredRow(y), StoredRow(y + bandCount_ - 1));
    const std::uint64_t bytes = static_cast<std::uint64_t>(bandCount_ - 1) * stride_ + DibRowBytes(header_);
    band_.resize(static_cast<std::size_t>(bytes));
    const std::ptrdiff_t got = source_.ReadAt(band_.data(), band_.size(), pixelsAt_ + first * stride_);
    return got == static_cast<std::ptrdiff_t>(band_.size());
}

int DibBandRows::ReadRows(std::uint32_t* const* rows, int count) {
    if (failed_)
        return -1;
    int done = 0;
    if (source_.Bytes() != nullptr) {
        for (; done < count && next_ < header_.Height; ++done, ++next_)
            converter_(source_.Bytes() + pixelsAt_ + StoredRow(next_) * stride_, rows[done]);
        return done;
    }
    while (done < count && next_ < header_.Height) {
        // The band is empty at first, so the first call reads one. A band outlasts the call, which
        // lets callers ask for a few rows at a time.
        if (next_ >= bandFirst_ + bandCount_ && !ReadBand(next_)) {
            failed_ = true;
            return -1;
        }
        // Must match the start ReadBand used, since it turns a stored row into a place in band_.
        const std::uint64_t first = std::min(StoredRow(bandFirst_), StoredRow(bandFirst_ + bandCount_ - 1));
        for (; done < count && next_ < bandFirst_ + bandCount_; ++done, ++next_)
            converter_(band_.data() + (StoredRow(next_) - first) * stride_, rows[done]);
    }
    return done;
}

} // namespace pictures
