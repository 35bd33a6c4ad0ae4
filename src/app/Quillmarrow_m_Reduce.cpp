// Display reduction: the labels follow VS_Stretch, and cmd_Stretch shrinks the shown copy
// of the full-size picture held in Pic_Orgn by point sampling.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "ReductionRules.h"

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
    lbl_Size_S->setText(QString::number(w) + " * " + QString::number(h));
    lbl_Size_S->adjustSize();
}

void Quillmarrow_m::cmd_Stretch_Click() {
    BusyPointer busy;
    const int p = VS_Stretch->Value();
    const int fullWidth = Pic_Orgn->ScaleWidth();
    const int fullHeight = Pic_Orgn->ScaleHeight();
    const int w = ReducedSize(fullWidth, p);
    const int h = ReducedSize(fullHeight, p);

    P[1]->ClearAtSize(w, h);
    if (p == 100) {
        // The full picture again: the original's own memory, shared.
        P[0]->SharePicture(*Pic_Orgn);
    } else {
        // The point-sampled stretch writes every pixel of the copy, so nothing is filled first.
        platform::Surface reduced;
        reduced.ResizeUnfilled(w, h);
        reduced.SetStretchMode(platform::StretchMode::ColorOnColor);
        reduced.StretchBlt(0, 0, w, h, Pic_Orgn->Image(), 0, 0, fullWidth, fullHeight);
        P[0]->ReplaceImage(std::move(reduced));
    }
    LayoutViewScrollbars(0);
    LayoutViewScrollbars(1);
}

} // namespace app
