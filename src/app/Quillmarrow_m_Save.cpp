// Saving the result pane as a BMP file, or as a JPEG file through the converter library.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "OutOfMemory.h"
#include "Quillmarrow_B.h"
#include "pictures/BmpWriter.h"

#include <cerrno>

namespace app {

std::string Quillmarrow_m::SaveMemoryMessage(const PaneSnapshot& result) {
    // A result without memory of its own was to be made whole for the writer.
    return NotEnoughMemory("save it",
        result.HoldsMemory() ? std::nullopt
                             : std::optional<std::uint64_t>(PictureBytes(result.Width(), result.Height())));
}

platform::FileDialogRequest Quillmarrow_m::SaveRequest(SaveKind kind) {
    platform::FileDialogRequest request;
    request.Title = "ﾌｧｲﾙ名を付けて保存";
    switch (kind) {
    case SaveKind::Bmp:
        request.Filters = { { "BMPﾌｧｨﾙ(*.bmp)", "*.bmp" } };
        break;
    case SaveKind::Jpeg:
        request.Filters = { { "JPGﾌｧｨﾙ(*.jpg)", "*.jpg" } };
        break;
    // The saves of our own: full-size ｲ in their filters, and their extension added to a name
    // typed without one.
    case SaveKind::Png:
        request.Filters = { { "PNGﾌｧｲﾙ(*.png)", "*.png" } };
        request.DefaultExtension = "png";
        break;
    case SaveKind::Svg:
        request.Filters = { { "SVGﾌｧｲﾙ(*.svg)", "*.svg" } };
        request.DefaultExtension = "svg";
        break;
    case SaveKind::Pdf:
        request.Filters = { { "PDFﾌｧｲﾙ(*.pdf)", "*.pdf" } };
        request.DefaultExtension = "pdf";
        break;
    }
    request.InitialFile = request.Filters.front().Patterns;
    request.InitialDir = Quillmarrow_B::PutPath;
    // Ask before overwriting, no read-only box; 1024 has no effect on input.
    request.Flags = 1030;
    return request;
}

std::optional<std::string> Quillmarrow_m::AskSavePath(SaveKind kind) {
    std::optional<std::string> chosen = Dialogs().AskSaveFile(this, SaveRequest(kind));
    if (!chosen || chosen->empty())
        return std::nullopt;
    // The folder is remembered before anything is written, so it changes even when the
    // write then fails.
    Quillmarrow_B::PutPath = Quillmarrow_B::FolderOfPath(*chosen);
    return chosen;
}

Quillmarrow_m::BitmapWriter Quillmarrow_m::ResultBitmapWriter() const {
    if (options_.WriteBmp)
        return options_.WriteBmp;
    return [](const std::string& path, const platform::Surface& picture) {
        return pictures::WriteBmp24(path, picture);
    };
}

platform::FileResult Quillmarrow_m::WriteBitmap(const BitmapWriter& write,
    const std::function<void(std::uint64_t)>& beforeAllocation, const std::string& path,
    PaneSnapshot& result) {
    if (result.Width() <= 0 || result.Height() <= 0)
        return { false, 0, "The result is empty (0 pixels), and a bitmap cannot hold it." };
    if (!result.HoldsMemory() && beforeAllocation)
        beforeAllocation(PictureBytes(result.Width(), result.Height()));
    return write(path, result.Pixels());
}

platform::FileResult Quillmarrow_m::WriteResultBmp(const std::string& path) {
    PaneSnapshot result = P[1]->Snapshot();
    const std::string noMemory = SaveMemoryMessage(result);
    platform::FileResult written;
    if (RanOutOfMemory([&] {
            written = work_.Run([write = ResultBitmapWriter(), check = options_.BeforePictureAllocation, path,
                                    &result] { return WriteBitmap(write, check, path, result); });
        }))
        return { false, ENOMEM, noMemory };
    return written;
}

void Quillmarrow_m::F_Save_BMP_Click() {
    if (work_.DeferWhileBusy([this] { F_Save_BMP_Click(); }))
        return;
    const std::optional<std::string> path = AskSavePath(SaveKind::Bmp);
    if (!path)
        return;
    platform::FileResult written;
    {
        BusyPointer busy;
        written = WriteResultBmp(*path);
    }
    if (!written.Ok)
        ReportFailure("ﾌｧｲﾙ名を付けて保存", *path, "The file could not be saved: " + written.Message);
}

} // namespace app
