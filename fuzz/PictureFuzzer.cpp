// The picture loader over fuzzed files of every kind it accepts, with the program's limits.
//
// The input is written to a file and loaded as the open command does, with the memory of a
// small machine. Checks that success gives a non-empty picture within the limits and no
// message, and failure an empty picture and a message.
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzScratch.h"
#include "pictures/Load.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt finds its image plugins (JPEG, GIF, icon) through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fuzz::ScratchPath("picture");
    fuzz::WriteScratchFile(file, data, size);

    // A few bytes of a GIF screen or of run-length codes may claim a big picture, which is all
    // background and only slow to fill and check: memory as on a small machine keeps every input
    // to about 100 million pixels and a few seconds.
    pictures::PictureLimits limits;
    limits.AvailableBytes = std::uint64_t { 512 } << 20;
    const pictures::PictureResult result = pictures::LoadPicture(file, platform::White, limits);
    fuzz::CheckLoadedPicture(result);
    FUZZ_CHECK(result.Ok() || size != 0 || result.Error == pictures::PictureError::Empty);
    return 0;
}
