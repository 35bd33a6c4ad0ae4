// The TIFF reader over fuzzed TIFF files with fuzzed settings: the picture loader, with the
// program's limits, as the open command uses it; then the companion's two routes, which must give
// the very same bitmap, or fail alike with the same reason and no file left. Inputs that are not
// TIFF files are kept out of the corpus; the picture and stream targets cover the other kinds.
//
// The settings come from the input's last bytes, so a TIFF seed stays a TIFF at the front.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PictureFile.h"
#include "SketchJob.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool IsTiff(const std::vector<std::uint8_t>& data) {
    return data.size() >= 4
        && (std::memcmp(data.data(), "II*\0", 4) == 0 || std::memcmp(data.data(), "MM\0*", 4) == 0);
}

void CheckLoaded(const platform::PictureResult& result) {
    if (!result.Ok()) {
        FUZZ_CHECK(!result.Message.empty());
        FUZZ_CHECK(result.Image.Width() == 0 && result.Image.Height() == 0);
        return;
    }
    FUZZ_CHECK(result.Message.empty());
    const int width = result.Image.Width();
    const int height = result.Image.Height();
    FUZZ_CHECK(width > 0 && height > 0);
    FUZZ_CHECK(width <= platform::MaxPictureSide && height <= platform::MaxPictureSide);
    // Every pixel is a plain colour, with nothing in the top byte.
    const std::uint32_t* bits = result.Image.Bits();
    for (std::int64_t i = 0; i < std::int64_t { width } * height; ++i)
        FUZZ_CHECK((bits[i] & 0xFF000000u) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    cli::SketchSettings settings;
    settings.Pattern = input.ConsumeIntegralInRange(1, 2);
    settings.Effect = input.ConsumeIntegralInRange(1, 111);
    settings.Reduce = input.ConsumeIntegralInRange(10, 100);
    const std::vector<std::uint8_t> picture = input.ConsumeRemainingBytes<std::uint8_t>();
    if (!IsTiff(picture))
        return -1;

    static const std::string file = fuzz::ScratchPath("picture.tif");
    static const std::string streamed = fuzz::ScratchPath("streamed.bmp");
    static const std::string whole = fuzz::ScratchPath("whole.bmp");
    fuzz::WriteScratchFile(file, picture.data(), picture.size());
    CheckLoaded(platform::LoadPicture(file));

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
    return 0;
}
