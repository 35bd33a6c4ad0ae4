// JPEG XL files: the picture loader over fuzzed files. It gives a whole picture of plain
// colours or a message and no picture, and libjxl prints nothing. The file read in chunks
// gives what its bytes in memory, given to libjxl whole, give. Limits are set for the fuzzer's
// memory: larger pictures are refused from the header.
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzScratch.h"
#include "pictures/Load.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fuzz::ScratchPath("picture.jxl");
    fuzz::WriteScratchFile(file, data, size);
    pictures::PictureLimits limits;
    limits.AvailableBytes = std::uint64_t { 64 } << 20;
    const pictures::PictureResult result = pictures::LoadPicture(file, platform::White, limits);
    fuzz::CheckLoadedPicture(result);
    // The memory each route counts differs by what the source holds.
    const pictures::PictureResult inMemory = pictures::LoadPictureData(data, size, platform::White, limits);
    if (result.Error == pictures::PictureError::OutOfMemory
        || inMemory.Error == pictures::PictureError::OutOfMemory)
        return 0;
    FUZZ_CHECK(inMemory.Error == result.Error && inMemory.Message == result.Message);
    const std::size_t pixels = static_cast<std::size_t>(result.Image.Width()) * result.Image.Height();
    FUZZ_CHECK(inMemory.Image.Width() == result.Image.Width()
        && inMemory.Image.Height() == result.Image.Height()
        && std::equal(result.Image.Bits(), result.Image.Bits() + pixels, inMemory.Image.Bits()));
    return 0;
}
