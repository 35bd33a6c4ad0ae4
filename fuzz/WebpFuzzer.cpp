// WebP files: the picture loader over fuzzed files, and the companion's two routes over them
// with fuzzed settings. The loader gives a whole picture of plain colours or a message and no
// picture; a file sketched while it is decoded gives the very bitmap the whole-picture route
// gives, and fails exactly when that route fails, with the same reason and no file left.
//
// The settings come from the input's last bytes, so a picture seed stays a picture at the
// front. Limits are set for the fuzzer's memory: larger pictures are refused from the header.
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzRoutes.h"
#include "FuzzScratch.h"
#include "pictures/Header.h"
#include "pictures/Load.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The companion decides its limits from the memory there is; pictures it would decode whole at
// more than this size are left to the loader's check here, to keep each run short.
constexpr std::int64_t MaxSketchedPixels = 4 << 20;

void CheckLoader(const std::string& file, std::size_t size) {
    pictures::PictureLimits limits;
    limits.AvailableBytes = std::uint64_t { 64 } << 20;
    const pictures::PictureResult result = pictures::LoadPicture(file, platform::White, limits);
    fuzz::CheckLoadedPicture(result);
    FUZZ_CHECK(result.Ok() || size != 0 || result.Error == pictures::PictureError::Empty);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    cli::SketchSettings settings;
    settings.Pattern = input.ConsumeIntegralInRange(1, 2);
    settings.Effect = input.ConsumeIntegralInRange(1, 111);
    settings.Reduce = input.ConsumeIntegralInRange(10, 100);
    const std::vector<std::uint8_t> picture = input.ConsumeRemainingBytes<std::uint8_t>();
    if (picture.size() < 12 || std::memcmp(picture.data(), "RIFF", 4) != 0
        || std::memcmp(picture.data() + 8, "WEBP", 4) != 0)
        return -1; // not a WebP file: kept out of the corpus

    static const std::string file = fuzz::ScratchPath("picture.webp");
    fuzz::WriteScratchFile(file, picture.data(), picture.size());
    CheckLoader(file, picture.size());
    const auto header = pictures::ReadPictureHeader(picture.data(), picture.size());
    if (!header || std::int64_t { header->Width } * header->Height <= MaxSketchedPixels)
        fuzz::CheckRoutesAgree(file, settings);
    return 0;
}
