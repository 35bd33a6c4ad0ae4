// JPEG XL files: the picture loader over fuzzed files. It gives a whole picture of plain
// colours or a message and no picture, and libjxl prints nothing. Limits are set for the
// fuzzer's memory: larger pictures are refused from the header.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PictureFile.h"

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
    }
    return 0;
}
