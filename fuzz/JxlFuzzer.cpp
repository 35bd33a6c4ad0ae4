// JPEG XL files: the picture loader over fuzzed files. It gives a whole picture of plain
// colours or a message and no picture, and libjxl prints nothing. Limits are set for the
// fuzzer's memory: larger pictures are refused from the header.
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzScratch.h"
#include "pictures/Load.h"

#include <QCoreApplication>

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
    return 0;
}
