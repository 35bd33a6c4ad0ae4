// PNG files through the picture loader, the band reader and the companion's two routes, held
// to libpng alone.
//
// The loader must give a non-empty picture of plain colours within the limits and no message,
// or an empty picture and a message. What it gives must be what libpng alone (without the
// inflating pipeline) gives: the same pixels, or a damaged file's same message. The band
// reader, where it starts, must give exactly the loader's rows and fail exactly when the
// loader fails, with its message. A PNG sketched while it is decoded must give the very bitmap
// the whole-picture route gives, or fail as it does with no file left.
//
// The settings, and whether every chunk's checksum is mended first (so that mutations reach
// the decoding rather than stopping at a checksum), come from the input's last bytes, so a
// seed stays a PNG at the front.
#include "ExifOrientation.h"
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzRoutes.h"
#include "FuzzScratch.h"
#include "PngDecoder.h"
#include "PngExifOrientation.h"
#include "pictures/Load.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t { p[0] } << 24 | std::uint32_t { p[1] } << 16 | std::uint32_t { p[2] } << 8 | p[3];
}

// Sets each whole chunk's checksum to match its type and data.
void MendChecksums(std::vector<std::uint8_t>& png) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint64_t length = Be32(&png[at]);
        if (at + 12 + length > png.size())
            break;
        const auto crc = crc32(0, &png[at + 4], static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i)
            png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// The loader's verdict and pixels against libpng's alone, turned upright as the loader turns
// them. Pictures the loader refuses for their size are not decoded again.
void CheckLibpng(const std::vector<std::uint8_t>& picture, const pictures::PictureResult& loaded) {
    if (!loaded.Ok() && loaded.Error != pictures::PictureError::Damaged)
        return;
    auto source = pictures::Source::FromMemory(picture.data(), picture.size());
    pictures::PngDecoder libpng(source);
    bool ok = false;
    std::string message;
    platform::Surface image;
    if (!libpng.ReadHeader()) {
        message = libpng.Message();
    } else if (libpng.TooShortFor(picture.size())) {
        message = "The PNG file is incomplete or damaged: its data ends early.";
    } else {
        if (libpng.Width() > pictures::MaxPictureSide || libpng.Height() > pictures::MaxPictureSide)
            return;
        image.ResizeUnfilled(libpng.Width(), libpng.Height());
        ok = libpng.StartRows(platform::White) && libpng.ReadPicture(image.Bits()) && libpng.FinishRows();
        message = ok ? std::string() : libpng.Message();
    }
    FUZZ_CHECK(ok == loaded.Ok());
    if (!ok) {
        FUZZ_CHECK(message == loaded.Message);
        return;
    }
    pictures::ApplyExifOrientation(image, pictures::PngExifOrientation(source));
    FUZZ_CHECK(image.Width() == loaded.Image.Width() && image.Height() == loaded.Image.Height());
    FUZZ_CHECK(std::equal(image.Bits(),
        image.Bits() + static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()),
        loaded.Image.Bits()));
}

// The band reader against the loader's verdict and pixels.
void CheckBands(const std::vector<std::uint8_t>& picture, const pictures::PictureResult& loaded) {
    auto stream = pictures::Source::FromMemory(picture.data(), picture.size());
    pictures::PictureResult failure;
    auto reader
        = pictures::PictureReader::Open(stream, platform::White, pictures::CurrentPictureLimits(), failure);
    if (!reader || !reader->Streams())
        return;
    const int width = reader->Width();
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * 4);
    std::uint32_t* pointers[4];
    for (int i = 0; i < 4; ++i)
        pointers[i] = rows.data() + static_cast<std::size_t>(i) * width;
    bool failed = false;
    for (int y = 0; y < reader->Height() && !failed;) {
        const int got = reader->ReadRows(pointers, 4);
        FUZZ_CHECK(got != 0);
        if (got < 0) {
            failed = true;
            break;
        }
        FUZZ_CHECK(reader->RowsRead() == y + got);
        if (loaded.Ok())
            for (int i = 0; i < got; ++i)
                for (int x = 0; x < width; ++x)
                    FUZZ_CHECK((pointers[i][x] & 0x00FFFFFFu) == loaded.Image.GetPixel(x, y + i));
        y += got;
    }
    failed = failed || !reader->Finish();
    if (loaded.Ok()) {
        FUZZ_CHECK(!failed);
        FUZZ_CHECK(reader->Width() == loaded.Image.Width() && reader->Height() == loaded.Image.Height());
    } else if (loaded.Error == pictures::PictureError::Damaged) {
        FUZZ_CHECK(failed);
        FUZZ_CHECK(reader->Message() == loaded.Message);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    cli::SketchSettings settings;
    settings.Pattern = input.ConsumeIntegralInRange(1, 2);
    settings.Effect = input.ConsumeIntegralInRange(1, 111);
    settings.Reduce = input.ConsumeIntegralInRange(10, 100);
    const bool mend = input.ConsumeBool();
    std::vector<std::uint8_t> picture = input.ConsumeRemainingBytes<std::uint8_t>();
    if (picture.size() < 8 || std::memcmp(picture.data(), "\x89PNG\r\n\x1A\n", 8) != 0)
        return -1; // not a PNG: kept out of the corpus
    if (mend)
        MendChecksums(picture);

    static const std::string file = fuzz::ScratchPath("picture.png");
    fuzz::WriteScratchFile(file, picture.data(), picture.size());

    const pictures::PictureResult loaded = pictures::LoadPicture(file);
    fuzz::CheckLoadedPicture(loaded);
    CheckLibpng(picture, loaded);
    CheckBands(picture, loaded);

    const cli::JobResult whole = fuzz::CheckRoutesAgree(file, settings);
    if (!loaded.Ok())
        FUZZ_CHECK(!whole.Ok && whole.Message == loaded.Message);
    return 0;
}
