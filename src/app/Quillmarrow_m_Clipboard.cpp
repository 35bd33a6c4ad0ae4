// The clipboard: コピー puts the result pane's picture there as image/png (the PNG save's
// bytes) and as an image Qt offers in its other forms; 貼り付け opens the picture there as a
// file would open: image/png, image/jpeg or image/bmp through the picture library, or a local
// file named by a text/uri-list. Anything else gets what a file of no picture gets.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "OutOfMemory.h"
#include "PictureDrop.h"
#include "ResultFiles.h"
#include "pictures/Load.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <memory>

namespace app {

namespace {

constexpr const char* ClipboardName = "クリップボード";

} // namespace

void Quillmarrow_m::E_Copy_Click() {
    if (work_.DeferWhileBusy([this] { E_Copy_Click(); }))
        return;
    BusyPointer busy;
    PaneSnapshot result = P[1]->Snapshot();
    struct Copied {
        std::optional<std::string> Png;
        QImage Image;
    };
    Copied copied;
    const bool outOfMemory = RanOutOfMemory([&] {
        copied = work_.Run([check = options_.BeforePictureAllocation, &result] {
            if (!result.HoldsMemory() && check)
                check(PictureBytes(result.Width(), result.Height()));
            const platform::Surface& pixels = result.Pixels();
            Copied made { ResultPngBytes(pixels), {} };
            if (made.Png)
                made.Image = QImage::fromData(reinterpret_cast<const uchar*>(made.Png->data()),
                    static_cast<int>(made.Png->size()), "PNG");
            return made;
        });
    });
    if (outOfMemory || !copied.Png || copied.Image.isNull()) {
        busy.End();
        ReportFailure("コピー", ClipboardName,
            "The picture could not be copied: "
                + (outOfMemory || copied.Png ? SaveMemoryMessage(result)
                                             : std::string("The result is empty (0 pixels).")));
        return;
    }
    auto data = std::make_unique<QMimeData>();
    data->setData("image/png", QByteArray(copied.Png->data(), static_cast<qsizetype>(copied.Png->size())));
    data->setImageData(copied.Image);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void Quillmarrow_m::E_Paste_Click() {
    if (work_.DeferWhileBusy([this] { E_Paste_Click(); }))
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QByteArray bytes;
    if (data != nullptr) {
        for (const char* kind : { "image/png", "image/jpeg", "image/bmp" })
            if (data->hasFormat(kind)) {
                bytes = data->data(kind);
                break;
            }
        if (bytes.isEmpty()) {
            if (const std::optional<std::string> file = DroppedLocalFile(*data)) {
                OpenPictureFile(*file);
                return;
            }
            // No picture: whatever is there, read as a file of it would be ("It is not a
            // picture file...", or "The file is empty." for nothing at all).
            if (!data->formats().isEmpty())
                bytes = data->data(data->formats().front());
        }
    }
    OpenPicture([bytes] { return pictures::LoadPictureData(bytes, platform::White); }, ClipboardName,
        std::nullopt, "貼り付け");
}

} // namespace app
