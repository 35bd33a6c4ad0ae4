#include "TiffBandSource.h"

#include "Messages.h"
#include "TiffDataBound.h"
#include "TiffRowConverter.h"
#include "UsableCpus.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace pictures {

namespace {

// A strip larger than this is read a row at a time rather than held whole, a few at once.
constexpr std::uint64_t LargestHeldStrip = std::uint64_t { 8 } << 20;
// What the bands held at once may take together, and how many threads decode ahead: libtiff's
// codecs run at a few hundred megabytes a second each, so a few threads outrun the reader.
constexpr std::uint64_t AheadBytes = std::uint64_t { 48 } << 20;
constexpr int MostThreads = 4;

std::uint64_t TilesAcross(const TiffLayout& layout) {
    return (static_cast<std::uint64_t>(layout.Width) + layout.TileWidth - 1) / layout.TileWidth;
}

} // namespace

std::optional<TiffBandPlan> TiffBandPlan::For(TIFF* tiff, const TiffLayout& layout) {
    // Products that pass what a number holds stay at its top: far beyond any memory.
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    auto times = [](std::uint64_t a, std::uint64_t b) { return b != 0 && a > top / b ? top : a * b; };
    TiffBandPlan plan;
    plan.Planes = layout.SeparatePlanes ? TiffRowConverter::SlotsOf(layout) : 1;
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, static_cast<std::uint32_t>(layout.Height));
    plan.RowsPerStrip = static_cast<int>(rowsPerStrip);
    plan.PieceWidth = layout.Width;
    if (layout.Organisation == TiffOrganisation::Tiles) {
        plan.Pieces = static_cast<int>(std::min<std::uint64_t>(TilesAcross(layout), INT_MAX));
        plan.PieceWidth = layout.TileWidth;
        plan.PieceRowBytes = TIFFTileRowSize64(tiff);
        plan.PieceBytes = TIFFTileSize64(tiff);
        plan.BandRows = layout.TileHeight;
    } else {
        plan.PieceRowBytes = TIFFScanlineSize64(tiff);
        plan.PieceBytes = TIFFStripSize64(tiff);
        plan.BandRows = static_cast<int>(rowsPerStrip);
        plan.RowByRow
            = layout.Organisation == TiffOrganisation::Scanlines && plan.PieceBytes > LargestHeldStrip;
        if (plan.RowByRow) {
            plan.PieceBytes = plan.PieceRowBytes;
            plan.BandRows = 1;
        }
    }
    // libtiff gives 0 for sizes it finds absurd, and says why.
    if (plan.PieceRowBytes == 0 || plan.PieceBytes == 0)
        return std::nullopt;
    plan.Bands
        = static_cast<int>((static_cast<std::uint64_t>(layout.Height) + plan.BandRows - 1) / plan.BandRows);
    plan.BandBytes
        = times(times(static_cast<std::uint64_t>(plan.Planes), static_cast<std::uint64_t>(plan.Pieces)),
            plan.PieceBytes);
    if (!plan.RowByRow && plan.Bands > 1) {
        const int cores = platform::UsableCpus();
        const int threads = std::min({ MostThreads, cores - 1, plan.Bands - 1 });
        const std::uint64_t fit = std::max<std::uint64_t>(1, AheadBytes / plan.BandBytes);
        plan.Slots
            = static_cast<int>(std::min<std::uint64_t>(fit, 2 * static_cast<std::uint64_t>(threads) + 1));
        plan.Threads = std::min(threads, plan.Slots - 1);
    }
    return plan;
}

TiffBandSource::TiffBandSource(TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan)
    : file_(file)
    , layout_(layout)
    , plan_(plan) { }

std::unique_ptr<TiffBandSource> TiffBandSource::Reopened(
    const TiffFile& file, const TiffLayout& layout, const TiffBandPlan& plan) {
    std::string message;
    std::unique_ptr<TiffFile> opened = file.Reopen(message);
    // The layout is read again for what it sets up in the handle (the JPEG codec's colours).
    TiffLayout again;
    if (!opened || !ReadTiffLayout(opened->Handle(), again, message))
        return nullptr;
    if (layout.Compression == COMPRESSION_LZW) {
        // libtiff's LZW codec takes the codes as new-style or as old-style by the first strip
        // or tile a handle decodes, and keeps to that: a damaged file mixing the two would
        // decode by whichever band a thread's handle happened to begin with. This handle
        // decides by the first strip or tile, as the reader's, which decodes it first, does.
        unsigned char first = 0;
        TIFF* tiff = opened->Handle();
        if (TIFFIsTiled(tiff))
            TIFFReadEncodedTile(tiff, 0, &first, 1);
        else
            TIFFReadEncodedStrip(tiff, 0, &first, 1);
        opened->ForgetMessages();
    }
    auto source = std::make_unique<TiffBandSource>(*opened, layout, plan);
    source->opened_ = std::move(opened);
    return source;
}

bool TiffBandSource::StrileBacked(std::uint32_t strile, std::uint64_t decodedBytes, std::string& message) {
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(file_.Handle(), strile, &error);
    const std::uint64_t bytes
        = error == 0 ? TIFFGetStrileByteCountWithErr(file_.Handle(), strile, &error) : 0;
    if (error != 0) {
        message = file_.FailureMessage("the places of its picture data cannot be read");
        return false;
    }
    // Data that cannot decode to the strip's or tile's size, even at its compression's best,
    // ends before it: said before a buffer of that size is filled.
    const std::optional<std::uint64_t> most
        = MostDecodedBytes(layout_.Compression, bytes, plan_.PieceRowBytes);
    if (bytes == 0 || offset > file_.Size() || bytes > file_.Size() - offset
        || (most && *most < decodedBytes)) {
        message = EndsEarlyMessage(PictureKind::Tiff);
        return false;
    }
    return true;
}

template <class Visit> bool TiffBandSource::ForEachStrile(int band, Visit visit) {
    TIFF* tiff = file_.Handle();
    const std::uint32_t first = static_cast<std::uint32_t>(band) * static_cast<std::uint32_t>(plan_.BandRows);
    const auto sample = [&](int slot) {
        return static_cast<std::uint16_t>(
            layout_.SeparatePlanes ? TiffRowConverter::SampleOf(layout_, slot) : 0);
    };
    if (plan_.RowByRow) {
        // The strip's rows are read one by one from its data, which must hold them all.
        const std::uint32_t rowsPerStrip = static_cast<std::uint32_t>(plan_.RowsPerStrip);
        const std::uint32_t stripFirst = first - first % rowsPerStrip;
        const std::uint32_t rows
            = std::min(rowsPerStrip, static_cast<std::uint32_t>(layout_.Height) - stripFirst);
        return visit(TIFFComputeStrip(tiff, first, 0), TIFFVStripSize64(tiff, rows), 0, 0);
    }
    if (layout_.Organisation == TiffOrganisation::Tiles) {
        for (int slot = 0; slot < plan_.Planes; ++slot)
            for (int piece = 0; piece < plan_.Pieces; ++piece) {
                const std::uint32_t x
                    = static_cast<std::uint32_t>(piece) * static_cast<std::uint32_t>(layout_.TileWidth);
                if (!visit(TIFFComputeTile(tiff, x, first, 0, sample(slot)), plan_.PieceBytes, slot, piece))
                    return false;
            }
        return true;
    }
    const std::uint32_t rows = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(plan_.BandRows), static_cast<std::uint32_t>(layout_.Height) - first);
    for (int slot = 0; slot < plan_.Planes; ++slot)
        if (!visit(TIFFComputeStrip(tiff, first, sample(slot)), TIFFVStripSize64(tiff, rows), slot, 0))
            return false;
    return true;
}

bool TiffBandSource::BandBacked(int band, std::string& message) {
    file_.ForgetMessages();
    return ForEachStrile(band, [&](std::uint32_t strile, std::uint64_t decodedBytes, int, int) {
        return StrileBacked(strile, decodedBytes, message);
    });
}

bool TiffBandSource::Decode(int band, unsigned char* out, std::string& message) {
    TIFF* tiff = file_.Handle();
    file_.ForgetMessages();
    const std::uint32_t first = static_cast<std::uint32_t>(band) * static_cast<std::uint32_t>(plan_.BandRows);
    // libtiff says some damaged strips and tiles were read without having written all of them
    // (the fax codes at an early end-of-block code, deflate data that ends at once): what they
    // leave out reads as zeros, whichever band the buffer held before. Data of no bound is not
    // cleared first, since its strips may claim any size before its library checks them against
    // the data; JPEG's stream smaller than its strip is taken as damage instead.
    const bool clearFirst = HasDataBound(layout_.Compression);
    const bool decoded
        = ForEachStrile(band, [&](std::uint32_t strile, std::uint64_t decodedBytes, int slot, int piece) {
              if (plan_.RowByRow) {
                  // libtiff reads a strip's compressed data when its first row is asked for.
                  if (first % static_cast<std::uint32_t>(plan_.RowsPerStrip) == 0
                      && !StrileBacked(strile, decodedBytes, message))
                      return false;
                  if (clearFirst)
                      std::memset(out, 0, static_cast<std::size_t>(plan_.PieceBytes));
                  if (TIFFReadScanline(tiff, out, first, 0) != 1) {
                      message = file_.FailureMessage("a row of its picture cannot be decoded");
                      return false;
                  }
                  return true;
              }
              if (!StrileBacked(strile, decodedBytes, message))
                  return false;
              const bool tiles = layout_.Organisation == TiffOrganisation::Tiles;
              unsigned char* to = out
                  + (static_cast<std::size_t>(slot) * static_cast<std::size_t>(plan_.Pieces)
                        + static_cast<std::size_t>(piece))
                      * plan_.PieceBytes;
              const tmsize_t expected = static_cast<tmsize_t>(decodedBytes);
              if (clearFirst)
                  std::memset(to, 0, static_cast<std::size_t>(decodedBytes));
              if (tiles ? TIFFReadEncodedTile(tiff, strile, to, expected) != expected
                        : TIFFReadEncodedStrip(tiff, strile, to, expected) != expected) {
                  message = file_.FailureMessage(tiles ? "a tile of its picture cannot be decoded"
                                                       : "a strip of its picture cannot be decoded");
                  return false;
              }
              return true;
          });
    if (!decoded)
        return false;
    if (file_.EndedEarly()) {
        message = EndsEarlyMessage(PictureKind::Tiff);
        return false;
    }
    return true;
}

} // namespace pictures
