// Display reduction: the labels follow VS_Stretch, and cmd_Stretch shrinks the shown copy
// of the full-size picture held in Pic_Orgn by point sampling.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "Numbers.h"
#include "OutOfMemory.h"
#include "ReductionRules.h"
#include "SizeCaption.h"

#include <QLabel>

namespace app {

int Quillmarrow_m::ReducedSize(int full, int percent) {
    return platform::ReducedSide(full, percent);
}

void Quillmarrow_m::VS_Stretch_Change() {
    const int p = VS_Stretch->Value();
    lbl_Stretch->setText(QString::number(p) + "％");
    const int w = ReducedSize(Pic_Orgn->ScaleWidth(), p);
    const int h = ReducedSize(Pic_Orgn->ScaleHeight(), p);
    ShowSizeCaption(*lbl_Size_S, w, h, cmd_Stretch.Host->x());
}

void Quillmarrow_m::cmd_Stretch_Click() {
    if (work_.DeferWhileBusy([this] { cmd_Stretch_Click(); }))
        return;
    BusyPointer busy;
    const int p = VS_Stretch->Value();
    const int w = ReducedSize(Pic_Orgn->ScaleWidth(), p);
    const int h = ReducedSize(Pic_Orgn->ScaleHeight(), p);

    if (p == 100) {
        // The full picture again: the original's own memory, shared.
        P[0]->SharePicture(*Pic_Orgn);
    } else {
        // The point-sampled stretch writes every pixel of the copy, so nothing is filled first.
        // It reads a snapshot of the original, which nothing that runs meanwhile can change.
        // Without the memory for the copy nothing changes.
        platform::Surface reduced;
        const bool outOfMemory = RanOutOfMemory([&] {
            reduced = work_.Run(
                [full = Pic_Orgn->Snapshot(), check = options_.BeforePictureAllocation, w, h]() mutable {
                    const platform::Surface& source = full.Pixels();
                    if (check)
                        check(PictureBytes(w, h));
                    platform::Surface copy;
                    copy.ResizeUnfilled(w, h);
                    copy.SetStretchMode(platform::StretchMode::ColorOnColor);
                    copy.StretchBlt(0, 0, w, h, source, 0, 0, source.Width(), source.Height());
                    return copy;
                });
        });
        if (outOfMemory) {
            busy.End();
            ReportFailure("表示画像の縮小", lbl_File->text().toStdString(),
                "The picture could not be reduced: " + NotEnoughMemory("reduce it", PictureBytes(w, h)));
            return;
        }
        P[0]->ReplaceImage(std::move(reduced));
    }
    P[1]->ClearAtSize(w, h);
    LayoutViewScrollbars(0);
    LayoutViewScrollbars(1);
    resultHeld_ = running_ ? ResultHeld::Drawing : ResultHeld::Nothing;
    DescribePanes();
}

} // namespace app
