// A TIFF picture's rows decoded in order, a band at a time (TiffBandSource.h says what a band
// is), with the rows converted straight into the caller's memory. Bands are decoded ahead on a
// few threads where the picture has several and the machine the cores. Internal to the TIFF
// reader.
#pragma once

#include "BandQueue.h"
#include "Color.h"
#include "PlatformNames.h"
#include "TiffBandSource.h"
#include "TiffFile.h"
#include "TiffLayout.h"
#include "TiffRowConverter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class TiffDecoder {
public:
    // Bytes a decoder of that layout and plan holds: the bands held at once, the tables, and
    // for each handle its codec's state and libtiff's copy of one compressed strip or tile.
    static std::uint64_t BytesHeld(const TiffLayout& layout, const TiffBandPlan& plan);

    // file must outlive the decoder, layout be the one ReadTiffLayout read from it and plan
    // the one TiffBandPlan::For made of them. Memory that cannot be had leaves by
    // std::bad_alloc.
    TiffDecoder(TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan, Color background);

    // Decodes the first band, for a caller that would rather find bad data before it allocates
    // the rows. False on failure (see Message()).
    bool DecodeFirstBand();
    // Decodes the next rows, up to count, into rows[0], rows[1], ...: Width() colours each.
    // Returns how many, 0 once all are read, or -1 on failure; every later call fails too.
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const { return next_; }

    // The reason of the failure, as the loader words it.
    const std::string& Message() const { return message_; }

private:
    bool LoadBand(int band);
    // The start of band row r of piece (tile column) piece in slot's plane.
    const unsigned char* PieceRow(int piece, int slot, int r) const;

    TiffLayout layout_;
    TiffBandPlan plan_;
    std::unique_ptr<TiffRowConverter> converter_;
    TiffBandSource own_;
    std::unique_ptr<BandQueue> queue_;
    const unsigned char* band_ = nullptr; // the decoded band in hand
    int bandIndex_ = -1;
    int next_ = 0;
    bool failed_ = false;
    std::string message_;
};

} // namespace pictures
