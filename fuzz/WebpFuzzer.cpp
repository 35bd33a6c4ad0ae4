// WebP files: the picture loader over fuzzed files, and the companion's two routes over them
// with fuzzed settings. The loader gives a whole picture of plain colours or a message and no
// picture; a file sketched while it is decoded gives the very bitmap the whole-picture route
// gives, and fails exactly when that route fails, with the same reason and no file left.
//
// The settings come from the input's last bytes, so a picture seed stays a picture at the
// front. Limits are set for the fuzzer's memory: larger pictures are refused from the header.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PictureFile.h"
#include "PictureHeader.h"
#include "SketchJob.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The companion decides its limits from the memory there is; pictures it would decode whole at
// more than this size are left to the loader's check here, to keep each run short.
constexpr std::int64_t MaxSketchedPixels = 4 << 20;

void CheckLoader(const std::string& file, std::size_t size) {
    platform::PictureLimits limits;
    limits.AvailableBytes = std::uint64_t { 64 } << 20;
    const platform::PictureResult result = platform::LoadPicture(file, platform::White, limits);
    if (result.Ok()) {
        FUZZ_CHECK(result.Message.empty());
        const int width = result.Image.Width();
        const int height = result.Image.Height();
        FUZZ_CHECK(width > 0 && height > 0);
        const std::uint32_t* bits = result.Image.Bits();
        for (std::int64_t i = 0; i < std::int64_t { width } * height; ++i)
            FUZZ_CHECK((bits[i] & 0xFF000000u) == 0);
    } else {
        FUZZ_CHECK(!result.Message.empty());
        FUZZ_CHECK(result.Image.Width() == 0 && result.Image.Height() == 0);
        FUZZ_CHECK(size != 0 || result.Error == platform::PictureError::Empty);
    }
}

void CheckRoutes(const std::string& file, const cli::SketchSettings& settings) {
    static const std::string streamed = fuzz::ScratchPath("streamed.bmp");
    static const std::string whole = fuzz::ScratchPath("whole.bmp");
    ::unlink(streamed.c_str());
    ::unlink(whole.c_str());
    cli::JobRequest request;
    request.Input = file;
    request.Settings = settings;
    request.Output = { streamed, cli::OutputKind::Bmp };
    const cli::JobResult first = cli::RunSketchJob(request);
    request.Output.Path = whole;
    request.AllowStreaming = false;
    const cli::JobResult second = cli::RunSketchJob(request);

    FUZZ_CHECK(first.Ok == second.Ok);
    if (first.Ok) {
        const std::string bitmap = fuzz::ReadScratchFile(streamed);
        FUZZ_CHECK(!bitmap.empty());
        FUZZ_CHECK(bitmap == fuzz::ReadScratchFile(whole));
    } else {
        FUZZ_CHECK(first.Message == second.Message);
        FUZZ_CHECK(::access(streamed.c_str(), F_OK) != 0);
    }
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
    const auto header = platform::ReadPictureHeader(picture.data(), picture.size());
    if (!header || std::int64_t { header->Width } * header->Height <= MaxSketchedPixels)
        CheckRoutes(file, settings);
    return 0;
}
