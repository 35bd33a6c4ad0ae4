// The loader over fuzzed HEIF and AVIF files, as the window opens them, with the verdict the
// file's bytes in memory get; and the companion's whole job over the same file: the job
// succeeds exactly when the window's load does, fails with the same reason and leaves no file,
// and otherwise writes the window's picture sketched. A picture that loads is within the
// limits, has every pixel plainly set, and has the size its header gave.
//
// The sketch settings come from the input's size, so that a seed stays a whole file.
#include "FuzzCheck.h"
#include "FuzzPictureChecks.h"
#include "FuzzScratch.h"
#include "SketchJob.h"
#include "pictures/Header.h"
#include "pictures/Load.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pictures::PictureKind kind = pictures::RecognisePictureKind(data, size);
    if (kind != pictures::PictureKind::Heif && kind != pictures::PictureKind::Avif)
        return -1; // not a HEIF or AVIF file: kept out of the corpus

    static const std::string file = fuzz::ScratchPath("picture");
    static const std::string output = fuzz::ScratchPath("sketch.bmp");
    fuzz::WriteScratchFile(file, data, size);
    ::unlink(output.c_str());

    // libheif reading the file through its source gives the verdict it gives on the bytes in
    // memory (whose memory is counted differently: the source holds them). The bytes in memory
    // are decoded first, so that the loads compared below follow one another as the window's
    // and the companion's do.
    const pictures::PictureResult inMemory = pictures::LoadPictureData(data, size, platform::White);
    const pictures::PictureResult window = pictures::LoadPicture(file, platform::White);
    fuzz::CheckLoadedPicture(window);
    FUZZ_CHECK(inMemory.Error == window.Error || inMemory.Error == pictures::PictureError::OutOfMemory
        || window.Error == pictures::PictureError::OutOfMemory);
    FUZZ_CHECK(inMemory.Error != window.Error || inMemory.Message == window.Message);
    if (window.Ok()) {
        const auto header = pictures::ReadPictureHeader(data, size);
        FUZZ_CHECK(header && header->UprightWidth() == window.Image.Width()
            && header->UprightHeight() == window.Image.Height());
    }

    // libde265 1.0 leaves the rest of a picture unwritten, and says nothing, when damaged data
    // ends a slice early (see HevcDecoderPlugin.cpp): such a picture comes out differently on
    // every load, and the companion's cannot be compared with the window's.
    const pictures::PictureResult again = pictures::LoadPicture(file, platform::White);
    const std::size_t shown = static_cast<std::size_t>(window.Image.Width()) * window.Image.Height();
    if (again.Error != window.Error || again.Message != window.Message
        || again.Image.Width() != window.Image.Width() || again.Image.Height() != window.Image.Height()
        || !std::equal(window.Image.Bits(), window.Image.Bits() + shown, again.Image.Bits()))
        return 0;

    cli::JobRequest request;
    request.Input = file;
    request.Settings.Pattern = 1 + static_cast<int>(size % 2);
    request.Settings.Effect = 1 + static_cast<int>(size % 111);
    request.Settings.Reduce = 100 - static_cast<int>(size % 3) * 25;
    request.Output.Path = output;
    request.Output.Kind = cli::OutputKind::Bmp;
    const cli::JobResult job = cli::RunSketchJob(request);
    FUZZ_CHECK(job.Route == cli::SketchRoute::WholePicture);
    if (!window.Ok()) {
        FUZZ_CHECK(!job.Ok);
        FUZZ_CHECK(job.Message == window.Message);
        FUZZ_CHECK(::access(output.c_str(), F_OK) != 0);
        return 0;
    }
    const platform::Surface expected = cli::SketchPicture(window.Image, request.Settings);
    if (expected.Width() == 0 || expected.Height() == 0) {
        FUZZ_CHECK(!job.Ok); // reduced to nothing
        return 0;
    }
    FUZZ_CHECK(job.Ok);
    const pictures::PictureResult written = pictures::LoadPicture(output);
    FUZZ_CHECK(written.Ok() && written.Image.Width() == expected.Width()
        && written.Image.Height() == expected.Height());
    const std::size_t pixels = static_cast<std::size_t>(expected.Width()) * expected.Height();
    for (std::size_t i = 0; i < pixels; ++i)
        FUZZ_CHECK(written.Image.Bits()[i] == expected.Bits()[i]);
    return 0;
}
