// Saving the result as a JPEG: the result goes into a private temporary bitmap, the
// converter library turns it into the chosen file, and the temporary file is removed.
#include "Quillmarrow_m.h"

#include "ConverterLibrary.h"
#include "PictureFile.h"
#include "SignalCleanup.h"

namespace app {

void Quillmarrow_m::F_Save_JPG_Click() {
    const std::optional<std::string> path = AskSavePath(true);
    if (!path)
        return;
    const std::string title = "ﾌｧｲﾙ名を付けて保存";

    // A new file of our own in the temporary folder, never a fixed name beside the program:
    // a user's file is never overwritten or removed, and a read-only program folder works.
    // A logout's SIGTERM (or a Ctrl-C, a hang-up) in the middle removes it too.
    platform::RemoveRegisteredFilesOnSignal();
    platform::TemporaryFile temporary(".bmp");
    if (!temporary.Ok()) {
        ReportFailure(title, *path, "No temporary file could be made: " + temporary.Result().Message);
        return;
    }
    if (auto failure = WriteResultBmp(temporary.Path())) {
        ReportFailure(title, *path, "The file could not be saved: " + *failure);
        return;
    }
    platform::ConverterLibrary& converter
        = options_.Converter ? *options_.Converter : platform::ConverterLibrary::Standard();
    const platform::ConverterLibrary::Result converted
        = converter.Convert(temporary.Path(), *path, -1, 90, -1);
    if (!converted.Ok)
        ReportFailure(title, *path, "The JPEG file could not be written: " + converted.Message);
    // The temporary bitmap goes with `temporary`.
}

} // namespace app
