// How a TIFF picture's rows fall into bands that libtiff decodes apart, and one libtiff handle
// decoding them. Internal to the TIFF reader.
//
// A band is a strip (a strip of each plane when the planes are separate) or a row of tiles.
// Strips too large to hold a few of are read a row at a time instead, in order, by one
// handle. Damage is never hidden: a strip or tile that is missing, lies partly past the file's
// end, is too short to decode to its size at its compression's best (TiffDataBound.h), or
// decodes to fewer bytes than it must hold fails its band, as does a codec that warns that its
// data ended early (it would make up the rest). Where libtiff says a damaged strip was read
// without filling it, the rest is zeros, never what the buffer held.
#pragma once

#include "BandQueue.h"
#include "TiffFile.h"
#include "TiffLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pictures {

struct TiffBandPlan {
    bool RowByRow = false; // bands are single rows of strips read in order
    int RowsPerStrip = 1;
    int BandRows = 1; // the last band may have fewer
    int Bands = 1;
    int Planes = 1; // planes read: one per converter slot when separate, else one
    int Pieces = 1; // tile columns, or 1
    int PieceWidth = 0; // pixels in a piece
    std::uint64_t PieceBytes = 0; // one plane's piece
    std::uint64_t PieceRowBytes = 0;
    std::uint64_t BandBytes = 0; // Planes * Pieces * PieceBytes
    int Slots = 1; // bands held at once
    int Threads = 0; // threads decoding ahead of the reader

    // The plan for layout, read from tiff; empty when libtiff cannot size the strips or tiles
    // (its error says why).
    static std::optional<TiffBandPlan> For(TIFF* tiff, const TiffLayout& layout);
};

class TiffBandSource final : public BandSource {
public:
    // file must outlive the source.
    TiffBandSource(TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan);
    // A source with a handle of its own over file's bytes; null when it cannot be opened.
    static std::unique_ptr<TiffBandSource> Reopened(
        const TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan);

    bool Decode(int band, unsigned char* out, std::string& message) override;
    // Checks, without decoding, that every strip or tile of band lies within the file and can
    // decode to its size; false with message (that the data ends early) when one cannot.
    bool BandBacked(int band, std::string& message);

private:
    // Checks that a strip or tile's data lies within the file, and that it can decode to
    // decodedBytes at its compression's best, before libtiff reads it.
    bool StrileBacked(std::uint32_t strile, std::uint64_t decodedBytes, std::string& message);
    // Calls visit(strile, decodedBytes, slot, piece) for each strip or tile of band, in the
    // order they are decoded, until it returns false; for a band of one row, the strip it
    // is read from, with the bytes of all its rows.
    template <class Visit> bool ForEachStrile(int band, Visit visit);

    std::unique_ptr<TiffFile> opened_; // the handle of a reopened source
    TiffFile& file_;
    TiffLayout layout_;
    TiffBandPlan plan_;
};

} // namespace pictures
