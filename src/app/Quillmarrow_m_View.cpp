// View scrolling and drag-panning: the scroll bars of each viewport, the two viewports kept
// at the same offset, and dragging either pane with the left button.
#include "Quillmarrow_m.h"

#include "FormWidgets.h"
#include "Numbers.h"

#include <QPushButton>

namespace app {

void Quillmarrow_m::LayoutViewScrollbars(int index) {
    LayoutBars(index, true);
}

void Quillmarrow_m::LayoutBars(int index, bool toStart) {
    const int i = index & 1;
    PicturePane& pane = *P[i];
    const int frameWidth = Pic_Base[i]->width();
    const int frameHeight = Pic_Base[i]->height();
    // The pane's size on the screen: its pixel size at 100 %.
    const bool wider = pane.ShownWidth() > frameWidth;
    const bool taller = pane.ShownHeight() > frameHeight;

    Cmd_D[i]->setVisible(true);
    // The 16 is the other bar's thickness, when that bar shows too.
    if (wider) {
        HScrollbar[i]->SetMax(pane.ShownWidth() - frameWidth + (taller ? 16 : 0));
        HScrollbar[i].Host->setVisible(true);
        if (toStart)
            HScrollbar[i]->SetValue(0);
    } else {
        HScrollbar[i].Host->setVisible(false);
    }
    if (taller) {
        VScrollbar[i]->SetMax(pane.ShownHeight() - frameHeight + (wider ? 16 : 0));
        VScrollbar[i].Host->setVisible(true);
        if (toStart)
            VScrollbar[i]->SetValue(0);
    } else {
        VScrollbar[i].Host->setVisible(false);
    }
    if (HScrollbar[i].Host->isHidden() && VScrollbar[i].Host->isHidden())
        Cmd_D[i]->setVisible(false);
    KeepPanesInScrollRange(i);
}

void Quillmarrow_m::KeepPanesInScrollRange(int index) {
    const int i = index & 1;
    // A pane left at an offset its bars cannot reach (or with no bar at all) could not be
    // brought back: on an axis without a bar the bar goes to 0, and its Change takes both
    // viewports' bars and panes along.
    if (HScrollbar[i].Host->isHidden())
        HScrollbar[i]->SetValue(0);
    if (VScrollbar[i].Host->isHidden())
        VScrollbar[i]->SetValue(0);
    // A bar already at its value raised no Change: the panes are put where the bars say.
    const int left = -HScrollbar[i]->Value();
    const int top = -VScrollbar[i]->Value();
    for (PicturePane* pane : { P[i], P[i ^ 1] })
        if (pane->x() != left || pane->y() != top)
            pane->Move(left, top);
}

void Quillmarrow_m::HScrollbar_Change(int index) {
    const int i = index & 1;
    // Setting the partner raises its Change, which runs this handler once more for it and
    // writes back the same value (no further Change).
    HScrollbar[i ^ 1]->SetValue(HScrollbar[i]->Value());
    const int left = -HScrollbar[i]->Value();
    P[i]->Move(left, P[i]->y());
    P[i ^ 1]->Move(left, P[i ^ 1]->y());
}

void Quillmarrow_m::VScrollbar_Change(int index) {
    const int i = index & 1;
    VScrollbar[i ^ 1]->SetValue(VScrollbar[i]->Value());
    const int top = -VScrollbar[i]->Value();
    P[i]->Move(P[i]->x(), top);
    P[i ^ 1]->Move(P[i ^ 1]->x(), top);
}

void Quillmarrow_m::P_MouseDown(int index, int button) {
    const int i = index & 1;
    if (button != 1)
        return;
    PanDragging[i] = 1;
    const platform::Point c = CursorPos();
    // At 100 % each grab offset is a 16-bit value; one that does not fit is skipped, as the
    // failing statement it would be.
    auto grab = [this](std::int64_t offset) -> std::optional<std::int32_t> {
        if (viewZoom_ == 1.0)
            return platform::CheckedInt16(offset);
        return platform::CheckedInt32(offset);
    };
    if (auto grabX = grab(static_cast<std::int64_t>(c.X) - P[i]->x()))
        PanGrabX[i] = *grabX;
    if (auto grabY = grab(static_cast<std::int64_t>(c.Y) - P[i]->y()))
        PanGrabY[i] = *grabY;
    P[i]->setCursor(grabbingHand_);
}

void Quillmarrow_m::P_MouseMove(int index) {
    const int i = index & 1;
    if (PanDragging[i] != 1)
        return;
    const platform::Point c = CursorPos();
    const int top = c.Y - PanGrabY[i];
    const int left = c.X - PanGrabX[i];
    P[i]->Move(left, top);
    P[i ^ 1]->Move(left, top);
    // Each push reads the pane's offset afresh: a bar's Change may already have pulled the
    // panes back into the scroll range.
    VScrollbar[i]->SetValue(-P[i]->y());
    HScrollbar[i]->SetValue(-P[i]->x());
    VScrollbar[i ^ 1]->SetValue(-P[i]->y());
    HScrollbar[i ^ 1]->SetValue(-P[i]->x());
}

void Quillmarrow_m::P_MouseUp(int index) {
    const int i = index & 1;
    PanDragging[i] = 0;
    P[i]->setCursor(pointingHand_);
}

} // namespace app
