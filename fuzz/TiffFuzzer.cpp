// The TIFF reader over fuzzed TIFF files with fuzzed settings: the picture loader, with the
// program's limits, as the open command uses it; then the companion's two routes, which must give
// the very same bitmap, or fail alike with the same reason and no file left. Inputs that are not
// TIFF files are kept out of the corpus; the picture and stream targets cover the other kinds.
//
// The settings come from the input's last bytes, so a TIFF seed stays a TIFF at the front.
#include "FuzzPictureChecks.h"
#include "FuzzRoutes.h"
#include "FuzzScratch.h"
#include "pictures/Load.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsTiff(const std::vector<std::uint8_t>& data) {
    // Classic TIFF and BigTIFF, in either byte order.
    return data.size() >= 4
        && (std::memcmp(data.data(), "II*\0", 4) == 0 || std::memcmp(data.data(), "MM\0*", 4) == 0
            || std::memcmp(data.data(), "II+\0", 4) == 0 || std::memcmp(data.data(), "MM\0+", 4) == 0);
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
    fuzz::WriteScratchFile(file, picture.data(), picture.size());
    fuzz::CheckLoadedPicture(pictures::LoadPicture(file));
    fuzz::CheckRoutesAgree(file, settings);
    return 0;
}
