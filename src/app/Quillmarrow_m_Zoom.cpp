// The view's zoom: the 表示 menu and Ctrl with the wheel show both panes larger or smaller,
// together and over the same part of the picture; the panes' pixels, the sketch and every save
// stay as they are. Each new picture starts at 100 %, where the view is the one the window has
// always shown. The zoom is not kept in the settings.
#include "Quillmarrow_m.h"

#include "FormWidgets.h"
#include "Numbers.h"
#include "ViewZoom.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>

namespace app {

void Quillmarrow_m::BuildViewMenu() {
    V_View = menuBar()->addMenu("表示");
    V_View->setObjectName("V_View");
    V_View->setFont(menuBar()->font());
    auto entry = [this](const char* name, const char* caption, const QList<QKeySequence>& keys,
                     void (Quillmarrow_m::*act)()) {
        QAction* action = V_View->addAction(caption);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, act] { (this->*act)(); });
        return action;
    };
    V_Fit = entry("V_Fit", "全体を表示", { QKeySequence(Qt::CTRL | Qt::Key_0) }, &Quillmarrow_m::V_Fit_Click);
    V_ActualSize = entry("V_ActualSize", "実際のサイズ", { QKeySequence(Qt::CTRL | Qt::Key_1) },
        &Quillmarrow_m::V_ActualSize_Click);
    // Ctrl and + as the key shows it, Ctrl and = (the same key without Shift) and the keypad's +.
    V_ZoomIn = entry("V_ZoomIn", "表示を拡大",
        { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
            QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus) },
        &Quillmarrow_m::V_ZoomIn_Click);
    V_ZoomOut = entry("V_ZoomOut", "表示を縮小",
        { QKeySequence(Qt::CTRL | Qt::Key_Minus),
            QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus) },
        &Quillmarrow_m::V_ZoomOut_Click);
}

void Quillmarrow_m::V_Fit_Click() {
    const int roomWidth = Pic_Base[0]->width() - 2 * SunkenPictureBox::Border;
    const int roomHeight = Pic_Base[0]->height() - 2 * SunkenPictureBox::Border;
    ZoomView(ViewZoom::Fitting(P[0]->ScaleWidth(), P[0]->ScaleHeight(), roomWidth, roomHeight));
}

void Quillmarrow_m::V_ActualSize_Click() {
    ZoomView(1.0);
}

void Quillmarrow_m::V_ZoomIn_Click() {
    ZoomView(ViewZoom::In(viewZoom_));
}

void Quillmarrow_m::V_ZoomOut_Click() {
    ZoomView(ViewZoom::Out(viewZoom_));
}

void Quillmarrow_m::P_ZoomWheel(int index, int steps, platform::Point global) {
    double zoom = viewZoom_;
    for (int i = 0; i < std::abs(steps); ++i)
        zoom = steps > 0 ? ViewZoom::In(zoom) : ViewZoom::Out(zoom);
    const QPoint at = Pic_Base[index & 1]->Inner()->mapFromGlobal(QPoint(global.X, global.Y));
    ZoomView(zoom, platform::Point { at.x(), at.y() });
}

void Quillmarrow_m::ResetViewZoom() {
    viewZoom_ = 1.0;
    for (PicturePane* pane : P)
        pane->SetViewZoom(1.0);
}

void Quillmarrow_m::ZoomView(double zoom, std::optional<platform::Point> anchor) {
    zoom = ViewZoom::Clamped(zoom);
    if (zoom == viewZoom_)
        return;
    const PicturePane& pane = *P[0];
    const int roomWidth = Pic_Base[0]->width() - 2 * SunkenPictureBox::Border;
    const int roomHeight = Pic_Base[0]->height() - 2 * SunkenPictureBox::Border;
    // The point of the view that stays where it is: the pointer's; else, on an axis where the
    // whole picture is in view, its start (the panes stay at their frames' corner, as after an
    // open), and the middle of the view on an axis that scrolls.
    const double anchorX = anchor ? anchor->X : HScrollbar[0].Host->isHidden() ? 0.0 : roomWidth / 2.0;
    const double anchorY = anchor ? anchor->Y : VScrollbar[0].Host->isHidden() ? 0.0 : roomHeight / 2.0;
    // That point in picture pixels, as a fraction of the picture's sides.
    const double u = pane.ShownWidth() > 0 ? (anchorX - pane.x()) / pane.ShownWidth() : 0.0;
    const double v = pane.ShownHeight() > 0 ? (anchorY - pane.y()) / pane.ShownHeight() : 0.0;

    viewZoom_ = zoom;
    for (PicturePane* shown : P)
        shown->SetViewZoom(zoom);
    LayoutBars(0, false);
    LayoutBars(1, false);
    // The bars' values that bring the point back under it; each bar limits its own, and a
    // Change moves both panes and the other side's bar along.
    auto value = [](double fraction, int shown, double at) {
        return static_cast<std::int32_t>(
            platform::RoundHalfEven(std::clamp(fraction * shown - at, 0.0, 2e9)));
    };
    if (!HScrollbar[0].Host->isHidden())
        HScrollbar[0]->SetValue(value(u, P[0]->ShownWidth(), anchorX));
    if (!VScrollbar[0].Host->isHidden())
        VScrollbar[0]->SetValue(value(v, P[0]->ShownHeight(), anchorY));
    KeepPanesInScrollRange(0);
}

} // namespace app
