// Opening an image: the open dialog, then the picture into P(0) and Pic_Orgn at full size,
// an empty result pane of the same size, the scroll bars, and the controls made usable.
#include "Quillmarrow_m.h"

#include "AfterFirstPaint.h"
#include "BusyPointer.h"
#include "OutOfMemory.h"
#include "Quillmarrow_B.h"
#include "SizeCaption.h"
#include "pictures/Load.h"

#include <QLabel>
#include <QRadioButton>

namespace app {

namespace {

platform::FileDialogRequest OpenRequest() {
    platform::FileDialogRequest request;
    request.Title = "ﾌｧｲﾙを開く";
    // The first filter keeps its text as always, and its patterns take every kind the picture
    // reader opens, under each kind's usual names, so that photographs show without choosing
    // another filter; the second names those kinds; the last lists every file, for a picture
    // whose name says nothing of its kind (a picture's kind is read from its content). The
    // dialog matches patterns without regard to case (PHOTO.HEIC shows).
    const std::string patterns = "*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif;*.ico;*.png;*.webp;*.tif;*.tiff;"
                                 "*.heic;*.heif;*.hif;*.avif;*.jxl";
    request.Filters = { { "Imageﾌｧｲﾙ(bmp, jpg, gif, ico)", patterns },
        { "Imageﾌｧｲﾙ(bmp, jpg, gif, ico, png, webp, tiff, heic, heif, avif, jxl)", patterns },
        { "All files (*)", "*" } };
    request.InitialDir = Quillmarrow_B::ImgPath;
    request.Flags = 0;
    return request;
}

} // namespace

void Quillmarrow_m::F_Open_Click() {
    if (work_.DeferWhileBusy([this] { F_Open_Click(); }))
        return;
    const std::optional<std::string> chosen = Dialogs().AskOpenFile(this, OpenRequest());
    if (!chosen || chosen->empty())
        return;
    OpenPictureFile(*chosen);
}

void Quillmarrow_m::OpenPictureFileWhenPainted(const std::string& path) {
    firstPaint_->Run([this, path] { OpenPictureFile(path); });
}

bool Quillmarrow_m::OpenPictureFile(const std::string& path) {
    // A drop or the command line may ask while other work runs: the open comes after it.
    if (work_.DeferWhileBusy([this, path] { OpenPictureFile(path); }))
        return false;
    return OpenPicture([load = options_.LoadPicture,
                           path] { return load ? load(path) : pictures::LoadPicture(path, platform::White); },
        path, path, "ﾌｧｲﾙを開く");
}

bool Quillmarrow_m::OpenPicture(const std::function<pictures::PictureResult()>& load,
    const std::string& label, const std::optional<std::string>& path, const std::string& title) {
    BusyPointer busy;
    // The picture is decoded before anything changes, on a worker thread while the window
    // paints: a picture that cannot be opened leaves the panes, an unsaved result and the
    // controls as they were.
    pictures::PictureResult picture;
    const bool outOfMemory = RanOutOfMemory([&] { picture = work_.Run([&load] { return load(); }); });
    if (outOfMemory || !picture.Ok()) {
        busy.End();
        ReportFailure(title, label,
            "The picture could not be opened: "
                + (outOfMemory ? NotEnoughMemory("open it") : picture.Message));
        return false;
    }

    lbl_File->setText(QString::fromStdString(label));
    fromClipboard_ = !path;
    // A picture from the clipboard has no folder to remember.
    if (path)
        Quillmarrow_B::ImgPath = Quillmarrow_B::FolderOfPath(*path);
    // The decoded memory becomes the source pane's image, and the hidden original shows the
    // same memory until a reduction gives the source pane a smaller copy of its own.
    P[0]->SetPicture(std::move(picture.Image));
    Pic_Orgn->SharePicture(*P[0]);

    ShowSizeCaption(*lbl_Size_S, P[0]->ScaleWidth(), P[0]->ScaleHeight(), cmd_Stretch.Host->x());
    // The result pane takes the source's size, empty: it holds no memory until a run draws.
    P[1]->ClearAtSize(P[0]->ScaleWidth(), P[0]->ScaleHeight());
    // Every new picture is first shown at 100 %.
    ResetViewZoom();
    for (int i = 0; i < 2; ++i) {
        P[i]->Move(0, 0);
        LayoutViewScrollbars(i);
        Opt[i]->setEnabled(true);
    }
    P[0]->setVisible(true);
    P[1]->setVisible(true);
    P[1]->RemovePicture();

    // A run in progress keeps cmd_Start disabled until it ends: no run starts inside another.
    if (!running_)
        cmd_Start->SetEnabled(true);
    cmd_Stretch->SetEnabled(true);
    VS_Stretch->SetEnabled(true);
    hsDif->SetEnabled(true);
    VS_Stretch->SetValue(100);
    lbl_Stretch->setText("100％");
    resultHeld_ = running_ ? ResultHeld::Drawing : ResultHeld::Nothing;
    DescribePanes();
    return true;
}

} // namespace app
