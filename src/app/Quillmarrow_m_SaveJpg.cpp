// Saving the result as a JPEG: the result goes into a private temporary bitmap, the
// converter library turns it into the chosen file, and the temporary file is removed.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "ConverterLibrary.h"
#include "OutOfMemory.h"
#include "StandardConverter.h"
#include "TemporaryFile.h"
#include "pictures/BmpWriter.h"
#include "pictures/JpegWriter.h"

#include <cerrno>

namespace app {

namespace {

// failure, its reason led by what could not be done.
platform::FileResult Failed(platform::FileResult failure, const std::string& lead) {
    failure.Message = lead + failure.Message;
    return failure;
}

} // namespace

void Quillmarrow_m::F_Save_JPG_Click() {
    if (work_.DeferWhileBusy([this] { F_Save_JPG_Click(); }))
        return;
    const std::optional<std::string> path = AskSavePath(SaveKind::Jpeg);
    if (!path)
        return;
    const platform::FileResult written = WriteResultJpeg(*path);
    if (!written.Ok)
        ReportFailure("ﾌｧｲﾙ名を付けて保存", *path, written.Message);
}

platform::FileResult Quillmarrow_m::WriteResultJpeg(const std::string& path) {
    BusyPointer busy;
    platform::ConverterLibrary* converter = options_.Converter ? options_.Converter : &StandardConverter();
    PaneSnapshot result = P[1]->Snapshot();
    const std::string noMemory = "The file could not be saved: " + SaveMemoryMessage(result);
    platform::FileResult written;
    const bool outOfMemory = RanOutOfMemory([&] {
        written = work_.Run([write = ResultBitmapWriter(), check = options_.BeforePictureAllocation,
                                converter, path, &result]() -> platform::FileResult {
            // A new file of our own in the temporary folder, never a fixed name beside the
            // program: a user's file is never overwritten or removed, and a read-only program
            // folder works. It is removed when `temporary` goes, whichever way this ends; a
            // logout's SIGTERM (or a Ctrl-C, a hang-up) in the middle removes it too, through
            // the handlers main() installs.
            platform::TemporaryFile temporary(".bmp");
            if (!temporary.Ok())
                return Failed(temporary.Result(), "No temporary file could be made: ");
            if (const platform::FileResult bitmap = WriteBitmap(write, check, temporary.Path(), result);
                !bitmap.Ok)
                return Failed(bitmap, "The file could not be saved: ");
            const platform::ConverterLibrary::Result converted
                = converter->Convert(temporary.Path(), path, pictures::JpegDefaultSubsampling,
                    pictures::JpegDefaultQuality, pictures::JpegDefaultOptimise ? 1 : 0);
            // A file the converter could not write is told as the BMP save tells it, with the
            // system's reason; any other failure of the converter says what went wrong in it.
            if (!converted.Ok && converted.ErrorNumber != 0)
                return { false, converted.ErrorNumber, "The file could not be saved: " + converted.Message };
            if (!converted.Ok)
                return { false, 0, "The JPEG file could not be written: " + converted.Message };
            return {};
        });
    });
    if (outOfMemory)
        return { false, ENOMEM, noMemory };
    return written;
}

} // namespace app
