// The companion's two routes over fuzzed JPEG files with fuzzed settings: a JPEG sketched
// while it is decoded must give the very bitmap the whole-picture route gives, and fail
// exactly when that route fails, with the same reason and no file left. PNG files have a
// target of their own (png); the picture target covers the loading of every kind.
//
// The settings come from the input's last bytes, so a picture seed stays a picture at the
// front.
#include "FuzzRoutes.h"
#include "FuzzScratch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    cli::SketchSettings settings;
    settings.Pattern = input.ConsumeIntegralInRange(1, 2);
    settings.Effect = input.ConsumeIntegralInRange(1, 111);
    settings.Reduce = input.ConsumeIntegralInRange(10, 100);
    const std::vector<std::uint8_t> picture = input.ConsumeRemainingBytes<std::uint8_t>();
    if (picture.size() < 3 || picture[0] != 0xFF || picture[1] != 0xD8 || picture[2] != 0xFF)
        return -1; // not a JPEG: kept out of the corpus

    static const std::string file = fuzz::ScratchPath("picture");
    fuzz::WriteScratchFile(file, picture.data(), picture.size());
    fuzz::CheckRoutesAgree(file, settings);
    return 0;
}
