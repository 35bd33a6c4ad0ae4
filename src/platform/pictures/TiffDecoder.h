// A TIFF picture's rows decoded in order, a band at a time: one row of a strip whose pixels keep
// their samples together, one strip of each plane, or one row of tiles. libtiff decodes each
// band into a scratch buffer, from which the rows are converted straight into the caller's
// memory. Internal to the TIFF reader.
//
// Damage is never hidden: a strip or tile that is missing, lies partly past the file's end, or
// decodes to fewer bytes than it must hold fails the decode, as does a codec that warns that its
// data ended early (it would make up the rest).
#pragma once

#include "Color.h"
#include "TiffFile.h"
#include "TiffLayout.h"
#include "TiffRowConverter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TiffDecoder {
public:
    // Bytes a decoder of that layout holds: its scratch band, the tables, and libtiff's copy of
    // one compressed strip or tile when the file is not in memory. Empty when libtiff cannot
    // size the strips or tiles (its error says why).
    static std::optional<std::uint64_t> BytesHeld(TIFF* tiff, const TiffLayout& layout);

    // file must outlive the decoder, and layout be the one ReadTiffLayout read from it.
    // Memory that cannot be had leaves by std::bad_alloc.
    TiffDecoder(TiffFile& file, const TiffLayout& layout, Color background);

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
    bool LoadBand(int row);
    // Checks that a strip or tile's data lies within the file before libtiff reads it.
    bool StrileWithinFile(std::uint32_t strile);
    bool Fail(const std::string& fallback);
    // The start of band row r of piece (tile column) piece in slot's plane.
    const unsigned char* PieceRow(int piece, int slot, int r) const;

    TiffFile& file_;
    TiffLayout layout_;
    std::unique_ptr<TiffRowConverter> converter_;
    int planes_ = 1; // planes read: one per slot when separate, else one
    int pieces_ = 1; // tile columns, or 1
    int pieceWidth_ = 0; // pixels in a piece
    std::size_t pieceBytes_ = 0; // one plane's piece
    std::size_t pieceRowBytes_ = 0;
    int rowsPerStrip_ = 1;
    std::vector<unsigned char> scratch_;
    int bandFirst_ = 0; // the band in scratch: its first row and how many
    int bandRows_ = 0;
    int next_ = 0;
    bool failed_ = false;
    std::string message_;
};

} // namespace platform
