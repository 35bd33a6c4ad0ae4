/*
 * Delivers a TIFF picture's rows from top to bottom as 32-bit colours. A queue supplies decoded
 * bands, from the decoder's own source or from reopened ones; ReadRows locates each piece's
 * samples in the current band and has the row converter write them out. The next row, the current
 * band and the failure flag last between calls, so a picture can be read in portions, and a failed
 * band ends the reading for good.
 */
#include "TiffDecoder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace pictures {

namespace {

// libtiff's codecs keep a little state of their own beside the data.
constexpr std::uint64_t CodecBytes = 256 << 10;

// A size from libtiff as a buffer size; sizes no buffer can have are refused as a shortage of
// memory, which they are.
std::size_t BufferBytes(std::uint64_t bytes) {
    // A band size that the plan held at the top of its range ends here too.
    if (bytes > std::numeric_limits<std::size_t>::max() / 4)
        throw std::bad_alloc();
    return static_cast<std::size_t>(bytes);
}

} // namespace

std::uint64_t TiffDecoder::BytesHeld(const TiffLayout& layout, const TiffBandPlan& plan) {
    // Sums and products that pass what a number holds stay at its top: far beyond any memory.
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    auto times = [](std::uint64_t a, std::uint64_t b) { return b != 0 && a > top / b ? top : a * b; };
    auto plus = [](std::uint64_t a, std::uint64_t b) { return a > top - b ? top : a + b; };
    const std::uint64_t values = std::uint64_t { 1 } << layout.Bits;
    const std::uint64_t tables = values * (2 + (layout.Colours == TiffColours::Palette ? 4 : 0))
        + TiffRowConverter::MaxSlots * 2 * static_cast<std::uint64_t>(layout.Width);
    // One handle for each thread, and the reader's own.
    const auto handles = static_cast<std::uint64_t>(plan.Threads) + 1;
    // The compressed copy of a piece is counted at its decoded size.
    return plus(plus(times(static_cast<std::uint64_t>(plan.Slots), plan.BandBytes),
                    times(handles, plus(plan.PieceBytes, CodecBytes))),
        tables);
}

TiffDecoder::TiffDecoder(TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan, Color background)
    : layout_(layout)
    , plan_(plan)
    , own_(file, layout, plan_) {
    std::array<const std::uint16_t*, 3> colormap {};
    if (layout.Colours == TiffColours::Palette) {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        TIFFGetField(file.Handle(), TIFFTAG_COLORMAP, &red, &green, &blue);
        colormap = { red, green, blue };
    }
    converter_ = std::make_unique<TiffRowConverter>(layout, colormap, background);
    // The reopening function holds file by reference, so file must outlive the queue, but has its
    // own copies of layout and plan.
    queue_ = std::make_unique<BandQueue>(
        own_, [&file, layout, plan = plan_] { return TiffBandSource::Reopened(file, layout, plan); },
        plan_.Bands, BufferBytes(plan_.BandBytes), plan_.Slots, plan_.Threads);
}

bool TiffDecoder::LoadBand(int band) {
    band_ = queue_->Get(band, message_);
    bandIndex_ = band;
    failed_ = band_ == nullptr;
    return !failed_;
}

bool TiffDecoder::DecodeFirstBand() {
    if (failed_)
        return false;
    // A band already loaded is kept, so ReadRows starts on band 0 without fetching it again.
    return bandIndex_ >= 0 || LoadBand(0);
}

const unsigned char* TiffDecoder::PieceRow(int piece, int slot, int r) const {
    // With interleaved planes every slot gets the same address. With separate ones, the order is
    // the one Decode writes: of 3 pieces a plane, slot 1's piece 2 is at index 5.
    const std::size_t plane = layout_.SeparatePlanes ? static_cast<std::size_t>(slot) : 0;
    return band_
        + (plane * static_cast<std::size_t>(plan_.Pieces) + static_cast<std::size_t>(piece))
        * plan_.PieceBytes
        + static_cast<std::size_t>(r) * plan_.PieceRowBytes;
}

int TiffDecoder::ReadRows(std::uint32_t* const* rows, int count) {
    if (failed_)
        return -1;
    int done = 0;
    for (; done < count && next_ < layout_.Height; ++done, ++next_) {
        // With bands of 16 rows, row 35 is row 3 of band 2.
        const int band = next_ / plan_.BandRows;
        // A failure gives -1 even when this call has already filled some rows.
        if (band != bandIndex_ && !LoadBand(band))
            return -1;
        const int r = next_ - band * plan_.BandRows;
        for (int piece = 0; piece < plan_.Pieces; ++piece) {
            const unsigned char* samples[TiffRowConverter::MaxSlots];
            for (int slot = 0; slot < converter_->Slots(); ++slot)
                samples[slot] = PieceRow(piece, slot, r);
            const int x = piece * plan_.PieceWidth;
            // The last tile may reach past the picture's edge: at width 1000 with tiles of 256,
            // the fourth starts at 768 and gives 232 pixels.
            converter_->Convert(samples, std::min(plan_.PieceWidth, layout_.Width - x), rows[done] + x);
        }
    }
    // Less than count at the picture's end, and 0 once all rows are read.
    return done;
}

} // namespace pictures
