// Saving the result as a JPEG: the result goes into a private temporary bitmap, the
// converter library turns it into the chosen file, and the temporary file is removed.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "ConverterLibrary.h"
#include "PictureFile.h"
#include "StandardConverter.h"
#include "TemporaryFile.h"

namespace app {

void Quillmarrow_m::F_Save_JPG_Click() {
    const std::optional<std::string> path = AskSavePath(true);
    if (!path)
        return;
    if (auto failure = WriteResultJpeg(*path))
        ReportFailure("ﾌｧｲﾙ名を付けて保存", *path, *failure);
}

std::optional<std::string> Quillmarrow_m::WriteResultJpeg(const std::string& path) {
    BusyPointer busy;
    // A new file of our own in the temporary folder, never a fixed name beside the program:
    // a user's file is never overwritten or removed, and a read-only program folder works.
    // It is removed when `temporary` goes, whichever way this returns; a logout's SIGTERM
    // (or a Ctrl-C, a hang-up) in the middle removes it too, through the handlers main()
    // installs.
    platform::TemporaryFile temporary(".bmp");
    if (!temporary.Ok())
        return "No temporary file could be made: " + temporary.Result().Message;
    if (auto failure = WriteResultBmp(temporary.Path()))
        return "The file could not be saved: " + *failure;
    platform::ConverterLibrary& converter = options_.Converter ? *options_.Converter : StandardConverter();
    const platform::ConverterLibrary::Result converted
        = converter.Convert(temporary.Path(), path, -1, 90, -1);
    if (!converted.Ok)
        return "The JPEG file could not be written: " + converted.Message;
    return std::nullopt;
}

} // namespace app
